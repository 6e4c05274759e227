#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Velkaro::dsp::convolutiontest
{

// y[n] = sum over k of h[k] x[n - k], in double: the reference every
// partitioned result is checked against.
inline std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h,
                                             std::size_t outputLength)
{
    std::vector<double> y(outputLength, 0.0);
    for (std::size_t k = 0; k < h.size(); ++k)
    {
        if (h[k] == 0.0f)
            continue;
        const double tap = h[k];
        for (std::size_t n = k; n < outputLength && n - k < x.size(); ++n)
            y[n] += tap * static_cast<double>(x[n - k]);
    }
    return y;
}

inline std::vector<float> NoiseSignal(std::size_t count, float amplitude, uint32_t seed)
{
    std::vector<float> x(count);
    uint32_t state = seed;
    for (float& v : x)
    {
        state = state * 1664525u + 1013904223u;
        v = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return x;
}

// A decaying noise impulse of the given length.
inline std::vector<float> DecayingImpulse(std::size_t length, uint32_t seed)
{
    std::vector<float> h = NoiseSignal(length, 1.0f, seed);
    for (std::size_t i = 0; i < length; ++i)
        h[i] *= static_cast<float>(std::exp(-3.0 * static_cast<double>(i) / static_cast<double>(length)));
    return h;
}

// Largest |a - b| over the first count samples.
inline double MaxError(const std::vector<float>& a, const std::vector<double>& b, std::size_t from = 0)
{
    double worst = 0.0;
    for (std::size_t i = from; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    return worst;
}

inline double Peak(const std::vector<double>& x)
{
    double peak = 0.0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

} // namespace Velkaro::dsp::convolutiontest
