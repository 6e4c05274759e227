/*
 * Compares the streaming FIR filter with a plain convolution computed in double precision over the
 * whole signal. The parameterised suite feeds one noise stream through the filter in blocks of
 * varying size, so history carried from call to call must join them without a seam. The remaining
 * tests cover in-place processing, resetting, filters without taps and moving a filter that is in
 * use. The direct and FFT methods are held to the same expected output.
 */
#include "platform/ipp/FirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/ipp/TestSignals.h"

using Velkaro::Platform::FirFilter;

namespace
{

using Method = FirFilter::Method;

// The switch has no default, and the final return serves only values outside the enumeration.
const char* MethodName(Method method)
{
    switch (method)
    {
    case Method::Automatic:
        return "Automatic";
    case Method::Direct:
        return "Direct";
    case Method::FftOverlapSave:
        return "FftOverlapSave";
    }
    return "?";
}

struct FirFilterFilterCase
{
    std::size_t taps;
    Method method;
    std::vector<std::size_t> blocks; // block sizes, repeated over the stream
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter in its output.
void PrintTo(const FirFilterFilterCase& c, std::ostream* os)
{
    *os << c.taps << " taps, " << MethodName(c.method) << ", " << c.blocks.size() << " block sizes";
}

// The name holds just letters, digits and underscores, as GoogleTest requires, and must differ for
// each case. The block sizes keep otherwise equal cases apart, as in "64TapsAutomaticBlocks_128".
std::string FirFilterCaseName(const ::testing::TestParamInfo<FirFilterFilterCase>& info)
{
    std::string name = std::to_string(info.param.taps) + "Taps" + MethodName(info.param.method) + "Blocks";
    for (std::size_t block : info.param.blocks)
        name += "_" + std::to_string(block);
    return name;
}

// Error allowed on one output of T noise taps in [-1, 1] over noise input:
// float rounding of a T-term sum (direct) or of a transform of about 2T.
double OutputTolerance(std::size_t taps)
{
    // For 64 taps this is 2e-6 x 8 x log2(256) + 1e-6, about 1.3e-4. The final term keeps a floor
    // under very short filters.
    return 2e-6 * std::sqrt(static_cast<double>(taps)) * std::log2(static_cast<double>(4 * taps)) + 1e-6;
}

class FirFilterStreams : public ::testing::TestWithParam<FirFilterFilterCase>
{
};

TEST_P(FirFilterStreams, MatchesDirectConvolutionAcrossBlockSplits)
{
    const FirFilterFilterCase& c = GetParam();
    const std::vector<float> taps = IppTest::Noise(c.taps, 7u);
    // The stream is more than three filter lengths long, so most outputs are computed with a full
    // delay line.
    const std::size_t total = 3 * c.taps + 2500;
    const std::vector<float> input = IppTest::Noise(total, 8u);
    const std::vector<double> expected = IppTest::DirectConvolution(input, taps);

    FirFilter filter(taps.data(), taps.size(), c.method);
    ASSERT_EQ(filter.GetTapCount(), c.taps);
    // The filler makes a sample that Process never wrote stand out in the comparison.
    std::vector<float> output(total, -99.0f);
    std::size_t position = 0;
    for (std::size_t block : IppTest::BlockSizes(total, c.blocks))
    {
        filter.Process(input.data() + position, output.data() + position, block);
        position += block;
    }
    const double tolerance = OutputTolerance(c.taps);
    for (std::size_t n = 0; n < total; ++n)
        ASSERT_NEAR(output[n], expected[n], tolerance) << "sample " << n;
}

// The list mixes single samples, an empty block that must leave the state alone, and blocks longer
// than most of the filters tested.
const std::vector<std::size_t> kOddBlocks = {1, 17, 128, 333, 0, 1000, 3, 4097};

INSTANTIATE_TEST_SUITE_P(TapCountsMethodsAndSplits, FirFilterStreams,
                         ::testing::Values(FirFilterFilterCase{1, Method::Automatic, kOddBlocks},
                                           FirFilterFilterCase{7, Method::Direct, kOddBlocks},
                                           FirFilterFilterCase{7, Method::FftOverlapSave, kOddBlocks},
                                           FirFilterFilterCase{64, Method::Automatic, {128}},
                                           FirFilterFilterCase{64, Method::FftOverlapSave, kOddBlocks},
                                           FirFilterFilterCase{513, Method::Direct, kOddBlocks},
                                           FirFilterFilterCase{513, Method::FftOverlapSave, kOddBlocks},
                                           FirFilterFilterCase{513, Method::Automatic, kOddBlocks},
                                           FirFilterFilterCase{2048, Method::Automatic, {44}},
                                           FirFilterFilterCase{2048, Method::FftOverlapSave, {5000}},
                                           FirFilterFilterCase{4096, Method::Automatic, {128, 8192}}),
                         FirFilterCaseName);

TEST(FirFilter, RunsInPlace)
{
    for (Method method : {Method::Direct, Method::FftOverlapSave})
    {
        SCOPED_TRACE(MethodName(method));
        const std::vector<float> taps = IppTest::Noise(300, 1u);
        std::vector<float> data = IppTest::Noise(2000, 2u);
        // The reference must be computed before filtering, because Process overwrites data.
        const std::vector<double> expected = IppTest::DirectConvolution(data, taps);
        FirFilter filter(taps.data(), taps.size(), method);
        filter.Process(data.data(), data.data(), 777);
        // The first call has already replaced the 777 input samples before this point. The filter
        // needs the last 299 of them here, so it has to keep its own copy of its history.
        filter.Process(data.data() + 777, data.data() + 777, data.size() - 777);
        for (std::size_t n = 0; n < data.size(); ++n)
            ASSERT_NEAR(data[n], expected[n], OutputTolerance(taps.size())) << "sample " << n;
    }
}

TEST(FirFilter, ResetRestartsFromSilence)
{
    for (Method method : {Method::Direct, Method::FftOverlapSave})
    {
        SCOPED_TRACE(MethodName(method));
        const std::vector<float> taps = IppTest::Noise(100, 4u);
        FirFilter filter(taps.data(), taps.size(), method);
        const std::vector<float> noise = IppTest::Noise(250, 5u);
        std::vector<float> scratch(noise.size());
        // 250 samples of noise more than fill the history of a 100-tap filter, so anything left
        // after Reset would show in the response below.
        filter.Process(noise.data(), scratch.data(), noise.size());

        filter.Reset();
        std::vector<float> impulse(150, 0.0f);
        impulse[0] = 1.0f;
        std::vector<float> response(impulse.size());
        filter.Process(impulse.data(), response.data(), impulse.size());
        // An impulse plays back the taps in order, followed by zeros for the last 50 samples.
        for (std::size_t n = 0; n < response.size(); ++n)
            ASSERT_NEAR(response[n], n < taps.size() ? taps[n] : 0.0f, 1e-5) << "sample " << n;
    }
}

TEST(FirFilter, WithoutTapsOutputsSilence)
{
    // Starting from ones shows that silence is really written, not that the buffer was left as it
    // was.
    std::vector<float> data(64, 1.0f);
    FirFilter empty;
    empty.Process(data.data(), data.data(), data.size());
    for (float sample : data)
        ASSERT_EQ(sample, 0.0f);

    std::vector<float> again(64, 1.0f);
    FirFilter noTaps(nullptr, 0);
    noTaps.Process(again.data(), again.data(), again.size());
    for (float sample : again)
        ASSERT_EQ(sample, 0.0f);
}

TEST(FirFilter, MovedFilterKeepsItsDelayLine)
{
    const std::vector<float> taps = {0.5f, 0.25f, 0.125f};
    FirFilter first(taps.data(), taps.size());
    const float one = 1.0f;
    float out = 0.0f;
    first.Process(&one, &out, 1);
    FirFilter second(std::move(first));
    const float zero = 0.0f;
    // The second output is the second tap times the earlier 1, which is 0.25. A moved filter that
    // lost its delay line would give 0.
    second.Process(&zero, &out, 1);
    EXPECT_FLOAT_EQ(out, 0.25f);
}

} // namespace
