#pragma once

#include "dsplib/framework/EngineEventQueue.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace Velkaro::dsp
{

// Note-offs that found a block's outgoing list full (or no list at all), held
// until a later block has room: a lost note-off leaves a note hanging.
//
// One entry per channel and key, in the order each key was first carried, so
// the carry never needs more room than there are keys and never overflows.
// A key carried again while it waits either adds to its entry's count (each
// note-off ends one of several stacked notes) or says nothing new, as the
// owner chooses. While anything waits, new note-offs queue up behind it, and
// an owner sends no note-on ahead of them: a re-struck key would otherwise be
// cut by its older release.
//
// Audio thread only; nothing allocates.
class NoteOffCarry
{
public:
    static constexpr uint32_t kKeyCount = 16 * 128; // channels x keys

    enum class Repeats
    {
        kCount,   // every note-off of a key is delivered
        kCollapse // one note-off per waiting key
    };

    explicit NoteOffCarry(Repeats repeats) noexcept : mRepeats(repeats) {}

    // Pushes the note-off into out when nothing waits and out has room,
    // carries it otherwise (out may be null).
    void Send(const EngineEvent& noteOff, EngineEventQueue* out) noexcept;

    // Moves waiting note-offs into out, oldest key first, as far as it has
    // room; a key's entry is taken note-off by note-off.
    void Flush(EngineEventQueue& out) noexcept;

    bool IsEmpty() const noexcept { return mKeys == 0; }
    // Note-offs waiting, repeats included.
    uint32_t GetCount() const noexcept { return mNoteOffs; }

    // Channel and key of a note event, 0..kKeyCount - 1.
    static uint32_t KeyOf(const EngineEvent& event) noexcept;

private:
    struct Entry
    {
        EngineEvent mEvent;
        uint16_t mCount;
    };

    void Carry(const EngineEvent& noteOff) noexcept;

    Repeats mRepeats;
    // A ring of entries, mKeys of them from mFirst on; a waiting key's
    // entry sits at mSlotOfKey[key].
    std::array<Entry, kKeyCount> mEntries{};
    std::array<uint16_t, kKeyCount> mSlotOfKey{};
    std::bitset<kKeyCount> mWaiting;
    uint32_t mFirst = 0;
    uint32_t mKeys = 0;
    uint32_t mNoteOffs = 0;
};

} // namespace Velkaro::dsp
