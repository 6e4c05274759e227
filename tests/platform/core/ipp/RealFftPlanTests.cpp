// ctest-labels: tsan
#include "platform/ipp/RealFftPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/ipp/TestSignals.h"
#include "platform/ipp/AlignedMemory.h"

using Velkaro::Platform::MakeAlignedFloats;
using Velkaro::Platform::RealFftPlan;

namespace
{

// Bins checked against the direct DFT: all of them for small sizes, an even
// spread (with DC and Nyquist) for the large ones, keeping the O(L) per bin
// reference affordable.
std::vector<std::size_t> BinsToCheck(std::size_t length)
{
    std::vector<std::size_t> bins;
    const std::size_t half = length / 2;
    // Above 1024 the step is half / 64, so length 4096 checks bins 0, 32, ..., 2048: 65 bins
    // instead of 2049. At such lengths the step is at least 8, so the loop cannot stall on a zero
    // step.
    const std::size_t step = length <= 1024 ? 1 : half / 64;
    for (std::size_t k = 0; k <= half; k += step)
        bins.push_back(k);
    if (bins.back() != half)
        bins.push_back(half);
    // Bin 1 and the bin just below Nyquist are added by hand because a coarse step skips them. For
    // small sizes they repeat bins already listed, which merely costs time. A length below 2 would
    // make half - 1 wrap around.
    bins.push_back(1);
    bins.push_back(half - 1);
    return bins;
}

// Absolute error allowed on a spectrum value of a noise frame in [-1, 1]:
// float FFT rounding grows about with sqrt(L) * log2(L).
double SpectrumTolerance(std::size_t length)
{
    // At length 1024 this is 4e-7 * 32 * 10 + 1e-6, about 1.3e-4. The constant term keeps a floor
    // under the bound for tiny lengths, where the product shrinks to about 6e-7.
    return 4e-7 * std::sqrt(static_cast<double>(length)) * std::log2(static_cast<double>(length)) + 1e-6;
}

class RealFftPlanSizes : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(RealFftPlanSizes, ForwardMatchesDirectDftInCcsLayout)
{
    const std::size_t length = GetParam();
    const std::vector<float> input = IppTest::Noise(length, 17u + static_cast<unsigned>(length));
    RealFftPlan plan(length);
    // A spectrum is length / 2 + 1 bins of two floats, hence length + 2. This is an ASSERT because
    // the spectrum buffer below is sized on that count, and a larger one would let Forward write
    // past it.
    ASSERT_EQ(plan.GetSpectrumFloatCount(), length + 2);

    auto in = MakeAlignedFloats(length);
    auto spectrum = MakeAlignedFloats(length + 2);
    std::copy(input.begin(), input.end(), in.get());
    plan.Forward(in.get(), spectrum.get());

    const double tolerance = SpectrumTolerance(length);
    for (std::size_t k : BinsToCheck(length))
    {
        // Sums input[n] * e^(-2 pi i k n / L) without scaling, so Forward must be unscaled too and
        // use the negative exponent.
        double re = 0.0;
        double im = 0.0;
        for (std::size_t n = 0; n < length; ++n)
        {
            // Reduce k * n modulo L first so the angle stays exact in double.
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>((k * n) % length) / static_cast<double>(length);
            re += input[n] * std::cos(angle);
            im += input[n] * std::sin(angle);
        }
        EXPECT_NEAR(spectrum[2 * k], re, tolerance) << "real part of bin " << k;
        EXPECT_NEAR(spectrum[2 * k + 1], im, tolerance) << "imaginary part of bin " << k;
    }
    // DC and Nyquist are real: their imaginary slots hold exact zeros.
    EXPECT_EQ(spectrum[1], 0.0f);
    EXPECT_EQ(spectrum[length + 1], 0.0f);
}

// A round trip must come back at the original level, so the factor L that an unscaled pair would
// leave has to be divided out inside the plan. Both pairs of calls share one plan, so the in-place
// transforms must not leave state behind that spoils the later ones.
TEST_P(RealFftPlanSizes, ForwardThenInverseReturnsTheInput)
{
    const std::size_t length = GetParam();
    const std::vector<float> input = IppTest::Noise(length, 3u);
    RealFftPlan plan(length);

    auto data = MakeAlignedFloats(length + 2);
    std::copy(input.begin(), input.end(), data.get());
    plan.ForwardInPlace(data.get());
    plan.InverseInPlace(data.get());
    for (std::size_t n = 0; n < length; ++n)
        ASSERT_NEAR(data[n], input[n], 2e-6 * std::log2(static_cast<double>(length))) << "sample " << n;

    auto spectrum = MakeAlignedFloats(length + 2);
    auto output = MakeAlignedFloats(length);
    plan.Forward(input.data(), spectrum.get());
    plan.Inverse(spectrum.get(), output.get());
    for (std::size_t n = 0; n < length; ++n)
        ASSERT_NEAR(output[n], input[n], 2e-6 * std::log2(static_cast<double>(length))) << "sample " << n;
}

TEST_P(RealFftPlanSizes, InPlaceAndOutOfPlaceFormsAgreeAndOutOfPlaceKeepsItsSource)
{
    const std::size_t length = GetParam();
    const std::vector<float> input = IppTest::Noise(length, 5u);
    RealFftPlan plan(length);

    auto source = MakeAlignedFloats(length);
    std::copy(input.begin(), input.end(), source.get());
    auto outOfPlace = MakeAlignedFloats(length + 2);
    plan.Forward(source.get(), outOfPlace.get());
    for (std::size_t n = 0; n < length; ++n)
        ASSERT_EQ(source[n], input[n]) << "forward changed its input at " << n;

    auto inPlace = MakeAlignedFloats(length + 2);
    std::copy(input.begin(), input.end(), inPlace.get());
    plan.ForwardInPlace(inPlace.get());
    const double tolerance = SpectrumTolerance(length);
    // The two forms may round differently, so they are compared with a tolerance; bit equality is
    // demanded here just for buffers that must stay unchanged.
    for (std::size_t i = 0; i < length + 2; ++i)
        ASSERT_NEAR(inPlace[i], outOfPlace[i], tolerance) << "spectrum float " << i;

    // The complex-to-real transform underneath destroys its input; the
    // out-of-place inverse must not pass that on to the caller's spectrum.
    const std::vector<float> spectrumBefore(outOfPlace.get(), outOfPlace.get() + length + 2);
    auto output = MakeAlignedFloats(length);
    plan.Inverse(outOfPlace.get(), output.get());
    for (std::size_t i = 0; i < length + 2; ++i)
        ASSERT_EQ(outOfPlace[i], spectrumBefore[i]) << "inverse changed its spectrum at " << i;

    // Each inverse starts from the spectrum of its own forward form, so this compares two complete
    // round trips.
    plan.InverseInPlace(inPlace.get());
    for (std::size_t n = 0; n < length; ++n)
        ASSERT_NEAR(inPlace[n], output[n], 1e-6) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, RealFftPlanSizes,
                         ::testing::Values(std::size_t(2), std::size_t(16), std::size_t(64), std::size_t(256),
                                           std::size_t(1024), std::size_t(4096), std::size_t(16384)));

struct ToneCase
{
    const char* name;
    std::size_t length;
    std::size_t bin;
    bool sine; // cosine otherwise
    std::size_t expectedFloat;
    float expectedValue; // all other floats are 0
};

TEST(RealFftPlan, PureTonesLandInTheirCcsSlots)
{
    // A cosine at an inner bin splits L between bin k and its mirror, leaving L/2 in float 2k: 16
    // in float 6 for L = 32, k = 3. A sine leaves -L/2 in float 2k + 1: -32 in float 11 for L =
    // 64, k = 5. DC and Nyquist have no mirror, so they keep the full L.
    const ToneCase cases[] = {
        {"constant 1 is L at DC", 32, 0, false, 0, 32.0f},
        {"cosine at bin 3 is L/2 in its real slot", 32, 3, false, 6, 16.0f},
        {"sine at bin 5 is -L/2 in its imaginary slot", 64, 5, true, 11, -32.0f},
        {"alternating signs are L at Nyquist", 16, 8, false, 16, 16.0f},
    };
    for (const ToneCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RealFftPlan plan(c.length);
        auto data = MakeAlignedFloats(c.length + 2);
        for (std::size_t n = 0; n < c.length; ++n)
        {
            const double angle =
                2.0 * std::numbers::pi * static_cast<double>(c.bin * n) / static_cast<double>(c.length);
            data[n] = static_cast<float>(c.sine ? std::sin(angle) : std::cos(angle));
        }
        plan.ForwardInPlace(data.get());
        for (std::size_t i = 0; i < c.length + 2; ++i)
            EXPECT_NEAR(data[i], i == c.expectedFloat ? c.expectedValue : 0.0f, 1e-4) << "float " << i;
    }
}

TEST(RealFftPlan, BuffersOfAnyAlignmentGiveTheSameResults)
{
    constexpr std::size_t length = 512;
    const std::vector<float> input = IppTest::Noise(length, 11u);
    RealFftPlan plan(length);

    auto alignedIn = MakeAlignedFloats(length);
    auto alignedSpectrum = MakeAlignedFloats(length + 2);
    std::copy(input.begin(), input.end(), alignedIn.get());
    plan.Forward(alignedIn.get(), alignedSpectrum.get());

    // One float past a 64-byte boundary: misaligned for every SIMD width.
    auto storage = MakeAlignedFloats(4 * (length + 4));
    // The four areas of 516 floats start at floats 1, 517, 1033 and 1549. 516 is a multiple of 4,
    // so the extra 1 keeps all of them off a four-float boundary. A spectrum needs 514 floats, so
    // neighbours do not overlap.
    float* in = storage.get() + 1;
    float* spectrum = storage.get() + (length + 4) + 1;
    float* inPlace = storage.get() + 2 * (length + 4) + 1;
    float* output = storage.get() + 3 * (length + 4) + 1;
    std::copy(input.begin(), input.end(), in);
    std::copy(input.begin(), input.end(), inPlace);

    plan.Forward(in, spectrum);
    plan.ForwardInPlace(inPlace);
    for (std::size_t i = 0; i < length + 2; ++i)
    {
        // Alignment must not change a single bit of the out-of-place result, while the in-place
        // one is held to the rounding tolerance.
        ASSERT_EQ(spectrum[i], alignedSpectrum[i]) << "float " << i;
        ASSERT_NEAR(inPlace[i], alignedSpectrum[i], SpectrumTolerance(length)) << "float " << i;
    }

    plan.Inverse(spectrum, output);
    plan.InverseInPlace(inPlace);
    for (std::size_t n = 0; n < length; ++n)
    {
        ASSERT_NEAR(output[n], input[n], 2e-5) << "sample " << n;
        ASSERT_NEAR(inPlace[n], input[n], 2e-5) << "sample " << n;
    }
}

TEST(RealFftPlan, RefusesLengthsThatAreNotPowersOfTwo)
{
    // 1 is refused although it is 2^0, so 2 is the smallest working length in these tests. A
    // length of 0 does not throw; it gives the empty plan tested below.
    for (std::size_t length :
         {std::size_t(1), std::size_t(3), std::size_t(12), std::size_t(1000), std::size_t(4097)})
        EXPECT_THROW(RealFftPlan{length}, std::invalid_argument) << "length " << length;
}

TEST(RealFftPlan, EmptyPlanDoesNothing)
{
    RealFftPlan plan(0);
    EXPECT_TRUE(plan.IsEmpty());
    float data[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    plan.ForwardInPlace(data);
    plan.InverseInPlace(data);
    EXPECT_EQ(data[0], 1.0f);
    EXPECT_EQ(data[3], 4.0f);
}

TEST(RealFftPlan, MovedPlanKeepsWorkingAndLeavesTheSourceEmpty)
{
    RealFftPlan first(64);
    RealFftPlan second(std::move(first));
    EXPECT_TRUE(first.IsEmpty());
    ASSERT_EQ(second.GetLength(), 64u);

    // third already holds a plan of length 8, which the move assignment has to replace. 64 ones
    // then give 64 at DC; a leftover length-8 plan would give 8.
    RealFftPlan third(8);
    third = std::move(second);
    ASSERT_EQ(third.GetLength(), 64u);
    auto data = MakeAlignedFloats(66);
    for (std::size_t n = 0; n < 64; ++n)
        data[n] = 1.0f;
    third.ForwardInPlace(data.get());
    EXPECT_NEAR(data[0], 64.0f, 1e-4);
}

// Plans are made and dropped on loader and GUI threads at once; FFTW's
// planner is not thread safe on its own.
TEST(RealFftPlan, PlansMadeOnSeveralThreadsAtOnceAllWork)
{
    constexpr int kThreads = 6;
    // One counter per thread, sized before the threads start, so the vector never reallocates and
    // no two threads write the same element. The main thread reads them after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &failures]
            {
                for (int round = 0; round < 20; ++round)
                {
                    // Lengths run from 16 to 1024, shifted by the thread number so that no two
                    // threads use the same size in the same round: in round 0, thread 0 takes 16
                    // and thread 5 takes 512.
                    const std::size_t length = std::size_t(16) << ((t + round) % 7);
                    RealFftPlan plan(length);
                    auto data = MakeAlignedFloats(length + 2);
                    // Nothing else is written, so the comparison below relies on MakeAlignedFloats
                    // handing out zeroed floats.
                    data[1] = 1.0f; // a unit impulse at n = 1
                    plan.ForwardInPlace(data.get());
                    plan.InverseInPlace(data.get());
                    for (std::size_t n = 0; n < length; ++n)
                        if (std::fabs(data[n] - (n == 1 ? 1.0f : 0.0f)) > 1e-5f)
                            ++failures[t];
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
