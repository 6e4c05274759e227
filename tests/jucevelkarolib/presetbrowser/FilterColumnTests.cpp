// The browser's filter columns against the sqlite3 program on the same file:
// items, selections, the keyboard cursor, the columns' conditions in the
// result query, the names that still match, and hostile names as plain text.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/NullPresetBrowserView.h"
#include "tests/support/TempRoot.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::RunSqliteShell;
using Names = std::vector<std::string>;

// Fills a temporary database with six presets, lets a real browser controller load its columns
// from it, and compares items, selections and results with fixed names or with what the sqlite3
// program reads from the same file. The columns take their names when UpdateSmartFilledControllers
// runs, so a test that adds rows runs it again before it reads the items. Query tests select
// names, run the results and read the rows; view tests bind recording views and look at what the
// columns handed them. This name opens with a quote, so pasted into a statement it would end the
// string and run as SQL.
const std::string kDrop = "'); DROP TABLE Preset_Id; --";

// Keeps the usage events in the order they arrive, as "category=key", so a test can check the
// first and the last one. The sound-design switch is a plain field that a test flips in mid-run.
class CountingManager : public IPresetManager
{
public:
    void IncrementUsageStatistic(const std::string& category, const std::string& key) override
    {
        mEvents.push_back(category + "=" + key);
    }
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    Names mEvents;
    bool mSoundDesign = false;
};

// Remembers the last value handed over by each call, or counts the calls that carry none. A test
// compares these fields with the column's own state to see what reached the view.
class RecordingView : public IFilterColumnView
{
public:
    // A view that dies first takes itself off its controller, which would otherwise keep a
    // dangling pointer. When the controller dies first it hands over null, so this destructor then
    // makes no call into a dead object.
    ~RecordingView() override
    {
        if (mController != nullptr)
            mController->DetachView(this);
    }
    void SetColumnController(SmartFilledController* controller) override { mController = controller; }
    void SetItems(const Names& names, bool, bool) override { mItems = names; }
    void UpdateCaption() override { ++mCaptions; }
    void PlaceSeparators() override { ++mSeparators; }
    void ShowCursor(int32_t index) override { mCursor = index; }
    void SetHoveredItem(int32_t index, float) override { mHovered = index; }
    void ScrollToItem(int32_t) override {}
    // The prefix shows that a path came from this view: "Basics" gives "img/Basics".
    std::string GetItemImagePath(const std::string& name, bool, bool) const override { return "img/" + name; }
    void ShowSelectedItemsOnly(bool on) override { mSelectedOnly = on; }
    void SetHighlightMatching(bool on) override { mHighlight = on ? 1 : 0; }

    SmartFilledController* mController = nullptr;
    bool mSelectedOnly = false;
    // The highlight flag last handed over; -1 before any.
    int mHighlight = -1;
    Names mItems;
    int mCaptions = 0;
    int mSeparators = 0;
    // -1 means that no index has been handed over yet, as 0 is a real item.
    int32_t mCursor = -1;
    int32_t mHovered = -1;
};

// Gives each test a database of its own with the same rows and a browser already loaded from it,
// so a test may change both freely.
class FilterColumnTest : public ::testing::Test
{
protected:
    FilterColumnTest()
        : mRoot("tavorin-filter-columns"), mPath((mRoot.GetPath() / "db.db3").string()),
          mBrowser(mPath, &mManager, {"Tavorin"})
    {
        Database& db = mBrowser.GetModel().GetDatabase();
        // The checks in here are EXPECT and not ASSERT because ASSERT returns from the function,
        // which a constructor does not allow. The doubled quote in 'Zed''s' is SQL for one quote
        // in the name.
        EXPECT_EQ(
            db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1), (2, 'Basics', 1),"
                       " (3, 'Mine', 0), (4, 'Zed''s', 0);"
                       "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad'), (3, 'Keys'),"
                       " (4, 'Oddity');"
                       "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Sub Bass', 1),"
                       " (2, 'Ambient Pad', 2), (3, 'Bright Pad', 2);"
                       "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann'), (2, 'Bob');"
                       "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles'), (2, 'Genres');"
                       "INSERT INTO Tags (key_id, name) VALUES (1, 'warm'), (2, 'cold');"),
            0);
        // The hostile name is bound as a parameter, so its quote is stored as text and the row is
        // an ordinary one with key 4.
        EXPECT_EQ(db.execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Analog', 1),"
                             " (2, 'Digital', 1), (3, 'Ambient', 2), (4, ?, 1);",
                             {kDrop}),
                  0);
        // The numbers are keys of the rows inserted above; a subtype of 0 is no row and means
        // none. Beta, for example, is in Basics, a Pad, an Ambient Pad, and by Ann.
        struct Row
        {
            const char* mName;
            int64_t mPack, mType, mSubtype, mDesigner;
        };
        const Row rows[] = {
            {"Alpha", 1, 1, 1, 1}, {"Beta", 2, 2, 2, 1}, {"Gamma", 2, 2, 3, 2},
            {"Delta", 3, 3, 0, 2}, {"Echo", 3, 1, 0, 1}, {"Fox", 4, 4, 0, 1},
        };
        int64_t key = 1;
        for (const Row& r : rows)
        {
            // Keys are given by hand, Alpha 1 to Fox 6, so that the link tables and the reference
            // statements can name presets by number.
            EXPECT_EQ(
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,?,?,?,?,53,0,0,0,?,0,'0')",
                           {key, std::string(r.mName), r.mPack, r.mType, r.mSubtype, r.mDesigner,
                            "/p/" + std::to_string(key)}),
                0);
            ++key;
        }
        // Alpha: Analog + Ambient; Beta: Analog; Gamma: Digital + the hostile one; Delta: Ambient.
        EXPECT_EQ(db.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES"
                             " (1, 1), (1, 3), (2, 1), (3, 2), (3, 4), (4, 3);"
                             "INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (1, 1), (2, 1), (2, 2);"),
                  0);
        // The controller was built before the rows existed, so the columns are loaded here once
        // they are in place.
        mBrowser.UpdateSmartFilledControllers(false);
    }

    // The names come in the order of the result rows, so comparing them checks the sorting too.
    Names ResultNames() const
    {
        Names names;
        for (const auto& row : mBrowser.GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }

    // The rows of the reference statement, one name a line (hex, so any
    // byte reads back as it was).
    Names Reference(const std::string& sql) const
    {
        std::istringstream lines(RunSqliteShell(mPath, sql));
        Names names;
        // Two hex digits make one byte: "416C" reads back as "Al". The loop takes full pairs only.
        // Since a name in hex holds no line break, splitting the output at line ends cannot cut a
        // name in two.
        for (std::string line; std::getline(lines, line);)
        {
            std::string name;
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                name += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            names.push_back(name);
        }
        return names;
    }

    // Selections made with a false notify argument do not run the results, so the tests set up all
    // columns first and call this once.
    void Query() { mBrowser.UpdateResults(true, true); }

    // The order matters: the path is made from the root and the browser from the path and the
    // manager. Destruction runs backwards, so the browser goes before the manager it points to and
    // before the folder its database lies in.
    Velkaro::Testing::TempRoot mRoot;
    std::string mPath;
    CountingManager mManager;
    PresetBrowserController mBrowser;
};

TEST_F(FilterColumnTest, ColumnsListTheNamesOfTheVisiblePresets)
{
    EXPECT_EQ(mBrowser.GetPacksController().GetItems(), (Names{"Factory", "Basics", "Mine", "Zed's"}))
        << "\"Factory\" first, then the other factory packs, then the user's";
    // Fox is of type "Oddity", which has a row in the table but no place in the built-in order.
    EXPECT_EQ(mBrowser.GetFilterTypesController().GetItems(), (Names{"Bass", "Keys", "Pad"}))
        << "built-in type order; a type outside it is not shown";
    EXPECT_EQ(mBrowser.GetFilterSubtypesController().GetItems(),
              (Names{"Ambient Pad", "Bright Pad", "Sub Bass"}));
    EXPECT_EQ(mBrowser.GetFilterSubtypesController().GetSubtypesOfType("Pad"),
              (Names{"Ambient Pad", "Bright Pad"}));
    // The characteristics are listed from what presets carry, sorted without regard to case; the
    // hostile name has to come through as it is.
    EXPECT_EQ(
        mBrowser.GetFilterCharacteristicsController().GetItems(),
        Reference("SELECT DISTINCT hex(c.name) FROM Characteristics c JOIN Preset_Characteristics pc ON "
                  "pc.characteristic_key = c.key_id ORDER BY LOWER(c.name);"));
    EXPECT_EQ(mBrowser.GetFilterCharacteristicsController().GetNamesByType().at("Genres"), Names{"Ambient"});
    EXPECT_EQ(mBrowser.GetFilterTagsController().GetItems(), (Names{"cold", "warm"}));
    // Ann has four presets and Bob two.
    EXPECT_EQ(mBrowser.GetFilterDesignersController().GetItems(), Names{})
        << "designers of fewer than 15 presets are not shown";
    // The bank list equals the packs until it is restricted to user banks; then the two factory
    // packs drop out and the order of the rest stays.
    EXPECT_EQ(mBrowser.GetBankListController().GetItems(), mBrowser.GetPacksController().GetItems());
    mBrowser.SetUserBanksOnly(true);
    EXPECT_EQ(mBrowser.GetBankListController().GetItems(), (Names{"Mine", "Zed's"}));
}

// Checks the limit from both sides: of the 29 added presets the first 15 go to Cy and the other 14
// to Di, so one designer just reaches the limit and the other misses it by one.
TEST_F(FilterColumnTest, DesignersAreOrderedByTheirPresetCountFromFifteenOn)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    ASSERT_EQ(db.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (3, 'Cy'), (4, 'Di');"), 0);
    // Cy ends with 15 presets, Di with 14 (Ann 4, Bob 2).
    for (int i = 0; i < 29; ++i)
        ASSERT_EQ(
            db.execute("INSERT INTO Preset_Id (name, pack, type_v2, sound_designer, instrument_key,"
                       " favorite, hide_in_browser, time_last_open, file_path, mode, time_last_save) VALUES"
                       " (?, 3, 1, ?, 53, 0, 0, 0, ?, 0, '0')",
                       {"x" + std::to_string(i), int64_t{i < 15 ? 3 : 4}, "/q/" + std::to_string(i)}),
            0);
    mBrowser.UpdateSmartFilledControllers(false);
    EXPECT_EQ(mBrowser.GetFilterDesignersController().GetItems(), Names{"Cy"});
}

// The pack, type, designer and variation columns read their names from one
// preset of each combination of the four when there are few combinations,
// and from every preset when there are many: both ways they list what the
// reference statement lists, hidden presets left out.
TEST_F(FilterColumnTest, ColumnsListTheSameNamesWhetherFewOrManyPresetsShareTheirValues)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    // The pack "Hidden Only" and the variation "Unseen" belong to a hidden preset alone and must
    // not be listed. "Late" and "Rare" hang on few presets, so a reading that skipped a
    // combination would lose them.
    ASSERT_EQ(
        db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (5, 'Hidden Only', 0), (6, 'Late', 0);"
                   "INSERT INTO Variations (key_id, name) VALUES (1, 'Mono'), (2, 'Poly'), (3, 'Unseen'),"
                   " (4, 'Rare');"
                   "UPDATE Preset_Id SET instrument_variation_key_id = 1 WHERE key_id = 2;"
                   // Each of the last three differs from 'Same' in one value only.
                   "INSERT INTO Preset_Id (name, pack, type_v2, sound_designer, instrument_key, favorite,"
                   " hide_in_browser, time_last_open, file_path, mode, time_last_save,"
                   " instrument_variation_key_id) VALUES ('Hidden', 5, 3, 1, 53, 0, 1, 0, '/h', 0, '0', 3),"
                   " ('Same', 3, 2, 1, 53, 0, 0, 0, '/s1', 0, '0', 2),"
                   " ('Late One', 6, 2, 1, 53, 0, 0, 0, '/s2', 0, '0', 2),"
                   " ('Rare One', 3, 2, 1, 53, 0, 0, 0, '/s3', 0, '0', 4),"
                   " ('Bass One', 3, 1, 1, 53, 0, 0, 0, '/s4', 0, '0', 4);"),
        0);
    const std::string from = " FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack";
    const std::string visible = " WHERE pi.hide_in_browser = 0";
    struct Case
    {
        const char* mWhat;
        int mDesigners;
    };
    // Each added preset has a designer of its own: a combination of its own.
    const Case cases[] = {{"few combinations", 40},
                          {"more combinations than presets are listed for",
                           static_cast<int>(PresetBrowserController::kMostRepresentativePresets) + 50}};
    // The count runs on over both cases: the first adds presets 0 to 39, the second goes on from
    // 40 up to 50 more than the limit. Starting again would repeat the designer keys.
    int added = 0;
    for (const Case& c : cases)
    {
        // One transaction spares a disk write for each insert. It must be committed before the
        // comparison, since the sqlite3 program opens the file itself and sees committed rows
        // only.
        ASSERT_EQ(db.execute("BEGIN"), 0);
        for (; added < c.mDesigners; ++added)
        {
            // Keys from 100 on stay clear of Ann and Bob, who have 1 and 2.
            const int64_t designer = 100 + added;
            ASSERT_EQ(db.execute("INSERT INTO Sound_Designers (key_id, name) VALUES (?, ?)",
                                 {designer, "D" + std::to_string(designer)}),
                      0);
            ASSERT_EQ(db.execute(
                          "INSERT INTO Preset_Id (name, pack, type_v2, sound_designer, instrument_key,"
                          " favorite, hide_in_browser, time_last_open, file_path, mode, time_last_save,"
                          " instrument_variation_key_id) VALUES (?, ?, 2, ?, 53, 0, 0, 0, ?, 0, '0', 2)",
                          {"n" + std::to_string(added), int64_t{3}, designer, "/n/" + std::to_string(added)}),
                      0);
        }
        ASSERT_EQ(db.execute("COMMIT"), 0);
        mBrowser.UpdateSmartFilledControllers(false);
        // The column puts factory packs first, which the plain reference statement does not, so a
        // sorted copy is compared. Both sides sort by bytes.
        Names packs = mBrowser.GetPacksController().GetItems();
        std::sort(packs.begin(), packs.end());
        EXPECT_EQ(packs, Reference("SELECT DISTINCT hex(p.name)" + from + visible + " ORDER BY p.name;"))
            << c.mWhat;
        EXPECT_EQ(mBrowser.GetFilterTypesController().GetItems(), (Names{"Bass", "Keys", "Pad"})) << c.mWhat;
        EXPECT_EQ(mBrowser.GetFilterVariationsController().GetItems(),
                  Reference("SELECT DISTINCT hex(v.name)" + from +
                            " JOIN Variations v ON v.key_id = pi.instrument_variation_key_id" + visible +
                            " ORDER BY LOWER(v.name);"))
            << c.mWhat;
        EXPECT_EQ(mBrowser.GetBankListController().GetItems(), mBrowser.GetPacksController().GetItems())
            << c.mWhat;
    }
}

TEST_F(FilterColumnTest, ClicksToggleReplaceOrAddAndTheTypesAndSubtypesClearEachOther)
{
    // In the calls below the second argument keeps what is already selected and the third notifies
    // the owner. Nothing is notified here, so only the selections change and no results are run.
    FilterTypesController& types = mBrowser.GetFilterTypesController();
    FilterSubtypesController& subtypes = mBrowser.GetFilterSubtypesController();
    FilterCharacteristicsController& styles = mBrowser.GetFilterCharacteristicsController();

    types.SelectItem("Bass", false, false);
    types.SelectItem("Pad", false, false);
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Pad"})) << "a plain click replaces";
    types.SelectItem("Keys", true, false);
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Keys", "Pad"})) << "keep adds";
    // Toggling off touches just the clicked name: "Pad" stays although the click does not ask to
    // keep it.
    types.SelectItem("Keys", false, false);
    EXPECT_EQ(types.GetSelection(), (std::set<std::string>{"Pad"})) << "a selected name toggles off";

    subtypes.SelectItem("Ambient Pad", true, false);
    EXPECT_TRUE(types.IsSelected("Pad")) << "keep leaves the types alone";
    subtypes.SelectItem("Bright Pad", false, false);
    EXPECT_FALSE(types.HasSelection()) << "a plain click on a subtype empties the types";
    types.SelectItem("Bass", false, false);
    EXPECT_FALSE(subtypes.HasSelection()) << "a plain click on a type empties the subtypes";

    // Neither click asks to keep the selection, yet both names stay, because this column allows
    // several at once.
    styles.SelectItem("Analog", false, false);
    styles.SelectItem("Ambient", false, false);
    EXPECT_EQ(styles.GetSelection().size(), 2u) << "a multi-selection column adds";
    // Usage is counted under the column and not under the kind of name: "Ambient" is a genre, and
    // its event still says "Filter Styles".
    EXPECT_EQ(mManager.mEvents.front(), "Filter Types=Bass");
    EXPECT_EQ(mManager.mEvents.back(), "Filter Styles=Ambient");
}

TEST_F(FilterColumnTest, SelectionsNarrowTheResultsAsTheReferenceStatementDoes)
{
    // The reference starts from the visible presets, and each case adds its condition in SQL
    // written by hand, with plain keys where it can.
    const std::string from =
        "FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack WHERE pi.hide_in_browser = 0 ";
    struct Case
    {
        const char* mWhat;
        Names mPacks, mTypes, mSubtypes, mStyles;
        std::string mReference;
    };
    // Names within the pack column are alternatives, while two styles must both be carried. "Bass"
    // or "Bright Pad" gives Alpha, Echo and Gamma; "Analog" with "Ambient" leaves Alpha alone. An
    // unknown pack adds no condition, so all six presets are listed.
    const Case cases[] = {
        {"two packs: either", {"Basics", "Mine"}, {}, {}, {}, "AND pi.pack IN (2, 3)"},
        {"a quoted pack name", {"Zed's"}, {}, {}, {}, "AND p.name = 'Zed''s'"},
        {"type or subtype", {}, {"Bass"}, {"Bright Pad"}, {}, "AND (pi.type_v2 = 1 OR pi.subtype_v2 = 3)"},
        {"a pack and a type: both", {"Mine"}, {"Bass"}, {}, {}, "AND pi.pack = 3 AND pi.type_v2 = 1"},
        {"two styles: every one",
         {},
         {},
         {},
         {"Analog", "Ambient"},
         "AND pi.key_id IN (SELECT preset_key FROM Preset_Characteristics WHERE characteristic_key = 1"
         " INTERSECT SELECT preset_key FROM Preset_Characteristics WHERE characteristic_key = 3)"},
        {"a hostile style", {}, {}, {}, {kDrop}, "AND pi.key_id = 3"},
        {"names without rows add no condition", {"Nowhere"}, {}, {}, {}, ""},
    };
    for (const Case& c : cases)
    {
        // Each case starts from no filters and then sets all four columns, the unused ones to
        // nothing. Unlike a plain click, setting the selection directly does not make types and
        // subtypes clear each other, which the case with both needs.
        mBrowser.ResetFilters(false);
        mBrowser.GetPacksController().SetSelectedItems(c.mPacks, false);
        mBrowser.GetFilterTypesController().SetSelectedItems(c.mTypes, false);
        mBrowser.GetFilterSubtypesController().SetSelectedItems(c.mSubtypes, false);
        mBrowser.GetFilterCharacteristicsController().SetSelectedItems(c.mStyles, false);
        Query();
        EXPECT_EQ(ResultNames(),
                  Reference("SELECT hex(pi.name) " + from + c.mReference + " ORDER BY LOWER(pi.name);"))
            << c.mWhat;
    }
    // An intact file with its six presets shows that the hostile name was not run as a statement.
    EXPECT_EQ(RunSqliteShell(mPath, "PRAGMA integrity_check; SELECT COUNT(*) FROM Preset_Id;"), "ok\n6");
}

TEST_F(FilterColumnTest, SelectingNotifiesTheOwnerWhichRunsTheResultsAgain)
{
    Query();
    ASSERT_EQ(ResultNames().size(), 6u);
    // The true argument notifies the owner, which runs the results without a call to Query. Delta
    // and Echo are the two presets in "Mine".
    mBrowser.GetPacksController().SetSelectedItems({"Mine"}, true);
    EXPECT_EQ(ResultNames(), (Names{"Delta", "Echo"}));
    mBrowser.GetPacksController().SelectItem("Mine", false, true);
    EXPECT_EQ(ResultNames().size(), 6u) << "toggled off";
}

TEST_F(FilterColumnTest, MatchingNamesAreThoseTheOtherColumnsLeave)
{
    // All five columns are closed first so that each step below has open just the one column whose
    // matching names it reads.
    for (SmartFilledController* column : std::initializer_list<SmartFilledController*>{
             &mBrowser.GetPacksController(), &mBrowser.GetFilterTypesController(),
             &mBrowser.GetFilterCharacteristicsController(), &mBrowser.GetFilterVariationsController(),
             &mBrowser.GetFilterDesignersController()})
        column->SetOpen(false);
    mBrowser.GetPacksController().SetOpen(true);
    // The two Pad presets, Beta and Gamma, are both in "Basics", so that is the one pack left by
    // the type filter.
    mBrowser.GetFilterTypesController().SetSelectedItems({"Pad"}, false);
    mBrowser.GetPacksController().SetSelectedItems({"Basics"}, false);
    Query();
    EXPECT_EQ(mBrowser.GetPacksController().GetMatchingNames(), (std::set<std::string>{"Basics"}))
        << "its own selection does not narrow the packs";
    mBrowser.GetPacksController().SetOpen(false);
    mBrowser.GetFilterTypesController().SetOpen(true);
    mBrowser.GetFilterTypesController().SetSelectedItems({}, false);
    // With the types' own selection gone, "Mine" leaves Delta, a Keys preset, and Echo, a Bass
    // one.
    mBrowser.GetPacksController().SetSelectedItems({"Mine"}, false);
    Query();
    EXPECT_EQ(mBrowser.GetFilterTypesController().GetMatchingNames(),
              (std::set<std::string>{"Bass", "Keys"}));
    mBrowser.GetFilterTypesController().SetOpen(false);
    mBrowser.GetFilterCharacteristicsController().SetOpen(true);
    mBrowser.GetPacksController().SetSelectedItems({}, false);
    // Here the column's own selection does narrow the names, unlike with the packs. "Analog" lists
    // Alpha and Beta, and Alpha also carries "Ambient", so these two names can still be added;
    // "Digital" cannot.
    mBrowser.GetFilterCharacteristicsController().SetSelectedItems({"Analog"}, false);
    Query();
    EXPECT_EQ(mBrowser.GetFilterCharacteristicsController().GetMatchingNames(),
              (std::set<std::string>{"Ambient", "Analog"}))
        << "the styles the listed presets carry";
}

TEST_F(FilterColumnTest, ConditionsAreEmptyWithoutKnownNamesAndBindTheNames)
{
    PacksController& packs = mBrowser.GetPacksController();
    // The text starts filled so that the check shows the call clearing it, not just leaving an
    // empty string empty.
    std::string condition = "x";
    std::string joins;
    packs.GetSqlCondition(" OR ", condition, joins);
    EXPECT_EQ(condition, "");
    packs.SetSelectedItems({kDrop, "Nowhere"}, false);
    packs.GetSqlCondition(" OR ", condition, joins);
    EXPECT_EQ(condition, "") << "no selected name has a row: no condition";
    // Known names turn into their keys, 2 and 4, joined by the given operator. The pack is a
    // column of the preset row itself, so no join is needed.
    packs.SetSelectedItems({"Basics", "Zed's"}, false);
    packs.GetSqlCondition(" OR ", condition, joins);
    EXPECT_EQ(condition, "(pack=2 OR pack=4)");
    EXPECT_EQ(joins, "");
}

// The tag and characteristic columns' conditions hold the selected names'
// keys, read with the names bound: no text of a name reaches the result
// statement.
TEST_F(FilterColumnTest, TagAndCharacteristicConditionsHoldKeysNotNames)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    // The hostile tag is put on preset 4, Delta, so that finding it has a result of its own to
    // show.
    ASSERT_EQ(db.execute("INSERT INTO Tags (key_id, name) VALUES (3, ?);", {kDrop}), 0);
    ASSERT_EQ(db.execute("INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (4, 3);"), 0);
    SmartFilledController& tags = mBrowser.GetFilterTagsController();
    SmartFilledController& characteristics = mBrowser.GetFilterCharacteristicsController();
    // The join text names the first table alias a column is expected to add; the results are what
    // its condition lists when run outside the browser.
    struct Case
    {
        SmartFilledController* mColumn;
        const char* mJoin;
        Names mSelection;
        Names mResults;
    };
    // The names are alternatives in this condition, so "warm" and "cold" list both Alpha and Beta.
    // Unknown names still add the join and list no preset, where the pack column would add no
    // condition at all.
    const Case cases[] = {
        {&tags, "JOIN Tags t0", {"cold"}, {"Beta"}},
        {&tags, "JOIN Tags t0", {"warm", "cold"}, {"Alpha", "Beta"}},
        {&tags, "JOIN Tags t0", {kDrop}, {"Delta"}},
        {&tags, "JOIN Tags t0", {"it's", "nowhere"}, {}},
        {&characteristics, "JOIN Characteristics c0", {"Digital"}, {"Gamma"}},
        {&characteristics, "JOIN Characteristics c0", {"Analog", "Ambient"}, {"Alpha", "Beta", "Delta"}},
        {&characteristics, "JOIN Characteristics c0", {kDrop}, {"Gamma"}},
        {&characteristics, "JOIN Characteristics c0", {"it's", "nowhere"}, {}},
    };
    for (const Case& c : cases)
    {
        c.mColumn->SetSelectedItems(c.mSelection, false);
        std::string condition;
        std::string joins;
        c.mColumn->GetSqlCondition(" OR ", condition, joins);
        // No quote means that no name was pasted in, and no question mark that nothing is left to
        // bind, so the text can be run as it stands.
        EXPECT_EQ(condition.find_first_of("'?"), std::string::npos) << condition;
        EXPECT_NE(joins.find(c.mJoin), std::string::npos) << joins;
        // The shell runs the column's own joins and condition. DISTINCT is needed because a preset
        // joins once for each of its tags: Beta, with both, would otherwise be listed twice.
        Names results = Reference("SELECT DISTINCT hex(pi.name) FROM Preset_Id pi" + joins + " WHERE " +
                                  condition + " ORDER BY pi.name;");
        EXPECT_EQ(results, c.mResults) << c.mSelection.front();
        // The same column serves several cases, so its selection is emptied before the next one.
        c.mColumn->SetSelectedItems({}, false);
    }
    EXPECT_EQ(RunSqliteShell(mPath, "SELECT COUNT(*) FROM Preset_Id;"), "6");
}

TEST_F(FilterColumnTest, LoadingDropsVanishedSelectionsAndMakesEveryItemMatch)
{
    PacksController& packs = mBrowser.GetPacksController();
    // A name without a row may be selected; it is dropped by the next load, not by the selection
    // call.
    packs.SetSelectedItems({"Mine", "Gone"}, false);
    // An empty set means that nothing matches, so the full set after loading can only come from
    // the load.
    packs.SetMatchingNames(std::set<std::string>{});
    mBrowser.UpdateSmartFilledControllers(false);
    EXPECT_EQ(packs.GetSelection(), (std::set<std::string>{"Mine"}));
    EXPECT_EQ(packs.GetMatchingNames(),
              (std::set<std::string>(packs.GetItems().begin(), packs.GetItems().end())));
    packs.SetHasAllEntry(false);
    // The repeated name counts once, as the selection is a set. "All" stays although no pack has
    // that name.
    packs.SetSelectedItems({"Mine", "All", "Mine"}, false);
    EXPECT_EQ(packs.GetSelection(), (std::set<std::string>{"All", "Mine"}))
        << "without an \"All\" entry it is a name like any other";
    packs.SetSelectedItems({}, false);
    EXPECT_FALSE(packs.HasSelection()) << "no names: no selection";
    packs.SetHasAllEntry(true);
    // "All" wins over the name given along with it, so "Mine" does not stay selected.
    packs.SetSelectedItems({"Mine", "All"}, false);
    EXPECT_FALSE(packs.HasSelection()) << "\"All\" empties the selection";
}

TEST_F(FilterColumnTest, TheCursorMovesOverEnabledItemsWithoutWrapping)
{
    FilterTypesController& types = mBrowser.GetFilterTypesController(); // Bass, Keys, Pad
    // "Keys", at index 1, is left out and so disabled, which leaves 0 and 2 for the cursor to stop
    // at.
    types.SetMatchingNames(std::set<std::string>{"Bass", "Pad"});
    struct Case
    {
        int32_t mFrom, mStep, mTo;
    };
    // From 0 one step lands on 2, past the disabled 1, and five steps stop there as well. A step
    // of 0 stays put even on a disabled item. From -1, no cursor yet, one step reaches the first
    // item, and a step back from 0 stays at 0.
    const Case cases[] = {
        {1, 0, 1}, {0, 1, 2}, {0, 5, 2}, {2, 1, 2}, {2, -3, 0}, {1, 1, 2}, {-1, 1, 0}, {0, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(types.MoveCursor(c.mFrom, c.mStep), c.mTo) << c.mFrom << " by " << c.mStep;
    // With nothing enabled a move still ends somewhere: at the end of the list it was heading for.
    types.SetMatchingNames(std::set<std::string>{});
    EXPECT_EQ(types.MoveCursor(1, 1), 2) << "nothing enabled ahead: the last item";
    EXPECT_EQ(types.MoveCursor(1, -1), 0) << "nothing enabled behind: the first item";
    types.SetSelectedItems({"Keys"}, false);
    EXPECT_EQ(types.GetEnabledItems(), Names{"Keys"}) << "a selected name is enabled";
    EXPECT_EQ(types.GetItemAt(-1), "");
    EXPECT_EQ(types.GetItemAt(3), "");

    // What an index means in this column depends on the selected type: with none it counts through
    // all subtypes, with one through that type's own.
    FilterSubtypesController& subtypes = mBrowser.GetFilterSubtypesController();
    types.SetSelectedItems({}, false);
    EXPECT_EQ(subtypes.GetItemAt(2), "Sub Bass") << "no type selected: its own list";
    types.SetSelectedItems({"Keys"}, false);
    EXPECT_EQ(subtypes.GetItemAt(0), "") << "a type without subtypes";
    types.SetSelectedItems({"Pad"}, false);
    // Within a type's subtypes an index outside the range is pulled to the nearest end: 7 becomes
    // 1 and -2 becomes 0. The types column returns an empty name instead.
    EXPECT_EQ(subtypes.GetItemAt(7), "Bright Pad") << "past the end of the type's subtypes: the last";
    EXPECT_EQ(subtypes.GetItemAt(-2), "Ambient Pad");
    EXPECT_EQ(subtypes.GetEnabledIndices(), (std::vector<int32_t>{0, 1}));
}

TEST_F(FilterColumnTest, ViewsGetTheItemsAndTheCursorAndUnbindBothWays)
{
    PacksController& packs = mBrowser.GetPacksController();
    {
        // The inner scope ends the view's life while it is still bound, which is what the check
        // after it needs.
        RecordingView view;
        packs.BindView(&view);
        EXPECT_EQ(view.mController, &packs);
        EXPECT_EQ(view.mItems, packs.GetItems());
        EXPECT_EQ(view.mSeparators, 0) << "the banks column lays out no separators";
        // The packs are Factory, Basics, Mine and Zed's, so index 1 is "Basics". Moving the cursor
        // reports a hovered item; selecting what is under it then shows the cursor there.
        packs.SetCursorIndex(1, 0.0f);
        EXPECT_EQ(view.mHovered, 1);
        packs.SelectCursorItem();
        EXPECT_TRUE(packs.IsSelected("Basics"));
        EXPECT_EQ(view.mCursor, 1);
        EXPECT_EQ(packs.ShowItemDescription("Basics").mImagePath, "img/Basics");
    }
    EXPECT_EQ(packs.GetView(), nullptr) << "a destroyed view detached itself";
    // These views are declared outside the next scope so that they outlive the controllers in it,
    // the reverse of the case above.
    auto view = std::make_unique<RecordingView>();
    auto subtypesGroup = std::make_unique<RecordingView>();
    auto stylesGroup = std::make_unique<RecordingView>();
    {
        FilterTypesController column;
        column.BindView(view.get());
        FilterSubtypesController subtypes;
        subtypes.RegisterGroupView("Pad", subtypesGroup.get());
        FilterCharacteristicsController styles;
        styles.AttachGroupView("Styles", stylesGroup.get());
        ASSERT_EQ(subtypesGroup->mController, &subtypes);
        ASSERT_EQ(stylesGroup->mController, &styles);
    }
    EXPECT_EQ(view->mController, nullptr) << "a destroyed controller unbinds its view";
    EXPECT_EQ(subtypesGroup->mController, nullptr) << "and the subtype lists of the types";
    EXPECT_EQ(stylesGroup->mController, nullptr) << "and the lists of the characteristic types";
}

// A column view as the browser holds it: a named component of the browser.
class BrowserColumnView : public DeclarativeUI::SmartComponent, public RecordingView
{
public:
    // The component is the first base, so on destruction the recording part goes first and
    // detaches from its controller while the component part is still whole.
    explicit BrowserColumnView(const std::string& name) : SmartComponent(name) {}
};

// The browser with the named column views; names left out are not built.
struct BrowserWithViews
{
    // Builds the browser as a root with one panel that holds the views, so a lookup by name has to
    // go below the first level. A skipped name has no view at all.
    explicit BrowserWithViews(const std::set<std::string>& skipped)
    {
        DeclarativeUI::SmartComponent* panel = nullptr;
        auto filters = std::make_unique<DeclarativeUI::SmartComponent>("Filters");
        // The root takes over the panel, so a plain pointer is kept to go on adding views to it.
        panel = filters.get();
        mRoot.AttachComponent(std::move(filters));
        for (const char* name :
             {"Active Filters", "Packs Filter", "Types Filter", "Subtypes Filter", "Variations Filter",
              "Designers Filter", "Characteristics Styles Filter", "Characteristics Genres Filter",
              "Characteristics Characteristics Filter", "My Banks Filter", "Home Instruments Filter",
              "Home Types Filter", "Home Designers Filter", "Home Banks Filter"})
            if (skipped.count(name) == 0)
            {
                auto view = std::make_unique<BrowserColumnView>(name);
                // The tree owns the views; the map holds plain pointers to them, valid as long as
                // the root lives.
                mViews[name] = view.get();
                panel->AttachComponent(std::move(view));
            }
    }
    BrowserColumnView* View(const std::string& name) const
    {
        // A skipped or unknown name gives null, so a test may ask for any name.
        const auto found = mViews.find(name);
        return found != mViews.end() ? found->second : nullptr;
    }
    DeclarativeUI::SmartComponent mRoot{"Preset Browser"};
    std::map<std::string, BrowserColumnView*> mViews;
};

TEST_F(FilterColumnTest, TheBrowserBindsItsNamedColumnViewsAndForgetsThemOnDetaching)
{
    // Two views are left out on purpose. The local browser is destroyed before the fixture's
    // controller, and its views then detach themselves.
    BrowserWithViews browser({"Subtypes Filter", "Home Designers Filter"});
    mBrowser.SetViewsAttached(true);
    mBrowser.SetPresetBrowser(&browser.mRoot);
    struct Binding
    {
        const char* mView;
        SmartFilledController* mColumn;
        // True for a view on the home panel, which is bound as the column's second view next to
        // the one in the filter panel.
        bool mSecond;
    };
    const Binding bindings[] = {
        {"Packs Filter", &mBrowser.GetPacksController(), false},
        {"Types Filter", &mBrowser.GetFilterTypesController(), false},
        {"Variations Filter", &mBrowser.GetFilterVariationsController(), false},
        {"Designers Filter", &mBrowser.GetFilterDesignersController(), false},
        {"My Banks Filter", &mBrowser.GetBankListController(), false},
        {"Home Instruments Filter", &mBrowser.GetFilterVariationsController(), true},
        {"Home Types Filter", &mBrowser.GetFilterTypesController(), true},
        {"Home Banks Filter", &mBrowser.GetPacksController(), true},
    };
    for (const Binding& b : bindings)
    {
        BrowserColumnView* view = browser.View(b.mView);
        EXPECT_EQ(b.mSecond ? b.mColumn->GetSecondView() : b.mColumn->GetView(), view) << b.mView;
        EXPECT_EQ(view->mController, b.mColumn) << b.mView;
        // The banks column's second view is filled with no items.
        const bool emptied = std::string(b.mView) == "Home Banks Filter";
        EXPECT_EQ(view->mItems, emptied ? Names{} : b.mColumn->GetItems()) << b.mView;
    }
    EXPECT_EQ(mBrowser.GetFilterSubtypesController().GetView(), nullptr) << "a missing view is skipped";
    EXPECT_EQ(mBrowser.GetFilterDesignersController().GetSecondView(), nullptr);
    FilterCharacteristicsController& characteristics = mBrowser.GetFilterCharacteristicsController();
    // The group without names is bound as well, so three views count although just two have
    // something to show.
    ASSERT_EQ(characteristics.GetGroupViews().size(), 3u);
    // The hostile name sorts first because a quote comes before the letters.
    EXPECT_EQ(browser.View("Characteristics Styles Filter")->mItems, (Names{kDrop, "Analog", "Digital"}));
    EXPECT_EQ(browser.View("Characteristics Genres Filter")->mItems, Names{"Ambient"});
    EXPECT_EQ(browser.View("Characteristics Characteristics Filter")->mItems, Names{})
        << "a group without names shows none";

    // Bound again, a group keeps one view: the new one.
    BrowserColumnView other("Characteristics Styles Filter");
    // Binding replaces the old view, which is told so, and puts the new one at the end of the
    // list. The new view is filled at once, without waiting for a load.
    characteristics.AttachGroupView("Styles", &other);
    ASSERT_EQ(characteristics.GetGroupViews().size(), 3u);
    EXPECT_EQ(characteristics.GetGroupViews().back().second, &other);
    EXPECT_EQ(browser.View("Characteristics Styles Filter")->mController, nullptr);
    EXPECT_EQ(other.mItems, (Names{kDrop, "Analog", "Digital"}));
    // Binding null lets go of the view without putting another in its place.
    characteristics.AttachGroupView("Styles", nullptr);
    EXPECT_EQ(other.mController, nullptr);

    mBrowser.SetViewsAttached(false);
    for (const Binding& b : bindings)
        EXPECT_EQ(b.mSecond ? b.mColumn->GetSecondView() : b.mColumn->GetView(), nullptr) << b.mView;
    EXPECT_TRUE(characteristics.GetGroupViews().empty());
    EXPECT_EQ(mBrowser.GetActiveFiltersView(), nullptr);
    // Nothing reaches the views any more.
    BrowserColumnView* packsView = browser.View("Packs Filter");
    // The views still exist, so what they hold now can be compared after a load and a notified
    // selection, both of which would have changed a bound view.
    const Names shown = packsView->mItems;
    const int captions = packsView->mCaptions;
    mBrowser.UpdateSmartFilledControllers(false);
    mBrowser.GetPacksController().SetSelectedItems({"Mine"}, true);
    EXPECT_EQ(packsView->mItems, shown);
    EXPECT_EQ(packsView->mCaptions, captions);
}

TEST_F(FilterColumnTest, ActiveFiltersListTheSelectionsOfBoundViewsAndDropThem)
{
    BrowserWithViews browser({});
    mBrowser.SetViewsAttached(true);
    // Before a browser view: nothing to rebuild.
    mBrowser.GetFilterTypesController().SelectItem("Pad", false, false);
    EXPECT_TRUE(mBrowser.GetActiveFilters().empty());
    mBrowser.SetPresetBrowser(&browser.mRoot);
    BrowserColumnView* active = browser.View("Active Filters");
    EXPECT_EQ(mBrowser.GetActiveFiltersView(), active);
    EXPECT_EQ(active->mItems, Names{"Pad"}) << "binding rebuilds the list";

    mBrowser.GetPacksController().SelectItem("Mine", false, true);
    mBrowser.GetFilterCharacteristicsController().SelectItem("Ambient", false, true);
    mBrowser.GetFilterCharacteristicsController().SelectItem("Analog", false, true);
    // Ann has too few presets to be listed in the column but can still be selected, and shows up
    // as an active filter.
    mBrowser.GetFilterDesignersController().SelectItem("Ann", false, true);
    // In the list's order: types, subtypes groups, variations, characteristic
    // groups, packs, designers.
    const Names expected{"Pad", "Analog", "Ambient", "Mine", "Ann"};
    EXPECT_EQ(active->mItems, expected);
    ASSERT_EQ(mBrowser.GetActiveFilters().size(), expected.size());

    // An entry's action drops its name and runs the results again.
    mBrowser.GetActiveFilters()[3].Remove();
    EXPECT_FALSE(mBrowser.GetPacksController().IsSelected("Mine"));
    EXPECT_EQ(active->mItems, (Names{"Pad", "Analog", "Ambient", "Ann"}));
    EXPECT_EQ(ResultNames(), Names{}) << "no preset is Pad, Analog, Ambient and Ann's";
    // Index 1 is "Analog" now, and "Ambient" moves up into its place for the next removal. What is
    // left at the end is Pad by Ann, which is Beta; Gamma, the other Pad, is Bob's.
    mBrowser.GetActiveFilters()[1].Remove();
    EXPECT_EQ(ResultNames(), Names{}) << "Beta is Analog only";
    mBrowser.GetActiveFilters()[1].Remove();
    EXPECT_EQ(ResultNames(), Names{"Beta"});

    // Re-applying the columns' states keeps each flag and refreshes the views.
    PacksController& packs = mBrowser.GetPacksController();
    packs.SetHighlightMatching(false);
    // The count is taken first because the state call should redraw the caption even though no
    // selection has changed.
    const int captions = browser.View("Packs Filter")->mCaptions;
    mBrowser.ApplyColumnStates();
    EXPECT_FALSE(packs.IsHighlightMatching());
    EXPECT_TRUE(mBrowser.GetFilterTypesController().IsHighlightMatching());
    EXPECT_GT(browser.View("Packs Filter")->mCaptions, captions);
}

// A column that does not mark its matching items shows only its selected
// ones while it has any; one that marks them shows all.
TEST_F(FilterColumnTest, AColumnWithoutHighlightShowsOnlyItsSelectedItems)
{
    BrowserWithViews browser({});
    mBrowser.SetViewsAttached(true);
    mBrowser.SetPresetBrowser(&browser.mRoot);
    PacksController& packs = mBrowser.GetPacksController();
    SmartFilledController& designers = mBrowser.GetFilterDesignersController();
    // Just one of the four combinations narrows the list: a selection without marking. With
    // nothing selected the full list must show, or there would be nothing left to pick.
    const struct
    {
        bool mHighlight;
        bool mSelected;
        bool mSelectedOnly;
    } cases[] = {
        {false, true, true},
        {false, false, false},
        {true, true, false},
        {true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHighlight << c.mSelected);
        // The cast gives both entries one type, which the loop needs to deduce its list. Each
        // column selects a name of its own.
        for (SmartFilledController* column : {static_cast<SmartFilledController*>(&packs), &designers})
        {
            column->SetHighlightMatching(c.mHighlight);
            column->SetSelectedItems(c.mSelected ? Names{column == &packs ? "Mine" : "Ann"} : Names{}, false);
        }
        // The setters above do not notify, so the views learn of the new state from this call.
        mBrowser.ApplyColumnStates();
        EXPECT_EQ(browser.View("Packs Filter")->mSelectedOnly, c.mSelectedOnly);
        EXPECT_EQ(browser.View("Home Banks Filter")->mSelectedOnly, c.mSelectedOnly) << "the second view";
        EXPECT_EQ(browser.View("Designers Filter")->mSelectedOnly, c.mSelectedOnly);
    }
}

// Each enabled view of a column takes the column's highlight flag and is
// shown when the flag is set or the column has a selection; a disabled view
// is left exactly as it was.
TEST_F(FilterColumnTest, ApplyingTheColumnStatesHandsEachEnabledViewTheFlagAndShowsIt)
{
    BrowserWithViews browser({});
    mBrowser.SetViewsAttached(true);
    mBrowser.SetPresetBrowser(&browser.mRoot);
    PacksController& packs = mBrowser.GetPacksController();
    // The flag of -1 in the last case is the value set before the call: a disabled view gets
    // neither a flag nor a change of visibility, although its column has both the mark and a
    // selection.
    const struct
    {
        bool mHighlight;
        bool mSelected;
        bool mEnabled;
        int mFlag;
        bool mVisible;
        bool mSelectedOnly;
    } cases[] = {
        {true, false, true, 1, true, false},   {false, true, true, 0, true, true},
        {false, false, true, 0, false, false}, {true, true, true, 1, true, false},
        {true, true, false, -1, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mHighlight << c.mSelected << c.mEnabled);
        for (const char* name : {"Packs Filter", "Home Banks Filter"})
        {
            // Each view starts hidden and with neutral values, so whatever the checks find was put
            // there by this case and is not left over from the one before.
            BrowserColumnView* view = browser.View(name);
            view->setVisible(false);
            view->setEnabled(c.mEnabled);
            view->mHighlight = -1;
            view->mSelectedOnly = false;
        }
        packs.SetHighlightMatching(c.mHighlight);
        packs.SetSelectedItems(c.mSelected ? Names{"Mine"} : Names{}, false);
        mBrowser.ApplyColumnStates();
        for (const char* name : {"Packs Filter", "Home Banks Filter"})
        {
            SCOPED_TRACE(name);
            BrowserColumnView* view = browser.View(name);
            EXPECT_EQ(view->mHighlight, c.mFlag);
            EXPECT_EQ(view->isVisible(), c.mVisible);
            EXPECT_EQ(view->mSelectedOnly, c.mSelectedOnly);
        }
    }
}

// The browser window as the columns reach it: what it was told, in order.
class RecordingWindow : public Velkaro::Testing::NullPresetBrowserView
{
public:
    // The name given here is the one the browser's root has in the other view tests.
    RecordingWindow() : NullPresetBrowserView("Preset Browser") {}
    void CloseSidePanels() override { mCalls.push_back("close"); }
    // The value is kept in the text, so "result 0" and "result 1" tell a list that closes from one
    // that stays open.
    void EmitShowHideResultButton(int value) override { mCalls.push_back("result " + std::to_string(value)); }
    Names mCalls;
};

TEST_F(FilterColumnTest, AnItemClickClosesASingleChoiceListAndTellsTheWindowWhetherItStaysOpen)
{
    RecordingWindow window;
    mBrowser.SetViewsAttached(true);
    mBrowser.SetPresetBrowser(&window);
    // The command flag is the modifier key held during the click. The calls are compared as a
    // list, so their order counts as well: panels close before the button is told.
    struct Case
    {
        SmartFilledController* mColumn;
        bool mCommand;
        bool mStaysOpen;
        Names mCalls;
    };
    SmartFilledController& single = mBrowser.GetFilterTypesController();
    SmartFilledController& multi = mBrowser.GetFilterTagsController();
    ASSERT_FALSE(single.IsMultiSelection());
    ASSERT_TRUE(multi.IsMultiSelection());
    // Only a plain click in a single-choice column closes the list. With the modifier, or in a
    // column that takes several names, the user may go on picking, so no close is sent.
    const Case cases[] = {
        {&single, false, false, {"close", "result 0"}},
        {&single, true, true, {"result 1"}},
        {&multi, false, true, {"result 1"}},
        {&multi, true, true, {"result 1"}},
    };
    for (const Case& c : cases)
    {
        window.mCalls.clear();
        EXPECT_EQ(c.mColumn->OnItemClicked(c.mCommand), c.mStaysOpen) << c.mColumn->GetDisplayName();
        EXPECT_EQ(window.mCalls, c.mCalls) << c.mColumn->GetDisplayName() << " command " << c.mCommand;
    }
    // Detaching makes the controller let go of the window before the local object is destroyed.
    // The answer must stay the same without it.
    mBrowser.SetViewsAttached(false);
    window.mCalls.clear();
    EXPECT_FALSE(single.OnItemClicked(false)) << "without a window only the answer";
    EXPECT_TRUE(window.mCalls.empty());
}

TEST_F(FilterColumnTest, ClearingTheActiveFiltersEmptiesTheSelectionsTheyCameFrom)
{
    BrowserWithViews browser({});
    mBrowser.SetViewsAttached(true);
    mBrowser.SetPresetBrowser(&browser.mRoot);
    mBrowser.GetFilterTypesController().SelectItem("Pad", false, true);
    mBrowser.GetPacksController().SelectItem("Basics", false, true);
    // The tag is selected like the others but is not listed as an active filter, so clearing the
    // list has no entry through which to reach it.
    mBrowser.GetFilterTagsController().SelectItem("warm", false, true);
    ASSERT_EQ(mBrowser.GetActiveFilters().size(), 2u) << "tags are no active filter";
    // Clearing works on the selections behind the entries; the rebuild after it hands the emptied
    // list to the views.
    mBrowser.ClearActiveFilters();
    mBrowser.RebuildFilterViews();
    EXPECT_TRUE(mBrowser.GetActiveFilters().empty());
    EXPECT_FALSE(mBrowser.GetFilterTypesController().HasSelection());
    EXPECT_FALSE(mBrowser.GetPacksController().HasSelection());
    EXPECT_TRUE(mBrowser.GetFilterTagsController().IsSelected("warm")) << "a filter not listed stays";
    EXPECT_EQ(browser.View("Active Filters")->mItems, Names{});
}

TEST_F(FilterColumnTest, ConfigureKeepsDescriptionsAndTakesTheNewText)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    // The third row belongs to another table's name, a hostile one, so its "x" must not turn up
    // among the packs' descriptions.
    ASSERT_EQ(db.execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES"
                         " ('Banks', 'Mine', 'old'), ('Banks', 'Basics', 'starter'), (?, 'x', 'y');",
                         {kDrop}),
              0);
    mBrowser.ConfigureFilterColumns();
    ASSERT_EQ(db.execute("UPDATE Descriptions SET description = 'new' WHERE name = 'Mine';"
                         "DELETE FROM Descriptions WHERE name = 'Basics';"),
              0);
    // The second run lays the new rows over the old map: a changed text is replaced, while
    // "Basics", whose row is gone, keeps what was read before.
    mBrowser.ConfigureFilterColumns();
    const auto& descriptions = mBrowser.GetPacksController().GetDescriptions();
    EXPECT_EQ(descriptions.at("Mine"), "new");
    EXPECT_EQ(descriptions.at("Basics"), "starter");
    EXPECT_EQ(descriptions.count("x"), 0u);
}

TEST_F(FilterColumnTest, PickerLookUpsMergeTheDatabaseWithTheBuiltInTaxonomy)
{
    // A key comes back as text, and an empty name or one without a row gives an empty string, not
    // an error.
    EXPECT_EQ(mBrowser.GetTypeKeyId("Pad"), "2");
    EXPECT_EQ(mBrowser.GetTypeKeyId(""), "");
    EXPECT_EQ(mBrowser.GetTypeKeyId(kDrop), "");
    EXPECT_EQ(mBrowser.GetCharacteristicTypeKeyId("Genres"), "2");
    EXPECT_EQ(GetTypeOfSubtype("Sub Bass"), std::optional<std::string>("Bass"));
    EXPECT_EQ(GetTypeOfSubtype("sub bass"), std::nullopt) << "case matters";

    struct Case
    {
        std::string mType;
        Names mSubtypes;
    };
    // "Ambient Pad" and "Bright Pad" have rows and come first; the other three have none here and
    // come from the built-in table. A name found in both places is listed once.
    const Case cases[] = {
        {"Pad", {"Ambient Pad", "Bright Pad", "Evolving Pad", "Classic Synth Pad", "Atmosphere"}},
        {"Piano", {}},
        {"Oddity", {}},
        {kDrop, {}},
    };
    for (const Case& c : cases)
    {
        Names names;
        mBrowser.GetSubtypeNames(c.mType, names);
        EXPECT_EQ(names, c.mSubtypes) << c.mType;
    }

    Database& db = mBrowser.GetModel().GetDatabase();
    // Preset 4, Delta, carries the new name, which puts it among those in use.
    ASSERT_EQ(
        db.execute("INSERT INTO Characteristics (key_id, name, type_key) VALUES (5, 'Vintage Factory', 1);"
                   "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (4, 5);"),
        0);
    std::map<std::string, Names> byType;
    mBrowser.GetCharacteristicsByType(byType);
    // The next three are in use and sorted, and the last four come from the built-in table.
    EXPECT_EQ(byType["Styles"], (Names{"Vintage Factory", kDrop, "Analog", "Digital", "Acoustic", "Evolving",
                                       "Percussive", "Sustained"}))
        << "the ones in use first, \"Vintage Factory\" ahead of them";
    // "Ambient" is in use and built in, yet the list equals the built-in one, so the merge adds no
    // second copy.
    EXPECT_EQ(byType["Genres"], PresetTaxonomy::GetInstrumentCharacteristics().at("Genres"));
    EXPECT_EQ(byType["Characteristics"], PresetTaxonomy::GetInstrumentCharacteristics().at("Characteristics"))
        << "a type no preset uses has its built-in names";
    Names flat;
    mBrowser.GetCharacteristicNames(flat);
    EXPECT_EQ(flat.size(),
              byType["Characteristics"].size() + byType["Genres"].size() + byType["Styles"].size());

    mManager.mSoundDesign = true;
    // The map still holds the merged lists from above, so an equal result also shows that the call
    // replaces them instead of adding to them.
    mBrowser.GetCharacteristicsByType(byType);
    EXPECT_EQ(byType, PresetTaxonomy::GetInstrumentCharacteristics())
        << "sound-design mode: the built-in table";
    Names names;
    // "Sub Bass" has a row in the database, but in this mode the list is the built-in one, in its
    // own order.
    mBrowser.GetSubtypeNames("Bass", names);
    EXPECT_EQ(names, PresetTaxonomy::GetInstrumentTypes().at("Bass"));
}

// The flat list of all characteristics runs type by type in key order, each
// type's names in their own order (not sorted), an empty type adding none.
TEST(PresetNameLists, FlatteningKeepsKeyOrderThenEachListsOwnOrder)
{
    // The types are written out of order on purpose: "Characteristics" must still come first.
    // "Warm" before "Bright" shows that the names inside a type are not sorted.
    const PresetTaxonomy::Table byType = {
        {"Styles", {"Vintage Factory", "Analog"}}, {"Genres", {}}, {"Characteristics", {"Warm", "Bright"}}};
    EXPECT_EQ(FlattenNameLists(byType), (Names{"Warm", "Bright", "Vintage Factory", "Analog"}));
    EXPECT_EQ(FlattenNameLists({}), Names{});
}

} // namespace
