#pragma once

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// Numbered grain slots 0..n-1, each free or taken, kept as a boundary-tag
// free list: consecutive free slots form a run whose first and last slot
// both carry {length, next run's first slot, previous run's last slot}; the
// slots inside a run hold {1, none, none} and a taken slot {0, none, none}.
// Runs never touch and are listed by position from head to tail, so the
// head is always the lowest free slot (taking it is constant time) and a
// release merges with its neighbours by looking at the two records beside it.
//
// Audio thread only; only Resize allocates. Every slot number that comes in
// is checked: a full pool (head none), an out-of-range slot or a slot in the
// wrong state changes nothing and writes nothing outside the records.
class GrainSlotPool
{
public:
    static constexpr uint16_t kNone = 0xFFFF;
    // 16-bit lengths with 0xFFFF reserved for none.
    static constexpr uint32_t kMaxSlots = 65534;

    struct Record
    {
        uint16_t mLength = 0;
        uint16_t mNext = kNone;
        uint16_t mPrevious = kNone;
    };

    struct TakeResult
    {
        uint16_t mSlot = kNone;
        // First slot of the nearest free run before the slot, or none.
        uint16_t mHint = kNone;
        bool mTaken = false;
    };

    GrainSlotPool() = default;

    // n slots forming one free run [0, n - 1]. More than kMaxSlots throws
    // std::length_error. Meant for an empty pool; on a used one every slot
    // becomes free again.
    void Resize(uint32_t slots);

    // Takes a free slot. The hint, the first slot of a free run before the
    // slot, lets the search for an inner slot's run start there instead of at
    // the head; a hint that no longer names such a run is ignored.
    TakeResult Take(uint16_t hint, uint16_t slot) noexcept;
    TakeResult TakeHead() noexcept { return Take(kNone, mHead); }

    // Frees a taken slot: the slot in the lower 16 bits, a search hint in the
    // upper 16. A free or out-of-range slot is ignored (a second release must
    // not count twice or link a run into the list twice).
    void Release(uint32_t slotAndHint) noexcept;
    static uint32_t Pack(uint16_t slot, uint16_t hint) noexcept
    {
        return static_cast<uint32_t>(slot) | (static_cast<uint32_t>(hint) << 16);
    }

    // Frees a taken slot as a run of its own, linked at its place in the
    // list; returns the slot. When a neighbour is free the slot joins it
    // instead (runs must never touch), exactly as Release does.
    uint16_t InsertRun(uint16_t slot, uint16_t hint) noexcept;

    uint32_t GetSlotCount() const noexcept { return mSlotCount; }
    uint32_t GetTakenCount() const noexcept { return mTaken; }
    uint16_t GetHead() const noexcept { return mHead; }
    uint16_t GetTail() const noexcept { return mTail; }
    bool IsFull() const noexcept { return mHead == kNone; }
    bool IsFree(uint16_t slot) const noexcept { return slot < mSlotCount && mRecords[slot].mLength != 0; }
    // Records 0..n; record n is the always-taken sentinel.
    const Record& GetRecord(uint16_t slot) const noexcept { return mRecords[slot]; }

private:
    // The first slot of the run whose last slot is `last`.
    uint16_t RunStartOf(uint16_t last) const noexcept;
    uint16_t RunEndOf(uint16_t first) const noexcept;
    void WriteRun(uint16_t first, uint16_t last, uint16_t next, uint16_t previous) noexcept;
    // Relinks the neighbours of a run that now spans first..last.
    void SetNextOfRunEndingAt(uint16_t last, uint16_t next) noexcept;
    void SetPreviousOfRunStartingAt(uint16_t first, uint16_t previous) noexcept;
    // Where the walk for `slot` starts: the hint when it names a run start
    // before the slot, else the head.
    uint16_t WalkStart(uint16_t hint, uint16_t slot) const noexcept;
    void LinkSingle(uint16_t slot, uint16_t hint) noexcept;

    std::vector<Record> mRecords;
    uint32_t mSlotCount = 0;
    uint32_t mTaken = 0;
    uint16_t mHead = kNone;
    uint16_t mTail = kNone;
};

} // namespace Velkaro::dsp
