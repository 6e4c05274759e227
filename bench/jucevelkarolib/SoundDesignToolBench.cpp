// The sound-design tool over packs on disk: a validation run of 200 full
// presets (each file read, its header and every check but the spelling),
// how long a cancel waits in such a run, a parameter set over a pack of
// 500 presets through the tool's controller, and the spell checker's start
// on the dictionaries the tool uses.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/FullPreset.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerModeController.h"
#include "jucevelkarolib/src/sounddesign/rules/PackValidation.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "tests/support/NullPresetBrowserView.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;
using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using Clock = std::chrono::steady_clock;

constexpr int kValidatedPresets = 200;
constexpr int kEditedPresets = 500;
constexpr uint32_t kGuidelineInstrument = 22;
constexpr uint32_t kOwnInstrument = 53;

fs::path MakeScratch(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    return pattern;
}

// Full presets of one pack under a presets root, written on first use and
// removed at exit.
struct FullPack
{
    FullPack(const char* scratch, uint32_t instrument, int count) : root(MakeScratch(scratch))
    {
        PresetData preset = sound_design_bench::FullPreset(instrument);
        preset.mId.mIsFactory = false;
        const fs::path folder = root / GetInstrumentName(instrument) / "User" / preset.mId.mPackName;
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i)
        {
            preset.mId.mName = "Preset " + std::to_string(i);
            const fs::path path = folder / preset.mId.mName;
            if (!IPresetManager::WritePresetFile(path.string(), preset))
                std::abort();
            entries.push_back({preset.mId, path.string()});
        }
    }
    ~FullPack()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    std::vector<PackValidationEntry> entries;
};

FullPack& ValidatedPack()
{
    static FullPack pack("tavorin-bench-validate", kGuidelineInstrument, kValidatedPresets);
    return pack;
}

// The hooks of the tool's own validation run, without spelling and without
// an instrument hook.
PackValidationHooks ToolHooks(const std::atomic<bool>& cancel, std::atomic<int>& done)
{
    PackValidationHooks hooks;
    hooks.mRead = [](const std::string& path, PresetData& out)
    { return IPresetManager::ReadPresetFile(path, out, false, true); };
    hooks.mCancelRequested = [&cancel] { return cancel.load(); };
    hooks.mAdvance = [&done](double) { ++done; };
    return hooks;
}

void BM_ValidateTwoHundredFullPresets(benchmark::State& state)
{
    FullPack& pack = ValidatedPack();
    FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    const PackValidationHooks hooks = ToolHooks(cancel, done);
    std::size_t findings = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        // The findings (each holding its copy of the preset) are let go
        // within the run's time.
        const Clock::time_point start = Clock::now();
        {
            PresetCheckResultContainer errors;
            PresetCheckResultContainer warnings;
            const auto outcome = ValidatePresets(errors, warnings, pack.entries, "Test Pack", tables, hooks);
            benchmark::DoNotOptimize(outcome.mVerdict);
            findings = errors.Count() + warnings.Count();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["presets"] = kValidatedPresets;
    state.counters["findings"] = static_cast<double>(findings);
    state.counters["ms_per_preset"] =
        seconds * 1e3 / (static_cast<double>(state.iterations()) * kValidatedPresets);
}
BENCHMARK(BM_ValidateTwoHundredFullPresets)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time from a cancel request to the end of the run, the run on its own
// thread as the tool's worker runs it: at most the checks of one preset.
void BM_CancelOfAValidationRun(benchmark::State& state)
{
    FullPack& pack = ValidatedPack();
    FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
    double worst = 0.0;
    for (auto _ : state)
    {
        std::atomic<bool> cancel{false};
        std::atomic<int> done{0};
        const PackValidationHooks hooks = ToolHooks(cancel, done);
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        std::atomic<bool> ended{false};
        Clock::time_point end;
        std::thread worker(
            [&]
            {
                ValidatePresets(errors, warnings, pack.entries, "Test Pack", tables, hooks);
                end = Clock::now();
                ended = true;
            });
        // Some presets in, then a cancel in the middle of one.
        while (done.load() < 3)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        const Clock::time_point asked = Clock::now();
        cancel = true;
        worker.join();
        const double seconds = std::chrono::duration<double>(end - asked).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(ended.load());
    }
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_CancelOfAValidationRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Stands for the attached browser window: counts the result-list rebuilds
// the browser controller asks of it.
class RefreshCountingBrowser : public Velkaro::Testing::NullPresetBrowserView
{
public:
    RefreshCountingBrowser() : NullPresetBrowserView("Refresh Counting Browser") {}
    void RefreshResultList(bool) override { ++mRefreshes; }
    int mRefreshes = 0;
};

// The tool's batch edit on the message thread (its waits for the message
// thread run directly there): every preset of the pack read, changed and
// written back, then the one refresh of the browser at the end. The
// browser's refreshes are counted, per run, on the window's hook and on the
// controller's own rebuild hook: one save refreshing the list would make
// the run 500 rebuilds of it.
void BM_SetParameterOfFiveHundredPresets(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    FullPack pack("tavorin-bench-setparameter", kOwnInstrument, kEditedPresets);
    IPresetManager manager;
    manager.mPresetsRootFolder = pack.root.string();
    manager.SetPresetBrowserController(std::make_unique<PresetBrowserController>(
        (pack.root / "db.db3").string(), &manager,
        std::vector<std::string>{GetInstrumentName(kOwnInstrument)}));
    if (!manager.GetPresetBrowserController().WaitForDatabase(std::chrono::minutes(5)))
    {
        state.SkipWithError("the pack was not indexed");
        return;
    }
    PresetBrowserController& browser = manager.GetPresetBrowserController();
    RefreshCountingBrowser window;
    browser.SetViewsAttached(true);
    browser.SetPresetBrowser(&window);
    int listRebuilds = 0;
    browser.mResultListRefresher = [&listRebuilds](bool) { ++listRebuilds; };
    {
        SoundDesignerModeController controller(manager, nullptr);
        controller.SetPack("Test Pack");
        int round = 0;
        for (auto _ : state)
        {
            const std::string value = round++ % 2 == 0 ? "0.7" : "0.3";
            controller.SetParameterOfPresets("Voice1_Parameter_3", value, "=");
        }
        state.SetLabel(controller.GetStatusMessage());
    }
    browser.SetViewsAttached(false);
    const double runs = static_cast<double>(state.iterations());
    state.counters["browser_refreshes"] = static_cast<double>(window.mRefreshes) / runs;
    state.counters["list_rebuilds"] = static_cast<double>(listRebuilds) / runs;
    state.counters["presets"] = kEditedPresets;
    state.counters["parameters"] = static_cast<double>(sound_design_bench::kParameters);
}
BENCHMARK(BM_SetParameterOfFiveHundredPresets)->Unit(benchmark::kMillisecond)->Iterations(1);

// The dictionaries of the tool: the system's English one and ours.
void BM_SpellCheckerStart(benchmark::State& state)
{
    const std::string system = "/usr/share/hunspell/en_US";
    const std::string ours = std::string(TAVORIN_SOURCE_DIR) + "/resources/dictionary/en_US_velkaro.dic";
    for (auto _ : state)
    {
        auto checker = SpellChecker::Create(system + ".aff", system + ".dic", ours);
        if (checker == nullptr)
        {
            state.SkipWithError("no dictionary");
            return;
        }
        benchmark::DoNotOptimize(checker->Spell("arpeggiator"));
    }
}
BENCHMARK(BM_SpellCheckerStart)->Unit(benchmark::kMillisecond);

} // namespace
