#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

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
