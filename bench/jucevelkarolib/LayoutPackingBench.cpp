// Packing a row of fifty proportional items, one limited, into a width that
// changes every iteration (the cost of one layout pass, without the
// components' own bounds calls).

#include <benchmark/benchmark.h>

#include <vector>

#include "jucevelkarolib/src/actions/layout/LayoutPacking.h"

namespace
{

using Velkaro::JuceVelkaroLib::LayoutPackItem;
using Velkaro::JuceVelkaroLib::PackLayoutItems;

void BM_PackFiftyItems(benchmark::State& state)
{
    std::vector<LayoutPackItem> items(50);
    for (LayoutPackItem& item : items)
        item.mLength = 40.0f;
    items[10].mMaxLength = 20;
    int width = 2000;
    for (auto _ : state)
    {
        width = width == 2000 ? 2001 : 2000;
        PackLayoutItems(items, width, 30);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_PackFiftyItems);

} // namespace
