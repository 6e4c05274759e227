#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/cables/CableParticle.h"

namespace Velkaro::JuceVelkaroLib
{

// The widget that draws one cable as a shaded tube: about thickness / 2
// nested strokes of its polyline, from the widest, darkest and half-
// transparent one to the narrowest and lightest. Its bounds follow the chain
// with a 10-pixel margin; only the union of the old and the new segments is
// repainted. It never takes mouse clicks: the cable manager handles the
// mouse. Coordinates of the points are the manager's; the path is relative to
// the widget. GUI message thread only.
class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    static constexpr std::size_t kShadeCount = 256;
    // The chain's points are moved back into the widget when they come closer
    // than this to an edge (or leave it).
    static constexpr int kBoundsSlack = 5;
    static constexpr int kBoundsMargin = 10;
    // HasMoved is true once the summed per-point displacement measure exceeds this.
    static constexpr int kMoveThreshold = 10;

    CableStyle(const std::string& name, int thickness, std::size_t pointCount);
    ~CableStyle() override;

    // Builds the shade table from the cable's colour.
    void SetColour(juce::Colour colour);
    // Copies the particles into the points, moves and sizes the widget,
    // rebuilds the path and repaints what changed.
    void GetCableBounds(const std::vector<CableParticle>& particles);
    bool HasMoved(const std::vector<CableParticle>& particles) const;

    void Paint(juce::Graphics& g) override;
    // The tube's thickness; the bounds are left alone.
    void SetWidth(int thickness) override;

    int GetThickness() const noexcept { return mThickness; }
    juce::Colour GetShade(std::size_t index) const noexcept { return juce::Colour(mShades[index]); }
    // The cable's colour lightened halfway toward white.
    juce::Colour GetLightColour() const noexcept { return juce::Colour(mShades[kShadeCount]); }
    const std::vector<juce::Point<int>>& GetPoints() const noexcept { return mPoints; }
    const juce::Path& GetPath() const noexcept { return mPath; }

    // Shade index and stroke width of stroke j, for thickness T.
    static int StrokeShadeIndex(int j, int thickness) noexcept;
    static float StrokeWidth(int j, int thickness) noexcept;
    static int StrokeCount(int thickness) noexcept;

private:
    void AddSegmentRectangles(juce::RectangleList<int>& region) const;

    std::array<std::uint32_t, kShadeCount + 1> mShades{};
    int mThickness;
    std::vector<juce::Point<int>> mPoints;
    juce::Path mPath;
};

} // namespace Velkaro::JuceVelkaroLib
