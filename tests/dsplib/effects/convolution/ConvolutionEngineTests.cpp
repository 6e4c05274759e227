// ctest-labels: tsan
#include "dsplib/effects/convolution/ConvolutionEngine.h"

#include "ConvolutionReference.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace convolutiontest;
using Stage = ConvoEngineConfig::Stage;
constexpr uint64_t kAudio = ConvoEngineConfig::kAudioThread;

enum class Channels
{
    Mono,       // one in, one out
    Stereo,     // two in, two out
    MonoStereo, // one in, two out: the right output uses the right impulse on the left input
};

enum class Workers
{
    Inline,      // every partition inside the process call
    Threads,     // on the workers; the test lets them finish after each block
    Alternating, // switched on and off every few blocks, mid-stream
};

struct EngineCase
{
    const char* name;
    std::size_t impulseLength;
    uint32_t blockSize;
    ConvoEngineConfig config; // mHeadLength 0 and no stages: the default layout
    Channels channels;
    Workers workers;
    std::size_t inputLength;
};

void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

struct Result
{
    std::vector<float> left;
    std::vector<float> right;
};

// Lets every partition queued on a worker finish (a test stand-in for real
// time passing between blocks).
void LetWorkersFinish(ConvolutionEngine& engine)
{
    const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
    while (engine.HasWorkInFlight() && std::chrono::steady_clock::now() < deadline)
    {
        engine.WakeWorkers();
        std::this_thread::yield();
    }
}

class EngineDriver
{
public:
    EngineDriver(ConvolutionEngine& engine, uint32_t blockSize, Channels channels)
        : mEngine(engine), mBlockSize(blockSize), mChannels(channels)
    {
    }

    // Feeds x (and xr for a stereo input) block by block; beforeBlock may
    // change the engine between blocks.
    Result Run(const std::vector<float>& x, const std::vector<float>& xr, Workers workers,
               const std::function<void(std::size_t)>& beforeBlock = {})
    {
        Result result;
        simd::AlignedFloatVector in0(mBlockSize), in1(mBlockSize), out0(mBlockSize), out1(mBlockSize);
        float* inputs[2] = {in0.data(), mChannels == Channels::Stereo ? in1.data() : nullptr};
        float* outputs[2] = {out0.data(), mChannels == Channels::Mono ? nullptr : out1.data()};
        ProcessBlock block;
        block.mInputs = inputs;
        block.mOutputs = outputs;
        block.mNumInputs = 2;
        block.mNumOutputs = 2;
        std::size_t index = 0;
        for (std::size_t start = 0; start < x.size(); start += mBlockSize, ++index)
        {
            const uint32_t n = static_cast<uint32_t>(std::min<std::size_t>(mBlockSize, x.size() - start));
            for (uint32_t i = 0; i < n; ++i)
            {
                in0[i] = x[start + i];
                in1[i] = start + i < xr.size() ? xr[start + i] : 0.0f;
                out0[i] = out1[i] = 777.0f;
            }
            if (workers == Workers::Alternating)
                mEngine.SetUseWorkers((index / 5) % 2 == 0);
            else
                mEngine.SetUseWorkers(workers == Workers::Threads);
            if (beforeBlock)
                beforeBlock(index);
            block.mNumFrames = n;
            EXPECT_TRUE(mEngine.Process(block));
            LetWorkersFinish(mEngine);
            result.left.insert(result.left.end(), out0.begin(), out0.begin() + n);
            if (mChannels != Channels::Mono)
                result.right.insert(result.right.end(), out1.begin(), out1.begin() + n);
        }
        return result;
    }

private:
    ConvolutionEngine& mEngine;
    uint32_t mBlockSize;
    Channels mChannels;
};

class ConvolutionEngineMatchesDirect : public ::testing::TestWithParam<EngineCase>
{
};

TEST_P(ConvolutionEngineMatchesDirect, ForEveryLayoutBlockSizeAndChannelMode)
{
    const EngineCase& c = GetParam();
    const std::vector<float> hl = DecayingImpulse(c.impulseLength, 21);
    const std::vector<float> hr = DecayingImpulse(c.impulseLength, 22);
    const float rate = c.blockSize > 48 ? 96000.0f : 48000.0f;
    const ConvoEngineConfig config = c.config.mHeadLength == 0 && c.config.mStages.empty()
                                         ? ConvoEngineConfig::MakeDefault(c.impulseLength, c.blockSize)
                                         : c.config;
    ConvolutionEngine engine(hl, hr, config);
    engine.SetSampleRate(rate);

    const std::vector<float> x = NoiseSignal(c.inputLength, 0.5f, 31);
    const std::vector<float> xr = NoiseSignal(c.inputLength, 0.5f, 32);
    EngineDriver driver(engine, c.blockSize, c.channels);
    const Result result = driver.Run(x, xr, c.workers);

    const std::vector<double> expectedL = DirectConvolution(x, hl, x.size());
    const double tolerance = 2e-5 * Peak(expectedL) + 1e-6;
    EXPECT_LT(MaxError(result.left, expectedL), tolerance);
    if (c.channels != Channels::Mono)
    {
        const std::vector<float>& rightInput = c.channels == Channels::Stereo ? xr : x;
        EXPECT_LT(MaxError(result.right, DirectConvolution(rightInput, hr, x.size())), tolerance);
    }
}

// Small partitions keep the direct reference cheap; every stage starts at
// least one partition plus one block into the impulse. Covers 992 samples.
ConvoEngineConfig SmallLayout()
{
    return {128, {Stage{32, 3, 0}, Stage{128, 2, 1}, Stage{256, 2, 0}}};
}

ConvoEngineConfig AudioThreadLayout()
{
    return {64, {Stage{16, 4, kAudio}, Stage{64, 3, kAudio}}};
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConvolutionEngineMatchesDirect,
    ::testing::Values(
        EngineCase{"HeadOnly", 300, 48, {}, Channels::Stereo, Workers::Threads, 1000},
        EngineCase{"DefaultOneStagePartition", 2049, 48, {}, Channels::Mono, Workers::Inline, 4000},
        EngineCase{"Default5000Block44", 5000, 44, {}, Channels::Stereo, Workers::Threads, 8000},
        EngineCase{"SmallInline", 992, 48, SmallLayout(), Channels::Stereo, Workers::Inline, 3000},
        EngineCase{"SmallThreads", 992, 48, SmallLayout(), Channels::Stereo, Workers::Threads, 3000},
        EngineCase{"SmallThreadsBlock4", 992, 4, SmallLayout(), Channels::Mono, Workers::Threads, 2000},
        EngineCase{"SmallThreadsBlock36", 992, 36, SmallLayout(), Channels::MonoStereo, Workers::Threads,
                   3000},
        EngineCase{"SmallThreadsBlock96", 992, 96, SmallLayout(), Channels::Stereo, Workers::Threads, 3000},
        EngineCase{"SmallSwitchingWorkers", 992, 48, SmallLayout(), Channels::Stereo, Workers::Alternating,
                   3000},
        EngineCase{"ImpulseShorterThanLayout", 500, 48, SmallLayout(), Channels::MonoStereo, Workers::Inline,
                   2000},
        EngineCase{"AllOnAudioThreadBlock20", 320, 20, AudioThreadLayout(), Channels::Stereo,
                   Workers::Threads, 2000},
        // Stages without partitions hold nothing and are left out.
        EngineCase{
            "EmptyStagesAreSkipped",
            992,
            48,
            {128, {Stage{0, 3, 0}, Stage{32, 0, 1}, Stage{32, 3, 0}, Stage{128, 2, 1}, Stage{256, 2, 0}}},
            Channels::Stereo,
            Workers::Inline,
            3000}));

// A long impulse on the default layout: head, 1024, 4096 and 32768 stages.
// A sparse impulse keeps the double-precision reference cheap while every
// stage carries taps.
TEST(ConvolutionEngine, LongImpulseSplitAcrossHeadAndStagesMatchesDirect)
{
    constexpr std::size_t kLength = 40000;
    std::vector<float> h(kLength, 0.0f);
    const std::vector<float> values = NoiseSignal(64, 1.0f, 41);
    for (std::size_t i = 0; i < values.size(); ++i)
        h[(i * 7919 + 13) % kLength] = values[i];
    h[0] = 0.5f;
    h[2047] = -0.25f; // last head tap
    h[2048] = 0.75f;  // first tap of the first stage
    h[kLength - 1] = 0.3f;

    const ConvoEngineConfig config = ConvoEngineConfig::MakeDefault(kLength, 48);
    ASSERT_EQ(config.mHeadLength, 2048u);
    ASSERT_EQ(config.mStages.size(), 3u);
    ConvolutionEngine engine(h, h, config);
    engine.SetSampleRate(48000.0f);

    const std::vector<float> x = NoiseSignal(kLength + 3000, 0.5f, 43);
    EngineDriver driver(engine, 48, Channels::Mono);
    const Result result = driver.Run(x, {}, Workers::Threads);
    const std::vector<double> expected = DirectConvolution(x, h, x.size());
    EXPECT_LT(MaxError(result.left, expected), 2e-5 * Peak(expected) + 1e-6);
}

// More full partitions per block than a worker's ring holds: the surplus is
// queued at later blocks, in order, and still lands in time.
TEST(ConvolutionEngine, PartitionsRefusedByAFullWorkerRingAreQueuedLater)
{
    const std::vector<float> h = DecayingImpulse(1040, 51);
    const ConvoEngineConfig config{1024, {Stage{4, 4, 0}}}; // 12 partitions per 48-frame block
    ConvolutionEngine engine(h, h, config);
    engine.SetSampleRate(48000.0f);
    const std::vector<float> x = NoiseSignal(2400, 0.5f, 53);
    EngineDriver driver(engine, 48, Channels::Mono);
    const Result result = driver.Run(x, {}, Workers::Threads);
    const std::vector<double> expected = DirectConvolution(x, h, x.size());
    EXPECT_LT(MaxError(result.left, expected), 2e-5 * Peak(expected) + 1e-6);
}

// A reset mid-stream, right after a block whose partitions are still on
// the workers: afterwards the output is that of an engine that heard
// silence before.
TEST(ConvolutionEngine, ResetWhileWorkersComputeRestartsFromSilence)
{
    const std::vector<float> h = DecayingImpulse(992, 61);
    ConvolutionEngine engine(h, h, SmallLayout());
    engine.SetSampleRate(48000.0f);
    const std::vector<float> before = NoiseSignal(1488, 0.5f, 63);
    const std::vector<float> after = NoiseSignal(2400, 0.5f, 64);

    EngineDriver driver(engine, 48, Channels::Mono);
    driver.Run(std::vector<float>(before.begin(), before.end() - 48), {}, Workers::Threads);
    simd::AlignedFloatVector in(before.end() - 48, before.end()), out(48);
    float* inputs[2] = {in.data(), nullptr};
    float* outputs[2] = {out.data(), nullptr};
    ProcessBlock block;
    block.mInputs = inputs;
    block.mOutputs = outputs;
    block.mNumInputs = 1;
    block.mNumOutputs = 1;
    block.mNumFrames = 48;
    engine.Process(block); // no waiting: its partitions are still in flight
    engine.Reset(false);

    const Result result = driver.Run(after, {}, Workers::Threads);
    const std::vector<double> expected = DirectConvolution(after, h, after.size());
    EXPECT_LT(MaxError(result.left, expected), 2e-5 * Peak(expected) + 1e-6);
}

TEST(ConvolutionEngine, TeardownWhileWorkersComputeIsClean)
{
    const std::vector<float> h = DecayingImpulse(70000, 71);
    for (int round = 0; round < 3; ++round)
    {
        auto engine = std::make_unique<ConvolutionEngine>(h, h, ConvoEngineConfig::MakeDefault(h.size(), 48));
        engine->SetSampleRate(48000.0f);
        const std::vector<float> x = NoiseSignal(48 * 800, 0.5f, 73);
        simd::AlignedFloatVector in(48), out0(48), out1(48);
        float* inputs[2] = {in.data(), nullptr};
        float* outputs[2] = {out0.data(), out1.data()};
        ProcessBlock block;
        block.mInputs = inputs;
        block.mOutputs = outputs;
        block.mNumInputs = 2;
        block.mNumOutputs = 2;
        block.mNumFrames = 48;
        for (std::size_t start = 0; start < x.size(); start += 48)
        {
            std::copy_n(x.begin() + static_cast<std::ptrdiff_t>(start), 48, in.begin());
            engine->Process(block);
        }
        if (round == 1)
            engine->Terminate();
        engine.reset(); // workers may still be on a 32768-sample partition
    }
}

// The default layout and the request pools it gets at 48 kHz.
struct LayoutCase
{
    std::size_t impulseLength;
    uint64_t head;
    std::vector<Stage> stages;
    std::vector<std::size_t> pools;
};

class DefaultEngineLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(DefaultEngineLayout, SplitsTheImpulseAndSizesThePools)
{
    const LayoutCase& c = GetParam();
    const ConvoEngineConfig config = ConvoEngineConfig::MakeDefault(c.impulseLength, 48);
    EXPECT_EQ(config.mHeadLength, c.head);
    EXPECT_EQ(config.mStages, c.stages);
    if (c.pools.empty())
        return;
    const std::vector<float> h(c.impulseLength, 0.0f);
    ConvolutionEngine engine(h, h, config);
    engine.SetSampleRate(48000.0f);
    ASSERT_EQ(engine.GetStageCount(), c.pools.size());
    for (std::size_t s = 0; s < c.pools.size(); ++s)
        EXPECT_EQ(engine.GetRequestCount(s), c.pools[s]) << "stage " << s;
    EXPECT_EQ(engine.GetWorkerCount(), c.stages.back().mWorker + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DefaultEngineLayout,
    ::testing::Values(
        LayoutCase{2000, 2000, {}, {}}, LayoutCase{2049, 2048, {{1024, 1, 0}}, {6}},
        LayoutCase{5000, 2048, {{1024, 3, 0}}, {6}},
        LayoutCase{144000, 2048, {{1024, 4, 0}, {4096, 8, 0}, {32768, 4, 1}}, {}},
        LayoutCase{480000, 2048, {{1024, 4, 0}, {4096, 8, 0}, {32768, 8, 1}, {65536, 3, 1}}, {6, 4, 4, 10}},
        LayoutCase{4800000, 2048, {{1024, 4, 0}, {4096, 8, 0}, {32768, 8, 1}, {65536, 69, 1}}, {}}));

// A stage's pool holds 2 x ceil((offset + B) / N) requests, as many as can
// be in flight between a partition's input and its output, and never fewer
// than four.
TEST(ConvolutionEngine, RequestPoolsCoverTheStagesSlackWithAFloorOfFour)
{
    const struct
    {
        ConvoEngineConfig config;
        std::vector<std::size_t> pools; // at 48 kHz: B = 48
    } cases[] = {
        {{64, {Stage{256, 2, 0}}}, {4}},                       // 2 ceil(112 / 256) = 2
        {{128, {Stage{32, 3, 0}, Stage{128, 2, 1}}}, {12, 6}}, // 2 ceil(176 / 32), 2 ceil(272 / 128)
        {{1000, {Stage{64, 1, kAudio}}}, {34}},                // 2 ceil(1048 / 64)
    };
    for (const auto& c : cases)
    {
        const std::vector<float> h(2000, 0.0f);
        ConvolutionEngine engine(h, h, c.config);
        engine.SetSampleRate(48000.0f);
        ASSERT_EQ(engine.GetStageCount(), c.pools.size());
        for (std::size_t s = 0; s < c.pools.size(); ++s)
            EXPECT_EQ(engine.GetRequestCount(s), c.pools[s])
                << "head " << c.config.mHeadLength << ", stage " << s;
    }
}

// Past 2048 samples the head is max(2048, 2 b) long; an impulse the head
// covers gets no stages.
TEST(ConvolutionEngine, HeadIsTwiceTheBlockWhenThatIsLonger)
{
    const struct
    {
        std::size_t impulseLength;
        uint64_t blockLength;
        uint64_t head;
        std::vector<Stage> stages;
    } cases[] = {
        {5000, 1024, 2048, {{1024, 3, 0}}},
        {5000, 1500, 3000, {{1024, 2, 0}}},
        {5000, 2500, 5000, {}},
        {5000, 4096, 8192, {}},
        {2048, 4096, 2048, {}},
    };
    for (const auto& c : cases)
    {
        const ConvoEngineConfig config = ConvoEngineConfig::MakeDefault(c.impulseLength, c.blockLength);
        EXPECT_EQ(config.mHeadLength, c.head) << c.impulseLength << " " << c.blockLength;
        EXPECT_EQ(config.mStages, c.stages) << c.impulseLength << " " << c.blockLength;
    }
}

// The head is cut to the impulse: a layout whose head is longer than the
// impulse filters with the impulse's own length, and the output is still the
// full convolution.
TEST(ConvolutionEngine, HeadLongerThanTheImpulseIsCutToIt)
{
    const struct
    {
        std::size_t impulseLength;
        ConvoEngineConfig config;
        uint64_t head;
    } cases[] = {
        {300, {1024, {}}, 300},
        {5000, ConvoEngineConfig::MakeDefault(5000, 4096), 5000}, // the layout's head is 8192
        {2048, ConvoEngineConfig::MakeDefault(2048, 48), 2048},
    };
    for (const auto& c : cases)
    {
        const std::vector<float> h = DecayingImpulse(c.impulseLength, 23);
        ConvolutionEngine engine(h, h, c.config);
        engine.SetSampleRate(48000.0f);
        EXPECT_EQ(engine.GetHeadLength(), c.head) << c.impulseLength;
        const std::vector<float> x = NoiseSignal(c.impulseLength + 1000, 0.5f, 33);
        EngineDriver driver(engine, 48, Channels::Mono);
        const Result result = driver.Run(x, {}, Workers::Inline);
        const std::vector<double> expected = DirectConvolution(x, h, x.size());
        EXPECT_LT(MaxError(result.left, expected), 2e-5 * Peak(expected) + 1e-6) << c.impulseLength;
    }
}

TEST(ConvolutionEngine, HeadOnlyImpulseHasNoWorkers)
{
    const std::vector<float> h = DecayingImpulse(2048, 81);
    ConvolutionEngine engine(h, h, ConvoEngineConfig::MakeDefault(h.size(), 48));
    EXPECT_EQ(engine.GetHeadLength(), 2048u);
    EXPECT_EQ(engine.GetStageCount(), 0u);
    EXPECT_EQ(engine.GetWorkerCount(), 0u);
}

} // namespace
} // namespace Velkaro::dsp
