// The macro panel and the MIDI learn list in the product's editor, through
// the real plug-in object and the shipped GUI XML: each opens from its
// footer button; a macro's knob moves its targets along the lines of the
// mapping file, a renamed macro shows its name, a macro's selector shows
// its rows; an assignment the plug-in makes appears in the learn list and a
// click on its row learns that parameter again.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/midi/IMidiAssignmentManager.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentResultList.h"
#include "jucevelkarolib/src/midilearn/VelkaroToolbarMidiConfig.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/macros/ParamSelector.h"
#include "wrapperlib/src/params/ControllerIds.h"

#include "pluginterfaces/gui/iplugview.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <iterator>
#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using WrapperLib::MacroContentPanel;
using WrapperLib::ParamValue;

class ZamMacroLearnGui : public ZamEditorFixture
{
protected:
    void Set(const std::string& name, float value)
    {
        ParamValue v(value);
        ASSERT_TRUE(mController->SetParamValue(WrapperLib::InternalOrigin, FullIdOf(name), v)) << name;
    }
    float Value(const std::string& name) { return mController->GetParamValue(FullIdOf(name)); }
    std::string Text(const std::string& name)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(FullIdOf(name), &size, &data);
        if (data == nullptr)
            return {};
        const auto* bytes = static_cast<const char*>(data);
        return std::string(bytes, strnlen(bytes, size));
    }

    // Opens a dialog from its footer button; the dialog.
    SmartComponent* Open(const std::string& button, const std::string& dialog)
    {
        auto* panel = Find<SmartComponent>(dialog);
        auto* open = Find<SmartComponent>(button);
        if (panel == nullptr || open == nullptr)
            return nullptr;
        EXPECT_FALSE(panel->isVisible()) << "the editor opens without " << dialog;
        ZamClick(*open);
        EXPECT_TRUE(panel->isVisible()) << button << " opens " << dialog;
        return panel;
    }
};

// A destination whose control names it in code (a range's end, a sample's
// marker) reads as that control's read-out, as the history names it.
TEST_F(ZamMacroLearnGui, ADestinationOfARangeOrAMarkerReadsAsItsControl)
{
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(Open("ShowMacros", "macroPanel"));
            auto* content = Find<MacroContentPanel>("MacroContent");
            ASSERT_TRUE(content && content->IsLoaded());
            auto& mapping = mController->GetParamMappingMgr();
            const struct
            {
                const char* mParam;
                const char* mRow;
            } cases[] = {
                {"KeyboardZone2_HighVel", "ZONE 2 HIGH VELOCITY"},
                {"KeyboardZone3_LowFadeNote", "ZONE 3 LOW FADE"},
                {"KeyboardZone1_Simpler_Slot1_LoopStop", "Zone 1 LOOP END"},
            };
            for (std::size_t line = 0; line < std::size(cases); ++line)
                mapping.SetMappedParameterModel(FullIdOf("Macro1"),
                                                static_cast<std::int32_t>(FullIdOf(cases[line].mParam)),
                                                static_cast<std::int32_t>(line + 1));
            content->RefreshContent();
            const auto& rows = content->GetRows();
            for (std::size_t line = 0; line < std::size(cases); ++line)
                EXPECT_EQ(rows[line + 1].container->GetText(), cases[line].mRow) << cases[line].mParam;
        });
}

TEST_F(ZamMacroLearnGui, TheMacroKnobMovesItsTargetsThroughTheirLines)
{
    const std::uint32_t delay = FullIdOf("GlobalParams_LFODelay");
    const std::uint32_t cutoff = FullIdOf("GlobalParams_FilterFreq");
    OnMessageThread(
        [&]
        {
            SmartComponent* dialog = Open("ShowMacros", "macroPanel");
            auto* content = Find<MacroContentPanel>("MacroContent");
            auto* knob = Find<JuceVelkaroLib::ISlider>("Macro 1 Knob");
            ASSERT_TRUE(dialog && content && knob);
            ASSERT_TRUE(content->IsLoaded());
            ASSERT_EQ(content->GetRows().size(), 8u) << "one row per line of a product macro";
            EXPECT_EQ(knob->GetParamIdFromIdx(0), FullIdOf("Macro1"));

            // The fresh preset's first macro drives the cutoff on line 1; a
            // second line, at three quarters (half the range upward), drives
            // the LFO delay.
            auto& mapping = mController->GetParamMappingMgr();
            // The default left the knob where the cutoff is; the new line is
            // fitted with the knob at its start.
            mapping.SetMacroValue(0, FullIdOf("Macro1"), ParamValue(0.0f));
            mapping.SetMappedParameterModel(FullIdOf("Macro1"), static_cast<std::int32_t>(delay), 1);
            Set("Macro1_Amount2", 0.75f);
            content->RefreshContent();
            const auto& rows = content->GetRows();
            // Named as the editor's controls label them.
            EXPECT_EQ(rows[0].container->GetText(), "CUTOFF");
            EXPECT_EQ(rows[1].container->GetText(), "DELAY");
            EXPECT_FALSE(rows[2].container->isEnabled()) << "a line without a target";
            EXPECT_EQ(rows[1].minKnob->GetParamIdFromIdx(0), FullIdOf("Macro1_Min2"));
            EXPECT_EQ(rows[1].macroView->GetParamIdFromIdx(0), FullIdOf("Macro1"));

            mapping.SetMappedTargetValue(WrapperLib::MacroOrigin, delay, ParamValue(0.2f));
            // Line 1 sweeps the cutoff's whole range with the knob; line 2
            // adds half the range over the delay's base.
            const struct
            {
                float knob;
                float cutoff;
                float delay;
            } cases[] = {{0.6f, 0.6f, 0.5f}, {1.0f, 1.0f, 0.7f}, {0.0f, 0.0f, 0.2f}, {0.3f, 0.3f, 0.35f}};
            for (const auto& c : cases)
            {
                knob->SetViewValue(c.knob);
                EXPECT_NEAR(Value("Macro1"), c.knob, 1e-5f) << "knob at " << c.knob;
                EXPECT_NEAR(mController->GetParamValue(cutoff), c.cutoff, 1e-4f) << "knob at " << c.knob;
                EXPECT_NEAR(mController->GetParamValue(delay), c.delay, 1e-4f) << "knob at " << c.knob;
            }

            ZamClick(*Find<SmartComponent>("MacroPanel_Close"));
            EXPECT_FALSE(dialog->isVisible());
        });
}

TEST_F(ZamMacroLearnGui, ARenamedMacroShowsItsNameAndItsSelectorShowsItsRows)
{
    OnMessageThread(
        [&]
        {
            ASSERT_NE(Open("ShowMacros", "macroPanel"), nullptr);
            auto* content = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(content, nullptr);
            const struct
            {
                int macro;
                const char* name;
            } cases[] = {{1, "Glow"}, {3, "Slow Rise"}, {4, "W"}};
            for (const auto& c : cases)
            {
                const std::string n = std::to_string(c.macro);
                auto* box = Find<JuceVelkaroLib::TextBoxControlled>("Macro " + n + " Name");
                auto* selector = Find<WrapperLib::ParamSelector>("MacroPanel_Macro" + n + "_Select");
                ASSERT_TRUE(box && selector);
                ZamClick(*box);
                box->GetEditor().setText(juce::String(c.name), false);
                box->textEditorReturnKeyPressed(box->GetEditor());
                EXPECT_EQ(Text("Macro" + n + "_Name"), c.name) << "macro " << n;
                EXPECT_EQ(selector->GetText(), c.name) << "macro " << n;
            }

            // Macro 3 drives the filter envelope's decay and the release by
            // default: its selector shows those on the rows.
            auto* third = Find<WrapperLib::ParamSelector>("MacroPanel_Macro3_Select");
            ASSERT_NE(third, nullptr);
            third->mouseDown(ZamMouseAt(*third, 4.0f, 4.0f));
            third->mouseUp(ZamMouseAt(*third, 4.0f, 4.0f));
            EXPECT_NEAR(Value("Macro Edited"), 2.0f / 3.0f, 1e-5f) << "the third of four macros is edited";
            const auto& rows = content->GetRows();
            EXPECT_EQ(rows[0].container->GetText(), "DECAY");
            EXPECT_EQ(rows[1].container->GetText(), "RELEASE");
            EXPECT_EQ(rows[0].maxKnob->GetParamIdFromIdx(0), FullIdOf("Macro3_Max1"));
            EXPECT_EQ(rows[0].macroView->GetParamIdFromIdx(0), FullIdOf("Macro3"));
            EXPECT_EQ(content->GetMacroControls()[2].nameBox,
                      Find<JuceVelkaroLib::TextBoxControlled>("Macro 3 Name"));
        });
}

TEST_F(ZamMacroLearnGui, TheLearnListShowsAnAssignmentThePluginMadeAndARowClickLearnsIt)
{
    JuceVelkaroLib::IMidiAssignmentManager& manager = *mController->GetMidiAssignmentManager();
    const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
    JuceVelkaroLib::MidiAssignmentResultList* list = nullptr;
    SmartComponent* dialog = nullptr;
    int before = -1;
    OnMessageThread(
        [&]
        {
            dialog = Open("ShowMidiLearn", "MidiLearn");
            list = Find<JuceVelkaroLib::MidiAssignmentResultList>("MidiLearn_List");
            auto* toolbar = Find<JuceVelkaroLib::VelkaroToolbarMidiConfig>("MidiLearn_Config");
            ASSERT_TRUE(dialog && list && toolbar);
            EXPECT_NE(list->GetAssignFromListButton(), nullptr);
            EXPECT_EQ(Find<SmartComponent>("Toolbar_MidiConfig_ConfigName")->GetText(),
                      manager.GetCurrentConfigName());
            before = list->GetRowCount();
        });
    ASSERT_NE(list, nullptr);

    // Learned as a host's parameter call learns it, off the message thread:
    // the list follows there.
    ASSERT_TRUE(mController->SetMIDICCAssigned(cutoff, 21, 4, false, true));
    DrainMessages();
    OnMessageThread(
        [&]
        {
            ASSERT_EQ(list->GetRowCount(), before + 1);
            const int row = list->GetRowCount() - 1;
            const auto& shown = list->GetRows()[static_cast<std::size_t>(row)];
            EXPECT_EQ(shown.mParamId, static_cast<std::int32_t>(cutoff));
            EXPECT_EQ(shown.mController, 21);
            EXPECT_EQ(shown.mChannel, 4);
            EXPECT_EQ(list->GetText(row, 0), "5") << "channels shown from 1";
            EXPECT_NE(list->GetText(row, 2).find("Cutoff"), std::string::npos) << list->GetText(row, 2);
            EXPECT_NE(shown.mMinSlider, nullptr);
            EXPECT_NE(shown.mControllerSelector, nullptr);

            manager.SetMidiLearnParam(-1);
            const float y = (static_cast<float>(row) + 0.5f) * static_cast<float>(list->GetRowHeight());
            list->mouseDown(ZamMouseAt(*list, 150.0f, y));
            list->mouseUp(ZamMouseAt(*list, 150.0f, y));
            EXPECT_EQ(manager.GetMidiLearnParam(), static_cast<std::int32_t>(cutoff));

            ZamClick(*Find<SmartComponent>("MidiLearn_Close"));
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(manager.GetMidiLearnParam(), -1) << "hiding the list ends learning";
        });

    // Taken away while shown: the row stays, lost, without its widgets.
    ASSERT_TRUE(mController->SetMIDICCAssigned(cutoff, -1, -1, false, true));
    DrainMessages();
    OnMessageThread(
        [&]
        {
            ASSERT_EQ(list->GetRowCount(), before + 1);
            const auto& lost = list->GetRows().back();
            EXPECT_EQ(lost.mController, -1);
            EXPECT_EQ(lost.mMinSlider, nullptr);
        });
}

// A learnt range's ends read as the parameter's value does: a pan by its
// side, a mix in percent, an angle in degrees, a key by its name.
TEST_F(ZamMacroLearnGui, TheLearnListShowsARangesEndsAsTheParameterReads)
{
    const struct
    {
        const char* mParam;
        int mCc;
        const char* mMinimum;
        const char* mMaximum;
        float mFrom = 0.0f; // the learnt range, normalised
        float mTo = 1.0f;
    } cases[] = {{"KeyboardZone1_VCA_Pan", 22, "L 100", "R 100"},
                 {"FX2_Dry_Wet", 23, "0.0 %", "100 %"},
                 {"KeyboardZone1_FX_Phaser_Stereo", 24, "0.00 \u00b0", "180 \u00b0"},
                 // Keys as the key strip names them: note 60 is C3.
                 {"KeyboardZone1_RootNote", 25, "C3", "A3", 60.5f / 128.0f, 69.5f / 128.0f},
                 {"KeyboardZone2_LowNote", 26, "C-2", "C3", 0.0f, 60.5f / 128.0f},
                 {"KeyboardZone3_HighNote", 27, "C3", "G8", 60.5f / 128.0f, 1.0f}};
    JuceVelkaroLib::MidiAssignmentResultList* list = nullptr;
    OnMessageThread(
        [&]
        {
            Open("ShowMidiLearn", "MidiLearn");
            list = Find<JuceVelkaroLib::MidiAssignmentResultList>("MidiLearn_List");
        });
    ASSERT_NE(list, nullptr);
    for (const auto& c : cases)
    {
        ASSERT_TRUE(mController->SetMIDICCAssigned(IdOf(c.mParam), c.mCc, 0, false, true)) << c.mParam;
        mController->GetMidiConfigManager()->SetAssignmentRange(c.mCc, 0, c.mFrom, c.mTo);
    }
    DrainMessages();
    OnMessageThread(
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.mParam);
                const auto& rows = list->GetRows();
                const auto row = std::find_if(
                    rows.begin(), rows.end(),
                    [&](const auto& r) { return r.mParamId == static_cast<std::int32_t>(IdOf(c.mParam)); });
                ASSERT_NE(row, rows.end());
                ASSERT_TRUE(row->mMinSlider != nullptr && row->mMaxSlider != nullptr);
                EXPECT_EQ(row->mMinSlider->GetText(), c.mMinimum);
                EXPECT_EQ(row->mMaxSlider->GetText(), c.mMaximum);
            }
        });
}

} // namespace
} // namespace Velkaro::ZamTests
