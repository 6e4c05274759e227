#pragma once

// What the audio thread asks of the MIDI-learn configuration while it takes
// the host's controller helpers: the assignment of a controller on a channel
// and the takeover of its value. The takeover options are set and reset on
// the message thread. No call locks or allocates.

#include <cstdint>

namespace Velkaro::WrapperLib
{

// A controller's assignment: the target parameter (-1: none), the range
// its value spans, whether it moves relative to the current value, and its
// takeover mode.
struct MidiControllerAssignment
{
    int32_t paramId = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool relative = false;
    int32_t takeoverMode = 0;
};

class IRuntimeMidiAssignments
{
public:
    virtual ~IRuntimeMidiAssignments() = default;

    // The assignment of the controller, the current controller
    // configuration's preferred; false when there is none.
    virtual bool GetAssignment(int32_t controller, int32_t channel,
                               MidiControllerAssignment& assignment) const noexcept = 0;
    // Turns an incoming normalised controller value into the parameter's
    // value by the takeover mode; false: not applied yet, `value` unchanged.
    virtual bool ApplyTakeover(int32_t controller, int32_t channel, int32_t mode, float& value,
                               float incoming) noexcept = 0;
    virtual void ResetTakeoverState() noexcept = 0;
    virtual bool GetTakeoverJumpOption() const noexcept = 0;
    virtual void SetTakeoverJumpOption(bool jump) noexcept = 0;
};

} // namespace Velkaro::WrapperLib
