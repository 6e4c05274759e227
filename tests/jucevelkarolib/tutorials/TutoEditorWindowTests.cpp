// ctest-labels: tsan
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "jucevelkarolib/src/tutorials/SubstepComponent.h"
#include "jucevelkarolib/src/tutorials/TutoEditorToolbar.h"
#include "jucevelkarolib/src/tutorials/TutoEditorWindow.h"
#include "jucevelkarolib/src/tutorials/TutoStepEditor.h"
#include "jucevelkarolib/src/tutorials/TutoStepItem.h"
#include "tests/jucevelkarolib/tutorials/TutoEditorTestSupport.h"

namespace
{

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::BrowserToolbarPreset;
using Velkaro::JuceVelkaroLib::SpellChecker;
using Velkaro::JuceVelkaroLib::TutoEditorController;
using Velkaro::JuceVelkaroLib::TutoEditorStep;
using Velkaro::JuceVelkaroLib::TutoEditor::ContentWindow;
using Velkaro::JuceVelkaroLib::TutoEditor::SubstepComponent;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoEditorToolbar;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoEditorWindow;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoStepEditor;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoStepItem;

// The editor's content over the fixture GUI, 900 x 600, as the window would
// hold it.
class TutoEditorWindowFixture : public TutoEditorGuiFixture
{
protected:
    void SetUp() override
    {
        TutoEditorGuiFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the editor would be built over an engine or an overlay that may be null.
        if (HasFatalFailure())
            return;
        MakeEditor(mEngine);
    }

    void TearDown() override
    {
        // Taken down from the top: the content uses the controller through a raw pointer, and the
        // controller was given pointers into the GUI that the base fixture destroys.
        mContent.reset();
        mController.reset();
        TutoEditorGuiFixture::TearDown();
    }

    // Also called by a test with a null engine. References to the toolbar or the step editor taken
    // before the call are dead afterwards, so tests fetch them again through the accessors.
    void MakeEditor(Velkaro::JuceVelkaroLib::TutorialAction* engine)
    {
        // The old content has to go first, because the next assignment destroys the controller it
        // points to.
        mContent.reset();
        mController = std::make_unique<TutoEditorController>(&mManager, engine, mOverlay,
                                                             &mBuilder->GetShared().mComponents);
        mContent = std::make_unique<ContentWindow>(mController.get());
        // The positions expected by the layout test follow from this size.
        mContent->setSize(900, 600);
    }

    TutoEditorToolbar& Toolbar() { return mContent->GetToolbar(); }
    TutoStepEditor& StepEditor() { return mContent->GetStepEditor(); }

    // triggerClick only posts the click. Pumping here lets a test check the result on its next
    // line.
    void Click(juce::Button& button)
    {
        button.triggerClick();
        Pump();
    }

    // Read from the labels and not from the controller, so that a list which was not refreshed
    // after a change is noticed.
    std::vector<std::string> ItemTitles() const
    {
        std::vector<std::string> titles;
        for (const TutoStepItem* item : mContent->GetStepItems())
            titles.push_back(item->GetStepTitleLabel().getText().toStdString());
        return titles;
    }

    // The names returned are "Step 1", "Step 2" and so on by position, so after a move or a
    // removal the same name can mean another step.
    std::vector<std::string> SelectedItems() const
    {
        std::vector<std::string> names;
        for (const TutoStepItem* item : mContent->GetStepItems())
            if (item->IsSelected())
                names.push_back(item->getName().toStdString());
        return names;
    }

    std::string Status() { return Toolbar().GetStatus(); }

    // Declared before mContent and therefore destroyed after it, which keeps the order of TearDown
    // even where TearDown has not run.
    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<ContentWindow> mContent;
};

// ---- The window ----------------------------------------------------------------

TEST_F(TutoEditorWindowFixture, LaysOutTheColumnAndShowsTheStepPanelsOnlyWithATutorial)
{
    // Without a tutorial there is no step to edit or move, so only the toolbar and the empty list
    // are shown.
    EXPECT_FALSE(StepEditor().isVisible());
    for (juce::TextButton* button :
         {&mContent->GetNewStepButton(), &mContent->GetMoveUpButton(), &mContent->GetMoveDownButton()})
        EXPECT_FALSE(button->isVisible()) << button->getButtonText();
    EXPECT_TRUE(Toolbar().isVisible());
    EXPECT_TRUE(mContent->GetStepListViewport().isVisible());

    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    // The tutorial has three steps. Two more make five rows, enough to check both their spacing
    // and the height of the list.
    mController->AddStep();
    mController->AddStep();
    // At 900 by 600 the left column is 300 wide and the step editor takes the other 600. The
    // toolbar takes the top 30 and the buttons the bottom 30, which leaves 540 for the list and
    // puts the buttons at 570.
    const struct
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {&Toolbar(), {0, 0, 300, 30}},
        {&mContent->GetStepListViewport(), {0, 30, 280, 540}},
        {&StepEditor(), {300, 0, 600, 600}},
        {&mContent->GetNewStepButton(), {20, 570, 80, 30}},
        {&mContent->GetMoveUpButton(), {100, 570, 80, 30}},
        {&mContent->GetMoveDownButton(), {180, 570, 80, 30}},
    };
    for (const auto& c : cases)
    {
        // Names the child in the message, since a failure inside the loop would otherwise not tell
        // which row of the table it came from.
        SCOPED_TRACE(c.child->getName().toStdString());
        EXPECT_EQ(c.child->getBounds(), c.bounds);
        EXPECT_TRUE(c.child->isVisible());
    }
    EXPECT_EQ(mContent->GetStepList().getHeight(), 175) << "five steps of 35";
    std::vector<int> ys;
    for (const TutoStepItem* item : mContent->GetStepItems())
        ys.push_back(item->getY());
    // Row i starts at 35 times i, so the fifth one starts at 140 and ends at 175, the height of
    // the list.
    EXPECT_EQ(ys, (std::vector<int>{0, 35, 70, 105, 140}));
}

// The step column's buttons and the window's background.
TEST_F(TutoEditorWindowFixture, TheStepButtonsShowTheirWordsAndColours)
{
    const struct
    {
        juce::TextButton* button;
        std::string text;
        juce::uint32 colour;
        // Set only for the button whose colour in the pressed state is also checked.
        bool onColourToo;
    } buttons[] = {
        {&mContent->GetNewStepButton(), "New Step", 0xFF008000u, true},
        {&mContent->GetMoveUpButton(), "Move Up", 0xFF00008Bu, false},
        {&mContent->GetMoveDownButton(), "Move Down", 0xFF00008Bu, false},
    };
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.button->getButtonText().toStdString(), b.text);
        EXPECT_EQ(b.button->findColour(juce::TextButton::buttonColourId), juce::Colour(b.colour));
        if (b.onColourToo)
            EXPECT_EQ(b.button->findColour(juce::TextButton::buttonOnColourId), juce::Colour(b.colour));
    }
    // The component paints straight into a small image, so the background can be read as a pixel
    // without putting a window on the screen.
    juce::Image content(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(content);
    mContent->paint(g);
    EXPECT_EQ(content.getPixelAt(10, 10), juce::Colour(0xFF1B1B20u));
}

// The toolbar's children: their words, their places in the strip (the
// shares of the width truncated) and the mode that shows each; the top
// buttons' colours and the strip's own.
TEST_F(TutoEditorWindowFixture, TheToolbarsChildrenShowTheirWordsInTheirPlacesInTheirMode)
{
    TutoEditorToolbar& bar = Toolbar();
    bar.setSize(310, 30);
    // At a width of 310 one fifth is 62: Menu takes 0 to 62, the name label three fifths, 186, and
    // Save starts at 248 and ends at 310. The prompts and what follows them have fixed starts at
    // 10 and 200.
    const struct
    {
        juce::Component* child;
        std::string text;
        juce::Rectangle<int> bounds;
        int mode; // the mode that shows it
    } cases[] = {
        {&bar.GetMenuButton(), "Menu", {0, 0, 62, 30}, 0},
        {&bar.GetTutoNameLabel(), "", {62, 0, 186, 30}, 0},
        {&bar.GetSaveButton(), "Save", {248, 0, 62, 30}, 0},
        {&bar.GetTitlePromptLabel(), "Define the tutorial title:", {10, 0, 200, 30}, 1},
        {&bar.GetTitleEditor(), "", {200, 0, 200, 30}, 1},
        {&bar.GetConfirmTitleButton(), "Save", {400, 0, 62, 30}, 1},
        {&bar.GetCancelTitleButton(), "Cancel", {462, 0, 62, 30}, 1},
        {&bar.GetDeletePromptLabel(), "Delete the current tutorial ?", {10, 0, 200, 30}, 2},
        {&bar.GetConfirmDeleteButton(), "Yes", {200, 0, 62, 30}, 2},
        {&bar.GetCancelDeleteButton(), "No", {262, 0, 62, 30}, 2},
    };
    // A button and a label are recognised by their type, and whatever is left is taken for a text
    // editor. A child of another kind added to the table needs its own branch, or the last cast
    // gives null.
    const auto textOf = [](juce::Component* child)
    {
        if (auto* button = dynamic_cast<juce::Button*>(child))
            return button->getButtonText().toStdString();
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label->getText().toStdString();
        return dynamic_cast<juce::TextEditor*>(child)->getText().toStdString();
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textOf(c.child), c.text);
        EXPECT_EQ(c.child->getBounds(), c.bounds);
    }
    // The clash message has the same bounds as the title prompt, so it takes the prompt's place
    // when a title is refused. It is left out of the table because no mode shows it.
    EXPECT_EQ(bar.GetNameExistsLabel().getText(), "Name already exists, save under another name.");
    EXPECT_EQ(bar.GetNameExistsLabel().getBounds(), juce::Rectangle<int>(10, 0, 200, 30));
    // Mode 3 shows the same children as mode 2, which is why the comparison uses min(mode, 2).
    // Mode 0 comes last, so the way back to the normal strip is checked as well.
    for (const int mode : {1, 2, 3, 0})
    {
        bar.SetMode(mode);
        for (const auto& c : cases)
            EXPECT_EQ(c.child->isVisible(), c.mode == std::min(mode, 2)) << "mode " << mode << ": " << c.text;
    }
    EXPECT_FALSE(bar.GetNameExistsLabel().isVisible()) << "no mode shows the clash message";

    // The remaining checks read colours only and do not depend on the mode.
    EXPECT_EQ(bar.GetMenuButton().findColour(juce::TextButton::buttonColourId), juce::Colour(0xFF00008Bu));
    EXPECT_EQ(bar.GetSaveButton().findColour(juce::TextButton::buttonColourId), juce::Colour(0xFF008000u));
    juce::Image strip(juce::Image::ARGB, 310, 30, true);
    juce::Graphics g(strip);
    bar.paint(g);
    EXPECT_EQ(strip.getPixelAt(155, 15), juce::Colour(0xFF27272Du));
}

// The step editor's words and colours before any step is shown.
TEST_F(TutoEditorWindowFixture, TheStepEditorsControlsShowTheirWordsAndColours)
{
    TutoStepEditor& editor = StepEditor();
    EXPECT_EQ(editor.GetTitleLabel().getText(), "Step Title ");
    EXPECT_EQ(editor.GetWarningsLabel().getText(), "Spell warnings:");
    const struct
    {
        juce::TextButton* button;
        std::string text;
        // With 0 the colour check is skipped for that button; only its text is compared.
        juce::uint32 colour; // 0: the toolkit's own
    } buttons[] = {
        {&editor.GetSavePresetButton(), "Save current state as preloaded preset", 0},
        {&editor.GetAddTextButton(), "Add Text", 0xFF008000u},
        {&editor.GetComponentSelectionButton(), "Component Selection", 0xFF00008Bu},
        {&editor.GetZonesButton(), "Zones Editor", 0xFF00008Bu},
        {&editor.GetCheckSpellButton(), "Check Spell", 0},
        {&editor.GetTargetButton(0), "Select Component", 0xFF006400u},
        {&editor.GetTargetButton(5), "Select Component", 0xFF006400u},
    };
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.button->getButtonText().toStdString(), b.text);
        if (b.colour != 0)
            EXPECT_EQ(b.button->findColour(juce::TextButton::buttonColourId), juce::Colour(b.colour));
    }
    EXPECT_EQ(editor.GetAddTextButton().findColour(juce::TextButton::buttonOnColourId),
              juce::Colour(0xFF008000u));
    // The last of the six rows, as with target button 5 above, so that a loop which stops one
    // short would show.
    const juce::ComboBox& slots = editor.GetSlotSelector(5);
    EXPECT_EQ(slots.getItemText(0), "SwitchOn");
    // Item ids start at 1 because JUCE keeps 0 for no selection. The slot numbers of
    // TutoEditorStep are themselves used as these ids.
    EXPECT_EQ(slots.getItemId(0), 1);
    EXPECT_EQ(slots.getItemText(1), "SwitchOff");
    EXPECT_EQ(slots.getItemId(1), 2);
    EXPECT_EQ(editor.GetBodyViewport().getScrollBarThickness(), 5);
    EXPECT_EQ(editor.GetWarningViewport().getScrollBarThickness(), 4);
    juce::Image panel(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(panel);
    editor.paint(g);
    EXPECT_EQ(panel.getPixelAt(10, 10), juce::Colour(0xFF27272Du));
}

TEST_F(TutoEditorWindowFixture, StepsAreAddedEditedReorderedRemovedAndSavedThroughTheWidgets)
{
    // The whole way of an edit through the widgets: add, type, reorder, remove, save, and read
    // back from disk by a controller that shares nothing with the first.
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    EXPECT_EQ(ItemTitles(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(SelectedItems(), (std::vector<std::string>{"Step 1"}));

    // A new step goes after the current one and becomes current.
    Click(mContent->GetNewStepButton());
    EXPECT_EQ(ItemTitles(), (std::vector<std::string>{"First", "No Title", "Second", "Third"}));
    EXPECT_EQ(SelectedItems(), (std::vector<std::string>{"Step 2"}));
    EXPECT_EQ(StepEditor().GetTitleLabel().getText(), "Step 2 title ");

    // Its title and a text, typed into the step editor.
    StepEditor().GetTitleEditor().setText("Filters", true);
    Pump();
    Click(StepEditor().GetAddTextButton());
    ASSERT_EQ(StepEditor().GetBodyRows().size(), 1u);
    EXPECT_EQ(StepEditor().GetBodyRows()[0]->GetStyleChooser().getSelectedId(), 1)
        << "a new text is a header";
    StepEditor().GetBodyRows()[0]->GetTextEditor().setText("Turn the cutoff.", true);
    Pump();

    // Up to the top, then the old first step (row 2 now) is selected and removed.
    Click(mContent->GetMoveUpButton());
    // The first click has already taken "Filters" from second to first place, so this one finds
    // nothing above it and must leave the order alone.
    Click(mContent->GetMoveUpButton());
    EXPECT_EQ(ItemTitles(), (std::vector<std::string>{"Filters", "First", "Second", "Third"}));
    // A row is itself a button: clicking it selects the step, while the remove button inside it
    // acts on that row without selecting it.
    Click(*mContent->GetStepItems()[1]);
    EXPECT_EQ(SelectedItems(), (std::vector<std::string>{"Step 2"}));
    EXPECT_EQ(StepEditor().GetTitleEditor().getText(), "First");
    // The third row holds "Second" while the second row is selected. "First" therefore stays the
    // current step and keeps the name "Step 2".
    Click(mContent->GetStepItems()[2]->GetRemoveButton());
    EXPECT_EQ(ItemTitles(), (std::vector<std::string>{"Filters", "First", "Third"}));
    EXPECT_EQ(SelectedItems(), (std::vector<std::string>{"Step 2"}))
        << "removing another row keeps the selection";

    // The tutorial was opened from the bundled folder. The save writes to the per-user folder
    // instead, and the controller's path follows, so later saves go to the copy.
    Click(Toolbar().GetSaveButton());
    EXPECT_EQ(Status(), "");
    const fs::path copy = fs::path(mUserFolder) / "intro.xml";
    EXPECT_EQ(mController->GetTutoFilePath(), copy.string()) << "saved as the user's copy";
    EXPECT_EQ(ReadText(IntroPath()), kIntro) << "the bundle is never written";

    // Read back by a second editor.
    TutoEditorController reader(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(reader.LoadTuto(copy.string()));
    std::vector<std::string> titles;
    for (const TutoEditorStep& step : reader.GetSteps())
        titles.push_back(step.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Filters", "First", "Third"}));
    ASSERT_EQ(reader.GetSteps().front().body.size(), 1u);
    EXPECT_EQ(reader.GetSteps().front().body[0].text, "Turn the cutoff.");
    EXPECT_EQ(reader.GetSteps().front().body[0].style, 1);
}

TEST_F(TutoEditorWindowFixture, OpensFromTheBrowserToolbarAndLeavesTheGuiWhenClosed)
{
    // Registered before the toolbar is asked for the window, so that the maker is known when the
    // window is opened.
    Velkaro::JuceVelkaroLib::TutoEditor::RegisterTutoEditorWindowMaker();
    BrowserToolbarPreset toolbar("toolbar", mManager);
    toolbar.SetUIBuilder(mBuilder.get());
    toolbar.OpenToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor);
    auto* window =
        dynamic_cast<TutoEditorWindow*>(toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Tutorial Editor");
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isAlwaysOnTop());
    EXPECT_FALSE(window->isCurrentlyModal());
    // Centred, three quarters of the display wide and four fifths high (the
    // suites run on a 1920 x 1080 display).
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // On any other display the check is left out. Here the width is 1920 times 3/4, 1440, which
    // leaves 240 on either side, and the height is 1080 times 4/5, 864.
    if (display != nullptr && display->totalArea == juce::Rectangle<int>(0, 0, 1920, 1080))
        EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(240, 68, 1440, 864));
    EXPECT_EQ(window->GetController().GetTutoAction(), mEngine) << "the GUI's engine";
    EXPECT_EQ(window->GetController().GetZoneSelection(), mOverlay) << "and its overlay";
    EXPECT_EQ(mBuilder->GetEditorListener(), &window->GetController());
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr) << "the debug toolbar's listener is another";

    // A second opening replaces the first window; the listener follows.
    toolbar.OpenToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor);
    window =
        dynamic_cast<TutoEditorWindow*>(toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(mBuilder->GetEditorListener(), &window->GetController());

    window->closeButtonPressed();
    // The window goes only after messages have been handled, so the test waits until the toolbar
    // no longer holds one before it looks at the listener.
    ASSERT_TRUE(dialog_test::PumpUntil(
        [&] { return toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor) == nullptr; }));
    EXPECT_EQ(mBuilder->GetEditorListener(), nullptr) << "no component calls a destroyed controller";
}

// With more than one zone selection in the GUI the editor draws on the one
// built last, whatever the names' order.
TEST_F(TutoEditorWindowFixture, TheEditorDrawsOnTheZoneSelectionBuiltLast)
{
    // Built in the order Y, B, Z after the fixture's own "Zones". By name "B Zones" would be first
    // and "Zones" last, so only the order of building leads to "Z Zones".
    ToolkitTest::Xml more("<components>"
                          R"(<tuto_zones_selection title="Y Zones" x="0" y="0" w="600" h="400"/>)"
                          R"(<tuto_zones_selection title="B Zones" x="0" y="0" w="600" h="400"/>)"
                          R"(<tuto_zones_selection title="Z Zones" x="0" y="0" w="600" h="400"/>)"
                          "</components>");
    mBuilder->BuildComponentsNode(*more.Root(), *mRoot, 0);
    Velkaro::JuceVelkaroLib::TutoEditor::RegisterTutoEditorWindowMaker();
    BrowserToolbarPreset toolbar("toolbar", mManager);
    toolbar.SetUIBuilder(mBuilder.get());
    toolbar.OpenToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor);
    auto* window =
        dynamic_cast<TutoEditorWindow*>(toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetController().GetZoneSelection(), nullptr);
    EXPECT_EQ(window->GetController().GetZoneSelection()->getName(), "Z Zones");
    // Closed inside the test and waited for, because the window's controller points into the GUI
    // that the fixture is about to destroy.
    window->closeButtonPressed();
    ASSERT_TRUE(dialog_test::PumpUntil(
        [&] { return toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kTutoEditor) == nullptr; }));
}

// ---- The step editor -------------------------------------------------------------

TEST_F(TutoEditorWindowFixture, TargetButtonsAndModeButtonsMoveTheSelectionModeAsTheTableSays)
{
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    const int none = TutoEditorController::kModeNone;
    const int components = TutoEditorController::kModeComponents;
    const int zones = TutoEditorController::kModeZones;
    const int signal = TutoEditorController::kModeSignal;
    // Names the buttons in the table below, since the widgets themselves are fetched anew for each
    // click.
    enum Press
    {
        kTarget0,
        kTarget2,
        kComponents,
        kZones
    };
    // Each row gives the button to click and the state after it, and the state carries over from
    // one row to the next. A second click on the same button returns to no mode, target 2 after
    // target 0 moves the pending row without leaving signal mode, and leaving that mode sets the
    // row back to 0.
    const struct
    {
        Press click;
        int mode;
        int pending;
    } steps[] = {
        {kTarget0, signal, 0},        {kTarget0, none, 0},    {kTarget0, signal, 0}, {kTarget2, signal, 2},
        {kComponents, components, 0}, {kComponents, none, 0}, {kZones, zones, 0},    {kTarget2, signal, 2},
        {kZones, zones, 0},           {kZones, none, 0},
    };
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(index++);
        // The first branch is cast to juce::Button so that the whole expression is a reference to
        // the common base, which is what Click takes.
        juce::Button& button = step.click == kTarget0
                                   ? static_cast<juce::Button&>(StepEditor().GetTargetButton(0))
                               : step.click == kTarget2    ? StepEditor().GetTargetButton(2)
                               : step.click == kComponents ? StepEditor().GetComponentSelectionButton()
                                                           : StepEditor().GetZonesButton();
        Click(button);
        EXPECT_EQ(mController->GetMode(), step.mode);
        EXPECT_EQ(mController->GetPendingSignalRow(), step.pending);
        EXPECT_EQ(mOverlay->isVisible(), step.mode == zones) << "the overlay shows in the zones mode only";
        // The component button must also drop its pressed look when another button ends its mode,
        // not only when it is clicked itself.
        if (step.mode != components)
            EXPECT_FALSE(StepEditor().GetComponentSelectionButton().getToggleState());
    }
}

TEST_F(TutoEditorWindowFixture, TheZonesButtonCommitsTheDrawnZonesIntoTheStep)
{
    // The button's text follows the state: "Zones Editor" at first, "Save Zones" while zones are
    // being drawn and "Zones Selection" once they are stored.
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    EXPECT_EQ(StepEditor().GetZonesButton().getButtonText(), "Zones Editor");
    Click(StepEditor().GetZonesButton());
    EXPECT_EQ(StepEditor().GetZonesButton().getButtonText(), "Save Zones");
    juce::RectangleList<int> drawn;
    drawn.addWithoutMerging({15, 9, 101, 3});
    // Stands in for drawing with the mouse. The step knows nothing of these zones until the second
    // click leaves the mode and copies them from the overlay.
    mOverlay->SetZones(drawn);
    Click(StepEditor().GetZonesButton());
    EXPECT_EQ(StepEditor().GetZonesButton().getButtonText(), "Zones Selection");
    EXPECT_FALSE(StepEditor().GetZonesButton().getToggleState());
    ASSERT_EQ(mController->GetCurrentStep()->zones.size(), 1u);
    EXPECT_EQ(mController->GetCurrentStep()->zones[0], juce::Rectangle<int>(15, 9, 101, 3));
}

TEST_F(TutoEditorWindowFixture, ASlotSelectorWritesTheSlotOfItsTarget)
{
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    // Writing straight into the map tells nobody. The rows have to be rebuilt from the step first,
    // and then the widgets from the rows, before the target button can show btn2.
    mController->GetCurrentStep()->signals["btn2"] = TutoEditorStep::kSwitchOn;
    mController->RebuildSelectionFromStep();
    StepEditor().Update();
    EXPECT_EQ(StepEditor().GetTargetButton(0).getButtonText(), "btn2");
    EXPECT_TRUE(StepEditor().GetSlotSelector(0).isVisible());
    EXPECT_EQ(StepEditor().GetTargetButton(1).getButtonText(), "Select Component");
    EXPECT_FALSE(StepEditor().GetSlotSelector(1).isVisible());
    Pump();
    // With the synchronous notification the handler has run by the time the call returns, so no
    // pump is needed before the checks.
    StepEditor().GetSlotSelector(0).setSelectedId(TutoEditorStep::kSwitchOff, juce::sendNotificationSync);
    EXPECT_EQ(mController->GetCurrentStep()->signals.at("btn2"), TutoEditorStep::kSwitchOff);
    EXPECT_EQ(mController->GetSignalRows().at(0).slot, TutoEditorStep::kSwitchOff);
}

TEST_F(TutoEditorWindowFixture, ATitleOfTwoLinesIsShownAndStoredJoined)
{
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    // The reference stays good through the update, because the step is changed in place and not
    // replaced.
    TutoEditorStep& step = *mController->GetCurrentStep();
    step.title = "Two\nlines";
    StepEditor().Update();
    // The title field drops the line break, and its change message then writes the joined text
    // back into the step. Until the messages are pumped the step may still hold two lines.
    Pump();
    EXPECT_EQ(StepEditor().GetTitleEditor().getText(), "Twolines");
    EXPECT_EQ(step.title, "Twolines");
}

TEST_F(TutoEditorWindowFixture, AStepPresetIsMovedIntoThePresetFolderAndNeverOverAnotherStepsPreset)
{
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    const fs::path folder = mController->GetTutoPresetsFolder();
    std::error_code ignored;
    // The file names chosen below depend on what the folder already holds, so the test starts
    // without it.
    fs::remove_all(folder, ignored);
    // Id 2 is the third step, which gives the preset the name intro_Step3: the tutorial's name and
    // the step's position counted from one.
    mController->SelectStep(2);
    // A file of that name which no step refers to. It may be replaced, unlike one that belongs to
    // another step.
    ToolkitTest::WriteFile(folder / "intro_Step3", "older");
    Click(StepEditor().GetSavePresetButton());
    EXPECT_EQ(StepEditor().GetPresetError(), "");
    const std::string reference = mController->GetTutoPresetsPath() + "/intro_Step3";
    EXPECT_EQ(mController->GetCurrentStep()->preset, reference);
    EXPECT_EQ(ReadText(folder / "intro_Step3"), "state 1") << "the older file is replaced";
    EXPECT_FALSE(fs::exists(mManager.mTemporaryFolder / "state1")) << "nothing is left where it was written";
    EXPECT_EQ(StepEditor().GetPresetLabel().getText().toStdString(), "Preload preset: " + reference);
    // The reference goes into the XML element at once and not only into the step, so a later save
    // has it in the document already.
    EXPECT_EQ(xml_tools::ValueOf(*mController->GetCurrentStep()->element->first_attribute("preset")),
              reference);

    // Moved up, the step is the second; its preset of position 2 is new. The
    // first step then takes position 3's name... which another step holds.
    Click(mContent->GetMoveUpButton());
    mController->SelectStep(0);
    Click(mContent->GetMoveDownButton());
    Click(mContent->GetMoveDownButton());
    // The order was First, Second, Third, then First, Third, Second, and is now Third, Second,
    // First. The current step therefore stands in position 3 while the step at the top still
    // refers to intro_Step3, so the new preset gets the suffix _2.
    ASSERT_EQ(mController->GetCurrentStepNumber(), 3);
    Click(StepEditor().GetSavePresetButton());
    EXPECT_EQ(mController->GetCurrentStep()->preset, mController->GetTutoPresetsPath() + "/intro_Step3_2");
    EXPECT_EQ(ReadText(folder / "intro_Step3"), "state 1") << "the other step's preset is kept";
    EXPECT_EQ(ReadText(folder / "intro_Step3_2"), "state 2");

    // A state that cannot be saved is said, and the step keeps its preset.
    const std::string before = mController->GetCurrentStep()->preset;
    // A plain file in the folder's place makes storing the preset fail, although the preset
    // manager can still write its own temporary file.
    fs::remove_all(folder);
    ToolkitTest::WriteFile(folder, "a file where the folder goes");
    Click(StepEditor().GetSavePresetButton());
    EXPECT_NE(StepEditor().GetPresetError(), "");
    EXPECT_EQ(mController->GetCurrentStep()->preset, before);
    // Takes the plain file away again, so that the folder can be created later.
    fs::remove(folder, ignored);
}

// A small dictionary: the words it knows and their affix file.
class StepSpellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        mFolder = fs::temp_directory_path() / ("tuto-spell-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        // SET names the encoding of the dictionary, and TRY lists the letters to try when
        // suggestions are made for a misspelt word.
        ToolkitTest::WriteFile(mFolder / "t.aff",
                               "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
        // The first line of a .dic file is the number of words that follow, so it has to change
        // with the list.
        ToolkitTest::WriteFile(mFolder / "t.dic", "6\nhello\nworld\nagain\nturn\nthe\nfilter\n");
        mChecker = SpellChecker::Create((mFolder / "t.aff").string(), (mFolder / "t.dic").string(), "");
        ASSERT_NE(mChecker, nullptr);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    fs::path mFolder;
    std::unique_ptr<SpellChecker> mChecker;
};

TEST_F(StepSpellFixture, WarningLinesNameEachMisspeltWordWithItsSuggestions)
{
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"hello world", {}},
        {"helo world", {"helo -> hello "}},
        {"hello, world.", {}},             // one trailing comma or full stop goes
        {"world?!", {"world? -> world "}}, // only the last of two marks goes
        {"turn  the\tfiltre\nagain", {"filtre -> filter "}},
        {"qqqqzzzz", {}}, // no suggestion, no line
        {"helo filtre", {"helo -> hello ", "filtre -> filter "}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TutoStepEditor::SpellWarningsOf(*mChecker, c.text), c.lines);
    }
}

TEST_F(TutoEditorWindowFixture, CheckSpellListsTheWarningsOfEveryRow)
{
    ASSERT_TRUE(mController->LoadTuto(IntroPath()));
    const fs::path folder = mResources / "dict";
    // The dictionary knows the words of the tutorial's text except the misspelt one. "wrld," loses
    // its comma before it is looked up, and the capital in "Hello" is accepted, so one warning is
    // left.
    ToolkitTest::WriteFile(folder / "t.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n");
    ToolkitTest::WriteFile(folder / "t.dic", "3\nhello\nworld\nagain\n");
    mController->SetSpellChecker(
        SpellChecker::Create((folder / "t.aff").string(), (folder / "t.dic").string(), ""));
    Click(StepEditor().GetCheckSpellButton());
    ASSERT_EQ(StepEditor().GetWarningLabels().size(), 1u);
    EXPECT_EQ(StepEditor().GetWarningLabels()[0]->getText(), "wrld -> world ");
    EXPECT_EQ(mController->GetSpellWarnings(), (std::vector<std::string>{"wrld -> world "}));

    // The second check runs with the earlier warning still on show, so it also proves that old
    // labels are cleared when there is nothing to check with.
    mController->SetSpellChecker(nullptr);
    Click(StepEditor().GetCheckSpellButton());
    EXPECT_TRUE(StepEditor().GetWarningLabels().empty()) << "no checker, no warning";
}

// ---- The toolbar ---------------------------------------------------------------

std::vector<std::pair<int, std::string>> ToolbarMenuItems(const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, std::string>> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        items.emplace_back(item.isSeparator ? -1 : item.itemID, item.text.toStdString());
    }
    return items;
}

TEST_F(TutoEditorWindowFixture, TheMenuOffersTheOperationsAndTheEnginesTutorials)
{
    std::vector<std::string> names;
    const juce::PopupMenu menu = Toolbar().BuildMenu(names);
    // "Load" has the id 0 because it only opens a submenu. The fixed operations use 1 to 7, so the
    // tutorials start at 8.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "New"},    {2, "Duplicate"}, {0, "Load"},       {-1, ""}, {7, "Parse Google Docs"}, {-1, ""},
        {3, "Delete"}, {4, "Export"},    {5, "Export All"}, {-1, ""}, {6, "Run Tuto"}};
    EXPECT_EQ(ToolbarMenuItems(menu), expected);
    EXPECT_EQ(names, (std::vector<std::string>{"intro"}));
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            EXPECT_EQ(ToolbarMenuItems(*it.getItem().subMenu),
                      (std::vector<std::pair<int, std::string>>{{8, "intro"}}));

    // A choice past the list changes nothing; a dismissed menu neither.
    Toolbar().HandleMenuResult(9, names);
    Toolbar().HandleMenuResult(0, names);
    EXPECT_FALSE(mController->IsTutoLoaded());
    Toolbar().LoadTutoFromName("unknown");
    EXPECT_FALSE(mController->IsTutoLoaded()) << "no other tutorial in the place of an unknown one";
    EXPECT_EQ(Status(), "No tutorial is named unknown.");
    Toolbar().HandleMenuResult(8, names);
    EXPECT_TRUE(mController->IsTutoLoaded());
    // The path is normalised before the comparison, because the engine may spell the same place
    // differently. It is still the bundled file: opening a tutorial does not yet make the user's
    // copy.
    EXPECT_EQ(fs::path(mController->GetTutoFilePath()).lexically_normal(), fs::path(IntroPath()));
    EXPECT_EQ(Toolbar().GetTutoNameLabel().getText(), "intro");
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());

    // Builds new widgets without an engine. The list from the first menu is passed in again and
    // must come back empty, so BuildMenu clears it before filling it.
    MakeEditor(nullptr);
    const juce::PopupMenu bare = Toolbar().BuildMenu(names);
    EXPECT_TRUE(names.empty());
    for (juce::PopupMenu::MenuItemIterator it(bare); it.next();)
        if (it.getItem().subMenu != nullptr)
            EXPECT_TRUE(ToolbarMenuItems(*it.getItem().subMenu).empty()) << "no engine, an empty Load";
    Toolbar().LoadTutoFromName("intro");
    EXPECT_FALSE(mController->IsTutoLoaded()) << "nothing to load from";
    EXPECT_EQ(Toolbar().GetTutoNameLabel().getText(), "intro");
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
}

TEST_F(TutoEditorWindowFixture, ANewTutorialIsTheTemplateUnderThePerUserRoot)
{
    // Choosing New only opens the title entry. Nothing is written until the title has been
    // confirmed.
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemNew, {});
    EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeTitle);
    EXPECT_TRUE(Toolbar().GetTitleEditor().isVisible());
    EXPECT_FALSE(Toolbar().GetMenuButton().isVisible());
    EXPECT_FALSE(mContent->GetStepListViewport().isVisible()) << "the title entry covers the step list";
    Toolbar().GetTitleEditor().setText("Filters");
    Click(Toolbar().GetConfirmTitleButton());

    const fs::path file = fs::path(mUserFolder) / "Filters.xml";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(mResources / mFolder / "Filters.xml")) << "never into the bundle";
    const std::string bytes = ReadText(file);
    // The length is checked besides the content, so a change to the template itself is noticed
    // too, which the comparison with the constant alone would let pass.
    EXPECT_EQ(bytes.size(), 75u);
    EXPECT_EQ(bytes, TutoEditorToolbar::kTemplate);
    // The mask leaves only the permission bits. The file must be readable and writable by its
    // owner and closed to everybody else.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the user's own file";
    EXPECT_EQ(std::distance(fs::directory_iterator(mUserFolder), fs::directory_iterator()), 1)
        << "no temporary file left beside it";
    EXPECT_EQ(mController->GetTutoFilePath(), file.string());
    ASSERT_EQ(mController->GetSteps().size(), 1u);
    EXPECT_EQ(mController->GetSteps().front().title, "Empty Title");
    // The result is an index, so 0 or more means listed. The engine has to have read its folders
    // again after the file was written.
    EXPECT_GE(mEngine->FindTutorialByName("Filters"), 0) << "the engine reads it at once";
    EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeNormal);
    EXPECT_EQ(Toolbar().GetTutoNameLabel().getText(), "Filters");
    EXPECT_TRUE(mContent->GetStepListViewport().isVisible());
    EXPECT_TRUE(StepEditor().isVisible());
}

TEST_F(TutoEditorWindowFixture, TitlesThatCannotNameANewFileAreRefusedAndTheEntryStaysOpen)
{
    const std::string exists = "Name already exists, save under another name.";
    const std::string invalid = "This title cannot name a file, use another one.";
    const std::string tooLong(201, 'a');
    // "intro" is refused although the user's folder holds no such file, since the name is already
    // taken by the bundled tutorial. The others contain separators or a control character, begin
    // with a space or a dot, end with a dot, are empty, or are too long.
    const struct
    {
        std::string title;
        std::string message;
    } cases[] = {
        {"intro", exists},        {"", invalid},         {"a/b", invalid},
        {"..", invalid},          {"../intro", invalid}, {" lead", invalid},
        {"trail.", invalid},      {".hidden", invalid},  {"ctl\x01", invalid},
        {"back\\slash", invalid}, {tooLong, invalid},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        Toolbar().HandleMenuResult(TutoEditorToolbar::kItemNew, {});
        Toolbar().GetTitleEditor().setText(juce::String::fromUTF8(c.title.c_str()));
        Click(Toolbar().GetConfirmTitleButton());
        EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeTitle);
        EXPECT_TRUE(Toolbar().GetNameExistsLabel().isVisible());
        EXPECT_EQ(Toolbar().GetNameExistsLabel().getText().toStdString(), c.message);
        EXPECT_FALSE(mController->IsTutoLoaded());
        // The user's folder may not exist at all at this point, so its existence is asked first:
        // is_empty throws for a path that is not there.
        EXPECT_FALSE(fs::exists(mUserFolder) && !fs::is_empty(mUserFolder)) << "no file written";
        // Each case ends by cancelling, so that the next one starts from the normal mode with the
        // message hidden again.
        Click(Toolbar().GetCancelTitleButton());
        EXPECT_FALSE(Toolbar().GetNameExistsLabel().isVisible());
        EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeNormal);
    }
    EXPECT_EQ(ReadText(IntroPath()), kIntro) << "the tutorial of that name is untouched";
}

TEST_F(TutoEditorWindowFixture, DuplicateCopiesTheSavedTutorialOrWritesTheTemplateWithoutOne)
{
    // No tutorial is loaded yet, so there is nothing to copy and the new file gets the template's
    // text.
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemDuplicate, {});
    EXPECT_TRUE(Toolbar().IsDuplicate());
    Toolbar().GetTitleEditor().setText("Copy0");
    Click(Toolbar().GetConfirmTitleButton());
    EXPECT_EQ(ReadText(fs::path(mUserFolder) / "Copy0.xml"), TutoEditorToolbar::kTemplate);
    EXPECT_FALSE(Toolbar().IsDuplicate());

    Toolbar().LoadTutoFromName("intro");
    Pump(); // the step editor stores the title it shows first
    // The title changes only in memory here. The copy can contain "Edited" only if Duplicate saves
    // the current tutorial before copying its file.
    mController->GetCurrentStep()->SetTitle("Edited", *mController->GetDocument());
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemDuplicate, {});
    Toolbar().GetTitleEditor().setText("Copy1");
    Click(Toolbar().GetConfirmTitleButton());
    // After the duplication the editor works on the copy, so further edits no longer touch the
    // tutorial it came from.
    EXPECT_EQ(mController->GetTutoFilePath(), (fs::path(mUserFolder) / "Copy1.xml").string());
    ASSERT_EQ(mController->GetSteps().size(), 3u);
    EXPECT_EQ(mController->GetSteps().front().title, "Edited") << "saved before the copy";
}

TEST_F(TutoEditorWindowFixture, DeleteRemovesTheFileAndClearsTheModelButNotTheList)
{
    ToolkitTest::WriteFile(fs::path(mUserFolder) / "gone.xml",
                           R"(<rootnode><screen cond="next"/></rootnode>)");
    // The file was written behind the engine's back, and loading by name goes through the engine's
    // list, so the list has to be read again first.
    mEngine->ReloadTutorials(mEngine->GetShared());
    Toolbar().LoadTutoFromName("gone");
    ASSERT_TRUE(mController->IsTutoLoaded());
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemDelete, {});
    EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeDelete);
    EXPECT_TRUE(Toolbar().GetDeletePromptLabel().isVisible());
    Click(Toolbar().GetCancelDeleteButton());
    EXPECT_TRUE(fs::exists(fs::path(mUserFolder) / "gone.xml")) << "No deletes nothing";

    // The cancelled attempt went back to the normal mode, so the deletion is asked for again
    // before it is confirmed.
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemDelete, {});
    Click(Toolbar().GetConfirmDeleteButton());
    EXPECT_FALSE(fs::exists(fs::path(mUserFolder) / "gone.xml"));
    EXPECT_FALSE(mController->IsTutoLoaded());
    // Clearing the model empties the step list and the path together. A path left behind would let
    // a later save write to the deleted file's place.
    EXPECT_TRUE(mController->GetSteps().empty());
    EXPECT_EQ(mController->GetTutoFilePath(), "");
    EXPECT_TRUE(mContent->GetStepItems().empty());
    EXPECT_FALSE(StepEditor().isVisible());
    EXPECT_EQ(Toolbar().GetTutoNameLabel().getText(), "");
    EXPECT_EQ(Toolbar().GetMode(), TutoEditorToolbar::kModeNormal);
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_GE(mEngine->FindTutorialByName("gone"), 0) << "listed until the next reading";
    EXPECT_FALSE(mController->SaveTuto()) << "nothing is left to save";
}

TEST_F(TutoEditorWindowFixture, RunStartsTheSavedTutorialAndDoesNothingWithoutOne)
{
    // Without a loaded tutorial the choice is ignored in silence: the engine stays idle and no
    // message appears.
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemRun, {});
    EXPECT_FALSE(mEngine->IsRunning());
    EXPECT_EQ(Status(), "");

    Toolbar().LoadTutoFromName("intro");
    mController->GetCurrentStep()->SetTitle("Run me", *mController->GetDocument());
    Toolbar().HandleMenuResult(TutoEditorToolbar::kItemRun, {});
    EXPECT_TRUE(mEngine->IsRunning());
    // Saving moved the tutorial to the user's folder, so the engine has to read its list again to
    // run that copy. The index and the path together show that it does not run the older bundled
    // text.
    EXPECT_EQ(mEngine->GetRunningTutorialIndex(), mEngine->FindTutorialByName("intro"));
    EXPECT_NE(ReadText(mController->GetTutoFilePath()).find("Run me"), std::string::npos)
        << "saved before the run";
    EXPECT_EQ(mEngine->GetTutorial(mEngine->GetRunningTutorialIndex())->mPath, mController->GetTutoFilePath())
        << "the user's copy runs";
    // The engine belongs to the GUI, so the run is ended before the fixture takes the GUI down.
    mEngine->StopTutorial();
}

TEST_F(TutoEditorWindowFixture, ABrokenTutorialFileBesideTheEditedOneIsReportedWhenTheListIsReadAgain)
{
    Toolbar().LoadTutoFromName("intro");
    // The unclosed screen element makes the file unreadable. Its name sorts after "intro", so that
    // tutorial has been read before the error occurs.
    ToolkitTest::WriteFile(fs::path(mEngine->GetTutorialFolder()) / "zz_broken.xml",
                           "<?xml version=\"1.0\"?>\n<rootnode><screen></rootnode>\n");
    // Run saves and has the engine read its folders again, which meets the broken file. The error
    // must end as a message in the toolbar and not leave the menu handler as an exception.
    EXPECT_NO_THROW(Toolbar().HandleMenuResult(TutoEditorToolbar::kItemRun, {}));
    EXPECT_EQ(Status(), "The tutorials could not all be read again; see the log.");
    EXPECT_TRUE(mEngine->IsRunning()) << "the tutorial read before the broken file still runs";
    mEngine->StopTutorial();
}

TEST_F(TutoEditorWindowFixture, ExportsCopyTheTutorialOrWriteTheFolderAndItsArchive)
{
    const fs::path chosen = mResources / "chosen";
    fs::create_directories(chosen);
    EXPECT_FALSE(Toolbar().ExportCurrent(chosen.string())) << "nothing loaded";
    Toolbar().LoadTutoFromName("intro");
    // Compared with the file the controller has open, since the export copies the tutorial under
    // its own name into the chosen folder.
    ASSERT_TRUE(Toolbar().ExportCurrent(chosen.string()));
    EXPECT_EQ(ReadText(chosen / "intro.xml"), ReadText(mController->GetTutoFilePath()));

    const fs::path presets = mController->GetTutoPresetsFolder();
    ToolkitTest::WriteFile(presets / "intro_Step1", "preset");
    ASSERT_TRUE(Toolbar().ExportAll(chosen.string()));
    // ExportAll returns before the archive is finished. The test keeps the message loop running
    // until the export reports its end, and only then looks for the files.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !Toolbar().IsExporting(); }));
    fs::path folder;
    for (const auto& entry : fs::directory_iterator(chosen))
        if (entry.is_directory() && entry.path().filename().string().rfind("export_tutorials_", 0) == 0)
            folder = entry.path();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(folder / "intro.xml"));
    EXPECT_EQ(ReadText(folder / "presets" / "intro_Step1"), "preset");
    const fs::path archive = folder.string() + ".zip";
    ASSERT_TRUE(fs::exists(archive)) << Status();
    EXPECT_EQ(Status(), "Tutorials exported to " + archive.string());
    const std::string listing = (mResources / "listing.txt").string();
    // The archive is listed by Python's zipfile module, a reader independent of the code that
    // wrote it. The paths stand in single quotes so that the shell leaves spaces in them alone.
    const std::string command =
        "python3 -c \"import sys,zipfile; print('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1])"
        ".namelist())))\" '" +
        archive.string() + "' > '" + listing + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The names are relative to the exported folder, and the presets folder has an entry of its
    // own, which sorts before the preset inside it.
    EXPECT_EQ(ReadText(listing), "intro.xml\npresets/\npresets/intro_Step1\n");
    std::error_code ignored;
    fs::remove_all(presets, ignored);
}

TEST_F(TutoEditorWindowFixture, AFailedSaveIsShownInTheToolbar)
{
    Toolbar().LoadTutoFromName("intro");
    // Saving needs the opened file to be there still, so deleting it is enough to make the save
    // fail, and the path in the message stays the one that was opened.
    fs::remove(IntroPath());
    Click(Toolbar().GetSaveButton());
    EXPECT_EQ(Status(), "The tutorial could not be saved to " + mController->GetTutoFilePath() + ".");
    // The message is shown in the label that otherwise holds the tutorial's name, the one place in
    // the normal strip with room for it.
    EXPECT_EQ(Toolbar().GetTutoNameLabel().getText().toStdString(), Status());
}

} // namespace
