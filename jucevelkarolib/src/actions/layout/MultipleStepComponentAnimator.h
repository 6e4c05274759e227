#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"
#include "jucevelkarolib/src/actions/layout/ITutorialFollower.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

// One step of one component: from one rectangle to another (fractions of
// the root's width and height) in a time, along a curve.
struct AnimationStep
{
    float mInitialX = 0.0f;
    float mInitialY = 0.0f;
    float mInitialWidth = 0.0f;
    float mInitialHeight = 0.0f;
    float mFinalX = 0.0f;
    float mFinalY = 0.0f;
    float mFinalWidth = 0.0f;
    float mFinalHeight = 0.0f;
    float mTimeMs = 0.0f;
    EasingType mEasing = kLinear;
    // Only the first step's counts: the component is drawn from a cached
    // image of itself while it runs.
    bool mDrawAsImage = true;
    bool mToFront = false;
};

// "ms-component-animator": moves and resizes components through sequences
// of steps, forward (first to last) or backward, on one 40 ms timer whose
// moves follow the measured time (AnimationClock). Runs start from the
// slots "animate" (0 backward, 1 forward) and "animateVoid", or from a bound
// position parameter (a change of side of 0.5; the first update always
// applies); a bound disable parameter, or a running tutorial, makes every
// request jump to its end. A request during a run reverses the running
// components in place. Signals: "mscompanim_isrunning" (1 per running
// component every tick, 0 at the end), "mscompanim_ended",
// "mscompanim_direction". Components are never owned; a destroyed one is
// forgotten. GUI message thread only.
class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public DeclarativeUI::IViewControlled,
                                      public ITutorialFollower,
                                      public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/MultipleStepComponentAnimator";
    static constexpr int kTimerPeriodMs = 40;
    static constexpr std::uint32_t kNoParam = 0xFFFFFFFFu;

    struct RunState
    {
        int mStepIndex = 0;
        int mDirection = 1;
        juce::Rectangle<float> mFrom;
        juce::Rectangle<float> mTo;
        float mDurationMs = 0.0f;
        EasingType mEasing = kLinear;
        // AnimationClock milliseconds of the last tick; 0 until the step's
        // first tick.
        std::int64_t mLastTickTime = 0;
        double mElapsedMs = 0.0;
        bool mRunning = false;
    };

    // Without parameters (an empty list) the binding is a placeholder that
    // answers nothing.
    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::SmartComponent* root,
                                  DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<std::uint32_t>& paramIds);
    ~MultipleStepComponentAnimator() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddStep(DeclarativeUI::SmartComponent* component, const AnimationStep& step);
    void SetInitialStep(DeclarativeUI::SmartComponent* component, std::size_t index);
    void SetParamRoles(std::uint32_t disableId, std::uint32_t positionId) noexcept
    {
        mDisableParamId = disableId;
        mPositionParamId = positionId;
    }
    void SetOneWay(bool oneWay) noexcept { mOneWay = oneWay; }
    // The tutorial action's mark while a tutorial runs: requests jump.
    void SetTutorialRunning(bool running) noexcept override { mTutorialRunning = running; }

    // The slot "animate": 0 backward, 1 forward, 2 and above forward.
    void Animate(int direction);

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded(juce::Component*) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback() override;

    bool IsDisabled() const noexcept { return mDisabled; }
    bool IsTutorialRunning() const noexcept { return mTutorialRunning; }
    const std::map<DeclarativeUI::SmartComponent*, RunState>& GetRuns() const noexcept { return mRuns; }
    const std::map<DeclarativeUI::SmartComponent*, std::vector<AnimationStep>>& GetSteps() const noexcept
    {
        return mSteps;
    }

private:
    void Tick();
    void ApplyParameter(std::uint32_t paramId);
    void Start(DeclarativeUI::SmartComponent* component, int direction);
    void SetUpStepAfter(DeclarativeUI::SmartComponent* component, int index, int direction);
    void Advance(DeclarativeUI::SmartComponent* component, RunState& run, std::int64_t now);
    juce::Rectangle<float> Scaled(float x, float y, float width, float height) const;
    void Place(DeclarativeUI::SmartComponent* component, const juce::Rectangle<float>& bounds);
    void SetDrawnAsImage(DeclarativeUI::SmartComponent* component, bool on);
    void RegisterSignals();

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mRoot;
    std::uint32_t mDisableParamId = kNoParam;
    std::uint32_t mPositionParamId = kNoParam;
    bool mDisabled = false;
    bool mTutorialRunning = false;
    bool mOneWay = false;
    bool mForceNextPosition = true;
    bool mPosition = false;
    std::map<DeclarativeUI::SmartComponent*, RunState> mRuns;
    std::map<DeclarativeUI::SmartComponent*, std::vector<AnimationStep>> mSteps;
    std::map<DeclarativeUI::SmartComponent*, std::size_t> mInitialSteps;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIsRunningSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mEndedSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mDirectionSignal;
};

void RegisterMultipleStepComponentAnimatorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
