#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"
#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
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

// The settings an "animation" element gives.
struct AnimationAttributes
{
    std::int32_t mTimeMs = 0;
    std::int32_t mNbStep = 0;
    std::string mType;
    std::string mImgPath;
    std::string mImgExt = ".png";
    EasingType mEasing = kLinear;
    float mAlphaBegin = -1.0f;
    float mAlphaEnd = -1.0f;
    bool mReverse = false;
    bool mDrawAsImage = false;
    bool mTrigOnSignal = false;
    bool mTrigEvenOnFirstTime = false;
    bool mLoop = false;
    bool mRealTime = false;
};

// "animation": plays a short run on one target: frame images drawn as its
// background, an eased opacity fade, or both. A run starts when the target
// is shown or hidden (the change is held back until the run is over: a
// hiding target stays visible while it fades out), when the target button
// is switched on or off, or on "TrigAnimation". The target is watched,
// never owned. GUI message thread only; ticks do not allocate.
class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer,
                  private AnimationAttributes
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/Animation";

    Animation(const std::string& name, DeclarativeUI::SmartComponent* component,
              const AnimationAttributes& attributes);
    ~Animation() override;

    // component: the element's "component", resolved by the builder.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SmartComponent* component,
           DeclarativeUI::SShared& shared);
    static AnimationAttributes GetAnimationAttributes(const Node& node, const std::string& name,
                                                      DeclarativeUI::SShared& shared);

    // The answer of the visibility veto: true lets the change happen now.
    bool Start(bool visible);
    void timerCallback() override;

    bool AllowVisibilityChange(DeclarativeUI::SmartComponent* component, bool visible) override;
    void ComponentActivated(DeclarativeUI::SmartComponent* component) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The key the target stores the frame of a step under.
    std::string FrameKey(std::int32_t step) const;
    // The file of a step: the stem, the frame number (from 1, or counted
    // down when reversed), the extension.
    static std::string FrameFile(const AnimationAttributes& attributes, std::int32_t step);

    std::int32_t GetStep() const noexcept { return mStep; }
    bool IsVisibleState() const noexcept { return mVisible; }
    bool IsCancelled() const noexcept { return mCancelled; }
    DeclarativeUI::SmartComponent* GetComponent() const noexcept { return mComponent; }

private:
    void BeginRun();
    void EndRun();
    void SetFrameAsBackground(std::int32_t step);
    void RestoreBackground();

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationStarted;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationEnded;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationLastStep;
    DeclarativeUI::SmartComponent* mComponent = nullptr;
    std::int64_t mStartTime = 0;
    bool mNotified = false;
    std::int32_t mStep = -1;
    // Before any notification: the target's own visibility at creation.
    bool mVisible = false;
    bool mCancelled = false;
    bool mPendingVisible = false;
    // The frame paths, by step, and the target's own background, given back
    // at the end of a run.
    std::vector<std::string> mFramePaths;
    std::string mOwnBackground;
};

void RegisterAnimationActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
