// The core controls under load: one drag event of a knob (the widget's side,
// parameter write included) and a fitting list of 1000 items resized.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/lists/SCList.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace
{

using Velkaro::JuceVelkaroLib::SCList;
using Velkaro::JuceVelkaroLib::Slider;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Times a drag step of a slider and a width change of a long list, with all setup outside the
// timed loops. The slider asks this generator for its parameter and gets a controller that writes
// straight into the generator's own float. The controller keeps a reference to that float, so the
// generator is declared before the slider and outlives it.
class DragBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t, SmartComponent*,
                                                                    IViewControlled*) override
    {
        return std::make_unique<Velkaro::Bench::BenchValueController>(mValue, "cutoff");
    }
    float mValue = 0.0f;
};

// Builds a left-button event at x 20 whose press position is fixed at (20, 2000). The drag
// distance is therefore y - 2000: an event at 1990 is ten pixels above the press.
juce::MouseEvent DragEventAt(juce::Component& component, float y)
{
    const juce::Point<float> position(20.0f, y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position,
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, juce::Time::getCurrentTime(), {20.0f, 2000.0f},
                            juce::Time::getCurrentTime(), 1, false);
}

void BM_SliderDragEvent(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DragBenchGenerator generator;
    Slider::SSliderAttribute attributes;
    attributes.unboundedDrag = false;
    attributes.mappingPrecision = 2;
    Slider slider("knob", attributes, &generator, 0);
    slider.setSize(40, 40);
    slider.mouseDown(DragEventAt(slider, 2000.0f));
    // Starts where the button went down, so the first timed event is at 1999. After 1750 the next
    // event is at 2000 again, which makes a cycle of 251 positions.
    float y = 2000.0f;
    for (auto _ : state)
    {
        // Up and down through the range, one pixel per event.
        y = y <= 1750.0f ? 2000.0f : y - 1.0f;
        slider.mouseDrag(DragEventAt(slider, y));
    }
    slider.mouseUp(DragEventAt(slider, y));
}
BENCHMARK(BM_SliderDragEvent);

void BM_SCList1000ItemsResized(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SCList list("list", true);
    list.SetFitOnChildResize(true);
    list.setSize(300, 0);
    for (int i = 0; i < 1000; ++i)
    {
        auto item = std::make_unique<SmartComponent>("item" + std::to_string(i));
        item->setSize(300, 20);
        list.AddItem(std::move(item), true);
    }
    list.ReorganizeToFit(0);
    int width = 300;
    for (auto _ : state)
    {
        // JUCE calls resized() only when the size really changes, so the width alternates between
        // 301 and 300 to make each iteration a real resize.
        width = width == 300 ? 301 : 300;
        list.setSize(width, list.getHeight());
    }
}
BENCHMARK(BM_SCList1000ItemsResized)->Unit(benchmark::kMillisecond);

} // namespace
