/*
 * Keeps one parameter binding's MIDI assignment and turns it, with the display switches, into an
 * overlay colour and frame. Init stores the pointers and InitForComponent reads the assignment;
 * later changes arrive through SetAssignedController. Painting works the colour out afresh each
 * time, so no cached colour can go stale.
 */
#include "jucevelkarolib/src/Midi/MidiAssignable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/DeclarativeUI/IParameterController.h"
#include "jucevelkarolib/src/Midi/IMidiAssignmentManager.h"

namespace Velkaro::JuceVelkaroLib
{

void MidiAssignable::Init(IMidiAssignmentManager* manager, juce::Component* component,
                          DeclarativeUI::IParameterController* controller)
{
    if (component == nullptr)
        ThrowCException("Cannot have a parent null");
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
    // The channel and controller number come from the working copy of the
    // manager's current user configuration.
    mChannel = -1;
    // Cleared before the lookup, so a binding moved to an unassigned parameter doesn't keep the
    // previous one's numbers. The id 0xFFFFFFFF skips the lookup.
    mControllerNumber = -1;
    const std::uint32_t paramId = controller->GetParamId();
    if (mManager != nullptr && paramId != 0xFFFFFFFFu)
    {
        std::int32_t number = -1;
        std::int32_t channel = -1;
        if (mManager->GetControllerForParam(paramId, number, channel))
        {
            mControllerNumber = number;
            mChannel = channel;
        }
    }
    // JUCE's repaint only queues the painting, so the flags read below are in place before the
    // overlay is drawn.
    if (mAssignable && mComponent != nullptr)
        mComponent->repaint();
    mFlagA = controller->GetMidiFlagA();
    mFlagB = controller->GetMidiFlagB();
}

void MidiAssignable::SetAssignedController(int controllerNumber, int channel)
{
    if (!mAssignable)
        return;
    mControllerNumber = controllerNumber;
    mChannel = channel;
    if (mComponent != nullptr)
        mComponent->repaint();
}

void MidiAssignable::SetSecondKindDisplay(int which, bool visible) noexcept
{
    // Guards the two-element array: any other index is ignored.
    if (which == 0 || which == 1)
        mSecondDisplay[which] = visible;
}

void MidiAssignable::SetSecondKindMark(int which, bool on) noexcept
{
    if (which == 0 || which == 1)
        mSecondMark[which] = on;
}

std::uint32_t MidiAssignable::GetLearnOverlayColour() const noexcept
{
    constexpr std::uint32_t kNone = 0x00FFFFFFu;
    constexpr std::uint32_t kAssigned = 0x7FFF0000u;
    constexpr std::uint32_t kLearnable = 0x7F8A2BE2u;
    if (mComponent != nullptr)
        for (const juce::Component* c = mComponent; c != nullptr; c = c->getParentComponent())
            if (!c->isEnabled())
                return kNone;
    const bool secondDisplay = mSecondDisplay[0] || mSecondDisplay[1];
    if (!mLearnDisplay && !secondDisplay)
        return kNone;
    // The second kind is decided first so the learn display can overwrite it. With mFlagA and a
    // mark set the colour is red, but an assignable parameter with controller number -1 then turns
    // it blue-violet if mLearnDisplay is on.
    std::uint32_t colour = kNone;
    if (mFlagA && secondDisplay)
        colour = (mSecondMark[0] || mSecondMark[1]) ? kAssigned : kLearnable;
    if (mLearnDisplay && mAssignable)
        colour = mControllerNumber == -1 ? kLearnable : kAssigned;
    return colour;
}

bool MidiAssignable::PaintLearnOverlay(juce::Graphics& g) const
{
    const std::uint32_t colour = GetLearnOverlayColour();
    if (colour == 0x00FFFFFFu)
        return false;
    g.setColour(juce::Colour(colour));
    // A second-kind display alone draws no frame unless the parameter is selected, yet the colour
    // is set and the answer is true.
    if ((mLearnDisplay || mSelectedForLearn) && mComponent != nullptr)
        g.drawRect(mComponent->getLocalBounds(), mSelectedForLearn ? 2 : 1);
    return true;
}

bool MidiAssignable::IsInLearnDisplay() const noexcept
{
    // Ignores whether the owner is enabled, so this can be true while GetLearnOverlayColour gives
    // no colour.
    return (mAssignable && mLearnDisplay) || (mFlagA && (mSecondDisplay[0] || mSecondDisplay[1]));
}

} // namespace Velkaro::JuceVelkaroLib
