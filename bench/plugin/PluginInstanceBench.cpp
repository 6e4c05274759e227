// What one instance costs a host, through the plug-in object as a host calls
// it: construction to the first sounding block, the resident memory each
// further instance adds, getState, setState (alone, and beside an audio
// thread), setParamNormalized, a host automation point, a controller storm
// through the MIDI mapping, an idle process call at block sizes 1, 64 and
// 512 for one instance and for sixteen in one process, and one chord's cost
// per sample at block sizes 1, 512 and 4096, and the CPU and threads of 1
// and 16 instances that are never processed. BM_InstanceBaseline is a fixed
// piece of arithmetic over a small buffer: the machine is shared, so figures
// compare as ratios to it taken in the same run. Counters "allocs" count
// operator new calls per measured call.
#include "bench/plugin/InstanceHostBlock.h"
#include "bench/plugin/ProcessReadings.h"
#include "tests/integration/validator/BundleHost.h"
#include "tests/integration/validator/RunLoopHost.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/ResidentMemory.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/common/memorystream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace
{

std::atomic<std::uint64_t> gInstanceBenchAllocations{0};
// Those of the calling thread alone.
thread_local std::uint64_t tThreadAllocations = 0;

// Out of line, so that the compiler never pairs a replaced operator with
// the C allocator's calls it makes.
[[gnu::noinline]] void* CountedAllocation(std::size_t size, std::size_t alignment)
{
    gInstanceBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tThreadAllocations;
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t))
        p = std::malloc(size);
    else if (posix_memalign(&p, alignment, size) != 0)
        p = nullptr;
    return p;
}

[[gnu::noinline]] void CountedRelease(void* p) noexcept
{
    std::free(p);
}

} // namespace

// Every operator new of the process, the plug-in's included (it binds to
// the program's definitions), is counted.
void* operator new(std::size_t size)
{
    if (void* p = CountedAllocation(size, 0))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = CountedAllocation(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size, 0);
}
void operator delete(void* p) noexcept
{
    CountedRelease(p);
}
void operator delete[](void* p) noexcept
{
    CountedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    CountedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    CountedRelease(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    CountedRelease(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    CountedRelease(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    CountedRelease(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    CountedRelease(p);
}

namespace
{

using namespace Velkaro::Bench;
using namespace Velkaro::PluginChecks;
using namespace Steinberg;

std::uint64_t Allocations()
{
    return gInstanceBenchAllocations.load(std::memory_order_relaxed);
}

// The fixed work the other rows are compared with.
void BM_InstanceBaseline(benchmark::State& state)
{
    std::vector<float> buffer(4096, 0.5f);
    for (auto _ : state)
    {
        for (int pass = 0; pass < 64; ++pass)
            for (float& x : buffer)
                x = x * 0.999f + 0.0005f;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InstanceBaseline)->Unit(benchmark::kMicrosecond);

// Construction (create, initialize, set up, activate) to the first block
// that sounds a note struck in the first block, the default preset's samples
// loaded. "sound_ms": the median of the row's times (the row's time is their
// mean); "sound_cpu_ms": the median of the process's CPU time (every thread)
// over the same span; "first_block_ms": construction to the end of the first block;
// "initialized_ms" and "active_ms": construction to the end of initialize and
// of setActive; "process_first_ms": the same as the row's time for the first
// instance the process made (the row's own first when it runs first).
void BM_InstanceConstructionToSound(benchmark::State& state)
{
    std::vector<double> sounded;
    std::vector<double> soundedCpu;
    std::vector<double> firstBlocks;
    std::vector<double> created;
    std::vector<double> started;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ProcessCpuSeconds();
        auto instance = std::make_unique<CVst3Instance>();
        created.push_back(SecondsSince(start));
        if (!instance->IsValid() || !instance->Start(kInstanceRate, kInstanceMaxBlock))
        {
            state.SkipWithError("the plug-in did not start");
            return;
        }
        started.push_back(SecondsSince(start));
        InstanceHostBlock block(*instance);
        block.AddEvent(NoteOn(60, 0.8f, 0));
        float peak = block.Run(kInstanceMaxBlock);
        firstBlocks.push_back(SecondsSince(start));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (peak < 1e-4f && std::chrono::steady_clock::now() < deadline)
            peak = block.Run(kInstanceMaxBlock);
        const double toSound = SecondsSince(start);
        const double toSoundCpu = ProcessCpuSeconds() - startCpu;
        state.SetIterationTime(toSound);
        if (peak < 1e-4f)
        {
            state.SkipWithError("the instance never sounded");
            return;
        }
        sounded.push_back(toSound);
        soundedCpu.push_back(toSoundCpu);
        if (gFirstInstanceSeconds < 0.0)
            gFirstInstanceSeconds = toSound;
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
    state.counters["sound_ms"] = MedianSeconds(sounded) * 1e3;
    state.counters["sound_cpu_ms"] = MedianSeconds(soundedCpu) * 1e3;
    state.counters["first_block_ms"] = MedianSeconds(firstBlocks) * 1e3;
    state.counters["initialized_ms"] = MedianSeconds(created) * 1e3;
    state.counters["active_ms"] = MedianSeconds(started) * 1e3;
    state.counters["process_first_ms"] = gFirstInstanceSeconds * 1e3;
}
BENCHMARK(BM_InstanceConstructionToSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The resident memory each further sounding instance adds to a process that
// already holds one: "MB_per_instance" over three more. "first_MB": what the
// first sounding instance added to the process (the whole of it when the row
// makes the process's first instance); "resident_MB": the process with that
// one; "extras_kept_MB": what the three further instances leave resident
// once destroyed, the first still living; "after_close_MB": the process once
// all of them are destroyed and
// their workers have had a second to finish, "kept_MB" that less the
// process before the first.
void BM_InstanceExtraResidentMemory(benchmark::State& state)
{
    constexpr int kExtra = 3;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const double beforeFirst = ResidentBytes();
    auto first = std::make_unique<CVst3Instance>();
    if (!StartAndSound(*first))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    const double withFirst = ResidentBytes();
    double perInstance = 0.0;
    double afterExtras = 0.0;
    for (auto _ : state)
    {
        const double before = ResidentBytes();
        std::vector<std::unique_ptr<CVst3Instance>> more;
        for (int i = 0; i < kExtra; ++i)
        {
            more.push_back(std::make_unique<CVst3Instance>());
            if (!StartAndSound(*more.back()))
            {
                state.SkipWithError("a further instance did not sound");
                return;
            }
        }
        perInstance = (ResidentBytes() - before) / kExtra;
        state.PauseTiming();
        more.clear();
        // What the further instances leave behind while the first lives, as
        // a host that closes some of its instances sees it.
        afterExtras = ResidentBytes();
        for (int i = 0; i < 20; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            afterExtras = std::min(afterExtras, ResidentBytes());
        }
        state.ResumeTiming();
    }
    first.reset();
    // Sample records and engine state may go on the loaders' workers after
    // the last instance has gone.
    double afterClose = ResidentBytes();
    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        afterClose = std::min(afterClose, ResidentBytes());
    }
    state.counters["MB_per_instance"] = perInstance / kMegabyte;
    state.counters["first_MB"] = (withFirst - beforeFirst) / kMegabyte;
    state.counters["resident_MB"] = withFirst / kMegabyte;
    state.counters["extras_kept_MB"] = (afterExtras - withFirst) / kMegabyte;
    state.counters["after_close_MB"] = afterClose / kMegabyte;
    state.counters["kept_MB"] = (afterClose - beforeFirst) / kMegabyte;
}
BENCHMARK(BM_InstanceExtraResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InstanceGetState(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::vector<char> saved = instance.GetState();
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["state_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InstanceGetState)->Unit(benchmark::kMillisecond);

// The host parameters a host may set: neither read-only nor the program list.
std::vector<Vst::ParameterInfo> SettableParameters(CVst3Instance& instance)
{
    std::vector<Vst::ParameterInfo> settable;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0 &&
            (info.flags & Vst::ParameterInfo::kIsProgramChange) == 0 &&
            (info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            settable.push_back(info);
    return settable;
}

// The instance's own state, then one with every settable parameter moved
// off its default (the instance is left holding the second).
std::pair<std::vector<char>, std::vector<char>> TwoStates(CVst3Instance& instance)
{
    std::vector<char> first = instance.GetState();
    for (const Vst::ParameterInfo& info : SettableParameters(instance))
        instance.Controller()->setParamNormalized(info.id,
                                                  std::fmod(info.defaultNormalizedValue + 0.31, 1.0));
    return {std::move(first), instance.GetState()};
}

// A state of random values: every host parameter a host may write (those it
// cannot automate too) set as a host sets it, on the controller and to the
// processor in its next blocks. Sample choices, effect types and voice
// set-ups all move, so each such state rebuilds much of the engine.
std::vector<char> RandomState(CVst3Instance& instance, std::uint32_t seed)
{
    InstanceHostBlock block(instance);
    int inBlock = 0;
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        if ((info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange)) != 0)
            continue;
        seed = seed * 1664525u + 1013904223u;
        const double value = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
        instance.Controller()->setParamNormalized(info.id, value);
        block.AddPoint(info.id, 0, value);
        if (++inBlock == 256)
        {
            block.Run(kInstanceMaxBlock);
            inBlock = 0;
        }
    }
    block.Run(kInstanceMaxBlock);
    return instance.GetState();
}

// A full setState, the state alternating between the instance's own and
// one with every settable parameter moved, so that each call changes
// values. The block that plays it is not in the time: "next_block_ms" is
// its median.
void BM_InstanceSetState(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    const auto [first, second] = TwoStates(instance);
    InstanceHostBlock block(instance);
    bool odd = false;
    std::vector<double> nextBlocks;
    for (auto _ : state)
    {
        if (instance.SetState(odd ? second : first) != kResultOk)
        {
            state.SkipWithError("setState refused the instance's own state");
            return;
        }
        odd = !odd;
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(block.Run(kInstanceMaxBlock));
        nextBlocks.push_back(SecondsSince(start));
        state.ResumeTiming();
    }
    state.counters["state_bytes"] = static_cast<double>(first.size());
    // The audio thread's block that takes the state in.
    state.counters["next_block_ms"] = MedianSeconds(nextBlocks) * 1e3;
}
BENCHMARK(BM_InstanceSetState)->Unit(benchmark::kMillisecond);

// setState on this thread while a second thread plays the instance as a
// host's audio thread does: a block of state.range(0) frames at each of its
// times at 48 kHz, a four-note chord struck again every 0.5 s. The state
// alternates as above; each one is set once the audio thread has taken the
// one before it in. "median_ms" and "worst_ms" are setState's wall times.
// The blocks from the start of a setState to the second block after it
// returned are its blocks: "worst_block_ms" is the longest of them,
// "mean_block_ms" their mean and "late_blocks" those that ended after their
// period ("budget_ms"); "worst_block_cpu_ms" is the most CPU time the audio
// thread spent in one of them, the instance's own work, where the wall time
// also holds the time the machine gave other threads;
// "worst_other_block_ms", "mean_other_block_ms" and "late_other_blocks" are
// the same for every other block, the machine's own share. With state.range(1) set, each state
// is restored as a host restores a session: the component's state, handed
// to the controller too, then the controller's own state as the instance
// gave it ("controller_bytes"), the whole restore in the times. With
// state.range(1) 2 the two states are of random values (RandomState).
void BM_InstanceSetStateWhileAudioRuns(benchmark::State& state)
{
    const auto frames = static_cast<int>(state.range(0));
    const bool asSession = state.range(1) == 1;
    const bool random = state.range(1) == 2;
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    const auto [first, second] =
        random ? std::make_pair(RandomState(instance, 17), RandomState(instance, 4711)) : TwoStates(instance);
    const auto controllerState = [&instance]
    {
        MemoryStream stream;
        instance.Controller()->getState(&stream);
        return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
    };
    const std::vector<char> secondOfController = controllerState();
    if (instance.SetState(first) != kResultOk)
    {
        state.SkipWithError("setState refused the instance's own state");
        return;
    }
    const std::vector<char> firstOfController = controllerState();
    const auto restore = [&](bool odd)
    {
        const tresult result = instance.SetState(odd ? second : first);
        if (!asSession || result != kResultOk)
            return result;
        const auto streamOf = [](const std::vector<char>& bytes)
        {
            auto* stream = new MemoryStream();
            int32 written = 0;
            stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
            stream->seek(0, IBStream::kIBSeekSet, nullptr);
            return owned(stream);
        };
        instance.Controller()->setComponentState(streamOf(odd ? second : first));
        return instance.Controller()->setState(streamOf(odd ? secondOfController : firstOfController));
    };
    state.counters["controller_bytes"] = static_cast<double>(firstOfController.size());

    struct BlockRecord
    {
        float seconds = 0.0f;
        float cpuSeconds = 0.0f;
        bool late = false;
    };
    constexpr std::size_t kMostBlocks = 1u << 18;
    std::vector<BlockRecord> records(kMostBlocks);
    const std::chrono::duration<double> period(static_cast<double>(frames) / kInstanceRate);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> blocksRun{0};
    std::thread audio(
        [&]
        {
            InstanceHostBlock block(instance);
            const int strikeEvery = std::max(1, static_cast<int>(0.5 * kInstanceRate) / frames);
            auto due = std::chrono::steady_clock::now();
            for (std::uint64_t n = 0; !stop.load(std::memory_order_acquire); ++n)
            {
                if (n % static_cast<std::uint64_t>(strikeEvery) == 0)
                    for (const int pitch : {48, 55, 60, 64})
                    {
                        block.AddEvent(NoteOff(pitch, 0));
                        block.AddEvent(NoteOn(pitch, 0.8f, 1));
                    }
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = ThreadCpuSeconds();
                benchmark::DoNotOptimize(block.Run(frames));
                const double cpu = ThreadCpuSeconds() - cpuStart;
                const auto end = std::chrono::steady_clock::now();
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                const bool late = end > due;
                // A host that missed a period starts again from now.
                if (late)
                    due = end;
                if (n < kMostBlocks)
                    records[n] = {static_cast<float>(std::chrono::duration<double>(end - start).count()),
                                  static_cast<float>(cpu), late};
                blocksRun.store(n + 1, std::memory_order_release);
                std::this_thread::sleep_until(due);
            }
        });

    // Waits until the audio thread has run a few blocks past this point.
    const auto letBlocksRun = [&](std::uint64_t count)
    {
        const std::uint64_t target = blocksRun.load(std::memory_order_acquire) + count;
        while (blocksRun.load(std::memory_order_acquire) < target)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    letBlocksRun(8);
    const std::uint64_t firstCounted = blocksRun.load(std::memory_order_acquire);

    bool odd = true;
    bool refused = false;
    std::vector<double> times;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> stateBlocks;
    for (auto _ : state)
    {
        const std::uint64_t before = blocksRun.load(std::memory_order_acquire);
        const auto start = std::chrono::steady_clock::now();
        const tresult result = restore(odd);
        const double took = SecondsSince(start);
        stateBlocks.emplace_back(before, blocksRun.load(std::memory_order_acquire) + 2);
        state.SetIterationTime(took);
        times.push_back(took);
        odd = !odd;
        if (result != kResultOk)
        {
            refused = true;
            break;
        }
        letBlocksRun(4);
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    if (refused)
    {
        state.SkipWithError("setState refused the instance's own state");
        return;
    }
    const std::uint64_t lastCounted = std::min<std::uint64_t>(blocksRun.load(), kMostBlocks);
    std::vector<bool> ofState(static_cast<std::size_t>(lastCounted), false);
    for (const auto& [from, to] : stateBlocks)
        for (std::uint64_t n = from; n < to && n < lastCounted; ++n)
            ofState[static_cast<std::size_t>(n)] = true;
    double worstOfState = 0.0;
    double worstCpuOfState = 0.0;
    double worstOther = 0.0;
    double sumOfState = 0.0;
    double sumOther = 0.0;
    int countOfState = 0;
    int countOther = 0;
    int lateOfState = 0;
    int lateOther = 0;
    for (std::uint64_t n = firstCounted; n < lastCounted; ++n)
    {
        const BlockRecord& record = records[static_cast<std::size_t>(n)];
        const bool mine = ofState[static_cast<std::size_t>(n)];
        double& worst = mine ? worstOfState : worstOther;
        worst = std::max(worst, static_cast<double>(record.seconds));
        if (mine)
            worstCpuOfState = std::max(worstCpuOfState, static_cast<double>(record.cpuSeconds));
        (mine ? sumOfState : sumOther) += static_cast<double>(record.seconds);
        ++(mine ? countOfState : countOther);
        if (record.late)
            ++(mine ? lateOfState : lateOther);
    }
    state.counters["median_ms"] = MedianSeconds(times) * 1e3;
    state.counters["worst_ms"] = (times.empty() ? 0.0 : *std::max_element(times.begin(), times.end())) * 1e3;
    state.counters["budget_ms"] = period.count() * 1e3;
    state.counters["worst_block_ms"] = worstOfState * 1e3;
    state.counters["worst_block_cpu_ms"] = worstCpuOfState * 1e3;
    state.counters["mean_block_ms"] = countOfState > 0 ? sumOfState / countOfState * 1e3 : 0.0;
    state.counters["late_blocks"] = lateOfState;
    state.counters["worst_other_block_ms"] = worstOther * 1e3;
    state.counters["mean_other_block_ms"] = countOther > 0 ? sumOther / countOther * 1e3 : 0.0;
    state.counters["late_other_blocks"] = lateOther;
    state.counters["blocks"] = static_cast<double>(lastCounted - firstCounted);
}
BENCHMARK(BM_InstanceSetStateWhileAudioRuns)
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({256, 2})
    ->Args({512, 0})
    ->Args({512, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// One setParamNormalized on the message thread, walking every settable
// parameter with a value other than its present one. "median_us" is the
// median call, "allocs" the operator new calls per call.
void BM_InstanceSetParamNormalized(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    const std::vector<Vst::ParameterInfo> params = SettableParameters(instance);
    if (params.empty())
    {
        state.SkipWithError("no settable parameter");
        return;
    }
    Vst::IEditController* controller = instance.Controller();
    std::vector<double> times;
    times.reserve(1u << 20);
    std::size_t next = 0;
    std::uint64_t round = 0;
    const std::uint64_t allocationsBefore = Allocations();
    for (auto _ : state)
    {
        const Vst::ParameterInfo& info = params[next];
        const double value = std::fmod(info.defaultNormalizedValue + (round % 2 == 0 ? 0.31 : 0.67), 1.0);
        const auto start = std::chrono::steady_clock::now();
        controller->setParamNormalized(info.id, value);
        if (times.size() < times.capacity())
            times.push_back(SecondsSince(start));
        if (++next == params.size())
        {
            next = 0;
            ++round;
        }
    }
    const auto calls = static_cast<double>(state.iterations());
    state.counters["median_us"] = MedianSeconds(times) * 1e6;
    state.counters["allocs"] =
        calls > 0 ? static_cast<double>(Allocations() - allocationsBefore) / calls : 0.0;
    state.counters["parameters"] = static_cast<double>(params.size());
}
BENCHMARK(BM_InstanceSetParamNormalized)->Unit(benchmark::kMicrosecond);

// One 512-frame block carrying one host automation point, the parameter
// walked as above.
void BM_InstanceAutomationPoint(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    const std::vector<Vst::ParameterInfo> params = SettableParameters(instance);
    if (params.empty())
    {
        state.SkipWithError("no settable parameter");
        return;
    }
    InstanceHostBlock block(instance);
    std::size_t next = 0;
    std::uint64_t round = 0;
    const std::uint64_t allocationsBefore = Allocations();
    for (auto _ : state)
    {
        const Vst::ParameterInfo& info = params[next];
        block.AddPoint(info.id, 0,
                       std::fmod(info.defaultNormalizedValue + (round % 2 == 0 ? 0.31 : 0.67), 1.0));
        benchmark::DoNotOptimize(block.Run(kInstanceMaxBlock));
        if (++next == params.size())
        {
            next = 0;
            ++round;
        }
    }
    const auto calls = static_cast<double>(state.iterations());
    state.counters["allocs"] =
        calls > 0 ? static_cast<double>(Allocations() - allocationsBefore) / calls : 0.0;
}
BENCHMARK(BM_InstanceAutomationPoint)->Unit(benchmark::kMicrosecond);

// A 512-frame block carrying 64 points of each of 8 controllers, routed by
// the host through the plug-in's MIDI mapping; "mapped" counts the
// controllers the mapping names a parameter for.
void BM_InstanceControllerStorm(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    FUnknownPtr<Vst::IMidiMapping> mapping(instance.Controller());
    std::vector<Vst::ParamID> helpers;
    constexpr Vst::CtrlNumber kControllers[] = {1, 2, 7, 10, 11, 71, 74, 91};
    for (const Vst::CtrlNumber cc : kControllers)
    {
        Vst::ParamID id = 0;
        if (mapping && mapping->getMidiControllerAssignment(0, 0, cc, id) == kResultOk)
            helpers.push_back(id);
    }
    if (helpers.empty())
    {
        state.SkipWithError("the plug-in maps no controller");
        return;
    }
    InstanceHostBlock block(instance);
    constexpr int kPointsPerController = 64;
    std::uint64_t round = 0;
    const std::uint64_t allocationsBefore = Allocations();
    for (auto _ : state)
    {
        for (const Vst::ParamID id : helpers)
        {
            int32 queueIndex = 0;
            if (Vst::IParamValueQueue* queue = block.Changes().addParameterData(id, queueIndex))
                for (int p = 0; p < kPointsPerController; ++p)
                {
                    int32 pointIndex = 0;
                    const double phase = static_cast<double>((p + round) % 128) / 127.0;
                    queue->addPoint(p * (kInstanceMaxBlock / kPointsPerController), phase, pointIndex);
                }
        }
        benchmark::DoNotOptimize(block.Run(kInstanceMaxBlock));
        ++round;
    }
    const auto calls = static_cast<double>(state.iterations());
    state.counters["allocs"] =
        calls > 0 ? static_cast<double>(Allocations() - allocationsBefore) / calls : 0.0;
    state.counters["mapped"] = static_cast<double>(helpers.size());
}
BENCHMARK(BM_InstanceControllerStorm)->Unit(benchmark::kMicrosecond);

// The counters of the calling thread's CPU time per block: a few costly
// blocks among cheap ones show in the worst and the mean, not the median.
void ReportBlockSeconds(benchmark::State& state, const std::vector<double>& blockSeconds)
{
    if (blockSeconds.empty())
        return;
    double total = 0.0;
    for (const double seconds : blockSeconds)
        total += seconds;
    state.counters["thread_mean_us"] = total * 1e6 / static_cast<double>(blockSeconds.size());
    state.counters["thread_worst_us"] = *std::max_element(blockSeconds.begin(), blockSeconds.end()) * 1e6;
    state.counters["thread_median_us"] = MedianSeconds(blockSeconds) * 1e6;
    state.counters["blocks_over_50us"] = static_cast<double>(std::count_if(
        blockSeconds.begin(), blockSeconds.end(), [](double seconds) { return seconds > 50e-6; }));
}

// An idle process call: no note sounding, no change, every effect's tail
// rung out, at block size state.range(0).
void BM_InstanceIdleProcess(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    InstanceHostBlock block(instance);
    // Five seconds more of silence, past the longest tail an effect holds.
    for (int i = 0; i < 500; ++i)
        block.Run(kInstanceMaxBlock);
    const auto frames = static_cast<int>(state.range(0));
    // The calling thread's CPU time of each call, kept for the first calls
    // (the room is made before the loop): a few costly blocks among cheap
    // ones show in the worst and the mean, not in the median.
    std::vector<double> blockSeconds;
    blockSeconds.reserve(1u << 20);
    const std::uint64_t allocationsBefore = Allocations();
    const std::uint64_t threadAllocationsBefore = tThreadAllocations;
    float peak = 0.0f;
    const double processStart = ProcessCpuSeconds();
    for (auto _ : state)
    {
        const double before = ThreadCpuSeconds();
        peak = std::max(peak, block.Run(frames));
        if (blockSeconds.size() < blockSeconds.capacity())
            blockSeconds.push_back(ThreadCpuSeconds() - before);
    }
    const double processSeconds = ProcessCpuSeconds() - processStart;
    // The audio thread's own, taken before the counters below make theirs:
    // any is a fault.
    const auto threadAllocations = static_cast<double>(tThreadAllocations - threadAllocationsBefore);
    const auto calls = static_cast<double>(state.iterations());
    state.counters["allocs"] =
        calls > 0 ? static_cast<double>(Allocations() - allocationsBefore) / calls : 0.0;
    state.counters["thread_allocs"] = threadAllocations;
    state.counters["peak"] = peak;
    // Every thread of the process, the message-thread work included.
    state.counters["process_us"] = calls > 0 ? processSeconds * 1e6 / calls : 0.0;
    ReportBlockSeconds(state, blockSeconds);
}
BENCHMARK(BM_InstanceIdleProcess)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

// Idle process calls as a host plays them, one per period of
// state.range(0) frames on an audio thread of the row's own, while the
// instance's own threads run their timers: the blocks a message-thread
// tick or a refresh sets work for show in the mean and the worst. With
// state.range(1) 1 the host's transport stands and it has no play head
// (a context with the rate alone, output lists given), as a plain host
// plays an instrument no track has started. "audio_thread_us_per_block":
// the audio thread's whole CPU per period (what a host reading its audio
// thread's clock sees); "host_loop_us_per_block": the same loop run after
// it without process calls, the part of that which is the loop's own.
void BM_InstancePacedIdleProcess(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    {
        InstanceHostBlock block(instance);
        if (state.range(1) != 0)
            block.StandLikeAHostWithoutPlayHead();
        for (int i = 0; i < 500; ++i)
            block.Run(kInstanceMaxBlock);
    }
    const auto frames = static_cast<int>(state.range(0));
    const std::chrono::duration<double> period(static_cast<double>(frames) / kInstanceRate);
    constexpr int kBlocks = 600;
    std::vector<double> blockSeconds;
    blockSeconds.reserve(kBlocks);
    double processSeconds = 0.0;
    double audioThreadSeconds = 0.0;
    double hostLoopSeconds = 0.0;
    const auto periodSteps = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    for (auto _ : state)
    {
        blockSeconds.clear();
        const double processStart = ProcessCpuSeconds();
        std::thread audio(
            [&]
            {
                InstanceHostBlock block(instance);
                if (state.range(1) != 0)
                    block.StandLikeAHostWithoutPlayHead();
                const double threadStart = ThreadCpuSeconds();
                auto due = std::chrono::steady_clock::now();
                for (int n = 0; n < kBlocks; ++n)
                {
                    const double before = ThreadCpuSeconds();
                    benchmark::DoNotOptimize(block.Run(frames));
                    blockSeconds.push_back(ThreadCpuSeconds() - before);
                    due += periodSteps;
                    std::this_thread::sleep_until(due);
                }
                audioThreadSeconds = ThreadCpuSeconds() - threadStart;
            });
        audio.join();
        processSeconds = ProcessCpuSeconds() - processStart;
        // The same paced loop without the process calls, after the window
        // above: what the host's own loop costs its thread on this machine.
        std::thread loop(
            [&]
            {
                const double threadStart = ThreadCpuSeconds();
                auto due = std::chrono::steady_clock::now();
                for (int n = 0; n < kBlocks; ++n)
                {
                    const double before = ThreadCpuSeconds();
                    benchmark::DoNotOptimize(ThreadCpuSeconds() - before);
                    due += periodSteps;
                    std::this_thread::sleep_until(due);
                }
                hostLoopSeconds = ThreadCpuSeconds() - threadStart;
            });
        loop.join();
        double total = 0.0;
        for (const double seconds : blockSeconds)
            total += seconds;
        state.SetIterationTime(total);
    }
    if (blockSeconds.empty())
        return;
    ReportBlockSeconds(state, blockSeconds);
    state.counters["blocks"] = static_cast<double>(blockSeconds.size());
    // Every thread of the process per block: the work the instance's own
    // threads do between the blocks, and the row's own audio thread's
    // sleeps and wakes, included.
    state.counters["process_us_per_block"] = processSeconds * 1e6 / static_cast<double>(blockSeconds.size());
    // The audio thread's whole CPU per period, its sleeps and wakes
    // included, as a host that reads its audio thread's clock sees it; and
    // that of the loop alone, which no process call is part of.
    state.counters["audio_thread_us_per_block"] =
        audioThreadSeconds * 1e6 / static_cast<double>(blockSeconds.size());
    state.counters["host_loop_us_per_block"] = hostLoopSeconds * 1e6 / static_cast<double>(kBlocks);
    // How the cost is spread: blocks over twice and over four times the
    // median. Costly blocks at a steady spacing are a periodic task; a run of
    // them together is more often the machine's other work.
    const double median = MedianSeconds(blockSeconds);
    state.counters["blocks_over_2x_median"] =
        static_cast<double>(std::count_if(blockSeconds.begin(), blockSeconds.end(),
                                          [median](double seconds) { return seconds > 2.0 * median; }));
    state.counters["blocks_over_4x_median"] =
        static_cast<double>(std::count_if(blockSeconds.begin(), blockSeconds.end(),
                                          [median](double seconds) { return seconds > 4.0 * median; }));
}
BENCHMARK(BM_InstancePacedIdleProcess)
    ->Args({512, 0})
    ->Args({512, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Sixteen idle instances in one process, one process call each at block
// size state.range(0): the time is for all sixteen,
// sixteenth ("per_instance"). Each instance has sounded its probe note and been left long
// enough for every effect's tail to ring out.
void BM_SixteenInstancesIdleProcess(benchmark::State& state)
{
    constexpr int kInstances = 16;
    std::vector<std::unique_ptr<CVst3Instance>> instances;
    std::vector<std::unique_ptr<InstanceHostBlock>> blocks;
    for (int i = 0; i < kInstances; ++i)
    {
        instances.push_back(std::make_unique<CVst3Instance>());
        if (!StartAndSound(*instances.back()))
        {
            state.SkipWithError("an instance did not sound");
            return;
        }
        blocks.push_back(std::make_unique<InstanceHostBlock>(*instances.back()));
    }
    // Five seconds more of silence, past the longest tail an effect holds.
    for (int i = 0; i < 500; ++i)
        for (auto& block : blocks)
            block->Run(kInstanceMaxBlock);
    const auto frames = static_cast<int>(state.range(0));
    float peak = 0.0f;
    const double processStart = ProcessCpuSeconds();
    for (auto _ : state)
        for (auto& block : blocks)
            peak = std::max(peak, block->Run(frames));
    const double processSeconds = ProcessCpuSeconds() - processStart;
    const double calls = static_cast<double>(state.iterations()) * kInstances;
    state.counters["per_instance"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Every thread of the process, the instances' message-thread work included.
    state.counters["process_us_per_instance"] = calls > 0 ? processSeconds * 1e6 / calls : 0.0;
    state.counters["peak"] = peak;
}
BENCHMARK(BM_SixteenInstancesIdleProcess)->Arg(1)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

using Velkaro::Testing::ProcessThreads;

// The times the process's threads went to sleep of their own accord so
// far, from /proc: each is a wake to come; 0 when unreadable.
long ProcessVoluntarySwitches()
{
    long total = 0;
    for (const std::filesystem::directory_entry& task :
         std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::FILE* file = std::fopen((task.path() / "status").c_str(), "r");
        if (file == nullptr)
            continue;
        char line[256];
        long switches = 0;
        while (std::fgets(line, sizeof(line), file) != nullptr)
            if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &switches) == 1)
                break;
        std::fclose(file);
        total += switches;
    }
    return total;
}

// What a process of idle instances spends while the row's thread waits out
// three one-second windows with wait(seconds): "cpu_percent", the process's
// CPU time per second of wall time in percent of one core, and
// "wakes_per_second", the times per second its threads woke, each the
// median of the windows. The threads' switches are read outside the CPU
// window: with many threads those reads of /proc cost more than the
// instances do.
template <typename Wait> void ReportIdleWindows(benchmark::State& state, Wait wait)
{
    std::vector<double> percents;
    std::vector<double> wakes;
    for (auto _ : state)
    {
        for (int window = 0; window < 3; ++window)
        {
            const long switchesStart = ProcessVoluntarySwitches();
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuSeconds();
            wait(std::chrono::seconds(1));
            const double cpuSeconds = ProcessCpuSeconds() - cpuStart;
            const double seconds = SecondsSince(wallStart);
            const long switches = ProcessVoluntarySwitches() - switchesStart;
            percents.push_back(100.0 * cpuSeconds / seconds);
            wakes.push_back(static_cast<double>(switches) / seconds);
        }
    }
    state.counters["cpu_percent"] = MedianSeconds(percents);
    state.counters["wakes_per_second"] = MedianSeconds(wakes);
}

// The turns of a host's UI loop over `seconds`: the loop sleeps until its
// timer is due, at the interval the plug-in asked for, and turns it.
void TurnHostLoop(CRunLoopHost& host, std::chrono::steady_clock::duration seconds)
{
    const std::chrono::milliseconds interval(
        std::max<Steinberg::Linux::TimerInterval>(1, host.TimerMilliseconds()));
    const auto end = std::chrono::steady_clock::now() + seconds;
    auto due = std::chrono::steady_clock::now();
    while (true)
    {
        due += interval;
        if (due > end)
            break;
        std::this_thread::sleep_until(due);
        host.Pump();
    }
    std::this_thread::sleep_until(end);
}

// A host's message thread handing the values its audio thread received to
// each instance's controller: 60 times a second, on a timer of each
// instance's own, it empties one changed flag per parameter of that
// instance (32 to a word), as a host that queues audio-thread values for
// its message thread does whether or not any came. The instances' timers
// started when each was made, so their turns fall apart: each is a wake.
class HostValueDispatch
{
public:
    explicit HostValueDispatch(const std::vector<std::unique_ptr<CVst3Instance>>& instances)
    {
        for (const auto& instance : instances)
        {
            const int32 parameters = instance->Controller()->getParameterCount();
            mFlags.emplace_back(static_cast<std::size_t>((std::max(parameters, 0) + 31) / 32));
            mControllers.push_back(instance->Controller());
        }
        mThread = std::thread([this] { Run(); });
    }
    ~HostValueDispatch()
    {
        mStop.store(true);
        mThread.join();
    }
    HostValueDispatch(const HostValueDispatch&) = delete;
    HostValueDispatch& operator=(const HostValueDispatch&) = delete;

private:
    void Run()
    {
        const std::chrono::microseconds period(16667);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::chrono::steady_clock::time_point> due;
        for (std::size_t i = 0; i < mFlags.size(); ++i)
            due.push_back(start + period * static_cast<int64_t>(i) / static_cast<int64_t>(mFlags.size()));
        auto hostTurn = start;
        while (!mStop.load())
        {
            // The host's own timer, as with no instance.
            std::size_t next = due.size();
            auto when = hostTurn;
            for (std::size_t i = 0; i < due.size(); ++i)
                if (due[i] < when)
                {
                    when = due[i];
                    next = i;
                }
            std::this_thread::sleep_until(when);
            if (next == due.size())
            {
                hostTurn += period;
                continue;
            }
            due[next] += period;
            for (std::size_t word = 0; word < mFlags[next].size(); ++word)
                if (const std::uint32_t set = mFlags[next][word].exchange(0); set != 0)
                    for (std::uint32_t bit = 0; bit < 32; ++bit)
                        if ((set >> bit) & 1u)
                            mControllers[next]->setParamNormalized(static_cast<Vst::ParamID>(word * 32 + bit),
                                                                   0.0);
        }
    }

    std::vector<std::vector<std::atomic<std::uint32_t>>> mFlags;
    std::vector<Vst::IEditController*> mControllers;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// state.range(0) instances made and activated in one process and never
// processed, as a host holds the silent tracks of a project: after they have
// settled, what the process spends doing nothing ("cpu_percent" and
// "wakes_per_second" as above; the row's own thread wakes once a window, or
// once a turn of the host loop); "threads": the process's threads;
// "threads_per_instance": the threads the instances added, per instance;
// "own_threads": the threads of the process named as the instrument's.
// With state.range(1) 1 the host offers its UI thread's run loop, which the
// row's thread turns at the plug-in's timer: what the plug-in asks of the
// host's loop counts as well. With state.range(1) 2 the host offers no loop
// and its message thread runs a HostValueDispatch: the share of a host's
// own work that grows with each instance's parameters counts too.
void BM_IdleInstancesWithoutProcessing(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    const bool hostLoop = state.range(1) == 1;
    const int threadsBefore = ProcessThreads();
    CRunLoopHost host;
    std::vector<std::unique_ptr<CVst3Instance>> instances;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back(
            std::make_unique<CVst3Instance>(hostLoop ? static_cast<Vst::IHostApplication*>(&host) : nullptr));
        if (!instances.back()->IsValid() || !instances.back()->Start(kInstanceRate, kInstanceMaxBlock))
        {
            state.SkipWithError("an instance did not start");
            return;
        }
    }
    if (hostLoop && !host.Drives())
    {
        state.SkipWithError("the plug-in took no part of the host's run loop");
        return;
    }
    const auto wait = [&](std::chrono::steady_clock::duration seconds)
    {
        if (hostLoop)
            TurnHostLoop(host, seconds);
        else
            std::this_thread::sleep_for(seconds);
    };
    std::unique_ptr<HostValueDispatch> dispatch;
    if (state.range(1) == 2)
        dispatch = std::make_unique<HostValueDispatch>(instances);
    // Loading and the first passes of every thread are over by then, and
    // each instance's database timer (every five seconds) has seen the
    // shared index pass end and taken its rows in.
    wait(std::chrono::seconds(7));
    ReportIdleWindows(state, wait);
    dispatch.reset();
    const int threads = ProcessThreads();
    state.counters["threads"] = threads;
    state.counters["threads_per_instance"] =
        count > 0 ? static_cast<double>(threads - threadsBefore) / count : 0.0;
    state.counters["own_threads"] = OwnThreads();
    instances.clear();
}
BENCHMARK(BM_IdleInstancesWithoutProcessing)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Args({16, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({10, 2})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// state.range(0) effects opened and resumed through the VST2 entry and
// never processed, as a VST2 host holds the silent tracks of a project:
// after they have settled, "cpu_percent", "wakes_per_second" and
// "own_threads" as above.
void BM_IdleVst2EffectsWithoutProcessing(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CVst2Effect>> effects;
    for (int i = 0; i < count; ++i)
    {
        effects.push_back(std::make_unique<CVst2Effect>());
        if (!effects.back()->IsValid())
        {
            state.SkipWithError("an effect did not open");
            return;
        }
        effects.back()->Start(static_cast<float>(kInstanceRate), kInstanceMaxBlock);
    }
    // As above: every thread's first passes and each instance's first
    // database ticks are over by then.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    ReportIdleWindows(state, [](std::chrono::steady_clock::duration seconds)
                      { std::this_thread::sleep_for(seconds); });
    state.counters["own_threads"] = OwnThreads();
}
BENCHMARK(BM_IdleVst2EffectsWithoutProcessing)->Arg(1)->Arg(16)->Unit(benchmark::kSecond)->Iterations(1);

// One held four-note chord at block size state.range(0): "s_per_sample".
void BM_InstanceChordPerSample(benchmark::State& state)
{
    CVst3Instance instance;
    if (!StartAndSound(instance, nullptr, std::chrono::steady_clock::now(), kInstanceLargestBlock))
    {
        state.SkipWithError("the plug-in did not sound");
        return;
    }
    InstanceHostBlock block(instance);
    for (const int pitch : {48, 55, 60, 64})
        block.AddEvent(NoteOn(pitch, 0.8f, 0));
    const auto frames = static_cast<int>(state.range(0));
    float peak = 0.0f;
    for (int i = 0; i < 4096 / frames + 1; ++i)
        peak = std::max(peak, block.Run(frames));
    for (auto _ : state)
        peak = std::max(peak, block.Run(frames));
    state.counters["s_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak"] = peak;
}
BENCHMARK(BM_InstanceChordPerSample)->Arg(1)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace
