/*
 * Bends each half of the knob with the inherited exponential curve, mirrored about the centre. Map
 * and Unmap work in double precision with the exact scale, while MapBlock does the same in
 * single-precision vectors. The base class validates the curve and computes both scales.
 */
#include "basictools/math/mapping/BipolarExpPotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

BipolarExpPotardMapping::BipolarExpPotardMapping(float curve) : ExponentialPotardMapping(curve) {}

float BipolarExpPotardMapping::Map(float x) const noexcept
{
    if (IsLinear())
        return x;
    const double a = mCurve;
    // u runs from -1 to 1. At x = 1, expm1(a) times the scale is 1, giving 1; at the centre u is
    // 0, giving exactly 0.5.
    const double u = 2.0 * static_cast<double>(x) - 1.0;
    if (x > 0.5f)
        return static_cast<float>(0.5 + 0.5 * mExactScale * std::expm1(a * u));
    return static_cast<float>(0.5 - 0.5 * mExactScale * std::expm1(-a * u));
}

float BipolarExpPotardMapping::Unmap(float y) const noexcept
{
    if (IsLinear())
        return y;
    // Solves Map for x: dividing by the scale undoes the normalisation, and log1p undoes expm1.
    const double a = mCurve;
    const double v = 2.0 * static_cast<double>(y) - 1.0;
    if (y > 0.5f)
        return static_cast<float>(0.5 + 0.5 * std::log1p(v / mExactScale) / a);
    return static_cast<float>(0.5 - 0.5 * std::log1p(-v / mExactScale) / a);
}

void BipolarExpPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    if (IsLinear())
        return;
    // Too steep for the vector exponential, so the base loop calls this class's Map for each
    // value.
    if (std::fabs(mCurve) > Simd::kLargestExpArgument)
    {
        IPotardMapping::MapBlock(values, count);
        return;
    }
    const Simd::Vec half = Simd::Splat(0.5f);
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec two = Simd::Splat(2.0f);
    const Simd::Vec curve = Simd::Splat(mCurve);
    const Simd::Vec halfScale = Simd::Splat(0.5f * mScale);
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x)
        {
            // Both halves as 0.5 +- 0.5 k expm1(a |2x - 1|).
            const Simd::Vec upper = _mm_cmpgt_ps(x, half);
            const Simd::Vec u = _mm_sub_ps(_mm_mul_ps(two, x), one);
            // The distance from the centre, |u|, so one Expm1 serves both halves.
            const Simd::Vec distance = Simd::Select(upper, u, _mm_sub_ps(_mm_setzero_ps(), u));
            const Simd::Vec offset = _mm_mul_ps(halfScale, Simd::Expm1(_mm_mul_ps(curve, distance)));
            return Simd::Select(upper, _mm_add_ps(half, offset), _mm_sub_ps(half, offset));
        },
        [this](float x) { return BipolarExpPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
