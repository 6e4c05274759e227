/*
 * Tests how a generator turns its rate, tempo, mode, gate, swing and keyboard settings into a
 * running phase, cycle starts and cycle counts. The usual path is to set parameters on a
 * ProbeGenerator, give it a sample rate, and let RunSteps feed it blocks and transport state from
 * a BlockHarness. The probe records one entry per rendered step in mPhases, mTriggers and mCycles,
 * and TriggerSteps lists the steps where a cycle began. These records grow across successive runs,
 * so a test that changes a setting midway first notes the recorded size and uses it as the index
 * of the next step.
 */
#include "GeneratorHarness.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::BlockHarness;
using testing::ProbeGenerator;
using testing::RunSteps;

// At this rate an engine block holds 48 samples, so 100 Hz gives a 480-step cycle that spans
// exactly ten blocks. Many expected step numbers below rest on that.
constexpr float kIGeneratorRate = 48000.0f;

// Switches tempo sync off before setting the rate in Hz. The sync switch is written as a
// normalised value, the rate as a plain one.
void SetFree(ProbeGenerator& g, float hz)
{
    g.SetParameter(IGenerator::kMidiSync, 0.0f);
    g.SetParameterPlain(IGenerator::kRateUnSynced, hz);
}

// The index selects an entry of the sync table and the type scales it: 0 straight, 1 triplet, 2
// dotted. Both are plain values, so a test can pass table positions directly.
void SetSynced(ProbeGenerator& g, float index, float type)
{
    g.SetParameter(IGenerator::kMidiSync, 1.0f);
    g.SetParameterPlain(IGenerator::kRateSynced, index);
    g.SetParameterPlain(IGenerator::kRateSyncedType, type);
}

// Samples of one synced cycle: bars x type factor x 4 beats at the tempo.
double SyncedPeriod(float bars, float type, float tempo, float sampleRate)
{
    // The type is compared exactly, which works because callers pass whole numbers; anything other
    // than 1 or 2 counts as straight. For 1 bar at 120 BPM and 48 kHz, straight gives 1 x 4 x 60 /
    // 120 x 48000 = 96000 samples, triplet 64000 and dotted 144000.
    const double factor = type == 1.0f ? 2.0 / 3.0 : (type == 2.0f ? 1.5 : 1.0);
    return bars * factor * 4.0 * 60.0 / tempo * sampleRate;
}

TEST(IGeneratorTest, NamesTheBaseParametersInOrder)
{
    ProbeGenerator g;
    const char* names[] = {"Mode",           "MidiSync",  "RateUnSynced", "RateSynced",
                           "RateSyncedType", "PhaseInit", "KbTracking",   "KbTrackingAmount",
                           "KbTrackingFreq", "GateIn",    "ControlRate",  "SppHardFollow",
                           "Swing"};
    // Asserted rather than expected, so that a generator with fewer parameters ends the test
    // before the loop asks for a name it does not have.
    ASSERT_EQ(g.GetParameterCount(), 13u);
    for (uint32_t i = 0; i < 13; ++i)
        EXPECT_EQ(g.GetParameterName(i), std::string("Probe_") + names[i]);
}

TEST(IGeneratorTest, FreeRateCyclesLastSampleRateOverRate)
{
    struct Case
    {
        float sampleRate;
        float hz;
        double period;
    };
    // Each period is the sample rate over the rate in Hz, for example 96000 / 12.5 = 7680. The
    // sample rates differ so that a fixed 48 kHz assumption would show.
    const Case cases[] = {
        {48000.0f, 1.0f, 48000.0}, {44100.0f, 441.0f, 100.0}, {48000.0f, 3.0f, 16000.0},
        {96000.0f, 12.5f, 7680.0}, {44100.0f, 0.5f, 88200.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.sampleRate << " Hz sampling, " << c.hz << " Hz");
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, 1.0f);
        SetFree(g, c.hz);
        g.SetSampleRate(c.sampleRate);
        BlockHarness h(2, 2, GetEngineBlockSize(c.sampleRate));
        // Three periods plus two steps reach the triggers at 0, one period and two periods with
        // room to spare. The last argument is a total of recorded steps, and whole blocks are run
        // until it is reached.
        RunSteps(g, h, c.sampleRate, static_cast<size_t>(3.0 * c.period) + 2);

        const auto triggers = g.TriggerSteps();
        // Stops here when cycles are missing, because the lines below index up to triggers[2] and
        // then use those steps as indices into mCycles.
        ASSERT_GE(triggers.size(), 3u);
        // The first step after the retrigger starts cycle 0 at the start phase.
        EXPECT_EQ(triggers[0], 0u);
        EXPECT_NEAR(g.mPhases[0], 0.0f, 1e-6f);
        EXPECT_EQ(g.mCycles[0], 0.0f);
        // One step of tolerance covers a cycle boundary that falls next to a sample instead of on
        // it.
        EXPECT_NEAR(static_cast<double>(triggers[1] - triggers[0]), c.period, 1.0);
        EXPECT_NEAR(static_cast<double>(triggers[2] - triggers[1]), c.period, 1.0);
        EXPECT_EQ(g.mCycles[triggers[1]], 1.0f);
        EXPECT_EQ(g.mCycles[triggers[2]], 2.0f);
    }
}

TEST(IGeneratorTest, SyncedRateCyclesFollowTheTempo)
{
    struct Case
    {
        float tempo;
        float index; // into the default table 8, 4, 2, 1, 1/2, 1/4, 1/8, 1/16, 1/32 bars
        float type;  // 0 straight, 1 triplet, 2 dotted
        bool playing;
    };
    // The periods include lengths that are not whole samples: 1/16 bar dotted at 140 BPM is 0.375
    // beat, about 7714.3 samples, and 1/32 bar at 174 BPM is about 2069.0. That is why the spacing
    // checks allow 1.5 steps.
    const Case cases[] = {
        {120.0f, 3.0f, 0.0f, false}, {120.0f, 3.0f, 1.0f, false}, {120.0f, 3.0f, 2.0f, false},
        {90.0f, 5.0f, 0.0f, false},  {140.0f, 7.0f, 2.0f, false}, {120.0f, 5.0f, 0.0f, true},
        {90.0f, 4.0f, 1.0f, true},   {174.0f, 8.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.tempo << " BPM, entry " << c.index << ", type " << c.type
                                          << (c.playing ? ", playing" : ", stopped"));
        ProbeGenerator g;
        // Playing: free-running mode locks to the song position; stopped: the
        // loop runs on its own clock.
        g.SetParameterPlain(IGenerator::kMode, c.playing ? 2.0f : 1.0f);
        SetSynced(g, c.index, c.type);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(c.tempo, c.playing);
        // The length comes from the generator's own default table, so the test checks the relation
        // between index, tempo and cycle length and does not repeat the table's values.
        const double period = SyncedPeriod(IGenerator::DefaultSyncTable()[static_cast<size_t>(c.index)],
                                           c.type, c.tempo, kIGeneratorRate);
        RunSteps(g, h, kIGeneratorRate, static_cast<size_t>(3.0 * period) + 2);

        const auto triggers = g.TriggerSteps();
        ASSERT_GE(triggers.size(), 3u);
        EXPECT_EQ(triggers[0], 0u);
        EXPECT_NEAR(static_cast<double>(triggers[1] - triggers[0]), period, 1.5);
        EXPECT_NEAR(static_cast<double>(triggers[2] - triggers[1]), period, 1.5);
    }
}

TEST(IGeneratorTest, ReportsCyclesPerSecond)
{
    struct Case
    {
        bool synced;
        float value; // Hz free, table index synced
        float type;
        float expectedHz;
    };
    const Case cases[] = {
        {true, 3.0f, 0.0f, 0.5f},  // 1 bar at 120 BPM: 2 s
        {true, 3.0f, 1.0f, 0.75f}, // triplet: 4/3 s
        {true, 5.0f, 0.0f, 2.0f},  // 1/4 bar: 0.5 s
        {false, 3.5f, 0.0f, 3.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.synced ? "synced " : "free ") << c.value);
        ProbeGenerator g;
        if (c.synced)
            SetSynced(g, c.value, c.type);
        else
            SetFree(g, c.value);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, false);
        // One block is enough, because the reported frequency must already reflect the rate and
        // tempo of the block just processed.
        g.Process(h.Block());
        EXPECT_EQ(g.IsSynced(), c.synced);
        EXPECT_NEAR(g.GetFrequency(), c.expectedHz, 1e-5f);
    }
}

// Follows a one-shot through its whole life: one cycle, the rest below the start phase, and a
// restart on the next gate. The count of 1 at step 480 marks the completed cycle, even though no
// trigger accompanies it.
TEST(IGeneratorTest, OneShotPlaysOneCycleThenRestsJustBelowItsStart)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 0.0f);
    SetFree(g, 100.0f); // 480 samples
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    // 2000 steps round up to 42 blocks, or 2016 steps, so the 480-step cycle is followed by more
    // than 1500 resting steps.
    RunSteps(g, h, kIGeneratorRate, 2000);

    // The end of the cycle at step 480 must not appear as a trigger, or whatever follows the
    // trigger would start a second time.
    EXPECT_EQ(g.TriggerSteps(), std::vector<size_t>{0});
    // The step that ends the cycle still reports its count; the resting
    // steps after it report 0.
    for (size_t i = 480; i < g.mPhases.size(); ++i)
    {
        ASSERT_FLOAT_EQ(g.mPhases[i], 0.999999f) << "step " << i;
        ASSERT_EQ(g.mCycles[i], i == 480 ? 1.0f : 0.0f) << "step " << i;
    }

    // A new gate-on plays the cycle again from the start.
    const size_t gate = g.mPhases.size();
    // The gate is raised between two blocks, so its rising edge takes effect on the first step of
    // the next block, which is the index held in gate.
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    RunSteps(g, h, kIGeneratorRate, gate + 2000);
    const auto triggers = g.TriggerSteps();
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[1], gate);
    EXPECT_NEAR(g.mPhases[gate], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g.mPhases.back(), 0.999999f);
}

TEST(IGeneratorTest, GateOnRestartsTheCycleExceptWhenFreeRunning)
{
    struct Case
    {
        float mode;
        bool restarts;
    };
    // Mode 0 is the one-shot, 1 the loop restarted by gates, 2 the free-running loop. By step 1008
    // the one-shot has long finished, so its row also shows a restart out of the resting state.
    const Case cases[] = {{0.0f, true}, {1.0f, true}, {2.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, c.mode);
        SetFree(g, 100.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        RunSteps(g, h, kIGeneratorRate, 1000); // 21 blocks of 48: 1008 steps, mid-cycle
        const size_t gate = g.mPhases.size();
        g.SetParameter(IGenerator::kGateIn, 1.0f);
        // One step beyond the recorded total makes RunSteps process one more block; only that
        // block's first step matters here.
        RunSteps(g, h, kIGeneratorRate, gate + 1);

        EXPECT_EQ(g.mTriggers[gate] > 0.5f, c.restarts);
        // Without a restart the phase goes on as if no gate had come: 1008 / 480 = 2.1, and the
        // fraction 0.1 is the phase. A restart lands on the default start phase, 0.
        const float expectedPhase = c.restarts ? 0.0f : 0.1f; // 1008 / 480 = 2.1 cycles
        EXPECT_NEAR(g.mPhases[gate], expectedPhase, 1e-5f);
    }
}

TEST(IGeneratorTest, TransportStartRestartsOnlyTheFreeRunningMode)
{
    struct Case
    {
        float mode;
        bool restarts;
    };
    // This is the reverse of the gate's effect: the loop that gates restart ignores the transport,
    // while the free-running mode that ignores gates restarts when the host begins to play.
    const Case cases[] = {{1.0f, false}, {2.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, c.mode);
        SetFree(g, 100.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        RunSteps(g, h, kIGeneratorRate, 1000);
        const size_t start = g.mPhases.size();
        // The first 1008 steps run before this call, so the next block is the first one that sees
        // the transport playing. The switch from stopped to playing is what the test exercises.
        h.SetTransport(120.0f, true);
        RunSteps(g, h, kIGeneratorRate, start + 1);
        EXPECT_EQ(g.mTriggers[start] > 0.5f, c.restarts);
        EXPECT_NEAR(g.mPhases[start], c.restarts ? 0.0f : 0.1f, 1e-5f);
    }
}

TEST(IGeneratorTest, KeyboardTrackingScalesTheRateByTheNoteOverMiddleC)
{
    struct Case
    {
        bool synced;
        bool trackingOn;
        bool modulationEnabled;
        float amount; // percent
        float noteHz;
        double rateRatio;
    };
    // The ratio is (note / 261.6256) raised to the amount. 523.2512 Hz is one octave up, so 100 %
    // gives 2, and 1046.5024 Hz is two octaves up, so 50 % gives 4^0.5 = 2. Synced, 4186 Hz at 50
    // % is 4 x 0.5 = 2 octaves, hence 4; 60 % of one octave rounds to 1 octave, hence 2, and 40 %
    // rounds to 0, hence 1.
    const Case cases[] = {
        {false, true, true, 100.0f, 523.2512f, 2.0},
        {false, true, true, 100.0f, 130.8128f, 0.5},
        {false, true, true, 50.0f, 1046.5024f, 2.0},
        {false, true, false, 100.0f, 523.2512f, 1.0}, // amount counts as 0
        {false, false, true, 100.0f, 523.2512f, 1.0},
        // Synced, the exponent is rounded to whole octaves.
        {true, true, true, 50.0f, 4186.0f, 4.0},
        {true, true, true, 60.0f, 523.2512f, 2.0},
        {true, true, true, 40.0f, 523.2512f, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << (c.synced ? "synced" : "free") << ", amount " << c.amount << " at " << c.noteHz
                     << " Hz, tracking " << c.trackingOn << ", modulation " << c.modulationEnabled);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, 1.0f);
        if (c.synced)
            SetSynced(g, 5.0f, 0.0f); // 1/4 bar
        else
            SetFree(g, 100.0f);
        g.SetParameter(IGenerator::kKbTracking, c.trackingOn ? 1.0f : 0.0f);
        g.SetParameterPlain(IGenerator::kKbTrackingAmount, c.amount);
        g.SetParameterPlain(IGenerator::kKbTrackingFreq, c.noteHz);
        g.SetKeyboardTrackingModulation(c.modulationEnabled, 1);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, false);
        // The unmodified cycle is 24000 samples when synced (1/4 bar at 120 BPM) and 480 when
        // free; dividing by the rate ratio shortens it as the rate rises.
        const double base = c.synced ? SyncedPeriod(0.25f, 0.0f, 120.0f, kIGeneratorRate) : 480.0;
        const double period = base / c.rateRatio;
        // Over many cycles, so that a factor off by a tenth of a percent
        // shows as more than a step.
        constexpr size_t kCycles = 20;
        RunSteps(g, h, kIGeneratorRate, static_cast<size_t>((kCycles + 1) * period) + 2);
        const auto triggers = g.TriggerSteps();
        // Strictly more than 20 triggers are needed, since triggers[20] is the end of the
        // twentieth cycle.
        ASSERT_GT(triggers.size(), kCycles);
        EXPECT_NEAR(static_cast<double>(triggers[1] - triggers[0]), period, 1.5);
        EXPECT_NEAR(static_cast<double>(triggers[kCycles] - triggers[0]), kCycles * period, 1.5);
    }
}

TEST(IGeneratorTest, KeyboardTrackingFollowsEveryChangeOfNoteAmountAndSync)
{
    // One generator through a run of settings: after each change the cycle
    // length is the one of the new setting, never the previous one.
    struct Phase
    {
        bool synced;
        bool tracking;
        float amount; // percent
        float noteHz;
        double period; // steps
    };
    const double quarterBar = SyncedPeriod(0.25f, 0.0f, 120.0f, kIGeneratorRate);
    // Rows change as little as one setting at a time, so a factor kept from the row before gives a
    // wrong period. At 50 % an octave down scales the rate by 2^-0.5, which stretches 480 steps to
    // about 678.8; synced, two octaves at 50 % round to one and halve the quarter bar to 12000.
    const Phase phases[] = {
        {false, true, 100.0f, 523.2512f, 240.0},
        {false, true, 100.0f, 130.8128f, 960.0},
        {false, false, 100.0f, 130.8128f, 480.0}, // the switch off: the note no longer counts
        {false, true, 100.0f, 130.8128f, 960.0},  // and on again
        {false, true, 50.0f, 130.8128f, 480.0 * std::sqrt(2.0)},
        {false, true, 50.0f, 1046.5024f, 240.0},
        {true, true, 50.0f, 1046.5024f, quarterBar / 2.0},
        {true, true, 0.0f, 1046.5024f, quarterBar},
    };
    // The generator lives outside the loop on purpose: the settings of one row are the state that
    // the next row has to replace.
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 1.0f);
    g.SetKeyboardTrackingModulation(true, 1);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    h.SetTransport(120.0f, false);
    for (const Phase& p : phases)
    {
        SCOPED_TRACE(::testing::Message() << (p.synced ? "synced" : "free") << ", tracking " << p.tracking
                                          << ", amount " << p.amount << " at " << p.noteHz << " Hz");
        if (p.synced)
            SetSynced(g, 5.0f, 0.0f); // 1/4 bar
        else
            SetFree(g, 100.0f);
        g.SetParameter(IGenerator::kKbTracking, p.tracking ? 1.0f : 0.0f);
        g.SetParameterPlain(IGenerator::kKbTrackingAmount, p.amount);
        g.SetParameterPlain(IGenerator::kKbTrackingFreq, p.noteHz);
        const size_t start = g.mPhases.size();
        // Three and a half new periods leave room for three triggers after the start, at one, two
        // and three periods, even when a retrigger falls on the start itself and is left out by
        // the filter below.
        RunSteps(g, h, kIGeneratorRate, start + static_cast<size_t>(3.5 * p.period));
        std::vector<size_t> triggers;
        for (size_t step : g.TriggerSteps())
            if (step > start)
                triggers.push_back(step);
        // The first trigger may end a cycle begun under the previous setting.
        ASSERT_GE(triggers.size(), 3u);
        // The gap between the second and third triggers is a cycle that lies wholly under the new
        // settings.
        EXPECT_NEAR(static_cast<double>(triggers[2] - triggers[1]), p.period, 1.5);
    }
}

TEST(IGeneratorTest, SwingLengthensEvenCyclesAndShortensOddOnes)
{
    struct Case
    {
        bool synced;
        float swingPercent;
        double evenRatio;
        double oddRatio;
    };
    // An even cycle lasts 2 x swing and an odd one 2 x (1 - swing) of the base, so each pair still
    // adds up to two base cycles. At 60 % the 480-step cycles become 576 and 384 steps; 50 %
    // leaves them equal.
    const Case cases[] = {
        {false, 60.0f, 1.2, 0.8}, {false, 50.0f, 1.0, 1.0}, {false, 75.0f, 1.5, 0.5},
        {true, 60.0f, 1.2, 0.8},  {true, 70.0f, 1.4, 0.6},  {true, 50.0f, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.synced ? "synced" : "free") << ", swing " << c.swingPercent);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, 1.0f);
        if (c.synced)
            SetSynced(g, 5.0f, 0.0f);
        else
            SetFree(g, 100.0f);
        g.SetParameterPlain(IGenerator::kSwing, c.swingPercent);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, false);
        const double base = c.synced ? SyncedPeriod(0.25f, 0.0f, 120.0f, kIGeneratorRate) : 480.0;
        // Four base cycles contain the triggers at 0, the first swung boundary, 2 and one more
        // swung boundary. At 60 % these are 0, 1.2, 2 and 3.2 cycles, enough to see even, odd and
        // even again.
        RunSteps(g, h, kIGeneratorRate, static_cast<size_t>(4.0 * base) + 2);
        const auto triggers = g.TriggerSteps();
        ASSERT_GE(triggers.size(), 4u);
        EXPECT_EQ(triggers[0], 0u);
        EXPECT_NEAR(static_cast<double>(triggers[1] - triggers[0]), base * c.evenRatio, 1.5);
        EXPECT_NEAR(static_cast<double>(triggers[2] - triggers[1]), base * c.oddRatio, 1.5);
        EXPECT_NEAR(static_cast<double>(triggers[3] - triggers[2]), base * c.evenRatio, 1.5);
    }
}

TEST(IGeneratorTest, PhaseInitShiftsTheRunningPhaseAtOnce)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 2.0f);
    // At 1 Hz the 480 steps cover about 0.01 cycle, so adding a quarter cycle stays well below the
    // wrap and the sum below needs no modulo.
    SetFree(g, 1.0f);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    RunSteps(g, h, kIGeneratorRate, 480);
    const size_t n = g.mPhases.size();
    const float before = g.mPhases.back();
    g.SetParameterPlain(IGenerator::kPhaseInit, 90.0f);
    RunSteps(g, h, kIGeneratorRate, n + 1);
    // 90 degrees is 0.25 of a cycle. The step must carry both the usual advance of 1/48000 and the
    // full offset: about 0.00998 + 0.00002 + 0.25 = 0.26, with no glide towards it.
    EXPECT_NEAR(g.mPhases[n], before + 1.0f / kIGeneratorRate + 0.25f, 1e-5f);
}

// Shows that a trigger belongs to the start phase and not to the wrap. From 0.75 the phase wraps
// through 0 after 120 steps, yet the second trigger is due at step 480.
TEST(IGeneratorTest, StartsAtThePhaseInit)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 1.0f);
    g.SetParameterPlain(IGenerator::kPhaseInit, 270.0f);
    SetFree(g, 100.0f);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    RunSteps(g, h, kIGeneratorRate, 1000);
    const auto triggers = g.TriggerSteps();
    ASSERT_GE(triggers.size(), 2u);
    EXPECT_EQ(triggers[0], 0u);
    EXPECT_NEAR(g.mPhases[0], 0.75f, 1e-6f);
    // The next cycle starts when the phase comes round to 0.75 again.
    EXPECT_NEAR(static_cast<double>(triggers[1]), 480.0, 1.0);
}

// A retrigger places the phase one step before its start, scaled by
// everything the first step advances by (keyboard factor, samples per step,
// swing), so that the first step lands on the start phase and triggers.
TEST(IGeneratorTest, FirstStepAfterARetriggerLandsOnTheStartPhase)
{
    struct Case
    {
        const char* what;
        bool synced;
        float mode;
        float phaseInit; // degrees
        bool keyboard;   // x2: 100 % at 523.2512 Hz
        float swing;     // percent, 0 off
        bool controlRate;
        bool playing;
        float songPosition;
        float expectedPhase;
        bool triggers;
    };
    // Synced at 120 BPM, 48 kHz: 1/24000 beat per sample; one step of a
    // control-rate block is 48 samples.
    const Case cases[] = {
        {"free loop", false, 1.0f, 90.0f, false, 0.0f, false, false, 0.0f, 0.25f, true},
        {"free one-shot", false, 0.0f, 90.0f, false, 0.0f, false, false, 0.0f, 0.25f, true},
        {"free, keyboard", false, 1.0f, 0.0f, true, 0.0f, false, false, 0.0f, 0.0f, true},
        {"free, swing", false, 1.0f, 0.0f, false, 60.0f, false, false, 0.0f, 0.0f, true},
        {"free, control rate", false, 1.0f, 0.0f, false, 0.0f, true, false, 0.0f, 0.0f, true},
        {"free, all three", false, 1.0f, 45.0f, true, 70.0f, true, false, 0.0f, 0.125f, true},
        {"synced one-shot", true, 0.0f, 90.0f, false, 0.0f, false, false, 0.0f, 0.25f, true},
        {"synced one-shot, keyboard, control rate", true, 0.0f, 0.0f, true, 0.0f, true, false, 0.0f, 0.0f,
         true},
        // The one-shot's step ignores swing, the placement does not: it lands
        // (W - 1) x 48 / 24000 / (4 x 1/4 bar) past the start, W = 0.5 / 0.6.
        {"synced one-shot, swing", true, 0.0f, 0.0f, false, 60.0f, true, false, 0.0f, 1.0f / 3000.0f, true},
        // Free-running and playing: the phase of the song position, 1.3 beats
        // into a 1-bar cycle, from the start phase.
        {"synced free-running", true, 2.0f, 90.0f, false, 0.0f, false, true, 1.3f, 0.575f, false},
        {"synced free-running, keyboard", true, 2.0f, 90.0f, true, 0.0f, false, true, 1.3f, 0.9f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, c.mode);
        if (c.synced)
            SetSynced(g, c.mode == 2.0f ? 3.0f : 5.0f, 0.0f); // 1 bar or 1/4 bar
        else
            SetFree(g, 100.0f);
        g.SetParameterPlain(IGenerator::kPhaseInit, c.phaseInit);
        if (c.keyboard)
        {
            g.SetParameter(IGenerator::kKbTracking, 1.0f);
            g.SetParameterPlain(IGenerator::kKbTrackingAmount, 100.0f);
            g.SetParameterPlain(IGenerator::kKbTrackingFreq, 523.2512f);
            g.SetKeyboardTrackingModulation(true, 1);
        }
        // Zero is this table's mark for leaving the swing parameter at its default; it is not
        // written to the generator.
        if (c.swing > 0.0f)
            g.SetParameterPlain(IGenerator::kSwing, c.swing);
        g.SetParameter(IGenerator::kControlRate, c.controlRate ? 1.0f : 0.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, c.playing, c.songPosition);
        // A target of one step runs a single block, at full rate or at control rate alike, and the
        // checks look at its first step.
        RunSteps(g, h, kIGeneratorRate, 1);
        ASSERT_FALSE(g.mPhases.empty());
        // The tolerance has to tell the swing row from zero. There a control-rate step is 48 /
        // 24000 = 0.002 cycle and the placement is 0.8333 of that below the start, so the phase
        // lands 0.002 - 0.001667 = 0.000333 above it, far more than 2e-6.
        EXPECT_NEAR(g.mPhases[0], c.expectedPhase, 2e-6f);
        EXPECT_EQ(g.mTriggers[0] > 0.5f, c.triggers);
        // The cycle count is compared for triggering rows alone, since the rows that join the song
        // partway through a cycle say nothing about where counting begins.
        if (c.triggers)
            EXPECT_EQ(g.mCycles[0], 0.0f);
    }
}

// A reset does not clear a finished one-shot: the retrigger it brings
// places the phase where the one-shot rests, just below the start, and no
// cycle starts.
TEST(IGeneratorTest, AResetAfterAFinishedOneShotKeepsItResting)
{
    for (const bool synced : {false, true})
    {
        SCOPED_TRACE(synced ? "synced" : "free");
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, 0.0f);
        if (synced)
            SetSynced(g, 8.0f, 0.0f); // 1/32 bar: 3000 samples at 120 BPM
        else
            SetFree(g, 100.0f); // 480 samples
        g.SetParameterPlain(IGenerator::kPhaseInit, 90.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, false);
        // 4000 steps outlast both cycles, 3000 samples synced and 480 free, so the one-shot is at
        // rest before the reset.
        RunSteps(g, h, kIGeneratorRate, 4000);
        ASSERT_EQ(g.TriggerSteps().size(), 1u);
        const size_t n = g.mPhases.size();
        g.Reset(false);
        RunSteps(g, h, kIGeneratorRate, n + 1);
        // The resting phase is the start less 1e-6: 0.25 - 0.000001. The tolerance of 1e-7 is a
        // tenth of that gap, so a phase placed exactly on the start would fail.
        EXPECT_NEAR(g.mPhases[n], 0.249999f, 1e-7f);
        EXPECT_LT(g.mTriggers[n], 0.5f);
    }
}

// A retrigger that comes while the host plays (a change of "MidiSync") does
// not move a free-running, unsynced phase: it keeps running.
TEST(IGeneratorTest, RetriggerWhilePlayingLeavesTheFreeRunningPhaseRunning)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 2.0f);
    SetFree(g, 100.0f);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    h.SetTransport(120.0f, true);
    RunSteps(g, h, kIGeneratorRate, 1000); // 1008 steps: 2.1 cycles
    const size_t n = g.mPhases.size();
    g.SetParameter(IGenerator::kMidiSync, 0.0f);
    RunSteps(g, h, kIGeneratorRate, n + 1);
    // With the default start phase, a retrigger that moved the phase would read near 0 here, so
    // 0.1 shows that the running phase was left alone.
    EXPECT_NEAR(g.mPhases[n], 0.1f, 1e-5f); // step 1008 of a 480-step cycle
    EXPECT_LT(g.mTriggers[n], 0.5f);
}

TEST(IGeneratorTest, ControlRateRendersOneStepPerBlockAndClearsOnlyTheFirstSample)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 2.0f);
    g.SetParameter(IGenerator::kControlRate, 1.0f);
    SetFree(g, 100.0f);
    g.SetSampleRate(kIGeneratorRate);
    const uint32_t frames = GetEngineBlockSize(kIGeneratorRate);
    BlockHarness h(2, 2, frames);
    for (int block = 0; block < 5; ++block)
    {
        // The value 7 marks samples that nobody has written. It is refilled before each block, so
        // each block must clear sample 0 afresh and leave sample 1 as it found it.
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::fill_n(h.Output(ch), frames, 7.0f);
        ASSERT_TRUE(g.Process(h.Block()));
        EXPECT_EQ(g.mLastRenderFrames, 1u);
        for (uint32_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(h.Output(ch)[0], 0.0f);
            EXPECT_EQ(h.Output(ch)[1], 7.0f);
        }
    }
    // Each step stands for a whole block: 48 samples of 100 Hz = 0.1 cycle.
    ASSERT_EQ(g.mPhases.size(), 5u);
    // The five steps read 0, 0.1, 0.2, 0.3 and 0.4: the first still lands on the start phase, and
    // the whole-block advance counts from the second on.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(g.mPhases[i], 0.1f * static_cast<float>(i), 1e-5f);
}

TEST(IGeneratorTest, HostJumpBackKeepsTheSyncedGridContinuous)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 1.0f);
    SetSynced(g, 5.0f, 0.0f); // 1/4 bar = 1 beat = 24000 samples at 120 BPM
    g.SetSampleRate(kIGeneratorRate);
    const uint32_t frames = GetEngineBlockSize(kIGeneratorRate);
    BlockHarness h(2, 2, frames);
    h.SetTransport(120.0f, true, 0.0f);
    RunSteps(g, h, kIGeneratorRate, 50 * frames);
    const size_t jump = g.mPhases.size();
    // After 2400 steps the song stands at 0.1 beat, so this takes it back to about 0, as a host
    // does on a small loop or relocation.
    h.Block().mSongPosition -= 0.1f;
    RunSteps(g, h, kIGeneratorRate, 30000);

    const double perSample = 120.0 / 60.0 / kIGeneratorRate; // beats, and cycles of a 1-beat length
    EXPECT_EQ(g.mTriggers[jump], 0.0f);
    // The phase must go on by one ordinary step, 1/24000 or about 0.000042 of a cycle. The
    // tolerance is well below that, so a repeated phase would fail as well as a jump.
    EXPECT_NEAR(g.mPhases[jump] - g.mPhases[jump - 1], perSample, 1e-6);
    const auto triggers = g.TriggerSteps();
    ASSERT_GE(triggers.size(), 2u);
    EXPECT_EQ(triggers[0], 0u);
    // The second trigger stays a full beat after the first. Had the phase followed the song back,
    // the beat would come 2400 steps late, at about 26400.
    EXPECT_NEAR(static_cast<double>(triggers[1]), 24000.0, 1.5);
}

TEST(IGeneratorTest, HardFollowAlignsASyncedRetriggerToTheSongGrid)
{
    struct Case
    {
        bool hardFollow;
        bool triggersAtGate;
        double nextTrigger; // step
    };
    // Gate at step 7200 (0.3 beat); one beat is 24000 steps.
    const Case cases[] = {{false, true, 7200.0 + 24000.0}, {true, false, 24000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "hard follow " << c.hardFollow);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, 1.0f);
        g.SetParameter(IGenerator::kSppHardFollow, c.hardFollow ? 1.0f : 0.0f);
        SetSynced(g, 5.0f, 0.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, true, 0.0f);
        RunSteps(g, h, kIGeneratorRate, 7200);
        const size_t gate = g.mPhases.size();
        // The expected trigger steps are absolute, so the gate has to fall exactly here. 7200 is
        // 150 blocks of 48, which leaves nothing to round up.
        ASSERT_EQ(gate, 7200u);
        g.SetParameter(IGenerator::kGateIn, 1.0f);
        RunSteps(g, h, kIGeneratorRate, 40000);
        EXPECT_EQ(g.mTriggers[gate] > 0.5f, c.triggersAtGate);
        const auto triggers = g.TriggerSteps();
        // Stays 0 when no trigger follows the gate, which then fails the comparison below.
        size_t next = 0;
        for (size_t t : triggers)
            if (t > gate)
            {
                next = t;
                break;
            }
        EXPECT_NEAR(static_cast<double>(next), c.nextTrigger, 1.5);
    }
}

TEST(IGeneratorTest, APreRollAtNegativeSongPositionsStartsTheGridOnTheSongsFirstFrame)
{
    // The host plays half a beat of pre-roll before the song: the cycle of
    // a beat's length starts where the song position crosses 0, 12000 steps
    // in, and the next one a beat later.
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 1.0f);
    g.SetParameter(IGenerator::kSppHardFollow, 1.0f);
    SetSynced(g, 5.0f, 0.0f);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    h.SetTransport(120.0f, true, -0.5f);
    RunSteps(g, h, kIGeneratorRate, 40000);

    // A trigger at step 0 may come from the start of the run itself, not from the song's grid, so
    // it is left out before the grid is checked.
    std::vector<size_t> afterStart;
    for (size_t t : g.TriggerSteps())
        if (t > 0)
            afterStart.push_back(t);
    ASSERT_GE(afterStart.size(), 2u);
    // Half a beat of pre-roll is 0.5 x 24000 = 12000 steps, and the following beat ends at 36000.
    // A grid that folded negative positions wrongly would move the first of these.
    EXPECT_NEAR(static_cast<double>(afterStart[0]), 12000.0, 1.5);
    EXPECT_NEAR(static_cast<double>(afterStart[1]), 36000.0, 1.5);
}

TEST(IGeneratorTest, RateModulationOffsetsTheNormalisedRate)
{
    struct Case
    {
        uint32_t kind;
        bool connected;
        float offset;
        float expectedHz;
    };
    // The offset is added to the normalised rate before the mapping: 0.5 + 0.25 maps to 75 Hz on
    // the linear 0 to 100 Hz range. 0.5 + 0.9 = 1.4 is held at 1, hence 100 Hz.
    const Case cases[] = {
        {IGenerator::kRateModulationPerBlock, true, 0.25f, 75.0f},
        {IGenerator::kRateModulationPerSample, true, -0.25f, 25.0f},
        {IGenerator::kRateModulationPerBlock, true, 0.9f, 100.0f}, // clamped to the top of the range
        {IGenerator::kRateModulationNone, true, 0.25f, 50.0f},
        {IGenerator::kRateModulationPerBlock, false, 0.25f, 50.0f}, // marker 0: not connected
        {7u, true, 0.25f, 50.0f},                                   // unknown kind: none
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", offset " << c.offset);
        ProbeGenerator g;
        // A linear range of 0 to 100 Hz makes the expected rate simply 100 times the normalised
        // sum.
        g.SetParameterMapping(IGenerator::kRateUnSynced, MappingTools::PotardMappingType::Linear, false, 0.0f,
                              100.0f);
        g.SetParameter(IGenerator::kRateUnSynced, 0.5f);
        g.SetRateModulation(c.kind, 0);
        g.SetSampleRate(kIGeneratorRate);
        const uint32_t frames = GetEngineBlockSize(kIGeneratorRate);
        BlockHarness h(1, 0, frames);
        h.Modulate(0, c.offset);
        // Comes after Modulate so that the row's flag has the last word on whether the input
        // counts as connected.
        h.Inputs().SetConnected(0, c.connected);
        g.Process(h.Block());
        // The whole buffer is checked for the per-block kind too, because a rate read once per
        // block still has to fill each frame.
        for (uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(g.GetRateBuffer()[i], c.expectedHz, 1e-3f) << "frame " << i;
    }
}

TEST(IGeneratorTest, PerSampleRateModulationFollowsEveryFrame)
{
    ProbeGenerator g;
    g.SetParameterMapping(IGenerator::kRateUnSynced, MappingTools::PotardMappingType::Linear, false, 0.0f,
                          100.0f);
    g.SetParameter(IGenerator::kRateUnSynced, 0.5f);
    g.SetRateModulation(IGenerator::kRateModulationPerSample, 0);
    g.SetSampleRate(kIGeneratorRate);
    const uint32_t frames = GetEngineBlockSize(kIGeneratorRate);
    BlockHarness h(1, 0, frames);
    h.Inputs().SetConnected(0, true);
    // Each frame raises the normalised rate by 0.01, or 1 Hz on this range. Over a block of 48
    // frames the rate climbs from 50 to 97 Hz, so a value held for the block or shifted by one
    // frame fails.
    for (uint32_t i = 0; i < frames; ++i)
        h.Inputs().GetChannel(0)[i] = 0.01f * static_cast<float>(i);
    g.Process(h.Block());
    for (uint32_t i = 0; i < frames; ++i)
        EXPECT_NEAR(g.GetRateBuffer()[i], std::min(50.0f + static_cast<float>(i), 100.0f), 1e-3f) << i;
}

TEST(IGeneratorTest, TheRateBufferFollowsTheModulationComingAndGoing)
{
    // A steady rate, then a per-frame sweep, then the steady rate again: the
    // last block must not keep the sweep's frames.
    ProbeGenerator g;
    g.SetParameterMapping(IGenerator::kRateUnSynced, MappingTools::PotardMappingType::Linear, false, 0.0f,
                          100.0f);
    g.SetParameter(IGenerator::kRateUnSynced, 0.5f);
    g.SetRateModulation(IGenerator::kRateModulationPerSample, 0);
    g.SetSampleRate(kIGeneratorRate);
    const uint32_t frames = GetEngineBlockSize(kIGeneratorRate);
    BlockHarness h(1, 0, frames);
    for (uint32_t i = 0; i < frames; ++i)
        h.Inputs().GetChannel(0)[i] = 0.01f * static_cast<float>(i);
    // The sweep stays in the input channel throughout; the connected flag alone decides whether it
    // counts. Two unconnected blocks at the end check that the steady rate is restored and then
    // stays.
    const bool connected[] = {false, true, false, false};
    for (bool c : connected)
    {
        SCOPED_TRACE(::testing::Message() << "connected " << c);
        h.Inputs().SetConnected(0, c);
        g.Process(h.Block());
        for (uint32_t i = 0; i < frames; ++i)
            ASSERT_NEAR(g.GetRateBuffer()[i], c ? std::min(50.0f + static_cast<float>(i), 100.0f) : 50.0f,
                        1e-3f)
                << "frame " << i;
    }
}

TEST(IGeneratorTest, SyncIndexOutsideTheTableUsesTheNearestEntry)
{
    struct Case
    {
        float plainIndex;
        float expectedHz; // at 120 BPM over the table {1, 1/4} bars
    };
    // 1 bar at 120 BPM lasts 2 s, or 0.5 Hz, and 1/4 bar lasts 0.5 s, or 2 Hz. Index 40 ends on
    // the last entry and -3 on the first.
    const Case cases[] = {{0.0f, 0.5f}, {1.0f, 2.0f}, {40.0f, 2.0f}, {-3.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "index " << c.plainIndex);
        ProbeGenerator g;
        // The table is set before the index, because the index parameter's range is taken from the
        // table's size.
        g.SetSyncTable({1.0f, 0.25f});
        SetSynced(g, 0.0f, 0.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        h.SetTransport(120.0f, false);
        g.SetParameterPlain(IGenerator::kRateSynced, c.plainIndex);
        g.Process(h.Block());
        EXPECT_NEAR(g.GetFrequency(), c.expectedHz, 1e-6f);
    }
}

TEST(IGeneratorTest, ModeOutsideItsRangeIsClamped)
{
    struct Case
    {
        float plainMode;
        size_t triggersInTwoCycles; // with a gate-on after the first cycle
    };
    // Clamped to 2: gates are ignored, the loop runs on (two triggers, then
    // the third after two cycles). Clamped to 0: one-shot, the gate plays it
    // once more.
    const Case cases[] = {
        {9.0f, 3u}, {1e10f, 3u}, {-4.0f, 2u}, {std::numeric_limits<float>::quiet_NaN(), 2u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.plainMode);
        ProbeGenerator g;
        g.SetParameterPlain(IGenerator::kMode, c.plainMode);
        SetFree(g, 100.0f);
        g.SetSampleRate(kIGeneratorRate);
        BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
        RunSteps(g, h, kIGeneratorRate, 600);
        g.SetParameter(IGenerator::kGateIn, 1.0f);
        // The gate comes at step 624 (13 blocks) and the run ends at 1008. The free-running loop
        // triggers at 0, 480 and 960, which makes three; the one-shot triggers at 0 and 624, which
        // makes two.
        RunSteps(g, h, kIGeneratorRate, 1000);
        EXPECT_EQ(g.TriggerSteps().size(), c.triggersInTwoCycles);
    }
}

TEST(IGeneratorTest, SyncTableRefusesEmptyOrNonPositiveLengths)
{
    struct Case
    {
        std::vector<float> table;
        bool accepted;
    };
    // One bad entry refuses the whole table. Zero, negative, NaN and infinite lengths would give
    // no usable cycle length.
    const Case cases[] = {
        {{}, false},
        {{1.0f, 0.0f}, false},
        {{1.0f, -0.5f}, false},
        {{1.0f, std::numeric_limits<float>::quiet_NaN()}, false},
        {{1.0f, std::numeric_limits<float>::infinity()}, false},
        {{2.0f, 1.0f, 0.5f}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "table of " << c.table.size());
        ProbeGenerator g;
        g.SetSyncTable(c.table);
        // A refused table leaves the generator with its default one, not with an empty or partly
        // copied table.
        const std::vector<float>& expected = c.accepted ? c.table : IGenerator::DefaultSyncTable();
        EXPECT_EQ(g.GetSyncTable(), expected);
        const ModuleParameter& record = g.GetParameterRecord(IGenerator::kRateSynced);
        // The index parameter is resized with the table: three entries give 3 steps and a highest
        // index of 2. After a refusal it must still match the default table.
        EXPECT_EQ(record.GetStepCount(), static_cast<float>(expected.size()));
        EXPECT_EQ(record.GetHigh(), static_cast<float>(expected.size() - 1));
        EXPECT_TRUE(g.IsParameterChanged(IGenerator::kRateSynced));
    }
}

TEST(IGeneratorTest, RefusesBlocksLongerThanItsBuffers)
{
    ProbeGenerator g;
    g.SetSampleRate(kIGeneratorRate);
    // The generator sizes its buffers for one engine block, so a block of twice that length has to
    // be refused as a whole, before any step is recorded.
    BlockHarness h(2, 2, 2 * GetEngineBlockSize(kIGeneratorRate));
    EXPECT_FALSE(g.Process(h.Block()));
    EXPECT_TRUE(g.mPhases.empty());

    // Without a sample rate even four frames are too many, so SetSampleRate has to come before the
    // first Process.
    ProbeGenerator unprepared; // no sample rate yet: no buffers
    BlockHarness small(2, 2, 4);
    EXPECT_FALSE(unprepared.Process(small.Block()));
}

TEST(IGeneratorTest, KeepsTheLastGoodTempoWhenTheHostSendsNonsense)
{
    ProbeGenerator g;
    g.SetParameterPlain(IGenerator::kMode, 1.0f);
    SetSynced(g, 3.0f, 0.0f);
    g.SetSampleRate(kIGeneratorRate);
    BlockHarness h(2, 2, GetEngineBlockSize(kIGeneratorRate));
    h.SetTransport(120.0f, false);
    // This first block gives the generator a valid tempo to fall back on: 1 bar at 120 BPM, or 0.5
    // Hz.
    g.Process(h.Block());
    for (float tempo :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -30.0f})
    {
        h.Block().mTempo = tempo;
        g.Process(h.Block());
        EXPECT_FLOAT_EQ(g.GetFrequency(), 0.5f);
    }
    // A NaN that entered the phase would spread to each later step, since every step adds to the
    // one before. The record covers the good block as well as the three bad ones.
    for (float phase : g.mPhases)
        ASSERT_TRUE(std::isfinite(phase));
}

} // namespace
} // namespace Velkaro::dsp

namespace Velkaro::dsp
{
namespace
{

// The free-running phase stepped on its fixed-point grid against the
// reference double loop: every step's phase, trigger and cycle count must
// carry the same bits, across rates whose increments fall between grid
// points, exactly on them (power-of-two sampling rates, where a wrap lands
// on a rounding tie) and near the half-cycle limit, with start phases,
// rate changes, retriggers and control-rate blocks on the way; each once
// with the rate alone and once with a rate modulation read once per block
// (connected, at 0 and then moving the rate) under a host that plays and
// then stops; both end synced.
TEST(IGeneratorTest, FixedPointSteppingEqualsTheReferenceLoopBitForBit)
{
    struct Case
    {
        float sampleRate;
        float hz;
        float phaseInit; // degrees
        float mode;
        bool controlRate;
    };
    // Some increments are exact powers of two: 512 / 65536 = 1/128, 4096 / 32768 = 1/8 and 0.5 /
    // 65536 = 2^-17. Others, such as 3.7 / 96000, have no exact binary value, and 21000 / 44100 =
    // 0.476 lies close to half a cycle per step.
    const Case cases[] = {
        {48000.0f, 1.0f, 0.0f, 1.0f, false},     {44100.0f, 441.0f, 90.0f, 1.0f, false},
        {96000.0f, 3.7f, 137.3f, 2.0f, false},   {48000.0f, 10000.0f, 359.9f, 1.0f, false},
        {65536.0f, 0.5f, 0.0f, 2.0f, false},     {65536.0f, 3.0f, 180.0f, 1.0f, false},
        {32768.0f, 4096.0f, 45.0f, 1.0f, false}, {22050.0f, 23.9f, 12.5f, 2.0f, true},
        {48000.0f, 0.1f, 270.0f, 2.0f, true},    {44100.0f, 21000.0f, 0.0f, 1.0f, false},
        {65536.0f, 512.0f, 137.3f, 2.0f, false}, {65536.0f, 3000.0f, 33.3f, 1.0f, false},
    };
    for (const Case& c : cases)
        for (const bool rateInput : {false, true})
        {
            SCOPED_TRACE(::testing::Message()
                         << c.sampleRate << " Hz sampling, " << c.hz << " Hz, phase " << c.phaseInit
                         << ", mode " << c.mode << ", rate input " << rateInput);
            ProbeGenerator fixed;
            ProbeGenerator reference;
            // The stepping method is the only setting in which the two generators differ;
            // everything else goes through loops over both, and a change made to one alone would
            // make the comparison meaningless.
            reference.SetPhaseStepping(IGenerator::PhaseStepping::kReference);
            for (ProbeGenerator* g : {&fixed, &reference})
            {
                g->SetParameterPlain(IGenerator::kMode, c.mode);
                SetFree(*g, c.hz);
                g->SetParameterPlain(IGenerator::kPhaseInit, c.phaseInit);
                g->SetParameter(IGenerator::kControlRate, c.controlRate ? 1.0f : 0.0f);
                g->SetSampleRate(c.sampleRate);
                if (rateInput)
                    g->SetRateModulation(IGenerator::kRateModulationPerBlock, 0);
            }
            BlockHarness h(2, 2, GetEngineBlockSize(c.sampleRate));
            // With the rate input the host plays until block 450.
            h.SetTransport(120.0f, rateInput);
            if (rateInput)
                h.Modulate(0, 0.0f);
            // The events are kept apart so that each has blocks to run in before the next: rate
            // change at 200, gate at 300, modulation at 400, host stop at 450 and sync at 500. A
            // mismatch can then be traced to an event from the step it reports.
            for (uint32_t b = 0; b < 600; ++b)
            {
                if (rateInput && b == 400)
                    h.Modulate(0, 0.01f);
                // Passes the current song position back in, so the host stops where it is and the
                // stop is not mixed with a jump.
                if (rateInput && b == 450)
                    h.SetTransport(120.0f, false, h.Block().mSongPosition);
                if (b == 500)
                    for (ProbeGenerator* g : {&fixed, &reference})
                        g->SetParameter(IGenerator::kMidiSync, 1.0f);
                if (b == 200)
                    for (ProbeGenerator* g : {&fixed, &reference})
                        g->SetParameterPlain(IGenerator::kRateUnSynced, c.hz * 1.37f);
                if (b == 300)
                    for (ProbeGenerator* g : {&fixed, &reference})
                        g->SetParameter(IGenerator::kGateIn, 1.0f);
                // The gate is lowered after one block, so it acts as a single pulse.
                if (b == 301)
                    for (ProbeGenerator* g : {&fixed, &reference})
                        g->SetParameter(IGenerator::kGateIn, 0.0f);
                // Both generators process the same block before the harness advances, so they see
                // the same transport and the same modulation.
                ASSERT_TRUE(fixed.Process(h.Block()));
                ASSERT_TRUE(reference.Process(h.Block()));
                h.Advance(c.sampleRate);
            }
            // Checked before the loop, which indexes both records with the same step.
            ASSERT_EQ(fixed.mPhases.size(), reference.mPhases.size());
            for (size_t i = 0; i < fixed.mPhases.size(); ++i)
            {
                // Comparing the bits is stricter than comparing floats, which treats 0 and -0 as
                // equal; it also lets identical NaN patterns match.
                ASSERT_EQ(std::bit_cast<uint32_t>(fixed.mPhases[i]),
                          std::bit_cast<uint32_t>(reference.mPhases[i]))
                    << "step " << i << ": " << fixed.mPhases[i] << " / " << reference.mPhases[i];
                ASSERT_EQ(fixed.mTriggers[i], reference.mTriggers[i]) << "step " << i;
                ASSERT_EQ(fixed.mCycles[i], reference.mCycles[i]) << "step " << i;
            }
            // Guards against a run that agrees merely because nothing ever started.
            EXPECT_GE(fixed.TriggerSteps().size(), 1u);
        }
}

} // namespace
} // namespace Velkaro::dsp

namespace Velkaro::dsp
{
namespace
{

// A generator nobody reads jumps over its steps; read again, it must carry
// on with the very phase, trigger and cycle count of one that was read all
// along (free-running rates between and on grid points, start phases that
// put the trigger away from the wrap, unread stretches shorter and longer
// than a cycle).
TEST(IGeneratorTest, AnUnreadGeneratorComesBackAtThePhaseItWouldHaveHad)
{
    struct Case
    {
        float sampleRate;
        float hz;
        float phaseInit;
        uint32_t unreadBlocks;
    };
    // The unread stretches fall on both sides of a cycle: 40 blocks at 48 kHz are 1920 samples,
    // about 0.15 cycle at 3.7 Hz, while 7 blocks at 440 Hz are 336 samples, about 3.1 cycles. At 0
    // Hz the phase has to stay where it is.
    const Case cases[] = {{48000.0f, 3.7f, 0.0f, 40},     {48000.0f, 440.0f, 90.0f, 7},
                          {44100.0f, 0.25f, 200.0f, 500}, {96000.0f, 9000.0f, 333.0f, 61},
                          {65536.0f, 512.0f, 45.0f, 33},  {22050.0f, 0.0f, 10.0f, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.sampleRate << " Hz sampling, " << c.hz << " Hz, phase " << c.phaseInit);
        ProbeGenerator skipped;
        ProbeGenerator read;
        for (ProbeGenerator* g : {&skipped, &read})
        {
            g->SetParameterPlain(IGenerator::kMode, 2.0f);
            SetFree(*g, c.hz);
            g->SetParameterPlain(IGenerator::kPhaseInit, c.phaseInit);
            g->SetSampleRate(c.sampleRate);
        }
        BlockHarness h(2, 2, GetEngineBlockSize(c.sampleRate));
        h.SetTransport(120.0f, false);
        // The first five blocks are read, then unreadBlocks are not, and the last 50 are read
        // again.
        const uint32_t readFrom = 5 + c.unreadBlocks;
        for (uint32_t b = 0; b < readFrom + 50; ++b)
        {
            // Has to be set before Process, as it describes whether the coming block is read.
            skipped.mRead = b < 5 || b >= readFrom;
            // An unread block still counts as processed and returns true, though it adds nothing
            // to the record.
            ASSERT_TRUE(skipped.Process(h.Block()));
            ASSERT_TRUE(read.Process(h.Block()));
        }
        const std::size_t frames = GetEngineBlockSize(c.sampleRate);
        // 5 + 50 read blocks make 55. This confirms that the unread blocks really recorded
        // nothing, which the index mapping below relies on.
        ASSERT_EQ(skipped.mPhases.size(), 55 * frames);
        for (std::size_t i = 0; i < skipped.mPhases.size(); ++i)
        {
            // Steps the skipped generator recorded: the first five blocks,
            // then those from readFrom on.
            const std::size_t step = i < 5 * frames ? i : i + c.unreadBlocks * frames;
            ASSERT_EQ(std::bit_cast<uint32_t>(skipped.mPhases[i]),
                      std::bit_cast<uint32_t>(read.mPhases[step]))
                << "step " << step;
            ASSERT_EQ(skipped.mTriggers[i], read.mTriggers[step]) << "step " << step;
            // The count shows that cycles completed during the gap were added up as well; a phase
            // that was merely wrapped correctly would not reveal a missing one.
            ASSERT_EQ(skipped.mCycles[i], read.mCycles[step]) << "step " << step;
        }
    }
}

} // namespace
} // namespace Velkaro::dsp
