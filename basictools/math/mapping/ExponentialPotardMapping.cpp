#include "basictools/math/mapping/ExponentialPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

ExponentialPotardMapping::ExponentialPotardMapping(float curve)
    : ExponentialPotardMapping(curve, 1.0f / (std::exp(curve) - 1.0f))
{
}

ExponentialPotardMapping::ExponentialPotardMapping(float curve, float scale)
    : mCurve(curve)
    , mScale(scale)
{
    if (!(std::isfinite(curve) && curve != 0.0f))
        VELKARO_THROW("Exponential Mapping curve must be finite and not 0");
    // e^a overflows above a of about 88.7 and the scale then collapses to 0.
    if (!(std::isfinite(scale) && scale != 0.0f))
        VELKARO_THROW("Exponential Mapping curve is too steep");
}

float ExponentialPotardMapping::Map(float normalized) const noexcept
{
    return (std::exp(mCurve * normalized) - 1.0f) * mScale;
}

float ExponentialPotardMapping::Unmap(float value) const noexcept
{
    return std::log(value / mScale + 1.0f) / mCurve;
}

void ExponentialPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    if (std::fabs(mCurve) > Simd::kLargestExpArgument)
    {
        IPotardMapping::MapBlock(values, count);
        return;
    }
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec curve = Simd::Splat(mCurve);
    const Simd::Vec scale = Simd::Splat(mScale);
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x) { return _mm_mul_ps(_mm_sub_ps(Simd::Exp(_mm_mul_ps(curve, x)), one), scale); },
        [this](float x) { return ExponentialPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
