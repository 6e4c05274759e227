// What a widget's parameter controller shows: value texts under the time
// units and other units, list items at the ends of the range, and the
// echoes of its own edits; what a click hands to MIDI learn, what reaches
// the widget's learn record, and what a macro parameter drives.

#include "tests/wrapperlib/PluginMessageThread.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/gui/GuiParamController.h"
#include "wrapperlib/src/gui/JucedGuiParamController.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/midi/MidiAssignable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::JucedGuiParamController;

TEST(JucedGuiParamController, TimeUnitsPickSecondsOrMillisecondsAndOtherUnitsFollowTheText)
{
    const struct
    {
        const char* viewText;
        const char* unit;
        const char* expected;
    } cases[] = {
        {"0.25", "s-ms", "250 ms"},
        {"1.5", "s-ms", "1.500 s"},
        // Precisions written in the unit: two decimals for seconds, one for
        // milliseconds.
        {"0.0125", "s-ms prec-2-1", "12.5 ms"},
        {"2", "s-ms prec-2-1", "2.00 s"},
        // A seconds precision alone: milliseconds keep none.
        {"2", "s-ms prec-2", "2.00 s"},
        {"0.25", "s-ms prec-2", "250 ms"},
        // Too short to hold a precision, or not marked as one.
        {"2", "s-ms prec-", "2.000 s"},
        {"2", "s-ms precs2", "2.000 s"},
        {"0.0126", "s-ms prec-2x1", "13 ms"},
        {"2500", "ms-s prec-1-2", "2.5 s"},
        {"0.25", "ms-s prec-1-2", "0.25 ms"},
        {"1500", "ms-s", "1.500 s"},
        {"12.7", "ms-s", "13 ms"},
        {"3.5", "dB", "3.5 dB"},
        {"3.5", "", "3.5"},
        // An angle reads as the host shows it.
        {"45.0", "deg", "45.0 \u00b0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JucedGuiParamController::FormatWithUnit(c.viewText, c.unit), c.expected)
            << c.viewText << " / " << c.unit;
}

TEST(JucedGuiParamController, ListValuesShowTheirItemUpToTheTopOfTheRange)
{
    ControllerHandle plugin(true);
    JucedGuiParamController wave(plugin->GetEditorHost(), FixtureIds::kWave, nullptr, nullptr,
                                 plugin->GetParamMappingMgr());
    const struct
    {
        float value;
        const char* item;
        int index;
    } cases[] = {{0.0f, "Saw", 0}, {0.3f, "Square", 1}, {0.999f, "Noise", 3}, {1.0f, "Noise", 3}};
    for (const auto& c : cases)
    {
        wave.SetValue(false, c.value);
        EXPECT_EQ(wave.GetValueText(), c.item) << c.value;
        EXPECT_EQ(wave.GetItemIndex(), c.index) << c.value;
    }
    EXPECT_EQ(wave.GetItemCount(), 4);
}

// Without a view that writes the number, the controller writes the plain
// value itself.
TEST(JucedGuiParamController, WithoutAViewsNumberTheValueTextIsThePlainValue)
{
    ControllerHandle plugin(true);
    JucedGuiParamController cutoff(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{0.25f, "0.250"}, {1.0f, "1.00"}, {0.0f, "0.00"}};
    for (const auto& c : cases)
    {
        cutoff.SetValue(false, c.value);
        EXPECT_EQ(cutoff.GetValueText(), c.text) << c.value;
    }
}

// A slider or graduation reads its range and curve through the controller:
// the parameter's own, including one the GUI changed at run time.
TEST(JucedGuiParamController, TheMappingIsTheParametersOwnAlsoAfterARunTimeChange)
{
    ControllerHandle plugin(true);
    // The change reaches the descriptor table every instance of the program
    // shares: it is put back, or a later case would read the cutoff in hertz.
    WrapperLib::ParamDescriptor& descriptor =
        CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
            FixtureIds::kCutoff);
    struct Restore
    {
        WrapperLib::ParamDescriptor& descriptor;
        const MappingTools::ParamMapping saved;
        ~Restore() { descriptor.mMapping = saved; }
    } restore{descriptor, descriptor.mMapping};
    JucedGuiParamController cutoff(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    MappingTools::ParamMapping hertz;
    hertz.mMin = 20.0f;
    hertz.mMax = 20000.0f;
    hertz.mSteps = 200;
    hertz.mFineSteps = 2000;
    plugin->SetParamMapping(FixtureIds::kCutoff, hertz);
    const MappingTools::ParamMapping shown = cutoff.GetMapping();
    EXPECT_EQ(shown.mMin, 20.0f);
    EXPECT_EQ(shown.mMax, 20000.0f);
    EXPECT_EQ(shown.mSteps, 200);
    EXPECT_EQ(shown.mFineSteps, 2000);
    EXPECT_FLOAT_EQ(shown.NormalizedToPlain(0.5f), 10010.0f);
}

// Widgets that keep a path or a record in a parameter (the sample browser,
// the sample memory) read it through the controller as data.
TEST(JucedGuiParamController, DataParametersAnswerAsDataWithTheirBytes)
{
    ControllerHandle plugin(true);
    JucedGuiParamController data(plugin->GetEditorHost(), FixtureIds::kFixedData, nullptr, nullptr,
                                 plugin->GetParamMappingMgr());
    JucedGuiParamController volume(plugin->GetEditorHost(), FixtureIds::kVolume, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    EXPECT_TRUE(data.IsData());
    EXPECT_EQ(data.GetData(), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(data.GetDataText(), "abcd");
    EXPECT_FALSE(volume.IsData());
    EXPECT_TRUE(volume.GetData().empty());
}

// The answers a widget reads of the descriptor (a reset gesture, the MIDI
// learn list's names, the A/B comparison's meter filter) follow the
// descriptor, not the interface's neutral defaults.
TEST(JucedGuiParamController, DescriptorAnswersFollowTheDescriptor)
{
    ControllerHandle plugin(true);
    WrapperLib::ParamDescriptor& descriptor =
        CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(0).GetDescriptor(
            FixtureIds::kCutoff);
    const WrapperLib::ParamDescriptor saved = descriptor;
    struct Restore
    {
        WrapperLib::ParamDescriptor& descriptor;
        const WrapperLib::ParamDescriptor& saved;
        ~Restore() { descriptor = saved; }
    } restore{descriptor, saved};
    JucedGuiParamController cutoff(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    const std::uint64_t meterBits = WrapperLib::ParamDescriptor::kSavedInState |
                                    WrapperLib::ParamDescriptor::kSavedInPreset |
                                    WrapperLib::ParamDescriptor::kNotSetModified;
    const struct
    {
        const char* what;
        bool resetable;
        std::uint64_t flags; // of the meter bits
        std::int32_t binding;
        const char* prefix;
        const char* name;
    } cases[] = {
        {"plain", false,
         WrapperLib::ParamDescriptor::kSavedInState | WrapperLib::ParamDescriptor::kSavedInPreset, -1, "",
         "Cutoff"},
        {"resetable meter bound to engine parameter 7", true, WrapperLib::ParamDescriptor::kNotSetModified, 7,
         "Filter ", "Cutoff"},
        {"not-modified but kept in presets", true,
         WrapperLib::ParamDescriptor::kSavedInPreset | WrapperLib::ParamDescriptor::kNotSetModified, 3, "",
         ""},
    };
    for (const auto& c : cases)
    {
        descriptor.mResetable = c.resetable;
        descriptor.SetFlagsWord((saved.GetFlagsWord() & ~meterBits) | c.flags);
        descriptor.mProcessorIndex = c.binding;
        descriptor.mMidiPrefixName = c.prefix;
        descriptor.mName = c.name;
        const bool meter = c.flags == WrapperLib::ParamDescriptor::kNotSetModified;
        EXPECT_EQ(cutoff.IsResetable(), c.resetable) << c.what;
        EXPECT_EQ(cutoff.IsNotMeterValue(), !meter) << c.what;
        EXPECT_EQ(cutoff.GetPlugInsBinding(), c.binding) << c.what;
        EXPECT_EQ(cutoff.GetMidiPrefixName(), c.prefix) << c.what;
        EXPECT_EQ(cutoff.HasName(), std::string(c.name) != "") << c.what;
    }
}

void SetLearnMode(WrapperLib::BaseController& plugin, bool on)
{
    WrapperLib::ParamValue value(on ? 1.0f : 0.0f);
    plugin.SetParamValue(WrapperLib::InternalOrigin, plugin.GetMidiAssignParamId(), value);
}

// Hands out the plug-in's own controllers, as the GUI builder does.
class PluginControllers final : public JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator
{
public:
    explicit PluginControllers(WrapperLib::BaseController& plugin) : mPlugin(plugin) {}
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
    CreateParameterController(std::uint32_t paramId, JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                              JuceVelkaroLib::DeclarativeUI::IViewControlled* view) override
    {
        return std::make_unique<JucedGuiParamController>(mPlugin.GetEditorHost(), paramId, owner, view,
                                                         mPlugin.GetParamMappingMgr());
    }

private:
    WrapperLib::BaseController& mPlugin;
};

// A widget bound to volume (notified) and cutoff (not notified).
class TwoParamView final : public JuceVelkaroLib::DeclarativeUI::IViewControlled
{
public:
    explicit TwoParamView(JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator& generator)
        : IViewControlled(&generator, std::vector<std::uint32_t>{FixtureIds::kVolume, FixtureIds::kCutoff},
                          nullptr)
    {
    }
    void OnParameterChanged(std::uint32_t paramId) override { changed.push_back(paramId); }
    std::vector<std::uint32_t> changed;
};

// Widgets report clicks through OnControlClicked: in learn mode the click
// picks the parameter that waits for a controller, outside it nothing.
TEST(JucedGuiParamController, AClickInLearnModeSelectsTheParameterForLearning)
{
    ControllerHandle plugin(true);
    JucedGuiParamController volume(plugin->GetEditorHost(), FixtureIds::kVolume, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    JucedGuiParamController cutoff(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    EXPECT_FALSE(volume.OnControlClicked(false, false));
    EXPECT_FALSE(volume.IsSelectedForMidiLearn());

    SetLearnMode(*plugin.controller, true);
    EXPECT_TRUE(volume.OnControlClicked(false, false));
    EXPECT_TRUE(volume.IsSelectedForMidiLearn());
    EXPECT_FALSE(cutoff.IsSelectedForMidiLearn());
    EXPECT_EQ(plugin->MIDICCAssignmentParamChanged(), static_cast<std::int32_t>(FixtureIds::kVolume));

    volume.ClearSelection();
    EXPECT_FALSE(volume.IsSelectedForMidiLearn());
    SetLearnMode(*plugin.controller, false);
    EXPECT_FALSE(volume.IsSelectedForMidiLearn());
}

TEST(JucedGuiParamController, LearnModeReachesTheWidgetsLearnRecord)
{
    ControllerHandle plugin(true);
    JucedGuiParamController volume(plugin->GetEditorHost(), FixtureIds::kVolume, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    RunOnMessageThread(
        [&]
        {
            juce::Component widget;
            JuceVelkaroLib::MidiAssignable midi;
            midi.Init(plugin->GetMidiAssignmentManager(), &widget, &volume);
            ASSERT_TRUE(midi.IsAssignable());
            EXPECT_FALSE(midi.IsLearnDisplayActive());
            SetLearnMode(*plugin.controller, true);
            EXPECT_TRUE(midi.IsLearnDisplayActive());
            EXPECT_TRUE(volume.GetOverlay().mLearnMode);
            SetLearnMode(*plugin.controller, false);
            EXPECT_FALSE(midi.IsLearnDisplayActive());
            volume.SetMidiAssignable(nullptr);
        });
}

// A parameter learned before its widget was built shows as learned when
// learn mode comes on: only an assignment record changes its controller.
TEST(JucedGuiParamController, AParameterLearnedBeforeTheWidgetShowsLearnedInLearnMode)
{
    ControllerHandle plugin(true);
    ASSERT_TRUE(plugin->SetMIDICCAssigned(FixtureIds::kVolume, 5, 0, false, false));
    JucedGuiParamController volume(plugin->GetEditorHost(), FixtureIds::kVolume, nullptr, nullptr,
                                   plugin->GetParamMappingMgr());
    RunOnMessageThread(
        [&]
        {
            juce::Component widget;
            JuceVelkaroLib::MidiAssignable midi;
            midi.Init(plugin->GetMidiAssignmentManager(), &widget, &volume);
            ASSERT_EQ(midi.GetControllerNumber(), 5);
            SetLearnMode(*plugin.controller, true);
            EXPECT_EQ(midi.GetControllerNumber(), 5);
            EXPECT_EQ(midi.GetLearnOverlayColour(), 0x7FFF0000u) << "learned: red";
            SetLearnMode(*plugin.controller, false);
            volume.SetMidiAssignable(nullptr);
        });
}

// A widget with a macro parameter: a MIDI controller moving the macro
// drives the widget's notified parameters, and a click hands the macro
// to MIDI learn instead of the widget's own parameter.
TEST(JucedGuiParamController, AMacroParameterMovedByAControllerDrivesTheNotifiedParameters)
{
    ControllerHandle plugin(true);
    PluginControllers generator(*plugin.controller);
    TwoParamView view(generator);
    view.SetMacroParamId(FixtureIds::kWave);
    JucedGuiParamController macro(plugin->GetEditorHost(), FixtureIds::kWave, nullptr, &view,
                                  plugin->GetParamMappingMgr());
    JuceVelkaroLib::DeclarativeUI::IParameterController& volume = *view.GetBinding(0).controller;

    WrapperLib::ParamValue fromHost(0.25f);
    plugin->SetParamValue(WrapperLib::HostOrigin, FixtureIds::kWave, fromHost);
    EXPECT_FLOAT_EQ(plugin->GetParamValue(FixtureIds::kVolume), 0.8f) << "only a MIDI controller drives";

    WrapperLib::ParamValue fromController(0.75f);
    plugin->SetParamValue(WrapperLib::MidiControllerOrigin, FixtureIds::kWave, fromController);
    EXPECT_FLOAT_EQ(plugin->GetParamValue(FixtureIds::kVolume), 0.75f);
    EXPECT_FLOAT_EQ(plugin->GetParamValue(FixtureIds::kCutoff), 0.5f) << "cutoff is not notified";

    SetLearnMode(*plugin.controller, true);
    EXPECT_TRUE(volume.OnControlClicked(false, false));
    EXPECT_EQ(plugin->MIDICCAssignmentParamChanged(), static_cast<std::int32_t>(FixtureIds::kWave));
}

// While macros are being assigned, a click on a widget that drives a macro
// parameter is refused; a widget without one takes the click when its
// parameter can be a macro's target.
TEST(JucedGuiParamController, InMacroAssignModeAWidgetWithAMacroRefusesTheClick)
{
    ControllerHandle plugin(true);
    PluginControllers generator(*plugin.controller);
    TwoParamView view(generator);
    view.SetMacroParamId(FixtureIds::kWave);
    JuceVelkaroLib::DeclarativeUI::IParameterController& withMacro = *view.GetBinding(0).controller;
    JucedGuiParamController plain(plugin->GetEditorHost(), FixtureIds::kVolume, nullptr, nullptr,
                                  plugin->GetParamMappingMgr());
    std::uint32_t mapMode = 0;
    ASSERT_TRUE(plugin->GetDescriptorProxy().FindFullParamIdByName(0, "MapAssignModeOn", mapMode));
    for (const bool on : {false, true})
    {
        WrapperLib::ParamValue value(on ? 1.0f : 0.0f);
        plugin->SetParamValue(WrapperLib::InternalOrigin, mapMode, value);
        EXPECT_FALSE(withMacro.OnControlClicked(false, false)) << on;
        EXPECT_EQ(plain.OnControlClicked(false, false), on);
    }
}

// The controller asks its view only for the number the view writes itself.
// The base view writes none and never asks the controller back (which would
// go round between the two): the plain value is written, as without a view.
TEST(JucedGuiParamController, AViewsOwnNumberIsUsedAndTheBaseViewLeavesThePlainValue)
{
    using JuceVelkaroLib::DeclarativeUI::IParameterController;
    using JuceVelkaroLib::DeclarativeUI::IViewControlled;
    using JuceVelkaroLib::DeclarativeUI::SmartComponent;
    ControllerHandle plugin(true);
    // The views' controllers, as the GUI builder makes them.
    struct Generator : JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator
    {
        explicit Generator(ControllerHandle& handle) : mHandle(handle) {}
        std::unique_ptr<IParameterController>
        CreateParameterController(std::uint32_t id, SmartComponent* owner, IViewControlled* view) override
        {
            return std::make_unique<JucedGuiParamController>(mHandle->GetEditorHost(), id, owner, view,
                                                             mHandle->GetParamMappingMgr());
        }
        ControllerHandle& mHandle;
    } generator(plugin);
    struct BaseView : IViewControlled
    {
        explicit BaseView(Generator& g) : IViewControlled(&g, std::uint32_t{FixtureIds::kCutoff}, nullptr) {}
        void OnParameterChanged(std::uint32_t) override {}
    };
    struct NumberView : BaseView
    {
        using BaseView::BaseView;
        std::string GetOwnValueText(std::uint32_t) override { return "7.5"; }
    };
    BaseView base(generator);
    NumberView number(generator);
    // The plain value as a controller without a view writes it (the
    // parameter's mapping is the process's, which other cases may change).
    JucedGuiParamController alone(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr, nullptr,
                                  plugin->GetParamMappingMgr());
    alone.SetValue(false, 0.25f);
    const std::string plain = alone.GetValueText();
    ASSERT_FALSE(plain.empty());
    const struct
    {
        const char* label;
        IViewControlled* view;
        std::string text;
    } cases[] = {{"base view", &base, plain}, {"a view with its own number", &number, "7.5"}};
    for (const auto& c : cases)
    {
        IParameterController* controller = c.view->GetParameterController(FixtureIds::kCutoff);
        controller->SetValue(false, 0.25f);
        EXPECT_EQ(controller->GetValueText(), c.text) << c.label;
        EXPECT_EQ(c.view->GetParamValueText(FixtureIds::kCutoff), c.text) << c.label;
    }
}

} // namespace
} // namespace Velkaro::Testing

namespace Velkaro::Testing
{
namespace
{

// A control binding that records what reaches it.
struct RecordingGuiController final : WrapperLib::GuiParamController
{
    using GuiParamController::GuiParamController;
    void OnValueChanged(const WrapperLib::ParamValue& value) override { mValues.push_back(value.GetFloat()); }
    void OnSpecialChange(const WrapperLib::ParamValue& value) override
    {
        mSpecial.push_back(value.GetFloat());
    }
    std::vector<float> mValues;
    std::vector<float> mSpecial;
};

// The binding hears every change made elsewhere, never the echo of its own
// edit nor another parameter's change; a takeover display (source 6) goes to
// the special change.
TEST(GuiParamController, HearsOthersChangesOfItsParameterAndSendsTakeoversApart)
{
    ControllerHandle plugin(true);
    RecordingGuiController binding(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr);
    const struct
    {
        std::int32_t source; // -1: the binding's own edit
        std::uint32_t paramId;
        float value;
        bool heard;
        bool special;
    } cases[] = {
        {-1, FixtureIds::kCutoff, 0.2f, false, false},
        {WrapperLib::HostOrigin, FixtureIds::kCutoff, 0.3f, true, false},
        {WrapperLib::InternalOrigin, FixtureIds::kCutoff, 0.4f, true, false},
        {WrapperLib::MidiTakeoverOrigin, FixtureIds::kCutoff, 0.6f, true, true},
        {WrapperLib::HostOrigin, FixtureIds::kVolume, 0.1f, false, false},
    };
    for (const auto& c : cases)
    {
        binding.mValues.clear();
        binding.mSpecial.clear();
        WrapperLib::ParamValue value(c.value);
        if (c.source == -1)
            binding.SetValue(value);
        else if (c.source == WrapperLib::MidiTakeoverOrigin)
            binding.ParamChanged(c.paramId, value, c.source);
        else
            plugin->SetParamValue(static_cast<std::uint32_t>(c.source), c.paramId, value);
        const std::vector<float>& heard = c.special ? binding.mSpecial : binding.mValues;
        const std::vector<float>& other = c.special ? binding.mValues : binding.mSpecial;
        EXPECT_EQ(heard.size(), c.heard ? 1u : 0u) << c.source << " " << c.paramId << " " << c.value;
        if (c.heard && !heard.empty())
            EXPECT_FLOAT_EQ(heard.front(), c.value);
        EXPECT_TRUE(other.empty()) << c.source << " " << c.value;
    }
    EXPECT_FLOAT_EQ(plugin->GetParamValue(FixtureIds::kCutoff), 0.4f) << "the takeover is only shown";
}

// Moving the binding moves its registration: the old parameter's changes no
// longer reach it, the new one's do, and after its end nothing reaches it.
TEST(GuiParamController, MovingTheBindingMovesItsRegistration)
{
    ControllerHandle plugin(true);
    auto binding =
        std::make_unique<RecordingGuiController>(plugin->GetEditorHost(), FixtureIds::kCutoff, nullptr);
    binding->SetParamId(FixtureIds::kVolume);
    EXPECT_EQ(binding->GetBoundParamId(), FixtureIds::kVolume);
    WrapperLib::ParamValue value(0.35f);
    plugin->SetParamValue(WrapperLib::HostOrigin, FixtureIds::kCutoff, value);
    EXPECT_TRUE(binding->mValues.empty());
    plugin->SetParamValue(WrapperLib::HostOrigin, FixtureIds::kVolume, value);
    ASSERT_EQ(binding->mValues.size(), 1u);
    EXPECT_FLOAT_EQ(binding->mValues.front(), 0.35f);

    WrapperLib::BaseParameter* cutoff = plugin->GetParameterById(FixtureIds::kCutoff);
    WrapperLib::BaseParameter* volume = plugin->GetParameterById(FixtureIds::kVolume);
    ASSERT_NE(cutoff, nullptr);
    ASSERT_NE(volume, nullptr);
    WrapperLib::IParamListener* const address = binding.get();
    EXPECT_FALSE(cutoff->RemoveListener(address)) << "the old parameter let it go";
    binding.reset();
    EXPECT_FALSE(volume->RemoveListener(address)) << "its end took the registration away";
}

} // namespace
} // namespace Velkaro::Testing
