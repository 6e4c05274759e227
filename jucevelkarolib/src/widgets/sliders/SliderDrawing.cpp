// How the plain slider draws each style and decides what a click hits.

#include <algorithm>
#include <cmath>

#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A colour paints only if it is neither the component's unset marker nor all-zero ARGB. Callers
// use this to skip a whole fill, so a slider without a configured colour leaves what lies below it
// visible.
bool SliderColourSet(const juce::Colour& colour)
{
    return !DeclarativeUI::SmartComponent::IsUnset(colour) && colour.getARGB() != 0u;
}

} // namespace

// Picks black or white as the opposite of the foreground's brightness, pulls each channel part of
// the way towards it, and returns the result at a fixed alpha of 140, about 55 percent. The
// foreground's own alpha plays no part.
juce::Colour Slider::GhostColour(juce::Colour foreground)
{
    const double r = foreground.getRed();
    const double g = foreground.getGreen();
    const double b = foreground.getBlue();
    // The three weights add up to 1, so the result runs from 0 for black to 1 for white and can be
    // compared with 0.5 directly.
    const double brightness = std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b) / 255.0;
    const int k = brightness >= 0.5 ? 0 : 255;
    // Keeps 208/256 of the distance from k, so the hue survives. With k = 0, 200 becomes 162; with
    // k = 255, 0 becomes 47. The result stays between f and k, so the narrowing cast cannot wrap.
    const auto towards = [k](int f) { return static_cast<juce::uint8>(k + (((f - k) * 208) >> 8)); };
    return juce::Colour(towards(foreground.getRed()), towards(foreground.getGreen()),
                        towards(foreground.getBlue()), static_cast<juce::uint8>(140));
}

// The frame number matters only for a real strip. The handle may be null or hold an invalid image,
// so callers test both before drawing or reading pixels.
VelkaroImageManager::ImageHandle Slider::FrameImage(const std::string& imageName, int frame) const
{
    // A one-frame strip is loaded as a plain image.
    return mImageCount > 1 ? GetImageFromStrip(imageName, frame) : GetImage(imageName);
}

// Maps a value from 0 to 1 to the cursor's rectangle in component pixels. The cursor fills the
// component across the track and keeps the image's aspect ratio along it, so its travel is the
// track length minus the cursor length.
juce::Rectangle<int> Slider::GetFaderCursorBounds(const juce::Image& image, float value) const
{
    const int width = getWidth();
    const int height = getHeight();
    if (mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar)
    {
        // A 40 by 20 image in a component 20 wide gives a cursor 10 high. The width test avoids a
        // division by zero.
        const int ch = image.getWidth() > 0 ? static_cast<int>(static_cast<float>(image.getHeight()) *
                                                               static_cast<float>(width) /
                                                               static_cast<float>(image.getWidth()))
                                            : 0;
        // Pixel rows grow downwards, so value 1 is at the top. With height 110 and a cursor of 10
        // the travel is 100, and value 0.25 gives row 75.
        const float y0 = (1.0f - value) * static_cast<float>(height - ch);
        int x = 0;
        int cw = width;
        // Shift and cropping are pixel counts at the initial height and scale with the current
        // one. Without a recorded initial height the current one serves, giving a scale of 1, and
        // the lower limit of 1 keeps the divisor above zero.
        const float initial = static_cast<float>(mInitialHeight > 0 ? mInitialHeight : std::max(1, height));
        if (mShiftPx != 0)
        {
            // The sign of the shift gives the direction: positive moves the cursor right as the
            // value rises, negative moves it left. A shift of 10 at twice the initial height gives
            // l = 20, so value 0.5 puts x at 10. Taking l off the width keeps the cursor inside
            // the component at both ends.
            const int l = std::abs(
                static_cast<int>(static_cast<float>(height) * static_cast<float>(mShiftPx) / initial));
            x = mShiftPx > 0 ? static_cast<int>(static_cast<float>(l) * value)
                             : static_cast<int>(static_cast<float>(l) * (1.0f - value));
            cw -= l;
        }
        int y = static_cast<int>(y0);
        // Stretches the travel linearly past both ends, for images with empty margins or similar.
        // At scale 1 with a travel of 100, a minimum of 4 and a maximum of 6, the top row 0
        // becomes -4 and the bottom row 100 becomes 106. A zero travel must be excluded because it
        // is the divisor.
        if ((mCroppingMin != 0 || mCroppingMax != 0) && height - ch != 0)
        {
            const float k = static_cast<float>(height) / initial;
            y = static_cast<int>(
                static_cast<float>(static_cast<int>(y0)) *
                    (static_cast<float>(mCroppingMin + mCroppingMax) * k / static_cast<float>(height - ch) +
                     1.0f) -
                k * static_cast<float>(mCroppingMin));
        }
        return {x, y, cw, ch};
    }
    // Styles other than the two vertical fader ones end here: the image is scaled to the full
    // height, and the value runs from the left edge to the right.
    const int cw = image.getHeight() > 0
                       ? static_cast<int>(static_cast<float>(image.getWidth()) * static_cast<float>(height) /
                                          static_cast<float>(image.getHeight()))
                       : 0;
    return {static_cast<int>(static_cast<float>(width - cw) * value), 0, cw, height};
}

// Draws the frame already selected in mFrameIndex, then its tints. The displayed value is needed
// only by the bar that replaces a missing frame.
void Slider::PaintImageStrip(juce::Graphics& g, const std::string& imageName)
{
    const float v = GetDisplayedValue();
    const bool hovered = isEnabled() && isMouseOver(true) && GetHoverColour().getAlpha() != 0;
    const auto frame = mImageCount >= 1 ? FrameImage(imageName, mFrameIndex) : nullptr;
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    if (frame != nullptr && frame->isValid())
    {
        g.drawImage(*frame, bounds);
        // The final true makes drawImage use the frame's alpha as a mask for the current brush, so
        // the tint follows the drawn shape instead of filling the rectangle. The binding count is
        // tested first because binding 0 need not exist.
        if (GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g))
            g.drawImage(*frame, bounds, juce::RectanglePlacement::stretchToFit, true);
        // A negative ghost value means there is none to show, which is also the initial state.
        if (mShowGhost && mGhostValue >= 0.0f)
            if (const auto ghost = FrameImage(imageName, mGhostFrameIndex);
                ghost != nullptr && ghost->isValid())
            {
                // Only the alpha of this colour is used, so the opacity is 127/255, about one
                // half, whatever the background colour is.
                g.setOpacity(GetBackgroundColour().withAlpha(static_cast<juce::uint8>(0x7F)).getFloatAlpha());
                g.drawImage(*ghost, bounds);
                // The opacity stays in the graphics context, so it is put back before anything
                // else is drawn.
                g.setOpacity(1.0f);
            }
        if (hovered)
        {
            g.setColour(GetHoverColour());
            g.drawImage(*frame, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
        if (SliderColourSet(GetForegroundColour()))
        {
            g.setColour(GetForegroundColour());
            g.drawImage(*frame, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
        // The disabled tint comes last so that it covers the hover and foreground tints.
        if (IsDisabledInTree() && GetDisableColour().getAlpha() != 0)
        {
            g.setColour(GetDisableColour());
            g.drawImage(*frame, bounds, juce::RectanglePlacement::stretchToFit, true);
        }
        return;
    }
    // No strip: a plain bar from the origin to the value.
    const int height = getHeight();
    // The value is counted up from the bottom, while mOrigin is used here as a fraction down from
    // the top. With height 100, value 0.75 and mOrigin 1, m is 25 and o is 100, so the bar covers
    // rows 25 to 99.
    const int m = static_cast<int>((1.0f - v) * static_cast<float>(height));
    const int o = static_cast<int>(static_cast<float>(height) * mOrigin);
    // The rectangle starts at whichever end is higher. The minimum of 1 keeps a thin line visible
    // when the value sits on the origin.
    const juce::Rectangle<int> bar = m <= o ? juce::Rectangle<int>(0, m, getWidth(), std::max(o - m, 1))
                                            : juce::Rectangle<int>(0, o, getWidth(), std::max(m - o, 1));
    if (SliderColourSet(GetBackgroundColour()))
    {
        g.setColour(GetBackgroundColour());
        g.fillRect(bar);
    }
    if (SliderColourSet(GetForegroundColour()))
    {
        // The gradient has the full foreground colour at the value's end and fades to transparent
        // at the origin.
        if (GetBgGradient())
            g.setGradientFill(juce::ColourGradient(GetForegroundColour(), 0.0f, static_cast<float>(m),
                                                   juce::Colour(0x00FFFFFFu), 0.0f, static_cast<float>(o),
                                                   false));
        else
            g.setColour(GetForegroundColour());
        g.fillRect(bar);
    }
    if (HasBorder())
    {
        juce::Rectangle<float> area;
        DrawOutline(g, GetBorderColour(), area, std::max(0.1f, GetEffectiveBorderThickness()));
    }
}

// Draws a single cursor image at the value's position. It is also called by the fader-and-bar
// styles after their bar, so it must not clear the background.
void Slider::PaintFaderCursor(juce::Graphics& g, float value)
{
    const auto image = GetImage("image");
    // With a strip, or without a usable image, there is no cursor to move. PaintImageStrip then
    // reads the displayed value itself and the value argument is not used.
    if (mImageCount >= 1 || image == nullptr || !image->isValid())
    {
        PaintImageStrip(g, "image");
        return;
    }
    const juce::Rectangle<int> cursor = GetFaderCursorBounds(*image, value);
    g.drawImage(*image, cursor.toFloat());
    if (GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g))
        g.drawImage(*image, cursor.toFloat(), juce::RectanglePlacement::stretchToFit, true);
    // A ghost equal to the value would lie on the cursor and only thicken it, so it is skipped.
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != value)
    {
        // Starting from the cursor's rectangle gives the ghost the same size; only the coordinate
        // along the track is replaced.
        juce::Rectangle<int> ghost = cursor;
        if (mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar)
            ghost.setY(static_cast<int>(static_cast<float>(getHeight() - cursor.getHeight()) *
                                        (1.0f - mGhostValue)));
        else
            ghost.setX(static_cast<int>(static_cast<float>(getWidth() - cursor.getWidth()) * mGhostValue));
        g.setOpacity(GetBackgroundColour().withAlpha(static_cast<juce::uint8>(0x7F)).getFloatAlpha());
        g.drawImage(*image, ghost.toFloat());
        g.setOpacity(1.0f);
    }
    if (isEnabled() && isMouseOver(true) && GetHoverColour().getAlpha() != 0)
    {
        g.setColour(GetHoverColour());
        g.drawImage(*image, cursor.toFloat(), juce::RectanglePlacement::stretchToFit, true);
    }
}

void Slider::Paint(juce::Graphics& g)
{
    const float v = GetDisplayedValue();
    const int width = getWidth();
    const int height = getHeight();
    const auto image = GetImage("image");
    // Only a single image can be stretched into a bar; a strip of several frames would show all
    // its frames at once.
    const bool plainImage = mImageCount <= 1 && image != nullptr && image->isValid();
    // The fill after a true answer uses the brush left in g, so no colour may be set between this
    // call and that fill.
    const auto learn = [this, &g]()
    { return GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g); };
    switch (mStyle)
    {
    case kRotaryKnob:
        PaintImageStrip(g, "image");
        break;
    case kVerticalFader:
    case kHorizontalFader:
        PaintFaderCursor(g, v);
        break;
    case kVerticalBar:
    case kVerticalFaderAndBar:
    {
        int w = width;
        int x0 = 0;
        // Rounding up keeps a narrow bar at least one pixel wide for a positive factor. Width 25
        // with factor 0.5 gives a bar of 13 starting at column 6.
        if (mInnerWidth < 1.0f)
        {
            w = static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(width)));
            x0 = (width - w) / 2;
        }
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setColour(GetBackgroundColour());
            g.fillRect(x0, 0, w, height);
            const int f = static_cast<int>(static_cast<float>(height) * v);
            // The image is stretched into the filled part, so a low value squashes it rather than
            // cropping it.
            if (plainImage && mStyle == kVerticalBar)
            {
                g.drawImage(*image, juce::Rectangle<int>(x0, height - f, w, f).toFloat());
                if (learn())
                    g.drawImage(*image, juce::Rectangle<int>(x0, height - f, width, height).toFloat(),
                                juce::RectanglePlacement::stretchToFit, true);
            }
            else
            {
                g.setColour(GetForegroundColour());
                g.fillRect(x0, height - f, w, f);
                if (learn())
                    g.fillRect(x0, height - f, w, f);
            }
            if (mShowGhost && mStyle == kVerticalBar && mGhostValue >= 0.0f && mGhostValue != v)
            {
                // The ghost marks the difference from the bar. With height 100 and value 0.6, a
                // ghost of 0.4 tints the lowest 40 rows inside the bar, while a ghost of 0.8 fills
                // the 20 rows just above it.
                const int gh = static_cast<int>(static_cast<float>(height) * mGhostValue);
                g.setColour(GhostColour(GetForegroundColour()));
                if (height - f < height - gh)
                    g.fillRect(x0, height - gh, w, gh);
                else
                    g.fillRect(x0, height - gh, w, (height - f) - (height - gh));
            }
        }
        // The cursor rides on the bar, outside the bar's saved state.
        if (mStyle == kVerticalFaderAndBar)
            PaintFaderCursor(g, v);
        break;
    }
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
    {
        int h = height;
        int y0 = 0;
        if (mInnerWidth < 1.0f)
        {
            h = static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(height)));
            y0 = (height - h) / 2;
        }
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setColour(GetBackgroundColour());
            g.fillRect(0, y0, width, h);
            const int l = static_cast<int>(static_cast<float>(width) * v);
            int barStart = 0;
            int barLength = l;
            if (plainImage && mStyle == kHorizontalBar)
            {
                g.drawImage(*image, juce::Rectangle<int>(0, y0, l, h).toFloat());
                if (learn())
                    g.drawImage(*image, juce::Rectangle<int>(0, y0, width, height).toFloat(),
                                juce::RectanglePlacement::stretchToFit, true);
            }
            else
            {
                // The bar spans from the origin to the value in either direction. With width 200,
                // origin 0.5 and value 0.25, l is 50 and o is 100, so it starts at 50 and is 50
                // long.
                const int o = static_cast<int>(static_cast<float>(width) * mOrigin);
                barStart = std::min(l, o);
                barLength = std::abs(l - o);
                g.setColour(GetForegroundColour());
                g.fillRect(barStart, y0, barLength, h);
                if (learn())
                    g.fillRect(barStart, y0, barLength, h);
            }
            if (mShowGhost && mStyle == kHorizontalBar && mGhostValue >= 0.0f && mGhostValue != v)
            {
                const int gw = static_cast<int>(static_cast<float>(width) * mGhostValue);
                g.setColour(GhostColour(GetForegroundColour()));
                if (gw < barLength)
                    g.fillRect(0, y0, gw, h);
                else
                    g.fillRect(barLength, y0, gw - barLength, h);
            }
        }
        if (mStyle == kHorizontalFaderAndBar)
            PaintFaderCursor(g, v);
        break;
    }
    case kDraggableText:
    {
        FillShape(g, false, false, GetBackgroundColour(), GetBgGradient());
        g.setColour(GetTextColour());
        g.setFont(GetFont());
        // Without a discrete count the text is built from the value on each paint; a discrete
        // parameter shows the text the component already holds.
        const std::string text = mDiscreteCount < 1 ? GetValueText(-1) : GetText();
        g.drawFittedText(text, getLocalBounds(), GetJustification(), 1);
        // In the MIDI-learn display the whole field takes the learn tint, as
        // the other styles tint what they drew.
        if (learn())
            g.fillRect(getLocalBounds());
        if (IsDisabledInTree() && GetDisableColour().getAlpha() != 0)
        {
            g.setColour(GetDisableColour());
            g.fillRect(getLocalBounds());
        }
        break;
    }
    case kDraggableIcon:
    {
        const float h = GetFont().getHeight();
        // Row of the value, counted from the top; the bar and the text below both hang on it.
        const int a = static_cast<int>((1.0f - v) * static_cast<float>(height));
        const int o = static_cast<int>(static_cast<float>(height) * mOrigin);
        juce::Rectangle<int> bar(0, std::min(a, o), width, std::max(std::abs(o - a), 1));
        if (mInnerWidth < 1.0f)
        {
            const int w = static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(width)));
            bar = {w / 2, std::min(a, o), w, std::max(std::abs(o - a), 1)};
        }
        g.setColour(GetBackgroundColour());
        g.fillRect(getLocalBounds());
        if (SliderColourSet(GetForegroundColour()))
        {
            g.setColour(GetForegroundColour());
            g.fillRect(bar);
        }
        g.setColour(GetTextColour());
        g.setFont(GetFont());
        // Moving up by half the font height centres the text on the value's row: with height 100,
        // value 0.5 and a font height of 20, the text box covers rows 40 to 59.
        g.drawText(GetText(),
                   juce::Rectangle<int>(0, a - static_cast<int>(h * 0.5f), std::min(width, height),
                                        static_cast<int>(h)),
                   GetJustification(), false);
        break;
    }
    // The style is an integer-backed enum and can hold a number outside the named ones. Such a
    // slider still shows its value, as a red column rising over a blue one.
    default:
        g.setColour(juce::Colour(0xFF0000FFu));
        g.fillRect(width / 4, 0, width / 2, height);
        g.setColour(juce::Colour(0xFFFF0000u));
        g.fillRect(width / 4, static_cast<int>(static_cast<float>(height) * (1.0f - v)), width / 2, height);
        break;
    }
}

// Limits clicks to the visible part of the current frame if alpha hit testing is on and the style
// is a knob or vertical fader; otherwise the whole rectangle reacts.
bool Slider::hitTest(int x, int y)
{
    if (!GetAlphaHitTest() || (mStyle != kRotaryKnob && mStyle != kVerticalFader))
        return true;
    const auto frame = FrameImage("image", mFrameIndex);
    // Without a usable frame the slider stays clickable all over, and the size test also protects
    // the divisions below.
    if (frame == nullptr || !frame->isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Converts component pixels to frame pixels, as the frame may be drawn scaled: x = 10 in a
    // component 50 wide reads column 20 of a frame 100 wide.
    const int px = static_cast<int>(static_cast<float>(x) * static_cast<float>(frame->getWidth()) /
                                    static_cast<float>(getWidth()));
    const int py = static_cast<int>(static_cast<float>(y) * static_cast<float>(frame->getHeight()) /
                                    static_cast<float>(getHeight()));
    if (px < 0 || py < 0 || px >= frame->getWidth() || py >= frame->getHeight())
        return false;
    // A pixel needs an alpha of at least 64 of 255, about a quarter, so faint shadows and soft
    // edges let the click through.
    return frame->getPixelAt(px, py).getAlpha() > 63;
}

} // namespace Velkaro::JuceVelkaroLib
