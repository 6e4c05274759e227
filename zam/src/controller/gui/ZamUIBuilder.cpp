#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/DeclarativeUI/BuilderObject.h"
#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"
#include "zam/src/controller/gui/ZamElementNames.h"
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"

namespace Velkaro::Zam
{

ZamUIBuilder::ZamUIBuilder(WrapperLib::BaseController& controller,
                           WrapperLib::InstrumentParamDescProxy& descriptors,
                           WrapperLib::ParamMappingMgr& mapping,
                           JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot)
    : JucedUIBuilder(controller, descriptors, mapping, rootView, slot)
{
    // The builder reads the process-wide table; the product's elements are
    // added to it once, before the first build.
    RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry::Global());
}

ZamUIBuilder::~ZamUIBuilder() = default;

bool ZamUIBuilder::BuildCustomNode(const Node& element)
{
    const std::string name(element.name(), element.name_size());
    if (name != ZamElementNames::kMultiSampleMemory)
        return false;
    // Kept with the top-level ones, where the sample viewers look memories up.
    if (auto memory = ZamMultiSampleMemory::Create(element, GetShared()))
        GetShared().mBuilderObjects.push_back(std::move(memory));
    return true;
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    if (auto component = JucedUIBuilder::CreateCustomComponent(node, name))
        return component;
    if (const ZamComponentFactory factory =
            FindZamComponentFactory(std::string(node.name(), node.name_size())))
        return factory(&node, name, GetShared());
    return nullptr;
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
ZamUIBuilder::CreateCustomListener(const Node& node, const std::string& title)
{
    return JucedUIBuilder::CreateCustomListener(node, title);
}

} // namespace Velkaro::Zam
