#pragma once

#include "dsplib/framework/ModuleParameter.h"

namespace Velkaro::dsp
{

// A plain value held to [low, high]. Plain values can be set directly
// (SetParameterPlain) to anything, and a modulated value follows the record's
// curve, so an effect holds every continuous value to the range its state is
// sized and its formulas are stable for. NaN gives low, so a bad value never
// reaches a delay line, a coefficient or a recursion.
inline float ClampPlain(float x, float low, float high) noexcept
{
    return x > low ? (x < high ? x : high) : low;
}

// The same over a record's declared range (either direction).
inline float ClampToRecord(float x, const ModuleParameter& record) noexcept
{
    const float a = record.GetLow();
    const float b = record.GetHigh();
    return a < b ? ClampPlain(x, a, b) : ClampPlain(x, b, a);
}

} // namespace Velkaro::dsp
