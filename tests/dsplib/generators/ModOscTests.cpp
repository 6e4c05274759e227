/*
 * Drives ModOsc one block at a time and compares its three outputs (signal, wrap flag, samples
 * since the wrap) with closed formulas or with other generators. Configure sets rate, frequency,
 * waveform and start phase, then Render processes consecutive blocks on a ModOscRig and joins
 * their outputs into continuous signals. Oscillator state carries over from one Process call to
 * the next, so several tests change a parameter between blocks and look at what continues and what
 * restarts. Tests that render noise waveforms also depend on RandomGenerator's global clock seed,
 * which they override before constructing any generator and set back to 0 at the end.
 */
#include "dsplib/generators/ModOsc.h"

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/generators/NoiseGenerator.h"
#include "dsplib/oscillators/PolyBlepKernels.h"
#include "dsplib/oscillators/PolyBlepPhaseGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

constexpr float kModOscRate = 48000.0f;
// One millisecond at kModOscRate. This is also the longest block the tests may use at that rate:
// ModOsc refuses 52 frames at 48 kHz.
constexpr uint32_t kModOscFrames = 48;
constexpr float kModOscNaN = std::numeric_limits<float>::quiet_NaN();

// Two modulation inputs and the three outputs of a ModOsc block.
struct ModOscRig
{
    AudioBuffer inputs{2, kModOscFrames};
    AudioBuffer outputs{3, kModOscFrames};
    // Holds raw pointers into the two buffers above, so it is usable only while the rig lives.
    ProcessBlock block;

    ModOscRig()
    {
        block.mInputs = inputs.GetChannels();
        block.mOutputs = outputs.GetChannels();
        block.mNumInputs = 2;
        block.mNumOutputs = 3;
        block.mNumFrames = kModOscFrames;
    }
    // Fills the channel with one constant and marks it connected. The connected flag matters as
    // much as the data: ModOsc uses the plain parameter value for an input that is not connected.
    void Modulate(uint32_t channel, float value)
    {
        inputs.SetConnected(channel, true);
        for (uint32_t i = 0; i < kModOscFrames; ++i)
            inputs.GetChannel(channel)[i] = value;
    }
    float* Out(uint32_t c) { return outputs.GetChannel(c); }
};

// The three outputs joined over all rendered blocks, so index n is the sample number counted from
// the start of that Render call.
struct ModOscRendered
{
    std::vector<float> signal;
    std::vector<float> wrap;
    std::vector<float> sinceWrap;
};

// The rig's buffers are overwritten by every block, so each block is copied out before the next
// Process call. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
ModOscRendered Render(ModOsc& osc, ModOscRig& rig, size_t blocks)
{
    ModOscRendered r;
    for (size_t b = 0; b < blocks; ++b)
    {
        EXPECT_TRUE(osc.Process(rig.block));
        r.signal.insert(r.signal.end(), rig.Out(0), rig.Out(0) + kModOscFrames);
        r.wrap.insert(r.wrap.end(), rig.Out(1), rig.Out(1) + kModOscFrames);
        r.sinceWrap.insert(r.sinceWrap.end(), rig.Out(2), rig.Out(2) + kModOscFrames);
    }
    return r;
}

void Configure(ModOsc& osc, float freq, int waveform, float phase = 0.0f)
{
    osc.SetSampleRate(kModOscRate);
    osc.SetParameterPlain(ModOsc::kFreq, freq);
    osc.SetParameterPlain(ModOsc::kWaveform, static_cast<float>(waveform));
    osc.SetParameter(ModOsc::kPhase, phase);
}

// The ideal shapes at phase p.
float Ideal(int waveform, double p)
{
    switch (waveform)
    {
    case 0:
        return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
    // Triangle starting at its lowest point: -1 at p = 0, 0 at p = 0.25, +1 at p = 0.5 and back to
    // -1 at p = 1.
    case 1:
        return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case 2:
        return static_cast<float>(1.0 - 2.0 * p);
    case 3:
        return static_cast<float>(2.0 * p - 1.0);
    default:
        return p < 0.5 ? 1.0f : -1.0f;
    }
}

TEST(ModOsc, PeriodicWaveformsFollowTheirAnalyticShapes)
{
    // 480 Hz: 100 samples a cycle; sample n has phase (n + 1) / 100 after the
    // start phase. Away from the discontinuities (more than two samples) the
    // band-limited shapes equal the ideal ones; next to them they stay
    // between the two levels.
    constexpr double kInc = 480.0 / 48000.0;
    for (const int waveform : {0, 1, 2, 3, 4})
        for (const float start : {0.0f, 0.3f})
        {
            ModOsc osc("Mod");
            Configure(osc, 480.0f, waveform, start);
            ModOscRig rig;
            const ModOscRendered r = Render(osc, rig, 10);
            for (size_t n = 0; n < r.signal.size(); ++n)
            {
                double p = start + kInc * static_cast<double>(n + 1);
                p -= std::floor(p);
                // Distance to the nearest wrap in samples, whichever side it lies on: p = 0.985
                // gives 0.015 / 0.01 = 1.5, which is close enough to be excluded from the exact
                // comparison.
                const double toWrap = std::min(p, 1.0 - p) / kInc;
                const double toHalf = std::fabs(p - 0.5) / kInc;
                // The test on toWrap applies to all five waveforms, so the sine is also only
                // checked for its bounds there. The square has a second step at half a cycle.
                const bool nearStep = toWrap < 2.0 || (waveform == 4 && toHalf < 2.0);
                // The triangle has no jump, but its slope turns at both 0 and 0.5, and the corners
                // are rounded by the band limiting.
                const bool nearBreak = waveform == 1 && (toWrap < 2.0 || toHalf < 2.0);
                if (nearStep || nearBreak)
                {
                    EXPECT_LE(std::fabs(r.signal[n]), 1.0f + 1e-5f) << waveform << " at " << n;
                    continue;
                }
                EXPECT_NEAR(r.signal[n], Ideal(waveform, p), 2e-4f) << "waveform " << waveform << " at " << n;
            }
        }
}

// The comparison is exact, with no tolerance. At 1234.5 Hz a cycle lasts about 38.9 samples, so
// the wraps in these 960 samples fall at changing fractional positions and the step corrections
// have to mirror each other as well.
TEST(ModOsc, FallingSawIsExactlyTheNegatedRisingSaw)
{
    ModOsc falling("Mod");
    ModOsc rising("Mod");
    Configure(falling, 1234.5f, 2);
    Configure(rising, 1234.5f, 3);
    ModOscRig a;
    ModOscRig b;
    const ModOscRendered x = Render(falling, a, 20);
    const ModOscRendered y = Render(rising, b, 20);
    for (size_t i = 0; i < x.signal.size(); ++i)
        ASSERT_EQ(x.signal[i], -y.signal[i]) << i;
}

TEST(ModOsc, NoiseWaveformsAreTheNoiseTypesFiveBelow)
{
    // Both noise generators seed themselves from the (overridden) clock.
    RandomGenerator::SetClockSeedOverride(0x1234567u);
    for (const int waveform : {5, 6, 7, 8, 9})
    {
        ModOsc osc("Mod");
        Configure(osc, 440.0f, waveform);
        // Seed 0 makes the reference take the clock seed, like the generator inside the
        // oscillator. Both must be constructed while the override is in force, or their sequences
        // would differ.
        NoiseGenerator reference(0);
        reference.SetSampleRate(kModOscRate);
        // Waveform 5 is noise type 0 and waveform 9 is type 4; waveform 6, for example, gives type
        // 1, the white noise.
        reference.SetParameterPlain(NoiseGenerator::kNoiseType, static_cast<float>(waveform - 5));
        ModOscRig rig;
        AudioBuffer out(1, kModOscFrames);
        ProcessBlock block;
        block.mOutputs = out.GetChannels();
        block.mNumOutputs = 1;
        block.mNumFrames = kModOscFrames;
        for (int b = 0; b < 8; ++b)
        {
            ASSERT_TRUE(osc.Process(rig.block));
            ASSERT_TRUE(reference.Process(block));
            for (uint32_t i = 0; i < kModOscFrames; ++i)
                ASSERT_EQ(rig.Out(0)[i], out.GetChannel(0)[i]) << "waveform " << waveform;
        }
    }
    // The override outlives the test because it is static state, so it is put back for the tests
    // that follow.
    RandomGenerator::SetClockSeedOverride(0);
}

TEST(ModOsc, FrequencyCombinesSemitonesAndIsClamped)
{
    struct Case
    {
        float freq;
        float semitone;
        float finetune;
        float expected;
    };
    // The expected value is freq * 2^((semitone + finetune) / 12), limited to 0.01..40000 Hz. For
    // example 30000 Hz an octave up would be 60000 and is held at 40000, and 0.01 Hz two octaves
    // down stays at 0.01. A NaN semitone ends at the lower limit, a huge one at the upper.
    const Case cases[] = {
        {440.0f, 12.0f, 0.0f, 880.0f},
        {30000.0f, 12.0f, 0.0f, 40000.0f},
        {440.0f, -12.0f, 0.5f, 220.0f * 1.0293022f},
        {0.01f, -24.0f, 0.0f, 0.01f},
        {440.0f, kModOscNaN, 0.0f, 0.01f},
        {440.0f, 1e6f, 0.0f, 40000.0f},
    };
    for (const Case& c : cases)
    {
        ModOsc osc("Mod");
        Configure(osc, c.freq, 0);
        osc.SetParameterPlain(ModOsc::kSemitone, c.semitone);
        osc.SetParameterPlain(ModOsc::kFinetune, c.finetune);
        ModOscRig rig;
        ASSERT_TRUE(osc.Process(rig.block));
        // The tolerance is relative because the expected values run from 0.01 to 40000 Hz.
        EXPECT_NEAR(osc.GetRenderedFrequency(), c.expected, c.expected * 1e-5f)
            << c.freq << " " << c.semitone;
    }
}

TEST(ModOsc, ModulationMovesSemitonesOnceABlock)
{
    // Identity records: the modulation adds to the normalised value, which is
    // clamped to 0..1. Input 0 connected and input 1 not: the fine-tune term
    // is the plain value.
    ModOsc osc("Mod");
    Configure(osc, 440.0f, 0);
    osc.SetParameterPlain(ModOsc::kSemitone, 0.25f);
    osc.SetParameterPlain(ModOsc::kFinetune, 0.5f);
    ModOscRig rig;
    // Semitones become 0.25 + 0.5 = 0.75 and the fine tune stays 0.5, together 1.25 semitones or
    // about 472.9 Hz.
    rig.Modulate(0, 0.5f);
    ASSERT_TRUE(osc.Process(rig.block));
    EXPECT_NEAR(osc.GetRenderedFrequency(), 440.0f * std::exp2((0.75f + 0.5f) / 12.0f), 1e-2f);
    rig.Modulate(0, 5.0f); // clamped to normalised 1
    ASSERT_TRUE(osc.Process(rig.block));
    EXPECT_NEAR(osc.GetRenderedFrequency(), 440.0f * std::exp2((1.0f + 0.5f) / 12.0f), 1e-2f);

    // Input 1 alone moves the fine tune; the semitones keep their plain value.
    ModOscRig fineOnly;
    // A fresh rig leaves input 0 unconnected. The fine tune becomes 0.5 + 0.25 = 0.75, which with
    // 0.25 semitones makes exactly one semitone.
    fineOnly.Modulate(1, 0.25f);
    ASSERT_TRUE(osc.Process(fineOnly.block));
    EXPECT_NEAR(osc.GetRenderedFrequency(), 440.0f * std::exp2((0.25f + 0.75f) / 12.0f), 1e-2f);
}

TEST(ModOsc, PhaseChangeRestartsTheCycleButFrequencyChangeDoesNot)
{
    ModOsc osc("Mod");
    // The rising saw is 2p - 1, so away from the wrap each output sample reveals the phase
    // directly.
    Configure(osc, 480.0f, 3);
    ModOscRig rig;
    ASSERT_TRUE(osc.Process(rig.block));
    // 48 samples at 0.01: phase 0.48 at the last sample.
    EXPECT_NEAR(rig.Out(0)[47], 2.0f * 0.48f - 1.0f, 1e-4f);
    // The increment doubles to 0.02, so the next sample is at 0.48 + 0.02 = 0.50. A restart would
    // have given phase 0.02 instead.
    osc.SetParameterPlain(ModOsc::kFreq, 960.0f);
    ASSERT_TRUE(osc.Process(rig.block));
    EXPECT_NEAR(rig.Out(0)[0], 2.0f * 0.50f - 1.0f, 1e-4f); // continues
    // The first sample after the restart has already advanced by one increment: 0.25 + 0.02 =
    // 0.27.
    osc.SetParameter(ModOsc::kPhase, 0.25f);
    ASSERT_TRUE(osc.Process(rig.block));
    EXPECT_NEAR(rig.Out(0)[0], 2.0f * 0.27f - 1.0f, 1e-4f); // restarted at 0.25
}

TEST(ModOsc, HardSyncOutputsAreTheGeneratorsWrapSignals)
{
    // 375 Hz at 48 kHz: an increment of 2^-7, exact in single precision, so
    // the wraps fall on every 128th sample.
    ModOsc osc("Mod");
    Configure(osc, 375.0f, 0);
    osc.SetParameter(ModOsc::kHardSyncMaster, 1.0f);
    ModOscRig rig;
    const ModOscRendered r = Render(osc, rig, 12);
    for (size_t n = 0; n < r.wrap.size(); ++n)
    {
        // The phase advances before a sample is written, so the first wrap is at n = 127. It lands
        // exactly on that sample, hence a distance of 0 there and 1 at n = 128. Before the first
        // wrap the distance counts from the start of the cycle.
        const bool wraps = (n + 1) % 128 == 0;
        EXPECT_EQ(r.wrap[n], wraps ? 1.0f : 0.0f) << n;
        EXPECT_FLOAT_EQ(r.sinceWrap[n], static_cast<float>((n + 1) % 128)) << n;
    }

    // Off: no events published.
    osc.SetParameter(ModOsc::kHardSyncMaster, 0.0f);
    const ModOscRendered off = Render(osc, rig, 1);
    for (size_t n = 0; n < off.wrap.size(); ++n)
    {
        EXPECT_EQ(off.wrap[n], 0.0f);
        // The distance output carries a marker instead of 0, because 0 means a wrap exactly on the
        // sample.
        EXPECT_EQ(off.sinceWrap[n], polyblep::kNoEvent);
    }
}

TEST(ModOsc, HardSyncOutputsRestartAFollowingGenerator)
{
    // A slave generator fed by outputs 1 and 2 restarts at each master wrap.
    ModOsc master("Mod");
    Configure(master, 300.0f, 0);
    master.SetParameter(ModOsc::kHardSyncMaster, 1.0f);
    PolyBlepPhaseGen slave;
    slave.SetParameter(PolyBlepPhaseGen::kOn, 1.0f);
    slave.SetParameter(PolyBlepPhaseGen::kHSSlave, 1.0f);
    slave.SetSampleRate(kModOscRate);
    slave.SetParameterPlain(PolyBlepPhaseGen::kFrequency, 1111.0f);
    ModOscRig rig;
    AudioBuffer slaveIn(4, kModOscFrames);
    AudioBuffer slaveOut(5, kModOscFrames);
    // Inputs 0 and 2 of the slave are the master's own output buffers, not copies. The master must
    // therefore process each block before the slave does.
    float* inputs[4] = {rig.Out(1), slaveIn.GetChannel(1), rig.Out(2), slaveIn.GetChannel(3)};
    ProcessBlock block;
    block.mInputs = inputs;
    block.mNumInputs = 4;
    block.mOutputs = slaveOut.GetChannels();
    block.mNumOutputs = 5;
    block.mNumFrames = kModOscFrames;
    int resets = 0;
    for (int b = 0; b < 40; ++b)
    {
        ASSERT_TRUE(master.Process(rig.block));
        ASSERT_TRUE(slave.Process(block));
        for (uint32_t i = 0; i < kModOscFrames; ++i)
        {
            if (rig.Out(1)[i] == 0.0f)
                continue;
            ++resets;
            // At a wrap sample the slave's phase is its own increment times the distance to the
            // wrap. With 1111 / 48000 = 0.0231 a cycle per sample, a wrap half a sample back gives
            // a phase of about 0.0116.
            const float expected = polyblep::Wrap(1111.0f / kModOscRate * rig.Out(2)[i]);
            EXPECT_NEAR(slaveOut.GetChannel(0)[i], expected, 1e-5f);
        }
    }
    // 1920 samples at 160 samples a cycle.
    EXPECT_EQ(resets, 12); // 40 blocks of 1 ms at 300 Hz
}

TEST(ModOsc, WaveformIndexIsTheTruncatedPlainValue)
{
    struct Case
    {
        float plain;
        int same;
    };
    // Truncation goes towards zero, so -0.5 still selects waveform 0, and 9.99 selects the last
    // one.
    for (const Case c : {Case{3.9f, 3}, Case{-0.5f, 0}, Case{9.99f, 9}, Case{1.0f, 1}})
    {
        // Needed for the 9.99 case, where both oscillators render noise and must start from the
        // same seed.
        RandomGenerator::SetClockSeedOverride(0x7654321u);
        ModOsc a("Mod");
        ModOsc b("Mod");
        Configure(a, 700.0f, 0);
        Configure(b, 700.0f, c.same);
        a.SetParameterPlain(ModOsc::kWaveform, c.plain);
        ModOscRig ra;
        ModOscRig rb;
        const ModOscRendered x = Render(a, ra, 4);
        const ModOscRendered y = Render(b, rb, 4);
        EXPECT_EQ(x.signal, y.signal) << c.plain;
    }
    RandomGenerator::SetClockSeedOverride(0);
}

TEST(ModOsc, WaveformIndexOutsideTheTenRendersNothingNew)
{
    // -1.0 is the first whole value below the range; values between -1 and 0 truncate to 0 and are
    // valid.
    for (const float plain : {10.0f, 42.0f, -1.0f, kModOscNaN})
    {
        ModOsc osc("Mod");
        Configure(osc, 700.0f, 3);
        ModOscRig rig;
        const std::vector<float> last = Render(osc, rig, 3).signal;
        // A block of 48 samples at 700 Hz covers 0.7 of a cycle, so a newly rendered block would
        // differ from this one. Finding the same samples in both later blocks shows that the
        // signal channel kept its contents, although Process still returned true.
        const std::vector<float> held(last.end() - kModOscFrames, last.end());
        osc.SetParameterPlain(ModOsc::kWaveform, plain);
        const ModOscRendered after = Render(osc, rig, 2);
        EXPECT_EQ(std::vector<float>(after.signal.begin(), after.signal.begin() + kModOscFrames), held)
            << plain;
        EXPECT_EQ(std::vector<float>(after.signal.begin() + kModOscFrames, after.signal.end()), held)
            << plain;
    }
}

TEST(ModOsc, BlockSizeFollowsTheEngineRuleAndLongerBlocksAreRefused)
{
    struct Case
    {
        float rate;
        uint32_t blockSize;
    };
    // The block size is one millisecond in whole samples: 44.1 becomes 44.
    for (const Case c : {Case{44100.0f, 44}, Case{8000.0f, 8}, Case{48000.0f, 48}})
    {
        ModOsc osc("Mod");
        osc.SetSampleRate(c.rate);
        // The buffer has room for the longer block too, so the refusal comes from the frame count
        // and not from missing space.
        AudioBuffer out(3, c.blockSize + 4);
        ProcessBlock block;
        block.mOutputs = out.GetChannels();
        block.mNumOutputs = 3;
        block.mNumFrames = c.blockSize;
        EXPECT_TRUE(osc.Process(block)) << c.rate;
        block.mNumFrames = c.blockSize + 4;
        EXPECT_FALSE(osc.Process(block)) << c.rate;
    }
}

TEST(ModOsc, BlockWithoutTheSyncOutputsStillRenders)
{
    ModOsc osc("Mod");
    Configure(osc, 480.0f, 3);
    AudioBuffer out(1, kModOscFrames);
    ProcessBlock block;
    block.mOutputs = out.GetChannels();
    block.mNumOutputs = 1;
    block.mNumFrames = kModOscFrames;
    ASSERT_TRUE(osc.Process(block));
    // The tenth sample has phase 10 * 0.01 = 0.10, so the saw is at -0.8.
    EXPECT_NEAR(out.GetChannel(0)[9], 2.0f * 0.10f - 1.0f, 1e-4f);
}

} // namespace
} // namespace Velkaro::dsp
