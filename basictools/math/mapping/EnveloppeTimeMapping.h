#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// The envelope-time knob: a fixed table of 21 shape values over the knob's
// twenty equal steps, interpolated linearly; 0 below the knob, 1 above it.
class EnveloppeTimeMapping final : public IPotardMapping
{
public:
    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
};

} // namespace Velkaro::MappingTools
