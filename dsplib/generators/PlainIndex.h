#pragma once

#include <cstdint>

namespace Velkaro::dsp
{

// The index a stepped parameter's plain value selects (a mode, a waveform, a
// noise type, a table entry), truncated and clamped to 0..last. Plain values
// can be set directly (SetParameterPlain) to anything, NaN included, and an
// out-of-range float-to-int conversion is undefined, so the clamp happens in
// float before the conversion: NaN and values below 0 give 0, values at or
// above last give last.
inline int32_t PlainToIndex(float plain, int32_t last) noexcept
{
    if (!(plain > 0.0f))
        return 0;
    if (plain >= static_cast<float>(last))
        return last;
    return static_cast<int32_t>(plain);
}

} // namespace Velkaro::dsp
