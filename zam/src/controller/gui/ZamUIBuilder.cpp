#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::Zam
{

ZamUIBuilder::~ZamUIBuilder() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    // The product has no widgets of its own yet: the framework's answer
    // (null for a name nobody knows) stands.
    return JucedUIBuilder::CreateCustomComponent(node, name);
}

} // namespace Velkaro::Zam
