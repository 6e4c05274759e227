/*
 * Checks how a modulation matrix sums source signals into destination rows, separately for each
 * started voice or once for rows that all voices share. A typical test sets amounts, writes
 * samples straight into the source rows, marks those sources changed and runs a block, then
 * compares the destination row with a sum worked out by hand. Order matters: a source written
 * after its voice started reaches the output once it is marked, is one of the always-changing
 * sources, or the frame count differs from the last block. Row pointers are kept across blocks and
 * voice stops, so the tests also rely on rows staying in place.
 */
#include "engine/voices/PolyModulations.h"

#include "dsplib/framework/ProcessBlock.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// The zones' per-voice shape with the plain per-sample sums of the base kind:
// sources 0-2 change every block, sources 6, 7, 8, 10-13 and destination 19
// are shared by all voices.
class PerVoiceMatrix : public PolyModulations<14, 20, 32, true>
{
public:
    // The last two masks carry one bit per index: 0x3dc0 has bits 6, 7, 8 and 10 to 13 set for the
    // shared sources, and 0x80000 has bit 19 set for the shared destination.
    explicit PerVoiceMatrix(float rate = 44100.0f) : PolyModulations("Modulations", 7, 7, 0x3dc0, 0x80000)
    {
        // The rate decides the row length, and the default of 44.1 kHz gives the 44-sample rows
        // that most tests count on.
        SetSampleRate(rate);
    }
};

constexpr uint32_t kPolyModulationsS = 14;
constexpr uint32_t kPolyModulationsD = 20;

// Entries are stored destination by destination, with the 14 sources of one destination side by
// side. Destination 1 with source 4 is entry 18, and the last one, destination 19 with source 13,
// is entry 279.
uint32_t PolyModulationsEntry(uint32_t destination, uint32_t source)
{
    return destination * kPolyModulationsS + source;
}

bool RunBlock(PerVoiceMatrix& mods, uint32_t frames)
{
    ProcessBlock block;
    block.mNumFrames = frames;
    return mods.Process(block);
}

// A recognisable per-sample signal for voice v and source s.
float SourceSample(uint32_t voice, uint32_t source, uint32_t i)
{
    return std::sin(0.1f * static_cast<float>(i + 1) + 0.7f * static_cast<float>(source) +
                    0.3f * static_cast<float>(voice));
}

// Writes whole rows but marks nothing as changed, so callers do that themselves where it matters.
// For a shared source the voice's row is the global row, so filling several voices leaves the last
// one's signal there.
void FillVoiceSources(PerVoiceMatrix& mods, uint32_t voice)
{
    for (uint32_t s = 0; s < kPolyModulationsS; ++s)
    {
        float* row = mods.GetVoiceSourceRow(voice, s);
        for (uint32_t i = 0; i < mods.GetBlockSize(); ++i)
            row[i] = SourceSample(voice, s, i);
    }
}

TEST(PolyModulationsTest, RowsAreSizedForTheEngineBlockOfTheRate)
{
    struct Case
    {
        float rate;
        uint32_t block;
    };
    // Each length is the whole number of samples in a millisecond; 44100 Hz has 44.1 and gets 44.
    const Case cases[] = {{44100.0f, 44}, {48000.0f, 48}, {96000.0f, 96}, {192000.0f, 192}, {8000.0f, 8}};
    for (const Case& c : cases)
    {
        PerVoiceMatrix mods(c.rate);
        EXPECT_EQ(mods.GetBlockSize(), c.block) << c.rate;
        // Four header floats, then the block: consecutive rows B + 4 apart,
        // across destinations and across voices alike.
        EXPECT_EQ(mods.GetVoiceDestination(0, 1) - mods.GetVoiceDestination(0, 0), c.block + 4) << c.rate;
        EXPECT_EQ(mods.GetVoiceDestination(1, 0) - mods.GetVoiceDestination(0, kPolyModulationsD - 1),
                  c.block + 4)
            << c.rate;
        // The four header floats take 16 bytes and each block length here is a multiple of four
        // floats, so the 16-byte alignment carries from row to row.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mods.GetVoiceDestination(7, 3)) % 16, 0u);
        // Source rows have no header and lie directly one after another.
        EXPECT_EQ(mods.GetVoiceSourceRow(0, 1) - mods.GetVoiceSourceRow(0, 0), c.block) << c.rate;
    }
}

TEST(PolyModulationsTest, NewMatrixMarksNothingAndHoldsSilentRows)
{
    PerVoiceMatrix mods;
    for (uint32_t v = 0; v < 32; ++v)
        mods.StartVoice(v);
    for (uint32_t v = 0; v < 32; ++v)
        FillVoiceSources(mods, v);
    RunBlock(mods, 44);
    for (uint32_t d = 0; d < kPolyModulationsD; ++d)
    {
        // The sources hold real signals by now, so silence can only come from the absence of
        // amounts.
        EXPECT_FALSE(mods.IsDestinationModulated(d));
        for (uint32_t v = 0; v < 32; ++v)
        {
            const float* row = mods.GetVoiceDestination(v, d);
            EXPECT_EQ(row[-1], 0.0f);
            for (uint32_t i = 0; i < 44; ++i)
                ASSERT_EQ(row[i], 0.0f) << v << "," << d << "," << i;
        }
    }
    EXPECT_EQ(mods.GetParameterName(1120), "");
    EXPECT_EQ(mods.GetParameter(1120), 0.0f);
}

TEST(PolyModulationsTest, EachActiveVoiceSumsItsOwnSourcesSampleBySample)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(1, 0), 0.5f);
    mods.SetAmount(PolyModulationsEntry(1, 4), -0.25f);
    // Side chain numbers are one above the source index.
    mods.SetSideChain(PolyModulationsEntry(1, 4), 4); // source 3
    mods.SetSideChainAmount(PolyModulationsEntry(1, 4), 0.5f);
    mods.StartVoice(0);
    mods.StartVoice(5);
    for (uint32_t v : {0u, 2u, 5u})
        FillVoiceSources(mods, v);
    // The voices were started before their rows were filled, so the new samples have to be
    // announced.
    mods.MarkSourcesChanged(PerVoiceMatrix::kAllSources);
    ASSERT_TRUE(RunBlock(mods, 44));

    for (uint32_t v : {0u, 5u})
    {
        const float* row = mods.GetVoiceDestination(v, 1);
        EXPECT_EQ(row[-1], kModulatedMarker);
        const double y = SourceSample(v, 3, 0);
        // The side chain is read once, at the first sample, and held for the block. For voice 0, y
        // is sin(2.2), about 0.81, so the factor is about 0.90 and source 4 enters with a weight
        // near -0.226.
        const double factor = 1.0 - 0.5 + 0.5 * y;
        for (uint32_t i = 0; i < 44; ++i)
        {
            const double expected = 0.5 * SourceSample(v, 0, i) - 0.25 * SourceSample(v, 4, i) * factor;
            ASSERT_NEAR(row[i], expected, 1e-6) << "voice " << v << " sample " << i;
        }
    }
    // Voice 2 had its sources filled like the others, so zeros here show that it was skipped and
    // not that its input was silent.
    const float* idle = mods.GetVoiceDestination(2, 1);
    EXPECT_EQ(idle[-1], kModulatedMarker) << "markers are written for every voice";
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_EQ(idle[i], 0.0f) << "a voice that was not started is not computed";
}

TEST(PolyModulationsTest, SharedDestinationIsComputedOnceFromTheSharedSources)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(19, 6), 1.0f);
    mods.SetAmount(PolyModulationsEntry(19, 10), -0.5f);
    EXPECT_EQ(mods.GetVoiceSourceRow(3, 6), mods.GetGlobalSourceRow(6)) << "a shared source has one row";
    EXPECT_NE(mods.GetVoiceSourceRow(3, 5), mods.GetGlobalSourceRow(5));
    float* six = mods.GetGlobalSourceRow(6);
    float* ten = mods.GetGlobalSourceRow(10);
    for (uint32_t i = 0; i < 44; ++i)
    {
        six[i] = 0.01f * static_cast<float>(i);
        ten[i] = 0.3f;
    }
    mods.MarkSourcesChanged((uint64_t{1} << 6) | (uint64_t{1} << 10));
    mods.StartVoice(4);
    RunBlock(mods, 44);

    EXPECT_TRUE(mods.IsDestinationModulated(19));
    const float* row = mods.GetGlobalDestination(19);
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_NEAR(row[i], 0.01f * static_cast<float>(i) - 0.15f, 1e-6) << i;
    // The reported value is the row's first sample: 0 from source 6 plus -0.5 * 0.3 from source
    // 10.
    EXPECT_NEAR(mods.GetValue(19), -0.15f, 1e-6);
}

TEST(PolyModulationsTest, StartingAVoiceComputesItAtOnceAndStoppingClearsItsOwnRows)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(2, 3), 0.5f);
    mods.SetAmount(PolyModulationsEntry(19, 7), 1.0f);
    // Runs while no voice is active and the sources are still zero, so the samples checked below
    // can only come from starting the voice.
    RunBlock(mods, 44);
    FillVoiceSources(mods, 9); // also writes the shared rows of sources 6-8, 10-13
    mods.StartVoice(9);
    const float* row = mods.GetVoiceDestination(9, 2);
    for (uint32_t i = 0; i < 44; ++i)
        ASSERT_NEAR(row[i], 0.5f * SourceSample(9, 3, i), 1e-6) << "before any block, sample " << i;

    mods.StopVoice(9);
    EXPECT_EQ(mods.GetActiveVoices(), 0u);
    for (uint32_t i = 0; i < 44; ++i)
    {
        ASSERT_EQ(row[i], 0.0f);
        ASSERT_EQ(mods.GetVoiceSourceRow(9, 3)[i], 0.0f);
        ASSERT_EQ(mods.GetGlobalSourceRow(7)[i], SourceSample(9, 7, i)) << "shared rows stay";
    }
    EXPECT_EQ(row[-1], kModulatedMarker) << "the routing did not change";
}

TEST(PolyModulationsTest, CurrentVoiceSelectsTheValuesReported)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(1, 3), 0.5f);
    mods.SetAmount(PolyModulationsEntry(19, 8), 1.0f);
    for (uint32_t v : {2u, 6u})
    {
        FillVoiceSources(mods, v);
        mods.StartVoice(v);
    }
    // Source 3 belongs to the voices, yet it also has a global row, which stands in when no voice
    // is selected. Only its first sample is set because only that one is reported.
    float* sharedThree = mods.GetGlobalSourceRow(3);
    sharedThree[0] = 0.9f;
    mods.MarkSourcesChanged(PerVoiceMatrix::kAllSources);
    RunBlock(mods, 44);

    struct Case
    {
        int32_t select;
        int32_t current;
        float value1;
    };
    // No block runs between cases, so each selection must take effect at once. Voice 6 gives 0.5 *
    // sin(4.0), about -0.38, and no voice gives 0.45; the last case returns to voice 6 to show
    // that nothing stuck.
    const Case cases[] = {
        {6, 6, 0.5f * SourceSample(6, 3, 0)},
        {2, 2, 0.5f * SourceSample(2, 3, 0)},
        {-1, -1, 0.5f * 0.9f}, // no voice: summed from the shared rows' first values
        {40, -1, 0.5f * 0.9f}, // out of range counts as no voice
        {6, 6, 0.5f * SourceSample(6, 3, 0)},
    };
    for (const Case& c : cases)
    {
        mods.SetCurrentVoice(c.select);
        EXPECT_EQ(mods.GetCurrentVoice(), c.current);
        EXPECT_NEAR(mods.GetValue(1), c.value1, 1e-6) << c.select;
        EXPECT_NEAR(mods.GetValue(19), mods.GetGlobalDestination(19)[0], 1e-7) << c.select;
        EXPECT_EQ(mods.GetCurrentSources()[3],
                  c.current < 0 ? mods.GetGlobalSourceRow(3)
                                : mods.GetVoiceSourceRow(static_cast<uint32_t>(c.current), 3));
    }
}

TEST(PolyModulationsTest, OnlyChangedSourcesOrANewFrameCountRecompute)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(5, 4), 1.0f);
    mods.StartVoice(0);
    float* four = mods.GetVoiceSourceRow(0, 4);
    four[0] = 0.5f;
    mods.MarkSourcesChanged(uint64_t{1} << 4);
    RunBlock(mods, 44);
    const float* row = mods.GetVoiceDestination(0, 5);
    ASSERT_FLOAT_EQ(row[0], 0.5f);

    struct Step
    {
        float write;
        bool mark;
        uint32_t frames;
        float expected;
    };
    // The steps build on each other, as each expected value depends on what the previous step left
    // in the row. Destination 5 takes only source 4, so the sources that change every block do not
    // make it recompute.
    const Step steps[] = {
        {0.25f, false, 44, 0.5f},  // unmarked, same frame count: kept
        {0.25f, true, 44, 0.25f},  // marked
        {0.75f, false, 40, 0.75f}, // new frame count
        {0.1f, false, 40, 0.75f},
    };
    for (const Step& s : steps)
    {
        four[0] = s.write;
        if (s.mark)
            mods.MarkSourcesChanged(uint64_t{1} << 4);
        RunBlock(mods, s.frames);
        EXPECT_FLOAT_EQ(row[0], s.expected) << s.write;
    }
    // The value 7 is bits 0 to 2; the mark on source 4 was used up by its block.
    EXPECT_EQ(mods.GetChangedSources(), 7u) << "the always-changing sources are marked again after a block";
}

TEST(PolyModulationsTest, BlocksLongerThanTheRowsStopAtTheRowEnd)
{
    PerVoiceMatrix mods;
    mods.SetAmount(PolyModulationsEntry(0, 0), 1.0f);
    mods.StartVoice(31);
    FillVoiceSources(mods, 31);
    // Under the address sanitizer a sum past the row end fails here.
    RunBlock(mods, 1000);
    // Rows hold 44 samples at the default rate, so index 43 is the last one a 1000-frame block may
    // fill.
    const float* row = mods.GetVoiceDestination(31, 0);
    EXPECT_NEAR(row[43], SourceSample(31, 0, 43), 1e-6);
}

TEST(PolyModulationsTest, VoiceIndicesOutOfRangeAreIgnored)
{
    PerVoiceMatrix mods;
    mods.StartVoice(32);
    mods.StartVoice(1000);
    mods.StopVoice(32);
    EXPECT_EQ(mods.GetActiveVoices(), 0u);
    // Rows outside the range come back as null, so a caller with an unchecked index must test the
    // pointer before using it.
    EXPECT_EQ(mods.GetVoiceSourceRow(32, 0), nullptr);
    EXPECT_EQ(mods.GetVoiceSourceRow(0, kPolyModulationsS), nullptr);
    EXPECT_EQ(mods.GetVoiceDestination(32, 0), nullptr);
    EXPECT_EQ(mods.GetGlobalDestination(kPolyModulationsD), nullptr);
    EXPECT_FALSE(mods.IsDestinationModulated(kPolyModulationsD));
}

TEST(PolyModulationsTest, AudioPathAllocatesNothing)
{
    PerVoiceMatrix mods;
    ProcessBlock block;
    block.mNumFrames = 44;
    // The operand of noexcept is not evaluated, so these checks start no voice and leave the
    // matrix as it was.
    static_assert(noexcept(mods.StartVoice(0)));
    static_assert(noexcept(mods.StopVoice(0)));
    static_assert(noexcept(mods.SetCurrentVoice(0)));
    // Counting begins after the matrix is built, which leaves its own construction out of the
    // total.
    Velkaro::Testing::ScopedAllocationCount count;
    // Steps of three stay below the 14 sources of a destination, so every destination gets at
    // least one amount.
    for (uint32_t e = 0; e < 280; e += 3)
        mods.SetAmount(e, 0.5f);
    for (uint32_t v = 0; v < 32; ++v)
        mods.StartVoice(v);
    mods.SetCurrentVoice(3);
    mods.Process(block);
    // A different frame count forces the sums to be computed again.
    block.mNumFrames = 20;
    mods.Process(block);
    mods.SetCurrentVoice(-1);
    for (uint32_t v = 0; v < 32; ++v)
        mods.StopVoice(v);
    EXPECT_EQ(count.GetCount(), 0u);
}

} // namespace
} // namespace Velkaro::dsp
