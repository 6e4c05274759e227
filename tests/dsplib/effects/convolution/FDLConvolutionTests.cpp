// ctest-labels: tsan
#include "dsplib/effects/convolution/FDLConvolution.h"

#include "ConvolutionReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace convolutiontest;

// Feeds whole partitions and places every output block at its output time:
// the result must be the direct convolution with impulse samples
// [offset, offset + P N), shifted by offset.
struct FdlCase
{
    uint64_t partitionSize;
    uint64_t partitionCount;
    uint64_t offset;
    std::size_t impulseLength; // shorter than offset + P N leaves trailing partitions zero
};

void PrintTo(const FdlCase& c, std::ostream* os)
{
    *os << "N" << c.partitionSize << "_P" << c.partitionCount << "_offset" << c.offset << "_length"
        << c.impulseLength;
}

class FDLConvolutionMatchesDirect : public ::testing::TestWithParam<FdlCase>
{
};

// Feeds twelve whole partitions to a convolver set up for c with impulse h
// and checks every output block's time and contents.
void ExpectMatchesDirect(FDLConvolution& fdl, const FdlCase& c, const std::vector<float>& h)
{
    const std::size_t blocks = 12;
    const std::vector<float> x = NoiseSignal(blocks * c.partitionSize, 0.5f, 3);
    const std::size_t total = blocks * c.partitionSize + c.offset;
    std::vector<float> y(total, 0.0f);
    std::vector<float> block(c.partitionSize);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        fdl.Process(c.partitionSize, x.data() + b * c.partitionSize);
        const int64_t time = fdl.GetOutputTime();
        ASSERT_EQ(time, static_cast<int64_t>(b * c.partitionSize + c.offset));
        ASSERT_TRUE(fdl.ReadOutput(block.data(), c.partitionSize));
        for (std::size_t j = 0; j < c.partitionSize; ++j)
            y[static_cast<std::size_t>(time) + j] = block[j];
    }

    // Reference: the impulse's part that this run covers.
    std::vector<float> part(c.offset + c.partitionCount * c.partitionSize, 0.0f);
    for (std::size_t i = c.offset; i < part.size() && i < h.size(); ++i)
        part[i] = h[i];
    const std::vector<double> expected = DirectConvolution(x, part, total);
    EXPECT_LT(MaxError(y, expected, c.offset), 1e-4 * Peak(expected) + 1e-6);
}

TEST_P(FDLConvolutionMatchesDirect, PlacesEachBlockAtItsOutputTime)
{
    const FdlCase c = GetParam();
    const std::vector<float> h = DecayingImpulse(c.impulseLength, 7);
    FDLConvolution fdl;
    fdl.Init(h.size(), h.data(), c.partitionSize, c.partitionCount, c.offset);
    ExpectMatchesDirect(fdl, c, h);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FDLConvolutionMatchesDirect,
                         ::testing::Values(FdlCase{16, 1, 0, 16}, FdlCase{16, 4, 0, 64},
                                           FdlCase{32, 3, 64, 200}, FdlCase{64, 5, 128, 300},
                                           FdlCase{128, 2, 1024, 1500}, FdlCase{8, 6, 4, 30}));

// A used convolver set up again, with the same buffer sizes or new ones,
// holds only the new impulse and none of the input it saw before.
TEST(FDLConvolution, InitAgainOnAUsedObjectConvolvesWithTheNewImpulseOnly)
{
    const FdlCase first{16, 4, 32, 100};
    const FdlCase again[] = {
        {16, 4, 32, 100}, // every buffer keeps its size
        {16, 2, 0, 40},   // fewer partitions
        {32, 6, 8, 300},  // longer partitions, more of them
        {8, 3, 64, 60},   // shorter partitions, impulse ends inside the run
    };
    for (const FdlCase& c : again)
    {
        SCOPED_TRACE(::testing::PrintToString(c));
        const std::vector<float> old = DecayingImpulse(first.impulseLength, 21);
        FDLConvolution fdl;
        fdl.Init(old.size(), old.data(), first.partitionSize, first.partitionCount, first.offset);
        const std::vector<float> loud = NoiseSignal(5 * first.partitionSize, 1.0f, 17);
        for (int b = 0; b < 5; ++b)
            fdl.Process(first.partitionSize, loud.data() + b * first.partitionSize);

        const std::vector<float> h = DecayingImpulse(c.impulseLength, 9);
        fdl.Init(h.size(), h.data(), c.partitionSize, c.partitionCount, c.offset);
        EXPECT_EQ(fdl.GetPartitionCount(), c.partitionCount);
        EXPECT_EQ(fdl.GetConsumed(), 0u);
        ExpectMatchesDirect(fdl, c, h);
    }
}

TEST(FDLConvolution, UnitSampleAtOffsetDelaysTheInputByOffset)
{
    constexpr uint64_t kN = 32;
    constexpr uint64_t kOffset = 96;
    std::vector<float> h(kOffset + kN, 0.0f);
    h[kOffset] = 1.0f;
    FDLConvolution fdl;
    fdl.Init(h.size(), h.data(), kN, 1, kOffset);
    const std::vector<float> x = NoiseSignal(kN, 1.0f, 11);
    fdl.Process(kN, x.data());
    EXPECT_EQ(fdl.GetOutputTime(), static_cast<int64_t>(kOffset));
    std::vector<float> out(kN);
    ASSERT_TRUE(fdl.ReadOutput(out.data(), kN));
    for (uint64_t j = 0; j < kN; ++j)
        EXPECT_NEAR(out[j], x[j], 1e-5f) << j;
}

TEST(FDLConvolution, ResetForgetsTheInputHistoryButKeepsTheImpulse)
{
    constexpr uint64_t kN = 16;
    const std::vector<float> h = DecayingImpulse(3 * kN, 5);
    FDLConvolution fdl;
    fdl.Init(h.size(), h.data(), kN, 3, 0);
    const std::vector<float> x = NoiseSignal(4 * kN, 1.0f, 13);
    for (int b = 0; b < 4; ++b)
        fdl.Process(kN, x.data() + b * kN);
    fdl.Reset();

    // The first block after the reset meets the first partition only.
    fdl.Process(kN, x.data());
    EXPECT_EQ(fdl.GetOutputTime(), 0);
    std::vector<float> out(kN);
    ASSERT_TRUE(fdl.ReadOutput(out.data(), kN));
    const std::vector<float> first(x.begin(), x.begin() + kN);
    const std::vector<double> expected = DirectConvolution(first, h, kN);
    EXPECT_LT(MaxError(out, expected), 1e-5);
}

// Input fed in pieces that straddle the block boundaries: the samples past
// a completed block start the next one, so the output is the same as with
// whole partitions.
TEST(FDLConvolution, PiecesThatStraddleBlocksConvolveLikeWholePartitions)
{
    constexpr uint64_t kN = 8;
    const FdlCase c{kN, 3, 0, 3 * kN};
    const std::vector<float> h = DecayingImpulse(c.impulseLength, 19);
    for (const uint64_t piece : {uint64_t{3}, uint64_t{5}, uint64_t{7}})
    {
        SCOPED_TRACE(piece);
        FDLConvolution fdl;
        fdl.Init(h.size(), h.data(), c.partitionSize, c.partitionCount, c.offset);
        const std::size_t total = 10 * kN;
        const std::vector<float> x = NoiseSignal(total, 0.5f, 23);
        std::vector<float> y(total, 0.0f);
        std::size_t produced = 0;
        for (std::size_t fed = 0; fed < total; fed += piece)
        {
            const uint64_t count = std::min<uint64_t>(piece, total - fed);
            fdl.Process(count, x.data() + fed);
            if (fdl.GetAvailableOutput() != kN)
                continue;
            ASSERT_EQ(fdl.GetOutputTime(), static_cast<int64_t>(produced));
            ASSERT_TRUE(fdl.ReadOutput(y.data() + produced, kN));
            produced += kN;
        }
        EXPECT_EQ(produced, total);
        EXPECT_EQ(fdl.GetConsumed(), total);
        const std::vector<double> expected = DirectConvolution(x, h, total);
        EXPECT_LT(MaxError(y, expected), 1e-4 * Peak(expected) + 1e-6);
    }
}

TEST(FDLConvolution, IgnoresOversizedInputAndShortReads)
{
    constexpr uint64_t kN = 8;
    const std::vector<float> h(kN, 0.5f);
    FDLConvolution fdl;
    fdl.Init(h.size(), h.data(), kN, 1, 0);
    const std::vector<float> x(2 * kN, 1.0f);
    for (const uint64_t count : {kN + 1, 2 * kN})
    {
        fdl.Process(count, x.data());
        EXPECT_EQ(fdl.GetConsumed(), 0u) << count;
    }
    std::vector<float> out(kN);
    EXPECT_FALSE(fdl.ReadOutput(out.data(), 1)); // no block completed yet
    fdl.Process(kN, x.data());
    EXPECT_TRUE(fdl.ReadOutput(out.data(), kN - 1));
    EXPECT_EQ(fdl.GetOutputTime(), static_cast<int64_t>(kN - 1)); // a read moves the output on
    EXPECT_FALSE(fdl.ReadOutput(out.data(), 2));
    EXPECT_EQ(fdl.GetOutputTime(), static_cast<int64_t>(kN - 1));
    EXPECT_EQ(fdl.GetAvailableOutput(), 1u);
}

} // namespace
} // namespace Velkaro::dsp
