// ctest-labels: tsan
// The sound-design window under Xvfb: opened from the preset browser's
// toolbar in both marker modes, its layout, tabs and status bar, its look,
// and the type-ahead field's list.

#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/sounddesign/SDLookAndFeel.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "jucevelkarolib/src/sounddesign/TabExport.h"
#include "jucevelkarolib/src/sounddesign/TypeaheadEditor.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"
#include "tests/support/IgnoreXErrors.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;
using Velkaro::JuceVelkaroLib::BottomInfoBar;
using Velkaro::JuceVelkaroLib::BrowserToolbarPreset;
using Velkaro::JuceVelkaroLib::ContentWindow;
using Velkaro::JuceVelkaroLib::SDLookAndFeel;
using Velkaro::JuceVelkaroLib::SoundDesignerWindow;
using Velkaro::JuceVelkaroLib::TypeaheadEditor;

// Drives the sound-design window as a user would, by presses, clicks, tab changes and typed text,
// and compares the resulting geometry, tab names, status text and candidate lists with fixed
// expectations. Window tests share a fixture that starts JUCE and supplies a scratch preset tree
// and a manager, while the drawing and matching tests call static helpers and need neither. Some
// effects arrive only through JUCE's message loop, so the tests pump messages until a condition
// holds before they check it. Type-ahead tests call the editor's handlers directly with made-up
// mouse events, which keeps them independent of the real pointer.
class ValidatorManager : public SoundDesignManager
{
public:
    // Both answers come from the one flag, so the two modes exclude each other: a manager is in
    // validator mode or in sound-design mode, never both or neither.
    bool IsPresetValidatorMode() const override { return mValidator; }
    bool IsSoundDesignMode() const override { return !mValidator; }
    bool mValidator = false;
};

class WindowTest : public SoundDesignTree
{
protected:
    // gtest calls this after the fixture object is built, so mJuce has already brought JUCE up by
    // the time X errors are dealt with and the tree is set up.
    void SetUp() override
    {
        Velkaro::Testing::IgnoreXErrors();
        SoundDesignTree::SetUp();
    }
    // Held as a member so that JUCE stays initialised for the whole test body: windows and
    // components that are locals of a test are destroyed before the fixture and its members are.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// Returns the names in tab order as standard strings, so that one comparison covers the number of
// tabs, their order and their text.
std::vector<std::string> TabNames(ContentWindow& content)
{
    std::vector<std::string> names;
    for (const juce::String& name : content.GetTabs().getTabNames())
        names.push_back(name.toStdString());
    return names;
}

TEST_F(WindowTest, OpensFromTheBrowserToolbarInBothModesAndClosesItself)
{
    Velkaro::JuceVelkaroLib::RegisterSoundDesignWindowMaker();
    const struct
    {
        bool validator;
        std::vector<std::string> tabs;
    } cases[] = {
        {false, {"Validation", "Featured", "Utilities", "Leveling", "Export"}},
        {true, {"Validation"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.validator);
        // A new manager for each case keeps the mode from leaking into the next one. It is
        // declared before the toolbar that refers to it, so it is also destroyed after it.
        ValidatorManager manager;
        manager.mValidator = c.validator;
        // The case's own manager starts without the fixture's settings, so it is given them here.
        manager.mPreferences = mManager.mPreferences;
        BrowserToolbarPreset toolbar("toolbar", manager);
        toolbar.OpenToolWindow(BrowserToolbarPreset::ToolWindow::kSoundDesign);
        // A dynamic_cast of a null pointer gives null, so the assertion below fails both when no
        // window was opened and when the window is of another type.
        auto* window = dynamic_cast<SoundDesignerWindow*>(
            toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kSoundDesign));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isOnDesktop());
        EXPECT_FALSE(window->isCurrentlyModal());
        // Centred, three eighths of the display wide and seven eighths high (the
        // suites run on a 1920 x 1080 display).
        const juce::Displays::Display* display =
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // Exact bounds are checked only on the display size they were worked out for: 1920 * 3 / 8
        // = 720 and 1080 * 7 / 8 = 945, which leaves x = (1920 - 720) / 2 = 600 and y = (1080 -
        // 945) / 2 = 67.5, expected as 68. On another display this check is skipped and the rest
        // of the case still runs.
        if (display != nullptr && display->totalArea == juce::Rectangle<int>(0, 0, 1920, 1080))
            EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(600, 68, 720, 945));
        EXPECT_EQ(window->getName(), "Sound Design Manager");
        EXPECT_EQ(TabNames(window->GetContent()), c.tabs);
        EXPECT_EQ(window->GetContent().GetToolbar().GetRefreshButton().getButtonText(), "Validate/Refresh");
        // The window pointer must not be used from here on. The toolbar's entry is awaited rather
        // than checked at once, because it may become null only while messages are running.
        window->closeButtonPressed();
        ASSERT_TRUE(dialog_test::PumpUntil(
            [&]
            { return toolbar.GetToolWindow(BrowserToolbarPreset::ToolWindow::kSoundDesign) == nullptr; }));
    }
}

TEST_F(WindowTest, LayoutTabsAndValidateButton)
{
    ContentWindow content(mManager, 1000.0f, 800.0f);
    // The first page is current from the start, with its validate button.
    EXPECT_TRUE(content.GetToolbar().GetRefreshButton().isVisible());
    EXPECT_EQ(content.GetToolbar().GetRefreshButton().getButtonText(), "Validate/Refresh");
    // With enough height the toolbar takes 25 pixels and the bottom bar 33, so at 800 the tabs get
    // 800 - 25 - 33 = 742 and the bar starts at 25 + 742 = 767. At a height of 10 the two bars
    // shrink to nothing and the tabs take all 10, so no rectangle gets a negative height.
    const struct
    {
        int height;
        juce::Rectangle<int> toolbar, tabs, bar;
    } layouts[] = {
        {800, {0, 0, 1000, 25}, {0, 25, 1000, 742}, {0, 767, 1000, 33}},
        {10, {0, 0, 1000, 0}, {0, 0, 1000, 10}, {0, 10, 1000, 0}},
    };
    for (const auto& l : layouts)
    {
        content.setSize(1000, l.height);
        EXPECT_EQ(content.GetToolbar().getBounds(), l.toolbar);
        EXPECT_EQ(content.GetTabs().getBounds(), l.tabs);
        EXPECT_EQ(content.GetBottomBar().getBounds(), l.bar);
    }
    Controller& controller = content.GetController();
    auto& tabs = content.GetTabs();
    // The tab buttons stand in a 40-pixel column on the left.
    EXPECT_EQ(tabs.getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    EXPECT_EQ(tabs.getTabBarDepth(), 40);
    // No messages are pumped between a switch and its checks, so the controller's tab and the
    // button's visibility have to change within the call itself.
    tabs.setCurrentTabIndex(2); // Utilities
    EXPECT_EQ(controller.mCurrentTab, Controller::kTabUtilities);
    EXPECT_FALSE(content.GetToolbar().GetRefreshButton().isVisible());
    // The order of the steps matters here: the controller keeps the tab that was current before,
    // and the expected value is Utilities only because that tab was chosen just above.
    tabs.setCurrentTabIndex(3); // Leveling: no index of its own
    EXPECT_EQ(controller.mCurrentTab, Controller::kTabUtilities);
    tabs.setCurrentTabIndex(4);
    EXPECT_EQ(controller.mCurrentTab, Controller::kTabExport);
    tabs.setCurrentTabIndex(0);
    EXPECT_EQ(controller.mCurrentTab, Controller::kTabValidation);
    EXPECT_TRUE(content.GetToolbar().GetRefreshButton().isVisible());
}

TEST_F(WindowTest, BottomBarShowsProgressAndAcknowledgesTheTask)
{
    MakeTree({{"Keys", "Alpha"}});
    ContentWindow content(mManager, 1000.0f, 800.0f);
    content.setSize(1000, 800);
    Controller& controller = content.GetController();
    BottomInfoBar& bar = content.GetBottomBar();
    // The progress strip may fill three quarters of the bar, the last quarter being the cancel
    // button's. Half of 750 is 375. Progress is held to the range 0 to 1, so 2.0 gives the full
    // 750 and -1.0 gives 0.
    EXPECT_EQ(BottomInfoBar::GetProgressWidth(1000, 0.5), 375);
    EXPECT_EQ(BottomInfoBar::GetProgressWidth(1000, 2.0), 750);
    EXPECT_EQ(BottomInfoBar::GetProgressWidth(1000, -1.0), 0);

    // Nothing in this test sets the flag, so the task's loop ends only on a cancel request. That
    // makes reaching kIdle below evidence that the click got through to the controller.
    std::atomic<bool> release{false};
    controller.RunTask(
        [&]
        {
            controller.SetStatus("working", Controller::kStatusNotice);
            while (!release && !controller.IsCancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    // Checked without pumping messages: the button has to appear as part of starting the task. It
    // covers the quarter of the 1000 pixels that progress leaves free, from 750 to 1000.
    EXPECT_TRUE(bar.mCancelButton.isVisible());
    EXPECT_EQ(bar.mCancelButton.getBounds(), juce::Rectangle<int>(750, 0, 250, 33));
    // The bar's cancel button stops the task; its timer takes the end in.
    // No export can be asked for meanwhile.
    auto* exportTab =
        dynamic_cast<Velkaro::JuceVelkaroLib::TabExport*>(content.GetTabs().getTabContentComponent(4));
    ASSERT_NE(exportTab, nullptr);
    EXPECT_FALSE(exportTab->mInAppButton.isEnabled());
    // JUCE's triggerClick posts the click instead of running it at once, so the cancel takes
    // effect only while messages are pumped below.
    bar.mCancelButton.triggerClick();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kIdle; }));
    // A separate wait, since the controller being idle does not by itself mean that the bar has
    // already been brought up to date.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !bar.mCancelButton.isVisible(); }));
    // The bar keeps the last text the task set, and its colour follows the status kind, here the
    // orange of a notice. A cancel alone does not replace either.
    EXPECT_EQ(bar.mStatusLabel.getText(), "working");
    EXPECT_EQ(bar.mStatusColour, juce::Colour(0xFFFFA500));
    EXPECT_TRUE(exportTab->mInAppButton.isEnabled());
}

TEST_F(WindowTest, PackChoiceFillsTheFeaturedSourceFromTheValidationTab)
{
    MakeTree({{"Keys", "Alpha"}, {"Keys", "Bravo"}, {"Pads", "Charlie"}});
    ContentWindow content(mManager, 1000.0f, 800.0f);
    Controller& controller = content.GetController();
    auto& combo = content.GetToolbar().GetPackComboBox();
    // Two presets in Keys still give one item. Ids count from 1, since JUCE keeps id 0 for no
    // selection, and the result list comes after the packs.
    ASSERT_TRUE(combo.RefillItems());
    std::vector<std::string> items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.push_back(combo.getItemText(i).toStdString() + "#" + std::to_string(combo.getItemId(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"Keys#1", "Pads#2", "Result List#3"}));
    // The status is set within the call, but the presets arrive later, so their number is awaited.
    // Two of the three presets in the tree belong to Keys.
    content.GetToolbar().ChoosePack("Keys");
    EXPECT_EQ(controller.GetStatusMessage(), "Selected Pack Keys");
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetPresets().size() == 2; }));
    content.GetToolbar().ChoosePack("Nothing");
    EXPECT_EQ(controller.GetStatusMessage(), "No Preset in bank Nothing");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
}

TEST(SDLookAndFeelTest, ScrollbarIndentsAndToggleTriangle)
{
    // The thumb's corner radius is half of what its indents leave: (12 - 2 * 1) / 2 = 5 and (20 -
    // 2 * 2) / 2 = 8. The third case shows that a thumb size of 0 only clears mHasThumb; the
    // indents and the corner are still worked out.
    const struct
    {
        int width;
        int thumbSize;
        int slot, thumb;
        float thumbCorner;
        bool hasThumb;
    } cases[] = {{12, 30, 0, 1, 5.0f, true}, {20, 30, 1, 2, 8.0f, true}, {20, 0, 1, 2, 8.0f, false}};
    for (const auto& c : cases)
    {
        const auto shape = SDLookAndFeel::GetScrollbarShape(0, 0, c.width, 200, true, 10, c.thumbSize);
        EXPECT_EQ(shape.mSlotIndent, c.slot) << c.width;
        EXPECT_EQ(shape.mThumbIndent, c.thumb) << c.width;
        EXPECT_FLOAT_EQ(shape.mThumbCorner, c.thumbCorner) << c.width;
        EXPECT_EQ(shape.mHasThumb, c.hasThumb) << c.width;
    }
    const juce::Rectangle<float> off = SDLookAndFeel::GetToggleTriangle(20.0f, false).getBounds();
    EXPECT_FLOAT_EQ(off.getWidth(), 20.0f);
    // The triangle is equilateral, so a side of 20 gives a height of 20 * sqrt(3) / 2, about
    // 17.32.
    EXPECT_NEAR(off.getHeight(), 17.32f, 0.01f);
    const juce::Rectangle<float> on = SDLookAndFeel::GetToggleTriangle(20.0f, true).getBounds();
    EXPECT_NE(on, off);
    const juce::Colour base(0xff336699);
    // The second flag decides the opacity: false halves it, true leaves it whole. The tolerance is
    // there because a colour stores alpha in 8 bits, which cannot hold 0.5 exactly.
    EXPECT_NEAR(SDLookAndFeel::GetButtonColour(base, false, false, false, false).getFloatAlpha(), 0.5f,
                0.01f);
    EXPECT_FLOAT_EQ(SDLookAndFeel::GetButtonColour(base, false, true, false, false).getFloatAlpha(), 1.0f);
    EXPECT_EQ(SDLookAndFeel::GetButtonColour(base, false, true, true, false),
              base.withMultipliedSaturation(0.9f).contrasting(0.05f));
    // With the last two flags both set, the stronger contrast of 0.2 replaces the 0.05 of the case
    // before; the two are not added up.
    EXPECT_EQ(SDLookAndFeel::GetButtonColour(base, false, true, true, true),
              base.withMultipliedSaturation(0.9f).contrasting(0.2f));
}

TEST(TypeaheadMatchTest, ContiguousCaseBlindSubstrings)
{
    // The list holds one name twice and one with a space inside the word, to show that duplicates
    // stay, that order is kept, and that "gain" does not match "Ga in". A typed space counts as a
    // character, so "GA IN" finds only that entry, and an empty text matches everything.
    const std::vector<std::string> candidates = {"Master Gain", "GAIN_2", "Ga in", "Volume", "GAIN_2"};
    const struct
    {
        const char* typed;
        std::vector<std::string> matches;
    } cases[] = {
        {"gain", {"Master Gain", "GAIN_2", "GAIN_2"}},
        {"", candidates},
        {"GA IN", {"Ga in"}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeaheadEditor::Match(candidates, c.typed), c.matches) << c.typed;
}

// Builds a single click without a drag, to be handed straight to a mouseDown handler. The
// component is both the event's target and its originator, and the position is left at the origin,
// so the component is what tells one press from another.
juce::MouseEvent PressOn(juce::Component& component)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &component, &component, juce::Time::getCurrentTime(), {},
                            juce::Time::getCurrentTime(), 1, false);
}

TEST_F(WindowTest, TypeaheadListOpensUnderTheFieldAndClosesOnAClickOutside)
{
    Controller controller(mManager, nullptr);
    juce::Component host;
    TypeaheadEditor editor(controller);
    juce::Label elsewhere;
    host.addAndMakeVisible(editor);
    host.addAndMakeVisible(elsewhere);
    host.setBounds(100, 100, 400, 300);
    editor.setBounds(10, 10, 100, 24);
    elsewhere.setBounds(10, 200, 100, 24);
    // The list's position is compared in screen coordinates further down, so the host needs a
    // place on the desktop and not just bounds of its own.
    host.addToDesktop(0);
    host.setVisible(true);
    for (int i = 0; i < 20; ++i)
        editor.mCandidates.push_back("Param " + std::to_string(i));
    editor.mCandidates.push_back("Master Gain");

    // Passing false sends no change message, so the list opened next comes from the direct
    // ShowMenu call. An empty text matches all 21 candidates, more than are shown at once, which
    // is why the height below is kMaxRows rows.
    editor.mTextEditor.setText("", false);
    editor.ShowMenu();
    ASSERT_NE(editor.mPopup, nullptr);
    const int rowHeight = editor.mPopup->mListBox.getRowHeight();
    EXPECT_EQ(editor.mPopup->getHeight(), rowHeight * TypeaheadEditor::kMaxRows);
    // The list is wider than the 100-pixel field, and its top edge lies on the field's bottom
    // edge, 24 pixels below the field's top.
    EXPECT_EQ(editor.mPopup->getWidth(), 250);
    EXPECT_EQ(editor.mPopup->getScreenY(), editor.getScreenY() + 24);

    // The field tells its listeners on the message loop. While the loop
    // runs, the list's focus timer may close it: on a display shared with
    // other programs this process need not be the active one. So the
    // filtered matches are awaited, and the list is shown again to check it.
    editor.mTextEditor.setText("gain", true);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return editor.mMatches.size() == 1; }));
    editor.ShowMenu();
    ASSERT_NE(editor.mPopup, nullptr);
    EXPECT_EQ(editor.mPopup->mItems, (std::vector<std::string>{"Master Gain"}));
    EXPECT_EQ(editor.mPopup->getHeight(), rowHeight);

    // A press inside the field keeps it; one elsewhere closes it.
    editor.mouseDown(PressOn(editor.mTextEditor));
    EXPECT_NE(editor.mPopup, nullptr);
    editor.mouseDown(PressOn(elsewhere));
    EXPECT_EQ(editor.mPopup, nullptr);

    // Choosing a row fills the field without filtering again.
    editor.ShowMenu();
    ASSERT_NE(editor.mPopup, nullptr);
    editor.mPopup->returnKeyPressed(0);
    EXPECT_EQ(editor.mTextEditor.getText(), "Master Gain");
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return editor.mPopup == nullptr; }));

    // No match closes the list; the down arrow is the field's either way.
    editor.mTextEditor.setText("nothing like it", true);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return editor.mPopup == nullptr; }));
    // True means the key was used up here; false lets it go on to the text field, as an ordinary
    // letter must for typing to work.
    EXPECT_TRUE(editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey), &editor.mTextEditor));
    EXPECT_FALSE(editor.keyPressed(juce::KeyPress('a'), &editor.mTextEditor));
    // With a modifier held the down arrow is left to the field's own keys.
    for (const juce::ModifierKeys modifier : {juce::ModifierKeys(juce::ModifierKeys::shiftModifier),
                                              juce::ModifierKeys(juce::ModifierKeys::ctrlModifier),
                                              juce::ModifierKeys(juce::ModifierKeys::altModifier)})
        EXPECT_FALSE(
            editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey, modifier, 0), &editor.mTextEditor))
            << modifier.getRawFlags();
}

// An instrument shared by the pack: each press takes the names of the
// editor's own part slot again, a press elsewhere too before it closes the
// list.
class PartNamesManager : public SoundDesignManager
{
public:
    // Each slot yields names of its own, so the candidates show which slot was asked: slot 0 gives
    // Main Gain and Main Tone, any other gives Part Gain.
    std::vector<uint32_t> GetSlotParameterIds(unsigned slot) const override
    {
        mAskedSlots.push_back(slot);
        return slot == 0 ? std::vector<uint32_t>{1, 2} : std::vector<uint32_t>{1000001};
    }
    std::string GetParameterName(uint32_t id) const override
    {
        return id == 1 ? "Main Gain" : id == 2 ? "Main Tone" : "Part Gain";
    }
    // Mutable because the const query above records its calls here, in the order they come.
    mutable std::vector<unsigned> mAskedSlots;
};

TEST_F(WindowTest, TypeaheadWithOneInstrumentTakesItsOwnSlotsNamesOnEveryPress)
{
    PartNamesManager manager;
    Controller controller(manager, nullptr);
    controller.mSingleInstrument = true;
    juce::Component host;
    TypeaheadEditor editor(controller);
    juce::Label elsewhere;
    host.addAndMakeVisible(editor);
    host.addAndMakeVisible(elsewhere);
    host.setBounds(100, 100, 400, 300);
    editor.setBounds(10, 10, 100, 24);
    elsewhere.setBounds(10, 200, 100, 24);
    host.addToDesktop(0);
    host.setVisible(true);
    editor.mParamSlot = 0;

    editor.mouseDown(PressOn(editor.mTextEditor));
    EXPECT_EQ(editor.mCandidates, (std::vector<std::string>{"Main Gain", "Main Tone"}));
    EXPECT_EQ(controller.GetStatusMessage(), "Retrieving parameters");
    ASSERT_NE(editor.mPopup, nullptr);
    EXPECT_EQ(editor.mPopup->mItems, editor.mCandidates);

    // Elsewhere: the names are taken again (here from the part the editor
    // now names), then the list closes.
    editor.mParamSlot = 1;
    // Clears the message left by the first press, so that finding it again proves the second press
    // set it.
    controller.SetStatus("", Controller::kStatusNotice);
    editor.mouseDown(PressOn(elsewhere));
    EXPECT_EQ(editor.mCandidates, (std::vector<std::string>{"Part Gain"}));
    EXPECT_EQ(controller.GetStatusMessage(), "Retrieving parameters");
    EXPECT_EQ(editor.mPopup, nullptr);
    // One query for each press, with the slot the editor had at that moment; the names of slot 0
    // are not kept for slot 1.
    EXPECT_EQ(manager.mAskedSlots, (std::vector<unsigned>{0, 1}));
}

TEST_F(WindowTest, TypeaheadWithoutOneInstrumentAsksForTheCheck)
{
    Controller controller(mManager, nullptr);
    TypeaheadEditor editor(controller);
    editor.mouseDown(PressOn(editor.mTextEditor));
    // Without a single instrument each press adds the hint to the candidates and does not clear
    // them, so two presses give two copies and the later one gives a third.
    editor.mouseDown(PressOn(editor.mTextEditor));
    EXPECT_EQ(editor.mCandidates, (std::vector<std::string>(2, editor.mHintText)));
    EXPECT_EQ(controller.GetStatusMessage(), editor.mHintText);
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    // A press elsewhere asks for the check again.
    juce::Label elsewhere;
    editor.mouseDown(PressOn(elsewhere));
    EXPECT_EQ(editor.mCandidates, (std::vector<std::string>(3, editor.mHintText)));
    // The hint is filtered like any parameter name. It contains the typed word, so all three
    // copies stay in the list.
    editor.mTextEditor.setText("instrument", true);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return editor.mPopup != nullptr; }));
    EXPECT_EQ(editor.mPopup->mItems.size(), 3u);
    // A click on the hint does nothing; Return hands it over.
    editor.mPopup->listBoxItemClicked(0, PressOn(editor));
    EXPECT_EQ(editor.mTextEditor.getText(), "instrument");
}

// On the utilities tab, with one instrument for the whole pack, the instance
// plays the pack's first preset, so that the names offered are its own;
// anywhere else, or with mixed instruments, an empty pack or that preset
// already playing, nothing is loaded.
TEST_F(WindowTest, TypeaheadOnTheUtilitiesTabPlaysThePacksFirstPreset)
{
    PresetRecipe first{"P", "A"};
    first.values = {{"Volume", 0.2f}};
    PresetRecipe second{"P", "B"};
    second.values = {{"Volume", 0.7f}};
    MakeTree({first, second});
    // The starting 0.5 differs from both presets' values, so the bank shows what happened: 0.2
    // means the first preset was loaded, 0.7 the second, and 0.5 none.
    std::map<std::string, float> bank{{"Volume", 0.5f}};
    mManager.UseInstance(bank);
    PresetBrowserController& browser = mManager.GetPresetBrowserController();
    const struct
    {
        const char* what;
        int32_t tab;
        bool singleInstrument;
        const char* pack;
        bool alreadyPlaying;
        float volume;
    } cases[] = {
        {"utilities tab", Controller::kTabUtilities, true, "P", false, 0.2f},
        {"another tab", Controller::kTabUtilities - 1, true, "P", false, 0.5f},
        {"mixed instruments", Controller::kTabUtilities, false, "P", false, 0.5f},
        {"empty pack", Controller::kTabUtilities, true, "Nothing", false, 0.5f},
        {"first preset playing", Controller::kTabUtilities, true, "P", true, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bank, the manager and its browser are shared by the cases, so the volume and the
        // current preset are reset before each one.
        bank["Volume"] = 0.5f;
        mManager.GetCurrentPresetRef().mId = PresetDataId();
        Controller controller(mManager, nullptr);
        controller.SetPack(c.pack);
        controller.mSingleInstrument = c.singleInstrument;
        const std::vector<PresetDataId> presets = controller.GetPresetsOfPack();
        const std::string firstPath =
            presets.empty() ? std::string() : browser.GetPresetFilePath(presets.front(), true);
        // Taking front() is sound because the one case that marks a preset as playing uses pack P,
        // which has two. The other cases clear the current result, including the one whose pack is
        // empty.
        browser.SetCurrentResult(c.alreadyPlaying ? presets.front() : PresetDataId(),
                                 c.alreadyPlaying ? firstPath : std::string(), -1);
        TypeaheadEditor editor(controller);
        // OnStateChanged takes the tab by non-const reference, so it needs a local copy; the
        // table's entry is const.
        int32_t tab = c.tab;
        editor.OnStateChanged(tab);
        EXPECT_FLOAT_EQ(bank["Volume"], c.volume);
        EXPECT_EQ(controller.GetStatusMessage(), "");
        // Coming back to the tab keeps what was played since: the preset
        // loaded is the current one now.
        bank["Volume"] = 0.9f;
        // The value 0.9 stands for a change made by hand after the first visit. Loading the preset
        // a second time would put it back to 0.2.
        editor.OnStateChanged(tab);
        EXPECT_FLOAT_EQ(bank["Volume"], 0.9f);
    }
}

} // namespace
} // namespace sound_design_test
