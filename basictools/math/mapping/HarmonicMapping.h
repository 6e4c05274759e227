#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// A frequency ratio knob giving plain values: 1/h at 0 (reciprocal
// interpolation), 1 at the centre, h at 1 (linear). The largest ratio h must
// be finite and above 1 (at 1 Unmap divides by zero, below 1 the halves swap
// and Unmap no longer inverts Map); anything else throws CException.
class HarmonicMapping final : public IPotardMapping
{
public:
    explicit HarmonicMapping(float largestRatio);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
    bool ReturnsPlainValues() const noexcept override;

    float GetLargestRatio() const noexcept { return mLargestRatio; }

private:
    float mLargestRatio;
};

} // namespace Velkaro::MappingTools
