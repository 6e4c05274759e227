#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
class AttributesMap;
}

// Base of every slider feature: a plain class that reaches the slider it is
// mixed into only through GetSlider (the composer returns itself). The
// hooks here are the neutral answers (nothing done, not handled, 1000 for no
// sensitivity, -1 for no drag value); a feature hides the ones it has. They
// are not virtual: the composer calls each feature's directly.
class SliderFeature
{
public:
    using Node = rapidxml::xml_node<char>;
    using Params = DeclarativeUI::ParametersAttributes;
    static constexpr const char* kFeaturesSource = "jucevelkarolib/src/widgets/sliders/SliderFeatures";

    virtual ISlider& GetSlider() = 0;
    virtual const ISlider& GetSlider() const = 0;

    void SetAttributes(const Node*, const std::string&, DeclarativeUI::SShared&, const Params&) {}
    static void AddAttributesToMap(DeclarativeUI::AttributesMap&) {}
    void PaintFeature(juce::Graphics&) const {}
    void OnParamValueChangedFeature(int) {}
    void OnSetParamValueFeature(float) {}
    void CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>&) {}
    bool OnMouseEventFeature(int, const juce::MouseEvent&, int&) { return false; }
    bool OnMouseWheelFeature(const juce::MouseEvent&, const juce::MouseWheelDetails&, int&) { return false; }
    float GetDragSensitivityFeature(const juce::MouseEvent&, int) const { return ISlider::kNoOverride; }
    DragValue ComputeDragValueFeature(int, float, float) const { return {-1.0f, false}; }

    // The position of the first parameter titled so, -1 when none.
    static int FindTitle(const Params& params, const std::string& title);

protected:
    SliderFeature() = default;
    ~SliderFeature() = default;
    SliderFeature(const SliderFeature&) = delete;
    SliderFeature& operator=(const SliderFeature&) = delete;

    // Shared readings of the features.
    float ShownValue(int paramId) const;
    int IdAt(int index) const;
};

// The feature of the plain sliders: nothing at all.
class WithNoFeature : public SliderFeature
{
};

} // namespace Velkaro::JuceVelkaroLib
