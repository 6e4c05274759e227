/*
 * Maps through one of two line segments, picked by comparing x with 0.75 on the way in and y with
 * v on the way back. The constructor's strict check keeps both slopes above 0, so each value has
 * one inverse. MapBlock computes both segments for four values and picks a result per lane.
 */
#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <algorithm>

namespace Velkaro::MappingTools
{

namespace
{

// 4/3 as the curve has always rounded it: the slope of the lower piece per unit of v.
constexpr float kLowerSlope = 1.3333334f;

} // namespace

PiecewiseLinearPotardMapping::PiecewiseLinearPotardMapping(float valueAtThreeQuarters)
    : mValueAtThreeQuarters(valueAtThreeQuarters)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused as well.
    if (!(valueAtThreeQuarters > 0.0f && valueAtThreeQuarters < 1.0f))
        ThrowCException("Piecewise Linear Mapping value must lie strictly between 0 and 1");
}

float PiecewiseLinearPotardMapping::Map(float x) const noexcept
{
    const float v = mValueAtThreeQuarters;
    // With v = 0.2, x = 0.375 gives 0.1 on the lower piece and x = 0.875 gives 0.2 + 0.8 * 0.5 =
    // 0.6 on the upper.
    if (x < 0.75f)
        return x * kLowerSlope * v;
    return v + (1.0f - v) * (4.0f * x - 3.0f);
}

float PiecewiseLinearPotardMapping::Unmap(float y) const noexcept
{
    const float v = mValueAtThreeQuarters;
    // With v = 0.2, y = 0.6 gives 0.75 + 0.25 * 0.4 / 0.8 = 0.875.
    const float x = y < v ? 0.75f * y / v : 0.75f + 0.25f * (y - v) / (1.0f - v);
    return std::clamp(x, 0.0f, 1.0f);
}

void PiecewiseLinearPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const float v = mValueAtThreeQuarters;
    const Simd::Vec threeQuarters = Simd::Splat(0.75f);
    const Simd::Vec lowerScale = Simd::Splat(kLowerSlope);
    const Simd::Vec value = Simd::Splat(v);
    const Simd::Vec upperSpan = Simd::Splat(1.0f - v);
    const Simd::Vec three = Simd::Splat(3.0f);
    const Simd::Vec four = Simd::Splat(4.0f);
    Simd::MapBlockWith<false>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec lower = _mm_mul_ps(_mm_mul_ps(x, lowerScale), value);
            const Simd::Vec upper =
                _mm_add_ps(value, _mm_mul_ps(upperSpan, _mm_sub_ps(_mm_mul_ps(four, x), three)));
            // A NaN lane compares false and takes the upper piece, as it does in Map.
            return Simd::Select(_mm_cmplt_ps(x, threeQuarters), lower, upper);
        },
        [this](float x) { return PiecewiseLinearPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
