#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

using Velkaro::WrapperLib::FeedbackStreamBuffer;

// One 60 Hz round of 64 feedback streams at 44.1 kHz: the audio side pushes
// a frame's 735 values into every history (8820 values each), the editor
// takes them out. The whole round has to stay well under 1 ms.
void BM_FeedbackRound64Streams(benchmark::State& state)
{
    constexpr std::size_t kStreams = 64;
    constexpr std::size_t kValuesPerFrame = 735;
    std::vector<std::unique_ptr<FeedbackStreamBuffer>> buffers;
    for (std::size_t i = 0; i < kStreams; ++i)
    {
        buffers.push_back(std::make_unique<FeedbackStreamBuffer>());
        buffers.back()->SetSampleRate(44100.0f);
    }
    std::vector<float> block(kValuesPerFrame, 0.5f);
    std::vector<float> history(8820);
    for (auto _ : state)
    {
        for (auto& buffer : buffers)
            buffer->Push(block.data(), block.size());
        for (auto& buffer : buffers)
            benchmark::DoNotOptimize(buffer->Pop(history.data(), history.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStreams * kValuesPerFrame));
}
BENCHMARK(BM_FeedbackRound64Streams)->Unit(benchmark::kMicrosecond);

} // namespace
