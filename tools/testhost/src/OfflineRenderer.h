#pragma once

#include "tools/testhost/src/HostOptions.h"
#include "tools/testhost/src/NoteSequence.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace Velkaro::TestHost
{
struct SChannelLevel
{
    double mPeak = 0.0;
    double mRms = 0.0;
};

// A parameter change at a time of the render, resolved to its parameter.
struct SScheduledChange
{
    juce::AudioProcessorParameter* mParameter = nullptr;
    float mValue = 0.0f;
    double mSeconds = 0.0;
};

struct SRenderResult
{
    int64_t mSamples = 0;
    std::vector<SChannelLevel> mChannels;
};

// Plays a note sequence through a plug-in faster than real time, block by
// block on the calling thread, and writes every output channel to a WAV file.
class COfflineRenderer
{
public:
    COfflineRenderer(juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

    // Throws CHostError when the plug-in has no outputs or the file cannot be
    // written; the target file is only replaced once it is complete.
    // Changes are applied, in time order, before the block holding their time.
    SRenderResult Render(const CNoteSequence& notes, double durationSeconds, const std::string& wavPath,
                         EWavFormat format, std::vector<SScheduledChange> changes = {});

private:
    juce::AudioPluginInstance& mInstance;
    double mSampleRate;
    int mBlockSize;
};
} // namespace Velkaro::TestHost
