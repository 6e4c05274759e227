#pragma once

#include "dsplib/framework/ProcessBlock.h"

#include <algorithm>
#include <cstdint>

namespace Velkaro::dsp
{

// The audio channels an effect reads and writes in one block: inputs 0 and 1
// are left and right, outputs 0 and 1 likewise. A caller may leave the right
// input or output (or both) absent, so the channel count an effect asks for
// is only what it may compute.
//
// Invariant the effects rely on: after CompleteOutputs every present output
// holds this block's audio. A mono pass writes output 1 as a copy of output 0
// instead of leaving whatever the caller's buffer held before (stale audio of
// an earlier block would otherwise reach the right channel). Without a left
// input or left output there is nothing to compute and the present outputs
// are cleared.
//
// Plain record built on the stack per block; noexcept, no allocation.
struct StereoChannels
{
    const float* mIn[2] = {nullptr, nullptr};
    float* mOut[2] = {nullptr, nullptr};
    uint32_t mCount = 0; // channels to compute: 0, 1 or 2

    // requested: the effect's channel setting; anything but 2 means 1.
    static StereoChannels Resolve(const ProcessBlock& block, uint32_t requested) noexcept
    {
        StereoChannels channels;
        for (uint32_t c = 0; c < 2; ++c)
        {
            if (block.mInputs != nullptr && c < block.mNumInputs)
                channels.mIn[c] = block.mInputs[c];
            if (block.mOutputs != nullptr && c < block.mNumOutputs)
                channels.mOut[c] = block.mOutputs[c];
        }
        if (channels.mIn[0] == nullptr || channels.mOut[0] == nullptr)
            channels.mCount = 0;
        else if (requested == 2 && channels.mIn[1] != nullptr && channels.mOut[1] != nullptr)
            channels.mCount = 2;
        else
            channels.mCount = 1;
        return channels;
    }

    // Frames [offset, offset + frames) of the outputs the pass did not compute.
    void CompleteOutputs(uint32_t offset, uint32_t frames) const noexcept
    {
        if (mCount == 0)
        {
            for (float* out : mOut)
                if (out != nullptr)
                    std::fill(out + offset, out + offset + frames, 0.0f);
            return;
        }
        if (mCount == 1 && mOut[1] != nullptr && mOut[1] != mOut[0])
            std::copy(mOut[0] + offset, mOut[0] + offset + frames, mOut[1] + offset);
    }
};

} // namespace Velkaro::dsp
