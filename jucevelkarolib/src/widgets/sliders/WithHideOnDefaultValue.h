#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Covers the slider with a flat colour while its parameter rests at the
// default and nobody touches it.
class WithHideOnDefaultValue : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void PaintFeature(juce::Graphics& g) const;

    juce::Colour mHidingColour{0xFF555555u};
};

} // namespace Velkaro::JuceVelkaroLib
