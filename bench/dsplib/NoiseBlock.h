#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"

#include <algorithm>
#include <cstdint>

namespace Velkaro::dsp::bench
{

// One engine block at rate for a module under measurement: the same
// repeatable white noise of the given peak on inputs 0 and 1, silence on the
// other inputs (present, not connected). With no outputs the block has none.
struct NoiseBlock
{
    NoiseBlock(uint32_t inputs, uint32_t outputs, float rate, float amplitude = 0.5f)
        : frames(GetEngineBlockSize(rate)), in(std::max(inputs, 2u), frames), out(outputs, frames)
    {
        uint32_t state = 1;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i)
            {
                state = state * 1664525u + 1013904223u;
                in.GetChannel(c)[i] = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
            }
        block.mInputs = in.GetChannels();
        block.mOutputs = outputs > 0 ? out.GetChannels() : nullptr;
        block.mNumInputs = inputs;
        block.mNumOutputs = outputs;
        block.mNumFrames = frames;
    }

    // A constant on a modulation input, marked connected.
    void Modulate(uint32_t channel, float value)
    {
        in.SetConnected(channel, true);
        std::fill(in.GetChannel(channel), in.GetChannel(channel) + frames, value);
    }

    uint32_t frames;
    AudioBuffer in;
    AudioBuffer out;
    ProcessBlock block;
};

} // namespace Velkaro::dsp::bench
