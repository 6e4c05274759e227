#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// Snaps dragged values to evenly spaced steps of the parameter's plain scale.
class WithDiscretization : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    DragValue ComputeDragValueFeature(int paramId, float startValue, float delta) const;

    std::int32_t mNbSteps = -1;
};

} // namespace Velkaro::JuceVelkaroLib
