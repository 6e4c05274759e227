/*
 * Connects clickable buttons to bound parameters. One widget translates its on/off state into an
 * on value and an off value and back again; the other moves through the items of a discrete
 * parameter, one step per click. A click changes the shown state, and the resulting value goes to
 * all bindings in one edit gesture, followed by a signal. A parameter change comes back through
 * OnParameterChanged, which sets the state with Button::SetToggleState so that it is not written
 * out again. A small timer can delay and fade the visible switch to off. While the MIDI-learn
 * display is active, clicks change neither state nor value.
 */
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace
{

// Splits 0..1 into count equal bands and returns the band of the value. With 4 items, 0.5 gives 2;
// 1.0 gives 4, which the clamp brings back to 3.
int DiscreteIndexOf(float value, int count)
{
    // Without items the upper limit below would be -1, and std::clamp needs a lower limit that is
    // not above the upper one.
    if (count < 1)
        return 0;
    return std::clamp(static_cast<int>(value * static_cast<float>(count)), 0, count - 1);
}

// Spreads the items evenly with the last one exactly at 1. DiscreteIndexOf leads back to the same
// index: item 1 of 4 is 1/3, and 1/3 * 4 = 1.33 is cut to 1.
float ValueOfIndex(int index, int count)
{
    // A single item has no distance to divide by, so it sits at 0.
    return count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
}

// Every bound parameter takes the value inside one edit gesture of the
// controller the widget edits.
void WriteAllInOneGesture(DeclarativeUI::IViewControlled& view, float value)
{
    // The gesture belongs to the controller returned for kNoParamId, while the loop writes to each
    // binding that has a controller.
    IParameterController* controller =
        view.GetParameterController(DeclarativeUI::IViewControlled::kNoParamId);
    controller->BeginEdit();
    try
    {
        for (std::size_t i = 0; i < view.GetBindingCount(); ++i)
            if (view.GetBinding(i).controller)
                view.GetBinding(i).controller->SetValue(true, value);
    }
    catch (...)
    {
        // The gesture has to be closed on the failing path too, or BeginEdit would stay without
        // its EndEdit. The exception then goes on to the caller.
        controller->EndEdit();
        throw;
    }
    controller->EndEdit();
}

// The result is never empty: with no ids at all it holds kNoParamId. CircularButton::Create relies
// on this when it takes front().
std::vector<std::uint32_t> IdsOf(const DeclarativeUI::ParametersAttributes& attributes)
{
    std::vector<std::uint32_t> ids = attributes.ListedOrCurrentIds();
    if (ids.empty())
        ids.push_back(DeclarativeUI::IViewControlled::kNoParamId);
    return ids;
}

// The MIDI-learn display of the current binding takes the widget's clicks.
bool BoundLearnDisplayActive(const DeclarativeUI::IViewControlled& view)
{
    // A negative current index counts as the first binding. The range check that follows makes a
    // widget without bindings answer false.
    const std::size_t index = static_cast<std::size_t>(std::max(0, view.GetCurrentParamIndex()));
    return index < view.GetBindingCount() && view.GetBinding(index).midi.IsLearnDisplayActive();
}

// The state image, then the MIDI-learn overlay of the bound parameter shown:
// the overlay leaves its colour set, and the image's shape takes it too (the
// whole button where there is no image or it is fully transparent).
template <typename BoundButton> void PaintStateAndLearnOverlay(BoundButton& button, juce::Graphics& g)
{
    // The handle stays in this scope because raw points into the image it holds. A missing or
    // invalid image becomes null, which PaintImage still receives.
    const auto image = button.GetStateImage(button.GetToggleState());
    const juce::Image* raw = image != nullptr && image->isValid() ? image.get() : nullptr;
    button.PaintImage(g, raw);
    const std::size_t index = static_cast<std::size_t>(std::max(0, button.GetCurrentParamIndex()));
    if (index >= button.GetBindingCount())
        return;
    if (button.GetBinding(index).midi.PaintLearnOverlay(g))
    {
        // The final true makes drawImage use the image's alpha as a mask for the current colour. A
        // fully transparent image would therefore show nothing, hence the plain rectangle.
        if (raw == nullptr || VelkaroImageManager::IsImageTransparent(*raw))
            g.fillRect(button.getLocalBounds());
        else
            g.drawImage(*raw, 0, 0, button.getWidth(), button.getHeight(), 0, 0, raw->getWidth(),
                        raw->getHeight(), true);
    }
}

} // namespace

// ---------------------------------------------------------------- reset timer

void ButtonTimerReset::timerCallback()
{
    // One step of the fade to off. With mResetMs 100 there are 10 steps: steps 10 down to 6 set
    // the alpha from 0.9 to 0.5, and step 5 reaches 0.4, where the button is shown off at full
    // alpha.
    if (mButton == nullptr)
        return;
    // A juce::Timer repeats until stopped, so each step stops it and arms it again with its own
    // interval.
    stopTimer();
    const int s = mRemainingSteps;
    const float total = std::ceil(static_cast<float>(mResetMs) * 0.1f);
    // The division is guarded because a reset time of 0 gives a total of 0.
    const float level = total > 0.0f ? static_cast<float>(s - 1) * mStartLevel / total : 0.0f;
    mButton->setAlpha(std::clamp(level, 0.0f, 1.0f));
    if (s >= 2)
    {
        // The step count is rounded up, so the difference can fall below zero: 95 ms makes 10
        // steps, and 95 - 100 = -5. The outer max keeps the interval at 1 ms or more.
        startTimer(std::max(1, std::min(mResetMs - 10 * s, 10)));
        --mRemainingSteps;
    }
    if (level < 0.5f)
    {
        // The switch comes at the middle of the fade, and the full alpha after it lets the off
        // image appear undimmed.
        DeclarativeUI::GuardGuiCallback("timerCallback", mButton->getName().toStdString(),
                                        [&] { mButton->SetShownState(false); });
        mButton->setAlpha(1.0f);
    }
}

// ---------------------------------------------------------------- ButtonControlled

ButtonControlled::ButtonControlled(const std::string& name, bool toggle,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::uint32_t paramId)
    : Button(name, toggle), IViewControlled(generator, paramId, this), mResetTimer(*this)
{
}

// Binds several parameters to one button; a click then gives the same value to each of them.
ButtonControlled::ButtonControlled(const std::string& name, bool toggle,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& paramIds)
    : Button(name, toggle), IViewControlled(generator, paramIds, this), mResetTimer(*this)
{
}

ButtonControlled::~ButtonControlled()
{
    // The timer's callback works on this button, so it is stopped while the button's members still
    // exist.
    mResetTimer.stopTimer();
}

std::unique_ptr<SmartComponent> ButtonControlled::Create(const Node* node, const std::string& name,
                                                         DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for buttoncontrolled " + name, {kSource});
    // Parameters and toggle attributes are read before construction because the constructor needs
    // the ids and the toggle flag.
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    auto button =
        std::make_unique<ButtonControlled>(name, toggle.mIsToggle, shared.mGenerator, IdsOf(parameters));
    button->Init(node, name, shared, toggle, parameters);
    return button;
}

// Applies the element to a button that is already constructed. SetButtonControlledAttributes asks
// the controller for its item count, so the bindings made by the constructor must be in place
// before this runs.
void ButtonControlled::Init(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                            const ButtonToggleAttributes& toggle,
                            const DeclarativeUI::ParametersAttributes& parameters)
{
    SetToggleAttributes(toggle);
    const std::string element = xml_tools::NameOf(*node);
    // Either the element name or a true "is-icon" attribute turns on the icon; the attribute is
    // not looked at when the name already decides.
    bool icon = element == "icon-buttoncontrolled";
    if (!icon)
        if (const auto* isIcon = node->first_attribute(ButtonAttribute::kIsIcon))
            icon = xml_tools::GetBoolWithConstants(isIcon, element, shared.mNumericConstants);
    if (icon)
        SetIconAttributes(GetIconAttribute(node, shared));
    SetButtonControlledAttributes(node, name, shared);
    DeclarativeUI::ParametersAttributes::InitViewControlled(*node, name, shared, parameters, *this, false,
                                                            mExtras);
    // The learn and map-assign display of every bound parameter.
    InitMidiAssignables(shared.mMidiAssignmentManager, this);
    ParamTooltipManager::Register(shared, *this, *this, parameters);
}

void ButtonControlled::SetButtonControlledAttributes(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    static constexpr const char* kWhere = "SetButtonControlledAttributes";
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    auto find = [&](const char* attribute) { return reader.Find(attribute); };
    if (const auto* a = find("invert"))
    {
        // Shows the state again under the new meaning. The on and off values are read further
        // down, and UpdateAfterChildrenLoading evaluates the state once more with them.
        mInvert = xml_tools::GetBool(a, element);
        OnParameterChanged(kNoParamId);
    }
    if (const auto* a = find("automatic-reset-ms"))
    {
        // std::stoi throws when the text does not start with a number. A result of 0 or less means
        // that the button goes off without delay.
        mResetTimer.mResetMs = std::stoi(xml_tools::ValueOf(*a));
        if (shared.mRecordUsedComponents)
            shared.mUsedComponents.insert(element + "_automatic-reset-ms");
    }

    // Pairs the two ways of giving one state value, so that the on and off attributes go through
    // the same checks. The tail is the end of the error text.
    struct StateValue
    {
        const char* plain;
        const char* discrete;
        float* target;
        const char* nonDiscreteTail;
    };
    const StateValue states[] = {
        {"state-on-value", "state-on-discrete-value", &mOnValue, " with non-discrete parameter."},
        {"state-off-value", "state-off-discrete-value", &mOffValue, " with non-discrete parameter "},
    };
    for (const StateValue& state : states)
    {
        const auto* plain = find(state.plain);
        const auto* discrete = find(state.discrete);
        if (plain != nullptr && discrete != nullptr)
            ThrowCException("buttoncontrolled " + name + ": " + state.plain + " and " + state.discrete +
                                " are exclusive.",
                            {kWhere});
        if (plain != nullptr)
            *state.target = reader.Float(state.plain, 0.0f);
        if (discrete != nullptr)
        {
            // An item index has a meaning for a discrete parameter alone; for others the element
            // is rejected with an exception.
            IParameterController* controller = GetParameterController(kNoParamId);
            if (!controller->IsDiscrete())
                ThrowCException("buttoncontrolled " + name + ": can't use " + state.discrete +
                                    state.nonDiscreteTail + controller->GetParamName(),
                                {kWhere});
            const int n = controller->GetItemCount();
            // The cast drops a fraction, so 2.7 selects item 2. Item 2 of 5 is then stored as 2 /
            // 4 = 0.5.
            const int index = static_cast<int>(reader.Double(state.discrete, 0.0, 1e9));
            // Checked before the conversion, since an index outside the items would give a value
            // outside 0..1. With no items, every index is refused.
            if (index < 0 || index >= n)
                ThrowCException("buttoncontrolled " + name + ": using " + state.discrete + "=\"" +
                                    std::to_string(index) + "\" but param has " + std::to_string(n) +
                                    " discrete values.",
                                {kWhere});
            *state.target = ValueOfIndex(index, n);
        }
    }
    if (const auto* a = find("midi-only"))
        mMidiOnly = xml_tools::GetBool(a, element);
}

// Adjusts the first entry added by the base class to what a button can say. More than two items
// leave its text empty, no items give "On" or "Off", and one or two items keep the base text.
void ButtonControlled::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    const std::size_t first = entries.size();
    IViewControlled::CollectParamSnapshot(entries);
    // The base class may add nothing, and then entries[first] would lie past the end.
    if (entries.size() == first)
        return;
    IParameterController* controller = GetParameterController(kNoParamId);
    const int items = controller->GetItemCount();
    if (items > 2)
        entries[first].text.clear();
    else if (items == 0)
        entries[first].text = MeansOn(controller->GetValue()) != mInvert ? "On" : "Off";
}

// Tells whether a parameter value belongs to the on side, before inversion; callers compare the
// result with mInvert to get the shown state.
bool ButtonControlled::MeansOn(float v)
{
    IParameterController* controller = GetParameterController(kNoParamId);
    if (controller->IsDiscrete())
    {
        const int n = controller->GetItemCount();
        // Compares items instead of floats, so a value near the item still counts. With 3 items
        // and an on value of 0.5 (item 1), 0.4 is also item 1 and means on, while 0.7 is item 2
        // and means off.
        return DiscreteIndexOf(mOnValue, n) == DiscreteIndexOf(v, n);
    }
    // On as soon as the value leaves the off value towards the on value: with
    // the usual off value 0 every value above 0 shows the button on.
    if (mOnValue >= mOffValue)
        return v > mOffValue;
    // The on value lies below the off value here, so the direction is reversed: with on 0 and off
    // 1, 0.9 is on and 1 is off.
    return v < mOffValue;
}

// Makes the given item the one that means on and returns the last valid index, which is -1 without
// items. The index is not checked, so callers keep it within the items. The shown state is not
// evaluated again here.
int ButtonControlled::SetOnDiscreteIndex(int index)
{
    const int n = GetParameterController(kNoParamId)->GetItemCount();
    mOnValue = ValueOfIndex(index, n);
    return n - 1;
}

float ButtonControlled::ClampedValue()
{
    const float v = GetParameterController(kNoParamId)->GetValue();
    // std::clamp would let a NaN through, and converting that to an item index is undefined.
    // Infinities become 0 as well.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

bool ButtonControlled::IsLearnDisplayActive()
{
    return BoundLearnDisplayActive(*this);
}

void ButtonControlled::UpdateParameterFromState()
{
    // Inversion swaps the targets: with on 1, off 0 and mInvert set, a button that is on writes 0.
    const float target = (GetToggleState() != mInvert) ? mOnValue : mOffValue;
    const float current = ClampedValue();
    if (current == target)
    {
        // Nothing to write, but the state must still mean the value: a button
        // whose two states write one value (one of several buttons choosing
        // a discrete item) clicked off stays on.
        const bool shownOn = MeansOn(current) != mInvert;
        // The base version is called on purpose, as the override would come straight back into
        // this method.
        if (shownOn != GetToggleState())
            Button::SetToggleState(shownOn);
        return;
    }
    // With "midi-only" a click leaves the parameters alone, but the signal below is still sent.
    if (!mMidiOnly)
        WriteAllInOneGesture(*this, target);
    // The signal carries the state's own value, whatever "invert" writes.
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(0, GetCurrentParamIndex()))),
                  GetToggleState() ? mOnValue : mOffValue);
}

void ButtonControlled::SetToggleState(bool state)
{
    // The state must change first, because UpdateParameterFromState reads it to choose the value.
    Button::SetToggleState(state);
    UpdateParameterFromState();
}

// Brings the shown state in line with the first binding's value. The id is ignored, so callers may
// pass kNoParamId just to refresh. On is shown at once; off may wait for the reset timer.
void ButtonControlled::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", getName().toStdString(),
                                    [&]
                                    {
                                        if (GetBindingCount() == 0 || !GetBinding(0).controller)
                                            return;
                                        const float v = ClampedValue();
                                        const bool shownOn = MeansOn(v) != mInvert;
                                        // Compared before the state is changed below, otherwise no
                                        // difference would be left to report. The signal carries
                                        // the parameter's value without inversion.
                                        if (shownOn != GetToggleState())
                                            if (auto* signal = GetValueChangedSignal())
                                                (*signal)(static_cast<double>(v));
                                        if (shownOn)
                                        {
                                            // A fade still running would switch the button off
                                            // again at one of its next steps.
                                            mResetTimer.stopTimer();
                                            Button::SetToggleState(true);
                                            return;
                                        }
                                        mResetTimer.stopTimer();
                                        // One step stands for about 10 ms, rounded up: 95 ms gives
                                        // 10 steps.
                                        mResetTimer.mRemainingSteps = static_cast<std::int32_t>(
                                            std::ceil(static_cast<float>(mResetTimer.mResetMs) * 0.1f));
                                        mResetTimer.mStartLevel = GetToggleState() ? 1.0f : 0.0f;
                                        // Without a reset time, or when the button is already off,
                                        // there is nothing to fade. Otherwise the state stays on
                                        // until the timer switches it, although the parameter
                                        // already means off.
                                        if (mResetTimer.mResetMs <= 0 || !GetToggleState())
                                        {
                                            Button::SetToggleState(false);
                                            return;
                                        }
                                        // A fade that was cut short may have left the button
                                        // partly transparent; the new one starts from full alpha.
                                        if (getAlpha() != 1.0f)
                                            setAlpha(1.0f);
                                        // mResetMs is above 0 here, so the first interval is 1 to
                                        // 10 ms.
                                        mResetTimer.startTimer(std::min(mResetTimer.mResetMs, 10));
                                    });
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    DeclarativeUI::GuardGuiCallback(
        "mouseDown", getName().toStdString(),
        [&]
        {
            // The controller hears of the click before the learn display is tested, so the test
            // sees the state after that call.
            GetParameterController(kNoParamId)->OnControlClicked(IsPopupClick(event), false);
            if (IsLearnDisplayActive())
                return;
            Button::mouseDown(event);
            // For click-on-press the value goes out now, after the base handler has dealt with the
            // state.
            if (GetClickedOnPress())
                UpdateParameterFromState();
        });
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    DeclarativeUI::GuardGuiCallback("mouseUp", getName().toStdString(),
                                    [&]
                                    {
                                        if (IsDisabledInTree())
                                        {
                                            // A momentary button disabled while held is released all the
                                            // same: its on value must not stay written.
                                            if (!IsToggle() && GetToggleState())
                                                SetToggleState(false);
                                            return;
                                        }
                                        if (IsLearnDisplayActive())
                                            return;
                                        Button::mouseUp(event);
                                        // A toggle that acts on press has already written its
                                        // value. A momentary button still has to write its off
                                        // value on release, even with click-on-press.
                                        if (!(GetClickedOnPress() && IsToggle()))
                                            UpdateParameterFromState();
                                    });
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    // By now all attributes have been read, so the first state shown uses the final on and off
    // values and inversion.
    OnParameterChanged(kNoParamId);
}

void ButtonControlled::Paint(juce::Graphics& g)
{
    PaintStateAndLearnOverlay(*this, g);
}

const DeclarativeUI::AttributesMap& ButtonControlled::GetAttributesMap() const
{
    // Built on the first call and shared by all instances; it starts from the attributes of
    // Button.
    static const DeclarativeUI::AttributesMap table("buttoncontrolled", Button::GetAttributesMap());
    return table;
}

// ---------------------------------------------------------------- CircularButton

CircularButton::CircularButton(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId,
                               int step, bool wrap)
    : Button(name, false), IViewControlled(generator, paramId, this), mStep(step), mWrap(wrap)
{
}

// Builds a stepping button for one parameter. Without attributes it moves 1 item per click and
// wraps at the ends.
std::unique_ptr<SmartComponent> CircularButton::Create(const Node* node, const std::string& name,
                                                       DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for circularbutton " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const int step = element.Int("step", 1);
    bool wrap = true;
    if (const auto* a = element.Find("wrap"))
        wrap = xml_tools::GetBoolWithConstants(a, xml_tools::NameOf(*node), shared.mNumericConstants);
    // Of several listed ids the first is the one passed on; IdsOf guarantees that there is one.
    auto button =
        std::make_unique<CircularButton>(name, shared.mGenerator, IdsOf(parameters).front(), step, wrap);
    button->SetToggleAttributes(toggle);
    DeclarativeUI::ParametersAttributes::InitViewControlled(*node, name, shared, parameters, *button, false,
                                                            button->mExtras);
    button->InitMidiAssignables(shared.mMidiAssignmentManager, button.get());
    ParamTooltipManager::Register(shared, *button, *button, parameters);
    return button;
}

// Moves the parameter by mStep items from its current value. The value is written and signalled
// even when it stays the same, as at the last item without wrapping.
void CircularButton::Step()
{
    IParameterController* controller = GetParameterController(kNoParamId);
    const int n = controller->GetItemCount();
    if (n < 1)
    {
        GetLogger().Log("param", CLog::Error, "Parameter is not discrete for circular button");
        return;
    }
    const float v = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    // The sum is made in long long so that a large step cannot overflow an int.
    long long i = static_cast<long long>(DiscreteIndexOf(v, n)) + mStep;
    if (mWrap)
    {
        // In C++ the remainder keeps the sign of the dividend, so a negative one is moved up by n.
        // With 4 items, step -1 from item 0 gives -1, then 3, and the value written is 3 / 3 = 1.
        i %= n;
        if (i < 0)
            i += n;
    }
    else
        i = std::clamp<long long>(i, 0, n - 1);
    const float value = ValueOfIndex(static_cast<int>(i), n);
    WriteAllInOneGesture(*this, value);
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(0, GetCurrentParamIndex()))), value);
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    // Kept outside the guarded lambda because its return leaves just the lambda; the flag carries
    // the decision to the base call below.
    bool learning = false;
    DeclarativeUI::GuardGuiCallback(
        "mouseDown", getName().toStdString(),
        [&]
        {
            GetParameterController(kNoParamId)->OnControlClicked(IsPopupClick(event), false);
            learning = BoundLearnDisplayActive(*this);
            if (learning)
                return;
            // Shows the pressed look; the parameter is changed by Step and not by this state.
            Button::SetToggleState(true);
            if (GetClickedOnPress())
                Step();
        });
    if (learning)
        return;
    // Goes past Button's own handler, which would otherwise work on the toggle state set above.
    SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
    {
        // A button disabled while held loses its pressed look but does not step.
        Button::SetToggleState(false);
        return;
    }
    bool learning = false;
    DeclarativeUI::GuardGuiCallback("mouseUp", getName().toStdString(),
                                    [&]
                                    {
                                        learning = BoundLearnDisplayActive(*this);
                                        if (learning)
                                            return;
                                        // Released before stepping, so an exception from Step
                                        // cannot leave the button looking pressed.
                                        Button::SetToggleState(false);
                                        if (!GetClickedOnPress())
                                            Step();
                                    });
    if (learning)
        return;
    SmartComponent::mouseUp(event);
}

void CircularButton::Paint(juce::Graphics& g)
{
    PaintStateAndLearnOverlay(*this, g);
}

} // namespace Velkaro::JuceVelkaroLib
