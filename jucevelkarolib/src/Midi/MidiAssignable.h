#pragma once

namespace juce
{
class Component;
}

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class IParameterController;
}

// The MIDI-learn record of one parameter binding: whether the parameter can
// be assigned, and the channel and controller number it is assigned to (-1
// while none). Neither the manager nor the component is owned.
// GUI message thread only.
class MidiAssignable
{
public:
    // Throws Velkaro::CException "Cannot have a parent null" for a null
    // component; otherwise stores manager and component and reads the
    // controller's answers (InitForComponent).
    void Init(IMidiAssignmentManager* manager, juce::Component* component,
              DeclarativeUI::IParameterController* controller);
    // The same with the stored manager and component, after the binding's
    // parameter changed. A null controller leaves the record as it was.
    void InitForComponent(DeclarativeUI::IParameterController* controller);

    bool IsAssignable() const noexcept { return mAssignable; }
    int GetChannel() const noexcept { return mChannel; }
    int GetControllerNumber() const noexcept { return mControllerNumber; }
    bool GetFlagA() const noexcept { return mFlagA; }
    bool GetFlagB() const noexcept { return mFlagB; }
    IMidiAssignmentManager* GetManager() const noexcept { return mManager; }
    juce::Component* GetComponent() const noexcept { return mComponent; }

private:
    bool mAssignable = false;
    IMidiAssignmentManager* mManager = nullptr;
    juce::Component* mComponent = nullptr;
    int mChannel = -1;
    int mControllerNumber = -1;
    bool mFlagA = false;
    bool mFlagB = false;
};

} // namespace Velkaro::JuceVelkaroLib
