/*
 * Relays mouse events from one mask component to a list of targets chosen by click type. Create
 * resolves the mask and the targets by name, and the constructor registers the dispatcher as a
 * listener of the mask. The press, release and drag handlers each check that the event came from
 * the mask and then go through Forward, which selects the targets from the event's modifier keys.
 * Once the mask is being deleted, the dispatcher forgets it and its targets and forwards nothing
 * more.
 */
#include "jucevelkarolib/src/actions/dispatch/MouseDispatcher.h"

#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

MouseDispatcher::MouseDispatcher(const std::string& name, SmartComponent* mask)
    : ISmartComponentListener(name), mMask(mask)
{
    if (mMask != nullptr)
        mMask->AddListener(this);
}

// mMask is a plain pointer, so this relies on ComponentBeingDeleted having set it to null if the
// mask went first.
MouseDispatcher::~MouseDispatcher()
{
    if (mMask != nullptr)
        mMask->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MouseDispatcher::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const auto* maskAttribute = node->first_attribute("mask-name");
    // Has to precede the dereference of maskAttribute below, which is null when the attribute is
    // missing.
    UIBuilderUtils::CheckRequiredAttribute(maskAttribute, kSource, __LINE__, "mask-name", "");
    const std::string maskName =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*maskAttribute), shared.mTextConstants);
    SmartComponent* mask = UIBuilderUtils::FindComponent(shared, maskName);
    if (mask == nullptr)
        ThrowCException("Maskcomponent " + maskName + " not found for MouseDispatcher " + name, {kSource});
    // Collected before the dispatcher exists, so a bad target entry throws before anything is
    // registered with the mask.
    std::vector<STarget> targets = GetDispatcherTargets(*node, name, shared);
    auto dispatcher = std::make_unique<MouseDispatcher>(name, mask);
    for (STarget& target : targets)
        dispatcher->AddTarget(target.mComponent.getComponent(), target.mEventType);
    return dispatcher;
}

std::vector<MouseDispatcher::STarget>
MouseDispatcher::GetDispatcherTargets(const Node& node, const std::string&, DeclarativeUI::SShared& shared)
{
    std::vector<STarget> targets;
    // Each direct child must be a smartcomponent element naming an existing component; the first
    // one that does not fit aborts the creation.
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName != "smartcomponent")
            ThrowCException("[MOUSE DISPATCHER] Unknown node " + childName, {kSource});
        const auto* title = child->first_attribute("title");
        UIBuilderUtils::CheckRequiredAttribute(title, kSource, __LINE__, "title", "");
        const std::string targetName =
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*title), shared.mTextConstants);
        SmartComponent* component = UIBuilderUtils::FindComponent(shared, targetName);
        if (component == nullptr)
            ThrowCException("The MouseDispatcher target component " + targetName + " has not been found.",
                            {kSource});
        const auto* type = child->first_attribute("event_type");
        UIBuilderUtils::CheckRequiredAttribute(type, kSource, __LINE__, "event_type", "");
        STarget target;
        target.mComponent = component;
        // Only the exact text "right_click" selects the popup gesture; any other value, a misspelt
        // one included, counts as a left click.
        target.mEventType = xml_tools::ValueOf(*type) == "right_click" ? kPopupMenuClick : kLeftClick;
        targets.push_back(target);
    }
    return targets;
}

void MouseDispatcher::AddTarget(SmartComponent* component, EventType type)
{
    STarget target;
    target.mComponent = component;
    target.mEventType = type;
    mTargets.push_back(target);
}

// Runs action on each living target whose type matches the event. A target destroyed by an earlier
// target's handling turns null in the copied list too, and is skipped.
template <typename Action> void MouseDispatcher::Forward(const juce::MouseEvent& event, Action&& action)
{
    // Copies: a target's handling may not change the list under the walk.
    const std::vector<STarget> targets = mTargets;
    const juce::ModifierKeys& mods = event.mods;
    if (mods.isPopupMenu() || mods.isCtrlDown())
        for (const STarget& target : targets)
            if (target.mEventType == kPopupMenuClick && target.mComponent != nullptr)
                action(*target.mComponent);
    // Not an else branch: a left press with control held passes both tests, so the "right_click"
    // targets are served first and the left-click targets after them.
    if (mods.isLeftButtonDown())
        for (const STarget& target : targets)
            if (target.mEventType == kLeftClick && target.mComponent != nullptr)
                action(*target.mComponent);
}

void MouseDispatcher::MousePressed(SmartComponent* component, const juce::MouseEvent& event)
{
    // The null test covers the time after the mask is gone, when a null component would otherwise
    // compare equal to mMask.
    if (component != mMask || mMask == nullptr)
        return;
    Forward(event, [&event](SmartComponent& target) { target.mouseDown(event); });
}

void MouseDispatcher::MouseReleased(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != mMask || mMask == nullptr)
        return;
    Forward(event, [&event](SmartComponent& target) { target.mouseUp(event); });
}

void MouseDispatcher::MouseDragged(SmartComponent* component, const juce::MouseEvent& event)
{
    if (component != mMask || mMask == nullptr)
        return;
    // A target's drag handling may destroy the mask, so it is watched through a safe pointer
    // instead of being read from mMask afterwards.
    juce::Component::SafePointer<SmartComponent> mask(mMask);
    Forward(event,
            [&event, &mask](SmartComponent& target)
            {
                // The target is raised before it handles the drag and the mask is raised again
                // after it. Among siblings, targets A and B end up in the order A, B, mask, with
                // the mask on top.
                target.toFront(true);
                target.mouseDrag(event);
                if (mask != nullptr)
                    mask->toFront(true);
            });
}

void MouseDispatcher::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != mMask)
        return;
    // Keeps the destructor from calling RemoveListener on a destroyed component.
    mMask = nullptr;
    mTargets.clear();
}

} // namespace Velkaro::JuceVelkaroLib
