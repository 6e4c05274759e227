// MIDI learn: a block of 512 learned controller values looked up and taken
// over on the audio side; 500 assignments shown on 1000 bound widgets; and
// the cost of the learn overlay, switched off, on a 1000-widget repaint.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/midi/MidiAssignable.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;

// The manager here answers the questions about learning with fixed values, so learning stays off
// throughout, while the assignment table itself comes from the base class. The first benchmark
// follows the audio path: assignments are made, then each event is looked up and its scaled value
// handed to the takeover. The others follow the widget path, where a MidiAssignable ties together
// the manager, a component and a controller that supplies the parameter id. Components and
// controllers are owned by vectors declared before the assignables, so they outlive the pointers
// given out.
class BenchManager final : public IMidiAssignmentManager
{
public:
    bool IsAfterTouchController(std::int32_t controller) const override { return controller == 128; }
    bool IsPitchBendController(std::int32_t controller) const override { return controller == 129; }
    bool IsAssignmentLayoutSupported(std::int32_t channels, std::int32_t perChannel) const override
    {
        // The 130 slots per channel are controllers 0 to 127 plus the two special numbers above,
        // 128 and 129.
        return channels == 16 && perChannel == 130;
    }
    bool IsMidiLearnOn() override { return false; }
    // Requests to switch learning on are dropped, so IsMidiLearnOn cannot change in the middle of
    // a measurement.
    void SetMidiLearnOn(bool) override {}
    std::int32_t GetMidiLearnParam() override { return -1; }
    void SetMidiLearnParam(std::int32_t) override {}
    std::int32_t GetMidiLearnOnParamId() override { return -1; }
    std::int32_t GetAssignmentDataParamId() override { return -1; }
    std::string GetParamNameForId(std::uint32_t) override { return {}; }
};

class BenchController final : public DeclarativeUI::IParameterController
{
public:
    explicit BenchController(std::uint32_t id) : mId(id) {}
    float GetValue() override { return 0.5f; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float) override {}
    bool IsMidiAssignable() override { return true; }
    // This id links a widget to an assignment: the benchmarks number their widgets from 0 and
    // assign to those same numbers.
    std::uint32_t GetParamId() const override { return mId; }

private:
    std::uint32_t mId;
    std::vector<std::string> mNames;
    std::string mName;
};

// 512 controller values of one 64-frame block, over 128 learned pairs, each
// looked up, scaled into its range and taken over (scale mode).
void BM_LearnedControllerBlock(benchmark::State& state)
{
    BenchManager manager;
    // Each i gives a distinct controller and channel pair; i = 17 is controller 17 on channel 1,
    // driving parameter 1017.
    for (std::int32_t i = 0; i < 128; ++i)
        manager.SetMIDICCAssigned(static_cast<std::uint32_t>(1000 + i), i, i % 16, false, false);
    for (std::int32_t i = 0; i < 128; ++i)
        manager.SetAssignmentTakeoverMode(i, i % 16, 2);
    // The values live outside the timed loop and are not reset, so each iteration starts from what
    // the previous one left.
    std::vector<float> values(128, 0.5f);
    for (auto _ : state)
    {
        for (int event = 0; event < 512; ++event)
        {
            // 512 events over 128 controllers visit every pair four times per iteration.
            const std::int32_t controller = event % 128;
            std::int32_t paramId = -1;
            float minimum = 0.0f;
            float maximum = 1.0f;
            bool relative = false;
            std::int32_t mode = 0;
            // The lookup fills the range and mode used below; an event for which it fails is
            // skipped.
            if (!manager.GetAssignment(controller, controller % 16, paramId, minimum, maximum, relative,
                                       mode))
                continue;
            // This spreads the values over 0 to 1: event 1 gives 37/127, about 0.29, and event 4
            // gives 148 % 128 = 20, about 0.16. Since 128 also divides the controller cycle, a
            // given controller receives the same value on each of its visits.
            const float incoming = static_cast<float>((event * 37) % 128) / 127.0f;
            float& value = values[static_cast<std::size_t>(controller)];
            manager.ApplyTakeover(1, controller, controller % 16, mode, value,
                                  minimum + incoming * (maximum - minimum));
        }
        benchmark::DoNotOptimize(values.data());
    }
    // Counting 512 items per iteration makes the reported rate one of controller events, not
    // blocks.
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_LearnedControllerBlock);

// 500 assignments made, then 1000 bound widgets read their controller.
void BM_AssignmentsShownOnWidgets(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<juce::Component>> components;
    std::vector<std::unique_ptr<BenchController>> controllers;
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        components.push_back(std::make_unique<juce::Component>());
        controllers.push_back(std::make_unique<BenchController>(i));
    }
    std::vector<MidiAssignable> assignables(1000);
    for (auto _ : state)
    {
        // A new manager per iteration starts without assignments, so every pass repeats the full
        // work. Its construction and destruction are part of the measured time.
        BenchManager manager;
        // Only even ids are assigned, so half of the 1000 widgets have a controller. The pairs
        // fill one channel before the next: i = 499 becomes controller 109 on channel 3.
        for (std::int32_t i = 0; i < 500; ++i)
            manager.SetMIDICCAssigned(static_cast<std::uint32_t>(i * 2), i % 130, i / 130, false, false);
        for (std::size_t i = 0; i < assignables.size(); ++i)
            assignables[i].Init(&manager, components[i].get(), controllers[i].get());
        benchmark::DoNotOptimize(assignables.data());
    }
}
BENCHMARK(BM_AssignmentsShownOnWidgets)->Unit(benchmark::kMillisecond);

// 1000 small widgets painted into one image, with (arg 1) or without (arg
// 0) the learn overlay's check while learning is off.
void BM_RepaintWithLearnOverlayOff(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool overlay = state.range(0) != 0;
    BenchManager manager;
    std::vector<std::unique_ptr<juce::Component>> components;
    std::vector<std::unique_ptr<BenchController>> controllers;
    std::vector<MidiAssignable> assignables(1000);
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        components.push_back(std::make_unique<juce::Component>());
        // Forty columns of 24 pixels and 25 rows fill the 960 x 600 image exactly; widget 41 sits
        // at (24, 24).
        components.back()->setBounds(static_cast<int>(i % 40) * 24, static_cast<int>(i / 40) * 24, 24, 24);
        controllers.push_back(std::make_unique<BenchController>(i));
        assignables[i].Init(&manager, components.back().get(), controllers.back().get());
    }
    juce::Image image(juce::Image::ARGB, 960, 600, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        for (std::size_t i = 0; i < components.size(); ++i)
        {
            // The saved state undoes the origin shift at the end of each widget; without it the
            // positions would add up.
            juce::Graphics::ScopedSaveState saved(g);
            g.setOrigin(components[i]->getPosition());
            // The index varies the colour a little. At most 999 is added, which never carries into
            // the alpha byte, so the fill stays opaque.
            g.setColour(juce::Colour(0xFF202020u + static_cast<std::uint32_t>(i)));
            g.fillRoundedRectangle(components[i]->getLocalBounds().toFloat().reduced(2.0f), 3.0f);
            g.setColour(juce::Colours::white);
            g.drawEllipse(components[i]->getLocalBounds().toFloat().reduced(5.0f), 1.5f);
            // With overlay false the check is not called at all, so the two runs differ only by
            // the check and any fill it asks for.
            if (overlay && assignables[i].PaintLearnOverlay(g))
                g.fillRect(components[i]->getLocalBounds());
        }
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_RepaintWithLearnOverlayOff)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The overlay's own share of that repaint, apart from the painting (whose
// run-to-run spread on a busy machine is larger than the share): the check
// of 1000 widgets, learning off, each inside a parent as in an editor.
void BM_LearnOverlayCheckOf1000WidgetsOff(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BenchManager manager;
    juce::Component editor;
    std::vector<std::unique_ptr<juce::Component>> components;
    std::vector<std::unique_ptr<BenchController>> controllers;
    std::vector<MidiAssignable> assignables(1000);
    for (std::uint32_t i = 0; i < 1000; ++i)
    {
        components.push_back(std::make_unique<juce::Component>());
        components.back()->setBounds(static_cast<int>(i % 40) * 24, static_cast<int>(i / 40) * 24, 24, 24);
        // The parent does not take ownership. Because the editor is declared before the vector,
        // the children are destroyed first and detach themselves from a parent that still exists.
        editor.addAndMakeVisible(*components.back());
        controllers.push_back(std::make_unique<BenchController>(i));
        assignables[i].Init(&manager, components.back().get(), controllers.back().get());
    }
    juce::Image image(juce::Image::ARGB, 960, 600, true);
    // One Graphics serves all iterations here, which keeps its creation out of the measured time.
    juce::Graphics g(image);
    for (auto _ : state)
    {
        int painted = 0;
        // Summing the results gives the compiler a value it has to produce, so the checks are not
        // dropped.
        for (const MidiAssignable& assignable : assignables)
            painted += assignable.PaintLearnOverlay(g) ? 1 : 0;
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(BM_LearnOverlayCheckOf1000WidgetsOff)->Unit(benchmark::kMicrosecond);

} // namespace
