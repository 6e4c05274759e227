/*
 * Raises the knob position to a fixed exponent and undoes it with the reciprocal exponent, and
 * also supplies the exponent check that InvPolynomialPotardMapping shares.
 */
#include "basictools/math/mapping/PolynomialPotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

void CheckPotardMappingExponent(float exponent)
{
    if (!(std::isfinite(exponent) && exponent > 0.0f))
        ThrowCException("Polynomial Mapping exponent must be finite and above 0");
}

PolynomialPotardMapping::PolynomialPotardMapping(float exponent) : mExponent(exponent)
{
    CheckPotardMappingExponent(exponent);
}

float PolynomialPotardMapping::Map(float normalized) const noexcept
{
    // Exponent 2 turns 0.5 into 0.25, and Unmap's exponent 1/2 brings it back.
    return std::pow(normalized, mExponent);
}

float PolynomialPotardMapping::Unmap(float value) const noexcept
{
    return std::pow(value, 1.0f / mExponent);
}

void PolynomialPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec exponent = Simd::Splat(mExponent);
    // Groups outside 0..1 go through Map, because the logarithm inside PowNonNegative would read a
    // negative value as the smallest normal float.
    Simd::MapBlockWith<true>(
        values, count, [&](Simd::Vec x) { return Simd::PowNonNegative(x, exponent); },
        [this](float x) { return PolynomialPotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
