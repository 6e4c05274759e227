#include "dsplib/effects/Compressor.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

constexpr float kCompressorRate = 48000.0f;

// Published static curve of a feed-forward compressor with a quadratic soft
// knee (output level for an input level, all in dB), double precision.
double ReferenceCurve(double x, double t, double ratio, double knee)
{
    const double d = x - t;
    if (2.0 * d < -knee)
        return x;
    if (knee > 0.0 && 2.0 * std::fabs(d) <= knee)
        return x + (1.0 / ratio - 1.0) * (d + knee / 2.0) * (d + knee / 2.0) / (2.0 * knee);
    return t + d / ratio;
}

// Instant attack and release, full wet, no make-up: the output of a steady
// level shows the static curve.
Compressor MakeCompressor(float threshold, float ratio, float knee, float attackMs = 0.0f,
                          float releaseMs = 0.0f)
{
    Compressor c("Compressor");
    c.SetParameterPlain(Compressor::kWet, 1.0f);
    c.SetParameterPlain(Compressor::kThreshold, threshold);
    c.SetParameterPlain(Compressor::kRatio, ratio);
    c.SetParameterPlain(Compressor::kKneeWidth, knee);
    c.SetParameterPlain(Compressor::kAttack, attackMs);
    c.SetParameterPlain(Compressor::kRelease, releaseMs);
    return c;
}

std::vector<float> Constant(size_t count, float value)
{
    return std::vector<float>(count, value);
}

struct CompressorCurveCase
{
    float threshold;
    float ratio;
    float knee;
};

class CompressorStaticCurve : public ::testing::TestWithParam<CompressorCurveCase>
{
};

TEST_P(CompressorStaticCurve, SteadyLevelsFollowTheSoftKneeFormula)
{
    const CompressorCurveCase c = GetParam();
    for (const double levelDb :
         {-60.0, -40.0, -26.0, -23.0, -21.0, -20.0, -18.0, -15.0, -12.0, -8.0, -5.0, 0.0, 6.0})
    {
        Compressor comp = MakeCompressor(c.threshold, c.ratio, c.knee);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const float amplitude = static_cast<float>(std::pow(10.0, levelDb / 20.0));
        const Stereo out =
            rig.Run(comp, Constant(rig.Frames() * 4, amplitude), Constant(rig.Frames() * 4, amplitude));
        const double outDb = ToDb(out.left.back());
        EXPECT_NEAR(outDb, ReferenceCurve(levelDb, c.threshold, c.ratio, c.knee), 0.01)
            << "level " << levelDb << " T " << c.threshold << " R " << c.ratio << " W " << c.knee;
        EXPECT_FLOAT_EQ(out.right.back(), out.left.back());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Compressor, CompressorStaticCurve,
    ::testing::Values(CompressorCurveCase{-20.0f, 4.0f, 0.0f}, CompressorCurveCase{-20.0f, 4.0f, 10.0f},
                      CompressorCurveCase{-20.0f, 2.0f, 6.0f}, CompressorCurveCase{-10.0f, 10.0f, 0.0f},
                      CompressorCurveCase{-10.0f, 10.0f, 12.0f}, CompressorCurveCase{-30.0f, 1.0f, 0.0f},
                      CompressorCurveCase{-5.0f, 100.0f, 4.0f}));

TEST(CompressorMakeup, RestoresSeventyPercentOfTheReductionAtZeroDb)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const Stereo out = rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 1.0f));
    EXPECT_NEAR(comp.GetMakeupDb(), 0.70711 * 15.0, 1e-3);
    EXPECT_NEAR(ToDb(out.left.back()), -15.0 + 0.70711 * 15.0, 0.01);
}

// The gain in dB moves as a one-pole towards the computed reduction: with
// k = 1 - exp(-1 / (t fs)) it has covered 1 - (1 - k)^n of the way after n
// frames.
struct CompressorTimingCase
{
    float attackMs;
    float releaseMs;
};

class CompressorTiming : public ::testing::TestWithParam<CompressorTimingCase>
{
};

TEST_P(CompressorTiming, GainFollowsAttackAndReleaseTimeConstants)
{
    const CompressorTimingCase c = GetParam();
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f, c.attackMs, c.releaseMs);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const size_t loud = static_cast<size_t>(kCompressorRate * 2.0f);
    const size_t quiet = static_cast<size_t>(kCompressorRate * 3.0f);
    const float quietLevel = 0.01f; // -40 dB, below the threshold
    std::vector<float> in(loud + quiet, quietLevel);
    std::fill(in.begin(), in.begin() + static_cast<long>(loud), 1.0f);
    const Stereo out = rig.Run(comp, in, in);

    const double target = -15.0;
    const double kAtt = 1.0 - std::exp(-1.0 / (c.attackMs * 0.001 * kCompressorRate));
    const double kRel = 1.0 - std::exp(-1.0 / (c.releaseMs * 0.001 * kCompressorRate));
    for (const double multiple : {0.5, 1.0, 2.0, 4.0})
    {
        const size_t n = static_cast<size_t>(multiple * c.attackMs * 0.001 * kCompressorRate);
        const double expected = target * (1.0 - std::pow(1.0 - kAtt, static_cast<double>(n + 1)));
        EXPECT_NEAR(ToDb(out.left[n]), expected, 0.05) << "attack, frame " << n;
    }
    const double settled = ToDb(out.left[loud - 1]);
    EXPECT_NEAR(settled, target, 0.01);
    for (const double multiple : {0.5, 1.0, 2.0, 4.0})
    {
        const size_t n = static_cast<size_t>(multiple * c.releaseMs * 0.001 * kCompressorRate);
        const double expected = settled * std::pow(1.0 - kRel, static_cast<double>(n + 1));
        EXPECT_NEAR(ToDb(out.left[loud + n] / quietLevel), expected, 0.05) << "release, frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Compressor, CompressorTiming,
                         ::testing::Values(CompressorTimingCase{1.0f, 10.0f},
                                           CompressorTimingCase{10.0f, 100.0f},
                                           CompressorTimingCase{50.0f, 500.0f}));

TEST(CompressorRatio, RatioBelowOneIsNoCompressionAndStaysFinite)
{
    for (const float ratio : {0.0f, -3.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        Compressor comp = MakeCompressor(-30.0f, ratio, 6.0f);
        comp.SetParameterPlain(Compressor::kMakeup, 1.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const std::vector<float> in = Noise(rig.Frames() * 20, 0.9f);
        const Stereo out = rig.Run(comp, in, in);
        ASSERT_TRUE(AllFinite(out.left)) << ratio;
        EXPECT_FLOAT_EQ(comp.GetRatio(), 1.0f);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out.left[i], in[i], 1e-6f) << ratio << " at " << i;
    }
}

TEST(CompressorStereo, LinkedModeAppliesTheLouderChannelsGainToBoth)
{
    struct Case
    {
        float stereoMode;
        double expectedRightDb; // gain on the quiet right channel
    };
    for (const Case c : {Case{1.0f, -15.0}, Case{0.0f, 0.0}})
    {
        Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
        comp.SetParameter(Compressor::kStereoMode, c.stereoMode);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const Stereo out = rig.Run(comp, Constant(rig.Frames() * 4, 1.0f), Constant(rig.Frames() * 4, 0.01f));
        EXPECT_NEAR(ToDb(out.left.back()), -15.0, 0.01) << c.stereoMode;
        EXPECT_NEAR(ToDb(out.right.back() / 0.01f), c.expectedRightDb, 0.01) << c.stereoMode;
    }
}

TEST(CompressorStereo, WithoutRightInputTheRightOutputIsTheLeftOne)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(comp, Noise(rig.Frames() * 10, 0.8f));
    EXPECT_EQ(out.right, out.left);
}

TEST(CompressorWet, ZeroWetReturnsTheInputWhileTheMeterMoves)
{
    Compressor comp = MakeCompressor(-20.0f, 4.0f, 0.0f);
    comp.SetParameterPlain(Compressor::kWet, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    const std::vector<float> in = Constant(rig.Frames() * 4, 1.0f);
    const Stereo out = rig.Run(comp, in, in);
    EXPECT_EQ(out.left, in);
    EXPECT_NEAR(comp.GetParamValue(Compressor::kOutGainReduction), Compressor::MeterValue(15.0f), 1e-4f);
}

TEST(CompressorMeter, ReadsThePublishedScalePoints)
{
    struct Case
    {
        float reductionDb;
        float expected;
        float tolerance;
    };
    for (const Case c : {Case{0.0f, 0.0f, 1e-6f}, Case{10.0f, 0.30f, 0.01f}, Case{40.0f, 0.80f, 0.02f},
                         Case{60.0f, 1.0f, 0.02f}, Case{200.0f, 1.0f, 0.0f}})
        EXPECT_NEAR(Compressor::MeterValue(c.reductionDb), c.expected, c.tolerance) << c.reductionDb;
}

TEST(CompressorGains, CompensatedGainAloneMovesBothGains)
{
    Compressor comp = MakeCompressor(0.0f, 1.0f, 0.0f);
    comp.SetSampleRate(kCompressorRate);
    EffectRig rig(Compressor::kNumInputs, kCompressorRate);
    rig.Run(comp, Constant(rig.Frames(), 0.1f));
    comp.SetParameterPlain(Compressor::kInGainCompensated, 12.0f);
    rig.Run(comp, Constant(static_cast<size_t>(kCompressorRate), 0.1f));
    EXPECT_NEAR(ToDb(comp.GetInputGain()), 12.0, 0.01);
    EXPECT_NEAR(ToDb(comp.GetOutputGain()), -12.0, 0.01);
}

TEST(CompressorDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    auto render = [](bool flush)
    {
        Compressor comp = MakeCompressor(-30.0f, 8.0f, 6.0f, 5.0f, 300.0f);
        comp.SetParameterPlain(Compressor::kLevelMeasureSmoothAR, 1.0f);
        comp.SetSampleRate(kCompressorRate);
        EffectRig rig(Compressor::kNumInputs, kCompressorRate);
        const std::vector<float> in = NoiseBurst(static_cast<size_t>(kCompressorRate * 4), 4800, 0.9f);
        return RunBothChannels(rig, comp, in, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
