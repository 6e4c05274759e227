// Convolution of a 10 s impulse at 48 kHz (480000 samples: a 2048-sample
// head, then 1024 x 4 and 4096 x 8 on worker 0, 32768 x 8 and 65536 x 3 on
// worker 1): what one 48-frame engine block costs the audio thread with the
// workers on, what the same block costs when every partition is computed in
// the call, and what each stage's partition costs the worker that owns it.
#include "dsplib/effects/convolution/ConvolutionEngine.h"
#include "dsplib/effects/convolution/FDLConvolution.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using namespace Velkaro::dsp;

constexpr float kConvolutionRate = 48000.0f;
constexpr std::size_t kImpulseLength = 480000;
constexpr uint32_t kBlock = 48;

std::vector<float> TenSecondImpulse()
{
    std::vector<float> h(kImpulseLength);
    uint32_t state = 1;
    for (std::size_t i = 0; i < h.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        h[i] = noise * std::exp(-6.9f * static_cast<float>(i) / static_cast<float>(h.size()));
    }
    return h;
}

void RunEngine(benchmark::State& state, bool useWorkers)
{
    const std::vector<float> h = TenSecondImpulse();
    ConvolutionEngine engine(h, h, ConvoEngineConfig::MakeDefault(h.size(), kBlock));
    engine.SetSampleRate(kConvolutionRate);
    Velkaro::simd::AlignedFloatVector inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i)
        inL[i] = inR[i] = 0.25f * std::sin(0.01f * static_cast<float>(i));
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    ProcessBlock block;
    block.mInputs = inputs;
    block.mOutputs = outputs;
    block.mNumInputs = 2;
    block.mNumOutputs = 2;
    block.mNumFrames = kBlock;
    engine.SetUseWorkers(useWorkers);
    for (auto _ : state)
    {
        engine.Process(block);
        benchmark::DoNotOptimize(outL.data());
    }
    state.counters["blocks_per_s_needed"] = kConvolutionRate / kBlock;
    engine.Terminate();
}

// The audio thread's share: head FIR, slot filling, dispatch and mixing.
void BM_Convolution10s_AudioThreadPerBlock_Workers(benchmark::State& state)
{
    RunEngine(state, true);
}
BENCHMARK(BM_Convolution10s_AudioThreadPerBlock_Workers)->Unit(benchmark::kMicrosecond);

// Everything in the call: the total cost, averaged over blocks.
void BM_Convolution10s_AllPartitionsInlinePerBlock(benchmark::State& state)
{
    RunEngine(state, false);
}
BENCHMARK(BM_Convolution10s_AllPartitionsInlinePerBlock)->Unit(benchmark::kMicrosecond);

// One stage's partition on its worker (both channels): one FFT pair and P
// spectral multiply-accumulates per N frames. Arguments: N, P.
void BM_Convolution10s_WorkerPartition(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    const uint64_t count = static_cast<uint64_t>(state.range(1));
    const std::vector<float> h = TenSecondImpulse();
    FDLConvolution left, right;
    left.Init(h.size(), h.data(), size, count, 0);
    right.Init(h.size(), h.data(), size, count, 0);
    std::vector<float> input(size, 0.1f), output(size);
    for (auto _ : state)
    {
        left.Process(size, input.data());
        left.ReadOutput(output.data(), size);
        right.Process(size, input.data());
        right.ReadOutput(output.data(), size);
        benchmark::DoNotOptimize(output.data());
    }
    // Times the partition runs per second of audio: its time x this is the
    // stage's share of its worker.
    state.counters["per_audio_s"] = static_cast<double>(kConvolutionRate) / static_cast<double>(size);
}
BENCHMARK(BM_Convolution10s_WorkerPartition)
    ->Args({1024, 4})
    ->Args({4096, 8})
    ->Args({32768, 8})
    ->Args({65536, 3})
    ->Unit(benchmark::kMicrosecond);

} // namespace
