#pragma once

// The amplitude of one partial of a rendered signal: what a case listens for
// when it asks which note, or which of a sample's tones, sounds.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Velkaro::Testing
{

// The amplitude of the partial at `hz` in x[from, from + length) of a signal
// at `rate`, by a Hann-windowed transform at that one frequency.
inline double ToneLevel(const std::vector<float>& x, std::size_t from, std::size_t length, double hz,
                        double rate)
{
    double re = 0.0;
    double im = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(length - 1));
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += w * x[from + i] * std::cos(phase);
        im -= w * x[from + i] * std::sin(phase);
        weights += w;
    }
    return 2.0 * std::hypot(re, im) / weights;
}

} // namespace Velkaro::Testing
