/*
 * Adds a toggle state and hover repainting to SmartComponent, whose own mouse handling still runs
 * for each event.
 */
#include "jucevelkarolib/src/widgets/Button.h"

#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"

namespace Velkaro::JuceVelkaroLib
{

Button::Button(const std::string& name, bool toggle) : SmartComponent(name), mToggle(toggle) {}

Button::~Button() = default;

void Button::mouseUp(const juce::MouseEvent& event)
{
    // Listeners read the new state in their click handling.
    if (mToggle && isEnabled() && !IsDisabledInTree() && contains(event.getPosition()))
        mToggleState = !mToggleState;
    // Comes after the flip; a release outside the button or on a disabled one gets here with the
    // state unchanged.
    SmartComponent::mouseUp(event);
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    if (GetHoverColour().getAlpha() != 0)
        repaint();
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    if (GetHoverColour().getAlpha() != 0)
        repaint();
}

void Button::SetToggleState(bool state)
{
    // Setting the same state again notifies nobody, which also ends loops between listeners.
    if (state == mToggleState)
        return;
    mToggleState = state;
    repaint();
    // Iterates over a copy, so a listener may unregister during the call.
    for (auto* listener : std::set<DeclarativeUI::ISmartComponentListener*>(GetListeners()))
        listener->ComponentActivated(this);
}

void Button::UpdateIcon()
{
    repaint();
}

} // namespace Velkaro::JuceVelkaroLib
