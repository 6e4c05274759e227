#pragma once

// Small helpers shared by the granular sample oscillator's translation units.
#include <cmath>
#include <cstdint>

namespace Velkaro::dsp::granular_math
{

// One semitone as a fraction of an octave.
inline constexpr float kTwelfth = 0.083333336f;
inline constexpr float kSampleGranularOscMinFrequency = 0.01f;
inline constexpr float kSampleGranularOscMaxFrequency = 40000.0f;
// Decimation periods are given in samples at 44.1 kHz.
inline constexpr float kInverse44100 = 2.2675737e-5f;
// Frequency deviation, in Hz, of a full FM amount.
inline constexpr float kFmScale = 4000.0f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// NaN goes to the low end.
inline float SafeClamp(float x, float lo, float hi) noexcept
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

inline double SafeClamp(double x, double lo, double hi) noexcept
{
    if (!(x >= lo))
        return lo;
    return x > hi ? hi : x;
}

inline float Clamp01(float x) noexcept
{
    return SafeClamp(x, 0.0f, 1.0f);
}

// Linear interpolation with the position held inside 0..maxPosition, so the
// second frame read is at most maxPosition + 1, the last frame of the data.
inline float ReadLinear(const float* data, double position, double maxPosition) noexcept
{
    const double p = SafeClamp(position, 0.0, maxPosition);
    const auto i = static_cast<uint32_t>(p);
    const auto fraction = static_cast<float>(p - static_cast<double>(i));
    const float x0 = data[i];
    return x0 + (data[i + 1] - x0) * fraction;
}

inline float DbToGain(float db) noexcept
{
    return std::pow(10.0f, 0.05f * db);
}

} // namespace Velkaro::dsp::granular_math
