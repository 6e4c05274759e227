#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ProcessBlock.h"
#include "platform/ipp/DenormalGuard.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace Velkaro::dsp::effecttest
{

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Drives an effect block by block with engine-sized blocks. Before every
// block both outputs are filled with a marker value, so a channel the effect
// fails to write shows up as that value instead of a plausible old sample.
class EffectRig
{
public:
    static constexpr float kStale = 777.0f;

    EffectRig(uint32_t numInputs, float rate)
        : mRate(rate), mFrames(GetEngineBlockSize(rate)), mInputs(numInputs, mFrames), mOutputs(2, mFrames),
          mInputPointers(mInputs.GetChannels(), mInputs.GetChannels() + numInputs),
          mOutputPointers(mOutputs.GetChannels(), mOutputs.GetChannels() + 2)
    {
        mBlock.mInputs = mInputPointers.data();
        mBlock.mOutputs = mOutputPointers.data();
        mBlock.mNumInputs = numInputs;
        mBlock.mNumOutputs = 2;
        mBlock.mNumFrames = mFrames;
    }

    uint32_t Frames() const { return mFrames; }
    float Rate() const { return mRate; }
    ProcessBlock& Block() { return mBlock; }

    // A constant on a modulation input, marked connected.
    void Modulate(uint32_t channel, float value)
    {
        mInputs.SetConnected(channel, true);
        float* data = mInputs.GetChannel(channel);
        for (uint32_t i = 0; i < mFrames; ++i)
            data[i] = value;
    }
    void RemoveRightInput() { mInputPointers[1] = nullptr; }
    void RemoveRightOutput() { mBlock.mNumOutputs = 1; }

    // Processes whole blocks; a missing right signal is silence.
    Stereo Run(Module& module, const std::vector<float>& left, const std::vector<float>& right = {})
    {
        Stereo out;
        const size_t total = left.size();
        for (size_t start = 0; start < total; start += mFrames)
        {
            float* inL = mInputs.GetChannel(0);
            float* inR = mInputs.GetChannel(1);
            for (uint32_t i = 0; i < mFrames; ++i)
            {
                const size_t k = start + i;
                inL[i] = k < total ? left[k] : 0.0f;
                inR[i] = k < right.size() ? right[k] : 0.0f;
            }
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < mFrames; ++i)
                    mOutputs.GetChannel(c)[i] = kStale;
            module.Process(mBlock);
            for (uint32_t i = 0; i < mFrames && start + i < total; ++i)
            {
                out.left.push_back(mOutputs.GetChannel(0)[i]);
                out.right.push_back(mOutputs.GetChannel(1)[i]);
            }
        }
        return out;
    }

private:
    float mRate;
    uint32_t mFrames;
    AudioBuffer mInputs;
    AudioBuffer mOutputs;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    ProcessBlock mBlock;
};

// Both channels of `input` through the effect. With `flushDenormals` the run
// (and only the run: the effect was set up before) is under a DenormalGuard.
inline Stereo RunBothChannels(EffectRig& rig, Module& effect, const std::vector<float>& input,
                              bool flushDenormals)
{
    if (flushDenormals)
    {
        Platform::DenormalGuard guard;
        return rig.Run(effect, input, input);
    }
    return rig.Run(effect, input, input);
}

// The same render made twice, plainly and with denormals flushed.
struct PlainAndFlushed
{
    Stereo plain;
    Stereo flushed;
};

template <class Render> PlainAndFlushed RenderPlainAndFlushed(Render render)
{
    PlainAndFlushed both;
    both.plain = render(false);
    both.flushed = render(true);
    return both;
}

inline bool BitIdentical(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Index of the first sample louder than `threshold`; x.size() when none is.
inline size_t Onset(const std::vector<float>& x, float threshold = 1e-4f)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return i;
    return x.size();
}

inline std::vector<float> Impulse(size_t count)
{
    std::vector<float> x(count, 0.0f);
    x[0] = 1.0f;
    return x;
}

inline std::vector<float> Sine(double frequency, double rate, double amplitude, size_t count)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return x;
}

// Deterministic white noise in -amplitude..amplitude.
inline std::vector<float> Noise(size_t count, float amplitude, uint32_t seed = 12345)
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

// Noise of `amplitude` for the first `burst` samples, silence after: what
// follows the burst is the effect's own tail.
inline std::vector<float> NoiseBurst(size_t count, size_t burst, float amplitude)
{
    std::vector<float> x = Noise(count, amplitude);
    std::fill(x.begin() + static_cast<std::ptrdiff_t>(burst), x.end(), 0.0f);
    return x;
}

// Magnitude of the response at a frequency from an impulse response (one
// DFT bin evaluated directly, double precision).
inline double MagnitudeAt(const std::vector<float>& response, double frequency, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    for (size_t k = 0; k < response.size(); ++k)
        sum += static_cast<double>(response[k]) * std::polar(1.0, -w * static_cast<double>(k));
    return std::abs(sum);
}

// Amplitude of one sinusoidal component of a steady signal (the window
// holds whole periods or is long enough for the leakage to be small).
inline double ToneAmplitude(const std::vector<float>& x, size_t from, double frequency, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    for (size_t k = from; k < x.size(); ++k)
        sum += static_cast<double>(x[k]) * std::polar(1.0, -w * static_cast<double>(k));
    return 2.0 * std::abs(sum) / static_cast<double>(x.size() - from);
}

inline double ToDb(double gain)
{
    return 20.0 * std::log10(gain);
}

inline bool AllFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

inline size_t CountSubnormal(const std::vector<float>& x)
{
    size_t count = 0;
    for (float v : x)
        count += std::fpclassify(v) == FP_SUBNORMAL ? 1 : 0;
    return count;
}

inline float PeakOf(const std::vector<float>& x, size_t from = 0)
{
    float peak = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

// A second-order transfer function in z^-1, evaluated on the unit circle.
struct Biquad
{
    double b0, b1, b2, a0, a1, a2;

    double Magnitude(double frequency, double rate) const
    {
        const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
        const std::complex<double> z2 = z1 * z1;
        return std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
    }
};

// The audio-EQ cookbook designs (bilinear transform with prewarping), in
// their published form with unnormalised a0, double precision.
namespace Cookbook
{

struct Terms
{
    double A, w0, cs, alpha;
};

inline Terms Prepare(double frequency, double rate, double q, double gainDb)
{
    Terms t;
    t.A = std::pow(10.0, gainDb / 40.0);
    t.w0 = 2.0 * std::numbers::pi * frequency / rate;
    t.cs = std::cos(t.w0);
    t.alpha = std::sin(t.w0) / (2.0 * q);
    return t;
}

inline Biquad LowPass(double f, double fs, double q)
{
    const Terms t = Prepare(f, fs, q, 0.0);
    return {(1 - t.cs) / 2, 1 - t.cs, (1 - t.cs) / 2, 1 + t.alpha, -2 * t.cs, 1 - t.alpha};
}

inline Biquad HighPass(double f, double fs, double q)
{
    const Terms t = Prepare(f, fs, q, 0.0);
    return {(1 + t.cs) / 2, -(1 + t.cs), (1 + t.cs) / 2, 1 + t.alpha, -2 * t.cs, 1 - t.alpha};
}

// Constant skirt gain: peak gain Q.
inline Biquad BandPass(double f, double fs, double q)
{
    const Terms t = Prepare(f, fs, q, 0.0);
    return {q * t.alpha, 0.0, -q * t.alpha, 1 + t.alpha, -2 * t.cs, 1 - t.alpha};
}

inline Biquad Notch(double f, double fs, double q)
{
    const Terms t = Prepare(f, fs, q, 0.0);
    return {1.0, -2 * t.cs, 1.0, 1 + t.alpha, -2 * t.cs, 1 - t.alpha};
}

inline Biquad Peaking(double f, double fs, double q, double gainDb)
{
    const Terms t = Prepare(f, fs, q, gainDb);
    return {1 + t.alpha * t.A, -2 * t.cs, 1 - t.alpha * t.A, 1 + t.alpha / t.A, -2 * t.cs, 1 - t.alpha / t.A};
}

inline Biquad LowShelf(double f, double fs, double q, double gainDb)
{
    const Terms t = Prepare(f, fs, q, gainDb);
    const double A = t.A, cs = t.cs, s = 2 * std::sqrt(A) * t.alpha;
    return {A * ((A + 1) - (A - 1) * cs + s), 2 * A * ((A - 1) - (A + 1) * cs),
            A * ((A + 1) - (A - 1) * cs - s), (A + 1) + (A - 1) * cs + s,
            -2 * ((A - 1) + (A + 1) * cs),    (A + 1) + (A - 1) * cs - s};
}

inline Biquad HighShelf(double f, double fs, double q, double gainDb)
{
    const Terms t = Prepare(f, fs, q, gainDb);
    const double A = t.A, cs = t.cs, s = 2 * std::sqrt(A) * t.alpha;
    return {A * ((A + 1) + (A - 1) * cs + s), -2 * A * ((A - 1) + (A + 1) * cs),
            A * ((A + 1) + (A - 1) * cs - s), (A + 1) - (A - 1) * cs + s,
            2 * ((A - 1) - (A + 1) * cs),     (A + 1) - (A - 1) * cs - s};
}

} // namespace Cookbook

} // namespace Velkaro::dsp::effecttest
