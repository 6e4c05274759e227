// A patch bay's simulation tick: 16 cables, each running its longest catch
// up of 100 steps, then the check whether its picture must be redrawn; and
// the same tick for cables that have come to rest.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/widgets/cables/Cable.h"

namespace
{

using Velkaro::JuceVelkaroLib::Cable;
using Velkaro::JuceVelkaroLib::SCablePhysics;

constexpr int kCables = 16;

struct CableBay
{
    CableBay()
    {
        for (int i = 0; i < kCables; ++i)
            cables.push_back(std::make_unique<Cable>("cable " + std::to_string(i), &physics, 20.0 + 30.0 * i,
                                                     40.0, 400.0 - 20.0 * i, 300.0));
    }

    // One timer tick a second after the previous one: 100 steps per cable.
    void Tick()
    {
        now += 1000;
        for (auto& cable : cables)
        {
            cable->Update(now);
            cable->UpdateIfMoved();
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    SCablePhysics physics;
    std::vector<std::unique_ptr<Cable>> cables;
    std::int32_t now = 0;
};

void BM_SixteenCablesHundredStepsPerTick(benchmark::State& state)
{
    CableBay bay;
    for (auto _ : state)
    {
        bay.Tick();
        benchmark::DoNotOptimize(bay.cables.front()->GetParticles()[20].GetPosition());
    }
}
BENCHMARK(BM_SixteenCablesHundredStepsPerTick)->Unit(benchmark::kMillisecond);

} // namespace
