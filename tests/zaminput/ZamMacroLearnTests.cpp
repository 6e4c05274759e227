// MIDI learn beside the macro panel, as a musician does it with the server's
// pointer: LEARN on, a knob of the sound picked, then a macro's knob
// pressed. Only parameters the host sees answer to controllers: the macro's
// knob leaves the learn target as it was, and the controller turned next is
// the picked knob's; no engine-internal id enters the MIDI configuration.

#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
using JuceVelkaroLib::DeclarativeUI::IViewControlled;
using ZamTests::OnMessageThread;

constexpr Steinberg::Vst::CtrlNumber kController = 21;

class ZamMacroLearn : public CZamHostedEditor
{
protected:
    // A real click on a control of the editor, once it shows.
    void Click(const char* name)
    {
        juce::Component* control = nullptr;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                control = mController->GetUIBuilder(0)->FindComponent(name);
                return control != nullptr && control->isShowing();
            }))
            << name << " never showed";
        ClickOnScreen(*control);
    }

    // The parameter a control of the editor is bound to.
    std::int32_t BoundParam(const char* name)
    {
        std::int32_t id = -1;
        OnMessageThread(
            [&]
            {
                auto* view =
                    dynamic_cast<IViewControlled*>(mController->GetUIBuilder(0)->FindComponent(name));
                if (view != nullptr && view->GetBindingCount() > 0)
                    id = static_cast<std::int32_t>(view->GetBinding(0).paramId);
            });
        return id;
    }

    // The controller (first channel) the parameter answers to, -1 for none.
    static std::int32_t ControllerOf(const JuceVelkaroLib::MidiConfigData& config, std::int32_t id)
    {
        for (std::int32_t number = 0;
             number <
             static_cast<std::int32_t>(JuceVelkaroLib::MidiAssignmentConfig::kNbControllersPerChannel);
             ++number)
            if (config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(number, 0)].mParamId == id)
                return number;
        return -1;
    }

    // The controller sent through the host at a normalised value.
    void Send(double value)
    {
        const Steinberg::Vst::ParamID helper = ZamTests::ZamControllerParamId(*mController, kController);
        EXPECT_EQ(mController->setParamNormalized(helper, value), Steinberg::kResultOk);
        ZamTests::ZamPlay(*mController, {}, 0.05, {{helper, value}});
    }
};

TEST_F(ZamMacroLearn, AMacroKnobClickedInLearnModeIsNotLearntAndStoresNoInternalId)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    const std::int32_t macro = BoundParam("Macro 1 Knob");
    const std::int32_t volume = BoundParam("Master_Volume_Knob");
    ASSERT_NE(macro, -1) << "Macro 1 Knob is bound to no parameter";
    ASSERT_NE(volume, -1) << "Master_Volume_Knob is bound to no parameter";
    const float macroBefore = mController->GetParamValue(static_cast<std::uint32_t>(macro));
    ZamTests::ZamStartProcessing(*mController);
    ASSERT_FALSE(HasFatalFailure());
    const std::uint32_t target = IdOf("CurrentParamIdSelectedForMidiCCAssignment");
    const auto learnTarget = [&] { return std::lround(mController->GetParamValue(target)); };

    // LEARN with the macro panel open, and a knob of the sound picked.
    ASSERT_NO_FATAL_FAILURE(Click("ShowMacros"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowMidiLearn"));
    ASSERT_NO_FATAL_FAILURE(Click("Master_Volume_Knob"));
    ASSERT_TRUE(WaitOnMessageThread([&] { return learnTarget() == volume; }))
        << "the learn target is " << learnTarget() << ", not the master volume " << volume;

    // The macro's knob, pressed: a macro is the engine's own parameter, no
    // controller's, so it leaves the picked knob the learn target.
    struct CPresses : juce::MouseListener
    {
        std::atomic<int> mCount{0};
        void mouseDown(const juce::MouseEvent&) override { ++mCount; }
    } presses;
    juce::Component* knob = nullptr;
    OnMessageThread(
        [&]
        {
            knob = mController->GetUIBuilder(0)->FindComponent("Macro 1 Knob");
            knob->addMouseListener(&presses, true);
        });
    ASSERT_NO_FATAL_FAILURE(Click("Macro 1 Knob"));
    const bool pressed = WaitOnMessageThread([&] { return presses.mCount > 0; });
    OnMessageThread([&] { knob->removeMouseListener(&presses); });
    ASSERT_TRUE(pressed) << "the click never reached Macro 1 Knob";
    EXPECT_EQ(learnTarget(), volume) << "the macro took the learn target";

    // The controller turned is the picked knob's; the configuration holds
    // no internal id, and the macro stays where it was.
    Send(0.6);
    const JuceVelkaroLib::MidiConfigData config = mController->GetCurrentConfig(false);
    EXPECT_EQ(ControllerOf(config, volume), kController);
    EXPECT_EQ(ControllerOf(config, macro), -1) << "the macro answers to a controller";
    for (const auto& assignment : config.mCCAssignments)
        EXPECT_GE(assignment.mParamId, -1) << "an internal id in the configuration";
    EXPECT_EQ(mController->GetParamValue(static_cast<std::uint32_t>(macro)), macroBefore);
}

// ADD DESTINATION with the server's pointer, twice: each add takes the
// control clicked next, names its row as the editor labels that control,
// and puts the button back to its resting text for the next add. Rows
// without a target show no knobs to turn.
TEST_F(ZamMacroLearn, EachAddDestinationTakesTheNextControlClicked)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(Click("ShowMacros"));
    const auto buttonText = [&]
    {
        std::string text;
        OnMessageThread(
            [&] {
                text = mController->GetUIBuilder(0)->FindComponent("Panel Macro Add Destination")->GetText();
            });
        return text;
    };
    // The rows' texts, and whether any row without a target shows a knob.
    const auto rows = [&](bool& liveEmptyRow)
    {
        std::vector<std::string> texts;
        OnMessageThread(
            [&]
            {
                auto* panel = dynamic_cast<WrapperLib::MacroContentPanel*>(
                    mController->GetUIBuilder(0)->FindComponent("MacroContent"));
                liveEmptyRow = false;
                if (panel == nullptr)
                    return;
                for (const auto& row : panel->GetRows())
                {
                    texts.push_back(row.container->GetText());
                    if (row.container->GetText().empty())
                        for (juce::Component* c : {static_cast<juce::Component*>(row.minKnob),
                                                   static_cast<juce::Component*>(row.maxKnob),
                                                   static_cast<juce::Component*>(row.macroView),
                                                   static_cast<juce::Component*>(row.envelopeEditor)})
                            liveEmptyRow = liveEmptyRow || (c->isShowing() && c->isEnabled());
                }
            });
        return texts;
    };
    // The count starts from the rows of the sound the editor opened on,
    // once its load has reached the panel.
    ASSERT_TRUE(SettleWithAnEmptyHistory());
    bool liveEmptyRow = false;
    const std::vector<std::string> before = rows(liveEmptyRow);
    ASSERT_EQ(before.size(), 8u);
    EXPECT_FALSE(liveEmptyRow) << "a row without a target shows live knobs";
    const auto used = [](const std::vector<std::string>& texts)
    { return std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); }); };

    const struct
    {
        const char* mControl;
        const char* mRow; // the row's text, as the editor labels the control
    } adds[] = {{"Master_Volume_Knob", "VOLUME"}, {"Master_Tune_Knob", "TUNE"}};
    long expected = used(before);
    for (const auto& add : adds)
    {
        SCOPED_TRACE(add.mControl);
        ASSERT_EQ(buttonText(), "ADD DESTINATION");
        ASSERT_NO_FATAL_FAILURE(Click("Panel Macro Add Destination"));
        EXPECT_TRUE(WaitOnMessageThread([&] { return buttonText() == "CLICK A CONTROL"; }))
            << "the button reads \"" << buttonText() << "\"";
        // The control is clicked once it shows that it can be picked, as a
        // musician sees it: the mode reaches the controls through their
        // parameter notifications, after the button's text.
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                const auto* view =
                    dynamic_cast<IViewControlled*>(mController->GetUIBuilder(0)->FindComponent(add.mControl));
                return view != nullptr && view->GetBindingCount() > 0 &&
                       view->GetBinding(0).midi.IsLearnDisplayActive();
            }))
            << "the control never showed it can be picked";
        ASSERT_NO_FATAL_FAILURE(Click(add.mControl));
        ++expected;
        bool live = false;
        std::vector<std::string> seen;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                seen = rows(live);
                return used(seen) == expected;
            }))
            << "the click added no destination to " << ::testing::PrintToString(before) << ": "
            << ::testing::PrintToString(seen) << ", the button reads \"" << buttonText() << "\"";
        std::vector<std::string> after;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                after = rows(live);
                return std::find(after.begin(), after.end(), add.mRow) != after.end();
            }))
            << "no row reads \"" << add.mRow << "\": " << ::testing::PrintToString(after);
        EXPECT_FALSE(live) << "a row without a target shows live knobs";
        EXPECT_TRUE(WaitOnMessageThread([&] { return buttonText() == "ADD DESTINATION"; }))
            << "after the add the button reads \"" << buttonText() << "\"";
    }
}

} // namespace
} // namespace Velkaro::ZamInputTests
