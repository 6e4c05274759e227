#include "engine/processor/EngineInputQueue.h"

#include "basictools/MidiBytes.h"
#include "dsplib/framework/NoteOffCarry.h"

#include <bitset>
#include <cstring>

namespace Velkaro::Processor
{

bool EngineInputQueue::IsNoteOff(const dsp::EngineEvent& event) noexcept
{
    return Midi::IsNoteOff(event.mStatus, event.mData2);
}

void EngineInputQueue::BeginBlock() noexcept
{
    mQueue.Clear();
    uint32_t moved = 0;
    while (moved < mCarriedCount && mQueue.Push(mCarried[moved]))
        ++moved;
    if (moved == 0)
        return;
    mCarriedCount -= moved;
    std::memmove(mCarried, mCarried + moved, mCarriedCount * sizeof(dsp::EngineEvent));
}

void EngineInputQueue::Add(uint8_t status, uint8_t data1, uint8_t data2, uint8_t frame) noexcept
{
    dsp::EngineEvent event{dsp::kEngineEventMidi, 0, status, data1, data2, frame};
    // Behind anything already waiting, so the arrival order holds.
    if (mCarriedCount == 0 && mQueue.Push(event))
        return;
    event.mFrame = 0; // a later block takes it at its start
    CarryOver(event);
}

void EngineInputQueue::CarryOver(const dsp::EngineEvent& event) noexcept
{
    if (mCarriedCount < kCarryOverCapacity)
    {
        mCarried[mCarriedCount++] = event;
        return;
    }
    if (!IsNoteOff(event))
        return; // the list is full and only note-offs may displace others

    for (uint32_t i = 0; i < mCarriedCount; ++i)
    {
        if (!IsNoteOff(mCarried[i]))
        {
            EraseCarried(i);
            mCarried[mCarriedCount++] = event;
            return;
        }
    }

    // Only note-offs wait. A repeat of one of them releases nothing more.
    std::bitset<kCarryOverCapacity> waiting;
    for (uint32_t i = 0; i < mCarriedCount; ++i)
        waiting.set(dsp::NoteOffCarry::KeyOf(mCarried[i]));
    if (waiting.test(dsp::NoteOffCarry::KeyOf(event)))
        return;
    // The new note-off is distinct from all waiting ones, so fewer than
    // kCarryOverCapacity distinct slots fill the list: some slot repeats.
    // Its later copy is redundant and gives up its place.
    waiting.reset();
    for (uint32_t i = 0; i < mCarriedCount; ++i)
    {
        const uint32_t slot = dsp::NoteOffCarry::KeyOf(mCarried[i]);
        if (waiting.test(slot))
        {
            EraseCarried(i);
            mCarried[mCarriedCount++] = event;
            return;
        }
        waiting.set(slot);
    }
}

void EngineInputQueue::EraseCarried(uint32_t i) noexcept
{
    std::memmove(mCarried + i, mCarried + i + 1, (mCarriedCount - i - 1) * sizeof(dsp::EngineEvent));
    --mCarriedCount;
}

} // namespace Velkaro::Processor
