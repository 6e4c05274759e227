#pragma once

#include <cstddef>
#include <vector>

#include <juce_graphics/juce_graphics.h>

// The geometry of the tutorial focus frame, kept apart from the component so
// that it can be checked without a GUI: the border inset of a highlighted
// rectangle, the normalisation that makes neighbouring rectangles meet corner
// to corner, and the walk that turns the normalised rectangles into one
// closed outline per cluster. Pure functions, any thread.
namespace Velkaro::JuceVelkaroLib::TutoFocusGeometry
{

using Rect = juce::Rectangle<int>;
using RectList = std::vector<Rect>;

// A rectangle that touches the left or top border starts 4 pixels inside it;
// one that reaches to within 4 pixels of the right or bottom border of a
// width x height frame loses 4 pixels there, so that its outline stays on
// screen.
Rect InsetFromBorder(const Rect& r, int width, int height) noexcept;

// Splits rectangles that lie side by side so that they share whole edges,
// then merges rectangles that line up into their union. In place; fewer than
// two rectangles stay as they are.
void NormaliseRectangles(RectList& rects);

// The outline of the normalised rectangles: one closed sub-path per cluster
// of rectangles joined by shared edge lines, running clockwise on screen.
// Each walk is cut off after a bounded number of steps, so that rectangles
// which do not meet edge to edge can never hang the GUI.
juce::Path toOutlinePath(const RectList& rects);

// Steps one cluster's walk may take before it is closed where it stands.
std::size_t MaxWalkSteps(std::size_t clusterSize) noexcept;

} // namespace Velkaro::JuceVelkaroLib::TutoFocusGeometry
