#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "basictools/perf/PerfLogger.h"

namespace
{

using Velkaro::PerfLogger;
using Velkaro::PerfLoggerConf;

// One logger for the whole program, with a histogram on column 0 and one
// column per benchmark thread so each thread measures its own column, as the
// counters require. Period 0: no reporter thread; buffers switch only where
// a benchmark switches them itself.
constexpr int kColumns = 16;

PerfLoggerConf Settings()
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    conf.mHistogramColumn = "c0";
    conf.mMinDuration = 0;
    conf.mMaxDuration = 100000;
    return conf;
}

std::vector<std::string> ColumnNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kColumns; ++i)
    {
        std::string name = "c";
        name += std::to_string(i);
        names.push_back(name);
    }
    return names;
}

struct Fixture
{
    explicit Fixture(int64_t periodMs)
        : mLogger(Settings(), periodMs), mCounter(mLogger.CreateCounter(ColumnNames()))
    {
        mCounter->SetBudget(1, 1000000); // one load column beside the duration columns
    }
    PerfLogger mLogger;
    std::unique_ptr<PerfLogger::Counter> mCounter;
};

Fixture& Quiet()
{
    static Fixture fixture(0);
    return fixture;
}

// Switches the buffers every millisecond on a thread of its own, as the
// reporter does (without its printing, which would flood the results).
struct Switching
{
    Switching()
    {
        mThread = std::thread(
            [this]
            {
                while (!mStop.load())
                {
                    mFixture.mLogger.SwitchBuffers();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~Switching()
    {
        mStop = true;
        mThread.join();
    }
    Fixture mFixture{0};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

void BM_AddSample(benchmark::State& state)
{
    PerfLogger::Counter& counter = *Quiet().mCounter;
    const auto column = static_cast<uint32_t>(state.thread_index() % kColumns);
    int64_t sample = 1000;
    for (auto _ : state)
    {
        counter.AddSample(column, sample);
        sample = (sample * 7 + 13) % 90000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSample)->ThreadRange(1, 8)->UseRealTime();

void BM_StartStop(benchmark::State& state)
{
    PerfLogger::Counter& counter = *Quiet().mCounter;
    const auto column = static_cast<uint32_t>(state.thread_index() % kColumns);
    for (auto _ : state)
    {
        counter.Start(column);
        benchmark::DoNotOptimize(counter.Stop(column));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartStop)->ThreadRange(1, 8)->UseRealTime();

void BM_AddSampleHistogramColumn(benchmark::State& state)
{
    PerfLogger::Counter& counter = *Quiet().mCounter;
    int64_t sample = 1000;
    for (auto _ : state)
    {
        counter.AddSample(0, sample);
        sample = (sample * 7 + 13) % 120000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSampleHistogramColumn);

void BM_AddSampleLoadColumn(benchmark::State& state)
{
    PerfLogger::Counter& counter = *Quiet().mCounter;
    int64_t sample = 1000;
    for (auto _ : state)
    {
        counter.AddSample(1, sample);
        sample = (sample * 7 + 13) % 1500000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSampleLoadColumn);

// Sample cost while the reporter switches buffers underneath.
void BM_AddSampleWhileReporting(benchmark::State& state)
{
    static Switching switching;
    PerfLogger::Counter& counter = *switching.mFixture.mCounter;
    const auto column = static_cast<uint32_t>(2 + state.thread_index() % (kColumns - 2));
    for (auto _ : state)
        counter.AddSample(column, 500);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddSampleWhileReporting)->ThreadRange(1, 4)->UseRealTime();

} // namespace
