// The equaliser view rebuilding its response 1000 pixels wide: every band
// on and bent (a value change), and painting that curve.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/effects/ParamEQ.h"

namespace
{

using Velkaro::JuceVelkaroLib::ParamEQ;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Every band on, gains off centre so that the response bends.
class EqBenchGenerator : public IParameterControllerGenerator
{
public:
    EqBenchGenerator()
    {
        // The ramp gives 0.3 at index 0, 0.42 at index 4 and 0.81 at index 17, so neighbouring
        // values differ.
        for (std::size_t i = 0; i < 18; ++i)
            values[i] = 0.3f + 0.03f * static_cast<float>(i);
        // This has to follow the ramp, as it overwrites five of its values: index 6, for example,
        // goes from 0.48 to 1.0.
        for (const std::size_t on : {2, 6, 10, 14, 17})
            values[on] = 1.0f;
    }
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        // The remainder keeps the index inside the array for any id; the ids 0 to 17 that EqBench
        // hands out map to themselves.
        return std::make_unique<Velkaro::Bench::BenchValueController>(values[id % 18], "eq");
    }
    float values[18] = {};
};

struct EqBench
{
    EqBench()
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < 18; ++i)
            ids.push_back(i);
        // The view is given the address of a member of this same object, so the generator has to
        // stay where it is for as long as the view exists.
        eq = std::make_unique<ParamEQ>("eq", &generator, ids, ParamEQ::Settings{0xff20c0ffu});
        eq->setBounds(0, 0, 1000, 300);
        eq->UpdateAfterChildrenLoading();
    }

    // The order of these three members matters: JUCE starts before the view is built, and in
    // reverse order the view goes first, then the generator it points to, then JUCE.
    juce::ScopedJuceInitialiser_GUI juce;
    EqBenchGenerator generator;
    std::unique_ptr<ParamEQ> eq;
};

void BM_EqResponseAtWidth1000(benchmark::State& state)
{
    EqBench bench;
    int step = 0;
    for (auto _ : state)
    {
        bench.generator.values[4] = (step++ % 2) == 0 ? 0.7f : 0.3f;
        bench.eq->OnParameterChanged(3);
        benchmark::DoNotOptimize(bench.eq->GetCurvePath().getBounds());
    }
}
BENCHMARK(BM_EqResponseAtWidth1000)->Unit(benchmark::kMillisecond);

void BM_EqPaintAtWidth1000(benchmark::State& state)
{
    EqBench bench;
    // The image matches the view's bounds and starts out transparent. It is made once and not
    // cleared between rounds, so each paint lands on top of the one before.
    juce::Image image(juce::Image::ARGB, 1000, 300, true);
    for (auto _ : state)
    {
        // A new context for each round starts from the default graphics state, so no clip or
        // colour carries over from the last paint; making it is part of the measured time.
        juce::Graphics g(image);
        bench.eq->Paint(g);
        benchmark::DoNotOptimize(image.getPixelAt(500, 150));
    }
}
BENCHMARK(BM_EqPaintAtWidth1000)->Unit(benchmark::kMillisecond);

} // namespace
