/*
 * Forwards the audio thread's MIDI-learn questions to the configuration manager given at
 * construction and keeps no state of its own, so takeover state and the jump option live in that
 * manager. The look-up and the takeover name the same table constant, which ties a takeover to the
 * table its assignment came from.
 */
#include "wrapperlib/src/midi/MidiConfigAssignments.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

namespace Velkaro::WrapperLib
{

namespace
{

// The table of the current controller configuration, preferred over the
// user's where it has an assignment.
constexpr int kControllerTable = 1;

} // namespace

bool MidiConfigAssignments::GetAssignment(int32_t controller, int32_t channel,
                                          MidiControllerAssignment& assignment) const noexcept
{
    return mMidi.GetAssignment(controller, channel, assignment.paramId, assignment.minimum,
                               assignment.maximum, assignment.relative, assignment.takeoverMode,
                               kControllerTable);
}

bool MidiConfigAssignments::ApplyTakeover(int32_t controller, int32_t channel, int32_t mode, float& value,
                                          float incoming) noexcept
{
    return mMidi.ApplyTakeover(kControllerTable, controller, channel, mode, value, incoming);
}

void MidiConfigAssignments::ResetTakeoverState() noexcept
{
    // The reset passes no table, unlike the look-up and the takeover above.
    mMidi.ResetTakeoverStates();
}

bool MidiConfigAssignments::GetTakeoverJumpOption() const noexcept
{
    return mMidi.GetTakeoverJumpOption();
}

void MidiConfigAssignments::SetTakeoverJumpOption(bool jump) noexcept
{
    mMidi.SetTakeoverJumpOption(jump);
}

} // namespace Velkaro::WrapperLib
