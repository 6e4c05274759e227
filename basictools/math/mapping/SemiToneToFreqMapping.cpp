/*
 * Turns a knob position into a frequency by spacing semitones evenly in the exponent, and back
 * through a base-2 logarithm. The constructor works out the span and the reciprocals once, so
 * Unmap multiplies instead of dividing. MapBlock uses the vector Exp2 only while the exponent
 * stays inside its range.
 */
#include "basictools/math/mapping/SemiToneToFreqMapping.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

SemiToneToFreqMapping::SemiToneToFreqMapping(float baseFrequency, float stepCount)
    : mBaseFrequency(baseFrequency), mSpan(stepCount - 1.0f), mOctavesPerSemitone(1.0f / 12.0f),
      mInverseBaseFrequency(1.0f / baseFrequency), mInverseSpan(1.0f / (stepCount - 1.0f))
{
    // The members above are already computed, perhaps by dividing by zero; throwing here keeps
    // such an object from existing.
    if (!(std::isfinite(baseFrequency) && baseFrequency > 0.0f))
        ThrowCException("SemiToneToFreq Mapping base frequency must be finite and above 0");
    if (!(std::isfinite(stepCount) && stepCount != 1.0f))
        ThrowCException("SemiToneToFreq Mapping step count must be finite and not 1");
}

float SemiToneToFreqMapping::Map(float x) const noexcept
{
    // With base 440 and 13 steps mSpan is 12, so x = 0.5 gives half an octave, about 622.25.
    return mBaseFrequency * std::exp2(x * mSpan * mOctavesPerSemitone);
}

float SemiToneToFreqMapping::Unmap(float y) const noexcept
{
    return std::log2(y * mInverseBaseFrequency) * (mInverseSpan * 12.0f);
}

void SemiToneToFreqMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    // On 0..1 the exponent is largest in size at x = 1, so one test covers the whole block.
    if (std::fabs(mSpan * mOctavesPerSemitone) > Simd::kLargestExp2Argument)
    {
        IPotardMapping::MapBlock(values, count);
        return;
    }
    const Simd::Vec base = Simd::Splat(mBaseFrequency);
    const Simd::Vec span = Simd::Splat(mSpan);
    const Simd::Vec octavesPerSemitone = Simd::Splat(mOctavesPerSemitone);
    Simd::MapBlockWith<true>(
        values, count,
        [&](Simd::Vec x)
        {
            const Simd::Vec octaves = _mm_mul_ps(_mm_mul_ps(x, span), octavesPerSemitone);
            return _mm_mul_ps(base, Simd::Exp2(octaves));
        },
        [this](float x) { return SemiToneToFreqMapping::Map(x); });
}

bool SemiToneToFreqMapping::ReturnsPlainValues() const noexcept
{
    return true;
}

} // namespace Velkaro::MappingTools
