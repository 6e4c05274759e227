// A parameter block switch: thirty widgets of ten parameters each (300
// bindings) re-pointed from one block to the next and back. The generator
// counts its live controllers: a switch rebinds them and must leave as many
// as it found.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/actions/presets/ParamBlockSelector.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace
{

using Velkaro::JuceVelkaroLib::ParamBlockSelector;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Every controller raises a shared counter when created and lowers it when destroyed, so the
// generator knows how many are alive. Thirty views take ten controllers each from that generator
// and are registered with a selector, which moves them between two blocks in the timed loop.
// Comparing the counter before and after the loop shows whether switching leaves controllers
// behind. The controllers refer to the generator's values and counter, so the generator is
// declared first and destroyed last.
class CountedController : public Velkaro::Bench::BenchValueController
{
public:
    CountedController(float& value, long& live) : BenchValueController(value, "p"), mLive(live) { ++mLive; }
    ~CountedController() override { --mLive; }

private:
    long& mLive;
};

class BlockBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        // The 600 consecutive ids of both blocks, 1000 to 1599, wrap without colliding in 1024
        // slots: 1023 uses slot 1023, 1024 uses slot 0 and 1300 uses slot 276.
        return std::make_unique<CountedController>(mValues[id % 1024], mLive);
    }
    void UpdateParameterController(IParameterController*, std::uint32_t) override {}
    // A fixed array never moves, which keeps the controllers' references valid.
    float mValues[1024] = {};
    long mLive = 0;
};

class BenchView : public IViewControlled
{
public:
    BenchView(IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& ids)
        : IViewControlled(generator, ids, nullptr)
    {
    }
    // Ignoring changes keeps widget reactions out of the measured time.
    void OnParameterChanged(std::uint32_t) override {}
};

void BM_BlockSwitch300Parameters(benchmark::State& state)
{
    BlockBenchGenerator generator;
    constexpr std::uint32_t kFirst = 1000;
    // The stride equals 30 widgets times 10 parameters, so the blocks lie next to each other
    // without overlap.
    constexpr std::int32_t kStride = 300;
    ParamBlockSelector selector("blocks", &generator, 1, {ParamBlockSelector::Block{kFirst, kStride}});
    std::vector<std::unique_ptr<BenchView>> views;
    for (std::uint32_t widget = 0; widget < 30; ++widget)
    {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t p = 0; p < 10; ++p)
            ids.push_back(kFirst + widget * 10 + p);
        views.push_back(std::make_unique<BenchView>(&generator, ids));
        selector.AddControlledView("w" + std::to_string(widget), *views.back(), nullptr);
    }
    // The baseline is read once all views exist, so it includes their initial controllers.
    const long before = generator.mLive;
    std::uint32_t block = 0;
    for (auto _ : state)
    {
        // The first pass selects block 1 and then the two alternate, so each call is a real
        // switch.
        block = block == 0 ? 1 : 0;
        selector.SelectBlockIndex(block);
        benchmark::DoNotOptimize(views.front()->GetBinding(0).paramId);
    }
    state.counters["parameters"] = 300;
    // Zero means as many controllers as before; a positive number means some were left alive.
    state.counters["leaked_controllers"] = static_cast<double>(generator.mLive - before);
}
BENCHMARK(BM_BlockSwitch300Parameters)->Unit(benchmark::kMicrosecond);

} // namespace
