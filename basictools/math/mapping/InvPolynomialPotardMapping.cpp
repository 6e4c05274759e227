/*
 * Computes the mirrored power curve one value at a time with std::pow and in blocks with
 * Simd::PowNonNegative, relying on the constructor to refuse exponents that Unmap could not
 * invert.
 */
#include "basictools/math/mapping/InvPolynomialPotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"
#include "basictools/math/mapping/PolynomialPotardMapping.h"

#include <cmath>

namespace Velkaro::MappingTools
{

InvPolynomialPotardMapping::InvPolynomialPotardMapping(float exponent) : mExponent(exponent)
{
    CheckPotardMappingExponent(exponent);
}

float InvPolynomialPotardMapping::Map(float normalized) const noexcept
{
    // With exponent 2, a knob at 0.25 gives 1 - 0.75^2 = 0.4375, which Unmap takes back to 0.25.
    return 1.0f - std::pow(1.0f - normalized, mExponent);
}

float InvPolynomialPotardMapping::Unmap(float value) const noexcept
{
    return 1.0f - std::pow(1.0f - value, 1.0f / mExponent);
}

void InvPolynomialPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec exponent = Simd::Splat(mExponent);
    // Above 1 the base 1 - x turns negative, which PowNonNegative does not accept, so such groups
    // go through Map.
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x) { return _mm_sub_ps(one, Simd::PowNonNegative(_mm_sub_ps(one, x), exponent)); },
        [this](float x) { return InvPolynomialPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
