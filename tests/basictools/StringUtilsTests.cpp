/*
 * Checks free text helpers that replace and join strings, format floats and name MIDI notes. Most
 * tests walk a table of inputs and expected results and print the failing input where it helps.
 * The cases share no state, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include <list>
#include <stdexcept>
#include <vector>

#include "basictools/StringUtils.h"

TEST(StringUtils, ReplaceAllResumesBehindTheInsertedText)
{
    struct Case
    {
        std::string text, from, to, expected;
        bool replaced;
    };
    // In the first row the match at index 2 becomes "/" and the search goes on at "./b", which no
    // longer starts with a slash, so the second "/./" survives.
    const Case cases[] = {
        {"/a/././b", "/./", "/", "/a/./b", true}, // a run loses only every second segment
        {"aaa", "aa", "b", "ba", true},           // overlapping occurrence is not replaced
        {"a", "a", "aa", "aa", true},             // inserted text is not scanned again
        {"abc", "x", "y", "abc", false},
        {"", "x", "y", "", false},
        {"xyx", "x", "", "y", true},
        {"abc", "", "y", "abc", false}, // an empty pattern replaces nothing
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected flag, so a call that leaves the flag unwritten
        // fails, also where nothing is replaced.
        bool replaced = !c.replaced;
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to, replaced), c.expected) << c.text << " " << c.from;
        EXPECT_EQ(replaced, c.replaced) << c.text << " " << c.from;
    }
}

TEST(StringUtils, JoinPutsTheSeparatorBetweenNeighboursOnly)
{
    struct Case
    {
        std::vector<std::string> items;
        std::string separator, expected;
    };
    // An empty item still counts as a neighbour, which is why "a", "" and "c" give two separators
    // in a row.
    const Case cases[] = {
        {{}, "\n", ""},
        {{"a"}, "\n", "a"},
        {{"a", "b", "c"}, "\n", "a\nb\nc"},
        {{"a", "", "c"}, ", ", "a, , c"},
        {{"a", "b"}, "", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stlutils::join(c.separator, c.items.begin(), c.items.end()), c.expected);

    // List iterators cannot be subtracted or ordered with <, so join must also work without random
    // access.
    const std::list<std::string> list = {"x", "y"};
    EXPECT_EQ(stlutils::join("-", list.begin(), list.end()), "x-y");
}

TEST(StringUtils, JoinRefusesAReversedRange)
{
    const std::vector<std::string> items = {"a", "b"};
    try
    {
        // Stepping forward from end would never meet begin, so the range has to be refused before
        // any item is read.
        stlutils::join(",", items.end(), items.begin());
        FAIL() << "no exception";
    }
    catch (const std::invalid_argument& error)
    {
        EXPECT_STREQ(error.what(), "stlutils::join : end must be reachable from begin");
    }
}

TEST(StringUtils, FloatToStringRoundsHalfAwayAndChoosesDecimals)
{
    struct Case
    {
        float value;
        int decimals;
        std::string expected;
    };
    // 0.125 and 2.5 are exact in binary and so are real ties. With -1 decimals the number's size
    // decides: 1.234 keeps two, 12.34 one and 123.4 none, while 0.001234 gets three and 0.0001
    // falls back to "0.00".
    const Case cases[] = {
        {1.2345f, 2, "1.23"},     {0.125f, 2, "0.13"}, // exact half: away from zero, not to even
        {-0.125f, 2, "-0.13"},    {2.5f, 0, "3"},        {-0.001f, 2, "0.00"}, // rounds to zero: no "-0.00"
        {123.4f, -1, "123"},      {100.0f, -1, "100"},   {12.34f, -1, "12.3"},   {1.234f, -1, "1.23"},
        {0.001234f, -1, "0.001"}, {0.0001f, -1, "0.00"}, {-12.34f, -1, "-12.3"}, {0.0f, 3, "0.000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FloatToString(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
        // The overload with swapped arguments must agree. The argument types alone pick between
        // the two, so an int passed as the value would change the meaning.
        EXPECT_EQ(FloatToString(c.decimals, c.value), c.expected) << c.value << " " << c.decimals;
    }
}

TEST(StringUtils, NoteNamesCoverMidiRange)
{
    struct Case
    {
        int note;
        std::string expected;
    };
    // The octave is note / 12 - 2 and the pitch class is note % 12: 69 gives 5 - 2 = 3 and
    // remainder 9, hence "A3". Numbers outside 0..127 give an empty name.
    const Case cases[] = {{0, "C-2"}, {13, "C#-1"}, {23, "B-1"}, {24, "C0"}, {59, "B2"}, {60, "C3"},
                          {69, "A3"}, {70, "A#3"},  {127, "G8"}, {128, ""},  {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(GetNoteName(c.note), c.expected) << c.note;
    EXPECT_EQ(NoteNames()[61], "C#3");
}
