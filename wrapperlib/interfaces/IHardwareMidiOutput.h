#pragma once

// What the audio thread hands the hardware controller's output: the engine
// values the controller mirrors, queued for the output's worker, and the
// wake-up after a block, and what it asks of it: whether values and notes
// go back to the controller at all. No call blocks or allocates.

namespace Velkaro::Processor
{
struct ParamValueChange;
} // namespace Velkaro::Processor

namespace Velkaro::WrapperLib
{

class IHardwareMidiOutput
{
public:
    virtual ~IHardwareMidiOutput() = default;

    // false (counted by the output) when its queue is full.
    virtual bool
    AddParameterPacketOnAudioMidiOutputQueue(const Processor::ParamValueChange& change) noexcept = 0;
    // Wakes the output's worker when its queue holds records.
    virtual void WakeUpIfPending() noexcept = 0;
    // Whether the controller mirrors the values it drives.
    virtual bool IsHardwareFeedbackOn() const noexcept = 0;
    // Whether the keys played light the controller's keys.
    virtual bool ShouldForwardNotes() const noexcept = 0;
};

} // namespace Velkaro::WrapperLib
