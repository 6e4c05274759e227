#include "jucevelkarolib/src/Midi/MidiAssignable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/DeclarativeUI/IParameterController.h"

namespace Velkaro::JuceVelkaroLib
{

void MidiAssignable::Init(IMidiAssignmentManager* manager, juce::Component* component,
                          DeclarativeUI::IParameterController* controller)
{
    if (component == nullptr)
        VELKARO_THROW("Cannot have a parent null");
    mManager = manager;
    mComponent = component;
    InitForComponent(controller);
}

void MidiAssignable::InitForComponent(DeclarativeUI::IParameterController* controller)
{
    if (controller == nullptr)
        return;
    mAssignable = controller->IsMidiAssignable();
    controller->SetMidiAssignable(this);
    // The channel and controller number come from the manager's current MIDI
    // configuration, which the MIDI-learn subsystem reads; until it is there
    // the record shows no assignment.
    mChannel = -1;
    mControllerNumber = -1;
    if (mAssignable && mComponent != nullptr)
        mComponent->repaint();
    mFlagA = controller->GetMidiFlagA();
    mFlagB = controller->GetMidiFlagB();
}

} // namespace Velkaro::JuceVelkaroLib
