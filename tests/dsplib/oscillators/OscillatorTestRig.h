#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ProcessBlock.h"
#include "tests/dsplib/BlockChannels.h"

#include <fftw3.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Velkaro::dsp::testing
{

// Channel buffers for one block of a module, reached channel by channel.
class ChannelRig : public BlockChannels
{
public:
    using BlockChannels::BlockChannels;

    float* In(uint32_t channel) { return mInputs.GetChannel(channel); }
    float* Out(uint32_t channel) { return mOutputs.GetChannel(channel); }
    uint32_t Frames() const { return mBlock.mNumFrames; }
};

// Runs a module with no inputs (or inputs filled by `fill` before each
// block) and collects output channel `channel` over `samples` samples.
template <class M, class Fill>
std::vector<float> Collect(M& module, ChannelRig& rig, size_t samples, uint32_t channel, Fill fill)
{
    std::vector<float> out;
    out.reserve(samples + rig.Frames());
    while (out.size() < samples)
    {
        fill(rig, out.size());
        module.Process(rig.Block());
        out.insert(out.end(), rig.Out(channel), rig.Out(channel) + rig.Frames());
    }
    out.resize(samples);
    return out;
}

template <class M>
std::vector<float> Collect(M& module, ChannelRig& rig, size_t samples, uint32_t channel = 0)
{
    return Collect(module, rig, samples, channel, [](ChannelRig&, size_t) {});
}

// Power spectrum (|X|^2 per bin, 0..N/2) of x under a four-term
// Blackman-Harris window, by FFTW; N = x.size().
inline std::vector<double> PowerSpectrum(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<float> in(x.size());
    std::vector<fftwf_complex> out(static_cast<size_t>(n / 2 + 1));
    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * std::numbers::pi * i / n;
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        in[static_cast<size_t>(i)] = static_cast<float>(w * x[static_cast<size_t>(i)]);
    }
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<double> power(out.size());
    for (size_t k = 0; k < out.size(); ++k)
        power[k] = static_cast<double>(out[k][0]) * out[k][0] + static_cast<double>(out[k][1]) * out[k][1];
    return power;
}

// Frequency (Hz) of the strongest bin above DC.
inline double PeakFrequency(const std::vector<float>& x, double sampleRate)
{
    const std::vector<double> power = PowerSpectrum(x);
    size_t best = 1;
    for (size_t k = 2; k < power.size(); ++k)
        if (power[k] > power[best])
            best = k;
    // Parabolic interpolation on the log power around the peak.
    double offset = 0.0;
    if (best + 1 < power.size())
    {
        const double a = std::log(power[best - 1] + 1e-300);
        const double b = std::log(power[best] + 1e-300);
        const double c = std::log(power[best + 1] + 1e-300);
        const double d = a - 2.0 * b + c;
        if (d != 0.0)
            offset = 0.5 * (a - c) / d;
    }
    return (static_cast<double>(best) + offset) * sampleRate / static_cast<double>(x.size());
}

// Energy of the components that are not harmonics of f0: with f0 chosen so
// that the harmonics above Nyquist fold back between the true ones, this is
// the aliasing. Only bins below maxFrequency are counted, and every bin
// within `guard` bins of a harmonic is left out.
inline double InharmonicEnergy(const std::vector<float>& x, double sampleRate, double f0, double maxFrequency,
                               int guard = 8)
{
    const std::vector<double> power = PowerSpectrum(x);
    const double binHz = sampleRate / static_cast<double>(x.size());
    double energy = 0.0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        const double f = static_cast<double>(k) * binHz;
        if (f > maxFrequency)
            break;
        const double harmonic = std::round(f / f0) * f0;
        if (std::fabs(f - harmonic) <= guard * binHz)
            continue;
        energy += power[k];
    }
    return energy;
}

inline double Mean(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += x[i];
    return sum / static_cast<double>(to - from);
}

} // namespace Velkaro::dsp::testing
