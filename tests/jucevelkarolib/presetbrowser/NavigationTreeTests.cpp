// The controller keyboard's browse tree over the filter columns of a real
// preset database: its levels, the walk of the filter encoder and its push,
// leaving a level, the category buttons, the library switches, the spoken
// context, and the bank list of an effect product against the sqlite3
// program on the same file.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/TempRoot.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::RunSqliteShell;
using Names = std::vector<std::string>;

// Keeps each value the controller sends, in order, so tests can compare the last one or the whole
// history.
class CategoryManager : public IPresetManager
{
public:
    void SetCategoryParameter(float category) override { mCategories.push_back(category); }
    void SetHardwareFilterMode(float value) override { mFilterModes.push_back(value); }
    void ShowHardwareDisplayText(const std::string& text) override { mDisplayed.push_back(text); }
    std::vector<float> mCategories;
    std::vector<float> mFilterModes;
    std::vector<std::string> mDisplayed;
};

// The controller takes ownership of its speech manager, so the spoken texts go into a list that
// belongs to the test and can be read without reaching into the controller.
class SpeechRecorder final : public ITextToSpeechManager
{
public:
    explicit SpeechRecorder(Names& spoken) : mSpoken(spoken) {}
    void SpeakText(const std::string& text) override { mSpoken.push_back(text); }
    Names& mSpoken;
};

// Types Bass (subtypes Sub Bass, Hard Bass) and Pad (one subtype), a type
// no preset uses, two packs; one favourite user preset.
class NavigationTreeTest : public ::testing::Test
{
protected:
    NavigationTreeTest()
        : mRoot("tavorin-navigation-tree"), mPath((mRoot.GetPath() / "db.db3").string()),
          mBrowser(mPath, &mManager, {"Tavorin"})
    {
        // JUCE ties timers and component calls to the message thread. The test thread takes that
        // role before the columns are filled and any selection starts a timer.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        Database& db = mBrowser.GetModel().GetDatabase();
        EXPECT_EQ(
            db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'Mine', 0);"
                       "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad'), (3, 'Keys');"
                       "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Sub Bass', 1),"
                       " (2, 'Hard Bass', 1), (3, 'Bright Pad', 2);"
                       "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"),
            0);
        struct Row
        {
            const char* mName;
            int64_t mPack, mType, mSubtype, mFavorite;
        };
        // The columns are name, pack, type, subtype and favourite. Alpha and Delta are Sub Bass,
        // Charlie is Hard Bass and Bravo is the one Pad. Bravo and Delta lie in the user pack
        // "Mine", and Bravo alone is a favourite. The result lists expected by the tests follow
        // from these rows, so a changed row changes many of them.
        const Row rows[] = {
            {"Alpha", 1, 1, 1, 0}, {"Bravo", 2, 2, 3, 1}, {"Charlie", 1, 1, 2, 0}, {"Delta", 2, 1, 1, 0}};
        int64_t key = 1;
        for (const Row& r : rows)
        {
            EXPECT_EQ(
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,?,?,?,1,53,?,0,0,?,0,'0')",
                           {key, std::string(r.mName), r.mPack, r.mType, r.mSubtype, r.mFavorite,
                            "/p/" + std::to_string(key)}),
                0);
            ++key;
        }
        // The browser was built on the database before it held these rows, so the columns and
        // results have to be refreshed after the inserts.
        mBrowser.UpdateSmartFilledControllers(false);
        mBrowser.SetTextToSpeechManager(std::make_unique<SpeechRecorder>(mSpoken));
        mBrowser.mSpeechOn = true;
    }

    // Names in the order of the result rows, so comparing with a list checks the order as well as
    // the content.
    Names ResultNames() const
    {
        Names names;
        for (const auto& row : mBrowser.GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }

    // Joins each child's name and kind, as in "Types/1", so that one comparison covers names,
    // kinds and order.
    static Names ChildNames(const NavigationNode& node)
    {
        Names names;
        for (const auto& child : node.mChildren)
            names.push_back(child->mName + "/" + std::to_string(child->mKind));
        return names;
    }

    // Members are built in the order they are declared, and the order matters: the path is made
    // from the root, and the browser is given both the path and the manager's address.
    Velkaro::Testing::TempRoot mRoot;
    std::string mPath;
    CategoryManager mManager;
    PresetBrowserController mBrowser;
    Names mSpoken;
};

TEST_F(NavigationTreeTest, TheRootHoldsTheLevelsOfTheActiveColumns)
{
    const struct
    {
        const char* what;
        bool variations, types, packs;
        Names children;
    } cases[] = {
        {"all columns", true, true, true, {"Instruments/0", "Types/1", "My Library/5", "My Banks/3"}},
        {"no banks column", true, true, false, {"Instruments/0", "Types/1", "My Library/5"}},
        {"the library alone", false, false, false, {"My Library/5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mBrowser.GetFilterVariationsController().SetActive(c.variations);
        mBrowser.GetFilterTypesController().SetActive(c.types);
        mBrowser.GetPacksController().SetActive(c.packs);
        mBrowser.BuildNavigationTree();
        const NavigationNode& root = mBrowser.GetNavigationRoot();
        EXPECT_EQ(root.mName, "Root");
        EXPECT_EQ(ChildNames(root), c.children);
        // Building the tree does not enter it. The current node stays null until a control moves
        // into a level.
        EXPECT_EQ(mBrowser.GetCurrentNavigationNode(), nullptr);
        // The library is the last level, or the one before "My Banks" when the banks column is
        // active. With all four levels the index is 4 - 2 = 2, without banks 3 - 1 = 2, and alone
        // 1 - 1 = 0.
        const NavigationNode& library = *root.mChildren[c.children.size() - (c.packs ? 2 : 1)];
        EXPECT_EQ(ChildNames(library), (Names{"Recently Played/7", "Liked Sounds/8", "My Presets/6"}));
    }
    // The last case left the three columns off. With the types alone switched on again, "Types"
    // becomes the root's first child, and the index 0 below relies on that.
    mBrowser.GetFilterTypesController().SetActive(true);
    mBrowser.BuildNavigationTree();
    // "Types" lists the types column; its level lists the subtypes, which
    // descends on its own when it has at most one.
    const NavigationNode& types = *mBrowser.GetNavigationRoot().mChildren[0];
    ASSERT_EQ(types.mName, "Types");
    EXPECT_TRUE(types.mListDriven);
    EXPECT_EQ(types.mAutoDescend, NavigationNode::kNoAutoDescend);
    ASSERT_EQ(types.mChildren.size(), 1u);
    // The types level has a single child node although the column lists several types. The same
    // subtypes node serves whichever type is chosen, and its entries come from the column given as
    // its provider.
    const NavigationNode& subtypes = *types.mChildren[0];
    EXPECT_EQ(subtypes.mKind, NavigationNode::kSubtypes);
    EXPECT_EQ(subtypes.mProvider, &mBrowser.GetFilterSubtypesController());
    EXPECT_EQ(subtypes.mAutoDescend, NavigationNode::kWithoutApplying);
    ASSERT_EQ(subtypes.mChildren.size(), 1u);
    EXPECT_EQ(subtypes.mChildren[0]->mKind, NavigationNode::kFinal);
    EXPECT_FALSE(subtypes.mChildren[0]->HasChildren());
}

enum class Key
{
    kCategory,
    kTurn,
    kValidate,
    kBack,
    kLeave
};

// The step counts for a turn and is ignored by the other keys, which is why it defaults to 0.
struct Press
{
    Key key;
    int32_t step = 0;
};

// Turns a table entry into the matching controller call and hands back what the keyboard would
// show. The return after the switch is reached only by a value outside the enumerators.
HardwareDisplayName PressKey(PresetBrowserController& browser, const Press& press)
{
    switch (press.key)
    {
    case Key::kCategory:
        return browser.ActivateFilterCategory();
    case Key::kTurn:
        return browser.StepFilter(press.step, 0.0f);
    case Key::kValidate:
        return browser.ActivateFilter(true);
    case Key::kBack:
        return browser.NavigateBack(1.0f);
    case Key::kLeave:
        return browser.ResetNavigation();
    }
    return {};
}

TEST_F(NavigationTreeTest, TheFilterControlsWalkTheTreeAndSelectInTheColumns)
{
    using K = Key;
    // Each step holds the state after its press: the two display texts and the complete selections
    // of both columns. An empty set therefore states that the column has nothing selected, not
    // that it goes unchecked.
    struct Step
    {
        Press press;
        HardwareDisplayName shown;
        std::set<std::string> types, subtypes;
    };
    const Names all{"Alpha", "Bravo", "Charlie", "Delta"};
    // A turn moves the entry stood on and leaves the columns alone; validating is what selects.
    // For Bass, validating selects the type and shows "Hard Bass", the first of its subtypes.
    // Validating "Sub Bass" then replaces the type by the subtype, so the types set becomes empty
    // and Alpha and Delta remain. Pad has one subtype, so validating it passes straight to the
    // presets of "Bright Pad" while the filter stays on the type.
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        bool inTree; // at the end
        Names results;
    } cases[] = {
        {"the first turn enters the types, which stop at their last entry",
         {{{K::kTurn, 1}, {"Types", "Bass"}, {}, {}},
          {{K::kTurn, 1}, {"Types", "Pad"}, {}, {}},
          {{K::kTurn, 1}, {"Types", "Pad"}, {}, {}},
          {{K::kTurn, -1}, {"Types", "Bass"}, {}, {}}},
         true,
         all},
        {"a backward turn on the first type ends navigation",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}}, {{K::kTurn, -1}, {}, {}, {}}},
         false,
         all},
        {"a type goes on to its subtypes, a subtype to its presets",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}},
          {{K::kValidate}, {"Bass", "Hard Bass"}, {"Bass"}, {}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}, {"Bass"}, {}},
          {{K::kValidate}, {"Sub Bass", ""}, {}, {"Sub Bass"}}},
         true,
         {"Alpha", "Delta"}},
        {"a type with one subtype goes on to its presets at once, unapplied",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}},
          {{K::kTurn, 1}, {"Types", "Pad"}, {}, {}},
          {{K::kValidate}, {"Bright Pad", ""}, {"Pad"}, {}}},
         true,
         {"Bravo"}},
        {"back from the presets enters the type again, back from its subtypes stands on the types",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}},
          {{K::kValidate}, {"Bass", "Hard Bass"}, {"Bass"}, {}},
          {{K::kTurn, 1}, {"Bass", "Sub Bass"}, {"Bass"}, {}},
          {{K::kValidate}, {"Sub Bass", ""}, {}, {"Sub Bass"}},
          {{K::kBack}, {"Bass", "Hard Bass"}, {"Bass"}, {}},
          {{K::kBack}, {"Types", "Bass"}, {}, {}}},
         true,
         all},
        {"back on the types enters the root's first level",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}}, {{K::kBack}, {"Instruments", ""}, {}, {}}},
         true,
         all},
        {"leaving the tree keeps the filter",
         {{{K::kCategory}, {"Types", "Bass"}, {}, {}},
          {{K::kTurn, 1}, {"Types", "Pad"}, {}, {}},
          {{K::kValidate}, {"Bright Pad", ""}, {"Pad"}, {}},
          {{K::kLeave}, {"Mine", "Bravo"}, {"Pad"}, {}},
          {{K::kCategory}, {"Types", "Pad"}, {"Pad"}, {}}},
         true,
         {"Bravo"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one browser. Leaving the tree keeps the filter, as the last case shows,
        // so the navigation and the filters each need their own reset before the next case.
        mBrowser.ResetNavigation();
        mBrowser.ResetFilters(true);
        std::size_t at = 0;
        for (const Step& s : c.steps)
        {
            SCOPED_TRACE(at++);
            EXPECT_EQ(PressKey(mBrowser, s.press), s.shown);
            EXPECT_EQ(mBrowser.GetFilterTypesController().GetSelection(), s.types);
            EXPECT_EQ(mBrowser.GetFilterSubtypesController().GetSelection(), s.subtypes);
        }
        // Being in the tree is told from the current node: it is null once navigation has ended,
        // as after the backward turn on the first type.
        EXPECT_EQ(mBrowser.GetCurrentNavigationNode() != nullptr, c.inTree);
        EXPECT_EQ(ResultNames(), c.results);
    }
}

// Soon after the start the columns are read only once the index's start-up
// pass ends, while the results are already there: the keyboard's first step
// onto the types then reads them, and stands on a type the index holds (on
// the empty list it chose a filter of no name, which the pass's end dropped).
TEST_F(NavigationTreeTest, AStepOntoTheTypesBeforeTheColumnsAreReadStandsOnATypeOfTheIndex)
{
    using K = Key;
    const Press firsts[] = {{K::kTurn, 1}, {K::kCategory}};
    for (const Press& first : firsts)
    {
        SCOPED_TRACE(first.key == K::kTurn ? "the first turn" : "the category button");
        mBrowser.ResetNavigation();
        mBrowser.ResetFilters(true);
        // Emptying the column puts it in the state it has before its names are read. The filters
        // are reset first, so the selection checked below can come from nothing but the presses
        // that follow.
        mBrowser.GetFilterTypesController().LoadNames({});
        EXPECT_EQ(PressKey(mBrowser, first), (HardwareDisplayName{"Types", "Bass"}));
        // The name shown must also work as a filter: validating it has to select "Bass" and leave
        // the three Bass presets, without Bravo, which is a Pad.
        PressKey(mBrowser, {K::kValidate});
        EXPECT_EQ(mBrowser.GetFilterTypesController().GetSelection(), (std::set<std::string>{"Bass"}));
        EXPECT_EQ(ResultNames(), (Names{"Alpha", "Charlie", "Delta"}));
    }
}

TEST_F(NavigationTreeTest, OnAPresetListTheFilterControlsStepAndNameThePresets)
{
    mBrowser.mBrowsingPresetList = true;
    mBrowser.ActivateFilterCategory();
    mBrowser.ActivateFilter(true);
    // The two calls before this one entered the types at "Bass" and then its subtypes at "Hard
    // Bass", so one step reaches "Sub Bass". Validating that shows the first preset, "Alpha",
    // where the display has an empty second text when the preset list flag is off.
    EXPECT_EQ(mBrowser.StepFilter(1, 0.0f), (HardwareDisplayName{"Bass", "Sub Bass"}));
    EXPECT_EQ(mBrowser.ActivateFilter(true), (HardwareDisplayName{"Sub Bass", "Alpha"}));
    // Starts as true so that the check for false proves that the call wrote the value.
    bool current = true;
    EXPECT_EQ(mBrowser.GetBrowsingContext(&current), (HardwareDisplayName{"Sub Bass", "Alpha"}));
    EXPECT_FALSE(current) << "nothing is loaded";
    // The step goes from Alpha to Delta because the list is filtered. Charlie lies between them in
    // the full list but is a Hard Bass.
    EXPECT_EQ(mBrowser.StepFilter(1, 0.0f), (HardwareDisplayName{"Sub Bass", "Delta"}));
    // The announcement counts the presets of a list, directly before the word.
    mBrowser.GetBrowsingSummary(mBrowser.GetBrowsingContext());
    EXPECT_EQ(mBrowser.mSpokenPrefix, "Browsing Sub Bass, 2 presets, ");
    // Goes back from the presets to the subtypes of Bass, so the same summary call now meets a
    // level whose entries are filters.
    mBrowser.NavigateBack(1.0f);
    mBrowser.GetBrowsingSummary(mBrowser.GetBrowsingContext());
    EXPECT_EQ(mBrowser.mSpokenPrefix, "Browsing Bass, ") << "a level of types counts nothing";
}

// With the library the root's first level, leaving the tree's top enters it.
void StandOnTheLibrary(PresetBrowserController& browser)
{
    browser.GetFilterVariationsController().SetActive(false);
    browser.GetFilterTypesController().SetActive(false);
    // The tree takes its levels from the columns that are active when it is built, so it is
    // rebuilt after both are switched off. The step back then starts outside the tree and enters
    // the first level.
    browser.BuildNavigationTree();
    browser.NavigateBack(1.0f);
}

TEST_F(NavigationTreeTest, TheLibraryLevelsSwitchTheResultsWithoutABrowser)
{
    // The entry is also the step to turn, as the level is entered on its first entry: 0 stays
    // there and 2 goes to "My Presets". The recent list is empty because the rows were inserted
    // with a last-open time of 0. The user list holds Bravo and Delta, the presets of the pack
    // that is not factory.
    const struct
    {
        int32_t entry; // in "My Library"
        bool recent, favorites, user;
        Names results;
    } cases[] = {
        {0, true, false, false, {}},
        {1, false, true, false, {"Bravo"}},
        {2, false, false, true, {"Bravo", "Delta"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        StandOnTheLibrary(mBrowser);
        ASSERT_NE(mBrowser.GetCurrentNavigationNode(), nullptr);
        ASSERT_EQ(mBrowser.GetCurrentNavigationNode()->mName, "My Library");
        // A filter is set beforehand so that its clearing can be seen. Ann made all four presets,
        // so this filter by itself would hide none of them.
        mBrowser.GetFilterDesignersController().SetSelectedItems({"Ann"}, false);
        mBrowser.StepFilter(c.entry, 0.0f);
        mBrowser.ActivateFilter(true);
        // Kept as a reference, because the check after stepping back reads the switches again
        // through it.
        const auto& options = mBrowser.GetResultOptions();
        EXPECT_EQ(options.mRecentlyOpenedOnly, c.recent);
        EXPECT_EQ(options.mFavoritesOnly, c.favorites);
        EXPECT_EQ(options.mUserPresetsOnly, c.user);
        EXPECT_TRUE(mBrowser.GetFilterDesignersController().GetSelection().empty())
            << "the filters are cleared";
        EXPECT_EQ(ResultNames(), c.results);
        // Leaving switches them off again.
        mBrowser.NavigateBack(1.0f);
        EXPECT_FALSE(options.mFavoritesOnly || options.mUserPresetsOnly || options.mRecentlyOpenedOnly);
        // All four presets are back, so neither a library switch nor the filter set earlier still
        // narrows the results.
        EXPECT_EQ(ResultNames().size(), 4u);
    }
}

// A browser element that counts what the tree sends it.
class RecordingElement : public juce::Component
{
public:
    void mouseEnter(const juce::MouseEvent&) override { ++mEnters; }
    void mouseExit(const juce::MouseEvent&) override { ++mExits; }
    void mouseDown(const juce::MouseEvent&) override { ++mDowns; }
    void mouseUp(const juce::MouseEvent&) override { ++mUps; }
    int mEnters = 0, mExits = 0, mDowns = 0, mUps = 0;
};

TEST_F(NavigationTreeTest, ABrowserElementIsHoveredAndClickedInsteadOfTheSwitch)
{
    StandOnTheLibrary(mBrowser);
    NavigationNode& library = *mBrowser.GetCurrentNavigationNode();
    RecordingElement recent, liked;
    // Once an entry's node has a view item, the tree sends mouse events to that element in place
    // of changing the result options itself. The elements here just count the events, so the
    // options must stay as they were.
    library.mChildren[0]->mViewItem = &recent;
    library.mChildren[1]->mViewItem = &liked;
    mBrowser.StepFilter(1, 0.0f);
    EXPECT_EQ(liked.mEnters, 1) << "the entry stood on is hovered";
    EXPECT_EQ(recent.mExits, 1) << "the others are not";
    liked.setEnabled(false);
    mBrowser.ActivateFilter(true);
    EXPECT_EQ(liked.mDowns, 0) << "a disabled element takes no click";
    EXPECT_FALSE(mBrowser.GetResultOptions().mFavoritesOnly) << "nor does the switch act for it";
    mBrowser.NavigateBack(1.0f);
    // Moves to the first entry, whose element is still enabled. Validating it sends one press and
    // one release, a complete click.
    mBrowser.StepFilter(-1, 0.0f);
    mBrowser.ActivateFilter(true);
    EXPECT_EQ(recent.mDowns, 1);
    EXPECT_EQ(recent.mUps, 1);
    EXPECT_FALSE(mBrowser.GetResultOptions().mRecentlyOpenedOnly);
}

TEST_F(NavigationTreeTest, CategoryButtonsSelectATypeOrTheMultiVariationAndToggleOff)
{
    // The number requested picks the type by name, and the manager is sent the same number. Piano
    // or Organ are selected although the index holds no such type. Requesting the current
    // category, as in {3, 3}, switches it off: nothing stays selected and 0 is sent. The number 9
    // selects in the variations column instead, while 10 and 12 select nothing and are still sent
    // on.
    const struct
    {
        int32_t current, requested;
        std::set<std::string> types, variations;
        float parameter;
        const char* spoken; // empty: nothing
    } cases[] = {
        {0, 1, {"Piano"}, {}, 1.0f, "Select Piano"},
        {0, 2, {"Electric Piano"}, {}, 2.0f, "Select Electric Piano"},
        {0, 3, {"Organ"}, {}, 3.0f, "Select Organ"},
        {0, 5, {"Bass"}, {}, 5.0f, "Select Bass"},
        {0, 4, {"Pad"}, {}, 4.0f, "Select Pad"},
        {0, 6, {"Synth Lead"}, {}, 6.0f, "Select Synth Lead"},
        {0, 7, {"Sequence"}, {}, 7.0f, "Select Sequence"},
        {5, 8, {"Keys"}, {}, 8.0f, "Select Keys"},
        {3, 3, {}, {}, 0.0f, ""},
        {0, 9, {}, {"Multi"}, 9.0f, "Select Multi"},
        {0, 10, {}, {}, 10.0f, ""},
        {0, 12, {}, {}, 12.0f, ""},
        {0, 0, {}, {}, 0.0f, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // The spoken list is emptied for each case, so an empty expectation means that this
        // request said nothing. The category list keeps growing, which is why its last value is
        // the one compared.
        mSpoken.clear();
        mBrowser.GetFilterDesignersController().SetSelectedItems({"Ann"}, false);
        mBrowser.SelectCategory(c.current, c.requested);
        EXPECT_EQ(mBrowser.GetFilterTypesController().GetSelection(), c.types);
        EXPECT_EQ(mBrowser.GetFilterVariationsController().GetSelection(), c.variations);
        EXPECT_TRUE(mBrowser.GetFilterDesignersController().GetSelection().empty()) << "the rest is cleared";
        ASSERT_FALSE(mManager.mCategories.empty());
        EXPECT_EQ(mManager.mCategories.back(), c.parameter);
        EXPECT_EQ(mSpoken.empty() ? std::string() : mSpoken.back(), c.spoken);
        // A selection can leave the timer for the delayed load running. It is stopped so that no
        // case hands a pending load to the next.
        mBrowser.stopTimer(PresetBrowserController::kSelectionTimer);
    }
    // The results are narrowed at once, while the load of a preset waits for the timer.
    mBrowser.SelectCategory(0, 5);
    EXPECT_EQ(ResultNames(), (Names{"Alpha", "Charlie", "Delta"}));
    EXPECT_TRUE(mBrowser.isTimerRunning(PresetBrowserController::kSelectionTimer)) << "the load follows";
    mBrowser.SelectCategory(0, 4);
    EXPECT_TRUE(mBrowser.isTimerRunning(PresetBrowserController::kSelectionTimer))
        << "a second request moves the load later and never cancels it";
    mBrowser.stopTimer(PresetBrowserController::kSelectionTimer);
}

TEST_F(NavigationTreeTest, BeginningToBrowseEntersTheTreeAndSpeaksWhereItStands)
{
    // Begins at the root's first level, "Instruments". That level has no entry here, so the second
    // text is empty, both in the returned name and after the line break on the keyboard's display.
    const HardwareDisplayName shown = mBrowser.BeginBrowsing();
    EXPECT_TRUE(mBrowser.mFilterBrowsing);
    EXPECT_EQ(shown, (HardwareDisplayName{"Instruments", ""}));
    ASSERT_FALSE(mSpoken.empty());
    EXPECT_EQ(mSpoken.back(), "Browsing Instruments, ");
    EXPECT_EQ(mManager.mFilterModes, std::vector<float>{0.0f});
    EXPECT_EQ(mManager.mDisplayed, Names{"<Instruments>\n"}) << "the keyboard shows the level, bracketed";
    mBrowser.ResetNavigation();
    EXPECT_FALSE(mBrowser.mFilterBrowsing);
    // Comparing the whole list shows that the mode was sent once on entering, as 0, and once on
    // leaving, as 1.
    EXPECT_EQ(mManager.mFilterModes, (std::vector<float>{0.0f, 1.0f}));
}

// The reference statement's names, one a line (hex: any byte reads back).
Names ReferenceNames(const std::string& path, const std::string& sql)
{
    std::istringstream lines(RunSqliteShell(path, sql));
    Names names;
    for (std::string line; std::getline(lines, line);)
    {
        std::string name;
        // Two hex digits make one byte, so "4563686F6573" reads back as "Echoes". The bound i + 1
        // < size skips a single character left at the end, such as the carriage return of a
        // Windows line ending.
        for (size_t i = 0; i + 1 < line.size(); i += 2)
            name += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        names.push_back(name);
    }
    return names;
}

TEST_F(NavigationTreeTest, AnEffectListsTheBanksOfEffectPresetsOfItsVariationOnly)
{
    const std::vector<uint32_t> effects = GetEffectInstrumentIds();
    // The rows below use the first two ids, so the test stops here rather than index past the end.
    ASSERT_GE(effects.size(), 2u);
    Database& db = mBrowser.GetModel().GetDatabase();
    // Effect presets in "Echoes" (variation 7) and "Rooms" (variation 8);
    // "Empty" holds nothing.
    ASSERT_EQ(db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (3, 'Echoes', 1), (4, 'Rooms', 0),"
                         " (5, 'Empty', 1);"),
              0);
    // Starts clear of the keys 1 to 4 that the fixture has given its own presets.
    int64_t key = 10;
    for (const auto& [pack, instrument, variation] :
         {std::tuple<int64_t, int64_t, int64_t>{3, effects[0], 7}, {4, effects[1], 8}})
    {
        ASSERT_EQ(
            db.execute(
                "INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                " time_last_save, instrument_variation_key_id) VALUES (?,'fx',?,1,1,1,?,0,0,0,?,0,'0',?)",
                {key, pack, instrument, "/fx/" + std::to_string(key), variation}),
            0);
        ++key;
    }
    // Two ids are enough for the reference, because the effect presets inserted above use no
    // others.
    const std::string effectList = std::to_string(effects[0]) + "," + std::to_string(effects[1]);
    // The outer join keeps a bank without presets as a row of nulls. DISTINCT folds the rows that
    // a bank gets for its several presets into one name.
    const std::string reference = "SELECT DISTINCT hex(p.name) FROM Packs p LEFT OUTER JOIN Preset_Id pi ON "
                                  "pi.pack = p.key_id WHERE ";
    // Drops single presets (mode 0) of instrument 26 but lets the null rows of empty banks
    // through. In the effect cases "Empty" still falls out, as a null instrument does not satisfy
    // the IN list.
    const std::string exclusion =
        " (pi.instrument_key IS NULL OR NOT(pi.instrument_key == 26 AND pi.mode == 0))";
    const struct
    {
        // Which banks to list: 0 for factory, 1 for user and 2 for both, as the conditions on the
        // factory column show.
        int32_t kind;
        std::string variation;
        std::string condition;
        Names expected;
    } cases[] = {
        {2, "", exclusion + " AND pi.instrument_key IN (" + effectList + ")", {"Echoes", "Rooms"}},
        {0,
         "",
         " p.factory = 1 AND " + exclusion + " AND pi.instrument_key IN (" + effectList + ")",
         {"Echoes"}},
        {1, "", " p.factory = 0 AND pi.instrument_key IN (" + effectList + ")", {"Rooms"}},
        {2,
         "8",
         exclusion + " AND pi.instrument_key IN (" + effectList + ") AND pi.instrument_variation_key_id = 8",
         {"Rooms"}},
        // Not the database's own decimal key: no condition from it.
        {2, "8 OR 1=1", exclusion + " AND pi.instrument_key IN (" + effectList + ")", {"Echoes", "Rooms"}},
    };
    EXPECT_EQ(mBrowser.GetPackNames(2), (Names{"Factory", "Mine", "Echoes", "Rooms", "Empty"}))
        << "an instrument lists every bank, empty ones too";
    // Switched on after the check of the instrument's list, since it stays on for all the cases
    // below.
    mBrowser.SetEffectProduct(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.condition);
        // Set for each case, so no earlier key carries over. After "8" has narrowed the list to
        // "Rooms", the last case must show both banks again.
        mBrowser.SetVariationKeyId(c.variation);
        EXPECT_EQ(mBrowser.GetPackNames(c.kind), c.expected);
        // The controller and the sqlite3 program are each held to the same list. Ordering the
        // reference by key makes the order part of the comparison.
        EXPECT_EQ(ReferenceNames(mPath, reference + c.condition + " ORDER BY p.key_id;"), c.expected);
    }
}

// An instrument's bank lists: every bank, empty ones too, but not one that
// holds only single presets of the multi instrument, save in the user list;
// a factory and a user bank of one name are one entry of the whole list.
TEST_F(NavigationTreeTest, AnInstrumentListsNoBankOfMultiInstrumentSinglesButInTheUserList)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    ASSERT_EQ(db.execute(
                  "INSERT INTO Packs (key_id, name, factory) VALUES (3, 'Singles', 1), (4, 'Own Singles', 0),"
                  " (5, 'Multis', 1), (6, 'Mine', 1);"),
              0);
    int64_t key = 20;
    // Each entry is a bank and a mode. Banks 3 and 4 get a single preset of instrument 26 and bank
    // 5 gets one with mode 1, so "Multis" is not left out.
    for (const auto& [pack, mode] : {std::pair<int64_t, int64_t>{3, 0}, {4, 0}, {5, 1}})
    {
        ASSERT_EQ(db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                             " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                             " time_last_save) VALUES (?,'multi',?,1,1,1,26,0,0,0,?,?,'0')",
                             {key, pack, "/m/" + std::to_string(key), mode}),
                  0);
        ++key;
    }
    // The factory list leaves out "Singles" and the user list keeps "Own Singles", while the whole
    // list has neither. "Mine" exists with key 2 as a user bank and key 6 as a factory bank. Each
    // separate list shows its own, and the whole list shows one entry, placed by the lower key
    // between "Factory" and "Multis".
    const struct
    {
        int32_t kind;
        Names expected;
    } cases[] = {
        {0, {"Factory", "Multis", "Mine"}},
        {1, {"Mine", "Own Singles"}},
        {2, {"Factory", "Mine", "Multis"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mBrowser.GetPackNames(c.kind), c.expected) << c.kind;
}

} // namespace
