/*
 * Take cuts one slot out of its free run and Release puts one back; both rewrite run ends and
 * neighbour links and leave the rest of the list untouched. WalkStart turns a caller's hint into a
 * trusted starting run, from which Take and LinkSingle walk upwards by position. WriteRun must set
 * a run's length before the relinking helpers or RunEndOf and RunStartOf use it, because they find
 * the opposite end from that length.
 */
#include "dsplib/oscillators/GrainSlotPool.h"

#include <stdexcept>

namespace Velkaro::dsp
{

namespace
{
// Length 0 is what IsFree tests. Inner slots hold 1, so a slot deep in a run reads as free without
// its run being searched.
constexpr GrainSlotPool::Record kTakenRecord{0, GrainSlotPool::kNone, GrainSlotPool::kNone};
constexpr GrainSlotPool::Record kInnerRecord{1, GrainSlotPool::kNone, GrainSlotPool::kNone};
} // namespace

void GrainSlotPool::Resize(uint32_t slots)
{
    if (slots > kMaxSlots)
        throw std::length_error("GrainSlotPool: more than 65534 slots.");
    // The extra record at index n stays taken, so a run cannot grow past the last slot.
    mRecords.assign(static_cast<size_t>(slots) + 1, kInnerRecord);
    mRecords[slots] = kTakenRecord;
    mSlotCount = slots;
    mTaken = 0;
    if (slots == 0)
    {
        mHead = mTail = kNone;
        return;
    }
    mHead = 0;
    mTail = static_cast<uint16_t>(slots - 1);
    WriteRun(0, mTail, kNone, kNone);
}

uint16_t GrainSlotPool::RunStartOf(uint16_t last) const noexcept
{
    // With last = 9 and length 4 the run starts at 9 + 1 - 4 = 6.
    return static_cast<uint16_t>(last + 1 - mRecords[last].mLength);
}

uint16_t GrainSlotPool::RunEndOf(uint16_t first) const noexcept
{
    return static_cast<uint16_t>(first + mRecords[first].mLength - 1);
}

void GrainSlotPool::WriteRun(uint16_t first, uint16_t last, uint16_t next, uint16_t previous) noexcept
{
    // Slots between the ends are not written, so a caller that merges runs must turn the old ends
    // into inner records itself. For a one-slot run both writes hit the same record.
    const Record record{static_cast<uint16_t>(last - first + 1), next, previous};
    mRecords[first] = record;
    mRecords[last] = record;
}

void GrainSlotPool::SetNextOfRunEndingAt(uint16_t last, uint16_t next) noexcept
{
    // No run before means the changed run is the first, so the head moves instead of a link.
    if (last == kNone)
    {
        mHead = next;
        return;
    }
    mRecords[last].mNext = next;
    mRecords[RunStartOf(last)].mNext = next;
}

void GrainSlotPool::SetPreviousOfRunStartingAt(uint16_t first, uint16_t previous) noexcept
{
    if (first == kNone)
    {
        mTail = previous;
        return;
    }
    mRecords[first].mPrevious = previous;
    mRecords[RunEndOf(first)].mPrevious = previous;
}

uint16_t GrainSlotPool::WalkStart(uint16_t hint, uint16_t slot) const noexcept
{
    // A hint of none is 0xFFFF, which is at or above any slot, so it falls back to the head here.
    if (hint >= slot || hint >= mSlotCount || mRecords[hint].mLength == 0)
        return mHead;
    if (hint == mHead)
        return hint;
    // A run's first slot is the one its predecessor names as next; inner
    // slots and last slots of longer runs fail this test.
    const uint16_t previous = mRecords[hint].mPrevious;
    if (previous != kNone && previous < hint && mRecords[previous].mNext == hint)
        return hint;
    return mHead;
}

GrainSlotPool::TakeResult GrainSlotPool::Take(uint16_t hint, uint16_t slot) noexcept
{
    TakeResult result;
    result.mSlot = slot;
    // TakeHead on a full pool passes none as the slot, which is out of range and ends here with
    // mTaken false.
    if (!IsFree(slot))
    {
        result.mHint = hint < slot ? hint : kNone;
        return result;
    }

    uint16_t first = WalkStart(hint, slot);
    uint16_t last = RunEndOf(first);
    // The slot is free, so it lies in a run at or after the walk's start.
    while (slot > last)
    {
        first = mRecords[first].mNext;
        last = RunEndOf(first);
    }
    // Copied, because WriteRun may overwrite this record before its links are used.
    const Record run = mRecords[first];

    if (first == last)
    {
        SetNextOfRunEndingAt(run.mPrevious, run.mNext);
        SetPreviousOfRunStartingAt(run.mNext, run.mPrevious);
        result.mHint = run.mPrevious == kNone ? kNone : RunStartOf(run.mPrevious);
    }
    else if (slot == first)
    {
        const uint16_t newFirst = static_cast<uint16_t>(first + 1);
        WriteRun(newFirst, last, run.mNext, run.mPrevious);
        SetNextOfRunEndingAt(run.mPrevious, newFirst);
        result.mHint = run.mPrevious == kNone ? kNone : RunStartOf(run.mPrevious);
    }
    else if (slot == last)
    {
        const uint16_t newLast = static_cast<uint16_t>(last - 1);
        WriteRun(first, newLast, run.mNext, run.mPrevious);
        SetPreviousOfRunStartingAt(run.mNext, newLast);
        result.mHint = first;
    }
    else
    {
        // Taking 6 from the run 4..9 leaves 4..5 and 7..9 linked to each other. The outer
        // neighbours need no change: the run before still names 4 and the run after still names
        // 5's old end, 9.
        WriteRun(first, static_cast<uint16_t>(slot - 1), static_cast<uint16_t>(slot + 1), run.mPrevious);
        WriteRun(static_cast<uint16_t>(slot + 1), last, run.mNext, static_cast<uint16_t>(slot - 1));
        result.mHint = first;
    }
    mRecords[slot] = kTakenRecord;
    ++mTaken;
    result.mTaken = true;
    return result;
}

void GrainSlotPool::LinkSingle(uint16_t slot, uint16_t hint) noexcept
{
    // The first run after the slot, and the last slot of the run before it.
    uint16_t next = WalkStart(hint, slot);
    uint16_t previous = kNone;
    while (next != kNone && next < slot)
    {
        // RunEndOf is read before next moves on, so previous ends as the last slot of the run just
        // below the slot, or none.
        previous = RunEndOf(next);
        next = mRecords[next].mNext;
    }
    mRecords[slot] = Record{1, next, previous};
    SetNextOfRunEndingAt(previous, slot);
    SetPreviousOfRunStartingAt(next, slot);
}

void GrainSlotPool::Release(uint32_t slotAndHint) noexcept
{
    const uint16_t slot = static_cast<uint16_t>(slotAndHint & 0xFFFFu);
    const uint16_t hint = static_cast<uint16_t>(slotAndHint >> 16);
    if (slot >= mSlotCount || mRecords[slot].mLength != 0)
        return;

    // Record n is always taken, so slot + 1 can be read for the last slot.
    const bool leftFree = slot > 0 && mRecords[slot - 1].mLength != 0;
    const bool rightFree = mRecords[slot + 1].mLength != 0;
    if (!leftFree && !rightFree)
    {
        LinkSingle(slot, hint);
    }
    else if (rightFree && !leftFree)
    {
        const uint16_t oldFirst = static_cast<uint16_t>(slot + 1);
        const uint16_t last = RunEndOf(oldFirst);
        const Record run = mRecords[oldFirst];
        // The old first slot now lies inside the run, unless that run had one slot and so is still
        // the end.
        if (oldFirst != last)
            mRecords[oldFirst] = kInnerRecord;
        WriteRun(slot, last, run.mNext, run.mPrevious);
        SetNextOfRunEndingAt(run.mPrevious, slot);
    }
    else if (leftFree && !rightFree)
    {
        const uint16_t oldLast = static_cast<uint16_t>(slot - 1);
        const uint16_t first = RunStartOf(oldLast);
        const Record run = mRecords[oldLast];
        if (oldLast != first)
            mRecords[oldLast] = kInnerRecord;
        WriteRun(first, slot, run.mNext, run.mPrevious);
        SetPreviousOfRunStartingAt(run.mNext, slot);
    }
    else
    {
        const uint16_t leftLast = static_cast<uint16_t>(slot - 1);
        const uint16_t rightFirst = static_cast<uint16_t>(slot + 1);
        const uint16_t first = RunStartOf(leftLast);
        const uint16_t last = RunEndOf(rightFirst);
        const uint16_t previous = mRecords[leftLast].mPrevious;
        const uint16_t next = mRecords[rightFirst].mNext;
        if (leftLast != first)
            mRecords[leftLast] = kInnerRecord;
        if (rightFirst != last)
            mRecords[rightFirst] = kInnerRecord;
        // Releasing 5 between the runs 3..4 and 6..8 gives 3..8. The outer ends keep their places,
        // so the links of the runs beyond them stay valid.
        mRecords[slot] = kInnerRecord;
        WriteRun(first, last, next, previous);
    }
    --mTaken;
}

uint16_t GrainSlotPool::InsertRun(uint16_t slot, uint16_t hint) noexcept
{
    Release(Pack(slot, hint));
    return slot;
}

} // namespace Velkaro::dsp
