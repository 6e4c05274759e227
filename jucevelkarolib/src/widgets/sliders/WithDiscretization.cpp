/*
 * Turns a drag's start value and delta into the nearest of a fixed number of steps spaced evenly
 * in plain units, then converts back to normalized. The step count comes from the XML attribute or
 * the slot, and the drag computation reads it afresh.
 */
#include "jucevelkarolib/src/widgets/sliders/WithDiscretization.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithDiscretization::SetAttributes(const Node* node, const std::string&, DeclarativeUI::SShared& shared,
                                       const Params&)
{
    mNbSteps = SliderXmlReader(node, shared).Int("steps", -1);
    ISlider& slider = GetSlider();
    juce::Component::SafePointer<juce::Component> self(&slider);
    slider.RegisterSlot<void(int)>("SetNbDiscretizationSteps", DeclarativeUI::e_void_int,
                                   [this, self](int steps)
                                   {
                                       if (self != nullptr)
                                           mNbSteps = steps;
                                   });
}

void WithDiscretization::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("steps", &WithDiscretization::mNbSteps, -1);
}

DragValue WithDiscretization::ComputeDragValueFeature(int, float v, float d) const
{
    if (d == 0.0f)
        return {v, false};
    const int n = mNbSteps;
    // Fewer than two steps, as with the default -1, means no snapping; a single step would also
    // make k zero, and the rounding below divides by it.
    if (n < 2)
        return {v + d, false};
    auto& slider = const_cast<ISlider&>(GetSlider());
    MappingTools::ParamMapping mapping =
        slider.GetParameterController(IViewControlled::kNoParamId)->GetMapping();
    const bool inverted = mapping.mInverted;
    // This copy loses its inversion; x and w are flipped by hand instead, with top and bottom
    // swapped to match.
    mapping.mInverted = false;
    const float top = inverted ? mapping.NormalizedToPlain(0.0f) : mapping.NormalizedToPlain(1.0f);
    const float bottom = inverted ? mapping.NormalizedToPlain(1.0f) : mapping.NormalizedToPlain(0.0f);
    if (top == bottom)
        return {v + d, false};
    const double k = static_cast<double>(n - 1) / (static_cast<double>(top) - bottom);
    float x = v + d;
    if (inverted)
        x = 1.0f - x;
    x = std::max(0.0f, std::min(x, 1.0f));
    // The grid starts at the range's bottom: n steps from bottom to top,
    // whatever the range's offset from zero.
    const double plain = mapping.NormalizedToPlain(x);
    // With 5 steps over -10 to 10, k is 0.2: plain 3.2 gives 13.2 * 0.2 = 2.64, rounded to 3, and
    // 3 / 0.2 - 10 = 5.
    const float q = static_cast<float>(bottom + std::round((plain - bottom) * k) / k);
    float w = mapping.PlainToNormalized(q);
    if (inverted)
        w = 1.0f - w;
    w = std::max(0.0f, std::min(w, 1.0f));
    // The drag restarts from every step it reaches.
    return {w, w != v};
}

} // namespace Velkaro::JuceVelkaroLib
