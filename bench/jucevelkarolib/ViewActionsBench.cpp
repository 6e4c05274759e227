// Two view actions on the message thread's budget: an A/B switch over an
// instrument's worth of parameters (12650 values, half of them changed,
// and 20 blocks of data), and one drag event of a click-and-drag gesture
// handed across a row of 64 faders.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/actions/dispatch/ClickAndDragSelector.h"
#include "jucevelkarolib/src/actions/presets/ABComparison.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace
{

using Velkaro::JuceVelkaroLib::ABComparison;
using Velkaro::JuceVelkaroLib::ClickAndDragSelector;
using Velkaro::JuceVelkaroLib::Slider;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

constexpr std::uint32_t kValueCount = 12650;
constexpr std::uint32_t kDataCount = 20;
constexpr std::size_t kDataBytes = 1024;

class DataController : public IParameterController
{
public:
    explicit DataController(std::vector<std::uint8_t>& data) : mData(data) {}
    float GetValue() override { return 0.0f; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    bool IsData() override { return true; }
    std::vector<std::uint8_t> GetData() override { return mData; }
    void SetData(const std::vector<std::uint8_t>& data, bool) override { mData = data; }

private:
    std::vector<std::uint8_t>& mData;
    std::vector<std::string> mNames;
    std::string mName = "data";
};

// Ids 0 .. kValueCount - 1 hold values, the next kDataCount data, the last
// one is the view parameter.
class InstrumentGenerator : public IParameterControllerGenerator
{
public:
    InstrumentGenerator()
        : mValues(kValueCount + 1, 0.0f), mData(kDataCount, std::vector<std::uint8_t>(kDataBytes, 1))
    {
    }
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        if (id >= kValueCount && id < kValueCount + kDataCount)
            return std::make_unique<DataController>(mData[id - kValueCount]);
        return std::make_unique<Velkaro::Bench::BenchValueController>(
            mValues[id < kValueCount ? id : kValueCount], "p");
    }
    std::vector<float> mValues;
    std::vector<std::vector<std::uint8_t>> mData;
};

void BM_ABSwitch12650ParametersHalfChanged(benchmark::State& state)
{
    InstrumentGenerator generator;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 0; id <= kValueCount + kDataCount; ++id)
        ids.push_back(id);
    ABComparison ab("ab", &generator, ids);
    ab.InitAfterAllGUILoaded(nullptr);
    // Version B: every other value and every block of data changed.
    for (std::uint32_t id = 0; id < kValueCount; id += 2)
    {
        generator.mValues[id] = 0.5f;
        ab.OnParameterChanged(id);
    }
    for (std::uint32_t i = 0; i < kDataCount; ++i)
    {
        generator.mData[i].assign(kDataBytes + i, 2);
        ab.OnParameterChanged(kValueCount + i);
    }
    for (auto _ : state)
        ab.SwitchStates();
    benchmark::DoNotOptimize(generator.mValues.data());
}
BENCHMARK(BM_ABSwitch12650ParametersHalfChanged)->Unit(benchmark::kMillisecond);

class FaderGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        return std::make_unique<Velkaro::Bench::BenchValueController>(mValues[id % 64], "fader");
    }
    float mValues[64] = {};
};

juce::MouseEvent EventOn(juce::Component& component, float x, float y, float downY)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, juce::Time::getCurrentTime(), {5.0f, downY},
                            juce::Time::getCurrentTime(), 1, false);
}

void BM_ClickAndDragEventOver64Faders(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int kFaders = 64;
    constexpr int kPitch = 12;
    FaderGenerator generator;
    SmartComponent row("row");
    row.setBounds(0, 0, kFaders * kPitch, 120);
    // Hit tests find only visible components.
    row.setVisible(true);
    Slider::SSliderAttribute attributes;
    attributes.style = Slider::kVerticalFader;
    std::vector<std::unique_ptr<Slider>> faders;
    ClickAndDragSelector selector("cds", &row);
    for (int i = 0; i < kFaders; ++i)
    {
        faders.push_back(std::make_unique<Slider>("f" + std::to_string(i), attributes, &generator,
                                                  static_cast<std::uint32_t>(i)));
        faders.back()->setBounds(i * kPitch, 10, 10, 100);
        row.addAndMakeVisible(*faders.back());
        selector.AddChild(faders.back().get());
    }
    Slider& first = *faders.front();
    first.mouseDown(EventOn(first, 5.0f, 50.0f, 50.0f));
    int step = 0;
    for (auto _ : state)
    {
        // Sideways across the row and back, each event over another fader.
        step = (step + 1) % kFaders;
        first.mouseDrag(
            EventOn(first, static_cast<float>(step * kPitch + 5), 20.0f + static_cast<float>(step), 50.0f));
    }
    first.mouseUp(EventOn(first, 5.0f, 50.0f, 50.0f));
    // A run long enough to cross the row drove every fader.
    for (int i = 1; i < kFaders && state.iterations() >= kFaders; ++i)
        if (generator.mValues[i] <= 0.0f)
            state.SkipWithError("a fader was not driven");
    for (auto& fader : faders)
        row.removeChildComponent(fader.get());
}
BENCHMARK(BM_ClickAndDragEventOver64Faders)->Unit(benchmark::kMicrosecond);

} // namespace
