// What a host pays for many instances in one process, as it pays when it
// loads a project: state.range(0) instances made one after another, each
// created, initialized, set up and activated, a note struck in its first
// block and blocks played until it sounds; every instance stays alive while
// the next one is made. The row's time is the sum of their times to sound.
//
// Counters, times in ms and memory in MB (2^20 bytes):
// - "first_sound_ms", "first_cpu_ms", "first_process_cpu_ms": construction
//   to sound of the row's first instance, in wall time, in the row's own
//   thread's CPU time and in the CPU time of every thread of the process.
//   No other instance lives when it is made, so it pays for what the
//   instances of a process share. The row that runs first in the process
//   also pays for opening the plug-in binary and the engine library and for
//   what they build once per process: "process_first_ms" is construction to
//   sound of the process's first instance, whichever row made it.
// - "sound_ms", "cpu_ms", "process_cpu_ms" and their "worst_" twins: the
//   same for the row's further instances, median and worst.
// - "first_MB": the resident memory the row's first instance added to the
//   process; "MB_per_instance": the resident growth over the further
//   instances, per instance; "resident_MB": the process with all of them.
// - "threads", "own_threads": the threads of the process and those the
//   instrument named as its own, once the instances have been left alone
//   for 7 s, as the idle rows count them; "peak_threads" and
//   "peak_own_threads": the most of them seen, counted after each instance
//   sounded and every quarter second of those 7 s (workers started for the
//   loading may end once they have been idle a while).
// - "destroy_ms": the time to destroy them all; "after_close_MB": the
//   process once they are destroyed and their workers have had a second to
//   finish; "kept_MB": that less the process before the row.
#include "bench/plugin/InstanceHostBlock.h"
#include "bench/plugin/ProcessReadings.h"
#include "tests/integration/validator/BundleHost.h"
#include "tests/support/ProcessThreads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Velkaro::PluginChecks::BundleIsOpen;
using Velkaro::PluginChecks::CVst3Instance;
namespace Bench = Velkaro::Bench;

// Construction to sound of one instance on each of the clocks.
struct SoundTimes
{
    std::vector<double> mWall;
    std::vector<double> mThreadCpu;
    std::vector<double> mProcessCpu;
};

// The threads of the process and those the instrument named as its own,
// counted now and then: the last count and the most seen.
struct ThreadCounts
{
    void Count()
    {
        mLast = Velkaro::Testing::ProcessThreads();
        mLastOwn = Bench::OwnThreads();
        mPeak = std::max(mPeak, mLast);
        mPeakOwn = std::max(mPeakOwn, mLastOwn);
    }

    int mLast = 0;
    int mLastOwn = 0;
    int mPeak = 0;
    int mPeakOwn = 0;
};

// The resident bytes of the process over a second, the least of them: what
// stays once the workers have finished what the last calls left them.
double SettledResidentBytes()
{
    double least = Bench::ResidentBytes();
    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        least = std::min(least, Bench::ResidentBytes());
    }
    return least;
}

void ReportMedianAndWorst(benchmark::State& state, const char* median, const char* worst,
                          const std::vector<double>& seconds)
{
    state.counters[median] = Bench::MedianSeconds(seconds) * 1e3;
    state.counters[worst] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

void BM_ManyInstances(benchmark::State& state)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        const bool makesProcessFirst = !BundleIsOpen();
        const double residentBefore = Bench::ResidentBytes();
        double residentWithFirst = residentBefore;
        SoundTimes times;
        ThreadCounts threads;
        std::vector<std::unique_ptr<CVst3Instance>> instances;
        instances.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            const double threadStart = Bench::ThreadCpuSeconds();
            const double processStart = Bench::ProcessCpuSeconds();
            instances.push_back(std::make_unique<CVst3Instance>());
            Bench::InstanceHostBlock block(*instances.back());
            if (!Bench::StartUntilSound(*instances.back(), block))
            {
                state.SkipWithError("an instance did not sound");
                return;
            }
            times.mWall.push_back(Bench::SecondsSince(start));
            times.mThreadCpu.push_back(Bench::ThreadCpuSeconds() - threadStart);
            times.mProcessCpu.push_back(Bench::ProcessCpuSeconds() - processStart);
            if (i == 0)
                residentWithFirst = Bench::ResidentBytes();
            threads.Count();
        }
        const double residentWithAll = Bench::ResidentBytes();
        double loadSeconds = 0.0;
        for (const double seconds : times.mWall)
            loadSeconds += seconds;
        state.SetIterationTime(loadSeconds);
        if (makesProcessFirst)
            Bench::gFirstInstanceSeconds = times.mWall.front();
        // The workers an instance starts on demand and its first timer
        // turns are over by then, as in the idle rows; the threads are
        // counted on the way.
        for (int step = 0; step < 28; ++step)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            threads.Count();
        }
        state.counters["threads"] = threads.mLast;
        state.counters["own_threads"] = threads.mLastOwn;
        state.counters["peak_threads"] = threads.mPeak;
        state.counters["peak_own_threads"] = threads.mPeakOwn;

        const auto destroyStart = std::chrono::steady_clock::now();
        instances.clear();
        state.counters["destroy_ms"] = Bench::SecondsSince(destroyStart) * 1e3;
        const double afterClose = SettledResidentBytes();

        state.counters["first_sound_ms"] = times.mWall.front() * 1e3;
        state.counters["first_cpu_ms"] = times.mThreadCpu.front() * 1e3;
        state.counters["first_process_cpu_ms"] = times.mProcessCpu.front() * 1e3;
        if (Bench::gFirstInstanceSeconds >= 0.0)
            state.counters["process_first_ms"] = Bench::gFirstInstanceSeconds * 1e3;
        if (count > 1)
        {
            const auto further = [](const std::vector<double>& all)
            { return std::vector<double>(all.begin() + 1, all.end()); };
            ReportMedianAndWorst(state, "sound_ms", "worst_sound_ms", further(times.mWall));
            ReportMedianAndWorst(state, "cpu_ms", "worst_cpu_ms", further(times.mThreadCpu));
            ReportMedianAndWorst(state, "process_cpu_ms", "worst_process_cpu_ms", further(times.mProcessCpu));
            state.counters["MB_per_instance"] =
                (residentWithAll - residentWithFirst) / (count - 1) / kMegabyte;
        }
        state.counters["first_MB"] = (residentWithFirst - residentBefore) / kMegabyte;
        state.counters["resident_MB"] = residentWithAll / kMegabyte;
        state.counters["after_close_MB"] = afterClose / kMegabyte;
        state.counters["kept_MB"] = (afterClose - residentBefore) / kMegabyte;
    }
}
BENCHMARK(BM_ManyInstances)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
