// A filter column of the preset browser with many items: a new list of
// 1000 names laid out again, and the selection set from a list of names,
// at two sizes so that the growth shows (it should be linear).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "tests/support/IgnoreXErrors.h"

namespace
{

using Velkaro::JuceVelkaroLib::SimpleFilledComponent;

std::vector<std::string> ColumnNames(int count, int round)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back("Pack " + std::to_string(i) + (round % 2 == 0 ? "" : " B"));
    return names;
}

SimpleFilledComponent::SFilledComponentData ColumnData()
{
    SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    return data;
}

// Each iteration gives the column other names, so every item's text changes.
void BM_FilterColumnSetItemsAndRelayout(benchmark::State& state)
{
    Velkaro::Testing::IgnoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    SimpleFilledComponent column("Packs Filter", ColumnData());
    column.setBounds(0, 0, 300, 600);
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> lists[2] = {ColumnNames(count, 0), ColumnNames(count, 1)};
    column.SetItems(lists[1], false, false);
    int round = 0;
    for (auto _ : state)
    {
        column.SetItems(lists[round++ % 2], false, false);
        column.Relayout();
        benchmark::DoNotOptimize(column.GetItemCount());
    }
    state.counters["items"] = count;
}
BENCHMARK(BM_FilterColumnSetItemsAndRelayout)->Arg(1000)->Unit(benchmark::kMillisecond);

// Half of the items selected, alternately the first and the second half.
void BM_FilterColumnSetSelectedNames(benchmark::State& state)
{
    Velkaro::Testing::IgnoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    SimpleFilledComponent column("Packs Filter", ColumnData());
    column.setBounds(0, 0, 300, 600);
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> names = ColumnNames(count, 0);
    column.SetItems(names, false, false);
    const std::vector<std::string> halves[2] = {
        std::vector<std::string>(names.begin(), names.begin() + count / 2),
        std::vector<std::string>(names.begin() + count / 2, names.end())};
    int round = 0;
    for (auto _ : state)
    {
        column.SetSelectedNames(halves[round++ % 2], false);
        benchmark::DoNotOptimize(column.GetItemCount());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_FilterColumnSetSelectedNames)->Arg(1000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
