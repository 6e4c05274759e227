/*
 * Paints the button backgrounds of the tutorial editor. drawButtonBackground takes its fill from
 * BaseColour, then draws either a plain rectangle or, for a connected button, a path with some
 * rounded corners.
 */
#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib::TutoEditor
{

juce::Colour TELookAndFeel::BaseColour(const juce::Button& button, const juce::Colour& backgroundColour,
                                       bool highlighted, bool down)
{
    // Keyboard focus, also of a child, strengthens the saturation; a disabled button gets half the
    // alpha.
    juce::Colour base = backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    // Down wins over highlighted: a button that is both gets the 0.2 contrast, not 0.05.
    if (highlighted || down)
        base = base.contrasting(down ? 0.2f : 0.05f);
    return base;
}

void TELookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                         const juce::Colour& backgroundColour,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // With the half-pixel offset, a 100 pixel wide button spans 0.5 to 99.5, so a centred 1 pixel
    // stroke stays within 0 to 100.
    const auto w = static_cast<float>(std::max(button.getWidth() - 1, 0));
    const auto h = static_cast<float>(std::max(button.getHeight() - 1, 0));
    const juce::Rectangle<float> area(0.5f, 0.5f, w, h);
    g.setColour(BaseColour(button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    if (left || right)
    {
        juce::Path path;
        // The flags are top left, top right, bottom left, bottom right. Connected on the left
        // only, the button has square left corners and rounded right ones; connected on both
        // sides, it has none rounded.
        path.addRoundedRectangle(area.getX(), area.getY(), w, h, 6.0f, 6.0f, !left, !right, !left, !right);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.fillRect(area);
    g.setColour(outline);
    g.drawRect(area, 1.0f);
}

} // namespace Velkaro::JuceVelkaroLib::TutoEditor
