#include "dsplib/effects/BitCrusher.h"

#include "EffectTestRig.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;
using MappingTools::PotardMappingType::Exponential;
using MappingTools::PotardMappingType::Reverse;

BitCrusher MakeCrusher(float wet, float bits, float downsample)
{
    BitCrusher crusher;
    crusher.SetParameterPlain(BitCrusher::kWet, wet);
    crusher.SetParameterPlain(BitCrusher::kBitdepth, bits);
    crusher.SetParameterPlain(BitCrusher::kDownsample, downsample);
    return crusher;
}

TEST(BitCrusherParameters, NamesOrderAndConstructionValues)
{
    BitCrusher crusher;
    ASSERT_EQ(crusher.GetParameterCount(), BitCrusher::kParameterCount);
    const char* names[] = {"BitCrusher_Wet", "BitCrusher_Bitdepth", "BitCrusher_Downsample",
                           "BitCrusher_InGainCompensated", "BitCrusher_StereoBC"};
    for (uint32_t i = 0; i < BitCrusher::kParameterCount; ++i)
        EXPECT_EQ(crusher.GetParameterName(i), names[i]);
    EXPECT_FLOAT_EQ(crusher.GetParamValue(BitCrusher::kInGainCompensated), 0.0f);
    EXPECT_FLOAT_EQ(crusher.GetParameter(BitCrusher::kInGainCompensated), 0.5f);
    EXPECT_FLOAT_EQ(crusher.GetParameter(BitCrusher::kStereoBC), 1.0f);
    crusher.SetParameter(BitCrusher::kInGainCompensated, 1.0f);
    EXPECT_FLOAT_EQ(crusher.GetParamValue(BitCrusher::kInGainCompensated), 40.0f);
}

// Wet only, no rate reduction: every output is a level of the quantiser,
// 0 (dead zone) or an odd multiple of 1/L, at most 1 in magnitude, and
// within one step of the input.
class BitCrusherLevels : public ::testing::TestWithParam<float>
{
};

TEST_P(BitCrusherLevels, OutputsAreOddMultiplesOfTheHalfStepOrZero)
{
    const float bits = GetParam();
    constexpr float kBitCrusherRate = 44100.0f;
    BitCrusher crusher = MakeCrusher(1.0f, bits, 1.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const std::vector<float> input = Sine(441.0, kBitCrusherRate, 0.95, 4410);
    const Stereo out = rig.Run(crusher, input, input);
    const double levels = std::exp2(static_cast<double>(bits));
    const double deadZone = bits > 8.0f ? 1.0 / levels : 1.0 / 256.0;
    std::set<float> distinct;
    for (size_t i = 200; i < out.left.size(); ++i)
    {
        const double q = out.left[i];
        distinct.insert(out.left[i]);
        ASSERT_LE(std::fabs(q), 1.0);
        if (q == 0.0)
        {
            EXPECT_LT(std::fabs(input[i - 1]), deadZone + 0.03) << i; // one frame behind the capture
            continue;
        }
        const double k = (std::fabs(q) * levels - 1.0) / 2.0; // q = (2k + 1) / L
        EXPECT_NEAR(k, std::round(k), 1e-3) << "bits " << bits << " frame " << i;
        EXPECT_EQ(out.right[i], out.left[i]);
    }
    // A sine over 0.95 of the range visits every level it crosses.
    if (bits <= 4.0f)
    {
        EXPECT_GE(distinct.size(), static_cast<size_t>(levels * 0.95)) << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Bits, BitCrusherLevels,
                         ::testing::Values(1.0f, 2.0f, 3.0f, 4.0f, 8.0f, 12.0f, 16.0f));

TEST(BitCrusherQuantiser, OneBitGivesHalvesAndTheDeadZoneGivesSilence)
{
    constexpr float kBitCrusherRate = 44100.0f;
    BitCrusher crusher = MakeCrusher(1.0f, 1.0f, 1.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const Stereo out = rig.Run(crusher, Sine(441.0, kBitCrusherRate, 0.9, 4410));
    std::set<float> values(out.left.begin(), out.left.end());
    EXPECT_EQ(values, (std::set<float>{-0.5f, 0.0f, 0.5f}));

    // Below the dead zone (1/256 at up to 8 bits, 2^-16 at 16 bits) nothing comes out.
    for (float bits : {1.0f, 8.0f, 16.0f})
    {
        BitCrusher quiet = MakeCrusher(1.0f, bits, 1.0f);
        quiet.SetSampleRate(kBitCrusherRate);
        const float amplitude = bits > 8.0f ? 0.9f * std::exp2(-bits) : 0.9f / 256.0f;
        const Stereo silent = rig.Run(quiet, Sine(441.0, kBitCrusherRate, amplitude, 4410));
        EXPECT_EQ(PeakOf(silent.left), 0.0f) << bits;
    }
}

// The dead zone is 2^-bits above 8 bits and 1/256 at 8 bits and below.
TEST(BitCrusherQuantiser, DeadZoneIsTwoToMinusBitsAboveEightBits)
{
    for (const auto& [bits, threshold] :
         {std::pair{2.0f, 1.0f / 256.0f}, std::pair{8.0f, 1.0f / 256.0f}, std::pair{8.25f, std::exp2(-8.25f)},
          std::pair{9.0f, 1.0f / 512.0f}, std::pair{12.5f, std::exp2(-12.5f)},
          std::pair{16.0f, 1.0f / 65536.0f}})
    {
        BitCrusher crusher = MakeCrusher(1.0f, bits, 1.0f);
        crusher.SetSampleRate(44100.0f);
        EffectRig rig(BitCrusher::kNumInputs, 44100.0f);
        rig.Run(crusher, std::vector<float>(rig.Frames(), 0.0f));
        EXPECT_FLOAT_EQ(crusher.GetDeadZone(), threshold) << bits;
    }
}

// The crushed signal is piecewise linear: its slope changes only at the
// captures, one hold period apart (factor x rate / 44.1 kHz frames).
struct HoldCase
{
    float rate;
    float factor;
    uint32_t period;
};

class BitCrusherHold : public ::testing::TestWithParam<HoldCase>
{
};

TEST_P(BitCrusherHold, GlidesLinearlyBetweenCapturesOnePeriodApart)
{
    const HoldCase c = GetParam();
    BitCrusher crusher = MakeCrusher(1.0f, 32.0f, c.factor);
    crusher.SetSampleRate(c.rate);
    EffectRig rig(BitCrusher::kNumInputs, c.rate);
    const std::vector<float> input = Noise(4096, 0.5f);
    const Stereo out = rig.Run(crusher, input, input);
    EXPECT_FLOAT_EQ(crusher.GetHoldPeriod(), static_cast<float>(c.period));
    uint32_t breaks = 0;
    for (size_t i = 2; i < out.left.size(); ++i)
    {
        const double slope = out.left[i] - out.left[i - 1];
        const double previous = out.left[i - 1] - out.left[i - 2];
        if (std::fabs(slope - previous) > 1e-5)
        {
            ++breaks;
            EXPECT_EQ(i % c.period, 0u) << "slope changed at frame " << i; // captures at P, 2P, ...
        }
    }
    EXPECT_GT(breaks, out.left.size() / c.period / 2);
    EXPECT_EQ(out.right, out.left);
}

INSTANTIATE_TEST_SUITE_P(Rates, BitCrusherHold,
                         ::testing::Values(HoldCase{44100.0f, 2.0f, 2}, HoldCase{88200.0f, 2.0f, 4},
                                           HoldCase{44100.0f, 5.0f, 5}, HoldCase{88200.0f, 4.0f, 8}));

// Factor 1 is no rate reduction at any engine rate, though 1 x fs / 44100
// is more than one frame above 44.1 kHz.
TEST(BitCrusherHold, FactorOneFollowsTheInputFrameByFrame)
{
    for (const float rate : {44100.0f, 48000.0f})
    {
        BitCrusher crusher = MakeCrusher(1.0f, 32.0f, 1.0f);
        crusher.SetSampleRate(rate);
        EffectRig rig(BitCrusher::kNumInputs, rate);
        // 2 kHz is far above the 10 Hz high-pass: the crushed signal is the
        // input within the high-pass's phase shift (0.005 rad); a lag of one
        // frame would be 0.14 off.
        const std::vector<float> input = Sine(2000.0, rate, 0.5, 4410);
        const Stereo out = rig.Run(crusher, input);
        EXPECT_EQ(out.left[0], 0.0f) << rate; // nothing captured before the second frame
        for (size_t i = 1000; i < input.size(); ++i)
            ASSERT_NEAR(out.left[i], input[i], 4e-3f) << rate << " " << i;
    }
}

// A step through the first-order 10 Hz high-pass in front of the crusher
// (the bilinear transform of s / (s + w), w = 2 pi 10, without prewarping)
// decays as b0 r^n with b0 = 2 fs / (2 fs + w) and r = (2 fs - w) / (2 fs + w):
// a time constant of 1 / w, 15.9 ms. At factor 1 and 32 bits the crushed
// signal follows it one frame late.
TEST(BitCrusherHighPass, AStepDecaysWithTheTenHertzCorner)
{
    for (const float rate : {44100.0f, 96000.0f})
    {
        BitCrusher crusher = MakeCrusher(1.0f, 32.0f, 1.0f);
        crusher.SetSampleRate(rate);
        EffectRig rig(BitCrusher::kNumInputs, rate);
        const size_t frames = static_cast<size_t>(rate / 10.0f);
        const Stereo out = rig.Run(crusher, std::vector<float>(frames, 0.5f));
        const double w = 2.0 * std::numbers::pi * 10.0;
        const double k = 2.0 * rate;
        const double b0 = k / (k + w);
        const double r = (k - w) / (k + w);
        for (const size_t i : {frames / 4, frames / 2, frames - 1})
        {
            const double expected = 0.5 * b0 * std::pow(r, static_cast<double>(i - 1));
            EXPECT_NEAR(out.left[i], expected, 2e-3 * expected) << rate << " frame " << i;
        }
    }
}

TEST(BitCrusherGain, FullScaleInputAt36dBIsClippedAndScaledBack)
{
    constexpr float kBitCrusherRate = 44100.0f;
    BitCrusher crusher = MakeCrusher(1.0f, 16.0f, 1.0f);
    crusher.SetParameterPlain(BitCrusher::kInGainCompensated, 36.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const Stereo out = rig.Run(crusher, Sine(441.0, kBitCrusherRate, 1.0, 8820));
    const float peak = PeakOf(out.left, 1000);
    EXPECT_LE(peak, 1.0f / 63.0957f + 1e-6f);
    EXPECT_GT(peak, 0.99f / 63.0957f); // clipped at full scale, not silenced
}

// A clipped capture holds exactly full scale: the quantiser gives +-1 there
// (not the level above it), and the glide to the next capture starts from
// full scale, not from the unclipped value.
TEST(BitCrusherGain, ClippedCapturesHoldFullScale)
{
    constexpr float kBitCrusherRate = 44100.0f;
    constexpr size_t kStep = 2000; // a capture frame: one every 80 frames
    BitCrusher crusher = MakeCrusher(1.0f, 2.0f, 80.0f);
    crusher.SetParameterPlain(BitCrusher::kInGainCompensated, 36.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    std::vector<float> input(kStep + 80, 1.0f);
    std::fill(input.begin() + kStep, input.end(), -1.0f);
    const Stereo out = rig.Run(crusher, input);
    const float fullScale = 1.0f / 63.0957f;
    EXPECT_NEAR(out.left[kStep - 1], fullScale, 1e-6f);
    // The high-passed step lands far below -1: from +1 the glide crosses
    // full scale within two frames of the capture.
    for (size_t i = kStep + 2; i < input.size(); ++i)
        ASSERT_NEAR(out.left[i], -fullScale, 1e-6f) << i;
}

// An input gain set while playing reaches the quantiser once it has settled.
TEST(BitCrusherGain, AGainSetWhilePlayingClipsLikeOneSetBefore)
{
    constexpr float kBitCrusherRate = 44100.0f;
    BitCrusher crusher = MakeCrusher(1.0f, 16.0f, 1.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const std::vector<float> tone = Sine(441.0, kBitCrusherRate, 1.0, 8820);
    rig.Run(crusher, tone);
    crusher.SetParameterPlain(BitCrusher::kInGainCompensated, 36.0f);
    rig.Run(crusher, tone);
    const Stereo out = rig.Run(crusher, tone);
    const float peak = PeakOf(out.left, 0);
    EXPECT_LE(peak, 1.0f / 63.0957f + 1e-6f);
    EXPECT_GT(peak, 0.99f / 63.0957f);
}

TEST(BitCrusherMix, WetZeroReturnsTheInput)
{
    constexpr float kBitCrusherRate = 48000.0f;
    BitCrusher crusher = MakeCrusher(0.0f, 2.0f, 10.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const std::vector<float> left = Noise(960, 0.8f, 1);
    const std::vector<float> right = Noise(960, 0.8f, 2);
    const Stereo out = rig.Run(crusher, left, right);
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST(BitCrusherMix, WetChangeRampsAcrossOneBlockThenSettlesWithAOneMillisecondPole)
{
    constexpr float kBitCrusherRate = 48000.0f;
    // At -40 dB a 0.25 input stays inside the dead zone (1/256 at 4 bits):
    // the crushed part is 0 and the output is exactly the dry share.
    BitCrusher crusher = MakeCrusher(0.0f, 4.0f, 1.0f);
    crusher.SetParameterPlain(BitCrusher::kInGainCompensated, -40.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const std::vector<float> constant(rig.Frames(), 0.25f);
    rig.Run(crusher, constant);
    crusher.SetParameterPlain(BitCrusher::kWet, 1.0f);
    std::vector<double> wet;
    for (int block = 0; block < 10; ++block)
        for (float v : rig.Run(crusher, constant).left)
            wet.push_back(1.0 - v / 0.25);
    for (size_t i = 1; i < wet.size(); ++i)
        ASSERT_GE(wet[i], wet[i - 1]) << i;
    // Once the ramp has landed, the remaining gap shrinks by e^(-1000 / fs)
    // per frame (a 1 ms time constant).
    const size_t n = rig.Frames();
    for (size_t i = n; i < 3 * n; ++i)
        ASSERT_NEAR((1.0 - wet[i + 1]) / (1.0 - wet[i]), std::exp(-1000.0 / kBitCrusherRate), 1e-4) << i;
    EXPECT_NEAR(wet.back(), 1.0, 1e-3);
}

TEST(BitCrusherChannels, MonoWritesTheLeftResultToTheRightOutput)
{
    constexpr float kBitCrusherRate = 48000.0f;
    BitCrusher crusher = MakeCrusher(0.6f, 3.0f, 4.0f);
    crusher.SetParameterPlain(BitCrusher::kStereoBC, 0.0f);
    crusher.SetSampleRate(kBitCrusherRate);
    EffectRig rig(BitCrusher::kNumInputs, kBitCrusherRate);
    const Stereo out = rig.Run(crusher, Noise(480, 0.5f, 1), Noise(480, 0.5f, 2));
    EXPECT_EQ(out.right, out.left);
}

TEST(BitCrusherChannels, ChannelCountIsHeldToOneOrTwo)
{
    const struct
    {
        float plain;
        uint32_t expected;
    } cases[] = {{0.0f, 1}, {0.9f, 1},  {1.0f, 2},
                 {5.0f, 2}, {-2.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& c : cases)
    {
        BitCrusher crusher = MakeCrusher(1.0f, 4.0f, 1.0f);
        crusher.SetParameterPlain(BitCrusher::kStereoBC, c.plain);
        crusher.SetSampleRate(48000.0f);
        EffectRig rig(BitCrusher::kNumInputs, 48000.0f);
        const Stereo out = rig.Run(crusher, Noise(96, 0.5f), Noise(96, 0.5f, 8));
        EXPECT_EQ(crusher.GetChannelCount(), c.expected) << c.plain;
        EXPECT_TRUE(AllFinite(out.right));
        EXPECT_NE(out.right[10], EffectRig::kStale) << c.plain;
    }
}

TEST(BitCrusherMapping, ARemappedParameterIsReadThroughItsNewMapping)
{
    // As the effect slots do after construction: "Bitdepth" reversed 1.5..16,
    // "Downsample" exponential 1..80. The record restarts at normalised 0,
    // whose plain value is what the crusher must use from the next block.
    BitCrusher crusher;
    crusher.SetParameter(BitCrusher::kBitdepth, 0.5f);
    crusher.SetSampleRate(44100.0f);
    EffectRig rig(BitCrusher::kNumInputs, 44100.0f);
    rig.Run(crusher, Noise(44, 0.5f));
    crusher.SetParameterMapping(BitCrusher::kBitdepth, Reverse, false, 1.5f, 16.0f);
    crusher.SetParameterMapping(BitCrusher::kDownsample, Exponential, false, 1.0f, 80.0f, 3.0f);
    crusher.SetParameter(BitCrusher::kDownsample, 1.0f);
    rig.Run(crusher, Noise(44, 0.5f));
    EXPECT_FLOAT_EQ(crusher.GetDeadZone(), std::exp2(-16.0f));
    EXPECT_NEAR(crusher.GetHoldPeriod(), 80.0f, 1e-3f);
}

TEST(BitCrusherExtremes, EveryParameterAtItsRangeEndsGivesFiniteOutput)
{
    // Raw records at 0 and 1, the slots' mappings at their ends, and plain
    // values no mapping gives.
    for (bool slotMappings : {false, true})
        for (uint32_t index = 0; index < BitCrusher::kParameterCount; ++index)
            for (float end : {0.0f, 1.0f})
            {
                BitCrusher crusher;
                if (slotMappings)
                {
                    crusher.SetParameterMapping(BitCrusher::kBitdepth, Reverse, false, 1.5f, 16.0f);
                    crusher.SetParameterMapping(BitCrusher::kDownsample, Exponential, false, 1.0f, 80.0f,
                                                3.0f);
                }
                crusher.SetParameter(BitCrusher::kWet, 1.0f);
                crusher.SetParameter(index, end);
                crusher.SetSampleRate(48000.0f);
                EffectRig rig(BitCrusher::kNumInputs, 48000.0f);
                const Stereo out = rig.Run(crusher, Noise(2400, 1.0f), Noise(2400, 1.0f, 3));
                EXPECT_TRUE(AllFinite(out.left) && AllFinite(out.right))
                    << crusher.GetParameterName(index) << " = " << end << (slotMappings ? " mapped" : "");
            }
    const struct
    {
        uint32_t index;
        float plain;
    } raw[] = {{BitCrusher::kBitdepth, 1000.0f},
               {BitCrusher::kBitdepth, -5.0f},
               {BitCrusher::kDownsample, 1e30f},
               {BitCrusher::kDownsample, -3.0f},
               {BitCrusher::kInGainCompensated, 500.0f},
               {BitCrusher::kBitdepth, std::numeric_limits<float>::quiet_NaN()}};
    for (const auto& c : raw)
    {
        BitCrusher crusher = MakeCrusher(1.0f, 8.0f, 2.0f);
        crusher.SetParameterPlain(c.index, c.plain);
        crusher.SetSampleRate(48000.0f);
        EffectRig rig(BitCrusher::kNumInputs, 48000.0f);
        const Stereo out = rig.Run(crusher, Noise(2400, 1.0f));
        EXPECT_TRUE(AllFinite(out.left)) << crusher.GetParameterName(c.index) << " = " << c.plain;
        EXPECT_LE(PeakOf(out.left), 100.0f) << crusher.GetParameterName(c.index) << " = " << c.plain;
    }
}

TEST(BitCrusherDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    auto render = [](bool flush)
    {
        BitCrusher crusher = MakeCrusher(0.5f, 32.0f, 3.0f);
        crusher.SetParameterPlain(BitCrusher::kInGainCompensated, -40.0f);
        crusher.SetSampleRate(48000.0f);
        EffectRig rig(BitCrusher::kNumInputs, 48000.0f);
        const std::vector<float> input = NoiseBurst(96000, 480, 0.9f);
        return RunBothChannels(rig, crusher, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
