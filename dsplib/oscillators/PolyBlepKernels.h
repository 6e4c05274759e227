#pragma once

#include <cmath>

namespace Velkaro::dsp::polyblep
{

// The correction kernels shared by the band-limited waveform modules: a
// polynomial band-limited step four samples wide (two on each side of a
// discontinuity) and its integral for breaks in slope. tau is the distance in
// samples from the current sample to the discontinuity; both kernels are 0
// outside 0 <= tau < 2. Pure functions in single precision, for the audio
// thread.

// Step residual: R(0) = -1, R(2) ~ 0, negative on [0, 2).
inline float StepResidual(float tau) noexcept
{
    return -1.0f + tau * (1.2420912f +
                          tau * (0.082739435f +
                                 tau * (-0.7522737f +
                                        tau * (0.37992996f + tau * (-0.0577479f + tau * -0.00043589083f)))));
}

// Integral of StepResidual from tau to 2 (its derivative is -R); I(0) = -0.49667034.
inline float RampResidual(float tau) noexcept
{
    return -0.49667034f +
           tau * (1.0f +
                  tau * (-0.6210456f +
                         tau * (-0.02757981f +
                                tau * (0.18806842f +
                                       tau * (-0.07598599f + tau * (0.00962465f + tau * 0.00006227012f))))));
}

// The kernels gated by the two-sample window: a distance of 2 or more, and a
// NaN distance, contribute nothing.
inline float StepResidualWithin(float tau) noexcept
{
    return (tau >= 0.0f && tau < 2.0f) ? StepResidual(tau) : 0.0f;
}

inline float RampResidualWithin(float tau) noexcept
{
    return (tau >= 0.0f && tau < 2.0f) ? RampResidual(tau) : 0.0f;
}

// y - floor(y), for any y.
inline float Wrap(float y) noexcept
{
    const float w = y - std::floor(y);
    // A tiny negative y gives 1 - tiny, which rounds to exactly 1 in single
    // precision; the phase must stay below 1.
    return w < 1.0f ? w : 0.0f;
}

// The distance marker of "no event near": the largest float.
inline constexpr float kNoEvent = 3.4028235e38f;

} // namespace Velkaro::dsp::polyblep
