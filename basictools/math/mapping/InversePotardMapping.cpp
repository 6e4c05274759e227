/*
 * Interpolates between the reciprocals of the two range ends, inverts the result and rescales it
 * to 0..1, so that the owner's own scaling restores the plain value. The constructor refuses
 * unusable ranges, and Map, Unmap and MapBlock then work from the four stored numbers without
 * checking again.
 */
#include "basictools/math/mapping/InversePotardMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

// The reciprocals are taken before the checks, so a zero end is divided by here and refused only
// afterwards.
InversePotardMapping::InversePotardMapping(float lo, float hi)
    : mLow(lo), mInverseHigh(1.0f / hi), mHigh(hi), mInverseLow(1.0f / lo)
{
    const bool bothAbove = lo > 0.0f && hi > 0.0f;
    const bool bothBelow = lo < 0.0f && hi < 0.0f;
    if (!bothAbove && !bothBelow)
        ThrowCException("Inverse Mapping range should not cross 0 value");
    // Equal ends are refused too, because Map divides by mHigh - mLow and Unmap by the difference
    // of the reciprocals.
    if (!(hi > lo))
        ThrowCException("Max value must be bigger than min value");
    // An infinite end makes its reciprocal 0 and the curve 0/0 at that end.
    if (!(std::isfinite(lo) && std::isfinite(hi)))
        ThrowCException("Inverse Mapping range must be finite");
}

float InversePotardMapping::Map(float x) const noexcept
{
    // For the range 20..200 the reciprocal runs from 0.005 to 0.05: x = 0.5 gives 0.0275, a plain
    // value of about 36.4 and a shape value of about 0.091.
    return (1.0f / ((mInverseLow - mInverseHigh) * x + mInverseHigh) - mLow) / (mHigh - mLow);
}

float InversePotardMapping::Unmap(float y) const noexcept
{
    return (1.0f / ((mHigh - mLow) * y + mLow) - mInverseHigh) / (mInverseLow - mInverseHigh);
}

void InversePotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec slope = Simd::Splat(mInverseLow - mInverseHigh);
    const Simd::Vec inverseHigh = Simd::Splat(mInverseHigh);
    const Simd::Vec low = Simd::Splat(mLow);
    const Simd::Vec span = Simd::Splat(mHigh - mLow);
    // Only exact-formula arithmetic is used, no approximation bound to 0..1, so groups outside
    // that range stay vectorised.
    Simd::MapBlockWith<false>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec reciprocal = _mm_add_ps(_mm_mul_ps(slope, x), inverseHigh);
            return _mm_div_ps(_mm_sub_ps(_mm_div_ps(one, reciprocal), low), span);
        },
        [this](float x) { return InversePotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
