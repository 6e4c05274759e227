/*
 * Keeps a rectangle with fill, border and text as fractions of its host's size, so that it scales
 * with the host, and paints it. SetSize stores the host size and must come before SetRelBounds,
 * which throws without it; lengths set earlier are held as pixels and become fractions once the
 * size is known. The length getters and setters speak pixels and convert on the way in and out.
 * Paint draws the fill, then the outline with its inner shadow, then the text. The attribute table
 * at the end exposes the same members and accessors by name.
 */
#include "jucevelkarolib/src/graphics/VDrawable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeNames.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DrawableNames = DrawableAttributeNames;

using DeclarativeUI::AttributesMap;
using DeclarativeUI::AttributeValue;

namespace
{
// Controls of a corner curve lie this fraction of the radius from the corner
// point along each edge, as in juce::Path::addRoundedRectangle.
constexpr float kCornerControl = 0.45f;

// Gradient stops must lie between 0 and 1. A band wider than the area would break that: a shadow
// of 30 pixels in a height of 20 gives 1.5, which becomes 1 here.
float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Butt ends stop exactly at the end point, so that edges stroked piece by piece meet their
// neighbours without overlapping them.
juce::PathStrokeType MiteredStroke(float width)
{
    return juce::PathStrokeType(width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}

// A rounded corner from (x0, y0) to (x1, y1) whose corner point is (cx, cy).
void CornerCurve(juce::Path& path, float cx, float cy, float x1, float y1, float x0, float y0)
{
    // The end point comes before the start point in the parameter list. The start is used just for
    // the first control, so the path's current point must already be (x0, y0). With the corner at
    // (0, 0), start (0, 10) and end (10, 0), the controls are (0, 4.5) and (4.5, 0).
    const float c1x = cx + (x0 - cx) * kCornerControl;
    const float c1y = cy + (y0 - cy) * kCornerControl;
    const float c2x = cx + (x1 - cx) * kCornerControl;
    const float c2y = cy + (y1 - cy) * kCornerControl;
    path.cubicTo(c1x, c1y, c2x, c2y, x1, y1);
}

void StrokeWithGradient(juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                        const juce::Colour& from, juce::Point<float> fromAt, const juce::Colour& to,
                        juce::Point<float> toAt)
{
    // This replaces the fill of the graphics context and does not restore it, so a caller has to
    // set its own colour again before the next plain stroke.
    g.setGradientFill(juce::ColourGradient(from, fromAt, to, toAt, false));
    g.strokePath(path, stroke);
}

// The channels are truncated, not rounded: 200 at two thirds gives 133. The factor must keep each
// product below 256, as a larger value does not fit the byte; the callers here pass 0.8 at most.
// The colour's own alpha is ignored in favour of the given one.
juce::Colour ScaledChannels(const juce::Colour& colour, float factor, juce::uint8 alpha)
{
    return juce::Colour(static_cast<juce::uint8>(colour.getRed() * factor),
                        static_cast<juce::uint8>(colour.getGreen() * factor),
                        static_cast<juce::uint8>(colour.getBlue() * factor), alpha);
}

// The corners must follow each other around the edge; taken crosswise they would fill two
// triangles that meet in a point.
void FillQuad(juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
              juce::Point<float> d)
{
    juce::Path quad;
    quad.startNewSubPath(a);
    quad.lineTo(b);
    quad.lineTo(c);
    quad.lineTo(d);
    quad.closeSubPath();
    g.fillPath(quad);
}
} // namespace

// The default text colour comes from the colour singleton at construction. A later SetSkin
// replaces it only when a text colour style has been named.
VDrawable::VDrawable(const std::string& title)
    : IDrawable(title), mTextColour(CSingleton<VColour>::GetInstance()->GetColour(ColourKeys::kScDefaultText))
{
}

VDrawable::~VDrawable() = default;

// ---------------------------------------------------------------- geometry

float VDrawable::PixelWidth() const noexcept
{
    // Host width times relative width: 0.5 of a 200 pixel host is 100. The result is zero until
    // both sizes are known.
    return mRelBounds.getWidth() * static_cast<float>(mBounds.getWidth());
}

float VDrawable::PixelHeight() const noexcept
{
    return mRelBounds.getHeight() * static_cast<float>(mBounds.getHeight());
}

// Font heights are converted to points here because the relative font size is kept in points and
// given back through withPointHeight. Mixing the two units would change the size of the text at
// each round trip.
float VDrawable::PointsOf(const juce::Font& font)
{
    const juce::Typeface::Ptr typeface = font.getTypefacePtr();
    // Without a typeface there is no factor to ask for, so the height itself stands in for the
    // point size.
    return font.getHeight() * (typeface != nullptr ? typeface->getHeightToPointsFactor() : 1.0f);
}

// Stores the host size and settles values that could not be made relative earlier. Fractions that
// already exist are left as they are, which is what makes the drawable grow and shrink with its
// host.
void VDrawable::SetSize(int width, int height)
{
    const int oldWidth = mBounds.getWidth();
    const int oldHeight = mBounds.getHeight();
    mBounds = juce::Rectangle<int>(0, 0, width, height);
    const float rw = mRelBounds.getWidth();
    const float rh = mRelBounds.getHeight();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);

    // A negative relative size means that none has been worked out yet. A 14 point font in a
    // drawable half as high as a 100 pixel host gives 14 / 50 = 0.28. A size already known is
    // kept, so the text scales with the height.
    if (width > 0 && height > 0 && mRelFontSize < 0.0f && rh > 0.0f)
        mRelFontSize = PointsOf(mFont) / (h * rh);

    // Lengths given before the size was known are pixels: turn them into
    // fractions once, so that later sizes scale them.
    if (width > 0 && oldWidth == 0)
    {
        if (rw > 0.0f)
        {
            // Corner size and dash length are fractions of the drawable's own width: 10 pixels
            // with a relative width of 0.5 on a 200 pixel host become 10 / 100 = 0.1. The dash
            // test also leaves the negative value that means a solid line untouched.
            if (mCornerSize > 0.0f)
                mCornerSize /= rw * w;
            if (mBorderDashLength > 0.0f)
                mBorderDashLength /= rw * w;
            // Without mBorderResize the thickness stays in pixels for good, so it must not be
            // divided here.
            if (mBorderThickness > 0.0f && mBorderResize)
                mBorderThickness /= w * rw;
        }
        // Text offsets and sizes are measured against the host alone, which is why these divisions
        // stand outside the test of the relative width. The pixels are cut to whole ones first:
        // 10.7 on a 200 pixel host becomes 10 / 200 = 0.05.
        if (mTextX > 0.0f)
            mTextX = std::trunc(mTextX) / w;
        if (mTextW > 0.0f)
            mTextW = std::trunc(mTextW) / w;
    }
    if (height > 0 && oldHeight == 0)
    {
        if (mTextY > 0.0f)
            mTextY = std::trunc(mTextY) / h;
        if (mTextH > 0.0f)
            mTextH = std::trunc(mTextH) / h;
    }
}

// Places the drawable inside the host, in host pixels. The corner size and dash length keep their
// pixel length across the change, so their fractions are worked out again for the new width.
void VDrawable::SetRelBounds(int x, int y, int width, int height)
{
    const int hostWidth = mBounds.getWidth();
    const int hostHeight = mBounds.getHeight();
    // Both host sizes are divisors below, so a missing one is refused before any member changes.
    if (hostWidth == 0 || hostHeight == 0)
        ThrowCException("Parent Bounds should be defined before parsing the line", {"SetRelBounds"});

    const float oldRw = mRelBounds.getWidth();
    const float W = static_cast<float>(hostWidth);
    const float H = static_cast<float>(hostHeight);
    // An equal size yields exactly 1, so a drawable that fills its host does so without any
    // rounding error.
    const float rw = width == hostWidth ? 1.0f : static_cast<float>(width) / W;
    const float rh = height == hostHeight ? 1.0f : static_cast<float>(height) / H;
    mRelBounds = juce::Rectangle<float>(static_cast<float>(x) / W, static_cast<float>(y) / H, rw, rh);

    // A zero-sized rectangle has no scale to measure lengths against: keep
    // the stored values rather than turn them into infinities.
    if (height > 0)
        mRelFontSize = PointsOf(mFont) / static_cast<float>(height);
    if (rw > 0.0f && oldRw > 0.0f)
    {
        // Old and new fraction describe the same pixels: 0.1 of a relative width of 0.5 on a 200
        // pixel host is 10 pixels, and at a relative width of 0.25 the fraction becomes 0.2, again
        // 10 pixels. A negative dash length stays negative and so remains solid.
        mCornerSize = mCornerSize * oldRw / rw;
        mBorderDashLength = mBorderDashLength * oldRw / rw;
    }
    else if (width > 0 && oldRw <= 0.0f)
    {
        // With no earlier width the stored values were still plain pixels, the way
        // CornerRadiusPixels reads them, so they are divided by the new pixel width instead of
        // being rescaled.
        mCornerSize /= static_cast<float>(width);
        mBorderDashLength /= static_cast<float>(width);
    }
}

juce::Rectangle<int> VDrawable::GetBounds() const
{
    // Position and size are each cut towards zero on their own, so the right and bottom edges may
    // fall a pixel short of the exact ones that painting uses.
    const float W = static_cast<float>(mBounds.getWidth());
    const float H = static_cast<float>(mBounds.getHeight());
    return juce::Rectangle<int>(
        static_cast<int>(mRelBounds.getX() * W), static_cast<int>(mRelBounds.getY() * H),
        static_cast<int>(mRelBounds.getWidth() * W), static_cast<int>(mRelBounds.getHeight() * H));
}

juce::Rectangle<int> VDrawable::GetTextBounds() const
{
    const float W = static_cast<float>(mBounds.getWidth());
    const float H = static_cast<float>(mBounds.getHeight());
    const float rx = mRelBounds.getX();
    const float ry = mRelBounds.getY();
    const float rw = mRelBounds.getWidth();
    const float rh = mRelBounds.getHeight();
    // A text width of zero means the rest of the drawable to the right of the text offset: with a
    // relative width of 0.5, an offset of 0.1 and a 200 pixel host that is 0.4 * 200 = 80 pixels.
    // The height follows the same rule downwards.
    const float width = mTextW > 0.0f ? rw * mTextW * W : (rw - mTextX) * W;
    const float height = mTextH > 0.0f ? rh * mTextH * H : (rh - mTextY) * H;
    return juce::Rectangle<int>(static_cast<int>((rx + mTextX) * W), static_cast<int>((ry + mTextY) * H),
                                static_cast<int>(width), static_cast<int>(height));
}

// Gives the thickness in pixels whether or not mBorder is set. A scaled border never gets thinner
// than 0.1 pixel, so it does not vanish on a small host, while a thickness of exactly zero stays
// zero.
float VDrawable::GetEffectiveBorderThickness() const
{
    if (mBorderResize && mBorderThickness != 0.0f)
        return std::max(mBorderThickness * static_cast<float>(mBounds.getWidth()) * mRelBounds.getWidth(),
                        0.1f);
    return mBorderThickness;
}

// Unlike the effective thickness this one reports the border as it shows, so it is zero while the
// border is switched off.
float VDrawable::GetBorderThickness() const
{
    return mBorder ? GetEffectiveBorderThickness() : 0.0f;
}

// The shadow radius is a multiple of the border thickness, not a length: a 2 pixel border with a
// radius of 3 gives a shadow of 6 pixels.
float VDrawable::GetInnerShadowSize() const
{
    return mBorder ? GetEffectiveBorderThickness() * mInnerShadowRadius : 0.0f;
}

// While either width is unknown the member still holds pixels and is returned as it stands.
// SetCornerSize makes the same choice in the other direction, and the two conditions have to stay
// alike.
float VDrawable::CornerRadiusPixels() const noexcept
{
    const float W = static_cast<float>(mBounds.getWidth());
    const float rw = mRelBounds.getWidth();
    return (W > 0.0f && rw > 0.0f) ? rw * W * mCornerSize : mCornerSize;
}

float VDrawable::GetCornerSize() const
{
    return CornerRadiusPixels();
}

// Before the size is known the value is stored in pixels; SetSize or SetRelBounds turns it into a
// fraction later.
void VDrawable::SetCornerSize(float pixels)
{
    const float W = static_cast<float>(mBounds.getWidth());
    const float rw = mRelBounds.getWidth();
    mCornerSize = (W > 0.0f && rw > 0.0f) ? pixels / (rw * W) : pixels;
}

float VDrawable::GetBorderDashLength() const
{
    // Any stored negative value reads back as -1, since rescaling in SetRelBounds may have changed
    // its size but not its meaning.
    if (mBorderDashLength < 0.0f)
        return -1.0f;
    const float W = static_cast<float>(mBounds.getWidth());
    const float rw = mRelBounds.getWidth();
    return (W > 0.0f && rw > 0.0f) ? rw * W * mBorderDashLength : mBorderDashLength;
}

void VDrawable::SetBorderDashLength(float pixels)
{
    if (!(pixels >= 0.0f)) // negative or not a number: solid
    {
        // One fixed negative marks a solid line. The test above is written as a negation because a
        // comparison with NaN is false, which sends NaN here too.
        mBorderDashLength = -1.0f;
        return;
    }
    const float W = static_cast<float>(mBounds.getWidth());
    const float rw = mRelBounds.getWidth();
    mBorderDashLength = (W > 0.0f && rw > 0.0f) ? pixels / (rw * W) : pixels;
}

void VDrawable::SetBorderThickness(float pixels)
{
    const float W = static_cast<float>(mBounds.getWidth());
    const float rw = mRelBounds.getWidth();
    // The fraction is stored only while mBorderResize is on, because GetEffectiveBorderThickness
    // multiplies by the width under that same flag.
    mBorderThickness = (mBorderResize && W != 0.0f && rw > 0.0f) ? pixels / (W * rw) : pixels;
}

// The text box is measured against the host size alone; before that size is
// known the values are pixels.
int VDrawable::GetTextX() const
{
    // Without a host width the stored number is already in pixels. The other text getters and
    // setters below use the same switch, each against its own side of the host.
    const int W = mBounds.getWidth();
    return static_cast<int>(W > 0 ? mTextX * static_cast<float>(W) : mTextX);
}

void VDrawable::SetTextX(int pixels)
{
    const int W = mBounds.getWidth();
    mTextX = W > 0 ? static_cast<float>(pixels) / static_cast<float>(W) : static_cast<float>(pixels);
}

int VDrawable::GetTextY() const
{
    const int H = mBounds.getHeight();
    return static_cast<int>(H > 0 ? mTextY * static_cast<float>(H) : mTextY);
}

void VDrawable::SetTextY(int pixels)
{
    const int H = mBounds.getHeight();
    mTextY = H > 0 ? static_cast<float>(pixels) / static_cast<float>(H) : static_cast<float>(pixels);
}

int VDrawable::GetTextWidth() const
{
    const int W = mBounds.getWidth();
    return static_cast<int>(W > 0 ? mTextW * static_cast<float>(W) : mTextW);
}

void VDrawable::SetTextWidth(int pixels)
{
    const int W = mBounds.getWidth();
    mTextW = W > 0 ? static_cast<float>(pixels) / static_cast<float>(W) : static_cast<float>(pixels);
}

int VDrawable::GetTextHeight() const
{
    const int H = mBounds.getHeight();
    return static_cast<int>(H > 0 ? mTextH * static_cast<float>(H) : mTextH);
}

void VDrawable::SetTextHeight(int pixels)
{
    const int H = mBounds.getHeight();
    mTextH = H > 0 ? static_cast<float>(pixels) / static_cast<float>(H) : static_cast<float>(pixels);
}

void VDrawable::SetTextRotation(float radians, ERotationStyle style)
{
    mTextRotation = radians;
    mTextRotationStyle = style;
}

// Multiline and fitted text exclude each other: switching one on switches the other off, while
// switching one off leaves the other alone.
void VDrawable::SetTextMultiline(bool on)
{
    mTextMultiline = on;
    if (on)
        mTextFitted = false;
}

void VDrawable::SetTextFitted(bool fitted, int maxLines)
{
    mTextFitted = fitted;
    // A negative line count means no change, which lets the attribute table switch fitting on or
    // off without losing the limit.
    if (maxLines >= 0)
        mFittedMaxLines = maxLines;
    if (fitted)
        mTextMultiline = false;
}

// ---------------------------------------------------------------- text and font

void VDrawable::SetSkin(const std::string& skin)
{
    // A text colour set directly survives a change of skin as long as no style is named; with a
    // style, the skin's colour overwrites it.
    if (!mTextColourStyle.empty())
        SetTextColour(CSingleton<VColour>::GetInstance()->GetSkinColour(skin, mTextColourStyle));
}

void VDrawable::SetText(std::string_view text)
{
    mText.assign(text.data(), text.size());
}

void VDrawable::SetTextColour(const juce::Colour& colour)
{
    mTextColour = colour;
}

const std::string& VDrawable::GetText() const
{
    return mText;
}

juce::String VDrawable::GetDisplayText() const
{
    // The stored UTF-8 text is never altered, so GetText returns what was set even while the
    // display is in upper case.
    const juce::String text = juce::String::fromUTF8(mText.data(), static_cast<int>(mText.size()));
    return mTextCase == 1 ? ToUpperCase(text) : text;
}

// The font's size is taken as the one wanted at the present height, and the relative size is
// derived from it. When the height is not known yet, the relative size stays as it was, and
// SetSize fills it in if it is still negative.
void VDrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    const float H = static_cast<float>(mBounds.getHeight());
    const float rh = mRelBounds.getHeight();
    if (H > 0.0f && rh > 0.0f)
        mRelFontSize = PointsOf(mFont) / (H * rh);
}

juce::Font VDrawable::GetScaledFont() const
{
    // mFont keeps the size it was given; the current size is worked out on each call. A relative
    // size of 0.28 in a drawable 100 pixels high gives 28 points, and at 50 pixels it gives 14. A
    // negative relative size, or mResizeFont switched off, falls back to the stored font.
    if (mResizeFont && mRelFontSize >= 0.0f)
        return mFont.withPointHeight(mRelFontSize * static_cast<float>(mBounds.getHeight()) *
                                     mRelBounds.getHeight());
    return mFont;
}

float VDrawable::GetFontSize() const
{
    return PointsOf(GetScaledFont());
}

void VDrawable::SetFontSize(float points)
{
    // Starts from the scaled font and goes through SetFont, so that the relative size is
    // recomputed with it. Changing mFont alone would have no effect on a resizing font.
    SetFont(GetScaledFont().withPointHeight(points));
}

juce::StringArray VDrawable::TypefaceStylesOf(const juce::Font& font)
{
    // The default-font placeholders name no family: ask the typeface that
    // stands behind them.
    juce::String family = font.getTypefaceName();
    if (family.startsWithChar('<'))
        if (const auto typeface = font.getTypefacePtr())
            family = typeface->getName();
    return juce::Font::findAllTypefaceStyles(family);
}

void VDrawable::ThrowBoldUnavailable(const std::string& title, const juce::Font& font,
                                     const juce::StringArray& styles, const char* location)
{
    // The message lists the styles that the family does have, so that the caller can see what to
    // ask for instead.
    ThrowCException("Component: " + title + ", bold type not available for the following font : " +
                        font.getTypefaceName().toStdString() + juce::Font::getDefaultStyle().toStdString() +
                        " Available: [" + styles.joinIntoString(", ").toStdString() + "]",
                    {location});
}

void VDrawable::SetBold(bool on)
{
    // The style setters take the scaled font because SetFont treats the size it receives as the
    // current one. Passing mFont would throw the text back to the size it had when the font was
    // last set.
    juce::Font font = GetScaledFont();
    const juce::StringArray styles = TypefaceStylesOf(font);
    // The whole style name has to match, ignoring case: a family that offers only SemiBold does
    // not count as having bold.
    if (styles.contains("bold", true))
    {
        const juce::String style = font.getTypefaceStyle();
        // setStyleFlags replaces the full set of flags, so italic and underline are collected from
        // the present font first; otherwise switching bold would drop them.
        int flags = on ? juce::Font::bold : juce::Font::plain;
        if (style.contains("Italic") || style.contains("Oblique"))
            flags |= juce::Font::italic;
        if (font.isUnderlined())
            flags |= juce::Font::underlined;
        font.setStyleFlags(flags);
        SetFont(font);
        return;
    }
    // Asking for bold without a bold style is an error, but asking for plain is not: the font is
    // then stored again at its current size with its style unchanged.
    if (on)
        ThrowBoldUnavailable(mTitle, font, styles, "SetBold");
    SetFont(font);
}

void VDrawable::SetItalic(bool on)
{
    juce::Font font = GetScaledFont();
    font.setItalic(on);
    SetFont(font);
}

void VDrawable::SetUnderline(bool on)
{
    juce::Font font = GetScaledFont();
    font.setUnderline(on);
    SetFont(font);
}

// ---------------------------------------------------------------- painting

void VDrawable::Paint(juce::Graphics& g)
{
    // The fill goes first, as it would cover the outline and the text. The unset colour selects
    // the background colour.
    FillShape(g, false, false, UnsetColour(), false);
    if (mBorder)
    {
        // An empty area tells DrawOutline to work out the drawable's own rectangle.
        juce::Rectangle<float> area;
        DrawOutline(g, mBorderColour, area, GetEffectiveBorderThickness());
    }
    DrawText(g, false);
}

// Builds a gradient that begins at the end point of the description and runs towards its start
// point. The points are fractions of the drawable's pixel size, and size says how much of the way
// the change of colour takes.
void VDrawable::BuildGradient(const juce::Colour& base, const Gradient& gradient, bool hover,
                              juce::ColourGradient& out) const
{
    const float pw = PixelWidth();
    const float ph = PixelHeight();
    const bool noColour = IsUnset(gradient.colour);
    // With no gradient colour given, the base supplies both ends, a tenth brighter and a tenth
    // darker. Otherwise the gradient colour leads and the base follows.
    const juce::Colour a = noColour ? base.withMultipliedBrightness(1.1f) : gradient.colour;
    const juce::Colour b = noColour ? base.withMultipliedBrightness(0.9f) : base;
    juce::Point<float> s(gradient.endX * pw, gradient.endY * ph);
    juce::Point<float> e(gradient.startX * pw, gradient.startY * ph);
    if (hover && gradient.invertOnHover)
        std::swap(s, e);
    if (gradient.mirror)
    {
        // The axis is doubled so that the original end point lies in its middle: e * 2 - s is s
        // reflected in e. Both ends get colour a, and b fills the part between the stops. Size 1
        // puts both stops at 0.5, so b is met only in the middle; size 0.5 puts them at 0.25 and
        // 0.75.
        out = juce::ColourGradient(a, s, a, e * 2.0f - s, gradient.radial);
        out.addColour(Clamp01(gradient.size * 0.5f), b);
        out.addColour(Clamp01(1.0f - gradient.size * 0.5f), b);
    }
    else
    {
        // The far end is pulled in by size: at 0.5 the second colour is reached half way and
        // continues from there.
        out = juce::ColourGradient(a, s, b, s + (e - s) * gradient.size, gradient.radial);
    }
}

void VDrawable::FillShape(juce::Graphics& g, bool down, bool hover, const juce::Colour& colour,
                          bool useGradient)
{
    const juce::Colour fill = IsUnset(colour) ? mBackgroundColour : colour;
    // A fully transparent fill ends the method here, so the gradient outline at its end is not
    // drawn either.
    if (fill.getAlpha() == 0)
        return;
    juce::Graphics::ScopedSaveState state(g);
    const float cs = CornerRadiusPixels();
    if (useGradient)
    {
        juce::ColourGradient gradient;
        BuildGradient(fill, mBackgroundGradient, hover, gradient);
        g.setGradientFill(gradient);
    }
    else
    {
        g.setColour(fill);
    }

    // Snap outward to physical pixels; the offset insets every side by
    // physical pixels.
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const float o = mBorderOffset;
    const float W = static_cast<float>(mBounds.getWidth());
    const float H = static_cast<float>(mBounds.getHeight());
    const float px = mRelBounds.getX() * W * s;
    const float py = mRelBounds.getY() * H * s;
    const float left = std::trunc(px) + o;
    const float top = std::trunc(py) + o;
    // The fraction cut off the left edge is added back before rounding up, or the right edge could
    // fall short. At scale 1 without offset, x = 10.4 and width 20.3 give left 10 and width
    // ceil(20.7) = 21, so the fill ends at 31 and covers the exact edge at 30.7.
    const float width = std::ceil(mRelBounds.getWidth() * W * s - 2.0f * o + (px - std::trunc(px)));
    const float height = std::ceil(mRelBounds.getHeight() * H * s - 2.0f * o + (py - std::trunc(py)));
    const juce::Rectangle<float> area(left / s, top / s, width / s, height / s);

    if (mRoundedCorners == kNoSide)
    {
        g.fillRect(area);
    }
    else if (mBorderBottom)
    {
        float radius = cs;
        // A visible border runs half its thickness inside the area, so its outer edge has a larger
        // radius than the corner size. With radius 10 and thickness 2 that edge curves at about
        // 11; the fill curves at 12 and so stays hidden below the border instead of showing
        // outside it.
        if (mBorder && mBorderColour.getAlpha() != 0)
            radius += GetEffectiveBorderThickness();
        juce::Path path;
        path.addRoundedRectangle(
            area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius,
            (mRoundedCorners & kTopLeftMask) != 0, (mRoundedCorners & kTopRightMask) != 0,
            (mRoundedCorners & kBottomLeftMask) != 0, (mRoundedCorners & kBottomRightMask) != 0);
        g.fillPath(path);
    }
    else
    {
        // Square bottom, both top corners rounded whatever the corner set.
        const float x = area.getX();
        const float y = area.getY();
        const float w = area.getWidth();
        const float h = area.getHeight();
        // The radius is held to half of each side so that the two corners cannot run into each
        // other. The two directions are limited separately, which makes the corner elliptical in a
        // flat drawable.
        const float rx = std::min(w / 2.0f, cs);
        const float ry = std::min(h / 2.0f, cs);
        juce::Path path;
        path.startNewSubPath(x, y + h);
        path.lineTo(x, y + ry);
        CornerCurve(path, x, y, x + rx, y, x, y + ry);
        path.lineTo(x + w - rx, y);
        CornerCurve(path, x + w, y, x + w, y + ry, x + w - rx, y);
        path.lineTo(x + w, y + h);
        path.closeSubPath();
        g.fillPath(path);
    }

    const bool outlineSet = !IsUnset(mGradientOutlineColour);
    if (outlineSet || mGradientVerticalOutline)
    {
        // The chosen outline colour counts only for the bevelled style. The vertical style, or an
        // unset colour, derives the light tone from the background, 1.3 times as bright; the dark
        // tone is 0.4 times the light one in either case.
        const juce::Colour light = (outlineSet && !mGradientVerticalOutline)
                                       ? mGradientOutlineColour
                                       : mBackgroundColour.withMultipliedBrightness(1.3f);
        const juce::Colour dark = light.withMultipliedBrightness(0.4f);
        DrawGradientOutline(g, light, dark, down || mGradientDown, 0.0f, 0.0f, area.getWidth(),
                            area.getHeight(), cs);
    }
}

// Draws a raised or pressed edge from a light and a dark colour. It has two styles: one shaded
// from top to bottom, chosen by mGradientVerticalOutline, and one lit from the top right. Pressing
// swaps the two colours, which turns the relief around.
void VDrawable::DrawGradientOutline(juce::Graphics& g, const juce::Colour& light, const juce::Colour& dark,
                                    bool down, float x, float y, float width, float height, float cornerSize)
{
    const juce::Colour topColour = down ? dark : light;
    const juce::Colour bottomColour = down ? light : dark;
    // The vertical style uses a line of one unit whatever the border thickness; the other style
    // follows the border and has zero thickness without one.
    const float t = mGradientVerticalOutline ? 1.0f : (mBorder ? GetEffectiveBorderThickness() : 0.0f);
    const juce::PathStrokeType stroke = MiteredStroke(t);

    // A stroke lies half on each side of its path, so the path is moved in by t / 2 and the corner
    // radius shrinks by the same amount. The outer edge then falls on the given rectangle.
    const float x1 = x + t / 2.0f;
    const float y1 = y + t / 2.0f;
    const float w1 = width - t;
    const float h1 = height - t;
    const float cs1 = cornerSize - t / 2.0f;
    const float R = x1 + w1;
    const float B = y1 + h1;
    const float r = std::min(std::min(w1 / 2.0f, cs1), std::min(h1 / 2.0f, cs1));
    const float k = kCornerControl * r;

    if (mGradientVerticalOutline)
    {
        // The sides take the dark colour in both states, since the swap for pressing concerns just
        // top and bottom. The alpha of 0xCC makes them 80 percent opaque.
        const juce::Colour side = dark.withAlpha(static_cast<juce::uint8>(0xCC));
        juce::Path topEdge;
        topEdge.startNewSubPath(x1 + r, y1);
        topEdge.lineTo(R - r, y1);
        g.setColour(topColour);
        g.strokePath(topEdge, stroke);
        juce::Path bottomEdge;
        bottomEdge.startNewSubPath(x1 + r, B);
        bottomEdge.lineTo(R - r, B);
        g.setColour(bottomColour);
        g.strokePath(bottomEdge, stroke);

        // Each corner is a path of its own, because its gradient has to begin in the colour of one
        // neighbouring edge and finish in that of the other. The end points of the gradient are
        // the end points of the curve, so no step shows at the joints.
        juce::Path topRight;
        topRight.startNewSubPath(R - r, y1);
        CornerCurve(topRight, R, y1, R, y1 + r, R - r, y1);
        StrokeWithGradient(g, topRight, stroke, topColour, {R - r, y1}, side, {R, y1 + r});
        juce::Path topLeft;
        topLeft.startNewSubPath(x1 + r, y1);
        CornerCurve(topLeft, x1, y1, x1, y1 + r, x1 + r, y1);
        StrokeWithGradient(g, topLeft, stroke, topColour, {x1 + r, y1}, side, {x1, y1 + r});

        juce::Path sides;
        sides.startNewSubPath(R, y1 + r);
        sides.lineTo(R, B - r);
        sides.startNewSubPath(x1, y1 + r);
        sides.lineTo(x1, B - r);
        // The corner strokes left a gradient as the current fill, so the plain side colour has to
        // be set before the straight sides are drawn.
        g.setColour(side);
        g.strokePath(sides, stroke);

        juce::Path bottomRight;
        bottomRight.startNewSubPath(R, B - r);
        CornerCurve(bottomRight, R, B, R - r, B, R, B - r);
        StrokeWithGradient(g, bottomRight, stroke, side, {R, B - r}, bottomColour, {R - r, B});
        juce::Path bottomLeft;
        bottomLeft.startNewSubPath(x1, B - r);
        CornerCurve(bottomLeft, x1, B, x1 + r, B, x1, B - r);
        StrokeWithGradient(g, bottomLeft, stroke, side, {x1, B - r}, bottomColour, {x1 + r, B});
        return;
    }

    // Light from the top right.
    juce::Path a;
    // The outline is split where the colour changes. Path a holds the top edge, the top right
    // corner and the right edge in one colour, and c the bottom edge, the bottom left corner and
    // the left edge in the other. The corners b and d lie between them and blend the two.
    a.startNewSubPath(x1 + r, y1);
    a.lineTo(R - r, y1);
    CornerCurve(a, R, y1, R, y1 + r, R - r, y1);
    a.lineTo(R, B - r);
    juce::Path b;
    b.startNewSubPath(R, B - r);
    CornerCurve(b, R, B, R - r, B, R, B - r);
    juce::Path c;
    c.startNewSubPath(R - r, B);
    c.lineTo(x1 + r, B);
    CornerCurve(c, x1, B, x1, B - r, x1 + r, B);
    c.lineTo(x1, y1 + r);
    juce::Path d;
    d.startNewSubPath(x1, y1 + r);
    CornerCurve(d, x1, y1, x1 + r, y1, x1, y1 + r);

    if (down)
    {
        // When pressed, a sliver about one pixel wide along the top and right edges casts a soft
        // shadow down and to the left, into the shape. It is drawn before the edges so that they
        // cover its source.
        juce::Path shadow;
        shadow.startNewSubPath(x1 + r + 1.0f, y1);
        shadow.lineTo(R - r, y1);
        CornerCurve(shadow, R, y1, R, y1 + r, R - r, y1);
        shadow.lineTo(R, B - r - 1.0f);
        shadow.lineTo(R - 1.0f, B - r + 2.0f);
        shadow.lineTo(R - 1.0f, y1 + r + 1.0f);
        shadow.cubicTo(R - k - 1.0f, y1 + 1.0f, R - 1.0f, y1 + k + 1.0f, R - r - 1.0f, y1 + 1.0f);
        shadow.lineTo(x1 + r - 2.0f, y1 + 1.0f);
        shadow.closeSubPath();
        juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x7F)), 2, {-1, 1})
            .drawForPath(g, shadow);
    }

    g.setColour(topColour);
    g.strokePath(a, stroke);
    StrokeWithGradient(g, b, stroke, topColour, {R, B - r}, bottomColour, {R - r, B});
    g.setColour(bottomColour);
    g.strokePath(c, stroke);
    StrokeWithGradient(g, d, stroke, bottomColour, {x1, y1 + r}, topColour, {x1 + r, y1});
}

// Draws the inner shadow and the border line around the area. It does not test mBorder for the
// line itself, so Paint and DrawDefaultOutline do that before calling.
void VDrawable::DrawOutline(juce::Graphics& g, const juce::Colour& colour, juce::Rectangle<float>& area,
                            float thickness)
{
    if ((mBorderSides & kAllSides) == kNoSide)
        return;
    const float W = static_cast<float>(mBounds.getWidth());
    const float H = static_cast<float>(mBounds.getHeight());
    // The area is also an output: a caller that passes an empty one gets the drawable's rectangle
    // back in it.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        area = juce::Rectangle<float>(mRelBounds.getX() * W, mRelBounds.getY() * H, mRelBounds.getWidth() * W,
                                      mRelBounds.getHeight() * H);

    juce::Graphics::ScopedSaveState state(g);
    const float t = thickness;
    const float cs = CornerRadiusPixels();
    // Moving the path in by half the thickness keeps the whole line inside the area.
    const float x = area.getX() + t / 2.0f;
    const float y = area.getY() + t / 2.0f;
    // A border thicker than the area would give a negative size; the path collapses to zero width
    // or height instead.
    const float w = std::max(area.getWidth() - t, 0.0f);
    const float h = std::max(area.getHeight() - t, 0.0f);

    const bool tlCorner = (mRoundedCorners & kTopLeftMask) != 0;
    const bool trCorner = (mRoundedCorners & kTopRightMask) != 0;
    const bool blCorner = (mRoundedCorners & kBottomLeftMask) != 0;
    const bool brCorner = (mRoundedCorners & kBottomRightMask) != 0;

    juce::Path path;
    if ((mBorderSides & kAllSides) == kAllSides)
    {
        if (mRoundedCorners != kNoSide)
            path.addRoundedRectangle(x, y, w, h, cs, cs, tlCorner, trCorner, blCorner, brCorner);
        else
            path.addRectangle(x, y, w, h);
    }
    else
    {
        const bool top = (mBorderSides & kTop) != 0;
        const bool right = (mBorderSides & kRight) != 0;
        const bool bottom = (mBorderSides & kBottom) != 0;
        const bool left = (mBorderSides & kLeft) != 0;
        const float rx = std::min(w / 2.0f, cs);
        const float ry = std::min(h / 2.0f, cs);
        // A corner is curved only when both its sides are drawn.
        const bool tl = top && left && tlCorner;
        // A rounded corner whose second side is missing stays straight, so the remaining side runs
        // to the full length of the area. With top and right drawn, for instance, only the top
        // right corner can be curved.
        const bool tr = top && right && trCorner;
        const bool br = bottom && right && brCorner;
        const bool bl = bottom && left && blCorner;
        bool previous = false;
        // Adds one side and reports whether it was drawn. A side that follows a drawn one
        // continues the same sub-path and is joined to it, while one that follows a gap starts a
        // new sub-path, so no line is drawn across the missing side. The calls below must
        // therefore go clockwise, each starting where the one before ended.
        auto side = [&](bool drawn, juce::Point<float> from, juce::Point<float> to)
        {
            if (!drawn)
            {
                previous = false;
                return false;
            }
            if (!previous)
                path.startNewSubPath(from);
            else
                path.lineTo(from);
            path.lineTo(to);
            previous = true;
            return true;
        };
        // With top and right drawn, width 100, height 50 and radius 10, the top runs from (0, 0)
        // to (90, 0), the curve leads to (100, 10) and the right side continues to (100, 50),
        // relative to x and y.
        if (side(top, {x + (tl ? rx : 0.0f), y}, {x + w - (tr ? rx : 0.0f), y}) && tr)
            CornerCurve(path, x + w, y, x + w, y + ry, x + w - rx, y);
        if (side(right, {x + w, y + (tr ? ry : 0.0f)}, {x + w, y + h - (br ? ry : 0.0f)}) && br)
            CornerCurve(path, x + w, y + h, x + w - rx, y + h, x + w, y + h - ry);
        if (side(bottom, {x + w - (br ? rx : 0.0f), y + h}, {x + (bl ? rx : 0.0f), y + h}) && bl)
            CornerCurve(path, x, y + h, x, y + h - ry, x + rx, y + h);
        if (side(left, {x, y + h - (bl ? ry : 0.0f)}, {x, y + (tl ? ry : 0.0f)}) && tl)
            CornerCurve(path, x, y, x + rx, y, x, y + ry);
    }

    if (mBorder)
    {
        // The shadow is painted before the line, so the line covers its outermost part.
        const float s = GetEffectiveBorderThickness() * mInnerShadowRadius;
        if (s > 0.0f)
        {
            switch (mInnerShadowType)
            {
            case kShadowDark:
                // The ring shadow follows the outline path including its rounded corners, whereas
                // the linear shadow further down works on the straight rectangle.
                DrawInnerShadowRings(g, path, juce::Colours::black.withAlpha(static_cast<juce::uint8>(0x4C)),
                                     s, t);
                break;
            case kShadowBackground:
                DrawInnerShadowRings(g, path, ScaledChannels(mBackgroundColour, 0.8f, 0x4C), s, t);
                break;
            case kShadowLinear:
            {
                const juce::Colour darkBand = ScaledChannels(mBackgroundColour, 2.0f / 3.0f, 0x66);
                // The same colour with zero alpha, rather than plain transparent black, keeps the
                // hue constant while the band fades out.
                const juce::Colour clear = darkBand.withAlpha(static_cast<juce::uint8>(0));
                const float ax = area.getX();
                const float ay = area.getY();
                const float right = ax + area.getWidth();
                const float bottom = ay + area.getHeight();
                // Both ends are dark and the part between the two stops is clear. A shadow of 5
                // pixels in a height of 50 puts the stops at 0.1 and 0.9, so each band fades over
                // its own 5 pixels.
                juce::ColourGradient vertical(darkBand, ax, ay, darkBand, ax, bottom, false);
                vertical.addColour(Clamp01(s / area.getHeight()), clear);
                vertical.addColour(Clamp01(1.0f - s / area.getHeight()), clear);
                g.setGradientFill(vertical);
                // The bands are trapezoids with slanted ends, so that they meet along the diagonal
                // of each corner. Plain rectangles would overlap there and darken the corners
                // twice.
                FillQuad(g, {ax, ay}, {right, ay}, {right - s, ay + s}, {ax + s, ay + s});
                FillQuad(g, {ax, bottom}, {right, bottom}, {right - s, bottom - s}, {ax + s, bottom - s});
                juce::ColourGradient horizontal(darkBand, ax, ay, darkBand, right, ay, false);
                horizontal.addColour(Clamp01(s / area.getWidth()), clear);
                horizontal.addColour(Clamp01(1.0f - s / area.getWidth()), clear);
                g.setGradientFill(horizontal);
                FillQuad(g, {ax, ay}, {ax, bottom}, {ax + s, bottom - s}, {ax + s, ay + s});
                FillQuad(g, {right, ay}, {right, bottom}, {right - s, bottom - s}, {right - s, ay + s});
                break;
            }
            default:
                break;
            }
        }
    }

    if (mBorderUsesGradient)
    {
        juce::ColourGradient gradient;
        BuildGradient(colour, mBorderGradient, false, gradient);
        g.setGradientFill(gradient);
    }
    else
    {
        g.setColour(colour);
    }

    const juce::PathStrokeType stroke = MiteredStroke(t);
    if (mBorderDashLength >= 0.0f)
    {
        const float rw = mRelBounds.getWidth();
        // The dash length is turned back into pixels as in GetBorderDashLength. A negative stored
        // value has already been sorted out above and leads to the plain stroke at the end.
        const float dash = (W > 0.0f && rw > 0.0f) ? mBorderDashLength * W * rw : mBorderDashLength;
        // A zero dash leaves nothing to draw (and the toolkit's dasher would
        // never advance along the path).
        if (!(dash > 0.0f))
            return;
        // Dash and gap have the same length: a value of 6 draws 6 pixels and leaves out 6.
        const float lengths[2] = {dash, dash};
        juce::Path dashed;
        stroke.createDashedStroke(dashed, path, lengths, 2, juce::AffineTransform(), 1.0f);
        // The dasher already made the outline of each dash at width t;
        // stroking it again would lengthen every dash and shorten every gap
        // by t.
        g.fillPath(dashed);
        return;
    }
    g.strokePath(path, stroke);
}

void VDrawable::DrawDefaultOutline(juce::Graphics& g)
{
    // Gives the outline that Paint draws, with no fill and no text, and nothing at all while the
    // border is off.
    if (!mBorder)
        return;
    juce::Rectangle<float> area;
    DrawOutline(g, mBorderColour, area, GetEffectiveBorderThickness());
}

// Imitates a blurred shadow with strokes of the same path laid over each other, from the widest
// and faintest to the narrowest. The strokes are wanted on the inside only, which the clip region
// ensures.
void VDrawable::DrawInnerShadowRings(juce::Graphics& g, const juce::Path& path, const juce::Colour& colour,
                                     float size, float thickness)
{
    juce::Graphics::ScopedSaveState state(g);
    // Half of each stroke would fall outside the path; the clip removes it. The saved state takes
    // the clip away again on return, so the border line drawn next is not cut.
    g.reduceClipRegion(path);
    const int n = static_cast<int>(size);
    if (n < 0 || !(size > 0.0f))
        return;
    // Scales the ring number so that the widest ring lies near 2 on the bell curve exp(-x * x),
    // where about 2 percent of the strength is left.
    const float k = 2.0f / size;
    float previous = 0.0f;
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    for (int i = n; i >= 0; --i)
    {
        const float e = std::exp(-std::pow(k * static_cast<float>(i), 2.0f));
        // The wider rings already cover this place, so only the missing part is added: covering
        // previous with share gives exactly e. For size 4, ring 3 reaches 0.105 and ring 2 needs
        // 0.368, so its share is 0.263 / 0.895 = 0.29. With an alpha of 76 that becomes 22.
        const float share = (e - previous) / (1.0f - previous);
        const int alpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * share)));
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(std::max(alpha, 0))));
        // The width is centred on the path, so half of it shows inside the clip. With size 4 and
        // thickness 2 the widest ring is 6 wide and reaches 3 pixels inwards. The last ring, at i
        // = 0, has just the border's thickness.
        g.strokePath(path, juce::PathStrokeType(static_cast<float>(i) + thickness, joint,
                                                juce::PathStrokeType::rounded));
        previous = e;
    }
}

// ---------------------------------------------------------------- attribute table

const AttributesMap& VDrawable::GetAttributesMap() const
{
    // The table belongs to the class and not to the object, so it can also be fetched through the
    // static function without a drawable.
    return GetDrawableAttributesMap();
}

const AttributesMap& VDrawable::GetDrawableAttributesMap()
{
    // Built on the first call and shared by later ones; the language guarantees that the
    // initialisation runs once even when several threads arrive together.
    static const AttributesMap table = []
    {
        AttributesMap map("drawable");
        const auto sidesParser = [](const std::string& text, const std::string& owner)
        { return GetSidesFromAttribute(text, owner); };
        const auto justificationParser = [](const std::string& text, const std::string& owner)
        { return GetJustificationFromAttribute(text, owner); };
        // Each entry ties a name to a member or to a getter and setter, with a default and in
        // places a parser for the text form. Values stored as fractions, such as corner size, dash
        // length and text box, must go through accessors: binding the member directly would expose
        // the fraction in place of pixels. Setters that keep other members in step, such as those
        // for multiline and fitted text, need the same care.
        map.DefNonCopyable("title", &VDrawable::mTitle, std::string())
            .DefReadWrite(DrawableNames::kBgColor, &VDrawable::mBackgroundColour, UnsetColour())
            .DefReadWrite(DrawableNames::kGradDown, &VDrawable::mGradientDown, false)
            .DefReadWrite(DrawableNames::kGradOutlineColor, &VDrawable::mGradientOutlineColour, UnsetColour())
            .DefReadWrite(DrawableNames::kGradVerticalOutline, &VDrawable::mGradientVerticalOutline, false)
            .DefReadWrite(DrawableNames::kBorder, &VDrawable::mBorder, false)
            .DefReadWrite(DrawableNames::kBorderColor, &VDrawable::mBorderColour, UnsetColour())
            .DefAccessors(DrawableNames::kBorderThickness, &VDrawable::GetEffectiveBorderThickness,
                          &VDrawable::SetBorderThickness, 0.0)
            .DefAccessors(DrawableNames::kBorderDashLength, &VDrawable::GetBorderDashLength,
                          &VDrawable::SetBorderDashLength, -1.0)
            // Only the four side bits mean something: a wider value is refused
            // rather than stored as a mask no drawing code expects.
            .DefAccessors(
                DrawableNames::kRoundedCorners, &VDrawable::GetRoundedCorners,
                [](VDrawable& drawable, unsigned sides)
                {
                    if (sides > kAllSides)
                        throw std::out_of_range("Attribute value '" + std::to_string(sides) +
                                                "' is not a set of sides (0 to 15).");
                    drawable.SetRoundedCorners(sides);
                },
                0u, sidesParser)
            .DefAccessors(DrawableNames::kRoundedCornersSize, &VDrawable::GetCornerSize,
                          &VDrawable::SetCornerSize, 0.0)
            .DefAccessors(DrawableNames::kBorderBottom, &VDrawable::GetBorderBottom,
                          &VDrawable::SetBorderBottom, false)
            .DefAccessors(DrawableNames::kBorderOffset, &VDrawable::GetBorderOffset,
                          &VDrawable::SetBorderOffset, 0.0)
            .DefReadWrite(DrawableNames::kInnerShadowRadius, &VDrawable::mInnerShadowRadius, 0.0)
            .DefReadWrite(DrawableNames::kInnerShadow, &VDrawable::mInnerShadowType, 0u)
            .DefAccessors(
                DrawableNames::kText,
                [](const VDrawable& drawable) -> const std::string& { return drawable.GetText(); },
                [](VDrawable& drawable, std::string_view text) { drawable.SetText(text); }, std::string())
            .DefAccessors(DrawableNames::kTextX, &VDrawable::GetTextX, &VDrawable::SetTextX, 0)
            .DefAccessors(DrawableNames::kTextY, &VDrawable::GetTextY, &VDrawable::SetTextY, 0)
            .DefAccessors(DrawableNames::kTextW, &VDrawable::GetTextWidth, &VDrawable::SetTextWidth, 0)
            .DefAccessors(DrawableNames::kTextH, &VDrawable::GetTextHeight, &VDrawable::SetTextHeight, 0)
            .DefReadWrite(DrawableNames::kTextColor, &VDrawable::mTextColour, juce::Colour(0xFF000000u))
            .DefReadWrite(DrawableNames::kTextColorStyle, &VDrawable::mTextColourStyle, std::string())
            .DefAccessors(
                DrawableNames::kTextJustify,
                [](const VDrawable& drawable) { return drawable.mJustification.getFlags(); },
                [](VDrawable& drawable, int flags) { drawable.mJustification = juce::Justification(flags); },
                36, justificationParser)
            .DefReadWrite(DrawableNames::kTextDisplay, &VDrawable::mTextDisplay, true)
            .DefReadWrite(DrawableNames::kTextRotate, &VDrawable::mTextRotation, 0.0)
            .DefReadWrite(DrawableNames::kTextRotateStyle, &VDrawable::mTextRotationStyle, 0u)
            .DefAccessors(DrawableNames::kTextMultiline, &VDrawable::IsTextMultiline,
                          &VDrawable::SetTextMultiline, false)
            .DefAccessors(
                DrawableNames::kTextFitted, &VDrawable::IsTextFitted,
                [](VDrawable& drawable, bool fitted) { drawable.SetTextFitted(fitted, -1); }, false)
            .DefReadWrite(DrawableNames::kFittedMaxLines, &VDrawable::mFittedMaxLines, 1000)
            .DefReadWrite(DrawableNames::kFittedHorizontalSqueeze, &VDrawable::mFittedHorizontalSqueeze, 0.0)
            .DefReadWrite(DrawableNames::kTextGlow, &VDrawable::mTextGlow, false)
            .DefAccessors(DrawableNames::kFontsize, &VDrawable::GetFontSize, &VDrawable::SetFontSize, 14.0)
            .DefAccessors(
                DrawableNames::kFont,
                [](const VDrawable& drawable)
                {
                    return CSingleton<VFont>::GetInstance()->GetRequestedName(
                        drawable.mFont.getTypefaceName().toStdString());
                },
                [](VDrawable& drawable, const std::string& name)
                {
                    const juce::Font font = CSingleton<VFont>::GetInstance()->GetFont(name);
                    // The current size is read before SetFont replaces the font, so changing the
                    // family of an 18 point text leaves it at 18 points.
                    const float points = drawable.GetFontSize();
                    drawable.SetFont(font.withPointHeight(points));
                },
                juce::Font::getDefaultSansSerifFontName().toStdString())
            .DefAccessors(
                DrawableNames::kBold,
                [](const VDrawable& drawable)
                { return drawable.GetScaledFont().getTypefaceStyle().contains("Bold"); },
                &VDrawable::SetBold, false)
            .DefAccessors(
                DrawableNames::kItalic,
                [](const VDrawable& drawable)
                {
                    // Fonts call a slanted style by either word, so both count, just as in
                    // SetBold.
                    const juce::String style = drawable.GetScaledFont().getTypefaceStyle();
                    return style.contains("Italic") || style.contains("Oblique");
                },
                &VDrawable::SetItalic, false)
            .DefAccessors(
                DrawableNames::kUnderline,
                [](const VDrawable& drawable) { return drawable.GetScaledFont().isUnderlined(); },
                &VDrawable::SetUnderline, false)
            .DefReadWrite(DrawableNames::kResizeFont, &VDrawable::mResizeFont, true)
            .DefAccessors(DrawableNames::kUppercase, &VDrawable::IsUpperCase, &VDrawable::SetUpperCase,
                          false);
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
