#include "engine/voices/ZamLFO.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/RandomGenerator.h"
#include "tests/engine/voices/VoiceStageHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::VoiceStageHarness;

constexpr float kLfoRate = 48000.0f;
constexpr uint32_t kLfoBlock = 48;

// The triangle of a phase, written from its corners: 0 at 0, 1 at a
// quarter, -1 at three quarters, linear in between.
double ReferenceTriangle(double phase)
{
    phase -= std::floor(phase);
    const double corners[][2] = {{0.0, 0.0}, {0.25, 1.0}, {0.75, -1.0}, {1.0, 0.0}};
    for (int i = 0; i < 3; ++i)
        if (phase <= corners[i + 1][0])
            return corners[i][1] + (corners[i + 1][1] - corners[i][1]) * (phase - corners[i][0]) /
                                       (corners[i + 1][0] - corners[i][0]);
    return 0.0;
}

class ZamLFOTest : public ::testing::Test
{
protected:
    ZamLFOTest() : mHarness(ZamLFO::kNumInputs, ZamLFO::kNumOutputs, kLfoBlock)
    {
        mLfo.SetSampleRate(kLfoRate);
        mLfo.SetSeed(12345);
    }

    std::vector<float> Render(uint32_t blocks)
    {
        std::vector<float> out;
        for (uint32_t b = 0; b < blocks; ++b)
        {
            mHarness.Run(mLfo, kLfoBlock);
            out.insert(out.end(), mHarness.Output(0), mHarness.Output(0) + kLfoBlock);
        }
        return out;
    }

    ZamLFO mLfo{"LFO"};
    VoiceStageHarness mHarness;
};

TEST(ZamLFOShape, TriangleHasItsCornersAtQuarterCycles)
{
    struct Case
    {
        float phase;
        float value;
    };
    const Case cases[] = {{0.0f, 0.0f},   {0.125f, 0.5f}, {0.25f, 1.0f},  {0.5f, 0.0f},
                          {0.75f, -1.0f}, {0.9f, -0.4f},  {0.99f, -0.04f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZamLFO::Triangle(c.phase), c.value, 1e-6f) << c.phase;
}

TEST_F(ZamLFOTest, WithoutVariationRunsAtTheRateFromPhaseZeroOnEveryNote)
{
    mLfo.SetPlainParameter(ZamLFO::kURateZAM, 7.0f);
    for (int note = 0; note < 3; ++note)
    {
        mLfo.Reset(true);
        const std::vector<float> out = Render(100);
        EXPECT_FLOAT_EQ(mLfo.GetParamValue(IGenerator::kRateUnSynced), 7.0f);
        for (size_t n = 0; n < out.size(); n += 37)
            ASSERT_NEAR(out[n], ReferenceTriangle(7.0 * n / kLfoRate), 1e-4)
                << "note " << note << " frame " << n;
    }
}

// The draws of successive notes, from the xorshift32 reference with the same
// seed: b = v / 2^31 - 1 sets the rate, u = v / 2^32 the starting phase.
TEST_F(ZamLFOTest, FullVariationDrawsRateAndPhasePerNoteFromTheSeed)
{
    const float base = 5.0f;
    mLfo.SetPlainParameter(ZamLFO::kURateZAM, base);
    mLfo.SetParameter(ZamLFO::kVariation, 1.0f);
    mLfo.SetSeed(777);
    uint32_t state = 777;
    for (int note = 0; note < 6; ++note)
    {
        mLfo.Reset(true);
        const double b = static_cast<float>(testing::XorShift32(state)) * 4.656613e-10 - 1.0;
        const double u = static_cast<float>(testing::XorShift32(state)) * 2.3283064e-10;
        const double rate = base * (1.0 + 0.8 * b);
        const std::vector<float> out = Render(50);
        const float actual = mLfo.GetParamValue(IGenerator::kRateUnSynced);
        EXPECT_NEAR(actual, rate, 1e-4 * base) << note;
        EXPECT_GE(actual, 0.2f * base);
        EXPECT_LE(actual, 1.8f * base);
        for (size_t n = 0; n < out.size(); n += 29)
            ASSERT_NEAR(out[n], ReferenceTriangle(u + rate * n / kLfoRate), 2e-4)
                << "note " << note << " frame " << n;
    }
}

TEST_F(ZamLFOTest, ClockSeedIsUsedForASeedOfZero)
{
    RandomGenerator::SetClockSeedOverride(4242);
    ZamLFO clocked("LFO");
    ZamLFO seeded("LFO");
    seeded.SetSeed(4242);
    ZamLFO reseeded("LFO");
    reseeded.SetSeed(0);
    RandomGenerator::SetClockSeedOverride(0);
    for (ZamLFO* lfo : {&clocked, &seeded, &reseeded})
    {
        lfo->SetSampleRate(kLfoRate);
        lfo->SetPlainParameter(ZamLFO::kURateZAM, 3.0f);
        lfo->SetParameter(ZamLFO::kVariation, 1.0f);
        mHarness.Run(*lfo, kLfoBlock);
    }
    EXPECT_EQ(clocked.GetParamValue(IGenerator::kRateUnSynced),
              seeded.GetParamValue(IGenerator::kRateUnSynced));
    EXPECT_EQ(reseeded.GetParamValue(IGenerator::kRateUnSynced),
              seeded.GetParamValue(IGenerator::kRateUnSynced));
}

TEST_F(ZamLFOTest, DelayHoldsTheOutputAtZeroThenStartsTheWaveFromItsInitialPhase)
{
    mLfo.SetPlainParameter(ZamLFO::kURateZAM, 10.0f);
    mLfo.SetPlainParameter(ZamLFO::kDelay, 0.5f);
    mLfo.Reset(true);
    const std::vector<float> out = Render(520);
    // 24000 frames: 500 silent blocks, the phase restarts on the 500th.
    for (size_t n = 0; n < 500 * kLfoBlock; ++n)
        ASSERT_EQ(out[n], 0.0f) << n;
    EXPECT_LE(mLfo.GetDelayCounter(), 0);
    for (size_t n = 500 * kLfoBlock; n < out.size(); n += 11)
        ASSERT_NEAR(out[n], ReferenceTriangle(10.0 * (n - 500 * kLfoBlock) / kLfoRate), 1e-4) << n;
    EXPECT_GT(out[500 * kLfoBlock + 40], 0.0f); // rising from 0
}

TEST_F(ZamLFOTest, DelayModulationOffsetsTheNormalisedDelayAtNoteStart)
{
    struct Case
    {
        float delay;
        float offset;
        bool connected;
        uint32_t silentBlocks;
    };
    // 0.25 s + 0.25 = 0.5 s: 500 blocks; unconnected: 250; a negative
    // delay or one pulled below 0: none.
    const Case cases[] = {{0.25f, 0.25f, true, 500},
                          {0.25f, 0.25f, false, 250},
                          {-1.0f, 0.0f, false, 0},
                          {0.1f, -0.5f, true, 0}};
    for (const Case& c : cases)
    {
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, 10.0f);
        mLfo.SetPlainParameter(ZamLFO::kDelay, c.delay);
        mHarness.SetControl(ZamLFO::kDelayInput, c.offset, c.connected);
        mLfo.Reset(true);
        const std::vector<float> out = Render(c.silentBlocks + 2);
        for (size_t n = 0; n < c.silentBlocks * kLfoBlock; ++n)
            ASSERT_EQ(out[n], 0.0f) << c.delay << " " << c.offset;
        EXPECT_NE(out[c.silentBlocks * kLfoBlock + 20], 0.0f) << c.delay << " " << c.offset;
    }
}

// The delay counter is truncated to whole frames and counted down by whole
// blocks of 48: a counter of 1 still silences a block, one of 49 two; the
// wave then starts at its initial phase.
TEST_F(ZamLFOTest, DelayOfAFewFramesSilencesWholeBlocksThenStartsTheWaveAtItsStart)
{
    struct Case
    {
        float frames;
        size_t silentBlocks;
    };
    const Case cases[] = {{0.5f, 0}, {1.5f, 1}, {48.5f, 1}, {49.5f, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames");
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, 10.0f);
        mLfo.SetPlainParameter(ZamLFO::kDelay, c.frames / kLfoRate);
        mLfo.Reset(true);
        const std::vector<float> out = Render(static_cast<uint32_t>(c.silentBlocks) + 2);
        const size_t start = c.silentBlocks * kLfoBlock;
        for (size_t n = 0; n < start; ++n)
            ASSERT_EQ(out[n], 0.0f) << n;
        for (size_t n = start; n < out.size(); n += 7)
            ASSERT_NEAR(out[n], ReferenceTriangle(10.0 * static_cast<double>(n - start) / kLfoRate), 1e-4)
                << n;
    }
}

// While synced, or in the block that switches "MidiSync", a change of
// Variation during a note moves the initial phase to Variation x the note's
// draw u at once; free, it waits for the next note.
TEST_F(ZamLFOTest, ChangingTheVariationWhileSyncedMovesTheInitialPhaseWithTheNotesDraw)
{
    struct Case
    {
        const char* name;
        bool syncedAtNoteStart;
        bool syncedWithTheChange;
        bool moves;
    };
    const Case cases[] = {
        {"synced", true, true, true},
        {"free", false, false, false},
        {"switched to synced with the change", false, true, true},
        {"switched to free with the change", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLfo.SetSeed(777);
        uint32_t state = 777;
        testing::XorShift32(state); // b
        const double u = static_cast<float>(testing::XorShift32(state)) * 2.3283064e-10;
        mLfo.SetParameter(IGenerator::kMidiSync, c.syncedAtNoteStart ? 1.0f : 0.0f);
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, 5.0f);
        mLfo.SetParameter(ZamLFO::kVariation, 0.0f);
        mLfo.Reset(true);
        Render(2);
        ASSERT_EQ(mLfo.GetParameter(IGenerator::kPhaseInit), 0.0f);
        mLfo.SetParameter(IGenerator::kMidiSync, c.syncedWithTheChange ? 1.0f : 0.0f);
        mLfo.SetParameter(ZamLFO::kVariation, 0.5f);
        Render(1);
        EXPECT_NEAR(mLfo.GetParameter(IGenerator::kPhaseInit), c.moves ? 0.5 * u : 0.0, 1e-6);
    }
}

// Under control rate each block carries one step, but the delay still
// counts the block's frames: 0.01 s at 48 kHz is 10 blocks of 48.
TEST_F(ZamLFOTest, DelayCountsFramesUnderControlRate)
{
    mLfo.SetPlainParameter(ZamLFO::kURateZAM, 10.0f);
    mLfo.SetPlainParameter(ZamLFO::kDelay, 0.01f);
    mLfo.SetParameter(IGenerator::kControlRate, 1.0f);
    mLfo.Reset(true);
    for (int b = 0; b < 10; ++b)
    {
        mHarness.Run(mLfo, kLfoBlock);
        EXPECT_GT(mLfo.GetDelayCounter(), -static_cast<int32_t>(kLfoBlock)) << b;
    }
    EXPECT_LE(mLfo.GetDelayCounter(), 0);
}

TEST_F(ZamLFOTest, SyncedRatesFollowTheMachinesTable)
{
    struct Case
    {
        float index;
        double cycleSeconds; // at 120 BPM, a bar is 2 s
    };
    const Case cases[] = {{0.0f, 8.0},
                          {1.0f, 6.0},
                          {2.0f, 4.0},
                          {3.0f, 2.0},
                          {4.0f, 1.0},
                          {5.0f, 2.0 / 3.0},
                          {6.0f, 0.5},
                          {7.0f, 1.0 / 3.0},
                          {8.0f, 0.25},
                          {9.0f, 1.0 / 6.0},
                          {10.0f, 0.125},
                          {11.0f, 1.0 / 12.0},
                          {12.0f, 0.0625},
                          // Plain indices off the table end at its ends.
                          {99.0f, 0.0625},
                          {-4.0f, 8.0},
                          {std::numeric_limits<float>::quiet_NaN(), 8.0}};
    for (const Case& c : cases)
    {
        ZamLFO lfo("LFO");
        lfo.SetSampleRate(kLfoRate);
        lfo.SetParameter(IGenerator::kMidiSync, 1.0f);
        lfo.SetPlainParameter(IGenerator::kRateSynced, c.index);
        mHarness.Block(kLfoBlock).mTempo = 120.0f;
        ASSERT_TRUE(mHarness.Run(lfo, kLfoBlock));
        EXPECT_NEAR(lfo.GetFrequency(), 1.0 / c.cycleSeconds, 1e-4 / c.cycleSeconds) << c.index;
    }
    EXPECT_EQ(ZamLFO::ZamSyncTable().size(), 13u);
}

// A change of the base rate or of the variation during a note sets the
// free rate again, from the note's draw b: URateZAM x (1 + 0.8 x Variation x b).
TEST_F(ZamLFOTest, ChangingTheBaseRateKeepsTheNotesDraw)
{
    struct Case
    {
        const char* name;
        float rate;
        float variation;
    };
    const Case cases[] = {{"base rate", 8.0f, 1.0f}, {"variation", 4.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, 4.0f);
        mLfo.SetParameter(ZamLFO::kVariation, 1.0f);
        mLfo.Reset(true);
        Render(2);
        const float spread = mLfo.GetParamValue(IGenerator::kRateUnSynced) / 4.0f - 1.0f; // 0.8 b
        ASSERT_GT(std::fabs(spread), 1e-3f) << "the note's draw should move the rate";
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, c.rate);
        mLfo.SetParameter(ZamLFO::kVariation, c.variation);
        Render(1);
        EXPECT_NEAR(mLfo.GetParamValue(IGenerator::kRateUnSynced), c.rate * (1.0f + c.variation * spread),
                    1e-5f * c.rate);
    }
}

TEST_F(ZamLFOTest, VariationOutsideItsRangeNeverReversesTheRate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float variation : {5.0f, -5.0f, nan})
    {
        mLfo.SetPlainParameter(ZamLFO::kURateZAM, 4.0f);
        mLfo.SetPlainParameter(ZamLFO::kVariation, variation);
        for (int note = 0; note < 8; ++note)
        {
            mLfo.Reset(true);
            const std::vector<float> out = Render(2);
            const float rate = mLfo.GetParamValue(IGenerator::kRateUnSynced);
            EXPECT_GE(rate, 0.2f * 4.0f) << variation;
            EXPECT_LE(rate, 1.8f * 4.0f) << variation;
            for (const float y : out)
                ASSERT_TRUE(std::isfinite(y) && std::fabs(y) <= 1.0f) << variation;
        }
    }
}

TEST_F(ZamLFOTest, NamesAndSettingsOfTheMachinesLfo)
{
    EXPECT_EQ(mLfo.GetParameterCount(), ZamLFO::kParameterCount);
    EXPECT_EQ(mLfo.GetParameterName(ZamLFO::kURateZAM), "LFO_URateZAM");
    EXPECT_EQ(mLfo.GetParameterName(ZamLFO::kDelay), "LFO_Delay");
    EXPECT_EQ(mLfo.GetParameterName(ZamLFO::kVariation), "LFO_Variation");
    EXPECT_EQ(mLfo.GetParameterName(IGenerator::kMode), "LFO_Mode");
    EXPECT_FLOAT_EQ(mLfo.GetParamValue(IGenerator::kMode), 2.0f);
    EXPECT_FLOAT_EQ(mLfo.GetParamValue(IGenerator::kRateSynced), 0.0f);
}

} // namespace
} // namespace Velkaro::dsp

namespace Velkaro::dsp
{
namespace
{

// An LFO told that nobody reads it skips its steps and leaves its output at
// 0; the owner that reads it again first has the last unread block's output
// written. From then on every output equals that of an LFO read all along:
// the same phase, the same per-note draws, the delay counted on (notes
// starting while unread, with and without a delay, the rate fed once per
// block through a connected input, under control rate).
TEST(ZamLFOUnread, ComesBackWithTheOutputItWouldHaveHad)
{
    struct Case
    {
        float hz;
        float delay; // s
        float variation;
        bool controlRate;
        uint32_t unreadFrom;
        uint32_t readAgainAt;
        uint32_t noteAt; // a new note (reset) at this block
    };
    const Case cases[] = {
        {7.0f, 0.0f, 0.0f, false, 10, 300, 1000}, {3.3f, 0.0f, 1.0f, false, 5, 77, 40},
        {0.4f, 0.2f, 0.5f, false, 3, 400, 250},   {440.0f, 0.0f, 1.0f, false, 20, 21, 1000},
        {11.0f, 0.05f, 1.0f, true, 8, 200, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz, delay " << c.delay << ", unread blocks "
                                          << c.unreadFrom << ".." << c.readAgainAt);
        ZamLFO read("LFO");
        ZamLFO unread("LFO");
        VoiceStageHarness readHarness(ZamLFO::kNumInputs, ZamLFO::kNumOutputs, kLfoBlock);
        VoiceStageHarness unreadHarness(ZamLFO::kNumInputs, ZamLFO::kNumOutputs, kLfoBlock);
        for (ZamLFO* lfo : {&read, &unread})
        {
            lfo->SetSampleRate(kLfoRate);
            lfo->SetSeed(777);
            lfo->SetPlainParameter(ZamLFO::kURateZAM, c.hz);
            lfo->SetPlainParameter(ZamLFO::kDelay, c.delay);
            lfo->SetParameter(ZamLFO::kVariation, c.variation);
            lfo->SetParameter(IGenerator::kControlRate, c.controlRate ? 1.0f : 0.0f);
            lfo->Reset(true);
        }
        for (VoiceStageHarness* h : {&readHarness, &unreadHarness})
            h->SetControl(ZamLFO::kRateInput, 0.0f, true);
        uint32_t zeroBlocks = 0;
        for (uint32_t b = 0; b < c.readAgainAt + 100; ++b)
        {
            if (b == c.noteAt)
                for (ZamLFO* lfo : {&read, &unread})
                    lfo->Reset(true);
            if (b == c.readAgainAt)
            {
                unread.WriteSkippedOutput();
                for (uint32_t i = 0; i < kLfoBlock; ++i)
                    ASSERT_EQ(unreadHarness.Output(0)[i], readHarness.Output(0)[i]) << "restored frame " << i;
            }
            unread.SetOutputRead(b < c.unreadFrom || b >= c.readAgainAt);
            readHarness.Run(read, kLfoBlock);
            unreadHarness.Run(unread, kLfoBlock);
            const bool reading = b < c.unreadFrom || b >= c.readAgainAt;
            bool zero = true;
            bool same = true;
            for (uint32_t i = 0; i < kLfoBlock; ++i)
            {
                zero = zero && unreadHarness.Output(0)[i] == 0.0f;
                same = same && unreadHarness.Output(0)[i] == readHarness.Output(0)[i];
            }
            if (reading)
                ASSERT_TRUE(same) << "block " << b;
            else if (zero && !same)
                ++zeroBlocks;
        }
        EXPECT_GT(zeroBlocks, 0u) << "the unread LFO never skipped its wave";
    }
}

// A new sample rate (the host preparing again) reallocates the buffers the
// owner hands the LFO: the unread block of before belongs to buffers that
// may be gone, so a reader that starts afterwards has nothing written into
// them, whatever the new block size.
TEST(ZamLFOUnread, ANewSampleRateForgetsTheUnreadBlock)
{
    const float rates[] = {kLfoRate, 96000.0f, 24000.0f, 44100.0f};
    for (const float rate : rates)
    {
        SCOPED_TRACE(::testing::Message() << "prepared again at " << rate << " Hz");
        ZamLFO lfo("LFO");
        lfo.SetSampleRate(kLfoRate);
        lfo.SetSeed(777);
        lfo.SetPlainParameter(ZamLFO::kURateZAM, 7.0f);
        lfo.Reset(true);
        VoiceStageHarness before(ZamLFO::kNumInputs, ZamLFO::kNumOutputs, kLfoBlock);
        before.SetControl(ZamLFO::kRateInput, 0.0f, true);
        for (uint32_t b = 0; b < 4; ++b)
            before.Run(lfo, kLfoBlock);
        lfo.SetOutputRead(false);
        before.Run(lfo, kLfoBlock);
        ASSERT_EQ(before.Output(0)[kLfoBlock - 1], 0.0f) << "the unread block was written";

        lfo.SetSampleRate(rate);
        std::fill_n(before.Output(0), kLfoBlock, 5.0f);
        lfo.SetOutputRead(true);
        lfo.WriteSkippedOutput();
        for (uint32_t i = 0; i < kLfoBlock; ++i)
            ASSERT_EQ(before.Output(0)[i], 5.0f) << "frame " << i << " of the old buffer was written";

        const uint32_t frames = GetEngineBlockSize(rate);
        VoiceStageHarness after(ZamLFO::kNumInputs, ZamLFO::kNumOutputs, frames);
        after.SetControl(ZamLFO::kRateInput, 0.0f, true);
        for (uint32_t b = 0; b < 3; ++b)
            ASSERT_TRUE(after.Run(lfo, frames));
        bool moving = false;
        for (uint32_t i = 1; i < frames; ++i)
            moving = moving || after.Output(0)[i] != after.Output(0)[0];
        EXPECT_TRUE(moving) << "the LFO does not run after the new rate";
    }
}

} // namespace
} // namespace Velkaro::dsp
