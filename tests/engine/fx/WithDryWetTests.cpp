/*
 * Checks a wrapper that mixes a module's output with its own input, using an inverter whose wet
 * signal is exactly minus the dry one. The output is therefore (1 - 2w) times the input for a wet
 * weight w, so a test can read the weight back from a single sample. A driver owns the wrapper and
 * its buffers, lays a block over them and runs it. A settled mix comes from setting the value
 * before the sample rate, from a reset, or from running enough blocks; without a sample rate,
 * processing is expected to fail.
 */
#include "engine/fx/WithDryWet.h"

#include "tests/support/AllocationCounter.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/UnitModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

// Stands for a wrapped effect without a mix of its own: out = -in on both
// channels, four inputs (audio, audio, two modulation inputs it ignores).
class Inverter : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 2;

    Inverter() : dsp::UnitModule("Inverter", 4, 2, std::vector<std::string>{"Amount", "Rate"}) {}

    bool mRefuse = false;
    uint32_t mLastInputCount = 0;
    uint32_t mResets = 0;

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override { ++mResets; }
    bool Prepare(dsp::ProcessBlock&) noexcept override { return !mRefuse; }
    // Writes both channels without looking at mNumOutputs, so it needs two outputs and two
    // non-null audio inputs. The other inputs are only counted, which lets a test see how many the
    // wrapper passed on.
    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        mLastInputCount = block.mNumInputs;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < block.mNumFrames; ++i)
                block.mOutputs[c][i] = -block.mInputs[c][i];
        return true;
    }
};

using Wrapped = engine::WithDryWet<Inverter, 0u, 2u>;
// At 44100 Hz, 44 frames last just under 1 ms, so a number of blocks reads roughly as
// milliseconds.
constexpr uint32_t kFrames = 44;
constexpr uint32_t kWithDryWetDryWet = Wrapped::kDryWetIndex;

struct WrapperDriver
{
    Wrapped mWrapper{4};
    // One channel more than the wrapped module takes: channel 4 is the wrapper's own modulation
    // input.
    dsp::AudioBuffer mInputs{5, kFrames};
    dsp::AudioBuffer mOutputs{2, kFrames};

    WrapperDriver()
    {
        // Channel 0 runs from 0.25 to 0.68 and channel 1 from 0.75 to 1.18. No sample is zero,
        // which the weight calculation needs as it divides by the dry value, and the two channels
        // can't be mistaken for each other.
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < kFrames; ++i)
                mInputs.GetChannel(c)[i] =
                    0.25f + 0.01f * static_cast<float>(i) + 0.5f * static_cast<float>(c);
    }

    // A smaller count only changes what the block announces; the table behind it still has five
    // channels. The block points into the driver's buffers and must not outlive them.
    dsp::ProcessBlock Block(uint32_t inputs = 5)
    {
        dsp::ProcessBlock block;
        block.mInputs = mInputs.GetChannels();
        block.mNumInputs = inputs;
        block.mOutputs = mOutputs.GetChannels();
        block.mNumOutputs = 2;
        block.mNumFrames = kFrames;
        return block;
    }

    bool Run(uint32_t inputs = 5)
    {
        dsp::ProcessBlock block = Block(inputs);
        return mWrapper.Process(block);
    }

    float In(uint32_t c, uint32_t i) { return mInputs.GetChannel(c)[i]; }
    float Out(uint32_t c, uint32_t i) { return mOutputs.GetChannel(c)[i]; }
};

// One mix setting and the weight it should give; plain chooses between the plain and the
// normalised setter. At weight 0.5 the wet and dry parts cancel, so that case expects silence.
struct MixCase
{
    const char* label;
    bool plain;
    float value;
    float weight; // expected wet weight once settled
};

class WithDryWetMix : public ::testing::TestWithParam<MixCase>
{
};

TEST_P(WithDryWetMix, SettledMixIsTheWeightedSumOfWetAndDry)
{
    const MixCase& c = GetParam();
    WrapperDriver driver;
    if (c.plain)
        driver.mWrapper.SetParameterPlain(kWithDryWetDryWet, c.value);
    else
        driver.mWrapper.SetParameter(kWithDryWetDryWet, c.value);
    driver.mWrapper.SetSampleRate(44100.0f); // the smoother starts on the value
    ASSERT_TRUE(driver.Run());
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            const float dry = driver.In(ch, i);
            ASSERT_NEAR(driver.Out(ch, i), c.weight * -dry + (1.0f - c.weight) * dry, 1e-6f) << c.label;
        }
}

// The labels become test names, so they must be unique and free of spaces and punctuation. The
// plain cases go outside 0 to 1 on purpose: 5 ends at 1, while -3 and NaN end at 0.
INSTANTIATE_TEST_SUITE_P(EndsAndMiddle, WithDryWetMix,
                         ::testing::Values(MixCase{"DryIsTheInput", false, 0.0f, 0.0f},
                                           MixCase{"WetIsTheWrappedOutput", false, 1.0f, 1.0f},
                                           MixCase{"HalfIsTheEqualMix", false, 0.5f, 0.5f},
                                           MixCase{"PlainAboveOneIsFullyWet", true, 5.0f, 1.0f},
                                           MixCase{"PlainBelowZeroIsDry", true, -3.0f, 0.0f},
                                           MixCase{"PlainNaNIsDry", true,
                                                   std::numeric_limits<float>::quiet_NaN(), 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WithDryWet, JumpFromDryToWetSettlesWithinTenMilliseconds)
{
    WrapperDriver driver;
    driver.mWrapper.SetSampleRate(44100.0f);
    // This block runs before the change, so the ramp measured below starts from a smoother at rest
    // on the dry side.
    ASSERT_TRUE(driver.Run());
    driver.mWrapper.SetParameter(kWithDryWetDryWet, 1.0f);
    std::vector<float> weights;
    for (int b = 0; b < 12; ++b) // 528 samples, a little over 10 ms
    {
        ASSERT_TRUE(driver.Run());
        for (uint32_t i = 0; i < kFrames; ++i)
        {
            const float dry = driver.In(0, i);
            weights.push_back((dry - driver.Out(0, i)) / (2.0f * dry)); // out = (1 - 2w) dry
        }
    }
    // One pole with a 2 ms time constant: w[n] = 1 - exp(-(n + 1) / (0.002 fs)).
    for (std::size_t n = 0; n < weights.size(); n += 17)
        ASSERT_NEAR(weights[n], 1.0 - std::exp(-static_cast<double>(n + 1) / (0.002 * 44100.0)), 1e-4) << n;
    // Sample 440 is the first past 10 ms less a fraction: 441 / 88.2 is 5 time constants, and 1 -
    // exp(-5) is about 0.9933.
    EXPECT_GT(weights[440], 0.99f);
}

TEST(WithDryWet, ModulationInputMovesTheMix)
{
    WrapperDriver driver;
    driver.mWrapper.SetParameter(kWithDryWetDryWet, 0.25f);
    driver.mWrapper.SetSampleRate(44100.0f);
    driver.mInputs.SetConnected(4, true);
    driver.mInputs.GetChannel(4)[0] = 0.5f; // 0.25 + 0.5
    // 40 blocks are 1760 samples, about 20 time constants of 88.2 samples, so what is left of the
    // ramp is far below the tolerance. The expected output is 0.75 x -0.25 + 0.25 x 0.25 = -0.125.
    for (int b = 0; b < 40; ++b)
        ASSERT_TRUE(driver.Run());
    EXPECT_NEAR(driver.Out(0, 0), 0.75f * -driver.In(0, 0) + 0.25f * driver.In(0, 0), 1e-5f);
    // The fifth input steers the mix and isn't handed on to the wrapped module.
    EXPECT_EQ(driver.mWrapper.GetWrapped().mLastInputCount, 4u);
}

TEST(WithDryWet, NamesPassTheWrappedModulesThroughUnprefixed)
{
    const Wrapped wrapper(4);
    EXPECT_EQ(wrapper.GetParameterName(0), "Inverter_Amount");
    EXPECT_EQ(wrapper.GetParameterName(1), "Inverter_Rate");
    EXPECT_EQ(wrapper.GetParameterName(kWithDryWetDryWet), "DryWet");
    EXPECT_EQ(wrapper.GetParameterName(kWithDryWetDryWet + 1), "");
    EXPECT_EQ(Wrapped::kParameterCount, 3u);
    EXPECT_EQ(wrapper.GetMaxInputs(), 5u);
}

TEST(WithDryWet, RoutesIndicesAndReportsThoseNobodyOwns)
{
    Wrapped wrapper(4);
    // Index 1 must arrive in the wrapped module under the same number; the mix follows directly
    // after the wrapped parameters, and the index after it belongs to nobody.
    EXPECT_TRUE(wrapper.SetParameter(1, 0.5f));
    EXPECT_FLOAT_EQ(wrapper.GetWrapped().GetParameter(1), 0.5f);
    EXPECT_TRUE(wrapper.SetParameter(kWithDryWetDryWet, 0.75f));
    EXPECT_FLOAT_EQ(wrapper.GetParameter(kWithDryWetDryWet), 0.75f);
    EXPECT_FALSE(wrapper.SetParameter(kWithDryWetDryWet + 1, 0.5f));
    EXPECT_FALSE(wrapper.SetParameterPlain(kWithDryWetDryWet + 1, 0.5f));
    EXPECT_EQ(wrapper.GetParameter(kWithDryWetDryWet + 1), 0.0f);
}

TEST(WithDryWet, LeavesTheOutputsAloneWhenItCannotMix)
{
    struct Case
    {
        const char* label;
        bool refuse;
        bool sampleRate;
        uint32_t outputs;
    };
    for (const Case c : {Case{"WrappedModuleRefuses", true, true, 2},
                         Case{"NoSampleRateYet", false, false, 2}, Case{"OneOutputOnly", false, true, 1}})
    {
        WrapperDriver driver;
        if (c.sampleRate)
            driver.mWrapper.SetSampleRate(44100.0f);
        driver.mWrapper.GetWrapped().mRefuse = c.refuse;
        // 9 lies outside anything the input or its inverse could produce, so a single written
        // sample would show.
        std::fill_n(driver.mOutputs.GetChannel(0), kFrames, 9.0f);
        dsp::ProcessBlock block = driver.Block();
        block.mNumOutputs = c.outputs;
        EXPECT_FALSE(driver.mWrapper.Process(block)) << c.label;
        EXPECT_EQ(driver.Out(0, 0), 9.0f) << c.label;
    }
}

TEST(WithDryWet, FewerInputsThanTheWrappedModuleTakesAreAbsentNotReadPastTheTable)
{
    WrapperDriver driver;
    driver.mWrapper.SetSampleRate(44100.0f);
    // Only the two audio channels: the wrapped module still sees four
    // inputs, the missing two null.
    EXPECT_TRUE(driver.Run(2));
    EXPECT_EQ(driver.mWrapper.GetWrapped().mLastInputCount, 4u);
    // The mix is still at its initial dry setting, so the output equals the input.
    EXPECT_FLOAT_EQ(driver.Out(1, 3), driver.In(1, 3));
}

TEST(WithDryWet, ResetJumpsTheMixAndResetsTheWrappedModule)
{
    WrapperDriver driver;
    driver.mWrapper.SetSampleRate(44100.0f);
    // Counted as a difference, so resets made during the setup above don't matter.
    const uint32_t resets = driver.mWrapper.GetWrapped().mResets;
    driver.mWrapper.SetParameter(kWithDryWetDryWet, 1.0f);
    driver.mWrapper.Reset(false);
    EXPECT_EQ(driver.mWrapper.GetWrapped().mResets, resets + 1);
    EXPECT_FLOAT_EQ(driver.mWrapper.GetSmoother().GetCurrent(), 1.0f);
    ASSERT_TRUE(driver.Run());
    // The very first sample is fully wet. Had the ramp run instead, its weight would be about
    // 0.011 and the output still close to +0.25.
    EXPECT_FLOAT_EQ(driver.Out(0, 0), -driver.In(0, 0));
}

TEST(WithDryWet, ProcessingAllocatesNothing)
{
    WrapperDriver driver;
    driver.mWrapper.SetSampleRate(44100.0f);
    // Created after the driver, so that the setup's own allocations stay out of the count.
    ScopedAllocationCount count;
    for (int b = 0; b < 50; ++b)
    {
        // Cycles through 0, 0.25, 0.5, 0.75 and 1, which keeps the smoother moving while
        // allocations are counted.
        driver.mWrapper.SetParameter(kWithDryWetDryWet, static_cast<float>(b % 5) / 4.0f);
        driver.Run();
    }
    EXPECT_EQ(count.GetCount(), 0u);
}

} // namespace
} // namespace Velkaro::Testing
