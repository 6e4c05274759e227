// ctest-labels: tsan
// The Validation, Utilities and Leveling pages under Xvfb: the groups of
// findings and their layout, the results CSV, the utilities' controls and
// their refusals, and the empty levelling page.

#include <algorithm>
#include <set>
#include <sstream>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "jucevelkarolib/src/sounddesign/TabLeveling.h"
#include "jucevelkarolib/src/sounddesign/TabPresetValidator.h"
#include "jucevelkarolib/src/sounddesign/TabUtils.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/jucevelkarolib/dialogs/MessagePopupRig.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"
#include "tests/support/IgnoreXErrors.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;
using Velkaro::JuceVelkaroLib::ContentWindow;
using Velkaro::JuceVelkaroLib::GroupPresetToValidate;
using Velkaro::JuceVelkaroLib::LinePresetToValidate;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::SoundDesignerWindow;
using Velkaro::JuceVelkaroLib::TabLeveling;
using Velkaro::JuceVelkaroLib::TabPresetValidator;
using Velkaro::JuceVelkaroLib::TabUtils;
using Velkaro::JuceVelkaroLib::SoundDesign::GetPresetCheckMessage;

// Fixture for the page tests. It adds a running JUCE and X error handling to the preset tree of
// SoundDesignTree, plus helpers that put made-up findings straight into a controller's result
// containers, so layout can be tested without running a validation.
class PagesTest : public SoundDesignTree
{
protected:
    // GoogleTest calls this after the fixture object is built, so mJuce is already up by the time
    // the X error handling is set and the base prepares its part.
    void SetUp() override
    {
        Velkaro::Testing::IgnoreXErrors();
        SoundDesignTree::SetUp();
    }

    // Fills in only the identity of a preset and writes nothing to disk. That is enough for rows
    // and CSV cells; the tests that press "Fix" and expect a result read a real preset file
    // instead.
    static PresetData Preset(const std::string& name)
    {
        PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = "P";
        preset.mId.mInstrumentId = kInstrument;
        preset.mId.mSoundDesigner = "Ada";
        preset.mId.mType = "Keys";
        return preset;
    }

    // Adds count findings under one code, which the page shows as one group. Names, messages and
    // the last argument all count from 0, so the first row reads "finding 0" and belongs to preset
    // "N0".
    static void AddFindings(Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResultContainer& container,
                            int32_t code, int count)
    {
        for (int i = 0; i < count; ++i)
            container.AddResult(code, "finding " + std::to_string(i), Preset("N" + std::to_string(i)), i);
    }

    // Sends the tab the state change of the validation page, on which it builds its groups anew
    // from the controller's results. Tests change the results first and call this afterwards;
    // pointers to groups or rows taken before the call must not be used after it.
    static void Rebuild(TabPresetValidator& tab)
    {
        int32_t validation = Controller::kTabValidation;
        tab.OnStateChanged(validation);
    }

    // Starts JUCE's GUI side with the fixture and shuts it down with it. Components local to a
    // test body are gone by then, as they must be; the members of the base class are destroyed
    // after it.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// The width at which the validation page changes its layout: the tests take 100 pixels less for
// stacked boxes and 100 more for boxes side by side. It is read at run time so that the tests hold
// for any screen size. A display must exist, because the pointer to the primary one is used
// directly.
int DisplayHalfWidth()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth() / 2;
}

TEST_F(PagesTest, GroupsOfFindingsStackAndSizeByTheirRows)
{
    // With this set, codes up to 9 get their fix buttons; BoxesFillThePageOrShareIt leaves it
    // alone and finds the same code 4 not fixable.
    mManager.mSoundDesignMode = true;
    Controller controller(mManager, nullptr);
    // Two error codes and one warning code make two groups and one. The counts 1, 20 and 3 cover a
    // single row, a list too long to show whole, and one in between.
    AddFindings(controller.errorResults, 4, 1);
    AddFindings(controller.errorResults, 5, 20);
    AddFindings(controller.warningResults, 12, 3);
    const int W = DisplayHalfWidth() - 100; // narrow: the boxes one above the other
    TabPresetValidator tab(controller, W, 600);
    Rebuild(tab);

    const auto errors = tab.GetGroups(tab.mErrorsContainer);
    const auto warnings = tab.GetGroups(tab.mWarningsContainer);
    ASSERT_EQ(errors.size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    // Of the 600 pixels the export button takes the lowest 40. The other 560 are halved between
    // the boxes: errors from 0 to 280, warnings from 280 to 560.
    EXPECT_EQ(tab.mErrorsBox.getBounds(), juce::Rectangle<int>(0, 0, W, 280));
    EXPECT_EQ(tab.mWarningsBox.getBounds(), juce::Rectangle<int>(0, 280, W, 280));
    EXPECT_EQ(tab.mExportButton.getBounds(), juce::Rectangle<int>(0, 560, W, 40));

    // One finding: no "Fix All", a "Fix" on its row.
    GroupPresetToValidate& single = *errors[0];
    // One row gives 50 and the three rows further down give 100, so a row adds 25. At that rate 20
    // rows would need 525, but the group stops at 155 and its list scrolls.
    EXPECT_EQ(single.getHeight(), 50);
    EXPECT_FALSE(single.mFixAllButton.isVisible());
    EXPECT_EQ(single.mTitleLabel.getText().toStdString(), GetPresetCheckMessage(4) + " (1) ");
    // JUCE has row components only for the rows in view and returns null for others, so this also
    // shows that the list has been laid out with a usable height.
    auto* line = dynamic_cast<LinePresetToValidate*>(single.mList.getComponentForRowNumber(0));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->mFixButton.isVisible());
    EXPECT_EQ(line->mLabel.getText().toStdString(), "finding 0");

    GroupPresetToValidate& many = *errors[1];
    EXPECT_EQ(many.getHeight(), 155);
    // The second group starts where the first one ends, at 50. Its own 155 are a 20 pixel header
    // and the 135 of the list.
    EXPECT_EQ(many.getY(), 50);
    EXPECT_EQ(many.mList.getHeight(), 135);
    EXPECT_TRUE(many.mFixAllButton.isVisible());

    // Codes above 9 get no fixes.
    GroupPresetToValidate& notFixable = *warnings[0];
    EXPECT_EQ(notFixable.getHeight(), 100);
    EXPECT_EQ(notFixable.mList.getHeight(), 77);
    EXPECT_FALSE(notFixable.mFixable);
    EXPECT_FALSE(notFixable.mFixAllButton.isVisible());

    // Collapsing moves the groups below up; expanding gives the height back.
    single.mExpandButton.triggerClick();
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return single.getHeight() == 20; })) << "collapsed";
    EXPECT_EQ(many.getY(), 20);
    single.mExpandButton.triggerClick();
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return single.getHeight() == 50; })) << "expanded again";
    EXPECT_EQ(many.getY(), 50);

    // One selected row on the whole page.
    many.mList.selectRow(2);
    single.mList.selectRow(0);
    EXPECT_EQ(many.mList.getNumSelectedRows(), 0);
    EXPECT_EQ(single.mList.getNumSelectedRows(), 1);
}

// Follows a fix from the click to the renamed file. The rebuild discards the row whose button was
// clicked, so it has to wait until the click has been dealt with, and the test does not touch the
// row again after clicking.
TEST_F(PagesTest, AFixButtonRebuildsThePageAfterItsClick)
{
    mManager.mSoundDesignMode = true;
    PresetRecipe recipe{"P", "Big_Bass_"};
    MakeTree({recipe});
    Controller controller(mManager, nullptr);
    PresetData preset;
    // The finding needs a preset read from its file, because this time the fix really renames
    // something on disk.
    ASSERT_TRUE(IPresetManager::ReadPresetFile(FileOf(recipe).string(), preset, false));
    controller.errorResults.AddResult(4, "finding", preset, 0);
    // Answered Ok at once.
    controller.SetQuestion([](const std::string&, const std::string&, std::function<void()> onOk)
                           { onOk(); });
    TabPresetValidator tab(controller, 800, 600);
    Rebuild(tab);
    auto* line = dynamic_cast<LinePresetToValidate*>(
        tab.GetGroups(tab.mErrorsContainer).at(0)->mList.getComponentForRowNumber(0));
    ASSERT_NE(line, nullptr);
    line->mFixButton.triggerClick();
    // The status text is the sign that the fix is through; the groups, the results and the file
    // are looked at only after it.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetStatusMessage() == "Fixed Big Bass"; }));
    EXPECT_TRUE(tab.GetGroups(tab.mErrorsContainer).empty());
    EXPECT_TRUE(controller.errorResults.Empty());
    // FileOf works out the path from the recipe, so changing the name here makes it point to the
    // file after the fix: the inner underscore of "Big_Bass_" has become a space and the last one
    // is gone.
    recipe.name = "Big Bass";
    EXPECT_TRUE(fs::exists(FileOf(recipe)));
}

// The editor's message popup as the GUI XML builds it, over a parent of its
// own.
class QuestionPopup
{
public:
    QuestionPopup()
    {
        mParent.setBounds(0, 0, 800, 600);
        // A plain pointer to the popup that the builder returns by reference; this class never
        // deletes it.
        mPopup = &Testing::BuildMessagePopup(mParent, MessagePopup::kName, {.checkbox = false});
    }

    // Reads the popup's own visible flag, which JUCE keeps whether or not its parents are on the
    // screen.
    bool IsUp() const { return mPopup->isVisible(); }
    std::string Message() const { return mPopup->GetMessageWidget()->GetText(); }
    // Button 0 is Ok and button 1 is Cancel; the test below checks both texts before it relies on
    // that order.
    std::string ButtonText(std::size_t index) const { return mPopup->GetButton(index)->GetText(); }
    void Click(std::size_t index) { Testing::ClickMessagePopupPart(*mPopup->GetButton(index)); }
    // Hands the key straight to the popup, so the result does not depend on which component has
    // the keyboard focus.
    void PressEscape() { mPopup->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }

    Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent mParent{"Editor"};
    MessagePopup* mPopup = nullptr;
};

// A fix that moves a user preset into the factory folders says so first, in
// the editor's message popup: Cancel and Escape leave every file as it was,
// Ok moves it.
TEST_F(PagesTest, AFixThatMovesAPresetSaysSoAndWaitsForOk)
{
    mManager.mSoundDesignMode = true;
    PresetRecipe recipe{"Basses", "Saw Bass"};
    PresetRecipe other{"Basses", "Sub Bass"};
    MakeTree({recipe, other});
    // The file lies at <instrument>/User/Basses/Saw Bass, so three steps up lead past the pack and
    // the User folder to the instrument. Both User and Factory are below it, and a move between
    // them stays in view.
    const fs::path instrument = FileOf(recipe).parent_path().parent_path().parent_path();
    // Maps each file's path below the instrument folder to a hash of its contents. Comparing two
    // such maps shows a file that was moved, added, removed or rewritten. std::hash gives equal
    // results for equal text only within one run of the program, which is all that is needed here.
    const auto checksums = [&]
    {
        std::map<std::string, std::size_t> sums;
        for (const auto& entry : fs::recursive_directory_iterator(instrument))
            if (entry.is_regular_file())
                sums[entry.path().lexically_relative(instrument).generic_string()] =
                    std::hash<std::string>{}(ReadFile(entry.path()));
        return sums;
    };
    const auto before = checksums();

    // Declared before the window and so destroyed after it: the window is given a plain pointer to
    // this popup and must not outlive it.
    QuestionPopup question;
    SoundDesignerWindow window(mManager, true, 800.0f, 600.0f);
    window.AskThrough(question.mPopup);
    // The window has a controller of its own. The finding has to go into that one, since it is the
    // one its validation tab shows.
    Controller& controller = window.GetContent().GetController();
    PresetData preset;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(FileOf(recipe).string(), preset, false));
    controller.errorResults.AddResult(Velkaro::JuceVelkaroLib::SoundDesign::CheckCode::kFactory, "finding",
                                      preset, 0);
    auto* tab = dynamic_cast<TabPresetValidator*>(window.GetContent().GetTabs().getTabContentComponent(0));
    ASSERT_NE(tab, nullptr);
    Rebuild(*tab);
    // Clicks "Fix" on the first row and waits for the question. The group and the row are looked
    // up again on each call, so no pointer is carried over from an earlier round.
    const auto fix = [&]
    {
        auto* line = dynamic_cast<LinePresetToValidate*>(
            tab->GetGroups(tab->mErrorsContainer).at(0)->mList.getComponentForRowNumber(0));
        ASSERT_NE(line, nullptr);
        line->mFixButton.triggerClick();
        ASSERT_TRUE(dialog_test::PumpUntil([&] { return question.IsUp(); })) << "no question";
    };

    const struct
    {
        const char* label;
        std::function<void()> answer;
    } refusals[] = {
        {"Cancel", [&] { question.Click(1); }},
        {"Escape", [&] { question.PressEscape(); }},
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.label);
        fix();
        // A failed ASSERT inside the lambda leaves only the lambda. Without this check the test
        // would go on and read a popup that never came up.
        if (HasFatalFailure())
            return;
        const std::string folder = GetInstrumentName(kInstrument);
        EXPECT_EQ(question.Message(), "The fix moves " + folder + "/User/Basses/Saw Bass to " + folder +
                                          "/Factory/Basses/Saw Bass.");
        EXPECT_EQ(question.ButtonText(0), "Ok");
        EXPECT_EQ(question.ButtonText(1), "Cancel");
        refusal.answer();
        // No pumping here: the popup has to be down as soon as the answer has been given.
        EXPECT_FALSE(question.IsUp());
        EXPECT_EQ(checksums(), before);
        // A refusal keeps the finding, so the row is still there for the next round and for the
        // final Ok.
        EXPECT_EQ(
            controller.errorResults.results.count(Velkaro::JuceVelkaroLib::SoundDesign::CheckCode::kFactory),
            1u);
    }

    fix();
    if (HasFatalFailure())
        return;
    question.Click(0);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetStatusMessage() == "Fixed Saw Bass"; }));
    auto after = checksums();
    // Four checks together prove a move: the old path is gone, the new one is there, the neighbour
    // has the same contents, and the number of files is unchanged, so nothing was copied or lost.
    EXPECT_EQ(after.count("User/Basses/Saw Bass"), 0u);
    EXPECT_EQ(after.count("Factory/Basses/Saw Bass"), 1u);
    EXPECT_EQ(after.at("User/Basses/Sub Bass"), before.at("User/Basses/Sub Bass"));
    EXPECT_EQ(after.size(), before.size());
}

// Shows the wide layout: a box whose side has no findings is hidden and the other takes the full
// width; with findings on both sides each gets W / 2. The height is 560 either way, 600 less the
// 40 of the export button.
TEST_F(PagesTest, BoxesFillThePageOrShareIt)
{
    Controller controller(mManager, nullptr);
    AddFindings(controller.warningResults, 13, 2);
    const int W = DisplayHalfWidth() + 100; // wide
    TabPresetValidator tab(controller, W, 600);
    Rebuild(tab);
    EXPECT_EQ(tab.mWarningsBox.getBounds(), juce::Rectangle<int>(0, 0, W, 560));
    EXPECT_FALSE(tab.mErrorsBox.isVisible());
    EXPECT_FALSE(tab.mErrorsViewport.isVisible());

    // Validator-only mode: no fixes for any code.
    AddFindings(controller.errorResults, 4, 2);
    Rebuild(tab);
    EXPECT_EQ(tab.mErrorsBox.getBounds(), juce::Rectangle<int>(0, 0, W / 2, 560));
    EXPECT_EQ(tab.mWarningsBox.getBounds(), juce::Rectangle<int>(W / 2, 0, W / 2, 560));
    EXPECT_FALSE(tab.GetGroups(tab.mErrorsContainer)[0]->mFixable);

    // A run that finds nothing: the groups go, the boxes wait for a resize.
    controller.errorResults.Clear();
    controller.warningResults.Clear();
    Rebuild(tab);
    EXPECT_TRUE(tab.GetGroups(tab.mErrorsContainer).empty());
    EXPECT_TRUE(tab.mErrorsBox.isVisible());
    // The height has to differ from the 600 before, as JUCE calls resized only when the size
    // really changes. It is this new layout, not the rebuild, that hides the empty boxes.
    tab.setSize(W, 500);
    EXPECT_FALSE(tab.mErrorsBox.isVisible());
    EXPECT_FALSE(tab.mWarningsBox.isVisible());
}

TEST_F(PagesTest, ResultsCsvHoldsEveryFindingOneCellEach)
{
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    TabPresetValidator tab(controller, 800, 600);
    std::istringstream empty(tab.GetResultsCsv());
    std::vector<std::string> lines;
    for (std::string line; std::getline(empty, line);)
        lines.push_back(line);
    // Without findings the text is a title, an empty line, the column names and two more empty
    // lines. Each finding adds one line, which gives the 7 expected for two findings below.
    ASSERT_EQ(lines.size(), 5u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix; the
    // rest of the title changes from run to run.
    EXPECT_EQ(lines[0].rfind("Validation of bank P on ", 0), 0u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");

    // Commas are handled by column: the name is quoted and keeps its comma, while the comment, the
    // text of the code and the message lose theirs, so "Nice, warm pad." becomes "Nice warm pad."
    // and "a, b" becomes "a b".
    PresetData preset = Preset("Pad, Soft");
    preset.mId.mComment = "Nice, warm pad.";
    preset.mId.mCharacteristics = {{"Mood", {"A"}}, {"Timbre", {"B", "C"}}};
    controller.errorResults.AddResult(13, "a, b", preset, 0);
    controller.warningResults.AddResult(30, "=cmd", preset, 0);
    std::istringstream csv(tab.GetResultsCsv());
    lines.clear();
    for (std::string line; std::getline(csv, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u);
    // The expected text is built from the real message with its commas taken out, so the test
    // holds when the wording of code 13 changes.
    std::string codeText = GetPresetCheckMessage(13);
    codeText.erase(std::remove(codeText.begin(), codeText.end(), ','), codeText.end());
    const std::string instrument = Velkaro::JuceVelkaroLib::InstrumentTable()[kInstrument].mName;
    EXPECT_EQ(lines[3],
              "\"Pad, Soft\",Ada,P," + instrument + ",Keys,Nice warm pad.," + codeText + ",a b, A, B, C");
    // A code without a text is named by its number; a formula is guarded.
    EXPECT_EQ(lines[5], "\"Pad, Soft\",Ada,P," + instrument + ",Keys,Nice warm pad.,Error 30,'=cmd, A, B, C");
}

TEST_F(PagesTest, UtilitiesOperatorSwitchesTheButtonAndTheValueRule)
{
    Controller controller(mManager, nullptr);
    TabUtils tab(controller);
    tab.setSize(1000, 640);
    EXPECT_EQ(tab.mParameterButton.getButtonText(), "GET");
    EXPECT_EQ(tab.mParameterField.mParamSlot, 0);
    // insertTextAtCaret passes through the editor's input filter as typing does, so the letters
    // are dropped and "0.5" stays.
    tab.mValueField.insertTextAtCaret("ab0.5");
    EXPECT_EQ(tab.mValueField.getText(), "0.5");
    tab.mValueField.clear();
    tab.mValueField.insertTextAtCaret("0.123456789012");
    // Ten characters is the limit, the point included: "0." and eight digits remain.
    EXPECT_EQ(tab.mValueField.getText(), "0.12345678");
    tab.mValueField.clear();

    // Each operator: the "Set" section's two take any text, the "Get"
    // section's six only a short number.
    const struct
    {
        // The item id in the operator box. The rows mix the two sections, so the first steps
        // switch SET, GET, SET, GET and the button and the rule have to change in both directions.
        int mId;
        const char* mCaption;
        const char* mKept;
    } operators[] = {
        {7, "SET", "abc def 0123456789"}, // =
        {1, "GET", "0123456789"},         // ==
        {8, "SET", "abc def 0123456789"}, // New
        {2, "GET", "0123456789"},         // >=
        {3, "GET", "0123456789"},         // <=
        {4, "GET", "0123456789"},         // >
        {5, "GET", "0123456789"},         // <
        {6, "GET", "0123456789"},         // !=
    };
    for (const auto& o : operators)
    {
        // With a synchronous notification the change handler has run by the time the call returns,
        // so the caption can be read on the next line.
        tab.mOperatorBox.setSelectedId(o.mId, juce::sendNotificationSync);
        EXPECT_EQ(tab.mParameterButton.getButtonText(), o.mCaption) << o.mId;
        // Text left over from the round before would count towards the length limit and spoil the
        // comparison.
        tab.mValueField.clear();
        // Shows that the GET filter drops characters before it counts them: all ten digits
        // survive. Cutting to ten first would leave "abc def 01" and then only "01".
        tab.mValueField.insertTextAtCaret("abc def 0123456789");
        EXPECT_EQ(tab.mValueField.getText(), o.mKept) << o.mId;
    }
    tab.mValueField.clear();

    // The layout's first rows: r = 640 / 32 = 20.
    EXPECT_EQ(tab.mAffixButton.getBounds(), juce::Rectangle<int>(4 * 200 + 100, 0, 100, 20));
    EXPECT_EQ(tab.mInstrumentBox.getBounds(), juce::Rectangle<int>(500, 80, 400, 20));
    // This label is 24 high instead of 20, which is why the reset button's row starts at 184 and
    // not at 180.
    EXPECT_EQ(tab.mParameterLabel.getBounds(), juce::Rectangle<int>(0, 160, 1000, 24));
    EXPECT_EQ(tab.mResetButton.getBounds(), juce::Rectangle<int>(800, 184, 100, 20));

    // The instrument rows: named rows 0 to 65, ids one above.
    const auto& table = Velkaro::JuceVelkaroLib::InstrumentTable();
    EXPECT_LE(tab.mInstrumentBox.getNumItems(), 66);
    for (int i = 0; i < tab.mInstrumentBox.getNumItems(); ++i)
    {
        // The name is looked up through the item's id and not its position in the box. Ids start
        // at 1 because JUCE uses 0 for "nothing selected", hence the id - 1 for the table.
        const int id = tab.mInstrumentBox.getItemId(i);
        EXPECT_EQ(tab.mInstrumentBox.getItemText(i).toStdString(),
                  table[static_cast<std::size_t>(id - 1)].mName);
    }
    EXPECT_FALSE(tab.mConvertButton.isVisible());
    EXPECT_FALSE(tab.mDuplicateButton.isVisible());
}

// The page's colours: the buttons as the page sets them, and the
// background with its white separator an eighth of the way down.
TEST_F(PagesTest, UtilitiesColours)
{
    Controller controller(mManager, nullptr);
    TabUtils tab(controller);
    tab.setSize(400, 320);
    const struct
    {
        juce::TextButton* mButton;
        juce::uint32 mColour;
    } buttons[] = {
        {&tab.mAffixButton, 0xFF008000},    {&tab.mFormatButton, 0xFF008000},
        {&tab.mCheckButton, 0xFF47464D},    {&tab.mParameterButton, 0xFF008000},
        {&tab.mResetButton, 0xFFFFA500},    {&tab.mInstrumentButton, 0xFF008000},
        {&tab.mMacroAllButton, 0xFF008000}, {&tab.mMacro4Button, 0xFF008000},
    };
    for (const auto& b : buttons)
    {
        EXPECT_EQ(b.mButton->findColour(juce::TextButton::buttonColourId).getARGB(), b.mColour)
            << b.mButton->getButtonText();
        EXPECT_EQ(b.mButton->findColour(juce::TextButton::textColourOffId).getARGB(), 0xFFFFFFFFu)
            << b.mButton->getButtonText();
    }

    // The image starts out transparent, so the colours read below can only come from paint.
    // Calling paint directly draws the page's own background without its child components.
    juce::Image image(juce::Image::ARGB, 400, 320, true);
    {
        juce::Graphics g(image);
        tab.paint(g);
    }
    // 320 / 8 = 40 is the row of the white line; four pixels further down the background is back.
    EXPECT_EQ(image.getPixelAt(200, 320 / 8).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(image.getPixelAt(200, 320 / 8 + 4).getARGB(), 0xFF27272Du);
    EXPECT_EQ(image.getPixelAt(5, 300).getARGB(), 0xFF27272Du);
}

// Each comparison of the operator box filters with its own operator.
TEST_F(PagesTest, UtilitiesFilterWithTheChosenComparison)
{
    // One value below, one equal to and one above 0.5 give each of the six comparisons a different
    // result, so no operator can stand in for another. 0.5 is exact in binary floating point,
    // which makes == and != dependable here.
    PresetRecipe low{"P", "Low"};
    low.values = {{"Cutoff", 0.2f}};
    PresetRecipe mid{"P", "Mid"};
    mid.values = {{"Cutoff", 0.5f}};
    PresetRecipe high{"P", "High"};
    high.values = {{"Cutoff", 0.8f}};
    MakeTree({low, mid, high});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    TabUtils tab(controller);
    tab.setSize(1000, 640);
    tab.mParameterField.mTextEditor.setText("Cutoff");
    tab.mValueField.setText("0.5");
    const struct
    {
        int mId;
        std::set<std::string> mKept;
    } cases[] = {
        {1, {"Mid"}},         // ==
        {2, {"Mid", "High"}}, // >=
        {3, {"Low", "Mid"}},  // <=
        {4, {"High"}},        // >
        {5, {"Low"}},         // <
        {6, {"Low", "High"}}, // !=
    };
    for (const auto& c : cases)
    {
        tab.mOperatorBox.setSelectedId(c.mId, juce::sendNotificationSync);
        const std::string op = tab.mOperatorBox.getText().toStdString();
        tab.mParameterButton.triggerClick();
        // GET runs as a task. Each run has to finish and be acknowledged before the rows are read
        // and the next operator is tried.
        ASSERT_TRUE(
            dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }))
            << op;
        ASSERT_TRUE(controller.AcknowledgeTask());
        // A set, because the order of the rows does not matter here.
        std::set<std::string> kept;
        for (const auto& row : mManager.GetPresetBrowserController().GetResultRows())
            kept.insert(row.mId.mName);
        EXPECT_EQ(kept, c.mKept) << op;
    }
}

TEST_F(PagesTest, UtilitiesRefuseWhatCannotRun)
{
    MakeTree({{"P", "Pad"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    TabUtils tab(controller);
    tab.setSize(1000, 640);
    int refreshes = 0;
    // Takes the place of the real list rebuild and counts the calls, which gives the test
    // something to wait for after each click.
    mManager.GetPresetBrowserController().mResultListRefresher = [&](bool) { ++refreshes; };
    for (const char* value : {"", "1.2.3", " 1"})
    {
        // setText goes past the input filter, so these texts reach the button although typing
        // could not enter, for example, the space in " 1". GET must refuse them itself.
        tab.mValueField.setText(value);
        const int before = refreshes;
        tab.mParameterButton.triggerClick();
        // The status is the same "Wrong value" in each round, so it cannot tell a new refusal from
        // the last one; the growing count can.
        EXPECT_TRUE(dialog_test::PumpUntil([&] { return refreshes > before; })) << value;
        EXPECT_EQ(controller.GetStatusMessage(), "Wrong value") << value;
        EXPECT_EQ(controller.GetTaskState(), Controller::kIdle);
    }
    // The wait above is content with any increase; this makes it exactly one refresh for each
    // refused value.
    EXPECT_EQ(refreshes, 3);

    tab.mResetButton.triggerClick();
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return refreshes == 4; })) << "the reset rebuilds the list";
    // A rebuild under way is not started again.
    mManager.GetPresetBrowserController().mRefreshingResultList = true;
    tab.mResetButton.triggerClick();
    // Nothing should happen, so there is no event to wait for; the messages are pumped for a while
    // to give a wrong refresh the chance to show.
    dialog_test::PumpMessages(20);
    EXPECT_EQ(refreshes, 4);
    mManager.GetPresetBrowserController().mRefreshingResultList = false;

    tab.mCheckButton.triggerClick();
    EXPECT_TRUE(dialog_test::PumpUntil(
        [&] { return controller.GetStatusMessage() == "All presets shared the same instrument"; }))
        << controller.GetStatusMessage();
    EXPECT_TRUE(controller.mSingleInstrument);
}

// Each batch edit of the Utilities page says first what it does to the
// listed files and touches none until Ok.
TEST_F(PagesTest, UtilitiesBatchEditsSaySoFirstAndWaitForOk)
{
    MakeTree({{"P", "Pad"}, {"P", "lead"}});
    const fs::path pack = FileOf({"P", "Pad"}).parent_path();
    // Covers the whole instrument folder, two levels above the pack, so a file moved out of the
    // pack or written beside it is noticed as well.
    const auto checksums = [&]
    {
        std::map<std::string, std::size_t> sums;
        for (const auto& entry : fs::recursive_directory_iterator(pack.parent_path().parent_path()))
            if (entry.is_regular_file())
                sums[entry.path().string()] = std::hash<std::string>{}(ReadFile(entry.path()));
        return sums;
    };
    const auto before = checksums();
    Controller controller(mManager, nullptr);
    controller.SetPack("P");
    std::string asked;
    std::function<void()> ok;
    // Keeps the question and its callback instead of answering, so the files can be checked while
    // the answer is still open. A later question replaces the earlier one.
    controller.SetQuestion(
        [&](const std::string&, const std::string& message, std::function<void()> onOk)
        {
            asked = message;
            ok = std::move(onOk);
        });
    TabUtils tab(controller);
    tab.setSize(1000, 640);
    tab.mAffixField.setText("SD_");
    tab.mParameterField.mTextEditor.setText("Volume");
    tab.mValueField.setText("0.25");
    tab.mOperatorBox.setSelectedId(7, juce::sendNotificationSync); // "="
    tab.mInstrumentBox.setSelectedItemIndex(0, juce::dontSendNotification);
    const std::string instrument = tab.mInstrumentBox.getText().toStdString();

    const struct
    {
        const char* label;
        juce::Button* button;
        std::string question;
    } edits[] = {
        {"Affix", &tab.mAffixButton,
         "Adds \"SD_\" to the name of every preset of the pack P: each file whose name changes is renamed in "
         "its own folder."},
        {"Format", &tab.mFormatButton,
         "Formats the name of every preset of the pack P: each file whose name changes is renamed in its own "
         "folder."},
        {"Set", &tab.mParameterButton,
         "SET writes Volume = 0.25 into every preset of the pack P that has it: each file is rewritten in "
         "place."},
        {"Instrument", &tab.mInstrumentButton,
         "Makes every preset of the pack P a preset of " + instrument +
             ": each file is rewritten, and moved into that instrument's folder when it lies in the presets "
             "folder."},
        {"Macros", &tab.mMacroAllButton,
         "Rebuilds the macros of every preset of the pack P: each file is rewritten in place."},
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.label);
        // Emptied before each click, so the wait below ends only on a new question and not on the
        // one before.
        asked.clear();
        edit.button->triggerClick();
        ASSERT_TRUE(dialog_test::PumpUntil([&] { return !asked.empty(); })) << "no question";
        EXPECT_EQ(asked, edit.question);
        // No task may have started and no file may differ while the question is open. The
        // questions are left unanswered, which must not keep the next button from asking its own.
        EXPECT_EQ(controller.GetTaskState(), Controller::kIdle);
        EXPECT_EQ(checksums(), before);
    }

    // SET takes the value as it stands, an empty one too: the set itself
    // judges it.
    tab.mValueField.setText("");
    asked.clear();
    tab.mParameterButton.triggerClick();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !asked.empty(); })) << controller.GetStatusMessage();
    EXPECT_EQ(asked,
              "SET writes Volume =  into every preset of the pack P that has it: each file is rewritten "
              "in place.");

    // The last question asked was the SET's; the affix asked again, Ok.
    asked.clear();
    tab.mAffixButton.triggerClick();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !asked.empty(); }));
    // Runs the callback kept from the last question. Only now does a task start, so the test waits
    // for it to finish before looking at the files.
    ok();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    ASSERT_TRUE(controller.AcknowledgeTask());
    // The prefix is put in front and the rest stays as it was, the small first letter of "lead"
    // included.
    EXPECT_TRUE(fs::exists(pack / "SD_Pad"));
    EXPECT_TRUE(fs::exists(pack / "SD_lead"));
    EXPECT_FALSE(fs::exists(pack / "Pad"));
}

TEST_F(PagesTest, UtilitiesWithoutBrowserSayWhy)
{
    Controller controller(mManager, nullptr);
    TabUtils tab(controller);
    for (juce::TextButton* button : {&tab.mCheckButton, &tab.mResetButton, &tab.mParameterButton,
                                     &tab.mAffixButton, &tab.mMacroAllButton})
    {
        // Cleared before each click: the expected message is the same for all these buttons, and
        // one left over from the last would pass for a new one.
        controller.SetStatus("", Controller::kStatusSuccess);
        button->triggerClick();
        EXPECT_TRUE(dialog_test::PumpUntil(
            [&] { return controller.GetStatusMessage() == Controller::kNoBrowserMessage; }))
            << controller.GetStatusMessage();
        EXPECT_EQ(controller.GetTaskState(), Controller::kIdle);
    }
}

TEST_F(PagesTest, LevelingIsAnEmptyPageInTheWindowOnly)
{
    Controller controller(mManager, nullptr);
    TabLeveling tab(controller);
    tab.setSize(120, 80);
    const juce::Image image = tab.createComponentSnapshot(tab.getLocalBounds());
    // The first pixel, the middle and the last one of the 120 by 80 page. The snapshot includes
    // child components, so anything visible drawn over these points would show.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{60, 40}, std::pair{119, 79}})
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), 0xFF27272Du);
    int32_t index = 0;
    // Both notifications have to be accepted by the page and must not make it add any components.
    tab.OnStateChanged(index);
    tab.OnPackChanged();
    EXPECT_EQ(tab.getNumChildComponents(), 0);

    ContentWindow content(mManager, 1000, 700);
    // A dynamic_cast gives null for a tab of another type, so this fixes the order: validation at
    // index 0, utilities at 2, levelling at 3.
    EXPECT_NE(dynamic_cast<TabPresetValidator*>(content.GetTabs().getTabContentComponent(0)), nullptr);
    EXPECT_NE(dynamic_cast<TabUtils*>(content.GetTabs().getTabContentComponent(2)), nullptr);
    EXPECT_NE(dynamic_cast<TabLeveling*>(content.GetTabs().getTabContentComponent(3)), nullptr);
}

} // namespace
} // namespace sound_design_test
