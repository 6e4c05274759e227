#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "wrapperlib/src/contents/ContentValueReaders.h"

namespace
{

namespace ContentValues = Velkaro::WrapperLib::ContentValues;

// The contents file's numbers read as strtod reads them in the "C" locale:
// a value below the double range is zero, not infinite, and a second sign is
// no number.
TEST(ContentValueReaders, LeadingDoubleReadsAsTheCLibraryDoesInTheCLocale)
{
    struct Case
    {
        const char* text;
        double value;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"0.5x", 0.5, 3},         {"  +2", 2.0, 4}, {"abc", 0.0, 0}, {"", 0.0, 0},   {"1e-400", 0.0, 6},
        {"-1e400", -HUGE_VAL, 6}, {"--1", 0.0, 0},  {"+-1", 0.0, 0}, {"1e", 1.0, 1},
    };
    for (const Case& c : cases)
    {
        std::size_t consumed = 99;
        EXPECT_EQ(ContentValues::LeadingDouble(c.text, &consumed), c.value) << '"' << c.text << '"';
        EXPECT_EQ(consumed, c.consumed) << '"' << c.text << '"';
    }
}

} // namespace
