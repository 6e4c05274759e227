#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// The straight curve: the shape value is the knob position.
class LinearPotardMapping final : public IPotardMapping
{
public:
    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
};

} // namespace Velkaro::MappingTools
