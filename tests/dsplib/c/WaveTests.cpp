/*
 * Compares the wave table makers with closed formulas, where o is the lowest value and the swing
 * is 2a, and checks that a table record holds just what the matching maker gives. Plain tables
 * belong to the caller and go back through std::free, while records have their own free function.
 */
#include "dsplib/c/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

// Takes over the table: copies it into a vector and frees it. The count must be the one the table
// was made with, and not negative.
std::vector<float> Take(float* table, int count)
{
    std::vector<float> values(table, table + count);
    std::free(table);
    return values;
}

} // namespace

TEST(DspWave, SineStartsAtItsMinimumAndPeaksHalfWay)
{
    struct Case
    {
        int count;
        float o, a;
    };
    const Case cases[] = {{64, 0.0f, 1.0f}, {44100, -1.0f, 2.0f}, {1000, 0.5f, 0.25f}};
    for (const auto& c : cases)
    {
        const auto t = Take(dsp_wave_makeSine(c.count, c.o, c.a), c.count);
        EXPECT_NEAR(t[0], c.o, 1e-6f);
        // All the counts are even, so count / 2 falls exactly on the peak. With o = -1 and a = 2
        // it is 3.
        EXPECT_NEAR(t[c.count / 2], c.o + 2 * c.a, 1e-5f);
        double sum = 0.0;
        for (int i = 0; i < c.count; ++i)
        {
            const double reference = (c.o + c.a) - c.a * std::cos(2.0 * std::numbers::pi * i / c.count);
            // The tolerance grows with the size of the values: 4e-5 for o = -1, a = 2.
            ASSERT_NEAR(t[i], reference, 1e-5 * (1 + std::abs(c.o) + c.a)) << c.count << " " << i;
            sum += t[i];
        }
        EXPECT_NEAR(sum / c.count, c.o + c.a, 1e-5); // a whole cycle averages to the midpoint
        for (int i = 1; i < c.count / 2; ++i)
            EXPECT_NEAR(t[i], t[c.count - i], 1e-5f) << "symmetric around the peak, " << i;
    }
}

TEST(DspWave, SquareSplitsAtTheIntegerHalf)
{
    struct Case
    {
        int count;
        int low;
    };
    // The low part has count / 2 samples, rounded down, and the rest sit at o + 2a = 2.5. Five
    // samples split 2 and 3; a single one is high.
    const Case cases[] = {{5, 2}, {1, 0}, {2, 1}, {8, 4}};
    for (const auto& c : cases)
    {
        const auto t = Take(dsp_wave_makeSquare(c.count, -0.5f, 1.5f), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_FLOAT_EQ(t[i], i < c.low ? -0.5f : 2.5f) << "count " << c.count << " sample " << i;
    }
}

TEST(DspWave, SawsRiseFromAndFallToTheOffset)
{
    const auto saw = Take(dsp_wave_makeSaw(4, -1.0f, 1.0f), 4);
    const auto reverse = Take(dsp_wave_makeReverseSaw(4, -1.0f, 1.0f), 4);
    // Each step is 2a / count = 0.5. The rising saw stops one step short of its top, 1, and the
    // falling one starts there and stops one step above the offset.
    const float expectedSaw[] = {-1, -0.5f, 0, 0.5f};
    const float expectedReverse[] = {1, 0.5f, 0, -0.5f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(saw[i], expectedSaw[i]) << i;
        EXPECT_FLOAT_EQ(reverse[i], expectedReverse[i]) << i;
    }
}

TEST(DspWave, TableRecordPicksTheMakerByType)
{
    const int count = 16;
    struct Case
    {
        int type;
        float* (*maker)(int, float, float);
    };
    // Types 9 and -1 have no maker of their own and fall back to the sine.
    const Case cases[] = {{0, dsp_wave_makeSine},       {1, dsp_wave_makeSquare}, {2, dsp_wave_makeSaw},
                          {3, dsp_wave_makeReverseSaw}, {9, dsp_wave_makeSine},   {-1, dsp_wave_makeSine}};
    for (const auto& c : cases)
    {
        dsp_wavetable* record = dsp_wavetable_make(count, c.type, 0.25f, 0.5f);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->reserved, 0u);
        const auto expected = Take(c.maker(count, 0.25f, 0.5f), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(record->table[i], expected[i]) << "type " << c.type << " sample " << i;
        dsp_wavetable_free(record);
    }
    // Pins the record's size, so a change to its fields that alters the layout's size is noticed.
    EXPECT_EQ(sizeof(dsp_wavetable), 16u);
}

TEST(DspWave, NonPositiveCountsGiveAnEmptyTable)
{
    for (int count : {0, -1, -100000})
    {
        float* table = dsp_wave_makeSaw(count, 0.0f, 1.0f);
        EXPECT_NE(table, nullptr) << count;
        // Freed directly, because Take would build a vector from a range of negative length.
        std::free(table);
        dsp_wavetable* record = dsp_wavetable_make(count, 0, 0.0f, 1.0f);
        ASSERT_NE(record, nullptr) << count;
        dsp_wavetable_free(record);
    }
}
