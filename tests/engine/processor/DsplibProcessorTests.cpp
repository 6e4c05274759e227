/*
 * Drives a processor through its public calls as a plug-in would, and checks the results in its
 * information records, the process data and the counters of the test synth inside it. The fixture
 * builds a new processor for each test; InitAndSetUp brings it to the state in which it renders,
 * and tests that leave it out look at behaviour before set-up. Within a block, control runs from
 * BeginBlock through parameters, EndParameterChanges and AddEvent to Process. Several tests share
 * the record offsets 8, 40 and 68 and the flat index bands that end at 12651, so a change of
 * layout or parameter count touches them together.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

namespace
{

// NaN makes every ordered comparison false, so it tests range checks that are written as "too
// small or too large" as well as those written as "inside the range".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class DsplibProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mOwner = MakeProcessor();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so Processor() may
        // dereference mOwner without a check of its own.
        ASSERT_NE(mOwner, nullptr);
    }

    // The reference comes from mOwner and is good only while mOwner holds the processor. After
    // mOwner.reset() neither this nor Synth() may be called.
    TestProcessor& Processor() { return AsTest(*mOwner); }
    StandInSynth& Synth() { return Processor().GetSynth(); }

    // Init, then the plug-in's set-up: block size into its copy of the
    // record, the copy written back, then SetUp.
    void InitAndSetUp(float rate)
    {
        // The ASSERT macros return from this helper and not from the calling test, which is why
        // the helper returns void. After a failure here the test is marked as failed but its body
        // carries on.
        ASSERT_TRUE(Processor().Init(nullptr));
        ProcessorInfo copy{};
        std::memcpy(&copy, Processor().GetInfo(), kProcessorInfoSizeV5);
        // The block size travels back to the processor as the latency field: at 48000 Hz it is 48,
        // and GetLatency later answers 48 from the record.
        copy.mLatency = Processor().GetBlockSize(rate);
        // The write goes to a raw byte offset, the same place GetInfo points at. Moving the record
        // inside the object would make this overwrite other members, so offset 68 is part of the
        // binary contract.
        std::memcpy(reinterpret_cast<char*>(&Processor()) + 68, &copy, kProcessorInfoSizeV5);
        const ProcessSetup setup{rate};
        ASSERT_TRUE(Processor().SetUp(&setup));
    }

    ProcessorPtr mOwner;
};

// Reads an information record straight from the object, as the plug-in does.
ProcessorInfo RecordAt(const IProcessor& processor, std::size_t offset, std::size_t size)
{
    // Starts from zeros because size may be smaller than the structure; fields beyond the copied
    // bytes then read as 0. A size of 4 fills just mParameterNumber. The size must not exceed
    // sizeof(ProcessorInfo).
    ProcessorInfo info{};
    // Copying bytes avoids forming a ProcessorInfo pointer at an offset where no such object may
    // have been declared, so the read doesn't depend on aliasing rules.
    std::memcpy(&info, reinterpret_cast<const char*>(&processor) + offset, size);
    return info;
}

} // namespace

TEST_F(DsplibProcessorTest, ConstructionLeavesTheInformationRecordsAtTheirBoundaryValues)
{
    struct Case
    {
        std::size_t offset;
        std::size_t size;
        uint32_t version;
    };
    // One object carries three generations of the record side by side. They must agree in all
    // checked fields but the version number, since a caller may read whichever generation it
    // knows.
    const Case cases[] = {
        {8, kProcessorInfoSizeV3, 3}, {40, kProcessorInfoSizeV4, 4}, {68, kProcessorInfoSizeV5, 5}};
    for (const auto& c : cases)
    {
        const ProcessorInfo info = RecordAt(Processor(), c.offset, c.size);
        EXPECT_EQ(info.mParameterNumber, 0) << c.offset;
        EXPECT_EQ(info.mOutputChannels, 2u) << c.offset;
        EXPECT_EQ(info.mInputChannels, 0u) << c.offset;
        EXPECT_EQ(info.mAuxOutputChannels, 0u) << c.offset;
        // 44 is the block size for 44100 Hz, the rate the engine also falls back to, so a
        // processor without set-up already reports a usable latency.
        EXPECT_EQ(info.mLatency, 44u) << c.offset;
        EXPECT_EQ(info.mVersion, c.version) << c.offset;
    }
    EXPECT_EQ(Processor().mHandler, nullptr);
    EXPECT_FALSE(Processor().IsActive());
    // The object must start on a 16-byte boundary; an allocation that ignores this alignment fails
    // here.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&Processor()) % 16, 0u);
}

TEST_F(DsplibProcessorTest, FollowsThePlugInCallOrderFromInitToTheFirstRenderedBlock)
{
    // Counts the calls of both handler methods in one number, so a single comparison with 0 at the
    // end covers them together.
    struct Handler : IProcessorHandler
    {
        void LogMessage(const char*, int32_t) override { ++mCalls; }
        void DumpData(const void*, uint32_t) override { ++mCalls; }
        int mCalls = 0;
    } handler;

    // Init: parameter counts in all three records, handler stored.
    ASSERT_TRUE(Processor().Init(&handler));
    EXPECT_EQ(Processor().mHandler, &handler);
    // 12652 is the size of the whole flat index space: 20 global parameters, 12509 of Members, 121
    // of the synth's own records and 2 pseudo-parameters. Reading 4 bytes is enough, as the count
    // is the first field of the record.
    for (const std::size_t offset : {8u, 40u, 68u})
        EXPECT_EQ(RecordAt(Processor(), offset, 4).mParameterNumber, 12652) << offset;

    // GetInfo: the generation-5 record at offset 68.
    ProcessorInfo* info = Processor().GetInfo();
    ASSERT_EQ(reinterpret_cast<char*>(info) - reinterpret_cast<char*>(&Processor()), 68);
    EXPECT_EQ(info->mVersion, 5u);
    EXPECT_FALSE(info->mOutputEventsInProcessData);

    // Set-up at 48 kHz with the plug-in's write-back.
    InitAndSetUp(48000.0f);
    EXPECT_EQ(Processor().GetLatency(), 48u);
    EXPECT_EQ(Synth().mSampleRate, 48000.0f);
    EXPECT_TRUE(Processor().IsActive());

    // One engine block.
    HostBlock block(48);
    // The calls of one block have a fixed order: BeginBlock opens it, parameter changes are closed
    // by EndParameterChanges, events follow, and Process renders with what was gathered.
    ASSERT_TRUE(Processor().BeginBlock());
    ASSERT_TRUE(Processor().SetParameter(0, 1.0f));
    ASSERT_TRUE(Processor().EndParameterChanges());
    const VelkaroMIDIPacket noteOn = MakeMidiPacket(0x90, 60, 100);
    ASSERT_TRUE(Processor().AddEvent(&noteOn));
    ASSERT_TRUE(Processor().Process(&block.mData));

    EXPECT_EQ(Synth().mProcessedBlocks, 1u);
    EXPECT_EQ(Synth().mLastBlock.mNumFrames, 48u);
    // Only index 0 was set in this block, yet the whole mask has to be set, because SetUp marked
    // each parameter as changed and no block has consumed those marks so far.
    EXPECT_TRUE(Synth().GetVoiceParams().GetChangeMask().all())
        << "the set-up's full reset re-applies everything";
    // Frame 47 is the last of 48. Frame 48 lies just behind the block and still has to hold the
    // value the host buffer was filled with, which catches a render loop that runs one step too
    // far.
    EXPECT_EQ(block.mLeft[47], StandInSynth::kRenderedSample);
    EXPECT_EQ(block.mLeft[48], HostBlock::kStale) << "frames beyond the block are not touched";
    ASSERT_EQ(block.mData.mOutputEventCount, 1u);
    EXPECT_EQ(block.mData.mOutputEvents[0].mData[1], 60);

    // The next block sees only what changed since.
    ASSERT_TRUE(Processor().BeginBlock());
    ASSERT_TRUE(Processor().SetParameter(3, 0.5f));
    ASSERT_TRUE(Processor().SetParameter(0, 1.0f)); // unchanged
    ASSERT_TRUE(Processor().EndParameterChanges());
    ASSERT_TRUE(Processor().Process(&block.mData));
    // Bit n of the mask stands for parameter n, so 0x8 is parameter 3 alone. Index 0 was written
    // again with the value it already had and must not set bit 0, and the marks of the first block
    // must be gone.
    EXPECT_EQ(Synth().GetVoiceParams().GetChangeMask().to_ulong(), 0x8ul);
    EXPECT_EQ(handler.mCalls, 0) << "the engine never calls its handler";
}

TEST_F(DsplibProcessorTest, BlockSizeLatencyAndSetUpRateFollowTheHostRate)
{
    struct Case
    {
        float rate;
        uint32_t blockSize;
        float synthRate;
    };
    // The sizes stay near one millisecond and are multiples of 4: 11025 Hz gives 12, 22050 Hz
    // gives 24, 44100 Hz gives 44, and 1000 Hz still gives 4 instead of 1 or 0. The limit for a
    // usable rate lies between 192000, which is accepted, and 200000, which is not.
    const Case cases[] = {
        {8000.0f, 8, 8000.0f},
        {11025.0f, 12, 11025.0f},
        {22050.0f, 24, 22050.0f},
        {32000.0f, 32, 32000.0f},
        {44100.0f, 44, 44100.0f},
        {48000.0f, 48, 48000.0f},
        {88200.0f, 88, 88200.0f},
        {96000.0f, 96, 96000.0f},
        {176400.0f, 176, 176400.0f},
        {192000.0f, 192, 192000.0f},
        {1000.0f, 4, 1000.0f},
        // No usable rate: the engine runs as at 44100 Hz.
        {0.0f, 44, 44100.0f},
        {200000.0f, 44, 44100.0f},
        {250000.0f, 44, 44100.0f},
        {kNaN, 44, 44100.0f},
        {-48000.0f, 44, 44100.0f},
    };
    for (const auto& c : cases)
    {
        // A new processor for each rate keeps the record and synth state of one case out of the
        // next. The fixture's own processor is not used in this test.
        ProcessorPtr owner = MakeProcessor();
        TestProcessor& processor = AsTest(*owner);
        // Asked before Init on purpose: the block size depends on the rate passed in and needs no
        // prepared processor.
        EXPECT_EQ(processor.GetBlockSize(c.rate), c.blockSize) << c.rate;

        ASSERT_TRUE(processor.Init(nullptr));
        ProcessorInfo copy{};
        std::memcpy(&copy, processor.GetInfo(), kProcessorInfoSizeV5);
        copy.mLatency = processor.GetBlockSize(c.rate);
        std::memcpy(reinterpret_cast<char*>(&processor) + 68, &copy, kProcessorInfoSizeV5);
        EXPECT_EQ(processor.GetLatency(), c.blockSize)
            << "latency is read back from the record, rate " << c.rate;

        const ProcessSetup setup{c.rate};
        // A rate that can't be used is no error. SetUp still succeeds, and the synth receives
        // 44100 Hz in its place.
        EXPECT_TRUE(processor.SetUp(&setup)) << c.rate;
        EXPECT_EQ(processor.GetSynth().mSampleRate, c.synthRate) << c.rate;
    }
}

TEST_F(DsplibProcessorTest, RoutesFlatIndicesAcrossEveryBandBoundary)
{
    InitAndSetUp(44100.0f);
    // Names the part of the engine that must receive a flat index; it decides below which state is
    // inspected.
    enum class Owner
    {
        GlobalParams,
        Members,
        Own,
        ToolTipUpdate,
        Nobody
    };
    // The local number is the flat index minus the start of its band: 12528 - 20 = 12508 in
    // Members, 12649 - 12529 = 120 among the own records. It has no meaning for the last two
    // owners, which hold no value.
    struct Case
    {
        uint32_t index;
        Owner owner;
        uint32_t local;
        bool setResult;
        bool getResult;
    };
    // Each band is tested at its first and last index, where an off-by-one in the routing shows.
    // Index 12651 refuses a set but answers a get, because the caller's 0.5 is left in place and
    // differs from -1. The largest 32-bit index checks that subtracting a band start can't turn a
    // bad index into a good one.
    const Case cases[] = {
        {0, Owner::GlobalParams, 0, true, true},      {19, Owner::GlobalParams, 19, true, true},
        {20, Owner::Members, 0, true, true},          {12528, Owner::Members, 12508, true, true},
        {12529, Owner::Own, 0, true, true},           {12649, Owner::Own, 120, true, true},
        {12650, Owner::ToolTipUpdate, 0, true, true}, {12651, Owner::Nobody, 0, false, true},
        {12652, Owner::Nobody, 0, false, false},      {0xFFFFFFFFu, Owner::Nobody, 0, false, false},
    };
    const float value = 0.75f;
    for (const auto& c : cases)
    {
        // The counters grow across the loop, so they are read before the call and compared as
        // differences or unchanged values.
        const uint32_t membersBefore = Synth().GetMembers().mSetCount;
        const uint32_t ownBefore = Synth().mSetOwnCalls;
        EXPECT_EQ(Processor().SetParameter(c.index, value), c.setResult) << c.index;
        // Preset to something other than the 0.75 being set, so that a value read from the engine
        // can be told from one left untouched.
        float readBack = 0.5f;
        EXPECT_EQ(Processor().GetParameter(c.index, &readBack), c.getResult) << c.index;
        switch (c.owner)
        {
        case Owner::GlobalParams:
            EXPECT_EQ(Synth().GetVoiceParams().GetParameter(c.local), value) << c.index;
            EXPECT_EQ(readBack, value) << c.index;
            break;
        case Owner::Members:
            EXPECT_EQ(Synth().GetMembers().mLastSet, c.local) << c.index;
            EXPECT_EQ(Synth().GetMembers().mValues[c.local], value) << c.index;
            EXPECT_EQ(readBack, value) << c.index;
            break;
        case Owner::Own:
            EXPECT_EQ(Synth().mSetOwnCalls, ownBefore + 1) << c.index;
            EXPECT_EQ(Synth().GetOwnParameterRecord(c.local).GetNormalizedValue(), value) << c.index;
            EXPECT_EQ(readBack, value) << c.index;
            break;
        case Owner::ToolTipUpdate:
        case Owner::Nobody:
            // For the tooltip request, 0.75 is a question about index 0 and not a value to keep.
            // The set succeeds, but reading it back must not write anything.
            EXPECT_EQ(readBack, 0.5f) << "value untouched for " << c.index;
            EXPECT_EQ(Synth().GetMembers().mSetCount, membersBefore) << c.index;
            EXPECT_EQ(Synth().mSetOwnCalls, ownBefore) << c.index;
            break;
        }
    }
    float unused = 0.0f;
    // A null output pointer is refused even though index 0 is valid, and an unknown index is
    // refused even though the pointer is valid.
    EXPECT_FALSE(Processor().GetParameter(0, nullptr));
    EXPECT_FALSE(Processor().GetParameter(12652, &unused));
}

TEST_F(DsplibProcessorTest, OwnRecordsReachTheirLinkedIndicesAndNeverTheSynthsOwnSetter)
{
    InitAndSetUp(44100.0f);
    const uint32_t callsBefore = Synth().mSetParameterCalls;
    // An own record's flat index is its local number plus kMemberParameterCount, since the own
    // records come directly after the member parameters.
    ASSERT_TRUE(
        Processor().SetParameter(StandInSynth::kMemberParameterCount + StandInSynth::kLinkedFrom, 0.3f));
    for (const uint32_t linked : StandInSynth::kLinkedTo)
        EXPECT_EQ(Synth().GetMembers().mValues[linked - 20], 0.3f) << linked;
    EXPECT_TRUE(Synth().IsOwnParameterChanged(StandInSynth::kLinkedFrom));
    // The links go through the container's own routing; the synth-level
    // setter (with its panic rule) is never asked for an own record.
    EXPECT_EQ(Synth().mSetParameterCalls, callsBefore + 2);
}

TEST_F(DsplibProcessorTest, GetParameterAnswersWhetherTheValueDiffersFromMinusOne)
{
    InitAndSetUp(44100.0f);
    struct Case
    {
        uint32_t index;
        float preset;
        float expectedValue;
        bool expected;
    };
    // Flat 20 holds 0; flat 21 is given -1, which reads as "no value".
    Synth().GetMembers().mValues[1] = -1.0f;
    // The result is judged on the caller's variable after the call. Index 12651 writes nothing, so
    // a preset of -1 gives false and 0.5 gives true. Index 20 replaces the preset -1 with 0 and
    // gives true; index 21 replaces 0.5 with -1 and gives false although the index is valid.
    // Callers therefore have to initialise the variable.
    const Case cases[] = {
        {12651, -1.0f, -1.0f, false}, {12651, 0.5f, 0.5f, true}, // untouched
        {12650, -1.0f, -1.0f, true},                             // untouched, always true
        {20, -1.0f, 0.0f, true},      {21, 0.5f, -1.0f, false},
    };
    for (const auto& c : cases)
    {
        float value = c.preset;
        EXPECT_EQ(Processor().GetParameter(c.index, &value), c.expected) << c.index;
        EXPECT_EQ(value, c.expectedValue) << c.index;
    }
}

TEST_F(DsplibProcessorTest, PanicResetsTheSynthOnceAtOrAboveHalf)
{
    InitAndSetUp(44100.0f);
    struct Case
    {
        float value;
        uint32_t panics;
    };
    // The threshold includes 0.5 itself. The first two cases follow each other without a value
    // below 0.5 in between, and both must panic: the level counts and not a rising edge.
    const Case cases[] = {{1.0f, 1}, {0.5f, 1}, {0.49f, 0}, {0.0f, 0}};
    for (const auto& c : cases)
    {
        // SetUp has already reset the synth, so the totals are not zero here; the difference
        // isolates the resets caused by this one parameter.
        const uint32_t fullBefore = Synth().mFullResets;
        const uint32_t panicBefore = Synth().mPanicCount;
        ASSERT_TRUE(Processor().SetParameter(StandInSynth::kPanicIndex, c.value));
        // Own record 5 is the panic parameter, flat index 12534 = 12529 + 5. Values below the
        // threshold are stored as well.
        EXPECT_EQ(Synth().GetOwnParameterRecord(5).GetNormalizedValue(), c.value)
            << "the record is always set";
        EXPECT_EQ(Synth().mFullResets - fullBefore, c.panics) << c.value;
        EXPECT_EQ(Synth().mPanicCount - panicBefore, c.panics) << c.value;
    }
}

TEST_F(DsplibProcessorTest, ToolTipRequestIsAnsweredByOneNotificationOfTheText)
{
    InitAndSetUp(44100.0f);
    // Index 12650 takes a plain parameter index as its float value, unlike the normalised
    // parameters: 10.0 asks for the text of parameter 10.
    ASSERT_TRUE(Processor().SetParameter(12650, 10.0f));
    EXPECT_EQ(Synth().mLastDisplayTextIndex, 10u);

    ParamDataChange* list = nullptr;
    // Starts at -1 so that the later count of 1 must have been written by the call.
    int32_t count = -1;
    ASSERT_TRUE(Processor().GetOutputNotifications(&list, &count));
    ASSERT_EQ(count, 1);
    ASSERT_NE(list, nullptr);
    // The request goes in through 12650, but the answer is addressed to 12651, the text
    // pseudo-parameter, with a fixed size of 256 bytes. The text inside is null-terminated, which
    // the string comparison relies on.
    EXPECT_EQ(list[0].mId, 12651u);
    EXPECT_EQ(list[0].mSize, 256u);
    ASSERT_NE(list[0].mData, nullptr);
    EXPECT_STREQ(static_cast<const char*>(list[0].mData), "0.10 Hz | 4 bars");

    // Handed out once; then the synth's (empty) notification list.
    EXPECT_FALSE(Processor().GetOutputNotifications(&list, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(DsplibProcessorTest, ToolTipRequestsOutsideTheIndexSpaceAskForNothing)
{
    InitAndSetUp(44100.0f);
    struct Case
    {
        float value;
        bool requested;
        uint32_t index;
    };
    // Fractions are dropped: 2973.6 asks for 2973, and 12651.9 still lands on the last valid
    // index. Truncation alone would turn -0.5 into 0, so negative values have to be refused before
    // the conversion. NaN, infinity and 1e9 need the same early check, since converting a float
    // that doesn't fit an integer type is undefined behaviour.
    const Case cases[] = {
        {0.0f, true, 0},         {12651.0f, true, 12651},
        {12651.9f, true, 12651}, {2973.6f, true, 2973},
        {12652.0f, false, 0},    {1.0e9f, false, 0},
        {-1.0f, false, 0},       {-0.5f, false, 0},
        {kNaN, false, 0},        {std::numeric_limits<float>::infinity(), false, 0},
    };
    for (const auto& c : cases)
    {
        const uint32_t before = Synth().mDisplayTextCalls;
        // The set reports success even when the value names no parameter; the missing text request
        // and notification are the sole sign of it.
        EXPECT_TRUE(Processor().SetParameter(12650, c.value)) << c.value;
        EXPECT_EQ(Synth().mDisplayTextCalls - before, c.requested ? 1u : 0u) << c.value;
        if (c.requested)
        {
            EXPECT_EQ(Synth().mLastDisplayTextIndex, c.index) << c.value;
        }
        ParamDataChange* list = nullptr;
        int32_t count = 0;
        // Besides checking the result, this takes the pending text out, so a request from one case
        // can't be counted as the answer to the next.
        EXPECT_EQ(Processor().GetOutputNotifications(&list, &count), c.requested) << c.value;
    }
}

TEST_F(DsplibProcessorTest, NamesParametersAndPseudoParametersAndRefusesUnknownIndices)
{
    ASSERT_TRUE(Processor().Init(nullptr));
    struct Case
    {
        uint32_t index;
        bool known;
        const char* name;
        uint32_t kind;
        uint64_t dataSize;
    };
    const Case cases[] = {
        {0, true, "GlobalParams_FilterFreq", 1, 0},
        {19, true, "GlobalParams_VelFilterAmt", 1, 0},
        {20, true, "Members_P0", 1, 0},
        {12534, true, "Panic", 1, 0},
        {12649, true, "Open Mode", 1, 0},
        {12650, true, "ToolTipUpdate", 1, 0},
        {12651, true, "ToolTipText", 0, 256},
        {12652, false, "", 1, 0},
        {0xFFFFFFFFu, false, "", 1, 0},
    };
    for (const auto& c : cases)
    {
        ParameterInfo info{};
        // The maximum, kind and id are filled beforehand to reveal what the call writes. It may
        // change the kind just for data parameters such as 12651, must leave the maximum as it is,
        // and must not touch the id when the index is unknown.
        info.mMax = 1.0f;
        info.mKind = 1;
        uint32_t id = 0xABCD;
        EXPECT_EQ(Processor().GetParameterInfo(c.index, &id, &info), c.known) << c.index;
        EXPECT_STREQ(info.mName, c.name) << c.index;
        EXPECT_EQ(info.mKind, c.kind) << c.index;
        EXPECT_EQ(info.mDataSize, c.dataSize) << c.index;
        EXPECT_EQ(info.mMax, 1.0f) << "presets are left alone";
        EXPECT_EQ(id, c.known ? c.index : 0xABCDu) << c.index;
    }
}

TEST_F(DsplibProcessorTest, ReportsDataParametersOfTheSynth)
{
    // Makes index 300 a parameter that carries bytes. Such a parameter is reported as kind 0 with
    // its current byte count, here 5, and this works on a processor that has not been through
    // Init.
    Synth().mDataIndex = 300;
    Synth().mData = {1, 2, 3, 4, 5};
    ParameterInfo info{};
    // Preset to 1 so that the 0 expected below can't be the initial value.
    info.mKind = 1;
    ASSERT_TRUE(Processor().GetParameterName(300, &info));
    EXPECT_EQ(info.mKind, 0u);
    EXPECT_EQ(info.mDataSize, 5u);
}

TEST_F(DsplibProcessorTest, GetParameterDataCopiesOnlyWhatFitsAndReportsTheSize)
{
    Synth().mDataIndex = 300;
    Synth().mData = {1, 2, 3, 4, 5};
    struct Case
    {
        uint32_t index;
        uint32_t room;
        bool expected;
        uint32_t size;
        bool copied;
    };
    // The size is the room on entry and the stored size on return. With room for 4 of 5 bytes the
    // call fails, copies nothing and reports 5, so the caller can come back with a larger buffer.
    // A parameter without data reports 0. Index 12650, index 12651 and unknown indices leave the
    // caller's 8 as it is, and 12651 succeeds all the same.
    const Case cases[] = {
        {300, 8, true, 5, true},    {300, 5, true, 5, true},     {300, 4, false, 5, false},
        {0, 8, false, 0, false},    {12649, 8, false, 0, false}, {12650, 8, false, 8, false},
        {12651, 8, true, 8, false}, {12652, 8, false, 8, false},
    };
    for (const auto& c : cases)
    {
        uint8_t buffer[8] = {};
        uint32_t size = c.room;
        EXPECT_EQ(Processor().GetParameterData(c.index, buffer, &size), c.expected)
            << c.index << "/" << c.room;
        EXPECT_EQ(size, c.size) << c.index << "/" << c.room;
        // The fifth stored byte has the value 5 and the buffer starts as zeros, so this position
        // tells a complete copy from none.
        EXPECT_EQ(buffer[4], c.copied ? 5 : 0) << c.index << "/" << c.room;
    }
    EXPECT_FALSE(Processor().GetParameterData(300, nullptr, nullptr));
}

TEST_F(DsplibProcessorTest, SetParameterDataHandsOnTheSettersResult)
{
    const char path[] = "/samples/a.wav";
    struct Case
    {
        uint32_t index;
        bool setterResult;
        bool expected;
        bool reachesSynth;
    };
    // For the pseudo-parameters and the unknown index, the synth's result is chosen opposite to
    // the expected one. Index 12651 must succeed while the synth would say false, and 12650 must
    // fail while it would say true, which proves the answer is not taken from the synth.
    const Case cases[] = {
        {1460, true, true, true},    {1460, false, false, true},  {12649, false, false, true},
        {12650, true, false, false}, {12651, false, true, false}, {12652, true, false, false},
    };
    for (const auto& c : cases)
    {
        Synth().mSetDataResult = c.setterResult;
        const uint32_t before = Synth().mSetDataCalls;
        // Counts the terminating zero too: 14 characters make a size of 15. It is set anew for
        // each case because it is passed by pointer.
        uint32_t size = sizeof(path);
        EXPECT_EQ(Processor().SetParameterData(c.index, path, &size), c.expected) << c.index;
        EXPECT_EQ(Synth().mSetDataCalls - before, c.reachesSynth ? 1u : 0u) << c.index;
        if (c.reachesSynth)
        {
            EXPECT_EQ(Synth().mLastDataIndex, c.index);
            EXPECT_EQ(Synth().mLastDataSize, sizeof(path));
            EXPECT_EQ(Synth().mLastData, path);
        }
    }
    // Without a size, or with bytes announced but none given, nothing is
    // handed on.
    const uint32_t before = Synth().mSetDataCalls;
    uint32_t size = 4;
    EXPECT_FALSE(Processor().SetParameterData(1460, path, nullptr));
    EXPECT_FALSE(Processor().SetParameterData(1460, nullptr, &size));
    EXPECT_EQ(Synth().mSetDataCalls, before);
}

TEST_F(DsplibProcessorTest, HandsOutTheSynthsOutputValueChangesOnce)
{
    // Fills the synth's list directly, since the test needs entries without rendering a block. The
    // first field is the parameter id and mCount says how many entries are valid.
    Synth().mOutputValues.mEntries[0] = {7, 0, 0.25f};
    Synth().mOutputValues.mEntries[1] = {9, 0, 0.5f};
    Synth().mOutputValues.mCount = 2;
    ParamValueChange* list = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(Processor().GetOutputParameterChanges(&list, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[1].mId, 9u);
    // Handing the list out sets its count to zero, which makes the next call answer false with a
    // null list. The entries are read before that second call.
    EXPECT_EQ(Synth().mOutputValues.mCount, 0);
    EXPECT_FALSE(Processor().GetOutputParameterChanges(&list, &count));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    VelkaroMIDIPacket* events = nullptr;
    EXPECT_FALSE(Processor().GetOutputEvents(&events, &count)) << "MIDI goes out through the process data";
}

TEST_F(DsplibProcessorTest, FixedAnswersOfTheRemainingSlots)
{
    // These answers hold on a processor that has been through neither Init nor SetUp, so they may
    // not depend on either.
    EXPECT_EQ(Processor().GetVersion(), 5u);
    EXPECT_EQ(Processor().GetParameterCount(), 12652u);
    EXPECT_EQ(Processor().GetExtraLatency(), 0u);
    EXPECT_TRUE(Processor().OnInit());
    EXPECT_TRUE(Processor().UnnamedSlot5());
    EXPECT_TRUE(Processor().UnnamedSlot6());
    EXPECT_EQ(Processor().UnnamedSlot17(), 0u);
    EXPECT_TRUE(Processor().UnnamedSlot20());
    EXPECT_EQ(Processor().UnnamedSlot21(), 0u);
    HostBlock block(44);
    // The two older process entry points refuse even valid process data, and the block counter
    // shows that they don't forward it to the synth.
    EXPECT_FALSE(Processor().ProcessLegacy(&block.mData));
    EXPECT_FALSE(Processor().ProcessV3(&block.mData));
    EXPECT_EQ(Synth().mProcessedBlocks, 0u);
}

TEST_F(DsplibProcessorTest, ProcessBeforeSetUpIsSilentAndLeavesTheOutgoingMidiFields)
{
    ASSERT_TRUE(Processor().Init(nullptr));
    HostBlock block(44);
    VelkaroMIDIPacket sentinel{};
    // An impossible count and a pointer to a local packet make a write to either field visible.
    // Without set-up the call still returns true and clears the 44 frames, but must leave these
    // two fields to the host.
    block.mData.mOutputEventCount = 77;
    block.mData.mOutputEvents = &sentinel;
    const VelkaroMIDIPacket noteOn = MakeMidiPacket(0x90, 60, 100);
    EXPECT_TRUE(RunEngineBlock(Processor(), block, &noteOn, 1));
    EXPECT_EQ(block.mLeft[0], 0.0f);
    EXPECT_EQ(block.mRight[43], 0.0f);
    EXPECT_EQ(block.mLeft[44], HostBlock::kStale);
    EXPECT_EQ(block.mData.mOutputEventCount, 77u);
    EXPECT_EQ(block.mData.mOutputEvents, &sentinel);
    EXPECT_EQ(Synth().mProcessedBlocks, 0u);
}

TEST_F(DsplibProcessorTest, BuildsTheSynthsBlockFromTheProcessData)
{
    InitAndSetUp(44100.0f);
    HostBlock block(44);
    alignas(16) float aux[44];
    float* auxOutputs[1] = {aux};
    // Filled with the stale value so that the zeros checked below must come from the engine. The
    // synth is handed auxiliary buffers that have already been cleared.
    std::fill_n(aux, 44, HostBlock::kStale);
    block.mData.mAuxOutputs = auxOutputs;
    block.mData.mAuxOutputChannelCount = 1;
    alignas(16) float sideChain[2][44] = {};
    float* sideChainInputs[2] = {sideChain[0], sideChain[1]};
    block.mData.mSideChainInputs = sideChainInputs;
    block.mData.mSideChainInputChannelCount = 2;
    block.mData.mTempo = 93.5f;
    block.mData.mSongPosition = 17.25f;
    block.mData.mPlaying = 1;
    // Offline is 1, anything else real time. The first block of an offline
    // run, flagged by the plug-in, starts from the synth's reset state: only
    // it resets the synth, and only while offline.
    constexpr uint32_t kRunStart = Velkaro::Processor::kBlockFlagOfflineRunStart;
    struct Case
    {
        int32_t offline;
        uint32_t flags;
        int32_t expected;
        uint32_t resets;
    };
    // Offline is tested against exactly 1, so 2, 3 and -1 count as real time. The reset needs both
    // conditions: the run-start flag alone, with offline 0, leaves the synth as it is.
    for (const Case c : {Case{1, 0, 1, 0}, Case{0, 0, 0, 0}, Case{1, kRunStart, 1, 1},
                         Case{0, kRunStart, 0, 0}, Case{2, 0, 0, 0}, Case{3, 0, 0, 0}, Case{-1, 0, 0, 0}})
    {
        block.mData.mOffline = c.offline;
        block.mData.mBlockFlags = c.flags;
        const uint32_t fullBefore = Synth().mFullResets;
        ASSERT_TRUE(RunEngineBlock(Processor(), block));
        EXPECT_EQ(Synth().mFullResets - fullBefore, c.resets) << c.offline << ", flags " << c.flags;
        const Velkaro::dsp::ProcessBlock& seen = Synth().mLastBlock;
        EXPECT_EQ(seen.mOffline, c.expected) << c.offline;
        // The buffer tables are compared as pointers: the synth has to work on the host's own
        // tables, so its output needs no copy afterwards.
        EXPECT_EQ(seen.mOutputs, block.mOutputs);
        EXPECT_EQ(seen.mNumOutputs, 2u);
        EXPECT_EQ(seen.mAuxOutputs, auxOutputs);
        EXPECT_EQ(seen.mNumAuxOutputs, 1u);
        EXPECT_EQ(seen.mNumInputs, 0u);
        EXPECT_EQ(seen.mSideChainInputs, sideChainInputs);
        EXPECT_EQ(seen.mNumSideChainInputs, 2u);
        EXPECT_EQ(seen.mEventsIn, &Processor().GetInputQueue().GetQueue());
        EXPECT_NE(seen.mEventsOut, nullptr);
        // Input and output must be separate queues, or events the synth writes would mix with
        // those it is still reading.
        EXPECT_NE(seen.mEventsOut, seen.mEventsIn);
        EXPECT_EQ(seen.mNumFrames, 44u);
        EXPECT_EQ(seen.mTempo, 93.5f);
        EXPECT_EQ(seen.mSongPosition, 17.25f);
        EXPECT_TRUE(seen.mPlaying);
        EXPECT_EQ(aux[0], 0.0f) << "auxiliary outputs are cleared";
    }
}

TEST_F(DsplibProcessorTest, RefusesToRenderBlocksTheSynthsBuffersCannotHold)
{
    InitAndSetUp(44100.0f);
    // 44 frames fit; more frames, or a count that is not a multiple of 4,
    // would run the synth's four-frame block code past its buffers.
    struct Case
    {
        uint32_t frames;
        bool rendered;
    };
    // 48 and 256 are multiples of 4 but too long for a set-up at 44100 Hz; 42 is short enough but
    // no multiple of 4. Both conditions are therefore checked separately. A shorter block of 40
    // frames is fine.
    const Case cases[] = {{44, true}, {40, true}, {48, false}, {256, false}, {42, false}};
    for (const auto& c : cases)
    {
        HostBlock block(c.frames);
        const uint32_t before = Synth().mProcessedBlocks;
        // A refused block still returns true. The host gets silence over the full length it asked
        // for and no outgoing events, and the synth is not called.
        EXPECT_TRUE(RunEngineBlock(Processor(), block)) << c.frames;
        EXPECT_EQ(Synth().mProcessedBlocks - before, c.rendered ? 1u : 0u) << c.frames;
        EXPECT_EQ(block.mLeft[c.frames - 1], c.rendered ? StandInSynth::kRenderedSample : 0.0f) << c.frames;
        EXPECT_EQ(block.mData.mOutputEventCount, 0u) << c.frames;
    }
    HostBlock noTable(44);
    // The channel count still says 2 here, so the engine must check the table pointer itself
    // before it clears or renders anything.
    noTable.mData.mOutputs = nullptr;
    const uint32_t before = Synth().mProcessedBlocks;
    EXPECT_TRUE(RunEngineBlock(Processor(), noTable));
    EXPECT_EQ(Synth().mProcessedBlocks, before) << "two outputs announced without a buffer table";
    // With no process data there is nothing to silence, and this is the case that returns false.
    EXPECT_FALSE(Processor().Process(nullptr));
}

TEST_F(DsplibProcessorTest, TurnsIncomingMidiIntoOutgoingPackets)
{
    InitAndSetUp(44100.0f);
    // A note-on, a control change on another channel and a note-off: the status byte must come
    // through with its channel, 0xB3 staying 0xB3.
    const VelkaroMIDIPacket packets[] = {MakeMidiPacket(0x90, 60, 100), MakeMidiPacket(0xB3, 64, 127),
                                         MakeMidiPacket(0x80, 60, 0)};
    HostBlock block(44);
    ASSERT_TRUE(RunEngineBlock(Processor(), block, packets, 3));
    ASSERT_EQ(Synth().mLastEventCount, 3u);
    EXPECT_EQ(Synth().mLastEvents[1].mKind, 1);
    EXPECT_EQ(Synth().mLastEvents[1].mWord, 0u);
    EXPECT_EQ(Synth().mLastEvents[1].mStatus, 0xB3);

    ASSERT_EQ(block.mData.mOutputEventCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The outgoing packets keep the input order and the three MIDI bytes. The remaining fields
        // are checked one by one, because a packet slot that is used again must not carry old
        // contents.
        const VelkaroMIDIPacket& out = block.mData.mOutputEvents[i];
        EXPECT_EQ(std::memcmp(out.mData, packets[i].mData, 3), 0) << i;
        EXPECT_EQ(out.mReserved0, 0) << i;
        EXPECT_EQ(out.mSampleOffset, 0) << i;
        EXPECT_EQ(out.mSize, 3u) << i;
        EXPECT_EQ(out.mReserved1, 0u) << i;
    }

    // The next block starts with empty queues.
    HostBlock next(44);
    ASSERT_TRUE(RunEngineBlock(Processor(), next));
    EXPECT_EQ(Synth().mLastEventCount, 0u);
    EXPECT_EQ(next.mData.mOutputEventCount, 0u);
}

// A packet's offset is its frame in the engine block; one before the block
// acts at its first frame, one past the largest block at that block's last.
TEST_F(DsplibProcessorTest, HandsEachPacketOverAtItsFrameHeldInsideTheLargestBlock)
{
    InitAndSetUp(44100.0f);
    // The upper limit comes from kMaxEngineBlockSize and not from the 44 frames of this block, so
    // an event's frame may lie beyond the block being rendered.
    constexpr int32_t kLastFrame = static_cast<int32_t>(Velkaro::dsp::kMaxEngineBlockSize) - 1;
    const struct
    {
        int32_t offset;
        int32_t frame;
    } cases[] = {{-5, 0},
                 {0, 0},
                 {17, 17},
                 {kLastFrame, kLastFrame},
                 {kLastFrame + 1, kLastFrame},
                 {100000, kLastFrame}};
    std::vector<VelkaroMIDIPacket> packets;
    // One packet per case in table order, so event i in the synth belongs to case i when the
    // frames are compared.
    for (const auto& c : cases)
        packets.push_back(MakeMidiPacket(0xB0, 1, 64, c.offset));
    HostBlock block(44);
    ASSERT_TRUE(RunEngineBlock(Processor(), block, packets.data(), static_cast<uint32_t>(packets.size())));
    ASSERT_EQ(Synth().mLastEventCount, packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(Synth().mLastEvents[i].mFrame, cases[i].frame) << "offset " << cases[i].offset;
}

TEST_F(DsplibProcessorTest, WritesAtMost256PacketsAndSkipsEntriesThatAreNotMidi)
{
    InitAndSetUp(44100.0f);
    struct Case
    {
        StandInSynth::OutputMode mode;
        uint32_t packets;
    };
    // In the second mode entries 0, 10, 20 up to 250 are empty, which is 26 of 256 and leaves 230
    // packets. Empty entries are skipped without leaving gaps in the output. The last mode must
    // still end at 256 packets.
    const Case cases[] = {
        {StandInSynth::OutputMode::FullQueueOfMidi, 256},
        {StandInSynth::OutputMode::EveryTenthEmpty, 256 - 26},
        {StandInSynth::OutputMode::CorruptCount, 256},
    };
    for (const auto& c : cases)
    {
        Synth().mOutputMode = c.mode;
        HostBlock block(44);
        ASSERT_TRUE(RunEngineBlock(Processor(), block));
        ASSERT_EQ(block.mData.mOutputEventCount, c.packets);
        // Order is kept: the first packet is the first MIDI entry.
        const uint8_t firstKey = c.mode == StandInSynth::OutputMode::EveryTenthEmpty ? 1 : 0;
        EXPECT_EQ(block.mData.mOutputEvents[0].mData[1], firstKey);
    }
}

TEST_F(DsplibProcessorTest, AFullInputQueueCarriesTheNoteOffOverToTheNextBlock)
{
    InitAndSetUp(44100.0f);
    std::vector<VelkaroMIDIPacket> packets;
    // 254 note-ons fill the block exactly, so the note-off added afterwards is the first event
    // that doesn't fit. The remainder keeps the key inside the MIDI range of 0 to 127.
    for (uint32_t i = 0; i < 254; ++i)
        packets.push_back(MakeMidiPacket(0x90, static_cast<uint8_t>(i % 128), 100));
    packets.push_back(MakeMidiPacket(0x80, 60, 0));

    HostBlock first(44);
    Processor().BeginBlock();
    for (const auto& packet : packets)
        EXPECT_TRUE(Processor().AddEvent(&packet));
    ASSERT_TRUE(Processor().Process(&first.mData));
    EXPECT_EQ(Synth().mLastEventCount, 254u) << "one block carries at most 254 events";
    // The last place still holds a note-on, so the note-off did not push out an event that was
    // already queued.
    EXPECT_EQ(Synth().mLastEvents[253].mStatus, 0x90);

    // The next block opens with the carried note-off, before its own events.
    HostBlock second(44);
    const VelkaroMIDIPacket fresh = MakeMidiPacket(0x90, 72, 90);
    ASSERT_TRUE(RunEngineBlock(Processor(), second, &fresh, 1));
    // One carried and one new event. Losing the note-off would leave a note sounding, and placing
    // it behind the new events would change the order in which the packets were sent.
    ASSERT_EQ(Synth().mLastEventCount, 2u);
    EXPECT_EQ(Synth().mLastEvents[0].mStatus, 0x80);
    EXPECT_EQ(Synth().mLastEvents[0].mData1, 60);
    EXPECT_EQ(Synth().mLastEvents[1].mData1, 72);
    EXPECT_EQ(Processor().GetInputQueue().GetCarriedCount(), 0u);
    EXPECT_FALSE(Processor().AddEvent(nullptr));
}

TEST_F(DsplibProcessorTest, DestructionSwallowsAFailingTerminate)
{
    Synth().mThrowOnTerminate = true;
    EXPECT_FALSE(Processor().Terminate()) << "a failed terminate is reported";
    // Destruction terminates the synth again, and it throws again. Destructors are noexcept unless
    // declared otherwise, so an escaping exception would end the whole test program instead of
    // failing this line. mOwner is empty afterwards.
    EXPECT_NO_THROW(mOwner.reset());
}

TEST_F(DsplibProcessorTest, TerminateReachesTheSynthAndDestructionTerminatesOnceMore)
{
    InitAndSetUp(44100.0f);
    EXPECT_TRUE(Processor().Terminate());
    EXPECT_EQ(Synth().mTerminateCalls, 1u);
    // Terminate doesn't undo the set-up: the processor stays active, and the block below still
    // reaches the synth.
    EXPECT_TRUE(Processor().IsActive()) << "the active flag keeps its value";
    HostBlock block(44);
    EXPECT_TRUE(RunEngineBlock(Processor(), block));
    EXPECT_EQ(Synth().mProcessedBlocks, 1u);
}

TEST_F(DsplibProcessorTest, SetUpWithoutARecordIsRefused)
{
    EXPECT_FALSE(Processor().SetUp(nullptr));
    EXPECT_FALSE(Processor().IsActive());
    // The refusal has to come before the synth is touched, so no sample rate has been handed to
    // it.
    EXPECT_EQ(Synth().mSampleRateCalls, 0u);
}

namespace
{

// A synth whose construction fails after its members were built.
class FailingSynth final : public Velkaro::dsp::ModuleContainer<VoiceParams>
{
    using Container = Velkaro::dsp::ModuleContainer<VoiceParams>;

public:
    // One own record follows the member parameters, so the panic record sits at the first own
    // index and the count is one higher.
    static constexpr uint32_t kParameterCount = kMemberParameterCount + 1;
    static constexpr uint32_t kPanicIndex = kMemberParameterCount;

    FailingSynth() : Container("", 0, 2, {"Panic"}, std::forward_as_tuple("GlobalParams"))
    {
        // The base class and the list members are complete at this point, so C++ destroys them
        // while the exception leaves; ~FailingSynth itself doesn't run, since the object was never
        // finished.
        throw std::runtime_error("no samples");
    }

    // These do-nothing methods give DsplibProcessor<FailingSynth> the interface it is compiled
    // against. No FailingSynth object is ever completed, so their results play no part in the
    // test.
    bool SetOwnParameter(uint32_t, float) noexcept { return true; }
    void OnPanic() noexcept {}
    bool SetParameterData(uint32_t, const void*, uint32_t*) noexcept { return false; }
    void GetParameterDisplayText(uint32_t, std::size_t, char*) noexcept {}
    SynthParameterData GetParameterData(uint32_t) noexcept { return {}; }
    SynthOutputList<ParamValueChange>& GetOutputValueChanges() noexcept { return mValues; }
    SynthOutputList<ParamDataChange>& GetOutputDataChanges() noexcept { return mData; }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool Prepare(Velkaro::dsp::ProcessBlock&) noexcept override { return true; }
    bool ProcessImpl(Velkaro::dsp::ProcessBlock&) noexcept override { return true; }

private:
    SynthOutputList<ParamValueChange> mValues;
    SynthOutputList<ParamDataChange> mData;
};

} // namespace

// The storage is freed (the leak checker of the sanitised build would see it
// otherwise) and the synth's exception reaches the caller unchanged.
TEST(DsplibProcessorCreate, AFailingSynthConstructionPropagatesItsException)
{
    // Create must not turn the failure into a null pointer or another exception type. The check is
    // on the type std::runtime_error and not on the message.
    EXPECT_THROW(DsplibProcessor<FailingSynth>::Create(), std::runtime_error);
}
