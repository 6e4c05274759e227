#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Draws the stretch between the slider's value and the ghost value other
// components send through "SetParamValue".
class WithGhost : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void OnSetParamValueFeature(float value);
    void PaintFeature(juce::Graphics& g) const;

    juce::Colour mGhostColour{0x3FFFFFFFu};
};

} // namespace Velkaro::JuceVelkaroLib
