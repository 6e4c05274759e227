#pragma once

// The MIDI-learn configuration seen through the audio thread's narrow
// questions. A view over a configuration it does not own; cheap enough to
// make on the stack for one block.

#include "wrapperlib/interfaces/IRuntimeMidiAssignments.h"

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class MidiConfigAssignments final : public IRuntimeMidiAssignments
{
public:
    explicit MidiConfigAssignments(JuceVelkaroLib::MidiConfigManager& midi) noexcept : mMidi(midi) {}

    bool GetAssignment(int32_t controller, int32_t channel,
                       MidiControllerAssignment& assignment) const noexcept override;
    bool ApplyTakeover(int32_t controller, int32_t channel, int32_t mode, float& value,
                       float incoming) noexcept override;
    void ResetTakeoverState() noexcept override;
    bool GetTakeoverJumpOption() const noexcept override;
    void SetTakeoverJumpOption(bool jump) noexcept override;

private:
    JuceVelkaroLib::MidiConfigManager& mMidi;
};

} // namespace Velkaro::WrapperLib
