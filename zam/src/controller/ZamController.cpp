/*
 * Plugs this instrument's own parts into the framework's plug-in object. The factory gets its
 * instance from create; after that the overrides supply what the base class leaves to the product:
 * actions chosen by XML element name, a GUI builder for a slot, and extra GUI components. The
 * actions all receive the same host, the one GetParamActionHost returns, and work on parameters
 * through it.
 */
#include "zam/src/controller/ZamController.h"

#include "zam/src/controller/LinkedValues.h"
#include "zam/src/controller/SampleSlotReseter.h"
#include "zam/src/controller/ZoneControlRoutes.h"
#include "zam/src/controller/ZoneEffectMix.h"
#include "zam/src/controller/ZoneModulationAmounts.h"
#include "zam/src/controller/ZoneVoiceLinks.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"
#include "zam/src/controller/gui/ZamReadout.h"
#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"

namespace Velkaro::Zam
{

Steinberg::FUnknown* ZamController::create()
{
    try
    {
        // The cast names the base through which the object becomes an FUnknown, as a class with
        // several interface bases can reach it by more than one path.
        return static_cast<Steinberg::Vst::IAudioProcessor*>(new ZamController());
    }
    catch (...)
    {
        // Whatever the constructor throws stops here, so no exception reaches the caller of the
        // create function.
        GetLogger().Log("internal", CLog::Error, "could not create instance of controller\n");
    }
    return nullptr;
}

ZamController::ZamController()
{
    // The key and velocity ranges and the sample's markers name what they
    // show in code: the history and the macro destinations use those names.
    SetEditorControlNames(ZamReadoutNames());
}

ZamController::~ZamController() = default;

std::unique_ptr<WrapperLib::IParamAction>
ZamController::CreateParamAction(std::uint32_t slot, const rapidxml::xml_node<char>& node,
                                 JuceVelkaroLib::DeclarativeUI::SShared& shared,
                                 const WrapperLib::ParamNameToId& nameToId)
{
    // The name must match exactly, case included. An unknown name gives null, while a known
    // element with bad content can throw: a linked_values node whose src is a list leaves through
    // the exception from LinkedValues::Create.
    const std::string name = xml_tools::NameOf(node);
    if (name == "sample_slot_reseter")
        return std::unique_ptr<WrapperLib::IParamAction>(
            SampleSlotReseter::Create(node, name, nameToId, &GetParamActionHost(), shared));
    // Create returns a raw pointer it has released, so it goes straight into a unique_ptr that the
    // caller then owns.
    if (name == "linked_values")
        return std::unique_ptr<WrapperLib::IParamAction>(
            LinkedValues::Create(node, name, nameToId, &GetParamActionHost(), shared));
    if (name == "zone_control_routes")
        return std::unique_ptr<WrapperLib::IParamAction>(
            ZoneControlRoutes::Create(node, name, nameToId, &GetParamActionHost(), shared));
    if (name == "zone_modulation_amounts")
        return std::unique_ptr<WrapperLib::IParamAction>(
            ZoneModulationAmounts::Create(node, name, nameToId, &GetParamActionHost(), shared));
    if (name == "zone_effect_mix")
        return std::unique_ptr<WrapperLib::IParamAction>(
            ZoneEffectMix::Create(node, name, nameToId, &GetParamActionHost(), shared));
    if (name == "zone_voice_links")
        return std::unique_ptr<WrapperLib::IParamAction>(
            ZoneVoiceLinks::Create(node, name, nameToId, &GetParamActionHost(), shared));
    (void)slot;
    // The slot plays no part in the choice: the same element gives the same kind of action in any
    // slot.
    return nullptr;
}

void ZamController::CreateUIBuilder(std::uint32_t slot, const std::string&,
                                    JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent)
{
    // Clearing the slot first matters because make_unique runs before the second call: without
    // this line the new builder would be constructed while the slot still held the old one.
    SetUIBuilder(slot, nullptr);
    SetUIBuilder(slot, std::make_unique<ZamUIBuilder>(GetEditorHost(), GetDescriptorProxy(),
                                                      GetParamMappingMgr(), GetGuiElementRegistry(),
                                                      hostComponent, static_cast<std::int32_t>(slot)));
}

void ZamController::RegisterGuiElements(JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& registry)
{
    // This override replaces the base's version, so without this call the base's elements would
    // not be registered.
    BaseController::RegisterGuiElements(registry);
    RegisterZamComponentFactories(registry.mComponents);
}

} // namespace Velkaro::Zam
