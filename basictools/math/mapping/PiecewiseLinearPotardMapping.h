#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// Two straight pieces meeting at (0.75, v). The value v must lie strictly
// between 0 and 1 (at either end one piece is flat and Unmap divides by
// zero); anything else throws CException.
class PiecewiseLinearPotardMapping final : public IPotardMapping
{
public:
    explicit PiecewiseLinearPotardMapping(float valueAtThreeQuarters);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetValueAtThreeQuarters() const noexcept { return mValueAtThreeQuarters; }

private:
    float mValueAtThreeQuarters;
};

} // namespace Velkaro::MappingTools
