// The information views under load: 64 level meters fed at 375 Hz (one
// parameter notification per meter and tick, plus the meters' own 40 ms
// steps), and 64 glowing 100-pixel icon buttons painted at scale 2.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/BenchValueController.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/signals/VuMeter.h"

namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::VuMeter;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

class MeterBenchGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled*) override
    {
        return std::make_unique<Velkaro::Bench::BenchValueController>(mValues[id % 64], "level");
    }
    float mValues[64] = {};
};

void BM_Feed64MetersOneTick(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MeterBenchGenerator generator;
    VuMeter::Settings settings;
    settings.showPeak = true;
    std::vector<std::unique_ptr<VuMeter>> meters;
    for (std::uint32_t i = 0; i < 64; ++i)
    {
        meters.push_back(std::make_unique<VuMeter>("m" + std::to_string(i), &generator, i, settings));
        meters.back()->stopTimer();
        meters.back()->setSize(12, 120);
    }
    int tick = 0;
    for (auto _ : state)
    {
        ++tick;
        for (std::uint32_t i = 0; i < 64; ++i)
        {
            generator.mValues[i] =
                0.5f + 0.5f * std::sin(0.01f * static_cast<float>(tick + static_cast<int>(i)));
            meters[i]->OnParameterChanged(i);
        }
    }
    // One tick of 375 per second: the share of a core is the time per
    // iteration times 375.
}
BENCHMARK(BM_Feed64MetersOneTick)->Unit(benchmark::kMicrosecond);

void BM_Paint64GlowingIconButtonsAtScale2(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<Button>> buttons;
    for (int i = 0; i < 64; ++i)
    {
        auto button = std::make_unique<Button>("b" + std::to_string(i), true);
        button->setSize(100, 100);
        button->SetIconText("A");
        button->SetTextGlow(true);
        button->SetTextColour(juce::Colours::orange);
        buttons.push_back(std::move(button));
    }
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    for (auto _ : state)
        for (auto& button : buttons)
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(2.0f));
            button->paintEntireComponent(g, false);
        }
}
BENCHMARK(BM_Paint64GlowingIconButtonsAtScale2)->Unit(benchmark::kMillisecond);

} // namespace
