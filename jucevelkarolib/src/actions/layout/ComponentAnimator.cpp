/*
 * Builds a layout listener from an XML element and moves its children when the "animate" slot is
 * called. Create has the layout attribute read first, then stores each matching child's positions
 * in a map keyed by its title. AnimateLayout runs the packing with a callback that passes each
 * computed rectangle to AnimateComponent. That method reverses a running move, queues a new one in
 * the inherited mMoves, or does nothing when the child is already in place; the inherited timer
 * then carries the moves out.
 */
#include "jucevelkarolib/src/actions/layout/ComponentAnimator.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kAnimatorSource = "jucevelkarolib/src/actions/layout/ComponentAnimator";
// How near the initial point a child counts as being there.
constexpr float kAtInitialPointPixels = 10.0f;

float AnimatorPosition(const rapidxml::xml_node<char>& child, const char* name,
                       const DeclarativeUI::SShared& shared)
{
    return static_cast<float>(
        UIBuilderUtils::GetOptionalAttributeDouble(name, &child, nullptr, shared.mNumericConstants).second);
}

// strtol reads the leading number and stops at the first other character: "250ms" gives 250, and
// text that does not start with a number gives 0.
int AnimatorLeadingInt(const rapidxml::xml_attribute<char>& attribute)
{
    const std::string text = xml_tools::ValueOf(attribute);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

ComponentAnimator::ComponentAnimator(const std::string& name, const LayoutAttribute& attribute)
    : AnimatedLayout(name, attribute)
{
    // This runs after the base constructor, so it covers just the items in mItems by then.
    // UpdateLayout and ResizeLayout are empty in this class, so relative resizing is what makes
    // the children follow the component.
    for (LayoutItem& item : mItems)
        item.mComponent->SetResizeMode(SmartComponent::kResizeRelative);
    RegisterSlot<void()>(
        "animate", DeclarativeUI::e_void_void,
        [this]
        { DeclarativeUI::GuardGuiCallback("animate", GetListenerName(), [this] { AnimateLayout(); }); });
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ComponentAnimator::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto animator = std::make_unique<ComponentAnimator>(name, GetLayoutAttribute(node, name, shared));
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comments between the elements are passed over, while an element with another
        // name is an error.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element != "smartcomponent")
            ThrowCException("[ComponentAnimator] Unknown node " + element, {kAnimatorSource});
        AnimatedPositions positions;
        positions.mInitialX = AnimatorPosition(*child, "initial-pos-x", shared);
        positions.mFinalX = AnimatorPosition(*child, "final-pos-x", shared);
        positions.mInitialY = AnimatorPosition(*child, "initial-pos-y", shared);
        positions.mFinalY = AnimatorPosition(*child, "final-pos-y", shared);
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        // A child that lacks one of the three attributes is skipped without an error. No positions
        // are stored for it, so it travels to its packed place instead.
        if (title == nullptr || time == nullptr || steps == nullptr)
            continue;
        const std::string written = xml_tools::ValueOf(*title);
        for (const LayoutItem& item : animator->mItems)
            if (item.mComponent->getName().toStdString() == written)
            {
                // The duration and step count belong to the animator, not to the child, so the
                // last match wins: time-ms 200 on one child and 500 on a later one gives both 500.
                animator->mDurationMs = AnimatorLeadingInt(*time);
                animator->mStepCount = AnimatorLeadingInt(*steps);
                animator->mPositions[written] = positions;
            }
    }
    return animator;
}

void ComponentAnimator::SetComponentBounds(SmartComponent* component, int x, int y, int width, int height)
{
    // The qualified call goes straight to Layout's placement, whatever AnimatedLayout does in its
    // own version.
    Layout::SetComponentBounds(component, x, y, width, height);
}

int ComponentAnimator::GetPreferredHeight() const
{
    return mLayoutComponent != nullptr ? mLayoutComponent->getHeight() : 0;
}

int ComponentAnimator::GetPreferredWidth() const
{
    return mLayoutComponent != nullptr ? mLayoutComponent->getWidth() : 0;
}

void ComponentAnimator::AnimateLayout()
{
    // The preferred sizes are the current ones: the component keeps its size.
    PackItems([this](SmartComponent* component, int x, int y, int width, int height)
              { AnimateComponent(component, x, y, width, height); },
              "ComponentAnimator", "AnimateLayout");
}

void ComponentAnimator::AnimateComponent(SmartComponent* component, int x, int y, int width, int height)
{
    int index = -1;
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent == component)
        {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0 || mLayoutComponent == nullptr)
        return;
    component->setSize(width, height);
    // An item still on its way has its move reversed rather than a second one queued, so two moves
    // never pull the same child. The packed x and y are ignored in this case.
    for (MoveAnimation& move : mMoves)
        if (move.mItem == index && !move.IsFinished())
        {
            move.Reverse(mDurationMs);
            stopTimer();
            StartTimerAt(0);
            return;
        }
    MoveAnimation move;
    move.mStartX = component->getX();
    move.mStartY = component->getY();
    move.mEndX = x;
    move.mEndY = y;
    const auto found = mPositions.find(component->getName().toStdString());
    if (found != mPositions.end())
    {
        const auto w = static_cast<float>(mLayoutComponent->getWidth());
        const auto h = static_cast<float>(mLayoutComponent->getHeight());
        const float initialX = found->second.mInitialX * w;
        const float initialY = found->second.mInitialY * h;
        const float finalX = found->second.mFinalX * w;
        const float finalY = found->second.mFinalY * h;
        // Both axes must be near. With a width of 400 and x fractions 0.25 and 0.5, the points are
        // 100 and 200. With y near too, a child at x 108 counts as initial and moves from 100 to
        // 200; one at x 150 counts as final and moves from 200 to 100. The move starts at the
        // exact point, not where the child stands.
        const bool atInitial =
            std::fabs(static_cast<float>(component->getX()) - initialX) <= kAtInitialPointPixels &&
            std::fabs(static_cast<float>(component->getY()) - initialY) <= kAtInitialPointPixels;
        move.mStartX = static_cast<int>(atInitial ? initialX : finalX);
        move.mStartY = static_cast<int>(atInitial ? initialY : finalY);
        move.mEndX = static_cast<int>(atInitial ? finalX : initialX);
        move.mEndY = static_cast<int>(atInitial ? finalY : initialY);
    }
    // The size was set above, so this compares the position in effect. A child already at its
    // target queues nothing and leaves the timer as it is.
    if (component->getBounds() == juce::Rectangle<int>(move.mEndX, move.mEndY, width, height))
        return;
    stopTimer();
    move.mItem = index;
    mMoves.push_back(move);
    StartTimerAt(0);
}

void RegisterComponentAnimatorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("component-animator", &ComponentAnimator::Create);
}

} // namespace Velkaro::JuceVelkaroLib
