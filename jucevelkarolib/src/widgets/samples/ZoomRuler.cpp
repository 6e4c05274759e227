/*
 * Shows a scale for the visible part of a range and lets the mouse move and zoom that part. The
 * window is kept as a normalised start and end, while the maximum value only turns it into labels.
 * Drags and resets change the window and announce it; a window received through the NewZoom slot
 * is taken over silently. Painting derives the ticks afresh from the window, the size and the
 * font.
 */
#include "jucevelkarolib/src/widgets/samples/ZoomRuler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Tick distances in units of the scale. ComputeTicks takes the first that fits and uses the next
// one for labels, so they must ascend; each is also a whole multiple of the one before.
constexpr std::array<float, 10> kRulerSteps = {0.125f, 0.25f, 0.5f,   1.0f,   5.0f,
                                               10.0f,  20.0f, 100.0f, 500.0f, 1000.0f};

} // namespace

ZoomRuler::ZoomRuler(const std::string& name) : SmartComponent(name)
{
    using namespace DeclarativeUI;
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSlot<void()>("ResetZoom", e_void_void, [this] { ResetZoom(); });
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    RegisterSlot<void(double)>("SetMaxValue", e_void_double, [this](double value) { SetMaxValue(value); });
}

std::unique_ptr<SmartComponent> ZoomRuler::Create(const Node* node, const std::string& name,
                                                  DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for zoomruler " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    auto ruler = std::make_unique<ZoomRuler>(name);
    ruler->mMaxValue =
        static_cast<float>(element.Double("max-value", 10.0, std::numeric_limits<double>::max()));
    double factor = kDefaultMaxZoomFactor;
    if (const auto* attribute = element.Find("max-zoom-factor"))
    {
        factor = UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*attribute), shared.mNumericConstants);
        // Only infinity is greater than the largest double, so this is what the test rejects.
        if (factor > std::numeric_limits<double>::max())
        {
            // Large enough for the message: the largest double alone prints 309 digits before the
            // decimal point.
            char text[512];
            std::snprintf(text, sizeof text, "attribute max-zoom-factor too big: %f (max %f)", factor,
                          std::numeric_limits<double>::max());
            // Reported as the attribute readers report a value out of range.
            ThrowCException(text, {"DeclarativeUI/UIBuilderUtils", 396});
        }
    }
    // A factor of 50 lets the window shrink to 0.02 of the range. Zero, a negative factor or NaN
    // gives 1, which leaves no room to zoom in.
    ruler->mMinZoomWidth = factor > 0.0 ? 1.0 / factor : 1.0;
    if (const auto* attribute = element.Find("display-mouse"))
        ruler->mDisplayMouse =
            xml_tools::GetBoolWithConstants(attribute, xml_tools::NameOf(*node), shared.mNumericConstants);
    return ruler;
}

// Sends width before start, both rounded to single precision, so receivers may get values slightly
// different from the stored ones.
void ZoomRuler::Announce()
{
    mZoomChanged(static_cast<double>(static_cast<float>(mZoomEnd - mZoomStart)),
                 static_cast<double>(static_cast<float>(mZoomStart)));
}

void ZoomRuler::ResetZoom()
{
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    Announce();
    repaint();
}

// Does not announce, so two connected components cannot echo each other's zoom. The smallest width
// is not applied here.
void ZoomRuler::SetZoom(double width, double start)
{
    // A window from elsewhere is kept inside the range, so a drag never
    // starts from a window it cannot bring back.
    const double from = std::isfinite(start) ? std::clamp(start, 0.0, 1.0) : 0.0;
    // Clamping the end can shorten the window: width 0.5 from start 0.75 gives 0.75 to 1. If
    // neither value is finite, the whole range is shown.
    const double to = std::isfinite(start + width) ? std::clamp(start + width, 0.0, 1.0) : 1.0;
    mZoomStart = from;
    mZoomEnd = to;
    mZoomAnchor = 0.0;
    repaint();
}

void ZoomRuler::SetMaxValue(double value)
{
    mMaxValue = static_cast<float>(value);
    repaint();
}

void ZoomRuler::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ResetZoom();
}

void ZoomRuler::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Repeats the window at this later stage of loading, after the reset in
    // UpdateAfterChildrenLoading has already sent it once.
    Announce();
    repaint();
}

void ZoomRuler::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    repaint();
}

void ZoomRuler::mouseEnter(const juce::MouseEvent& event)
{
    // The hand is asked for once the pointer is over the ruler: the
    // toolkit's X11 build decodes that cursor from a picture whose decoder
    // reads out of bounds, which a sanitizer build stops at.
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    SmartComponent::mouseEnter(event);
}

void ZoomRuler::mouseDoubleClick(const juce::MouseEvent&)
{
    ResetZoom();
}

void ZoomRuler::mouseDown(const juce::MouseEvent& event)
{
    const auto x0 = static_cast<int>(std::nearbyint(event.mouseDownPosition.x));
    const auto y0 = static_cast<int>(std::nearbyint(event.mouseDownPosition.y));
    // The pressed position as a fraction of the width, 0.25 for x = 50 of 200. It stays fixed for
    // the whole drag, so zooming keeps the value under that point in place.
    mZoomAnchor = getWidth() > 0 ? static_cast<double>(x0) / getWidth() : 0.0;
    mLastMouseX = x0;
    mLastMouseY = y0;
    // Lets a drag go on past the screen's edge with the pointer hidden; mouseUp has to switch it
    // off again.
    if (!mDisplayMouse)
        event.source.enableUnboundedMouseMovement(true, false);
}

// Works on the movement since the last event. The larger direction decides: sideways moves the
// window, up or down zooms, and a tie counts as zooming.
void ZoomRuler::mouseDrag(const juce::MouseEvent& event)
{
    const int back = mLastMouseX - event.x;
    const int dy = event.y - mLastMouseY;
    mLastMouseX = event.x;
    mLastMouseY = event.y;
    if (std::abs(back) > std::abs(dy))
    {
        if (getWidth() <= 0)
            return;
        const double width = mZoomEnd - mZoomStart;
        // The scale follows the pointer: 50 pixels to the right on a width of 200 move the window
        // 0.2 to 0.6 by -0.1, to 0.1 to 0.5. The two limits stop it at the ends of the range
        // without changing its width.
        double shift = static_cast<double>(back) / getWidth() * width;
        shift = std::min(shift, 1.0 - mZoomEnd);
        shift = std::max(shift, -mZoomStart);
        mZoomStart += shift;
        mZoomEnd += shift;
    }
    else
    {
        // Dragging down zooms in, one percent per pixel. An upward jump of 100 pixels or more in
        // one event would give a factor of zero or less, and is ignored.
        const double factor = dy * 0.01 + 1.0;
        if (!(factor > 0.0))
            return;
        // From the window 0 to 1 with anchor 0.25, 25 pixels down give a factor of 1.25 and the
        // window 0.05 to 0.85, in which 0.25 still lies a quarter of the way along. The smallest
        // width is split by the same anchor, so the pivot also holds at the limit.
        const double pivot = mZoomStart + (mZoomEnd - mZoomStart) * mZoomAnchor;
        const double left = std::max(mMinZoomWidth * mZoomAnchor, (pivot - mZoomStart) / factor);
        const double right = std::max(mMinZoomWidth * (1.0 - mZoomAnchor), (mZoomEnd - pivot) / factor);
        mZoomStart = pivot - left > 0.0 ? pivot - left : 0.0;
        mZoomEnd = pivot + right < 1.0 ? pivot + right : 1.0;
    }
    Announce();
    repaint();
}

void ZoomRuler::mouseUp(const juce::MouseEvent& event)
{
    if (mDisplayMouse)
        return;
    event.source.enableUnboundedMouseMovement(false, false);
    if (event.eventComponent == nullptr)
        return;
    // Puts the pointer back where the press began, since it may have travelled far while hidden.
    const juce::Point<float> screen = event.eventComponent->localPointToGlobal(event.mouseDownPosition);
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(
        {std::nearbyint(screen.x), std::nearbyint(screen.y)});
}

// Uses as few decimals as the value needs: 3 gives "3", 0.5 gives "0.50" and 0.125 gives "0.125".
// Text beyond 15 characters is cut.
std::string ZoomRuler::LabelText(float value)
{
    char text[16];
    const double v = value;
    const char* format = std::fmod(v, 1.0) == 0.0 ? "%.f" : std::fmod(v, 0.25) == 0.0 ? "%.2f" : "%.3f";
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::vector<ZoomRuler::Tick> ZoomRuler::ComputeTicks(int width, int height, double start, double end,
                                                     float maximum, int labelWidth)
{
    std::vector<Tick> ticks;
    if (maximum == 0.0f || std::isnan(maximum) || width <= 0 || end <= start)
        return ticks;
    const int quarter = height / 4;
    // Pixels per unit of the scale: 400 pixels showing 0.5 to 0.75 of a maximum of 10 cover 2.5
    // units, which gives 160.
    const auto ppu = static_cast<float>(static_cast<double>(width) / ((end - start) * maximum));
    float tickStep = 1.0f;
    float labelStep = 1.0f;
    for (std::size_t i = 0; i < kRulerSteps.size(); ++i)
        if (2.0f * ppu * kRulerSteps[i] > static_cast<float>(labelWidth))
        {
            tickStep = kRulerSteps[i];
            labelStep = kRulerSteps[std::min(i + 1, kRulerSteps.size() - 1)];
            break;
        }
    const auto startValue = static_cast<float>(start * maximum);
    const auto endValue = static_cast<float>(maximum * end);
    // Counting starts at a whole number at or below the left edge, so ticks keep their values
    // while the window moves slightly; those outside the view are skipped below. From 2.3 with
    // step 0.5, 2 is skipped and 2.5 is the first tick.
    const float first = std::floor(startValue);
    const float last = std::ceil(endValue);
    if (first > last)
        return ticks;
    const bool everyTickLabelled = labelStep * ppu >= static_cast<float>(labelWidth);
    // A whole-number counter: adding the step again and again would drift.
    for (long long k = 0;; ++k)
    {
        const float v = first + static_cast<float>(k) * tickStep;
        if (v > last)
            break;
        if (v < startValue || v > endValue)
            continue;
        Tick tick;
        tick.x = static_cast<int>((v - startValue) * ppu);
        const bool labelled = everyTickLabelled || std::fmod(v, labelStep) == 0.0f;
        if (labelled)
            tick.label = LabelText(v);
        if (everyTickLabelled)
            tick.length = height >= 4 ? quarter : 0;
        else
            tick.length = labelled ? quarter : static_cast<int>(0.6 * quarter);
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

juce::Font ZoomRuler::RulerFont() const
{
    return GetScaledFont();
}

void ZoomRuler::Paint(juce::Graphics& g)
{
    g.setColour(GetBackgroundColour());
    g.fillRect(0, 0, getWidth(), getHeight());
    // Without a usable maximum only the background is drawn.
    if (mMaxValue == 0.0f || std::isnan(mMaxValue))
        return;
    const juce::Font font = RulerFont();
    g.setColour(GetForegroundColour());
    g.setFont(font);
    const int height = getHeight();
    const int quarter = height / 4;
    const int labelHeight = std::min(height - quarter, static_cast<int>(1.5f * font.getHeight()));
    char widest[64];
    // Six decimals make this text longer than the labels, which have at most three: a maximum of
    // 10 is measured as "10.250000".
    std::snprintf(widest, sizeof widest, "%f", static_cast<double>(mMaxValue + 0.25f));
    const int labelWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(widest)));
    for (const Tick& tick : ComputeTicks(getWidth(), height, mZoomStart, mZoomEnd, mMaxValue, labelWidth))
    {
        if (!tick.label.empty())
            g.drawFittedText(tick.label, tick.x - labelWidth / 2, quarter, labelWidth, labelHeight,
                             juce::Justification::centred, 1);
        if (tick.length >= 1)
            g.fillRect(static_cast<float>(tick.x), 0.0f, 1.0f, static_cast<float>(tick.length));
    }
}

} // namespace Velkaro::JuceVelkaroLib
