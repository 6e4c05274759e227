#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// (e^(a x) - 1) k with k = 1 / (e^a - 1): 0 at 0, 1 at 1, steeper with |a|.
// The curve a must be finite and not 0, and k finite and not 0 (e^a must
// not overflow); anything else throws CException at construction.
class ExponentialPotardMapping : public IPotardMapping
{
public:
    explicit ExponentialPotardMapping(float curve);
    // For a curve whose scale was rounded ahead (the fixed curve of type 8).
    ExponentialPotardMapping(float curve, float scale);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetCurve() const noexcept { return mCurve; }
    float GetScale() const noexcept { return mScale; }

protected:
    float mCurve;
    float mScale;
};

} // namespace Velkaro::MappingTools
