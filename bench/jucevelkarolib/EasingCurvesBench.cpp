// One million eased positions over every curve, each curve over a run of
// positions as one animation would ask for them: the per-tick cost of the
// animating actions' easing.

#include <benchmark/benchmark.h>

#include "jucevelkarolib/src/actions/layout/EasingCurves.h"

namespace
{

using Velkaro::JuceVelkaroLib::ApplyEasing;
using Velkaro::JuceVelkaroLib::EasingType;
using Velkaro::JuceVelkaroLib::kEasingTypeCount;

void BM_ApplyEasingMillion(benchmark::State& state)
{
    constexpr int kPositions = 1000000 / kEasingTypeCount + 1; // 31 x 32259 >= 1 M calls
    constexpr float kScale = 1.0f / static_cast<float>(kPositions - 1);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int curve = 0; curve < kEasingTypeCount; ++curve)
            for (int i = 0; i < kPositions; ++i)
                sum += ApplyEasing(static_cast<EasingType>(curve), static_cast<float>(i) * kScale);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ApplyEasingMillion)->Unit(benchmark::kMillisecond);

} // namespace
