#pragma once

// A plug-in instance played as a host's audio thread plays it, for the
// benchmarks of the plug-in object: one block at a time with its buffers,
// event list and parameter changes made once, and the probe note that
// brings an instance's default samples in.

#include "tests/integration/validator/BundleHost.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Velkaro::Bench
{

constexpr double kInstanceRate = 48000.0;
constexpr int kInstanceMaxBlock = 512;
// The largest block a row asks for (the chord's); instances that run it are
// set up for it.
constexpr int kInstanceLargestBlock = 4096;

// process() as a host's audio thread calls it: buffers, event list and
// parameter changes made once, any block size up to kInstanceLargestBlock.
class InstanceHostBlock
{
public:
    explicit InstanceHostBlock(PluginChecks::CVst3Instance& instance) : mProcessor(instance.Processor())
    {
        mChannels[0] = mLeft.data();
        mChannels[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mChannels;
        mContext.state =
            Steinberg::Vst::ProcessContext::kPlaying | Steinberg::Vst::ProcessContext::kTempoValid;
        mContext.sampleRate = kInstanceRate;
        mContext.tempo = 120.0;
        mData.processMode = Steinberg::Vst::kRealtime;
        mData.symbolicSampleSize = Steinberg::Vst::kSample32;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.inputEvents = &mEvents;
        mData.inputParameterChanges = &mChanges;
        mData.processContext = &mContext;
    }

    void AddEvent(Steinberg::Vst::Event event) { mEvents.addEvent(event); }
    Velkaro::Vst3::ParameterChanges& Changes() { return mChanges; }

    // As a host whose transport stands and that has no play head: the
    // context holds the rate alone, the position never moves, and the
    // block takes lists for the plug-in's output notes and values.
    void StandLikeAHostWithoutPlayHead()
    {
        mContext = Steinberg::Vst::ProcessContext{};
        mContext.sampleRate = kInstanceRate;
        mMoving = false;
        mData.outputEvents = &mOutputEvents;
        mData.outputParameterChanges = &mOutputChanges;
    }

    void AddPoint(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value)
    {
        Steinberg::int32 queueIndex = 0;
        if (Steinberg::Vst::IParamValueQueue* queue = mChanges.addParameterData(id, queueIndex))
        {
            Steinberg::int32 pointIndex = 0;
            queue->addPoint(offset, value, pointIndex);
        }
    }

    // One block; the events and changes given are consumed.
    float Run(int frames)
    {
        mData.numSamples = frames;
        mProcessor->process(mData);
        if (mMoving)
            mContext.projectTimeSamples += frames;
        mEvents.clear();
        mChanges.clear();
        mOutputEvents.clear();
        mOutputChanges.clear();
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i)
            peak = std::max({peak, std::fabs(mLeft[static_cast<std::size_t>(i)]),
                             std::fabs(mRight[static_cast<std::size_t>(i)])});
        return peak;
    }

private:
    Steinberg::Vst::IAudioProcessor* mProcessor;
    std::vector<float> mLeft = std::vector<float>(kInstanceLargestBlock);
    std::vector<float> mRight = std::vector<float>(kInstanceLargestBlock);
    float* mChannels[2]{};
    Steinberg::Vst::AudioBusBuffers mBus{};
    Steinberg::Vst::ProcessContext mContext{};
    Velkaro::Vst3::EventList mEvents{256};
    Velkaro::Vst3::ParameterChanges mChanges{256, 256};
    Velkaro::Vst3::EventList mOutputEvents{256};
    Velkaro::Vst3::ParameterChanges mOutputChanges{256, 256};
    Steinberg::Vst::ProcessData mData{};
    bool mMoving = true;
};

// Starts the instance and strikes a probe note in the first block it plays
// through `block`, then plays blocks until the note sounds: one each
// millisecond while it is silent, as the default preset's samples come in
// off the audio thread. The note is left held; false when the instance
// does not start or has not sounded within 10 s.
bool StartUntilSound(PluginChecks::CVst3Instance& instance, InstanceHostBlock& block,
                     double* firstBlockSeconds = nullptr,
                     std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(),
                     int maxBlock = kInstanceMaxBlock);

// A started instance that has sounded a probe note, so that its default
// preset's samples are in, and let it die away; false when it never sounds
// within 10 s.
bool StartAndSound(PluginChecks::CVst3Instance& instance, double* firstBlockSeconds = nullptr,
                   std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(),
                   int maxBlock = kInstanceMaxBlock);

// Construction to sound of the process's first instance, which loads the
// engine and converts the default sample; negative until one has sounded.
extern double gFirstInstanceSeconds;

} // namespace Velkaro::Bench
