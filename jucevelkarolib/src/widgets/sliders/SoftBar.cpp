/*
 * Reads, lays out and paints a bar slider. SetSpecificAttributes stores sizes in pixels, with
 * margins as negative numbers, and UpdateAfterChildrenLoading has to turn them into fractions of
 * the component before InnerArea, MainArea and FeatureArea can scale them back to pixels.
 * Painting, hover tracking and the value overlays share those rectangles. mouseMove records the
 * zone under the pointer in mHoverZone, from which Paint picks its hover colours.
 */
#include "jucevelkarolib/src/widgets/sliders/SoftBar.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace SoftBarAttribute
{
constexpr const char* kInnerWidth = "inner-width";
constexpr const char* kInnerHeight = "inner-height";
constexpr const char* kBipolar = "bipolar";
constexpr const char* kCenterColor = "center-color";
constexpr const char* kInnerCenter = "inner-center";
constexpr const char* kFullPosition = "full-position";
constexpr const char* kSpanThickness = "span-thickness";
constexpr const char* kBorderHoverColor = "border-hover-color";
constexpr const char* kFeatureBarThickness = "feature-bar-thickness";
constexpr const char* kFeatureBarMargin = "feature-bar-margin";
constexpr const char* kIsFeatureBarFirst = "is-feature-bar-first";
} // namespace SoftBarAttribute
} // namespace

namespace
{
// Transparent white is the marker for "no colour given". Another transparent colour, such as
// 0x00000000, counts as set and so does replace the normal colour on hover.
bool BarIsSet(juce::Colour colour)
{
    return colour.getARGB() != 0x00FFFFFFu;
}

// Limits to 0..1: -0.2 gives 0, 1.3 gives 1, and NaN gives 0 so that no NaN reaches a rectangle.
float BarClampUnit(float v)
{
    return std::isnan(v) ? 0.0f : std::max(0.0f, std::min(v, 1.0f));
}
} // namespace

SoftBar::~SoftBar() = default;

void SoftBar::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    RegisterColourSlot("SetBorderHoverColor", mBorderHoverColor);
    const SliderXmlReader read(node, shared);
    const std::string name = getName().toStdString();
    const int innerWidth = read.Int(SoftBarAttribute::kInnerWidth, 0);
    const int marginWidth = read.Int("margin-width", 0);
    // Zero counts as not given, so the two attributes clash only when both are non-zero.
    if (innerWidth != 0 && marginWidth != 0)
        ThrowCException("Can't have both inner-width and margin-width for slider " + name, {kViewsSource});
    // The sign tells the two kinds of size apart until the component's width is known: inner-width
    // 150 is kept as 150, margin-width 10 as -10. With neither, the default of 1.0, the full
    // width, stands.
    if (innerWidth != 0)
        mInnerWidth = static_cast<float>(innerWidth);
    else if (marginWidth != 0)
        mInnerWidth = -static_cast<float>(marginWidth);
    const int innerHeight = read.Int(SoftBarAttribute::kInnerHeight, 0);
    const int marginHeight = read.Int("margin-height", 0);
    if (innerHeight != 0 && marginHeight != 0)
        ThrowCException("Can't have both inner-height and margin-height for slider " + name, {kViewsSource});
    if (innerHeight != 0)
        mInnerHeight = static_cast<float>(innerHeight);
    else if (marginHeight != 0)
        mInnerHeight = -static_cast<float>(marginHeight);
    mSpanThickness = read.Float(SoftBarAttribute::kSpanThickness, mSpanThickness);
    mBipolar = read.Bool(SoftBarAttribute::kBipolar, false);
    mFullPosition = read.Bool(SoftBarAttribute::kFullPosition, true);
    mInnerCenter = read.Bool(SoftBarAttribute::kInnerCenter, false);
    mCenterColor = read.Colour(SoftBarAttribute::kCenterColor, mCenterColor);
    mBorderHoverColor = read.Colour(SoftBarAttribute::kBorderHoverColor, mBorderHoverColor);
    mFeatureBarThickness = read.Float(SoftBarAttribute::kFeatureBarThickness, mFeatureBarThickness);
    mFeatureBarMargin = read.Float(SoftBarAttribute::kFeatureBarMargin, mFeatureBarMargin);
    // A margin or a position for the feature bar has no meaning without the bar itself, so both
    // are rejected, here and below, while its thickness is zero.
    if (mFeatureBarMargin != 0.0f && mFeatureBarThickness == 0.0f)
        ThrowCException(
            "Can't have feature-bar-margin if feature-bar-thickness is zero (no feature bar) for slider " +
                name,
            {kViewsSource});
    mFeatureBarFirst = read.Bool(SoftBarAttribute::kIsFeatureBarFirst, mFeatureBarFirst);
    if (mFeatureBarFirst && mFeatureBarThickness == 0.0f)
        ThrowCException(
            "Can't have is-feature-bar-first if feature-bar-thickness is zero (no feature bar) for slider " +
                name,
            {kViewsSource});
}

void SoftBar::UpdateAfterChildrenLoading()
{
    mLoadedHeight = getHeight();
    RegisterColourSlot("SetCenterColor", mCenterColor);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    // A negative size is a margin, so adding the width leaves what remains for the bar. At width
    // 200, margin-width 10 goes from -10 to 190 and then to 0.95. The margin is therefore the
    // total for both sides, not for each one.
    if (mInnerWidth < 0.0f)
        mInnerWidth += W;
    // Values above 1 are pixels and become fractions; values up to 1 are taken as fractions
    // already and stay. The test on W avoids a division by zero for a component without a size.
    if (mInnerWidth > 1.0f && W > 0.0f)
        mInnerWidth /= W;
    if (mInnerHeight < 0.0f)
        mInnerHeight += H;
    if (mInnerHeight > 1.0f && H > 0.0f)
        mInnerHeight /= H;
    if (mFeatureBarThickness > 1.0f && W > 0.0f)
        mFeatureBarThickness /= W;
    if (mFeatureBarMargin > 1.0f && W > 0.0f)
        mFeatureBarMargin /= W;
}

// Centres the inner rectangle in the component, using its current size, so the bar follows later
// resizes. A width fraction of 0.95 at width 200 gives 190 pixels starting at x = 5.
juce::Rectangle<float> SoftBar::InnerArea() const
{
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float iw = mInnerWidth * W;
    const float ih = mInnerHeight * H;
    return {(W - iw) * 0.5f, (H - ih) * 0.5f, iw, ih};
}

// Cuts the feature bar and its margin from the inner area, across the drag axis. For a vertical
// bar 100 wide with inner width 1, thickness 0.1 and margin 0.05, r is 15: the main bar is 85 wide
// and starts at 0, or at 15 when the feature bar comes first.
juce::Rectangle<float> SoftBar::MainArea() const
{
    juce::Rectangle<float> inner = InnerArea();
    if (mFeatureBarThickness <= 0.0f)
        return inner;
    const bool horizontal = mDragDirection == Horizontal;
    float r = (mFeatureBarThickness + mFeatureBarMargin) *
              static_cast<float>(horizontal ? getHeight() : getWidth());
    if (horizontal)
    {
        // r is scaled from the whole component and may exceed a smaller inner area; the limit
        // keeps the main bar from being moved beyond it and its size from going negative.
        r = std::min(r, inner.getHeight());
        if (mFeatureBarFirst)
            inner.setY(inner.getY() + r);
        inner.setHeight(std::max(0.0f, inner.getHeight() - r));
    }
    else
    {
        r = std::min(r, inner.getWidth());
        if (mFeatureBarFirst)
            inner.setX(inner.getX() + r);
        inner.setWidth(std::max(0.0f, inner.getWidth() - r));
    }
    return inner;
}

// The strip that MainArea leaves free, without the margin. In the same example it is 10 wide, at x
// = 90, or at x = 0 when it comes first. An empty rectangle means there is no feature bar, which
// Paint and mouseMove test by its size.
juce::Rectangle<float> SoftBar::FeatureArea() const
{
    if (mFeatureBarThickness <= 0.0f)
        return {};
    const juce::Rectangle<float> inner = InnerArea();
    const bool horizontal = mDragDirection == Horizontal;
    const float t = mFeatureBarThickness * static_cast<float>(horizontal ? getHeight() : getWidth());
    if (horizontal)
    {
        const float h = std::min(inner.getHeight(), t);
        return {inner.getX(), mFeatureBarFirst ? inner.getY() : inner.getBottom() - h, inner.getWidth(), h};
    }
    const float w = std::min(inner.getWidth(), t);
    return {mFeatureBarFirst ? inner.getX() : inner.getRight() - w, inner.getY(), w, inner.getHeight()};
}

// Layers go from back to front: track, value span, centre line, outlines, learn overlay, disabled
// overlay. Changing the order changes what covers what.
void SoftBar::Paint(juce::Graphics& g)
{
    const int painted = GetPaintedParamId();
    const float v = ToView(GetParameterController(static_cast<std::uint32_t>(painted))->GetValue());
    const juce::Rectangle<float> M = MainArea();
    const juce::Rectangle<float> F = FeatureArea();
    const bool featurePresent = F.getWidth() > 0.0f && F.getHeight() > 0.0f;
    const juce::Colour hover = GetHoverColour();
    g.setColour(mHoverZone == 1 && BarIsSet(hover) ? hover : GetBackgroundColour());
    g.fillRect(M);
    if (featurePresent)
    {
        g.setColour(mHoverZone == 2 && BarIsSet(hover) ? hover : GetBackgroundColour());
        g.fillRect(F);
    }
    const bool horizontal = mDragDirection == Horizontal;
    const juce::Colour fg = GetForegroundColour();
    if (GetFgGradient())
    {
        // The gradient starts with the full foreground colour at the value and fades to
        // transparent at the bar's zero end, so both points must follow v and the drag direction.
        const juce::Point<float> p1 = horizontal
                                          ? juce::Point<float>(M.getX() + M.getWidth() * v, M.getY())
                                          : juce::Point<float>(M.getX(), M.getBottom() - M.getHeight() * v);
        const juce::Point<float> p2 =
            horizontal ? juce::Point<float>(M.getX(), M.getY()) : juce::Point<float>(M.getX(), M.getBottom());
        juce::ColourGradient gradient(fg, p1, juce::Colour(0x00FFFFFFu), p2, false);
        const float size = GetBackgroundGradient().size;
        if (size > 0.0f && size < 1.0f)
        {
            // A size below 1 bends the fade into a power curve. Size 0.5 gives p = 2, so halfway
            // along the alpha is 0.5 squared, 0.25, instead of 0.5. The limit of 8 takes over for
            // sizes under 0.125. Other sizes keep the plain linear fade.
            const float p = std::min(1.0f / size, 8.0f);
            static constexpr float kBases[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.90000004f};
            for (const float b : kBases)
                gradient.addColour(static_cast<double>(1.0f - b), fg.withAlpha(std::pow(b, p)));
        }
        g.setGradientFill(gradient);
    }
    else
        g.setColour(fg);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (horizontal)
    {
        if (mBipolar)
        {
            // The inner area is centred and the feature bar takes space only across the drag axis,
            // so the component's centre is also the main bar's. With both 200 wide and v = 0.25,
            // len is 50 and the span covers 50 to 100; v = 0.75 covers 100 to 150.
            const float c = W * 0.5f;
            const float len = M.getWidth() * std::fabs(v - 0.5f);
            g.fillRect(v <= 0.5f ? c - len : c, M.getY(), len, M.getHeight());
        }
        else
            g.fillRect(M.getX(), M.getY(), M.getWidth() * v, M.getHeight());
    }
    else if (mBipolar)
    {
        // The y axis points down, so values under the half grow downwards from the centre and
        // values over it upwards.
        const float c = H * 0.5f;
        const float len = M.getHeight() * std::fabs(v - 0.5f);
        g.fillRect(M.getX(), v <= 0.5f ? c : c - len, M.getWidth(), len);
    }
    else
        g.fillRect(M.getX(), M.getBottom() - M.getHeight() * v, M.getWidth(), M.getHeight() * v);

    // A line one pixel thick, drawn for bipolar and ordinary bars alike. The default colour is
    // fully transparent and leaves no trace. mInnerCenter limits the line to the main bar;
    // otherwise it crosses the whole component.
    g.setColour(mCenterColor);
    if (horizontal)
        g.fillRect(W * 0.5f - 0.5f, mInnerCenter ? M.getY() : 0.0f, 1.0f, mInnerCenter ? M.getHeight() : H);
    else
        g.fillRect(mInnerCenter ? M.getX() : 0.0f, H * 0.5f - 0.5f, mInnerCenter ? M.getWidth() : W, 1.0f);

    const float thickness = HasBorder() ? GetEffectiveBorderThickness() : 0.0f;
    juce::Rectangle<float> outline = M;
    DrawOutline(g, mHoverZone == 1 && BarIsSet(mBorderHoverColor) ? mBorderHoverColor : GetBorderColour(),
                outline, thickness);
    if (featurePresent)
    {
        juce::Rectangle<float> featureOutline = F;
        DrawOutline(g, mHoverZone == 2 && BarIsSet(mBorderHoverColor) ? mBorderHoverColor : GetBorderColour(),
                    featureOutline, thickness);
    }
    const MidiAssignable* midi = FindMidiAssignable(painted);
    if (midi != nullptr && midi->GetLearnOverlayColour() != 0x00FFFFFFu)
    {
        g.setColour(juce::Colour(midi->GetLearnOverlayColour()));
        g.fillRect(M);
    }
    // Painted last so that it also dims the learn overlay and the outlines lying within the two
    // bars.
    if (IsDisabledInTree() && BarIsSet(GetDisableColour()))
    {
        g.setColour(GetDisableColour());
        g.fillRect(M);
        if (featurePresent)
            g.fillRect(F);
    }
}

void SoftBar::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    const juce::Point<int> p = event.getPosition();
    // Widens the rectangle to whole pixels, so a bar from 5.4 to 9.2 accepts pixels 5 to 9. An
    // empty rectangle contains nothing, which rules out an absent feature bar.
    auto contains = [&p](const juce::Rectangle<float>& r)
    {
        return r.getWidth() > 0.0f && r.getHeight() > 0.0f &&
               std::floor(r.getX()) <= static_cast<float>(p.x) &&
               static_cast<float>(p.x) < std::ceil(r.getRight()) &&
               std::floor(r.getY()) <= static_cast<float>(p.y) &&
               static_cast<float>(p.y) < std::ceil(r.getBottom());
    };
    // The main bar is tested first and wins a pixel that both widened rectangles share.
    const int zone = contains(MainArea()) ? 1 : (contains(FeatureArea()) ? 2 : 0);
    // Moves within one zone stop here, so cursor and repaint work is done only when a border is
    // crossed.
    if (zone == mHoverZone)
        return;
    mHoverZone = zone;
    setMouseCursor(zone == 2 && !IsDisabledInTree() ? juce::MouseCursor::UpDownResizeCursor
                                                    : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftBar::mouseExit(const juce::MouseEvent& event)
{
    ISlider::mouseExit(event);
    // Without this reset the hover colours would remain after the pointer has left, and
    // HitTestValueArea would go on reporting the feature bar.
    mHoverZone = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

// The thumb travels over the length minus its own size, which keeps it inside for x in 0..1.
// Vertical bars are inverted: with height 100 and thumb 10, x = 0 gives y = 90 and x = 1 gives y =
// 0. mFullPosition chooses the whole component as the track, otherwise the main bar is used.
juce::Rectangle<float> SoftBar::GetThumbBounds(int thumbSize, float x) const
{
    const float a = static_cast<float>(thumbSize);
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    if (mDragDirection != Vertical && mDragDirection != Horizontal)
        return {};
    if (mFullPosition)
        return mDragDirection == Vertical ? juce::Rectangle<float>(0.0f, (H - a) * (1.0f - x), W, a)
                                          : juce::Rectangle<float>((W - a) * x, 0.0f, a, H);
    const juce::Rectangle<float> M = MainArea();
    return mDragDirection == Vertical
               ? juce::Rectangle<float>(M.getX(), M.getY() + (M.getHeight() - a) * (1.0f - x), M.getWidth(),
                                        a)
               : juce::Rectangle<float>(M.getX() + (M.getWidth() - a) * x, M.getY(), a, M.getHeight());
}

void SoftBar::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bidirectional, float v,
                             float amount) const
{
    // A zero amount would give a span without length, so a mark shows the position instead.
    // PaintValueMark in this class ignores the id, hence -1.
    if (amount == 0.0f)
    {
        PaintValueMark(g, a, b, -1, v);
        return;
    }
    g.setColour(a.overlaidWith(b));
    const juce::Rectangle<float> M = MainArea();
    auto span = [&](float amountOf, float fraction)
    {
        // A negative amount reaches back from v, so the start moves and the length stays positive.
        // Both ends are then limited to the main bar: v = 0.8 with amount 0.4 is drawn from 0.8 to
        // 1.
        const float start = amountOf < 0.0f ? v + amountOf : v;
        const float length = std::fabs(amountOf);
        if (mDragDirection == Horizontal)
        {
            const float x0 = M.getX() + std::max(0.0f, std::min(M.getWidth() * start, M.getWidth()));
            const float x1 =
                M.getX() + std::max(0.0f, std::min(M.getWidth() * (start + length), M.getWidth()));
            const float h = M.getHeight() * fraction;
            g.fillRect(x0, M.getY() + (M.getHeight() - h) / 2.0f, x1 - x0, h);
        }
        else
        {
            // y0 is the upper end, the one with the larger value. In a bar 100 high, v = 0.2 with
            // amount 0.3 fills 50 to 80 from its top.
            const float y0 =
                M.getY() + std::max(0.0f, std::min(M.getHeight() * (1.0f - start - length), M.getHeight()));
            const float y1 =
                M.getY() + std::max(0.0f, std::min(M.getHeight() * (1.0f - start), M.getHeight()));
            const float w = M.getWidth() * fraction;
            g.fillRect(M.getX() + (M.getWidth() - w) / 2.0f, y0, w, y1 - y0);
        }
    };
    span(amount, mSpanThickness);
    // The mirrored half is drawn at half thickness, which lets the two directions be told apart.
    if (bidirectional)
        span(-amount, mSpanThickness * 0.5f);
}

void SoftBar::PaintValueRange(juce::Graphics& g, juce::Colour a, juce::Colour b, RegionPaintFlags, float low,
                              float high) const
{
    // A reversed range draws nothing, and neither does a negative feature bar thickness; zero
    // thickness falls back to the main bar below.
    if (low > high || mFeatureBarThickness < 0.0f)
        return;
    low = BarClampUnit(low);
    high = BarClampUnit(high);
    const juce::Rectangle<float> A = mFeatureBarThickness > 0.0f ? FeatureArea() : MainArea();
    if (A.getWidth() <= 0.0f || A.getHeight() <= 0.0f)
        return;
    juce::Colour colour = a.overlaidWith(b);
    if (IsDisabledInTree())
        colour = colour.overlaidWith(GetDisableColour());
    float thickness = GetEffectiveBorderThickness();
    // A slider without a border still needs a visible range outline, so it gets one pixel.
    if (thickness == 0.0f)
        thickness = 1.0f;
    g.setColour(colour);
    if (mDragDirection == Horizontal)
        g.drawRect(juce::Rectangle<float>(A.getX() + A.getWidth() * low, A.getY(),
                                          A.getWidth() * (high - low), A.getHeight()),
                   thickness);
    else
        g.drawRect(juce::Rectangle<float>(A.getX(), A.getY() + A.getHeight() * (1.0f - high), A.getWidth(),
                                          A.getHeight() * (high - low)),
                   thickness);
}

// The one place that maps a value to its line, used for both painting and repainting. The line is
// one pixel thick and travels over the length minus one: in an area 101 wide, v = 1 puts it at
// offset 100, still inside.
juce::Rectangle<float> SoftBar::MarkLine(float v) const
{
    v = BarClampUnit(v);
    if (mFeatureBarThickness < 0.0f)
        return {};
    const juce::Rectangle<float> A = mFeatureBarThickness > 0.0f ? FeatureArea() : MainArea();
    if (mDragDirection == Horizontal)
        return {A.getX() + (A.getWidth() - 1.0f) * v, A.getY(), 1.0f, A.getHeight()};
    return {A.getX(), A.getY() + (A.getHeight() - 1.0f) * (1.0f - v), A.getWidth(), 1.0f};
}

void SoftBar::PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int, float v) const
{
    // NaN stands for no mark. It has to be caught here, because MarkLine would turn it into 0 and
    // a line would appear at the start of the bar.
    if (std::isnan(v))
        return;
    g.setColour(a.overlaidWith(b));
    g.fillRect(MarkLine(v));
}

void SoftBar::RepaintValueArea(float a, float b)
{
    for (const float value : {a, b})
        if (!std::isnan(value))
            repaint(MarkLine(value).getSmallestIntegerContainer());
}

const DeclarativeUI::AttributesMap& SoftBar::GetSoftBarAttributesMap()
{
    // Built once, on first use, from the slider map plus this class's entries. The defaults repeat
    // the member initialisers in the header, so a change to one needs the same change in the
    // other.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = SoftBar;
        DeclarativeUI::AttributesMap map("softbar", ISlider::GetSliderAttributesMap());
        const juce::Colour unset(0x00FFFFFFu);
        map.DefReadWrite(SoftBarAttribute::kInnerWidth, &C::mInnerWidth, 1.0f)
            .DefReadWrite(SoftBarAttribute::kInnerHeight, &C::mInnerHeight, 1.0f)
            .DefReadWrite(SoftBarAttribute::kBipolar, &C::mBipolar, false)
            .DefReadWrite(SoftBarAttribute::kCenterColor, &C::mCenterColor, unset)
            .DefReadWrite(SoftBarAttribute::kInnerCenter, &C::mInnerCenter, false)
            .DefReadWrite(SoftBarAttribute::kFullPosition, &C::mFullPosition, true)
            .DefReadWrite(SoftBarAttribute::kSpanThickness, &C::mSpanThickness, 1.0f)
            .DefReadWrite(SoftBarAttribute::kBorderHoverColor, &C::mBorderHoverColor, unset)
            .DefReadWrite(SoftBarAttribute::kFeatureBarThickness, &C::mFeatureBarThickness, 0.0f)
            .DefReadWrite(SoftBarAttribute::kFeatureBarMargin, &C::mFeatureBarMargin, 0.0f)
            .DefReadWrite(SoftBarAttribute::kIsFeatureBarFirst, &C::mFeatureBarFirst, false);
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& SoftBar::GetAttributesMap() const
{
    return GetSoftBarAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
