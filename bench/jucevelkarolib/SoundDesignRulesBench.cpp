// The validation rules over a full preset (12,652 parameters): the name
// patterns of the guideline rule set, and one preset's file-level and
// content checks, reading nothing from disk.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/jucevelkarolib/FullPreset.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/FileChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineRules.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using sound_design_bench::FullPreset;

// A preset the rule set passes: the rule's own cost, without the copy of
// the preset that every finding keeps.
void BM_GuidelineRuleOfAFullPreset(benchmark::State& state)
{
    PresetData preset = FullPreset(22);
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
    FileCheckTables tables = FileCheckTables::FromProcess(PresetNameLists::BuiltIn());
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
