/*
 * Turns the enter and leave callbacks of MouseEnterGroup into signals that other components can
 * connect to. Registering a signal by name creates its object, so the callbacks test the pointers
 * before they call them. The slot sets the flag that both callbacks check first, and names not
 * known here go on to SmartComponent. The destructor releases the slot connections before it
 * destroys the signals.
 */
#include "jucevelkarolib/src/declarativeui/SmartComponentMouseGroup.h"

#include "jucevelkarolib/src/declarativeui/GroupSignal.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// SmartComponent is the first base, so it is already built when MouseEnterGroup receives it as a
// juce::Component.
SmartComponentMouseGroup::SmartComponentMouseGroup(const std::string& name)
    : SmartComponent(name), MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

SmartComponentMouseGroup::~SmartComponentMouseGroup()
{
    // Nothing connected may run while the rest of the component goes, in
    // either direction.
    ReleaseSlotConnections();
    mMouseIsOverGroup.reset();
    mMouseExitVoid.reset();
    mMouseEnterVoid.reset();
}

std::unique_ptr<SmartComponent> SmartComponentMouseGroup::Create(const Node*, const std::string& name,
                                                                 SShared&)
{
    return std::make_unique<SmartComponentMouseGroup>(name);
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // Gives listeners a defined start value after the base has done its own setup; the mute flag
    // is not consulted here.
    if (mMouseIsOverGroup)
        (*mMouseIsOverGroup)(0);
}

bool SmartComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "MouseEnterVoid")
        return CreateGroupSignal<e_void_void>(*this, mMouseEnterVoid, name);
    if (name == "MouseExitVoid")
        return CreateGroupSignal<e_void_void>(*this, mMouseExitVoid, name);
    if (name == "MouseIsOverGroup")
        return CreateGroupSignal<e_void_int>(*this, mMouseIsOverGroup, name);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SmartComponentMouseGroup::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisableMouseEvents")
    {
        // Connections end in the destructor before any member goes.
        return RegisterSlot<void(int)>(name, e_void_int,
                                       [this](int value) { mMouseEventsEnabled = value == 0; });
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// The plain signal goes out before the one that carries the value, as it does on leaving.
void SmartComponentMouseGroup::OnMouseEnterGroup(const juce::MouseEvent&)
{
    if (!mMouseEventsEnabled)
        return;
    if (mMouseEnterVoid)
        (*mMouseEnterVoid)();
    if (mMouseIsOverGroup)
        (*mMouseIsOverGroup)(1);
}

void SmartComponentMouseGroup::OnMouseExitGroup(const juce::MouseEvent&)
{
    if (!mMouseEventsEnabled)
        return;
    if (mMouseExitVoid)
        (*mMouseExitVoid)();
    if (mMouseIsOverGroup)
        (*mMouseIsOverGroup)(0);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
