#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"
#include "jucevelkarolib/src/actions/layout/TabbedGroupControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// A parameter-bound tabbed group whose page changes slide: the page being
// left moves out of its place while the page being entered comes in from the
// opposite side, horizontally or vertically, over "time-ms" in steps of the
// timer's 50 ms, blurring pages that can blur along the movement. The first
// change after construction snaps. A change during a slide retargets it.
// One page per connection. The timer callback never lets an exception out.
// GUI message thread only.
class SlidingTabbedGroupControlled : public TabbedGroupControlled, private juce::Timer
{
public:
    static constexpr float kBlurFactor = 0.04f;

    SlidingTabbedGroupControlled(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::uint32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    // A slide time that gives no timer step is refused.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    // "circular-order" (default 0), "horizontal-sliding" (default 1),
    // "time-ms" and "easing", from the element or its predefined style.
    void ReadAttributes(const Node& node, const std::string& name, DeclarativeUI::SShared& context) override;
    // The requested index is ignored: slides to the parameter's page.
    void SelectTab(int index, bool byClick) override;
    void SyncWithParameter() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // One step of the running slide.
    void timerCallback() override;

    bool IsSliding() const { return isTimerRunning(); }
    int GetStepCount() const noexcept { return mStepCount; }
    int GetCurrentIndex() const noexcept { return mCurrentIndex; }
    int GetTargetIndex() const noexcept { return mTargetIndex; }
    bool IsReverse() const noexcept { return mReverse; }
    bool IsHorizontal() const noexcept { return mHorizontal; }
    bool IsCircularOrder() const noexcept { return mCircularOrder; }
    const std::string& GetEasingName() const noexcept { return mEasingName; }

private:
    void Step();
    DeclarativeUI::SmartComponent* Page(int index) const;
    void StopBlur(DeclarativeUI::SmartComponent* page);
    void Blur(DeclarativeUI::SmartComponent* page, float moved);

    // The period of the sliding timer; fixed.
    const int mTimerIntervalMs = 50;
    int mTimeMs = 0;
    int mStepCount = 1;
    std::string mEasingName = "Linear";
    EasingType mEasing = EasingType::kLinear;
    int mCurrentIndex = 0;
    int mTargetIndex = 0;
    int mStep = 0;
    float mLastEased = 0.0f;
    bool mReverse = true;
    bool mInitialised = false;
    bool mCircularOrder = false;
    bool mHorizontal = true;
};

} // namespace Velkaro::JuceVelkaroLib
