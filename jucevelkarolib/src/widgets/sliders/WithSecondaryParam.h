#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// A second parameter on the same slider ("secondary"): gestures started with
// shift, ctrl or the right button edit it instead of the main one.
class WithSecondaryParam : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void PaintFeature(juce::Graphics& g) const;
    void OnParamValueChangedFeature(int paramId);
    void CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);
    float GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const;

    juce::Colour mSecondaryColour{0xFFFFFFFFu};
    bool mShowBothParams = false;
    bool mHideSecondaryTooltip = false;
    std::int32_t mSecondaryParamIdx = 0;
    bool mSecondaryActive = false;
    float mLastSecondaryValue = -1.0f;
};

} // namespace Velkaro::JuceVelkaroLib
