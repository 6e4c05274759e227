#pragma once

#include "basictools/math/mapping/ExponentialPotardMapping.h"

namespace Velkaro::MappingTools
{

// The exponential curve on each half of the knob, point-symmetric about
// (0.5, 0.5): 0 at 0, 0.5 at the centre, 1 at 1. Same shape limits as the
// exponential curve.
class BipolarExpPotardMapping final : public ExponentialPotardMapping
{
public:
    explicit BipolarExpPotardMapping(float curve);

    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
};

} // namespace Velkaro::MappingTools
