#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"
#include "zam/src/controller/gui/ZamComponentFactories.h"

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

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    // The product has no widgets of its own yet: the framework's answer
    // (null for a name nobody knows) stands.
    return JucedUIBuilder::CreateCustomComponent(node, name);
}

} // namespace Velkaro::Zam
