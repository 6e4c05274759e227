#pragma once

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

// The partition layout of one convolution engine: a head of H samples
// convolved directly, then stages of P uniform partitions of N samples each,
// laid end to end along the impulse from offset H on. A stage's worker says
// which background thread computes it (kAudioThread: the audio thread). The
// worker indices that occur are 0 to W - 1, and no two stages share a
// partition size.
struct ConvoEngineConfig
{
    static constexpr uint64_t kAudioThread = ~uint64_t{0};

    struct Stage
    {
        uint64_t mPartitionSize = 0;
        uint64_t mPartitionCount = 0;
        uint64_t mWorker = kAudioThread;

        bool operator==(const Stage&) const = default;
    };

    uint64_t mHeadLength = 0;
    std::vector<Stage> mStages;

    // The default layout for an impulse of length samples and engine blocks
    // of blockLength frames: the head alone up to 2048 samples; beyond that a
    // head of max(2048, 2 x blockLength), then up to 4 partitions of 1024
    // and 8 of 4096 on worker 0, up to 8 of 32768 and as many of 65536 as
    // needed on worker 1. The last stage ends at or past the impulse's end.
    // The first partition of every stage starts at least one partition plus
    // a block into the impulse, so its result is due only after it can be
    // computed: the engine adds no latency.
    static ConvoEngineConfig MakeDefault(uint64_t length, uint64_t blockLength);
};

} // namespace Velkaro::dsp
