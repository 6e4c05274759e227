/*
 * Lets one slider edit two parameters by switching which binding is current around the base
 * class's mouse handling. mouseDown picks binding 1 through SelectParam before Slider::mouseDown
 * runs, and mouseUp goes back to binding 0 after Slider::mouseUp, so the order of those calls
 * decides which parameter a drag edits. A double-click bypasses the selection and works on the
 * whole list of bindings.
 */
#include "jucevelkarolib/src/widgets/sliders/DoubleSlider.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;

std::unique_ptr<DeclarativeUI::SmartComponent> DoubleSlider::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    const auto [parameters, attributes, first] = ReadSliderElement(node, name, shared, "double slider");
    auto slider = std::make_unique<DoubleSlider>(name, attributes, shared.mGenerator, first);
    // The image has to be in place before BindParameters, because binding sizes the control from
    // it.
    slider->LoadSliderImage(attributes, name, "double slider", 124, 128, kDoubleSliderSource);
    slider->BindParameters(*node, name, shared, parameters);
    return slider;
}

bool DoubleSlider::SelectParam(int index)
{
    return GuardGuiCallback("SelectParam", this,
                            [this, index]
                            {
                                // With a single binding, index 1 is rejected (1 >= 1) without
                                // raising an error, so a modified drag stays on the parameter
                                // already current.
                                if (index < 0 || static_cast<std::size_t>(index) >= GetBindingCount())
                                    return;
                                SelectParamIndex(index);
                                UpdateDiscreteCount(68, kDoubleSliderSource);
                            });
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    GuardGuiCallback("mouseDown", this,
                     [this, &event]
                     {
                         if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
                         {
                             GetParameterController(kNoParamId)->OnControlClicked(true, false);
                             SelectParam(1);
                         }
                         // Here the selection comes first and the click report second, the reverse
                         // of the branch above. The first argument is false for a plain Shift
                         // click and true when Control or the popup button is held as well.
                         if (event.mods.isShiftDown())
                         {
                             SelectParam(1);
                             GetParameterController(kNoParamId)
                                 ->OnControlClicked(event.mods.isPopupMenu() || event.mods.isCtrlDown(),
                                                    false);
                         }
                     });
    // Has to follow the selection, since the base handler opens the gesture on whichever parameter
    // is current.
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& event)
{
    // The gesture closes on the parameter it was opened on, whatever the
    // modifiers are at the release.
    Slider::mouseUp(event);
    SelectParam(0);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    GuardGuiCallback("mouseDoubleClick", this,
                     [this]
                     {
                         for (std::size_t i = 0; i < GetBindingCount(); ++i)
                             if (GetBinding(i).controller)
                                 GetBinding(i).controller->BeginEdit();
                         try
                         {
                             ResetAllParams(true);
                         }
                         catch (...)
                         {
                             // Closes the gestures opened above when the reset throws, as
                             // otherwise they would stay open; the rethrow then hands the error to
                             // the guard. Bindings without a controller are skipped in all three
                             // loops.
                             for (std::size_t i = 0; i < GetBindingCount(); ++i)
                                 if (GetBinding(i).controller)
                                     GetBinding(i).controller->EndEdit();
                             throw;
                         }
                         for (std::size_t i = 0; i < GetBindingCount(); ++i)
                             if (GetBinding(i).controller)
                                 GetBinding(i).controller->EndEdit();
                     });
}

float DoubleSlider::GetSensitivity(const juce::MouseEvent& event)
{
    // Shift and right-button drags also get the fixed 250; the base class is asked only while
    // Control is down.
    if (!event.mods.isCtrlDown())
        return 250.0f;
    return Slider::GetSensitivity(event);
}

} // namespace Velkaro::JuceVelkaroLib
