#pragma once

#include "jucevelkarolib/src/widgets/sliders/SoftKnob.h"

namespace Velkaro::JuceVelkaroLib
{

// The knob whose value is a fixed-size thumb sliding along the ring.
class SlidingKnob : public SoftKnob
{
public:
    enum ThumbPosition : std::int32_t
    {
        Standard = 0,
        Centered = 1,
        Left = 2,
        Right = 3,
    };

    using SoftKnob::SoftKnob;
    ~SlidingKnob() override;

    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetSlidingKnobAttributesMap();
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    static ThumbPosition ParseThumbPosition(const std::string& text, const std::string& componentName);
    // Start of the thumb for a value, in sweep fractions.
    float ThumbStart(float value) const noexcept;

    float mThumbAngle = 0.15707964f;
    ThumbPosition mThumbPosition = Standard;
};

} // namespace Velkaro::JuceVelkaroLib
