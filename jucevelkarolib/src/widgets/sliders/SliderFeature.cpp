/*
 * Gives slider features their shared lookups, going through GetSlider for parameter ids and
 * displayed values.
 */
#include "jucevelkarolib/src/widgets/sliders/SliderFeature.h"

namespace Velkaro::JuceVelkaroLib
{

// With duplicate titles the lowest index wins.
int SliderFeature::FindTitle(const Params& params, const std::string& title)
{
    for (std::size_t i = 0; i < params.paramNames.size(); ++i)
        if (params.paramNames[i] == title)
            return static_cast<int>(i);
    return -1;
}

// The controller is dereferenced unchecked, so paramId must belong to an existing parameter; a -1
// from IdAt would become 4294967295 in the cast.
float SliderFeature::ShownValue(int paramId) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    return slider.ToView(slider.GetParameterController(static_cast<std::uint32_t>(paramId))->GetValue());
}

// Negative indices stop here, before the slider is asked.
int SliderFeature::IdAt(int index) const
{
    if (index < 0)
        return -1;
    return static_cast<int>(GetSlider().GetParamIdFromIdx(index));
}

} // namespace Velkaro::JuceVelkaroLib
