/*
 * Packs components in a row or a column and slides them to new places with a timer. ResizeLayout
 * runs PackItems, which hands each target place to SetComponentBounds; that either applies it at
 * once or queues a move and starts the timer. Tick then advances the queued moves, and when all
 * are done it stops the timer and applies the requested visibilities. A shrinking of the layout
 * itself waits in mPendingWidth and mPendingHeight until a move finishes.
 */
#include "jucevelkarolib/src/actions/layout/AnimatedLayout.h"

#include <cstdlib>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A leading decimal integer; a text without digits gives 0.
int AnimatedLayoutLeadingInt(const rapidxml::xml_attribute<char>& attribute)
{
    const std::string text = xml_tools::ValueOf(attribute);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

AnimatedLayout::AnimatedLayout(const std::string& name, const LayoutAttribute& attribute)
    : Layout(name, attribute)
{
}

AnimatedLayout::~AnimatedLayout()
{
    // Stops the callbacks before the moves and items they work on are destroyed.
    stopTimer();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
AnimatedLayout::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    auto layout = std::make_unique<AnimatedLayout>(name, GetLayoutAttribute(node, name, shared));
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comments between the elements are skipped, whereas an unknown element throws.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element = xml_tools::NameOf(*child);
        if (element != "smartcomponent")
            ThrowCException("[LAYOUT] Unknown node " + element, {kSource});
        const auto* title = child->first_attribute("title");
        const auto* time = child->first_attribute("time-ms");
        const auto* steps = child->first_attribute("nb-step");
        // An item without all three attributes is still part of the layout but has no say in the
        // timing.
        if (title == nullptr || time == nullptr || steps == nullptr)
            continue;
        const std::string written = xml_tools::ValueOf(*title);
        for (const LayoutItem& item : layout->mItems)
            if (item.mComponent->getName().toStdString() == written)
            {
                // Duration and step count belong to the whole layout, not to one item, so the last
                // child with a matching title decides.
                layout->mDurationMs = AnimatedLayoutLeadingInt(*time);
                layout->mStepCount = AnimatedLayoutLeadingInt(*steps);
                break;
            }
    }
    return layout;
}

// Remembers the interval as asked for, not as used: 0 runs at the frame period and tells Tick to
// choose the real interval later.
void AnimatedLayout::StartTimerAt(int intervalMs)
{
    mRequestedInterval = intervalMs;
    startTimer(intervalMs > 0 ? intervalMs : AnimationClock::kFramePeriodMs);
}

void AnimatedLayout::ResizeLayout(SmartComponent*)
{
    PackItems([this](SmartComponent* component, int x, int y, int width, int height)
              { SetComponentBounds(component, x, y, width, height); },
              "AnimatedLayout", "ResizeLayout");
}

void AnimatedLayout::PackItems(const std::function<void(SmartComponent*, int, int, int, int)>& place,
                               const char* source, const char* operation)
{
    if (mLayoutComponent == nullptr)
        return;
    // Along the packing direction the preferred size counts; across it the layout keeps its
    // present size.
    const int width = mHorizontal ? GetPreferredWidth() : mLayoutComponent->getWidth();
    const int height = mHorizontal ? mLayoutComponent->getHeight() : GetPreferredHeight();
    mLayoutComponent->VDrawable::SetSize(width, height);
    int offset = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent* component = item.mComponent;
        // Records attached bounds in a pass of its own, before anything is placed. Here the offset
        // grows only past a visible "toolbarfile", not past each visible item as in the placing
        // loop below.
        if (mHorizontal)
            RecordAttachedBounds(component, offset, component->getY(), component->getWidth(),
                                 component->getHeight());
        else
            RecordAttachedBounds(component, component->getX(), offset, component->getWidth(),
                                 component->getHeight());
        if (component->GetRequestedVisibility() && component->getName() == "toolbarfile")
            offset += MainOf(*component);
    }
    ResizeLayoutComponent(width, height);
    int pos = 0;
    // The layout component is tested again around each call of place, which may have cleared it.
    for (std::size_t i = 0; i < mItems.size() && mLayoutComponent != nullptr; ++i)
    {
        SmartComponent* component = mItems[i].mComponent;
        if (mHorizontal)
            place(component, pos, component->getY(), component->getWidth(), component->getHeight());
        else
            place(component, component->getX(), pos, component->getWidth(), component->getHeight());
        // An item not requested visible is placed but takes no room. If MainOf gives 40, 30 and 50
        // and the second is hidden, the positions are 0, 40 and 40.
        if (mLayoutComponent != nullptr && component->GetRequestedVisibility())
        {
            pos += MainOf(*component);
            GetLogger().Log("gui", CLog::Error, DeclarativeUI::GuiLogLocation(source, __LINE__, operation),
                            mHorizontal ? "update width of layout " : "update height of layout ", pos,
                            " by adding component ", component->getName().toStdString());
        }
    }
}

// Only the position is animated. A component already at its target queues nothing, so packing
// again without a change starts no animation.
void AnimatedLayout::SetComponentBounds(SmartComponent* component, int x, int y, int width, int height)
{
    if (component->getBounds() == juce::Rectangle<int>(x, y, width, height))
        return;
    int index = -1;
    // Items are matched by name, so of several with the same name the first gives the index.
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent->getName() == component->getName())
        {
            index = static_cast<int>(i);
            break;
        }
    // The first item, a component not found among the items, an invisible one and anything during
    // initialisation jump straight to their bounds.
    if (index <= 0 || !component->isVisible() || mInitialising)
    {
        component->setBounds(x, y, width, height);
        return;
    }
    // The new size applies at once at the old position, which then serves as the start of the
    // move.
    component->setBounds(component->getX(), component->getY(), width, height);
    stopTimer();
    MoveAnimation move;
    move.mStartX = component->getX();
    move.mStartY = component->getY();
    move.mEndX = x;
    move.mEndY = y;
    move.mItem = index;
    mMoves.push_back(move);
    // Asking for 0 makes the next tick work out the interval again.
    StartTimerAt(0);
}

void AnimatedLayout::ResizeLayoutComponent(int width, int height)
{
    if (mLayoutComponent == nullptr)
        return;
    // Growing happens at once, but if either side shrinks the whole size waits: going from 300x40
    // to 260x50 stays pending, so the layout keeps its larger width while items still slide.
    if (mInitialising || (width >= mLayoutComponent->getWidth() && height >= mLayoutComponent->getHeight()))
    {
        mLayoutComponent->SetSize(width, height);
        return;
    }
    mPendingWidth = width;
    mPendingHeight = height;
}

void AnimatedLayout::timerCallback()
{
    // A move that failed once would fail at every tick: the animation stops.
    if (!DeclarativeUI::GuardGuiCallback("timerCallback", GetListenerName(), [this] { Tick(); }))
    {
        stopTimer();
        mMoves.clear();
    }
}

void AnimatedLayout::Tick()
{
    if (mMoves.empty())
        return;
    const std::int64_t now = AnimationClock::NowMs();
    bool allFinished = true;
    // By index: applying a pending size re-packs the layout, which may add
    // moves to the list.
    for (std::size_t i = 0; i < mMoves.size(); ++i)
    {
        MoveAnimation& move = mMoves[i];
        const int item = move.mItem;
        const bool wasFinished = move.IsFinished();
        int x = 0;
        int y = 0;
        const bool finishedWithMove = move.Step(now, mDurationMs, x, y);
        // A move that had finished earlier is not applied again, while one finishing in this tick
        // still sets its end position. The index is checked because the item list may have become
        // shorter since the move was queued.
        if (!wasFinished && item >= 0 && static_cast<std::size_t>(item) < mItems.size() &&
            (finishedWithMove || !move.IsFinished()))
        {
            SmartComponent* component = mItems[static_cast<std::size_t>(item)].mComponent;
            component->setTopLeftPosition(x, y);
            component->repaint();
        }
        // Here -1 stands for no pending size. The first move to finish applies it, without waiting
        // for the others.
        if (finishedWithMove && mPendingWidth != -1 && mPendingHeight != -1 && mLayoutComponent != nullptr)
        {
            mLayoutComponent->SetSize(mPendingWidth, mPendingHeight);
            mPendingWidth = -1;
            mPendingHeight = -1;
        }
        // Looked up again instead of using the reference: the SetSize above may have added moves,
        // and a growing vector can leave the reference dangling.
        if (!mMoves[i].IsFinished())
            allFinished = false;
    }
    // The list is cleared before the visibilities are applied, so a move queued as a result of
    // that is not lost.
    if (allFinished)
    {
        mMoves.clear();
        stopTimer();
        mRequestedInterval = -1;
        for (const LayoutItem& item : mItems)
            item.mComponent->ApplyRequestedVisibility();
        return;
    }
    // True only for the first tick after a start with 0. With 300 ms and 10 steps the timer goes
    // on at 30 ms.
    if (mRequestedInterval == 0 && mStepCount > 0)
        StartTimerAt(mDurationMs / mStepCount);
}

// Without a tabbed group the layout is packed again and the change goes ahead. With one, showing
// is allowed, but hiding a component that is still visible is refused; Tick applies the requested
// visibility once the moves have ended.
bool AnimatedLayout::AllowVisibilityChange(SmartComponent* component, bool visible)
{
    if (!mListenComps)
        return true;
    if (mTabbedGroup == nullptr)
    {
        RunResizeLayout(component);
        return true;
    }
    return visible || !component->isVisible();
}

} // namespace Velkaro::JuceVelkaroLib
