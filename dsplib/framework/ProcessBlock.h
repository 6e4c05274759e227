#pragma once

#include "dsplib/framework/EngineEventQueue.h"

#include <cstddef>
#include <cstdint>

namespace Velkaro::dsp
{

// The record handed to Module::Process for one engine block. Built on the
// stack by its caller; a module may copy it and adjust the copy for an inner
// module (buffer tables and counts), keeping every other field.
//
// Buffers are 16-byte aligned and hold mNumFrames floats; mNumFrames is a
// multiple of 4 and at most the engine block size. Inside a voice, input
// buffers carry modulation signals: a buffer counts as connected when the
// float stored just before its first sample is non-zero (see AudioBuffer).
struct ProcessBlock
{
    float** mInputs = nullptr;
    float** mSideChainInputs = nullptr; // no framework module reads them
    float** mOutputs = nullptr;
    float** mAuxOutputs = nullptr;
    EngineEventQueue* mEventsIn = nullptr;
    EngineEventQueue* mEventsOut = nullptr;
    uint32_t mNumInputs = 0;
    uint32_t mNumSideChainInputs = 0;
    uint32_t mNumOutputs = 0;
    uint32_t mNumAuxOutputs = 0;
    uint32_t mNumFrames = 0;
    float mTempo = 120.0f;      // beats per minute
    float mSongPosition = 0.0f; // quarter notes at the block start
    bool mPlaying = false;
    int32_t mOffline = 0; // the mode field: 1 while the host renders offline, else 0
};

static_assert(sizeof(void*) != 8 || offsetof(ProcessBlock, mNumInputs) == 48);
static_assert(sizeof(void*) != 8 || offsetof(ProcessBlock, mNumFrames) == 64);
static_assert(sizeof(void*) != 8 || offsetof(ProcessBlock, mOffline) == 80);

// True when input channel `input` of the block exists, is not null and its
// marker float (just before the first sample) is non-zero.
inline bool IsInputConnected(const ProcessBlock& block, uint32_t input) noexcept
{
    if (input >= block.mNumInputs || block.mInputs == nullptr)
        return false;
    const float* buffer = block.mInputs[input];
    return buffer != nullptr && buffer[-1] != 0.0f;
}

} // namespace Velkaro::dsp
