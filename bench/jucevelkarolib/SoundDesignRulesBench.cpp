// The validation rules over a full preset (12,652 parameters): the name
// patterns of the guideline rule set, and one preset's file-level and
// content checks, reading nothing from disk.

#include <benchmark/benchmark.h>

#include <string>

#include "jucevelkarolib/src/Preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineRules.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using namespace Velkaro::JuceVelkaroLib::SoundDesign;

constexpr int kParameters = 12652;

// A third of the names look like modulation parameters, so the patterns
// run on many of them rather than being skipped by their prefix.
PresetData FullPreset(uint32_t instrument)
{
    PresetData preset;
    preset.mId.mName = "Bright Keys";
    preset.mId.mPackName = "Test Pack";
    preset.mId.mInstrumentId = instrument;
    preset.mId.mType = "Keys";
    preset.mId.mSubtype = "Plucked Keys";
    preset.mId.mIsFactory = true;
    preset.mId.mInstrumentVersion = "1.2.0";
    preset.mId.mComment = "A warm and bright plucked keys sound.";
    for (int i = 0; i < kParameters; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string macro = std::to_string(1 + (i / 6) % 4);
        switch (i % 6)
        {
        case 0:
            preset.mParameterValues["Modulations_" + n + "_MW_Amount"] = 0.1f;
            break;
        case 1:
            preset.mParameterValues["Modulations_" + n + "_Macro " + macro + "_Amount"] = 0.2f;
            break;
        case 2:
            preset.mParameterValues["Modulations_" + n + "_SideChain"] = 0.5f;
            break;
        default:
            preset.mParameterValues["Voice1_Parameter_" + n] = 0.3f;
            break;
        }
    }
    preset.mParameterValues["FX1_ModuleType"] = 0.4f;
    preset.mParameterValues["FX2_ModuleType"] = 0.4f;
    for (int h = 0; h < 4; ++h)
        preset.mStringValues["Highlight_" + std::to_string(h)] = "x";
    return preset;
}

// A preset the rule set passes: the rule's own cost, without the copy of
// the preset that every finding keeps.
void BM_GuidelineRuleOfAFullPreset(benchmark::State& state)
{
    const PresetData preset = FullPreset(22);
    const GuidelinePatterns patterns;
    for (auto _ : state)
    {
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        CheckVessaroGuideline(errors, warnings, preset, 0, patterns);
        benchmark::DoNotOptimize(warnings.results.size());
        state.counters["findings"] = static_cast<double>(errors.Count() + warnings.Count());
    }
}
BENCHMARK(BM_GuidelineRuleOfAFullPreset)->Unit(benchmark::kMillisecond);

// Three findings, each holding its copy of the 12,652 values.
void BM_AllChecksOfAFullPreset(benchmark::State& state)
{
    const PresetData source = FullPreset(13);
    const FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
    const GuidelinePatterns patterns;
    for (auto _ : state)
    {
        PresetData preset = source;
        PresetCheckResultContainer errors;
        PresetCheckResultContainer warnings;
        bool modified = false;
        CheckPresetFile(errors, warnings, preset, tables, {"Test Pack"}, 0, modified);
        CheckPresetContent(errors, warnings, preset, 0, modified, patterns);
        benchmark::DoNotOptimize(errors.results.size());
    }
}
BENCHMARK(BM_AllChecksOfAFullPreset)->Unit(benchmark::kMillisecond);

} // namespace
