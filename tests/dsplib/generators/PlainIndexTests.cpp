/*
 * Checks that PlainToIndex turns any float, including infinities and NaN, into an index from 0 to
 * last.
 */
#include "dsplib/generators/PlainIndex.h"

#include <gtest/gtest.h>

#include <limits>

namespace Velkaro::dsp
{
namespace
{

TEST(PlainIndexTest, TruncatesAndClampsEveryFloatIntoTheRange)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float plain;
        int32_t expected; // with last = 5
    };
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so these inputs
    // need handling before the cast.
    const Case cases[] = {
        {0.0f, 0},  {0.99f, 0},  {1.0f, 1},  {4.7f, 4},
        {5.0f, 5},  {5.5f, 5},   {1e10f, 5}, {kInf, 5},
        {-0.5f, 0}, {-1e10f, 0}, {-kInf, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainToIndex(c.plain, 5), c.expected) << c.plain;
}

} // namespace
} // namespace Velkaro::dsp
