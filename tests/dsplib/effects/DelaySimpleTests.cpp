/*
 * Renders impulses, ramps and noise through a DelaySimple and compares the output, frame by frame
 * or at its onset, with the input shifted by a length worked out by hand. The usual path is: set
 * the parameters, give the delay its sample rate, build a rig at the same rate, run blocks, then
 * read the output or the delay's own length and target. Tempo reaches the delay only through the
 * rig's block, so synced cases run a block before they check anything that depends on it. A length
 * can differ from its target while it glides; tests that need a settled length call a full reset
 * first.
 */
#include "dsplib/effects/DelaySimple.h"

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

constexpr float kDelaySimpleNaN = std::numeric_limits<float>::quiet_NaN();

TEST(DelaySimpleParameters, NamesFollowTheTable)
{
    DelaySimple delay("Tap", true);
    ASSERT_EQ(delay.GetParameterCount(), 3u);
    EXPECT_EQ(delay.GetParameterName(DelaySimple::kDelayTimeSec), "Tap_DelayTimeSec");
    EXPECT_EQ(delay.GetParameterName(DelaySimple::kMidiSync), "Tap_MidiSync");
    EXPECT_EQ(delay.GetParameterName(DelaySimple::kDelayTimeSynced), "Tap_DelayTimeSynced");
    delay.SetSampleRate(48000.0f);
    // The limits are in samples, so they are read after the rate is set: 4 s x 48000 = 192000.
    EXPECT_EQ(delay.GetLargest(), 192000);
    EXPECT_EQ(delay.GetSmallest(), 1);
}

// Covers free and synced times, with the clamps at both ends. Synced lengths are worked out from
// the tempo: a quarter note at 120 BPM is 60 / 120 = 0.5 s, or 22050 samples at 44.1 kHz, and 1/32
// at 90 BPM is an eighth of 60 / 90 s, or 4000 samples at 48 kHz.
TEST(DelaySimpleTime, OutputIsTheInputDelayedByTheSetTime)
{
    const struct
    {
        float rate;
        bool synced;
        float value; // seconds, or the table index when synced
        float tempo;
        size_t expected;
    } cases[] = {
        {48000.0f, false, 0.25f, 120.0f, 12000},
        {44100.0f, false, 1.0f, 120.0f, 44100},
        {48000.0f, false, 0.0f, 120.0f, 1},            // the shortest delay is one sample
        {65536.0f, false, 2.0f / 65536.0f, 120.0f, 2}, // just above it is taken as set
        {48000.0f, false, 9.0f, 120.0f, 192000},       // held to 4 s
        {48000.0f, false, kDelaySimpleNaN, 120.0f, 1},
        {44100.0f, true, 3.0f, 120.0f, 22050},  // a quarter note at 120 BPM
        {48000.0f, true, 8.0f, 120.0f, 192000}, // 8 whole notes at any tempo: 4 s at most
        {48000.0f, true, 8.0f, 30.0f, 192000},
        {48000.0f, true, 0.0f, 90.0f, 4000},     // 1/32 at 90 BPM
        {48000.0f, true, 3.0f, 0.0f, 28800},     // no tempo yet: a quarter note at 100 BPM
        {48000.0f, true, 42.0f, 240.0f, 192000}, // an index past the table is the last entry
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << (c.synced ? "synced " : "free ") << c.value << " at " << c.tempo);
        DelaySimple delay("Tap", false);
        delay.SetParameter(DelaySimple::kMidiSync, c.synced ? 1.0f : 0.0f);
        // The same number goes to both time parameters; the sync switch decides which of them sets
        // the length.
        delay.SetParameterPlain(DelaySimple::kDelayTimeSec, c.value);
        delay.SetParameterPlain(DelaySimple::kDelayTimeSynced, c.value);
        delay.SetSampleRate(c.rate);
        EffectRig rig(DelaySimple::kNumInputs, c.rate);
        rig.Block().mTempo = c.tempo;
        // One silent block lets the delay hear the tempo. The reset after it then puts the length
        // on its target, so the impulse is not read while the length still glides.
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        delay.Reset(true);
        EXPECT_EQ(delay.GetDelay(), static_cast<double>(c.expected));
        // 100 frames more than the delay, so that the echo falls inside the rendered output.
        const Stereo out = rig.Run(delay, Impulse(c.expected + 100));
        EXPECT_EQ(Onset(out.left, 1e-6f), c.expected);
        EXPECT_FLOAT_EQ(out.left[c.expected], 1.0f);
    }
}

// A reset takes a note value above 4 whole notes at half its length; the
// blocks after it take the value as it is.
TEST(DelaySimpleTime, ResetHalvesANoteValueAboveFourWholeNotes)
{
    const struct
    {
        float index;
        double resetSeconds;
    } cases[] = {
        {8.0f, 2.0}, // 8 whole notes at 480 BPM: 4 s, halved to 2 s
        {7.0f, 2.0}, // 4 whole notes are not above 4: 2 s as they are
        {6.0f, 1.0}, // 2 whole notes
    };
    constexpr float kRate = 48000.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "index " << c.index);
        DelaySimple delay("Tap", false);
        delay.SetParameter(DelaySimple::kMidiSync, 1.0f);
        delay.SetParameterPlain(DelaySimple::kDelayTimeSynced, c.index);
        delay.SetSampleRate(kRate);
        EffectRig rig(DelaySimple::kNumInputs, kRate);
        // Fast enough that 8 whole notes (32 quarters of 0.125 s) last exactly the 4 s limit. At
        // 240 BPM they would last 8 s, and half of that would look the same as the clamp.
        rig.Block().mTempo = 480.0f;
        rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
        delay.Reset(true);
        EXPECT_EQ(delay.GetDelay(), c.resetSeconds * kRate);
        EXPECT_EQ(delay.GetDelayTarget(), c.resetSeconds * kRate);
    }
}

// Rebuilds the glide from 480 to 960 samples next to the rendered one and checks the ramp against
// it at each frame from 1000 on.
TEST(DelaySimpleTime, MovingDelayIsReadWithLinearInterpolation)
{
    constexpr float kDelaySimpleRate = 48000.0f;
    DelaySimple delay("Tap", false);
    delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.01f);
    delay.SetSampleRate(kDelaySimpleRate);
    EffectRig rig(DelaySimple::kNumInputs, kDelaySimpleRate);
    // A ramp input: a linear read at delay d returns n - d exactly.
    std::vector<float> ramp(4800);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i);
    // Changed after the sample rate is set, so the length starts at 480 samples and has to glide
    // to 960.
    delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.02f);
    const Stereo out = rig.Run(delay, ramp);
    // One-pole coefficient per sample: 0.2 s is 9600 samples, and 9600 / 5 gives a time constant
    // of 1920 samples, or 40 ms.
    const double c = 1.0 - std::exp(-5.0 / (0.2 * kDelaySimpleRate));
    double d = 480.0;
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        // The model steps before the comparison, as the first frame is already read with a moved
        // length.
        d += (960.0 - d) * c;
        // The length stays below 960 samples, so from frame 1000 on the reads lie inside the ramp
        // and not in the silence before it.
        if (i >= 1000)
        {
            ASSERT_NEAR(out.left[i], static_cast<double>(i) - d, 0.02) << i;
        }
    }
}

// A modulated time is read with linear interpolation between the two
// samples around it, also below two samples.
TEST(DelaySimpleTime, ModulatedTimeReadsBetweenTheTwoSamplesAroundIt)
{
    constexpr float kRate = 65536.0f; // the delays below are exact in samples
    for (const double samples : {1.5, 2.25, 10.75})
    {
        SCOPED_TRACE(::testing::Message() << samples << " samples");
        DelaySimple delay("Tap", false);
        delay.SetParameterPlain(DelaySimple::kDelayTimeSec, static_cast<float>(samples / kRate));
        delay.SetSampleRate(kRate);
        delay.Reset(true);
        EffectRig rig(DelaySimple::kNumInputs, kRate);
        // A modulation of 0 selects the interpolated read and leaves the length as it is, which
        // the check on GetDelay confirms.
        rig.Modulate(DelaySimple::kTimeInput, 0.0f);
        const std::vector<float> input = Noise(960, 0.5f, 3);
        const Stereo out = rig.Run(delay, input);
        ASSERT_EQ(delay.GetDelay(), samples);
        const auto whole = static_cast<size_t>(samples);
        const float fraction = static_cast<float>(samples - static_cast<double>(whole));
        // Starts where the older of the two samples exists: for 1.5 samples, frame 2 reads
        // input[1] and input[0].
        for (size_t i = whole + 1; i < input.size(); ++i)
        {
            // For 2.25 samples this is 0.75 of the sample 2 frames back plus 0.25 of the one 3
            // frames back.
            const float expected = input[i - whole] + (input[i - whole - 1] - input[i - whole]) * fraction;
            ASSERT_NEAR(out.left[i], expected, 1e-6f) << i;
        }
    }
}

// "MidiSync" at exactly 0.5: a reset, which reads the normalised value,
// wants more than 0.5; a block that sees it change takes 0.5 as on.
TEST(DelaySimpleTime, HalfwaySyncIsOffAtAResetAndOnWhenItChanges)
{
    constexpr float kRate = 48000.0f;
    DelaySimple delay("Tap", false);
    delay.SetParameter(DelaySimple::kMidiSync, 0.5f);
    delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.25f);
    delay.SetParameterPlain(DelaySimple::kDelayTimeSynced, 3.0f); // a quarter note
    delay.SetSampleRate(kRate);
    delay.Reset(true);
    EXPECT_EQ(delay.GetDelay(), 0.25 * kRate);
    EffectRig rig(DelaySimple::kNumInputs, kRate);
    rig.Block().mTempo = 120.0f;
    // Both writes come before the next block. The value ends where it stood at the reset, yet the
    // block now takes sync as on.
    delay.SetParameter(DelaySimple::kMidiSync, 0.0f);
    delay.SetParameter(DelaySimple::kMidiSync, 0.5f);
    rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
    // The target is checked, not the length, which is still on its way from 12000 to 24000
    // samples.
    EXPECT_EQ(delay.GetDelayTarget(), 0.5 * kRate);
}

TEST(DelaySimpleTime, TempoOfZeroOrNaNKeepsTheLastGoodTempo)
{
    DelaySimple delay("Tap", false);
    delay.SetParameter(DelaySimple::kMidiSync, 1.0f);
    delay.SetParameterPlain(DelaySimple::kDelayTimeSynced, 3.0f);
    delay.SetSampleRate(48000.0f);
    EffectRig rig(DelaySimple::kNumInputs, 48000.0f);
    rig.Block().mTempo = 120.0f;
    rig.Run(delay, std::vector<float>(rig.Frames(), 0.0f));
    // The same delay runs through all three bad tempos, so the 120 BPM heard first must survive
    // each of them: a quarter note stays at 24000 samples.
    for (float tempo : {0.0f, kDelaySimpleNaN, -5.0f})
    {
        rig.Block().mTempo = tempo;
        const Stereo out = rig.Run(delay, Noise(480, 0.5f));
        EXPECT_EQ(delay.GetDelayTarget(), 24000.0) << tempo;
        EXPECT_TRUE(AllFinite(out.left));
    }
}

// The right output carries its own channel only when the delay is stereo and a right input is
// present; in the other three layouts it must equal the left output.
TEST(DelaySimpleChannels, SecondOutputIsWrittenInEveryChannelLayout)
{
    const struct
    {
        bool stereo;
        bool rightInput;
        bool rightIsOwnChannel;
    } cases[] = {{false, true, false}, {false, false, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "stereo " << c.stereo << ", right input " << c.rightInput);
        DelaySimple delay("Tap", c.stereo);
        delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.001f);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(DelaySimple::kNumInputs, 48000.0f);
        if (!c.rightInput)
            rig.RemoveRightInput();
        // Different seeds keep the channels apart, so a copied left channel cannot pass for the
        // right one.
        const std::vector<float> left = Noise(960, 0.5f, 1);
        const std::vector<float> right = Noise(960, 0.5f, 2);
        const Stereo out = rig.Run(delay, left, right);
        // 0.001 s is 48 samples at 48 kHz; an earlier frame would make the unsigned index i - 48
        // wrap.
        for (size_t i = 48; i < left.size(); ++i)
        {
            ASSERT_EQ(out.left[i], left[i - 48]) << i;
            ASSERT_EQ(out.right[i], c.rightIsOwnChannel ? right[i - 48] : out.left[i]) << i;
        }
    }
}

TEST(DelaySimpleDenormals, OutputIsBitIdenticalWithAndWithoutFlushing)
{
    // Builds a new delay and rig on each call, so no stored samples pass from one run to the
    // other.
    const auto render = [](bool flush)
    {
        DelaySimple delay("Tap", true);
        delay.SetParameterPlain(DelaySimple::kDelayTimeSec, 0.003f);
        delay.SetSampleRate(48000.0f);
        EffectRig rig(DelaySimple::kNumInputs, 48000.0f);
        rig.Modulate(DelaySimple::kTimeInput, 0.002f); // interpolated reads throughout
        std::vector<float> input = Noise(48000, 1.0f);
        // The factor is 10^(-0.002 i): it drops below the smallest normal float near frame 19000
        // and rounds to zero near frame 22600, so the rest of the input is silence.
        for (size_t i = 0; i < input.size(); ++i)
            input[i] *= std::pow(10.0f, -static_cast<float>(i) * 0.002f); // falls through the denormal range
        return RunBothChannels(rig, delay, input, flush);
    };
    const PlainAndFlushed runs = RenderPlainAndFlushed(render);
    EXPECT_TRUE(BitIdentical(runs.plain.left, runs.flushed.left));
    EXPECT_TRUE(BitIdentical(runs.plain.right, runs.flushed.right));
}

// Moves one parameter at a time to an end of its normalised range, with the others left as
// constructed.
TEST(DelaySimpleRanges, EveryParameterAtEitherEndGivesFiniteOutput)
{
    for (uint32_t index = 0; index < DelaySimple::kParameterCount; ++index)
        for (float end : {0.0f, 1.0f})
            for (float modulation : {0.0f, 1.0f, -1.0f})
            {
                SCOPED_TRACE(::testing::Message() << index << " at " << end << ", modulation " << modulation);
                DelaySimple delay("Tap", true);
                delay.SetParameter(index, end);
                delay.SetSampleRate(44100.0f);
                EffectRig rig(DelaySimple::kNumInputs, 44100.0f);
                // At 0 the input stays unconnected, so the unmodulated path is covered as well.
                if (modulation != 0.0f)
                    rig.Modulate(DelaySimple::kTimeInput, modulation);
                const Stereo out = rig.Run(delay, Noise(4410, 1.0f), Noise(4410, 1.0f, 2));
                ASSERT_TRUE(AllFinite(out.left));
                ASSERT_TRUE(AllFinite(out.right));
            }
}

} // namespace
} // namespace Velkaro::dsp
