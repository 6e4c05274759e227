#pragma once

#include <cstddef>
#include <cstdint>

namespace Velkaro::dsp
{

// One entry of an engine event list: kind 1 is a MIDI message. The 32-bit
// word is carried along unread (the processor writes 0, the arpeggiator 1).
// mFrame is the frame of the engine block the event acts at (0: the block's
// start); it fits every block, whose size never exceeds 192 frames.
struct EngineEvent
{
    int32_t mKind;
    uint32_t mWord;
    uint8_t mStatus;
    uint8_t mData1;
    uint8_t mData2;
    uint8_t mFrame;
};

static_assert(sizeof(EngineEvent) == 12);
static_assert(offsetof(EngineEvent, mStatus) == 8);

inline constexpr int32_t kEngineEventEmpty = 0;
inline constexpr int32_t kEngineEventMidi = 1;

// The fixed event list of one engine block: the processor's input and output
// queues and the lists the synth builds on its stack. Lives inside its owner
// (no allocation); written and read on the audio thread only.
struct EngineEventQueue
{
    static constexpr uint32_t kCapacity = 256;
    // Writers stop at this many entries, so a list never holds more events
    // than one block may carry.
    static constexpr uint32_t kMaxBlockEvents = 254;

    uint32_t mCount = 0;
    EngineEvent mEvents[kCapacity] = {};

    // Appends while fewer than kMaxBlockEvents entries are held; an entry
    // offered to a full list is dropped (false).
    bool Push(const EngineEvent& event) noexcept
    {
        if (mCount >= kMaxBlockEvents)
            return false;
        mEvents[mCount++] = event;
        return true;
    }

    void Clear() noexcept { mCount = 0; }
};

static_assert(offsetof(EngineEventQueue, mEvents) == 4);
static_assert(sizeof(EngineEventQueue) == 4 + 256 * 12);

} // namespace Velkaro::dsp
