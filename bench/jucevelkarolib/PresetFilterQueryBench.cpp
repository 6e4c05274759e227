// The browser's filter queries over a preset database of many presets
// (TAVORIN_BENCH_PRESETS of them, 20000 unless set), written straight into
// the tables: a filtered result query with the matching names of the open
// column, the reload of every filter column, and one keystroke of a search
// typed into the browser.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/jucevelkarolib/FilledPresetDatabase.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace
{

using Velkaro::Bench::Filled;
using Velkaro::Bench::FilterBenchPresetCount;
using Velkaro::JuceVelkaroLib::PresetBrowserController;

void BM_FilterQueryWithMatchingNames(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    browser.ResetFilters(false);
    browser.GetFilterTypesController().SetSelectedItems({"Pad", "Bass"}, false);
    browser.GetPacksController().SetSelectedItems({"Pack 3", "Pack 7", "Pack 12"}, false);
    browser.GetFilterCharacteristicsController().SetSelectedItems({"Trait 4"}, false);
    for (auto _ : state)
        browser.UpdateResults(true, true);
    state.counters["presets"] = FilterBenchPresetCount();
    state.counters["rows"] = static_cast<double>(browser.GetResultRows().size());
    browser.ResetFilters(false);
}
BENCHMARK(BM_FilterQueryWithMatchingNames)->Unit(benchmark::kMillisecond);

void BM_UpdateSmartFilledControllers(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    for (auto _ : state)
        browser.UpdateSmartFilledControllers(false);
    state.counters["presets"] = FilterBenchPresetCount();
}
BENCHMARK(BM_UpdateSmartFilledControllers)->Unit(benchmark::kMillisecond);

// Each iteration is one keystroke: the text grows a letter at a time and
// starts again, each one a result query. While the search box has the
// keyboard no column's list is open.
void BM_SearchAsYouTypeKeystroke(benchmark::State& state)
{
    PresetBrowserController& browser = *Filled().browser;
    browser.ResetFilters(false);
    browser.GetPacksController().SetOpen(false);
    const std::string word = "preset 12";
    size_t length = 0;
    for (auto _ : state)
    {
        length = length % word.size() + 1;
        browser.filterPresetList(word.substr(0, length), false, false, false, false, false, 1, false, 3,
                                 false);
    }
    state.counters["presets"] = FilterBenchPresetCount();
    browser.GetPacksController().SetOpen(true);
}
BENCHMARK(BM_SearchAsYouTypeKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
