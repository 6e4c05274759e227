// The message thread's cost of the macros through the plug-in object: the
// refresh of a slot's eight macros of 32 lines after a preset (every line
// re-read, re-applied and published), and a change of one watched target
// (its base recomputed and the audio thread's copy published).
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "tests/support/MacroLineDescriptors.h"
#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"

namespace
{

using namespace Velkaro;
using WrapperLib::ParamDescriptor;
using WrapperLib::ParamValue;

constexpr int kRefreshBenchMacros = 8;
constexpr int kRefreshBenchLines = 32;
constexpr int kRefreshBenchPoints = 3;

// Builds the benchmark's descriptor tables inside the initialiser of a static, so only the first
// call adds anything and later calls return the same index. Without that, each call would grow the
// shared array by another instrument.
int32_t RefreshBenchInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance();
        // Index 0 is never taken, even in an empty array: a count of 0 gives index 1 and a size of
        // 2, while a count of 3 gives index 3 and a size of 4.
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        // The array has to grow before the reference is taken, since the element at this index
        // does not exist until then.
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto make = Velkaro::Testing::MakeMacroDescriptor;
        for (int n = 1; n <= kRefreshBenchMacros; ++n)
        {
            ParamDescriptor macro = make("Macro" + std::to_string(n), "", 0.5f);
            macro.mMappable = true;
            // Names only the first line; the count beside it tells how many there are. The setup
            // below finds the lines of macro 1 as Macro1_Mapped1 to Macro1_Mapped32.
            macro.mMappingParamName = "Macro" + std::to_string(n) + "_Mapped1";
            macro.mNbMapping = kRefreshBenchLines;
            tables.AddVstDescriptor(macro, false);
        }
        for (int t = 0; t < kRefreshBenchMacros * kRefreshBenchLines; ++t)
            tables.AddVstDescriptor(make("Target" + std::to_string(t), "", 0.3f), false);
        // The setup points no line at this parameter, which makes it the comparison case for an
        // edit without mappings.
        tables.AddVstDescriptor(make("Unmapped", "", 0.3f), false);
        Velkaro::Testing::AddMacroLineDescriptors(tables, kRefreshBenchMacros, kRefreshBenchLines,
                                                  kRefreshBenchPoints, {0.75f, 2.0f / 3.0f, true});
        tables.AddInternalDescriptor(make("MapAssignModeOn", "", 0.0f));
        ParamDescriptor edited = make("Macro Edited", "", 0.0f);
        edited.mIsList = true;
        // The list's items are the macro numbers as text, "1" to "8", filled in before the
        // descriptor goes into the tables.
        auto& items = edited.CreateItemList(tables).mItemNames;
        for (int n = 1; n <= kRefreshBenchMacros; ++n)
            items.push_back(std::to_string(n));
        tables.AddInternalDescriptor(edited);
        tables.AddInternalDescriptor(make("CurrentMapAssignTargetParamId", "", -1.0f));
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

class RefreshBenchController final : public WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        // Ties slot 0 to the tables above, building them on the first call. The lookups by name in
        // this file pass 0 as well, so they resolve against these descriptors.
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, RefreshBenchInstrument());
    }
};

// One instance for the whole program, every line of every macro on a target
// of its own.
RefreshBenchController& RefreshBenchInstance()
{
    // The pointer is never deleted, so no controller is torn down while the program's other
    // statics are destroyed. The benchmarks share this one object, and parameter values left by
    // one are what the next starts from.
    static RefreshBenchController* controller = []
    {
        const auto root = std::filesystem::temp_directory_path() / "tavorin-bench-macros";
        std::filesystem::create_directories(root);
        ::setenv("TAVORIN_ROOT", root.string().c_str(), 1);
        ::setenv("TAVORIN_TEST", "1", 1);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the controller is created. A file left by an earlier run is
        // overwritten.
        std::ofstream(root / "mapping.pref.xml") << "<rootnode/>";
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(root.string());
        // Makes the calling thread JUCE's message thread, so that the later calls made from it
        // count as message-thread calls.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        auto* made = new RefreshBenchController();
        // No benchmark state is at hand here to report a failure with, so the program ends rather
        // than measure a half-initialised controller.
        if (made->initialize(nullptr) != Steinberg::kResultOk)
            std::abort();
        auto& mapping = made->GetParamMappingMgr();
        for (int n = 1; n <= kRefreshBenchMacros; ++n)
            for (int row = 1; row <= kRefreshBenchLines; ++row)
            {
                uint32_t line = 0;
                uint32_t target = 0;
                const std::string macro = "Macro" + std::to_string(n);
                made->GetDescriptorProxy().FindFullParamIdByName(0, macro + "_Mapped" + std::to_string(row),
                                                                 line);
                // Macros and rows count from 1 but targets from 0: macro 1 row 1 gives Target0,
                // macro 2 row 1 gives (2 - 1) * 32 + 1 - 1 = Target32, and macro 8 row 32 gives
                // Target255, the last one created.
                made->GetDescriptorProxy().FindFullParamIdByName(
                    0, "Target" + std::to_string((n - 1) * kRefreshBenchLines + row - 1), target);
                // A line's value is the id of its target, handed over as the four raw bytes of the
                // integer and not as a float.
                ParamValue stored(&target, sizeof target);
                made->SetParamValue(WrapperLib::InternalOrigin, line, stored);
            }
        // Reloading once after the last assignment takes in all 256 lines together, so the target
        // benchmarks start with the mappings in place whichever benchmark runs first.
        mapping.ReloadMappingForCurrentSlot();
        return made;
    }();
    return *controller;
}

void BM_MacroRefreshAfterAPreset(benchmark::State& state)
{
    // Fetching the instance before the loop keeps its one-time setup out of the measured time.
    auto& mapping = RefreshBenchInstance().GetParamMappingMgr();
    for (auto _ : state)
        mapping.ReloadMappingForCurrentSlot();
    state.counters["lines"] = kRefreshBenchMacros * kRefreshBenchLines;
}
BENCHMARK(BM_MacroRefreshAfterAPreset)->Unit(benchmark::kMillisecond);

// A host edit of a target of a macro line, and, for comparison, of a
// parameter no mapping watches (what every edit costs without the macros).
void BM_MacroWatchedTargetChange(benchmark::State& state, const char* name)
{
    auto& controller = RefreshBenchInstance();
    uint32_t target = 0;
    controller.GetDescriptorProxy().FindFullParamIdByName(0, name, target);
    float value = 0.0f;
    for (auto _ : state)
    {
        // Climbs by 0.01 a round and restarts at 0 once it has reached 1, so no two successive
        // edits in the loop carry the same value and none can be dropped as unchanged.
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        ParamValue v(value);
        controller.SetParamValue(WrapperLib::kFirstListenerId, target, v);
    }
    // Asks the mapping manager itself, so the report shows whether the named parameter really fell
    // into the case it stands for.
    state.counters["watched"] = controller.GetParamMappingMgr().IsWatchedTarget(target) ? 1 : 0;
}
// Target17 belongs to macro 1, row 18: (1 - 1) * 32 + 18 - 1 = 17.
BENCHMARK_CAPTURE(BM_MacroWatchedTargetChange, watched, "Target17")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MacroWatchedTargetChange, unwatched, "Unmapped")->Unit(benchmark::kMicrosecond);

// The mappings' own share of a watched target's edit: its entry of the audio
// thread's copy.
void BM_MacroWatchedTargetRepublish(benchmark::State& state)
{
    auto& controller = RefreshBenchInstance();
    uint32_t target = 0;
    controller.GetDescriptorProxy().FindFullParamIdByName(0, "Target17", target);
    auto& mapping = controller.GetParamMappingMgr();
    float value = 0.0f;
    for (auto _ : state)
    {
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        // Calls the mapping manager directly, without SetParamValue, so the rest of the edit's
        // work stays out of this figure.
        mapping.RefreshPublishedTarget(target, value);
    }
}
BENCHMARK(BM_MacroWatchedTargetRepublish)->Unit(benchmark::kMicrosecond);

} // namespace
