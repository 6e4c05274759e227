#pragma once

#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/generators/IGenerator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::dsp::testing
{

// Owns the channel buffers of a block and the host transport the tests move:
// stopped or playing at a tempo, with the song position advancing by one
// block per call of Advance while playing.
class BlockHarness
{
public:
    BlockHarness(uint32_t numInputs, uint32_t numOutputs, uint32_t frames)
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
    float* Output(uint32_t channel) { return mOutputs.GetChannel(channel); }

    // Connects an input channel and fills it with a constant modulation value.
    void Modulate(uint32_t channel, float value)
    {
        mInputs.SetConnected(channel, true);
        float* data = mInputs.GetChannel(channel);
        for (uint32_t i = 0; i < mInputs.GetNumFrames(); ++i)
            data[i] = value;
    }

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

private:
    AudioBuffer mInputs;
    AudioBuffer mOutputs;
    ProcessBlock mBlock;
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

protected:
    bool Render(ProcessBlock& block) noexcept override
    {
        mLastRenderFrames = block.mNumFrames;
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
