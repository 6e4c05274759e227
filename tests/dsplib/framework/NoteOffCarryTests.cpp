/*
 * Checks a carrier that sends note-offs into a block's event queue and holds back those that do
 * not fit until a later flush. Held note-offs are grouped by key, a channel and note pair, and
 * leave in the order in which the keys began to wait. Repeats of a waiting key are either counted
 * or collapsed into one. The tests send with a nearly full queue, or with none at all, then flush
 * and look at what comes out.
 */
#include "dsplib/framework/NoteOffCarry.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using Velkaro::dsp::EngineEvent;
using Velkaro::dsp::EngineEventQueue;
using Velkaro::dsp::NoteOffCarry;

namespace
{

// The channel must be 0 to 15, as it shares the status byte with the message type: channel 2 gives
// 0x82. The 7 marks events built here, so a later test can tell them from one built with 0.
EngineEvent NoteOff(uint8_t channel, uint8_t note, uint8_t velocity = 0)
{
    return EngineEvent{
        Velkaro::dsp::kEngineEventMidi, 7, static_cast<uint8_t>(0x80 | channel), note, velocity, 0};
}

// A block list with only `room` places left.
void LeaveRoom(EngineEventQueue& out, uint32_t room)
{
    out.Clear();
    // A status of 0xB0 is no note-off, so NoteOffsIn skips the fillers.
    const EngineEvent filler{Velkaro::dsp::kEngineEventMidi, 0, 0xB0, 0, 0, 0};
    while (out.mCount + room < EngineEventQueue::kMaxBlockEvents)
        out.Push(filler);
}

// "channel:note" of the note-offs in out, fillers left out.
std::vector<std::string> NoteOffsIn(const EngineEventQueue& out)
{
    std::vector<std::string> names;
    // The high half of the status byte is the message type and the low half the channel, so the
    // mask finds note-offs on every channel.
    for (uint32_t i = 0; i < out.mCount; ++i)
        if ((out.mEvents[i].mStatus & 0xF0) == 0x80)
            names.push_back(std::to_string(out.mEvents[i].mStatus & 0x0F) + ":" +
                            std::to_string(out.mEvents[i].mData1));
    return names;
}

} // namespace

TEST(NoteOffCarry, DeliversCarriedNoteOffsOldestKeyFirstAsRoomAllows)
{
    // Both modes carry 3 when there is room for one: the first 0:60 has already left, so the
    // second is not a repeat of a waiting key. With no room the first 0:60 still waits, and the
    // second either raises its count, making 4, or is dropped, leaving 3.
    struct Case
    {
        const char* what;
        NoteOffCarry::Repeats repeats;
        uint32_t room;                      // in the block the note-offs are sent in
        std::vector<std::string> sentNow;   // what goes straight out
        uint32_t carried;                   // what waits
        std::vector<std::string> nextBlock; // the next block, room for two
        std::vector<std::string> thirdBlock;
    };
    // Sent in this order: 0:60, 1:61, 0:60 again, 2:62.
    const Case cases[] = {
        {"room for all, counted",
         NoteOffCarry::Repeats::kCount,
         10,
         {"0:60", "1:61", "0:60", "2:62"},
         0,
         {},
         {}},
        {"room for all, collapsed",
         NoteOffCarry::Repeats::kCollapse,
         10,
         {"0:60", "1:61", "0:60", "2:62"},
         0,
         {},
         {}},
        {"room for one, counted", NoteOffCarry::Repeats::kCount, 1, {"0:60"}, 3, {"1:61", "0:60"}, {"2:62"}},
        {"room for one, collapsed",
         NoteOffCarry::Repeats::kCollapse,
         1,
         {"0:60"},
         3,
         {"1:61", "0:60"},
         {"2:62"}},
        {"no room, counted: the repeat joins its key",
         NoteOffCarry::Repeats::kCount,
         0,
         {},
         4,
         {"0:60", "0:60"},
         {"1:61", "2:62"}},
        {"no room, collapsed: the repeat says nothing new",
         NoteOffCarry::Repeats::kCollapse,
         0,
         {},
         3,
         {"0:60", "1:61"},
         {"2:62"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto carry = std::make_unique<NoteOffCarry>(c.repeats);
        EngineEventQueue out;
        LeaveRoom(out, c.room);
        for (const EngineEvent& event : {NoteOff(0, 60), NoteOff(1, 61), NoteOff(0, 60), NoteOff(2, 62)})
            carry->Send(event, &out);
        EXPECT_EQ(NoteOffsIn(out), c.sentNow);
        EXPECT_EQ(carry->GetCount(), c.carried);

        // LeaveRoom clears the queue first, so only what this flush delivers is listed. Two places
        // a block means that up to four waiting note-offs are gone after two flushes.
        LeaveRoom(out, 2);
        carry->Flush(out);
        EXPECT_EQ(NoteOffsIn(out), c.nextBlock);
        LeaveRoom(out, 2);
        carry->Flush(out);
        EXPECT_EQ(NoteOffsIn(out), c.thirdBlock);
        EXPECT_TRUE(carry->IsEmpty());
        EXPECT_EQ(carry->GetCount(), 0u);
    }
}

TEST(NoteOffCarry, KeepsTheFirstNoteOffOfAKeyWhole)
{
    // A null queue makes Send carry the event, which fills the carrier without a block.
    auto carry = std::make_unique<NoteOffCarry>(NoteOffCarry::Repeats::kCount);
    carry->Send(NoteOff(4, 70, 90), nullptr);
    // The velocity-0 note-on form names the same key.
    carry->Send(EngineEvent{Velkaro::dsp::kEngineEventMidi, 0, 0x94, 70, 0, 0}, nullptr);
    EngineEventQueue out;
    carry->Flush(out);
    ASSERT_EQ(out.mCount, 2u);
    for (uint32_t i = 0; i < out.mCount; ++i)
    {
        // Both deliveries repeat the first event in full. The second one sent had word 0, status
        // 0x94 and velocity 0, and only adds to the count.
        EXPECT_EQ(out.mEvents[i].mWord, 7u);
        EXPECT_EQ(out.mEvents[i].mStatus, 0x84);
        EXPECT_EQ(out.mEvents[i].mData2, 90);
    }
}

// A new note-off may not overtake those already waiting, even when the queue has room; sent
// straight out, 0:2 would come before 0:1.
TEST(NoteOffCarry, NewNoteOffsWaitBehindCarriedOnes)
{
    auto carry = std::make_unique<NoteOffCarry>(NoteOffCarry::Repeats::kCount);
    carry->Send(NoteOff(0, 1), nullptr);
    EngineEventQueue out;
    carry->Send(NoteOff(0, 2), &out); // room, but 0:1 waits
    EXPECT_EQ(out.mCount, 0u);
    carry->Flush(out);
    EXPECT_EQ(NoteOffsIn(out), (std::vector<std::string>{"0:1", "0:2"}));
    // Once drained, note-offs go straight out again.
    carry->Send(NoteOff(0, 3), &out);
    // The queue was not cleared after the flush, so this one joins the two already there.
    EXPECT_EQ(out.mCount, 3u);
    EXPECT_TRUE(carry->IsEmpty());
}

TEST(NoteOffCarry, NoKeyIsLostWhenEveryKeyWaitsAtOnce)
{
    for (const auto repeats : {NoteOffCarry::Repeats::kCount, NoteOffCarry::Repeats::kCollapse})
    {
        auto carry = std::make_unique<NoteOffCarry>(repeats);
        // A key number holds the channel above the lowest seven bits and the note in them: key 200
        // is channel 1, note 72. The second round repeats each key while it waits, so counting
        // gives twice the keys and collapsing gives each key once.
        for (uint32_t round = 0; round < 2; ++round)
            for (uint32_t key = 0; key < NoteOffCarry::kKeyCount; ++key)
                carry->Send(NoteOff(static_cast<uint8_t>(key >> 7), static_cast<uint8_t>(key & 0x7F)),
                            nullptr);
        EXPECT_EQ(carry->GetCount(), repeats == NoteOffCarry::Repeats::kCount ? 2 * NoteOffCarry::kKeyCount
                                                                              : NoteOffCarry::kKeyCount);
        std::bitset<NoteOffCarry::kKeyCount> released;
        EngineEventQueue out;
        while (!carry->IsEmpty())
        {
            out.Clear();
            carry->Flush(out);
            // Each flush into an empty queue must deliver something, or this loop would never end.
            ASSERT_GT(out.mCount, 0u);
            // A set of bits and not a count, because in counting mode each key comes out twice and
            // a total could hide a missing one.
            for (uint32_t i = 0; i < out.mCount; ++i)
                released.set(NoteOffCarry::KeyOf(out.mEvents[i]));
        }
        EXPECT_TRUE(released.all()) << released.count() << " of 2048 keys released";
    }
}
