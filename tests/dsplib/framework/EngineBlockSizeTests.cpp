#include "dsplib/framework/EngineBlockSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velkaro::dsp
{
namespace
{

struct BlockCase
{
    float rate;
    uint32_t frames;
};

class EngineBlockSizeTest : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(EngineBlockSizeTest, GivesTheBlockTheProcessorReports)
{
    EXPECT_EQ(GetEngineBlockSize(GetParam().rate), GetParam().frames) << "rate " << GetParam().rate;
}

INSTANTIATE_TEST_SUITE_P(HostRates, EngineBlockSizeTest,
                         ::testing::Values(BlockCase{22050.0f, 24}, BlockCase{32000.0f, 32},
                                           BlockCase{44100.0f, 44}, BlockCase{48000.0f, 48},
                                           BlockCase{64000.0f, 64}, BlockCase{88200.0f, 88},
                                           BlockCase{96000.0f, 96}, BlockCase{176400.0f, 176},
                                           BlockCase{192000.0f, 192}, BlockCase{8000.0f, 8},
                                           BlockCase{11025.0f, 12}));

// 0, NaN, negative and too-high rates have no usable block: the default.
// Tiny rates stay at the 4-frame minimum. Around a rounding boundary the
// single-precision product decides: 6.5 quarter blocks lie between 26059
// and 26060 Hz.
INSTANTIATE_TEST_SUITE_P(EdgeRates, EngineBlockSizeTest,
                         ::testing::Values(BlockCase{0.0f, 44},
                                           BlockCase{std::numeric_limits<float>::quiet_NaN(), 44},
                                           BlockCase{-44100.0f, 44}, BlockCase{192001.0f, 44},
                                           BlockCase{200000.0f, 44},
                                           BlockCase{std::numeric_limits<float>::infinity(), 44},
                                           BlockCase{1000.0f, 4}, BlockCase{1.0f, 4}, BlockCase{1e-30f, 4},
                                           BlockCase{26059.0f, 24}, BlockCase{26060.0f, 28}));

TEST(EngineBlockSize, TwentyTwoKiloHertzIsAnExactHalfThatRoundsUp)
{
    // The reason the product must stay in single precision.
    EXPECT_EQ(22050.0f * 0.0002494331f, 5.5f);
    EXPECT_EQ(GetEngineBlockSize(22050.0f), 24u);
}

TEST(EngineBlockSize, IsAlwaysAMultipleOfFourAndNeverAboveTheMaximum)
{
    for (float rate = 1.0f; rate <= kMaxEngineSampleRate; rate += 97.0f)
    {
        const uint32_t frames = GetEngineBlockSize(rate);
        ASSERT_EQ(frames % 4, 0u) << rate;
        ASSERT_GE(frames, 4u) << rate;
        ASSERT_LE(frames, kMaxEngineBlockSize) << rate;
        // Independent reference: the same rounding done in double from the
        // single-precision product.
        const double product = static_cast<double>(rate * 0.0002494331f);
        const double rounded = std::floor(product + 0.5);
        ASSERT_EQ(frames, std::max(4u, 4u * static_cast<uint32_t>(rounded))) << rate;
    }
}

} // namespace
} // namespace Velkaro::dsp
