/*
 * Checks a two-channel high-shelf filter stage against a reference worked out separately in double
 * precision. CookbookShelf supplies that reference both as coefficients and as a magnitude curve,
 * and VoiceStageHarness feeds signals through the stage block by block, so the filter's memory has
 * to carry across block edges. Further tests cover the stage before it has a rate, after a reset,
 * with an input missing, and writing over its own input. The last one requires stages run through
 * a batch to match stages run alone, bit for bit.
 */
#include "engine/voices/ZamDACEQ.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "tests/engine/voices/VoiceStageHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ToDb;
using testing::ToneAmplitude;
using testing::VoiceStageHarness;

// The Audio EQ Cookbook high shelf from its defining values (+2 dB, 600 Hz,
// Q 1.3), in double precision.
struct CookbookShelf
{
    // Kept as the formulas give them, not divided by a[0]; whoever uses them has to do that
    // division.
    double b[3];
    double a[3];

    explicit CookbookShelf(double rate)
    {
        // A is the square root of the shelf's full gain: 10^(2/40) is about 1.122, and its square,
        // about 1.259, is +2 dB. The response is 1 at zero frequency, A at 600 Hz and A squared at
        // half the sample rate.
        const double A = std::pow(10.0, 2.0 / 40.0);
        const double w0 = 2.0 * std::numbers::pi * 600.0 / rate;
        const double alpha = std::sin(w0) / (2.0 * 1.3);
        const double c = std::cos(w0);
        // Shared term that enters the first coefficient of each set with a plus and the last with
        // a minus.
        const double r = 2.0 * std::sqrt(A) * alpha;
        b[0] = A * ((A + 1) + (A - 1) * c + r);
        b[1] = -2 * A * ((A - 1) + (A + 1) * c);
        b[2] = A * ((A + 1) + (A - 1) * c - r);
        a[0] = (A + 1) - (A - 1) * c + r;
        a[1] = 2 * ((A - 1) - (A + 1) * c);
        a[2] = (A + 1) - (A - 1) * c - r;
    }

    double MagnitudeDb(double frequency, double rate) const
    {
        // This is the delay of one sample, z to the power -1, hence the negative angle. b[1] and
        // a[1] are therefore multiplied by it once and b[2] and a[2] twice.
        const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
        // a[0] stays in the denominator, so the ratio needs no normalising. At 600 Hz the result
        // is half the shelf's gain in decibels, 1 dB.
        const std::complex<double> h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z);
        return ToDb(std::abs(h));
    }
};

constexpr float kZamDACEQHostRates[] = {22050.0f, 32000.0f, 44100.0f,  48000.0f, 64000.0f,
                                        88200.0f, 96000.0f, 176400.0f, 192000.0f};

TEST(ZamDACEQ, CoefficientsAreTheCookbookShelfAtEveryHostRate)
{
    for (const float rate : kZamDACEQHostRates)
    {
        const CookbookShelf reference(rate);
        const ZamDACEQ::Coefficients k = ZamDACEQ::ComputeCoefficients(rate);
        // The stage's coefficients are already divided by a[0], so the reference is divided here.
        // a1 and a2 keep the sign they have in the denominator, which means the recurrence
        // subtracts them. The tolerance leaves room for single-precision rounding.
        EXPECT_NEAR(k.b0, reference.b[0] / reference.a[0], 2e-6) << rate;
        EXPECT_NEAR(k.b1, reference.b[1] / reference.a[0], 2e-6) << rate;
        EXPECT_NEAR(k.b2, reference.b[2] / reference.a[0], 2e-6) << rate;
        EXPECT_NEAR(k.a1, reference.a[1] / reference.a[0], 2e-6) << rate;
        EXPECT_NEAR(k.a2, reference.a[2] / reference.a[0], 2e-6) << rate;
    }
}

TEST(ZamDACEQ, ShelfMagnitudeMatchesItsAnalyticResponse)
{
    struct Case
    {
        float rate;
        double frequency;
        double approxDb; // the stage's published shape at 48 kHz
    };
    const Case cases[] = {{48000.0f, 20.0, 0.0},   {48000.0f, 300.0, -0.3},  {48000.0f, 600.0, 1.0},
                          {48000.0f, 1000.0, 2.4}, {48000.0f, 16000.0, 2.0}, {44100.0f, 1000.0, 2.4},
                          {96000.0f, 600.0, 1.0},  {22050.0f, 8000.0, 2.0}};
    for (const Case& c : cases)
    {
        ZamDACEQ eq("DACEQ");
        eq.SetSampleRate(c.rate);
        VoiceStageHarness harness(2, 2, GetEngineBlockSize(c.rate));
        // The first 0.2 seconds, 9600 frames at 48 kHz, let the filter's start-up transient die
        // away before anything is measured.
        const auto settle = static_cast<size_t>(c.rate * 0.2f);
        // One second holds a whole number of cycles for each frequency in the table, which is what
        // makes ToneAmplitude exact.
        const auto window = static_cast<size_t>(c.rate); // whole cycles of integer frequencies
        const std::vector<float> x = testing::Sine(c.frequency, c.rate, 0.5, settle + window);
        std::vector<float> left;
        std::vector<float> right;
        harness.RunStereo(eq, x, x, left, right);
        // Dividing by the input amplitude of 0.5 turns the measured level into a gain.
        const double measured = ToDb(ToneAmplitude(left, c.frequency, c.rate, settle, window) / 0.5);
        // The tight bound compares with the computed curve. The looser one below compares with
        // table values rounded to a tenth of a decibel, so a mistake shared by the stage and the
        // formula would still show up.
        EXPECT_NEAR(measured, CookbookShelf(c.rate).MagnitudeDb(c.frequency, c.rate), 0.005)
            << c.rate << " at " << c.frequency;
        EXPECT_NEAR(measured, c.approxDb, 0.15) << c.rate << " at " << c.frequency;
        // Equal inputs must give exactly equal outputs, not merely close ones.
        EXPECT_EQ(left, right);
    }
}

TEST(ZamDACEQ, ConstantInputSettlesToItself)
{
    ZamDACEQ eq("DACEQ");
    eq.SetSampleRate(48000.0f);
    VoiceStageHarness harness(2, 2, 48);
    // 100 blocks of 48 frames, a tenth of a second.
    const std::vector<float> ones(4800, 1.0f);
    std::vector<float> left;
    std::vector<float> right;
    harness.RunStereo(eq, ones, ones, left, right);
    // Within the rounding of the single-precision constants.
    EXPECT_NEAR(left.back(), 1.0f, 5e-5f);
}

TEST(ZamDACEQ, IsSilentBeforeItsFirstSampleRate)
{
    // No rate is set before the first run, and an input of 1.0 must still come out as exactly 0.
    ZamDACEQ eq("DACEQ");
    VoiceStageHarness harness(2, 2, 48);
    const std::vector<float> ones(96, 1.0f);
    std::vector<float> left;
    std::vector<float> right;
    harness.RunStereo(eq, ones, ones, left, right);
    for (const float y : left)
        EXPECT_EQ(y, 0.0f);

    // A rate of 0 leaves it so instead of filling it with NaN.
    eq.SetSampleRate(0.0f);
    // RunStereo appends, so without this the loop below would look at the first run's samples
    // again. The right channel is not examined and may keep growing.
    left.clear();
    harness.RunStereo(eq, ones, ones, left, right);
    for (const float y : left)
        EXPECT_EQ(y, 0.0f);
}

TEST(ZamDACEQ, ResetClearsTheMemoryOfBothChannels)
{
    ZamDACEQ eq("DACEQ");
    eq.SetSampleRate(44100.0f);
    VoiceStageHarness harness(2, 2, 44);
    std::vector<float> impulse(440, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> fresh;
    std::vector<float> freshRight;
    // Taken from a newly made stage, so this is the response with empty memory.
    harness.RunStereo(eq, impulse, impulse, fresh, freshRight);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> x(440);
    for (float& s : x)
        s = noise(random);
    std::vector<float> unused;
    std::vector<float> unusedRight;
    // Leaves the memory of both channels filled with noise; any part of it that outlived the reset
    // would add to the second impulse response.
    harness.RunStereo(eq, x, x, unused, unusedRight);

    // The rate is not set again afterwards, so the reset must also leave the coefficients as they
    // were.
    eq.Reset(false);
    std::vector<float> again;
    std::vector<float> againRight;
    harness.RunStereo(eq, impulse, impulse, again, againRight);
    // Exact equality is fair here, since the same arithmetic runs on the same input from the same
    // state.
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(againRight, freshRight);
}

TEST(ZamDACEQ, ChannelsRunIndependently)
{
    ZamDACEQ eq("DACEQ");
    eq.SetSampleRate(48000.0f);
    VoiceStageHarness harness(2, 2, 48);
    std::vector<float> impulse(480, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> silence(480, 0.0f);
    std::vector<float> left;
    std::vector<float> right;
    harness.RunStereo(eq, impulse, silence, left, right);
    // The right input is silent, so any value other than zero must have leaked over from the left
    // channel.
    for (const float y : right)
        ASSERT_EQ(y, 0.0f);
    // The second output sample is b1 - a1 * b0, about -0.01 at this rate. It comes from the
    // filter's memory alone, as the input is already back at 0.
    EXPECT_NE(left[1], 0.0f);
}

TEST(ZamDACEQ, MissingInputChannelGivesSilenceOnItsOutput)
{
    ZamDACEQ eq("DACEQ");
    eq.SetSampleRate(48000.0f);
    VoiceStageHarness harness(2, 2, 48);
    std::fill_n(harness.Input(0), 48, 1.0f);
    // Filled with a value that isn't silence, so the test passes only if the stage really writes
    // zeros and doesn't just skip the channel.
    std::fill_n(harness.Output(1), 48, 7.0f);
    dsp::ProcessBlock& block = harness.Block(48);
    float* inputs[2] = {harness.Input(0), nullptr};
    // Block sets the pointers afresh on each call, so the replacement comes after it and the stage
    // is called directly; harness.Run would put the original inputs back.
    block.mInputs = inputs;
    eq.Process(block);
    for (uint32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(harness.Output(1)[i], 0.0f) << i;
        EXPECT_TRUE(std::isfinite(harness.Output(0)[i])) << i;
    }
}

// Each channel is the cookbook shelf's recurrence on its own input, whether
// the outputs are separate buffers or the inputs themselves (the tolerance
// allows for the single-precision coefficients).
TEST(ZamDACEQ, EachChannelFollowsItsDifferenceEquationInPlaceOrNot)
{
    constexpr float kRate = 44100.0f;
    constexpr uint32_t kFrames = 44;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> signal[2] = {std::vector<float>(10 * kFrames), std::vector<float>(10 * kFrames)};
    for (auto& channel : signal)
        for (float& x : channel)
            x = noise(random);
    const CookbookShelf shelf(kRate);
    std::vector<double> expected[2];
    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        // The reference runs over the whole signal in one go, while the stage gets it in ten
        // blocks. The two agree only if the stage keeps its last inputs and outputs from block to
        // block.
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (const float sample : signal[ch])
        {
            const double x = sample;
            const double y =
                (shelf.b[0] * x + shelf.b[1] * x1 + shelf.b[2] * x2 - shelf.a[1] * y1 - shelf.a[2] * y2) /
                shelf.a[0];
            expected[ch].push_back(y);
            // The older value has to be moved on before the newer one overwrites it.
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
    }
    for (const bool inPlace : {false, true})
    {
        // A new stage for each pass, so both start from empty memory as the reference does.
        ZamDACEQ eq("DACEQ");
        eq.SetSampleRate(kRate);
        AudioBuffer in(2, kFrames);
        AudioBuffer out(2, kFrames);
        ProcessBlock block;
        block.mInputs = in.GetChannels();
        // In place, each output sample overwrites the input sample at the same position, so the
        // stage must not read its earlier inputs back from the buffer.
        block.mOutputs = inPlace ? in.GetChannels() : out.GetChannels();
        block.mNumInputs = 2;
        block.mNumOutputs = 2;
        block.mNumFrames = kFrames;
        for (uint32_t start = 0; start < signal[0].size(); start += kFrames)
        {
            for (uint32_t ch = 0; ch < 2; ++ch)
                std::copy_n(signal[ch].begin() + start, kFrames, in.GetChannel(ch));
            ASSERT_TRUE(eq.Process(block));
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < kFrames; ++i)
                    ASSERT_NEAR(block.mOutputs[ch][i], expected[ch][start + i], 1e-4)
                        << (inPlace ? "in place" : "separate") << ", channel " << ch << " at " << start + i;
        }
    }
}

// Stages attached to a batch against the same stages run one by one, bit
// for bit: voices whose channels carry the same signal (which the batch may
// filter once), the same signal after a block that set their memories
// apart, one sample apart in the last frame of each block, and unlike.
TEST(ZamDACEQ, BatchedBlocksEqualThoseOfStagesRunOneByOne)
{
    enum class Kind
    {
        Unlike,
        Same,
        SameFromOtherMemory,
        LastFrameDiffers,
    };
    // The 11 stages go through these in turn by index modulo 5: stages 0, 5 and 10 are unlike, 2
    // and 7 start from other memory, 4 and 9 differ in the last frame, and the rest carry the same
    // signal throughout.
    const Kind kinds[] = {Kind::Unlike, Kind::Same, Kind::SameFromOtherMemory, Kind::Same,
                          Kind::LastFrameDiffers};
    constexpr float kRate = 48000.0f;
    constexpr uint32_t kFrames = 48;
    constexpr uint32_t kStages = 11;
    constexpr uint32_t kBlocks = 3;
    std::mt19937 random(23);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Held by pointer in the vectors below, so a stage and its harness buffers keep their
    // addresses while the vectors grow.
    struct Voice
    {
        ZamDACEQ stage{"DACEQ"};
        VoiceStageHarness harness{2, 2, kFrames};
    };
    std::vector<std::unique_ptr<Voice>> alone;
    std::vector<std::unique_ptr<Voice>> batched;
    for (uint32_t v = 0; v < kStages; ++v)
        for (auto* set : {&alone, &batched})
        {
            set->push_back(std::make_unique<Voice>());
            set->back()->stage.SetSampleRate(kRate);
        }
    for (uint32_t block = 0; block < kBlocks; ++block)
    {
        // A new batch for each block: the stages are attached first, then run, and their outputs
        // are read only after Flush.
        ZamDACEQ::Batch batch;
        for (auto& voice : batched)
            batch.Attach(voice->stage);
        for (uint32_t v = 0; v < kStages; ++v)
        {
            const Kind kind = kinds[v % std::size(kinds)];
            std::vector<float> left(kFrames);
            for (float& x : left)
                x = noise(random);
            std::vector<float> right = left;
            // With other memory, the right channel gets its own noise in block 0 only. From block
            // 1 on the inputs match but the memories don't, so the outputs differ, and filtering
            // one channel for both would be wrong.
            if (kind == Kind::Unlike || (kind == Kind::SameFromOtherMemory && block == 0))
                for (float& x : right)
                    x = noise(random);
            if (kind == Kind::LastFrameDiffers)
                right[kFrames - 1] += 0.25f;
            for (Voice* voice : {alone[v].get(), batched[v].get()})
            {
                std::copy(left.begin(), left.end(), voice->harness.Input(0));
                std::copy(right.begin(), right.end(), voice->harness.Input(1));
            }
            ASSERT_TRUE(alone[v]->harness.Run(alone[v]->stage, kFrames));
            ASSERT_TRUE(batched[v]->harness.Run(batched[v]->stage, kFrames));
        }
        batch.Flush();
        for (uint32_t v = 0; v < kStages; ++v)
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < kFrames; ++i)
                    ASSERT_EQ(std::bit_cast<uint32_t>(batched[v]->harness.Output(ch)[i]),
                              std::bit_cast<uint32_t>(alone[v]->harness.Output(ch)[i]))
                        << "stage " << v << " block " << block << " channel " << ch << " at " << i;
    }
}

} // namespace
} // namespace Velkaro::dsp
