/*
 * Checks LowPassGate along its chain: the gate control and offset drive a light level, the light
 * sets a resistance, and the resistance sets the level and cut-off of one of three circuit
 * configurations. The light is read back through kLedOut, the resistance through GetResistance,
 * and the audible effect as the amplitude of test tones. A test sets parameters, then the sample
 * rate, builds a rig at the same rate, holds the control with Modulate and calls Run. The gate
 * keeps its light between runs, so tone levels are taken from the second half of a run, after
 * settling.
 */
#include "dsplib/effects/LowPassGate.h"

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

// Everything not passed in keeps its construction value, notably stereo on and kVactrolTime at 1.
// The sample rate is still to be set by the caller.
LowPassGate MakeGate(float mode, float amount, float offset)
{
    LowPassGate gate;
    gate.SetParameterPlain(LowPassGate::kMode, mode);
    gate.SetParameterPlain(LowPassGate::kLevelAmount, amount);
    gate.SetParameterPlain(LowPassGate::kLevelOffset, offset);
    return gate;
}

// Runs a tone with the gate control held at `control` and returns the
// settled amplitude of the tone in the left output.
double SettledToneAmplitude(float mode, float control, double frequency, float rate)
{
    // With an offset of 0 the light depends on the control alone, so a control of 0 means dark.
    // RunMode differs in this point.
    LowPassGate gate = MakeGate(mode, 1.0f, 0.0f);
    gate.SetSampleRate(rate);
    EffectRig rig(LowPassGate::kNumInputs, rate);
    rig.Modulate(LowPassGate::kGateInput, control);
    // Half a second in all. The first quarter second lets the light settle and is not measured.
    const size_t count = static_cast<size_t>(rate * 0.5);
    const Stereo out = rig.Run(gate, Sine(frequency, rate, 1.0, count), Sine(frequency, rate, 1.0, count));
    return ToneAmplitude(out.left, count / 2, frequency, rate);
}

// Reference Wright omega: the w with w + ln w = x, by Newton in double.
double ReferenceOmega(double x)
{
    // Picks a starting point near the root: for large x, w is close to x - ln x, and for very
    // negative x it is close to e^x. Both are positive, as the logarithm below requires.
    double w = x > 1.0 ? x - std::log(x) : std::exp(x);
    // Each round divides w + ln w - x by its slope 1 + 1/w. For x = 1 the start is 2.718, the
    // first round gives 2.718 / 3.718 = 0.731, and the next ones close in on the root 1. A hundred
    // rounds are far more than needed.
    for (int i = 0; i < 100; ++i)
        w -= (w + std::log(w) - x) / (1.0 + 1.0 / w);
    return w;
}

// The records as built: the values the module sets at construction, and
// the plain values at both ends and the middle of the knob ("LevelAmount"
// exponential of shape 2; stepped: min + min(floor(v x k), max - min)).
TEST(LowPassGateParameters, RecordsStartAndRangeAsTheTableSays)
{
    // The shape-2 curve is (e^(2v) - 1) / (e^2 - 1). At v = 0.5 this is 1.718 / 6.389, about
    // 0.269, well below the linear middle.
    const float amountMiddle = static_cast<float>(std::expm1(1.0) / std::expm1(2.0));
    // With k as the number of steps, kMode at half is floor(0.5 x 3) = 1, and at the top floor(3)
    // is held to 2. The two-step kStereo already reads 1 at half. The vactrol times are linear:
    // half of 0.000001 + 0.05 is 0.0250005.
    const struct
    {
        uint32_t index;
        float atZero, atHalf, atOne;
    } ranges[] = {
        {LowPassGate::kMode, 0.0f, 1.0f, 2.0f},
        {LowPassGate::kLedOut, 0.0f, 0.5f, 1.0f},
        {LowPassGate::kLevelAmount, 0.0f, amountMiddle, 1.0f},
        {LowPassGate::kLevelOffset, 0.0f, 0.5f, 1.0f},
        {LowPassGate::kVactrolAttack, 0.000001f, 0.0250005f, 0.05f},
        {LowPassGate::kVactrolRelease, 100000.0f, 500050000.0f, 1000000000.0f},
        {LowPassGate::kVactrolTime, 0.0f, 1.0f, 2.0f},
        {LowPassGate::kStereo, 0.0f, 1.0f, 1.0f},
    };
    LowPassGate gate;
    EXPECT_FLOAT_EQ(gate.GetParamValue(LowPassGate::kMode), 0.0f);
    EXPECT_FLOAT_EQ(gate.GetParamValue(LowPassGate::kLedOut), 0.0f);
    EXPECT_FLOAT_EQ(gate.GetParamValue(LowPassGate::kVactrolTime), 1.0f);
    EXPECT_FLOAT_EQ(gate.GetParameter(LowPassGate::kStereo), 1.0f);
    for (const auto& r : ranges)
    {
        // The values span from 1e-6 to 1e9, so the tolerance is relative. The small absolute part
        // keeps it above zero where the expected value is 0.
        const auto tolerance = [](float expected) { return 1e-6f * std::fabs(expected) + 1e-12f; };
        // No block runs in this loop. The gate writes kLedOut and the vactrol times itself while
        // processing, which would replace the values set here.
        gate.SetParameter(r.index, 0.0f);
        EXPECT_NEAR(gate.GetParamValue(r.index), r.atZero, tolerance(r.atZero)) << r.index;
        gate.SetParameter(r.index, 0.5f);
        EXPECT_NEAR(gate.GetParamValue(r.index), r.atHalf, tolerance(r.atHalf)) << r.index;
        gate.SetParameter(r.index, 1.0f);
        EXPECT_NEAR(gate.GetParamValue(r.index), r.atOne, tolerance(r.atOne)) << r.index;
    }
}

TEST(LowPassGateNumerics, FastFunctionsAndOmegaFollowTheirReferences)
{
    for (const float x : {1e-4f, 0.01f, 0.37f, 1.0f, 1.5f, 7.0f, 1000.0f, 3e5f})
    {
        EXPECT_NEAR(LowPassGate::FastLog2(x), std::log2(x), 0.01) << x;
    }
    // The results run from about 1e-6 to 1e6, so the quotient is compared with 1 to give the same
    // relative accuracy throughout.
    for (const float x : {-20.0f, -3.3f, -0.5f, 0.0f, 0.7f, 5.2f, 20.0f})
        EXPECT_NEAR(LowPassGate::FastExp2(x) / std::exp2(x), 1.0, 1e-3) << x;
    // The true value 2^-127 is subnormal in single precision, and the function has to return an
    // exact 0 instead.
    EXPECT_EQ(LowPassGate::FastExp2(-127.0f), 0.0f);
    // The tolerance is absolute up to a reference of 1 and relative above it. At x = 400 the
    // reference is about 394, which allows an error of about 0.8.
    for (const float x : {-25.0f, -10.0f, -6.0f, -4.0f, -2.0f, -0.1f, 0.5f, 3.0f, 10.0f, 50.0f, 400.0f})
    {
        const double reference = ReferenceOmega(x);
        EXPECT_NEAR(LowPassGate::WrightOmega(x), reference, 2e-3 * std::max(1.0, reference)) << x;
    }
    // The coarse variant is allowed an error fifteen times as large, 0.03 against 0.002.
    for (const float x : {-6.0f, -2.0f, 0.0f, 3.0f, 15.0f, 30.0f})
    {
        const double reference = ReferenceOmega(x);
        EXPECT_NEAR(LowPassGate::WrightOmegaCoarse(x), reference, 0.03 * std::max(1.0, reference)) << x;
    }
    // The true value here is about e^-31, or 3e-14, and is cut to exactly 0. A NaN given to the
    // coarse variant also has to come out as 0, not as NaN.
    EXPECT_EQ(LowPassGate::WrightOmega(-31.0f), 0.0f);
    EXPECT_EQ(LowPassGate::WrightOmegaCoarse(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// One setting of the drive and the light it should settle at, on a scale from 0 to 1. The
// tolerance is absolute, so the dark cases can demand almost exactly 0.
struct LightCase
{
    const char* what;
    float amount;
    float offset;
    float control;
    float expectedLight;
    float tolerance;
};

class LowPassGateLight : public ::testing::TestWithParam<LightCase>
{
};

TEST_P(LowPassGateLight, SettlesAtTheLightLevelOfItsDrive)
{
    const LightCase c = GetParam();
    LowPassGate gate = MakeGate(0.0f, c.amount, c.offset);
    gate.SetSampleRate(48000.0f);
    EffectRig rig(LowPassGate::kNumInputs, 48000.0f);
    rig.Modulate(LowPassGate::kGateInput, c.control);
    // One second of silence is enough, since the light follows the control and needs no audio
    // signal.
    rig.Run(gate, std::vector<float>(48000, 0.0f));
    // The gate writes its current light into this parameter, which makes it an output that callers
    // read after a run.
    const float light = gate.GetParamValue(LowPassGate::kLedOut);
    EXPECT_NEAR(light, c.expectedLight, c.tolerance) << c.what;
    EXPECT_GE(light, 0.0f);
    EXPECT_LE(light, 1.0f);
    // These bounds hold for dark and bright cases alike: the resistance stays clear of zero, and
    // darkness gives a large but finite value.
    EXPECT_GT(gate.GetResistance(), 80.0f);
    EXPECT_LT(gate.GetResistance(), 4e8f);
}

// A control of -1 ends at the same 0 as the gate at rest, so the light does not go negative. Full
// offset alone gives less light, 0.54, than a fully open control, 0.69.
INSTANTIATE_TEST_SUITE_P(LowPassGate, LowPassGateLight,
                         ::testing::Values(LightCase{"dark at rest", 0.0f, 0.0f, 0.0f, 0.0f, 1e-6f},
                                           LightCase{"offset alone", 0.0f, 1.0f, 0.0f, 0.54f, 0.05f},
                                           LightCase{"gate open", 1.0f, 0.0f, 1.0f, 0.69f, 0.05f},
                                           LightCase{"gate shut", 1.0f, 0.0f, -1.0f, 0.0f, 1e-6f}));

TEST(LowPassGateEnvelope, LevelAndCutoffRiseWithTheGateControl)
{
    // This rate is high enough for the gate to run without oversampling.
    constexpr float kLowPassGateRate = 96000.0f;
    // Both start below any possible measurement, so the first control value passes and only sets
    // the reference for the next.
    double previousLow = -1.0;
    double previousBrightness = -1.0;
    for (const float control : {0.0f, 0.2f, 0.4f, 0.7f, 1.0f})
    {
        const double low = SettledToneAmplitude(1.0f, control, 200.0, kLowPassGateRate);
        const double high = SettledToneAmplitude(1.0f, control, 8000.0, kLowPassGateRate);
        EXPECT_GE(low, previousLow) << control;
        // The cut-off moves up with the gate: the high tone gains on the low.
        const double brightness = high / std::max(low, 1e-9);
        // The brightness may level off between two control values, and the factor 0.999 absorbs
        // measurement error when it does. The lower limit in the quotient avoids a division by
        // zero when the gate passes nothing.
        EXPECT_GE(brightness, previousBrightness * 0.999) << control;
        previousLow = low;
        previousBrightness = brightness;
    }
    // After the loop this is the level at a control of 1. A gate held at -1 must pass less than a
    // twentieth of it, which is 26 dB down.
    EXPECT_GT(previousLow, 0.3);
    EXPECT_LT(SettledToneAmplitude(1.0f, -1.0f, 200.0, kLowPassGateRate), 0.05 * previousLow);
}

TEST(LowPassGateEnvelope, LightFallsWithItsReleaseTimeConstant)
{
    constexpr float kLowPassGateRate = 48000.0f;
    LowPassGate gate = MakeGate(0.0f, 1.0f, 0.0f);
    gate.SetSampleRate(kLowPassGateRate);
    EffectRig rig(LowPassGate::kNumInputs, kLowPassGateRate);
    rig.Modulate(LowPassGate::kGateInput, 1.0f);
    // Half a second with the control at 1 brings the light up, so there is something to decay
    // from.
    rig.Run(gate, std::vector<float>(24000, 0.0f));
    rig.Modulate(LowPassGate::kGateInput, -1.0f);
    // Four blocks pass after the control drops and before the first reading, so the ratio below
    // compares two points within the decay.
    rig.Run(gate, std::vector<float>(rig.Frames() * 4, 0.0f));
    const float before = gate.GetParamValue(LowPassGate::kLedOut);
    const uint32_t blocks = 10;
    rig.Run(gate, std::vector<float>(rig.Frames() * blocks, 0.0f));
    const float after = gate.GetParamValue(LowPassGate::kLedOut);
    ASSERT_GT(before, 0.0f);
    // Only the ratio is checked, so the starting light does not matter. The rate 14 pi per second
    // is a time constant of about 22.7 ms. With blocks of 64 frames, for example, ten blocks are
    // 13.3 ms and the ratio is e^-0.586, about 0.56.
    EXPECT_NEAR(after / before, std::exp(-14.0 * M_PI * rig.Frames() * blocks / kLowPassGateRate), 1e-3);
}

TEST(LowPassGateChannels, MonoWritesTheRightOutputAsACopyOfTheLeft)
{
    LowPassGate gate = MakeGate(2.0f, 1.0f, 0.5f);
    gate.SetParameter(LowPassGate::kStereo, 0.0f);
    gate.SetSampleRate(44100.0f);
    EffectRig rig(LowPassGate::kNumInputs, 44100.0f);
    rig.Modulate(LowPassGate::kGateInput, 0.5f);
    // The two inputs are different noises, so equal outputs can't come from equal inputs. They
    // show that one channel was processed and copied.
    const Stereo out = rig.Run(gate, Noise(4410, 0.5f, 1), Noise(4410, 0.5f, 2));
    EXPECT_EQ(gate.GetChannelCount(), 1u);
    EXPECT_EQ(out.right, out.left);
}

TEST(LowPassGateRates, OversamplesBelowEightyEightKilohertz)
{
    struct Case
    {
        float rate;
        uint32_t factor;
    };
    // The factor is either 1 or 2. At 22050 Hz it is still 2, although that reaches only 44.1 kHz
    // inside, and 88200 Hz itself already counts as high enough.
    for (const Case c : {Case{22050.0f, 2}, Case{44100.0f, 2}, Case{88200.0f, 1}, Case{192000.0f, 1}})
    {
        LowPassGate gate = MakeGate(0.0f, 1.0f, 0.3f);
        gate.SetSampleRate(c.rate);
        EffectRig rig(LowPassGate::kNumInputs, c.rate);
        rig.Modulate(LowPassGate::kGateInput, 1.0f);
        const Stereo out = rig.Run(gate, Sine(300.0, c.rate, 0.8, static_cast<size_t>(c.rate / 4)),
                                   Sine(300.0, c.rate, 0.8, static_cast<size_t>(c.rate / 4)));
        EXPECT_EQ(gate.GetOversampling(), c.factor) << c.rate;
        EXPECT_TRUE(AllFinite(out.left)) << c.rate;
        // The input peaks at 0.8, so this wide limit catches a circuit that becomes unstable, not
        // a small change of level.
        EXPECT_LT(PeakOf(out.left), 10.0f) << c.rate;
    }
}

// The settled level of a tone through each circuit configuration, with the
// gate open (about 3.2 kOhm) and half shut (about 40.7 kOhm); "LevelOffset"
// 0.5 with the gate control at 1 and at 0 reaches those two resistances.
struct ModeLevel
{
    float control;
    double frequency;
    double level[3]; // modes 0, 1, 2
};

// The results of one run: the tone's amplitude over its second half, and the resistance in force
// when the run ends.
struct ModeRun
{
    double amplitude;
    float resistance;
};

// The offset of 0.5 keeps some light on at a control of 0, so that setting is half shut and not
// dark. Each call builds a new gate and runs it for one second, so no light carries over from one
// measurement to the next.
ModeRun RunMode(float mode, float control, double frequency)
{
    constexpr float kRate = 96000.0f;
    LowPassGate gate = MakeGate(mode, 1.0f, 0.5f);
    gate.SetSampleRate(kRate);
    EffectRig rig(LowPassGate::kNumInputs, kRate);
    rig.Modulate(LowPassGate::kGateInput, control);
    const size_t count = static_cast<size_t>(kRate);
    const Stereo out = rig.Run(gate, Sine(frequency, kRate, 1.0, count), Sine(frequency, kRate, 1.0, count));
    return {ToneAmplitude(out.left, count / 2, frequency, kRate), gate.GetResistance()};
}

TEST(LowPassGateModes, EachConfigurationKeepsItsLevelAndCutoff)
{
    // The 8 kHz level in mode 2 shows the largest change, from 0.83 open to 0.029 half shut.
    const ModeLevel levels[] = {
        {1.0f, 200.0, {1.1, 0.83, 0.83}},
        {1.0f, 8000.0, {1.05, 0.83, 0.83}},
        {0.0f, 200.0, {0.24, 0.79, 0.78}},
        {0.0f, 8000.0, {0.20, 0.21, 0.029}},
    };
    for (const ModeLevel& c : levels)
        for (uint32_t mode = 0; mode < 3; ++mode)
        {
            const ModeRun run = RunMode(static_cast<float>(mode), c.control, c.frequency);
            // The expected resistance does not depend on the mode, since the configurations differ
            // in the circuit around it. The 3 % tolerance allows 3200 plus or minus 96 ohms.
            const float ohms = c.control > 0.5f ? 3200.0f : 40700.0f;
            EXPECT_NEAR(run.resistance, ohms, 0.03f * ohms) << "mode " << mode;
            // The tolerance is relative, so the level of 0.029 is held to about 0.0017 and can't
            // pass merely by being small.
            EXPECT_NEAR(run.amplitude, c.level[mode], 0.06 * c.level[mode])
                << "mode " << mode << ", " << c.frequency << " Hz, control " << c.control;
        }
}

// Half shut, the configurations part: mode 0 lowers the level of both tones
// alike, mode 1 keeps the low tone and about a quarter of the high one, mode
// 2 keeps the low tone and about a thirtieth of the high one.
TEST(LowPassGateModes, HalfShutTheCutoffFallsMostSteeplyInMode2)
{
    struct Case
    {
        uint32_t mode;
        double lowKept;  // half-shut level / open level, 200 Hz
        double highKept; // the same at 8 kHz
        double tolerance;
    };
    // These ratios agree with the levels of the test above: in mode 1, for example, 0.79 / 0.83 is
    // about 0.95 and 0.21 / 0.83 about 0.25. The tolerance is absolute and applies to both tones.
    const Case cases[] = {{0, 0.22, 0.195, 0.02}, {1, 0.96, 0.25, 0.03}, {2, 0.95, 1.0 / 30.0, 0.01}};
    for (const Case& c : cases)
    {
        const auto mode = static_cast<float>(c.mode);
        // Dividing by the open level cancels what each configuration does when fully open, so only
        // the effect of closing the gate remains.
        const double low = RunMode(mode, 0.0f, 200.0).amplitude / RunMode(mode, 1.0f, 200.0).amplitude;
        const double high = RunMode(mode, 0.0f, 8000.0).amplitude / RunMode(mode, 1.0f, 8000.0).amplitude;
        EXPECT_NEAR(low, c.lowKept, c.tolerance) << "mode " << c.mode;
        EXPECT_NEAR(high, c.highKept, c.tolerance) << "mode " << c.mode;
    }
}

TEST(LowPassGateParameters, SteppedValuesOutsideTheirRangeSelectTheNearestEnd)
{
    struct Case
    {
        float plain;
        uint32_t mode;
    };
    // The values 0.4 and 1.2 lie inside the range and select 0 and 1. Below the range and for NaN
    // the result is 0, and 7 is held to 2.
    for (const Case c : {Case{-4.0f, 0}, Case{0.4f, 0}, Case{1.2f, 1}, Case{7.0f, 2},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        LowPassGate gate = MakeGate(0.0f, 1.0f, 0.3f);
        gate.SetParameterPlain(LowPassGate::kMode, c.plain);
        // kVactrolTime also has the steps 0 to 2 and gets the same values. For it only the finite
        // output is checked.
        gate.SetParameterPlain(LowPassGate::kVactrolTime, c.plain);
        gate.SetSampleRate(48000.0f);
        EffectRig rig(LowPassGate::kNumInputs, 48000.0f);
        const Stereo out = rig.Run(gate, Noise(4800, 0.5f));
        EXPECT_EQ(gate.GetModeIndex(), c.mode) << c.plain;
        EXPECT_TRUE(AllFinite(out.left)) << c.plain;
    }
}

// What the gate reads once per block. With "AudioRate" off only the gate
// control's first sample of a block counts, so a step later in the block
// changes nothing; with it on the step is heard at its frame. The vactrol
// times come from "VactrolTime" before every block, so values given to them
// directly leave no trace.
TEST(LowPassGateBlocks, WhatIsReadOncePerBlockIgnoresChangesInside)
{
    constexpr float kRate = 48000.0f;
    // Each case is rendered twice, once as it stands and once without its change, both with the
    // same audioRate setting. The last field says whether the two outputs must agree sample for
    // sample.
    struct Case
    {
        const char* what;
        float audioRate;
        bool stepInsideBlock;
        bool setVactrolDirectly;
        bool sameAsPlain;
    };
    const Case cases[] = {
        {"control step inside a block, read once", 0.0f, true, false, true},
        {"control step inside a block, read per sample", 1.0f, true, false, false},
        {"vactrol times set directly", 0.0f, false, true, true},
    };
    auto render = [&](const Case& c, bool plain)
    {
        LowPassGate gate = MakeGate(1.0f, 1.0f, 0.2f);
        gate.SetParameterPlain(LowPassGate::kAudioRate, c.audioRate);
        gate.SetSampleRate(kRate);
        // Set after the sample rate, directly before processing, and at the top of both ranges, so
        // the values would clearly alter the sound if they were used.
        if (c.setVactrolDirectly && !plain)
        {
            gate.SetParameterPlain(LowPassGate::kVactrolAttack, 0.05f);
            gate.SetParameterPlain(LowPassGate::kVactrolRelease, 1e9f);
        }
        EffectRig rig(LowPassGate::kNumInputs, kRate);
        rig.Modulate(LowPassGate::kGateInput, 0.0f);
        // Has to come after Modulate, which fills this input and would erase the step. The first
        // half of the block stays at 0, including the first sample, the one read when the control
        // is taken once per block.
        if (c.stepInsideBlock && !plain)
            for (uint32_t i = rig.Frames() / 2; i < rig.Frames(); ++i)
                rig.Block().mInputs[LowPassGate::kGateInput][i] = 1.0f;
        const std::vector<float> in = Noise(rig.Frames() * 40, 0.5f, 3);
        return rig.Run(gate, in, in).left;
    };
    for (const Case& c : cases)
    {
        const std::vector<float> plain = render(c, true);
        const std::vector<float> changed = render(c, false);
        // The comparison is exact. The per-sample case must differ, which also proves that the
        // step is large enough to be heard, so agreement in the first case means that it was
        // ignored.
        EXPECT_EQ(plain == changed, c.sameAsPlain) << c.what;
    }
}

TEST(LowPassGateDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    auto render = [](bool flush)
    {
        LowPassGate gate = MakeGate(1.0f, 1.0f, 0.2f);
        gate.SetSampleRate(48000.0f);
        EffectRig rig(LowPassGate::kNumInputs, 48000.0f);
        rig.Modulate(LowPassGate::kGateInput, 0.8f);
        // A short burst in a two-second signal leaves a long silent tail, in which the filter
        // states decay towards zero and could become subnormal.
        const std::vector<float> in = NoiseBurst(96000, 480, 0.9f);
        return RunBothChannels(rig, gate, in, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    // Counted in the run without flushing, since flushing would remove the values this looks for.
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
