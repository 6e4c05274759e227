/*
 * Renders impulses, tones, noise and steps through a chorus and holds the output, or the values
 * its getters report, against figures worked out by hand or by formula. The usual path is to set
 * parameters, call SetSampleRate, build an EffectRig at the same rate, Run a signal and measure
 * the result. Order matters: a value set before SetSampleRate is the starting point, while one set
 * after a block has run is approached through a glide. A chorus keeps its delay lines, sweeps and
 * smoothers from one Run to the next, so tests of a change while playing call Run several times on
 * one object. No state is shared between tests, as each builds its own chorus.
 */
#include "dsplib/effects/Chorus.h"

#include "EffectTestRig.h"
#include "ModulatedDelayAnalysis.h"
#include "dsplib/framework/Smoother.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// At this rate 1 ms is 48 samples, so the 5 ms used by most tests is exactly 240 samples and an
// echo falls on a single output index. Sample positions such as 240, 480 and 720 below depend on
// it.
constexpr float kChorusRate = 48000.0f;
constexpr float kChorusNaN = std::numeric_limits<float>::quiet_NaN();

// One voice, no sweep, no feedback, wet only: the chorus is a plain delay.
void MakePlainDelay(Chorus& chorus, float delayMs)
{
    // Feedback is zeroed and the mix set to full wet here, so a test that needs other values must
    // set them after this call. The voice count is not touched: it stays at the 1 a new chorus
    // starts with.
    chorus.SetParameterPlain(Chorus::kDelay, delayMs);
    chorus.SetParameterPlain(Chorus::kDepth, 0.0f);
    chorus.SetParameterPlain(Chorus::kFeedback, 0.0f);
    chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
}

TEST(ChorusParameters, NamesCarryTheOwnersPrefixInTableOrder)
{
    Chorus chorus("FX1_Chorus");
    ASSERT_EQ(chorus.GetParameterCount(), Chorus::kParameterCount);
    // The position in this list is the parameter's index, so it has to follow the order of the
    // enum. The loop below is bounded by kParameterCount and not by the length of the list, so a
    // new parameter needs its name here as well.
    const char* names[] = {"DryWet",     "Delay",  "Depth",    "Freq",     "Feedback",       "FBPolarity",
                           "StereoMode", "Voices", "LFOShape", "MidiSync", "RateSyncedType", "RateSynced",
                           "LPFfc",      "HPFfc",  "LPFOn",    "HPFOn"};
    for (uint32_t i = 0; i < Chorus::kParameterCount; ++i)
        EXPECT_EQ(chorus.GetParameterName(i), std::string("FX1_Chorus_") + names[i]);
    EXPECT_FLOAT_EQ(chorus.GetParamValue(Chorus::kDryWet), 0.5f);
    EXPECT_FLOAT_EQ(chorus.GetParamValue(Chorus::kDelay), 5.0f);
    EXPECT_FLOAT_EQ(chorus.GetParamValue(Chorus::kDepth), 2.2f);
    EXPECT_NEAR(chorus.GetParamValue(Chorus::kFreq), 0.99f, 1e-5f);
    EXPECT_FLOAT_EQ(chorus.GetParamValue(Chorus::kVoices), 1.0f);
}

// Every record's value after construction and its plain values at both ends
// and the middle of the knob (stepped records: min + min(floor(v x k), max - min);
// "Freq" exponential of shape 1).
TEST(ChorusParameters, InitialValuesAndRangesFollowTheTable)
{
    // The curve bends the middle of the knob towards the low end: expm1(0.5) / expm1(1) is about
    // 0.378, which gives roughly 1.95 Hz where a linear knob would give 2.55 Hz.
    const float freqMiddle = static_cast<float>(0.1 + 4.9 * std::expm1(0.5) / std::expm1(1.0));
    // Worked rows for the stepped records: "Voices" has k = 3, so 0.5 gives 1 + floor(1.5) = 2.
    // "RateSynced" has k = 9, so 0.5 gives floor(4.5) = 4, and 1.0 gives 9, which the min() holds
    // to 8. A two-way switch already has the plain value 1 at 0.5.
    const struct
    {
        uint32_t index;
        float initial, atZero, atHalf, atOne;
    } cases[] = {
        {Chorus::kDryWet, 0.5f, 0.0f, 0.5f, 1.0f},          {Chorus::kDelay, 5.0f, 0.6f, 10.3f, 20.0f},
        {Chorus::kDepth, 2.2f, 0.0f, 5.0f, 10.0f},          {Chorus::kFreq, 0.99f, 0.1f, freqMiddle, 5.0f},
        {Chorus::kFeedback, 0.0f, 0.0f, 0.45f, 0.9f},       {Chorus::kFBPolarity, 0.0f, 0.0f, 1.0f, 1.0f},
        {Chorus::kStereoMode, 0.0f, 0.0f, 1.0f, 1.0f},      {Chorus::kVoices, 1.0f, 1.0f, 2.0f, 3.0f},
        {Chorus::kLFOShape, 0.0f, 0.0f, 1.0f, 1.0f},        {Chorus::kMidiSync, 0.0f, 0.0f, 1.0f, 1.0f},
        {Chorus::kRateSyncedType, 0.0f, 0.0f, 1.0f, 2.0f},  {Chorus::kRateSynced, 0.0f, 0.0f, 4.0f, 8.0f},
        {Chorus::kLPFfc, 20.0f, 20.0f, 10010.0f, 20000.0f}, {Chorus::kHPFfc, 20.0f, 20.0f, 5010.0f, 10000.0f},
        {Chorus::kLPFOn, 0.0f, 0.0f, 1.0f, 1.0f},           {Chorus::kHPFOn, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    Chorus chorus("Chorus");
    for (const auto& c : cases)
    {
        // Scaled by the top of the range, since single precision is relative: about 0.2 Hz for the
        // low-pass cut-off at 20000, but only 2e-5 for a switch.
        const float tolerance = 1e-5f * (1.0f + std::fabs(c.atOne));
        EXPECT_NEAR(chorus.GetParamValue(c.index), c.initial, tolerance) << c.index;
        // The knob positions are set and read back with no sample rate and no block in between, so
        // the plain value has to follow SetParameter at once and not through a smoother.
        chorus.SetParameter(c.index, 0.0f);
        EXPECT_NEAR(chorus.GetParamValue(c.index), c.atZero, tolerance) << c.index;
        chorus.SetParameter(c.index, 0.5f);
        EXPECT_NEAR(chorus.GetParamValue(c.index), c.atHalf, tolerance) << c.index;
        chorus.SetParameter(c.index, 1.0f);
        EXPECT_NEAR(chorus.GetParamValue(c.index), c.atOne, tolerance) << c.index;
    }
}

TEST(ChorusMix, DryAndWetFollowTheEqualPowerLaw)
{
    // The gains are cos(w pi / 2) for dry and sin(w pi / 2) for wet, whose squares add up to 1. At
    // w = 0.5 both are 0.7071, not 0.5.
    const struct
    {
        float mix;
        float dry;
        float wet;
    } cases[] = {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.5f, 0.70710678f, 0.70710678f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mix);
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, 5.0f);
        chorus.SetParameterPlain(Chorus::kDryWet, c.mix);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        // In mono mode the two inputs are averaged, but a missing right input leaves the left one
        // at full level. Without this step the expected gains would depend on what the right input
        // holds.
        rig.RemoveRightInput();
        const Stereo out = rig.Run(chorus, Impulse(960));
        // The impulse separates the two paths in time: index 0 carries only the dry gain and index
        // 240, 5 ms later, only the wet one. Index 241 must be empty because a whole-sample delay
        // has no fraction to spread onto its neighbour.
        EXPECT_NEAR(out.left[0], c.dry, 1e-6f);
        EXPECT_NEAR(out.left[240], c.wet, 1e-6f);
        EXPECT_NEAR(out.left[241], 0.0f, 1e-6f);
    }
}

TEST(ChorusDelay, CentreDelayIsTheAllPassDelayAtDc)
{
    // The expected figure is delay x rate / 1000 after the delay has been held to 0.6 to 20 ms:
    // 7.3 ms at 96 kHz is 700.8 samples, and 1000 ms at 44.1 kHz becomes 20 ms, or 882 samples.
    const struct
    {
        float rate;
        float delayMs;
        double samples;
    } cases[] = {
        {48000.0f, 5.0f, 240.0},       {44100.0f, 0.6f, 26.46},
        {44100.0f, 20.0f, 882.0},      {96000.0f, 7.3f, 700.8},
        {48000.0f, 0.6f, 28.8},        {44100.0f, 1000.0f, 882.0}, // held to the maximum
        {44100.0f, kChorusNaN, 26.46},                             // NaN: the minimum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.delayMs << " ms");
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, c.delayMs);
        chorus.SetSampleRate(c.rate);
        EffectRig rig(Chorus::kNumInputs, c.rate);
        rig.RemoveRightInput();
        const Stereo out = rig.Run(chorus, Impulse(8192));
        ASSERT_TRUE(AllFinite(out.left));
        // The centroid of an impulse response is its group delay at DC. It can therefore show a
        // fractional delay such as 26.46 samples, although an all-pass interpolator spreads that
        // impulse over several samples and none of them sits at the exact position.
        EXPECT_NEAR(Centroid(out.left, 1, out.left.size()), c.samples, 0.01);
    }
}

TEST(ChorusDelay, DepthStaysTwoSamplesBelowTheDelay)
{
    // The depth in samples is the smaller of the held plain value and the delay minus 2. In the
    // first row 10 ms is 441 samples, but a delay of 26.46 allows only 24.46. In the second, 105.6
    // is well below 238 and stays as it is. Negative and NaN depths become 0.
    const struct
    {
        float rate;
        float delayMs;
        float depthMs;
        float delaySamples;
        float depthSamples;
    } cases[] = {
        {44100.0f, 0.6f, 10.0f, 26.46f, 24.46f},
        {48000.0f, 5.0f, 2.2f, 240.0f, 105.6f},
        {48000.0f, 20.0f, 10.0f, 960.0f, 480.0f},
        {48000.0f, 5.0f, 1e9f, 240.0f, 238.0f}, // an unbounded plain value is held to the range
        {48000.0f, 5.0f, -3.0f, 240.0f, 0.0f},
        {48000.0f, 5.0f, kChorusNaN, 240.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.delayMs << " ms, depth " << c.depthMs);
        Chorus chorus("Chorus");
        chorus.SetParameterPlain(Chorus::kDelay, c.delayMs);
        chorus.SetParameterPlain(Chorus::kDepth, c.depthMs);
        chorus.SetSampleRate(c.rate);
        // No block has run yet, so both getters must already report the final values once
        // SetSampleRate returns, with no glide up from zero.
        EXPECT_NEAR(chorus.GetDelaySamples(), c.delaySamples, 1e-3f);
        EXPECT_NEAR(chorus.GetDepthSamples(), c.depthSamples, 1e-3f);
    }
}

// One row of the sweep test. With midiSync at 1 the rate comes from synced and tempo and freqHz
// has no say: both synced rows keep 0.99 there yet expect 0.5 and 1.5 Hz.
struct SweepCase
{
    float delayMs;
    float depthMs;
    float freqHz;
    float shape;    // 0 sine, 1 triangle
    float midiSync; // normalised
    float synced;   // table index
    float tempo;
    // For a synced row this is one over the note's length: a bar of four beats at 120 BPM lasts 2
    // s, giving 0.5 Hz, and a quarter bar at 90 BPM lasts 0.667 s, giving 1.5 Hz.
    double rateHz; // expected sweep rate
};

// The delay seen by a 200 Hz tone (240 samples at 48 kHz) swings by the
// depth around the centre at the LFO's rate.
TEST(ChorusModulation, SweepDepthAndRateFollowTheParameters)
{
    const SweepCase cases[] = {
        {5.0f, 2.2f, 0.99f, 0.0f, 0.0f, 0.0f, 120.0f, 0.99},
        {10.0f, 4.0f, 3.0f, 0.0f, 0.0f, 0.0f, 120.0f, 3.0},
        {8.0f, 1.0f, 5.0f, 1.0f, 0.0f, 0.0f, 120.0f, 5.0},
        {5.0f, 2.0f, 0.99f, 0.0f, 1.0f, 3.0f, 120.0f, 0.5}, // one bar at 120 BPM
        {5.0f, 2.0f, 0.99f, 0.0f, 1.0f, 5.0f, 90.0f, 1.5},  // a quarter bar at 90 BPM
    };
    constexpr size_t kPeriod = 240;
    for (const SweepCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.delayMs << " ms +- " << c.depthMs << " at " << c.rateHz << " Hz");
        Chorus chorus("Chorus");
        chorus.SetParameterPlain(Chorus::kDelay, c.delayMs);
        chorus.SetParameterPlain(Chorus::kDepth, c.depthMs);
        chorus.SetParameterPlain(Chorus::kFreq, c.freqHz);
        chorus.SetParameterPlain(Chorus::kLFOShape, c.shape);
        // Set on the normalised scale, unlike its neighbours, because the chorus reads its
        // switches there and not on the plain value.
        chorus.SetParameter(Chorus::kMidiSync, c.midiSync);
        chorus.SetParameterPlain(Chorus::kRateSynced, c.synced);
        chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        // The tempo reaches the chorus through the rig's process block, so it has to be in place
        // before Run. It matters only to the synced rows.
        rig.Block().mTempo = c.tempo;
        const std::vector<float> tone =
            Sine(kChorusRate / kPeriod, kChorusRate, 0.5, static_cast<size_t>(4.0 * kChorusRate));
        const Stereo out = rig.Run(chorus, tone, tone);
        // A steady tone fixes a delay only up to whole periods of 240 samples, so the tracker is
        // also given the centre to expect, for example 480 samples for 10 ms.
        const double nominal = c.delayMs * kChorusRate / 1000.0;
        const std::vector<double> delay = TrackDelay(tone, out.left, kPeriod, 4800, nominal);
        ASSERT_FALSE(delay.empty());

        const double depth = c.depthMs * kChorusRate / 1000.0;
        const auto [low, high] = std::minmax_element(delay.begin(), delay.end());
        // Half the distance between the extremes is the depth, 105.6 samples for 2.2 ms, and their
        // midpoint is the centre delay. The two checks together catch a sweep that has the right
        // size but is shifted or lopsided.
        EXPECT_NEAR(0.5 * (*high - *low), depth, 0.03 * depth);
        EXPECT_NEAR(0.5 * (*high + *low), nominal, 0.5);

        // The fundamental of the sweep sits at the expected rate: its
        // amplitude is the depth (8 / pi^2 of it for the triangle).
        const double fundamental =
            c.shape == 0.0f ? depth : depth * 8.0 / (std::numbers::pi * std::numbers::pi);
        std::vector<double> centred(delay);
        const double mean = MeanOf(centred);
        // The centre delay is larger than the swing, and the stretch measured need not hold a
        // whole number of cycles, as at 0.99 Hz. Left in, the mean would leak into the component
        // at the sweep rate.
        for (double& d : centred)
            d -= mean;
        EXPECT_NEAR(std::abs(Component(centred, c.rateHz / kChorusRate)), fundamental, 0.04 * fundamental);
        // The curve crosses its mean upwards once per cycle, so the crossings count cycles: 3 Hz
        // over a full 4 s would give 12. The margin of 1 covers a cycle cut off at either end.
        size_t upward = 0;
        for (size_t i = 1; i < centred.size(); ++i)
            upward += centred[i - 1] < 0.0 && centred[i] >= 0.0 ? 1 : 0;
        const double seconds = static_cast<double>(centred.size()) / kChorusRate;
        EXPECT_NEAR(static_cast<double>(upward), c.rateHz * seconds, 1.0);
    }
}

TEST(ChorusStereo, RightSweepRunsAQuarterCycleAheadOfTheLeft)
{
    constexpr size_t kPeriod = 240;
    Chorus chorus("Chorus");
    // In samples this is a centre of 288 and a swing of 96, the figures used for tracking and for
    // the magnitudes below. The depth is far under the limit of delay minus 2.
    chorus.SetParameterPlain(Chorus::kDelay, 6.0f);
    chorus.SetParameterPlain(Chorus::kDepth, 2.0f);
    chorus.SetParameterPlain(Chorus::kFreq, 2.0f);
    chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
    chorus.SetParameter(Chorus::kStereoMode, 1.0f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    const std::vector<float> tone =
        Sine(kChorusRate / kPeriod, kChorusRate, 0.5, static_cast<size_t>(3.0 * kChorusRate));
    const Stereo out = rig.Run(chorus, tone, tone);
    std::vector<double> left = TrackDelay(tone, out.left, kPeriod, 4800, 288.0);
    std::vector<double> right = TrackDelay(tone, out.right, kPeriod, 4800, 288.0);
    // Each channel loses its own mean, so that the component at 2 Hz holds nothing but the sweep.
    for (auto* curve : {&left, &right})
    {
        const double mean = MeanOf(*curve);
        for (double& d : *curve)
            d -= mean;
    }
    const std::complex<double> l = Component(left, 2.0 / kChorusRate);
    const std::complex<double> r = Component(right, 2.0 / kChorusRate);
    EXPECT_NEAR(std::abs(l), 96.0, 3.0);
    EXPECT_NEAR(std::abs(r), 96.0, 3.0);
    // Dividing the two components leaves the phase difference, which arg reports between -180 and
    // 180 degrees. The sign is therefore part of the check: a right channel a quarter cycle behind
    // would read -90.
    double ahead = std::arg(r / l) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(ahead, 90.0, 2.0);
}

TEST(ChorusVoices, VoicesSitFiveMillisecondsApartScaledByTheInverseRoot)
{
    // The plain value is cut to a whole number and held to 1 to 3, with NaN taken as 1: 2.7 gives
    // 2 voices and 8 gives 3.
    const struct
    {
        float voicesPlain;
        uint32_t expected;
    } cases[] = {{1.0f, 1}, {2.0f, 2}, {3.0f, 3}, {8.0f, 3}, {kChorusNaN, 1}, {-4.0f, 1}, {2.7f, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.voicesPlain);
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, 5.0f);
        chorus.SetParameterPlain(Chorus::kVoices, c.voicesPlain);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        rig.RemoveRightInput();
        const Stereo out = rig.Run(chorus, Impulse(1200));
        EXPECT_EQ(chorus.GetVoiceCount(), c.expected);
        // Dividing by the root of the count keeps the summed power of the voices at 1: two voices
        // have 0.7071 each and three have 0.577.
        const float gain = 1.0f / std::sqrt(static_cast<float>(c.expected));
        // All three positions are looked at whatever the count, so a voice that should be off must
        // be silent at 240, 480 or 720 and not merely missing from GetVoiceCount.
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_NEAR(out.left[240 + 240 * v], v < c.expected ? gain : 0.0f, 1e-6f) << "voice " << v;
        float elsewhere = 0.0f;
        // Indices that are multiples of 240 are skipped as places for the dry impulse and the
        // voices. Everything between them must be empty, since neither a sweep nor a fractional
        // delay is at work.
        for (size_t i = 1; i < out.left.size(); ++i)
            if (i % 240 != 0)
                elsewhere = std::max(elsewhere, std::fabs(out.left[i]));
        EXPECT_LT(elsewhere, 1e-6f);
    }
}

TEST(ChorusVoices, VoiceLFOsStartEvenlySpreadOverTheCycle)
{
    Chorus chorus("Chorus");
    chorus.SetParameterPlain(Chorus::kVoices, 3.0f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    rig.Run(chorus, std::vector<float>(rig.Frames(), 0.0f));
    // The phases are in degrees: 360 / 3 puts the voices at 0, 120 and 240. The offsets below are
    // in samples, 5 ms and 10 ms at 48 kHz.
    for (uint32_t v = 0; v < 3; ++v)
        EXPECT_NEAR(chorus.GetVoiceLFO(v).GetParamValue(IGenerator::kPhaseInit), 120.0f * v, 1e-3f);
    EXPECT_EQ(chorus.GetVoiceOffset(1), 240);
    EXPECT_EQ(chorus.GetVoiceOffset(2), 480);
}

// A change of "Voices" restarts the sweeps of the active voices: a chorus
// that drops from two voices to one a quarter cycle into its sweep follows
// the sweep of a chorus that started with one voice at that moment.
TEST(ChorusVoices, ChangingTheVoiceCountRestartsTheSweeps)
{
    constexpr size_t kPeriod = 240;
    // The chorus is built inside the lambda and returned by value, so the class has to stay
    // movable or copyable.
    const auto make = [](float voices)
    {
        Chorus chorus("Chorus");
        chorus.SetParameterPlain(Chorus::kDelay, 6.0f);
        chorus.SetParameterPlain(Chorus::kDepth, 2.0f);
        chorus.SetParameterPlain(Chorus::kFreq, 2.0f);
        chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
        chorus.SetParameterPlain(Chorus::kVoices, voices);
        chorus.SetSampleRate(kChorusRate);
        return chorus;
    };
    // A cycle at 2 Hz lasts 0.5 s, so a quarter is 0.125 s or 6000 samples. That is exactly 25
    // periods of the tone, so the second part starts at the same phase of the tone as the first.
    const size_t quarterCycle = static_cast<size_t>(kChorusRate / 8.0f);
    const std::vector<float> tone =
        Sine(kChorusRate / kPeriod, kChorusRate, 0.5, quarterCycle + static_cast<size_t>(kChorusRate));
    const std::vector<float> before(tone.begin(), tone.begin() + quarterCycle);
    const std::vector<float> after(tone.begin() + quarterCycle, tone.end());

    Chorus switched = make(2.0f);
    EffectRig switchedRig(Chorus::kNumInputs, kChorusRate);
    switchedRig.Run(switched, before, before);
    // The change comes between two runs of the same chorus and rig, so the lines and the sweep are
    // already under way. A sweep that was not restarted would stay a quarter cycle ahead and
    // differ by up to 96 x sqrt(2), about 136 samples, against the 0.5 allowed below.
    switched.SetParameterPlain(Chorus::kVoices, 1.0f);
    const Stereo switchedOut = switchedRig.Run(switched, after, after);

    Chorus fresh = make(1.0f);
    EffectRig freshRig(Chorus::kNumInputs, kChorusRate);
    const Stereo freshOut = freshRig.Run(fresh, after, after);

    const std::vector<double> expected = TrackDelay(after, freshOut.left, kPeriod, 4800, 288.0);
    const std::vector<double> measured = TrackDelay(after, switchedOut.left, kPeriod, 4800, 288.0);
    // The loop below indexes both curves with one counter, so unequal lengths must stop the test
    // here. An empty curve would leave the worst difference at 0 and prove nothing.
    ASSERT_EQ(measured.size(), expected.size());
    ASSERT_FALSE(measured.empty());
    double worst = 0.0;
    for (size_t i = 0; i < measured.size(); ++i)
        worst = std::max(worst, std::fabs(measured[i] - expected[i]));
    EXPECT_LT(worst, 0.5);
}

// A reset empties the delay lines and the voice filters: silence after it
// is silence, whatever played before.
TEST(ChorusVoices, AResetSilencesTheLinesAndTheFilters)
{
    Chorus chorus("Chorus");
    chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
    chorus.SetParameterPlain(Chorus::kVoices, 3.0f);
    // At 0.9 the loop loses less than 1 dB per pass, so without the reset the noise would still be
    // ringing well into the second run.
    chorus.SetParameterPlain(Chorus::kFeedback, 0.9f);
    chorus.SetParameter(Chorus::kStereoMode, 1.0f);
    chorus.SetParameter(Chorus::kLPFOn, 1.0f);
    chorus.SetParameter(Chorus::kHPFOn, 1.0f);
    chorus.SetParameterPlain(Chorus::kLPFfc, 2000.0f);
    chorus.SetParameterPlain(Chorus::kHPFfc, 100.0f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    rig.Run(chorus, Noise(4800, 0.8f, 3), Noise(4800, 0.8f, 4));
    chorus.Reset(true);
    const Stereo out = rig.Run(chorus, std::vector<float>(4800, 0.0f), std::vector<float>(4800, 0.0f));
    // Compared with exactly zero and no tolerance: a single sample left in a line or in a filter's
    // state would show up here.
    EXPECT_EQ(PeakOf(out.left), 0.0f);
    EXPECT_EQ(PeakOf(out.right), 0.0f);
}

TEST(ChorusFeedback, PolaritySetsTheSignOfTheFedBackVoice)
{
    // Polarity 0 inverts the echo: 0.9 comes back as -0.9 at 480, although GetFeedback is positive
    // in that setting, so the chorus subtracts the fed-back voice. A plain feedback of 5 is held
    // to 0.9.
    const struct
    {
        float polarity; // normalised
        float feedback;
        float secondEcho;
    } cases[] = {{0.0f, 0.9f, -0.9f}, {1.0f, 0.9f, 0.9f}, {0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, -0.9f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.polarity << " " << c.feedback);
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, 5.0f);
        chorus.SetParameter(Chorus::kFBPolarity, c.polarity);
        chorus.SetParameterPlain(Chorus::kFeedback, c.feedback);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        rig.RemoveRightInput();
        const Stereo out = rig.Run(chorus, Impulse(1000));
        EXPECT_NEAR(out.left[240], 1.0f, 1e-6f);
        EXPECT_NEAR(out.left[480], c.secondEcho, 1e-5f);
        // The third echo has been through the loop twice, so its gain is the square, 0.81, and
        // positive under either polarity.
        EXPECT_NEAR(out.left[720], c.secondEcho * c.secondEcho, 1e-5f);
    }
}

// A polarity switched while playing turns the fed-back voice round.
TEST(ChorusFeedback, PolaritySwitchedWhilePlayingTurnsTheFeedback)
{
    Chorus chorus("Chorus");
    MakePlainDelay(chorus, 5.0f);
    chorus.SetParameterPlain(Chorus::kFeedback, 0.5f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    // One block of silence puts the starting value in use, so that the polarity change below has
    // to glide from +0.5 to -0.5.
    rig.Run(chorus, std::vector<float>(rig.Frames(), 0.0f));
    ASSERT_FLOAT_EQ(chorus.GetFeedback(), 0.5f);
    chorus.SetParameter(Chorus::kFBPolarity, 1.0f);
    // A tenth of a second is 4800 frames. The feedback smoother has a time constant of 0.2 x 0.01
    // s, or 96 frames, so the glide has 50 of them and what is left of it lies far below the
    // tolerance.
    rig.Run(chorus, std::vector<float>(static_cast<size_t>(kChorusRate) / 10, 0.0f));
    EXPECT_NEAR(chorus.GetFeedback(), -0.5f, 1e-4f);
}

TEST(ChorusFilters, VoiceFiltersMatchTheirFirstOrderDesigns)
{
    const struct
    {
        bool lowPass;
        bool highPass;
        // The names go by filter, not by band: lowCut is the cut-off of the low-pass and highCut
        // that of the high-pass.
        float lowCut;
        float highCut;
    } cases[] = {{true, false, 2000.0f, 20.0f}, {false, true, 20.0f, 1000.0f}, {true, true, 5000.0f, 300.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.lowCut << " " << c.highCut);
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, 5.0f);
        chorus.SetParameter(Chorus::kLPFOn, c.lowPass ? 1.0f : 0.0f);
        chorus.SetParameter(Chorus::kHPFOn, c.highPass ? 1.0f : 0.0f);
        chorus.SetParameterPlain(Chorus::kLPFfc, c.lowCut);
        chorus.SetParameterPlain(Chorus::kHPFfc, c.highCut);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        rig.RemoveRightInput();
        const Stereo out = rig.Run(chorus, Impulse(16384));
        for (double f : {20.0, 50.0, 300.0, 1000.0, 2000.0, 5000.0, 12000.0})
        {
            // This is one sample of delay at frequency f, e^(-jw). Both reference filters are
            // first-order sections written in powers of it.
            const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / kChorusRate);
            std::complex<double> h = 1.0;
            if (c.lowPass)
            {
                // The tangent warps the cut-off in advance, so the low-pass is down 3 dB at
                // exactly its nominal frequency: 0.7071 at 2000 Hz in the first case.
                const double k = 1.0 / std::tan(std::numbers::pi * c.lowCut / kChorusRate);
                h *= (1.0 + z1) / (1.0 + k) / (1.0 + (1.0 - k) / (1.0 + k) * z1);
            }
            if (c.highPass)
            {
                // Unlike the low-pass, this design uses the plain ratio without the tangent, which
                // puts its 3 dB point slightly low: about 998.6 Hz for a nominal 1000 Hz. Using
                // the same formula for both would not match the chorus.
                const double k = kChorusRate / (std::numbers::pi * c.highCut);
                h *= k / (1.0 + k) * (1.0 - z1) / (1.0 + (1.0 - k) / (1.0 + k) * z1);
            }
            // Only magnitudes are compared, so the 240-sample delay drops out, as it changes
            // nothing but the phase. The absolute part of the tolerance matters where a filter
            // leaves little, as at 20 Hz behind the 1000 Hz high-pass.
            EXPECT_NEAR(MagnitudeAt(out.left, f, kChorusRate), std::abs(h), 2e-4 + 2e-4 * std::abs(h))
                << f << " Hz";
        }
    }
}

// The delay and depth glide with 0.2 s smoothers, the signed feedback with a
// 0.01 s one, each ticked per frame: one pole of 1 - exp(-1 / (0.2 t fs)).
TEST(ChorusGlides, DelayDepthAndFeedbackGlidePerFrame)
{
    const struct
    {
        Chorus::Parameter parameter;
        float from, to;    // plain values
        double fromV, toV; // the glided quantity: samples, or the signed feedback
        double time;       // s
        // A pointer to the getter that reports the glided quantity, so one loop serves all three
        // rows.
        float (Chorus::*read)() const noexcept;
    } cases[] = {
        {Chorus::kDelay, 5.0f, 10.0f, 240.0, 480.0, 0.2, &Chorus::GetDelaySamples},
        {Chorus::kDepth, 2.0f, 4.0f, 96.0, 192.0, 0.2, &Chorus::GetDepthSamples},
        {Chorus::kFeedback, 0.0f, 0.5f, 0.0, 0.5, 0.01, &Chorus::GetFeedback},
    };
    for (const auto& c : cases)
    {
        Chorus chorus("Chorus");
        chorus.SetParameterPlain(Chorus::kDelay, 5.0f);
        chorus.SetParameterPlain(Chorus::kDepth, 2.0f);
        // This overrides one of the two values just set, so it must come after them. The depth row
        // ends at 192 samples, below the limit of 240 - 2, so the glide is not cut short.
        chorus.SetParameterPlain(c.parameter, c.from);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        rig.Run(chorus, std::vector<float>(rig.Frames(), 0.0f));
        ASSERT_NEAR((chorus.*c.read)(), c.fromV, 1e-4);
        chorus.SetParameterPlain(c.parameter, c.to);
        rig.Run(chorus, std::vector<float>(rig.Frames(), 0.0f));
        const double k = 1.0 - std::exp(-1.0 / (0.2 * c.time * kChorusRate));
        // The gap to the target shrinks by 1 - k per frame. For the delay the time constant is
        // 1920 frames, so a block of 48 leaves exp(-0.025) = 0.975 of the gap: 480 - 240 x 0.975,
        // about 245.9 samples. A smoother ticked once per block would hardly have moved.
        const double expected = c.toV + (c.fromV - c.toV) * std::pow(1.0 - k, rig.Frames());
        EXPECT_NEAR((chorus.*c.read)(), expected, 1e-4 * std::max(1.0, c.toV)) << c.parameter;
    }
}

// "DryWet" glides through a 10 ms smoother behind a ramp of one block. While
// the delayed signal has not arrived yet, the output of a constant 1 is the
// dry gain cos(w pi / 2) of each frame's mix w.
TEST(ChorusMix, DryWetGlidesThroughATenMillisecondSmoother)
{
    Chorus chorus("Chorus");
    MakePlainDelay(chorus, 5.0f);
    chorus.SetParameterPlain(Chorus::kDryWet, 0.0f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    rig.RemoveRightInput();
    rig.Run(chorus, std::vector<float>(rig.Frames() * 4, 0.0f));
    chorus.SetParameterPlain(Chorus::kDryWet, 1.0f);
    // This must also be a multiple of the rig's block, 4 x 48, because the loop below fills the
    // mix in whole blocks and would otherwise write past its end.
    const size_t frames = 192; // within the 240-sample delay
    const Stereo out = rig.Run(chorus, std::vector<float>(frames, 1.0f));

    SmootherInterpLPF reference(0.01);
    reference.SetSampleRate(1, rig.Frames(), kChorusRate);
    reference.Jump(0.0f);
    std::vector<float> mix(frames);
    // The target is set again before each block, as the ramp in front of the low-pass spans one
    // block. With a single call up front, the reference would not follow the chorus block by
    // block.
    for (size_t start = 0; start < frames; start += rig.Frames())
    {
        reference.SetTarget(1.0f);
        reference.FillBlock(mix.data() + start, rig.Frames());
    }
    for (size_t i = 0; i < frames; ++i)
        ASSERT_NEAR(out.left[i], std::cos(mix[i] * std::numbers::pi / 2.0), 1e-5) << i;
    EXPECT_LT(mix[frames - 1], 0.99f); // still moving
}

// The switches are read on their normalised value, on only above 0.5; the
// feedback is positive only below 0.5.
TEST(ChorusSwitches, AreOnOnlyAboveOneHalf)
{
    // The value 0.5 is the telling one: the plain value of a switch is already 1 there, yet stereo
    // mode must still be off. Polarity differs, since at exactly 0.5 the feedback has already
    // turned negative.
    for (const float value : {0.49f, 0.5f, 0.51f})
    {
        Chorus chorus("Chorus");
        MakePlainDelay(chorus, 5.0f);
        chorus.SetParameterPlain(Chorus::kFeedback, 0.5f);
        chorus.SetParameter(Chorus::kFBPolarity, value);
        chorus.SetParameter(Chorus::kStereoMode, value);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        rig.Run(chorus, std::vector<float>(rig.Frames(), 0.0f));
        EXPECT_EQ(chorus.GetChannelCount(), value > 0.5f ? 2u : 1u) << value;
        EXPECT_FLOAT_EQ(chorus.GetFeedback(), value < 0.5f ? 0.5f : -0.5f) << value;
    }
    // A 20 Hz low-pass keeps the delayed step far below its level; a 10 kHz
    // high-pass takes it away.
    const struct
    {
        Chorus::Parameter cutoff, on;
        float frequency;
    } filters[] = {{Chorus::kLPFfc, Chorus::kLPFOn, 20.0f}, {Chorus::kHPFfc, Chorus::kHPFOn, 10000.0f}};
    for (const auto& f : filters)
        for (const float value : {0.5f, 0.51f})
        {
            Chorus chorus("Chorus");
            MakePlainDelay(chorus, 5.0f);
            chorus.SetParameterPlain(f.cutoff, f.frequency);
            chorus.SetParameter(f.on, value);
            chorus.SetSampleRate(kChorusRate);
            EffectRig rig(Chorus::kNumInputs, kChorusRate);
            rig.RemoveRightInput();
            // The step arrives after 240 frames, which leaves 144 for the filter. In that time a
            // 20 Hz low-pass climbs only to about 1 - exp(-0.377) = 0.31, and a 10 kHz high-pass
            // has long decayed, while an unfiltered voice stands at 1.
            const Stereo out = rig.Run(chorus, std::vector<float>(384, 1.0f));
            // Both sides are truth values: the last sample must be small exactly when the switch
            // is on, so one line covers both the filtered and the unfiltered case.
            EXPECT_EQ(std::fabs(out.left.back()) < 0.5f, value > 0.5f) << f.on << " " << value;
        }
}

TEST(ChorusFilters, CutoffsTakeATenthOfASecondToCrossTheirRanges)
{
    const struct
    {
        const char* name;
        uint32_t on, cutoff;
        float low, high;
        float (Chorus::*inUse)() const noexcept;
    } cases[] = {
        {"low-pass", Chorus::kLPFOn, Chorus::kLPFfc, 20.0f, 20000.0f, &Chorus::GetLowPassCutoff},
        {"high-pass", Chorus::kHPFOn, Chorus::kHPFfc, 20.0f, 10000.0f, &Chorus::GetHighPassCutoff},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Chorus chorus("Chorus");
        chorus.SetParameter(c.on, 1.0f);
        chorus.SetParameterPlain(c.cutoff, c.low);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        const std::vector<float> silence(rig.Frames(), 0.0f);
        // The first block takes up the low end as the starting cut-off, so the next change has the
        // whole range to cross.
        rig.Run(chorus, silence);
        EXPECT_FLOAT_EQ((chorus.*c.inUse)(), c.low);
        chorus.SetParameterPlain(c.cutoff, c.high);
        // The cut-off moves by an equal step per block: (20000 - 20) / 100 = 199.8 Hz for the
        // low-pass and 99.8 Hz for the high-pass.
        const uint32_t blocks = static_cast<uint32_t>(std::ceil(0.1 * kChorusRate / rig.Frames())); // 100
        // Stops one block short of arrival, where the low-pass must stand at 20 + 99 x 199.8 =
        // 19800.2 Hz. The run after the checks supplies the hundredth step.
        for (uint32_t b = 0; b + 1 < blocks; ++b)
            rig.Run(chorus, silence);
        EXPECT_LT((chorus.*c.inUse)(), c.high);
        EXPECT_NEAR((chorus.*c.inUse)(), c.low + (c.high - c.low) * (blocks - 1) / blocks, 1.0f);
        rig.Run(chorus, silence);
        // Arrived, within the rounding of a hundred single-precision steps.
        EXPECT_NEAR((chorus.*c.inUse)(), c.high, 2e-6f * c.high);

        // Switched off, the filter holds its cut-off however long a new one
        // waits; switched on again, it glides from where it stopped.
        chorus.SetParameter(c.on, 0.0f);
        chorus.SetParameterPlain(c.cutoff, c.low);
        // Twice the time a full crossing takes, so a cut-off that kept gliding while switched off
        // would have reached the low end.
        for (uint32_t b = 0; b < 2 * blocks; ++b)
            rig.Run(chorus, silence);
        EXPECT_NEAR((chorus.*c.inUse)(), c.high, 2e-6f * c.high);
        chorus.SetParameter(c.on, 1.0f);
        rig.Run(chorus, silence);
        // One block after switching on, exactly one step has been made, to 19800.2 Hz for the
        // low-pass. A jump to the waiting target would give 20 Hz.
        EXPECT_NEAR((chorus.*c.inUse)(), c.high - (c.high - c.low) / blocks, 1.0f);
    }
}

TEST(ChorusMono, MonoModeWritesBothOutputsFromTheAverageOfTheInputs)
{
    for (bool rightInput : {true, false})
    {
        SCOPED_TRACE(rightInput);
        Chorus chorus("Chorus");
        // Fully dry, so the output is the mono input itself and can be compared sample by sample.
        chorus.SetParameterPlain(Chorus::kDryWet, 0.0f);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        if (!rightInput)
            rig.RemoveRightInput();
        const std::vector<float> left = Noise(4800, 0.5f, 1);
        const std::vector<float> right = Noise(4800, 0.5f, 2);
        const Stereo out = rig.Run(chorus, left, right);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // A missing right input is not averaged in as silence: the left one passes at full
            // level, not at half.
            const float expected = rightInput ? 0.5f * (left[i] + right[i]) : left[i];
            ASSERT_FLOAT_EQ(out.left[i], expected) << i;
            ASSERT_EQ(out.right[i], out.left[i]) << i;
        }
    }
}

TEST(ChorusMono, StereoModeWithAMonoSourceStillWritesADistinctRightChannel)
{
    Chorus chorus("Chorus");
    chorus.SetParameter(Chorus::kStereoMode, 1.0f);
    chorus.SetSampleRate(kChorusRate);
    EffectRig rig(Chorus::kNumInputs, kChorusRate);
    rig.RemoveRightInput();
    const Stereo out = rig.Run(chorus, Noise(9600, 0.5f));
    EXPECT_TRUE(AllFinite(out.right));
    // A kStale left in the right output would mean frames the chorus did not write, which could
    // happen if it took its output channels from the connected inputs.
    EXPECT_EQ(std::count(out.right.begin(), out.right.end(), EffectRig::kStale), 0);
    // Both channels get the same source here, so the difference has to come from the quarter cycle
    // between their sweeps.
    EXPECT_NE(out.left, out.right);
}

TEST(ChorusRanges, EveryParameterAtEitherEndGivesFiniteOutput)
{
    for (uint32_t index = 0; index < Chorus::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
            for (float modulation : {0.0f, 1.0f, -1.0f})
            {
                SCOPED_TRACE(::testing::Message()
                             << "parameter " << index << " at " << end << ", modulation " << modulation);
                Chorus chorus("Chorus");
                chorus.SetParameter(Chorus::kFeedback, 1.0f);
                chorus.SetParameter(Chorus::kVoices, 1.0f);
                chorus.SetParameter(Chorus::kStereoMode, 1.0f);
                // Set after the three demanding settings above, so that it can override them when
                // its turn comes to be feedback, voices or stereo mode.
                chorus.SetParameter(index, end);
                chorus.SetSampleRate(kChorusRate);
                EffectRig rig(Chorus::kNumInputs, kChorusRate);
                if (modulation != 0.0f)
                    for (uint32_t input = Chorus::kDryWetInput; input < Chorus::kNumInputs; ++input)
                        rig.Modulate(input, modulation);
                const Stereo out = rig.Run(chorus, Noise(9600, 1.0f), Noise(9600, 1.0f, 7));
                ASSERT_TRUE(AllFinite(out.left));
                ASSERT_TRUE(AllFinite(out.right));
                // A loop at 0.9 can build up to 1 / (1 - 0.9) = 10 times its input, so the bound
                // leaves room for legitimate resonance while limiting how far the output may run
                // away.
                ASSERT_LT(PeakOf(out.left), 100.0f);
            }
}

TEST(ChorusDenormals, OutputIsBitIdenticalWithAndWithoutFlushing)
{
    // A new chorus and rig are built per call, so the two renders start from the same state and
    // differ only in the flush setting.
    const auto render = [](bool flush)
    {
        Chorus chorus("Chorus");
        chorus.SetParameterPlain(Chorus::kVoices, 3.0f);
        chorus.SetParameter(Chorus::kStereoMode, 1.0f);
        chorus.SetParameterPlain(Chorus::kFeedback, 0.9f);
        chorus.SetParameter(Chorus::kLPFOn, 1.0f);
        chorus.SetParameter(Chorus::kHPFOn, 1.0f);
        chorus.SetParameterPlain(Chorus::kLPFfc, 3000.0f);
        chorus.SetParameterPlain(Chorus::kHPFfc, 100.0f);
        chorus.SetSampleRate(kChorusRate);
        EffectRig rig(Chorus::kNumInputs, kChorusRate);
        // Six seconds let the tail fade right through the subnormal range: at about 5 ms per pass
        // and 0.9 per pass the loop falls below 1.2e-38 after some 830 passes, a little over 4 s.
        // A shorter render would not get there.
        const std::vector<float> input = NoiseBurst(static_cast<size_t>(6.0 * kChorusRate), 960, 1.0f);
        return RunBothChannels(rig, chorus, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    // Counted in the render without flushing, so the chorus itself has to keep subnormal values
    // out of its output and may not lean on the processor's mode.
    EXPECT_EQ(CountSubnormal(runs.plain.left) + CountSubnormal(runs.plain.right), 0u);
    ASSERT_EQ(runs.plain.left.size(), runs.flushed.left.size());
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_TRUE(BitIdentical(runs.plain.right, runs.flushed.right));
}

} // namespace
} // namespace Velkaro::dsp
