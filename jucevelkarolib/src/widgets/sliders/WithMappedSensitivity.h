#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Makes the drag sensitivity a mapped function of the value, optionally
// measured from the parameter's default.
class WithMappedSensitivity : public SliderFeature
{
public:
    WithMappedSensitivity();
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    float GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const;

    bool mBipolarSensitivity = false;
    MappingTools::ParamMapping mSensitivityMapping;
};

} // namespace Velkaro::JuceVelkaroLib
