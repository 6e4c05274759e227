#pragma once

// Four-wide single-precision helpers shared by the curves' block forms.
// Internal to the mapping classes. The 2^x and log2 approximations stay within
// a few ulps of exp2f/log2f over the range the curves use; they are what lets
// a block of curve values run four at a time.

#include <cstdint>

#if !defined(__SSE2__)
#error "The knob-value curves' block forms need SSE2 (baseline on x86-64)."
#endif
#include <emmintrin.h>

namespace Velkaro::MappingTools::Simd
{

using Vec = __m128;

inline Vec Splat(float v) noexcept
{
    return _mm_set1_ps(v);
}

// mask ? a : b, lane by lane (mask lanes are all ones or all zeros).
inline Vec Select(Vec mask, Vec a, Vec b) noexcept
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// True when every lane is 0 or a normal float up to 1; a NaN lane makes it
// false, and so does a denormal one: the four-wide logarithm reads those as
// the smallest normal float, so a block would part from Map there.
inline bool AllInUnitRange(Vec x) noexcept
{
    const Vec normal = _mm_and_ps(_mm_cmpge_ps(x, Splat(1.17549435e-38f)), _mm_cmple_ps(x, Splat(1.0f)));
    const Vec inside = _mm_or_ps(normal, _mm_cmpeq_ps(x, _mm_setzero_ps()));
    return _mm_movemask_ps(inside) == 0xF;
}

// 2^x; the argument is clamped to -126..127 so that the result stays a
// finite normal float. x = n + f with n = floor(x + 0.5) (independent of the
// rounding mode the host left in MXCSR) and f in [-0.5, 0.5); 2^f is the
// Cephes exp2f polynomial, within about 2 ulps.
inline Vec Exp2(Vec x) noexcept
{
    x = _mm_min_ps(_mm_max_ps(x, Splat(-126.0f)), Splat(127.0f));
    const Vec shifted = _mm_add_ps(x, Splat(0.5f));
    const Vec truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(shifted));
    const Vec n = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, shifted), Splat(1.0f)));
    const Vec f = _mm_sub_ps(x, n);

    Vec y = Splat(1.535336188319500e-4f);
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(1.339887440266574e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(9.618437357674640e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(5.550332471162809e-2f));
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(2.402264791363012e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(6.931472028550421e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, f), Splat(1.0f));

    // 2^n built directly in the exponent field.
    const __m128i scale = _mm_slli_epi32(_mm_add_epi32(_mm_cvttps_epi32(n), _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(scale));
}

// Curves whose exponent could leave the ranges of Exp2 and Exp on 0..1 map
// their blocks value by value instead.
inline constexpr float kLargestExp2Argument = 120.0f;
inline constexpr float kLargestExpArgument = 80.0f;

// e^x as 2^(x log2(e)), finite for x within about +-88.
inline Vec Exp(Vec x) noexcept
{
    return Exp2(_mm_mul_ps(x, Splat(1.44269504088896341f)));
}

// e^x - 1 without the cancellation of Exp(x) - 1 near 0, where that loses
// every digit: |x| < 0.5 takes the Taylor series up to x^9 (error below
// 3e-10 relative), the rest Exp(x) - 1, which loses at most a bit there.
inline Vec Expm1(Vec x) noexcept
{
    const Vec magnitude = _mm_andnot_ps(Splat(-0.0f), x);
    const Vec small = _mm_cmplt_ps(magnitude, Splat(0.5f));
    Vec y = Splat(1.0f / 362880.0f);
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 40320.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 5040.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 720.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 120.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 24.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f / 6.0f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(0.5f));
    y = _mm_add_ps(_mm_mul_ps(y, x), Splat(1.0f));
    const Vec series = _mm_mul_ps(y, x);
    return Select(small, series, _mm_sub_ps(Exp(x), Splat(1.0f)));
}

// log2(x) for x > 0 (callers keep 0, negatives and NaN away; denormals count
// as the smallest normal float). x = m 2^e with m in [sqrt(1/2), sqrt(2));
// log2(m) = 2/ln2 atanh(t), t = (m - 1) / (m + 1), |t| <= 0.172, whose odd
// series up to t^7 leaves an error below 1e-7.
inline Vec Log2(Vec x) noexcept
{
    const Vec one = Splat(1.0f);
    x = _mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000)));
    const __m128i e = _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(x), 23), _mm_set1_epi32(127));
    Vec m = _mm_or_ps(_mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x007FFFFF))), one); // [1, 2)
    const Vec large = _mm_cmpgt_ps(m, Splat(1.41421356f));
    m = _mm_sub_ps(m, _mm_and_ps(large, _mm_mul_ps(m, Splat(0.5f))));
    const Vec exponent = _mm_add_ps(_mm_cvtepi32_ps(e), _mm_and_ps(large, one));

    const Vec t = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
    const Vec t2 = _mm_mul_ps(t, t);
    Vec y = Splat(0.41219858311113240f);                            // 2 / (7 ln2)
    y = _mm_add_ps(_mm_mul_ps(y, t2), Splat(0.57707801635558536f)); // 2 / (5 ln2)
    y = _mm_add_ps(_mm_mul_ps(y, t2), Splat(0.96179669392597560f)); // 2 / (3 ln2)
    y = _mm_add_ps(_mm_mul_ps(y, t2), Splat(2.88539008177792680f)); // 2 / ln2
    return _mm_add_ps(_mm_mul_ps(y, t), exponent);
}

// base^exponent for base >= 0 and exponent > 0, as 2^(exponent log2 base);
// a zero base gives 0. The relative error grows with |exponent log2 base|
// (about 1e-5 where the result has fallen below 1e-20).
inline Vec PowNonNegative(Vec base, Vec exponent) noexcept
{
    const Vec isZero = _mm_cmpeq_ps(base, _mm_setzero_ps());
    const Vec power = Exp2(_mm_mul_ps(exponent, Log2(base)));
    return _mm_andnot_ps(isZero, power);
}

// Maps a whole block in place, any alignment, any count: whole groups of four
// through vectorOp, the last count % 4 values through scalarOp. With
// kScalarOutsideUnitRange a group holding a value outside 0..1 (or a NaN) goes
// through scalarOp as well, for curves whose approximations only hold on 0..1.
template <bool kScalarOutsideUnitRange, class VectorOp, class ScalarOp>
inline void MapBlockWith(float* values, uint32_t count, VectorOp vectorOp, ScalarOp scalarOp) noexcept
{
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const Vec x = _mm_loadu_ps(values + i);
        if (kScalarOutsideUnitRange && !AllInUnitRange(x))
        {
            for (uint32_t j = i; j < i + 4; ++j)
                values[j] = scalarOp(values[j]);
            continue;
        }
        _mm_storeu_ps(values + i, vectorOp(x));
    }
    for (; i < count; ++i)
        values[i] = scalarOp(values[i]);
}

// Reads table[index] and table[index + 1] for each lane. The caller keeps
// every index within the table, its last entry excluded.
inline void GatherPairs(const float* table, __m128i index, Vec& low, Vec& high) noexcept
{
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), index);
    low = _mm_setr_ps(table[lanes[0]], table[lanes[1]], table[lanes[2]], table[lanes[3]]);
    high = _mm_setr_ps(table[lanes[0] + 1], table[lanes[1] + 1], table[lanes[2] + 1], table[lanes[3] + 1]);
}

} // namespace Velkaro::MappingTools::Simd
