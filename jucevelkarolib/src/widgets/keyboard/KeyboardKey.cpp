/*
 * Links one piano key to the mouse and to its parameter: presses go out to the listeners, and the
 * picture follows the parameter when it changes.
 */
#include "jucevelkarolib/src/widgets/keyboard/KeyboardKey.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

namespace Velkaro::JuceVelkaroLib
{

KeyboardKey::KeyboardKey(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         std::uint32_t paramId, std::uint32_t note)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
}

void KeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    // Calls SmartComponent directly, past ButtonControlled, so the button's own press handling
    // does not run.
    DeclarativeUI::SmartComponent::mouseDown(event);
}

void KeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    // Skips ButtonControlled for the same reason as mouseDown.
    DeclarativeUI::SmartComponent::mouseUp(event);
}

void KeyboardKey::OnParameterChanged(std::uint32_t)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", this,
                                    [this]
                                    {
                                        // Any velocity shows the key down, however soft.
                                        SetShownState(GetParameterController(kNoParamId)->GetValue() > 0.0f);
                                    });
}

} // namespace Velkaro::JuceVelkaroLib
