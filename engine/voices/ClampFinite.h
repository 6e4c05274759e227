#pragma once

namespace Velkaro::dsp
{

// x held to [lo, hi]; NaN selects the low end.
inline float ClampFinite(float x, float lo, float hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

inline double ClampFinite(double x, double lo, double hi) noexcept
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

} // namespace Velkaro::dsp
