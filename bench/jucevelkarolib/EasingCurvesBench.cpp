// One million eased positions, spread over every curve: the per-tick cost of
// the animating actions' easing.

#include <benchmark/benchmark.h>

#include "jucevelkarolib/src/actions/EasingCurves.h"

namespace
{

using Velkaro::JuceVelkaroLib::ApplyEasing;
using Velkaro::JuceVelkaroLib::EasingType;
using Velkaro::JuceVelkaroLib::kEasingTypeCount;

void BM_ApplyEasingMillion(benchmark::State& state)
{
    constexpr int kCalls = 1000000;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i)
        {
            const auto type = static_cast<EasingType>(i % kEasingTypeCount);
            sum += ApplyEasing(type, static_cast<float>(i & 1023) / 1023.0f);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ApplyEasingMillion)->Unit(benchmark::kMillisecond);

} // namespace
