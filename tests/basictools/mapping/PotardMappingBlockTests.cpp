#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Velkaro::MappingTools
{
namespace
{

struct BlockCase
{
    const char* mName;
    uint32_t mType;
    float mP;
    float mQ;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.mName;
}

const BlockCase kBlockCases[] = {
    {"Identity", 0, 1.0f, 0.5f},
    {"Linear", 1, 1.0f, 0.5f},
    {"Polynomial", 2, 5.0f, 0.5f},
    {"PolynomialRoot", 2, 0.3f, 0.5f},
    {"InvPolynomial", 3, 2.5f, 0.5f},
    {"Exponential", 4, 6.76f, 0.5f},
    {"ExponentialFalling", 4, -3.0f, 0.5f},
    {"BipolarExp", 5, -3.125f, 0.5f},
    {"BipolarPolynomial", 6, 2.5f, 0.5f},
    {"BipolarVariableCenter", 7, 3.0f, 0.3f},
    {"BipolarVariableCenterSmallExponent", 7, 0.000183f, 0.3f},
    {"FixedExponential", 8, 0.0f, 0.0f},
    {"EnveloppeTime", 9, 1.0f, 0.5f},
    {"MixerTime", 10, 1.0f, 0.5f},
    {"VuMeter", 11, 1.0f, 0.5f},
    {"Harmonic", 12, 8.0f, 0.5f},
    {"Reverse", 13, 1.0f, 0.5f},
    {"PiecewiseLinear", 14, 0.3f, 0.5f},
    {"Inverse", 15, 20.0f, 20000.0f},
    {"SemiToneToFreq", 16, 27.5f, 89.0f},
    // Curves small enough for e^(a x) - 1 to cancel in single precision.
    {"ExponentialTiny", 4, 1.2e-7f, 0.5f},
    {"ExponentialSmall", 4, -1e-5f, 0.5f},
    {"ExponentialGentle", 4, 0.3f, 0.5f},
    {"ExponentialLinearLimit", 4, 1e-30f, 0.5f},
    {"BipolarExpTiny", 5, 2e-6f, 0.5f},
    {"BipolarExpGentle", 5, -0.4f, 0.5f},
    // Exponents beyond the range of the four-wide approximations.
    {"ExponentialSteep", 4, 85.0f, 0.5f},
    {"BipolarExpSteep", 5, 85.0f, 0.5f},
    {"SemiToneToFreqWide", 16, 0.001f, 1501.0f},
};

// Knob positions over 0..1 with the ends, the centre, a few values outside the
// knob and a NaN mixed in, so that every branch of a curve shows up in a block.
std::vector<float> KnobValues(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // A denormal position once went through the four-wide logarithm as the
    // smallest normal float.
    const float specials[] = {0.0f,     1.0f,
                              0.5f,     0.75f,
                              0.3f,     -0.25f,
                              1.25f,    std::numeric_limits<float>::quiet_NaN(),
                              2.2e-41f, std::numeric_limits<float>::min()};
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = (i % 5 == 2) ? specials[(i / 5) % std::size(specials)] : unit(random);
    return values;
}

bool SameResult(float expected, float actual)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual);
    if (expected == actual)
        return true; // also for the infinities of knob positions outside 0..1
    // The block forms use four-wide exp/log approximations: a few ulps.
    return std::fabs(expected - actual) <= 1e-6f + 1e-5f * std::fabs(expected);
}

// Maps a block that starts `offset` floats into an aligned buffer, so that
// offsets 1 to 3 give blocks that are not on a 16-byte boundary, and checks
// every value against Map and the guard values around the block untouched.
void ExpectBlockEqualsMap(const IPotardMapping& curve, std::size_t count, std::size_t offset,
                          const std::string& what)
{
    const std::vector<float> input = KnobValues(count, static_cast<unsigned>(count * 7 + offset));
    constexpr float kGuard = 12345.0f;
    alignas(16) static float buffer[2048 + 8];
    ASSERT_LE(count + offset + 1, std::size(buffer));
    for (float& v : buffer)
        v = kGuard;
    std::copy(input.begin(), input.end(), buffer + offset);

    curve.MapBlock(buffer + offset, static_cast<uint32_t>(count));

    for (std::size_t i = 0; i < count; ++i)
    {
        const float expected = curve.Map(input[i]);
        EXPECT_TRUE(SameResult(expected, buffer[offset + i]))
            << what << " count " << count << " offset " << offset << " index " << i << ": input " << input[i]
            << " Map " << expected << " MapBlock " << buffer[offset + i];
    }
    for (std::size_t i = 0; i < offset; ++i)
        EXPECT_EQ(kGuard, buffer[i]) << what << " wrote before the block";
    EXPECT_EQ(kGuard, buffer[offset + count]) << what << " wrote after the block";
}

const std::size_t kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 31, 64, 1023, 1024};

class PotardMappingBlock : public testing::TestWithParam<BlockCase>
{
};

TEST_P(PotardMappingBlock, MapsEveryValueLikeMapForAnyCountAndAlignment)
{
    const BlockCase& c = GetParam();
    const IPotardMapping& curve = *PotardMappingCache::GetInstance().GetMapping(c.mType, c.mP, c.mQ);
    for (std::size_t count : kCounts)
        for (std::size_t offset = 0; offset < 4; ++offset)
            ExpectBlockEqualsMap(curve, count, offset, c.mName);
}

INSTANTIATE_TEST_SUITE_P(EveryType, PotardMappingBlock, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& info)
                         { return std::string(info.param.mName); });

TEST(PotardMappingBlockTable, MapsEveryValueLikeMapForAnyCountAndAlignment)
{
    const TablePotardMapping table(
        {0.0f, 0.003f, 0.006f, 0.009f, 0.012f, 0.017f, 0.025f, 0.04f, 0.067f, 0.12f, 1.0f});
    for (std::size_t count : kCounts)
        for (std::size_t offset = 0; offset < 4; ++offset)
            ExpectBlockEqualsMap(table, count, offset, "table");
}

// The base form, for curves that bring no block form of their own.
class SquareCurve final : public IPotardMapping
{
public:
    float Map(float x) const noexcept override { return x * x; }
    float Unmap(float y) const noexcept override { return std::sqrt(y); }
};

TEST(PotardMappingBlockBase, MapsEveryValueOfAnyCount)
{
    const SquareCurve curve;
    for (std::size_t count : kCounts)
        ExpectBlockEqualsMap(curve, count, 1, "base form");
}

} // namespace
} // namespace Velkaro::MappingTools
