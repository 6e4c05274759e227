/*
 * Builds a filter button from its XML element and draws its rounded outline. Create reads the
 * attributes and sets up the item; DrawGradientOutline strokes the frame as four straight lines
 * and four corners. The top and bottom edges have their own colours, the sides share a third, and
 * each corner blends the two it joins.
 */
#include "jucevelkarolib/src/presetbrowser/views/FilterItem.h"

#include <algorithm>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The share of the way left between a control point and the corner. With a radius of 10, each
// control point lies 5.5 from its end of the curve and 4.5 from the corner, close to a quarter
// circle.
constexpr float kFilterItemCornerControl = 0.45f;

// A corner as a cubic curve from `from` to `to` whose control points sit at
// 0.45 of the way from each end towards the corner point.
juce::Path FilterItemCorner(juce::Point<float> from, juce::Point<float> corner, juce::Point<float> to)
{
    juce::Path path;
    path.startNewSubPath(from);
    path.cubicTo(from + (corner - from) * (1.0f - kFilterItemCornerControl),
                 to + (corner - to) * (1.0f - kFilterItemCornerControl), to);
    return path;
}

void FilterItemStrokeLine(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to,
                          juce::Colour colour, const juce::PathStrokeType& stroke)
{
    juce::Path path;
    path.startNewSubPath(from);
    path.lineTo(to);
    g.setColour(colour);
    g.strokePath(path, stroke);
}

// The gradient runs straight from one end of the corner to the other, so each end has the colour
// of the edge it meets.
void FilterItemStrokeCorner(juce::Graphics& g, juce::Point<float> from, juce::Point<float> corner,
                            juce::Point<float> to, juce::Colour fromColour, juce::Colour toColour,
                            const juce::PathStrokeType& stroke)
{
    g.setGradientFill(juce::ColourGradient(fromColour, from, toColour, to, false));
    g.strokePath(FilterItemCorner(from, corner, to), stroke);
}

} // namespace

std::unique_ptr<DeclarativeUI::SmartComponent> FilterItem::Create(const Node* node, const std::string& name,
                                                                  DeclarativeUI::SShared& shared)
{
    const ButtonToggleAttributes toggle = GetToggleAttribute(node, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    const bool editable = element.Bool("editable", false);
    auto item = std::make_unique<FilterItem>(name, editable);
    item->SetToggleAttributes(toggle);
    // Set only when the attribute is present; without it the item keeps its default.
    if (element.Has("respect-text-display"))
        item->SetRespectTextDisplay(element.Bool("respect-text-display", false));
    return item;
}

void FilterItem::DrawGradientOutline(juce::Graphics& g, const juce::Colour& topColour,
                                     const juce::Colour& bottomColour, bool /*down*/, float x, float y,
                                     float width, float height, float cornerSize)
{
    // isEnabled() is false as soon as an ancestor is disabled.
    if (!isEnabled())
        return;
    const juce::Colour side(kSideColour);
    const juce::PathStrokeType stroke(1.0f);
    // A one pixel stroke is centred on its path, so the half pixel shift makes it fill whole
    // pixels. For x 0 and width 100 the path runs from 0.5 to 99.5.
    const float x0 = x + 0.5f;
    const float y0 = y + 0.5f;
    const float w1 = width - 1.0f;
    const float h1 = height - 1.0f;
    const float right = x0 + w1;
    const float bottom = y0 + h1;
    // A corner size under half a pixel means square corners, not a negative
    // radius that would run the edges past the frame.
    const float r = std::max(0.0f, std::min({h1 / 2.0f, w1 / 2.0f, cornerSize - 0.5f}));

    FilterItemStrokeLine(g, {x0 + r, y0}, {right - r, y0}, topColour, stroke);
    FilterItemStrokeLine(g, {x0 + r, bottom}, {right - r, bottom}, bottomColour, stroke);
    FilterItemStrokeCorner(g, {right - r, y0}, {right, y0}, {right, y0 + r}, topColour, side, stroke);
    FilterItemStrokeCorner(g, {x0 + r, y0}, {x0, y0}, {x0, y0 + r}, topColour, side, stroke);
    FilterItemStrokeLine(g, {right, y0 + r}, {right, bottom - r}, side, stroke);
    FilterItemStrokeLine(g, {x0, y0 + r}, {x0, bottom - r}, side, stroke);
    // The bottom corners start on the side edge, so the side colour comes first here. Points and
    // colours must be swapped together.
    FilterItemStrokeCorner(g, {right, bottom - r}, {right, bottom}, {right - r, bottom}, side, bottomColour,
                           stroke);
    FilterItemStrokeCorner(g, {x0, bottom - r}, {x0, bottom}, {x0 + r, bottom}, side, bottomColour, stroke);
}

} // namespace Velkaro::JuceVelkaroLib
