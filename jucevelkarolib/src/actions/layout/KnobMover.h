#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class Slider;

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// A stand-in drawn over a slider: the slider's image at a position of its
// own, so an animation can move it without touching the parameter.
class FakeSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeSlider(Slider* slider);

    void Paint(juce::Graphics& g) override;

    float mTargetValue = 0.0f;
    float mStartValue = 1.0f;
    float mCurrentValue = 1.0f;
    Slider* mRealSlider = nullptr;
};

// A stand-in that draws another component, to be faded in its place.
class FakeComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeComponent(DeclarativeUI::SmartComponent* component);

    void Paint(juce::Graphics& g) override;

    DeclarativeUI::SmartComponent* mRealComponent = nullptr;
};

// "knob-mover": animates a group of controls appearing ("show": stand-in
// knobs turn from the middle to their real values while stand-ins of other
// components fade in) or disappearing ("hide": the reverse), over the real
// ones inside a target component that is hidden again at the end. The
// controls and their parameters are never changed. The target is watched,
// never owned; the stand-ins are owned. GUI message thread only.
class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/KnobMover";

    KnobMover(const std::string& name, DeclarativeUI::SmartComponent* target, std::int32_t timeMs,
              std::int32_t stepCount, const std::string& type);
    ~KnobMover() override;

    // target: the element's "component", resolved by the builder.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SmartComponent* target,
           DeclarativeUI::SShared& shared);
    void GetComponents(const Node& node, DeclarativeUI::SShared& shared);

    void StartAnimation();
    void StopAnimation();
    void timerCallback() override;

    // The position a slider shows: its parameter, on its discrete positions,
    // reversed with it; 0.5 without a slider.
    static float SliderValue(Slider* slider);

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const noexcept { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const noexcept
    {
        return mFakeComponents;
    }
    std::int32_t GetStep() const noexcept { return mStep; }

private:
    void DeleteFakes();

    DeclarativeUI::SmartComponent* mTarget = nullptr;
    std::int32_t mTimeMs = 0;
    std::int32_t mStepCount = 1;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    std::int32_t mStep = 0;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationEnded;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mAnimationLastStep;
};

void RegisterKnobMoverActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
