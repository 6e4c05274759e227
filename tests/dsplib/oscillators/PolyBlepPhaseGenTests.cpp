/*
 * Pins down the phase generator's five output channels (phase, increment, event flag, samples to
 * the next event, samples since the last) by running short blocks and comparing them with
 * hand-computed numbers. Configure loads Settings into a fresh generator, and a ChannelRig
 * supplies four inputs and five outputs. Inputs 0 to 2 carry a master's event, to-next and
 * since-last values, input 3 a frequency offset in Hz. Process advances the phase before writing
 * it, so the first output is already one increment past the start phase. State carries over from
 * block to block, which several tests use to tell a continued phase from a restarted one.
 */
#include "OscillatorTestRig.h"

#include "dsplib/oscillators/PolyBlepPhaseGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;
using Gen = PolyBlepPhaseGen;

// Stands for "no event" in the distance channels, on inputs as well as outputs. The tests compare
// it exactly, so an infinity or some other huge number does not count as the same answer.
constexpr float kPolyBlepPhaseGenLargest = std::numeric_limits<float>::max();

// The defaults give 1000 / 4000 = 0.25 cycles a sample, exact in binary, so phases and distances
// can be worked out by hand. Tests fill this with designated initializers, which C++ wants in
// declaration order: moving a field breaks calls that name several.
struct Settings
{
    float sampleRate = 4000.0f;
    float frequency = 1000.0f; // plain
    float phase0 = 0.0f;
    bool master = false;
    bool slave = false;
    float syncPhase = 0.0f;
    bool fm = false;
};

// Writes each switch whether it is on or off, so no test leans on the generator's defaults. Call
// it before the first Process, because a running generator does not pick up a new start phase.
// Frequency goes in as a plain value in Hz, which is what lets tests pass negative, infinite or
// NaN frequencies.
void Configure(Gen& gen, const Settings& s)
{
    gen.SetParameter(Gen::kOn, 1.0f);
    gen.SetParameter(Gen::kPhase0, s.phase0);
    gen.SetSampleRate(s.sampleRate);
    gen.SetParameterPlain(Gen::kFrequency, s.frequency);
    gen.SetParameter(Gen::kHSMaster, s.master ? 1.0f : 0.0f);
    gen.SetParameter(Gen::kHSSlave, s.slave ? 1.0f : 0.0f);
    gen.SetParameterPlain(Gen::kHSPhase0, s.syncPhase);
    gen.SetParameter(Gen::kFMOn, s.fm ? 1.0f : 0.0f);
}

TEST(PolyBlepPhaseGen, OffWritesZeroPhaseAndNoEvents)
{
    Gen gen;
    gen.SetSampleRate(48000.0f);
    gen.SetParameter(Gen::kOn, 0.0f);
    ChannelRig rig(4, 5, 48);
    // Filled with 7 so that a channel Process leaves untouched cannot pass for a written zero.
    for (uint32_t c = 0; c < 5; ++c)
        for (uint32_t i = 0; i < 48; ++i)
            rig.Out(c)[i] = 7.0f;
    ASSERT_TRUE(gen.Process(rig.Block()));
    for (uint32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(rig.Out(0)[i], 0.0f);
        EXPECT_EQ(rig.Out(1)[i], 0.0f);
        EXPECT_EQ(rig.Out(2)[i], 0.0f);
        EXPECT_EQ(rig.Out(3)[i], kPolyBlepPhaseGenLargest);
        EXPECT_EQ(rig.Out(4)[i], kPolyBlepPhaseGenLargest);
    }
}

TEST(PolyBlepPhaseGen, NormalisedFrequencySpansPointZeroOneTo40000Hz)
{
    for (const float normalised : {0.0f, 0.5f, 1.0f})
    {
        Gen gen;
        gen.SetParameter(Gen::kOn, 1.0f);
        gen.SetSampleRate(96000.0f);
        gen.SetParameter(Gen::kFrequency, normalised);
        ChannelRig rig(4, 5, 48);
        ASSERT_TRUE(gen.Process(rig.Block()));
        // Linear between the two ends: 0.5 gives about 20000 Hz, an increment of 0.2083. At 96 kHz
        // even the top end stays below half a cycle a sample (0.4167).
        const float hz = 0.01f + (40000.0f - 0.01f) * normalised;
        EXPECT_NEAR(rig.Out(1)[0], hz / 96000.0f, 1e-6f) << normalised;
    }
}

TEST(PolyBlepPhaseGen, MasterPublishesWrapWithDistances)
{
    // inc = 0.25 from phase 0.875: the first sample wraps to 0.125.
    Gen gen;
    Configure(gen, {.phase0 = 0.875f, .master = true});
    ChannelRig rig(4, 5, 4);
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_FLOAT_EQ(rig.Out(0)[0], 0.125f);
    EXPECT_FLOAT_EQ(rig.Out(1)[0], 0.25f);
    // The wrap lies 0.125 / 0.25 = 0.5 samples back and the next one (1 - 0.125) / 0.25 = 3.5
    // samples ahead; together they make one period of 4 samples.
    EXPECT_EQ(rig.Out(2)[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.Out(3)[0], 3.5f);
    EXPECT_FLOAT_EQ(rig.Out(4)[0], 0.5f);
    // No wrap at the next samples.
    EXPECT_FLOAT_EQ(rig.Out(0)[1], 0.375f);
    EXPECT_EQ(rig.Out(2)[1], 0.0f);
    EXPECT_FLOAT_EQ(rig.Out(3)[1], 2.5f);
    EXPECT_FLOAT_EQ(rig.Out(4)[1], 1.5f);
}

TEST(PolyBlepPhaseGen, WithoutMasterFlagPublishesNoEvents)
{
    Gen gen;
    // The same start phase as in the master test, so a wrap does happen at the first sample and
    // only the missing flag can keep it from being published.
    Configure(gen, {.phase0 = 0.875f});
    ChannelRig rig(4, 5, 4);
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_EQ(rig.Out(2)[0], 0.0f);
    EXPECT_EQ(rig.Out(3)[0], kPolyBlepPhaseGenLargest);
    EXPECT_EQ(rig.Out(4)[0], kPolyBlepPhaseGenLargest);
}

// Every switch takes effect from exactly one half on. Each case sets one
// switch (the others as Configure leaves them: on, no sync, no FM) and reads
// the first sample of the output that shows it: inc = 0.25 from phase 0.875,
// a master event 1.25 samples ahead on the sync inputs, 400 Hz on input 3.
TEST(PolyBlepPhaseGen, SwitchesTurnOnFromOneHalf)
{
    struct Case
    {
        uint32_t parameter;
        float value;
        uint32_t channel;
        float expected;
    };
    // With FM the increment becomes (1000 + 400) / 4000 = 0.35. The master case shows the
    // generator's own wrap, the slave case the distance handed in on the sync inputs.
    const Case cases[] = {
        {Gen::kOn, 0.5f, Gen::kIncrementChannel, 0.25f},
        {Gen::kOn, 0.49f, Gen::kIncrementChannel, 0.0f},
        {Gen::kHSMaster, 0.5f, Gen::kEventChannel, 1.0f},
        {Gen::kHSMaster, 0.49f, Gen::kEventChannel, 0.0f},
        {Gen::kHSSlave, 0.5f, Gen::kToNextEventChannel, 1.25f},
        {Gen::kHSSlave, 0.49f, Gen::kToNextEventChannel, kPolyBlepPhaseGenLargest},
        {Gen::kFMOn, 0.5f, Gen::kIncrementChannel, 0.35f},
        {Gen::kFMOn, 0.49f, Gen::kIncrementChannel, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "parameter " << c.parameter << " at " << c.value);
        Gen gen;
        Configure(gen, {.phase0 = 0.875f});
        // Has to follow Configure, which writes the same switches and would undo the value under
        // test.
        gen.SetParameter(c.parameter, c.value);
        ChannelRig rig(4, 5, 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            // The inputs are filled alike in each case, so the switch alone decides what comes
            // out. The event flag stays 0: a slave then passes the distance on without being
            // restarted.
            rig.In(Gen::kSyncEventInput)[i] = 0.0f;
            rig.In(Gen::kSyncToNextInput)[i] = 1.25f;
            rig.In(Gen::kSyncSinceLastInput)[i] = 2.5f;
            rig.In(Gen::kFrequencyOffsetInput)[i] = 400.0f;
        }
        ASSERT_TRUE(gen.Process(rig.Block()));
        EXPECT_FLOAT_EQ(rig.Out(c.channel)[0], c.expected);
    }
}

TEST(PolyBlepPhaseGen, NegativeFrequencyRunsBackwardsWithPositiveDistances)
{
    Gen gen;
    // Running backwards, the next wrap is at phase 0, 0.875 / 0.25 = 3.5 samples away, and the
    // last one was at phase 1. Dividing by the signed increment would make both distances
    // negative, which the loop at the end rules out.
    Configure(gen, {.frequency = -1000.0f, .phase0 = 0.125f, .master = true});
    ChannelRig rig(4, 5, 4);
    ASSERT_TRUE(gen.Process(rig.Block()));
    // 0.125 - 0.25 wraps to 0.875.
    EXPECT_FLOAT_EQ(rig.Out(0)[0], 0.875f);
    EXPECT_EQ(rig.Out(2)[0], 1.0f);
    EXPECT_FLOAT_EQ(rig.Out(3)[0], 3.5f); // phase / |inc|
    EXPECT_FLOAT_EQ(rig.Out(4)[0], 0.5f); // (1 - phase) / |inc|
    EXPECT_FLOAT_EQ(rig.Out(0)[1], 0.625f);
    EXPECT_EQ(rig.Out(2)[1], 0.0f);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_GT(rig.Out(3)[i], 0.0f);
        EXPECT_GT(rig.Out(4)[i], 0.0f);
    }
}

TEST(PolyBlepPhaseGen, FrequencyModulationDistancesMatchTheFixedIncrementForm)
{
    // With FM on and a zero offset, the per-sample divisions must agree with
    // the reciprocal form used without FM, for both directions.
    for (const float frequency : {1000.0f, -1000.0f, 310.0f})
    {
        Gen plain;
        Gen fm;
        Configure(plain, {.frequency = frequency, .phase0 = 0.3f, .master = true});
        Configure(fm, {.frequency = frequency, .phase0 = 0.3f, .master = true, .fm = true});
        ChannelRig a(4, 5, 4);
        ChannelRig b(4, 5, 4);
        // Eight blocks of four samples cover about two and a half cycles even at 310 Hz (increment
        // 0.0775), so wraps are compared too. Distances there reach nearly 12.9 samples, hence a
        // tolerance wider than that of a phase.
        for (int block = 0; block < 8; ++block)
        {
            ASSERT_TRUE(plain.Process(a.Block()));
            ASSERT_TRUE(fm.Process(b.Block()));
            for (uint32_t c = 0; c < 5; ++c)
                for (uint32_t i = 0; i < 4; ++i)
                    EXPECT_NEAR(a.Out(c)[i], b.Out(c)[i], 1e-4f) << "f " << frequency << " channel " << c;
        }
    }
}

TEST(PolyBlepPhaseGen, FrequencyOffsetSetsTheIncrementPerSample)
{
    Gen gen;
    Configure(gen, {.sampleRate = 48000.0f, .frequency = 440.0f, .fm = true});
    ChannelRig rig(4, 5, 48);
    // A ramp from 0 to 4700 Hz within one block: the last increment is 5140 / 48000 = 0.107. An
    // offset read once per block would already be wrong at the second sample.
    for (uint32_t i = 0; i < 48; ++i)
        rig.In(3)[i] = 100.0f * static_cast<float>(i); // Hz
    ASSERT_TRUE(gen.Process(rig.Block()));
    float phase = 0.0f;
    for (uint32_t i = 0; i < 48; ++i)
    {
        const float expected = (440.0f + 100.0f * static_cast<float>(i)) / 48000.0f;
        EXPECT_NEAR(rig.Out(1)[i], expected, 1e-7f);
        // Added before the comparison, in the generator's own order: advance, wrap, then write.
        phase = phase + expected;
        phase -= std::floor(phase);
        EXPECT_NEAR(rig.Out(0)[i], phase, 1e-5f);
    }
}

TEST(PolyBlepPhaseGen, FrequencyModulationDepthMovesTheMeasuredPitch)
{
    // A constant offset of +220 Hz on a 440 Hz carrier plays 660 Hz.
    constexpr float kPolyBlepPhaseGenRate = 48000.0f;
    Gen gen;
    Configure(gen, {.sampleRate = kPolyBlepPhaseGenRate, .frequency = 440.0f, .fm = true});
    ChannelRig rig(4, 5, 48);
    rig.Modulate(3, 220.0f);
    std::vector<float> sine;
    while (sine.size() < 32768)
    {
        ASSERT_TRUE(gen.Process(rig.Block()));
        for (uint32_t i = 0; i < 48; ++i)
            sine.push_back(std::sin(2.0f * 3.14159265f * rig.Out(0)[i]));
    }
    // 683 whole blocks give 32784 samples, cut to 32768. A spectrum bin is then 48000 / 32768 =
    // 1.46 Hz wide, so the nearest bin is within the 1 Hz tolerance.
    sine.resize(32768);
    EXPECT_NEAR(testing::PeakFrequency(sine, kPolyBlepPhaseGenRate), 660.0, 1.0);
}

TEST(PolyBlepPhaseGen, SlaveRestartsAtSyncPhasePlusElapsedTime)
{
    // d = 0.1, sync phase 0.25, master event 0.3 samples ago: 0.28.
    Gen gen;
    Configure(gen, {.frequency = 400.0f, .phase0 = 0.6f, .slave = true, .syncPhase = 0.25f});
    ChannelRig rig(4, 5, 4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // One event, at sample 1. Without it the phase would run on from 0.7 to 0.8, far from the
        // expected 0.28.
        rig.In(0)[i] = i == 1 ? 1.0f : 0.0f;
        rig.In(1)[i] = kPolyBlepPhaseGenLargest;
        rig.In(2)[i] = i == 1 ? 0.3f : kPolyBlepPhaseGenLargest;
    }
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_NEAR(rig.Out(0)[0], 0.7f, 1e-6f);
    EXPECT_NEAR(rig.Out(0)[1], 0.28f, 1e-6f);
    EXPECT_NEAR(rig.Out(0)[2], 0.38f, 1e-6f);
    // A slave without its own master flag passes the master's events on.
    EXPECT_EQ(rig.Out(2)[1], 1.0f);
    EXPECT_FLOAT_EQ(rig.Out(4)[1], 0.3f);
    EXPECT_EQ(rig.Out(2)[0], 0.0f);
}

TEST(PolyBlepPhaseGen, MasterAndSlaveMergesTheNearerEvents)
{
    Gen gen;
    Configure(gen, {.frequency = 400.0f, .phase0 = 0.0f, .master = true, .slave = true, .syncPhase = 0.0f});
    ChannelRig rig(4, 5, 4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        rig.In(0)[i] = 0.0f;
        rig.In(1)[i] = 0.5f; // a master event half a sample ahead
        rig.In(2)[i] = kPolyBlepPhaseGenLargest;
    }
    ASSERT_TRUE(gen.Process(rig.Block()));
    // Own phase 0.1: own next event 9 samples ahead, the master's is nearer.
    EXPECT_FLOAT_EQ(rig.Out(3)[0], 0.5f);
    // Each distance is the smaller of the two sources: the generator's own 0.1 / 0.1 = 1 sample
    // beats the master's "no event" here, while the master's 0.5 beats the own 9 above.
    EXPECT_NEAR(rig.Out(4)[0], 1.0f, 1e-5f);
}

TEST(PolyBlepPhaseGen, StillPhaseHasNoEventsOrOnlyTheMastersOnes)
{
    struct Case
    {
        bool slave;
        float expectedToNext;
    };
    for (const Case c : {Case{false, kPolyBlepPhaseGenLargest}, Case{true, 1.25f}})
    {
        Gen gen;
        // With an increment of 0 the usual phase / |inc| has no finite result, so a still master
        // must report "no event" and a still slave only what it receives.
        Configure(gen,
                  {.frequency = 0.0f, .phase0 = 0.4f, .master = true, .slave = c.slave, .syncPhase = 0.1f});
        ChannelRig rig(4, 5, 4);
        for (uint32_t i = 0; i < 4; ++i)
        {
            rig.In(0)[i] = 0.0f;
            rig.In(1)[i] = 1.25f;
            rig.In(2)[i] = 2.5f;
        }
        ASSERT_TRUE(gen.Process(rig.Block()));
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(rig.Out(0)[i], 0.4f);
            EXPECT_EQ(rig.Out(2)[i], 0.0f);
            EXPECT_EQ(rig.Out(3)[i], c.expectedToNext);
        }
        if (c.slave)
        {
            // A sync event still moves a still phase, to the sync phase.
            rig.In(0)[2] = 1.0f;
            // The same generator runs on, still at 0.4. The elapsed 2.5 samples times a zero
            // increment add nothing to the sync phase, so the restart lands on 0.1 exactly.
            ASSERT_TRUE(gen.Process(rig.Block()));
            EXPECT_FLOAT_EQ(rig.Out(0)[1], 0.4f);
            EXPECT_FLOAT_EQ(rig.Out(0)[2], 0.1f);
        }
    }
}

TEST(PolyBlepPhaseGen, StartPhaseChangeWaitsForResetOrOnOff)
{
    Gen gen;
    Configure(gen, {.frequency = 400.0f, .phase0 = 0.0f});
    ChannelRig rig(4, 5, 4);
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_NEAR(rig.Out(0)[3], 0.4f, 1e-6f);
    // A restart at this point would give 0.5 + 0.1 = 0.6 instead of the 0.5 expected below.
    gen.SetParameter(Gen::kPhase0, 0.5f);
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_NEAR(rig.Out(0)[0], 0.5f, 1e-6f); // 0.4 + 0.1, not restarted
    gen.Reset(false);
    // Left running, the phase would be 0.8 + 0.1 = 0.9 here.
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_NEAR(rig.Out(0)[0], 0.6f, 1e-6f); // restarted at 0.5
    gen.SetParameter(Gen::kPhase0, 0.2f);
    gen.SetParameter(Gen::kOn, 0.0f);
    // One block is processed while off, so this covers a pause the generator has seen. Running on
    // from 0.9 would wrap to about 0, whereas the restart gives 0.2 + 0.1 = 0.3.
    ASSERT_TRUE(gen.Process(rig.Block()));
    gen.SetParameter(Gen::kOn, 1.0f);
    ASSERT_TRUE(gen.Process(rig.Block()));
    EXPECT_NEAR(rig.Out(0)[0], 0.3f, 1e-6f);
}

TEST(PolyBlepPhaseGen, PhaseStaysFiniteAndInRangeForAnyFrequency)
{
    // At 1e30 Hz the increment is about 2.3e25, where a float has no fractional part left. An
    // infinity or a NaN that got into the accumulated phase would stay there, so several blocks
    // are run per frequency.
    const float frequencies[] = {0.0f,
                                 -40000.0f,
                                 40000.0f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (const float f : frequencies)
    {
        Gen gen;
        Configure(gen, {.sampleRate = 44100.0f, .frequency = f, .master = true});
        ChannelRig rig(4, 5, 44);
        for (int block = 0; block < 4; ++block)
        {
            ASSERT_TRUE(gen.Process(rig.Block()));
            for (uint32_t i = 0; i < 44; ++i)
            {
                // Written as two comparisons because a NaN fails both. The other channels are
                // checked for NaN only.
                EXPECT_TRUE(rig.Out(0)[i] >= 0.0f && rig.Out(0)[i] < 1.0f) << f;
                for (uint32_t c = 1; c < 5; ++c)
                    EXPECT_FALSE(std::isnan(rig.Out(c)[i])) << f << " channel " << c;
            }
        }
    }
}

} // namespace
} // namespace Velkaro::dsp
