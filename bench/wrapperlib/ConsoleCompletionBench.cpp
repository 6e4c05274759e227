/*
 * Times parameter name completion through a RemoteController driven by command strings, against a
 * stub plug-in that supplies names and otherwise gives empty answers. The benchmark points
 * TAVORIN_ROOT at a fresh temporary directory, runs one completion apart from the loop, then times
 * repeated ones on the same controller, and finally removes the directory and the variable.
 */
#include <benchmark/benchmark.h>

#include "wrapperlib/src/remote/RemoteController.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;

// A plug-in object of 12,652 parameter names, as many as the product's
// largest slot holds; nothing else is asked of it.
class ManyNames final : public IRemoteControlled
{
public:
    bool ResolveConsoleParam(uint32_t, const std::string&, uint32_t&) const override { return false; }
    ConsoleParamInfo GetConsoleParamInfo(uint32_t) const override { return {}; }
    std::vector<std::pair<std::string, uint32_t>> GetConsoleParamNames(uint32_t) const override
    {
        std::vector<std::pair<std::string, uint32_t>> names;
        // The remainder picks the word: 0 gives "Osc 0", 1 gives "filter 1", 2 gives "LFO 2". So
        // 4217 of the names begin with "filter".
        for (uint32_t i = 0; i < 12652; ++i)
            names.emplace_back((i % 3 == 0   ? "Osc "
                                : i % 3 == 1 ? "filter "
                                             : "LFO ") +
                                   std::to_string(i),
                               i);
        return names;
    }
    std::vector<std::pair<std::string, uint32_t>> FindConsoleParamsNamed(uint32_t,
                                                                         const std::string&) const override
    {
        return {};
    }
    std::vector<std::pair<std::string, uint32_t>> GetConsoleEditorNames() const override { return {}; }
    void SetConsoleParamValue(uint32_t, float) override {}
    float GetConsoleParamValue(uint32_t) override { return 0.0f; }
    void GetConsoleParamData(uint32_t, uint32_t& size, const void*& data) override
    {
        size = 0;
        data = nullptr;
    }
    Velkaro::JuceVelkaroLib::IPresetManager* GetConsolePresetManager() const override { return nullptr; }
    bool HasConsoleStandaloneHost() const override { return false; }
    void NotifyConsoleStandaloneHost(int32_t, const char*) override {}
};

// The first completion builds the slot's name table; "first_ms" is that one,
// the iterations time the completions after it.
void BM_ConsoleParamNameCompletion(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavorin-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    const std::string root = ::mkdtemp(pattern.data());
    ::setenv("TAVORIN_ROOT", root.c_str(), 1);
    {
        // Declared before the console that takes its address, so it is destroyed after it; the
        // enclosing block ends both before the directory is deleted.
        ManyNames plugin;
        RemoteController console(&plugin, "Bench.completion");
        std::streambuf* previous = std::cout.rdbuf();
        std::ostringstream swallowed;
        std::cout.rdbuf(swallowed.rdbuf());
        // Started after construction, so "first_ms" leaves out the cost of creating the
        // controller.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(console.ExecuteCommand("get fil --complete 1"));
        state.counters["first_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Must happen before the block ends, or std::cout would keep pointing at the buffer of the
        // destroyed string stream.
        std::cout.rdbuf(previous);
        // 12 leaves remainder 0, so that name is "Osc 12"; "filter 12" is only the beginning of
        // longer names such as "filter 121" and "filter 124".
        for (auto _ : state)
            benchmark::DoNotOptimize(console.ExecuteCommand("get \"filter 12\" --complete 1"));
    }
    std::filesystem::remove_all(root);
    ::unsetenv("TAVORIN_ROOT");
}
BENCHMARK(BM_ConsoleParamNameCompletion)->Unit(benchmark::kMicrosecond);

} // namespace
