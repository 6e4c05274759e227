#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::Zam
{

ZamUIBuilder::ZamUIBuilder(WrapperLib::IEditorHost& controller,
                           WrapperLib::InstrumentParamDescProxy& descriptors,
                           WrapperLib::ParamMappingMgr& mapping,
                           JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& elements,
                           JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot)
    : JucedUIBuilder(controller, descriptors, mapping, elements, rootView, slot)
{
}

ZamUIBuilder::~ZamUIBuilder() = default;

bool ZamUIBuilder::BuildCustomNode(const Node&)
{
    return false;
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    return JucedUIBuilder::CreateCustomComponent(node, name);
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
ZamUIBuilder::CreateCustomListener(const Node& node, const std::string& title)
{
    return JucedUIBuilder::CreateCustomListener(node, title);
}

} // namespace Velkaro::Zam
