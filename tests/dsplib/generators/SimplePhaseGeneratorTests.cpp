/*
 * Tests SimplePhaseGenerator as a delay timer that is advanced by calling Process on blocks
 * without any channels. The delay comes from a tempo-synced table or from a time in seconds,
 * depending on kMidiSync, and IsElapsed reports when it has passed. ElapsedBlock runs the timer
 * until that happens, so most tests compare a zero-based block number with the delay divided by
 * the block length. Once set, the elapsed flag stays until Reset.
 */
#include "GeneratorHarness.h"

#include "dsplib/generators/SimplePhaseGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Velkaro::Processor
{
namespace
{

using dsp::IGenerator;
using dsp::testing::BlockHarness;

constexpr float kSimplePhaseGeneratorRate = 44100.0f; // blocks of 44 samples

// Index of the first block after which the timer reports elapsed, or -1
// when it did not within maxBlocks.
long ElapsedBlock(SimplePhaseGenerator& timer, BlockHarness& h, long maxBlocks)
{
    for (long b = 0; b < maxBlocks; ++b)
    {
        timer.Process(h.Block());
        if (timer.IsElapsed())
            return b;
    }
    return -1;
}

TEST(SimplePhaseGeneratorTest, HasTheGeneratorParametersAndItsDelays)
{
    SimplePhaseGenerator timer("");
    ASSERT_EQ(timer.GetParameterCount(), 16u);
    EXPECT_EQ(SimplePhaseGenerator::kParameterCount, 16u);
    EXPECT_EQ(timer.GetParameterName(0), "Mode");
    EXPECT_EQ(timer.GetParameterName(13), "DelayTrigSynced");
    EXPECT_EQ(timer.GetParameterName(14), "DelayTrigUnSynced");
    EXPECT_EQ(timer.GetParameterName(15), "Active");
    EXPECT_EQ(timer.GetParamValue(IGenerator::kMode), 1.0f);
    EXPECT_EQ(timer.GetSyncTable(), SimplePhaseGenerator::DelaySyncTable());
    EXPECT_EQ(timer.GetParameterRecord(IGenerator::kRateSynced).GetHigh(), 5.0f);
    EXPECT_EQ(timer.GetParameterRecord(SimplePhaseGenerator::kDelayTrigSynced).GetHigh(), 11.0f);
    // Unsynced delay: 0..2 s on an exponent-4 curve.
    timer.SetParameter(SimplePhaseGenerator::kDelayTrigUnSynced, 0.5f);
    EXPECT_NEAR(timer.GetParamValue(SimplePhaseGenerator::kDelayTrigUnSynced), 2.0f * std::pow(0.5f, 4.0f),
                1e-6f);
}

TEST(SimplePhaseGeneratorTest, SyncedDelayElapsesInTheBlockWhereItsCycleWraps)
{
    struct Case
    {
        float delayIndex; // entry v / 2 of 1/32 .. 1 bar, dotted when v is odd
        float tempo;
        double seconds;
    };
    // The times assume four beats to the bar. Index 9 is entry 4, 1/2 bar, and dotted because 9 is
    // odd: 0.75 of a 2 second bar at 120 BPM is 1.5 s.
    const Case cases[] = {
        {9.0f, 120.0f, 1.5},      // 1/2 bar dotted
        {0.0f, 120.0f, 0.0625},   // 1/32 bar
        {11.0f, 120.0f, 3.0},     // 1 bar dotted
        {4.0f, 90.0f, 1.0 / 3.0}, // 1/8 bar
        {3.0f, 120.0f, 0.1875},   // 1/16 bar dotted
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delayIndex << " at " << c.tempo << " BPM");
        SimplePhaseGenerator timer("");
        timer.SetParameter(IGenerator::kMidiSync, 1.0f);
        timer.SetParameterPlain(SimplePhaseGenerator::kDelayTrigSynced, c.delayIndex);
        timer.SetSampleRate(kSimplePhaseGeneratorRate);
        BlockHarness h(0, 0, 44);
        h.SetTransport(c.tempo, false);
        // Rounding down gives the block that contains the end of the delay: 1.5 s is 66150
        // samples, or 1503.4 blocks, so the flag appears after block 1503.
        const long expected = static_cast<long>(std::floor(c.seconds * kSimplePhaseGeneratorRate / 44.0));
        EXPECT_EQ(ElapsedBlock(timer, h, 10000), expected);
    }
}

TEST(SimplePhaseGeneratorTest, UnsyncedDelayElapsesInTheBlockThatPassesItsTime)
{
    struct Case
    {
        float seconds;
        long block; // 0-based
    };
    // 0.1 s is 4410 samples or 100.2 blocks, which ends inside block 100; 2 s is 2004.5 blocks.
    const Case cases[] = {{0.1f, 100}, {0.5f, 501}, {2.0f, 2004}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s");
        SimplePhaseGenerator timer("");
        timer.SetParameterPlain(SimplePhaseGenerator::kDelayTrigUnSynced, c.seconds);
        timer.SetSampleRate(kSimplePhaseGeneratorRate);
        BlockHarness h(0, 0, 44);
        EXPECT_EQ(ElapsedBlock(timer, h, 10000), c.block);
    }
}

TEST(SimplePhaseGeneratorTest, StaysElapsedUntilReset)
{
    for (bool synced : {false, true})
    {
        SCOPED_TRACE(synced ? "synced" : "unsynced");
        SimplePhaseGenerator timer("");
        timer.SetParameter(IGenerator::kMidiSync, synced ? 1.0f : 0.0f);
        // Both delays are set in either mode and only the selected one counts: 1/32 bar is 62.5 ms
        // at 120 BPM, the unsynced delay 10 ms.
        timer.SetParameterPlain(SimplePhaseGenerator::kDelayTrigSynced, 0.0f);
        timer.SetParameterPlain(SimplePhaseGenerator::kDelayTrigUnSynced, 0.01f);
        timer.SetSampleRate(kSimplePhaseGeneratorRate);
        BlockHarness h(0, 0, 44);
        h.SetTransport(120.0f, false);
        ASSERT_GE(ElapsedBlock(timer, h, 1000), 0);
        timer.SetParameter(IGenerator::kGateIn, 1.0f); // a new gate restarts the cycle, not the flag
        // 300 blocks last about 0.3 s, several times either delay, so the flag has to survive
        // further wraps of the cycle too.
        for (int b = 0; b < 300; ++b)
        {
            timer.Process(h.Block());
            ASSERT_TRUE(timer.IsElapsed()) << "block " << b;
        }
        timer.Reset(false);
        EXPECT_FALSE(timer.IsElapsed());
        // One block is about 1 ms, shorter than both delays, so a timer that really started over
        // cannot have elapsed again yet.
        timer.Process(h.Block());
        EXPECT_FALSE(timer.IsElapsed());
    }
}

TEST(SimplePhaseGeneratorTest, DelayIndexOutsideItsRangeIsClamped)
{
    struct Case
    {
        float plain;
        float sameAs;
    };
    // NaN behaves like the lowest index, the same rule as for values below the range.
    const Case cases[] = {{40.0f, 11.0f}, {-5.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "delay " << c.plain);
        long blocks[2] = {};
        const float values[2] = {c.plain, c.sameAs};
        for (int k = 0; k < 2; ++k)
        {
            SimplePhaseGenerator timer("");
            timer.SetParameter(IGenerator::kMidiSync, 1.0f);
            timer.SetParameterPlain(SimplePhaseGenerator::kDelayTrigSynced, values[k]);
            timer.SetSampleRate(kSimplePhaseGeneratorRate);
            BlockHarness h(0, 0, 44);
            h.SetTransport(120.0f, false);
            blocks[k] = ElapsedBlock(timer, h, 10000);
        }
        // Without this check two timers that never elapsed would both return -1 and pass as equal.
        EXPECT_GE(blocks[1], 0);
        EXPECT_EQ(blocks[0], blocks[1]);
    }
}

TEST(SimplePhaseGeneratorTest, RefusesBlocksWithChannels)
{
    SimplePhaseGenerator timer("");
    timer.SetSampleRate(kSimplePhaseGeneratorRate);
    // A single output channel is enough for Process to return false; the timer delivers its result
    // through IsElapsed, not through audio.
    BlockHarness h(0, 1, 44);
    EXPECT_FALSE(timer.Process(h.Block()));
}

} // namespace
} // namespace Velkaro::Processor
