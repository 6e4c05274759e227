#pragma once

#include "dsplib/framework/ProcessBlock.h"

#include <algorithm>
#include <cstdint>

namespace Velkaro::dsp
{

// Runs render on the block in pieces of at most maxFrames frames (the engine
// block length the effect sized its work buffers for). The engine never
// hands an effect more, but a longer block would otherwise run past those
// buffers: here it is processed as consecutive engine blocks instead. Only the
// audio channels (inputs and outputs 0 and 1) move on with each piece; every
// other input is a modulation buffer read at its first sample, whose marker
// float sits just before it, so its pointer stays as it is.
//
// render(ProcessBlock&) is called on the audio thread; no allocation.
template <class Render>
void ForEachEngineBlock(ProcessBlock& block, uint32_t maxFrames, Render&& render) noexcept
{
    if (block.mNumFrames <= maxFrames || maxFrames == 0)
    {
        render(block);
        return;
    }
    constexpr uint32_t kMaxPointers = 16;
    constexpr uint32_t kAudioChannels = 2;
    float* inputs[kMaxPointers] = {};
    float* outputs[kMaxPointers] = {};
    const uint32_t numInputs = block.mInputs != nullptr ? std::min(block.mNumInputs, kMaxPointers) : 0;
    const uint32_t numOutputs = block.mOutputs != nullptr ? std::min(block.mNumOutputs, kMaxPointers) : 0;
    ProcessBlock piece = block;
    piece.mInputs = numInputs > 0 ? inputs : nullptr;
    piece.mOutputs = numOutputs > 0 ? outputs : nullptr;
    piece.mNumInputs = numInputs;
    piece.mNumOutputs = numOutputs;
    for (uint32_t offset = 0; offset < block.mNumFrames; offset += maxFrames)
    {
        for (uint32_t i = 0; i < numInputs; ++i)
        {
            float* base = block.mInputs[i];
            inputs[i] = (i < kAudioChannels && base != nullptr) ? base + offset : base;
        }
        for (uint32_t i = 0; i < numOutputs; ++i)
        {
            float* base = block.mOutputs[i];
            outputs[i] = (i < kAudioChannels && base != nullptr) ? base + offset : base;
        }
        piece.mNumFrames = std::min(maxFrames, block.mNumFrames - offset);
        render(piece);
    }
}

} // namespace Velkaro::dsp
