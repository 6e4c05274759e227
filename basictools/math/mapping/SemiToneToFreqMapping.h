#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// A pitch knob giving frequencies (plain values): n semitone steps from the
// base f0 at 0 up to f0 * 2^((n - 1) / 12) at 1. f0 must be finite and above
// 0 and n finite and not 1 (one step spans nothing and Unmap divides by
// zero); anything else throws CException.
class SemiToneToFreqMapping final : public IPotardMapping
{
public:
    SemiToneToFreqMapping(float baseFrequency, float stepCount);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
    bool ReturnsPlainValues() const noexcept override;

    float GetBaseFrequency() const noexcept { return mBaseFrequency; }
    float GetSpan() const noexcept { return mSpan; }

private:
    float mBaseFrequency;
    float mSpan; // semitones between the two ends, n - 1
    float mOctavesPerSemitone;
    float mInverseBaseFrequency;
    float mInverseSpan;
};

} // namespace Velkaro::MappingTools
