/*
 * Gives observers of smart components do-nothing reactions, so a concrete listener overrides just
 * the events it cares about and must supply only ComponentClicked, which has no body here. The one
 * step with an effect is the destructor, which uses mWatched to unregister from the components
 * still being watched.
 */
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

ISmartComponentListener::ISmartComponentListener(std::string name) : mName(std::move(name)) {}

// Without this a component would keep calling a destroyed listener.
ISmartComponentListener::~ISmartComponentListener()
{
    // The loop runs over a copy because SmartComponent is a friend and RemoveListener can erase
    // from mWatched; erasing the element being visited would invalidate the loop's iterator.
    const std::set<SmartComponent*> watched = mWatched;
    for (SmartComponent* component : watched)
        component->RemoveListener(this);
}

void ISmartComponentListener::InitAfterAllGUILoaded(juce::Component*) {}
void ISmartComponentListener::MouseDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MouseEntered(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MouseExited(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MousePressed(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MouseReleased(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MouseDragged(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::MouseMoved(SmartComponent*, const juce::MouseEvent&) {}
void ISmartComponentListener::ComponentActivated(SmartComponent*) {}
void ISmartComponentListener::TextEdited(SmartComponent*) {}
void ISmartComponentListener::TextEditEnded(SmartComponent*, bool) {}
void ISmartComponentListener::TextReturnPressed(SmartComponent*) {}
void ISmartComponentListener::ComponentResized(SmartComponent*) {}
void ISmartComponentListener::ReservedFirst() {}
void ISmartComponentListener::ComponentMoved(SmartComponent*) {}
bool ISmartComponentListener::AllowVisibilityChange(SmartComponent*, bool)
{
    // Consent is the default because a single refusal blocks the change: a listener without an
    // opinion must not freeze the component's visibility.
    return true;
}
void ISmartComponentListener::VisibilityChanged(SmartComponent*, bool) {}
void ISmartComponentListener::ComponentBeingDeleted(SmartComponent*) {}
void ISmartComponentListener::ReservedSecond() {}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
