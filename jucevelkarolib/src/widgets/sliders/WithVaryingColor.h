#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Makes the slider's background more opaque the further its value lies from
// an origin.
class WithVaryingColor : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    void OnParamValueChangedFeature(int paramId);

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mAlphaSpan = 1.0f;
};

} // namespace Velkaro::JuceVelkaroLib
