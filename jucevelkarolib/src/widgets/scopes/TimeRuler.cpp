/*
 * Draws a labelled time scale and turns mouse drags on it into zoom and scroll of the component's
 * own bounds. mZoom holds the wanted magnification; ApplyZoom derives the full width and x from
 * it, from mReferenceWidth (the visible width) and from the anchor taken in mouseDown, and
 * EmitZoom reads the result back out of the bounds. Changes arrive by mouse, by slot or by a
 * resize from outside, and mInLayout tells the last kind from the bounds this class sets itself.
 * UpdateAfterChildrenLoading has to run before the first zoom, because it records the visible
 * width and the share of the height that the band takes.
 */
#include "jucevelkarolib/src/widgets/scopes/TimeRuler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

TimeRuler::TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom)
    : SmartComponent(name), mMaxTime(maxTime), mRulerHeight(rulerHeight),
      mDefaultZoom(std::max(defaultZoom, 1.0f))
{
    // The cursor is set for the whole component, although mouseDown starts a drag only inside the
    // band.
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    RegisterSignal<void()>("AutoZoomReset", DeclarativeUI::e_void_void, &mAutoZoomResetSignal);
    RegisterSignal<void(double, double)>("ZoomChanged", DeclarativeUI::e_void_double_double, &mZoomChanged);
    // The slot lambdas capture this, so they are valid only as long as the component is.
    RegisterSlot<void(double)>("AutoZoom", DeclarativeUI::e_void_double, [this](double v) { AutoZoom(v); });
    RegisterSlot<void()>("ResetZoom", DeclarativeUI::e_void_void, [this] { ResetZoom(); });
    RegisterSlot<void(double, double)>("NewZoom", DeclarativeUI::e_void_double_double,
                                       [this](double fraction, double offset) { NewZoom(fraction, offset); });
    // Both variants end in SetMaxValue, so a double or an int signal can drive the maximum time.
    RegisterSlot<void(double)>("SetMaxValue", DeclarativeUI::e_void_double,
                               [this](double v) { SetMaxValue(static_cast<float>(v)); });
    RegisterSlot<void(int)>("SetMaxValueInt", DeclarativeUI::e_void_int,
                            [this](int v) { SetMaxValue(static_cast<float>(v)); });
}

// max_time goes through LeadingFloat without the numeric constants, while ruler_height, the zooms
// and the interval are evaluated as expressions that can use them.
std::unique_ptr<DeclarativeUI::SmartComponent> TimeRuler::Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for timeruler " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const auto find = [&](const char* attribute) { return element.Find(attribute); };
    const auto evaluate = [&](const UIBuilderUtils::Attribute* attribute)
    { return UIBuilderUtils::EvaluateExpression(attribute->value(), numbers); };
    const auto* maxTime = find("max_time");
    if (maxTime == nullptr)
        ThrowCException("Time Ruler - undefined max time value", {kSource});
    const auto* rulerHeight = find("ruler_height");
    if (rulerHeight == nullptr)
        ThrowCException("Time Ruler - undefined ruler height", {kSource});
    const auto* maxZoom = find("max-zoom-factor");
    const auto* minInterval = find("min-time-interval");
    // Both attributes end up in mMaxZoom, so accepting the two together would let one silently
    // override the other.
    if (maxZoom != nullptr && minInterval != nullptr)
        ThrowCException("TimeRuler '" + name +
                            "': max-zoom-factor and min-time-interval are mutually exclusive.",
                        {kSource});
    const auto* defaultZoom = find("default_zoom");
    auto ruler = std::make_unique<TimeRuler>(
        name, Velkaro::NumberText::LeadingFloat(maxTime->value()), static_cast<int>(evaluate(rulerHeight)),
        defaultZoom != nullptr ? static_cast<float>(evaluate(defaultZoom)) : 1.0f);
    if (const auto* reset = find("zoom_reset"))
    {
        ruler->mZoomReset = xml_tools::GetBool(reset, name);
        // Read only when zoom_reset is present, since mouseDoubleClick looks at mAutoZoomReset
        // only after mZoomReset.
        if (const auto* autoReset = find("auto_zoom_reset"))
            ruler->mAutoZoomReset = xml_tools::GetBool(autoReset, name);
    }
    if (maxZoom != nullptr)
        ruler->mMaxZoom = static_cast<int>(evaluate(maxZoom));
    if (minInterval != nullptr)
    {
        ruler->mMinTimeInterval = static_cast<float>(evaluate(minInterval));
        // The deepest zoom shows one interval across the visible width: a maximum time of 10 with
        // an interval of 0.5 gives 20. An interval of 0 or less keeps the default maximum.
        if (ruler->mMinTimeInterval > 0.0f)
            ruler->mMaxZoom = std::max(1, static_cast<int>(ruler->mMaxTime / ruler->mMinTimeInterval));
    }
    // A maximum below 1 would leave no zoom at all.
    ruler->mMaxZoom = std::max(1, ruler->mMaxZoom);
    if (const auto* displayMouse = find("display-mouse"))
        ruler->mDisplayMouse = xml_tools::GetBool(displayMouse, name);
    return ruler;
}

// Limits a zoom to 1 .. mMaxZoom. The comparison is false for NaN, so NaN becomes 1 as negative
// values do, and infinity becomes mMaxZoom. This relies on mMaxZoom being at least 1.
float TimeRuler::Clamp(float zoom) const noexcept
{
    const float atLeastOne = zoom > 1.0f ? zoom : 1.0f;
    return std::min(atLeastOne, static_cast<float>(mMaxZoom));
}

// Resizes the ruler so that the time under the anchor stays at the same place in the parent. With
// a visible width of 400, zoom 2, anchor ratio 0.25 and anchor x 100, the width is 800, the
// anchored time lies 200 pixels into it, and x becomes -(200 - 100) = -100.
void TimeRuler::ApplyZoom()
{
    const int w = static_cast<int>(mZoom * static_cast<float>(mReferenceWidth));
    const int shift =
        -static_cast<int>(static_cast<float>(w) * mZoomAnchorRatio - static_cast<float>(mZoomAnchorX));
    // Keeps the visible area covered: x is at most 0 and at least visible width minus full width,
    // -400 in the example above.
    const int x = std::max(mReferenceWidth - w, std::min(0, shift));
    // Without the flag UpdateChildBounds would take the widened ruler for a new visible width and
    // zoom it again.
    mInLayout = true;
    SetWidth(w);
    setBounds(x, getY(), w, getHeight());
    mInLayout = false;
}

// Publishes what the bounds show now, so it must follow the layout. Zoom 4 with a width of 1600 at
// x = -400 sends 0.25 and 0.25.
void TimeRuler::EmitZoom()
{
    const double width = getWidth() > 0 ? static_cast<double>(getWidth()) : 1.0;
    mZoomChanged(1.0 / static_cast<double>(mZoom), -static_cast<double>(getX()) / width);
}

// Sets a zoom with the view back at time 0. ApplyZoom still places the ruler by the old anchor, so
// x is then forced to 0 and the anchor cleared to match.
void TimeRuler::ResetToZoom(float zoom, bool emit)
{
    mZoom = Clamp(zoom);
    ApplyZoom();
    mInLayout = true;
    setBounds(0, getY(), getWidth(), getHeight());
    mInLayout = false;
    mZoomAnchorRatio = 0.0f;
    mZoomAnchorX = 0;
    if (emit)
        EmitZoom();
}

void TimeRuler::AutoZoom(double visibleFraction)
{
    float target = mDefaultZoom;
    if (visibleFraction != 0.0 && !std::isnan(visibleFraction))
    {
        const float zoom = 1.0f / (static_cast<float>(visibleFraction) * 1.0499999523162842f);
        if (zoom > 0.0f)
            target = zoom;
    }
    ResetToZoom(target, true);
}

void TimeRuler::NewZoom(double fraction, double offset)
{
    ResetToZoom(static_cast<float>(1.0 / fraction), false);
    const int shift = -static_cast<int>(static_cast<double>(getWidth()) * offset);
    mInLayout = true;
    setBounds(std::max(mReferenceWidth - getWidth(), std::min(0, shift)), getY(), getWidth(), getHeight());
    mInLayout = false;
    // ResetToZoom has just cleared the anchor, so this stores the shift itself.
    mZoomAnchorX += shift;
    repaint();
}

// With a minimum interval set, the zoom limit moves with the maximum time: interval 0.5 and a new
// maximum of 4 allow zoom 8, and a current zoom of 20 is cut to it. Otherwise only the labels
// change.
void TimeRuler::SetMaxValue(float value)
{
    mMaxTime = value;
    if (mMinTimeInterval > 0.0f)
    {
        mMaxZoom = std::max(1, static_cast<int>(value / mMinTimeInterval));
        if (mZoom > static_cast<float>(mMaxZoom))
        {
            mZoom = Clamp(mZoom);
            ApplyZoom();
        }
    }
    repaint();
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Turns the band height into a share of the loaded height, so that it scales with later
    // resizes: 20 of 200 pixels gives 0.1, and a height of 300 then has a band of 30. With no
    // height yet the band takes the full height.
    mRulerHeightRatio =
        getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 1.0f;
    // At this point the width is still the visible one. It has to be saved before ResetToZoom
    // widens the component.
    mReferenceWidth = getWidth();
    mLastWidth = getWidth();
    mLastHeight = getHeight();
    ResetToZoom(mDefaultZoom, true);
}

void TimeRuler::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Repeats the signal for listeners connected after the one sent from
    // UpdateAfterChildrenLoading.
    EmitZoom();
}

// Tells the ruler's own layout from a resize by the parent. An unchanged height together with an
// unchanged width, or with mInLayout set, is its own doing and is just recorded; anything else
// makes the current width the new visible width, to which the zoom is applied again.
void TimeRuler::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (getHeight() == mLastHeight && (mInLayout || getWidth() == mLastWidth))
    {
        mLastWidth = getWidth();
        return;
    }
    const int visible = getWidth();
    // The anchor scales with the visible width, 100 of 400 becoming 150 of 600. Multiplying first
    // keeps the integer division from losing the ratio.
    mZoomAnchorX = mReferenceWidth > 0 ? mZoomAnchorX * visible / mReferenceWidth : 0;
    // The last size and the reference must be stored before ApplyZoom, whose setBounds comes back
    // into this method and has to take the early return.
    mLastHeight = getHeight();
    mLastWidth = visible;
    mReferenceWidth = visible;
    mZoom = Clamp(mZoom);
    ApplyZoom();
}

juce::Point<int> TimeRuler::DragPosition(const juce::MouseEvent& event) const
{
    const juce::Point<int> screen = event.getScreenPosition();
    if (mDisplayMouse)
        return {screen.x, event.y};
    // With unbounded mouse movement, x is counted from the left edge of the display where the
    // press happened and limited to its width: on a display starting at 1920, a screen x of 2000
    // gives 80.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(
        event.mouseDownPosition.toInt() + getScreenPosition());
    if (display == nullptr)
        return screen;
    const int width = display->totalArea.getWidth();
    return {std::clamp(screen.x - display->totalArea.getX(), 0, width), screen.y};
}

// Starts a drag and fixes the anchor in two forms: as a share of the full width and as an x in the
// parent. A press at 200 on a ruler 800 wide at x = -100 gives 0.25 and 100, from which ApplyZoom
// computes -100 again, so nothing jumps while the zoom is unchanged.
void TimeRuler::mouseDown(const juce::MouseEvent& event)
{
    const int band = static_cast<int>(static_cast<float>(getHeight()) * mRulerHeightRatio);
    if (static_cast<int>(std::lround(event.position.y)) >= band)
        return;
    mDragging = true;
    const float x0 = event.position.x;
    mZoomAnchorRatio = getWidth() > 0 ? x0 / static_cast<float>(getWidth()) : 0.0f;
    mZoomAnchorX = static_cast<int>(x0) + getX();
    const juce::Point<int> position = DragPosition(event);
    mDragLastX = position.x;
    mDragLastY = position.y;
    mPressScreenPosition = event.getScreenPosition().toFloat();
    if (!mDisplayMouse)
    {
        // Lets the drag go on past the screen edges. mouseUp ends this mode and uses the stored
        // press position.
        juce::MouseInputSource source = event.source;
        source.enableUnboundedMouseMovement(true, false);
    }
}

void TimeRuler::Scroll(int step)
{
    mInLayout = true;
    setBounds(std::max(mReferenceWidth - getWidth(), std::min(0, getX() + step)), getY(), getWidth(),
              getHeight());
    mInLayout = false;
    // The anchor travels with the content, so that a later vertical step zooms around the time
    // that was grabbed.
    mZoomAnchorX += step;
    EmitZoom();
}

// Treats each event as either a scroll or a zoom, whichever axis moved further since the last one;
// a tie counts as vertical. mDragLastX advances each time, but mDragLastY stays put below the
// threshold, so slow vertical movement adds up until it counts.
void TimeRuler::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const juce::Point<int> position = DragPosition(event);
    const int dx = position.x - mDragLastX;
    const int dy = position.y - mDragLastY;
    mDragLastX = position.x;
    if (std::abs(dx) > std::abs(dy))
    {
        Scroll(dx);
        mDragLastY = position.y;
        mZoomEngaged = true;
        return;
    }
    if (mZoomEngaged)
    {
        // Each pixel changes the zoom by 1 % of its present value: 10 pixels down multiply it by
        // 1.1. At 100 pixels up or more the factor is 0 or negative, and Clamp returns 1.
        mZoom = Clamp((1.0f + 0.01f * static_cast<float>(dy)) * mZoom);
        ApplyZoom();
    }
    else
    {
        const int band = static_cast<int>(static_cast<float>(getHeight()) * mRulerHeightRatio);
        // The first vertical movement must reach half the band height, 10 pixels for a band of 20,
        // so that a press with a slight tremor does not zoom. A horizontal step lifts this
        // threshold for the rest of the drag.
        if (std::abs(dy) < band / 2)
        {
            EmitZoom();
            return;
        }
        // Crossing the threshold only engages zooming: mZoom stays as it is, and the distance used
        // up is dropped by moving mDragLastY.
        ApplyZoom();
    }
    mDragLastY = position.y;
    mZoomEngaged = true;
    EmitZoom();
}

void TimeRuler::mouseUp(const juce::MouseEvent& event)
{
    // mouseUp also comes for presses outside the band, which never switched the mouse to unbounded
    // movement and must not move the pointer.
    const bool wasDragging = mDragging;
    mDragging = false;
    mZoomEngaged = false;
    if (!mDisplayMouse && wasDragging)
    {
        juce::MouseInputSource source = event.source;
        source.enableUnboundedMouseMovement(false, false);
        source.setScreenPosition(mPressScreenPosition);
    }
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!mZoomReset)
        return;
    if (mAutoZoomReset)
    {
        // Here the new zoom is left to whoever receives the signal, for example by answering
        // through the AutoZoom slot; EmitZoom then publishes the state that results.
        mAutoZoomResetSignal();
        EmitZoom();
        return;
    }
    ResetToZoom(mDefaultZoom, true);
}

// Uses the fewest decimals of 0, 2 or 3 that suit the time: 3 gives "3", 0.5 gives "0.50" and
// 0.125 gives "0.125".
std::string TimeRuler::LabelText(float time)
{
    char text[16];
    if (std::fmod(time, 1.0f) == 0.0f)
        std::snprintf(text, sizeof text, "%.f", static_cast<double>(time));
    else if (std::fmod(time, 0.25f) == 0.0f)
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(time));
    else
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(time));
    return text;
}

// Takes the first step for which two steps are wider than a label, and the next table entry as
// major step. At 40 pixels per unit and a label width of 50, 0.5 gives 40 and fails, 1 gives 80
// and fits, so the result is {1, 5}. The last entry is its own major step, and {1, 1} is returned
// when nothing fits.
std::pair<float, float> TimeRuler::Steps(float pixelsPerUnit, float labelWidth)
{
    static constexpr float kSteps[] = {0.125f, 0.25f, 0.5f,   1.0f,   5.0f,
                                       10.0f,  20.0f, 100.0f, 500.0f, 1000.0f};
    constexpr std::size_t count = sizeof kSteps / sizeof kSteps[0];
    for (std::size_t i = 0; i < count; ++i)
        if (2.0f * pixelsPerUnit * kSteps[i] > labelWidth)
            return {kSteps[i], kSteps[std::min(i + 1, count - 1)]};
    return {1.0f, 1.0f};
}

void TimeRuler::Paint(juce::Graphics& g)
{
    const float bandHeight = static_cast<float>(getHeight()) * mRulerHeightRatio;
    const int band = static_cast<int>(bandHeight);
    g.setColour(GetBackgroundColour());
    g.fillRect(0, 0, getWidth(), band);
    if (mMaxTime == 0.0f || getWidth() <= 0)
        return;
    g.setColour(GetForegroundColour());
    const juce::Font font = GetFont();
    g.setFont(font);
    const int textHeight = static_cast<int>(font.getHeight() * 1.5f);
    // Measured on a text with six decimals, such as "10.250000", which leaves room around the
    // shorter texts of LabelText.
    const float labelWidth =
        std::ceil(font.getStringWidthFloat(juce::String(std::to_string(mMaxTime + 0.25f))));
    const int label = static_cast<int>(labelWidth);
    const float p = static_cast<float>(getWidth()) / mMaxTime;
    const int tick = band / 4;
    const auto [step, major] = Steps(p, labelWidth);

    const juce::Rectangle<int> clip = g.getClipBounds();
    const float cx = static_cast<float>(clip.getX());
    const float cw = static_cast<float>(clip.getWidth());
    // Starts a label width left of the clip, so that labels reaching into it are drawn, and rounds
    // down to a major step so that the ticks keep their places whichever part is repainted.
    float start = std::floor((cx - labelWidth) / p / major) * major;
    start = std::max(0.0f, start);
    // Before rounding this is the time one label width right of the clip. It then goes up to the
    // next major step, but not past the maximum time.
    float end = (cx - labelWidth + std::max(0.0f, 2.0f * labelWidth + cw)) / p;
    end = end + (major - std::fmod(end, major));
    end = std::min(end, mMaxTime);
    if (start > end)
        return;
    const int boxHeight = std::min(textHeight, band - tick);
    const auto drawLabel = [&](float t)
    {
        g.drawText(LabelText(t), static_cast<int>(t * p) - label / 2, tick, label, boxHeight,
                   juce::Justification::centred, true);
    };
    const int minor = static_cast<int>(static_cast<float>(tick) * 0.6f);
    // Counting steps instead of adding them keeps the times exact.
    const auto steps = static_cast<long>(std::floor((end - start) / step + 1e-4f));
    // The count includes a tolerance of 1e-4, so a quotient that rounding left just under a whole
    // number does not lose the last tick.
    for (long k = 0; k <= steps; ++k)
    {
        const float t = start + static_cast<float>(k) * step;
        const int x = static_cast<int>(t * p);
        // With room for a label at each step all are labelled. Otherwise, as with {1, 5} at 40
        // pixels per unit, the multiples of 5 get a label and a full tick and the times between
        // get a tick of 60 % of that height.
        if (step * p >= labelWidth)
        {
            drawLabel(t);
            if (band >= 4)
                g.fillRect(x, 0, 1, tick);
        }
        else if (std::fmod(t, major) == 0.0f)
        {
            drawLabel(t);
            if (tick > 0)
                g.fillRect(x, 0, 1, tick);
        }
        else if (minor > 0)
            g.fillRect(x, 0, 1, minor);
    }
}

} // namespace Velkaro::JuceVelkaroLib
