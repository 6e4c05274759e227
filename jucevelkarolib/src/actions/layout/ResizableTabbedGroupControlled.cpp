#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupControlled.h"

#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

ResizableTabbedGroupControlled::ResizableTabbedGroupControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId)
    : TabbedGroupControlled(name, generator, paramId),
      ResizableTabbedGroupBase(static_cast<DeclarativeUI::ISmartComponentListener&>(*this))
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ResizableTabbedGroupControlled::Create(const Node* node, const std::string& name,
                                       DeclarativeUI::SShared& context)
{
    const std::uint32_t paramId = ReadDefaultParameter(node, name, context);
    auto group = std::make_unique<ResizableTabbedGroupControlled>(name, context.mGenerator, paramId);
    group->TabbedGroupControlled::ReadAttributes(*node, name, context);
    return group;
}

void ResizableTabbedGroupControlled::SyncWithParameter()
{
    const int index = GetParameterItemIndex();
    if (!IsLocked())
        SelectTabDirectly(index, false);
    const auto& connections = GetConnections();
    if (connections.size() == 1)
        ResizeBase(index > 0 ? ResizableTabbedGroup::FirstPage(*this, 0) : GetOffComponent());
    else if (index >= 0 && static_cast<std::size_t>(index) < connections.size())
        ResizeBase(ResizableTabbedGroup::FirstPage(*this, index));
}

void ResizableTabbedGroupControlled::ComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == ResizableTabbedGroup::VisiblePage(*this))
        ResizeBase(component);
}

void ResizableTabbedGroupControlled::ComponentBeingDeleted(SmartComponent* component)
{
    if (!ForgetIfBase(component))
        TabbedGroupControlled::ComponentBeingDeleted(component);
}

} // namespace Velkaro::JuceVelkaroLib
