#pragma once

#include "basictools/math/mapping/InvPolynomialPotardMapping.h"

namespace Velkaro::MappingTools
{

// A power curve on each side of a movable centre c, passing through (c, c):
// below c it is c (x / c)^p, above it the mirrored power curve up to (1, 1).
// The exponent must be finite and above 0 and the centre strictly between 0
// and 1 (either end would divide by zero); anything else throws CException.
class BipolarVariableCenterInvPowPotardMapping final : public InvPolynomialPotardMapping
{
public:
    BipolarVariableCenterInvPowPotardMapping(float exponent, float center);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetCenter() const noexcept { return mCenter; }

private:
    float mCenter;
};

} // namespace Velkaro::MappingTools
