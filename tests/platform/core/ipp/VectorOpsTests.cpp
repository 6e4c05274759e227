/*
 * Checks the float array routines against plain loops and double-precision sums. The zero, fill,
 * copy and scale routines run over a table of offsets and counts inside guard-filled buffers, so a
 * wrong value and a write outside the run both show. The dot product, complex accumulate and
 * sliding products have a scalar twin; both versions get the same input and are compared with a
 * reference worked out in the test. Copies and single multiplies must be bit-equal, while sums get
 * a tolerance because the order of additions may differ.
 */
#include "platform/ipp/VectorOps.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "platform/core/ipp/TestSignals.h"
#include "platform/ipp/AlignedMemory.h"

namespace Platform = Velkaro::Platform;

namespace
{

// Noise lies in [-1, 1) and the scale factors are at most 3 in size, so no routine tested with
// guards produces this value by accident. It is exact in float, so EXPECT_EQ works on it.
constexpr float kGuard = -1234.5f;

// Runs at every start offset against a 64-byte boundary and counts that are
// not multiples of the SIMD width, with guard floats on both sides.
struct Window
{
    std::size_t offset;
    std::size_t count;
};

// {0, 0} asks for an empty run, after which the whole buffer must still be guards. The run that
// reaches furthest, {2, 101}, ends before float 103 of the 136 in a GuardedBuffer(128), so at
// least 33 guards follow.
const Window kWindows[] = {{0, 0}, {1, 1}, {3, 3},  {0, 4},  {1, 7},
                           {2, 8}, {3, 9}, {0, 31}, {1, 64}, {2, 101}};

struct GuardedBuffer
{
    // The 8 extra floats leave room for an offset and guards even when a run fills size floats.
    // The parameter hides the member of the same name, so memory, which is initialised first,
    // reads the argument and not the unset member.
    explicit GuardedBuffer(std::size_t size) : memory(Platform::MakeAlignedFloats(size + 8)), size(size)
    {
        for (std::size_t i = 0; i < size + 8; ++i)
            memory[i] = kGuard;
    }
    float* At(std::size_t offset) { return memory.get() + offset; }
    Platform::AlignedFloatPtr memory;
    std::size_t size;
};

void ExpectGuardsAround(GuardedBuffer& buffer, const Window& w)
{
    for (std::size_t i = 0; i < w.offset; ++i)
        EXPECT_EQ(buffer.memory[i], kGuard) << "before the run at " << i;
    for (std::size_t i = w.offset + w.count; i < buffer.size + 8; ++i)
        EXPECT_EQ(buffer.memory[i], kGuard) << "after the run at " << i;
}

TEST(VectorOps, ZeroFillCopyAndScaleTouchExactlyTheirRun)
{
    for (const Window& w : kWindows)
    {
        SCOPED_TRACE(testing::Message() << "offset " << w.offset << " count " << w.count);
        const std::vector<float> source = IppTest::Noise(w.count + 4, 9u);

        GuardedBuffer zeroed(128);
        Platform::ZeroFloats(zeroed.At(w.offset), w.count);
        for (std::size_t i = 0; i < w.count; ++i)
            EXPECT_EQ(zeroed.At(w.offset)[i], 0.0f);
        ExpectGuardsAround(zeroed, w);

        GuardedBuffer filled(128);
        Platform::FillFloats(0.75f, filled.At(w.offset), w.count);
        for (std::size_t i = 0; i < w.count; ++i)
            EXPECT_EQ(filled.At(w.offset)[i], 0.75f);
        ExpectGuardsAround(filled, w);

        GuardedBuffer copied(128);
        Platform::CopyFloats(source.data() + 1, copied.At(w.offset), w.count);
        for (std::size_t i = 0; i < w.count; ++i)
            EXPECT_EQ(copied.At(w.offset)[i], source[i + 1]);
        ExpectGuardsAround(copied, w);

        GuardedBuffer scaled(128);
        Platform::ScaleFloats(source.data() + 1, -0.5f, scaled.At(w.offset), w.count);
        // A single multiply rounds the same way in scalar and SIMD code, so bit equality is a fair
        // demand.
        for (std::size_t i = 0; i < w.count; ++i)
            EXPECT_EQ(scaled.At(w.offset)[i], source[i + 1] * -0.5f);
        ExpectGuardsAround(scaled, w);

        GuardedBuffer scaledInPlace(128);
        Platform::CopyFloats(source.data(), scaledInPlace.At(w.offset), w.count);
        // Source and destination are the very same run, so a value must be loaded before it is
        // stored over.
        Platform::ScaleFloats(scaledInPlace.At(w.offset), 3.0f, scaledInPlace.At(w.offset), w.count);
        for (std::size_t i = 0; i < w.count; ++i)
            EXPECT_EQ(scaledInPlace.At(w.offset)[i], source[i] * 3.0f);
        ExpectGuardsAround(scaledInPlace, w);
    }
}

TEST(VectorOps, MoveHandlesOverlapInBothDirections)
{
    struct Case
    {
        std::size_t from;
        std::size_t to;
        std::size_t count;
    };
    const Case cases[] = {{0, 1, 20}, {1, 0, 20}, {3, 10, 33}, {10, 3, 33}, {5, 5, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " x" << c.count);
        std::vector<float> data(64);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<float>(i);
        std::vector<float> expected = data;
        // The run is copied out first, so building the expected data cannot itself suffer from the
        // overlap. For {0, 1, 20} a plain ascending copy would spread data[0] over floats 1 to 20;
        // for {1, 0, 20} a descending copy would do similar damage. Comparing the whole vector
        // also catches stray writes.
        const std::vector<float> run(data.begin() + c.from, data.begin() + c.from + c.count);
        std::copy(run.begin(), run.end(), expected.begin() + c.to);

        Platform::MoveFloats(data.data() + c.from, data.data() + c.to, c.count);
        EXPECT_EQ(data, expected);
    }
}

TEST(VectorOps, DotProductSimdMatchesScalarTwinAndDoubleReference)
{
    const std::vector<float> a = IppTest::Noise(200, 12u);
    const std::vector<float> b = IppTest::Noise(200, 13u);
    for (std::size_t offset = 0; offset < 4; ++offset)
    {
        // The counts sit around multiples of 4, 8 and 16, where a vector loop hands over to its
        // remainder, and 0 must give a sum of 0. b starts at float 3 while a moves from 0 to 3, so
        // their relative alignment varies. The highest float read is 192 of 200.
        for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 63u, 127u, 190u})
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << count);
            double reference = 0.0;
            for (std::size_t i = 0; i < count; ++i)
                reference += static_cast<double>(a[offset + i]) * b[i + 3];
            const float simd = Platform::DotProduct(a.data() + offset, b.data() + 3, count);
            const float scalar = Platform::DotProductScalar(a.data() + offset, b.data() + 3, count);
            EXPECT_NEAR(simd, reference, 1e-5);
            EXPECT_NEAR(scalar, reference, 1e-5);
            EXPECT_NEAR(simd, scalar, 2e-5);
        }
    }
}

TEST(VectorOps, ComplexMultiplyAccumulateSimdMatchesScalarTwinAndComplexReference)
{
    const std::vector<float> a = IppTest::Noise(140, 14u);
    const std::vector<float> b = IppTest::Noise(140, 15u);
    const std::vector<float> start = IppTest::Noise(140, 16u);
    for (std::size_t offset : {0u, 1u, 3u})
    {
        // Values are interleaved real, imaginary, so a count covers twice as many floats: offset 3
        // with 64 values uses floats 3 to 130 of 140. An odd offset puts the real parts on odd
        // floats.
        for (std::size_t complexCount : {0u, 1u, 2u, 3u, 5u, 8u, 33u, 64u})
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " complex values " << complexCount);
            std::vector<float> simd = start;
            std::vector<float> scalar = start;
            Platform::ComplexMultiplyAccumulate(a.data() + offset, b.data(), simd.data() + offset,
                                                complexCount);
            Platform::ComplexMultiplyAccumulateScalar(a.data() + offset, b.data(), scalar.data() + offset,
                                                      complexCount);
            for (std::size_t k = 0; k < complexCount; ++k)
            {
                const std::complex<double> x(a[offset + 2 * k], a[offset + 2 * k + 1]);
                const std::complex<double> y(b[2 * k], b[2 * k + 1]);
                const std::complex<double> expected =
                    std::complex<double>(start[offset + 2 * k], start[offset + 2 * k + 1]) + x * y;
                EXPECT_NEAR(simd[offset + 2 * k], expected.real(), 1e-6) << "re " << k;
                EXPECT_NEAR(simd[offset + 2 * k + 1], expected.imag(), 1e-6) << "im " << k;
                EXPECT_NEAR(scalar[offset + 2 * k], expected.real(), 1e-6) << "re " << k;
                EXPECT_NEAR(scalar[offset + 2 * k + 1], expected.imag(), 1e-6) << "im " << k;
            }
            // Nothing beyond the run is touched.
            for (std::size_t i = 0; i < start.size(); ++i)
            {
                if (i < offset || i >= offset + 2 * complexCount)
                {
                    ASSERT_EQ(simd[i], start[i]) << "float " << i;
                }
            }
        }
    }
}

TEST(VectorOps, ComplexMultiplyAccumulateIntoOneOfItsOperands)
{
    const std::vector<float> a = IppTest::Noise(18, 17u);
    const std::vector<float> b = IppTest::Noise(18, 18u);
    std::vector<float> acc = a;
    // acc is the first operand and the accumulator at once, so the result is x + x * y. Both parts
    // of x go into both parts of the product; storing the new real part before computing the
    // imaginary one would spoil it.
    Platform::ComplexMultiplyAccumulate(acc.data(), b.data(), acc.data(), 9);
    for (std::size_t k = 0; k < 9; ++k)
    {
        const std::complex<double> x(a[2 * k], a[2 * k + 1]);
        const std::complex<double> expected = x + x * std::complex<double>(b[2 * k], b[2 * k + 1]);
        EXPECT_NEAR(acc[2 * k], expected.real(), 1e-6);
        EXPECT_NEAR(acc[2 * k + 1], expected.imag(), 1e-6);
    }
}

} // namespace

namespace
{

TEST(VectorOps, SlidingDotProductsSimdMatchesScalarTwinAndDoubleReference)
{
    const std::vector<float> taps = IppTest::Noise(70, 19u);
    const std::vector<float> line = IppTest::Noise(200, 20u);
    struct Case
    {
        std::size_t tapCount;
        std::size_t outputCount;
        std::size_t lineOffset; // misaligns the line
    };
    // A case reads tapCount + outputCount - 1 floats after its offset; {64, 101, 2} reaches float
    // 165 of 200. {9, 0, 0} asks for no output, so the guard at index 0 must survive.
    const Case cases[] = {{1, 1, 0},   {3, 5, 1},    {4, 4, 2},  {5, 9, 3}, {8, 13, 0},
                          {31, 64, 1}, {64, 101, 2}, {70, 7, 3}, {9, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.tapCount << " taps, " << c.outputCount << " outputs, offset " << c.lineOffset);
        std::vector<float> simd(c.outputCount + 1, kGuard);
        std::vector<float> scalar(c.outputCount + 1, kGuard);
        const float* x = line.data() + c.lineOffset;
        Platform::SlidingDotProducts(taps.data(), c.tapCount, x, simd.data(), c.outputCount);
        Platform::SlidingDotProductsScalar(taps.data(), c.tapCount, x, scalar.data(), c.outputCount);
        for (std::size_t i = 0; i < c.outputCount; ++i)
        {
            double reference = 0.0;
            // The taps are not reversed: tap k meets x[i + k]. In {3, 5, 1}, output 4 is taps[0] *
            // line[5] + taps[1] * line[6] + taps[2] * line[7].
            for (std::size_t k = 0; k < c.tapCount; ++k)
                reference += static_cast<double>(taps[k]) * x[i + k];
            EXPECT_NEAR(simd[i], reference, 1e-5) << "output " << i;
            EXPECT_NEAR(scalar[i], reference, 1e-5) << "output " << i;
        }
        EXPECT_EQ(simd[c.outputCount], kGuard);
    }
}

} // namespace
