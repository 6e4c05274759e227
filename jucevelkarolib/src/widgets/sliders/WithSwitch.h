#pragma once

#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// A switch at one end of the travel: dragging past the "on" end by more than
// an overshoot turns the "Switch" parameter on and shows "switch-img".
class WithSwitch : public SliderFeature
{
public:
    void SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const Params& params);
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& map);
    bool OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId);
    void OnParamValueChangedFeature(int paramId);
    void PaintFeature(juce::Graphics& g) const;
    void CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records);

    bool mIsOn = false;
    bool mOnAtMin = true;
    float mOnValue = 1.0f;
    float mOffValue = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSwitchSensitivity = 0.0f;
    int mSwitchParamIdx = -1;
    float mDragOrigin = 0.0f;

private:
    void SetSwitch(bool on, float origin);
    float Axis(const juce::MouseEvent& event) const;
};

} // namespace Velkaro::JuceVelkaroLib
