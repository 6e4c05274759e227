#pragma once

// Shared helpers of the processor adapter tests: a processor over the
// stand-in synth, owned the way the plug-in owns one, and a host-side
// process data record with its buffers.

#include "StandInSynth.h"
#include "engine/processor/DsplibProcessor.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Velkaro::Processor::Testing
{

using TestProcessor = DsplibProcessor<StandInSynth>;

// Released through the interface's deleting destructor, as the plug-in does.
struct ProcessorDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};
using ProcessorPtr = std::unique_ptr<IProcessor, ProcessorDeleter>;

inline ProcessorPtr MakeProcessor()
{
    return ProcessorPtr(TestProcessor::Create());
}

inline TestProcessor& AsTest(IProcessor& processor)
{
    return static_cast<TestProcessor&>(processor);
}

// Two main outputs of up to kMaxFrames frames, filled with a marker value so
// that clearing shows.
struct HostBlock
{
    static constexpr uint32_t kMaxFrames = 256;
    static constexpr float kStale = 9.0f;

    alignas(16) float mLeft[kMaxFrames];
    alignas(16) float mRight[kMaxFrames];
    float* mOutputs[2] = {mLeft, mRight};
    VelkaroProcessData mData{};

    explicit HostBlock(uint32_t frames)
    {
        std::fill_n(mLeft, kMaxFrames, kStale);
        std::fill_n(mRight, kMaxFrames, kStale);
        mData.mOutputs = mOutputs;
        mData.mOutputChannelCount = 2;
        mData.mFrameCount = frames;
        mData.mTempo = 120.0f;
    }
};

// One engine block as the plug-in drives it.
inline bool RunEngineBlock(IProcessor_V5& processor, HostBlock& block,
                           const VelkaroMIDIPacket* packets = nullptr, uint32_t packetCount = 0)
{
    processor.BeginBlock();
    processor.EndParameterChanges();
    for (uint32_t i = 0; i < packetCount; ++i)
        processor.AddEvent(&packets[i]);
    return processor.Process(&block.mData);
}

} // namespace Velkaro::Processor::Testing
