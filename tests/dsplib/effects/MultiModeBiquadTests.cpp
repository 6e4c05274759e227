/*
 * Checks a multi-mode filter by rendering impulses, noise, constants and silence through it and
 * comparing the output, or the state it reports, with figures worked out independently. Frequency
 * responses are held against closed-form designs, glides against an exponential formula or a
 * separate smoother, and switches, range ends and decaying tails against exact conditions. The
 * usual path is to set plain values, then the sample rate, then build a rig and run the signal.
 * Glide tests also need a first run before the parameter changes, since the filter takes its
 * values at once in that first block and glides only afterwards.
 */
#include "dsplib/effects/MultiModeBiquad.h"

#include "EffectTestRig.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// The glide tests write the 48-frame block at this rate into their formulas as a literal, so
// changing the rate means reworking those expected values too.
constexpr float kMultiModeBiquadRate = 48000.0f;

// Sets plain values only and leaves the sample rate to the caller, so a test can still override a
// parameter before the filter is prepared. Stereo is switched on here; the mono tests turn it off
// again before they set the rate.
MultiModeBiquad MakeFilter(float mode, float frequency, float q, float gainDb = 0.0f)
{
    MultiModeBiquad filter("MultiModeBiquad");
    filter.SetParameterPlain(MultiModeBiquad::kMode, mode);
    filter.SetParameterPlain(MultiModeBiquad::kFreq, frequency);
    filter.SetParameterPlain(MultiModeBiquad::kQ, q);
    filter.SetParameterPlain(MultiModeBiquad::kGaindB, gainDb);
    filter.SetParameterPlain(MultiModeBiquad::kStereo, 1.0f);
    return filter;
}

TEST(MultiModeBiquadParameters, NamesAndRangesFollowTheTable)
{
    MultiModeBiquad filter("MultiModeBiquad");
    ASSERT_EQ(filter.GetParameterCount(), MultiModeBiquad::kParameterCount);
    // The middle of the knob shows the curve: lo + (hi - lo) (e^(a/2) - 1) / (e^a - 1)
    // for an exponential mapping of shape a.
    const auto exponentialMiddle = [](double lo, double hi, double shape)
    { return static_cast<float>(lo + (hi - lo) * std::expm1(0.5 * shape) / std::expm1(shape)); };
    // The stepped parameters show how a half step resolves: the middle of 0..15 is 7.5 and must
    // read 8, and the middle of "Stereo" is 0.5 and must read 1. The exponential ones land far
    // below the arithmetic middle: about 967.6 for "Freq" and 1.60 for "Q".
    const struct
    {
        uint32_t index;
        const char* name;
        float low;
        float middle;
        float high;
    } cases[] = {
        {MultiModeBiquad::kMode, "MultiModeBiquad_Mode", 0.0f, 8.0f, 15.0f},
        {MultiModeBiquad::kFreq, "MultiModeBiquad_Freq", 20.0f, exponentialMiddle(20.0, 20000.0, 6.0),
         20000.0f},
        {MultiModeBiquad::kQ, "MultiModeBiquad_Q", 0.5f, exponentialMiddle(0.5, 15.0, 5.0), 15.0f},
        {MultiModeBiquad::kGaindB, "MultiModeBiquad_GaindB", -15.0f, 0.0f, 15.0f},
        {MultiModeBiquad::kStereo, "MultiModeBiquad_Stereo", 0.0f, 1.0f, 1.0f},
        {MultiModeBiquad::kFMAmount, "MultiModeBiquad_FMAmount", 0.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(filter.GetParameterName(c.index), c.name);
        filter.SetParameter(c.index, 0.0f);
        EXPECT_FLOAT_EQ(filter.GetParamValue(c.index), c.low) << c.name;
        filter.SetParameter(c.index, 0.5f);
        // The added 1 keeps an absolute tolerance of 1e-5 where the expected middle is 0, as for
        // "GaindB"; a purely relative one would shrink to nothing there.
        EXPECT_NEAR(filter.GetParamValue(c.index), c.middle, 1e-5f * (1.0f + std::fabs(c.middle))) << c.name;
        filter.SetParameter(c.index, 1.0f);
        // The top is allowed a relative error of 1e-3, which is 20 Hz at 20000 Hz, while the
        // bottom must match to float precision.
        EXPECT_NEAR(filter.GetParamValue(c.index), c.high, 1e-3f * std::fabs(c.high)) << c.name;
    }
}

// State-variable modes against the cookbook designs of the same analogue
// prototypes, cascaded per stage, times the level compensation of the table
// (the expected dB worked out by hand for each Q).
struct SvfCase
{
    float mode;
    float q;
    float gainDb;
    // Applies once to the whole cascade, not to each stage.
    double compensationDb;
};

// Returns the design of a single stage; the caller multiplies its dB value by the stage count. It
// is meant for the state-variable modes only: 0 and 4 would get a second-order design and 15 would
// fall through to the bell, although those three are one-pole modes.
Biquad SvfReference(const SvfCase& c, double f, double fs)
{
    const int mode = static_cast<int>(c.mode);
    if (mode <= 3)
        return Cookbook::LowPass(f, fs, c.q);
    if (mode <= 7)
        return Cookbook::HighPass(f, fs, c.q);
    if (mode <= 10)
        return Cookbook::BandPass(f, fs, c.q);
    // The cookbook peak has poles of Q times A, with A = 10^(gain / 40), so dividing by A first
    // leaves the poles at the Q asked for. With Q 1.5 and 9 dB, A is about 1.679 and the cookbook
    // gets about 0.893.
    if (mode <= 13)
        return Cookbook::Notch(f, fs, c.q);
    // The bell's Q is that of its poles: the cookbook peak with Q / A.
    return Cookbook::Peaking(f, fs, c.q / std::pow(10.0, c.gainDb / 40.0), c.gainDb);
}

// Subtracts the start of each mode group, so 6 gives 6 - 4 = 2 stages and 13 gives 3. The one-pole
// modes 0 and 4 come out as 0 here, whereas the filter itself reports one stage for mode 0, so
// this helper can't stand in for GetStageCount.
int StagesOf(float mode)
{
    const int m = static_cast<int>(mode);
    if (m <= 3)
        return m;
    if (m <= 7)
        return m - 4;
    if (m <= 10)
        return m - 7;
    if (m <= 13)
        return m - 10;
    return 1;
}

class MultiModeBiquadStateVariable : public ::testing::TestWithParam<SvfCase>
{
};

TEST_P(MultiModeBiquadStateVariable, MatchesTheCookbookResponsePerStageWithCompensation)
{
    const SvfCase c = GetParam();
    constexpr double kCutoff = 1000.0;
    MultiModeBiquad filter = MakeFilter(c.mode, static_cast<float>(kCutoff), c.q, c.gainDb);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    // The output for an impulse is the impulse response, so one run gives the gain at all the test
    // frequencies. The 16384 samples are long enough for even the Q 15 ringing at 1 kHz to die
    // away.
    const Stereo out = rig.Run(filter, Impulse(16384), Impulse(16384));
    const int stages = StagesOf(c.mode);
    const Biquad reference = SvfReference(c, kCutoff, kMultiModeBiquadRate);
    for (double f : {100.0, 400.0, 800.0, 1000.0, 1300.0, 2500.0, 6000.0, 15000.0})
    {
        // Stages in series multiply their gains, so their dB values add up. For mode 6 at Q 15 the
        // high-pass reaches 23.52 dB per stage at the cut-off, and 2 * 23.52 - 28 gives about
        // 19.04 dB.
        const double expected =
            stages * ToDb(reference.Magnitude(f, kMultiModeBiquadRate)) + c.compensationDb;
        // Far down the slope, or at the centre of a notch, rounding noise would dominate a
        // comparison in dB, so such points are left out.
        if (expected < -60.0)
            continue;
        EXPECT_NEAR(ToDb(MagnitudeAt(out.left, f, kMultiModeBiquadRate)), expected, 0.05)
            << "mode " << c.mode << " at " << f;
        EXPECT_NEAR(ToDb(MagnitudeAt(out.right, f, kMultiModeBiquadRate)), expected, 0.05)
            << "mode " << c.mode << " right";
    }
}

// The compensation between two Q points is linear in dB. For the first case (0.70711 - 0.5) /
// (1.25 - 0.5) is 0.27615 of the way from 0 to -1 dB; for mode 3 at Q 1, two thirds of the way to
// -3 dB gives -2.
INSTANTIATE_TEST_SUITE_P(Modes, MultiModeBiquadStateVariable,
                         ::testing::Values(SvfCase{1, 0.70711f, 0, -0.27615}, // Butterworth: -0.28 dB
                                           SvfCase{2, 2.5f, 0, -3.0}, SvfCase{3, 1.0f, 0, -2.0},
                                           SvfCase{5, 5.0f, 0, -3.0}, SvfCase{6, 15.0f, 0, -28.0},
                                           SvfCase{7, 0.5f, 0, 0.0},
                                           SvfCase{8, 0.5f, 0, 6.0}, // centre gain 0.5 made 1
                                           SvfCase{9, 10.0f, 0, -22.0}, SvfCase{10, 3.0f, 0, -6.0},
                                           SvfCase{11, 2.0f, 0, 0.0}, SvfCase{13, 0.8f, 0, 0.0},
                                           SvfCase{14, 1.5f, 9.0f, 0.0}, SvfCase{14, 3.0f, -12.0f, 0.0}));

// One-pole modes against the first-order bilinear designs: the low-pass
// prewarped, the high-pass with the plain 2 fs mapping of its corner.
double OnePoleLowPass(double f, double fc, double fs)
{
    // Both tangents carry the same warping, so at f = fc the ratio is exactly 1 and the gain
    // exactly 1 / sqrt(2).
    const double ratio = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * fc / fs);
    return 1.0 / std::sqrt(1.0 + ratio * ratio);
}

double OnePoleHighPass(double f, double fc, double fs)
{
    const double t = std::tan(std::numbers::pi * f / fs);
    // The corner stays an angle while the frequency goes through the tangent, so the gain at fc is
    // slightly above 1 / sqrt(2): about 0.709 for 2000 Hz at 48 kHz. Taking the tangent here as
    // well would describe a different filter.
    const double corner = std::numbers::pi * fc / fs;
    return t / std::sqrt(t * t + corner * corner);
}

// The band mode is the product of the other two, doubled because each contributes about 1 /
// sqrt(2) at the shared corner, which would otherwise leave a centre gain near one half.
TEST(MultiModeBiquadOnePole, LowHighAndBandModesMatchTheFirstOrderDesigns)
{
    const struct
    {
        float mode;
        double (*magnitude)(double f, double fc, double fs);
    } cases[] = {
        {0, &OnePoleLowPass},
        {4, &OnePoleHighPass},
        {15, [](double f, double fc, double fs)
         { return 2.0 * OnePoleLowPass(f, fc, fs) * OnePoleHighPass(f, fc, fs); }},
    };
    for (const auto& c : cases)
        for (double cutoff : {300.0, 2000.0})
        {
            // The Q of 4 has no counterpart in the expected formulas, so the test also requires
            // that Q has no effect in these modes.
            MultiModeBiquad filter = MakeFilter(c.mode, static_cast<float>(cutoff), 4.0f);
            filter.SetSampleRate(kMultiModeBiquadRate);
            EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
            const Stereo out = rig.Run(filter, Impulse(16384), Impulse(16384));
            for (double f : {50.0, 300.0, 1000.0, 2000.0, 8000.0, 20000.0})
            {
                const double expected = ToDb(c.magnitude(f, cutoff, kMultiModeBiquadRate));
                EXPECT_NEAR(ToDb(MagnitudeAt(out.left, f, kMultiModeBiquadRate)), expected, 0.005)
                    << "mode " << c.mode << " cutoff " << cutoff << " at " << f;
            }
        }
}

TEST(MultiModeBiquadOnePole, BandModeCentreGainIsCloseToOne)
{
    MultiModeBiquad filter = MakeFilter(15, 1000.0f, 1.0f);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    const Stereo out = rig.Run(filter, Impulse(16384));
    // The gain is not exactly 1, because only the low-pass half is prewarped: the two formulas
    // above give about 1.0007 at 1 kHz.
    EXPECT_NEAR(MagnitudeAt(out.left, 1000.0, kMultiModeBiquadRate), 1.0, 0.01);
}

TEST(MultiModeBiquadBell, ZeroGainPassesTheSignalUnchanged)
{
    MultiModeBiquad filter = MakeFilter(14, 800.0f, 2.0f, 0.0f);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    const std::vector<float> left = Noise(960, 0.7f, 5);
    const std::vector<float> right = Noise(960, 0.7f, 6);
    const Stereo out = rig.Run(filter, left, right);
    // Exact equality, not a tolerance: at 0 dB the bell must add nothing at all, not even
    // rounding. Each channel has its own noise, so mixing up the channels would show.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

// The bell's gain at its centre is A^2 = 10^(gain / 20), at any Q.
TEST(MultiModeBiquadBell, CentreGainIsTheGainInDecibels)
{
    for (const float gainDb : {-15.0f, -6.0f, 9.0f, 15.0f})
        for (const float q : {1.0f, 4.0f})
        {
            MultiModeBiquad filter = MakeFilter(14, 1000.0f, q, gainDb);
            filter.SetSampleRate(kMultiModeBiquadRate);
            EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
            const Stereo out = rig.Run(filter, Impulse(16384));
            EXPECT_NEAR(ToDb(MagnitudeAt(out.left, 1000.0, kMultiModeBiquadRate)), gainDb, 2e-3)
                << "gain " << gainDb << " dB, Q " << q;
        }
}

// The bell's gain glides through a 4 ms smoother ticked once per block; the
// first sample of the gain input offsets the normalised "GaindB" (held to
// -1..1); switching into the bell mode starts at the gain set, not from the
// gain of the mode before.
TEST(MultiModeBiquadBell, GainGlidesOncePerBlockFromWhereTheBellStarts)
{
    // The time constant is a fifth of the 4 ms, 0.0008 s or 38.4 samples, so one 48-frame tick
    // covers 1 - exp(-1.25), about 71 % of the remaining distance.
    const double share = 1.0 - std::exp(-48.0 / (0.0008 * kMultiModeBiquadRate));
    // Half the exponent of a plain dB gain, because the bell's centre gain is the square of this
    // amplitude. The glide runs in dB, so the expected dB value is interpolated first and
    // converted last: the "glide" case ends near 6.4 dB, an amplitude of about 1.446.
    const auto amplitude = [](double gainDb) { return std::pow(10.0, gainDb / 40.0); };
    const struct
    {
        const char* name;
        float startMode;   // the mode set before the rate
        // An offset of 0.5 is half of the 30 dB range, moving the target from -15 to 0 dB; 3.0 is
        // held to 1 and moves it to 15 dB.
        float inputOffset; // on the gain input; NaN: not connected
        float newGain;     // "GaindB" (and "Mode" 14) set after the first block
        double expected;   // gain in dB after the second block
    } cases[] = {
        {"glide", 14, std::nanf(""), 15.0f, -15.0 + 30.0 * share},
        {"input", 14, 0.5f, -15.0f, -15.0 + 15.0 * share},
        {"input held to one", 14, 3.0f, -15.0f, -15.0 + 30.0 * share},
        {"into the bell", 1, std::nanf(""), 12.0f, 12.0},
    };
    for (const auto& c : cases)
    {
        MultiModeBiquad filter = MakeFilter(c.startMode, 1000.0f, 2.0f, -15.0f);
        filter.SetSampleRate(kMultiModeBiquadRate);
        EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        // One block exactly, so the gain smoother starts at -15 dB and the second run adds a
        // single tick. For the case that starts in mode 1, the bell has not run yet when the mode
        // changes.
        rig.Run(filter, silence);
        filter.SetParameterPlain(MultiModeBiquad::kGaindB, c.newGain);
        filter.SetParameterPlain(MultiModeBiquad::kMode, 14.0f);
        // NaN never compares equal, not even to itself, so the marker for an unconnected input has
        // to be tested with isnan.
        if (!std::isnan(c.inputOffset))
            rig.Modulate(MultiModeBiquad::kGaindBInput, c.inputOffset);
        rig.Run(filter, silence);
        EXPECT_NEAR(filter.GetBellAmplitude(), amplitude(c.expected), 1e-5) << c.name;
    }
}

// A new Q moves the level compensation through a 10 ms smoother behind a
// ramp of one block. A settled constant input stays the low-pass's output
// whatever its coefficients, so the output shows the gain frame by frame.
TEST(MultiModeBiquadCompensation, GlidesThroughATenMillisecondSmoother)
{
    MultiModeBiquad filter = MakeFilter(1, 1000.0f, 0.5f);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    // 200 ms of ones settles the low-pass at its DC gain of 1, and Q 0.5 has a compensation of 0
    // dB, so the glide starts from an output of 1.
    rig.Run(filter, std::vector<float>(9600, 1.0f));
    filter.SetParameterPlain(MultiModeBiquad::kQ, 15.0f);
    // Must stay a multiple of the rig's block size: the loop below fills whole blocks, and a
    // remainder would write past the end of the expected values.
    const size_t frames = 1920;
    const Stereo out = rig.Run(filter, std::vector<float>(frames, 1.0f));

    SmootherInterpLPF reference(0.01);
    reference.SetSampleRate(1, rig.Frames(), kMultiModeBiquadRate);
    reference.Jump(1.0f);
    const float target = std::pow(10.0f, -6.0f / 20.0f); // one stage at Q 15
    std::vector<float> expected(frames);
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        // The target is set again for each block, in step with the filter, so that the reference
        // follows the same block-by-block course.
        reference.SetTarget(target);
        reference.FillBlock(expected.data() + start, rig.Frames());
    }
    for (size_t i = 0; i < frames; i += 8)
        ASSERT_NEAR(out.left[i], expected[i], 1e-5) << i;
    // Guards the comparison itself: if the reference had already arrived, matching it would say
    // nothing about the glide. The target is about 0.501.
    EXPECT_GT(expected[96], target + 0.1f); // still moving after two blocks
}

TEST(MultiModeBiquadModulation, FrequencyModulationMovesTheCutoffInOctavesWithinTheRange)
{
    // The cut-off is scaled by 2^(10 * signal * depth), where the depth is the amount plus its
    // input. The fourth case has 10 * 0.1 * 0.5 = half an octave, hence 1000 * sqrt(2). A
    // full-scale signal asks for ten octaves either way, far beyond the 20 to 20000 Hz range.
    const struct
    {
        float amount;
        float signal;
        bool amountInput;
        float expected;
    } cases[] = {
        {1.0f, 0.1f, false, 2000.0f},   // +0.1 at depth 1: one octave up
        {0.5f, -0.2f, false, 500.0f},   // -0.2 at depth 0.5: one octave down
        {0.0f, 0.3f, false, 1000.0f},   // no depth, no depth input: untouched
        {0.0f, 0.1f, true, 1414.2136f}, // the depth input alone (+0.5) enables it
        {1.0f, 1.0f, false, 20000.0f},  // clamped to the top of "Freq"
        {1.0f, -1.0f, false, 20.0f},    // and to its bottom
    };
    for (const auto& c : cases)
    {
        MultiModeBiquad filter = MakeFilter(2, 1000.0f, 0.7f);
        filter.SetParameterPlain(MultiModeBiquad::kFMAmount, c.amount);
        filter.SetSampleRate(kMultiModeBiquadRate);
        EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
        rig.Modulate(MultiModeBiquad::kFMSignalInput, c.signal);
        if (c.amountInput)
            rig.Modulate(MultiModeBiquad::kFMAmountInput, 0.5f);
        // A single block is enough to read the final value, because the first block takes the
        // cut-off without gliding.
        const Stereo out = rig.Run(filter, Noise(rig.Frames(), 0.5f));
        EXPECT_NEAR(filter.GetCutoffInUse(), c.expected, c.expected * 1e-4f) << c.amount << " " << c.signal;
        EXPECT_TRUE(AllFinite(out.left));
    }
}

TEST(MultiModeBiquadModulation, CutoffGlidesOncePerBlockAfterTheFirstBlock)
{
    MultiModeBiquad filter = MakeFilter(1, 1000.0f, 0.7f);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    const std::vector<float> silence(rig.Frames(), 0.0f);
    rig.Run(filter, silence);
    ASSERT_FLOAT_EQ(filter.GetCutoffInUse(), 1000.0f);
    filter.SetParameterPlain(MultiModeBiquad::kFreq, 3000.0f);
    rig.Run(filter, silence);
    // One tick of a 4 ms smoother (five time constants) per 48-frame block.
    const double coefficient = 1.0 - std::exp(-48.0 / (0.0008 * kMultiModeBiquadRate));
    // With a coefficient of about 0.7135 the cut-off stands near 2427 Hz after one tick.
    EXPECT_NEAR(filter.GetCutoffInUse(), 1000.0 + 2000.0 * coefficient, 0.01);
    // Each tick leaves exp(-1.25) of the distance, so after 40 more nothing measurable remains.
    for (int i = 0; i < 40; ++i)
        rig.Run(filter, silence);
    EXPECT_NEAR(filter.GetCutoffInUse(), 3000.0f, 0.01f);
}

TEST(MultiModeBiquadChannels, MonoWritesTheLeftResultToTheRightOutput)
{
    MultiModeBiquad filter = MakeFilter(9, 1500.0f, 2.0f);
    filter.SetParameterPlain(MultiModeBiquad::kStereo, 0.0f);
    filter.SetSampleRate(kMultiModeBiquadRate);
    EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
    // The two inputs differ, so equal outputs prove that the right input was not processed.
    const Stereo out = rig.Run(filter, Noise(480, 0.5f, 1), Noise(480, 0.5f, 2));
    EXPECT_EQ(out.right, out.left);
    EXPECT_EQ(filter.GetChannelCount(), 1u);
}

TEST(MultiModeBiquadChannels, ChannelCountIsHeldToOneOrTwo)
{
    const struct
    {
        float plain;
        uint32_t expected;
    } cases[] = {{0.0f, 1}, {1.0f, 2}, {7.0f, 2}, {-3.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& c : cases)
    {
        MultiModeBiquad filter = MakeFilter(1, 1000.0f, 0.7f);
        filter.SetParameterPlain(MultiModeBiquad::kStereo, c.plain);
        filter.SetSampleRate(kMultiModeBiquadRate);
        EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
        const Stereo out = rig.Run(filter, Noise(96, 0.5f), Noise(96, 0.5f, 9));
        EXPECT_EQ(filter.GetChannelCount(), c.expected) << c.plain;
        EXPECT_TRUE(AllFinite(out.right)) << c.plain;
        // With one channel the right output must still be written; a buffer the filter skipped
        // would keep the rig's stale value.
        EXPECT_NE(out.right[5], EffectRig::kStale) << c.plain;
    }
}

// Plain values are cut to their whole part, so 12.7 selects mode 12, unlike the middle of the
// normalised range, where 7.5 becomes 8. NaN has to end at mode 0 and not reach an index.
TEST(MultiModeBiquadModes, ModeOutsideTheRecordRangeIsHeldToIt)
{
    const struct
    {
        float plain;
        uint32_t mode;
        MultiModeBiquad::FilterType type;
        uint32_t stages;
    } cases[] = {
        {6.0f, 6, MultiModeBiquad::kHighPass, 2},
        {12.7f, 12, MultiModeBiquad::kNotch, 2},
        {99.0f, 15, MultiModeBiquad::kBandPass, 1},
        {-4.0f, 0, MultiModeBiquad::kLowPass, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0, MultiModeBiquad::kLowPass, 1},
    };
    for (const auto& c : cases)
    {
        MultiModeBiquad filter = MakeFilter(c.plain, 1000.0f, 0.7f);
        filter.SetSampleRate(kMultiModeBiquadRate);
        EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
        const Stereo out = rig.Run(filter, Noise(960, 0.5f));
        EXPECT_EQ(filter.GetMode(), c.mode) << c.plain;
        EXPECT_EQ(filter.GetFilterType(), c.type) << c.plain;
        EXPECT_EQ(filter.GetStageCount(), c.stages) << c.plain;
        EXPECT_TRUE(AllFinite(out.left)) << c.plain;
    }
}

// A resonant low-pass rings on after noise, so a block of silence gives exact zeros only if its
// memory was cleared. Clearing on "Freq" or "Q" would cut the sound off whenever those are moved,
// so there the tail must survive.
TEST(MultiModeBiquadModes, ChangingModeClearsTheFilterMemoryButFrequencyAndQDoNot)
{
    const struct
    {
        uint32_t index;
        float plain;
        bool silentTail;
    } cases[] = {
        {MultiModeBiquad::kMode, 2.0f, true},
        {MultiModeBiquad::kStereo, 0.0f, true},
        {MultiModeBiquad::kFreq, 500.0f, false},
        {MultiModeBiquad::kQ, 3.0f, false},
    };
    for (const auto& c : cases)
    {
        MultiModeBiquad filter = MakeFilter(1, 300.0f, 4.0f);
        filter.SetSampleRate(kMultiModeBiquadRate);
        EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
        rig.Run(filter, Noise(960, 0.8f));
        filter.SetParameterPlain(c.index, c.plain);
        const Stereo tail = rig.Run(filter, std::vector<float>(rig.Frames(), 0.0f));
        EXPECT_EQ(PeakOf(tail.left) == 0.0f, c.silentTail) << filter.GetParameterName(c.index);
    }
}

TEST(MultiModeBiquadExtremes, EveryParameterAtItsRangeEndsGivesFiniteOutputInEveryMode)
{
    // At 22050 Hz the top of "Freq", 20000 Hz, lies above the Nyquist frequency of 11025 Hz, so
    // this rate tests the hold on the cut-off. The parameter loop starts at 1 because the mode has
    // its own loop.
    for (float rate : {22050.0f, 48000.0f})
        for (uint32_t mode = 0; mode < MultiModeBiquad::kModeCount; ++mode)
            for (uint32_t index = 1; index < MultiModeBiquad::kParameterCount; ++index)
                for (float end : {0.0f, 1.0f})
                {
                    MultiModeBiquad filter = MakeFilter(static_cast<float>(mode), 1000.0f, 2.0f, 6.0f);
                    // Overrides one parameter and leaves the others at moderate values, so a
                    // failure points to that parameter.
                    filter.SetParameter(index, end);
                    filter.SetSampleRate(rate);
                    EffectRig rig(MultiModeBiquad::kNumInputs, rate);
                    const Stereo out = rig.Run(filter, Noise(2048, 0.9f), Noise(2048, 0.9f, 4));
                    ASSERT_TRUE(AllFinite(out.left) && AllFinite(out.right))
                        << "mode " << mode << " " << filter.GetParameterName(index) << " = " << end << " at "
                        << rate;
                    // An unstable filter can still be finite after 2048 samples; the bound catches
                    // growth before it overflows.
                    ASSERT_LT(PeakOf(out.left), 1e3f)
                        << "mode " << mode << " " << filter.GetParameterName(index);
                }
}

TEST(MultiModeBiquadDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    // Covers both one-pole paths, the three-stage cascade of each state-variable type and the
    // bell.
    for (float mode : {0.0f, 3.0f, 7.0f, 10.0f, 13.0f, 14.0f, 15.0f})
    {
        // Builds a new filter and rig on each call, so the plain and the flushed run start from
        // the same state and differ only in the flushing.
        auto render = [mode](bool flush)
        {
            MultiModeBiquad filter = MakeFilter(mode, 15000.0f, 0.6f, 6.0f);
            filter.SetSampleRate(kMultiModeBiquadRate);
            EffectRig rig(MultiModeBiquad::kNumInputs, kMultiModeBiquadRate);
            const std::vector<float> input = NoiseBurst(24000, 480, 0.9f);
            return RunBothChannels(rig, filter, input, flush);
        };
        const PlainAndFlushed runs = RenderPlainAndFlushed(render);
        EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left)) << "mode " << mode;
        // Counted in the run without flushing, so the filter has to keep subnormal values out of
        // its output by itself.
        EXPECT_EQ(CountSubnormal(runs.plain.left), 0u) << "mode " << mode;
    }
}

} // namespace
} // namespace Velkaro::dsp
