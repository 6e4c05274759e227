/*
 * Shapes the two sides of a movable centre with the same exponent, each scaled to its own span so
 * that they meet at the centre. Unmap applies the reciprocal exponent on the same side, since a
 * value lies above the centre exactly when its knob position does. MapBlock is the vector form of
 * Map.
 */
#include "basictools/math/mapping/BipolarVariableCenterInvPowPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

BipolarVariableCenterInvPowPotardMapping::BipolarVariableCenterInvPowPotardMapping(float exponent,
                                                                                   float center)
    : InvPolynomialPotardMapping(exponent), mCenter(center)
{
    // Written as a negated range test so that NaN is rejected too.
    if (!(center > 0.0f && center < 1.0f))
        ThrowCException("Variable Center Mapping center must lie strictly between 0 and 1");
}

float BipolarVariableCenterInvPowPotardMapping::Map(float x) const noexcept
{
    const float c = mCenter;
    // With exponent 2 and centre 0.25, x = 0.625 gives (0.375 / 0.75)^2 = 0.25 and so 0.25 + 0.75
    // * 0.75 = 0.8125; x = 0.125 gives 0.25 * 0.5^2 = 0.0625.
    if (x > c)
        return c + (1.0f - c) * (1.0f - std::pow((1.0f - x) / (1.0f - c), mExponent));
    return c * std::pow(x / c, mExponent);
}

float BipolarVariableCenterInvPowPotardMapping::Unmap(float y) const noexcept
{
    const float c = mCenter;
    const float inverse = 1.0f / mExponent;
    if (y > c)
        return c + (1.0f - c) * (1.0f - std::pow((1.0f - y) / (1.0f - c), inverse));
    return c * std::pow(y / c, inverse);
}

void BipolarVariableCenterInvPowPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const float c = mCenter;
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec center = Simd::Splat(c);
    const Simd::Vec upperSpan = Simd::Splat(1.0f - c);
    // Divisions by the two spans become multiplications by their reciprocals.
    const Simd::Vec inverseCenter = Simd::Splat(1.0f / c);
    const Simd::Vec inverseUpperSpan = Simd::Splat(1.0f / (1.0f - c));
    const Simd::Vec exponent = Simd::Splat(mExponent);
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec upper = _mm_cmpgt_ps(x, center);
            // Each lane picks its side's base before the power, so one power evaluation serves
            // both sides.
            const Simd::Vec base = Simd::Select(upper, _mm_mul_ps(_mm_sub_ps(one, x), inverseUpperSpan),
                                                _mm_mul_ps(x, inverseCenter));
            const Simd::Vec power = Simd::PowNonNegative(base, exponent);
            return Simd::Select(upper, _mm_add_ps(center, _mm_mul_ps(upperSpan, _mm_sub_ps(one, power))),
                                _mm_mul_ps(center, power));
        },
        [this](float x) { return BipolarVariableCenterInvPowPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
