/*
 * Writes a value into a second parameter when the mouse is released or double-clicked, leaving it
 * untouched during the drag. SetAttributes must have resolved the secondary index first.
 */
#include "jucevelkarolib/src/widgets/sliders/WithNotifyOnMouseUp.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithNotifyOnMouseUp::SetAttributes(const Node*, const std::string& name, DeclarativeUI::SShared&,
                                        const Params& params)
{
    mSecondaryParamIndex = FindTitle(params, "secondary");
    if (mSecondaryParamIndex < 0)
        ThrowCException("(" + name +
                            ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ",
                        {kFeaturesSource, 1894});
}

bool WithNotifyOnMouseUp::OnMouseEventFeature(int kind, const juce::MouseEvent&, int& paramId)
{
    if (kind != kSliderMouseDoubleClick && kind != kSliderMouseUp)
        return false;
    ISlider& slider = GetSlider();
    const int secondary = IdAt(mSecondaryParamIndex);
    // The slider's own mapping takes priority; otherwise the secondary's is used, as that is the
    // parameter being written.
    const MappingTools::ParamMapping mapping =
        slider.mUseOwnMapping
            ? slider.mMapping
            : slider.GetParameterController(static_cast<std::uint32_t>(secondary))->GetMapping();
    IParameterController* controller = slider.GetParameterController(static_cast<std::uint32_t>(paramId));
    // A double-click takes the default of the parameter under the mouse, not its current value.
    const float value =
        kind == kSliderMouseDoubleClick ? controller->GetDefaultValue() : controller->GetValue();
    // A gesture already open on the secondary belongs to whoever began it, so it is neither begun
    // again nor ended here.
    const bool ownGesture = !slider.IsGestureOpen(secondary);
    if (ownGesture)
        slider.BeginEditGesture(secondary);
    slider.SetNormalizedValue(secondary, mapping, false, slider.ToView(value));
    if (ownGesture)
        slider.EndEditGesture(secondary);
    // After a double-click the slider's own gesture is left alone.
    if (kind == kSliderMouseDoubleClick)
        return false;
    // The press's gesture ends here; the slider's own mouse-up then finds
    // nothing left to end.
    slider.EndEditGesture();
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
