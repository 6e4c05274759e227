// The tutorial focus frame's rebuild of a busy step: 20 framed components,
// split, and 10 zones, over an 1100 x 700 editor. It runs on every step
// change, scroll and watched move, so it must stay far below a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"

namespace
{

using Velkaro::JuceVelkaroLib::TutoFocusComponent;
using Velkaro::JuceVelkaroLib::TutorialZone;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

void BM_UpdateFocus20Targets10Zones(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SmartComponent editor("editor");
    editor.setBounds(0, 0, 1100, 700);
    std::vector<std::unique_ptr<SmartComponent>> targets;
    std::vector<SmartComponent*> framed;
    for (int i = 0; i < 20; ++i)
    {
        // A grid of knobs, some of them touching their neighbours.
        auto target = std::make_unique<SmartComponent>("t" + std::to_string(i));
        target->setBounds(40 + (i % 5) * 90, 60 + (i / 5) * 70, i % 3 == 0 ? 90 : 60, 50);
        editor.addAndMakeVisible(*target);
        framed.push_back(target.get());
        targets.push_back(std::move(target));
    }
    TutoFocusComponent frame("Tutorial_Focus");
    frame.setBounds(0, 0, 1100, 700);
    editor.addAndMakeVisible(frame);
    std::vector<TutorialZone> zones;
    for (int i = 0; i < 10; ++i)
        zones.push_back({600 + (i % 2) * 120, 40 + i * 55, 130, 60});
    frame.SetZones(zones);
    frame.SetFocusComponents(framed, true);
    for (auto _ : state)
    {
        frame.UpdateFocus();
        benchmark::DoNotOptimize(frame.GetOutlines().data());
    }
    state.counters["rects"] = static_cast<double>(frame.GetHighlight().getNumRectangles());
    state.counters["outlines"] = static_cast<double>(frame.GetOutlines().size());
}
BENCHMARK(BM_UpdateFocus20Targets10Zones)->Unit(benchmark::kMicrosecond);

} // namespace
