/*
 * Feeds generated tones through SampleRateConverter and checks the length, pitch and level of what
 * comes out, along with its handling of opening, resetting, factor limits and odd counts. Sine
 * makes the input, ConvertAll streams it through Process in chunks, and MeasureFrequency and
 * MeasurePeak reduce the result to numbers. Tests that convert a signal call Open first, then
 * SetFactor, then Process.
 */
#include "dsplib/effects/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

std::vector<float> Sine(double frequency, double rate, double amplitude, size_t count)
{
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return samples;
}

// Converts a whole signal the way the loaders do: chunks of input until it is
// used up, then the last-block flag until nothing more comes out.
std::vector<float> ConvertAll(SampleRateConverter& converter, const std::vector<float>& input, size_t chunk)
{
    std::vector<float> output;
    std::vector<float> scratch(4096);
    size_t position = 0;
    // The bound keeps a converter that never reports its end from hanging the test run.
    for (int guard = 0; guard < 100000; ++guard)
    {
        const auto count = static_cast<int32_t>(std::min(chunk, input.size() - position));
        // Stays true on the passes after the input is used up, when count is 0, so the remaining
        // output can still be collected. With 4410 samples in chunks of 512, each fully used,
        // eight calls take 4096 and the ninth passes 314 with the flag set.
        const bool last = position + static_cast<size_t>(count) >= input.size();
        int32_t used = 0;
        int32_t produced = 0;
        EXPECT_TRUE(converter.Process(input.data() + position, count, scratch.data(),
                                      static_cast<int32_t>(scratch.size()), last, used, produced));
        // Process may take fewer samples than offered; advancing by used presents the rest again
        // on the next pass.
        position += static_cast<size_t>(used);
        output.insert(output.end(), scratch.begin(), scratch.begin() + produced);
        // Zero output alone doesn't mean the end, since a filter may still be filling; it counts
        // only once the last input has been taken.
        if (last && used == count && produced == 0)
            break;
    }
    return output;
}

// Frequency from the positive-going zero crossings, each located by linear
// interpolation between the two samples around it.
double MeasureFrequency(const std::vector<float>& signal, size_t begin, size_t end, double rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // Values -0.25 and 0.75 give i - 1 + 0.25. The divisor can't be zero, because the
            // earlier sample is below zero and the later one is not.
            const double at = (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    // N crossings enclose N - 1 periods: 301 of them spanning 14400 samples at 48000 Hz give 300 *
    // 48000 / 14400 = 1000 Hz.
    return (crossings - 1) * rate / (last - first);
}

// Derives the peak from the mean square, which for a sine is half the squared amplitude. This
// holds only for a sine over many periods, and end must be greater than begin.
double MeasurePeak(const std::vector<float>& signal, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double>(signal[i]) * signal[i];
    return std::sqrt(2.0 * sum / static_cast<double>(end - begin));
}

struct RatePair
{
    double from;
    double to;
    double frequency;
};

class SampleRateConverterSine : public ::testing::TestWithParam<RatePair>
{
};

TEST_P(SampleRateConverterSine, KeepsFrequencyLevelAndDuration)
{
    const RatePair c = GetParam();
    constexpr double kAmplitude = 0.5;
    const size_t inputCount = static_cast<size_t>(c.from / 2); // half a second
    SampleRateConverter converter;
    ASSERT_TRUE(converter.Open(SampleRateConverter::kHighQuality));
    converter.SetFactor(static_cast<float>(c.to / c.from));
    const std::vector<float> output =
        ConvertAll(converter, Sine(c.frequency, c.from, kAmplitude, inputCount), 1000);

    const double expectedCount = inputCount * c.to / c.from;
    EXPECT_NEAR(static_cast<double>(output.size()), expectedCount, 0.01 * expectedCount + 64.0);
    // Stops here on a near-empty output, which could leave the window below without samples and
    // make MeasurePeak divide by zero.
    ASSERT_GT(output.size(), static_cast<size_t>(expectedCount * 0.9));

    // Away from both ends, where the filter's run-in and run-out sit.
    const size_t begin = output.size() / 5;
    const size_t end = output.size() * 4 / 5;
    EXPECT_NEAR(MeasureFrequency(output, begin, end, c.to), c.frequency, c.frequency * 1e-4);
    EXPECT_NEAR(MeasurePeak(output, begin, end), kAmplitude, kAmplitude * 0.01);
    for (const float sample : output)
        ASSERT_TRUE(std::isfinite(sample));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SampleRateConverterSine,
    ::testing::Values(RatePair{44100.0, 48000.0, 1000.0}, RatePair{48000.0, 44100.0, 1000.0},
                      RatePair{27778.0, 48000.0, 440.0}, RatePair{96000.0, 44100.0, 3000.0},
                      RatePair{44100.0, 192000.0, 5000.0}, RatePair{192000.0, 44100.0, 200.0}));

TEST(SampleRateConverter, RefusesToProcessWithoutAnOpenStream)
{
    SampleRateConverter converter;
    std::vector<float> input(64, 0.25f);
    std::vector<float> output(64, -1.0f);
    // Starting from 7 proves that a refused call still writes both counts.
    int32_t used = 7;
    int32_t produced = 7;
    EXPECT_FALSE(converter.Process(input.data(), 64, output.data(), 64, false, used, produced));
    EXPECT_EQ(used, 0);
    EXPECT_EQ(produced, 0);
    EXPECT_EQ(output[0], -1.0f);

    ASSERT_TRUE(converter.Open(0));
    converter.Close();
    EXPECT_FALSE(converter.IsOpen());
    EXPECT_FALSE(converter.Process(input.data(), 64, output.data(), 64, false, used, produced));
}

TEST(SampleRateConverter, FactorIsClampedToItsRangeAndNaNIsIgnored)
{
    struct Case
    {
        float factor;
        double expected;
    };
    SampleRateConverter converter;
    ASSERT_TRUE(converter.Open(SampleRateConverter::kHighQuality));
    EXPECT_EQ(converter.GetFactor(), 1.0);
    // The cases share one converter and their order matters: NaN expects 256 because the infinity
    // case before it left that factor in place. The expected values are powers of two, exact in
    // floating point, so EXPECT_EQ can compare them.
    for (const Case c : {Case{2.0f, 2.0}, Case{0.0f, 1.0 / 256.0}, Case{-5.0f, 1.0 / 256.0},
                         Case{1000.0f, 256.0}, Case{std::numeric_limits<float>::infinity(), 256.0},
                         Case{std::numeric_limits<float>::quiet_NaN(), 256.0}, Case{0.5f, 0.5}})
    {
        converter.SetFactor(c.factor);
        EXPECT_EQ(converter.GetFactor(), c.expected) << "factor " << c.factor;
    }
}

// Only quality 1 selects the high-quality filter: every other value gives
// the low-quality one, sample for sample.
TEST(SampleRateConverter, OnlyQualityOneIsTheHighQualityFilter)
{
    const std::vector<float> tone = Sine(5000.0, 44100.0, 0.5, 4410);
    const auto convert = [&](int32_t quality)
    {
        SampleRateConverter converter;
        EXPECT_TRUE(converter.Open(quality));
        converter.SetFactor(48000.0f / 44100.0f);
        return ConvertAll(converter, tone, 512);
    };
    const std::vector<float> low = convert(0);
    const std::vector<float> high = convert(SampleRateConverter::kHighQuality);
    EXPECT_NE(low, high);
    for (const int32_t quality : {2, -1, 7})
        EXPECT_EQ(convert(quality), low) << "quality " << quality;
}

TEST(SampleRateConverter, ResetForgetsTheStreamHistory)
{
    const std::vector<float> tone = Sine(1000.0, 44100.0, 0.5, 4410);
    const std::vector<float> probe = Sine(300.0, 44100.0, 0.25, 4410);

    SampleRateConverter fresh;
    ASSERT_TRUE(fresh.Open(SampleRateConverter::kHighQuality));
    fresh.SetFactor(48000.0f / 44100.0f);
    const std::vector<float> expected = ConvertAll(fresh, probe, 512);

    SampleRateConverter reused;
    ASSERT_TRUE(reused.Open(SampleRateConverter::kHighQuality));
    reused.SetFactor(48000.0f / 44100.0f);
    // The output is dropped; this run only fills the converter with another tone and takes it past
    // the last-block flag, so Reset must make a finished stream usable again.
    ConvertAll(reused, tone, 512);
    ASSERT_TRUE(reused.Reset());
    EXPECT_TRUE(reused.IsFirstCall());
    // The factor survives Reset, so it is not set again before the second run.
    EXPECT_FLOAT_EQ(static_cast<float>(reused.GetFactor()), 48000.0f / 44100.0f);
    const std::vector<float> again = ConvertAll(reused, probe, 512);

    ASSERT_EQ(again.size(), expected.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i], expected[i]) << "sample " << i;
}

TEST(SampleRateConverter, EmptyAndNegativeCountsProduceNothing)
{
    SampleRateConverter converter;
    ASSERT_TRUE(converter.Open(SampleRateConverter::kHighQuality));
    std::vector<float> output(16, -1.0f);
    int32_t used = 5;
    int32_t produced = 5;
    EXPECT_TRUE(converter.Process(nullptr, 0, output.data(), 16, false, used, produced));
    EXPECT_EQ(used, 0);
    EXPECT_EQ(produced, 0);
    // Negative counts must be treated as zero and not as a failure, hence the expected true
    // result.
    EXPECT_TRUE(converter.Process(output.data(), -3, output.data(), -3, false, used, produced));
    EXPECT_EQ(used, 0);
    EXPECT_EQ(produced, 0);
}

} // namespace
} // namespace Velkaro::dsp
