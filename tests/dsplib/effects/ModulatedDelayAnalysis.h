#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace Velkaro::dsp::effecttest
{

// Instantaneous delay (samples) of `out` against `in` for a steady tone of
// `period` samples: both are demodulated at the tone and averaged over one
// period (which removes the image at twice the tone), the phase difference
// is unwrapped along the signal and divided by the tone's angular frequency.
// The result holds one value per sample from `from` on; the absolute delay
// is known up to whole periods, so `nominal` (samples) picks the multiple
// whose mean lies nearest to it.
inline std::vector<double> TrackDelay(const std::vector<float>& in, const std::vector<float>& out,
                                      size_t period, size_t from, double nominal)
{
    const double w = 2.0 * std::numbers::pi / static_cast<double>(period);
    const size_t count = std::min(in.size(), out.size());
    std::vector<double> delay;
    if (count < from + period)
        return delay;
    std::complex<double> sumIn = 0.0;
    std::complex<double> sumOut = 0.0;
    const auto carrier = [w](size_t n) { return std::polar(1.0, -w * static_cast<double>(n)); };
    for (size_t n = from; n < from + period; ++n)
    {
        sumIn += static_cast<double>(in[n]) * carrier(n);
        sumOut += static_cast<double>(out[n]) * carrier(n);
    }
    double previous = 0.0;
    double unwrap = 0.0;
    for (size_t n = from + period;; ++n)
    {
        double phase = std::arg(sumIn) - std::arg(sumOut);
        if (!delay.empty())
        {
            while (phase + unwrap - previous > std::numbers::pi)
                unwrap -= 2.0 * std::numbers::pi;
            while (phase + unwrap - previous < -std::numbers::pi)
                unwrap += 2.0 * std::numbers::pi;
        }
        previous = phase + unwrap;
        delay.push_back(previous / w);
        if (n >= count)
            break;
        sumIn += static_cast<double>(in[n]) * carrier(n) -
                 static_cast<double>(in[n - period]) * carrier(n - period);
        sumOut += static_cast<double>(out[n]) * carrier(n) -
                  static_cast<double>(out[n - period]) * carrier(n - period);
    }
    double mean = 0.0;
    for (double d : delay)
        mean += d;
    mean /= static_cast<double>(delay.size());
    const double shift =
        std::round((nominal - mean) / static_cast<double>(period)) * static_cast<double>(period);
    for (double& d : delay)
        d += shift;
    return delay;
}

// Centre of mass of a response between two indices: for an all-pass
// fractional delay k + f this is the delay at DC, k + f.
inline double Centroid(const std::vector<float>& h, size_t from, size_t to)
{
    double moment = 0.0;
    double mass = 0.0;
    for (size_t n = from; n < to && n < h.size(); ++n)
    {
        moment += static_cast<double>(n) * h[n];
        mass += h[n];
    }
    return moment / mass;
}

// Amplitude and phase of one component of a sampled curve (cycles per
// sample `f`), over whole cycles from the start.
inline std::complex<double> Component(const std::vector<double>& x, double f)
{
    const size_t cycles = static_cast<size_t>(std::floor(static_cast<double>(x.size()) * f));
    const size_t length = static_cast<size_t>(std::round(static_cast<double>(cycles) / f));
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < length && n < x.size(); ++n)
        sum += x[n] * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(n));
    return 2.0 * sum / static_cast<double>(length);
}

inline double MeanOf(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v;
    return sum / static_cast<double>(x.size());
}

} // namespace Velkaro::dsp::effecttest
