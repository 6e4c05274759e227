#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/ProcessBlock.h"

#include <cstdint>

namespace Velkaro::dsp::testing
{

// Owns the input and output channels of one block of a module (with their
// connected markers) and the block that points at them.
class BlockChannels
{
public:
    BlockChannels(uint32_t numInputs, uint32_t numOutputs, uint32_t frames)
        : mInputs(numInputs, frames), mOutputs(numOutputs, frames)
    {
        mBlock.mInputs = mInputs.GetChannels();
        mBlock.mOutputs = mOutputs.GetChannels();
        mBlock.mNumInputs = numInputs;
        mBlock.mNumOutputs = numOutputs;
        mBlock.mNumFrames = frames;
    }

    ProcessBlock& Block() { return mBlock; }
    AudioBuffer& Inputs() { return mInputs; }
    AudioBuffer& Outputs() { return mOutputs; }

    // Connects an input channel and fills all its frames with a constant
    // modulation value.
    void Modulate(uint32_t channel, float value)
    {
        mInputs.SetConnected(channel, true);
        float* data = mInputs.GetChannel(channel);
        for (uint32_t i = 0; i < mInputs.GetNumFrames(); ++i)
            data[i] = value;
    }

protected:
    AudioBuffer mInputs;
    AudioBuffer mOutputs;
    ProcessBlock mBlock;
};

} // namespace Velkaro::dsp::testing
