#include "basictools/math/mapping/MixerTimeMapping.h"

#include "basictools/math/mapping/TimeTableCurve.h"

namespace Velkaro::MappingTools
{

namespace
{

// Shape value at knob positions 0, 1/9, ..., 1.
constexpr float kTimeTable[10] = {
    0.0f,        0.0014065391f, 0.0041949414f, 0.0085872915f, 0.019222703f,
    0.03842073f, 0.09179519f,   0.28584823f,   0.55262184f,   1.0f,
};

// Knob distance between two table entries, 1/9 as the curve has always used it.
constexpr float kStep = 0.11111111f;

} // namespace

float MixerTimeMapping::Map(float normalized) const noexcept
{
    return TimeTableCurve::Map(kTimeTable, normalized);
}

float MixerTimeMapping::Unmap(float value) const noexcept
{
    return TimeTableCurve::Unmap(kTimeTable, value, kStep);
}

void MixerTimeMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    TimeTableCurve::MapBlock(kTimeTable, values, count);
}

} // namespace Velkaro::MappingTools
