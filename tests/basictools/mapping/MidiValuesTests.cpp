/*
 * Checks stateless conversions between MIDI numbers, normalized floats, note names and hexadecimal
 * text. Tables pin the rounding and what happens outside the normal range, and a loop proves that
 * each 7-bit value survives the trip to float and back.
 */
#include "basictools/math/mapping/MidiValues.h"

#include <gtest/gtest.h>

namespace Velkaro
{
namespace
{

TEST(MidiValueMapping, NamesNotesWithPitchClassAndOctave)
{
    const struct
    {
        int mNote;
        const char* mName;
    } cases[] = {
        {0, "C-2"}, {1, "C#-2"}, {11, "B-2"}, {12, "C-1"}, {24, "C0"}, {59, "B2"},
        {60, "C3"}, {61, "C#3"}, {69, "A3"},  {127, "G8"}, {128, ""},  {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mName, GetMidiNoteName(c.mNote)) << c.mNote;
}

TEST(MidiValueMapping, ConvertsBetweenMidiAndNormalizedValues)
{
    EXPECT_EQ(0.0f, MidiValueToNormalized(0));
    EXPECT_EQ(0.007874016f, MidiValueToNormalized(1));
    // The top value need only come within 1e-6 of 1, so code should not test for exactly 1.
    EXPECT_NEAR(1.0f, MidiValueToNormalized(127), 1e-6f);

    // The input is scaled by 127 and by 16383, then rounded. A caller that may pass values outside
    // 0..1 must clamp them itself.
    const struct
    {
        float mX;
        int mSeven;
        int mFourteen;
    } cases[] = {
        {0.0f, 0, 0},        {1.0f, 127, 16383}, {0.5f, 64, 8192}, // 63.5 and 8191.5 round away from zero
        {0.25f, 32, 4096},                                         // 31.75, 4095.75
        {2.0f, 254, 32766},                                        // not clamped
        {1.5f, 191, 24575},  // 190.5 and 24574.5: away from zero, not to the even neighbour
        {-0.5f, 192, 57344}, // -63.5 rounds to -64, -8191.5 to -8192: their low 8 and 16 bits
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.mSeven, NormalizedToMidiValue(c.mX)) << c.mX;
        EXPECT_EQ(c.mFourteen, NormalizedToMidi14BitValue(c.mX)) << c.mX;
    }
    // The float error is far below half a step, so rounding restores the integer, even if 127 maps
    // to just under 1.
    for (int v = 0; v <= 127; ++v)
        EXPECT_EQ(v, NormalizedToMidiValue(MidiValueToNormalized(v)));
}

TEST(MidiValueMapping, WritesUpperCaseHexadecimal)
{
    EXPECT_EQ("0", IntToHexText(0));
    EXPECT_EQ("FF", IntToHexText(255));
    EXPECT_EQ("1A2B", IntToHexText(0x1A2B));
    // Negative numbers are written as their 32-bit pattern, without a minus sign.
    EXPECT_EQ("FFFFFFFF", IntToHexText(-1));
}

} // namespace
} // namespace Velkaro
