/*
 * Runs the float loops of the audio code, with SSE2 versions chosen when the compiler targets it
 * and plain loops otherwise. The vector functions share one shape: an index advances in whole
 * registers, then a scalar loop or the scalar twin finishes from where that index stopped. Without
 * SSE2 the index stays at 0, so the same tail code does the whole run. The sliding products fall
 * back on the single dot product for their last outputs, and the functions keep no state between
 * calls.
 */
#include "platform/ipp/VectorOps.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Velkaro::Platform
{

// Zero, fill, copy and move go through the C library: its versions are already
// vectorised and aligned-tail aware, a hand-written loop does not beat them.
void ZeroFloats(float* destination, std::size_t count) noexcept
{
    // The C library wants valid pointers even for a size of 0, so the test is what lets an empty
    // run come with a null pointer.
    if (count > 0)
        std::memset(destination, 0, count * sizeof(float));
}

void FillFloats(float value, float* destination, std::size_t count) noexcept
{
    std::fill(destination, destination + count, value);
}

void CopyFloats(const float* source, float* destination, std::size_t count) noexcept
{
    if (count > 0)
        std::memcpy(destination, source, count * sizeof(float));
}

void MoveFloats(const float* source, float* destination, std::size_t count) noexcept
{
    if (count > 0)
        std::memmove(destination, source, count * sizeof(float));
}

void ScaleFloats(const float* source, float factor, float* destination, std::size_t count) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 f = _mm_set1_ps(factor);
    // Written as i + 4 <= count because count - 4 would wrap around for short unsigned counts. A
    // count of 10 takes two passes here and leaves elements 8 and 9 to the loop below.
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(destination + i, _mm_mul_ps(_mm_loadu_ps(source + i), f));
#endif
    for (; i < count; ++i)
        destination[i] = source[i] * factor;
}

float DotProductScalar(const float* a, const float* b, std::size_t count) noexcept
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

float DotProduct(const float* a, const float* b, std::size_t count) noexcept
{
#if defined(__SSE2__)
    // Two independent accumulators hide the add latency; the loads are
    // unaligned because filter history windows slide one sample at a time.
    __m128 sum0 = _mm_setzero_ps();
    __m128 sum1 = _mm_setzero_ps();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        sum0 = _mm_add_ps(sum0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        sum1 = _mm_add_ps(sum1, _mm_mul_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
    }
    // At most seven elements remain here, so one further step of four is enough: 15 elements go as
    // 8, then 4, then 3 in the scalar loop.
    if (i + 4 <= count)
    {
        sum0 = _mm_add_ps(sum0, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        i += 4;
    }
    sum0 = _mm_add_ps(sum0, sum1);
    // Horizontal sum of the four lanes.
    __m128 shuffled = _mm_shuffle_ps(sum0, sum0, _MM_SHUFFLE(2, 3, 0, 1));
    // With lanes [s0 s1 s2 s3] the shuffle gives [s1 s0 s3 s2], so this sum holds s0+s1 in the low
    // pair and s2+s3 in the high pair. The next two steps bring the high pair down and add it into
    // lane 0.
    sum0 = _mm_add_ps(sum0, shuffled);
    shuffled = _mm_movehl_ps(shuffled, sum0);
    sum0 = _mm_add_ss(sum0, shuffled);
    float sum = _mm_cvtss_f32(sum0);
    for (; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
#else
    return DotProductScalar(a, b, count);
#endif
}

void SlidingDotProductsScalar(const float* taps, std::size_t tapCount, const float* line, float* output,
                              std::size_t outputCount) noexcept
{
    for (std::size_t i = 0; i < outputCount; ++i)
        output[i] = DotProductScalar(taps, line + i, tapCount);
}

void SlidingDotProducts(const float* taps, std::size_t tapCount, const float* line, float* output,
                        std::size_t outputCount) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Rounds down to a multiple of four: 10 taps give 8 for the registers and 2 for the tail
    // below.
    const std::size_t vectorTaps = tapCount & ~std::size_t(3);
    for (; i + 4 <= outputCount; i += 4)
    {
        const float* x = line + i;
        __m128 acc0 = _mm_setzero_ps();
        __m128 acc1 = _mm_setzero_ps();
        __m128 acc2 = _mm_setzero_ps();
        __m128 acc3 = _mm_setzero_ps();
        // Accumulator j gathers output i + j, reading the line j samples further on. The furthest
        // read is x[vectorTaps + 2], which stays inside the line of outputCount + tapCount - 1
        // samples.
        for (std::size_t k = 0; k < vectorTaps; k += 4)
        {
            const __m128 t = _mm_loadu_ps(taps + k);
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(t, _mm_loadu_ps(x + k)));
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(t, _mm_loadu_ps(x + k + 1)));
            acc2 = _mm_add_ps(acc2, _mm_mul_ps(t, _mm_loadu_ps(x + k + 2)));
            acc3 = _mm_add_ps(acc3, _mm_mul_ps(t, _mm_loadu_ps(x + k + 3)));
        }
        // Lane j of the sum of the transposed rows is the total of accumulator j.
        _MM_TRANSPOSE4_PS(acc0, acc1, acc2, acc3);
        __m128 sums = _mm_add_ps(_mm_add_ps(acc0, acc1), _mm_add_ps(acc2, acc3));
        if (vectorTaps < tapCount)
        {
            alignas(16) float tail[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // The last one to three taps are taken singly, since a load of four would read past
            // the end of taps. Lane j of the tail belongs to output i + j, matching the lanes of
            // sums.
            for (std::size_t j = 0; j < 4; ++j)
                for (std::size_t k = vectorTaps; k < tapCount; ++k)
                    tail[j] += taps[k] * x[j + k];
            sums = _mm_add_ps(sums, _mm_load_ps(tail));
        }
        _mm_storeu_ps(output + i, sums);
    }
#endif
    // Up to three outputs are left after the SSE2 loop. DotProduct adds its terms in another order
    // than the loop above, so rounding can depend on an output's position in the run.
    for (; i < outputCount; ++i)
        output[i] = DotProduct(taps, line + i, tapCount);
}

void ComplexMultiplyAccumulateScalar(const float* a, const float* b, float* acc,
                                     std::size_t complexCount) noexcept
{
    for (std::size_t k = 0; k < complexCount; ++k)
    {
        // All four parts are read before acc is written; when acc is a or b, the imaginary line
        // would otherwise use an already updated real part.
        const float ar = a[2 * k];
        const float ai = a[2 * k + 1];
        const float br = b[2 * k];
        const float bi = b[2 * k + 1];
        acc[2 * k] += ar * br - ai * bi;
        acc[2 * k + 1] += ar * bi + ai * br;
    }
}

void ComplexMultiplyAccumulate(const float* a, const float* b, float* acc, std::size_t complexCount) noexcept
{
    std::size_t k = 0;
#if defined(__SSE2__)
    // Two complex values per register: [re0 im0 re1 im1].
    const __m128 negateEven =
        _mm_castsi128_ps(_mm_set_epi32(0, static_cast<int>(0x80000000u), 0, static_cast<int>(0x80000000u)));
    for (; k + 2 <= complexCount; k += 2)
    {
        const __m128 va = _mm_loadu_ps(a + 2 * k);
        const __m128 vb = _mm_loadu_ps(b + 2 * k);
        const __m128 bRe = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 bIm = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 3, 1, 1));
        // For (1+2i)(3+4i), va times bRe is [3 6] and the swapped a times bIm is [8 4]. Flipping
        // the sign of the even lanes makes that [-8 4], and the sum is [-5 10].
        const __m128 aSwapped = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 3, 0, 1));
        // [ar*br, ai*br] + [-ai*bi, ar*bi]
        const __m128 product =
            _mm_add_ps(_mm_mul_ps(va, bRe), _mm_xor_ps(_mm_mul_ps(aSwapped, bIm), negateEven));
        _mm_storeu_ps(acc + 2 * k, _mm_add_ps(_mm_loadu_ps(acc + 2 * k), product));
    }
#endif
    // Finishes the odd last value, if there is one. The offsets are 2 * k because k counts complex
    // values, while the pointers step in floats.
    ComplexMultiplyAccumulateScalar(a + 2 * k, b + 2 * k, acc + 2 * k, complexCount - k);
}

} // namespace Velkaro::Platform
