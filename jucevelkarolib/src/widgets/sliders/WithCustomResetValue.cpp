/*
 * Replaces the usual reset on double-click with a write of a configured normalized value. Setup
 * reads that value and registers a slot that switches the feature on or off; the mouse handler
 * then consults both and returns true only when it has done the reset itself.
 */
#include "jucevelkarolib/src/widgets/sliders/WithCustomResetValue.h"

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithCustomResetValue::SetAttributes(const Node* node, const std::string&, DeclarativeUI::SShared& shared,
                                         const Params&)
{
    mCustomResetValue = SliderXmlReader(node, shared).Float("custom-reset-value", 0.5f);
    ISlider& slider = GetSlider();
    juce::Component::SafePointer<juce::Component> self(&slider);
    // The lambda keeps a raw this, so the watched slider pointer has to be tested first: a signal
    // arriving after the slider is deleted then writes nothing.
    slider.RegisterSlot<void(int)>("UseCustomReset", DeclarativeUI::e_void_int,
                                   [this, self](int value)
                                   {
                                       if (self != nullptr)
                                           mUseCustomReset = value > 0;
                                   });
}

void WithCustomResetValue::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("custom-reset-value", &WithCustomResetValue::mCustomResetValue, 0.5f);
}

bool WithCustomResetValue::OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId)
{
    ISlider& slider = GetSlider();
    if (kind != kSliderMouseDoubleClick || !mUseCustomReset || event.mods.isCtrlDown() ||
        !slider.GetParameterController(static_cast<std::uint32_t>(paramId))->AllowsDoubleClickReset())
        return false;
    // The reset is a gesture of its own, like the view's.
    const bool ownGesture = !slider.IsGestureOpen(paramId);
    // A gesture already open belongs to whoever began it; ending it here would cut that edit
    // short.
    if (ownGesture)
        slider.BeginEditGesture(paramId);
    slider.SetNormalizedValue(paramId, slider.GetEffectiveMapping(paramId), false, mCustomResetValue);
    if (ownGesture)
        slider.EndEditGesture(paramId);
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
