#pragma once

#include "dsplib/framework/EngineEventQueue.h"

#include <cstdint>

namespace Velkaro::Processor
{

// The processor's incoming MIDI for one engine block, and the hand-off that
// keeps events which do not fit.
//
// An engine block carries at most EngineEventQueue::kMaxBlockEvents events.
// What arrives beyond that waits in the carry-over list and opens the next
// block, in arrival order; while anything waits, new events queue up behind
// it so the order never changes. A lost note-off leaves a note hanging, so
// when even the carry-over list is full it gives up other events first, then
// note-offs that repeat one already waiting; its capacity covers every
// channel-and-key pair, so a note-off always finds room.
//
// Unlike the note-off carries further down (dsp::NoteOffCarry), this list
// holds every kind of event in one arrival order: a note-off kept apart from
// the note-ons around it could overtake one, or fall behind a re-strike.
//
// Each event keeps the frame of the engine block it acts at; one carried
// over to a later block is late already and acts at that block's start.
//
// Feeding (Add) and draining (BeginBlock, then the synth reading GetQueue)
// happen on the audio thread between and inside engine blocks; nothing
// allocates.
class EngineInputQueue
{
public:
    static constexpr uint32_t kCarryOverCapacity = 16 * 128; // channels x keys

    EngineInputQueue() noexcept = default;

    // Starts an engine block: the queue is emptied and refilled with the
    // oldest carried-over events.
    void BeginBlock() noexcept;

    // Queues one MIDI message for this block at `frame`, or carries it over.
    void Add(uint8_t status, uint8_t data1, uint8_t data2, uint8_t frame = 0) noexcept;

    // The block's events as the synth reads them.
    dsp::EngineEventQueue& GetQueue() noexcept { return mQueue; }
    const dsp::EngineEventQueue& GetQueue() const noexcept { return mQueue; }

    uint32_t GetCarriedCount() const noexcept { return mCarriedCount; }
    const dsp::EngineEvent& GetCarried(uint32_t i) const noexcept { return mCarried[i]; }

    // A note-off: status 0x8n, or 0x9n with velocity 0.
    static bool IsNoteOff(const dsp::EngineEvent& event) noexcept;

private:
    void CarryOver(const dsp::EngineEvent& event) noexcept;
    void EraseCarried(uint32_t i) noexcept;

    dsp::EngineEventQueue mQueue;
    dsp::EngineEvent mCarried[kCarryOverCapacity] = {};
    uint32_t mCarriedCount = 0;
};

} // namespace Velkaro::Processor
