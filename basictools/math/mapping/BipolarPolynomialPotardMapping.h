#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// 0.5 + 0.5 sign(u) |u|^p with u = 2x - 1: the power curve on each half,
// point-symmetric about (0.5, 0.5) for every exponent. The exponent must be
// finite and above 0; anything else throws CException.
class BipolarPolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit BipolarPolynomialPotardMapping(float exponent);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetExponent() const noexcept { return mExponent; }

private:
    float mExponent;
};

} // namespace Velkaro::MappingTools
