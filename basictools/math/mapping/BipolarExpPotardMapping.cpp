#include "basictools/math/mapping/BipolarExpPotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

BipolarExpPotardMapping::BipolarExpPotardMapping(float curve)
    : ExponentialPotardMapping(curve)
{
}

float BipolarExpPotardMapping::Map(float x) const noexcept
{
    if (x > 0.5f)
        return 0.5f + 0.5f * mScale * (std::exp(mCurve * (2.0f * x - 1.0f)) - 1.0f);
    return 0.5f + 0.5f * mScale * (1.0f - std::exp(mCurve * (1.0f - 2.0f * x)));
}

float BipolarExpPotardMapping::Unmap(float y) const noexcept
{
    if (y > 0.5f)
        return 0.5f + 0.5f * std::log((2.0f * y - 1.0f) / mScale + 1.0f) / mCurve;
    return 0.5f - 0.5f * std::log((1.0f - 2.0f * y) / mScale + 1.0f) / mCurve;
}

void BipolarExpPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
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
        [&](Simd::Vec x) {
            // Both halves as 0.5 +- 0.5 k (e^(a |2x - 1|) - 1).
            const Simd::Vec upper = _mm_cmpgt_ps(x, half);
            const Simd::Vec u = _mm_sub_ps(_mm_mul_ps(two, x), one);
            const Simd::Vec distance = Simd::Select(upper, u, _mm_sub_ps(_mm_setzero_ps(), u));
            const Simd::Vec offset = _mm_mul_ps(halfScale, _mm_sub_ps(Simd::Exp(_mm_mul_ps(curve, distance)), one));
            return Simd::Select(upper, _mm_add_ps(half, offset), _mm_sub_ps(half, offset));
        },
        [this](float x) { return BipolarExpPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
