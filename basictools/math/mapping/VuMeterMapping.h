#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// The meter scale of a linear amplitude, shared by every level meter: 0 dB
// is 1, -20 dB 0.5, -30 dB 0.3, -40 dB 0.15, -50 dB 0.075, -60 dB 0.05 and
// -70 dB or less 0, logarithmic in between; louder than 0 dB exceeds 1. A
// value that is not a number gives 0.
float MeterLevelOfAmplitude(float amplitude) noexcept;

// The level meter's scale. Unmap turns a level (0 = 0 dB, 1 = -60 dB, in
// steps of 60 dB) into the meter position over its piecewise logarithmic
// scale; Map only recognises the top of the scale (1 at exactly 1, else 0).
class VuMeterMapping final : public IPotardMapping
{
public:
    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
};

} // namespace Velkaro::MappingTools
