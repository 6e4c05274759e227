#pragma once

#include <cmath>

namespace Velkaro::dsp
{

// Magnitude below which effect states and wet-path samples are set to 0
// (-400 dB). Filter and clipper recursions decay towards 0 and would pass
// through the denormal range, where x86 is slow and where the result depends
// on whether the host flushes denormals (FTZ/DAZ): flushing here, far above
// that range, keeps every product of a coefficient and a state normal, so an
// effect gives the same bits with and without the host's flushing.
inline constexpr float kDenormalFloor = 1e-20f;

// Pure, branch-free on x86 (compare and mask); audio-thread safe.
inline float FlushTiny(float x) noexcept
{
    return std::fabs(x) < kDenormalFloor ? 0.0f : x;
}

} // namespace Velkaro::dsp
