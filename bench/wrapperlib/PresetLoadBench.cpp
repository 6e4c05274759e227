// The message-thread cost of loading a preset through the plug-in's preset
// manager (values to the parameters, the engine queues and the host, the
// load recorded as one undo step) and of undoing that load, on an
// instrument of the product's size: 12652 preset parameters.
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

namespace
{

using namespace Velkaro;

constexpr int kPresetLoadBenchParams = 12652;

void FillPresetLoadBenchInstrument()
{
    // The static is there only to run the lambda once: a second controller would otherwise add the
    // same parameter names to the shared tables again.
    static const bool filled = []
    {
        auto& tables = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0);
        for (int i = 0; i < kPresetLoadBenchParams; ++i)
        {
            WrapperLib::ParamDescriptor d;
            d.mName = d.mDisplayName = "Param" + std::to_string(i);
            d.mDefaultValue = WrapperLib::ParamValue(0.5f);
            d.mSavedInPreset = 1;
            d.mSavedInState = 1;
            tables.AddInternalDescriptor(d);
        }
        Velkaro::Testing::AddEngineLoadParam(tables);
        return true;
    }();
    (void)filled;
}

class PresetLoadBenchController final : public WrapperLib::BaseController
{
public:
    // Fills the tables at index 0 before anyone can call initialize on the object, which is why
    // LoadContents has nothing left to do but succeed.
    PresetLoadBenchController() { FillPresetLoadBenchInstrument(); }

protected:
    bool LoadContents() override { return true; }
};

// Gives a value to each parameter of the instrument; the names must be spelled as in the
// descriptors above. The offset repeats every 100 parameters: from 0.2, Param0 gets 0.2, Param99
// gets 0.2099 and Param100 gets 0.2 again.
JuceVelkaroLib::PresetData PresetLoadBenchPreset(const std::string& name, float value)
{
    JuceVelkaroLib::PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Bench";
    preset.mId.mInstrumentId = 53;
    for (int i = 0; i < kPresetLoadBenchParams; ++i)
        preset.mParameterValues["Param" + std::to_string(i)] = value + 0.0001f * static_cast<float>(i % 100);
    return preset;
}

// One instance for the whole program, in a private root folder.
PresetLoadBenchController& PresetLoadBenchInstance()
{
    static PresetLoadBenchController* controller = []
    {
        const std::string root = (std::filesystem::temp_directory_path() / "tavorin-bench-presets").string();
        std::filesystem::create_directories(root);
        ::setenv("TAVORIN_ROOT", root.c_str(), 1);
        ::setenv("TAVORIN_TEST", "1", 1);
        // Done before initialize, so that the controller is set up and later driven from the
        // thread JUCE regards as its message thread.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        auto* made = new PresetLoadBenchController();
        if (made->initialize(nullptr) != Steinberg::kResultOk)
            std::abort();
        return made;
    }();
    return *controller;
}

void BM_PresetLoadThroughTheManager(benchmark::State& state)
{
    auto& controller = PresetLoadBenchInstance();
    auto* manager = controller.GetPresetManager();
    // The two presets differ by 0.5 in every parameter, so loading them in turn changes all the
    // values each round.
    const JuceVelkaroLib::PresetData presets[2] = {PresetLoadBenchPreset("A", 0.2f),
                                                   PresetLoadBenchPreset("B", 0.7f)};
    int which = 0;
    for (auto _ : state)
    {
        // The presets are const and Load gets a copy, so nothing it does to its argument can reach
        // a later round. Making that copy is part of the measured time.
        JuceVelkaroLib::PresetData preset = presets[which];
        which = 1 - which;
        benchmark::DoNotOptimize(manager->Load(preset, 0));
    }
    state.counters["params"] = kPresetLoadBenchParams;
}
BENCHMARK(BM_PresetLoadThroughTheManager)->Unit(benchmark::kMillisecond);

void BM_UndoOfAPresetLoad(benchmark::State& state)
{
    auto& controller = PresetLoadBenchInstance();
    auto* manager = controller.GetPresetManager();
    auto& undo = controller.GetUndoSystem();
    JuceVelkaroLib::PresetData preset = PresetLoadBenchPreset("C", 0.4f);
    // Records the load that the loop undoes; it runs before the timing starts.
    manager->Load(preset, 0);
    for (auto _ : state)
    {
        undo.Undo();
        state.PauseTiming();
        // Puts the load back, untimed, so that the next round undoes the same transaction. Without
        // it, each further Undo would step back into older history or find nothing to undo.
        undo.Redo();
        state.ResumeTiming();
    }
    // The undo system belongs to the shared controller, so loads recorded by an earlier benchmark
    // may be counted too.
    state.counters["transactions"] = static_cast<double>(undo.GetTransactionCount());
}
BENCHMARK(BM_UndoOfAPresetLoad)->Unit(benchmark::kMillisecond);

} // namespace
