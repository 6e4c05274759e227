// Time and memory to load a long user sample into each of the zone's sample
// managers: 60 s of stereo 16-bit 44.1 kHz audio, read into the plain record,
// or read and passed through the machine's converter into the emulated one.
// Load runs on the benchmark's thread (it is what a manager's worker runs),
// then the hand-over is served as the audio thread would.
//
// Counter "peak_mib": the largest growth of the resident set during one load,
// in MiB. Before each load the heap's free pages are handed back
// (malloc_trim) and the kernel's high-water mark is reset to the current
// resident set (/proc/self/clear_refs), so neither memory kept from an
// earlier load nor an earlier, larger peak of the process hides it; where the
// reset is refused, the counter is the growth of ru_maxrss instead, which
// only shows a peak above every earlier one.
#include "dsplib/framework/SampleData.h"
#include "engine/voices/SampleManager.h"
#include "engine/voices/ZamSampleData.h"
#include "tests/engine/voices/SampleFileFixtures.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

constexpr int kSampleLoaderRate = 44100;
constexpr int kSeconds = 60;

// The test fixture's own WAV writer: a file that does not come from the
// reader under measurement. Written once per process.
const std::string& LongStereoFile()
{
    static voices_test::ScopedTestRoot root;
    static const std::string path = []
    {
        voices_test::WavSpec spec;
        spec.channels = 2;
        spec.rate = kSampleLoaderRate;
        spec.floatFormat = false;
        const size_t frames = static_cast<size_t>(kSampleLoaderRate) * kSeconds;
        spec.interleaved.resize(2 * frames);
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = static_cast<double>(i) / kSampleLoaderRate;
            spec.interleaved[2 * i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * t));
            spec.interleaved[2 * i + 1] =
                static_cast<float>(0.4 * std::sin(2.0 * std::numbers::pi * 331.0 * t));
        }
        const std::string file = root.File("long-stereo.wav");
        voices_test::WriteWav(file, spec);
        return file;
    }();
    return path;
}

// kB from a "Name:   123 kB" line of /proc/self/status; -1 when absent.
long StatusKb(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Data>
constexpr const char* kKind =
    std::is_same_v<Data, Velkaro::engine::ZamSampleData> ? "emulated (converted)" : "plain";

template <typename Data> void BM_LoadLongSample(benchmark::State& state)
{
    const std::string& file = LongStereoFile();
    const std::vector<char> path(file.begin(), file.end());
    long peakKb = 0;
    uint32_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<Velkaro::engine::SampleManager<Data>>();
        // Free heap pages the last load left resident go back to the system,
        // so this load's peak is growth again rather than reuse.
        malloc_trim(0);
        const bool reset = ResetPeak();
        const long before = reset ? StatusKb("VmRSS") : MaxRssKb();
        state.ResumeTiming();

        manager->Load(0, path);
        manager->ProcessAudioCommands();
        const Data* taken = nullptr;
        manager->TakeNewData(taken);
        manager->ServiceRequest();

        state.PauseTiming();
        const long after = reset ? StatusKb("VmHWM") : MaxRssKb();
        peakKb = std::max(peakKb, after - before);
        if (taken == nullptr || taken->mNumChannels != 2)
        {
            state.SkipWithError("the sample did not load");
            break;
        }
        frames = taken->mNumFrames;
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["peak_mib"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["frames_out"] = frames;
    state.SetLabel(kKind<Data>);
}

} // namespace

BENCHMARK(BM_LoadLongSample<Velkaro::dsp::SampleData>)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadLongSample<Velkaro::engine::ZamSampleData>)->Unit(benchmark::kMillisecond)->Iterations(5);
