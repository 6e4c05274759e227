#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/Module.h"
#include "dsplib/framework/ProcessBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Velkaro::testing
{

// Runs a per-voice stage over whole signals in engine-sized blocks. Channels
// 0 and 1 carry the signal; every other input channel keeps whatever a test
// wrote into it (a constant control) together with its marker.
class VoiceStageHarness
{
public:
    VoiceStageHarness(uint32_t inputs, uint32_t outputs, uint32_t blockFrames)
        : mInputs(inputs, blockFrames), mOutputs(outputs, blockFrames), mBlockFrames(blockFrames)
    {
    }

    // A constant on a control channel, marked connected or not.
    void SetControl(uint32_t channel, float value, bool connected)
    {
        float* data = mInputs.GetChannel(channel);
        for (uint32_t i = 0; i < mBlockFrames; ++i)
            data[i] = value;
        mInputs.SetConnected(channel, connected);
    }

    float* Input(uint32_t channel) { return mInputs.GetChannel(channel); }
    float* Output(uint32_t channel) { return mOutputs.GetChannel(channel); }

    dsp::ProcessBlock& Block(uint32_t frames)
    {
        mBlock.mInputs = mInputs.GetChannels();
        mBlock.mOutputs = mOutputs.GetChannels();
        mBlock.mNumInputs = mInputs.GetNumChannels();
        mBlock.mNumOutputs = mOutputs.GetNumChannels();
        mBlock.mNumFrames = frames;
        return mBlock;
    }

    // One block of the given frames through the module.
    bool Run(dsp::Module& module, uint32_t frames) { return module.Process(Block(frames)); }

    // Both signals (equal length) through the module, block by block; the
    // outputs are appended to outLeft / outRight.
    void RunStereo(dsp::Module& module, const std::vector<float>& left, const std::vector<float>& right,
                   std::vector<float>& outLeft, std::vector<float>& outRight)
    {
        for (size_t start = 0; start < left.size(); start += mBlockFrames)
        {
            const auto frames = static_cast<uint32_t>(std::min<size_t>(mBlockFrames, left.size() - start));
            for (uint32_t i = 0; i < frames; ++i)
            {
                Input(0)[i] = left[start + i];
                Input(1)[i] = right[start + i];
            }
            module.Process(Block(frames));
            outLeft.insert(outLeft.end(), Output(0), Output(0) + frames);
            outRight.insert(outRight.end(), Output(1), Output(1) + frames);
        }
    }

    uint32_t GetBlockFrames() const { return mBlockFrames; }

private:
    dsp::AudioBuffer mInputs;
    dsp::AudioBuffer mOutputs;
    dsp::ProcessBlock mBlock;
    uint32_t mBlockFrames;
};

inline std::vector<float> Sine(double frequency, double rate, double amplitude, size_t frames)
{
    std::vector<float> x(frames);
    for (size_t n = 0; n < frames; ++n)
        x[n] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * n / rate));
    return x;
}

// Amplitude of the component at `frequency` over frames [start, start +
// count), by projection onto sine and cosine; exact for a whole number of
// cycles in the window.
inline double ToneAmplitude(const std::vector<float>& y, double frequency, double rate, size_t start,
                            size_t count)
{
    double c = 0.0;
    double s = 0.0;
    for (size_t n = start; n < start + count; ++n)
    {
        const double phase = 2.0 * std::numbers::pi * frequency * n / rate;
        c += y[n] * std::cos(phase);
        s += y[n] * std::sin(phase);
    }
    return 2.0 * std::sqrt(c * c + s * s) / static_cast<double>(count);
}

inline double ToDb(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Marsaglia's xorshift32 (13, 17, 5), written out here as the reference the
// engine's random draws are checked against.
inline uint32_t XorShift32(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace Velkaro::testing
