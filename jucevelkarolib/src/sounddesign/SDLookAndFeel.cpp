/*
 * Paints the scroll bars, buttons and toggle buttons of the sound-design window. Geometry and
 * colours are worked out by static functions that need no graphics context, and the draw overrides
 * paint what these return. Nothing is kept between two paints: each works from its arguments and
 * the component's present state.
 */
#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib
{

// Worked through for a vertical bar 16 wide and 200 high at 0,0 with thumbStart 50 and thumbSize
// 40: the indents are 1 and 2, the track is 1,1,14,198 with corner 7, and the thumb is 2,52,12,36
// with corner 6. A bar 15 wide has indents 0 and 1.
SDLookAndFeel::ScrollbarShape SDLookAndFeel::GetScrollbarShape(int x, int y, int width, int height,
                                                               bool vertical, int thumbStart, int thumbSize)
{
    ScrollbarShape shape;
    shape.mSlotIndent = std::min(width, height) > 15 ? 1 : 0;
    shape.mThumbIndent = shape.mSlotIndent + 1;
    const auto slot = static_cast<float>(shape.mSlotIndent);
    const auto thumb = static_cast<float>(shape.mThumbIndent);
    // The thumb rectangle is filled in either way and gets a negative length for size 0, so a
    // caller must test this flag before using it.
    shape.mHasThumb = thumbSize > 0;
    if (vertical)
    {
        shape.mTrack = {x + slot, y + slot, width - 2 * slot, height - 2 * slot};
        shape.mTrackCorner = shape.mTrack.getWidth() * 0.5f;
        // thumbStart is already a position in the component, so y is not added to it.
        shape.mThumb = {x + thumb, thumbStart + thumb, width - 2 * thumb, thumbSize - 2 * thumb};
        shape.mThumbCorner = shape.mThumb.getWidth() * 0.5f;
    }
    else
    {
        shape.mTrack = {x + slot, y + slot, width - 2 * slot, height - 2 * slot};
        shape.mTrackCorner = shape.mTrack.getHeight() * 0.5f;
        shape.mThumb = {thumbStart + thumb, y + thumb, thumbSize - 2 * thumb, height - 2 * thumb};
        shape.mThumbCorner = shape.mThumb.getHeight() * 0.5f;
    }
    return shape;
}

void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                  int height, bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll(juce::Colours::white);
    const ScrollbarShape shape = GetScrollbarShape(x, y, width, height, vertical, thumbStart, thumbSize);
    juce::Path track;
    track.addRoundedRectangle(shape.mTrack, shape.mTrackCorner);
    juce::Path thumb;
    if (shape.mHasThumb)
        thumb.addRoundedRectangle(shape.mThumb, shape.mThumbCorner);

    const float start = static_cast<float>(vertical ? x : y);
    const float cross = static_cast<float>(vertical ? width : height);
    // Builds a gradient across the bar's thickness, whichever way the bar lies. On a vertical bar
    // 10 wide at x 0, going from 0.6 to 1.0 of the thickness runs from x 6 to x 10.
    const auto across = [&](float from, float to, juce::Colour a, juce::Colour b)
    {
        return vertical ? juce::ColourGradient(a, start + from, 0.0f, b, start + to, 0.0f, false)
                        : juce::ColourGradient(a, 0.0f, start + from, b, 0.0f, start + to, false);
    };
    const juce::Colour black = juce::Colours::white.overlaidWith(juce::Colours::black);
    g.setGradientFill(across(0.0f, cross * 0.7f, black, black));
    g.fillPath(track);
    g.setGradientFill(across(cross * 0.6f, cross, juce::Colours::transparentBlack, juce::Colour(0x19000000)));
    g.fillPath(track);
    if (!shape.mHasThumb)
        return;
    g.setColour(juce::Colours::white);
    g.fillPath(thumb);
    {
        // Outside its two ends a gradient goes on in the end colours, so without the clip the
        // shade would also cover the near half of the thumb. The saved state lifts the clip again
        // before the outline is stroked.
        juce::Graphics::ScopedSaveState saved(g);
        // Subtracting the rounded half covers odd sizes up to the edge: a width of 15 gives a clip
        // starting at 7 and 8 wide.
        if (vertical)
            g.reduceClipRegion(x + width / 2, y, width - width / 2, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height - height / 2);
        g.setGradientFill(
            across(cross * 0.6f, cross, juce::Colour(0x10000000), juce::Colours::transparentBlack));
        g.fillPath(thumb);
    }
    g.setColour(juce::Colour(0x4C000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
    juce::ignoreUnused(bar);
}

// Focus and enablement are applied first, so the hover or press contrast is measured against the
// colour as it will be seen. A press wins over a hover, 0.2 against 0.05.
juce::Colour SDLookAndFeel::GetButtonColour(juce::Colour base, bool focused, bool enabled, bool over,
                                            bool down)
{
    juce::Colour colour =
        base.withMultipliedSaturation(focused ? 1.3f : 0.9f).withMultipliedAlpha(enabled ? 1.0f : 0.5f);
    if (over || down)
        colour = colour.contrasting(down ? 0.2f : 0.05f);
    return colour;
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                         const juce::Colour& background, bool over, bool down)
{
    const juce::Colour colour =
        GetButtonColour(background, button.hasKeyboardFocus(true), button.isEnabled(), over, down);
    // The outline is centred on the path, so half a pixel is left free around it: for a width of
    // 80 the path runs from 0.5 to 79.5 and the stroke fills 0 to 80. The clamp keeps a button of
    // no size from giving a negative area.
    const juce::Rectangle<float> area(0.5f, 0.5f, std::max(0.0f, button.getWidth() - 1.0f),
                                      std::max(0.0f, button.getHeight() - 1.0f));
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    if (left || right)
    {
        juce::Path shape;
        // The four flags round the corners on a free side only; a button joined on both sides has
        // four square corners.
        shape.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f,
                                  !left, !right, !left, !right);
        g.setColour(colour);
        g.fillPath(shape);
        g.setColour(outline);
        g.strokePath(shape, juce::PathStrokeType(1.0f));
        return;
    }
    g.setColour(colour);
    g.fillRect(area);
    g.setColour(outline);
    g.drawRect(area, 1.0f);
}

// An equilateral triangle with its base on top: width 20 gives the corners 0,0 and 20,0 and the
// tip 10,17.3. When on, it turns by 0.5 radians about its top left corner, which stays in place
// while the right corner moves down to about 17.6,9.6.
juce::Path SDLookAndFeel::GetToggleTriangle(float width, bool on)
{
    juce::Path triangle;
    triangle.addTriangle(0.0f, 0.0f, width, 0.0f, 0.5f * width, 0.8660254f * width);
    if (on)
        triangle.applyTransform(juce::AffineTransform::rotation(0.5f, 0.0f, 0.0f));
    return triangle;
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    g.setColour(juce::Colours::white);
    g.fillPath(GetToggleTriangle(static_cast<float>(button.getWidth()), button.getToggleState()));
}

} // namespace Velkaro::JuceVelkaroLib
