#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/generators/IGenerator.h"
#include "tests/dsplib/BlockChannels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp::testing
{

// Owns the channel buffers of a block and the host transport the tests move:
// stopped or playing at a tempo, with the song position advancing by one
// block per call of Advance while playing.
class BlockHarness : public BlockChannels
{
public:
    using BlockChannels::BlockChannels;

    float* Output(uint32_t channel) { return mOutputs.GetChannel(channel); }

    void SetTransport(float tempo, bool playing, float songPosition = 0.0f)
    {
        mBlock.mTempo = tempo;
        mBlock.mPlaying = playing;
        mBlock.mSongPosition = songPosition;
    }

    // Moves the song position on by one block while playing.
    void Advance(float sampleRate)
    {
        if (mBlock.mPlaying)
            mBlock.mSongPosition +=
                static_cast<float>(mBlock.mNumFrames) * mBlock.mTempo / (60.0f * sampleRate);
    }
};

// A generator whose Render records the per-step buffers, so tests observe
// the phase engine itself.
class ProbeGenerator : public IGenerator
{
public:
    explicit ProbeGenerator(uint32_t maxInputs = 2, uint32_t maxOutputs = 2)
        : IGenerator("Probe", maxInputs, maxOutputs, std::vector<std::string>{})
    {
    }

    // Per recorded step.
    std::vector<float> mPhases;
    std::vector<float> mTriggers;
    std::vector<float> mCycles;
    uint32_t mLastRenderFrames = 0;

    void Clear()
    {
        mPhases.clear();
        mTriggers.clear();
        mCycles.clear();
    }

    // Step indices at which a cycle started.
    std::vector<size_t> TriggerSteps() const
    {
        std::vector<size_t> steps;
        for (size_t i = 0; i < mTriggers.size(); ++i)
            if (mTriggers[i] > 0.5f)
                steps.push_back(i);
        return steps;
    }

    // While false the generator is told nobody reads its buffers, and the
    // probe records nothing.
    bool mRead = true;

protected:
    bool AreStepBuffersRead() noexcept override { return mRead; }

    bool Render(ProcessBlock& block) noexcept override
    {
        mLastRenderFrames = block.mNumFrames;
        if (!mRead)
            return true;
        for (uint32_t i = 0; i < block.mNumFrames; ++i)
        {
            mPhases.push_back(GetPhaseBuffer()[i]);
            mTriggers.push_back(GetTriggerBuffer()[i]);
            mCycles.push_back(GetCycleBuffer()[i]);
        }
        return true;
    }
};

// Runs blocks until at least `steps` steps were recorded or `maxBlocks` ran.
inline void RunSteps(ProbeGenerator& generator, BlockHarness& harness, float sampleRate, size_t steps,
                     size_t maxBlocks = 1u << 20)
{
    for (size_t b = 0; b < maxBlocks && generator.mPhases.size() < steps; ++b)
    {
        generator.Process(harness.Block());
        harness.Advance(sampleRate);
    }
}

} // namespace Velkaro::dsp::testing
