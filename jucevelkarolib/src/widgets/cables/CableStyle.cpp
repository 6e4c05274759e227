/*
 * Turns the simulated particles of a cable into whole-pixel points, a path and a set of nested
 * strokes. GetCableBounds stores the points, and HasMoved compares later particle positions with
 * those stored ones, so its answer is relative to the last GetCableBounds call. SetColour fills
 * the shade table that Paint reads, and the static stroke functions map the thickness to the
 * number, shade and width of the strokes.
 */
#include "jucevelkarolib/src/widgets/cables/CableStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// A particle coordinate to the nearest whole pixel as the chain stores it.
int ToPixel(double value) noexcept
{
    return static_cast<int>(value + 0.5);
}

// Blends linearly from light at f = 0 to dark at f = 1. With light 200, dark 100 and f = 0.5 the
// result is 150.
std::uint8_t ShadeChannel(int light, int dark, double f) noexcept
{
    return static_cast<std::uint8_t>(light - static_cast<int>((light - dark) * f));
}
} // namespace

CableStyle::CableStyle(const std::string& name, int thickness, std::size_t pointCount)
    : SmartComponent(name), mThickness(thickness), mPoints(pointCount)
{
    mPath.setUsingNonZeroWinding(true);
    // Neither the widget nor its children take the mouse, so a cable lying over a jack doesn't
    // block it.
    setInterceptsMouseClicks(false, false);
}

CableStyle::~CableStyle() = default;

void CableStyle::SetColour(juce::Colour colour)
{
    const juce::Colour dark = colour.withMultipliedBrightness(0.5f);
    const juce::Colour light = colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    for (std::size_t i = 0; i < kShadeCount; ++i)
    {
        // The factor runs backwards: entry 0 gets f = 1, the dark end, and entry 255 gets f = 0,
        // the light end.
        const double f = static_cast<double>(255 - static_cast<int>(i)) / 255.0;
        const juce::Colour shade(ShadeChannel(light.getRed(), dark.getRed(), f),
                                 ShadeChannel(light.getGreen(), dark.getGreen(), f),
                                 ShadeChannel(light.getBlue(), dark.getBlue(), f), light.getAlpha());
        mShades[i] = shade.getARGB();
    }
    // Moves a channel about half of its distance to 255: 0 becomes 128, 100 becomes 177 and 255
    // stays as it is. The result goes in the extra slot after the shades.
    const auto halfway = [](int x)
    { return static_cast<std::uint8_t>(x - static_cast<int>((x - 255) * 128.0 / 255.0)); };
    mShades[kShadeCount] = juce::Colour(halfway(colour.getRed()), halfway(colour.getGreen()),
                                        halfway(colour.getBlue()), colour.getAlpha())
                               .getARGB();
}

// Adds one rectangle per segment, grown by the thickness on each side and relative to the widget's
// current corner. For points (10, 20) and (30, 25), a corner at (0, 0) and thickness 4, it is at
// (6, 16) and measures 28 by 13. With fewer than two points there is no segment and nothing is
// added.
void CableStyle::AddSegmentRectangles(juce::RectangleList<int>& region) const
{
    if (mPoints.size() == 1)
        return;
    const int T = mThickness;
    for (std::size_t i = 0; i + 1 < mPoints.size(); ++i)
    {
        const juce::Point<int> a = mPoints[i];
        const juce::Point<int> b = mPoints[i + 1];
        const juce::Rectangle<int> rect(std::min(a.x, b.x) - getX() - T, std::min(a.y, b.y) - getY() - T,
                                        std::abs(a.x - b.x) + 2 * T, std::abs(a.y - b.y) + 2 * T);
        if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
            continue;
        if (region.isEmpty())
            region = juce::RectangleList<int>(rect);
        else
            region.add(rect);
    }
}

void CableStyle::GetCableBounds(const std::vector<CableParticle>& particles)
{
    juce::RectangleList<int> region;
    // The old segments must be collected before the loop below overwrites the points, or the place
    // the cable leaves would be missing from the region.
    AddSegmentRectangles(region);

    // Only indexes present in both lists are used, so a chain of another length can't run past
    // either one.
    const std::size_t count = std::min(particles.size(), mPoints.size());
    if (count == 0)
        return;
    int minX = std::numeric_limits<int>::max();
    int minY = std::numeric_limits<int>::max();
    int maxX = std::numeric_limits<int>::min();
    int maxY = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& position = particles[i].GetPosition();
        mPoints[i] = {ToPixel(position.x), ToPixel(position.y)};
        minX = std::min(minX, mPoints[i].x);
        minY = std::min(minY, mPoints[i].y);
        maxX = std::max(maxX, mPoints[i].x);
        maxY = std::max(maxY, mPoints[i].y);
    }

    if (std::abs(minX - getX()) > kBoundsSlack || std::abs(minY - getY()) > kBoundsSlack ||
        std::abs(maxX - getRight()) > kBoundsSlack || std::abs(maxY - getBottom()) > kBoundsSlack)
    {
        // With points from x = 40 to x = 100, the widget starts at 30 and is 80 wide.
        setBounds(minX - kBoundsMargin, minY - kBoundsMargin, maxX - minX + 2 * kBoundsMargin,
                  maxY - minY + 2 * kBoundsMargin);
    }

    mPath.clear();
    // Read after the bounds are set, because the path is relative to the widget's new corner.
    const juce::Point<float> origin(static_cast<float>(getX()), static_cast<float>(getY()));
    mPath.startNewSubPath(mPoints[0].toFloat() - origin);
    for (std::size_t i = 1; i < count; ++i)
        mPath.lineTo(mPoints[i].toFloat() - origin);

    AddSegmentRectangles(region);
    // A hidden cable still gets its points, bounds and path updated; just the repaint is skipped.
    if (isVisible())
        for (const auto& rect : region)
            repaint(rect);
}

bool CableStyle::HasMoved(const std::vector<CableParticle>& particles) const
{
    const std::size_t count = std::min(particles.size(), mPoints.size());
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& position = particles[i].GetPosition();
        const int dx = std::abs(ToPixel(position.x) - mPoints[i].x);
        const int dy = std::abs(ToPixel(position.y) - mPoints[i].y);
        // The root is cut to a whole number per point, so many small shifts add up: eleven points
        // that each move one pixel give 11 and pass the threshold, while a single point needs dx +
        // dy of at least 121.
        sum += static_cast<int>(std::sqrt(static_cast<double>(dx + dy)));
        if (sum > kMoveThreshold)
            return true;
    }
    return false;
}

// Counts the j below half the thickness: 5 gives three strokes, 4 gives two, and zero or less
// gives none.
int CableStyle::StrokeCount(int thickness) noexcept
{
    int count = 0;
    for (int j = 0; static_cast<float>(j) < static_cast<float>(thickness) / 2.0f; ++j)
        ++count;
    return count;
}

int CableStyle::StrokeShadeIndex(int j, int thickness) noexcept
{
    const int denominator = thickness - 2;
    // A thickness of 2 would divide zero by zero; its only stroke is the
    // darkest one.
    if (denominator == 0)
        return j == 0 ? 0 : static_cast<int>(kShadeCount - 1);
    // For thickness 10 the strokes 0 to 4 give 0, 64, 128, 192 and 256, the last of which is
    // capped to 255.
    const float index = static_cast<float>(512 * j) / static_cast<float>(denominator);
    if (!(index < 255.0f))
        return static_cast<int>(kShadeCount - 1);
    return std::max(0, static_cast<int>(index));
}

// Each stroke is one pixel narrower than the one before: thickness 9 gives 6, 5, 4, 3 and 2. As j
// stays below half the thickness, the width stays above a sixth of it and never reaches zero.
float CableStyle::StrokeWidth(int j, int thickness) noexcept
{
    return 2.0f / 3.0f * static_cast<float>(thickness) - static_cast<float>(j);
}

void CableStyle::Paint(juce::Graphics& g)
{
    const int strokes = StrokeCount(mThickness);
    // The order matters: each narrower stroke is painted over the wider ones, leaving just their
    // rims visible.
    for (int j = 0; j < strokes; ++j)
    {
        juce::Colour colour(mShades[static_cast<std::size_t>(StrokeShadeIndex(j, mThickness))]);
        if (j == 0)
            colour = colour.withAlpha(static_cast<std::uint8_t>(0x7F));
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(StrokeWidth(j, mThickness), juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::rounded));
    }
}

void CableStyle::SetWidth(int thickness)
{
    mThickness = thickness;
}

} // namespace Velkaro::JuceVelkaroLib
