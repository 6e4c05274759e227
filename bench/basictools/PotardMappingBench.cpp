// Block conversion of knob positions, as the module framework runs it on
// every parameter each block: MapBlock of each curve against the loop of
// Map calls it replaces.

#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Velkaro::MappingTools::IPotardMapping;
using Velkaro::MappingTools::PotardMappingCache;
using Velkaro::MappingTools::TablePotardMapping;

struct BenchCurve
{
    const char* mName;
    uint32_t mType;
    float mP;
    float mQ;
};

const BenchCurve kCurves[] = {
    {"Linear", 1, 1.0f, 0.5f},
    {"Polynomial", 2, 5.0f, 0.5f},
    {"InvPolynomial", 3, 2.5f, 0.5f},
    {"Exponential", 4, 6.76f, 0.5f},
    {"BipolarExp", 5, -3.125f, 0.5f},
    {"BipolarPolynomial", 6, 2.5f, 0.5f},
    {"BipolarVariableCenter", 7, 3.0f, 0.3f},
    {"FixedExponential", 8, 0.0f, 0.0f},
    {"EnveloppeTime", 9, 1.0f, 0.5f},
    {"MixerTime", 10, 1.0f, 0.5f},
    {"VuMeter", 11, 1.0f, 0.5f},
    {"Harmonic", 12, 8.0f, 0.5f},
    {"Reverse", 13, 1.0f, 0.5f},
    {"PiecewiseLinear", 14, 0.3f, 0.5f},
    {"Inverse", 15, 20.0f, 20000.0f},
    {"SemiToneToFreq", 16, 27.5f, 89.0f},
};

std::vector<float> KnobPositions(std::size_t count)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = unit(random);
    return values;
}

// The fresh positions and the block to map share one allocation, 2 KB apart
// beyond the block size: two separate 4 KB vectors tend to sit exactly 4 KB
// (plus the allocator's header) apart, and the refill copy then stalls on
// false store-to-load aliasing, which would hide the cost being measured.
class Buffers
{
public:
    explicit Buffers(std::size_t count) : mCount(count), mStorage(2 * count + kGap)
    {
        const std::vector<float> positions = KnobPositions(count);
        std::copy(positions.begin(), positions.end(), mStorage.begin());
    }
    const float* Input() const { return mStorage.data(); }
    float* Block() { return mStorage.data() + mCount + kGap; }

private:
    static constexpr std::size_t kGap = 512; // floats
    std::size_t mCount;
    std::vector<float> mStorage;
};

// Both variants refill the block from the same positions before mapping it
// in place, so the copy costs the same on both sides.
void RunBlock(benchmark::State& state, const IPotardMapping* curve)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Buffers buffers(count);
    const float* input = buffers.Input();
    float* block = buffers.Block();
    for (auto _ : state)
    {
        std::memcpy(block, input, count * sizeof(float));
        curve->MapBlock(block, static_cast<uint32_t>(count));
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

void RunScalar(benchmark::State& state, const IPotardMapping* curve)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Buffers buffers(count);
    const float* input = buffers.Input();
    float* block = buffers.Block();
    for (auto _ : state)
    {
        std::memcpy(block, input, count * sizeof(float));
        for (std::size_t i = 0; i < count; ++i)
            block[i] = curve->Map(block[i]);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

void Register(const std::string& name, const IPotardMapping* curve)
{
    benchmark::RegisterBenchmark(("PotardMapping/" + name + "/MapBlock").c_str(), RunBlock, curve)
        ->Arg(64)
        ->Arg(1024);
    benchmark::RegisterBenchmark(("PotardMapping/" + name + "/ScalarMap").c_str(), RunScalar, curve)
        ->Arg(64)
        ->Arg(1024);
}

const bool kRegistered = []
{
    for (const BenchCurve& c : kCurves)
        Register(c.mName, PotardMappingCache::GetInstance().GetMapping(c.mType, c.mP, c.mQ));
    // Lives as long as the registered benchmarks.
    static const TablePotardMapping table(
        {0.0f, 0.003f, 0.006f, 0.009f, 0.012f, 0.017f, 0.025f, 0.04f, 0.067f, 0.12f, 1.0f});
    Register("Table", &table);
    return true;
}();

} // namespace
