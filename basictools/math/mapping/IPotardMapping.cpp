/*
 * Supplies the defaults mappings inherit: MapBlock overwrites the values in place, calling the
 * virtual Map for each.
 */
#include "basictools/math/mapping/IPotardMapping.h"

namespace Velkaro::MappingTools
{

IPotardMapping::~IPotardMapping() = default;

void IPotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = Map(values[i]);
}

bool IPotardMapping::ReturnsPlainValues() const noexcept
{
    return false;
}

} // namespace Velkaro::MappingTools
