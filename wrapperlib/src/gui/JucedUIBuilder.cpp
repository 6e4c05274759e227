/*
 * Ties the GUI XML builder to one part slot of the plug-in object. Construction fills in what the
 * base builder works with: element registries, instance context, preset manager and text
 * constants. After that, a parameter name from the XML is resolved to an id within the slot, and
 * that id yields a controller for the widget, which can later be pointed at another id. The
 * parameter dump walks the same slot through the descriptors and reads current values from the
 * editor host.
 */
#include "wrapperlib/src/gui/JucedUIBuilder.h"

#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/gui/JucedGuiParamController.h"
#include "wrapperlib/src/gui/PluginElementFactories.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/HostKind.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

#include <fstream>
#include <iomanip>

namespace Velkaro::WrapperLib
{
JucedUIBuilder::JucedUIBuilder(IEditorHost& controller, InstrumentParamDescProxy& descriptors,
                               ParamMappingMgr& mapping,
                               JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& elements,
                               JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot)
    : UIBuilder(rootView, slot), mController(controller), mDescProxy(descriptors), mMappingManager(mapping),
      mSlot(slot),
      mInstanceContext(std::make_unique<PluginInstanceContext>(mapping, controller.GetEditorControlNames()))
{
    SetFactoryRegistries(&elements.mComponents, &elements.mActions);
    // The base gets a plain pointer; mInstanceContext keeps the ownership.
    SetInstanceContext(mInstanceContext.get());
    // Preset widgets load through the instance's own preset manager.
    GetShared().mPresetManager = controller.GetPresetManagerInterface();
    // The version the host shows, for the GUI XML's texts (the footer's).
    GetShared().mTextConstants[kVersionConstant] = IEditorHost::kPluginShownVersion;
    // Inside the maker's standalone application the plug-in's binary is not
    // the toolkit's application: only the host's name tells, and dialogs are
    // then ordinary windows rather than kept above the host's.
    SetStandalone(controller.GetHostApplicationName() == kStandaloneHostName);
}

// Defaulted here because unique_ptr needs the complete PluginInstanceContext to delete it, and the
// header only forward-declares that type.
JucedUIBuilder::~JucedUIBuilder() = default;

// Yields -1 when the slot is out of range, unmapped or has no parameter of that name; strict mode
// throws instead. The internal flag works both ways in strict mode: on entry it picks the word
// used in the error text, on success it is overwritten with the kind the id really has. Outside
// strict mode it is left as passed.
std::int32_t JucedUIBuilder::GetParamIdFromName(const std::string& componentName,
                                                const std::string& parameterText, bool& internal)
{
    // A negative slot turns into a huge unsigned number, -1 into 4294967295, so the single
    // upper-bound test below rejects it too.
    const auto slot = static_cast<std::uint32_t>(mSlot);
    std::uint32_t idInSlot = 0;
    // Held in 64 bits so that -1 stays apart from every unsigned 32-bit id, even one with its top
    // bit set.
    std::int64_t id = -1;
    if (slot < ParameterIds::kSlotCount && mDescProxy.IsSlotMapped(slot) &&
        mDescProxy.FindParamIdByName(slot, parameterText, idInSlot))
        id = static_cast<std::int64_t>(ParameterIds::FromIdInSlot(slot, idInSlot));
    if (GetShared().mStrictParamIds)
    {
        if (id < 0)
            ThrowCException(std::string(internal ? "Internal" : "Vst") + " Parameter (name:" + parameterText +
                                ",idx:" + std::to_string(id) + ") not defined for component " + componentName,
                            {kSource, 38});
        internal = ParameterIds::IsInternal(static_cast<std::uint32_t>(id));
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
JucedUIBuilder::CreateParameterController(std::uint32_t parameterId,
                                          JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                                          JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled)
{
    // An id no parameter answers for gets no controller: the widget then
    // shows nothing rather than reading a missing parameter.
    if (mController.GetParameterById(parameterId) == nullptr)
        return nullptr;
    return std::make_unique<JucedGuiParamController>(mController, parameterId, owner, viewControlled,
                                                     mMappingManager);
}

// The controller object stays the same, so the widget's binding keeps its pointer. A null pointer
// or another controller class fails the cast and is left alone.
void JucedUIBuilder::UpdateParameterController(
    JuceVelkaroLib::DeclarativeUI::IParameterController* controller, std::uint32_t parameterId)
{
    if (auto* own = dynamic_cast<JucedGuiParamController*>(controller))
        own->Rebind(parameterId);
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
JucedUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    // The framework's own elements are entries of the registry the builder
    // was handed (RegisterPluginComponentFactories); none is left for this
    // hook.
    return UIBuilder::CreateCustomComponent(node, name);
}

std::string JucedUIBuilder::DefaultDumpPath()
{
    std::string desktop;
    GetSpecialFolder(3, desktop);
    // Trailing slashes go so that the join adds exactly one: "/home/Desktop//" becomes
    // "/home/Desktop/param.txt".
    while (!desktop.empty() && desktop.back() == '/')
        desktop.pop_back();
    return desktop + "/param.txt";
}

void JucedUIBuilder::DumpParameterInfos(bool includeAll, const std::string& path)
{
    // Truncates an earlier dump. When the slot is unmapped the file stays empty.
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    GetLogger().Log("gui", CLog::Notice, "Parameters Infos");
    const auto slot = static_cast<std::uint32_t>(mSlot);
    const auto write = [&](std::uint32_t id)
    {
        const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(id);
        // A parameter that is described but has no object behind it is still listed, with value 0.
        float value = 0.0f;
        if (BaseParameter* param = mController.GetParameterById(id))
            value = param->GetValue().GetFloat();
        if (!file)
            return;
        // setw holds for the next output only, hence its repetition. It pads but never cuts, so a
        // name longer than 20 characters pushes the rest of its line to the right.
        file << "Param: " << std::left << std::setw(20) << descriptor.mName << " - Id:" << std::left
             << std::setw(6) << id << " - Val: " << std::left << std::setw(6) << value << '\n';
        for (const std::string& item : descriptor.GetItemNames())
            file << " ---- " << item << '\n';
    };
    if (slot < ParameterIds::kSlotCount && mDescProxy.IsSlotMapped(slot))
    {
        const std::size_t vstCount = mDescProxy.GetVstParamCount(slot);
        for (std::uint32_t index = 0; index < vstCount; ++index)
        {
            const std::uint32_t id = ParameterIds::Make(slot, index, false);
            // Matches anywhere in the name, so "MIDI CC helper 7" is left out unless includeAll is
            // set. Internal parameters below are not filtered.
            if (!includeAll &&
                mDescProxy.GetDescriptor(id).mName.find("MIDI CC helper ") != std::string::npos)
                continue;
            write(id);
        }
        const std::size_t internalCount = mDescProxy.GetInternalParamCount(slot);
        for (std::uint32_t index = 0; index < internalCount; ++index)
            write(ParameterIds::Make(slot, index, true));
    }
    GetLogger().Log("gui", CLog::Notice, "Parameters Infos Done");
}

JuceVelkaroLib::IPresetManager* JucedUIBuilder::GetPresetManager()
{
    return mController.GetPresetManagerInterface();
}

bool JucedUIBuilder::IsSoundDesignMode() const
{
    // Without a preset manager the answer is false.
    const JuceVelkaroLib::IPresetManager* manager = mController.GetPresetManagerInterface();
    return manager != nullptr && manager->IsSoundDesignMode();
}

} // namespace Velkaro::WrapperLib
