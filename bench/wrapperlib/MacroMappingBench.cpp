// The audio thread's cost of moving macros: eight macros of 32 lines in each
// of the three slots, every macro moving in one block, read from the copy
// the message thread publishes; and the message thread's cost of publishing
// that copy after a change. Counter "allocs" counts operator new calls per
// block (the audio thread must make none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "wrapperlib/src/macros/PublishedMappings.h"

namespace
{

std::atomic<std::uint64_t> gMacroBenchAllocations{0};

[[gnu::noinline]] void* MacroBenchAllocate(std::size_t size)
{
    gMacroBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so that the compiler never pairs the replaced operators with
// the C allocator's calls they make.
[[gnu::noinline]] void MacroBenchRelease(void* p) noexcept
{
    std::free(p);
}

} // namespace

// Every plain operator new of the program is counted (the array and nothrow
// forms end here too).
void* operator new(std::size_t size)
{
    if (void* p = MacroBenchAllocate(size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    MacroBenchRelease(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    MacroBenchRelease(p);
}

namespace
{

using Velkaro::WrapperLib::PublishedMappings;

constexpr uint32_t kBenchSlots = 3;
constexpr uint32_t kBenchMacros = 8;
constexpr uint32_t kBenchLines = 32;
constexpr uint32_t kBenchEnvelopePoints = 3;

uint32_t BenchMacroId(uint32_t slot, uint32_t macro)
{
    return slot * 1000000u + macro;
}

uint32_t BenchTargetId(uint32_t slot, uint32_t macro, uint32_t line)
{
    return slot * 1000000u + 100u + macro * kBenchLines + line;
}

// Every line of every macro on a target of its own, with a bent envelope,
// and a base value for every target.
PublishedMappings::Table MacroBenchTable()
{
    PublishedMappings::Table table;
    for (uint32_t slot = 0; slot < kBenchSlots; ++slot)
        for (uint32_t macro = 0; macro < kBenchMacros; ++macro)
            for (uint32_t line = 0; line < kBenchLines; ++line)
            {
                const uint32_t target = BenchTargetId(slot, macro, line);
                table.lines.push_back({BenchMacroId(slot, macro), line, target});
                const auto first = static_cast<uint32_t>(table.points.size() / 2);
                for (const float point : {0.0f, 0.0f, 0.4f, 0.7f, 1.0f, 1.0f})
                    table.points.push_back(point);
                table.contributions.push_back({target, static_cast<int32_t>(BenchMacroId(slot, macro)), false,
                                               0.5f, 0.25f, false, first, kBenchEnvelopePoints});
                table.targets.push_back({target, 0.3f, false});
                table.baseValues.push_back({target, 0.3f});
            }
    return table;
}

void BM_MacroBlockAllMacrosMoving(benchmark::State& state)
{
    PublishedMappings published;
    published.Publish(MacroBenchTable());
    std::vector<PublishedMappings::Output> out;
    out.reserve(4096);
    float knob = 0.0f;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = gMacroBenchAllocations.load(std::memory_order_relaxed);
        knob = knob >= 1.0f ? 0.0f : knob + 0.01f;
        for (uint32_t slot = 0; slot < kBenchSlots; ++slot)
            for (uint32_t macro = 0; macro < kBenchMacros; ++macro)
            {
                out.clear();
                published.ComputeMappedValues(BenchMacroId(slot, macro), knob, out);
                benchmark::DoNotOptimize(out.data());
            }
        allocations += gMacroBenchAllocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
    state.counters["targets"] = static_cast<double>(kBenchSlots * kBenchMacros * kBenchLines);
}
BENCHMARK(BM_MacroBlockAllMacrosMoving)->Unit(benchmark::kMicrosecond);

// The message thread's publication of a fresh table of that size.
void BM_MacroPublishTable(benchmark::State& state)
{
    PublishedMappings published;
    const PublishedMappings::Table table = MacroBenchTable();
    for (auto _ : state)
        published.Publish(table);
}
BENCHMARK(BM_MacroPublishTable)->Unit(benchmark::kMicrosecond);

} // namespace
