#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Copies the slider's value into its "secondary" parameter at mouse-up and
// resets that parameter at double-click.
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);

    std::int32_t mSecondaryParamIndex = 0;
};

} // namespace Velkaro::JuceVelkaroLib
