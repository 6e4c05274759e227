// What a host built on the toolkit's own plug-in hosting pays for the
// instrument, read as such a host would read it: the bundle is scanned once,
// then instances are made with the host's own instance factory on its
// message thread, prepared, and played by an audio thread of the host's
// while the message thread runs the host's loop (the run loop the plug-in
// registers its descriptors and timers with). What these rows give beside
// the plug-in's own rows (bench_plugin) is what the host's side adds: its
// parameter objects for every parameter the plug-in lists, its own timers
// per instance, its calls on the message thread.
//
// Counters, times in ms and memory in MB (2^20 bytes):
// - BM_HostedInstancesToSound/N: "scan_ms" the scan of the bundle (the
//   process's first opening of the binary); "first_sound_ms",
//   "first_process_cpu_ms" the row's first instance from the factory call to
//   its first sounding block, in wall time and in the CPU time of the whole
//   process; "sound_ms", "process_cpu_ms" and "worst_sound_ms" the same for
//   the further ones (median, worst); "first_MB", "MB_per_instance" resident
//   growth; "own_threads", "threads" once the instances sounded.
// - BM_HostedPacedIdleBlocks: one instance, its probe note died away, then
//   512-frame blocks at the pace of real time with nothing held: the audio
//   thread's CPU time per block, "mean_us", "median_us", "worst_us",
//   "over_50us" (blocks over 50 us).
// - BM_HostedIdleWithoutProcessing/N: N instances that sounded once, then
//   no process call while the host's loop runs: the CPU of the whole process
//   in percent of a core, "process_pct", and per instance, "pct_per_instance"
//   (the host's own share included, as a host process measures it), with
//   "host_pct" the same host and loop with no instance, measured first.
#include "bench/plugin/ProcessReadings.h"
#include "tests/support/ProcessThreads.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// The toolkit's own step of its dispatch loop (juce_events, Linux): the
// public loop cannot be entered again once stopped.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

namespace Bench = Velkaro::Bench;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kMegabyte = 1024.0 * 1024.0;

// The smoke runs of the test pass only check that a row runs: they measure
// for a fraction of the time.
bool IsSmokeRun()
{
    return std::getenv("TAVORIN_TEST") != nullptr;
}

// The toolkit, its message thread (this one) and the host's one scan of the
// bundle, made once for the program.
class HostedBundle
{
public:
    static HostedBundle& Get()
    {
        static HostedBundle bundle;
        return bundle;
    }

    bool IsFound() const { return mFound; }
    double ScanSeconds() const { return mScanSeconds; }

    std::unique_ptr<juce::AudioPluginInstance> Create()
    {
        juce::String error;
        return mFormats.createPluginInstance(mDescription, kRate, kBlock, error);
    }

private:
    HostedBundle()
    {
        auto* format = new juce::VST3PluginFormat();
        mFormats.addFormat(format);
        const auto start = std::chrono::steady_clock::now();
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, TAVORIN_BUNDLE_PATH);
        mScanSeconds = Bench::SecondsSince(start);
        mFound = !found.isEmpty();
        if (mFound)
            mDescription = *found[0];
    }

    juce::ScopedJuceInitialiser_GUI mToolkit;
    juce::AudioPluginFormatManager mFormats;
    juce::PluginDescription mDescription;
    bool mFound = false;
    double mScanSeconds = 0.0;
};

// Runs the host's loop on this thread until work, given to a thread of its
// own, has finished: the loop sleeps until a message or a descriptor wakes it.
void RunLoopWhile(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            work();
            done.store(true);
            juce::MessageManager::callAsync([] {});
        });
    while (!done.load())
        juce::dispatchNextMessageOnSystemQueue(false);
    worker.join();
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// The host's audio side of one instance: its buffer and MIDI list.
class HostedPlayer
{
public:
    explicit HostedPlayer(juce::AudioPluginInstance& instance)
        : mInstance(instance), mBuffer(std::max(2, std::max(instance.getTotalNumInputChannels(),
                                                            instance.getTotalNumOutputChannels())),
                                       kBlock)
    {
    }

    // One block; the peak of its output.
    float Block(bool noteOn, bool noteOff)
    {
        mBuffer.clear();
        mMidi.clear();
        if (noteOn)
            mMidi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
        if (noteOff)
            mMidi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        mInstance.processBlock(mBuffer, mMidi);
        float peak = 0.0f;
        for (int channel = 0; channel < mBuffer.getNumChannels(); ++channel)
            peak = std::max(peak, mBuffer.getMagnitude(channel, 0, kBlock));
        return peak;
    }

    // Blocks from a struck note until one sounds, at most 10 s of them.
    bool UntilSound()
    {
        float peak = Block(true, false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (peak < 1e-4f && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            peak = Block(false, false);
        }
        return peak >= 1e-4f;
    }

    // The note let go and left to die away.
    void Release()
    {
        Block(false, true);
        for (int i = 0; i < 400; ++i)
            Block(false, false);
    }

private:
    juce::AudioPluginInstance& mInstance;
    juce::AudioBuffer<float> mBuffer;
    juce::MidiBuffer mMidi;
};

// From the factory call to the first sounding block, the instance prepared
// on the message thread and played by an audio thread of the host's.
std::unique_ptr<juce::AudioPluginInstance> CreateUntilSound(HostedBundle& bundle, bool* sounded)
{
    auto instance = bundle.Create();
    *sounded = false;
    if (instance == nullptr)
        return nullptr;
    instance->enableAllBuses();
    instance->prepareToPlay(kRate, kBlock);
    RunLoopWhile([&] { *sounded = HostedPlayer(*instance).UntilSound(); });
    return instance;
}

void Release(juce::AudioPluginInstance& instance)
{
    RunLoopWhile([&] { HostedPlayer(instance).Release(); });
}

void ReportMedianAndWorst(benchmark::State& state, const char* median, const char* worst,
                          const std::vector<double>& seconds)
{
    state.counters[median] = Bench::MedianSeconds(seconds) * 1e3;
    if (worst != nullptr)
        state.counters[worst] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

void BM_HostedInstancesToSound(benchmark::State& state)
{
    HostedBundle& bundle = HostedBundle::Get();
    if (!bundle.IsFound())
    {
        state.SkipWithError("the host found no plug-in in the bundle");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        const double residentBefore = Bench::ResidentBytes();
        double residentWithFirst = residentBefore;
        std::vector<double> wall;
        std::vector<double> processCpu;
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        for (int i = 0; i < count; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = Bench::ProcessCpuSeconds();
            bool sounded = false;
            instances.push_back(CreateUntilSound(bundle, &sounded));
            if (!sounded)
            {
                state.SkipWithError("an instance did not sound");
                return;
            }
            wall.push_back(Bench::SecondsSince(start));
            processCpu.push_back(Bench::ProcessCpuSeconds() - cpuStart);
            if (i == 0)
                residentWithFirst = Bench::ResidentBytes();
        }
        double total = 0.0;
        for (const double seconds : wall)
            total += seconds;
        state.SetIterationTime(total);
        state.counters["scan_ms"] = bundle.ScanSeconds() * 1e3;
        state.counters["first_sound_ms"] = wall.front() * 1e3;
        state.counters["first_process_cpu_ms"] = processCpu.front() * 1e3;
        state.counters["first_MB"] = (residentWithFirst - residentBefore) / kMegabyte;
        if (count > 1)
        {
            wall.erase(wall.begin());
            processCpu.erase(processCpu.begin());
            ReportMedianAndWorst(state, "sound_ms", "worst_sound_ms", wall);
            ReportMedianAndWorst(state, "process_cpu_ms", nullptr, processCpu);
            state.counters["MB_per_instance"] =
                (Bench::ResidentBytes() - residentWithFirst) / (count - 1) / kMegabyte;
        }
        state.counters["own_threads"] = Bench::OwnThreads();
        state.counters["threads"] = Velkaro::Testing::ProcessThreads();
    }
}
BENCHMARK(BM_HostedInstancesToSound)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HostedPacedIdleBlocks(benchmark::State& state)
{
    HostedBundle& bundle = HostedBundle::Get();
    if (!bundle.IsFound())
    {
        state.SkipWithError("the host found no plug-in in the bundle");
        return;
    }
    bool sounded = false;
    auto instance = CreateUntilSound(bundle, &sounded);
    if (!sounded)
    {
        state.SkipWithError("the instance did not sound");
        return;
    }
    Release(*instance);
    const int blocks = IsSmokeRun() ? 50 : 2000;
    for (auto _ : state)
    {
        std::vector<double> cpu;
        cpu.reserve(static_cast<std::size_t>(blocks));
        RunLoopWhile(
            [&]
            {
                HostedPlayer player(*instance);
                const auto period = std::chrono::duration<double>(kBlock / kRate);
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < blocks; ++i)
                {
                    std::this_thread::sleep_until(
                        start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * i));
                    const double before = Bench::ThreadCpuSeconds();
                    player.Block(false, false);
                    cpu.push_back(Bench::ThreadCpuSeconds() - before);
                }
            });
        double sum = 0.0;
        int over = 0;
        for (const double seconds : cpu)
        {
            sum += seconds;
            over += seconds > 50e-6 ? 1 : 0;
        }
        state.SetIterationTime(sum);
        state.counters["mean_us"] = sum / static_cast<double>(cpu.size()) * 1e6;
        state.counters["median_us"] = Bench::MedianSeconds(cpu) * 1e6;
        state.counters["worst_us"] = *std::max_element(cpu.begin(), cpu.end()) * 1e6;
        state.counters["over_50us"] = over;
    }
    instance->releaseResources();
}
BENCHMARK(BM_HostedPacedIdleBlocks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The CPU of the whole process while the host's loop runs for a while.
double ProcessCpuShareWhileLooping(double seconds)
{
    const double cpuStart = Bench::ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    RunLoopWhile([&] { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); });
    return (Bench::ProcessCpuSeconds() - cpuStart) / Bench::SecondsSince(start) * 100.0;
}

void BM_HostedIdleWithoutProcessing(benchmark::State& state)
{
    HostedBundle& bundle = HostedBundle::Get();
    if (!bundle.IsFound())
    {
        state.SkipWithError("the host found no plug-in in the bundle");
        return;
    }
    const auto count = static_cast<int>(state.range(0));
    const double seconds = IsSmokeRun() ? 0.5 : static_cast<double>(state.range(1));
    for (auto _ : state)
    {
        const double hostShare = ProcessCpuShareWhileLooping(seconds);
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
        for (int i = 0; i < count; ++i)
        {
            bool sounded = false;
            instances.push_back(CreateUntilSound(bundle, &sounded));
            if (!sounded)
            {
                state.SkipWithError("an instance did not sound");
                return;
            }
            Release(*instances.back());
        }
        // The workers the loading started end once idle a while: the
        // measure starts after them.
        ProcessCpuShareWhileLooping(IsSmokeRun() ? 0.1 : 6.0);
        const double share = ProcessCpuShareWhileLooping(seconds);
        state.SetIterationTime(seconds);
        state.counters["host_pct"] = hostShare;
        state.counters["process_pct"] = share;
        state.counters["pct_per_instance"] = share / count;
        state.counters["own_threads"] = Bench::OwnThreads();
        for (auto& instance : instances)
            instance->releaseResources();
    }
}
BENCHMARK(BM_HostedIdleWithoutProcessing)
    ->Args({1, 30})
    ->Args({10, 30})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
