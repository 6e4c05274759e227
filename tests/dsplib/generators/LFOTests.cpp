#include "GeneratorHarness.h"

#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/LFO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::BlockHarness;

constexpr float kLFORate = 48000.0f;
// 375 Hz at 48 kHz: 1/128 cycle per sample, exact in binary, so the phase at
// sample i is exactly i / 128.
constexpr float kExactHz = 375.0f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct LFORendered
{
    std::vector<float> left;
    std::vector<float> right;
};

// A free-running LFO (host stopped) configured by `setup`, rendered for
// `samples` samples.
LFORendered Render(const std::function<void(LFO&)>& setup, size_t samples, uint32_t outputs = 2,
                   const std::function<void(BlockHarness&)>& inputs = {})
{
    LFO lfo("LFO");
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, kExactHz);
    setup(lfo);
    lfo.SetSampleRate(kLFORate);
    lfo.SetRandomSeed(12345);
    const uint32_t frames = GetEngineBlockSize(kLFORate);
    BlockHarness h(2, outputs, frames);
    if (inputs)
        inputs(h);
    LFORendered r;
    while (r.left.size() < samples)
    {
        EXPECT_TRUE(lfo.Process(h.Block()));
        r.left.insert(r.left.end(), h.Output(0), h.Output(0) + frames);
        if (outputs > 1)
            r.right.insert(r.right.end(), h.Output(1), h.Output(1) + frames);
    }
    return r;
}

double PhaseAt(size_t i)
{
    return static_cast<double>(i % 128) / 128.0;
}

TEST(LFOTest, NamesItsParametersAfterTheGeneratorOnes)
{
    LFO lfo("LFO");
    const char* names[] = {"Waveform", "Amp",          "Smooth",        "SmoothRateLinked", "Fade",
                           "Stereo",   "StereoSpread", "SnHStereoMode", "Unipolar"};
    ASSERT_EQ(lfo.GetParameterCount(), 22u);
    EXPECT_EQ(LFO::kParameterCount, 22u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(lfo.GetParameterName(13 + i), std::string("LFO_") + names[i]);
    EXPECT_EQ(lfo.GetParamValue(IGenerator::kMode), 2.0f);
    EXPECT_EQ(lfo.GetParameter(LFO::kAmp), 1.0f);
}

TEST(LFOTest, WaveformsFollowTheirAnalyticShapes)
{
    struct Case
    {
        int waveform;
        std::function<double(double)> shape;
    };
    const Case cases[] = {
        {LFO::kSine, [](double f) { return std::sin(kTwoPi * f); }},
        {LFO::kTriangle, [](double f) { return f < 0.25 ? 4 * f : (f < 0.75 ? 2 - 4 * f : 4 * f - 4); }},
        {LFO::kFallingSaw, [](double f) { return 1 - 2 * f; }},
        {LFO::kRisingSaw, [](double f) { return 2 * f - 1; }},
        {LFO::kSquare, [](double f) { return f < 0.5 ? 1.0 : -1.0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "waveform " << c.waveform);
        const LFORendered r = Render(
            [&](LFO& lfo) { lfo.SetParameterPlain(LFO::kWaveform, static_cast<float>(c.waveform)); }, 400, 1);
        for (size_t i = 0; i < 400; ++i)
            ASSERT_NEAR(r.left[i], c.shape(PhaseAt(i)), 1e-5) << "sample " << i;
    }
}

TEST(LFOTest, TriangleAndSquareHitTheirCornerValues)
{
    const LFORendered tri = Render([](LFO& lfo) { lfo.SetParameterPlain(LFO::kWaveform, 1.0f); }, 128, 1);
    const LFORendered sq = Render([](LFO& lfo) { lfo.SetParameterPlain(LFO::kWaveform, 4.0f); }, 128, 1);
    const float triangle[] = {0.0f, 1.0f, 0.0f, -1.0f};
    for (size_t q = 0; q < 4; ++q)
        EXPECT_NEAR(tri.left[32 * q], triangle[q], 1e-6f) << "phase " << q * 0.25;
    EXPECT_EQ(sq.left[63], 1.0f);  // just below 0.5
    EXPECT_EQ(sq.left[64], -1.0f); // from 0.5 on
}

TEST(LFOTest, SampleAndHoldStepsAtEachCycleStartThroughTheRandomSequence)
{
    const LFORendered r = Render([](LFO& lfo) { lfo.SetParameterPlain(LFO::kWaveform, 5.0f); }, 128 * 8, 1);
    // Constant within a cycle, a new value at each start.
    std::vector<float> held;
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        if (i % 128 == 0)
            held.push_back(r.left[i]);
        else
            ASSERT_EQ(r.left[i], r.left[i - 1]) << "sample " << i;
        ASSERT_GE(r.left[i], -1.0f);
        ASSERT_LE(r.left[i], 1.0f);
    }
    // Successive held values are successive draws of the engine's generator.
    RandomGenerator reference(12345);
    std::vector<float> draws;
    for (int i = 0; i < 16; ++i)
        draws.push_back(reference.NextBipolar());
    size_t first = 0;
    while (first < draws.size() && draws[first] != held[0])
        ++first;
    ASSERT_LT(first, draws.size()) << "first held value is not one of the seeded draws";
    for (size_t k = 1; k < held.size() && first + k < draws.size(); ++k)
        EXPECT_EQ(held[k], draws[first + k]) << "cycle " << k;
}

// Sample and hold draws the same values in every render from a reset: in a
// second instance made later, and in one instance reset again after it ran.
// A retrigger (here the gate in the gated mode, mid-cycle) draws a held
// value of its own, and the restarted cycle's start draws the next one: the
// value held after the gate is two draws on from the one before it.
TEST(LFOTest, SampleAndHoldRetriggerDrawsBeforeTheRestartedCycleDoes)
{
    LFO lfo("LFO");
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, kExactHz);
    lfo.SetParameterPlain(LFO::kWaveform, 5.0f);
    lfo.SetParameterPlain(IGenerator::kMode, 0.0f);
    lfo.SetSampleRate(kLFORate);
    lfo.SetRandomSeed(12345);
    BlockHarness h(2, 1, 48);
    std::vector<float> out;
    for (int block = 0; block < 8; ++block)
    {
        if (block == 6)
            lfo.SetParameter(IGenerator::kGateIn, 1.0f); // 2.25 cycles in
        ASSERT_TRUE(lfo.Process(h.Block()));
        out.insert(out.end(), h.Output(0), h.Output(0) + 48);
    }
    RandomGenerator reference(12345);
    std::vector<float> draws;
    for (int i = 0; i < 8; ++i)
        draws.push_back(reference.NextBipolar());
    const auto before = std::find(draws.begin(), draws.end(), out[287]);
    ASSERT_LT(before + 2, draws.end()) << "the held value is not one of the seeded draws";
    EXPECT_EQ(out[288], *(before + 2));
}

TEST(LFOTest, SampleAndHoldDrawsTheSameValuesAfterEveryReset)
{
    const uint32_t frames = GetEngineBlockSize(kLFORate);
    const auto render = [frames](LFO& lfo)
    {
        lfo.Reset(true);
        BlockHarness h(2, 1, frames);
        std::vector<float> out;
        for (int block = 0; block < 16; ++block)
        {
            EXPECT_TRUE(lfo.Process(h.Block()));
            out.insert(out.end(), h.Output(0), h.Output(0) + frames);
        }
        return out;
    };
    const auto make = []
    {
        auto lfo = std::make_unique<LFO>("LFO");
        lfo->SetParameterPlain(IGenerator::kRateUnSynced, kExactHz);
        lfo->SetParameterPlain(LFO::kWaveform, 5.0f);
        lfo->SetSampleRate(kLFORate);
        return lfo;
    };
    const auto first = make();
    const std::vector<float> reference = render(*first);
    EXPECT_EQ(render(*first), reference) << "the same instance reset again";
    const auto second = make();
    EXPECT_EQ(render(*second), reference) << "another instance";
}

TEST(LFOTest, StereoSampleAndHoldInvertsOrDelaysChannelZero)
{
    struct Case
    {
        float mode;   // 0 delayed copy, 1 inverted
        float spread; // degrees
        size_t delay; // samples by which channel 1 follows channel 0 (mode 0)
    };
    const Case cases[] = {{1.0f, 0.0f, 0}, {1.0f, 90.0f, 0}, {0.0f, 0.0f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", spread " << c.spread);
        const LFORendered r = Render(
            [&](LFO& lfo)
            {
                lfo.SetParameterPlain(LFO::kWaveform, 5.0f);
                lfo.SetParameter(LFO::kStereo, 1.0f);
                lfo.SetParameterPlain(LFO::kSnHStereoMode, c.mode);
                lfo.SetParameterPlain(LFO::kStereoSpread, c.spread);
            },
            128 * 6);
        for (size_t i = 192; i < r.left.size(); ++i)
        {
            // Inverted, channel 1 takes the value channel 0 holds at the end
            // of the block (it renders after channel 0's whole block).
            if (c.mode == 1.0f)
            {
                if (i % 48 == 47)
                {
                    ASSERT_EQ(r.right[i], -r.left[i]) << "sample " << i;
                }
            }
            else
            {
                ASSERT_EQ(r.right[i], r.left[i - c.delay]) << "sample " << i;
            }
        }
    }
}

// A delayed copy below 180 degrees: channel 1 takes channel 0's new value
// once its own phase reaches spread / 180 of the cycle, reading channel 0 as
// it stands after its whole block, so in a block that holds channel 0's step
// (every 128 samples here, blocks of 48) channel 1 may take the value from
// the block's start. At 180 degrees and above it steps with channel 0.
TEST(LFOTest, DelayedSampleAndHoldStepsWhereTheSecondChannelsPhaseReachesTheSpread)
{
    struct Case
    {
        float spread;
        std::vector<size_t> steps; // samples at which channel 1 changes
    };
    const Case cases[] = {
        {45.0f, {32, 96, 240, 416, 480, 624}},
        {90.0f, {64, 96, 240, 448, 480, 624}},
        {180.0f, {128, 256, 384, 512, 640}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "spread " << c.spread);
        const LFORendered r = Render(
            [&](LFO& lfo)
            {
                lfo.SetParameterPlain(LFO::kWaveform, 5.0f);
                lfo.SetParameter(LFO::kStereo, 1.0f);
                lfo.SetParameterPlain(LFO::kSnHStereoMode, 0.0f);
                lfo.SetParameterPlain(LFO::kStereoSpread, c.spread);
            },
            720);
        std::vector<size_t> steps;
        for (size_t i = 1; i < 720; ++i)
            if (r.right[i] != r.right[i - 1])
                steps.push_back(i);
        EXPECT_EQ(steps, c.steps);
        // From its first step on it holds values that channel 0 has drawn.
        for (size_t i = c.steps.front(); i < 720; ++i)
            ASSERT_NE(std::find(r.left.begin(), r.left.end(), r.right[i]), r.left.end()) << "sample " << i;
    }
}

TEST(LFOTest, StereoSpreadOffsetsTheSecondChannelsPhase)
{
    for (float spread : {0.0f, 90.0f, 180.0f, 270.0f})
    {
        SCOPED_TRACE(::testing::Message() << "spread " << spread);
        const LFORendered r = Render(
            [&](LFO& lfo)
            {
                lfo.SetParameter(LFO::kStereo, 1.0f);
                lfo.SetParameterPlain(LFO::kStereoSpread, spread);
            },
            256);
        for (size_t i = 0; i < 256; ++i)
        {
            ASSERT_NEAR(r.left[i], std::sin(kTwoPi * PhaseAt(i)), 1e-5) << i;
            ASSERT_NEAR(r.right[i], std::sin(kTwoPi * (PhaseAt(i) + spread / 360.0)), 1e-5) << i;
        }
    }
}

TEST(LFOTest, MonoLeavesTheSecondOutputAlone)
{
    const LFORendered r = Render([](LFO&) {}, 96);
    for (float v : r.right)
        ASSERT_EQ(v, 0.0f);
    // "Stereo" counts only above one half.
    const LFORendered half = Render([](LFO& lfo) { lfo.SetParameterPlain(LFO::kStereo, 0.5f); }, 96);
    for (float v : half.right)
        ASSERT_EQ(v, 0.0f);
}

TEST(LFOTest, UnipolarAndAmplitudeScaleTheWave)
{
    struct Case
    {
        float unipolar; // normalised "Unipolar": counts only above one half
        float amp;
        bool modulated;
        float modulation; // on input 1
        double gain;
    };
    const Case cases[] = {
        {1.0f, 0.5f, false, 0.0f, 0.5}, {0.0f, 0.5f, false, 0.0f, 0.5},  {0.0f, 0.5f, true, -1.0f, 0.0},
        {0.0f, 0.5f, true, 1.0f, 1.0},  {1.0f, 0.25f, true, 0.25f, 0.5}, {0.0f, 1.0f, false, 0.0f, 1.0},
        {0.5f, 1.0f, false, 0.0f, 1.0}, {0.51f, 1.0f, false, 0.0f, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "unipolar " << c.unipolar << ", amp " << c.amp << ", modulation " << c.modulation);
        const LFORendered r = Render(
            [&](LFO& lfo)
            {
                lfo.SetParameter(LFO::kUnipolar, c.unipolar);
                lfo.SetParameter(LFO::kAmp, c.amp);
            },
            256, 1,
            [&](BlockHarness& h)
            {
                if (c.modulated)
                    h.Modulate(LFO::kAmpInput, c.modulation);
            });
        for (size_t i = 0; i < 256; ++i)
        {
            const double s = std::sin(kTwoPi * PhaseAt(i));
            const double expected = c.gain * (c.unipolar > 0.5f ? 0.5 * s + 0.5 : s);
            ASSERT_NEAR(r.left[i], expected, 1e-5) << i;
        }
    }
}

TEST(LFOTest, FadeInFollowsTheExponentialCurve)
{
    const LFORendered r = Render(
        [](LFO& lfo)
        {
            lfo.SetParameterPlain(IGenerator::kRateUnSynced, 1.0f);
            lfo.SetParameterPlain(LFO::kWaveform, 4.0f); // |square| = 1: the output is the envelope
            lfo.SetParameterPlain(LFO::kFade, 1.0f);
        },
        static_cast<size_t>(1.2 * kLFORate), 1);
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999})
    {
        const size_t i = static_cast<size_t>(t * kLFORate);
        const double expected =
            (std::exp(10.0 * static_cast<double>(i) / kLFORate) - 1.0) / (std::exp(10.0) - 1.0);
        EXPECT_NEAR(std::fabs(r.left[i]), expected, 2e-3 * expected + 2e-5) << "t = " << t;
    }
    // About 0.0005 of full after a quarter of the fade.
    EXPECT_NEAR(std::fabs(r.left[12000]), 0.000508, 2e-5);
    for (size_t i = static_cast<size_t>(kLFORate) + 48; i < r.left.size(); ++i)
        ASSERT_EQ(std::fabs(r.left[i]), 1.0f) << i;
}

TEST(LFOTest, FadeShorterThanABlockNeverOvershoots)
{
    const LFORendered r = Render(
        [](LFO& lfo)
        {
            lfo.SetParameterPlain(LFO::kWaveform, 4.0f);
            lfo.SetParameterPlain(LFO::kFade, 1e-6f);
        },
        480, 1);
    for (float v : r.left)
    {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 1.0f);
    }
}

TEST(LFOTest, SmoothingIsAOnePoleOfTheSetOrRateLinkedTime)
{
    struct Case
    {
        bool linked;
        float smooth; // seconds, or cycles when linked
        float hz;
        double expectedTime;
    };
    // Rates whose per-sample phase step is a power of two, so the square's
    // edges fall on exact samples: 2^-14 and 2^-12 cycles per sample.
    constexpr float kSlow = 375.0f / 128.0f;
    constexpr float kFast = 375.0f / 32.0f;
    const Case cases[] = {
        {true, 0.5f, kSlow, 0.5 / kSlow}, {false, 0.1f, kSlow, 0.1}, {true, 2.0f, kFast, 2.0 / kFast}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.linked ? "linked " : "seconds ") << c.smooth);
        const LFORendered r = Render(
            [&](LFO& lfo)
            {
                lfo.SetParameterPlain(IGenerator::kRateUnSynced, c.hz);
                lfo.SetParameterPlain(LFO::kWaveform, 4.0f);
                lfo.SetParameterPlain(LFO::kSmoothRateLinked, c.linked ? 1.0f : 0.0f);
                lfo.SetParameterPlain(LFO::kSmooth, c.smooth);
            },
            static_cast<size_t>(kLFORate), 1);
        const double k = 1.0 - std::exp(-1.0 / (0.2 * c.expectedTime * kLFORate));
        double y = 0.0;
        for (size_t i = 0; i < r.left.size(); ++i)
        {
            const double phase = std::fmod(static_cast<double>(i) * c.hz / kLFORate, 1.0);
            y += ((phase < 0.5 ? 1.0 : -1.0) - y) * k;
            ASSERT_NEAR(r.left[i], y, 1e-4) << i;
        }
    }
}

TEST(LFOTest, ControlRateRendersOneValuePerBlock)
{
    LFO lfo("LFO");
    lfo.SetParameter(IGenerator::kControlRate, 1.0f);
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, kExactHz / 48.0f); // 1/128 cycle per block
    lfo.SetSampleRate(kLFORate);
    BlockHarness h(2, 1, GetEngineBlockSize(kLFORate));
    for (size_t block = 0; block < 40; ++block)
    {
        std::fill_n(h.Output(0), 48, 9.0f);
        lfo.Process(h.Block());
        ASSERT_NEAR(h.Output(0)[0], std::sin(kTwoPi * PhaseAt(block)), 1e-5) << block;
        ASSERT_EQ(h.Output(0)[1], 9.0f);
    }
}

// Under control rate one tick stands for a whole block: the fade and the
// smoothing keep their times in seconds. A slow square holds +1 throughout,
// so the output is the fade curve or the smoother's step response.
TEST(LFOTest, ControlRateFadesAndSmoothsOverTheSameTimes)
{
    struct Case
    {
        const char* name;
        float fade;   // seconds
        float smooth; // seconds
    };
    const Case cases[] = {{"fade 0.1 s", 0.1f, 0.0f}, {"smoothing 0.05 s", 0.0f, 0.05f}};
    constexpr double kBlockSeconds = 48.0 / kLFORate;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LFO lfo("LFO");
        lfo.SetParameter(IGenerator::kControlRate, 1.0f);
        lfo.SetParameterPlain(IGenerator::kRateUnSynced, 0.1f);
        lfo.SetParameterPlain(LFO::kWaveform, 4.0f);
        lfo.SetParameterPlain(LFO::kFade, c.fade);
        lfo.SetParameterPlain(LFO::kSmooth, c.smooth);
        lfo.SetSampleRate(kLFORate);
        BlockHarness h(2, 1, GetEngineBlockSize(kLFORate));
        double smoothed = 0.0;
        for (size_t block = 0; block < 150; ++block)
        {
            lfo.Process(h.Block());
            double expected = 1.0;
            if (c.fade > 0.0f)
            {
                const double progress = std::min(static_cast<double>(block) * kBlockSeconds / c.fade, 1.0);
                expected = (std::exp(10.0 * progress) - 1.0) / (std::exp(10.0) - 1.0);
            }
            else
            {
                smoothed += (1.0 - smoothed) * (1.0 - std::exp(-kBlockSeconds / (0.2 * c.smooth)));
                expected = smoothed;
            }
            ASSERT_NEAR(h.Output(0)[0], expected, 2e-3 * expected + 2e-5) << "block " << block;
        }
    }
}

TEST(LFOTest, RetriggerRestartsTheWaveAtItsStartPhase)
{
    LFO lfo("LFO");
    lfo.SetParameterPlain(IGenerator::kMode, 1.0f);
    lfo.SetParameterPlain(IGenerator::kRateUnSynced, kExactHz);
    lfo.SetParameterPlain(IGenerator::kPhaseInit, 90.0f);
    lfo.SetSampleRate(kLFORate);
    BlockHarness h(2, 1, GetEngineBlockSize(kLFORate));
    for (int i = 0; i < 3; ++i)
        lfo.Process(h.Block());
    lfo.SetParameter(IGenerator::kGateIn, 1.0f);
    lfo.Process(h.Block());
    EXPECT_NEAR(h.Output(0)[0], 1.0f, 1e-6f); // sin at a quarter cycle
    EXPECT_NEAR(h.Output(0)[32], 0.0f, 1e-5f);
}

// Every parameter at both ends of its normalised range, and the plain values
// an owner's mapping can reach, synced and free, host stopped and playing:
// the output stays finite.
TEST(LFOTest, StaysFiniteForEveryParameterAtItsRangeEnds)
{
    struct Setting
    {
        uint32_t index;
        float value;
        bool plain; // false: a normalised value
    };
    std::vector<std::vector<Setting>> cases;
    for (uint32_t p = 0; p < LFO::kParameterCount; ++p)
        for (float n : {0.0f, 1.0f})
            cases.push_back({{p, n, false}});
    const Setting plains[] = {
        {IGenerator::kSwing, 0.0f, true},
        {IGenerator::kSwing, 100.0f, true},
        {IGenerator::kRateUnSynced, 0.0f, true},
        {IGenerator::kRateUnSynced, 20000.0f, true},
        {IGenerator::kRateSynced, 1e9f, true},
        {IGenerator::kRateSynced, -1e9f, true},
        {IGenerator::kKbTrackingAmount, 400.0f, true},
        {LFO::kFade, 1e-30f, true},
        {LFO::kSmooth, 1e30f, true},
        {LFO::kWaveform, 77.0f, true},
        {LFO::kWaveform, -3.0f, true},
        {LFO::kSnHStereoMode, 5.0f, true},
        {LFO::kWaveform, std::numeric_limits<float>::quiet_NaN(), true},
        {IGenerator::kMode, std::numeric_limits<float>::quiet_NaN(), true},
        {LFO::kSnHStereoMode, 1e10f, true},
        {IGenerator::kRateUnSynced, std::numeric_limits<float>::quiet_NaN(), true},
        {IGenerator::kSwing, std::numeric_limits<float>::quiet_NaN(), true},
        {IGenerator::kKbTrackingAmount, std::numeric_limits<float>::quiet_NaN(), true},
    };
    // Each with tracking on and sample-and-hold in stereo, the paths with the
    // most arithmetic.
    for (const Setting& p : plains)
        cases.push_back({{IGenerator::kKbTracking, 1.0f, false},
                         {LFO::kStereo, 1.0f, false},
                         {LFO::kWaveform, 5.0f, true},
                         p});

    for (const auto& settings : cases)
        for (bool synced : {false, true})
        {
            const Setting& probe = settings.back();
            SCOPED_TRACE(::testing::Message()
                         << "parameter " << probe.index << (probe.plain ? " plain " : " normalised ")
                         << probe.value << (synced ? ", synced" : ", free"));
            LFO lfo("LFO");
            lfo.SetParameterPlain(IGenerator::kRateUnSynced, 5.0f);
            lfo.SetParameter(IGenerator::kMidiSync, synced ? 1.0f : 0.0f);
            lfo.SetParameterPlain(IGenerator::kKbTrackingAmount, 100.0f);
            lfo.SetKeyboardTrackingModulation(true, 0);
            for (const Setting& s : settings)
            {
                if (s.plain)
                    lfo.SetParameterPlain(s.index, s.value);
                else
                    lfo.SetParameter(s.index, s.value);
            }
            lfo.SetSampleRate(kLFORate);
            BlockHarness h(2, 2, GetEngineBlockSize(kLFORate));
            h.Modulate(0, 1.0f);
            h.Modulate(1, -0.5f);
            for (int block = 0; block < 200; ++block)
            {
                h.SetTransport(block < 100 ? 120.0f : 300.0f, block % 50 > 20, h.Block().mSongPosition);
                lfo.Process(h.Block());
                h.Advance(kLFORate);
                for (uint32_t ch = 0; ch < 2; ++ch)
                    for (uint32_t i = 0; i < 48; ++i)
                        ASSERT_TRUE(std::isfinite(h.Output(ch)[i])) << "block " << block << " channel " << ch;
            }
        }
}

} // namespace
} // namespace Velkaro::dsp
