#pragma once

#include <array>
#include <cstddef>

namespace Velkaro::dsp::FilterLevelCompensation
{

// Level compensation, in dB over Q, of the cascaded state-variable filters
// (the multimode biquad and the multimode filter use the same figures): rows
// are the stage count 1..3, columns the Q points of kQ. Low-pass and
// high-pass use kLowHigh, band-pass kBand.
inline constexpr std::array<float, 6> kQ = {0.5f, 1.25f, 2.5f, 5.0f, 10.0f, 15.0f};
inline constexpr float kLowHigh[3][6] = {
    {0.0f, -1.0f, -2.0f, -3.0f, -5.0f, -6.0f},
    {0.0f, -1.5f, -3.0f, -11.0f, -22.0f, -28.0f},
    {0.0f, -3.0f, -10.0f, -22.0f, -36.0f, -48.0f},
};
inline constexpr float kBand[3][6] = {
    {6.0f, 4.0f, 2.0f, -2.0f, -6.0f, -8.0f},
    {12.0f, 6.0f, 0.0f, -12.0f, -22.0f, -24.0f},
    {20.0f, 10.0f, -3.0f, -18.0f, -36.0f, -48.0f},
};

// Linear interpolation of a row over kQ; held at the end values outside it
// (NaN reads as the first point).
inline float InterpolateOverQ(const float* row, float q) noexcept
{
    if (!(q > kQ.front()))
        return row[0];
    if (q >= kQ.back())
        return row[kQ.size() - 1];
    std::size_t i = 1;
    while (q > kQ[i])
        ++i;
    const float q0 = kQ[i - 1];
    const float q1 = kQ[i];
    return row[i - 1] + (row[i] - row[i - 1]) * (q - q0) / (q1 - q0);
}

} // namespace Velkaro::dsp::FilterLevelCompensation
