#include "dsplib/effects/MultiModeFilter.h"

#include "EffectTestRig.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

MultiModeFilter MakeFilter(float wet, int mode, float slope, float freq, float q)
{
    MultiModeFilter filter;
    filter.SetParameterPlain(MultiModeFilter::kWet, wet);
    filter.SetParameterPlain(MultiModeFilter::kMode, static_cast<float>(mode));
    filter.SetParameterPlain(MultiModeFilter::kSlope, slope);
    filter.SetParameterPlain(MultiModeFilter::kFreq, freq);
    filter.SetParameterPlain(MultiModeFilter::kQ, q);
    return filter;
}

// The analog second-order prototypes in s normalised to the cut-off,
// mapped through the bilinear transform prewarped at the cut-off:
// s = (z - 1) / (g (z + 1)), g = tan(pi fc / fs).
double AnalogStage(int mode, double f, double fc, double fs, double q)
{
    const std::complex<double> z = std::polar(1.0, 2.0 * std::numbers::pi * f / fs);
    const double g = std::tan(std::numbers::pi * fc / fs);
    const std::complex<double> s = (z - 1.0) / (g * (z + 1.0));
    const std::complex<double> d = s * s + s / q + 1.0;
    switch (mode)
    {
    case 0:
        return std::abs(1.0 / d);
    case 1:
        return std::abs(s * s / d);
    default:
        return std::abs(s / d);
    }
}

TEST(MultiModeFilterParameters, NamesRangesAndSteps)
{
    MultiModeFilter filter;
    ASSERT_EQ(filter.GetParameterCount(), MultiModeFilter::kParameterCount);
    const char* names[] = {"Wet", "Mode", "Freq", "Q", "Slope", "CombFreq"};
    for (uint32_t i = 0; i < MultiModeFilter::kParameterCount; ++i)
        EXPECT_EQ(filter.GetParameterName(i), std::string("MultiModeFilter_") + names[i]);
    // The middle of the knob shows the curve: lo + (hi - lo) (e^(a/2) - 1) / (e^a - 1)
    // for an exponential mapping of shape a.
    const auto exponentialMiddle = [](double lo, double hi, double shape)
    { return static_cast<float>(lo + (hi - lo) * std::expm1(0.5 * shape) / std::expm1(shape)); };
    const struct
    {
        uint32_t index;
        float atZero, atHalf, atOne;
    } ranges[] = {
        {MultiModeFilter::kWet, 0.0f, 0.5f, 1.0f},
        {MultiModeFilter::kMode, 0.0f, 2.0f, 4.0f},
        {MultiModeFilter::kFreq, 20.0f, exponentialMiddle(20.0, 20000.0, 6.0), 20000.0f},
        {MultiModeFilter::kQ, 0.5f, exponentialMiddle(0.5, 15.0, 5.0), 15.0f},
        {MultiModeFilter::kSlope, 12.0f, 24.0f, 36.0f},
        {MultiModeFilter::kCombFreq, 20.0f, exponentialMiddle(20.0, 2000.0, 6.0), 2000.0f},
    };
    for (const auto& r : ranges)
    {
        filter.SetParameter(r.index, 0.0f);
        EXPECT_FLOAT_EQ(filter.GetParamValue(r.index), r.atZero) << r.index;
        filter.SetParameter(r.index, 0.5f);
        EXPECT_FLOAT_EQ(filter.GetParamValue(r.index), r.atHalf) << r.index;
        filter.SetParameter(r.index, 1.0f);
        EXPECT_FLOAT_EQ(filter.GetParamValue(r.index), r.atOne) << r.index;
    }
}

struct MultiModeFilterResponseCase
{
    const char* name;
    int mode;
    float slope;
    float freq;
    float q;
    float rate;
    double compensationDb; // from the level-compensation table
};

class MultiModeFilterResponse : public ::testing::TestWithParam<MultiModeFilterResponseCase>
{
};

// Fully wet, the impulse response is the stage response raised to the stage
// count, times the table's level compensation.
TEST_P(MultiModeFilterResponse, MatchesBilinearPrototypeTimesCompensation)
{
    const MultiModeFilterResponseCase& c = GetParam();
    MultiModeFilter filter = MakeFilter(1.0f, c.mode, c.slope, c.freq, c.q);
    filter.SetSampleRate(c.rate);
    EffectRig rig(MultiModeFilter::kNumInputs, c.rate);
    const std::vector<float> impulse = Impulse(static_cast<size_t>(c.rate / 2));
    const Stereo out = rig.Run(filter, impulse, impulse);
    const int stages = static_cast<int>(c.slope / 12.0f);
    EXPECT_EQ(filter.GetStageCount(), static_cast<uint32_t>(stages));
    const double gain = std::pow(10.0, c.compensationDb / 20.0);
    for (const double ratio : {0.25, 0.5, 0.9, 1.0, 1.1, 2.0, 4.0})
    {
        const double f = c.freq * ratio;
        if (f >= 0.45 * c.rate)
            continue;
        const double expected = gain * std::pow(AnalogStage(c.mode, f, c.freq, c.rate, c.q), stages);
        const double measured = MagnitudeAt(out.left, f, c.rate);
        // In dB down to -80 dB; below, single-precision rounding sets the floor.
        if (expected > 1e-4)
        {
            EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.05) << c.name << " f " << f;
        }
        else
        {
            EXPECT_NEAR(measured, expected, 1e-5) << c.name << " f " << f;
        }
        EXPECT_NEAR(MagnitudeAt(out.right, f, c.rate), measured, 1e-6 * (1.0 + measured));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndSlopes, MultiModeFilterResponse,
    ::testing::Values(
        MultiModeFilterResponseCase{"LowPass12Q05", 0, 12.0f, 1000.0f, 0.5f, 48000.0f, 0.0},
        MultiModeFilterResponseCase{"LowPass24Q125", 0, 24.0f, 2000.0f, 1.25f, 44100.0f, -1.5},
        MultiModeFilterResponseCase{"LowPass36Q15", 0, 36.0f, 1000.0f, 15.0f, 48000.0f, -48.0},
        MultiModeFilterResponseCase{"HighPass12Q1", 1, 12.0f, 500.0f, 1.0f, 48000.0f, -1.0 * (0.5 / 0.75)},
        MultiModeFilterResponseCase{"HighPass24Q25", 1, 24.0f, 3000.0f, 2.5f, 96000.0f, -3.0},
        MultiModeFilterResponseCase{"BandPass12Q05", 2, 12.0f, 1000.0f, 0.5f, 48000.0f, 6.0},
        MultiModeFilterResponseCase{"BandPass24Q5", 2, 24.0f, 800.0f, 5.0f, 44100.0f, -12.0},
        MultiModeFilterResponseCase{"BandPass36Q10", 2, 36.0f, 4000.0f, 10.0f, 192000.0f, -36.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Wet 0 passes the input unchanged in every mode.
TEST(MultiModeFilterMix, DryPassesInputInEveryMode)
{
    for (int mode = 0; mode <= 4; ++mode)
    {
        MultiModeFilter filter = MakeFilter(0.0f, mode, 36.0f, 800.0f, 8.0f);
        filter.SetParameter(MultiModeFilter::kCombFreq, 0.5f);
        filter.SetSampleRate(48000.0f);
        EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
        const std::vector<float> x = Noise(4800, 0.7f);
        const Stereo out = rig.Run(filter, x, x);
        EXPECT_EQ(out.left, x) << mode;
        EXPECT_EQ(out.right, x) << mode;
    }
}

struct CombCase
{
    const char* name;
    int mode;
    float qNormalized;
    double gain;         // expected comb gain
    double compensation; // expected output scale of the feedback path
};

class MultiModeFilterComb : public ::testing::TestWithParam<CombCase>
{
};

// "CombFreq" 100 Hz at 48 kHz is a 480-sample comb. Feed-forward:
// y = x + g x[n - d]; feedback: y = G (x + g y[n - d]) with the polynomial
// compensation G(g).
TEST_P(MultiModeFilterComb, ImpulseResponseHasTheCombTaps)
{
    const CombCase& c = GetParam();
    MultiModeFilter filter = MakeFilter(1.0f, c.mode, 12.0f, 1000.0f, 0.5f);
    filter.SetParameter(MultiModeFilter::kQ, c.qNormalized);
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 100.0f);
    filter.SetSampleRate(48000.0f);
    EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
    const Stereo out = rig.Run(filter, Impulse(4800), Impulse(4800));
    EXPECT_FLOAT_EQ(filter.GetCombDelay(), 480.0f);
    EXPECT_NEAR(filter.GetCombGain(), c.gain, 1e-6) << c.name;
    const double g = c.gain;
    const double G = c.compensation;
    if (c.mode == MultiModeFilter::kFeedForwardComb)
    {
        EXPECT_NEAR(out.left[0], 1.0, 1e-6);
        EXPECT_NEAR(out.left[480], g, 1e-6);
        EXPECT_NEAR(out.left[960], 0.0, 1e-6);
    }
    else
    {
        // The compensation smoother starts from the table row (Q-point 0.5)
        // and glides towards G(g) over 10 ms, so the taps past 480 samples
        // carry the settled value.
        EXPECT_NEAR(out.left[960], G * g * g, 2e-3 * G) << c.name;
        EXPECT_NEAR(out.left[1440], G * g * g * g, 2e-3 * G) << c.name;
    }
    for (size_t i = 1; i < 4800; ++i)
    {
        if (i % 480 != 0)
        {
            ASSERT_NEAR(out.left[i], 0.0, 1e-6) << i;
        }
    }
}

double FeedbackPolynomial(double g)
{
    return ((-1.560468 * g + 1.296221) * g - 0.5438554) * g + 1.00086;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MultiModeFilterComb,
    ::testing::Values(CombCase{"FeedForwardMinimumQ", 4, 0.0f, 0.0, 1.0},
                      CombCase{"FeedForwardMaximumQ", 4, 1.0f, 0.99, 1.0},
                      CombCase{"FeedbackHalf", 3, 0.5f, 0.495, FeedbackPolynomial(0.495)},
                      CombCase{"FeedbackMaximumQ", 3, 1.0f, 0.99, FeedbackPolynomial(0.99)}),
    [](const auto& info) { return std::string(info.param.name); });

// The level compensation in dB at each Q point of its table and between
// two points (linear in dB), for every mode and stage count.
TEST(MultiModeFilterCompensation, FollowsTheTableOverQ)
{
    const struct
    {
        int32_t mode;
        uint32_t stages;
        float db[6]; // at Q 0.5, 1.25, 2.5, 5, 10, 15
    } rows[] = {
        {MultiModeFilter::kLowPass, 1, {0, -1, -2, -3, -5, -6}},
        {MultiModeFilter::kHighPass, 2, {0, -1.5f, -3, -11, -22, -28}},
        {MultiModeFilter::kLowPass, 3, {0, -3, -10, -22, -36, -48}},
        {MultiModeFilter::kBandPass, 1, {6, 4, 2, -2, -6, -8}},
        {MultiModeFilter::kBandPass, 2, {12, 6, 0, -12, -22, -24}},
        {MultiModeFilter::kBandPass, 3, {20, 10, -3, -18, -36, -48}},
        {MultiModeFilter::kFeedbackComb, 1, {0, -1, -2, -4, -7, -14}},
        {MultiModeFilter::kFeedbackComb, 3, {0, -1, -2, -4, -7, -14}},
        {MultiModeFilter::kFeedForwardComb, 2, {0, 0, 0, 0, 0, 0}},
    };
    const float q[6] = {0.5f, 1.25f, 2.5f, 5.0f, 10.0f, 15.0f};
    const auto db = [](float linear) { return 20.0 * std::log10(static_cast<double>(linear)); };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << row.mode << ", stages " << row.stages);
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(db(MultiModeFilter::ComputeGainCompensation(row.mode, row.stages, q[i])), row.db[i],
                        1e-4)
                << "Q " << q[i];
            if (i < 5)
            {
                const float between = 0.5f * (q[i] + q[i + 1]);
                EXPECT_NEAR(db(MultiModeFilter::ComputeGainCompensation(row.mode, row.stages, between)),
                            0.5 * (row.db[i] + row.db[i + 1]), 1e-4)
                    << "Q " << between;
            }
        }
        EXPECT_NEAR(db(MultiModeFilter::ComputeGainCompensation(row.mode, row.stages, 0.1f)), row.db[0],
                    1e-4);
        EXPECT_NEAR(db(MultiModeFilter::ComputeGainCompensation(row.mode, row.stages, 40.0f)), row.db[5],
                    1e-4);
    }
}

// In the comb modes the first sample of the "Q" modulation input is added to
// the normalised "Q" before the sum is held to 0..1 and scaled by 0.99.
TEST(MultiModeFilterComb, QModulationAddsToTheCombGain)
{
    const struct
    {
        float qNormalized;
        float modulation;
        double gain;
    } cases[] = {
        {0.25f, 0.5f, 0.99 * 0.75}, {0.5f, 0.9f, 0.99}, {0.5f, -0.8f, 0.0}, {0.0f, 0.3f, 0.99 * 0.3}};
    for (const auto& c : cases)
    {
        for (const int mode : {MultiModeFilter::kFeedbackComb, MultiModeFilter::kFeedForwardComb})
        {
            MultiModeFilter filter = MakeFilter(1.0f, mode, 12.0f, 1000.0f, 0.5f);
            filter.SetParameter(MultiModeFilter::kQ, c.qNormalized);
            filter.SetSampleRate(48000.0f);
            EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
            rig.Modulate(MultiModeFilter::kQInput, c.modulation);
            rig.Run(filter, std::vector<float>(48, 0.0f));
            EXPECT_NEAR(filter.GetCombGain(), c.gain, 1e-6)
                << "mode " << mode << ", Q " << c.qNormalized << ", modulation " << c.modulation;
        }
    }
}

// The lowest "CombFreq", 20 Hz, is a comb of fs / 20 samples: the longest the
// lines must hold.
TEST(MultiModeFilterComb, LowestCombFreqDelaysByAFullLine)
{
    for (const float rate : {44100.0f, 48000.0f})
    {
        MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kFeedForwardComb, 12.0f, 1000.0f, 0.5f);
        filter.SetParameter(MultiModeFilter::kQ, 1.0f);
        filter.SetParameterPlain(MultiModeFilter::kCombFreq, 20.0f);
        filter.SetSampleRate(rate);
        EffectRig rig(MultiModeFilter::kNumInputs, rate);
        const size_t delay = static_cast<size_t>(rate / 20.0f);
        const Stereo out = rig.Run(filter, Impulse(delay + 100));
        EXPECT_NEAR(out.left[delay], 0.99, 1e-6) << rate;
        EXPECT_NEAR(out.left[delay - 1], 0.0, 1e-6) << rate;
    }
}

// A period that is not a whole number of samples delays by its whole
// samples: the fraction is cut, never rounded up.
TEST(MultiModeFilterComb, FractionalPeriodDelaysByItsWholeSamples)
{
    const struct
    {
        float rate;
        float combFreq;
        size_t delay; // truncation of rate / combFreq
    } cases[] = {{48000.0f, 70.0f, 685}, {44100.0f, 130.0f, 339}, {96000.0f, 1900.0f, 50}};
    for (const auto& c : cases)
    {
        MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kFeedForwardComb, 12.0f, 1000.0f, 0.5f);
        filter.SetParameter(MultiModeFilter::kQ, 1.0f);
        filter.SetParameterPlain(MultiModeFilter::kCombFreq, c.combFreq);
        filter.SetSampleRate(c.rate);
        EffectRig rig(MultiModeFilter::kNumInputs, c.rate);
        const Stereo out = rig.Run(filter, Impulse(c.delay + 100));
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, comb " << c.combFreq << " Hz");
        EXPECT_NEAR(out.left[c.delay], 0.99, 1e-6);
        EXPECT_NEAR(out.left[c.delay + 1], 0.0, 1e-6);
        EXPECT_NEAR(out.left[c.delay - 1], 0.0, 1e-6);
    }
}

// A jump of "Wet" glides through a 10 ms smoother. With comb gain 0 the
// feedback comb's wet path is the input times 1.00086, so the output's excess
// over a constant input of 1 shows the wet weight sample by sample.
TEST(MultiModeFilterMix, WetGlidesThroughATenMillisecondSmoother)
{
    constexpr float kRate = 48000.0f;
    MultiModeFilter filter = MakeFilter(0.0f, MultiModeFilter::kFeedbackComb, 12.0f, 1000.0f, 0.5f);
    filter.SetParameter(MultiModeFilter::kQ, 0.0f);
    filter.SetSampleRate(kRate);
    EffectRig rig(MultiModeFilter::kNumInputs, kRate);
    rig.Run(filter, std::vector<float>(4800, 1.0f)); // the compensation settles on 1.00086
    filter.SetParameterPlain(MultiModeFilter::kWet, 1.0f);
    const size_t frames = 1920;
    const Stereo out = rig.Run(filter, std::vector<float>(frames, 1.0f));

    SmootherInterpLPF reference(0.01);
    reference.SetSampleRate(1, rig.Frames(), kRate);
    reference.Jump(0.0f);
    std::vector<float> expected(frames);
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        reference.SetTarget(1.0f);
        reference.FillBlock(expected.data() + start, rig.Frames());
    }
    const double excess = 1.00086 - 1.0;
    for (size_t i = 0; i < frames; i += 16)
        ASSERT_NEAR((out.left[i] - 1.0) / excess, expected[i], 2e-3) << i;
    EXPECT_LT(expected[48], 0.5); // still moving after one block
}

// A jump of the level compensation glides through its own 10 ms smoother.
// The feedback comb tuned to 20 Hz gives nothing back for its first 2400
// samples, so fully wet, a constant input of 1 comes out as the compensation
// itself, sample by sample.
TEST(MultiModeFilterCompensation, GlidesThroughATenMillisecondSmoother)
{
    constexpr float kRate = 48000.0f;
    MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kFeedbackComb, 12.0f, 1000.0f, 0.5f);
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 20.0f);
    filter.SetParameter(MultiModeFilter::kQ, 0.0f); // comb gain 0: compensation 1.00086
    filter.SetSampleRate(kRate);
    EffectRig rig(MultiModeFilter::kNumInputs, kRate);
    rig.Run(filter, std::vector<float>(4800, 0.0f)); // the compensation settles on 1.00086
    filter.SetParameter(MultiModeFilter::kQ, 1.0f);  // comb gain 0.99
    const size_t frames = 1920;
    const Stereo out = rig.Run(filter, std::vector<float>(frames, 1.0f));

    const float g = 0.99f;
    const float target = ((-1.560468f * g + 1.296221f) * g - 0.5438554f) * g + 1.00086f;
    SmootherInterpLPF reference(0.01);
    reference.SetSampleRate(1, rig.Frames(), kRate);
    reference.Jump(1.00086f);
    std::vector<float> expected(frames);
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        reference.SetTarget(target);
        reference.FillBlock(expected.data() + start, rig.Frames());
    }
    for (size_t i = 0; i < frames; i += 16)
        ASSERT_NEAR(out.left[i], expected[i], 1e-4) << i;
    EXPECT_GT(out.left[0], target + 0.5f); // a glide, not a jump
}

// A jump of the comb tuning glides at 1.65 samples per sample.
TEST(MultiModeFilterComb, DelayGlidesAtTheSlewLimit)
{
    MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kFeedForwardComb, 12.0f, 1000.0f, 0.5f);
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 100.0f);
    filter.SetSampleRate(48000.0f);
    EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
    rig.Run(filter, std::vector<float>(48, 0.0f));
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 2000.0f);
    rig.Run(filter, std::vector<float>(48, 0.0f));
    EXPECT_NEAR(filter.GetCombDelay(), 480.0 - 48 * 1.65, 1e-3);
    rig.Run(filter, std::vector<float>(48 * 5, 0.0f));
    EXPECT_FLOAT_EQ(filter.GetCombDelay(), 24.0f); // 456 samples in about 277 frames
}

// A switch between the comb modes takes the new tuning at once and starts
// from empty comb lines: nothing fed before the switch comes back.
TEST(MultiModeFilterComb, SwitchingCombModeJumpsToTheTuningAndClearsTheLines)
{
    MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kFeedForwardComb, 12.0f, 1000.0f, 0.5f);
    filter.SetParameter(MultiModeFilter::kQ, 1.0f);
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 100.0f);
    filter.SetSampleRate(48000.0f);
    EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
    rig.Run(filter, Noise(960, 0.5f));
    filter.SetParameterPlain(MultiModeFilter::kMode, static_cast<float>(MultiModeFilter::kFeedbackComb));
    filter.SetParameterPlain(MultiModeFilter::kCombFreq, 2000.0f);
    const Stereo first = rig.Run(filter, std::vector<float>(48, 0.0f));
    EXPECT_FLOAT_EQ(filter.GetCombDelay(), 24.0f); // no glide from 480
    const Stereo after = rig.Run(filter, std::vector<float>(960, 0.0f));
    for (size_t i = 0; i < first.left.size(); ++i)
        ASSERT_EQ(first.left[i], 0.0f) << i;
    for (size_t i = 0; i < after.left.size(); ++i)
        ASSERT_EQ(after.left[i], 0.0f) << i;
}

// A new "Freq" is taken once per engine block: 1 - exp(-1250 n / fs) of the
// remaining distance (n = 48 at 48 kHz: about 71 %).
TEST(MultiModeFilterCutoff, ANewFreqGlidesOncePerBlock)
{
    MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kLowPass, 12.0f, 1000.0f, 0.5f);
    filter.SetSampleRate(48000.0f);
    EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
    EXPECT_FLOAT_EQ(filter.GetCutoffInUse(), 1000.0f);
    filter.SetParameterPlain(MultiModeFilter::kFreq, 2000.0f);
    const double share = 1.0 - std::exp(-1250.0 * 48.0 / 48000.0);
    double expected = 1000.0;
    for (int block = 1; block <= 3; ++block)
    {
        rig.Run(filter, std::vector<float>(48, 0.0f));
        expected += share * (2000.0 - expected);
        EXPECT_NEAR(filter.GetCutoffInUse(), expected, 1e-2) << "block " << block;
    }
}

// Switching "Slope" or "Mode" restarts the filter from silence: a ringing
// filter fed silence after the switch gives exact zeros.
TEST(MultiModeFilterStates, SwitchingSlopeOrModeRestartsFromSilence)
{
    struct Case
    {
        const char* name;
        MultiModeFilter::Parameter parameter;
        float value;
    };
    const Case cases[] = {{"Slope", MultiModeFilter::kSlope, 24.0f}, {"Mode", MultiModeFilter::kMode, 2.0f}};
    for (const Case& c : cases)
    {
        MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kLowPass, 12.0f, 1000.0f, 15.0f);
        filter.SetSampleRate(48000.0f);
        EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
        rig.Run(filter, Impulse(48));
        const Stereo ringing = rig.Run(filter, std::vector<float>(48, 0.0f));
        ASSERT_GT(std::fabs(ringing.left.back()), 1e-6f) << c.name;
        filter.SetParameterPlain(c.parameter, c.value);
        const Stereo after = rig.Run(filter, std::vector<float>(48, 0.0f));
        for (float v : after.left)
            ASSERT_EQ(v, 0.0f) << c.name;
    }
}

// Index-valued plain values set outside their ranges are held: the mode to
// 0..4 and the stage count to 1..3 (NaN gives the lowest).
TEST(MultiModeFilterRanges, ModeAndSlopeAreHeldToTheirIndices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float mode, slope;
        int32_t expectedMode;
        uint32_t expectedStages;
    } cases[] = {{9.0f, 120.0f, 4, 3},
                 {-2.0f, 0.0f, 0, 1},
                 {nan, nan, 0, 1},
                 {2.0f, 48.0f, 2, 3},
                 {3.7f, 30.0f, 3, 2}};
    for (const auto& c : cases)
    {
        MultiModeFilter filter;
        filter.SetParameterPlain(MultiModeFilter::kMode, c.mode);
        filter.SetParameterPlain(MultiModeFilter::kSlope, c.slope);
        filter.SetSampleRate(44100.0f);
        EffectRig rig(MultiModeFilter::kNumInputs, 44100.0f);
        const Stereo out = rig.Run(filter, Noise(441, 0.5f));
        EXPECT_EQ(filter.GetMode(), c.expectedMode) << c.mode;
        EXPECT_EQ(filter.GetStageCount(), c.expectedStages) << c.slope;
        EXPECT_TRUE(AllFinite(out.left));
    }
}

class MultiModeFilterRangeEnds : public ::testing::TestWithParam<float>
{
};

// Every mode with every parameter at its range ends, plus plain values far
// outside them, at low and high rates: the cut-off stays below Nyquist and
// nothing becomes NaN or infinite.
TEST_P(MultiModeFilterRangeEnds, OutputsStayFinite)
{
    const float rate = GetParam();
    const float ends[] = {0.0f, 1.0f};
    for (int mode = 0; mode <= 4; ++mode)
        for (const float freq : ends)
            for (const float q : ends)
                for (const float comb : ends)
                {
                    MultiModeFilter filter;
                    filter.SetParameter(MultiModeFilter::kWet, 1.0f);
                    filter.SetParameterPlain(MultiModeFilter::kMode, static_cast<float>(mode));
                    filter.SetParameter(MultiModeFilter::kSlope, 1.0f);
                    filter.SetParameter(MultiModeFilter::kFreq, freq);
                    filter.SetParameter(MultiModeFilter::kQ, q);
                    filter.SetParameter(MultiModeFilter::kCombFreq, comb);
                    filter.SetSampleRate(rate);
                    EffectRig rig(MultiModeFilter::kNumInputs, rate);
                    rig.Modulate(MultiModeFilter::kFreqInput, 1.0f);
                    rig.Modulate(MultiModeFilter::kQInput, 1.0f);
                    const Stereo out = rig.Run(filter, Noise(static_cast<size_t>(rate / 10), 1.0f));
                    ASSERT_TRUE(AllFinite(out.left) && AllFinite(out.right))
                        << mode << " " << freq << " " << q;
                    // Stable: once the 10 ms compensation glide is over, the
                    // resonance is held to a moderate level.
                    ASSERT_LT(PeakOf(out.left, out.left.size() / 2), 100.0f)
                        << mode << " " << freq << " " << q;
                    ASSERT_LT(filter.GetCutoffInUse(), 0.5f * rate);
                }
    const float wild[] = {0.0f, -100.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()};
    for (int mode = 0; mode <= 4; ++mode)
        for (const float v : wild)
        {
            MultiModeFilter filter;
            filter.SetParameterPlain(MultiModeFilter::kMode, static_cast<float>(mode));
            for (uint32_t p : {MultiModeFilter::kWet, MultiModeFilter::kFreq, MultiModeFilter::kQ,
                               MultiModeFilter::kCombFreq})
                filter.SetParameterPlain(p, v);
            filter.SetSampleRate(rate);
            EffectRig rig(MultiModeFilter::kNumInputs, rate);
            const Stereo out = rig.Run(filter, Noise(static_cast<size_t>(rate / 20), 1.0f));
            ASSERT_TRUE(AllFinite(out.left) && AllFinite(out.right)) << mode << " " << v;
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, MultiModeFilterRangeEnds, ::testing::Values(22050.0f, 32000.0f, 192000.0f));

// Without a right input or output the filter runs one channel and still
// writes a present right output, as a copy of the left.
TEST(MultiModeFilterChannels, MissingRightInputGivesACopiedRightOutput)
{
    MultiModeFilter filter = MakeFilter(1.0f, MultiModeFilter::kLowPass, 24.0f, 1000.0f, 2.0f);
    filter.SetSampleRate(48000.0f);
    EffectRig rig(MultiModeFilter::kNumInputs, 48000.0f);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(filter, Noise(960, 0.5f));
    EXPECT_EQ(out.right, out.left);
}

TEST(MultiModeFilterChannels, BitIdenticalWithAndWithoutDenormalFlushing)
{
    for (int mode = 0; mode <= 4; ++mode)
    {
        auto render = [mode](bool flush)
        {
            MultiModeFilter filter = MakeFilter(1.0f, mode, 36.0f, 300.0f, 10.0f);
            filter.SetParameter(MultiModeFilter::kQ, 0.9f);
            filter.SetSampleRate(44100.0f);
            EffectRig rig(MultiModeFilter::kNumInputs, 44100.0f);
            std::vector<float> x = Impulse(88200);
            return RunBothChannels(rig, filter, x, flush);
        };
        const PlainAndFlushed runs = RenderPlainAndFlushed(render);
        EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left)) << mode;
        EXPECT_EQ(CountSubnormal(runs.plain.left), 0u) << mode;
    }
}

} // namespace
} // namespace Velkaro::dsp
