/*
 * Checks the equaliser's parameter table, the response of its sections, its smoothing, its filter
 * state and its behaviour at extreme settings. Tests that process audio set the parameters, then
 * the sample rate, and run a signal through an EffectRig. Responses are measured from impulse
 * output and compared in dB with the Cookbook designs, while the smoothing tests feed silence one
 * block at a time and read the section values between blocks. State is checked by comparing the
 * output of two instances sample by sample. Each test builds its own equalisers, so the tests do
 * not depend on their order.
 */
#include "dsplib/effects/ParamEq.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// At this rate the rig's block is 48 frames, or 1 ms, and the per-block glide steps written out in
// the smoothing tests rely on that.
constexpr float kParamEqRate = 48000.0f;

// Every section off: the tests switch on what they look at.
void SwitchEverythingOff(ParamEq& eq)
{
    // Needed because a new equaliser is not neutral: both shelves and peak bands 1, 2 and 8 start
    // switched on. Only the switches are touched here; the settings, "Scale" and smoothing keep
    // their values.
    for (uint32_t index : {ParamEq::kLFShelvOn, ParamEq::kHFShelvOn, ParamEq::kLPOn, ParamEq::kHPOn})
        eq.SetParameter(index, 0.0f);
    // The peak switches are consecutive records, so band i + 1 is reached by adding i to the first
    // index.
    for (uint32_t i = 0; i < ParamEq::kPeakCount; ++i)
        eq.SetParameter(ParamEq::kPeakOn1 + i, 0.0f);
}

TEST(ParamEqParameters, NamesFollowTheTableWithTheLastBandNamedLast)
{
    ParamEq eq("ParamEq");
    ASSERT_EQ(eq.GetParameterCount(), ParamEq::kParameterCount);
    // The two counts differ by one because the last record, index 49, is the count marker: it has
    // a name and a value like the others but is not among the addressed parameters.
    EXPECT_EQ(ParamEq::kParameterCount, 50u);
    EXPECT_EQ(ParamEq::kAddressedParameterCount, 49u);
    const struct
    {
        // The rows sit mostly at the edges of the groups, where a shift by one would show. Peak
        // records come in four runs of eight: switches 11 to 18, cutoffs 19 to 26, gains 27 to 34
        // and bandwidths 35 to 42. The last switch keeps its number, "PeakOn8", whereas the other
        // three runs end in "Last".
        uint32_t index;
        const char* name;
    } cases[] = {
        {0, "ParamEq_Scale"},
        {1, "ParamEq_LPOn"},
        {3, "ParamEq_LPQ"},
        {6, "ParamEq_HPQ"},
        {7, "ParamEq_LFShelvOn"},
        {10, "ParamEq_LFShelvQ"},
        {11, "ParamEq_PeakOn1"},
        {18, "ParamEq_PeakOn8"},
        {19, "ParamEq_PeakCutoff1"},
        {25, "ParamEq_PeakCutoff7"},
        {26, "ParamEq_PeakCutoffLast"},
        {27, "ParamEq_PeakGain1"},
        {34, "ParamEq_PeakGainLast"},
        {35, "ParamEq_PeakBandwidth1"},
        {42, "ParamEq_PeakBandwidthLast"},
        {43, "ParamEq_HFShelvOn"},
        {46, "ParamEq_HFShelvQ"},
        {47, "ParamEq_SmoothOn"},
        {48, "ParamEq_SmoothTimeMs"},
        {49, "ParamEq_ParamsNb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eq.GetParameterName(c.index), c.name) << c.index;
}

TEST(ParamEqParameters, ConstructionSetsTheSwitchesScaleAndRanges)
{
    ParamEq eq("ParamEq");
    const struct
    {
        uint32_t index;
        // A normalised 0 need not be a neutral value: the low shelf starts switched on with its
        // gain at the bottom of its range, which is -20 in plain units.
        float normalized;
        float plain;
    } cases[] = {
        {ParamEq::kScale, 1.0f, 1.0f},         {ParamEq::kLFShelvOn, 1.0f, 1.0f},
        {ParamEq::kHFShelvOn, 1.0f, 1.0f},     {ParamEq::kPeakOn1, 1.0f, 1.0f},
        {ParamEq::kPeakOn1 + 1, 1.0f, 1.0f},   {ParamEq::kPeakOn1 + 2, 0.0f, 0.0f},
        {ParamEq::kPeakOn1 + 7, 1.0f, 1.0f},   {ParamEq::kLPOn, 0.0f, 0.0f},
        {ParamEq::kLFShelvGain, 0.0f, -20.0f}, {ParamEq::kHFShelvQ, 0.0f, 0.1f},
        {ParamEq::kLFShelvCutoff, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(eq.GetParameter(c.index), c.normalized) << eq.GetParameterName(c.index);
        EXPECT_FLOAT_EQ(eq.GetParamValue(c.index), c.plain) << eq.GetParameterName(c.index);
    }
    // The default at 0 shows only the lower end of the cutoff range, so the upper end is read as
    // well.
    eq.SetParameter(ParamEq::kLFShelvCutoff, 1.0f);
    EXPECT_FLOAT_EQ(eq.GetParamValue(ParamEq::kLFShelvCutoff), 20000.0f);
}

// The ranges the module installs on its shelf records and "Scale", at both
// ends and the middle of the knob (all linear).
TEST(ParamEqParameters, ShelfRecordsAndScaleCoverTheirRanges)
{
    const struct
    {
        uint32_t index;
        float low, high;
    } cases[] = {
        {ParamEq::kScale, 0.0f, 1.0f},
        {ParamEq::kLFShelvCutoff, 0.0f, 20000.0f},
        {ParamEq::kLFShelvGain, -20.0f, 20.0f},
        {ParamEq::kLFShelvQ, 0.1f, 20.0f},
        {ParamEq::kHFShelvCutoff, 0.0f, 20000.0f},
        {ParamEq::kHFShelvGain, -20.0f, 20.0f},
        {ParamEq::kHFShelvQ, 0.1f, 20.0f},
    };
    ParamEq eq("ParamEq");
    for (const auto& c : cases)
    {
        const std::string name = eq.GetParameterName(c.index);
        eq.SetParameter(c.index, 0.0f);
        EXPECT_FLOAT_EQ(eq.GetParamValue(c.index), c.low) << name;
        // The midpoint pins the curve between the ends. Q from 0.1 to 20 must read 10.05 here and
        // a gain from -20 to 20 must read 0; a logarithmic mapping could meet both ends of the Q
        // range and still miss this value.
        eq.SetParameter(c.index, 0.5f);
        EXPECT_FLOAT_EQ(eq.GetParamValue(c.index), 0.5f * (c.low + c.high)) << name;
        eq.SetParameter(c.index, 1.0f);
        EXPECT_FLOAT_EQ(eq.GetParamValue(c.index), c.high) << name;
    }
}

// One section on, its settings given as plain values; the response measured
// from the impulse response is checked against the cookbook design.
struct ParamEqResponseCase
{
    const char* what;
    uint32_t onIndex;
    uint32_t cutoffIndex;
    uint32_t gainIndex; // unused for the pass filters
    // For a peak band this is the bandwidth parameter, whose plain value goes to the reference
    // design as its Q.
    uint32_t qIndex;
    float frequency;
    // The gain as set on the parameter, before "Scale" is applied.
    float gainDb;
    float q;
    float scale;
    // One signature for all designs, so that a row can point straight at a Cookbook function that
    // takes a gain.
    Biquad (*reference)(double f, double fs, double q, double gainDb);
};

// Adapts the low-pass design to the table's signature by ignoring the gain, which a pass filter
// does not have.
Biquad LowPassRef(double f, double fs, double q, double)
{
    return Cookbook::LowPass(f, fs, q);
}
Biquad HighPassRef(double f, double fs, double q, double)
{
    return Cookbook::HighPass(f, fs, q);
}

class ParamEqResponse : public ::testing::TestWithParam<ParamEqResponseCase>
{
};

TEST_P(ParamEqResponse, MatchesTheCookbookDesign)
{
    const ParamEqResponseCase c = GetParam();
    ParamEq eq("ParamEq");
    SwitchEverythingOff(eq);
    eq.SetParameter(c.onIndex, 1.0f);
    eq.SetParameterPlain(c.cutoffIndex, c.frequency);
    // kParamsNb stands for "no gain" in a row, so pass filter rows leave every gain parameter
    // alone.
    if (c.gainIndex != ParamEq::kParamsNb)
        eq.SetParameterPlain(c.gainIndex, c.gainDb);
    eq.SetParameterPlain(c.qIndex, c.q);
    eq.SetParameterPlain(ParamEq::kScale, c.scale);
    eq.SetSampleRate(kParamEqRate);

    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    // 16384 samples are about 0.34 s, long enough for these sections to ring out, so cutting the
    // response off there does not disturb the measured magnitude.
    const Stereo out = rig.Run(eq, Impulse(16384), Impulse(16384));
    // "Scale" multiplies the gain in dB, not the linear amplitude: the row with 12 dB at scale 0.5
    // is compared with a 6 dB peak.
    const Biquad reference = c.reference(c.frequency, kParamEqRate, c.q, c.gainDb * c.scale);
    for (double f : {30.0, 100.0, 250.0, 700.0, 1000.0, 2000.0, 4500.0, 8000.0, 12000.0, 18000.0})
    {
        const double expected = ToDb(reference.Magnitude(f, kParamEqRate));
        if (expected < -60.0)
            continue; // deep stop band: single precision noise floor
        EXPECT_NEAR(ToDb(MagnitudeAt(out.left, f, kParamEqRate)), expected, 0.05)
            << c.what << " at " << f << " Hz";
        EXPECT_NEAR(ToDb(MagnitudeAt(out.right, f, kParamEqRate)), expected, 0.05)
            << c.what << " right at " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ParamEqResponse,
    ::testing::Values(ParamEqResponseCase{"low shelf boost", ParamEq::kLFShelvOn, ParamEq::kLFShelvCutoff,
                                          ParamEq::kLFShelvGain, ParamEq::kLFShelvQ, 200.0f, 9.0f, 0.7f, 1.0f,
                                          &Cookbook::LowShelf},
                      ParamEqResponseCase{"high shelf cut", ParamEq::kHFShelvOn, ParamEq::kHFShelvCutoff,
                                          ParamEq::kHFShelvGain, ParamEq::kHFShelvQ, 5000.0f, -6.0f, 1.0f,
                                          1.0f, &Cookbook::HighShelf},
                      ParamEqResponseCase{"peak band 3", ParamEq::kPeakOn1 + 2, ParamEq::kPeakCutoff1 + 2,
                                          ParamEq::kPeakGain1 + 2, ParamEq::kPeakBandwidth1 + 2, 1000.0f,
                                          12.0f, 2.0f, 1.0f, &Cookbook::Peaking},
                      ParamEqResponseCase{"last peak band", ParamEq::kPeakOn1 + 7, ParamEq::kPeakCutoff1 + 7,
                                          ParamEq::kPeakGain1 + 7, ParamEq::kPeakBandwidth1 + 7, 8000.0f,
                                          -9.0f, 4.0f, 1.0f, &Cookbook::Peaking},
                      ParamEqResponseCase{"peak halved by scale", ParamEq::kPeakOn1, ParamEq::kPeakCutoff1,
                                          ParamEq::kPeakGain1, ParamEq::kPeakBandwidth1, 700.0f, 12.0f, 1.0f,
                                          0.5f, &Cookbook::Peaking},
                      ParamEqResponseCase{"low-pass", ParamEq::kLPOn, ParamEq::kLPCutoff, ParamEq::kParamsNb,
                                          ParamEq::kLPQ, 2000.0f, 0.0f, 0.7071f, 1.0f, &LowPassRef},
                      ParamEqResponseCase{"resonant high-pass", ParamEq::kHPOn, ParamEq::kHPCutoff,
                                          ParamEq::kParamsNb, ParamEq::kHPQ, 300.0f, 0.0f, 2.0f, 1.0f,
                                          &HighPassRef}));

// Sections in series multiply their magnitudes, which is a sum in dB. Three kinds of section are
// on at once, so one that was fed the dry input instead of the previous section's output would
// miss the total.
TEST(ParamEqChain, CascadedSectionsMultiplyTheirResponses)
{
    ParamEq eq("ParamEq");
    SwitchEverythingOff(eq);
    eq.SetParameter(ParamEq::kLFShelvOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 150.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvGain, -8.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvQ, 0.8f);
    eq.SetParameter(ParamEq::kPeakOn1 + 4, 1.0f);
    eq.SetParameterPlain(ParamEq::kPeakCutoff1 + 4, 2500.0f);
    eq.SetParameterPlain(ParamEq::kPeakGain1 + 4, 6.0f);
    eq.SetParameterPlain(ParamEq::kPeakBandwidth1 + 4, 1.5f);
    eq.SetParameter(ParamEq::kHPOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kHPCutoff, 40.0f);
    eq.SetParameterPlain(ParamEq::kHPQ, 0.7071f);
    eq.SetSampleRate(kParamEqRate);

    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    // About 0.68 s of response, which leaves ample room for the slow tail of the 40 Hz high-pass.
    const Stereo out = rig.Run(eq, Impulse(32768), Impulse(32768));
    for (double f : {60.0, 150.0, 600.0, 2500.0, 9000.0})
    {
        const double expected =
            ToDb(Cookbook::LowShelf(150, kParamEqRate, 0.8, -8).Magnitude(f, kParamEqRate)) +
            ToDb(Cookbook::Peaking(2500, kParamEqRate, 1.5, 6).Magnitude(f, kParamEqRate)) +
            ToDb(Cookbook::HighPass(40, kParamEqRate, 0.7071).Magnitude(f, kParamEqRate));
        // Single-precision coefficients near 40 Hz: a little more room there.
        EXPECT_NEAR(ToDb(MagnitudeAt(out.left, f, kParamEqRate)), expected, f < 100.0 ? 0.1 : 0.05) << f;
    }
}

TEST(ParamEqChain, WithEverySectionOffTheOutputIsTheInput)
{
    ParamEq eq("ParamEq");
    SwitchEverythingOff(eq);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    const std::vector<float> left = Noise(960, 0.8f, 1);
    const std::vector<float> right = Noise(960, 0.8f, 2);
    const Stereo out = rig.Run(eq, left, right);
    // Exact equality, not a tolerance: with no section on, the samples must come through without
    // any arithmetic that could round them.
    EXPECT_EQ(out.left, left);
    EXPECT_EQ(out.right, right);
}

TEST(ParamEqChain, ScaleZeroFlattensShelvesAndPeaksButKeepsThePassFilters)
{
    ParamEq eq("ParamEq");
    SwitchEverythingOff(eq);
    eq.SetParameter(ParamEq::kLFShelvOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 300.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvGain, 12.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvQ, 0.7f);
    eq.SetParameter(ParamEq::kPeakOn1, 1.0f);
    eq.SetParameterPlain(ParamEq::kPeakCutoff1, 3000.0f);
    eq.SetParameterPlain(ParamEq::kPeakGain1, -12.0f);
    eq.SetParameterPlain(ParamEq::kPeakBandwidth1, 2.0f);
    eq.SetParameter(ParamEq::kLPOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kLPCutoff, 6000.0f);
    eq.SetParameterPlain(ParamEq::kLPQ, 0.7071f);
    // Every shelf and peak gain becomes its value times 0, that is 0 dB, and a 0 dB shelf or peak
    // is flat. The low-pass has no gain to scale and is all that remains.
    eq.SetParameterPlain(ParamEq::kScale, 0.0f);
    eq.SetSampleRate(kParamEqRate);

    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    const Stereo out = rig.Run(eq, Impulse(16384));
    // 100 Hz lies inside the shelf and 3000 Hz at the peak's centre, where unscaled gains would
    // show as roughly +12 and -12 dB against the low-pass alone.
    for (double f : {100.0, 3000.0, 6000.0, 12000.0})
        EXPECT_NEAR(ToDb(MagnitudeAt(out.left, f, kParamEqRate)),
                    ToDb(Cookbook::LowPass(6000, kParamEqRate, 0.7071).Magnitude(f, kParamEqRate)), 0.05)
            << f;
}

TEST(ParamEqChain, ScaleModulationReDerivesEveryGainInTheSameBlock)
{
    ParamEq eq("ParamEq");
    SwitchEverythingOff(eq);
    eq.SetParameter(ParamEq::kPeakOn1, 1.0f);
    eq.SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
    eq.SetParameterPlain(ParamEq::kPeakGain1, 10.0f);
    eq.SetParameterPlain(ParamEq::kPeakBandwidth1, 1.0f);
    eq.SetParameter(ParamEq::kHFShelvOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kHFShelvCutoff, 4000.0f);
    eq.SetParameterPlain(ParamEq::kHFShelvGain, 8.0f);
    eq.SetParameterPlain(ParamEq::kHFShelvQ, 0.7f);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    // One block without modulation first, so the gains are already derived at full scale and the
    // change read below must come from the single modulated block.
    rig.Run(eq, std::vector<float>(rig.Frames(), 0.0f));
    rig.Modulate(ParamEq::kScaleInput, -0.75f); // normalised 1 - 0.75
    rig.Run(eq, std::vector<float>(rig.Frames(), 0.0f));
    // The section getter returns the gain after scaling: 10 dB times 0.25 is 2.5, and the shelf's
    // 8 dB times 0.25 is 2.
    EXPECT_FLOAT_EQ(eq.GetSectionGain(ParamEq::kFirstPeak), 2.5f);
    EXPECT_FLOAT_EQ(eq.GetSectionGain(ParamEq::kHighShelf), 2.0f);
}

TEST(ParamEqChain, MonoInputIsCopiedToTheRightOutputWithOrWithoutTheHighPass)
{
    // The shelves and some peaks are left on, so the left output differs from the input. The right
    // output must therefore repeat the processed left channel, both with the high-pass in the
    // chain and without it.
    for (float highPass : {0.0f, 1.0f})
    {
        ParamEq eq("ParamEq");
        eq.SetParameter(ParamEq::kHPOn, highPass);
        eq.SetParameterPlain(ParamEq::kHPCutoff, 200.0f);
        eq.SetParameterPlain(ParamEq::kHPQ, 0.7f);
        eq.SetSampleRate(kParamEqRate);
        EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
        // Has to come before Run, which then presents the effect with a left input only.
        rig.RemoveRightInput();
        const Stereo out = rig.Run(eq, Noise(480, 0.5f));
        EXPECT_EQ(out.right, out.left) << "high-pass " << highPass;
    }
}

TEST(ParamEqChain, WithoutALeftInputThePresentOutputsAreSilenced)
{
    ParamEq eq("ParamEq");
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    // Takes the left input pointer out of the rig's block before the run. The noise passed to Run
    // must then not reach either output, and both have to hold exact zeros.
    rig.Block().mInputs[0] = nullptr;
    const Stereo out = rig.Run(eq, Noise(96, 0.5f));
    EXPECT_EQ(out.left, std::vector<float>(96, 0.0f));
    EXPECT_EQ(out.right, std::vector<float>(96, 0.0f));
}

TEST(ParamEqSwitches, ASwitchAtExactlyHalfIsOffButSmoothingAtHalfIsOn)
{
    ParamEq eq("ParamEq");
    // A section needs a value above 0.5, while smoothing accepts 0.5 itself. The high shelf starts
    // switched on, so reading it as off shows that 0.5 really turns a section off; 0.51 is just
    // enough to turn one on.
    eq.SetParameter(ParamEq::kLPOn, 0.5f);
    eq.SetParameter(ParamEq::kHFShelvOn, 0.5f);
    eq.SetParameter(ParamEq::kPeakOn1 + 3, 0.51f);
    eq.SetParameterPlain(ParamEq::kSmoothOn, 0.5f);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    // The states are read after a block has been processed with the new switch values.
    rig.Run(eq, std::vector<float>(rig.Frames(), 0.0f));
    EXPECT_FALSE(eq.IsSectionOn(ParamEq::kLowPass));
    EXPECT_FALSE(eq.IsSectionOn(ParamEq::kHighShelf));
    EXPECT_TRUE(eq.IsSectionOn(ParamEq::kFirstPeak + 3));
    EXPECT_TRUE(eq.IsSmoothing());
}

TEST(ParamEqSmoothing, ShelfFrequencyGlidesAtTheRangePerSmoothingTime)
{
    ParamEq eq("ParamEq");
    eq.SetParameterPlain(ParamEq::kSmoothOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kSmoothTimeMs, 100.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 100.0f);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    const std::vector<float> silence(rig.Frames(), 0.0f);
    rig.Run(eq, silence);
    // The shelf frequency is at its parameter value after the first block even with smoothing on,
    // so the glide measured below has a known start.
    ASSERT_FLOAT_EQ(eq.GetSectionFrequency(ParamEq::kLowShelf), 100.0f);

    eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 10100.0f);
    // 20000 Hz per 100 ms: 200 Hz per block of 1 ms, 10000 Hz in 50 blocks.
    for (int block = 1; block <= 50; ++block)
    {
        rig.Run(eq, silence);
        // The tolerance is tiny against the 200 Hz step, so a glide that is one block early or
        // late fails at once, and the fatal check stops at the first wrong block.
        ASSERT_NEAR(eq.GetSectionFrequency(ParamEq::kLowShelf), 100.0f + 200.0f * block, 0.05f) << block;
    }
    // One block beyond the 50 absorbs a rounded sum that ends just short, and also shows that the
    // glide stops at its target instead of running past it.
    rig.Run(eq, silence);
    EXPECT_FLOAT_EQ(eq.GetSectionFrequency(ParamEq::kLowShelf), 10100.0f);
}

// Each smoother crosses its record's whole range in one smoothing time: the
// shelf Q (range 19.9) starts a reset from 0.70710677 whatever its parameter
// holds, and a peak frequency, an identity record of range 1, moves 1 Hz per
// smoothing time.
TEST(ParamEqSmoothing, AfterAResetTheShelfQAndAPeakFrequencyGlideAtTheirRecordsRanges)
{
    ParamEq eq("ParamEq");
    eq.SetParameterPlain(ParamEq::kSmoothOn, 1.0f);
    eq.SetParameterPlain(ParamEq::kSmoothTimeMs, 100.0f);
    eq.SetParameterPlain(ParamEq::kLFShelvQ, 5.0f);
    eq.SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    const std::vector<float> silence(rig.Frames(), 0.0f);
    // 0.1 s at 48 kHz is 4800 frames, or 100 blocks of 48, so the Q moves by 0.199 per block and
    // stands near 1.702 after the five blocks checked first.
    const float blocksPerTime = 0.1f * kParamEqRate / static_cast<float>(rig.Frames());
    const float qStep = 19.9f / blocksPerTime;
    for (int block = 1; block <= 5; ++block)
    {
        rig.Run(eq, silence);
        ASSERT_NEAR(eq.GetSectionQ(ParamEq::kLowShelf), 0.70710677f + qStep * block, 1e-4f) << block;
    }
    // From 0.7071 to 5 takes 22 steps of 0.199. Together with the five above, 35 blocks have
    // passed, which is more than enough to arrive.
    for (int block = 0; block < 30; ++block)
        rig.Run(eq, silence);
    EXPECT_FLOAT_EQ(eq.GetSectionQ(ParamEq::kLowShelf), 5.0f);

    // Unlike the shelf Q, the peak frequency takes its parameter value at the start. It also shows
    // that a plain value may lie far outside the record's range of 1 without being clamped.
    ASSERT_FLOAT_EQ(eq.GetSectionFrequency(ParamEq::kFirstPeak), 1000.0f);
    // The target is 10 Hz away but 100 blocks cover only 1 Hz, so the value read below is still in
    // mid-glide, near 1001 Hz.
    eq.SetParameterPlain(ParamEq::kPeakCutoff1, 1010.0f);
    const int blocks = static_cast<int>(blocksPerTime);
    for (int block = 0; block < blocks; ++block)
        rig.Run(eq, silence);
    EXPECT_NEAR(eq.GetSectionFrequency(ParamEq::kFirstPeak), 1000.0f + blocks / blocksPerTime, 1e-3f);
}

// Every shelf and peak smoother moves by its record's range per smoothing
// time (100 ms: 100 blocks of 48 frames at 48 kHz), in one step per block,
// and lands on its target. A gain's target is the gain times "Scale".
TEST(ParamEqSmoothing, EverySmootherStepsItsRangePerSmoothingTime)
{
    enum class Setting
    {
        Frequency,
        Gain,
        Q,
    };
    const struct
    {
        const char* name;
        uint32_t index;
        uint32_t section;
        Setting setting;
        float scale;
        // Parameter values, before "Scale". The high-shelf Q starts at 0.70710677 because a reset
        // puts it there; any other start would still be gliding when the test begins to measure.
        float from, to;
        // The record's range divided by 100 blocks: 20000 gives 200, 40 gives 0.4, 19.9 gives
        // 0.199 and an identity record's 1 gives 0.01. "Scale" does not shrink it: at half scale a
        // shelf gain still moves 0.4 per block towards its halved target.
        float stepPerBlock;
    } cases[] = {
        {"high-shelf frequency", ParamEq::kHFShelvCutoff, ParamEq::kHighShelf, Setting::Frequency, 1.0f,
         100.0f, 10100.0f, 200.0f},
        {"low-shelf gain", ParamEq::kLFShelvGain, ParamEq::kLowShelf, Setting::Gain, 1.0f, -20.0f, 0.0f,
         0.4f},
        {"high-shelf gain at half scale", ParamEq::kHFShelvGain, ParamEq::kHighShelf, Setting::Gain, 0.5f,
         -20.0f, 20.0f, 0.4f},
        {"high-shelf Q", ParamEq::kHFShelvQ, ParamEq::kHighShelf, Setting::Q, 1.0f, 0.70710677f, 4.0f,
         0.199f},
        {"peak gain at half scale", ParamEq::kPeakGain1 + 1, ParamEq::kFirstPeak + 1, Setting::Gain, 0.5f,
         0.0f, 0.5f, 0.01f},
        {"peak bandwidth", ParamEq::kPeakBandwidth1 + 2, ParamEq::kFirstPeak + 2, Setting::Q, 1.0f, 1.0f,
         1.2f, 0.01f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParamEq eq("ParamEq");
        eq.SetParameterPlain(ParamEq::kSmoothOn, 1.0f);
        eq.SetParameterPlain(ParamEq::kSmoothTimeMs, 100.0f);
        eq.SetParameterPlain(ParamEq::kScale, c.scale);
        eq.SetParameterPlain(c.index, c.from);
        eq.SetSampleRate(kParamEqRate);
        EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
        // The step figures in the table hold for 48 frames per block only, so another block size
        // must stop the test here.
        ASSERT_EQ(rig.Frames(), 48u);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        // Captures the equaliser by reference, so each call reads the section as the latest block
        // left it.
        auto value = [&]
        {
            switch (c.setting)
            {
            case Setting::Frequency:
                return eq.GetSectionFrequency(c.section);
            case Setting::Gain:
                return eq.GetSectionGain(c.section);
            default:
                return eq.GetSectionQ(c.section);
            }
        };
        const bool gain = c.setting == Setting::Gain;
        // Section gains are read after scaling, so the ends are scaled too: the half-scale shelf
        // row, -20 to 20, is followed from -10 to 10. Frequency and Q are compared as they are.
        const float from = gain ? c.from * c.scale : c.from;
        const float to = gain ? c.to * c.scale : c.to;
        // The first block after the set-up re-derives the gains from "Scale"
        // (one step towards 0 dB and back): let it pass.
        for (int block = 0; block < 3; ++block)
            rig.Run(eq, silence);
        ASSERT_NEAR(value(), from, 1e-4f);

        eq.SetParameterPlain(c.index, c.to);
        const float direction = to > from ? 1.0f : -1.0f;
        // Rounds up because the last step may be shorter. The Q row covers 3.293 in steps of
        // 0.199, or 16.5 steps, so this gives 17; the loop checks the 16 full steps and leaves the
        // landing to the blocks after it.
        const int blocks = static_cast<int>(std::ceil((to - from) * direction / c.stepPerBlock));
        for (int block = 1; block < blocks; ++block)
        {
            rig.Run(eq, silence);
            // The tolerance is a thousandth of the distance covered so far, growing with the block
            // number as the rounding of repeated additions builds up.
            ASSERT_NEAR(value(), from + direction * c.stepPerBlock * block, 1e-3f * c.stepPerBlock * block)
                << "block " << block;
        }
        // The last step lands on the target (one block later when the
        // rounded steps fall just short of it).
        rig.Run(eq, silence);
        rig.Run(eq, silence);
        EXPECT_FLOAT_EQ(value(), to);
    }
}

// A reset clears every section's state: the output after it is what a fresh
// equaliser gives.
TEST(ParamEqLifecycle, AResetAfterAPlayedBlockStartsFromSilence)
{
    auto makeEq = []
    {
        auto eq = std::make_unique<ParamEq>("ParamEq");
        eq->SetParameterPlain(ParamEq::kLFShelvCutoff, 200.0f);
        eq->SetParameterPlain(ParamEq::kLFShelvGain, 6.0f);
        eq->SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
        eq->SetParameterPlain(ParamEq::kPeakGain1, 9.0f);
        eq->SetParameterPlain(ParamEq::kPeakBandwidth1, 2.0f);
        eq->SetParameter(ParamEq::kHPOn, 1.0f);
        eq->SetParameterPlain(ParamEq::kHPCutoff, 80.0f);
        eq->SetParameterPlain(ParamEq::kHPQ, 0.7f);
        eq->SetSampleRate(kParamEqRate);
        return eq;
    };
    std::unique_ptr<ParamEq> played = makeEq();
    std::unique_ptr<ParamEq> fresh = makeEq();
    EffectRig playedRig(ParamEq::kNumInputs, kParamEqRate);
    EffectRig freshRig(ParamEq::kNumInputs, kParamEqRate);
    // Twenty blocks of noise leave every active section with non-zero state, without which a reset
    // that cleared nothing could pass.
    playedRig.Run(*played, Noise(playedRig.Frames() * 20, 0.8f), Noise(playedRig.Frames() * 20, 0.8f, 3));
    // Must drop the filter state but keep the parameters, as the fresh instance it is compared
    // with has the same settings.
    played->Reset(true);
    const std::vector<float> in = Noise(playedRig.Frames() * 4, 0.5f, 5);
    const Stereo afterReset = playedRig.Run(*played, in, in);
    const Stereo fromNew = freshRig.Run(*fresh, in, in);
    EXPECT_EQ(afterReset.left, fromNew.left);
    EXPECT_EQ(afterReset.right, fromNew.right);
}

// A switched-off section is skipped, its state neither updated nor cleared:
// switched on again it goes on from the state it had, as if the blocks it
// missed had never come.
TEST(ParamEqLifecycle, ASectionSwitchedOffResumesFromTheStateItHad)
{
    auto makeEq = []
    {
        auto eq = std::make_unique<ParamEq>("ParamEq");
        // With one section left to switch, the equaliser passes its input through unchanged while
        // that section is off, which the test uses below.
        SwitchEverythingOff(*eq);
        eq->SetParameter(ParamEq::kPeakOn1, 1.0f);
        eq->SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
        eq->SetParameterPlain(ParamEq::kPeakGain1, 9.0f);
        eq->SetParameterPlain(ParamEq::kPeakBandwidth1, 2.0f);
        eq->SetSampleRate(kParamEqRate);
        return eq;
    };
    std::unique_ptr<ParamEq> switched = makeEq();
    std::unique_ptr<ParamEq> unbroken = makeEq();
    EffectRig switchedRig(ParamEq::kNumInputs, kParamEqRate);
    EffectRig unbrokenRig(ParamEq::kNumInputs, kParamEqRate);
    const uint32_t frames = switchedRig.Frames();
    const std::vector<float> before = Noise(frames * 10, 0.8f, 7);
    switchedRig.Run(*switched, before, before);
    unbrokenRig.Run(*unbroken, before, before);

    switched->SetParameter(ParamEq::kPeakOn1, 0.0f);
    const std::vector<float> missed = Noise(frames * 2, 0.8f, 8);
    // This run has two jobs: it plays the blocks the section misses, and it proves the section was
    // really skipped, as the output equals the input exactly. The unbroken instance is not given
    // these blocks.
    EXPECT_EQ(switchedRig.Run(*switched, missed, missed).left, missed);
    switched->SetParameter(ParamEq::kPeakOn1, 1.0f);

    const std::vector<float> after = Noise(frames * 4, 0.5f, 9);
    const Stereo resumed = switchedRig.Run(*switched, after, after);
    const Stereo expected = unbrokenRig.Run(*unbroken, after, after);
    // Equal only if the state was frozen. Clearing it, or updating it during the missed blocks,
    // would change the first samples after the switch.
    EXPECT_EQ(resumed.left, expected.left);
    EXPECT_EQ(resumed.right, expected.right);
}

// The count marker after the last addressed record drives nothing.
TEST(ParamEqParameters, TheCountMarkerChangesNothing)
{
    std::unique_ptr<ParamEq> eqs[2] = {std::make_unique<ParamEq>("ParamEq"),
                                       std::make_unique<ParamEq>("ParamEq")};
    for (auto& eq : eqs)
    {
        eq->SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
        eq->SetParameterPlain(ParamEq::kPeakGain1, 9.0f);
        eq->SetParameterPlain(ParamEq::kPeakBandwidth1, 2.0f);
        eq->SetSampleRate(kParamEqRate);
    }
    EffectRig rigs[2] = {EffectRig(ParamEq::kNumInputs, kParamEqRate),
                         EffectRig(ParamEq::kNumInputs, kParamEqRate)};
    // Both instances play the same noise before the marker is touched, so it is tested against
    // running filters and not only on a fresh start.
    const std::vector<float> first = Noise(rigs[0].Frames() * 3, 0.8f, 4);
    const std::vector<float> second = Noise(rigs[0].Frames() * 3, 0.8f, 6);
    rigs[0].Run(*eqs[0], first, first);
    rigs[1].Run(*eqs[1], first, first);
    for (float value : {1.0f, 0.5f})
    {
        // Only the second instance gets the marker. Both still play the same blocks on each pass,
        // so their states stay in step and the second value is tested as strictly as the first.
        eqs[1]->SetParameter(ParamEq::kParamsNb, value);
        EXPECT_EQ(rigs[1].Run(*eqs[1], second, second).left, rigs[0].Run(*eqs[0], second, second).left)
            << value;
    }
}

TEST(ParamEqSmoothing, ZeroSmoothingTimeReachesEveryValueWithinOneBlock)
{
    ParamEq eq("ParamEq");
    eq.SetParameterPlain(ParamEq::kSmoothOn, 1.0f);
    // With no time to divide by, the step must still come out usable: one block has to be enough,
    // without a division by zero leaving an infinite or NaN value behind.
    eq.SetParameterPlain(ParamEq::kSmoothTimeMs, 0.0f);
    eq.SetSampleRate(kParamEqRate);
    EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
    const std::vector<float> silence(rig.Frames(), 0.0f);
    rig.Run(eq, silence);
    // Both targets lie within their records' ranges, 7000 in the shelf's 20000 Hz and 0.75 in the
    // peak gain's 1.
    eq.SetParameterPlain(ParamEq::kHFShelvCutoff, 7000.0f);
    eq.SetParameterPlain(ParamEq::kPeakGain1, 0.75f);
    rig.Run(eq, silence);
    EXPECT_FLOAT_EQ(eq.GetSectionFrequency(ParamEq::kHighShelf), 7000.0f);
    EXPECT_FLOAT_EQ(eq.GetSectionGain(ParamEq::kFirstPeak), 0.75f);
}

// Values the formulas cannot take as they are: zero and negative Q and
// bandwidth, 0 Hz, frequencies at and past half the rate, NaN, huge gains.
struct ExtremeCase
{
    const char* what;
    // The switch that brings the extreme value into play. It is a section's switch in most rows,
    // and the smoothing switch in the row for the smoothing time.
    uint32_t onIndex;
    uint32_t index;
    // Given in plain units and free to leave the record's range; the shelf Q of 0, for example, is
    // below that record's lower end of 0.1.
    float plain;
};

class ParamEqExtremes : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P(ParamEqExtremes, OutputStaysFiniteAndBounded)
{
    const ExtremeCase c = GetParam();
    // The same frequency is extreme at one rate and ordinary at the other: 24000 and 30000 Hz lie
    // above 22050, half of 44100, but well below 96000, half of 192000.
    for (float rate : {44100.0f, 192000.0f})
    {
        ParamEq eq("ParamEq");
        eq.SetParameter(c.onIndex, 1.0f);
        eq.SetParameterPlain(c.index, c.plain);
        eq.SetSampleRate(rate);
        EffectRig rig(ParamEq::kNumInputs, rate);
        const Stereo out = rig.Run(eq, Noise(8192, 0.5f), Noise(8192, 0.5f, 7));
        EXPECT_TRUE(AllFinite(out.left)) << c.what << " at " << rate;
        EXPECT_TRUE(AllFinite(out.right)) << c.what << " at " << rate;
        // A filter that has begun to run away can still be finite after 8192 samples. The limit
        // catches that growth while leaving wide room for strong resonance.
        EXPECT_LT(PeakOf(out.left), 1e4f) << c.what << " at " << rate;
    }
}

// NaN needs its own row because every ordered comparison with it is false, so a limit written as a
// comparison can let it through. A gain of 5000 dB is a factor of 10 to the power 250, far beyond
// what a float can hold.
INSTANTIATE_TEST_SUITE_P(
    Values, ParamEqExtremes,
    ::testing::Values(
        ExtremeCase{"low-pass Q 0", ParamEq::kLPOn, ParamEq::kLPQ, 0.0f},
        ExtremeCase{"high-pass Q negative", ParamEq::kHPOn, ParamEq::kHPQ, -1.0f},
        ExtremeCase{"high-pass at 0 Hz", ParamEq::kHPOn, ParamEq::kHPCutoff, 0.0f},
        ExtremeCase{"low-pass past half the rate", ParamEq::kLPOn, ParamEq::kLPCutoff, 30000.0f},
        ExtremeCase{"peak bandwidth 0", ParamEq::kPeakOn1, ParamEq::kPeakBandwidth1, 0.0f},
        ExtremeCase{"peak bandwidth NaN", ParamEq::kPeakOn1, ParamEq::kPeakBandwidth1,
                    std::numeric_limits<float>::quiet_NaN()},
        ExtremeCase{"peak at half the rate", ParamEq::kPeakOn1, ParamEq::kPeakCutoff1, 24000.0f},
        ExtremeCase{"peak gain huge", ParamEq::kPeakOn1, ParamEq::kPeakGain1, 5000.0f},
        ExtremeCase{"peak frequency negative", ParamEq::kPeakOn1, ParamEq::kPeakCutoff1, -100.0f},
        ExtremeCase{"shelf Q 0", ParamEq::kLFShelvOn, ParamEq::kLFShelvQ, 0.0f},
        ExtremeCase{"high shelf at 0 Hz", ParamEq::kHFShelvOn, ParamEq::kHFShelvCutoff, 0.0f},
        ExtremeCase{"smoothing time negative", ParamEq::kSmoothOn, ParamEq::kSmoothTimeMs, -5.0f}));

// TEST derives from the plain GoogleTest base class, so although it shares the suite name above,
// it takes no parameter and makes its own loop over the records, the count marker included.
TEST(ParamEqExtremes, EveryParameterAtItsRangeEndsGivesFiniteOutput)
{
    for (uint32_t index = 0; index < ParamEq::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
        {
            ParamEq eq("ParamEq");
            // Everything on, so that every setting reaches the signal.
            for (uint32_t on : {ParamEq::kLPOn, ParamEq::kHPOn})
                eq.SetParameter(on, 1.0f);
            for (uint32_t i = 0; i < ParamEq::kPeakCount; ++i)
                eq.SetParameter(ParamEq::kPeakOn1 + i, 1.0f);
            // Set after the switches so that it wins when the index is itself a switch: an end
            // value of 0 then turns that section off again. For a peak frequency, an identity
            // record, the ends are 0 and 1 Hz.
            eq.SetParameter(index, end);
            eq.SetSampleRate(kParamEqRate);
            EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
            const Stereo out = rig.Run(eq, Noise(4800, 0.5f), Noise(4800, 0.5f, 3));
            EXPECT_TRUE(AllFinite(out.left) && AllFinite(out.right))
                << eq.GetParameterName(index) << " = " << end;
        }
}

TEST(ParamEqDenormals, TailIsBitIdenticalWithAndWithoutFlushing)
{
    // Builds a new equaliser and rig on each call, so the two renders start from equal state and
    // can differ only through the flush setting.
    auto render = [](bool flush)
    {
        ParamEq eq("ParamEq");
        eq.SetParameter(ParamEq::kLPOn, 1.0f);
        eq.SetParameterPlain(ParamEq::kLPCutoff, 18000.0f);
        eq.SetParameterPlain(ParamEq::kLPQ, 0.6f);
        eq.SetParameterPlain(ParamEq::kPeakCutoff1, 12000.0f);
        eq.SetParameterPlain(ParamEq::kPeakGain1, 3.0f);
        eq.SetParameterPlain(ParamEq::kPeakBandwidth1, 0.3f);
        eq.SetParameterPlain(ParamEq::kLFShelvCutoff, 100.0f);
        eq.SetParameterPlain(ParamEq::kHFShelvCutoff, 9000.0f);
        eq.SetSampleRate(kParamEqRate);
        EffectRig rig(ParamEq::kNumInputs, kParamEqRate);
        const std::vector<float> input = NoiseBurst(48000, 480, 0.9f);
        return RunBothChannels(rig, eq, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    // Checked first and fatally, as comparing samples makes sense only for outputs of equal
    // length.
    ASSERT_EQ(runs.plain.left.size(), runs.flushed.left.size());
    // Stricter than comparing floats, where +0 and -0 count as equal although their bits differ.
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    // Taken from the run without flushing: the decaying output has to reach zero without passing
    // through subnormal values even when the processor would keep them.
    EXPECT_EQ(CountSubnormal(runs.plain.left), 0u);
}

} // namespace
} // namespace Velkaro::dsp
