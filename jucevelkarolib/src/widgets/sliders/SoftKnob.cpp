/*
 * Draws and hit-tests a rotary knob: a ring that shows the value along an arc, with an optional
 * disc and pointer in the middle. SetSpecificAttributes reads the look from the element and
 * settles ring and disc sizes; the Current functions then blend normal and hover sizes, and
 * painting and hit testing work from those. Ring, value, span and range bands go through DrawArc
 * in units of the current ring radius, with positions 0 to 1 turned into angles by Theta. Mouse
 * moves keep mHoverZone, which picks hover colours, the cursor and the active parameter, so it
 * must be current before painting.
 */
#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"

#include <cmath>
#include <string_view>

#include "basictools/Singleton.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace SoftKnobAttribute
{
constexpr const char* kAngle = "angle";
constexpr const char* kRadius = "radius";
constexpr const char* kRingThickness = "ring-thickness";
constexpr const char* kInnerRingThickness = "inner-ring-thickness";
constexpr const char* kShowSpanOutline = "show-span-outline";
constexpr const char* kSpanGlow = "span-glow";
constexpr const char* kSpanHoverGlow = "span-hover-glow";
constexpr const char* kBipolar = "bipolar";
constexpr const char* kCenterSize = "center-size";
constexpr const char* kCenterValueMinColor = "center-value-min-color";
constexpr const char* kCenterValueMaxColor = "center-value-max-color";
constexpr const char* kCenterValueThickness = "center-value-thickness";
constexpr const char* kCenterValueWidth = "center-value-width";
constexpr const char* kCenterValueStart = "center-value-start";
constexpr const char* kRoundedCenterValue = "rounded-center-value";
constexpr const char* kCenterShadow = "center-shadow";
constexpr const char* kCenterHoverShadow = "center-hover-shadow";
constexpr const char* kCenterOutline = "center-outline";
constexpr const char* kCenterOutlineContrast = "center-outline-contrast";
constexpr const char* kBorderHoverColor = "border-hover-color";
constexpr const char* kHoverColorOnRing = "hover-color-on-ring";
constexpr const char* kMaxAngleColor = "max-angle-color";
constexpr const char* kShadowColor = "shadow-color";
constexpr const char* kShadowHoverColor = "shadow-hover-color";
} // namespace SoftKnobAttribute
} // namespace

namespace
{
constexpr float kKnobPi = 3.14159265358979f;
// Transparent white marks a colour that was not given. The test in KnobIsUnset is exact, so
// another fully transparent colour such as 0x00000000 counts as set: it paints nothing, yet as a
// centre colour it still gives the knob a centre.
const juce::Colour kKnobUnset(0x00FFFFFFu);

bool KnobIsUnset(juce::Colour colour)
{
    return colour.getARGB() == 0x00FFFFFFu;
}

float KnobLerp(float base, float hover, float t)
{
    return (1.0f - t) * base + t * hover;
}
} // namespace

SoftKnob::~SoftKnob() = default;

// ---------------------------------------------------------------- geometry

float SoftKnob::Radius() const noexcept
{
    // Integer halves: a 101 by 80 component gives min(50, 40) = 40. The centre point used
    // elsewhere is the exact float half, so an odd size leaves half a pixel of slack.
    return static_cast<float>(std::min(getWidth() / 2, getHeight() / 2));
}

bool SoftKnob::IsEngaged() const
{
    // Dragging counts as engaged even after the pointer has left, so the knob keeps its hover look
    // until the drag ends.
    return IsHovered() || mIsDragging;
}

// Ring radius as a fraction of Radius(). With the animation on, mHoverLevel blends the two sizes,
// so 0.9 and 1.0 at level 0.5 give 0.95; without it the size jumps as soon as IsEngaged() changes.
float SoftKnob::CurrentK() const noexcept
{
    if (mHoverAnimation)
        return KnobLerp(mRadius, mHoverRadius, mHoverLevel);
    return IsEngaged() ? mHoverRadius : mRadius;
}

// Ring thickness as a fraction of the current ring radius, not of the component, so it scales
// along with CurrentK().
float SoftKnob::CurrentT() const noexcept
{
    if (mHoverAnimation)
        return KnobLerp(mRingThickness, mHoverRingThickness, mHoverLevel);
    return IsEngaged() ? mHoverRingThickness : mRingThickness;
}

// Radius of the centre disc, again as a fraction of the current ring radius. A ring of thickness T
// reaches inwards to 1 - T, so the disc stays clear of it while T plus this value is below 1.
float SoftKnob::CurrentS() const noexcept
{
    if (mHoverAnimation)
        return KnobLerp(mCenterSize, mHoverCenterSize, mHoverLevel);
    return IsEngaged() ? mHoverCenterSize : mCenterSize;
}

// Lays the disable colour on top of the given one. A fully transparent input comes back as the
// disable colour itself, which Paint relies on to grey out the ring.
juce::Colour SoftKnob::Tint(juce::Colour colour) const
{
    if (IsDisabledInTree() && GetDisableColour().getAlpha() != 0)
        return colour.overlaidWith(GetDisableColour());
    return colour;
}

// mHasCenter is a cached answer, so this must run after each change to one of these three colours.
// It switches the hover zones on and changes the width of the range band, not just the painting of
// the disc.
void SoftKnob::UpdateHasCenter() noexcept
{
    mHasCenter =
        !KnobIsUnset(mCenterColour) || !KnobIsUnset(mCenterHoverColour) || !KnobIsUnset(mCenterValueColour);
}

// Draws the band from start to start + length. f is the outer edge and h the thickness, both in
// units of the current ring radius: f = 1 and h = 0.4 cover 0.6 to 1.0. w is the stroke width and
// matters only when filled is false. clamped keeps the ends within plus or minus mAngle.
void SoftKnob::DrawArc(juce::Graphics& g, juce::Colour colour, bool filled, bool clamped, float start,
                       float length, float f, float h, float w, float glow) const
{
    if (f <= 0.0f || colour.getAlpha() == 0)
        return;
    // Negative lengths run backwards from start and are turned into an ascending range: start 0.5
    // with length -0.25 becomes 0.25 to 0.5.
    const float s = length < 0.0f ? start + length : start;
    const float L = std::fabs(length);
    const float e = s + L;
    float a0 = Theta(s);
    float a1 = Theta(e);
    if (clamped)
    {
        a0 = std::max(-mAngle, std::min(a0, mAngle));
        a1 = std::max(-mAngle, std::min(a1, mAngle));
    }
    // When wrapping is on and the sweep is a whole turn, positions 0 and 1 meet at the bottom. The
    // clamping is then undone, so a range such as 0.9 to 1.1 is one unbroken arc across the seam.
    const bool fullCircle = mValueWrap && std::fabs(static_cast<double>(mAngle) - 3.14159265358979) < 0.001;
    if (fullCircle)
    {
        a0 = Theta(s);
        a1 = Theta(e);
    }
    // Equal angles mean nothing to draw here, for instance when clamping has pushed both ends to
    // the same limit. The wrapped part below is still handled.
    if (a0 != a1)
    {
        const float R = Radius();
        const float k = CurrentK();
        const float r = R * f * k;
        const float cx = static_cast<float>(getWidth()) * 0.5f;
        const float cy = static_cast<float>(getHeight()) * 0.5f;
        juce::Path path;
        // The last argument is the hole size relative to the outer radius, hence 1 - h / f. The
        // early return for f at or below zero also protects this division.
        path.addPieSegment(cx - r, cy - r, 2.0f * r, 2.0f * r, a0, a1, 1.0f - h / f);
        const float glowWidth = GetZoom() * glow;
        VLookAndFeel* look = CSingleton<VLookAndFeel>::GetInstance();
        if (filled)
        {
            if (glow <= 0.0f)
            {
                g.setColour(colour);
                g.fillPath(path);
            }
            else
                look->FillPathWithGlow(g, path, colour, glowWidth);
        }
        else if (glow <= 0.0f)
        {
            g.setColour(colour);
            g.strokePath(path,
                         juce::PathStrokeType(w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        else
            look->StrokePathWithGlow(g, path, colour, w, glowWidth);
    }
    // With a gap in the sweep, the part beyond one end is drawn again at the other. For 0.9 to 1.1
    // the clamped arc covers 0.9 to 1.0 and the second call covers 0 to 0.1. That call is filled,
    // clamped and without glow, whatever the first one asked for.
    if (mValueWrap && !fullCircle)
    {
        if (s < 0.0f)
            DrawArc(g, colour, true, true, s + 1.0f, -s, f, h, 1.0f, 0.0f);
        else if (e > 1.0f)
            DrawArc(g, colour, true, true, 0.0f, e - 1.0f, f, h, 1.0f, 0.0f);
    }
}

// ---------------------------------------------------------------- painting

void SoftKnob::PaintBackground(juce::Graphics& g)
{
    const auto image = GetImage("bg-image");
    // The image is stretched over the whole component, without keeping its proportions.
    if (image != nullptr && image->isValid())
        g.drawImage(*image, getLocalBounds().toFloat());
}

// Paints from back to front: background, end marks, centre, ring, border, value arc, then one
// overlay for learn, hover and disabled states. The centre comes before the ring so that the ring
// covers any disc shadow that falls on it.
void SoftKnob::Paint(juce::Graphics& g)
{
    const bool enabled = !IsDisabledInTree();
    const bool engaged = IsEngaged();
    const float T = CurrentT();
    PaintBackground(g);
    if (mMaxAngleColour.getAlpha() != 0)
    {
        // Two short ticks at the ends of the sweep, lying outside the ring. With T = 0.4 they
        // reach from 1.15 to 1.75 times the ring radius, so they show only as far as the component
        // leaves room for them.
        DrawArc(g, mMaxAngleColour, true, false, 0.0f, 0.016f, 1.15f + 1.5f * T, 1.5f * T, 1.0f, 0.0f);
        DrawArc(g, mMaxAngleColour, true, false, 0.984f, 0.016f, 1.15f + 1.5f * T, 1.5f * T, 1.0f, 0.0f);
    }
    PaintCenter(g, enabled && engaged && mHoverZone != Ring, enabled);

    const int painted = GetPaintedParamId();
    float v = GetParameterController(static_cast<std::uint32_t>(painted))->GetValue();
    v = std::max(0.0f, std::min(ToView(v), 1.0f));
    if (std::isnan(v))
        v = 0.0f;
    const juce::Colour bg = GetBackgroundColour();
    const juce::Colour fg = GetForegroundColour();
    DrawArc(g, bg, true, true, 0.0f, 1.0f, 1.0f, T, 1.0f, 0.0f);
    if (HasBorder())
    {
        juce::Colour border = GetBorderColour();
        // The border takes its hover colour for the Whole and Ring zones but not over the centre,
        // and only if such a colour was given; otherwise the normal border stays.
        if (enabled && engaged && mHoverZone != Center && !KnobIsUnset(mBorderHoverColour))
            border = mBorderHoverColour;
        if (border.getAlpha() != 0)
            DrawArc(g, border, false, true, 0.0f, 1.0f, 1.0f, T, GetEffectiveBorderThickness(), 0.0f);
    }
    if (mDisplayMode != 2)
    {
        // A bipolar arc grows from the middle in either direction. A value of 0.25 passes length
        // -0.25, which DrawArc turns into 0.25 to 0.5; a value of exactly 0.5 draws nothing.
        if (mBipolar)
            DrawArc(g, fg, true, true, 0.5f, v - 0.5f, 1.0f, T, 1.0f, 0.0f);
        else
            DrawArc(g, fg, true, true, 0.0f, v, 1.0f, T, 1.0f, 0.0f);
    }
    juce::Colour overlay = GetLearnColour(painted);
    // The learn colour goes on top of the hover colour, so it stays visible under the pointer. On
    // a knob split into zones, the ring takes the hover colour only if mHoverColourOnRing allows
    // it.
    if (enabled && engaged && (mHoverZone == Whole || (mHoverZone == Ring && mHoverColourOnRing)))
        overlay = GetHoverColour().overlaidWith(overlay);
    // The background and value arcs were drawn without Tint, so this is where a disabled ring gets
    // its colour: a transparent overlay turns into the disable colour. It is skipped when both
    // arcs are transparent, as there would be no visible ring to tint.
    overlay = Tint(overlay);
    if (overlay.getAlpha() != 0 && (fg.getAlpha() != 0 || bg.getAlpha() != 0))
        DrawArc(g, overlay, true, true, 0.0f, 1.0f, 1.0f, T, 1.0f, 0.0f);
}

// The disc radius is the product of component radius, ring scale and centre size. A transparent
// disc colour skips the disc, shadow and outline, but the pointer is still drawn, so a knob can
// have a pointer without a disc.
void SoftKnob::PaintCenter(juce::Graphics& g, bool hoverCentre, bool)
{
    const juce::Colour learn = GetLearnColour(GetPaintedParamId());
    const juce::Colour x0 = hoverCentre ? mCenterHoverColour : mCenterColour;
    if (x0.getAlpha() != 0)
    {
        const juce::Colour x = Tint(x0.overlaidWith(learn));
        const float R = Radius();
        const float B = R * CurrentK() * CurrentS();
        const float cx = static_cast<float>(getWidth()) * 0.5f;
        const float cy = static_cast<float>(getHeight()) * 0.5f;
        const juce::Rectangle<float> disc(cx - B, cy - B, 2.0f * B, 2.0f * B);
        if (mCenterShadow || (hoverCentre && mCenterHoverShadow))
        {
            // One number serves as blur radius and as offset to the right and down, scaled for the
            // display: 4 pixels at scale 1, 8 at scale 2.
            const int d = juce::roundToInt(GetRenderScale() * 4.0f);
            juce::Graphics::ScopedSaveState state(g);
            // A translucent disc would let its own shadow show through. Rectangle plus ellipse
            // under the even-odd rule clips drawing to the area outside the disc, and the saved
            // state lifts that clip again before the disc is filled.
            if (!x.isOpaque())
            {
                juce::Path outside;
                outside.addRectangle(getLocalBounds().toFloat());
                outside.addEllipse(disc);
                outside.setUsingNonZeroWinding(false);
                g.reduceClipRegion(outside);
            }
            juce::Path discPath;
            discPath.addEllipse(disc);
            juce::DropShadow(hoverCentre ? mShadowHoverColour : mShadowColour, d, {d, d})
                .drawForPath(g, discPath);
        }
        g.setColour(x);
        g.fillEllipse(disc);
        if (mCenterOutline > 0.0f)
        {
            // A contrast of 0.1 gives G = 0.909. A channel of 100 becomes 90 at the dark end and
            // 114 at the light end; contrast 0 leaves both equal to the disc colour.
            const float G = 1.0f / (1.0f + mCenterOutlineContrast);
            auto channel = [G](juce::uint8 c, bool dark) {
                return static_cast<juce::uint8>(dark ? std::trunc(c * G)
                                                     : std::trunc(255.0f - (255.0f - c) * G));
            };
            const juce::Colour darkEnd(channel(x.getRed(), true), channel(x.getGreen(), true),
                                       channel(x.getBlue(), true), x.getAlpha());
            const juce::Colour lightEnd(channel(x.getRed(), false), channel(x.getGreen(), false),
                                        channel(x.getBlue(), false), x.getAlpha());
            // The gradient runs from dark at the bottom of the disc to light at the top. The
            // outline is centred on the disc edge, so half of its width lies outside the disc.
            g.setGradientFill(juce::ColourGradient(darkEnd, 0.0f, cy + B, lightEnd, 0.0f, cy - B, false));
            g.drawEllipse(disc, B * mCenterOutline);
        }
    }
    PaintCenterValue(g, learn);
}

// Draws the pointer line in the centre. Its length and thickness are fractions of 1.05 times the
// disc radius, so it scales with the disc during the hover animation.
void SoftKnob::PaintCenterValue(juce::Graphics& g, juce::Colour learn)
{
    if (KnobIsUnset(mCenterValueColour))
        return;
    float v = ToView(GetParameterController(IViewControlled::kNoParamId)->GetValue());
    // This order of arguments also turns NaN into 0, because both comparisons with NaN are false
    // and the outer max keeps its first argument.
    v = std::max(0.0f, std::min(v, 1.0f));
    const float R = Radius();
    const float l = CurrentS() * 1.05f * R * CurrentK();
    // The base colour belongs to the middle value and fades towards the min or max colour on
    // either side: 0.75 is halfway to max, 0.25 halfway to min, and 0.5 is the base colour itself.
    juce::Colour colour = v >= 0.5f
                              ? mCenterValueColour.interpolatedWith(mCenterValueMaxColour, 2.0f * v - 1.0f)
                              : mCenterValueColour.interpolatedWith(mCenterValueMinColour, 1.0f - 2.0f * v);
    colour = colour.overlaidWith(learn);
    colour = IsDisabledInTree() ? colour.overlaidWith(GetDisableColour()) : colour.overlaidWith(kKnobUnset);
    const float theta = Theta(v);
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    // mCenterValueStart is measured inwards from the rim. With start 0 and width 0.6 the line runs
    // from 1.05 to 0.42 disc radii.
    const float outer = (1.0f - mCenterValueStart) * l;
    const float inner = (1.0f - mCenterValueStart - mCenterValueWidth) * l;
    juce::Path line;
    // Angle 0 points straight up and grows clockwise, hence sine for x and minus cosine for y. The
    // same convention is used wherever a position is turned into a point.
    line.startNewSubPath(cx + outer * std::sin(theta), cy - outer * std::cos(theta));
    line.lineTo(cx + inner * std::sin(theta), cy - inner * std::cos(theta));
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(l * mCenterValueThickness, juce::PathStrokeType::mitered,
                                            mRoundedCenterValue ? juce::PathStrokeType::rounded
                                                                : juce::PathStrokeType::butt));
}

// ---------------------------------------------------------------- hover zones

void SoftKnob::mouseMove(const juce::MouseEvent& event)
{
    ISlider::mouseMove(event);
    if (!mHasCenter)
        return;
    int c = GetCurrentParamId();
    const int current = c;
    const HoverZone saved = mHoverZone;
    // HandleMouseEvent puts the current parameter back while the zone is Center. Setting Whole for
    // the call lets the answer be independent of the last zone; the old value is then restored for
    // the comparisons below.
    mHoverZone = Whole;
    HandleMouseEvent(kSliderMouseMove, event, c);
    mHoverZone = saved;
    HoverZone zone = Whole;
    // An unchanged id means that ring and centre control the same parameter, so the knob reacts as
    // a whole. HandleMouseEvent as written in this class leaves the id alone in this state, so the
    // split below needs a call that returns a different one.
    if (c == current)
    {
        mActiveParamId = static_cast<std::uint32_t>(c);
        if (mHoverZone == Whole)
            return;
    }
    else
    {
        const float R = Radius();
        const float k = CurrentK();
        const float cx = static_cast<float>(getWidth()) * 0.5f;
        const float cy = static_cast<float>(getHeight()) * 0.5f;
        const float dx = event.position.x - cx;
        const float dy = event.position.y - cy;
        const float D = std::sqrt(dx * dx + dy * dy);
        // The border between zones is halfway between the ring's inner edge and the disc edge: T =
        // 0.4 and S = 0.54 put it at 0.57 of the ring radius. There is no outer limit, and the gap
        // at the bottom, beyond mAngle plus a small margin, counts as Center.
        const bool inRing = D >= ((1.0f - CurrentT()) * R * k + R * k * CurrentS()) / 2.0f &&
                            std::fabs(std::atan2(dx, -dy)) <= mAngle + 0.1f;
        zone = inRing ? Ring : Center;
        // The ring controls the id that the call handed back, the centre the knob's current one.
        // This is stored before the early return, so it is refreshed even if the zone has not
        // changed.
        mActiveParamId = static_cast<std::uint32_t>(inRing ? c : current);
        if (zone == mHoverZone)
            return;
    }
    mHoverZone = zone;
    setMouseCursor(!IsDisabledInTree() && zone == Ring ? juce::MouseCursor::UpDownResizeCursor
                                                       : juce::MouseCursor::NormalCursor);
    repaint();
}

void SoftKnob::mouseEnter(const juce::MouseEvent& event)
{
    if (!IsDisabledInTree())
        ISlider::mouseEnter(event);
    // A repaint is requested here only if hovering changes how the disc looks. It also happens on
    // a disabled knob, for which the base handler is skipped.
    if (mHasCenter && (mCenterColour != mCenterHoverColour || mCenterShadow != mCenterHoverShadow ||
                       mShadowColour != mShadowHoverColour))
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& event)
{
    if (!IsDisabledInTree())
        ISlider::mouseExit(event);
    if (mHasCenter)
    {
        // Whole is the resting state. Without this reset, a stale Ring or Center would go on
        // steering colours, glow and mouse routing after the pointer has left.
        mHoverZone = Whole;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        repaint();
    }
}

bool SoftKnob::HandleMouseEvent(int, const juce::MouseEvent&, int& paramId)
{
    // Over the centre the event goes to the knob's current parameter, whatever id the caller
    // passed in. In the other zones paramId is left as it came.
    if (mHasCenter && mHoverZone == Center)
        paramId = GetCurrentParamId();
    return false;
}

bool SoftKnob::FeaturesHandleMouse() const
{
    // Features get the mouse everywhere except over the centre, unless mFeaturesInterceptCenter
    // lets them have that as well. A knob without a centre does not hold them back.
    return mFeaturesInterceptCenter || !mHasCenter || mHoverZone != Center;
}

bool SoftKnob::HitTestValueArea() const
{
    // Only the Ring zone counts, so a knob whose zone stays Whole answers false.
    return !IsDisabledInTree() && mHoverZone == Ring;
}

// ---------------------------------------------------------------- feature hooks

juce::Rectangle<float> SoftKnob::GetThumbBounds(int d, float v) const
{
    // The thumb sits at a fixed 0.8 of the ring radius, which is the middle of the band only when
    // the thickness is 0.4. The half size uses integer division, so d = 9 moves the box by 4 and
    // leaves it half a pixel off centre.
    v = std::max(0.0f, std::min(v, 1.0f));
    const float r = 0.8f * Radius() * CurrentK();
    const float px = static_cast<float>(getWidth()) * 0.5f + r * std::sin(Theta(v));
    const float py = static_cast<float>(getHeight()) * 0.5f - r * std::cos(Theta(v));
    const float half = static_cast<float>(d / 2);
    return {px - half, py - half, static_cast<float>(d), static_cast<float>(d)};
}

void SoftKnob::StrokeSpanOutline(juce::Graphics& g, juce::Colour colour, float a, float b, float glow) const
{
    // Follows the middle line of the ring band, with both ends kept inside the sweep.
    const float r = (1.0f - CurrentT() / 2.0f) * Radius() * CurrentK();
    const float a0 = std::max(-mAngle, std::min(Theta(a), mAngle));
    const float a1 = std::max(-mAngle, std::min(Theta(b), mAngle));
    juce::Path arc;
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, r, r,
                      0.0f, a0, a1, true);
    if (glow > 0.0f)
        CSingleton<VLookAndFeel>::GetInstance()->StrokePathWithGlow(g, arc, colour, 1.0f, GetZoom() * glow);
    else
    {
        g.setColour(colour);
        g.strokePath(arc, juce::PathStrokeType(1.0f));
    }
}

// Paints a span of signed length m starting at position p, or reaching m to both sides when
// bidirectional is set. The disabled tint is applied once to the combined colour.
void SoftKnob::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bidirectional, float p,
                              float m) const
{
    const juce::Colour K = Tint(a.overlaidWith(b));
    const float q = !IsDisabledInTree() && mHoverZone == Ring ? mSpanHoverGlow : mSpanGlow;
    const float T = CurrentT();
    // Places the narrower span band in the middle of the ring. T = 0.4 and an inner thickness of
    // 0.133 give f = 0.8665, so the band covers 0.7335 to 0.8665, centred on 0.8.
    const float u = T - mInnerRingThickness;
    const float f = 1.0f - 0.5f * u;
    const float h = mInnerRingThickness;
    if (m != 0.0f)
    {
        if (bidirectional)
        {
            // Leaves a gap of 0.0125 on either side of p without moving the far ends: m = 0.1
            // starts at p + 0.0125 with length 0.0875 and still ends at p + 0.1. The minimum
            // length of 0.01 keeps a very small span visible and stops the subtraction from
            // reversing its direction.
            const float mm = m > 0.0f ? std::max(m - 0.0125f, 0.01f) : std::min(m + 0.0125f, -0.01f);
            DrawArc(g, K, true, true, m > 0.0f ? p + 0.0125f : p - 0.0125f, mm, f, h, 1.0f, q);
            DrawArc(g, K, true, true, m > 0.0f ? p - 0.0125f : p + 0.0125f, -mm, f, h, 1.0f, q);
        }
        else
            DrawArc(g, K, true, true, p, m, f, h, 1.0f, q);
    }
    if (mShowSpanOutline)
    {
        // The outline leaves the same gap around p. Each test drops the part that would have no
        // length when p is close to an end of the sweep.
        if (p > 0.0125f)
            StrokeSpanOutline(g, K, 0.0f, p - 0.0125f, q);
        if (p < 0.9875f)
            StrokeSpanOutline(g, K, p + 0.0125f, 1.0f, q);
    }
}

void SoftKnob::PaintValueRange(juce::Graphics& g, juce::Colour a, juce::Colour b, RegionPaintFlags flags,
                               float s, float e) const
{
    // A reversed range draws nothing; DrawArc would otherwise take the negative length and paint
    // it backwards.
    if (e < s)
        return;
    const juce::Colour K = Tint(a.overlaidWith(b));
    const float T = CurrentT();
    const float k = CurrentK();
    if (flags.hovered)
    {
        const float G = 1.0f - 2.0f * T;
        // d is the outer reach of the halo in ring radii. Capping it at 1 / k keeps d * k * R
        // within the component radius, also for a ring that is smaller than the component.
        const float d = std::min(2.0f * T + 1.0f, 1.0f / k);
        const float glow = static_cast<float>(mLoadedHeight) * k * (d - G) * Radius() /
                           static_cast<float>(std::max(1, getHeight()));
        // The band has zero thickness, so what shows is the glow around its line at half alpha.
        // DrawArc multiplies the glow by GetZoom(), which is why the width above is expressed
        // relative to mLoadedHeight.
        DrawArc(g,
                K.withAlpha(static_cast<juce::uint8>(std::min(255, juce::roundToInt(K.getAlpha() * 0.5f)))),
                true, true, s, e - s, (G + d) / 2.0f, 0.0f, 1.0f, glow);
    }
    // With a centre the band has to fit the gap between ring and disc. T = 0.4 and S = 0.54 give m
    // = 0.06, so it covers 0.55 to 0.58, just outside the disc; without a centre it is half as
    // thick as the ring.
    const float m = mHasCenter ? 1.0f - T - CurrentS() : T;
    DrawArc(g, K, true, true, s, e - s, 0.98f - T, 0.5f * m, 1.0f, 0.0f);
    // The end handles start at 1.1 ring radii, so they are drawn only if the ring is smaller than
    // the component. They are not clamped, which keeps their full width at the limits of the
    // sweep.
    if (flags.editing && mRadius < 1.0f)
    {
        DrawArc(g, K, true, false, s - 0.01f, 0.02f, 1.1f + 0.75f * m, 0.75f * m, 1.0f, 0.0f);
        DrawArc(g, K, true, false, e - 0.01f, 0.02f, 1.1f + 0.75f * m, 0.75f * m, 1.0f, 0.0f);
    }
}

// A short arc of 0.015 to each side of x on the middle line of the ring. Painting and repainting
// both use it, so the invalidated area follows the drawn mark.
juce::Path SoftKnob::MarkArc(float x) const
{
    const float r = (1.0f - CurrentT() / 2.0f) * Radius() * CurrentK();
    const float a0 = std::max(-mAngle, std::min(Theta(x - 0.015f), mAngle));
    const float a1 = std::max(-mAngle, std::min(Theta(x + 0.015f), mAngle));
    juce::Path arc;
    arc.addCentredArc(static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f, r, r,
                      0.0f, a0, a1, true);
    return arc;
}

juce::Rectangle<float> SoftKnob::MarkBounds(float x) const
{
    return MarkArc(x).getBounds();
}

void SoftKnob::PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int, float x) const
{
    // NaN stands for no value to mark. RepaintValueArea skips it in the same way.
    if (std::isnan(x))
        return;
    g.setColour(Tint(a.overlaidWith(b)));
    g.strokePath(MarkArc(x), juce::PathStrokeType(Radius() * CurrentK() * CurrentT()));
}

void SoftKnob::RepaintValueArea(float a, float b)
{
    // The bounds cover only the middle line. The stroke reaches half a ring thickness beyond it,
    // so growing by the full thickness covers the mark with room to spare.
    const float grow = Radius() * CurrentK() * CurrentT();
    for (const float value : {a, b})
    {
        if (std::isnan(value))
            continue;
        repaint(MarkBounds(value).expanded(grow).getSmallestIntegerContainer());
    }
}

// Repaints one rectangle around two arcs, each given as a start and end pair. A range with NaN at
// either end yields an empty box and drops out of the union.
void SoftKnob::RepaintValueArea2(const float* r1, const float* r2)
{
    const float T = CurrentT();
    const float R = Radius();
    const float k = CurrentK();
    const float radius = (1.0f - T / 2.0f) * R * k;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const float cy = static_cast<float>(getHeight()) * 0.5f;
    auto box = [&](const float* range)
    {
        const float start = range[0];
        const float end = range[1];
        if (std::isnan(start) || std::isnan(end))
            return juce::Rectangle<float>();
        auto point = [&](float position)
        {
            const float t = Theta(position);
            return juce::Point<float>(cx + radius * std::sin(t), cy - radius * std::cos(t));
        };
        juce::Rectangle<float> r = juce::Rectangle<float>(point(start), point(end));
        // Positions where the arc points straight left and right, with 0.5 as the top. For mAngle
        // = 2.67 they are about 0.206 and 0.794. The arc bulges past the box of its end points
        // there, so each one that lies inside the range is added.
        const float left = (mAngle - kKnobPi / 2.0f) / (2.0f * mAngle);
        const float right = (mAngle + kKnobPi / 2.0f) / (2.0f * mAngle);
        for (const float extreme : {left, 0.5f, right})
            if (extreme > start && extreme < end)
                r = r.getUnion(juce::Rectangle<float>(point(extreme), point(extreme)));
        // Half the ring thickness covers the band around the middle line, plus a pixel for soft
        // edges. This also keeps a range of zero length from ending up as an empty box.
        return r.expanded(T * R * k / 2.0f + 1.0f);
    };
    const juce::Rectangle<float> a = box(r1);
    const juce::Rectangle<float> b = box(r2);
    juce::Rectangle<float> both = a.isEmpty() ? b : (b.isEmpty() ? a : a.getUnion(b));
    if (!both.isEmpty())
        repaint(both.getSmallestIntegerContainer());
}

// Draws a mark at the average and then a band from min to max that is strongest at the average and
// fades towards both ends. If the range is reversed or a value is NaN, the band is left out.
void SoftKnob::PaintMarker(juce::Graphics& g, const FeedbackStats& rec, juce::Colour a, juce::Colour b,
                           int paramId) const
{
    PaintValueMark(g, a, b, paramId, rec.average);
    if (rec.max < rec.min || std::isnan(rec.min) || std::isnan(rec.max) || std::isnan(rec.average))
        return;
    const float a0 = std::max(-mAngle, std::min(Theta(rec.min), mAngle));
    const float a1 = std::max(-mAngle, std::min(Theta(rec.max), mAngle));
    const float am = std::max(-mAngle, std::min(Theta(rec.average), mAngle));
    // minPosition and maxPosition serve as the alpha of the colour at the min and max ends, not as
    // places on the ring.
    const juce::Colour c0 = a.withAlpha(rec.minPosition);
    const juce::Colour c1 = a.withAlpha(rec.maxPosition);
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;
    const float T = CurrentT();
    const float R = Radius();
    const float k = CurrentK();
    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(height) * 0.5f;
    const float inner = std::max(0.0f, (1.0f - T) * R * k - 1.0f);
    const float outer = R * k + 1.0f;
    // The angle of each pixel depends only on the component size, so the table is kept between
    // paints and rebuilt after a resize. Angles are clockwise from the top, to be comparable with
    // those from Theta.
    if (mAngleTableWidth != width || mAngleTableHeight != height)
    {
        mAngleTable.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0f);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mAngleTable[static_cast<std::size_t>(y * width + x)] =
                    std::atan2(static_cast<float>(x) - cx, cy - static_cast<float>(y));
        mAngleTableWidth = width;
        mAngleTableHeight = height;
    }
    // The image is reused at the same size, so the old trace has to be cleared: the loop below
    // writes only pixels near the ring.
    if (!mTraceImage.isValid() || mTraceImage.getWidth() != width || mTraceImage.getHeight() != height)
        mTraceImage = juce::Image(juce::Image::ARGB, width, height, true);
    else
        mTraceImage.clear(mTraceImage.getBounds());
    juce::Image& image = mTraceImage;
    {
        // The enclosing block ends the BitmapData before the image is used as a fill, so the pixel
        // writes are complete by then.
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        const int firstRow = std::max(0, static_cast<int>(cy - outer));
        const int lastRow = std::min(height - 1, static_cast<int>(cy + outer) + 1);
        for (int y = firstRow; y <= lastRow; ++y)
        {
            const float dy = static_cast<float>(y) - cy;
            for (int x = 0; x < width; ++x)
            {
                const float dx = static_cast<float>(x) - cx;
                const float d2 = dx * dx + dy * dy;
                // The coloured zone is one pixel wider than the band on each side, so the soft
                // edges of the stroke do not pick up transparent pixels.
                if (d2 < inner * inner || d2 > outer * outer)
                    continue;
                const float phi = mAngleTable[static_cast<std::size_t>(y * width + x)];
                juce::Colour colour;
                // Beyond the ends the colour is held, which fills the edges of the stroke. In
                // between it blends in two steps: with a0 = -1, am = 0 and a1 = 1, an angle of
                // -0.5 is halfway from c0 to a, and 0.25 is a quarter of the way from a to c1.
                if (phi <= a0)
                    colour = c0;
                else if (phi >= a1)
                    colour = c1;
                else if (phi < am)
                    colour = c0.interpolatedWith(a, am != a0 ? (phi - a0) / (am - a0) : 1.0f);
                else
                    colour = a.interpolatedWith(c1, a1 != am ? (phi - am) / (a1 - am) : 1.0f);
                pixels.setPixelColour(x, y, colour);
            }
        }
    }
    // The image starts at the component's origin, so its pixels line up with the screen area they
    // were computed for. The stroke acts as a mask that gives the band its exact shape.
    g.setTiledImageFill(image, 0, 0, 1.0f);
    juce::Path arc;
    const float r = (1.0f - T / 2.0f) * R * k;
    arc.addCentredArc(cx, cy, r, r, 0.0f, a0, a1, true);
    g.strokePath(arc, juce::PathStrokeType(T * R * k));
}

// ---------------------------------------------------------------- attributes

void SoftKnob::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    using namespace DeclarativeUI;
    // The slots may be called after the knob has been deleted. Each one tests this pointer before
    // it touches a member through the captured this.
    juce::Component::SafePointer<juce::Component> self(this);
    RegisterColourSlot("SetBorderHoverColor", mBorderHoverColour);
    RegisterSlot<void(const std::string&)>("SetCenterValueColor", e_void_string,
                                           [this, self](const std::string& t)
                                           {
                                               if (self == nullptr)
                                                   return;
                                               // All three colours become the same, so a colour set
                                               // through this slot does not change with the value.
                                               // It can also add or remove the centre, hence the
                                               // call to UpdateHasCenter.
                                               mCenterValueColour = mCenterValueMinColour =
                                                   mCenterValueMaxColour =
                                                       juce::Colour(ParseHexColourOrUnset(t));
                                               UpdateHasCenter();
                                               repaint();
                                           });
    RegisterSlot<void(int)>("ShowSpanOutline", e_void_int,
                            [this, self](int value)
                            {
                                if (self == nullptr)
                                    return;
                                mShowSpanOutline = value != 0;
                                repaint();
                            });

    const SliderXmlReader read(node, shared);
    mAngle = read.Float(SoftKnobAttribute::kAngle, mAngle);
    mRadius = read.Float(SoftKnobAttribute::kRadius, mRadius);
    // Hover values fall back to the normal value just read, so each normal attribute has to be
    // read before its hover partner.
    mHoverRadius = read.Float("hover-radius", mRadius);
    mRingThickness = read.Float(SoftKnobAttribute::kRingThickness, mRingThickness);
    mHoverRingThickness = read.Float("hover-ring-thickness", mRingThickness);
    mInnerRingThickness = read.Float(SoftKnobAttribute::kInnerRingThickness, mInnerRingThickness);
    mBipolar = read.Bool(SoftKnobAttribute::kBipolar, false);
    mShowSpanOutline = read.Bool(SoftKnobAttribute::kShowSpanOutline, false);
    mSpanGlow = read.Float(SoftKnobAttribute::kSpanGlow, 0.0f);
    mSpanHoverGlow = read.Float(SoftKnobAttribute::kSpanHoverGlow, mSpanGlow);
    mCenterColour = read.Colour("center-color", mCenterColour);
    mCenterHoverColour = read.Colour("center-hover-color", mCenterHoverColour);
    // Without a hover colour the disc keeps its normal colour; otherwise it would vanish under the
    // pointer.
    if (KnobIsUnset(mCenterHoverColour))
        mCenterHoverColour = mCenterColour;
    mCenterValueColour = read.Colour("center-value-color", mCenterValueColour);
    // If the end colours are missing they equal the base colour, and the pointer keeps one colour
    // over the whole range.
    mCenterValueMinColour = read.Colour(SoftKnobAttribute::kCenterValueMinColor, mCenterValueColour);
    mCenterValueMaxColour = read.Colour(SoftKnobAttribute::kCenterValueMaxColor, mCenterValueColour);
    mCenterValueThickness = read.Float(SoftKnobAttribute::kCenterValueThickness, mCenterValueThickness);
    mCenterValueWidth = read.Float(SoftKnobAttribute::kCenterValueWidth, mCenterValueWidth);
    mCenterValueStart = read.Float(SoftKnobAttribute::kCenterValueStart, mCenterValueStart);
    mRoundedCenterValue = read.Bool(SoftKnobAttribute::kRoundedCenterValue, mRoundedCenterValue);
    // The members have defaults of their own, so the value alone does not tell whether the
    // attribute was written. A hover ring counts as given when the normal one is, because it
    // inherits that value.
    const bool ringGiven = read.Has(SoftKnobAttribute::kRingThickness);
    const bool hoverRingGiven = read.Has("hover-ring-thickness") || ringGiven;
    mCenterSize = read.Float(SoftKnobAttribute::kCenterSize, 0.0f);
    mHoverCenterSize = read.Float("hover-center-size", mCenterSize);

    UpdateHasCenter();
    if (!ringGiven)
        mRingThickness = 0.0f;
    if (!hoverRingGiven)
        mHoverRingThickness = 0.0f;
    // Ring and centre are made to fill 0.94 of the radius together, leaving a gap of 0.06. A
    // center-size of 0.5 alone gives a ring of 0.44, a ring of 0.3 alone gives a centre of 0.64,
    // and neither gives 0.4 and 0.54. If both are given they are kept. Zero means not given, even
    // when it is written out.
    if (mCenterSize != 0.0f && mRingThickness == 0.0f)
        mRingThickness = 0.94f - mCenterSize;
    else if (mCenterSize == 0.0f)
    {
        if (mRingThickness == 0.0f)
            mRingThickness = 0.4f;
        mCenterSize = 0.94f - mRingThickness;
    }
    // The same rule for the hover sizes. mHoverCenterSize was read before the centre size was
    // derived, so it is still 0 when no centre size was written and is worked out here from the
    // hover ring.
    if (mHoverCenterSize == 0.0f)
    {
        if (mHoverRingThickness == 0.0f)
            mHoverRingThickness = 0.4f;
        mHoverCenterSize = 0.94f - mHoverRingThickness;
    }
    else if (mHoverRingThickness == 0.0f)
        mHoverRingThickness = 0.94f - mHoverCenterSize;

    mCenterOutline = read.Float(SoftKnobAttribute::kCenterOutline, mCenterOutline);
    mCenterOutlineContrast = read.Float(SoftKnobAttribute::kCenterOutlineContrast, mCenterOutlineContrast);
    mCenterShadow = read.Bool(SoftKnobAttribute::kCenterShadow, false);
    mCenterHoverShadow = read.Bool(SoftKnobAttribute::kCenterHoverShadow, mCenterShadow);
    mShadowColour = read.Colour(SoftKnobAttribute::kShadowColor, mShadowColour);
    mShadowHoverColour = read.Colour(SoftKnobAttribute::kShadowHoverColor, mShadowColour);
    mBorderHoverColour = read.Colour(SoftKnobAttribute::kBorderHoverColor, mBorderHoverColour);
    mHoverColourOnRing = read.Bool(SoftKnobAttribute::kHoverColorOnRing, mHoverColourOnRing);
    mMaxAngleColour = read.Colour(SoftKnobAttribute::kMaxAngleColor, mMaxAngleColour);
    mFeaturesInterceptCenter = read.Bool("features-intercept-center", false);
}

// The table is built once, on first use, on top of the slider's own table, and is shared by all
// knobs.
const DeclarativeUI::AttributesMap& SoftKnob::GetSoftKnobAttributesMap()
{
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = SoftKnob;
        DeclarativeUI::AttributesMap map("softknob", ISlider::GetSliderAttributesMap());
        const juce::Colour unset(0x00FFFFFFu);
        // A centre colour: writing one decides again whether the knob has a centre.
        const auto defCentreColour = [&map, unset](std::string_view name, juce::Colour C::*colour)
        {
            map.DefAccessors(
                name, [colour](const C& c) { return c.*colour; },
                [colour](C& c, juce::Colour value)
                {
                    c.*colour = value;
                    c.UpdateHasCenter();
                },
                unset);
        };
        // These entries point straight at the fields. Writing one later does not run the steps of
        // SetSpecificAttributes, so a new center-size, for example, leaves the ring thickness and
        // the hover sizes as they were.
        map.DefReadWrite(SoftKnobAttribute::kAngle, &C::mAngle, 2.6703539f)
            .DefReadWrite(SoftKnobAttribute::kRadius, &C::mRadius, 1.0f)
            .DefReadWrite(SoftKnobAttribute::kRingThickness, &C::mRingThickness, 0.4f)
            .DefReadWrite(SoftKnobAttribute::kInnerRingThickness, &C::mInnerRingThickness, 0.133f)
            .DefReadWrite(SoftKnobAttribute::kShowSpanOutline, &C::mShowSpanOutline, false)
            .DefReadWrite(SoftKnobAttribute::kSpanGlow, &C::mSpanGlow, 0.0f)
            .DefReadWrite(SoftKnobAttribute::kSpanHoverGlow, &C::mSpanHoverGlow, 0.0f)
            .DefReadWrite(SoftKnobAttribute::kBipolar, &C::mBipolar, false)
            .DefReadWrite(SoftKnobAttribute::kCenterSize, &C::mCenterSize, 0.0f);
        defCentreColour("center-color", &C::mCenterColour);
        defCentreColour("center-hover-color", &C::mCenterHoverColour);
        defCentreColour("center-value-color", &C::mCenterValueColour);
        map.DefReadWrite(SoftKnobAttribute::kCenterValueMinColor, &C::mCenterValueMinColour, unset)
            .DefReadWrite(SoftKnobAttribute::kCenterValueMaxColor, &C::mCenterValueMaxColour, unset)
            .DefReadWrite(SoftKnobAttribute::kCenterValueThickness, &C::mCenterValueThickness, 0.2f)
            .DefReadWrite(SoftKnobAttribute::kCenterValueWidth, &C::mCenterValueWidth, 0.6f)
            .DefReadWrite(SoftKnobAttribute::kCenterValueStart, &C::mCenterValueStart, 0.0f)
            .DefReadWrite(SoftKnobAttribute::kRoundedCenterValue, &C::mRoundedCenterValue, false)
            .DefReadWrite(SoftKnobAttribute::kCenterShadow, &C::mCenterShadow, false)
            .DefReadWrite(SoftKnobAttribute::kCenterHoverShadow, &C::mCenterHoverShadow, false)
            .DefReadWrite(SoftKnobAttribute::kCenterOutline, &C::mCenterOutline, 0.0f)
            .DefReadWrite(SoftKnobAttribute::kCenterOutlineContrast, &C::mCenterOutlineContrast, 0.1f)
            .DefReadWrite(SoftKnobAttribute::kBorderHoverColor, &C::mBorderHoverColour, unset)
            .DefReadWrite(SoftKnobAttribute::kHoverColorOnRing, &C::mHoverColourOnRing, true)
            .DefReadWrite(SoftKnobAttribute::kMaxAngleColor, &C::mMaxAngleColour, unset)
            .DefReadWrite(SoftKnobAttribute::kShadowColor, &C::mShadowColour, juce::Colour(0x90000000u))
            .DefReadWrite(SoftKnobAttribute::kShadowHoverColor, &C::mShadowHoverColour,
                          juce::Colour(0x90000000u));
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& SoftKnob::GetAttributesMap() const
{
    return GetSoftKnobAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
