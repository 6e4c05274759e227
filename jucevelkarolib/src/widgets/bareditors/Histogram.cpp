/*
 * Shows one bar per parameter and lets the pointer draw, erase, interpolate or scale the bars.
 * mValues holds what is painted; it is filled both by edits, which also send the parameter, and by
 * OnParameterChanged. A press or drag goes through ToolStep to SetBar, which opens an edit gesture
 * on a parameter the first time a press touches it; the release ends them. Slots can also send
 * whole spectra or start an animation, in which the timer moves mValues towards mTargets.
 */
#include "jucevelkarolib/src/widgets/bareditors/Histogram.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

// The base class gets the id list before mParamIds takes it by move, since bases are initialised
// before members. Signed bars rest at the middle, 0.5, and others at 0.
Histogram::Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::vector<std::uint32_t> parameterIds, int barsCount, bool isSigned, float shift,
                     bool feedbackMode)
    : SmartComponent(name), IViewControlled(generator, parameterIds, this),
      mParamIds(std::move(parameterIds)), mBarsCount(barsCount), mSigned(isSigned), mShift(shift),
      mFeedbackMode(feedbackMode), mRestLevel(isSigned ? 0.5f : 0.0f)
{
    // One parameter per bar is what lets a bar number index mParamIds and the value lists
    // unchecked. The sign is tested first because a negative count would turn into a huge size_t.
    if (barsCount < 0 || static_cast<std::size_t>(barsCount) != mParamIds.size())
        ThrowCException("Histogram: The number of bars is different from the number of parameters",
                        {kSource});
    const auto count = static_cast<std::size_t>(barsCount);
    mValues.assign(count, mRestLevel);
    mBaseValues.assign(count, mRestLevel);
    mRestricted.assign(count, false);
    mTargets.assign(count, mRestLevel);
    SwitchRestriction(0);
    RegisterSignal<void()>("AnimationTriggered", DeclarativeUI::e_void_void, &mAnimationTriggered);
    RegisterSlot<void(int)>("SwitchTool", DeclarativeUI::e_void_int, [this](int tool) { SwitchTool(tool); });
    RegisterSlot<void(int)>("SwitchRestriction", DeclarativeUI::e_void_int,
                            [this](int mode) { SwitchRestriction(mode); });
    const auto slot = [this](const char* slotName, void (Histogram::*operation)()) {
        RegisterSlot<void()>(slotName, DeclarativeUI::e_void_void,
                             [this, operation] { (this->*operation)(); });
    };
    slot("Reset", &Histogram::ResetValues);
    slot("Animate", &Histogram::Animate);
    slot("SineHarmonics", &Histogram::SineHarmonics);
    slot("SawtoothHarmonics", &Histogram::SawtoothHarmonics);
    slot("TriangleHarmonics", &Histogram::TriangleHarmonics);
    slot("SquareHarmonics", &Histogram::SquareHarmonics);
    slot("TrianglePhases", &Histogram::TrianglePhases);
}

Histogram::~Histogram()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> Histogram::Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for histogram " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    const auto text = [node](const char* attribute, const char* fallback)
    {
        const auto* found = node->first_attribute(attribute);
        return std::string(found != nullptr ? found->value() : fallback);
    };
    const int bars = std::atoi(text("bars-count", "16").c_str());
    const bool isSigned = std::atoi(text("signed", "0").c_str()) == 1;
    const bool feedback = std::atoi(text("feedback-mode", "0").c_str()) == 1;
    const float shift = Velkaro::NumberText::LeadingFloat(text("shift", "0"));
    auto histogram =
        std::make_unique<Histogram>(name, shared.mGenerator, ids, bars, isSigned, shift, feedback);
    histogram->mTooltipLabel = text("tooltip-text", "");
    // Matches every parameter, so the new bars start at the current values instead of the rest
    // level.
    histogram->OnParameterChanged(kNoParamId);
    return histogram;
}

// Maps x to a bar and clamps both ends: with 16 bars on 160 pixels, x 37 gives 37 * 16 / 160 = 3,
// and x 160 would give 16 but is held at 15. Without a width or bars the answer is 0, so callers
// that index must check the count.
int Histogram::BarAt(float x) const noexcept
{
    const int width = getWidth();
    if (width <= 0 || mBarsCount <= 0)
        return 0;
    const int clamped = static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(width)));
    return std::min(mBarsCount - 1, clamped * mBarsCount / width);
}

float Histogram::ValueAt(float y) const noexcept
{
    const float height = static_cast<float>(getHeight());
    if (height <= 0.0f)
        return 0.0f;
    return std::min(1.0f, (height - std::clamp(y, 0.0f, height)) / height);
}

// Turns a value around the 0 to 1 range: with a shift of 0.5, 0.75 becomes 1.25 and wraps to 0.25.
// The previous value decides how an exact 0 is shown.
float Histogram::Shifted(float value, float previous) const
{
    const float shifted = std::fmod(value + mShift, 1.0f);
    // A full bar that wraps to 0 stays full rather than emptying.
    if (shifted == 0.0f && previous > mRestLevel)
        return 1.0f;
    return shifted;
}

// Opens a parameter once per press, however often the drag comes back to it. Outside a press
// nothing is opened, as no release would follow to end it.
void Histogram::BeginGestureOn(std::uint32_t paramId)
{
    if (!mPressed || std::find(mGestures.begin(), mGestures.end(), paramId) != mGestures.end())
        return;
    GetParameterController(paramId)->BeginEdit();
    mGestures.push_back(paramId);
}

void Histogram::EndGestures()
{
    const std::vector<std::uint32_t> open = std::move(mGestures);
    mGestures.clear();
    for (const std::uint32_t id : open)
        GetParameterController(id)->EndEdit();
}

// Sends one bar's value and stores what the bar shows. Bars out of range are ignored, and
// restricted ones keep their value and open no gesture.
void Histogram::SetBar(int bar, float value)
{
    if (bar < 0 || bar >= mBarsCount)
        return;
    const auto i = static_cast<std::size_t>(bar);
    if (mRestricted[i])
        return;
    const std::uint32_t id = mParamIds[i];
    DeclarativeUI::IParameterController* controller = GetParameterController(id);
    BeginGestureOn(id);
    const float previous = mValues[i];
    if (controller->IsDiscrete())
    {
        const int c = controller->GetItemCount();
        float sent = 0.0f;
        if (c > 1)
        {
            const int q = std::clamp(static_cast<int>(static_cast<float>(c) * value), 0, c - 1);
            // An odd count would send up to c / (c - 1): a value must stay
            // within 0 .. 1.
            sent = std::min(1.0f, static_cast<float>((q + c / 2) % c + c % 2) / static_cast<float>(c - 1));
        }
        SetParamValue(id, true, sent);
        mValues[i] = mShift != 0.0f ? Shifted(sent, previous) : sent;
        return;
    }
    // With a shift of 0.5, a pointer at 0.75 sends 0.25, and the second shift in the stored value
    // brings it back to 0.75, where the pointer is.
    const float sent = mShift != 0.0f ? std::fmod(value + mShift, 1.0f) : value;
    SetParamValue(id, false, sent);
    mValues[i] = mShift != 0.0f ? Shifted(sent, previous) : sent;
}

// Applies the tool to the bar under the pointer, or to the bars between it and the pressed one.
// mouseDown must have set mPressedBar and mPressValue first.
void Histogram::ToolStep(const juce::MouseEvent& event)
{
    const float x = event.position.x;
    const float y = event.position.y;
    mCurrentBar = BarAt(x);
    mCurrentValue = ValueAt(y);
    UpdateTooltip(x);
    int tool = mTool;
    if (tool == kByModifiers)
    {
        const juce::ModifierKeys mods = event.mods;
        tool = mods.isRightButtonDown() || mods.isCtrlDown() ? kErase
               : mods.isShiftDown()                          ? kLine
               : mods.isAltDown()                            ? kScale
                                                             : kDraw;
    }
    const int low = std::min(mPressedBar, mCurrentBar);
    const int high = std::max(mPressedBar, mCurrentBar);
    // Each end keeps its own value whichever way the drag went. Pressing bar 6 at 0.2 and dragging
    // to bar 2 at 0.8 gives low 0.8 and high 0.2, so the line puts 0.8 + 2 * (0.2 - 0.8) / 4 = 0.5
    // on bar 4.
    const float lowValue = low == mPressedBar ? mPressValue : mCurrentValue;
    const float highValue = high == mCurrentBar ? mCurrentValue : mPressValue;
    switch (tool)
    {
    case kDraw:
        SetBar(mCurrentBar, mCurrentValue);
        break;
    case kLine:
        if (low == high)
            SetBar(mCurrentBar, mCurrentValue);
        else
            for (int k = 0; k <= high - low; ++k)
                SetBar(low + k, lowValue + static_cast<float>(k) * (highValue - lowValue) /
                                               static_cast<float>(high - low));
        break;
    case kErase:
        for (int bar = low; bar <= high; ++bar)
            SetBar(bar, mRestLevel);
        break;
    case kScale:
        // The press itself only records the start; scaling begins with the first drag.
        if (!mDragged)
        {
            mScaleLastY = y;
            mBaseValues = mValues;
            break;
        }
        {
            const float height = getHeight() > 0 ? static_cast<float>(getHeight()) : 1.0f;
            const float d = (mScaleLastY - y) / height;
            mScaleLastY = y;
            for (int bar = 0; bar < mBarsCount; ++bar)
            {
                // The base is kept unclamped while the sent value is clamped, so a bar pushed past
                // 1 regains its proportion when the pointer comes back down. Bars at rest are left
                // alone.
                float& base = mBaseValues[static_cast<std::size_t>(bar)];
                if (base == mRestLevel)
                    continue;
                base *= 1.0f + d;
                SetBar(bar, std::clamp(base, 0.0f, 1.0f));
            }
        }
        break;
    default:
        break;
    }
    repaint();
}

void Histogram::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    UpdateTooltip(event.position.x);
}

void Histogram::mouseDown(const juce::MouseEvent& event)
{
    // The press state comes before ToolStep, because BeginGestureOn opens nothing until mPressed
    // is set.
    mPressed = true;
    mPressedBar = BarAt(event.position.x);
    mPressValue = ValueAt(event.position.y);
    DeclarativeUI::GuardGuiCallback("mouseDown", this, [&] { ToolStep(event); });
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    mDragged = true;
    if (!mPressed)
        return;
    DeclarativeUI::GuardGuiCallback("mouseDrag", this, [&] { ToolStep(event); });
}

void Histogram::mouseUp(const juce::MouseEvent&)
{
    mPressed = false;
    mDragged = false;
    mPressedBar = -1;
    mCurrentBar = -1;
    EndGestures();
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mBarsCount <= 0)
        return;
    const std::uint32_t id = mParamIds[static_cast<std::size_t>(BarAt(event.position.x))];
    DeclarativeUI::IParameterController* controller = GetParameterController(id);
    controller->BeginEdit();
    SetParamValue(id, true, controller->GetDefaultValue());
    controller->EndEdit();
}

// Marks the bars that the tools may not change, by harmonic number k, which starts at 1. Mode 1
// leaves the odd numbers free and mode 2 the even ones; a mode outside 1 to 4 frees all bars. The
// spectrum slots and the double-click do not look at the marks.
void Histogram::SwitchRestriction(int mode)
{
    mRestriction = mode;
    for (int bar = 0; bar < mBarsCount; ++bar)
    {
        const int k = bar + 1;
        bool restricted = false;
        switch (mode)
        {
        case 1:
            restricted = k % 2 == 0;
            break;
        case 2:
            restricted = k % 2 == 1;
            break;
        case 3:
            // k & (k - 1) clears the lowest set bit, so it is 0 only for powers of two: 8 & 7 = 0
            // stays free, 6 & 5 = 4 is blocked.
            restricted = (k & (k - 1)) != 0;
            break;
        case 4:
            // The free ones are three times a power of two: 3, 6, 12. For 9, 3 & 2 = 2 blocks it.
            restricted = k % 3 != 0 || ((k / 3) & (k / 3 - 1)) != 0;
            break;
        default:
            break;
        }
        mRestricted[static_cast<std::size_t>(bar)] = restricted;
    }
    repaint();
}

void Histogram::SendAll()
{
    for (int bar = 0; bar < mBarsCount; ++bar)
        SetParamValue(mParamIds[static_cast<std::size_t>(bar)], true, mValues[static_cast<std::size_t>(bar)]);
    repaint();
}

// The shape gets the harmonic number, from 1, so 1 / k cannot divide by zero. All bars are set
// before the first is sent.
template <typename Shape> void Histogram::SendSpectrum(Shape shape)
{
    for (int bar = 0; bar < mBarsCount; ++bar)
        mValues[static_cast<std::size_t>(bar)] = shape(bar + 1);
    SendAll();
}

void Histogram::ResetValues()
{
    SendSpectrum([](int) { return 0.0f; });
}

void Histogram::SineHarmonics()
{
    SendSpectrum([](int k) { return k == 1 ? 1.0f : 0.0f; });
}

void Histogram::SawtoothHarmonics()
{
    SendSpectrum([](int k) { return 1.0f / static_cast<float>(k); });
}

void Histogram::TriangleHarmonics()
{
    SendSpectrum([](int k) { return k % 2 == 1 ? 1.0f / static_cast<float>(k * k) : 0.0f; });
}

void Histogram::SquareHarmonics()
{
    SendSpectrum([](int k) { return k % 2 == 1 ? 1.0f / static_cast<float>(k) : 0.0f; });
}

void Histogram::TrianglePhases()
{
    SendSpectrum([](int k) { return k % 4 == 3 ? 0.5f : 0.0f; });
}

// Brings the bars of one parameter up to date, or all bars for kNoParamId. The loop goes on after
// a match, so an id listed twice updates both bars.
void Histogram::OnParameterChanged(std::uint32_t paramId)
{
    for (std::size_t i = 0; i < mParamIds.size(); ++i)
    {
        if (paramId != kNoParamId && mParamIds[i] != paramId)
            continue;
        DeclarativeUI::GuardGuiCallback(
            "OnParamValueChanged", this,
            [&]
            {
                DeclarativeUI::IParameterController* controller = GetParameterController(mParamIds[i]);
                const float p = controller->GetValue();
                float shown = p;
                if (mShift != 0.0f && controller->IsDiscrete())
                {
                    // Turns the item index by half the count, which for an even count undoes the
                    // turn made in SetBar. With 4 items, p 0 is index 0, turned to 2, and shown as
                    // 2 / 3.
                    const int g = controller->GetItemCount();
                    shown = g <= 1 ? 0.0f
                                   : static_cast<float>(
                                         (std::clamp(static_cast<int>(p * static_cast<float>(g)), 0, g - 1) +
                                          g / 2) %
                                         g) /
                                         static_cast<float>(g - 1);
                }
                else if (mShift != 0.0f)
                    shown = Shifted(p, mValues[i]);
                if (isTimerRunning())
                {
                    // During an animation the new value becomes the goal and the rise starts
                    // again, so the timer does not overwrite it.
                    mTargets[i] = shown;
                    mAnimationTick = 0;
                }
                else
                    mValues[i] = shown;
            });
    }
    repaint();
}

void Histogram::Animate()
{
    if (isTimerRunning())
        return;
    mTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mRestLevel);
    mAnimationTick = 0;
    startTimer(kAnimationMs);
    mAnimationTriggered();
    repaint();
}

void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimationTick) * 0.1f;
    const float b = t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (std::size_t i = 0; i < mValues.size(); ++i)
    {
        const float c = mTargets[i];
        const float r = mRestLevel;
        float v = 0.0f;
        if (mSigned && c < 0.5f)
            v = std::max(c, (c - 1.0f) * b + r);
        else
            v = std::min(c, c * b + r);
        mValues[i] = v;
        reached = reached && v == c;
    }
    if (reached)
    {
        mValues = mTargets;
        stopTimer();
    }
    ++mAnimationTick;
    repaint();
}

void Histogram::UpdateTooltip(float x)
{
    if (mBarsCount <= 0)
        return;
    const int bar = BarAt(x);
    const std::string label = mTooltipLabel.empty() ? "Level" : mTooltipLabel;
    std::string text;
    DeclarativeUI::IParameterController* controller =
        GetParameterController(mParamIds[static_cast<std::size_t>(bar)]);
    // The index is clamped so that it stays inside the names even if the counts differ.
    if (controller->IsDiscrete() && !controller->GetItemNames().empty())
    {
        const auto& names = controller->GetItemNames();
        text = names[static_cast<std::size_t>(
            std::clamp(controller->GetItemIndex(), 0, static_cast<int>(names.size()) - 1))];
    }
    else
    {
        char value[32];
        std::snprintf(value, sizeof value, "%.3f",
                      static_cast<double>(mValues[static_cast<std::size_t>(bar)]));
        text = value;
    }
    SetTooltip("Harmonic " + std::to_string(bar + 1) + " " + label + ": " + text);
}

void Histogram::Paint(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(GetBackgroundColour());
    g.fillRect(0, 0, width, height);
    if (mBarsCount <= 0)
        return;
    const juce::Colour foreground = GetForegroundColour();
    const float barWidth = static_cast<float>(width) / static_cast<float>(mBarsCount);
    // Leaves one pixel free on each side: 16 bars on 160 pixels are 10 wide with a body of 8.
    const int body = static_cast<int>(barWidth - 2.0f);
    const float h = static_cast<float>(height);
    for (int bar = 0; bar < mBarsCount; ++bar)
    {
        const auto i = static_cast<std::size_t>(bar);
        const int x = static_cast<int>(std::round(static_cast<float>(bar) * barWidth));
        const float v = mValues[i];
        int top = 0;
        int barHeight = 0;
        bool below = false;
        if (!mSigned)
        {
            top = std::max(0, static_cast<int>(h * (1.0f - v)));
            barHeight = height - top;
        }
        else if (v >= 0.5f)
        {
            // For a height of 100 and 0.75, the bar covers 25 rows from row 26, ending at the
            // middle; 0.5 gives no rows.
            top = static_cast<int>(h * (1.0f - v)) + 1;
            barHeight = height / 2 - static_cast<int>(h * (1.0f - v));
        }
        else
        {
            below = true;
            top = height / 2;
            barHeight = static_cast<int>(h * (0.5f - v));
        }
        if (!mFeedbackMode)
        {
            g.setColour(foreground.withAlpha(static_cast<juce::uint8>(0x19)));
            g.fillRect(x + 1, 0, body, height);
        }
        if (barHeight == 0)
            continue;
        g.setColour(mRestricted[i] ? foreground.withAlpha(static_cast<juce::uint8>(0x7F)) : foreground);
        // Only a strip four pixels high marks the value, at the end away from the rest level.
        if (mFeedbackMode)
            g.fillRect(x + 1, below ? top + barHeight : top - 4, body, 4);
        else
            g.fillRect(x + 1, top, body, barHeight);
    }
    if (!mFeedbackMode)
    {
        g.setColour(foreground);
        g.fillRect(0, mRestLevel == 0.5f ? static_cast<int>(h * 0.5f) : height - 1, width, 1);
    }
}

} // namespace Velkaro::JuceVelkaroLib
