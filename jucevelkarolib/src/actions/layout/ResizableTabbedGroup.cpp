#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroup.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/actions/layout/ResizableTabbedGroupControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

ResizableTabbedGroup::ResizableTabbedGroup(const std::string& name)
    : TabbedGroup(name), ResizableTabbedGroupBase(static_cast<DeclarativeUI::ISmartComponentListener&>(*this))
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ResizableTabbedGroup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context)
{
    if (node != nullptr)
        if (const Node* initial = node->first_node("default");
            initial != nullptr && initial->first_attribute("param"))
            return ResizableTabbedGroupControlled::Create(node, name, context);
    auto group = std::make_unique<ResizableTabbedGroup>(name);
    if (node != nullptr)
    {
        group->TabbedGroup::ReadAttributes(*node, name, context);
        group->Init(*node, context);
    }
    return group;
}

SmartComponent* ResizableTabbedGroup::FirstPage(const TabbedGroup& group, int index)
{
    const auto& connections = group.GetConnections();
    if (index < 0 || static_cast<std::size_t>(index) >= connections.size())
        return nullptr;
    const auto& pages = connections[static_cast<std::size_t>(index)].mPages;
    return pages.empty() ? nullptr : pages.front();
}

SmartComponent* ResizableTabbedGroup::VisiblePage(const TabbedGroup& group)
{
    if (SmartComponent* off = group.GetOffComponent(); off != nullptr && off->isVisible())
        return off;
    for (const auto& connection : group.GetConnections())
        if (!connection.mPages.empty() && connection.mPages.front() != nullptr &&
            connection.mPages.front()->isVisible())
            return connection.mPages.front();
    return nullptr;
}

void ResizableTabbedGroup::SelectTab(int index, bool byClick)
{
    TabbedGroup::SelectTab(index, byClick);
    if (GetConnections().size() != 1)
        ResizeBase(FirstPage(*this, index));
}

void ResizableTabbedGroup::SetToggleOn(bool on)
{
    TabbedGroup::SetToggleOn(on);
    ResizeBase(on ? FirstPage(*this, 0) : GetOffComponent());
}

void ResizableTabbedGroup::InitAfterAllGUILoaded(juce::Component*)
{
    for (const auto& connection : GetConnections())
        if (connection.mPages.size() > 1)
            ThrowCException("ResizableTabbedGroup can only deal with 1 component per controller. Name:" +
                                GetName(),
                            {"onAllGUILoaded"});
}

void ResizableTabbedGroup::ComponentResized(SmartComponent* component)
{
    if (component != nullptr && component == VisiblePage(*this))
        ResizeBase(component);
}

void ResizableTabbedGroup::ComponentBeingDeleted(SmartComponent* component)
{
    if (!ForgetIfBase(component))
        TabbedGroup::ComponentBeingDeleted(component);
}

} // namespace Velkaro::JuceVelkaroLib
