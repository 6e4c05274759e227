/*
 * Delivers note-offs in order even when the outgoing queue is full. Send pushes directly only
 * while nothing waits; otherwise Carry files the event in the ring, and Flush later drains it from
 * mFirst on.
 */
#include "dsplib/framework/NoteOffCarry.h"

#include "basictools/MidiBytes.h"

namespace Velkaro::dsp
{

uint32_t NoteOffCarry::KeyOf(const EngineEvent& event) noexcept
{
    // Channel value 2 with key 60 gives 2 * 128 + 60 = 316.
    return (static_cast<uint32_t>(Midi::ChannelOf(event.mStatus)) << 7) | Midi::DataOf(event.mData1);
}

void NoteOffCarry::Send(const EngineEvent& noteOff, EngineEventQueue* out) noexcept
{
    if (mKeys == 0 && out != nullptr && out->Push(noteOff))
        return;
    Carry(noteOff);
}

void NoteOffCarry::Carry(const EngineEvent& noteOff) noexcept
{
    const uint32_t key = KeyOf(noteOff);
    if (mWaiting.test(key))
    {
        Entry& entry = mEntries[mSlotOfKey[key]];
        if (mRepeats == Repeats::kCount && entry.mCount < UINT16_MAX)
        {
            ++entry.mCount;
            ++mNoteOffs;
        }
        return;
    }
    // One entry per key: there is always room. A later block takes it at
    // its start.
    const uint32_t slot = (mFirst + mKeys) % kKeyCount;
    // The ring wraps: mFirst 2047 with one key waiting gives slot 0.
    mEntries[slot] = Entry{noteOff, 1};
    mEntries[slot].mEvent.mFrame = 0;
    mSlotOfKey[key] = static_cast<uint16_t>(slot);
    mWaiting.set(key);
    ++mKeys;
    ++mNoteOffs;
}

void NoteOffCarry::Flush(EngineEventQueue& out) noexcept
{
    while (mKeys > 0)
    {
        Entry& entry = mEntries[mFirst];
        while (entry.mCount > 0 && out.Push(entry.mEvent))
        {
            --entry.mCount;
            --mNoteOffs;
        }
        // No room left: the entry stays first with its remaining count, and its key stays marked
        // as waiting.
        if (entry.mCount > 0)
            return;
        mWaiting.reset(KeyOf(entry.mEvent));
        mFirst = (mFirst + 1) % kKeyCount;
        --mKeys;
    }
}

} // namespace Velkaro::dsp
