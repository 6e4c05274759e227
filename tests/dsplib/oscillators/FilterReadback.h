#pragma once

#include "dsplib/oscillators/GrainEffects.h"

#include <cmath>
#include <numbers>

namespace Velkaro::dsp::testing
{

// The cutoff a state-variable filter was set to, read back from g = a2 / a1
// = tan(pi fc / fs), and its damping from a1 = 1 / (1 + g (g + k)).
inline double CutoffOf(const StateVariableFilter& filter, double sampleRate)
{
    const double g = static_cast<double>(filter.mA2) / filter.mA1;
    return std::atan(g) * sampleRate / std::numbers::pi;
}

inline double DampingOf(const StateVariableFilter& filter)
{
    const double g = static_cast<double>(filter.mA2) / filter.mA1;
    return (1.0 / filter.mA1 - 1.0) / g - g;
}

} // namespace Velkaro::dsp::testing
