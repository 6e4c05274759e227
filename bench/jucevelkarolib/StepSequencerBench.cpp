// Repainting a 64-step sequencer (its background, the step sliders and the
// trail, axis and cover over them), as a playing step change asks for.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/bareditors/StepSequencer.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using DeclarativeUI::IParameterController;
using DeclarativeUI::IParameterControllerGenerator;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;

class SequencerBenchController : public IParameterController
{
public:
    explicit SequencerBenchController(float& value) : mValue(value) {}
    float GetValue() override { return mValue; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return "0"; }
    void SetValue(bool, float value) override { mValue = value; }

private:
    float& mValue;
    std::vector<std::string> mNames;
    std::string mName = "p";
};

class SequencerBenchGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id,
                                                                    DeclarativeUI::SmartComponent*,
                                                                    DeclarativeUI::IViewControlled*) override
    {
        return std::make_unique<SequencerBenchController>(mValues[id]);
    }
    std::map<std::uint32_t, float> mValues;
};

std::unique_ptr<DeclarativeUI::SmartComponent>
ParseAndCreate(std::string text, DeclarativeUI::SShared& shared, const std::string& name, bool sequencer)
{
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    return sequencer ? StepSequencer::Create(document.first_node(), name, shared)
                     : Slider::Create(document.first_node(), name, shared);
}

void BM_Repaint64StepSequencer(benchmark::State& state)
{
    constexpr int kSteps = 64;
    juce::ScopedJuceInitialiser_GUI toolkit;
    SequencerBenchGenerator generator;
    DeclarativeUI::SShared shared;
    shared.mGenerator = &generator;
    shared.mGetParamId = [](const std::string&, const std::string& text, bool&) { return std::stoi(text); };
    generator.mValues[1] = 0.5f;
    std::string xml = "<step-sequencer title='seq' max-step='64' current-color='ff20c0ff' "
                      "accent-color='ffff4020'>";
    for (int i = 0; i < 2 + 2 * kSteps; ++i)
        xml += "<multiple_params param='" + std::to_string(1 + i) + "'/>";
    xml += "</step-sequencer>";
    auto sequencer = ParseAndCreate(xml, shared, "seq", true);
    sequencer->setBounds(0, 0, 12 * kSteps, 120);
    for (int i = 0; i < kSteps; ++i)
    {
        const auto id = static_cast<std::uint32_t>(200 + i);
        generator.mValues[id] = static_cast<float>(i % 16) / 15.0f;
        auto slider =
            ParseAndCreate("<knob title='s' style='kVerticalBar' param='" + std::to_string(id) + "'/>",
                           shared, "s" + std::to_string(i), false);
        slider->SetForegroundColour(juce::Colour(0xffe0a020u));
        slider->SetBackgroundColour(juce::Colour(0xff303030u));
        DeclarativeUI::SmartComponent* raw = slider.get();
        sequencer->AttachComponent(std::move(slider));
        raw->setBounds(12 * i, 0, 11, 120);
        raw->setVisible(true);
    }
    sequencer->UpdateAfterChildrenLoading();
    sequencer->setVisible(true);
    auto& seq = dynamic_cast<StepSequencer&>(*sequencer);
    juce::Image image(juce::Image::ARGB, sequencer->getWidth(), sequencer->getHeight(), true);
    int play = 0;
    for (auto _ : state)
    {
        generator.mValues[2] = static_cast<float>(play) / static_cast<float>(kSteps);
        play = (play + 1) % kSteps;
        seq.OnParameterChanged(2);
        juce::Graphics g(image);
        sequencer->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    // Non-zero: the bars and the trail really reached the image.
    state.counters["bar_alpha"] = image.getPixelAt(12 * 15 + 5, 110).getAlpha();
    state.counters["trail_alpha"] = image.getPixelAt(12 * ((play + kSteps - 1) % kSteps) + 9, 10).getAlpha();
}
BENCHMARK(BM_Repaint64StepSequencer)->Unit(benchmark::kMillisecond);

} // namespace
