// The macro content panel: its children found by their names (and the
// messages when one is missing), its registration, the add-destination
// button, hiding, row selection and the Delete key.

#include "tests/wrapperlib/macros/MacroGuiFixture.h"

#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

#include "tests/support/NamedSignal.h"

namespace Velkaro::Testing::MacroGui
{
namespace
{

using WrapperLib::MacroContentPanel;

// Builds the complete layout and checks what the panel collected from it, then releases the GUI to
// see the panel sign off from the mapping manager.
TEST_F(MacroGuiTest, ThePanelFindsItsRowsAndTheMacrosControls)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(Mapping().GetMacroPanel(), panel);
            ASSERT_TRUE(panel->IsLoaded());
            // Asserted, not just expected, because with no rows the loop below would check nothing
            // and still pass.
            ASSERT_EQ(panel->GetRows().size(), 2u) << "one row per line of the edited macro";
            for (const auto& row : panel->GetRows())
            {
                EXPECT_NE(row.container, nullptr);
                EXPECT_NE(row.minKnob, nullptr);
                EXPECT_NE(row.maxKnob, nullptr);
                EXPECT_NE(row.macroView, nullptr);
                EXPECT_NE(row.envelopeEditor, nullptr);
            }
            ASSERT_EQ(panel->GetMacroControls().size(), 2u);
            // Entry 0 has its knob, while entry 1 exists with null pointers. Code that walks the
            // macro controls must test each pointer before using it.
            EXPECT_NE(panel->GetMacroControls()[0].macroKnob, nullptr);
            EXPECT_EQ(panel->GetMacroControls()[1].macroKnob, nullptr) << "optional controls may be missing";
            EXPECT_EQ(panel->GetMacroControls()[1].nameBox, nullptr) << "a plain text box is not a name box";
            EXPECT_EQ(panel->GetMacroControls()[0].toolbarSlider, nullptr);
            EXPECT_NE(panel->GetAddDestinationButton(), nullptr);

            // Has to stay last: the panel dies here, so neither it nor the pointers in its rows
            // may be used afterwards. Only the manager is asked.
            ReleaseGui();
            EXPECT_EQ(Mapping().GetMacroPanel(), nullptr) << "a destroyed panel is forgotten";
        });
}

TEST_F(MacroGuiTest, ThePanelFindsItsRowsFromTheMainSlotWhicheverPartIsShown)
{
    OnGui(
        [this]
        {
            // A GUI opened again while the mapping editor shows part 1,
            // whose instrument has no macros.
            Mapping().SetCurrentTab(1);
            // The part is switched before the build because the panel looks up its rows while the
            // GUI is being built. Two rows are found although part 1 has no macro.
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->IsLoaded());
            EXPECT_EQ(panel->GetRows().size(), 2u);
            Mapping().SetCurrentTab(0);
        });
}

TEST_F(MacroGuiTest, AMissingOrMisplacedChildNamesTheMemberItWasFilling)
{
    // Each row changes one member of the layout and leaves the others at their defaults, so just
    // one thing is wrong at a time. The message names the member being filled, not the missing
    // element: without the second container it says mButton.
    const struct
    {
        const char* what;
        PanelLayout layout;
        const char* message;
    } cases[] = {
        {"no second container", {.container2 = false}, "Error in MacroContentPanel mButton"},
        {"row 2's minimum outside its container",
         {.min2InContainer = false},
         "Error in MacroContentPanel mMinSlider"},
        {"no maximum in row 1", {.max1 = false}, "Error in MacroContentPanel mMaxSlider"},
        {"no macro view for row 2", {.macroView2 = false}, "Error in MacroContentPanel mMacroViewSlider"},
        {"no envelope editor for row 1", {.editor1 = false}, "Error in MacroContentPanel mMacroEnv"},
        {"no macroPanel", {.macroPanel = false}, "Error in MacroContentPanel parent"},
        {"an add-destination that is no button",
         {.addDestinationIsButton = false},
         "Error in MacroContentPanel mAddDestination"},
    };
    // Each case builds its own GUI in its own GUI call, and a mismatch does not keep the later
    // cases from running.
    for (const auto& c : cases)
        OnGui(
            [&]
            {
                // The build itself must fail; the panel's message reaches the test through mError.
                EXPECT_FALSE(BuildGui(PanelGui(c.layout))) << c.what;
                EXPECT_NE(mError.find(c.message), std::string::npos) << c.what << ": " << mError;
                EXPECT_NE(mError.find(MacroContentPanel::kSource), std::string::npos)
                    << c.what << ": " << mError;
            });
}

TEST_F(MacroGuiTest, TheAddDestinationButtonTogglesTheAssignMode)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            // Declared before the connection, so the connection is cut before this vector goes
            // away.
            std::vector<int> parts;
            auto* openEditView =
                NamedSignal<JuceVelkaroLib::DeclarativeUI::e_void_int>(*panel, "OpenEditViewPanel");
            ASSERT_NE(openEditView, nullptr);
            boost::signals2::scoped_connection edit =
                openEditView->connect([&](int part) { parts.push_back(part); });
            auto* add = panel->GetAddDestinationButton();
            ASSERT_NE(add, nullptr);
            // Gives the target a real value first; otherwise the -1 expected after the click could
            // have been there all along.
            Set("CurrentMapAssignTargetParamId", static_cast<float>(IdOf("Cutoff")));

            panel->ComponentClicked(add, MouseAt(*add, 2.0f, 2.0f));
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 1.0f);
            EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), -1.0f);
            EXPECT_EQ(parts, std::vector<int>{0});
            // The second click takes the mode from 1 back to 0. The list still holds the single 0
            // from the first click, so no second signal was sent.
            panel->ComponentClicked(add, MouseAt(*add, 2.0f, 2.0f));
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f);
            EXPECT_EQ(parts, std::vector<int>{0}) << "only switching on opens the edit view";
        });
}

TEST_F(MacroGuiTest, HidingThePanelOrQuittingLeavesTheAssignMode)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            mView->setVisible(true);
            // Called before each way of leaving. The first one already resets both values, so
            // without entering again the second half would pass even if QuitAssignMode did
            // nothing.
            const auto enterAssignMode = [&]
            {
                Mapping().SetMappingEditParam(true);
                Mapping().SetCurrentMapAssignTarget(static_cast<int32_t>(IdOf("Cutoff")));
            };
            enterAssignMode();
            panel->NotifyVisibilityChanged(false);
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f);
            EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), -1.0f);

            enterAssignMode();
            JuceVelkaroLib::DeclarativeUI::SignalSlotEntry slot;
            // The lookup shows that the slot exists under this name; the action itself is then run
            // by a direct call.
            ASSERT_TRUE(panel->GetSlot("QuitAssignMode", slot));
            panel->QuitAssignMode();
            EXPECT_FLOAT_EQ(Value("MapAssignModeOn"), 0.0f);
            EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), -1.0f);
        });
}

TEST_F(MacroGuiTest, SelectingARowPublishesItsTargetAndDeleteClearsIt)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            const juce::KeyPress deleteKey(juce::KeyPress::deleteKey);
            EXPECT_FALSE(panel->keyPressed(deleteKey)) << "no row selected: the key passes on";

            ASSERT_TRUE(Mapping().AssignMappingByName("Macro1", "Drive", 1, 0));
            panel->RefreshContent();
            const auto& rows = panel->GetRows();
            EXPECT_EQ(rows[1].container->GetText(), "Drive");
            EXPECT_TRUE(rows[1].container->isEnabled());
            EXPECT_FALSE(rows[0].container->isEnabled()) << "a row without a target";

            // Both rows are switched on so that the click has something to undo: row 0 must lose
            // its selection while row 1 provides the published target.
            rows[0].container->SetToggleState(true);
            rows[1].container->SetToggleState(true);
            panel->ComponentClicked(rows[1].container, MouseAt(*rows[1].container, 2.0f, 2.0f));
            EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), static_cast<float>(IdOf("Drive")));
            EXPECT_FALSE(rows[0].container->GetToggleState()) << "the other row is deselected";

            // Backspace is tried while a row is still selected, so its refusal comes from the key
            // and not from an empty selection.
            EXPECT_FALSE(panel->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
            EXPECT_TRUE(panel->keyPressed(deleteKey));
            // Delete works on two things: the stored mapping of the row and the target shown as
            // selected. Both end at -1, meaning none.
            EXPECT_EQ(StoredTarget("Macro1_Mapped2"), -1);
            EXPECT_FLOAT_EQ(Value("CurrentMapAssignTargetParamId"), -1.0f);
        });
}

TEST_F(MacroGuiTest, ThePanelShowingAMacroMakesItTheOneBeingAssigned)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            for (const char* macro : {"Macro2", "Macro1"})
            {
                // Clears the source in each pass, so a match below cannot be left over from the
                // pass before.
                Mapping().SetMappingSource(ParamMappingMgr::kNoParam);
                // One side is made a std::string so that the texts are compared and not two
                // pointers. Macro2 has index 1.
                Mapping().SelectEditedMacro(macro == std::string("Macro2") ? 1 : 0);
                panel->RefreshContent();
                EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf(macro)));
            }
        });
}

TEST_F(MacroGuiTest, WithoutAnEditedMacroTheRowsStayAndNameNothing)
{
    OnGui(
        [this]
        {
            ASSERT_TRUE(BuildGui(PanelGui())) << mError;
            auto* panel = Find<MacroContentPanel>("MacroContent");
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(Mapping().AssignMappingByName("Macro1", "Drive", 0, 0));
            panel->RefreshContent();
            const auto& rows = panel->GetRows();
            // Makes sure there is a name to lose; otherwise the empty texts below would prove
            // nothing.
            ASSERT_EQ(rows[0].container->GetText(), "Drive");
            // Part 1 plays nothing here: no macro of it is edited.
            Mapping().SetCurrentTab(1);
            panel->RefreshContent();
            // rows is still the reference taken before the switch. The panel keeps its row
            // containers and shows them blank and disabled instead of hiding or removing them.
            for (const auto& row : rows)
            {
                EXPECT_TRUE(row.container->isVisible());
                EXPECT_EQ(row.container->GetText(), "");
                EXPECT_FALSE(row.container->isEnabled());
            }
            Mapping().SetCurrentTab(0);
        });
}

TEST_F(MacroGuiTest, ARenamedMacroGivesTheHostItsNewTitle)
{
    // The size counts the bytes of the text without a terminator, 4 for "Bass". The emptied name
    // below is a single zero byte, so its size is 1 and not 0.
    ParamValue name("Bass", 4);
    mPlugin->SetParamValue(12, IdOf("Macro1 Name"), name);
    // The title is read from the Macro1 parameter itself, although only the separate "Macro1 Name"
    // parameter was set.
    EXPECT_EQ(mPlugin->GetParamInterface(IdOf("Macro1")).GetName(), "Bass");
    // An emptied name gives the macro its own title back.
    ParamValue none("\0", 1);
    mPlugin->SetParamValue(12, IdOf("Macro1 Name"), none);
    EXPECT_EQ(mPlugin->GetParamInterface(IdOf("Macro1")).GetName(), "Macro1");
}

} // namespace
} // namespace Velkaro::Testing::MacroGui
