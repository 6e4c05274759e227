/*
 * Checks how a 12-bit scale mask becomes a snap table and a note list, and how an offset in
 * semitones is then pulled onto the scale. Both parameterised tests start from SetScale: one
 * inspects the fields it fills and compares two other ways of building the record, the other
 * passes offsets to Quantize. The remaining tests cover extreme offsets and a record without
 * SetScale.
 */
#include "dsplib/effects/ScaleQuantizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using Table = std::array<uint32_t, 12>;

// Bit n of mask selects the note n semitones above the root, so 145 = 128 + 16 + 1 is {0, 4, 7}.
// In map, entry n is the note that semitone n snaps to, with 12 meaning the root of the next
// octave.
struct MaskCase
{
    const char* what;
    uint32_t mask;
    Table map;
    std::vector<uint32_t> notes;
    float highest;
};

class ScaleQuantizerMasks : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(ScaleQuantizerMasks, BuildsTheSnapTableAndTheNoteList)
{
    const MaskCase c = GetParam();
    ScaleQuantizer quantizer;
    quantizer.SetScale(c.mask);
    EXPECT_EQ(quantizer.mMap, c.map) << c.what;
    ASSERT_EQ(quantizer.mCount, c.notes.size()) << c.what;
    // Runs over all 12 slots, since the ones after the last note must hold kNotInScale.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(quantizer.mNotes[i], i < c.notes.size() ? c.notes[i] : ScaleQuantizer::kNotInScale)
            << c.what << " note " << i;
    EXPECT_EQ(quantizer.mLowest, 0.0f) << c.what;
    EXPECT_EQ(quantizer.mHighest, c.highest) << c.what;

    // The oscillators' decoders build the same record.
    ScaleQuantizer decoded;
    PolyBlepFlags::Decode(decoded, c.mask);
    EXPECT_EQ(decoded.mMap, c.map) << c.what;
    ScaleQuantizer built;
    BuildScaleTable(built, c.mask);
    EXPECT_EQ(built.mNotes, quantizer.mNotes) << c.what;
}

// Each table entry is the nearest scale note. For mask 145, semitone 9 is 2 from 7 and 3 from 12,
// so it gives 7; semitone 10 is nearer to 12.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleQuantizerMasks,
    ::testing::Values(
        MaskCase{"chromatic",
                 4095,
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                 11.0f},
        MaskCase{"root only", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 0.0f},
        MaskCase{"zero counts as root only", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 0.0f},
        MaskCase{
            "above twelve bits counts as root only", 5000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 0.0f},
        // Ties go down (2 -> 0), 6 goes up to 7, 10 and 11 wrap to the next root.
        MaskCase{"major triad", 145, {0, 0, 0, 4, 4, 4, 7, 7, 7, 7, 12, 12}, {0, 4, 7}, 7.0f},
        MaskCase{"major scale", 2741, {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11}, {0, 2, 4, 5, 7, 9, 11}, 11.0f},
        // The root is in every scale, whatever bit 0 says.
        MaskCase{"third without root bit", 16, {0, 0, 0, 4, 4, 4, 4, 4, 4, 12, 12, 12}, {0, 4}, 4.0f},
        MaskCase{"leading tone", 2049, {0, 0, 0, 0, 0, 0, 11, 11, 11, 11, 11, 11}, {0, 11}, 11.0f},
        MaskCase{"tritone", 65, {0, 0, 0, 0, 6, 6, 6, 6, 6, 6, 12, 12}, {0, 6}, 6.0f}));

struct QuantizeCase
{
    uint32_t mask;
    float semitones;
    int32_t expected;
};

class ScaleQuantizerNotes : public ::testing::TestWithParam<QuantizeCase>
{
};

TEST_P(ScaleQuantizerNotes, SnapsOffsetsOntoTheScaleInEveryOctave)
{
    const QuantizeCase c = GetParam();
    ScaleQuantizer quantizer;
    quantizer.SetScale(c.mask);
    EXPECT_EQ(quantizer.Quantize(c.semitones), c.expected) << "mask " << c.mask << " offset " << c.semitones;
    EXPECT_EQ(quantizer.QuantizeToFloat(c.semitones), static_cast<float>(c.expected));
}

// Expected values follow from truncating, splitting into octave and semitone 0 to 11, then using
// the snap table. With mask 145, -2.5 becomes -2 = -12 + 10, semitone 10 snaps to 12, and the
// result is 0; rounding down to -3 would land on semitone 9 and give -5.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ScaleQuantizerNotes,
    ::testing::Values(
        // Chromatic: the identity on whole semitones, truncation towards zero.
        QuantizeCase{4095, 0.0f, 0}, QuantizeCase{4095, 7.0f, 7}, QuantizeCase{4095, 7.9f, 7},
        QuantizeCase{4095, -1.0f, -1}, QuantizeCase{4095, -12.0f, -12}, QuantizeCase{4095, -13.0f, -13},
        QuantizeCase{4095, -0.5f, 0}, QuantizeCase{4095, 25.0f, 25},
        // Root only.
        QuantizeCase{1, 11.0f, 0}, QuantizeCase{1, 13.0f, 12}, QuantizeCase{1, -1.0f, -12},
        QuantizeCase{1, -12.0f, -12},
        // Major triad, upward and mirrored downward.
        QuantizeCase{145, 14.0f, 12}, QuantizeCase{145, -1.0f, 0}, QuantizeCase{145, 2.9f, 0},
        QuantizeCase{145, 6.0f, 7}, QuantizeCase{145, 11.0f, 12}, QuantizeCase{145, 23.0f, 24},
        QuantizeCase{145, 25.0f, 24}, QuantizeCase{145, -2.5f, 0}, QuantizeCase{145, -5.0f, -5},
        QuantizeCase{145, -6.0f, -5}, QuantizeCase{145, -8.0f, -8}, QuantizeCase{145, -13.0f, -12},
        QuantizeCase{145, -17.0f, -17}));

// Converting NaN or an out-of-range float to an integer is undefined in C++, so such offsets need
// defined results of their own. 1e30 and infinity must meet at the same limit, which has to lie
// above 2^23.
TEST(ScaleQuantizer, OffsetsBeyondAnyRangeStayDefined)
{
    ScaleQuantizer quantizer;
    quantizer.SetScale(145);
    EXPECT_EQ(quantizer.Quantize(std::numeric_limits<float>::quiet_NaN()), 0);
    const int32_t high = quantizer.Quantize(std::numeric_limits<float>::infinity());
    const int32_t low = quantizer.Quantize(-std::numeric_limits<float>::infinity());
    EXPECT_GT(high, 1 << 23);
    EXPECT_LT(low, -(1 << 23));
    EXPECT_EQ(quantizer.Quantize(1e30f), high);
}

// Without SetScale the record already behaves like mask 1: the root is its one note, so 5 snaps to
// 0.
TEST(ScaleQuantizer, ANewRecordSnapsEverythingToTheRoot)
{
    ScaleQuantizer quantizer;
    EXPECT_EQ(quantizer.mCount, 1u);
    EXPECT_EQ(quantizer.mNotes[0], 0u);
    EXPECT_EQ(quantizer.mNotes[1], ScaleQuantizer::kNotInScale);
    EXPECT_EQ(quantizer.Quantize(5.0f), 0);
}

} // namespace
} // namespace Velkaro::dsp
