#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// 1 - (1 - x)^p, the power curve mirrored through (0.5, 0.5). The exponent
// must be finite and above 0; anything else throws CException.
class InvPolynomialPotardMapping : public IPotardMapping
{
public:
    explicit InvPolynomialPotardMapping(float exponent);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetExponent() const noexcept { return mExponent; }

protected:
    float mExponent;
};

} // namespace Velkaro::MappingTools
