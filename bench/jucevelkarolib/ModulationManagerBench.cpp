// The routing editor's destination display: sixteen source buttons with
// amount knobs and sixty-four destination buttons over a 16 x 64 matrix;
// each iteration shows the next destination, re-pointing the knobs and
// recolouring the buttons from the matrix.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/AllocationCounter.h"
#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/actions/modulation/ModulationManager.h"
#include "jucevelkarolib/src/widgets/buttons/ModulableButton.h"
#include "jucevelkarolib/src/widgets/controls/ButtonControlled.h"

namespace
{

using Velkaro::JuceVelkaroLib::ButtonControlled;
using Velkaro::JuceVelkaroLib::ModDestEntry;
using Velkaro::JuceVelkaroLib::ModSrcEntry;
using Velkaro::JuceVelkaroLib::ModulableButton;
using Velkaro::JuceVelkaroLib::ModulationManager;
using Velkaro::JuceVelkaroLib::ModulationManagerAttributes;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// All parameter values sit in one vector owned by the generator, with the 16 x 64 matrix of
// amounts starting at index 100, and controllers refer directly into it. The benchmark builds
// source buttons, amount knobs and destination buttons on that generator, lists them as raw
// pointers in the attributes and gives these to the manager. The timed loop then asks the manager
// for one destination after another and also counts the allocations made. Declaration order
// matters: the manager goes first on destruction, then the widgets, then the generator.
constexpr std::uint32_t kSrcs = 16;
constexpr std::uint32_t kDests = 64;
constexpr std::uint32_t kCurrentSrc = 1;
// The matrix takes ids 100 to 1123, one per cell.
constexpr std::uint32_t kFirstAmount = 100;

// The selection parameter has an item per source plus none; the others
// are plain values.
class ItemController : public Velkaro::Bench::BenchValueController
{
public:
    // Both arguments are kept as references into the generator, which therefore has to outlive its
    // controllers.
    ItemController(float& value, std::vector<std::string>& items)
        : BenchValueController(value, "current-mod-src"), mItems(items)
    {
    }
    int GetItemCount() override { return static_cast<int>(mItems.size()); }
    const std::vector<std::string>& GetItemNames() override { return mItems; }

private:
    std::vector<std::string>& mItems;
};

class MatrixGenerator : public IParameterControllerGenerator
{
public:
    // The vector gets its final size here, 100 + 1024 + 64 = 1188 zeros. Resizing it later could
    // move the elements and leave the controllers with dangling references.
    MatrixGenerator() : mItems(kSrcs + 1, "src") { mValues.assign(kFirstAmount + kSrcs * kDests + 64, 0.0f); }
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        // Only the selection parameter needs a list, 17 items long; every other id becomes a plain
        // value.
        if (id == kCurrentSrc)
            return std::make_unique<ItemController>(mValues[id], mItems);
        // The modulo keeps large ids inside the vector: destination id 2000 uses element 812.
        return std::make_unique<Velkaro::Bench::BenchValueController>(mValues[id % mValues.size()], "p");
    }
    // Nothing is updated in place, so a controller passed here stays on the element it was made
    // for.
    void UpdateParameterController(IParameterController*, std::uint32_t) override {}
    std::vector<float> mValues;
    std::vector<std::string> mItems;
};

void BM_ShowDestination16x64(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MatrixGenerator generator;
    // Every fourth cell modulates.
    for (std::uint32_t i = 0; i < kSrcs * kDests; i += 4)
        generator.mValues[kFirstAmount + i] = 0.5f;
    std::vector<std::unique_ptr<ButtonControlled>> buttons;
    std::vector<std::unique_ptr<ButtonControlled>> knobs;
    std::vector<std::unique_ptr<ModulableButton>> dests;
    ModulationManagerAttributes attributes;
    attributes.mSrcColorAssigned = juce::Colour(0xFF00FF00u);
    attributes.mSrcColorDefault = juce::Colour(0xFF808080u);
    attributes.mUseSrcColors = true;
    for (std::uint32_t s = 0; s < kSrcs; ++s)
    {
        // All sixteen buttons share the one selection parameter, as only one source can be
        // current.
        buttons.push_back(
            std::make_unique<ButtonControlled>("src" + std::to_string(s), true, &generator, kCurrentSrc));
        // Every knob starts on the first amount; the manager moves them to their own cells when a
        // destination is shown.
        knobs.push_back(
            std::make_unique<ButtonControlled>("amt" + std::to_string(s), false, &generator, kFirstAmount));
        ModSrcEntry entry;
        entry.index = s;
        // The raw pointers stay valid while the vectors grow, because each widget has its own heap
        // allocation.
        entry.button = buttons.back().get();
        entry.amount = knobs.back().get();
        attributes.mSrcs.push_back(entry);
    }
    for (std::uint32_t d = 0; d < kDests; ++d)
    {
        dests.push_back(std::make_unique<ModulableButton>(
            "dst" + std::to_string(d), true, &generator, std::vector<std::uint32_t>{2000 + d, kFirstAmount}));
        ModDestEntry entry;
        entry.index = d;
        entry.component = dests.back().get();
        // The same object fills all three pointers of the entry, once for each role the manager
        // uses.
        entry.controlled = dests.back().get();
        entry.dest = dests.back().get();
        attributes.mDests.push_back(entry);
    }
    attributes.mNbSrcs = kSrcs;
    attributes.mNbDests = kDests;
    // Ids and names match by position: 100 is "first-amount" and 1 is "current-mod-src".
    ModulationManager manager("mm", &generator, {kFirstAmount, kCurrentSrc},
                              {"first-amount", "current-mod-src"}, attributes);
    std::int64_t dest = 0;
    // Reading the counter after the setup leaves out the allocations made while building widgets
    // and manager.
    const std::uint64_t before = Velkaro::Bench::AllocationCount();
    for (auto _ : state)
    {
        manager.ShowDestination(dest);
        // The destination runs from 0 to 63 and wraps, so two successive calls never ask for the
        // same one.
        dest = (dest + 1) % kDests;
        benchmark::DoNotOptimize(knobs.front()->GetBinding(0).paramId);
    }
    const auto allocations = static_cast<double>(Velkaro::Bench::AllocationCount() - before);
    state.counters["cells"] = kSrcs * kDests;
    // Dividing by the iterations gives an average per call, comparable between runs of different
    // length.
    state.counters["allocations_per_show"] = allocations / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShowDestination16x64)->Unit(benchmark::kMicrosecond);

} // namespace
