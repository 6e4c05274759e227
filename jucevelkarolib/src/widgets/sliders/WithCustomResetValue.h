#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// A double-click sets a configured value instead of the default, switchable
// through the slot "UseCustomReset".
class WithCustomResetValue : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params&);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);

    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

} // namespace Velkaro::JuceVelkaroLib
