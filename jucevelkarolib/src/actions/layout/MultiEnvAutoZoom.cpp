#include "jucevelkarolib/src/actions/layout/MultiEnvAutoZoom.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& name) : ISmartComponentListener(name)
{
    RegisterSignal("SendLastPtPosition", DeclarativeUI::e_void_double, &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked", DeclarativeUI::e_void_void,
                         [this] { LastPtPositionAsked(); });
}

MultiEnvAutoZoom::~MultiEnvAutoZoom()
{
    ReleaseSlotConnections();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MultiEnvAutoZoom::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    auto action = std::make_unique<MultiEnvAutoZoom>(name);
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        const auto* nameAttribute = child->first_attribute("name");
        if (element != "comp" || nameAttribute == nullptr)
            ThrowCException("[MultiEnvAutoZoom] Unknown node " + element + ", or missing name attribute",
                            {kSource});
        // Looked up as written: no constants are substituted.
        const std::string componentName = xml_tools::ValueOf(*nameAttribute);
        const auto found = shared.mComponents.find(componentName);
        if (found == shared.mComponents.end() || found->second == nullptr)
            ThrowCException("The component " + componentName + " has not been found.", {kSource});
        auto* owner = dynamic_cast<DraggablePoint::Owner*>(found->second);
        if (owner == nullptr)
            ThrowCException("[MultiEnvAutoZoom] Node " + element + " is not a DraggablePoint::Owner",
                            {kSource});
        action->AddOwner(owner);
    }
    return action;
}

void MultiEnvAutoZoom::AddOwner(DraggablePoint::Owner* owner)
{
    if (owner == nullptr)
        return;
    mOwners.push_back({owner, dynamic_cast<juce::Component*>(owner)});
}

double MultiEnvAutoZoom::LastPointPosition() const
{
    double value = 0.0;
    for (const Entry& entry : mOwners)
    {
        // Only owners that are (still) components of the tree are asked.
        if (entry.component == nullptr ||
            dynamic_cast<DeclarativeUI::SmartComponent*>(entry.component.getComponent()) == nullptr)
            continue;
        value = std::max(value, static_cast<double>(entry.owner->GetAutoZoomValue()));
    }
    return value;
}

void MultiEnvAutoZoom::LastPtPositionAsked()
{
    mSendLastPtPosition(LastPointPosition());
}

void RegisterMultiEnvAutoZoomActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("multienvautozoom", &MultiEnvAutoZoom::Create);
}

} // namespace Velkaro::JuceVelkaroLib
