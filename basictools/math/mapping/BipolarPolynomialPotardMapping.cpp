/*
 * Applies a power curve to the distance from the knob's centre and puts the sign back afterwards.
 * The constructor rejects unusable exponents, so Unmap can divide by the stored one.
 */
#include "basictools/math/mapping/BipolarPolynomialPotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"
#include "basictools/math/mapping/PolynomialPotardMapping.h"

#include <cmath>

namespace Velkaro::MappingTools
{

BipolarPolynomialPotardMapping::BipolarPolynomialPotardMapping(float exponent) : mExponent(exponent)
{
    CheckPotardMappingExponent(exponent);
}

float BipolarPolynomialPotardMapping::Map(float x) const noexcept
{
    // The power is taken of |u| because pow of a negative base with a fractional exponent is NaN.
    // With exponent 2, x = 0.25 gives u = -0.5, a power of 0.25 and a result of 0.375.
    const float u = 2.0f * x - 1.0f;
    return 0.5f + 0.5f * std::copysign(std::pow(std::fabs(u), mExponent), u);
}

float BipolarPolynomialPotardMapping::Unmap(float y) const noexcept
{
    const bool upper = y > 0.5f;
    const float v = upper ? 2.0f * y - 1.0f : 1.0f - 2.0f * y;
    const float w = std::pow(v, 1.0f / mExponent);
    return upper ? 0.5f + 0.5f * w : 0.5f - 0.5f * w;
}

void BipolarPolynomialPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec half = Simd::Splat(0.5f);
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec two = Simd::Splat(2.0f);
    const Simd::Vec exponent = Simd::Splat(mExponent);
    // -0.0f has only the sign bit set: andnot with it yields |u|, and the or below returns u's
    // sign to the power, whose own sign bit is clear.
    const Simd::Vec signBit = Simd::Splat(-0.0f);
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec u = _mm_sub_ps(_mm_mul_ps(two, x), one);
            const Simd::Vec magnitude = Simd::PowNonNegative(_mm_andnot_ps(signBit, u), exponent);
            const Simd::Vec signedPower = _mm_or_ps(magnitude, _mm_and_ps(signBit, u));
            return _mm_add_ps(half, _mm_mul_ps(half, signedPower));
        },
        [this](float x) { return BipolarPolynomialPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
