#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/DeclarativeUI/ComponentFactoryRegistry.h"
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

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
ZamUIBuilder::CreateCustomListener(const Node& node, const std::string& title)
{
    return JucedUIBuilder::CreateCustomListener(node, title);
}

} // namespace Velkaro::Zam
