// Time and memory to make the whole factory sample set ready for the zones
// of one kind, as the engine does once per process before its first
// instance plays (SampleManager::PreloadFactorySet): every file under the
// factory folder read, and for the emulated kind passed through the
// machine's converter, on up to eight threads.
//
// Each iteration builds the set anew under a read-length option of its own
// (long enough to read every file whole), since a set once made is kept for
// the process's life. Counter "kept_mib": the growth of the resident set
// that stays after one set is made, in MiB (what a process keeps for that
// kind); "files": the records listed.
#include "dsplib/framework/SampleData.h"
#include "engine/voices/SampleManager.h"
#include "engine/voices/SharedSampleRecords.h"
#include "engine/voices/ZamSampleData.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

const std::string kFactoryFolder = std::string(TAVORIN_SOURCE_DIR) + "/resources/Samples/Factory/";

// kB from a "Name:   123 kB" line of /proc/self/status; -1 when absent.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::vector<std::string> FactoryFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kFactoryFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path().generic_string());
    return files;
}

template <typename Data>
constexpr const char* kKind =
    std::is_same_v<Data, Velkaro::engine::ZamSampleData> ? "emulated (converted)" : "plain";

template <typename Data> void BM_PreloadFactorySet(benchmark::State& state)
{
    auto& records = Velkaro::engine::SharedSampleRecords<Data>::Instance();
    records.SetKeptFolder(kFactoryFolder);
    const std::vector<std::string> files = FactoryFiles();
    // Ten minutes and more: every factory file is read whole.
    std::int32_t option = 600000;
    long keptKb = 0;
    std::size_t listed = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++option;
        auto manager = std::make_unique<Velkaro::engine::SampleManager<Data>>();
        manager->SetMaxLengthMs(option);
        malloc_trim(0);
        const long before = ResidentKb();
        state.ResumeTiming();

        manager->PreloadFactorySet();

        state.PauseTiming();
        malloc_trim(0);
        keptKb = ResidentKb() - before;
        listed = 0;
        for (const std::string& file : files)
            if (records.FindKept(file.data(), file.size(), option) != nullptr)
                ++listed;
        if (listed != files.size())
        {
            state.SkipWithError("a factory sample was not made ready");
            break;
        }
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["kept_mib"] = static_cast<double>(keptKb) / 1024.0;
    state.counters["files"] = static_cast<double>(listed);
    state.SetLabel(kKind<Data>);
}

} // namespace

BENCHMARK(BM_PreloadFactorySet<Velkaro::dsp::SampleData>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreloadFactorySet<Velkaro::engine::ZamSampleData>)->Unit(benchmark::kMillisecond)->Iterations(3);
