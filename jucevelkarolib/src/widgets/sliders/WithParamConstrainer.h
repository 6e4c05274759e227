#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Keeps dragged values between bounds that follow the "constrain-upper" and
// "constrain-lower" parameters, each pushed in by a margin.
class WithParamConstrainer : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void OnParamValueChangedFeature(int paramId);
    DragValue ComputeDragValueFeature(int paramId, float startValue, float delta) const;

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    int mUpperParamIdx = -1;
    int mLowerParamIdx = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;
};

} // namespace Velkaro::JuceVelkaroLib
