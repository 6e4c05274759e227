#include "wrapperlib/src/velkaroprocessor/Rebufferizer.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using Velkaro::Processor::ParamValueChange;
using Velkaro::Processor::ProcessorInfo;
using Velkaro::Processor::VelkaroMIDIPacket;
using Velkaro::Processor::VelkaroProcessData;
using Velkaro::WrapperLib::Rebufferizer;

// An engine that copies its input to its output (so the delay is visible)
// and records what every block brought.
class EchoEngine : public Rebufferizer::Engine
{
public:
    struct Block
    {
        std::vector<ParamValueChange> values;
        std::vector<VelkaroMIDIPacket> midi;
        float position = 0.0f;
        uint32_t inputs = 0;
        uint32_t sideChains = 0;
        float firstSideChainSample = 0.0f;
        int32_t offline = 0;
        uint32_t flags = 0;
    };

    float GetValue(uint32_t id) noexcept override { return id == 7 ? mCurrent7 : 0.0f; }

    bool RunBlock(VelkaroProcessData& block) noexcept override
    {
        for (uint32_t ch = 0; ch < block.mOutputChannelCount; ++ch)
            for (uint32_t i = 0; i < block.mFrameCount; ++i)
                block.mOutputs[ch][i] =
                    (block.mInputs != nullptr && ch < block.mInputChannelCount) ? block.mInputs[ch][i] : 0.0f;
        if (mRecord)
        {
            Block seen;
            seen.values.assign(block.mParamChanges, block.mParamChanges + block.mParamChangeCount);
            seen.midi.assign(block.mEvents, block.mEvents + block.mEventCount);
            seen.position = block.mSongPosition;
            seen.inputs = block.mInputs != nullptr ? block.mInputChannelCount : 0;
            seen.sideChains = block.mSideChainInputs != nullptr ? block.mSideChainInputChannelCount : 0;
            seen.firstSideChainSample = seen.sideChains > 0 ? block.mSideChainInputs[0][0] : 0.0f;
            seen.offline = block.mOffline;
            seen.flags = block.mBlockFlags;
            mBlocks.push_back(seen);
        }
        return true;
    }

    float mCurrent7 = 0.25f;
    bool mRecord = true;
    std::vector<Block> mBlocks;
};

ProcessorInfo MakeRebufferInfo(uint32_t blockSize, uint32_t version = 5)
{
    ProcessorInfo info{};
    info.mParameterNumber = 10;
    info.mOutputChannels = 2;
    info.mInputChannels = 2;
    info.mLatency = blockSize;
    info.mVersion = version;
    return info;
}

// A host block over caller-owned buffers.
struct HostBlock
{
    explicit HostBlock(uint32_t frames) : left(frames), right(frames), outLeft(frames), outRight(frames)
    {
        inputs[0] = left.data();
        inputs[1] = right.data();
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
        data.mInputs = inputs;
        data.mOutputs = outputs;
        data.mInputChannelCount = 2;
        data.mOutputChannelCount = 2;
        data.mFrameCount = frames;
        data.mSampleRate = 44100.0f;
        data.mLegacySampleRate = 44100.0f;
        data.mTempo = 120.0f;
        data.mLegacyTempo = 120.0f;
    }

    std::vector<float> left, right, outLeft, outRight;
    float* inputs[2]{};
    float* outputs[2]{};
    VelkaroProcessData data{};
};

TEST(Rebufferizer, OutputLagsInputByExactlyOneEngineBlockAtAnyHostBlockSize)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr uint32_t kTotal = 3 * 4096 + 123;
    for (uint32_t hostSize : {1u, 17u, 44u, 64u, 512u, 4096u})
    {
        SCOPED_TRACE(hostSize);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
        EXPECT_EQ(rebufferizer.GetLatency(), kEngineBlock);
        EchoEngine engine;
        engine.mRecord = false;
        std::vector<float> produced;
        for (uint32_t done = 0; done < kTotal;)
        {
            const uint32_t frames = std::min(hostSize, kTotal - done);
            HostBlock host(frames);
            for (uint32_t i = 0; i < frames; ++i)
            {
                host.left[i] = static_cast<float>(done + i + 1);
                host.right[i] = -static_cast<float>(done + i + 1);
            }
            ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
            for (uint32_t i = 0; i < frames; ++i)
            {
                produced.push_back(host.outLeft[i]);
                ASSERT_EQ(host.outRight[i], -host.outLeft[i]);
            }
            done += frames;
        }
        for (uint32_t i = 0; i < kTotal; ++i)
        {
            const float expected = i < kEngineBlock ? 0.0f : static_cast<float>(i - kEngineBlock + 1);
            ASSERT_EQ(produced[i], expected) << "frame " << i;
        }
    }
}

// A stream the host renders offline (from the start, or after a reset that
// ends the blocks played in real time) starts the engine's offline run with
// its first engine block, and with that one only; a host that goes on from
// real time to offline without a reset starts none. The start is a flag of
// the block: every engine block carries the host's offline field as it is,
// 1 offline and 0 in real time, so an engine that knows no such flag still
// reads every offline block as offline.
TEST(Rebufferizer, TheFirstEngineBlockOfAnOfflineStreamStartsTheEnginesOfflineRun)
{
    constexpr uint32_t kRunStart = Velkaro::Processor::kBlockFlagOfflineRunStart;
    // A host block of 100 frames in real time (0) or offline (1), or a reset (-1).
    struct Case
    {
        const char* name;
        std::vector<int32_t> steps;
        std::vector<int32_t> offline;
        std::vector<uint32_t> flags;
    };
    const Case cases[] = {
        {"offline from the start", {1, 1}, {1, 1, 1, 1}, {kRunStart, 0, 0, 0}},
        {"real time, reset, offline",
         {0, 0, -1, 1, 1},
         {0, 0, 0, 0, 1, 1, 1, 1},
         {0, 0, 0, 0, kRunStart, 0, 0, 0}},
        {"offline twice", {1, -1, 1}, {1, 1, 1, 1}, {kRunStart, 0, kRunStart, 0}},
        {"real time on into offline", {0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}},
        {"real time from the start", {0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
        EchoEngine engine;
        for (const int32_t step : c.steps)
        {
            if (step < 0)
            {
                rebufferizer.Reset();
                continue;
            }
            HostBlock host(100);
            host.data.mOffline = step;
            host.data.mLegacyOffline = step;
            ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
        }
        std::vector<int32_t> offline;
        std::vector<uint32_t> flags;
        for (const EchoEngine::Block& block : engine.mBlocks)
        {
            offline.push_back(block.offline);
            flags.push_back(block.flags);
        }
        EXPECT_EQ(offline, c.offline);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST(Rebufferizer, RunsTheEngineOncePerCompletedBlockAndKeepsThePartialOne)
{
    struct Case
    {
        uint32_t hostFrames;
        std::size_t blocks;
        uint32_t fill;
    };
    const Case cases[] = {{0, 0, 0}, {10, 0, 10}, {44, 1, 0}, {132, 3, 0}, {100, 2, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hostFrames);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
        EchoEngine engine;
        HostBlock host(c.hostFrames);
        ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
        EXPECT_EQ(engine.mBlocks.size(), c.blocks);
        EXPECT_EQ(rebufferizer.GetFillPosition(), c.fill);
    }
}

TEST(Rebufferizer, RefusesHostRecordsItWasNotSetUpFor)
{
    struct Case
    {
        uint32_t inputs, outputs, feedback;
        Rebufferizer::Rejection why;
        // The counts the log line names: the block's and the set-up's.
        uint32_t given, configured;
        uint32_t setUpFeedback = 0;
    };
    // Feedback streams must match in number either way: fewer than set up
    // is refused as more are.
    const Case cases[] = {{3, 2, 0, Rebufferizer::Rejection::TooManyInputs, 3, 2},
                          {2, 3, 0, Rebufferizer::Rejection::TooManyOutputs, 3, 2},
                          {2, 2, 1, Rebufferizer::Rejection::FeedbackCountMismatch, 1, 0},
                          {2, 2, 0, Rebufferizer::Rejection::FeedbackCountMismatch, 0, 1, 1}};
    for (const Case& c : cases)
    {
        Rebufferizer rebufferizer;
        ProcessorInfo info = MakeRebufferInfo(44);
        info.mAuxOutputChannels = c.setUpFeedback;
        ASSERT_TRUE(rebufferizer.Init(info));
        EchoEngine engine;
        HostBlock host(64);
        float* many[3] = {host.left.data(), host.right.data(), host.left.data()};
        host.data.mInputs = many;
        host.data.mOutputs = many;
        host.data.mInputChannelCount = c.inputs;
        host.data.mOutputChannelCount = c.outputs;
        host.data.mAuxOutputChannelCount = c.feedback;
        host.data.mAuxOutputs = many;
        EXPECT_FALSE(rebufferizer.Process(host.data, engine, 0));
        EXPECT_EQ(rebufferizer.GetLastRejection(), c.why);
        EXPECT_EQ(rebufferizer.GetLastRejectedCount(), c.given);
        EXPECT_EQ(rebufferizer.GetLastConfiguredCount(), c.configured);
        EXPECT_TRUE(engine.mBlocks.empty());
        EXPECT_EQ(rebufferizer.GetFillPosition(), 0u);
    }
}

// Side-chain inputs are gathered like the main inputs for processors of
// interface version 4 and later; an older processor's record has no
// side-chain list, whatever the host brings.
TEST(Rebufferizer, SideChainInputsReachOnlyProcessorsThatReadThem)
{
    struct Case
    {
        uint32_t version;
        uint32_t sideChains;
        float firstSample;
    };
    const Case cases[] = {{3, 0, 0.0f}, {4, 1, 0.5f}, {5, 1, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Rebufferizer rebufferizer;
        ProcessorInfo info = MakeRebufferInfo(44, c.version);
        info.mAuxInputChannels = 1;
        ASSERT_TRUE(rebufferizer.Init(info));
        EchoEngine engine;
        HostBlock host(44);
        std::vector<float> sideChain(44, 0.5f);
        float* sideChains[1] = {sideChain.data()};
        host.data.mSideChainInputs = sideChains;
        host.data.mSideChainInputChannelCount = 1;
        ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
        ASSERT_EQ(engine.mBlocks.size(), 1u);
        EXPECT_EQ(engine.mBlocks[0].sideChains, c.sideChains);
        EXPECT_EQ(engine.mBlocks[0].firstSideChainSample, c.firstSample);
    }
}

TEST(Rebufferizer, BlockSizeIsBoundedByOneChannelBuffer)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EXPECT_TRUE(rebufferizer.SetBlockSize(4095));
    EXPECT_EQ(rebufferizer.GetBlockSize(), 4095u);
    EXPECT_FALSE(rebufferizer.SetBlockSize(4096));
    EXPECT_EQ(rebufferizer.GetBlockSize(), 4095u);
}

TEST(Rebufferizer, ResetSilencesThePendingBlock)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock first(44);
    std::fill(first.left.begin(), first.left.end(), 1.0f);
    ASSERT_TRUE(rebufferizer.Process(first.data, engine, 0));
    rebufferizer.Reset();
    HostBlock second(44);
    ASSERT_TRUE(rebufferizer.Process(second.data, engine, 0));
    for (float sample : second.outLeft)
        ASSERT_EQ(sample, 0.0f);
}

// Where the host starts playing, the engine's block grid starts again: the
// partial block runs at once, with the note it holds, and the note struck at
// the first frame of the next host block opens an engine block. The output
// stays the input exactly one engine block later throughout.
// The grid starts again at a host block's first frame, either asked at its
// start (the partial block before it runs first in that call) or asked to
// end with the call before (the partial block runs at the end of that call,
// before anything reaches the engine in between).
TEST(Rebufferizer, AlignedGridStartsAtTheNextHostBlockAndKeepsTheDelay)
{
    constexpr uint32_t kEngineBlock = 44;
    for (const bool endedBefore : {false, true})
        for (uint32_t hostSize : {30u, 64u, 100u})
        {
            SCOPED_TRACE(std::to_string(hostSize) +
                         (endedBefore ? ", ended with the call before" : ", aligned"));
            Rebufferizer rebufferizer;
            ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
            EchoEngine engine;
            std::vector<float> produced;
            VelkaroMIDIPacket pending{{0x90, 60, 100}, 0, static_cast<int32_t>(hostSize - 1), 3, 0};
            VelkaroMIDIPacket struck{{0x90, 64, 100}, 0, 0, 3, 0};
            size_t blocksBeforeAlignment = 0;
            uint32_t done = 0;
            for (int call = 0; call < 8; ++call)
            {
                HostBlock host(hostSize);
                for (uint32_t i = 0; i < hostSize; ++i)
                    host.left[i] = host.right[i] = static_cast<float>(done + i + 1);
                if (call == 1)
                {
                    host.data.mEvents = &pending;
                    host.data.mEventCount = 1;
                    if (endedBefore)
                        rebufferizer.EndBlockWithNextCall();
                }
                if (call == 2 && endedBefore)
                {
                    ASSERT_EQ(rebufferizer.GetFillPosition(), 0u)
                        << "the partial block did not end with its call";
                    blocksBeforeAlignment = engine.mBlocks.size() - 1;
                    host.data.mEvents = &struck;
                    host.data.mEventCount = 1;
                }
                if (call == 2 && !endedBefore)
                {
                    ASSERT_NE(rebufferizer.GetFillPosition(), 0u);
                    rebufferizer.AlignNextBlock();
                    blocksBeforeAlignment = engine.mBlocks.size();
                    host.data.mEvents = &struck;
                    host.data.mEventCount = 1;
                }
                ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
                produced.insert(produced.end(), host.outLeft.begin(), host.outLeft.end());
                done += hostSize;
            }
            for (uint32_t i = 0; i < done; ++i)
            {
                const float expected = i < kEngineBlock ? 0.0f : static_cast<float>(i - kEngineBlock + 1);
                ASSERT_EQ(produced[i], expected) << "frame " << i;
            }
            // The partial block ran, first in the aligned call or last in the one
            // before, with its note.
            ASSERT_GT(engine.mBlocks.size(), blocksBeforeAlignment + 1);
            const EchoEngine::Block& partial = engine.mBlocks[blocksBeforeAlignment];
            ASSERT_EQ(partial.midi.size(), 1u);
            EXPECT_EQ(partial.midi[0].mData[1], 60);
            // The next block starts at the aligned call's first frame.
            const EchoEngine::Block& opened = engine.mBlocks[blocksBeforeAlignment + 1];
            ASSERT_EQ(opened.midi.size(), 1u);
            EXPECT_EQ(opened.midi[0].mData[1], 64);
            EXPECT_EQ(opened.midi[0].mSampleOffset, 0);
        }
}

TEST(Rebufferizer, AutomationReachesTheEngineAtEngineBlockStarts)
{
    // A ramp on parameter 5 from 0 at frame 0 to 1 at frame 88 over a
    // 132-frame host block: each engine block starts at 0, 44 and 88.
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock host(132);
    ParamValueChange ramp[] = {{5, 0, 0.0f}, {5, 88, 1.0f}};
    host.data.mParamChanges = ramp;
    host.data.mParamChangeCount = 2;
    ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 3u);
    const float expected[] = {0.0f, 0.5f, 1.0f};
    for (int b = 0; b < 3; ++b)
    {
        ASSERT_EQ(engine.mBlocks[b].values.size(), 1u) << b;
        EXPECT_EQ(engine.mBlocks[b].values[0].mId, 5u);
        EXPECT_FLOAT_EQ(engine.mBlocks[b].values[0].mValue, expected[b]) << b;
    }
}

TEST(Rebufferizer, ChangeInTheLastFramesOfAHostBlockReachesTheNextEngineBlock)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock first(44);
    ParamValueChange late[] = {{9, 40, 0.75f}};
    first.data.mParamChanges = late;
    first.data.mParamChangeCount = 1;
    ASSERT_TRUE(rebufferizer.Process(first.data, engine, 0));
    HostBlock second(44);
    ASSERT_TRUE(rebufferizer.Process(second.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 2u);
    ASSERT_EQ(engine.mBlocks[1].values.size(), 1u);
    EXPECT_EQ(engine.mBlocks[1].values[0].mId, 9u);
    EXPECT_FLOAT_EQ(engine.mBlocks[1].values[0].mValue, 0.75f);
    EXPECT_EQ(engine.mBlocks[1].values[0].mSampleOffset, 0);
}

// The engine takes a block's values at the block's start, so a step inside
// a block reaches the block after it, never the one it falls in, however
// the host's blocks cut the engine's.
TEST(Rebufferizer, StepInsideAnEngineBlockReachesTheNextBlockWhateverTheHostBlocks)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr int32_t kStep = 51; // inside the second engine block, 44..87
    for (uint32_t hostSize : {10u, 30u, 64u, 100u, 200u})
    {
        SCOPED_TRACE(hostSize);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
        EchoEngine engine;
        for (uint32_t done = 0; done < 4 * kEngineBlock; done += hostSize)
        {
            HostBlock host(hostSize);
            const auto at = [done](int32_t frame) { return frame - static_cast<int32_t>(done); };
            ParamValueChange step[] = {{9, at(kStep - 1), 0.0f}, {9, at(kStep), 0.75f}};
            if (at(kStep - 1) >= 0 && at(kStep) < static_cast<int32_t>(hostSize))
            {
                host.data.mParamChanges = step;
                host.data.mParamChangeCount = 2;
            }
            ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
        }
        ASSERT_GE(engine.mBlocks.size(), 3u);
        for (size_t b = 0; b < 2; ++b)
            for (const ParamValueChange& value : engine.mBlocks[b].values)
                EXPECT_NE(value.mValue, 0.75f) << "block " << b << " starts before the step";
        ASSERT_FALSE(engine.mBlocks[2].values.empty()) << "the step is lost";
        EXPECT_EQ(engine.mBlocks[2].values.back().mId, 9u);
        EXPECT_FLOAT_EQ(engine.mBlocks[2].values.back().mValue, 0.75f);
    }
}

// The values of one parameter an engine block took, in order.
std::vector<float> ValuesOf(const EchoEngine& engine, size_t block, uint32_t id)
{
    std::vector<float> taken;
    for (const ParamValueChange& value : engine.mBlocks[block].values)
        if (value.mId == id)
            taken.push_back(value.mValue);
    return taken;
}

// Points at one frame inside an engine block (a pulse) are a step: the block
// after it takes them all, in order; no block reads a ramp towards them or
// takes them twice, however the host's blocks cut the engine's.
TEST(Rebufferizer, APulseInsideAnEngineBlockReachesTheNextBlockWholeWhateverTheHostBlocks)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr int32_t kPulse = 51; // inside the second engine block, 44..87
    for (uint32_t hostSize : {10u, 30u, 44u, 52u, 64u, 100u, 200u})
    {
        SCOPED_TRACE(hostSize);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
        EchoEngine engine;
        for (uint32_t done = 0; done < 4 * kEngineBlock; done += hostSize)
        {
            HostBlock host(hostSize);
            const int32_t at = kPulse - static_cast<int32_t>(done);
            ParamValueChange pulse[] = {{9, at, 1.0f}, {9, at, 0.0f}};
            if (at >= 0 && at < static_cast<int32_t>(hostSize))
            {
                host.data.mParamChanges = pulse;
                host.data.mParamChangeCount = 2;
            }
            ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
        }
        ASSERT_GE(engine.mBlocks.size(), 4u);
        for (size_t b = 0; b < engine.mBlocks.size(); ++b)
        {
            const std::vector<float> taken = ValuesOf(engine, b, 9);
            if (b == 2)
                EXPECT_EQ(taken, (std::vector<float>{1.0f, 0.0f}))
                    << "the pulse is not whole in the block after it";
            else
                EXPECT_TRUE(taken.empty())
                    << "block " << b << " takes " << taken.size() << " values of the pulse";
        }
    }
}

// An engine block opened by a host block shorter than it, into which values
// of the host block before were carried, still takes this host block's own
// points at its first frame: a pulse there and a curve's value there reach
// that engine block, not the one after it.
TEST(Rebufferizer, PointsAtTheFirstFrameOfABlockThatTookCarriedValuesReachThatBlock)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr uint32_t kHostBlock = 22;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
    EchoEngine engine;
    // Host blocks 0..3 cover frames 0..87; the second ends the first engine
    // block with a point left over for the next, the third opens the second
    // engine block (frame 44) with a pulse and a curve's point at its start.
    ParamValueChange leftOver[] = {{5, 8, 0.5f}};
    ParamValueChange atStart[] = {{7, 0, 0.25f}, {9, 0, 1.0f}, {9, 0, 0.0f}};
    for (int k = 0; k < 6; ++k)
    {
        HostBlock host(kHostBlock);
        if (k == 1)
        {
            host.data.mParamChanges = leftOver;
            host.data.mParamChangeCount = 1;
        }
        else if (k == 2)
        {
            host.data.mParamChanges = atStart;
            host.data.mParamChangeCount = 3;
        }
        ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    }
    ASSERT_GE(engine.mBlocks.size(), 3u);
    const auto valuesOf = [&](size_t block, uint32_t id) { return ValuesOf(engine, block, id); };
    ASSERT_FALSE(valuesOf(1, 5).empty());
    EXPECT_EQ(valuesOf(1, 5).back(), 0.5f) << "the value carried over is the last the block takes";
    EXPECT_EQ(valuesOf(1, 9), (std::vector<float>{1.0f, 0.0f})) << "the pulse at the block's first frame";
    EXPECT_EQ(valuesOf(1, 7), (std::vector<float>{0.25f})) << "the curve's point at the block's first frame";
    for (size_t b : {size_t{0}, size_t{2}})
        EXPECT_TRUE(valuesOf(b, 9).empty()) << "block " << b << " takes the pulse";
}

TEST(Rebufferizer, SeveralPointsAtTheFirstFrameAllReachTheEngineInOrder)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock host(44);
    ParamValueChange pulse[] = {{3, 0, 1.0f}, {3, 0, 0.0f}};
    host.data.mParamChanges = pulse;
    host.data.mParamChangeCount = 2;
    ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 1u);
    ASSERT_EQ(engine.mBlocks[0].values.size(), 2u);
    EXPECT_EQ(engine.mBlocks[0].values[0].mValue, 1.0f);
    EXPECT_EQ(engine.mBlocks[0].values[1].mValue, 0.0f);
}

TEST(Rebufferizer, MidiIsRetimedIntoTheEngineBlocks)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock host(100);
    VelkaroMIDIPacket notes[] = {
        {{0x90, 60, 100}, 0, 10, 3, 0}, {{0x90, 62, 100}, 0, 50, 3, 0}, {{0x80, 60, 0}, 0, 400, 3, 0}};
    host.data.mEvents = notes;
    host.data.mEventCount = 3;
    ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 2u);
    ASSERT_EQ(engine.mBlocks[0].midi.size(), 1u);
    EXPECT_EQ(engine.mBlocks[0].midi[0].mData[1], 60);
    EXPECT_EQ(engine.mBlocks[0].midi[0].mSampleOffset, 10);
    ASSERT_EQ(engine.mBlocks[1].midi.size(), 1u);
    EXPECT_EQ(engine.mBlocks[1].midi[0].mSampleOffset, 6);
    // The packet beyond the host block lands on its last frame (99), which
    // belongs to the third engine block, still being gathered.
    HostBlock next(44);
    ASSERT_TRUE(rebufferizer.Process(next.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 3u);
    ASSERT_EQ(engine.mBlocks[2].midi.size(), 1u);
    EXPECT_EQ(engine.mBlocks[2].midi[0].mData[0], 0x80);
    EXPECT_EQ(engine.mBlocks[2].midi[0].mSampleOffset, 11);
}

TEST(Rebufferizer, EachEngineBlockCarriesItsOwnTransportPosition)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(441)));
    EchoEngine engine;
    HostBlock host(882);
    host.data.mPlaying = 1;
    host.data.mSongPosition = 8.0f;
    ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 2u);
    EXPECT_FLOAT_EQ(engine.mBlocks[0].position, 8.0f);
    // 441 frames at 44.1 kHz are 10 ms: at 120 bpm, 0.02 quarter notes.
    EXPECT_NEAR(engine.mBlocks[1].position, 8.02f, 1e-5);
}

// The single-precision song position nearest `quarters` at 44.1 kHz and
// 120 bpm whose frame is a whole multiple of `block`: a stream that starts
// playing there starts its grid at its first frame.
float OnTheSongsGrid(double quarters, uint32_t block)
{
    const double quartersPerFrame = 120.0 / (44100.0 * 60.0);
    auto position =
        static_cast<float>(std::round(quarters / quartersPerFrame / block) * block * quartersPerFrame);
    while (std::llround(position / quartersPerFrame) % block != 0)
        position = std::nextafter(position, 2.0f * position + 1.0f);
    return position;
}

// An engine block that began in the host's previous call keeps the position
// it began at while the host plays on, and takes the host's new one when it
// looped back or located, so that the jumped-to position falls on this
// call's first frame in the block.
TEST(Rebufferizer, AnEngineBlockBegunBeforeAHostJumpTakesTheJumpedToPosition)
{
    constexpr uint32_t kHostFrames = 30;
    const double quartersPerFrame = 120.0 / (44100.0 * 60.0);
    const double filled = kHostFrames * quartersPerFrame;
    struct SCase
    {
        const char* mName;
        float mFirst;
        float mSecond;
        double mBlockPosition;
    };
    const float eight = OnTheSongsGrid(8.0, 44);
    const float far = OnTheSongsGrid(10000.0, 44);
    const SCase cases[] = {
        {"playing on", eight, static_cast<float>(eight + filled), eight},
        {"playing on far into a song", far, static_cast<float>(far + filled), far},
        {"looped back to the start", eight, 0.0f, -filled},
        {"located ahead", eight, 64.0f, 64.0 - filled},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
        EchoEngine engine;
        HostBlock first(kHostFrames);
        first.data.mPlaying = 1;
        first.data.mSongPosition = c.mFirst;
        ASSERT_TRUE(rebufferizer.Process(first.data, engine, 0));
        HostBlock second(kHostFrames);
        second.data.mPlaying = 1;
        second.data.mSongPosition = c.mSecond;
        ASSERT_TRUE(rebufferizer.Process(second.data, engine, 0));
        ASSERT_EQ(engine.mBlocks.size(), 1u);
        EXPECT_NEAR(engine.mBlocks[0].position, c.mBlockPosition,
                    1e-6 * std::max(1.0, std::fabs(c.mBlockPosition)));
    }
}

// A stream played on from one song position gives each engine block the
// same position however the host cuts its blocks: the host's position, in
// single precision, rounds otherwise at each host block's first frame, and a
// synced clock that reads it would step a frame earlier or later.
TEST(Rebufferizer, EngineBlockPositionsDoNotDependOnWhereTheHostCutsItsBlocks)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr uint32_t kTotal = 44100;
    const double quartersPerFrame = 120.0 / (44100.0 * 60.0);
    struct SCut
    {
        uint32_t mFirst;
        uint32_t mThen;
    };
    const SCut cuts[] = {{512, 512}, {1024, 1024}, {16, 512}, {100, 333}, {44, 44}, {4095, 4095}};
    for (const double start : {0.0, 3.0, 1001.7})
    {
        SCOPED_TRACE(start);
        std::vector<std::vector<float>> seen;
        for (const SCut& cut : cuts)
        {
            SCOPED_TRACE(cut.mThen);
            Rebufferizer rebufferizer;
            ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
            EchoEngine engine;
            for (uint32_t done = 0; done < kTotal;)
            {
                const uint32_t frames = std::min(done == 0 ? cut.mFirst : cut.mThen, kTotal - done);
                HostBlock host(frames);
                host.data.mPlaying = 1;
                host.data.mSongPosition = static_cast<float>(start + done * quartersPerFrame);
                ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
                done += frames;
            }
            std::vector<float> positions;
            for (const EchoEngine::Block& block : engine.mBlocks)
                positions.push_back(block.position);
            positions.resize(kTotal / kEngineBlock - 1);
            // The blocks begin on the song's grid.
            const double first = std::floor(start / quartersPerFrame / kEngineBlock) * kEngineBlock;
            EXPECT_NEAR(positions.back(), (first + (positions.size() - 1) * kEngineBlock) * quartersPerFrame,
                        1e-6 * std::max(1.0, start));
            if (!seen.empty())
                for (size_t k = 0; k < positions.size(); ++k)
                    ASSERT_EQ(positions[k], seen.front()[k]) << "engine block " << k;
            seen.push_back(std::move(positions));
        }
    }
}

// A stream that starts playing with nothing due lays its grid on the
// song's, wherever the host began to roll (a pre-roll ahead of the song, a
// start inside it): a note and a sound at one song frame meet the same
// engine block at the same offset, and the output is one engine block late.
// A stream that starts with sound still due keeps its grid at its first
// frame, so that none of that sound is lost.
TEST(Rebufferizer, AStreamThatStartsPlayingLaysItsGridOnTheSongs)
{
    constexpr uint32_t kEngineBlock = 44;
    constexpr int64_t kNoteFrame = 5000;
    const double quartersPerFrame = 120.0 / (44100.0 * 60.0);
    struct SCase
    {
        const char* mName;
        int64_t mStart; // the song frame of the stream's first frame
        bool mSoundDue;
        int64_t mBlockStart; // the song frame of the note's engine block
    };
    const SCase cases[] = {
        {"from the song's start", 0, false, 4972},
        {"16 frames ahead of the song", -16, false, 4972},
        {"300 frames ahead of the song", -300, false, 4972},
        {"16 frames into the song", 16, false, 4972},
        {"4405 frames into the song", 4405, false, 4972},
        {"16 frames into the song, sound still due", 16, true, 4988},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Rebufferizer rebufferizer;
        ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(kEngineBlock)));
        EchoEngine engine;
        if (c.mSoundDue)
        {
            HostBlock standing(kEngineBlock);
            std::fill(standing.left.begin(), standing.left.end(), 0.5f);
            ASSERT_TRUE(rebufferizer.Process(standing.data, engine, 0));
            rebufferizer.AlignNextBlock();
            engine.mBlocks.clear();
        }
        std::vector<float> output;
        VelkaroMIDIPacket note{{0x90, 60, 100}, 0, 0, 3, 0};
        for (int64_t frame = c.mStart; frame < kNoteFrame + 512;)
        {
            HostBlock host(512);
            host.data.mPlaying = 1;
            host.data.mSongPosition = static_cast<float>(static_cast<double>(frame) * quartersPerFrame);
            if (kNoteFrame >= frame && kNoteFrame < frame + 512)
            {
                note.mSampleOffset = static_cast<int32_t>(kNoteFrame - frame);
                host.left[static_cast<size_t>(note.mSampleOffset)] = 1.0f;
                host.data.mEvents = &note;
                host.data.mEventCount = 1;
            }
            ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
            output.insert(output.end(), host.outLeft.begin(), host.outLeft.end());
            frame += 512;
        }
        const auto carrying =
            std::find_if(engine.mBlocks.begin(), engine.mBlocks.end(),
                         [](const EchoEngine::Block& block) { return !block.midi.empty(); });
        ASSERT_NE(carrying, engine.mBlocks.end());
        EXPECT_EQ(carrying->midi[0].mSampleOffset, kNoteFrame - c.mBlockStart);
        EXPECT_NEAR(carrying->position, c.mBlockStart * quartersPerFrame, 1e-6);
        EXPECT_EQ(output.at(static_cast<size_t>(kNoteFrame - c.mStart + kEngineBlock)), 1.0f);
        if (c.mSoundDue)
            EXPECT_EQ(output.front(), 0.5f) << "the sound due before the roll is lost";
    }
}

TEST(Rebufferizer, InputListComesBackAfterABlockWithoutInputs)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    HostBlock silent(44);
    silent.data.mInputChannelCount = 0;
    ASSERT_TRUE(rebufferizer.Process(silent.data, engine, 0));
    HostBlock fed(88);
    std::fill(fed.left.begin(), fed.left.end(), 0.5f);
    ASSERT_TRUE(rebufferizer.Process(fed.data, engine, 0));
    ASSERT_EQ(engine.mBlocks.size(), 3u);
    EXPECT_EQ(engine.mBlocks[0].inputs, 0u);
    EXPECT_EQ(engine.mBlocks[1].inputs, 2u);
    EXPECT_EQ(fed.outLeft[60], 0.5f);
}

TEST(Rebufferizer, EngineMidiOutputIsBoundedByTheHostList)
{
    class ChattyEngine : public Rebufferizer::Engine
    {
    public:
        float GetValue(uint32_t) noexcept override { return 0.0f; }
        bool RunBlock(VelkaroProcessData& block) noexcept override
        {
            block.mOutputEvents = mOut;
            block.mOutputEventCount = 4;
            return true;
        }
        VelkaroMIDIPacket mOut[4] = {{{0x90, 1, 1}, 0, 0, 3, 0},
                                     {{0x90, 2, 1}, 0, 1, 3, 0},
                                     {{0x90, 3, 1}, 0, 2, 3, 0},
                                     {{0x90, 4, 1}, 0, 3, 3, 0}};
    };
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    ChattyEngine engine;
    HostBlock host(88);
    VelkaroMIDIPacket hostOut[6]{};
    host.data.mOutputEvents = hostOut;
    ASSERT_TRUE(rebufferizer.Process(host.data, engine, 6));
    ASSERT_EQ(host.data.mOutputEventCount, 6u);
    EXPECT_EQ(hostOut[4].mSampleOffset, 44);
    EXPECT_EQ(hostOut[5].mSampleOffset, 45);
}

TEST(Rebufferizer, ProcessingAllocatesNothing)
{
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(MakeRebufferInfo(44)));
    EchoEngine engine;
    engine.mRecord = false;
    HostBlock host(517);
    ParamValueChange ramp[] = {{5, 0, 0.0f}, {5, 300, 1.0f}, {6, 516, 0.5f}};
    VelkaroMIDIPacket note{{0x90, 60, 100}, 0, 20, 3, 0};
    host.data.mParamChanges = ramp;
    host.data.mParamChangeCount = 3;
    host.data.mEvents = &note;
    host.data.mEventCount = 1;
    Velkaro::Testing::ScopedAllocationCount count;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(rebufferizer.Process(host.data, engine, 0));
    EXPECT_EQ(count.GetCount(), 0u);
}

} // namespace
