#pragma once

#include <functional>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/actions/layout/Layout.h"
#include "jucevelkarolib/src/actions/layout/MoveAnimation.h"

namespace Velkaro::JuceVelkaroLib
{

// "animated-layout": a layout whose items glide to their new positions.
// Sizes change at once; positions are reached by timed straight-line moves
// that follow the animation clock. The layout component grows at once but
// shrinks only when a move ends, and with a tabbed group an item stays shown
// until the moves end. The first item, items not shown and everything during
// the first layout after the GUI is built are placed at once.
class AnimatedLayout : public Layout, public juce::Timer
{
public:
    AnimatedLayout(const std::string& name, const LayoutAttribute& attribute);
    ~AnimatedLayout() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    bool AllowVisibilityChange(SmartComponent* component, bool visible) override;
    void ResizeLayout(SmartComponent* changed) override;
    void SetComponentBounds(SmartComponent* component, int x, int y, int width, int height) override;
    void ResizeLayoutComponent(int width, int height) override;
    void timerCallback() override;

    int GetDurationMs() const noexcept { return mDurationMs; }
    int GetStepCount() const noexcept { return mStepCount; }
    const std::vector<MoveAnimation>& GetMoves() const noexcept { return mMoves; }
    int GetPendingWidth() const noexcept { return mPendingWidth; }
    int GetPendingHeight() const noexcept { return mPendingHeight; }
    // The interval the timer was last asked for: 0 stands for the frame
    // period, at which it then ticks.
    int GetRequestedInterval() const noexcept { return mRequestedInterval; }

protected:
    // Interval 0 stands for the frame period.
    void StartTimerAt(int intervalMs);
    // Sizes the layout's component (its main length the preferred one),
    // records every item's attached bounds along the main axis, then hands
    // each item to place at its position after the shown items before it.
    // Every shown item's step is logged as a line of `operation`.
    void PackItems(const char* operation,
                   const std::function<void(SmartComponent*, int, int, int, int)>& place);

    int mPendingWidth = -1;
    int mPendingHeight = -1;
    int mDurationMs = 500;
    int mStepCount = 10;
    int mRequestedInterval = -1;
    std::vector<MoveAnimation> mMoves;

private:
    void Tick();
};

} // namespace Velkaro::JuceVelkaroLib
