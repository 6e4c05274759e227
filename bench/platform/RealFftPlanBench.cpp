#include <benchmark/benchmark.h>

#include <random>

#include "platform/ipp/AlignedMemory.h"
#include "platform/ipp/DenormalGuard.h"
#include "platform/ipp/RealFftPlan.h"

namespace Platform = Velkaro::Platform;

namespace
{

Platform::AlignedFloatPtr NoiseBuffer(std::size_t floats)
{
    Platform::AlignedFloatPtr buffer = Platform::MakeAlignedFloats(floats);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    for (std::size_t i = 0; i < floats; ++i)
        buffer[i] = distribution(generator);
    return buffer;
}

void BM_RealFftForward(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    Platform::RealFftPlan plan(length);
    auto input = NoiseBuffer(length);
    auto spectrum = Platform::MakeAlignedFloats(length + 2);
    for (auto _ : state)
    {
        plan.Forward(input.get(), spectrum.get());
        benchmark::DoNotOptimize(spectrum.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_RealFftForward)->RangeMultiplier(2)->Range(256, 8192);

void BM_RealFftInverseInPlace(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    Platform::RealFftPlan plan(length);
    auto data = NoiseBuffer(length + 2);
    // Each pass divides by L again; without flushing, the data would decay
    // into denormals and time those instead of the transform.
    Platform::DenormalGuard noDenormals;
    for (auto _ : state)
    {
        plan.InverseInPlace(data.get());
        benchmark::DoNotOptimize(data.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_RealFftInverseInPlace)->RangeMultiplier(2)->Range(256, 8192);

// The out-of-place inverse pays for a copy of the spectrum (the underlying
// transform destroys its input).
void BM_RealFftInverseOutOfPlace(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    Platform::RealFftPlan plan(length);
    auto spectrum = NoiseBuffer(length + 2);
    auto output = Platform::MakeAlignedFloats(length);
    for (auto _ : state)
    {
        plan.Inverse(spectrum.get(), output.get());
        benchmark::DoNotOptimize(output.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(BM_RealFftInverseOutOfPlace)->RangeMultiplier(2)->Range(256, 8192);

} // namespace
