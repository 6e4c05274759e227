#include "dsplib/oscillators/GrainEffects.h"

#include "FilterReadback.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// Two cutoffs whose coefficients and first outputs can be worked out by
// hand, both with damping 1. A quarter of the sample rate gives g = tan(pi /
// 4) = 1 and every coefficient 1/3; g = 2 gives a1 = 1/7, a2 = 2/7, a3 = 4/7.
// The impulse responses follow the recursion d = x - s2, band = a1 s1 + a2
// d, low = s2 + a2 s1 + a3 d, s1 = 2 band - s1, s2 = 2 low - s2; high is x -
// band - low.
TEST(GrainEffectsTest, StateVariableFilterGivesTheHandWorkedImpulseResponse)
{
    constexpr float kRate = 48000.0f;
    struct Case
    {
        const char* mix;
        float g;
        std::array<float, 3> coefficients;
        std::array<float, 3> expected;
    };
    const Case cases[] = {
        {"band", 1.0f, {1.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 0.0f, -4.0f / 9}},
        {"low", 1.0f, {1.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 9}},
        {"high", 1.0f, {1.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, -2.0f / 3, 2.0f / 9}},
        {"band", 2.0f, {1.0f / 7, 2.0f / 7, 4.0f / 7}, {2.0f / 7, -12.0f / 49, -68.0f / 343}},
        {"low", 2.0f, {1.0f / 7, 2.0f / 7, 4.0f / 7}, {4.0f / 7, 32.0f / 49, -80.0f / 343}},
        {"high", 2.0f, {1.0f / 7, 2.0f / 7, 4.0f / 7}, {1.0f / 7, -20.0f / 49, 148.0f / 343}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mix << ", g " << c.g);
        StateVariableFilter filter;
        const auto cutoff =
            static_cast<float>(std::atan(static_cast<double>(c.g)) / std::numbers::pi * kRate);
        filter.SetCoefficients(cutoff, 1.0f, kRate);
        EXPECT_NEAR(filter.mA1, c.coefficients[0], 2e-6f);
        EXPECT_NEAR(filter.mA2, c.coefficients[1], 2e-6f);
        EXPECT_NEAR(filter.mA3, c.coefficients[2], 2e-6f);
        if (c.mix[0] == 'b')
            filter.SetBandPassMix();
        else if (c.mix[0] == 'l')
            filter.SetLowPassMix();
        else
            filter.SetHighPassMix(1.0f);
        const float input[] = {1.0f, 0.0f, 0.0f};
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(filter.Run(input[i], 1), c.expected[i], 1e-5f) << "sample " << i;
        // The other channel kept its own (untouched) state.
        EXPECT_EQ(filter.Run(0.0f, 0), 0.0f);
    }
}

using testing::CutoffOf;
using testing::DampingOf;

TEST(GrainEffectsTest, ResonatorTunesItsBandsToStretchedHarmonics)
{
    constexpr float kRate = 96000.0f; // 0.49 x rate lies above the 22 kHz band limit
    struct Case
    {
        float frequency;
        float multiplier;
        float exponent;
        float q;
        std::array<double, Resonator::kBands> centres;
    };
    const Case cases[] = {
        // Harmonic ratios 1, 2, 3, 4, 6, 8.
        {100.0f, 1.0f, 1.0f, 10.0f, {100, 200, 300, 400, 600, 800}},
        // The multiplier moves the whole set; an exponent of 0 stacks every band on it.
        {100.0f, 2.0f, 1.0f, 4.0f, {200, 400, 600, 800, 1200, 1600}},
        {250.0f, 1.0f, 0.0f, 2.0f, {250, 250, 250, 250, 250, 250}},
        // Ratios cubed, held at 22 kHz.
        {100.0f, 1.0f, 3.0f, 1.0f, {100, 800, 2700, 6400, 21600, 22000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.frequency << " Hz x " << c.multiplier << ", exponent " << c.exponent);
        Resonator r;
        r.TuneResonator(c.q, c.frequency, kRate, c.multiplier, c.exponent);
        for (uint32_t j = 0; j < Resonator::kBands; ++j)
        {
            EXPECT_NEAR(CutoffOf(r.mBands[j], kRate), c.centres[j], c.centres[j] * 1e-4) << "band " << j;
            EXPECT_NEAR(DampingOf(r.mBands[j]), 1.0 / c.q, 1e-3) << "band " << j;
            // Band-pass output mix.
            EXPECT_EQ(r.mBands[j].mM0, 0.0f);
            EXPECT_EQ(r.mBands[j].mM1, 1.0f);
            EXPECT_EQ(r.mBands[j].mM2, 0.0f);
        }
    }
}

// The six bands are summed with the gains 1, 1/2, 1/3, 1/4, 1/6, 1/8: with
// every band on the same frequency the sum is 2.375 times one band.
TEST(GrainEffectsTest, ResonatorSumsItsBandsWithFallingGains)
{
    Resonator r;
    r.TuneResonator(5.0f, 1000.0f, 48000.0f, 1.0f, 0.0f);
    StateVariableFilter single = r.mBands[0];
    constexpr float kGainSum = 1.0f + 1.0f / 2 + 1.0f / 3 + 1.0f / 4 + 1.0f / 6 + 1.0f / 8;
    for (uint32_t i = 0; i < 32; ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        const float expected = kGainSum * single.Run(x, 0);
        EXPECT_NEAR(r.RunBands(x, 0), expected, 1e-6f) << "sample " << i;
    }
}

// One crushed value of x through a fresh crusher whose DC blocker passes the
// input unchanged (a = 1, b = -1) and whose period is 1: the hold takes the
// input from the second sample on.
float CrushOnce(const BitCrusherSettings& settings, float x)
{
    BitCrusherState state;
    state.SetPeriod(1.0f);
    float value = x;
    state.Process(settings, value, nullptr);
    EXPECT_EQ(value, 0.0f) << "the first sample holds the cleared value";
    value = x;
    state.Process(settings, value, nullptr);
    return value;
}

BitCrusherSettings SettingsForDepth(float depth)
{
    BitCrusherSettings s;
    s.mScale = 0.5f * std::exp2(depth);
    s.mStep = std::exp2(-depth);
    s.mDoubleStep = 2.0f * s.mStep;
    s.mGate = 1.0f / 256;
    s.mDcA = 1.0f;
    s.mDcB = -1.0f;
    return s;
}

// The quantiser puts |x| on the odd multiples of 2^-d below 1: 2 x 2^-d x
// trunc(0.5 x 2^d x |x|) + 2^-d, with the sign of x, and gates what lies
// below the threshold.
TEST(GrainEffectsTest, QuantiserPutsValuesOnOddMultiplesOfTheStep)
{
    struct Case
    {
        float depth;
        float x;
        float expected;
    };
    const float r = std::sqrt(0.5f) / 2; // 2^-1.5
    const Case cases[] = {
        {3.0f, 0.3f, 0.375f},   // trunc(1.2) = 1: 0.25 + 0.125
        {3.0f, -0.6f, -0.625f}, // trunc(2.4) = 2
        {3.0f, 0.999f, 0.875f}, // trunc(3.996) = 3
        {3.0f, 0.004f, 0.125f}, // just above the gate: the lowest level
        {3.0f, 0.003f, 0.0f},   // below the gate
        {3.0f, -0.003f, 0.0f},
        {1.5f, 0.3f, r},
        {1.5f, -0.5f, -r},
        {1.5f, 0.8f, 1.0f}, // 3 x 2^-1.5 = 1.06 is held at 1
        {1.5f, -0.75f, -1.0f},
        {3.0f, 1.0f / 256, 0.125f}, // on the gate: kept
        {3.0f, -1.0f / 256, -0.125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CrushOnce(SettingsForDepth(c.depth), c.x), c.expected, 1e-6f)
            << "depth " << c.depth << ", x " << c.x;
}

// With the quantiser fine enough to read the held value: y = a x + s,
// s = -(b y + a x) for the DC blocker, and a period of 2 holds a new value
// every second sample and ramps to it over the period.
TEST(GrainEffectsTest, CrusherBlocksDcAndRampsOverItsPeriod)
{
    constexpr float kFine = 3.0e-5f; // 2^-15, the step at depth 16
    {
        BitCrusherSettings s = SettingsForDepth(16.0f);
        s.mDcA = 0.5f;
        s.mDcB = -0.5f;
        BitCrusherState state;
        state.SetPeriod(1.0f);
        // y: 0.5, 0.25, 0.125 for a constant 1; the first sample still holds 0.
        const float expected[] = {0.0f, 0.25f, 0.125f};
        for (uint32_t i = 0; i < 3; ++i)
        {
            float v = 1.0f;
            state.Process(s, v, nullptr);
            EXPECT_NEAR(v, expected[i], kFine) << "sample " << i;
        }
    }
    {
        const BitCrusherSettings s = SettingsForDepth(16.0f);
        BitCrusherState state;
        state.SetPeriod(2.0f);
        EXPECT_EQ(state.mInversePeriod, 0.5f);
        const float input[] = {0.2f, 0.4f, 0.8f, 0.6f, -0.4f, 0.0f};
        // Holds at samples 2 and 4: ramps 0 -> 0.8 and 0.8 -> -0.4 over two samples.
        const float left[] = {0.0f, 0.0f, 0.4f, 0.8f, 0.2f, -0.4f};
        for (uint32_t i = 0; i < 6; ++i)
        {
            float l = input[i];
            float r = -input[i];
            state.Process(s, l, &r);
            EXPECT_NEAR(l, left[i], kFine) << "sample " << i;
            // The right channel follows the hold decided on the left.
            EXPECT_NEAR(r, -left[i], kFine) << "sample " << i;
        }
    }
}

TEST(GrainEffectsTest, RingModulationGainBlendsTowardsTheOscillator)
{
    struct Case
    {
        float amount;
        float oscillator;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.7f, 1.0f},                  // off: unchanged
        {1.0f, 1.0f, 1.41253754f},           // full: 1.41253754 x o
        {1.0f, 0.5f, 0.70626877f},           //
        {1.0f, -1.0f, -1.41253754f},         //
        {0.5f, -1.0f, 0.0f},                 // (1.206) x (0.5 - 0.5)
        {0.5f, 0.2f, 1.20626877f * 0.6f},    //
        {0.25f, 0.0f, 1.103134385f * 0.75f}, //
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RingModulationGain(c.amount, c.oscillator), c.expected, 1e-6f)
            << "amount " << c.amount << ", oscillator " << c.oscillator;
}

} // namespace
} // namespace Velkaro::dsp
