/*
 * Drives a Unison object through parameter changes and audio blocks, then reads back its pitch
 * ratios, start phases, widths and left and right gains. The expected values come from formulas
 * and tables written here, so they do not depend on the results being tested. Two kinds of state
 * move over time: voice amplitudes fade at one unit per 0.2 s, and the stereo width glides through
 * its own low-pass. Reset(true) makes the voices jump to their targets but leaves the width
 * gliding, so tests of settled wide gains settle the width first, then reset, then run one block
 * before reading.
 */
#include "OscillatorTestRig.h"

#include "basictools/Exception.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/oscillators/Unison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;

constexpr float kUnisonRate = 48000.0f;
// A block lasts 1 ms, so block counts below read as milliseconds: Run(250) is 0.25 s.
constexpr uint32_t kUnisonFrames = 48; // the engine block at 48 kHz
constexpr uint32_t kVoices = 8;
constexpr float kUnisonNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Normalised "Voices" for voice value v on the 1..8 range.
float VoicesNormalized(float v)
{
    // Maps 1 voice to 0 and 8 voices to 1. Fractional counts are valid too: 2.5 voices gives 1.5 /
    // 7, about 0.214.
    return (v - 1.0f) / static_cast<float>(kVoices - 1);
}

// Middle of step `index` of a stepped record with `count` values.
float StepNormalized(int index, int count)
{
    // The middle of a step keeps rounding from tipping the value into a neighbour: step 1 of 3
    // gives 0.5 and step 2 gives 0.833.
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
}

struct UnisonFixture : ::testing::Test
{
    Unison unison{kVoices};
    ChannelRig rig{5, 0, kUnisonFrames};

    void SetUp() override { unison.SetSampleRate(kUnisonRate); }

    // A failed ASSERT returns from this helper alone; the calling test carries on with its own
    // checks.
    void Run(int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
            ASSERT_TRUE(unison.Process(rig.Block()));
    }

    // Runs blocks until the stereo width has glided to "Stereo" = width.
    void SettleWidth(float width)
    {
        unison.SetParameter(Unison::kStereo, width);
        // The width is checked before each block, so nothing runs if it already stands at the
        // target. The cap of 10000 blocks, 10 s of audio, stops a width that never arrives, and
        // the assertion below then fails. A NaN width also ends the loop, because comparing with
        // NaN is false, and fails there too.
        for (int b = 0; b < 10000 && std::fabs(unison.GetWidths()[kUnisonFrames - 1] - width) > 1e-7f; ++b)
            Run();
        ASSERT_NEAR(unison.GetWidths()[kUnisonFrames - 1], width, 1e-7f);
    }
};

// Pitch ratio of voice k in a settled detune spread of A voices: evenly over
// +-0.06 d semitones.
double EvenSpreadRatio(uint32_t k, uint32_t active, double d)
{
    // A single voice has no spread, and the division below would be by zero.
    if (active == 1)
        return 1.0;
    // Voice 0 is the lowest. At d = 1, voice 1 of two lies at +0.06 semitones, ratio 2^0.005 =
    // 1.00347, while voice 1 of three lies at 0, ratio 1.
    const double semitones = -0.06 * d + 0.12 * d * static_cast<double>(k) / static_cast<double>(active - 1);
    return std::pow(2.0, semitones / 12.0);
}

// No mode is set, so the test also relies on a new Unison starting in detune mode. The cases
// include both ends of the voice range, and a detune of zero, where all eight ratios must be 1.
TEST_F(UnisonFixture, DetuneSpreadsVoicesEvenlyOverSixHundredthsOfTheDetune)
{
    struct Case
    {
        float voices;
        float detune;
    };
    const Case cases[] = {{1, 1.0f},  {2, 1.0f}, {3, 0.5f}, {4, 1.0f},
                          {5, 0.25f}, {7, 0.8f}, {8, 1.0f}, {8, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.voices);
        unison.SetParameter(Unison::kVoices, VoicesNormalized(c.voices));
        unison.SetParameter(Unison::kDetune, c.detune);
        unison.Reset(true); // the first block jumps to the settled spread
        Run();
        const uint32_t active = unison.GetActiveVoiceCount();
        ASSERT_EQ(active, static_cast<uint32_t>(c.voices));
        for (uint32_t k = 0; k < active; ++k)
            EXPECT_NEAR(unison.GetPitchRatios()[k], EvenSpreadRatio(k, active, c.detune), 1e-6)
                << "voice " << k;
    }
}

TEST_F(UnisonFixture, AFadingInVoiceStartsFromTheSpreadOfOneVoiceFewer)
{
    const float d = 1.0f;
    unison.SetParameter(Unison::kDetune, d);
    unison.SetParameter(Unison::kVoices, VoicesNormalized(2));
    // The first block takes two voices as the starting point, so the change to three below is the
    // one that fades.
    Run();
    unison.SetParameter(Unison::kVoices, VoicesNormalized(3));
    Run();
    ASSERT_EQ(unison.GetActiveVoiceCount(), 3u);
    // One block raises the third voice to just 48 / 9600 = 0.005 of full amplitude, so it still
    // counts as new.
    EXPECT_EQ(unison.GetNewVoiceCount(), 1u);
    // The newest voice is still silent when the ratios are set: the inner
    // voice sits where the top voice of a two-voice spread was.
    EXPECT_NEAR(unison.GetPitchRatios()[1], EvenSpreadRatio(1, 2, d), 1e-5);
    Run(250); // beyond the 0.2 s fade
    // The inner voice has moved from 1.00347 to 1, the centre of three. The tolerance of 1e-5 is
    // far smaller than that move, so the two states cannot be confused.
    EXPECT_NEAR(unison.GetPitchRatios()[1], EvenSpreadRatio(1, 3, d), 1e-5);
    EXPECT_EQ(unison.GetNewVoiceCount(), 0u);
}

TEST_F(UnisonFixture, ChordsStackTheirOffsetsAndRepeatThemAnOctaveUp)
{
    struct Case
    {
        int chord;
        float voices;
        std::vector<double> semitones;
    };
    // A chord's own offsets come first, in stored order and not sorted; further voices repeat them
    // 12 semitones higher per round. Chord 2 has offsets 0, 3, 7, so seven voices give 0, 3, 7,
    // then 12, 15, 19, then 24. Chord 9 has four offsets, so its fifth and sixth voices are 0 + 12
    // and 14 + 12.
    const Case cases[] = {
        {0, 3, {0, 12, 24}},   {1, 4, {0, 7, 12, 19}},        {2, 7, {0, 3, 7, 12, 15, 19, 24}},
        {4, 4, {0, 14, 3, 7}}, {9, 6, {0, 14, 9, 4, 12, 26}}, {11, 8, {0, 5, 7, 12, 17, 19, 24, 29}},
    };
    unison.SetParameter(Unison::kMode, StepNormalized(1, 3));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chord);
        unison.SetParameter(Unison::kChord, StepNormalized(c.chord, 12));
        unison.SetParameter(Unison::kVoices, VoicesNormalized(c.voices));
        unison.Reset(true);
        Run();
        ASSERT_EQ(unison.GetActiveVoiceCount(), c.semitones.size());
        for (size_t k = 0; k < c.semitones.size(); ++k)
            EXPECT_NEAR(unison.GetPitchRatios()[k], std::pow(2.0, c.semitones[k] / 12.0), 1e-5)
                << "voice " << k;
    }
}

TEST_F(UnisonFixture, SevenVoiceSpreadDetunesByTheCubeOfTheDetune)
{
    // Ratio change of each voice at full detune; voice 0 stays in tune. The upward slopes are 5, 3
    // and 1 times 0.021 and the downward ones 1, 3 and 5 times 0.0223125, so the spread is
    // slightly lopsided. At b = 0.5 the cube is 0.125, and voice 1 has ratio 1 + 0.105 x 0.125 =
    // 1.013125.
    const double slopes[] = {0.0, 0.105, 0.063, 0.021, -0.0223125, -0.0669375, -0.1115625};
    unison.SetParameter(Unison::kMode, StepNormalized(2, 3));
    for (const float b : {0.0f, 0.5f, 1.0f})
    {
        unison.SetParameter(Unison::kDetune, b);
        unison.Reset(true);
        Run();
        // "Voices" is never set here: the mode itself asks for seven.
        EXPECT_EQ(unison.GetActiveVoiceCount(), 7u);
        for (int k = 0; k < 7; ++k)
            EXPECT_NEAR(unison.GetPitchRatios()[k], 1.0 + slopes[k] * b * b * b, 1e-6)
                << "b " << b << " voice " << k;
    }
}

// In the seven-voice mode "Mix" m sets voice 0's amplitude to 1 - 0.5 m and
// the six others' to 0.6 - 0.5 (1 - m)^2; centred, each voice's gain is its
// amplitude over the square root of their sum.
TEST_F(UnisonFixture, SevenVoiceMixBalancesTheFirstVoiceAgainstTheOthers)
{
    unison.SetParameter(Unison::kMode, StepNormalized(2, 3));
    unison.SetParameter(Unison::kStereo, 0.0f);
    for (const float m : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(::testing::Message() << "mix " << m);
        unison.SetParameter(Unison::kMix, m);
        unison.Reset(true);
        Run();
        ASSERT_EQ(unison.GetActiveVoiceCount(), 7u);
        const double first = 1.0 - 0.5 * m;
        const double others = 0.6 - 0.5 * (1.0 - m) * (1.0 - m);
        // At m = 0 the amplitudes are 1 and six times 0.1, so the root is sqrt(1.6) and the gains
        // are 0.791 and 0.079. At m = 1 they are 0.5 and six times 0.6, giving 0.247 and 0.296, so
        // the first voice ends up below the others.
        const double norm = std::sqrt(first + 6.0 * others);
        for (uint32_t k = 0; k < 7; ++k)
        {
            const double expected = (k == 0 ? first : others) / norm;
            EXPECT_NEAR(unison.GetLeftGains()[k][0], expected, 1e-4) << "voice " << k;
            // Reading the left side at the first frame and the right at the last also shows that
            // the gains hold still across the block after a reset.
            EXPECT_NEAR(unison.GetRightGains()[k][kUnisonFrames - 1], expected, 1e-4) << "voice " << k;
        }
    }
}

// A width change ramps linearly over one block and passes through the
// smoother's one-pole low-pass, coefficient 1 - e^(-1 / (0.2 x 0.2 s x rate)).
TEST_F(UnisonFixture, WidthChangeRampsOverABlockThroughItsLowPass)
{
    unison.SetParameter(Unison::kVoices, VoicesNormalized(2.0f));
    unison.SetParameter(Unison::kStereo, 0.0f);
    unison.Reset(true);
    Run();
    unison.SetParameter(Unison::kStereo, 1.0f);
    // The time constant is 0.04 s, or 1920 samples, which makes the coefficient about 0.00052.
    const double coefficient = 1.0 - std::exp(-1.0 / (0.04 * kUnisonRate));
    // The model starts at zero, so the width must already stand at 0 when "Stereo" steps up.
    double smoothed = 0.0;
    uint32_t step = 0;
    for (int b = 0; b < 20; ++b)
    {
        Run();
        for (uint32_t i = 0; i < kUnisonFrames; ++i, ++step)
        {
            // The step count runs on across blocks: the ramp reaches 1 at the 48th sample and is
            // held there while the low-pass keeps catching up.
            const double ramp = std::min(static_cast<double>(step + 1) / kUnisonFrames, 1.0);
            smoothed += (ramp - smoothed) * coefficient;
            ASSERT_NEAR(unison.GetWidths()[i], smoothed, 1e-5) << "block " << b << " frame " << i;
        }
    }
    // After 960 samples, half a time constant, the width is near 0.39. This bound shows that the
    // comparison covered real movement and not a width stuck near zero.
    EXPECT_GT(smoothed, 0.3);
}

// A reset jumps the voices' amplitudes and places, not the stereo width: the
// width glides on from where it stood.
TEST_F(UnisonFixture, ResetLeavesTheWidthGliding)
{
    unison.SetParameter(Unison::kVoices, VoicesNormalized(2.0f));
    SettleWidth(0.0f);
    unison.SetParameter(Unison::kStereo, 1.0f);
    unison.Reset(true);
    Run();
    EXPECT_GT(unison.GetWidths()[0], 0.0f);
    // One block is short against the 1920-sample time constant, so the width reaches only a few
    // hundredths at most. A reset that jumped the width would give 1 here.
    EXPECT_LT(unison.GetWidths()[kUnisonFrames - 1], 0.1f);
    // The two voices sound at full amplitude from the first sample.
    ASSERT_EQ(unison.GetActiveVoiceCount(), 2u);
    EXPECT_NEAR(unison.GetLeftGains()[0][0], 1.0 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(unison.GetLeftGains()[1][0], 1.0 / std::sqrt(2.0), 1e-3);
}

TEST_F(UnisonFixture, SevenVoiceModeDrawsSeededRandomStartPhases)
{
    // An independent xorshift32 (13, 17, 5).
    auto expected = [](uint32_t x)
    {
        std::vector<double> phases;
        for (uint32_t k = 0; k < kVoices; ++k)
        {
            // The state after each draw is both the output and the input of the next draw. From
            // seed 1 the first draw is 270369, which divided by 2^32 gives a phase of about
            // 0.000063.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            phases.push_back(static_cast<double>(x) / 4294967296.0);
        }
        return phases;
    };
    for (const uint32_t seed : {1u, 123456789u, 0xDEADBEEFu})
    {
        Unison u(kVoices);
        u.SetSampleRate(kUnisonRate);
        // The seed goes in before the first block, so the phases read after Process come from the
        // first draws of the sequence.
        u.SetRandomSeed(seed);
        u.SetParameter(Unison::kMode, StepNormalized(2, 3));
        ChannelRig r{5, 0, kUnisonFrames};
        ASSERT_TRUE(u.Process(r.Block()));
        const std::vector<double> phases = expected(seed);
        // All eight phases are compared although the mode sounds seven voices, so the last one
        // must be drawn too.
        for (uint32_t k = 0; k < kVoices; ++k)
        {
            EXPECT_NEAR(u.GetStartPhases()[k], phases[k], 1e-7) << "seed " << seed << " voice " << k;
            EXPECT_GE(u.GetStartPhases()[k], 0.0f);
            // The upper bound needs its own check: a draw close to 2^32 divided in double is below
            // 1 but can round up to 1 when stored as a float.
            EXPECT_LT(u.GetStartPhases()[k], 1.0f);
        }
    }
}

TEST(UnisonSeedTest, ClockSeededPhasesRepeatUnderTheSameClockSeed)
{
    std::vector<float> runs[2];
    for (auto& phases : runs)
    {
        // The override is in force only while Unison is built and is put back to 0 before any
        // block runs, so the seed has to be taken in the constructor. It is set through the class
        // and not an object, so a value left behind could reach other tests.
        RandomGenerator::SetClockSeedOverride(4242u);
        Unison u(kVoices);
        RandomGenerator::SetClockSeedOverride(0u);
        u.SetSampleRate(kUnisonRate);
        u.SetParameter(Unison::kMode, StepNormalized(2, 3));
        ChannelRig r{5, 0, kUnisonFrames};
        ASSERT_TRUE(u.Process(r.Block()));
        phases.assign(u.GetStartPhases(), u.GetStartPhases() + kVoices);
    }
    // Compared exactly, with no tolerance: the same seed must give the same floats.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(UnisonFixture, DetuneAndChordModesUseTheFixedStartPhases)
{
    const float fixed[] = {0.0f, 0.25f, 0.375f, 0.472222f, 0.055555f, 0.483333f, 0.05f, 0.988888f};
    Run();
    for (uint32_t k = 0; k < kVoices; ++k)
        EXPECT_FLOAT_EQ(unison.GetStartPhases()[k], fixed[k]);
}

TEST_F(UnisonFixture, OffLeavesOneVoiceAtRatioOne)
{
    for (const int mode : {0, 1})
    {
        unison.SetParameter(Unison::kMode, StepNormalized(mode, 3));
        // Eight voices, full detune and a chord are set on purpose, so that "On" has something to
        // override. Were it ignored in detune mode, voice 0 would lie at -0.06 semitones, ratio
        // 0.9965, and not at 1.
        unison.SetParameter(Unison::kVoices, 1.0f);
        unison.SetParameter(Unison::kDetune, 1.0f);
        unison.SetParameter(Unison::kChord, StepNormalized(5, 12));
        unison.SetParameter(Unison::kOn, 0.0f);
        unison.Reset(true);
        Run();
        EXPECT_EQ(unison.GetActiveVoiceCount(), 1u) << "mode " << mode;
        EXPECT_FLOAT_EQ(unison.GetPitchRatios()[0], 1.0f) << "mode " << mode;
    }
}

TEST_F(UnisonFixture, GainsSpreadVoicesAcrossTheStereoField)
{
    struct Case
    {
        float voices;
        float width;
        std::vector<double> left;
        std::vector<double> right;
    };
    const double r2 = std::sqrt(2.0);
    const double r3 = std::sqrt(3.0);
    const Case cases[] = {
        // Centred voices of amplitude 1 each get 1/sqrt(A).
        {1, 0.0f, {1}, {1}},
        {4, 0.0f, {0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}},
        {8, 0.0f, std::vector<double>(8, 1 / std::sqrt(8.0)), std::vector<double>(8, 1 / std::sqrt(8.0))},
        // Full width: voice 0 of two sits right, voice 1 left.
        {2, 1.0f, {0, r2}, {r2, 0}},
        // 2.5 voices: voice 0 halfway between its two- and three-voice
        // places (0.75), voice 1 left, voice 2 at half amplitude in the centre.
        {2.5f, 1.0f, {0.5 / r3, 2 / r3, 0.5 / r3}, {1.5 / r2, 0, 0.5 / r2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.voices);
        unison.SetParameter(Unison::kVoices, VoicesNormalized(c.voices));
        // Settling comes before the reset because the reset does not move the width.
        SettleWidth(c.width);
        unison.Reset(true);
        Run();
        ASSERT_EQ(unison.GetActiveVoiceCount(), c.left.size());
        for (size_t k = 0; k < c.left.size(); ++k)
            for (uint32_t i = 0; i < kUnisonFrames; i += 13)
            {
                EXPECT_NEAR(unison.GetLeftGains()[k][i], c.left[k], 1e-4) << "voice " << k << " frame " << i;
                EXPECT_NEAR(unison.GetRightGains()[k][i], c.right[k], 1e-4)
                    << "voice " << k << " frame " << i;
            }
        // Stereo follows the voice count and not the width: four centred voices with equal sides
        // still report stereo.
        EXPECT_EQ(unison.IsStereo(), c.left.size() >= 2);
    }
}

TEST_F(UnisonFixture, FullWidthPlacesEveryCountsVoicesAtTheirSpreadPositions)
{
    // 0 left, 0.5 centre, 1 right; at full width a voice at p takes 2(1 - p)
    // and 2p before each side is scaled to constant power.
    const std::vector<std::vector<double>> positions = {
        {0.5, 0, 1},
        {0.666666, 0.3333333, 1, 0},
        {0.25, 0.25, 0.75, 0, 1},
        {0.6, 0.4, 0.8, 0.2, 1, 0},
        {0.5, 0.5, 0.6666667, 0.1666667, 0.8333333, 0, 1},
        {0.5714286, 0.4285714, 0.7142857, 0.2857143, 0.8571429, 0.1428571, 1, 0},
    };
    for (const std::vector<double>& places : positions)
    {
        const size_t count = places.size();
        SCOPED_TRACE(count);
        unison.SetParameter(Unison::kVoices, VoicesNormalized(static_cast<float>(count)));
        SettleWidth(1.0f);
        unison.Reset(true);
        Run();
        ASSERT_EQ(unison.GetActiveVoiceCount(), count);
        double sumLeft = 0.0;
        double sumRight = 0.0;
        for (const double p : places)
        {
            // The sides are summed separately because some spreads are not symmetric. For five
            // voices the places add up to 2.25, so the left sum is 5.5 and the right 4.5, and
            // voice 0 at 0.25 gets 1.5 / sqrt(5.5) = 0.640 left and 0.5 / sqrt(4.5) = 0.236 right.
            sumLeft += 2.0 * (1.0 - p);
            sumRight += 2.0 * p;
        }
        for (size_t k = 0; k < count; ++k)
        {
            EXPECT_NEAR(unison.GetLeftGains()[k][0], 2.0 * (1.0 - places[k]) / std::sqrt(sumLeft), 1e-4) << k;
            EXPECT_NEAR(unison.GetRightGains()[k][0], 2.0 * places[k] / std::sqrt(sumRight), 1e-4) << k;
        }
    }
}

TEST_F(UnisonFixture, NewVoicesFadeInAtOneUnitPerFifthOfASecond)
{
    unison.SetParameter(Unison::kVoices, VoicesNormalized(3));
    Run();
    unison.SetParameter(Unison::kVoices, VoicesNormalized(4));
    Run();
    ASSERT_EQ(unison.GetActiveVoiceCount(), 4u);
    // Amplitude gained per sample, 1 / 9600. The new voice is at one step on the first frame, not
    // at zero, and at 48 / 9600 = 0.005 on the last.
    const double step = 1.0 / (0.2 * kUnisonRate);
    for (uint32_t i = 0; i < kUnisonFrames; ++i)
    {
        // Same centred position, so the gain ratio is the amplitude ratio.
        const double ratio = unison.GetLeftGains()[3][i] / unison.GetLeftGains()[0][i];
        EXPECT_NEAR(ratio, (i + 1) * step, 1e-6) << "frame " << i;
    }
}

TEST_F(UnisonFixture, FadedOutVoicesStayCountedUntilSilent)
{
    unison.SetParameter(Unison::kVoices, VoicesNormalized(3));
    Run();
    ASSERT_EQ(unison.GetActiveVoiceCount(), 3u);
    unison.SetParameter(Unison::kVoices, VoicesNormalized(1));
    Run(100); // 0.1 s: half way out
    EXPECT_EQ(unison.GetActiveVoiceCount(), 3u);
    // 201 blocks are 9648 samples, just past the 9600 a full fade takes. Only then may the count
    // drop, as dropping it earlier would cut off voices that still sound.
    Run(101);
    EXPECT_EQ(unison.GetActiveVoiceCount(), 1u);
    EXPECT_NEAR(unison.GetLeftGains()[0][0], 1.0, 1e-5);
}

TEST_F(UnisonFixture, StaysFiniteAndInRangeForAnyParameterValue)
{
    const float values[] = {0.0f, 1.0f, -5.0f, 100.0f, 1e30f, -1e30f, kInf, -kInf, kUnisonNaN};
    for (const int mode : {0, 1, 2})
        for (const uint32_t parameter :
             {Unison::kMode, Unison::kVoices, Unison::kDetune, Unison::kStereo, Unison::kChord, Unison::kMix})
            for (const float value : values)
            {
                // A new object for each combination keeps a bad value from carrying over into the
                // next one.
                Unison u(kVoices);
                u.SetSampleRate(kUnisonRate);
                u.SetParameter(Unison::kMode, StepNormalized(mode, 3));
                u.SetParameter(Unison::kVoices, 1.0f);
                u.SetParameter(Unison::kDetune, 1.0f);
                u.SetParameter(Unison::kStereo, 1.0f);
                // Plain values set directly bypass the records' ranges; a
                // longer block than the rows hold must not write past them.
                u.SetParameterPlain(parameter, value);
                ChannelRig r{5, 0, 2 * kUnisonFrames};
                r.Modulate(0, value);
                r.Modulate(2, value);
                // Several blocks are run because a bad value could enter the smoothed state in one
                // block and show up in a later one.
                for (int b = 0; b < 3; ++b)
                    ASSERT_TRUE(u.Process(r.Block()));
                const uint32_t active = u.GetActiveVoiceCount();
                ASSERT_GE(active, 1u);
                ASSERT_LE(active, kVoices);
                // Ratios and phases must hold for all eight rows, sounding or not; the gains below
                // are checked for the active rows only.
                for (uint32_t k = 0; k < kVoices; ++k)
                {
                    ASSERT_TRUE(std::isfinite(u.GetPitchRatios()[k])) << parameter << " " << value;
                    ASSERT_GE(u.GetStartPhases()[k], 0.0f);
                    ASSERT_LT(u.GetStartPhases()[k], 1.0f);
                }
                for (uint32_t k = 0; k < active; ++k)
                    for (uint32_t i = 0; i < kUnisonFrames; ++i)
                    {
                        ASSERT_TRUE(std::isfinite(u.GetLeftGains()[k][i])) << parameter << " " << value;
                        ASSERT_TRUE(std::isfinite(u.GetRightGains()[k][i])) << parameter << " " << value;
                    }
            }
}

TEST(UnisonConstructionTest, RefusesVoiceCountsTheTablesDoNotCover)
{
    // Both sides of each limit are tried: 0 and 9 throw, 1 and 8 are accepted.
    EXPECT_THROW(Unison(0), CException);
    EXPECT_THROW(Unison(9), CException);
    EXPECT_NO_THROW(Unison(1));
    EXPECT_NO_THROW(Unison(8));
}

TEST(UnisonConstructionTest, FewerVoicesThanSevenKeepTheSevenVoiceModeInBounds)
{
    Unison u(4);
    u.SetSampleRate(kUnisonRate);
    u.SetParameter(Unison::kMode, StepNormalized(2, 3));
    u.SetParameter(Unison::kDetune, 1.0f);
    ChannelRig r{5, 0, kUnisonFrames};
    ASSERT_TRUE(u.Process(r.Block()));
    // The mode asks for seven voices, but the count is capped at the four this object was built
    // with.
    EXPECT_EQ(u.GetActiveVoiceCount(), 4u);
    // The voices that remain keep their usual slopes: voice 3 has 0.021, so full detune gives
    // 1.021.
    EXPECT_NEAR(u.GetPitchRatios()[3], 1.021, 1e-6);
}

} // namespace
} // namespace Velkaro::dsp
