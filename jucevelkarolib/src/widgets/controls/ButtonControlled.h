#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

class ButtonControlled;

// Switches a button off some time after its parameter went back to the off
// value: it fades in steps of about 10 ms and goes off at half transparency.
class ButtonTimerReset : public juce::Timer
{
public:
    explicit ButtonTimerReset(ButtonControlled& button) : mButton(&button) {}
    ~ButtonTimerReset() override { stopTimer(); }

    void timerCallback() override;

    std::int32_t mResetMs = 0;
    std::int32_t mRemainingSteps = 0;
    float mStartLevel = 0.0f;

private:
    ButtonControlled* mButton;
};

// What a bound button's state means for its parameter.
struct ButtonControlledAttributes
{
    bool mInvert = false;   // the state means the opposite value
    float mOnValue = 1.0f;  // normalised value of the on state
    float mOffValue = 0.0f; // normalised value of the off state
    bool mMidiOnly = false; // clicks only emit the value signal, the parameter is left alone
};

// A button bound to one parameter: each state writes its normalised value
// (inside one edit gesture) and the button follows the parameter. The state
// shown is the one whose value lies nearer the parameter's.
class ButtonControlled : public Button,
                         public DeclarativeUI::IViewControlled,
                         protected ButtonControlledAttributes
{
public:
    ButtonControlled(const std::string& name, bool toggle,
                     DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);
    ButtonControlled(const std::string& name, bool toggle,
                     DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<std::uint32_t>& paramIds);
    ~ButtonControlled() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // The configuration shared with widgets derived from this one.
    void Init(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
              const ButtonToggleAttributes& toggle, const DeclarativeUI::ParametersAttributes& parameters);
    void SetButtonControlledAttributes(const Node* node, const std::string& name,
                                       DeclarativeUI::SShared& shared);

    // Writes the state's value into every bound parameter, in one gesture.
    virtual void UpdateParameterFromState();
    void OnParameterChanged(std::uint32_t paramId) override;
    void SetToggleState(bool state) override;
    // The plain button state change, which does not write the parameter.
    void SetShownState(bool state) { Button::SetToggleState(state); }
    int SetOnDiscreteIndex(int index);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    // The read-out of a switch says "On" or "Off" as the button shows it
    // (a parameter without items would read as a number); a button that
    // picks one item of a longer list reads as its name alone, which names
    // that item.
    void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries) override;

    float GetOnValue() const noexcept { return mOnValue; }
    float GetOffValue() const noexcept { return mOffValue; }
    void SetOnValue(float value) noexcept { mOnValue = value; }
    void SetOffValue(float value) noexcept { mOffValue = value; }
    bool IsInverted() const noexcept { return mInvert; }
    bool IsMidiOnly() const noexcept { return mMidiOnly; }
    ButtonTimerReset& GetResetTimer() noexcept { return mResetTimer; }

protected:
    // The MIDI-learn display takes this widget's clicks.
    bool IsLearnDisplayActive();
    float ClampedValue();
    // Whether a parameter value means the on state (before any inversion).
    bool MeansOn(float v);

private:
    friend class ButtonTimerReset;

    ButtonTimerReset mResetTimer;
    DeclarativeUI::ViewControlledExtras mExtras;
};

// Steps a discrete parameter through its items, one click at a time,
// wrapping at the ends or stopping there. The button shows the press only.
class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t paramId, int step, bool wrap);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void Step();
    void OnParameterChanged(std::uint32_t) override {}
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics& g) override;

private:
    int mStep;
    bool mWrap;
    DeclarativeUI::ViewControlledExtras mExtras;
};

} // namespace Velkaro::JuceVelkaroLib
