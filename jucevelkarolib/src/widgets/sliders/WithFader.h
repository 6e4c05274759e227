#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

#include <cstdint>
#include <optional>

namespace Velkaro::JuceVelkaroLib
{

// A fader cap at the value, from an image or as a shape with optional glow,
// inner shadow and value text; a press off the cap jumps to the pointer.
class WithFader : public SliderFeature
{
public:
    enum SShape : std::uint32_t
    {
        Rectangle = 0,
        Circle = 1,
        MoustacheBox = 2,
    };

    static SShape ParseShape(const std::string& text, const std::string& name);
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void PaintFeature(juce::Graphics& g) const;
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);
    float GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const;

    // The colour a "SetFaderColor" text names: its leading hexadecimal
    // digits, low 32 bits; nothing when it starts with none.
    static std::optional<std::uint32_t> ReadFaderColour(const std::string& text);

    // The cap's rectangle at the painted value.
    juce::Rectangle<float> CapBounds() const;

    SShape mShape = Rectangle;
    float mFaderSize = 0.0f;
    float mMoustacheBoxExternalSize = 0.0f;
    juce::Colour mColour{0x00000000u};
    bool mGlow = false;
    float mGlowSize = 17.0f;
    float mInnerShadowRadius = 0.0f;
    float mCornersSize = 0.0f;
    bool mJumpToMouse = true;
    bool mWithText = false;
};

} // namespace Velkaro::JuceVelkaroLib
