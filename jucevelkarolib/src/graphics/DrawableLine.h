#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/graphics/IDrawable.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// One straight segment inside its host, optionally with an arrow head at
// the second point, in one colour and thickness. The end points and the
// arrow head are fractions of the host size, so the line follows a resized
// host; the thickness stays in pixels. GUI message thread only.
class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(const std::string& title);
    DrawableLine(const DrawableLine&) = default;
    DrawableLine& operator=(const DrawableLine&) = default;
    ~DrawableLine() override;

    // Pixels in, both x values first. Throws CException while the host size
    // is unknown (0), and changes nothing then.
    void SetRelPoints(int x1, int x2, int y1, int y2);

    void Paint(juce::Graphics& g) override;

    // Fractions of the host width (x) and height (y).
    float GetX1() const noexcept { return mX1; }
    float GetX2() const noexcept { return mX2; }
    float GetY1() const noexcept { return mY1; }
    float GetY2() const noexcept { return mY2; }
    // Pixels.
    float GetThickness() const noexcept { return mThickness; }
    void SetThickness(float pixels) noexcept { mThickness = pixels; }
    // Transparent white (unset) draws nothing visible.
    const juce::Colour& GetColour() const noexcept { return mColour; }
    void SetColour(const juce::Colour& colour) noexcept { mColour = colour; }
    bool HasArrow() const noexcept { return mArrow; }
    // Fractions of the host width and height.
    float GetArrowWidth() const noexcept { return mArrowWidth; }
    float GetArrowLength() const noexcept { return mArrowLength; }
    void SetArrow(bool on, float relWidth, float relLength) noexcept;
    // Horizontal and vertical lines then fill whole pixels instead of being
    // anti-aliased across two.
    bool IsStraightLine() const noexcept { return mStraightLine; }
    void SetStraightLine(bool on) noexcept { mStraightLine = on; }

private:
    float mX1 = 0.0f;
    float mX2 = 0.0f;
    float mY1 = 0.0f;
    float mY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour{0x00FFFFFFu};
    bool mArrow = false;
    bool mStraightLine = false;
    float mArrowWidth = 0.0f;
    float mArrowLength = 0.0f;
};

// Reads a "line" element: "x1", "x2", "y1", "y2" (required expressions,
// pixels), "line-color", "line-thickness", the pair "arrow-width" and
// "arrow-length", and "straight-line".
void GetDrawableLineAttribute(const rapidxml::xml_node<char>* node, DrawableLine& line,
                              DeclarativeUI::SShared& context);

} // namespace Velkaro::JuceVelkaroLib
