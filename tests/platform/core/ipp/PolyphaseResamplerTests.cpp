/*
 * Checks a polyphase resampler for whole-number factors against slow references that work at the
 * high rate. Going up, the reference stuffs zeros, convolves and scales; going down, it convolves
 * and drops samples. Streams are cut into blocks so that history must survive between calls, and
 * block lengths are counted in low-rate samples in both directions. Further tests cover in-place
 * use, the gain for a constant signal, resetting and unusable arguments.
 */
#include "platform/ipp/PolyphaseResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ipp/TestSignals.h"

using Velkaro::Platform::PolyphaseResampler;

namespace
{

using Direction = PolyphaseResampler::Direction;

// Upsampling reference: insert F - 1 zeros after each sample, convolve at the
// high rate, scale by F.
std::vector<double> ReferenceUp(const std::vector<float>& input, const std::vector<float>& taps,
                                unsigned factor)
{
    // With a factor of 2, the input a, b becomes a, 0, b, 0. Only one sample in F carries signal,
    // so the scaling further down makes up for the lost level.
    std::vector<float> stuffed(input.size() * factor, 0.0f);
    for (std::size_t i = 0; i < input.size(); ++i)
        stuffed[i * factor] = input[i];
    std::vector<double> output = IppTest::DirectConvolution(stuffed, taps);
    for (double& sample : output)
        sample *= factor;
    return output;
}

// Downsampling reference: convolve at the high rate, keep sample jF.
std::vector<double> ReferenceDown(const std::vector<float>& input, const std::vector<float>& taps,
                                  unsigned factor)
{
    const std::vector<double> filtered = IppTest::DirectConvolution(input, taps);
    // The input length is expected to be a multiple of the factor; the division would drop a
    // remainder. With a factor of 3, output 1 is filtered sample 3.
    std::vector<double> output(input.size() / factor);
    for (std::size_t j = 0; j < output.size(); ++j)
        output[j] = filtered[j * factor];
    return output;
}

struct PolyphaseResamplerResampleCase
{
    // The factor is the ratio of the high rate to the low rate, whichever direction is tested, and
    // taps are counted at the high rate.
    unsigned factor;
    std::size_t taps;
};

void PrintTo(const PolyphaseResamplerResampleCase& c, std::ostream* os)
{
    *os << "factor " << c.factor << ", " << c.taps << " taps";
}

std::string PolyphaseResamplerCaseName(const ::testing::TestParamInfo<PolyphaseResamplerResampleCase>& info)
{
    return "Factor" + std::to_string(info.param.factor) + "Taps" + std::to_string(info.param.taps);
}

class PolyphaseResamplerStreams : public ::testing::TestWithParam<PolyphaseResamplerResampleCase>
{
};

// The empty block checks that a call with no samples does not disturb the stream.
const std::vector<std::size_t> kLowRateBlocks = {1, 44, 300, 0, 7, 513};

TEST_P(PolyphaseResamplerStreams, UpsamplingMatchesZeroStuffingAndConvolutionAcrossBlocks)
{
    const PolyphaseResamplerResampleCase& c = GetParam();
    const std::vector<float> taps = IppTest::Noise(c.taps, 21u);
    const std::size_t lowCount = 1200;
    const std::vector<float> input = IppTest::Noise(lowCount, 22u);
    const std::vector<double> expected = ReferenceUp(input, taps, c.factor);

    PolyphaseResampler resampler(c.factor, Direction::Up, taps.data(), taps.size());
    std::vector<float> output(lowCount * c.factor, -99.0f);
    std::size_t position = 0;
    for (std::size_t block : IppTest::BlockSizes(lowCount, kLowRateBlocks))
    {
        // position counts low-rate samples, so the output, which is at the high rate, advances by
        // factor for each of them. In the downsampling test the same multiplication moves to the
        // input.
        resampler.Process(input.data() + position, output.data() + position * c.factor, block);
        position += block;
    }
    // The factor appears here because the output is scaled by it, and its rounding error with it.
    // Factor 4 with 207 taps allows about 2.3e-4.
    const double tolerance = 4e-6 * c.factor * std::sqrt(static_cast<double>(c.taps)) + 1e-6;
    for (std::size_t m = 0; m < output.size(); ++m)
        ASSERT_NEAR(output[m], expected[m], tolerance) << "output " << m;
}

TEST_P(PolyphaseResamplerStreams, DownsamplingKeepsTheFirstFilteredSampleOfEachGroupAcrossBlocks)
{
    const PolyphaseResamplerResampleCase& c = GetParam();
    const std::vector<float> taps = IppTest::Noise(c.taps, 23u);
    const std::size_t lowCount = 1200;
    const std::vector<float> input = IppTest::Noise(lowCount * c.factor, 24u);
    const std::vector<double> expected = ReferenceDown(input, taps, c.factor);

    PolyphaseResampler resampler(c.factor, Direction::Down, taps.data(), taps.size());
    std::vector<float> output(lowCount, -99.0f);
    std::size_t position = 0;
    for (std::size_t block : IppTest::BlockSizes(lowCount, kLowRateBlocks))
    {
        resampler.Process(input.data() + position * c.factor, output.data() + position, block);
        position += block;
    }
    // Downsampling applies no such gain, so the factor is left out of the tolerance.
    const double tolerance = 4e-6 * std::sqrt(static_cast<double>(c.taps)) + 1e-6;
    for (std::size_t j = 0; j < output.size(); ++j)
        ASSERT_NEAR(output[j], expected[j], tolerance) << "output " << j;
}

// Factor 1 reduces to an ordinary filter. A single tap at factor 2 leaves one phase without taps,
// and 10 taps at factor 3 do not divide evenly between the phases.
INSTANTIATE_TEST_SUITE_P(
    FactorsAndTapCounts, PolyphaseResamplerStreams,
    ::testing::Values(PolyphaseResamplerResampleCase{1, 9}, PolyphaseResamplerResampleCase{2, 1},
                      PolyphaseResamplerResampleCase{2, 95}, PolyphaseResamplerResampleCase{3, 10},
                      PolyphaseResamplerResampleCase{4, 207}, PolyphaseResamplerResampleCase{8, 391},
                      PolyphaseResamplerResampleCase{32, 1431}),
    PolyphaseResamplerCaseName);

TEST(PolyphaseResampler, DownsamplingInPlaceEqualsSeparateBuffers)
{
    constexpr unsigned factor = 4;
    const std::vector<float> taps = IppTest::Noise(207, 31u);
    const std::vector<float> input = IppTest::Noise(600 * factor, 32u);

    PolyphaseResampler separate(factor, Direction::Down, taps.data(), taps.size());
    std::vector<float> expected(600);
    separate.Process(input.data(), expected.data(), 600);

    PolyphaseResampler inPlace(factor, Direction::Down, taps.data(), taps.size());
    std::vector<float> data = input;
    inPlace.Process(data.data(), data.data(), 260);
    // The second block reads from 1040 (260 x 4) but writes from 260, so the results of both calls
    // lie side by side. Writing at a quarter of the reading pace never overtakes input that is
    // still needed in a later group.
    inPlace.Process(data.data() + 260 * factor, data.data() + 260, 340);
    // The comparison is exact, although one run used a single block and the other two.
    for (std::size_t j = 0; j < expected.size(); ++j)
        ASSERT_EQ(data[j], expected[j]) << "output " << j;
}

// Taps with unity gain at DC: a constant 1 comes out as 1 once the filter has
// filled, in both directions.
TEST(PolyphaseResampler, UnityDcTapsPassAConstantInBothDirections)
{
    for (unsigned factor : {2u, 3u, 8u})
    {
        SCOPED_TRACE(factor);
        // The count is odd for every factor, so one tap lies exactly at the centre; with factor 2
        // there are 49 taps and the centre is tap 24.
        const std::size_t tapCount = 24 * factor + 1;
        std::vector<float> taps(tapCount);
        double sum = 0.0;
        for (std::size_t k = 0; k < tapCount; ++k)
        {
            // Hann-windowed sinc with its cut-off at the low rate's Nyquist.
            const double x = (static_cast<double>(k) - (tapCount - 1) / 2.0) / factor;
            // At the centre the formula would be 0 / 0, so its limit of 1 is used.
            const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(k) / (tapCount - 1));
            taps[k] = static_cast<float>(sinc * window);
            sum += taps[k];
        }
        // Dividing by the sum makes the taps add up to 1, which is what gives a constant input
        // unity gain.
        for (float& tap : taps)
            tap = static_cast<float>(tap / sum);

        PolyphaseResampler up(factor, Direction::Up, taps.data(), taps.size());
        const std::vector<float> ones(200 * factor, 1.0f);
        std::vector<float> upOut(200 * factor);
        // Only the first 200 ones are read here; the downsampler below takes all 200 x factor of
        // them.
        up.Process(ones.data(), upOut.data(), 200);
        // Outputs before tapCount are skipped because the filter is still partly filled with
        // silence. The tolerance is wider than for downsampling: each upsampled output uses one
        // phase, and the phases need not sum to exactly 1 / factor each.
        for (std::size_t m = tapCount; m < upOut.size(); ++m)
            ASSERT_NEAR(upOut[m], 1.0f, 2e-3) << "up output " << m;

        PolyphaseResampler down(factor, Direction::Down, taps.data(), taps.size());
        std::vector<float> downOut(200);
        down.Process(ones.data(), downOut.data(), 200);
        // With factor 2 this starts at output 25, which is high-rate sample 50 and so has all 49
        // taps over ones.
        for (std::size_t j = tapCount / factor + 1; j < downOut.size(); ++j)
            ASSERT_NEAR(downOut[j], 1.0f, 1e-5) << "down output " << j;
    }
}

TEST(PolyphaseResampler, ResetClearsTheHistory)
{
    const std::vector<float> taps = IppTest::Noise(40, 41u);
    PolyphaseResampler resampler(2, Direction::Up, taps.data(), taps.size());
    const std::vector<float> noise = IppTest::Noise(50, 42u);
    std::vector<float> scratch(100);
    // The 50 inputs produce 100 outputs, enough to fill the history of 40 taps with noise before
    // the reset.
    resampler.Process(noise.data(), scratch.data(), 50);

    resampler.Reset();
    std::vector<float> impulse(30, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> response(60);
    resampler.Process(impulse.data(), response.data(), 30);
    // The impulse returns each tap times the factor of 2 for 40 outputs, then zeros up to output
    // 59.
    for (std::size_t m = 0; m < response.size(); ++m)
        ASSERT_NEAR(response[m], m < taps.size() ? 2.0f * taps[m] : 0.0f, 1e-6) << "output " << m;
}

TEST(PolyphaseResampler, RefusesFactorZeroAndIsSilentWithoutTaps)
{
    const float tap = 1.0f;
    // A factor of 0 is refused in the constructor, even with a valid tap.
    EXPECT_THROW(PolyphaseResampler(0, Direction::Up, &tap, 1), std::invalid_argument);

    PolyphaseResampler noTaps(4, Direction::Up, nullptr, 0);
    std::vector<float> in(10, 1.0f);
    std::vector<float> out(40, 1.0f);
    // Ten inputs at factor 4 must overwrite all 40 ones with zeros.
    noTaps.Process(in.data(), out.data(), 10);
    for (float sample : out)
        ASSERT_EQ(sample, 0.0f);
}

} // namespace
