#pragma once

#include <set>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;

// Observer of smart components: mouse events, size and position changes,
// visibility (with a veto) and destruction. Calls arrive on the GUI message
// thread, synchronously, inside the component operation that causes them; a
// mouse event is a copy in the watched component's coordinates.
//
// A listener never dangles: the component drops it when the listener is
// destroyed first, and the listener forgets the component when the component
// is destroyed first (after ComponentBeingDeleted).
class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string name);
    virtual ~ISmartComponentListener();

    ISmartComponentListener(const ISmartComponentListener&) = delete;
    ISmartComponentListener& operator=(const ISmartComponentListener&) = delete;

    const std::string& GetListenerName() const noexcept { return mName; }

    virtual void ComponentClicked(SmartComponent* component, const juce::MouseEvent& event) = 0;
    virtual void MouseDoubleClicked(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MouseEntered(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MouseExited(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MousePressed(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MouseReleased(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MouseDragged(SmartComponent* component, const juce::MouseEvent& event);
    virtual void MouseMoved(SmartComponent* component, const juce::MouseEvent& event);
    // Sent by widgets of their own (buttons, text boxes), never by the base.
    virtual void ComponentActivated(SmartComponent* component);
    virtual void TextEdited(SmartComponent* component);
    virtual void TextEditEnded(SmartComponent* component, bool kept);
    virtual void TextReturnPressed(SmartComponent* component);
    // After the component laid its children out.
    virtual void ComponentResized(SmartComponent* component);
    virtual void ReservedFirst();
    virtual void ComponentMoved(SmartComponent* component);
    // Asked before anything changes; one refusal keeps the visibility.
    virtual bool AllowVisibilityChange(SmartComponent* component, bool visible);
    virtual void VisibilityChanged(SmartComponent* component, bool showing);
    // First thing in the component's destructor; the component is complete.
    virtual void ComponentBeingDeleted(SmartComponent* component);
    // An action's set-up once the whole GUI is built (the builder calls it
    // on every action after the components' own); does nothing here.
    virtual void InitAfterAllGUILoaded(juce::Component* rootView);
    virtual void ReservedSecond();

    // The components this listener is registered with.
    const std::set<SmartComponent*>& GetWatchedComponents() const noexcept { return mWatched; }

private:
    friend class SmartComponent;

    std::string mName;
    std::set<SmartComponent*> mWatched;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
