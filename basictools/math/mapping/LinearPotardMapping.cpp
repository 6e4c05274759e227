#include "basictools/math/mapping/LinearPotardMapping.h"

namespace Velkaro::MappingTools
{

float LinearPotardMapping::Map(float normalized) const noexcept
{
    return normalized;
}

float LinearPotardMapping::Unmap(float value) const noexcept
{
    return value;
}

void LinearPotardMapping::MapBlock(float*, uint32_t) const noexcept
{
    // Every value already is its own shape value.
}

} // namespace Velkaro::MappingTools
