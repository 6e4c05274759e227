// The preset database's update pass over a presets folder of many presets
// (TAVORIN_BENCH_PRESETS of them, 2000 unless set; the figures that matter
// are taken with 20000): the first pass of an empty database, a pass that
// finds every file unchanged, and the construction of a controller on an
// indexed file.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetData;

int PresetCount()
{
    const char* text = std::getenv("TAVORIN_BENCH_PRESETS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 2000;
}

// One presets folder for the whole program, written on first use and
// removed at exit.
struct PresetTree
{
    PresetTree()
    {
        std::string pattern = (fs::temp_directory_path() / "tavorin-bench-db-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        manager.mPresetsRootFolder = root.string();
        const fs::path instrument = root / Velkaro::JuceVelkaroLib::GetInstrumentName(53);
        for (int i = 0; i < PresetCount(); ++i)
        {
            const bool factory = i % 4 != 0;
            const std::string pack = "Pack " + std::to_string(i % 40);
            const fs::path path =
                instrument / (factory ? "Factory" : "User") / pack / ("Preset " + std::to_string(i));
            fs::create_directories(path.parent_path());
            PresetData preset;
            preset.mId.mName = path.filename().string();
            preset.mId.mPackName = pack;
            preset.mId.mIsFactory = factory;
            preset.mId.mInstrumentId = 53;
            preset.mId.mType = i % 3 == 0 ? "Keys" : "Bass";
            preset.mId.mSoundDesigner = "Designer " + std::to_string(i % 7);
            preset.mId.mTags = {"tag" + std::to_string(i % 11)};
            preset.mParameterValues = {{"Volume", 0.5f}};
            IPresetManager::WritePresetFile(path.string(), preset);
        }
    }
    ~PresetTree()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string Database() const { return (root / "db.db3").string(); }
    void RemoveDatabase() const
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(Database() + suffix);
    }

    fs::path root;
    IPresetManager manager;
};

PresetTree& Tree()
{
    static PresetTree tree;
    return tree;
}

std::unique_ptr<PresetBrowserController> MakeController()
{
    return std::make_unique<PresetBrowserController>(Tree().Database(), &Tree().manager,
                                                     std::vector<std::string>{"Tavorin"});
}

void BM_PresetDatabaseFirstPass(benchmark::State& state)
{
    Tree();
    for (auto _ : state)
    {
        state.PauseTiming();
        Tree().RemoveDatabase();
        state.ResumeTiming();
        auto browser = MakeController();
        browser->PopulateDatabase(true, false, false);
        benchmark::DoNotOptimize(browser);
    }
    state.counters["presets"] = PresetCount();
}
BENCHMARK(BM_PresetDatabaseFirstPass)->Unit(benchmark::kMillisecond);

// The first pass as the plug-in runs it, on the controller's own thread,
// while the message thread delivers its messages (the controller's timers)
// and runs a search query every 10 ms as typing would: the longest the
// message thread was held by one message or one query.
void BM_PresetDatabaseFirstPassInTheBackground(benchmark::State& state)
{
    Tree();
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    using Clock = std::chrono::steady_clock;
    double longestMessage = 0.0;
    double longestQuery = 0.0;
    double longestAfter = 0.0;
    double rows = 0.0;
    double banks = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Tree().RemoveDatabase();
        state.ResumeTiming();
        auto browser = MakeController();
        browser->PopulateDatabase(true, true, false);
        Clock::time_point nextQuery = Clock::now();
        const auto held = [](double& longest, Clock::time_point since)
        { longest = std::max(longest, std::chrono::duration<double>(Clock::now() - since).count()); };
        while (!browser->WaitForDatabase(std::chrono::milliseconds(0)))
        {
            Clock::time_point start = Clock::now();
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
                held(longestMessage, start);
                start = Clock::now();
            }
            if (Clock::now() >= nextQuery)
            {
                start = Clock::now();
                browser->filterPresetList("preset 1", false, false, false, false, false, 1, false, 3, false);
                held(longestQuery, start);
                nextQuery = start + std::chrono::milliseconds(10);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The controller's timer takes the end of the pass in.
        const Clock::time_point settled = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < settled)
        {
            Clock::time_point start = Clock::now();
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
                held(longestAfter, start);
                start = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // What the end of the pass installed within the window: a figure
        // of end_ms is only worth something with these.
        rows = static_cast<double>(browser->GetResultRows().size());
        banks = static_cast<double>(browser->GetPacksController().GetItems().size());
        benchmark::DoNotOptimize(browser);
    }
    state.counters["presets"] = PresetCount();
    state.counters["rows"] = rows;
    state.counters["banks"] = banks;
    // During the pass: a message, a query; after it: the message that takes
    // its end in.
    state.counters["message_ms"] = longestMessage * 1e3;
    state.counters["query_ms"] = longestQuery * 1e3;
    state.counters["end_ms"] = longestAfter * 1e3;
}
BENCHMARK(BM_PresetDatabaseFirstPassInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PresetDatabaseUnchangedPass(benchmark::State& state)
{
    Tree().RemoveDatabase();
    auto browser = MakeController();
    browser->PopulateDatabase(true, false, false);
    for (auto _ : state)
        browser->PopulateDatabase(true, false, false);
    state.counters["presets"] = PresetCount();
}
BENCHMARK(BM_PresetDatabaseUnchangedPass)->Unit(benchmark::kMillisecond);

void BM_PresetBrowserConstructionOnAnIndexedFile(benchmark::State& state)
{
    {
        Tree().RemoveDatabase();
        auto first = MakeController();
        first->PopulateDatabase(true, false, false);
    }
    for (auto _ : state)
    {
        auto browser = MakeController();
        browser->Initialise();
        benchmark::DoNotOptimize(browser);
    }
}
BENCHMARK(BM_PresetBrowserConstructionOnAnIndexedFile)->Unit(benchmark::kMillisecond);

} // namespace
