/*
 * Maps the knob through a normalised exponential. Construction checks the curve and fixes the
 * scale that Map, Unmap and MapBlock share; curves near zero bypass the formula and return their
 * input unchanged.
 */
#include "basictools/math/mapping/ExponentialPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

namespace
{

void CheckExponentialCurve(float curve)
{
    // A zero curve would make expm1 zero and the scale a division by zero.
    if (!(std::isfinite(curve) && curve != 0.0f))
        ThrowCException("Exponential Mapping curve must be finite and not 0");
}

} // namespace

ExponentialPotardMapping::ExponentialPotardMapping(float curve)
    : mCurve(curve), mScale(0.0f), mExactScale(0.0)
{
    CheckExponentialCurve(curve);
    mExactScale = 1.0 / std::expm1(static_cast<double>(curve));
    mScale = static_cast<float>(mExactScale);
    // Leaves before the scale checks: a tiny curve's scale may not fit a float, but the linear
    // path does not use it.
    if (IsLinear())
        return;
    // Beyond a of about 88.7, e^a overflows single precision, the type the
    // shape is stored and exchanged in.
    if (!std::isfinite(std::exp(curve)) || !(std::isfinite(mScale) && mScale != 0.0f))
        ThrowCException("Exponential Mapping curve is too steep");
}

// Takes the scale as given, so the exact scale is only as precise as the float passed in.
ExponentialPotardMapping::ExponentialPotardMapping(float curve, float scale)
    : mCurve(curve), mScale(scale), mExactScale(scale)
{
    CheckExponentialCurve(curve);
    if (!(std::isfinite(scale) && scale != 0.0f))
        ThrowCException("Exponential Mapping curve is too steep");
}

float ExponentialPotardMapping::Map(float normalized) const noexcept
{
    if (IsLinear())
        return normalized;
    // With curve 2 the scale is about 0.1565, so 0.5 maps to 1.718 * 0.1565, about 0.269. A
    // negative curve has a negative scale, and the result stays positive.
    return static_cast<float>(std::expm1(static_cast<double>(mCurve) * normalized) * mExactScale);
}

float ExponentialPotardMapping::Unmap(float value) const noexcept
{
    if (IsLinear())
        return value;
    return static_cast<float>(std::log1p(value / mExactScale) / mCurve);
}

void ExponentialPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    if (IsLinear())
        return;
    if (std::fabs(mCurve) > Simd::kLargestExpArgument)
    {
        IPotardMapping::MapBlock(values, count);
        return;
    }
    const Simd::Vec curve = Simd::Splat(mCurve);
    const Simd::Vec scale = Simd::Splat(mScale);
    // The qualified Map call keeps a derived class's override out of this block.
    Simd::MapBlockWith<true>(
        values, count, [&](Simd::Vec x) { return _mm_mul_ps(Simd::Expm1(_mm_mul_ps(curve, x)), scale); },
        [this](float x) { return ExponentialPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
