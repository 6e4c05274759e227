// The preset browser's search bar and its suggestion box built from GUI XML
// over a real browser controller: the delayed search, typed keys steering
// the suggestions, suggestions chosen with the keyboard and the mouse (and
// applied as filters), hostile typed text, and the suggestion rules checked
// against the sqlite3 program on the same database.

#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchSuggestions.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::PresetFilterType;
using Velkaro::JuceVelkaroLib::SearchResultComponent;
using Velkaro::JuceVelkaroLib::SearchResultDialog;
using Velkaro::JuceVelkaroLib::SmartSearchBar;
using Velkaro::JuceVelkaroLib::SmartSearchBarPresetBrowser;
using SearchNames = std::vector<std::string>;

// Builds a key that carries no text character, as the arrows, Return, Escape, Tab and backspace
// need. Letters go through Type() instead, which does the opposite: key code 0 and the character
// itself.
juce::KeyPress SearchKey(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

// Shared ground for the search bar tests. BuildSearch() has to run before Press(), Type(),
// Settle() or Shown(), because mBar and mBox are null until then. What the bar signals ends up as
// text in mHeard, in the order it was sent, so the tests can compare whole sequences and notice an
// extra or a missing signal.
class SearchBarViewTest : public PresetBrowserViewFixture
{
protected:
    // The browser's search bar (refresh delay 30 ms), its box, a types
    // column and the result list, attached to the controller.
    void BuildSearch(const std::string& boxAttributes = "")
    {
        // The bar comes before its box in the markup, so it can only be linked to the box after
        // its own element has been read. A body without the box does not build at all, which
        // BuildFailsWithoutTheBox checks. The ASSERT macros return from the function they stand
        // in, hence the void return type.
        ASSERT_TRUE(BuildBody(
            std::string("<") + Views::kPresetSearchBarElement + " title=\"" + Views::kSearchBar +
            R"(" x="0" y="0" w="300" h="30" editable="1" refresh-delay="30"/>)" +
            SearchBoxElement(boxAttributes) + SearchResultListElement() + "<" + Views::kSmartFilledElement +
            R"( title="Packs Filter" x="300" y="100" w="300" h="20" item-h="20"/>)"))
            << mBuilder->GetLastError();
        mBar = dynamic_cast<SmartSearchBarPresetBrowser*>(Component(Views::kSearchBar));
        ASSERT_NE(mBar, nullptr);
        mBox = mBar->GetSuggestionBox();
        ASSERT_NE(mBox, nullptr);
        AttachBrowser();
        // The results are filled before the listeners are added, so nothing this first update may
        // cause reaches mHeard and a test starts from an empty record.
        mController->UpdateResults(true, true);
        Listen(*mBar, Views::kSearchChanged);
        Listen(*mBar, Views::kSearchChangedString);
        Listen(*mBar, Views::kFilterValidated);
    }

    // A key as the window delivers it: the bar's key listener first, then
    // the editor unless the bar consumed it.
    bool Press(const juce::KeyPress& key)
    {
        // True means that either the bar or the editor took the key, so the result does not tell
        // which. Tests about what the bar itself consumes call mBar->keyPressed() directly.
        if (mBar->keyPressed(key, &mBar->GetEditor()))
            return true;
        return mBar->GetEditor().keyPressed(key);
    }

    void Type(const std::string& text)
    {
        // Each char becomes one key press, so this suits ASCII text only: a letter of several
        // UTF-8 bytes would arrive as several wrong characters. Such text is set with SetText()
        // instead. No messages are pumped between the keys, so the whole string arrives as one
        // burst.
        for (const char c : text)
            Press(juce::KeyPress(0, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
    }

    // Waits for the search the last edit started.
    bool Settle()
    {
        // Only signals after this point count, so an earlier search cannot be mistaken for the
        // awaited one. Call this straight after the edit: if messages are pumped in between, the
        // search may already have fired and would be counted as old.
        const std::size_t heard = mHeard.size();
        return dialog_test::PumpUntil(
            [&] {
                return std::count(mHeard.begin() + static_cast<long>(heard), mHeard.end(),
                                  "SearchChanged()") > 0;
            });
    }

    SearchNames Shown() const
    {
        // The names come in the box's own index order, kind after kind. That is why "bas" gives
        // the type Bass before the bank Basics.
        SearchNames names;
        for (int i = 0; i < mBox->GetSuggestionCount(); ++i)
            names.push_back(mBox->GetSuggestion(i)->GetText());
        return names;
    }

    SearchNames Selection(Velkaro::JuceVelkaroLib::SmartFilledController& column) const
    {
        return {column.GetSelection().begin(), column.GetSelection().end()};
    }

    // Adds presets of the given types (their rows made when missing) and
    // reloads the columns.
    void AddTypedPresets(const SearchNames& types)
    {
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        // Keys start at 100 on every call, so the first type gives preset 100 named P100, the
        // second 101 and so on. SetUp() of the suggestion tests relies on these numbers to move
        // single presets to other banks. A second call in the same test would use the same keys
        // again.
        int64_t key = 100;
        for (const std::string& type : types)
        {
            // The type's row has to exist before the next statement, which selects the type's key
            // by name. Without a matching row that SELECT would yield nothing and no preset would
            // be inserted, although the statement itself succeeds.
            ASSERT_EQ(db.execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {type}), 0);
            // The four bound values are, in order, the preset's key, its name, its file path and
            // the type name in the WHERE clause. The key_id inside the SELECT is the one of
            // Types_V2 and fills type_v2. Only the database row is made here; no preset file is
            // written at that path.
            ASSERT_EQ(
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) SELECT ?, ?, 2, key_id, 0, 1, 53, 0, 0, 0, ?, 0, '0'"
                           " FROM Types_V2 WHERE name = ?",
                           {key, "P" + std::to_string(key),
                            (mDataRoot.GetPath() / ("P" + std::to_string(key))).string(), type}),
                0);
            ++key;
        }
        // Suggestions are limited to names the filter columns list, so new rows stay invisible to
        // the search until the columns have been reloaded.
        mController->UpdateSmartFilledControllers(false);
    }

    // Characteristics of one type, all carried by the first preset.
    void AddCharacteristics(const SearchNames& names)
    {
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        ASSERT_EQ(db.execute("INSERT OR IGNORE INTO Characteristics_Types (key_id, name) VALUES (1, 'Mood')"),
                  0);
        int64_t key = 1;
        for (const std::string& name : names)
        {
            // Two statements share one list of values: the key and the name go to the first, the
            // key again to the second. The link to preset 1 matters because a column lists what
            // presets use, not merely what its table holds.
            ASSERT_EQ(db.execute(
                          "INSERT INTO Characteristics (key_id, name, type_key) VALUES (?, ?, 1);"
                          "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, ?)",
                          {key, name, key}),
                      0);
            ++key;
        }
        mController->UpdateSmartFilledControllers(false);
    }

    // Both pointers refer to components of the built tree and are not owned here. They are set
    // again by each BuildSearch().
    SmartSearchBarPresetBrowser* mBar = nullptr;
    SearchResultDialog* mBox = nullptr;
};

// ---------------------------------------------------------------- the delayed search

TEST_F(SearchBarViewTest, ABurstOfKeysIsSearchedOnceAfterThePause)
{
    BuildSearch();
    Type("bas");
    ASSERT_TRUE(Settle());
    // Settle() returns at the first search. Pumping on for 80 ms, well over the 30 ms delay, gives
    // a wrongly started second or third search the time to show up in mHeard before the
    // comparison.
    dialog_test::PumpMessages(80);
    EXPECT_EQ(mHeard, (SearchNames{"SearchChanged()", "SearchChangedString(bas)"}));
    EXPECT_TRUE(mBox->IsShown());
    EXPECT_EQ(Shown(), (SearchNames{"Bass", "Basics"}));
    // The box opens under the bar, as wide as it.
    EXPECT_EQ(mBox->getBounds().getTopLeft(), juce::Point<int>(0, 30));
    EXPECT_EQ(mBox->getWidth(), 300);
    EXPECT_EQ(mBox->getParentComponent(), mRoot.get());

    // Emptied with backspace, the search fires again and the box closes.
    mHeard.clear();
    // Three presses for the three letters of "bas". They too are one burst, so a single search
    // with the empty text is expected.
    for (int i = 0; i < 3; ++i)
        Press(SearchKey(juce::KeyPress::backspaceKey));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mHeard, (SearchNames{"SearchChanged()", "SearchChangedString()"}));
    EXPECT_FALSE(mBox->IsShown());
    EXPECT_FALSE(mBox->isVisible());
}

TEST_F(SearchBarViewTest, TheEditorTakesOnlyPresetNameCharactersUpTo32)
{
    BuildSearch();
    // The percent sign and the double quote are dropped, which leaves "abc". The 40 letters typed
    // next would make 43 characters, and the editor stops at 32.
    Type("a%b\"c");
    dialog_test::PumpMessages(20);
    EXPECT_EQ(mBar->GetEditor().getText().toStdString(), "abc");
    Type(std::string(40, 'x'));
    dialog_test::PumpMessages(20);
    EXPECT_EQ(mBar->GetEditor().getText().length(), 32);
}

// The editor's search shortcut: the bar edits with its whole text selected,
// so what the musician types next replaces the last search.
TEST_F(SearchBarViewTest, TheSearchShortcutPutsTheBarIntoEditingWithItsTextSelected)
{
    BuildSearch();
    // The false keeps the editor from announcing the change, so no search is started. Leaving edit
    // mode next makes sure that the editing seen at the end comes from FocusSearchBar(). The
    // expected range 0 to 7 is the length of "strings".
    mBar->GetEditor().setText("strings", false);
    mBar->SetEditMode(false);
    ASSERT_FALSE(mBar->IsEditing());

    mBuilder->FocusSearchBar();
    EXPECT_TRUE(mBar->IsEditing());
    EXPECT_EQ(mBar->GetEditor().getHighlightedRegion(), juce::Range<int>(0, 7));
}

TEST_F(SearchBarViewTest, ClearingAnEmptyBarStillSearches)
{
    BuildSearch();
    // The text is empty before and after, so a search that depended on the text having changed
    // would never fire here, and Settle() would wait in vain.
    CallSlot<UI::e_void_void>(*mBar, Views::kClearSearchBar);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mHeard, (SearchNames{"SearchChanged()", "SearchChangedString()"}));
}

TEST_F(SearchBarViewTest, RefreshDelayIsTheElementsLeadingNumber)
{
    // The number is read from the front and reading stops at the first character that does not
    // fit: "75.9" gives 75 and "-20ms" gives -20, sign kept. Text without a leading number gives
    // 0, whereas a missing attribute gives the default.
    const struct
    {
        const char* attribute;
        int delay;
    } cases[] = {{"", SmartSearchBar::kDefaultRefreshDelayMs},
                 {R"(refresh-delay="50")", 50},
                 {R"(refresh-delay="abc")", 0},
                 {R"(refresh-delay="-20ms")", -20},
                 {R"(refresh-delay="75.9")", 75}};
    std::string body;
    // These are plain search bars, which build without a suggestion box. The numbered titles let
    // the second loop find the bar that belongs to each case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        body += std::string("<") + Views::kSearchBarElement + " title=\"bar" + std::to_string(i) +
                R"(" x="0" y="0" w="100" h="20" )" + cases[i].attribute + "/>";
    ASSERT_TRUE(BuildBody(body)) << mBuilder->GetLastError();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        auto* bar = dynamic_cast<SmartSearchBar*>(Component("bar" + std::to_string(i)));
        ASSERT_NE(bar, nullptr) << i;
        EXPECT_EQ(bar->GetRefreshDelay(), cases[i].delay) << cases[i].attribute;
        // The plain bar consumes no key: arrows, Return and Escape go on to
        // the editor.
        for (const int code : {juce::KeyPress::upKey, juce::KeyPress::returnKey, juce::KeyPress::escapeKey})
            EXPECT_FALSE(bar->keyPressed(SearchKey(code), &bar->GetEditor()));
    }
}

TEST_F(SearchBarViewTest, BuildFailsWithoutTheBox)
{
    EXPECT_FALSE(BuildBody(std::string("<") + Views::kPresetSearchBarElement +
                           R"( title="searchbar" x="0" y="0" w="300" h="30"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Mandatory component SearchResultDialog not found."),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(SearchBarViewTest, TheBarIsNotBuiltWithoutTheController)
{
    // The controller has to go before the body is built, since the element asks for it while
    // building. The markup has no suggestion box either, yet the missing controller must be named
    // in the error.
    mBuilder->GetShared().mPresetManager = nullptr;
    EXPECT_FALSE(BuildBody(std::string("<") + Views::kPresetSearchBarElement +
                           R"( title="x" x="0" y="0" w="300" h="30"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find(Views::kNoController), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(SearchBarViewTest, BuildFailsWithoutTheBoxRows)
{
    EXPECT_FALSE(BuildBody(std::string("<") + Views::kSearchResultDialogElement +
                           R"( title="SearchResultDialog" x="0" y="0" w="300" h="30"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("not all mandatory Results component"), std::string::npos)
        << mBuilder->GetLastError();
}

// ---------------------------------------------------------------- keys and suggestions

class SearchSuggestionKeysTest : public SearchBarViewTest
{
protected:
    // Five types and three banks hold an "o"; the banks are capped at two.
    void SetUp() override
    {
        // The data is complete before the search is built and run. When SetUp() ends the box is
        // open with seven suggestions for "o", nothing is highlighted and mHeard is empty, and the
        // tests of this class start from that state.
        SearchBarViewTest::SetUp();
        AddTypedPresets({"Piano", "Electric Piano", "Organ", "Sound Effects", "Vocal"});
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        // Presets 100 and 101, the Piano and Electric Piano ones, move to the new banks, because a
        // bank has to be in use to be listed. The columns were already loaded by
        // AddTypedPresets(), so they are loaded once more after this change.
        ASSERT_EQ(
            db.execute(
                "INSERT INTO Packs (key_id, name, factory) VALUES (10, 'Ozone A', 0), (11, 'Ozone B', 0);"
                "UPDATE Preset_Id SET pack = 10 WHERE key_id = 100;"
                "UPDATE Preset_Id SET pack = 11 WHERE key_id = 101;"),
            0);
        mController->UpdateSmartFilledControllers(false);
        BuildSearch();
        Type("o");
        ASSERT_TRUE(Settle());
        mHeard.clear();
        // Five types plus the two banks the cap allows.
        ASSERT_EQ(mBox->GetSuggestionCount(), 7);
        for (int i = 0; i < 7; ++i)
            mNames.push_back(mBox->GetSuggestion(i)->GetText());
    }
    // The suggestions as first shown: 0 to 4 are types, 5 and 6 are banks. Tests refer to them by
    // position, because the order within a kind is left to the database.
    SearchNames mNames;
};

TEST_F(SearchSuggestionKeysTest, RowsAreLaidOutPerKindWithinTheirColumns)
{
    // Compared as a set, since the order of the five types is not fixed.
    const std::set<std::string> types(mNames.begin(), mNames.begin() + 5);
    EXPECT_EQ(types, (std::set<std::string>{"Piano", "Electric Piano", "Organ", "Sound Effects", "Vocal"}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(mBox->GetSuggestion(i)->GetEntry().mKind,
                  i < 5 ? PresetFilterType::Types : PresetFilterType::Packs);
    EXPECT_EQ(mBox->GetVisibleZones(), 2);
    EXPECT_EQ(mBox->getHeight(), (SearchResultDialog::kMargin + 50) * 2);
    EXPECT_TRUE(mBox->GetZone(1)->isVisible());
    EXPECT_TRUE(mBox->GetZone(4)->isVisible());
    // Kinds without a match take no space: the box is two rows high, not six.
    for (const int hidden : {0, 2, 3, 5})
        EXPECT_FALSE(mBox->GetZone(hidden)->isVisible()) << hidden;
    // Three types fit in the row, centred as a block; the fourth and fifth
    // lie past the box's right edge.
    const int w = 300 / 3 - 6 * 2;
    // With a box 300 wide, w is 88 and left is 12, so suggestions start at 12, 106, 200, 294 and
    // 388. The third ends at 288 and fits. The fourth starts inside the box but ends at 382, and
    // that is enough for the arrow keys to skip it.
    const int left = (300 - (6 * 2 + w * 3)) / 2;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mBox->GetSuggestion(i)->getBounds(),
                  juce::Rectangle<int>((w + 6) * i + left, (50 / 2 - 10 / 2) - 20, w, 50 - 40))
            << i;
    EXPECT_GT(mBox->GetSuggestion(3)->getRight(), mBox->getWidth());
    EXPECT_EQ(mBox->GetSuggestion(0)->getName().toStdString(), "Type " + mNames[0] + " Filter Result");
    EXPECT_EQ(mBox->GetSuggestion(5)->getName().toStdString(), "Bank " + mNames[5] + " Filter Result");
    EXPECT_EQ(mBox->GetSuggestion(5)->GetJustification(), juce::Justification(juce::Justification::centred));
}

TEST_F(SearchSuggestionKeysTest, ArrowsWalkTheRowsAndSkipWhatIsOutOfSight)
{
    // The steps build on one another, so their order matters: each starts from the highlight the
    // previous one left. A highlight of -1 means the text above the rows, 0 to 6 are the
    // suggestions, and 7, the number of suggestions, is the place below the last row.
    const struct
    {
        int key;
        int modifiers;
        bool consumed;
        int highlight;
    } steps[] = {
        {juce::KeyPress::leftKey, 0, false, -1}, // nothing highlighted: the caret moves
        {juce::KeyPress::downKey, 0, true, 0},
        {juce::KeyPress::rightKey, 0, true, 1},
        {juce::KeyPress::rightKey, 0, true, 2},
        {juce::KeyPress::rightKey, 0, true, 5}, // past the two hidden types
        {juce::KeyPress::leftKey, 0, true, 2},
        {juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, false, 2},
        {juce::KeyPress::downKey, 0, true, 5}, // first of the banks row
        {juce::KeyPress::downKey, 0, true, 7}, // no designers: nothing highlighted
        {juce::KeyPress::downKey, 0, true, 7},
        {juce::KeyPress::upKey, 0, true, 5},  // back to the last row
        {juce::KeyPress::upKey, 0, true, 0},  // the types row
        {juce::KeyPress::upKey, 0, true, -1}, // back to the text
    };
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        // The bar is asked directly, because Press() would pass an unconsumed key on to the editor
        // and hide the bar's own answer.
        EXPECT_EQ(mBar->keyPressed(SearchKey(steps[i].key, steps[i].modifiers), &mBar->GetEditor()),
                  steps[i].consumed)
            << i;
        EXPECT_EQ(mBox->GetHighlight(), steps[i].highlight) << i;
    }
}

TEST_F(SearchSuggestionKeysTest, HighlightIsDrawnInTheHoverColour)
{
    Press(SearchKey(juce::KeyPress::downKey));
    ASSERT_EQ(mBox->GetHighlight(), 0);
    EXPECT_EQ(mBox->GetSuggestion(0)->GetBackgroundColour().getARGB(), kSearchBoxHover);
    EXPECT_EQ(mBox->GetSuggestion(1)->GetBackgroundColour().getARGB(), kSearchItemBackground);
    EXPECT_EQ(mBox->GetSuggestion(1)->GetTextColour().getARGB(), kSearchItemText);
}

TEST_F(SearchSuggestionKeysTest, ReturnAppliesTheHighlightedSuggestion)
{
    // The first Down enters the types row at 0, the second goes to the first suggestion of the
    // next row shown, the bank at 5.
    Press(SearchKey(juce::KeyPress::downKey));
    Press(SearchKey(juce::KeyPress::downKey));
    ASSERT_EQ(mBox->GetHighlight(), 5);
    EXPECT_TRUE(Press(SearchKey(juce::KeyPress::returnKey)));
    EXPECT_EQ(Selection(mController->GetPacksController()), (SearchNames{mNames[5]}));
    // Validated, then searched at once with the emptied text.
    EXPECT_EQ(mHeard, (SearchNames{"FilterValidated()", "SearchChanged()", "SearchChangedString()"}));
    EXPECT_EQ(mBar->GetText(), "");
    EXPECT_FALSE(mBox->IsShown());
    EXPECT_EQ(mBox->GetHighlight(), -1);
    EXPECT_TRUE(mBar->IsEditing());

    // The same value chosen again (by a click this time) is removed.
    Type("o");
    // Choosing a suggestion emptied the text and closed the box, so "o" has to be typed and
    // searched again before there is anything to click.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(mBox->GetSuggestion(5)->GetText(), mNames[5]);
    // The second search lays the rows out as the first did.
    EXPECT_EQ(mBox->getHeight(), (SearchResultDialog::kMargin + 50) * 2);
    EXPECT_EQ(mBox->GetSuggestion(5)->getHeight(), 50 - 2 * SearchResultDialog::kMargin);
    // An active filter is drawn in its own colour.
    EXPECT_EQ(mBox->GetSuggestion(5)->GetTextColour().getARGB(), kSearchItemActiveText);
    EXPECT_EQ(mBox->GetSuggestion(6)->GetTextColour().getARGB(), kSearchItemText);
    Click(*mBox->GetSuggestion(5));
    EXPECT_TRUE(Selection(mController->GetPacksController()).empty());
}

TEST_F(SearchSuggestionKeysTest, AClickOnASuggestionAddsItsFilterToTheOthers)
{
    // Bass is selected beforehand to show that a click adds to a selection of the same column
    // instead of replacing it. The expected pair is in name order, not in the order of choosing.
    mController->GetFilterTypesController().SelectItem("Bass", true, false);
    Click(*mBox->GetSuggestion(1));
    const SearchNames both =
        mNames[1] < "Bass" ? SearchNames{mNames[1], "Bass"} : SearchNames{"Bass", mNames[1]};
    EXPECT_EQ(Selection(mController->GetFilterTypesController()), both);
    ASSERT_FALSE(mHeard.empty());
    EXPECT_EQ(mHeard.front(), "FilterValidated()");
    // A press on a suggestion the box no longer lists does nothing.
    SearchResultComponent stale(PresetFilterType::Types, mNames[2], 99, {}, mController, mBar);
    mHeard.clear();
    stale.mouseDown(MouseAt(stale, {1.0f, 1.0f}));
    EXPECT_TRUE(mHeard.empty());
    EXPECT_EQ(Selection(mController->GetFilterTypesController()), both);
}

TEST_F(SearchSuggestionKeysTest, EscapeClosesTheBoxThenHandsOverToTheResults)
{
    auto* list = dynamic_cast<Velkaro::JuceVelkaroLib::PresetBrowserResultList*>(Component("PRL Body"));
    ASSERT_NE(list, nullptr);
    // The second Escape is signalled by the result list and not by the bar, so the list needs a
    // listener of its own.
    Listen(*list, Views::kEscapePressed);
    // Escape works in two stages. With the box open it only closes it: the text stays, editing
    // goes on and nothing is signalled. With the box closed the next press hands over to the
    // results. Both presses are consumed; with control held the key is left alone.
    EXPECT_TRUE(Press(SearchKey(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(mBox->IsShown());
    EXPECT_EQ(mBar->GetText(), "o");
    EXPECT_TRUE(mBar->IsEditing());
    EXPECT_TRUE(mHeard.empty());
    EXPECT_TRUE(Press(SearchKey(juce::KeyPress::escapeKey)));
    EXPECT_EQ(mHeard, (SearchNames{"EscapePressed()"}));
    EXPECT_FALSE(
        mBar->keyPressed(SearchKey(juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier), nullptr));
}

TEST_F(SearchSuggestionKeysTest, TabClosesTheBoxUnlessControlIsHeld)
{
    EXPECT_FALSE(
        mBar->keyPressed(SearchKey(juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier), nullptr));
    EXPECT_TRUE(mBox->IsShown());
    // Shift does not stop Tab from closing the box, unlike control in the check above.
    EXPECT_TRUE(
        mBar->keyPressed(SearchKey(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier), nullptr));
    EXPECT_FALSE(mBox->IsShown());
}

TEST_F(SearchSuggestionKeysTest, ReturnWithTheBoxClosedLoadsTheFirstResult)
{
    Press(SearchKey(juce::KeyPress::escapeKey));
    ASSERT_FALSE(mBox->IsShown());
    // There must be a row to load, or the index 0 expected below would prove nothing.
    ASSERT_FALSE(mController->GetResultRows().empty());
    // Not consumed: the editor goes on to commit its text.
    EXPECT_FALSE(mBar->keyPressed(SearchKey(juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ(mHeard, (SearchNames{"FilterValidated()"}));
    EXPECT_EQ(mController->GetCurrentIndex(), 0);
}

// Return pressed before the search of the text just typed has run loads the
// first of the presets that text finds, not the first row shown before it.
TEST_F(SearchBarViewTest, ReturnRightAfterTypingLoadsTheFirstMatch)
{
    BuildSearch();
    // The search runs the browser's query, as the editor connects it.
    UI::SignalSlotEntry entry;
    // BuildSearch() only records signals, so here the search signal is also connected to the real
    // query. The text is handed over before the results are updated, otherwise the query would
    // still run with the previous text.
    ASSERT_TRUE(mBar->GetSignal(Views::kSearchChanged, entry));
    mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                               ->connect(
                                   [this]
                                   {
                                       mController->SetSearchText(mBar->GetText());
                                       mController->UpdateResults(true, true);
                                   }));
    ASSERT_GT(mController->GetResultRows().size(), 1u);
    // Guards the test itself: if Gamma were already the first row, loading it would not show that
    // the search had run.
    ASSERT_NE(mController->GetResultRows().front().mId.mName, "Gamma");
    Type("Gamma");
    // No messages are pumped after typing, so the delayed search is still pending. Return has to
    // run it first and only then load row 0, which by then is Gamma.
    EXPECT_FALSE(mBar->keyPressed(SearchKey(juce::KeyPress::returnKey), nullptr));
    EXPECT_EQ(mController->GetCurrentPresetPath(), (mDataRoot.GetPath() / "Gamma").string());
    ASSERT_EQ(mController->GetResultRows().size(), 1u) << "the list shows what the text found";
}

TEST_F(SearchSuggestionKeysTest, AClickIntoTheBarReopensTheBoxAtOnce)
{
    Press(SearchKey(juce::KeyPress::escapeKey));
    ASSERT_FALSE(mBox->IsShown());
    // There is no Settle() after the click: the box must open within the click itself, with the
    // suggestions for the text still in the bar.
    Click(*mBar);
    EXPECT_TRUE(mBox->IsShown());
    EXPECT_EQ(mBox->GetSuggestionCount(), 7);
}

TEST_F(SearchSuggestionKeysTest, LosingTheFocusClosesTheBox)
{
    // The focus callbacks are called directly, so the test does not depend on real window focus.
    mBar->textEditorFocusLost(mBar->GetEditor());
    EXPECT_FALSE(mBox->IsShown());
    Click(*mBar);
    ASSERT_TRUE(mBox->IsShown());
    Press(SearchKey(juce::KeyPress::downKey));
    // Only a click elsewhere closes the box; any focus loss drops the highlight.
    mBox->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(mBox->IsShown());
    EXPECT_EQ(mBox->GetHighlight(), -1);
    mBox->focusLost(juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE(mBox->IsShown());
}

TEST_F(SearchBarViewTest, ResultWidthAttributeWidensTheBox)
{
    // Without the attribute the box is as wide as the bar, 300 here. With it the given width is
    // used, even though 250 is less than that.
    BuildSearch(R"(search-result-width="250")");
    EXPECT_EQ(mBox->GetSearchResultWidth(), 250);
    EXPECT_EQ(mBox->GetItemActiveTextColour().getARGB(), kSearchItemActiveText);
    Type("ba");
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(mBox->IsShown());
    EXPECT_EQ(mBox->getWidth(), 250);
}

TEST_F(SearchSuggestionKeysTest, KeysBeforeTheBoxIsFoundGoToTheEditor)
{
    // Made directly and not from markup, this bar has never been linked to a box. Down and Return
    // would otherwise steer or apply a suggestion; here they must be left to the editor.
    SmartSearchBarPresetBrowser lone("lone", {}, *mController, mRoot.get());
    EXPECT_FALSE(lone.keyPressed(SearchKey(juce::KeyPress::downKey), nullptr));
    EXPECT_FALSE(lone.keyPressed(SearchKey(juce::KeyPress::returnKey), nullptr));
    EXPECT_TRUE(mHeard.empty());
}

// ---------------------------------------------------------------- hostile text and the rules

TEST_F(SearchBarViewTest, HostileTextIsMatchedAsLikeWouldAndAltersNothing)
{
    // The literals are split after the byte escapes because a hex escape takes in every hex digit
    // that follows: the "be" of "ber" would become part of the number.
    AddCharacteristics({"O'Brien", "100% Pure", "a_b",
                        "\xC3\x9C"
                        "ber Bass",
                        "Deep Bass"});
    BuildSearch();
    // Only listed names are ever offered, so all five have to be in the column before an empty
    // answer below can mean that the text did not match.
    ASSERT_EQ(mController->GetFilterCharacteristicsController().GetItems().size(), 5u);
    // The percent sign and the underscore keep their LIKE meaning: "bas_" finds "bass" in two
    // names. Spaces are removed and A-Z is folded on both sides, so "DEEP  bass" is compared as
    // "deepbass". The expected names are sorted by byte value, capitals before small letters, as
    // the results are sorted before comparing.
    const struct
    {
        const char* text;
        SearchNames types;
    } cases[] = {
        {"o'brien", {"O'Brien"}},
        {"'; DROP TABLE Types_V2; --", {}},
        {"100%", {"100% Pure"}},
        {"a_b", {"a_b"}},
        {"bas_",
         {"Deep Bass", "\xC3\x9C"
                       "ber Bass"}},
        {"deepbass", {"Deep Bass"}},
        {"DEEP  bass", {"Deep Bass"}},
        {"\xC3\x9C"
         "ber",
         {"\xC3\x9C"
          "ber Bass"}},
        {"\xC3\xBC"
         "ber",
         {}}, // LIKE folds the case of A-Z only
        {"%",
         {"100% Pure", "Deep Bass", "O'Brien", "a_b",
          "\xC3\x9C"
          "ber Bass"}},
    };
    for (const auto& c : cases)
    {
        SearchNames got =
            Velkaro::JuceVelkaroLib::QuerySuggestions(PresetFilterType::Characteristics, c.text, mController);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.types) << c.text;
        // Set through the box's text, the same names are offered.
        mBar->SetText(c.text);
        ASSERT_TRUE(Settle()) << c.text;
        SearchNames shown;
        for (int i = 0; i < mBox->GetSuggestionCount(); ++i)
            if (mBox->GetSuggestion(i)->GetEntry().mKind == PresetFilterType::Characteristics)
                shown.push_back(mBox->GetSuggestion(i)->GetText());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.types) << c.text;
    }
    EXPECT_EQ(Velkaro::Testing::RunSqliteShell(mController->GetDatabasePath(),
                                               "SELECT count(*) FROM Characteristics;"),
              "5");
}

// The sqlite3 program's answer for the same LIKE with the text as a quoted
// literal, in name order.
SearchNames ShellSearchSuggestions(const std::string& file, const std::string& table, const std::string& text)
{
    // The text becomes part of the SQL here, so each single quote is doubled: o'b turns into
    // 'o''b'. The browser's query binds its text instead, which makes this an independent way to
    // the same answer.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'";
    // Both sides are put in lower case and stripped of spaces, so "ELECTRIC pi" is looked up as
    // "electricpi" and finds Electric Piano. Percent signs and underscores in the text stay
    // wildcards.
    const std::string out = Velkaro::Testing::RunSqliteShell(
        file, "SELECT DISTINCT name FROM " + table +
                  " WHERE REPLACE(LOWER(name), ' ', '') LIKE '%' || REPLACE(LOWER(" + quoted +
                  "), ' ', '') || '%' ORDER BY name;");
    SearchNames names;
    std::istringstream lines(out);
    // One name is read per output line, so the names compared this way must not contain line
    // breaks.
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

TEST_F(SearchBarViewTest, SuggestionRulesAgreeWithTheSqliteProgram)
{
    AddTypedPresets({"Electric Piano", "Sound Effects"});
    AddCharacteristics({"O'Brien", "100% Pure", "a_b",
                        "\xC3\x9C"
                        "ber Bass",
                        "Deep Bass", "Dee_p"});
    // Found by the query, but no preset has it: the types column does not
    // list it, so it is never suggested.
    ASSERT_EQ(mController->GetModel().GetDatabase().execute("INSERT INTO Types_V2 (name) VALUES ('Basso')"),
              0);
    ASSERT_TRUE(BuildBody(""));
    const std::string file = mController->GetDatabasePath();
    // These references are taken once the data is in place, and nothing below reloads the columns
    // while they are in use.
    const auto& typeItems = mController->GetFilterTypesController().GetItems();
    const auto& packItems = mController->GetPacksController().GetItems();
    const auto& styleItems = mController->GetFilterCharacteristicsController().GetItems();
    // A cap of 99 is far above the number of names here and so means no limit. The texts exercise
    // the wildcards: "s_u" finds Sound Effects through "sou", and "e_p" finds Deep Bass through
    // "eep".
    const struct
    {
        PresetFilterType kind;
        const char* table;
        const char* text;
        // Banks: two at most, of those the column lists.
        std::size_t cap;
    } cases[] = {
        {PresetFilterType::Types, "Types_V2", "bass", 99},
        {PresetFilterType::Types, "Types_V2", "ELECTRIC pi", 99},
        {PresetFilterType::Types, "Types_V2", "s_u", 99},
        {PresetFilterType::Types, "Types_V2", "", 99},
        {PresetFilterType::Characteristics, "Characteristics", "e_p", 99},
        {PresetFilterType::Characteristics, "Characteristics", "o'b", 99},
        {PresetFilterType::Characteristics, "Characteristics", "0%p", 99},
        {PresetFilterType::Characteristics, "Characteristics", "\xC3\x9C", 99},
        {PresetFilterType::Characteristics, "Characteristics", "%_%", 99},
        {PresetFilterType::Packs, "Packs", "", 2},
        {PresetFilterType::Packs, "Packs", "zed's", 2},
        {PresetFilterType::Packs, "Packs", "s", 2},
        {PresetFilterType::Packs, "Packs", "nothing", 2},
    };
    for (const auto& c : cases)
    {
        const auto& items = c.kind == PresetFilterType::Types   ? typeItems
                            : c.kind == PresetFilterType::Packs ? packItems
                                                                : styleItems;
        SearchNames expected;
        // The program knows only the table, so its answer is reduced to what the column lists. For
        // "bass" it also finds Basso, which is dropped at this point.
        for (const std::string& name : ShellSearchSuggestions(file, c.table, c.text))
            if (std::find(items.begin(), items.end(), name) != items.end())
                expected.push_back(name);
        SearchNames got = Velkaro::JuceVelkaroLib::QuerySuggestions(c.kind, c.text, mController);
        if (expected.size() > c.cap)
        {
            // Which two is the database's row order; they are two of them.
            EXPECT_EQ(got.size(), c.cap) << c.text;
            for (const std::string& name : got)
                EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
            continue;
        }
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.table << " " << c.text;
    }
    EXPECT_EQ(Velkaro::JuceVelkaroLib::QuerySuggestions(PresetFilterType::Types, "basso", mController),
              SearchNames{});
    // The kinds without a column list offer nothing, whatever matches.
    for (const PresetFilterType kind :
         {PresetFilterType::Variations, PresetFilterType::Subtypes, PresetFilterType::SoundDesigners})
        EXPECT_TRUE(Velkaro::JuceVelkaroLib::QuerySuggestions(kind, "", mController).empty());
    // The variations query keeps to the browser's instruments, the text bound.
    const auto query = Velkaro::JuceVelkaroLib::GetQueryFromType(PresetFilterType::Variations)(
        "Variations", "x'y", mController);
    EXPECT_EQ(query.mSql.find("x'y"), std::string::npos);
    // One value for the text and one for each instrument key.
    EXPECT_EQ(query.mValues.size(), 1 + mController->GetModel().GetInstrumentKeys().size());
}

// Each kind's entry toggles its name in its own column and in no other:
// applied once it joins that column's selection, applied again it leaves.
TEST_F(SearchBarViewTest, AnEntryTogglesItsNameInTheColumnOfItsOwnKind)
{
    using Velkaro::JuceVelkaroLib::GetFilterControllerOfKind;
    using Velkaro::JuceVelkaroLib::GetPresetFilterKinds;
    const struct
    {
        PresetFilterType kind;
        Velkaro::JuceVelkaroLib::SmartFilledController* column;
    } cases[] = {
        {PresetFilterType::Variations, &mController->GetFilterVariationsController()},
        {PresetFilterType::Types, &mController->GetFilterTypesController()},
        {PresetFilterType::Subtypes, &mController->GetFilterSubtypesController()},
        {PresetFilterType::Characteristics, &mController->GetFilterCharacteristicsController()},
        {PresetFilterType::Packs, &mController->GetPacksController()},
        {PresetFilterType::SoundDesigners, &mController->GetFilterDesignersController()},
    };
    // Each round ends with the name removed again, so a leftover selection cannot disturb the
    // check of the other columns in the next round.
    for (const auto& c : cases)
    {
        const int kind = static_cast<int>(c.kind);
        Velkaro::JuceVelkaroLib::SFilterEntry entry;
        entry.Init(c.kind, "Zed", mController);
        entry.Apply();
        EXPECT_TRUE(c.column->IsSelected("Zed")) << kind;
        for (const auto& info : GetPresetFilterKinds())
            if (info.mKind != c.kind)
                EXPECT_FALSE(GetFilterControllerOfKind(*mController, info.mKind)->IsSelected("Zed"))
                    << kind << " reached the column of " << static_cast<int>(info.mKind);
        entry.Apply();
        EXPECT_FALSE(c.column->IsSelected("Zed")) << kind;
    }
}

TEST(SearchFilterKinds, UnknownKindsAreRefused)
{
    // A number that stands for none of the kinds. No fixture is needed, as the calls below take
    // null controllers: the kind has to be refused before the controller is used.
    const auto unknown = static_cast<PresetFilterType>(5);
    Velkaro::JuceVelkaroLib::SFilterEntry entry;
    EXPECT_THROW(entry.Init(unknown, "x", nullptr), std::runtime_error);
    // The refused Init() leaves the entry unchanged, so the same entry can be initialised with a
    // valid kind further down.
    EXPECT_TRUE(entry.mName.empty());
    EXPECT_THROW(Velkaro::JuceVelkaroLib::GetQueryFromType(unknown), std::runtime_error);
    EXPECT_THROW(Velkaro::JuceVelkaroLib::QuerySuggestions(unknown, "", nullptr), std::runtime_error);
    EXPECT_THROW(SearchResultComponent(unknown, "x", 0, {}, nullptr, nullptr), std::runtime_error);
    // A null controller makes the action a no-op.
    entry.Init(PresetFilterType::Packs, "Factory", nullptr);
    EXPECT_NO_THROW(entry.Apply());
    SearchResultComponent quiet(PresetFilterType::Packs, "Factory", 0,
                                {juce::Colour(), juce::Colour(), juce::Colour()}, nullptr, nullptr);
    EXPECT_EQ(quiet.getName().toStdString(), "Bank Factory Filter Result");
    EXPECT_EQ(quiet.GetText(), "Factory");
}

} // namespace
} // namespace BuilderTest
