#include "engine/processor/EngineInputQueue.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Velkaro::Processor;
using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;

namespace
{

constexpr uint32_t kBlockEvents = EngineEventQueue::kMaxBlockEvents;

// Drains every block until nothing waits; returns the events in delivery
// order and how many blocks it took.
std::vector<EngineEvent> DrainAll(EngineInputQueue& queue, uint32_t& blocks)
{
    std::vector<EngineEvent> delivered;
    blocks = 0;
    do
    {
        queue.BeginBlock();
        ++blocks;
        const EngineEventQueue& block = queue.GetQueue();
        EXPECT_LE(block.mCount, kBlockEvents);
        delivered.insert(delivered.end(), block.mEvents, block.mEvents + block.mCount);
    } while (queue.GetCarriedCount() != 0);
    return delivered;
}

uint32_t EngineInputQueueSlot(const EngineEvent& event)
{
    return ((event.mStatus & 0x0Fu) << 7) | event.mData1;
}

} // namespace

TEST(EngineInputQueue, RecognisesBothFormsOfNoteOff)
{
    struct Case
    {
        uint8_t status;
        uint8_t velocity;
        bool noteOff;
    };
    const Case cases[] = {
        {0x80, 0, true},  {0x8F, 64, true}, {0x90, 0, true},  {0x9A, 0, true},
        {0x90, 1, false}, {0xB0, 0, false}, {0xA0, 0, false}, {0xE0, 0, false},
    };
    for (const auto& c : cases)
    {
        const EngineEvent event{1, 0, c.status, 60, c.velocity, 0};
        EXPECT_EQ(EngineInputQueue::IsNoteOff(event), c.noteOff) << int(c.status) << "/" << int(c.velocity);
    }
}

TEST(EngineInputQueue, EventsBeyondOneBlockArriveInTheNextBlocksInOrder)
{
    auto queue = std::make_unique<EngineInputQueue>();
    queue->BeginBlock();
    const uint32_t total = 3 * kBlockEvents + 10;
    for (uint32_t i = 0; i < total; ++i)
        queue->Add(static_cast<uint8_t>(i % 2 ? 0x80 : 0x90), static_cast<uint8_t>(i % 128),
                   static_cast<uint8_t>(1 + (i / 128)), 17);
    EXPECT_EQ(queue->GetQueue().mCount, kBlockEvents);

    std::vector<EngineEvent> delivered(queue->GetQueue().mEvents, queue->GetQueue().mEvents + kBlockEvents);
    uint32_t blocks = 0;
    const std::vector<EngineEvent> rest = DrainAll(*queue, blocks);
    delivered.insert(delivered.end(), rest.begin(), rest.end());
    EXPECT_EQ(blocks, 3u);
    ASSERT_EQ(delivered.size(), total);
    for (uint32_t i = 0; i < total; ++i)
    {
        EXPECT_EQ(delivered[i].mKind, 1) << i;
        EXPECT_EQ(delivered[i].mWord, 0u) << i;
        EXPECT_EQ(delivered[i].mData1, i % 128) << i;
        EXPECT_EQ(delivered[i].mData2, 1 + i / 128) << i;
        // In its own block an event keeps its frame; a later block is late
        // for it already and takes it at its start.
        EXPECT_EQ(delivered[i].mFrame, i < kBlockEvents ? 17u : 0u) << i;
    }
}

TEST(EngineInputQueue, NewEventsWaitBehindCarriedOnes)
{
    auto queue = std::make_unique<EngineInputQueue>();
    queue->BeginBlock();
    for (uint32_t i = 0; i < kBlockEvents + 1; ++i)
        queue->Add(0x90, 1, 100);
    queue->Add(0x80, 2, 0); // after the overflow: must not jump ahead
    queue->BeginBlock();
    ASSERT_EQ(queue->GetQueue().mCount, 2u);
    EXPECT_EQ(queue->GetQueue().mEvents[0].mData1, 1);
    EXPECT_EQ(queue->GetQueue().mEvents[1].mData1, 2);
    // Once drained, events go straight into the block again.
    queue->Add(0x90, 3, 100);
    EXPECT_EQ(queue->GetQueue().mCount, 3u);
    EXPECT_EQ(queue->GetCarriedCount(), 0u);
}

TEST(EngineInputQueue, ANoteOffDisplacesOtherEventsWhenEverythingIsFull)
{
    auto queue = std::make_unique<EngineInputQueue>();
    queue->BeginBlock();
    const uint32_t flood = kBlockEvents + EngineInputQueue::kCarryOverCapacity;
    for (uint32_t i = 0; i < flood; ++i)
        queue->Add(0xB0, 1, static_cast<uint8_t>(i & 0x7F)); // controller flood
    ASSERT_EQ(queue->GetCarriedCount(), EngineInputQueue::kCarryOverCapacity);
    queue->Add(0xB0, 2, 0);  // one more controller: dropped
    queue->Add(0x85, 61, 0); // the note-off: kept
    queue->Add(0x92, 62, 0); // velocity-0 note-on: kept

    uint32_t blocks = 0;
    const std::vector<EngineEvent> delivered = DrainAll(*queue, blocks);
    ASSERT_EQ(delivered.size(), EngineInputQueue::kCarryOverCapacity);
    EXPECT_EQ(delivered[delivered.size() - 2].mStatus, 0x85);
    EXPECT_EQ(delivered.back().mStatus, 0x92);
    for (const EngineEvent& event : delivered)
        EXPECT_NE(event.mData1, 2) << "the controller offered to a full list is gone";
}

TEST(EngineInputQueue, NoNoteOffIsLostWhenOnlyNoteOffsWait)
{
    // Every channel-and-key pair released once beyond a full block, then
    // each again: the repeats find the list full of note-offs and release
    // nothing new, and every pair still arrives.
    auto queue = std::make_unique<EngineInputQueue>();
    queue->BeginBlock();
    for (uint32_t i = 0; i < kBlockEvents; ++i)
        queue->Add(0x90, 0, 100);
    for (uint32_t repeat = 0; repeat < 2; ++repeat)
        for (uint32_t slot = 0; slot < EngineInputQueue::kCarryOverCapacity; ++slot)
            queue->Add(static_cast<uint8_t>(0x80 | (slot >> 7)), static_cast<uint8_t>(slot & 0x7F), 0);
    ASSERT_EQ(queue->GetCarriedCount(), EngineInputQueue::kCarryOverCapacity);

    uint32_t blocks = 0;
    std::bitset<EngineInputQueue::kCarryOverCapacity> released;
    for (const EngineEvent& event : DrainAll(*queue, blocks))
        released.set(EngineInputQueueSlot(event));
    EXPECT_TRUE(released.all()) << released.count() << " of 2048 pairs released";
}

TEST(EngineInputQueue, ARepeatedNoteOffGivesUpItsPlaceToANewOne)
{
    auto queue = std::make_unique<EngineInputQueue>();
    queue->BeginBlock();
    for (uint32_t i = 0; i < kBlockEvents; ++i)
        queue->Add(0x90, 0, 100);
    // Slot 5 twice, every other slot but the last once: the list is full.
    queue->Add(0x80, 5, 0);
    for (uint32_t slot = 0; slot + 1 < EngineInputQueue::kCarryOverCapacity; ++slot)
        queue->Add(static_cast<uint8_t>(0x80 | (slot >> 7)), static_cast<uint8_t>(slot & 0x7F), 0);
    ASSERT_EQ(queue->GetCarriedCount(), EngineInputQueue::kCarryOverCapacity);
    // The last pair arrives now and must not be lost.
    queue->Add(0x8F, 127, 0);

    uint32_t blocks = 0;
    std::bitset<EngineInputQueue::kCarryOverCapacity> released;
    for (const EngineEvent& event : DrainAll(*queue, blocks))
        released.set(EngineInputQueueSlot(event));
    EXPECT_TRUE(released.all()) << released.count() << " of 2048 pairs released";
}
