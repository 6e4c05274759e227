/*
 * Holds the table of the envelope-time curve and passes it to the TimeTableCurve functions for
 * single values, the inverse and blocks. Since all three read the same table, a changed entry
 * reaches them together; entries must keep rising for the inverse to be unique. Knob position 0.5
 * is entry 10, 0.037835404.
 */
#include "basictools/math/mapping/EnveloppeTimeMapping.h"

#include "basictools/math/mapping/TimeTableCurve.h"

namespace Velkaro::MappingTools
{

namespace
{

// Shape value at knob positions 0, 0.05, ..., 1.
constexpr float kTimeTable[21] = {
    0.0f,        0.00027507564f, 0.0010502888f, 0.0021755984f, 0.0035509765f, 0.005501513f, 0.008077221f,
    0.01192828f, 0.017554827f,   0.025682062f,  0.037835404f,  0.049538624f,  0.077971444f, 0.09225037f,
    0.15019131f, 0.19727924f,    0.29808196f,   0.37982947f,   0.5333717f,    0.68578857f,  1.0f,
};

// Knob distance between two table entries.
constexpr float kStep = 0.05f;

} // namespace

float EnveloppeTimeMapping::Map(float normalized) const noexcept
{
    return TimeTableCurve::Map(kTimeTable, normalized);
}

float EnveloppeTimeMapping::Unmap(float value) const noexcept
{
    return TimeTableCurve::Unmap(kTimeTable, value, kStep);
}

void EnveloppeTimeMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    TimeTableCurve::MapBlock(kTimeTable, values, count);
}

} // namespace Velkaro::MappingTools
