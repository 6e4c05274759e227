#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// x^p. The exponent must be finite and above 0 (0 would make Unmap divide
// by zero, a negative one sends 0 to infinity); anything else throws
// CException at construction.
class PolynomialPotardMapping final : public IPotardMapping
{
public:
    explicit PolynomialPotardMapping(float exponent);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;

    float GetExponent() const noexcept { return mExponent; }

private:
    float mExponent;
};

// Throws CException unless the exponent of a power curve is finite and above 0.
void CheckPotardMappingExponent(float exponent);

} // namespace Velkaro::MappingTools
