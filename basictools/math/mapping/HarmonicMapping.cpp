/*
 * Maps the knob to a ratio around 1, interpolating the reciprocal below the centre and the ratio
 * itself above it. Positions equally far from the centre therefore give reciprocal ratios. Map and
 * MapBlock share these formulas, and Unmap inverts each half.
 */
#include "basictools/math/mapping/HarmonicMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

HarmonicMapping::HarmonicMapping(float largestRatio) : mLargestRatio(largestRatio)
{
    if (!(std::isfinite(largestRatio) && largestRatio > 1.0f))
        ThrowCException("Harmonic Mapping largest ratio must be finite and above 1");
}

float HarmonicMapping::Map(float x) const noexcept
{
    // With a largest ratio of 4, x = 0.25 gives 1 / (0.5 * -3 + 4) = 0.4 and x = 0.75 gives 3 *
    // 0.5 + 1 = 2.5.
    const float h = mLargestRatio;
    if (x < 0.5f)
        return 1.0f / (2.0f * x * (1.0f - h) + h);
    if (x > 0.5f)
        return (h - 1.0f) * (2.0f * x - 1.0f) + 1.0f;
    return 1.0f;
}

float HarmonicMapping::Unmap(float y) const noexcept
{
    // The value's side of 1 tells which half made it: for a largest ratio of 4, 0.4 gives (2.5 -
    // 4) / -6 = 0.25.
    const float h = mLargestRatio;
    if (y < 1.0f)
        return (1.0f / y - h) / (2.0f - 2.0f * h);
    if (y > 1.0f)
        return (y - 1.0f) / (2.0f * h - 2.0f) + 0.5f;
    return 0.5f;
}

void HarmonicMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const float h = mLargestRatio;
    const Simd::Vec half = Simd::Splat(0.5f);
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec two = Simd::Splat(2.0f);
    const Simd::Vec lowerSlope = Simd::Splat(1.0f - h);
    const Simd::Vec ratio = Simd::Splat(h);
    const Simd::Vec upperSlope = Simd::Splat(h - 1.0f);
    Simd::MapBlockWith<false>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec twoX = _mm_mul_ps(two, x);
            // Computed for upper lanes too, where the divisor can reach zero (x = 2/3 for a ratio
            // of 4); Select discards those results.
            const Simd::Vec lower = _mm_div_ps(one, _mm_add_ps(_mm_mul_ps(twoX, lowerSlope), ratio));
            const Simd::Vec upper = _mm_add_ps(_mm_mul_ps(upperSlope, _mm_sub_ps(twoX, one)), one);
            // Neither half (the centre itself, or NaN) gives 1, as Map does.
            return Simd::Select(_mm_cmplt_ps(x, half), lower,
                                Simd::Select(_mm_cmpgt_ps(x, half), upper, one));
        },
        [this](float x) { return HarmonicMapping::Map(x); });
}

bool HarmonicMapping::ReturnsPlainValues() const noexcept
{
    return true;
}

} // namespace Velkaro::MappingTools
