/*
 * Checks a slot pool that keeps its free slots as a doubly linked list of runs, with each run's
 * length and links stored in the records at its two ends. The tests mirror takes and releases in a
 * std::set of taken slots. CheckedRuns turns that set into the expected runs, walks the pool's
 * list from the head and compares the two, so links, lengths, order and merging are tested
 * together. Other tests pin the hint that Take returns, refused takes, ignored releases and the
 * largest size.
 */
#include "dsplib/oscillators/GrainSlotPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using SlotRun = std::pair<uint32_t, uint32_t>; // first, last

// Walks the list from the head and checks every boundary-tag invariant
// against an independent model (the set of taken slots); returns the runs.
std::vector<SlotRun> CheckedRuns(const GrainSlotPool& pool, const std::set<uint32_t>& taken)
{
    // The expected runs are the longest stretches of untaken slots in ascending order: with 16
    // slots and 5 taken they are {0, 4} and {6, 15}. Two free runs that touch but were not merged
    // therefore fail the comparison.
    std::vector<SlotRun> expected;
    const uint32_t n = pool.GetSlotCount();
    for (uint32_t s = 0; s < n;)
    {
        if (taken.count(s) != 0)
        {
            ++s;
            continue;
        }
        uint32_t e = s;
        while (e + 1 < n && taken.count(e + 1) == 0)
            ++e;
        expected.push_back({s, e});
        s = e + 1;
    }

    std::vector<SlotRun> runs;
    // The two links name different ends: mNext is the first slot of the following run, while
    // mPrevious is the last slot of the run before.
    uint16_t previous = GrainSlotPool::kNone;
    // The size bound ends the walk if broken links form a loop, so that case shows up as a failed
    // comparison instead of a hang.
    for (uint16_t s = pool.GetHead(); s != GrainSlotPool::kNone && runs.size() <= n;)
    {
        const GrainSlotPool::Record first = pool.GetRecord(s);
        // The length counts the first slot too. A run of one slot has e equal to s, so both reads
        // return the same record and the inner loop does not run.
        const uint16_t e = static_cast<uint16_t>(s + first.mLength - 1);
        const GrainSlotPool::Record last = pool.GetRecord(e);
        EXPECT_EQ(first.mLength, last.mLength) << "run at " << s;
        EXPECT_EQ(first.mNext, last.mNext) << "run at " << s;
        EXPECT_EQ(first.mPrevious, previous) << "run at " << s;
        EXPECT_EQ(last.mPrevious, previous) << "run at " << s;
        // Slots between the two ends must read as length 1 with no next link, so old end records
        // have to be reset when runs merge around them.
        for (uint32_t i = s + 1u; i < e; ++i)
        {
            EXPECT_EQ(pool.GetRecord(static_cast<uint16_t>(i)).mLength, 1u) << "inner " << i;
            EXPECT_EQ(pool.GetRecord(static_cast<uint16_t>(i)).mNext, GrainSlotPool::kNone) << "inner " << i;
        }
        runs.push_back({s, e});
        previous = e;
        s = first.mNext;
    }
    // The tail is the last slot of the last run, not its start: a single run {0, 257} has tail
    // 257.
    EXPECT_EQ(pool.GetTail(), runs.empty() ? GrainSlotPool::kNone : runs.back().second);
    for (const uint32_t t : taken)
    {
        EXPECT_EQ(pool.GetRecord(static_cast<uint16_t>(t)).mLength, 0u) << "taken " << t;
        EXPECT_FALSE(pool.IsFree(static_cast<uint16_t>(t)));
    }
    // The record just past the last slot must stay readable and have length 0, like a taken slot.
    // A pool of n slots thus has at least n + 1 records.
    EXPECT_EQ(pool.GetRecord(static_cast<uint16_t>(n)).mLength, 0u) << "sentinel";
    EXPECT_EQ(pool.GetTakenCount(), taken.size());
    EXPECT_EQ(runs, expected);
    return runs;
}

TEST(GrainSlotPoolTest, ResizedPoolIsOneFreeRun)
{
    GrainSlotPool pool;
    pool.Resize(258);
    EXPECT_EQ(pool.GetHead(), 0u);
    EXPECT_EQ(pool.GetTail(), 257u);
    EXPECT_EQ(CheckedRuns(pool, {}), (std::vector<SlotRun>{{0, 257}}));
}

TEST(GrainSlotPoolTest, TakesAndReleasesSlotsKeepingRunsOrderedAndMerged)
{
    struct Step
    {
        bool take;
        uint16_t slot;
        std::vector<SlotRun> runs;
    };
    // The steps of a case act on one pool in turn, and each lists the whole set of free runs that
    // must be left after it.
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"head", {{true, 0, {{1, 257}}}, {false, 0, {{0, 257}}}}},
        {"tail", {{true, 257, {{0, 256}}}, {false, 257, {{0, 257}}}}},
        {"inner split and merge", {{true, 100, {{0, 99}, {101, 257}}}, {false, 100, {{0, 257}}}}},
        {"lone slot between taken ones",
         {{true, 10, {{0, 9}, {11, 257}}},
          {true, 11, {{0, 9}, {12, 257}}},
          {true, 12, {{0, 9}, {13, 257}}},
          {false, 11, {{0, 9}, {11, 11}, {13, 257}}},
          {false, 10, {{0, 11}, {13, 257}}},
          {false, 12, {{0, 257}}}}},
        {"single-slot run leaves the list",
         {{true, 1, {{0, 0}, {2, 257}}},
          {true, 0, {{2, 257}}},
          {false, 1, {{1, 257}}},
          {false, 0, {{0, 257}}}}},
        {"last free slot",
         {{true, 256, {{0, 255}, {257, 257}}},
          {true, 257, {{0, 255}}},
          {false, 257, {{0, 255}, {257, 257}}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GrainSlotPool pool;
        pool.Resize(258);
        std::set<uint32_t> taken;
        for (const Step& step : c.steps)
        {
            if (step.take)
            {
                EXPECT_TRUE(pool.Take(GrainSlotPool::kNone, step.slot).mTaken) << step.slot;
                taken.insert(step.slot);
            }
            else
            {
                pool.Release(step.slot);
                taken.erase(step.slot);
            }
            // The runs are checked twice: inside CheckedRuns against the set, and here against the
            // list written out by hand, which also guards the model itself.
            EXPECT_EQ(CheckedRuns(pool, taken), step.runs) << (step.take ? "take " : "release ") << step.slot;
        }
    }
}

TEST(GrainSlotPoolTest, TakeReportsTheNearestFreeRunBefore)
{
    GrainSlotPool pool;
    pool.Resize(50);
    EXPECT_EQ(pool.Take(GrainSlotPool::kNone, 20).mHint, 0u); // inside [0, 49]: its own run's start
    EXPECT_EQ(pool.Take(GrainSlotPool::kNone, 21).mHint, 0u); // start of [21, 49]: run [0, 19] before
    // Slot 0 starts the run [0, 19] and no run lies before it, so there is no hint to give.
    EXPECT_EQ(pool.Take(GrainSlotPool::kNone, 0).mHint, GrainSlotPool::kNone);
    const GrainSlotPool::TakeResult inner = pool.Take(1, 30); // hint 1 starts [1, 19]
    EXPECT_TRUE(inner.mTaken);
    // The free runs were [1, 19] and [22, 49]. Taking 30 splits the second, and the hint is the
    // start of its left part, 22.
    EXPECT_EQ(inner.mHint, 22u);
}

TEST(GrainSlotPoolTest, TakingATakenSlotChangesNothing)
{
    GrainSlotPool pool;
    pool.Resize(16);
    ASSERT_TRUE(pool.Take(GrainSlotPool::kNone, 5).mTaken);
    // Hint 2 lies below slot 5 and comes back unchanged from the refused take. Hint 9 in the next
    // call lies above the slot and is answered with kNone.
    const GrainSlotPool::TakeResult again = pool.Take(2, 5);
    EXPECT_FALSE(again.mTaken);
    EXPECT_EQ(again.mHint, 2u);
    EXPECT_EQ(pool.Take(9, 5).mHint, GrainSlotPool::kNone);
    CheckedRuns(pool, {5});
}

TEST(GrainSlotPoolTest, AFullPoolRefusesEveryTakeAndStaysInItsRecords)
{
    GrainSlotPool pool;
    pool.Resize(20);
    std::set<uint32_t> taken;
    for (uint32_t i = 0; i < 20; ++i)
    {
        const GrainSlotPool::TakeResult r = pool.TakeHead();
        ASSERT_TRUE(r.mTaken);
        EXPECT_EQ(r.mSlot, i); // the head is always the lowest free slot
        taken.insert(i);
    }
    EXPECT_TRUE(pool.IsFull());
    // 0 and 19 are taken, 20 is the index of the sentinel record, and the other two lie beyond the
    // records, so the range check must come before a record is read.
    for (const uint16_t slot :
         {uint16_t{0}, uint16_t{19}, uint16_t{20}, uint16_t{1000}, GrainSlotPool::kNone})
        EXPECT_FALSE(pool.Take(GrainSlotPool::kNone, slot).mTaken) << slot;
    EXPECT_FALSE(pool.TakeHead().mTaken);
    CheckedRuns(pool, taken);
}

TEST(GrainSlotPoolTest, IgnoresReleasesOfFreeOrMissingSlots)
{
    GrainSlotPool pool;
    pool.Resize(16);
    ASSERT_TRUE(pool.Take(GrainSlotPool::kNone, 3).mTaken);
    pool.Release(3);
    pool.Release(3); // twice
    pool.Release(16);
    // Release takes the slot and a hint packed into one value. Here the slot part is kNone, and it
    // must be ignored like 16, the first index past the end.
    pool.Release(GrainSlotPool::Pack(GrainSlotPool::kNone, 0));
    EXPECT_EQ(CheckedRuns(pool, {}), (std::vector<SlotRun>{{0, 15}}));
}

TEST(GrainSlotPoolTest, StaleHintsDoNotMisleadTheSearch)
{
    GrainSlotPool pool;
    pool.Resize(64);
    std::set<uint32_t> taken;
    for (const uint16_t s : {uint16_t{10}, uint16_t{20}, uint16_t{30}, uint16_t{40}})
    {
        ASSERT_TRUE(pool.Take(GrainSlotPool::kNone, s).mTaken);
        taken.insert(s);
    }
    // 15 is inside run [11, 19], 19 the end of it, 40 taken: none is a run start.
    for (const uint16_t hint : {uint16_t{15}, uint16_t{19}, uint16_t{40}})
    {
        // 45 lies in the last run, [41, 63]. Each hint names a slot that does not start a run, so
        // the search must notice this and still find the right neighbours.
        ASSERT_TRUE(pool.Take(hint, 45).mTaken);
        taken.insert(45);
        CheckedRuns(pool, taken);
        pool.Release(GrainSlotPool::Pack(45, hint));
        taken.erase(45);
        CheckedRuns(pool, taken);
    }
    // InsertRun returns the slot it was given, 30, although that slot joins [21, 29] and [31, 39].
    // The check below expects the merged run [21, 39].
    ASSERT_EQ(pool.InsertRun(30, 15), 30u);
    taken.erase(30);
    CheckedRuns(pool, taken);
}

TEST(GrainSlotPoolTest, RandomTakesAndReleasesMatchASetModel)
{
    GrainSlotPool pool;
    pool.Resize(258);
    std::set<uint32_t> taken;
    std::mt19937 random(7);
    // The hint is kept from the last take while releases change the runs in between, so it is
    // often out of date by the time it is used.
    uint16_t hint = GrainSlotPool::kNone;
    for (int i = 0; i < 3000; ++i)
    {
        const uint16_t slot = static_cast<uint16_t>(random() % 258);
        if (random() % 2 == 0)
        {
            const GrainSlotPool::TakeResult r = pool.Take(hint, slot);
            // A take succeeds exactly when the model has the slot free. Inserting a present slot
            // or erasing an absent one leaves the set as it was, which matches the pool's refused
            // takes and ignored releases.
            EXPECT_EQ(r.mTaken, taken.count(slot) == 0);
            taken.insert(slot);
            hint = r.mHint;
        }
        else
        {
            pool.Release(GrainSlotPool::Pack(slot, static_cast<uint16_t>(random() % 258)));
            taken.erase(slot);
        }
        if (i % 50 == 0)
            CheckedRuns(pool, taken);
    }
    CheckedRuns(pool, taken);
}

TEST(GrainSlotPoolTest, RefusesMoreSlotsThanSixteenBitsCanName)
{
    GrainSlotPool pool;
    // 65535 slots would put the sentinel record at index 65535, the largest uint16_t. With 65534
    // slots the last slot is 65533 and the sentinel 65534. The refused call must leave the pool
    // fit for the next Resize.
    EXPECT_THROW(pool.Resize(65535), std::length_error);
    EXPECT_NO_THROW(pool.Resize(65534));
    EXPECT_EQ(pool.GetTail(), 65533u);
}

} // namespace
} // namespace Velkaro::dsp
