/*
 * Checks that Flanger turns its own minimum delay and depth into the delay and depth of the Chorus
 * it holds, and that the sound follows. The chorus delay is the minimum plus the depth, so the
 * sweep runs from the minimum to the minimum plus twice the depth. Chorus parameters are set
 * through the flanger with the chorus's own indices, and results are read back through GetChorus
 * or measured on tones and impulses. Where a settled delay is needed at once, a test sets
 * parameters and rate, runs one block, then calls Reset(true).
 */
#include "dsplib/effects/Flanger.h"

#include "EffectTestRig.h"
#include "ModulatedDelayAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// Voice filters off: even at their widest they shift a tone's phase, which
// the delay tracking would read as delay.
void FiltersOff(Flanger& flanger)
{
    // Both filters are on after construction, so any test that measures delay or exact echo levels
    // has to switch them off itself.
    flanger.SetParameter(Chorus::kLPFOn, 0.0f);
    flanger.SetParameter(Chorus::kHPFOn, 0.0f);
}

TEST(FlangerParameters, ChorusBandComesFirstThenTheOwnRecords)
{
    Flanger flanger;
    ASSERT_EQ(flanger.GetParameterCount(), 18u);
    EXPECT_EQ(flanger.GetParameterName(Chorus::kDelay), "Flanger_Chorus_Delay");
    EXPECT_EQ(flanger.GetParameterName(Flanger::kMinDelay), "Flanger_MinDelay");
    EXPECT_EQ(flanger.GetParameterName(Flanger::kDepthFlanger), "Flanger_DepthFlanger");

    // In every row the plain value equals the low end. This matters most for kFeedback, which
    // starts at -1 and not at 0, so a test that wants no feedback has to set it.
    const struct
    {
        uint32_t index;
        float low;
        float high;
        float plain;
    } rewritten[] = {
        {Chorus::kDelay, 0.0f, 30.0f, 0.0f},     {Chorus::kDepth, 0.0f, 10.0f, 0.0f},
        {Chorus::kVoices, 1.0f, 8.0f, 1.0f},     {Chorus::kDryWet, 0.0f, 1.0f, 0.0f},
        {Chorus::kFeedback, -1.0f, 1.0f, -1.0f},
    };
    // This is a reference to the chorus inside the flanger, so the ranges read here are the ones
    // in force there.
    Chorus& chorus = flanger.GetChorus();
    for (const auto& r : rewritten)
    {
        SCOPED_TRACE(r.index);
        EXPECT_FLOAT_EQ(chorus.GetParameterRecord(r.index).GetLow(), r.low);
        EXPECT_FLOAT_EQ(chorus.GetParameterRecord(r.index).GetHigh(), r.high);
        EXPECT_FLOAT_EQ(chorus.GetParamValue(r.index), r.plain);
    }
    EXPECT_FLOAT_EQ(flanger.GetParameter(Chorus::kLPFOn), 1.0f);
    EXPECT_FLOAT_EQ(flanger.GetParameter(Chorus::kHPFOn), 1.0f);
}

TEST(FlangerDelay, OwnRecordsSetTheChorusDelayAndDepth)
{
    // The expected samples are (minDelay + depth) x rate / 1000 and depth x rate / 1000. In the
    // first row 0.75 ms x 44.1 gives 33.075 and 0.25 ms x 44.1 gives 11.025. The two-sample floor
    // shows in the second row, and in the fourth, where 240 - 2 leaves a depth of 238.
    const struct
    {
        float rate;
        float minDelay;
        float depth;
        float delaySamples;
        float depthSamples;
    } cases[] = {
        {44100.0f, 0.5f, 0.25f, 33.075f, 11.025f}, // sweeps 22.05 .. 44.1 samples
        {44100.0f, 0.0f, 0.0f, 2.0f, 0.0f},        // held at two samples, no sweep
        {48000.0f, 1.0f, 2.0f, 144.0f, 96.0f},
        {48000.0f, 0.0f, 5.0f, 240.0f, 238.0f}, // depth limited to the delay minus two samples
        {48000.0f, 40.0f, 0.0f, 1440.0f, 0.0f}, // delay held to the re-ranged maximum of 30 ms
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.minDelay << " + " << c.depth);
        Flanger flanger;
        flanger.SetParameterPlain(Flanger::kMinDelay, c.minDelay);
        flanger.SetParameterPlain(Flanger::kDepthFlanger, c.depth);
        flanger.SetSampleRate(c.rate);
        // The derivation reaches the chorus's smoothers at the first block
        // after set-up; a reset then makes them jump.
        EffectRig rig(Chorus::kNumInputs, c.rate);
        rig.Run(flanger, std::vector<float>(rig.Frames(), 0.0f));
        flanger.Reset(true);
        EXPECT_NEAR(flanger.GetChorus().GetDelaySamples(), c.delaySamples, 1e-3f);
        EXPECT_NEAR(flanger.GetChorus().GetDepthSamples(), c.depthSamples, 1e-3f);
    }
}

// Either own record changed alone while playing derives the chorus's delay
// and depth again; the chorus glides to them.
TEST(FlangerDelay, EitherOwnRecordChangedWhilePlayingMovesTheChorus)
{
    Flanger flanger;
    flanger.SetParameterPlain(Flanger::kMinDelay, 1.0f);
    flanger.SetParameterPlain(Flanger::kDepthFlanger, 2.0f);
    flanger.SetSampleRate(48000.0f);
    EffectRig rig(Chorus::kNumInputs, 48000.0f);
    // Three seconds for each step give the glide time to come within 0.01 sample of its target.
    const std::vector<float> silence(static_cast<size_t>(3 * 48000), 0.0f);
    rig.Run(flanger, silence);
    // The steps build on each other. The first makes the delay 2 + 2 = 4 ms, or 192 samples. The
    // second keeps that minimum of 2 ms and lowers the depth to 1 ms, which gives 3 ms, or 144
    // samples.
    const struct
    {
        uint32_t parameter;
        float value;
        float delaySamples, depthSamples;
    } steps[] = {{Flanger::kMinDelay, 2.0f, 192.0f, 96.0f}, {Flanger::kDepthFlanger, 1.0f, 144.0f, 48.0f}};
    for (const auto& step : steps)
    {
        flanger.SetParameterPlain(step.parameter, step.value);
        // There is no reset between the steps, since a reset derives the values by itself and
        // would hide whether a change during play is noticed.
        rig.Run(flanger, silence);
        EXPECT_NEAR(flanger.GetChorus().GetDelaySamples(), step.delaySamples, 1e-2f) << step.parameter;
        EXPECT_NEAR(flanger.GetChorus().GetDepthSamples(), step.depthSamples, 1e-2f) << step.parameter;
    }
}

// Any reset, marked or not, derives the chorus's delay and depth from the
// own records again, over what was set on the chorus directly.
TEST(FlangerDelay, EveryResetDerivesTheChorusDelayAgain)
{
    for (const bool markAll : {false, true})
    {
        SCOPED_TRACE(markAll);
        Flanger flanger;
        flanger.SetParameterPlain(Flanger::kMinDelay, 1.0f);
        flanger.SetParameterPlain(Flanger::kDepthFlanger, 0.5f);
        flanger.SetSampleRate(48000.0f);
        EffectRig rig(Chorus::kNumInputs, 48000.0f);
        // Runs a block with the own records as set, so that they are no longer newly changed when
        // the chorus is altered below.
        rig.Run(flanger, std::vector<float>(rig.Frames(), 0.0f));
        // Both values lie inside the chorus's ranges of 30 and 10 ms, so only a new derivation can
        // replace them.
        flanger.SetParameterPlain(Chorus::kDelay, 20.0f);
        flanger.SetParameterPlain(Chorus::kDepth, 7.0f);
        flanger.Reset(markAll);
        // No block runs after the reset, so the reset itself must have written 1 + 0.5 = 1.5 ms
        // and 0.5 ms.
        EXPECT_FLOAT_EQ(flanger.GetChorus().GetParamValue(Chorus::kDelay), 1.5f);
        EXPECT_FLOAT_EQ(flanger.GetChorus().GetParamValue(Chorus::kDepth), 0.5f);
    }
}

TEST(FlangerModulation, DelaySweepsFromTheMinimumToTheMinimumPlusTwiceTheDepth)
{
    constexpr float kFlangerRate = 48000.0f;
    // The phase of a tone gives its delay only modulo one period. At 240 samples the period is
    // longer than the sweep's span of 192, from 48 to 240, so the tracking can stay unambiguous.
    constexpr size_t kPeriod = 240;
    Flanger flanger;
    FiltersOff(flanger);
    flanger.SetParameterPlain(Flanger::kMinDelay, 1.0f);
    flanger.SetParameterPlain(Flanger::kDepthFlanger, 2.0f);
    // Fully wet and without feedback, the output holds the delayed tone alone. Dry signal or
    // repeats would shift the measured phase.
    flanger.SetParameterPlain(Chorus::kDryWet, 1.0f);
    flanger.SetParameterPlain(Chorus::kFeedback, 0.0f);
    flanger.SetParameterPlain(Chorus::kFreq, 1.0f);
    flanger.SetSampleRate(kFlangerRate);
    EffectRig rig(Chorus::kNumInputs, kFlangerRate);
    rig.Run(flanger, std::vector<float>(rig.Frames(), 0.0f));
    flanger.Reset(true);
    const std::vector<float> tone =
        Sine(kFlangerRate / kPeriod, kFlangerRate, 0.5, static_cast<size_t>(3.0 * kFlangerRate));
    const Stereo out = rig.Run(flanger, tone, tone);
    // The last argument is the centre of the sweep in samples, (1 + 2) ms x 48.
    const std::vector<double> delay = TrackDelay(tone, out.left, kPeriod, 4800, 144.0);
    ASSERT_FALSE(delay.empty());
    const auto [low, high] = std::minmax_element(delay.begin(), delay.end());
    EXPECT_NEAR(*low, 48.0, 0.5);   // 1 ms
    EXPECT_NEAR(*high, 240.0, 0.5); // 1 ms + 2 x 2 ms
}

TEST(FlangerFeedback, SignedFeedbackEndsFeedTheVoiceBackWithEitherSign)
{
    constexpr float kFlangerRate = 48000.0f;
    // Normalised 0 is a feedback of -1, so the line receives x + y and the second echo is +1.
    // Normalised 1 is a feedback of +1 and inverts it, and 0.5 is no feedback, hence no second
    // echo.
    const struct
    {
        float normalised;
        float secondEcho; // the line receives x - feedback x y
    } cases[] = {{0.0f, 1.0f}, {1.0f, -1.0f}, {0.5f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalised);
        Flanger flanger;
        FiltersOff(flanger);
        // 5 ms is exactly 240 samples at this rate. A whole number keeps each echo in a single
        // frame, at 240 and 480, so its level can be read there directly.
        flanger.SetParameterPlain(Flanger::kMinDelay, 5.0f);
        flanger.SetParameterPlain(Chorus::kDryWet, 1.0f);
        flanger.SetParameter(Chorus::kFeedback, c.normalised);
        flanger.SetSampleRate(kFlangerRate);
        EffectRig rig(Chorus::kNumInputs, kFlangerRate);
        rig.RemoveRightInput();
        rig.Run(flanger, std::vector<float>(rig.Frames(), 0.0f));
        // Makes the delay jump to its target before the impulse arrives. During a glide the echoes
        // would land on other frames.
        flanger.Reset(true);
        const Stereo out = rig.Run(flanger, Impulse(1000));
        EXPECT_NEAR(out.left[240], 1.0f, 1e-5f);
        EXPECT_NEAR(out.left[480], c.secondEcho, 1e-5f);
        ASSERT_TRUE(AllFinite(out.left));
    }
}

TEST(FlangerVoices, VoiceCountAboveTheChorusVoicesIsHeldToThree)
{
    Flanger flanger;
    flanger.SetParameter(Chorus::kVoices, 1.0f); // plain 8
    flanger.SetSampleRate(48000.0f);
    EffectRig rig(Chorus::kNumInputs, 48000.0f);
    const Stereo out = rig.Run(flanger, Noise(4800, 0.5f), Noise(4800, 0.5f, 3));
    // The record keeps the requested 8, and only the number of voices in use is limited. A reader
    // of the parameter therefore can't tell how many voices sound.
    EXPECT_FLOAT_EQ(flanger.GetChorus().GetParamValue(Chorus::kVoices), 8.0f);
    EXPECT_EQ(flanger.GetChorus().GetVoiceCount(), 3u);
    EXPECT_TRUE(AllFinite(out.left));
    EXPECT_EQ(out.right, out.left); // mono mode writes the right output too
}

TEST(FlangerRanges, EveryParameterAtEitherEndGivesFiniteOutput)
{
    constexpr float kFlangerRate = 44100.0f;
    // The index runs over the chorus band and the own records alike, as they share one numbering.
    for (uint32_t index = 0; index < Flanger::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
        {
            SCOPED_TRACE(::testing::Message() << "parameter " << index << " at " << end);
            Flanger flanger;
            // Full feedback is the background for every other parameter. It is set first so that
            // the next call can override it when the index is kFeedback itself, which covers the
            // -1 end too.
            flanger.SetParameter(Chorus::kFeedback, 1.0f);
            flanger.SetParameter(index, end);
            flanger.SetSampleRate(kFlangerRate);
            EffectRig rig(Chorus::kNumInputs, kFlangerRate);
            const Stereo out = rig.Run(flanger, Noise(8820, 1.0f), Noise(8820, 1.0f, 9));
            ASSERT_TRUE(AllFinite(out.left));
            ASSERT_TRUE(AllFinite(out.right));
            // Checks for a marker value as well as for finite samples, so a right output that was
            // not written in some frame does not pass.
            ASSERT_EQ(std::count(out.right.begin(), out.right.end(), EffectRig::kStale), 0);
        }
}

} // namespace
} // namespace Velkaro::dsp
