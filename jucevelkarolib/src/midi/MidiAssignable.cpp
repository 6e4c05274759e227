/*
 * Holds the MIDI learn and macro mapping state of one component and turns it into an overlay
 * colour and frame. Init ties it to a manager, an owner and a controller, whose answers decide
 * which modes apply. The setters ignore a mode the control does not support; otherwise they store
 * the state and repaint the owner. Painting then reads that state back, with ModesColour as the
 * single place that picks the colour.
 */
#include "jucevelkarolib/src/midi/MidiAssignable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Alpha 0, so filling with it leaves the component as it was.
constexpr std::uint32_t kLearnNoColour = 0x00FFFFFFu;
// Blue-violet and red, each with alpha 0x7F.
constexpr std::uint32_t kLearnNotAssignedColour = 0x7F8A2BE2u;
constexpr std::uint32_t kLearnAssignedColour = 0x7FFF0000u;
constexpr std::uint32_t kLearnFrameColour = 0xFF000000u;
} // namespace

void MidiAssignable::Init(IMidiAssignmentManager* manager, juce::Component* owner,
                          DeclarativeUI::IParameterController* controller)
{
    if (owner == nullptr)
        ThrowCException("Cannot have a parent null");
    mManager = manager;
    mOwner = owner;
    // The manager and owner are kept, but the capability flags stay as they were.
    if (controller == nullptr)
        return;
    InitForComponent(controller);
}

// Reads the capabilities afresh and clears the target and frame marks; the mode switches keep
// their values. A null controller turns all three capabilities off.
void MidiAssignable::InitForComponent(DeclarativeUI::IParameterController* controller)
{
    mMidiAssignable = controller != nullptr && mOwner != nullptr && controller->IsMidiAssignable();
    if (controller != nullptr)
    {
        controller->SetMidiAssignable(this);
        // The controller and channel come from the working copy of the
        // manager's current user configuration.
        const std::uint32_t paramId = controller->GetParamId();
        if (mManager != nullptr)
        {
            std::int32_t number = -1;
            std::int32_t channel = -1;
            // The id 0xFFFFFFFF is never looked up; it counts as unassigned, like a failed lookup.
            if (paramId != 0xFFFFFFFFu && mManager->GetControllerForParam(paramId, number, channel))
            {
                mController = number;
                mChannel = channel;
            }
            else
            {
                mController = -1;
                mChannel = -1;
            }
        }
    }
    // repaint only marks the area as dirty, so the fields set below are in place when painting
    // happens.
    if (mMidiAssignable && mOwner != nullptr)
        mOwner->repaint();
    mMappable = controller != nullptr && controller->IsMappable();
    mMacroAssignable = controller != nullptr && controller->IsMacroAssignable();
    mMapAssignTarget = false;
    mLearnFrameVisible = false;
}

void MidiAssignable::RepaintOwner()
{
    if (mOwner != nullptr)
        mOwner->repaint(mOwner->getLocalBounds());
}

void MidiAssignable::SetAssignedController(int controller, int channel)
{
    if (!mMidiAssignable)
        return;
    mController = controller;
    mChannel = channel;
    RepaintOwner();
}

void MidiAssignable::SetLearnFrameVisible(bool visible)
{
    if (!mMidiAssignable && !mMappable)
        return;
    mLearnFrameVisible = visible;
    RepaintOwner();
}

void MidiAssignable::SetLearnModeOn(bool on)
{
    if (!mMidiAssignable)
        return;
    mLearnModeOn = on;
    RepaintOwner();
}

// Also accepts a control that is only mappable: ModesColour gives it no colour, but its frame can
// show.
void MidiAssignable::SetMapAssignHighlight(bool on)
{
    if (!mMappable && !mMacroAssignable)
        return;
    mMapAssignHighlight = on;
    RepaintOwner();
}

void MidiAssignable::SetMapAssignModeOn(bool on)
{
    if (!mMacroAssignable)
        return;
    mMapAssignModeOn = on;
    RepaintOwner();
}

void MidiAssignable::SetMapAssignTarget(bool on)
{
    if (!mMacroAssignable)
        return;
    mMapAssignTarget = on;
    RepaintOwner();
}

void MidiAssignable::SetAssignedToMacro(bool on)
{
    if (!mMacroAssignable)
        return;
    mAssignedToMacro = on;
    RepaintOwner();
}

// One disabled ancestor is enough for false. A null owner gives true, so callers that need the
// owner test it themselves.
bool MidiAssignable::IsOwnerShownEnabled() const noexcept
{
    for (const juce::Component* c = mOwner; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}

std::uint32_t MidiAssignable::GetLearnOverlayColour() const noexcept
{
    if (!IsOwnerShownEnabled())
        return kLearnNoColour;
    if (!mLearnModeOn && !mMapAssignHighlight && !mMapAssignModeOn)
        return kLearnNoColour;
    return ModesColour();
}

// Learn mode is tested last and overrides the macro colour: a control assigned to a macro but with
// mController -1 shows blue-violet, not red, while learning. Controller 0 counts as assigned.
std::uint32_t MidiAssignable::ModesColour() const noexcept
{
    std::uint32_t colour = kLearnNoColour;
    if (mMacroAssignable && (mMapAssignHighlight || mMapAssignModeOn))
        colour = (mAssignedToMacro || mMapAssignTarget) ? kLearnAssignedColour : kLearnNotAssignedColour;
    if (mLearnModeOn && mMidiAssignable)
        colour = mController == -1 ? kLearnNotAssignedColour : kLearnAssignedColour;
    return colour;
}

// Draws the frame if it is due and leaves the overlay colour set on g; filling is up to the
// caller, and only after true. That colour may be the transparent one, when the active mode does
// not apply to this control.
bool MidiAssignable::PaintLearnOverlay(juce::Graphics& g) const
{
    if (mManager == nullptr || mOwner == nullptr)
        return false;
    if (!IsOwnerShownEnabled())
        return false;
    if (!mLearnModeOn && !mMapAssignHighlight && !mMapAssignModeOn)
        return false;
    if (IsLearnFrameShown())
    {
        g.setColour(juce::Colour(kLearnFrameColour));
        juce::Path frame;
        // The 2 pixel stroke is centred on a path inset by 1, so its outer edge meets the
        // component's: 40 wide, the path runs from 1 to 39 and the stroke from 0 to 40.
        frame.addRoundedRectangle(1.0f, 1.0f, static_cast<float>(mOwner->getWidth() - 2),
                                  static_cast<float>(mOwner->getHeight() - 2), 1.0f, 1.0f, true, true, true,
                                  true);
        g.strokePath(frame,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour(juce::Colour(ModesColour()));
    return true;
}

// Does not look at the enabled state, so it can be true while PaintLearnOverlay draws nothing.
bool MidiAssignable::IsLearnDisplayActive() const noexcept
{
    return (mMidiAssignable && mLearnModeOn) ||
           (mMacroAssignable && (mMapAssignHighlight || mMapAssignModeOn));
}

// A frame or target mark shows only while some mode is on; the marks themselves survive the mode
// being switched off.
bool MidiAssignable::IsLearnFrameShown() const noexcept
{
    return mOwner != nullptr && IsOwnerShownEnabled() &&
           (mLearnModeOn || mMapAssignHighlight || mMapAssignModeOn) &&
           (mLearnFrameVisible || mMapAssignTarget);
}

} // namespace Velkaro::JuceVelkaroLib
