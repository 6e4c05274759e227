/*
 * Declares a curve that adds no data members, so its const methods work from nothing but their
 * arguments.
 */
#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

// The falling straight curve: 1 - x.
class ReversePotardMapping final : public IPotardMapping
{
public:
    float Map(float normalized) const noexcept override;
    float Unmap(float value) const noexcept override;
    void MapBlock(float* values, uint32_t count) const noexcept override;
};

} // namespace Velkaro::MappingTools
