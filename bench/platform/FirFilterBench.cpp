#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/ipp/FirFilter.h"

namespace Platform = Velkaro::Platform;

namespace
{

std::vector<float> Noise(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

// range(0): taps; range(1): block; range(2): method.
void BM_FirFilter(benchmark::State& state)
{
    const auto tapCount = static_cast<std::size_t>(state.range(0));
    const auto block = static_cast<std::size_t>(state.range(1));
    const auto method = static_cast<Platform::FirFilter::Method>(state.range(2));
    const std::vector<float> taps = Noise(tapCount, 1);
    const std::vector<float> input = Noise(block, 2);
    std::vector<float> output(block);
    Platform::FirFilter filter(taps.data(), taps.size(), method);
    for (auto _ : state)
    {
        filter.Process(input.data(), output.data(), block);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block));
}

constexpr int64_t kAutomatic = static_cast<int64_t>(Platform::FirFilter::Method::Automatic);
constexpr int64_t kDirect = static_cast<int64_t>(Platform::FirFilter::Method::Direct);
constexpr int64_t kFft = static_cast<int64_t>(Platform::FirFilter::Method::FftOverlapSave);

// The engine's case: block 128, each method and the automatic choice.
BENCHMARK(BM_FirFilter)
    ->ArgNames({"taps", "block", "method"})
    ->ArgsProduct({{64, 512, 2048, 4096}, {128}, {kAutomatic, kDirect, kFft}});

// Larger blocks, where the overlap-save path has room to pay off.
BENCHMARK(BM_FirFilter)
    ->ArgNames({"taps", "block", "method"})
    ->ArgsProduct({{64, 512, 4096}, {32, 1024, 4096}, {kAutomatic, kDirect, kFft}});

} // namespace
