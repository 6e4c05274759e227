// The browser's result query against the sqlite3 program on the same file:
// the switches, the orders and the search give the rows a plain reference
// statement gives, and hostile names read back unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/TempRoot.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::Testing::RunSqliteShell;

// Serves as a preset name and as a search text. Written into a statement without quoting, its
// first characters would close the string literal and the value list, and the rest would run as a
// statement of its own.
const std::string kDrop = "'); DROP TABLE Preset_Id; --";
// The round brackets matter: they pick the constructor that takes a count and a character. In
// braces, 10000 would be read as the first character of a two-character string.
const std::string kLong(10000, 'x');

// A browser on a fresh file with ten presets, eight of which the default query lists: Gamma is
// hidden and Delta belongs to instrument 7. The tests count on these rows, so a preset added here
// changes the expected names, the count of 10 and the keys used further down.
class ResultQueryTest : public ::testing::Test
{
protected:
    ResultQueryTest()
        : mRoot("tavorin-result-query"), mPath((mRoot.GetPath() / "db.db3").string()),
          mBrowser(mPath, nullptr, {"Tavorin"})
    {
        Database& db = mBrowser.GetModel().GetDatabase();
        EXPECT_EQ(
            db.execute("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (7, 'Old', '1');"
                       "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory A', 1), (2, 'Mine', 0);"
                       "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad');"
                       "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann'), (2, 'Bob');"
                       "INSERT INTO Tags (key_id, name) VALUES (1, 'Warm Tone');"),
            0);
        // The fields follow the order of the bound values below. The numbers are keys into the
        // tables just filled. A 0, as "100%" has for type and designer, points at none of the rows
        // inserted above.
        struct Row
        {
            std::string mName;
            int64_t mPack, mType, mDesigner, mInstrument, mFavorite, mHidden, mOpened;
            std::string mComment;
        };
        const Row rows[] = {
            {"Alpha", 1, 1, 2, 53, 0, 0, 0, ""},    {"beta", 2, 2, 1, 53, 1, 0, 30, "a round bass"},
            {"Gamma", 1, 2, 1, 53, 0, 1, 0, ""},    {"Delta", 1, 1, 1, 7, 1, 0, 0, ""},
            {"O'Brien", 2, 1, 1, 53, 1, 0, 10, ""}, {kDrop, 2, 2, 2, 53, 0, 0, 20, ""},
            {"100%", 1, 0, 0, 53, 0, 0, 0, ""},     {"Über Pad", 1, 2, 1, 53, 0, 0, 0, ""},
            {kLong, 2, 1, 1, 53, 0, 0, 0, ""},      {"Echo", 1, 1, 1, 53, 0, 0, 0, ""},
        };
        // The keys run from 1 to 10 in the order of the table, and later statements use them as
        // plain numbers: 2 is beta, 7 is "100%", 8 is "Über Pad" and 10 is Echo. A row put in the
        // middle would shift them.
        int64_t key = 1;
        // The values are bound, not written into the statement, so kDrop, "O'Brien" and the 10,000
        // characters of kLong are stored byte for byte.
        for (const Row& r : rows)
            EXPECT_EQ(
                db.execute(
                    "INSERT INTO Preset_Id (key_id, name, pack, type_v2, sound_designer, instrument_key, "
                    "favorite, hide_in_browser, time_last_open, comment, file_path, mode, time_last_save) "
                    "VALUES "
                    "(?,?,?,?,?,?,?,?,?,?,?,0,'0')",
                    {key++, r.mName, r.mPack, r.mType, r.mDesigner, r.mInstrument, r.mFavorite, r.mHidden,
                     r.mOpened, r.mComment, "/p/" + std::to_string(key)}),
                0);
        // Echo gets the only tag, which makes it the one row a search can find by tag. "Über Pad"
        // has the higher featured index, 9 against Echo's 5, so it leads whenever the featured
        // order is on.
        EXPECT_EQ(
            db.execute("INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (10, 1);"
                       "INSERT INTO Featured (featured_idx, instrument_key, preset_key) VALUES (5, 53, 10),"
                       " (9, 53, 8);"),
            0);
    }

    // The names in the order of the installed rows. Comparing this list therefore checks the order
    // as well as the selection.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& row : mBrowser.GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }

    // The reference: hex names, so that any byte reads back as it was.
    std::vector<std::string> Reference(const std::string& sql) const
    {
        // The sqlite3 program reads the file itself, so the expected rows do not pass through the
        // browser's own query code. Each line it prints is one row. No output gives an empty list.
        std::istringstream lines(RunSqliteShell(mPath, sql));
        std::vector<std::string> names;
        for (std::string line; std::getline(lines, line);)
        {
            std::string name;
            // Two hex digits make one byte: "4F27" becomes "O'", and the two bytes of "Ü" come
            // back from "C39C". The bound i + 1 keeps substr on whole pairs, so a lone last
            // character is passed over.
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                name += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
            names.push_back(name);
        }
        return names;
    }

    // The order of these three members is needed: they are initialised as declared, mPath is built
    // from mRoot, and mBrowser opens mPath. On the way out the browser is destroyed before the
    // root that holds its file.
    Velkaro::Testing::TempRoot mRoot;
    std::string mPath;
    PresetBrowserController mBrowser;
};

// The left joins keep presets that have no designer or featured row, such as "100%", while the
// plain join on Packs drops a preset without a pack. The text ends in a blank so that a further
// condition or an ORDER BY can be appended directly.
const std::string kVisible =
    "FROM Preset_Id pi JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer LEFT JOIN Featured f ON f.preset_key = pi.key_id WHERE pi.hide_in_browser = 0 AND "
    "pi.instrument_key = 53 ";

TEST_F(ResultQueryTest, SwitchesAndOrdersGiveTheReferenceRows)
{
    // mReference is the tail that turns kVisible into the statement expected to give the same rows
    // in the same order as mOptions.
    struct Case
    {
        const char* mWhat;
        PresetBrowserController::ResultOptions mOptions;
        std::string mReference;
    };
    using Options = PresetBrowserController::ResultOptions;
    // Each options object starts from the defaults and changes only what its case is about, so a
    // failing case points at one switch or one pair of sort keys.
    Options favourites;
    favourites.mFavoritesOnly = true;
    Options user;
    user.mUserPresetsOnly = true;
    Options recent;
    recent.mRecentlyOpenedOnly = true;
    Options descending;
    descending.mSortDescending = true;
    // The reference for this case orders by designer and then by name, which ties sort key 3 to
    // the designer and key 1 to the preset's name.
    Options byDesigner;
    byDesigner.mSortKey = 3;
    byDesigner.mSecondSortKey = 1;
    Options featured;
    featured.mFeaturedOrder = true;
    Options favouritesFirst;
    favouritesFirst.mFavoritesFirst = true;
    // SQLite sorts NULL below every value, so the descending featured index puts presets without a
    // featured row last: "Über Pad" (9), Echo (5), then the others by name. The recently opened
    // case gives beta (30), kDrop (20) and O'Brien (10), as a time of 0 is left out.
    const Case cases[] = {
        {"all", Options{}, "ORDER BY LOWER(pi.name), LOWER(sd.name)"},
        {"favourites only", favourites, "AND pi.favorite = 1 ORDER BY LOWER(pi.name)"},
        {"user presets only", user, "AND p.factory = 0 ORDER BY LOWER(pi.name)"},
        {"recently opened", recent, "AND pi.time_last_open <> 0 ORDER BY pi.time_last_open DESC LIMIT 100"},
        {"descending", descending, "ORDER BY LOWER(pi.name) DESC"},
        {"by designer, then name", byDesigner, "ORDER BY LOWER(sd.name), LOWER(pi.name)"},
        {"featured first", featured, "ORDER BY f.featured_idx DESC, LOWER(pi.name)"},
        {"favourites first, nothing left out", favouritesFirst, "ORDER BY pi.favorite DESC, LOWER(pi.name)"},
    };
    for (const Case& c : cases)
    {
        const Options& o = c.mOptions;
        mBrowser.filterPresetList(o.mSearchText, o.mFavoritesOnly, o.mFavoritesFirst, o.mFeaturedOrder,
                                  o.mRecentlyOpenedOnly, o.mUserPresetsOnly, o.mSortKey, o.mSortDescending,
                                  o.mSecondSortKey, o.mSecondSortDescending);
        // Whole lists are compared, so a missing row, a row too many and a wrong order all fail
        // here.
        EXPECT_EQ(Names(), Reference("SELECT hex(pi.name) " + kVisible + c.mReference + ";")) << c.mWhat;
        EXPECT_EQ(mBrowser.GetPendingIndex(), -1);
    }
    // All ten rows are still there, the hidden one and the one of another instrument included, so
    // listing a preset named like a DROP statement ran nothing.
    EXPECT_EQ(RunSqliteShell(mPath, "PRAGMA integrity_check; SELECT COUNT(*) FROM Preset_Id;"), "ok\n10");
}

TEST_F(ResultQueryTest, SearchIgnoresBlanksAndCaseAndTakesHostileTextAsText)
{
    struct Case
    {
        std::string mSearch;
        std::vector<std::string> mNames;
    };
    // Blanks are ignored on both sides: "ALP HA" finds Alpha, and "warmtone" finds Echo through
    // its tag "Warm Tone". "round" finds beta by its comment. "0_" becomes the pattern "%0_%",
    // which fits "100%" because a further character follows a 0. "'%" lists both names that hold
    // an apostrophe, in name order.
    const Case cases[] = {
        {"o'b", {"O'Brien"}},
        {"ALP HA", {"Alpha"}},
        {"round", {"beta"}},
        {"warmtone", {"Echo"}},
        {kDrop, {kDrop}},
        {"ÜBER", {"Über Pad"}},
        {kLong, {kLong}},
        {"zzz", {}},
        // A typed "_" stands for any one character, as LIKE reads it.
        {"0_", {"100%"}},
        {"_id;", {kDrop}},
        {"; drop", {kDrop}},
        {"'%", {kDrop, "O'Brien"}},
        {"'; DELETE FROM Preset_Id; --", {}},
    };
    for (const Case& c : cases)
    {
        mBrowser.filterPresetList(c.mSearch, false, false, false, false, false, 1, false, 3, false);
        // The message is cut to 20 characters because one of the searches is 10,000 long.
        EXPECT_EQ(Names(), c.mNames) << c.mSearch.substr(0, 20);
    }
    // The pattern becomes "%%%", which fits any name, so the count must equal that of the
    // reference without a search.
    mBrowser.filterPresetList("%", false, false, false, false, false, 1, false, 3, false);
    EXPECT_EQ(Names().size(), Reference("SELECT hex(pi.name) " + kVisible + ";").size())
        << "a typed % is a wildcard";
    EXPECT_EQ(RunSqliteShell(mPath, "PRAGMA integrity_check; SELECT COUNT(*) FROM Preset_Id;"), "ok\n10");
}

// A search lists the rows that match by name first, then those that match
// by comment, then by tag; the sort keys order each group.
TEST_F(ResultQueryTest, SearchRowsComeByWhatTheyMatched)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    ASSERT_EQ(
        db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, sound_designer, instrument_key, "
                   "comment, file_path, time_last_save) VALUES (20, 'Zwarm', 1, 1, 1, 53, '', '/p/20', "
                   "'0'), (21, 'Yrow', 1, 1, 1, 53, 'warm', '/p/21', '0');"),
        0);
    // By name alone the order would be Echo, Yrow, Zwarm. The expected list is the exact reverse,
    // so it can only come out if the kind of match is ranked before the sort key.
    mBrowser.filterPresetList("warm", false, false, false, false, false, 1, false, 3, false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Zwarm", "Yrow", "Echo"}));
}

// The list of presets opened last holds the hundred opened most recently.
TEST_F(ResultQueryTest, TheRecentlyOpenedListHoldsTheHundredOpenedLast)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    // With times from 9000 to 9100 these 101 rows are all newer than the three opened presets of
    // the fixture (10, 20 and 30). Of the 104 the newest hundred are "Opened 100" down to "Opened
    // 1". Keys from 100 on stay clear of the fixture's.
    for (int64_t i = 0; i < 101; ++i)
        ASSERT_EQ(
            db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, sound_designer, "
                       "instrument_key, time_last_open, file_path, time_last_save) VALUES (?, ?, 1, 1, 1, "
                       "53, ?, ?, '0')",
                       {100 + i, "Opened " + std::to_string(i), 9000 + i, "/p/o" + std::to_string(i)}),
            0);
    mBrowser.filterPresetList("", false, false, false, true, false, 1, false, 3, false);
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "Opened 100");
    EXPECT_TRUE(std::find(names.begin(), names.end(), "Opened 0") == names.end())
        << "the one opened longest ago is left out";
}

// The typed text reaches SQLite as a bound value only: neither the result
// statement nor an open column's statement holds it, quoted or not, and
// both find what the text finds.
TEST_F(ResultQueryTest, TheSearchTextIsBoundNotWrittenIntoTheStatements)
{
    const std::string text = "o'b";
    // The column has to be open before the query runs for its matching names to be read along with
    // the rows. O'Brien lies in pack 2, hence "Mine" below.
    mBrowser.GetPacksController().SetOpen(true);
    mBrowser.filterPresetList(text, false, false, false, false, false, 1, false, 3, false);
    EXPECT_EQ(Names(), std::vector<std::string>{"O'Brien"});
    EXPECT_EQ(mBrowser.GetPacksController().GetMatchingNames(), (std::set<std::string>{"Mine"}));

    // A search gives one bound value: the text in lower case, without its blanks, between two "%".
    // A typed "_" or "%" is kept unescaped, which is why " A_B% " ends in two percent signs. An
    // empty search binds nothing.
    const std::vector<Database::Value> expected{std::string("%o'b%")};
    EXPECT_EQ(PresetBrowserController::BuildSearchValues(text), expected);
    EXPECT_EQ(PresetBrowserController::BuildSearchValues(" A_B% "),
              (std::vector<Database::Value>{std::string("%a_b%%")}));
    EXPECT_TRUE(PresetBrowserController::BuildSearchValues("").empty());
    const std::string statement = mBrowser.BuildResultQuery(mBrowser.GetResultOptions());
    // Looking for "o'" catches the text in both forms, since the quoted spelling "o''b" contains
    // it too.
    EXPECT_EQ(statement.find("o'"), std::string::npos) << statement;
    const auto queries = mBrowser.BuildMatchingNamesQueries(mBrowser.GetLastFilterConditions());
    // Without this check an empty list would let the loop below pass without having looked at a
    // single statement.
    ASSERT_FALSE(queries.empty());
    for (const auto& query : queries)
    {
        EXPECT_EQ(query.mStatement.find("o'"), std::string::npos) << query.mStatement;
        EXPECT_EQ(query.mValues, expected) << query.mStatement;
    }
}

TEST_F(ResultQueryTest, RowsCarryTheirColumns)
{
    mBrowser.filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    const auto& rows = mBrowser.GetResultRows();
    const auto beta =
        std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.mId.mName == "beta"; });
    // The iterator is dereferenced below, so a missing row has to end the test here. The expected
    // values are those of the fixture's second row: pack 2, type 2, designer 1, favourite.
    ASSERT_NE(beta, rows.end());
    EXPECT_EQ(beta->mId.mPackName, "Mine");
    EXPECT_EQ(beta->mId.mType, "Pad");
    EXPECT_EQ(beta->mId.mSoundDesigner, "Ann");
    EXPECT_TRUE(beta->mId.mIsFavorite);
    EXPECT_FALSE(beta->mId.mIsFactory);
    EXPECT_EQ(beta->mId.mInstrumentId, 53u);
    EXPECT_EQ(beta->mKey, 2);
    EXPECT_FALSE(beta->mFeatured);
    const auto hundred =
        std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.mId.mName == "100%"; });
    ASSERT_NE(hundred, rows.end()) << "a preset without type or designer rows is listed";
    EXPECT_TRUE(std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.mFeatured; }) !=
                rows.end());
}

TEST_F(ResultQueryTest, HeaderSwitchesStoreTheirArgumentAndOnlyReorder)
{
    mBrowser.UpdateResults(true, false);
    const size_t all = mBrowser.GetResultRows().size();
    // The featured switch set in one round is still in force when the next one sets the
    // favourites. In the second round that puts "Über Pad", no favourite, at the front, as the
    // check for false needs. The row count stays the same because both switches order rows and
    // leave none out.
    for (const bool on : {true, false, true})
    {
        mBrowser.SetFavoritesFirst(on);
        EXPECT_EQ(mBrowser.GetResultOptions().mFavoritesFirst, on);
        EXPECT_EQ(mBrowser.GetResultRows().size(), all);
        EXPECT_EQ(mBrowser.GetResultRows().front().mId.mIsFavorite, on);
        mBrowser.SetFeaturedOrder(on);
        EXPECT_EQ(mBrowser.GetResultOptions().mFeaturedOrder, on);
        EXPECT_EQ(mBrowser.GetResultRows().size(), all);
    }
    // The last round left both switches on. With the favourites off again only the featured order
    // remains, and index 9 comes before Echo's 5.
    mBrowser.SetFavoritesFirst(false);
    EXPECT_EQ(mBrowser.GetResultRows().front().mId.mName, "Über Pad")
        << "featured order on: the highest index first";
}

TEST_F(ResultQueryTest, ConditionsAndSortKeys)
{
    // No instruments gives a condition that is true for every row, so callers can join it with AND
    // unchanged. In the next case a preset of instrument 53 counts in any mode, one of instrument
    // 26 only where mode is 1. Passing true appends the list of excluded instruments.
    EXPECT_EQ(mBrowser.GetInstrumentCondition({}, false), "(0=0)");
    EXPECT_EQ(mBrowser.GetInstrumentCondition({"53", "26"}, false),
              "( (pi.instrument_key IN (53)) OR (pi.mode=1 AND pi.instrument_key IN (26)) )");
    EXPECT_EQ(mBrowser.GetInstrumentCondition({"26"}, true),
              "( (pi.mode=1 AND pi.instrument_key IN (26)) ) AND (pi.instrument_key NOT IN "
              "(1,7,16,17,18,28,38,58,59,60))");
    // Keys without an expression give an empty string. With such a first key the result statement
    // has no ORDER BY at all, although the call below also passes 3 as second key.
    EXPECT_EQ(PresetBrowserController::GetSortExpression(0), "");
    EXPECT_EQ(PresetBrowserController::GetSortExpression(7), "");
    EXPECT_NE(PresetBrowserController::GetSortExpression(5).find("LOWER('Brimsel Factory')"),
              std::string::npos);
    mBrowser.filterPresetList("a", false, false, false, false, false, 0, false, 3, false);
    EXPECT_EQ(mBrowser.BuildResultQuery(mBrowser.GetResultOptions()).find("ORDER BY"), std::string::npos)
        << "sort key 0 orders nothing, even while searching";
}

TEST(ResultRows, ARowWithoutInstrumentOrOutsideTheListLoadsNothing)
{
    Velkaro::Testing::TempRoot root("tavorin-result-rows");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {});
    Database& db = browser.GetModel().GetDatabase();
    ASSERT_EQ(
        db.execute(
            "INSERT INTO Instruments (key_id, name, version) VALUES (0, 'None', '1'), (53, 'Tavorin', '1');"
            "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'P', 0);"
            "INSERT INTO Preset_Id (key_id, name, pack, sound_designer, instrument_key, file_path, "
            "time_last_save) VALUES (1, 'A', 1, 0, 0, '/p/a', '0'), (2, 'B', 1, 0, 53, '/p/b', '0'),"
            " (3, 'C', 1, 0, 53, '', '0');"),
        0);
    browser.filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    ASSERT_EQ(browser.GetResultRows().size(), 3u) << "no instrument keys: every instrument";
    struct Case
    {
        const char* mWhat;
        int32_t mRow;
        int32_t mCurrent;
    };
    // The order of the cases is part of the test. Rows outside the list, without an instrument or
    // without a file leave the current index at -1. Row 1 sets it, and the rejected row 0 after it
    // must leave it at 1.
    const Case cases[] = {
        {"before the list", -1, -1}, {"past the list", 3, -1}, {"no instrument", 0, -1},
        {"no file", 2, -1},          {"a preset", 1, 1},       {"no instrument again", 0, 1},
    };
    for (const Case& c : cases)
    {
        // The return value is false for a valid preset too, as the browser was built with a null
        // manager. Only the current index and path tell an accepted row from a rejected one.
        EXPECT_FALSE(browser.LoadResultRow(c.mRow)) << c.mWhat << ": without a preset manager nothing loads";
        EXPECT_EQ(browser.GetCurrentIndex(), c.mCurrent) << c.mWhat;
    }
    EXPECT_EQ(browser.GetCurrentPresetPath(), "/p/b");
}

TEST(ResultShuffle, IsTheReferencePermutationAndUniform)
{
    using Row = PresetBrowserController::PresetResultRow;
    std::vector<Row> rows(4);
    for (int i = 0; i < 4; ++i)
        rows[static_cast<size_t>(i)].mKey = i;
    std::mt19937 engine(5489u);
    PresetBrowserController::ShuffleResultRows(rows.begin(), rows.end(), engine);
    std::vector<Row> expected(4);
    for (int i = 0; i < 4; ++i)
        expected[static_cast<size_t>(i)].mKey = i;
    // The reference starts from the same seed and must draw in the same order: for each position i
    // from the front, one number from i to 3, three draws for four rows. The expected order is
    // computed, not written down, because the standard leaves the algorithm of
    // uniform_int_distribution to the library.
    std::mt19937 reference(5489u);
    for (std::ptrdiff_t i = 0; i + 1 < 4; ++i)
        std::swap(
            expected[static_cast<size_t>(i)],
            expected[static_cast<size_t>(std::uniform_int_distribution<std::ptrdiff_t>(i, 3)(reference))]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[static_cast<size_t>(i)].mKey, expected[static_cast<size_t>(i)].mKey);

    // Each of the 24 orders of 4 rows, 24,000 draws: chi-square with 23
    // degrees of freedom stays below 49.7 (p = 0.001).
    std::mt19937 draws(12345u);
    // An order is counted under its four keys read as base-4 digits, so 4 * 4 * 4 * 4 = 256 cells
    // are enough. The order 3, 2, 1, 0 lands in cell 3 * 64 + 2 * 16 + 1 * 4 + 0 = 228.
    std::vector<int> counts(256, 0);
    for (int n = 0; n < 24000; ++n)
    {
        std::vector<Row> r(4);
        for (int i = 0; i < 4; ++i)
            r[static_cast<size_t>(i)].mKey = i;
        PresetBrowserController::ShuffleResultRows(r.begin(), r.end(), draws);
        ++counts[static_cast<size_t>(r[0].mKey * 64 + r[1].mKey * 16 + r[2].mKey * 4 + r[3].mKey)];
    }
    double chi = 0.0;
    int orders = 0;
    // 24,000 draws over 24 orders make 1000 expected each; a cell with 1030 adds 30 * 30 / 1000 =
    // 0.9. Empty cells are skipped because most of the 256 are no permutation. An order that was
    // never drawn therefore adds nothing to the sum and shows only in the count of orders.
    for (const int c : counts)
        if (c > 0)
        {
            ++orders;
            chi += (c - 1000.0) * (c - 1000.0) / 1000.0;
        }
    EXPECT_EQ(orders, 24);
    EXPECT_LT(chi, 49.7);
}

} // namespace

namespace
{

// Each keystroke of a search gives the rows its whole statement gives on the
// file, whether the rows were narrowed from the keystroke before or queried
// anew: a row that matches by its comment or a tag after matching by name,
// the text typed over an empty search, a row written between keystrokes.
TEST_F(ResultQueryTest, TypingASearchGivesTheRowsOfItsWholeStatement)
{
    Database& db = mBrowser.GetModel().GetDatabase();
    // The three ways to match now lie on different rows for "echo": Echo by name, Alpha by comment
    // and "100%" by tag. Typing on to "echoe" leaves only "100%", through "Echoes".
    ASSERT_EQ(db.execute("UPDATE Preset_Id SET comment = 'echo chamber' WHERE name = 'Alpha';"
                         "INSERT INTO Tags (key_id, name) VALUES (2, 'Echoes');"
                         "INSERT INTO Preset_Tags (preset_key, tag_key) VALUES (7, 2);"),
              0);
    // The search's pattern written in for the sqlite3 program (these texts
    // hold no quote).
    const auto statementRows = [&]
    {
        // The options are read at each call, so this must run after the search has been typed. It
        // then rebuilds the statement of that very keystroke.
        const PresetBrowserController::ResultOptions& options = mBrowser.GetResultOptions();
        std::string statement = mBrowser.BuildResultQuery(options);
        const std::vector<Database::Value> values =
            PresetBrowserController::BuildSearchValues(options.mSearchText);
        // The values are tested first, as an empty search has none and front() would be invalid.
        // The next find starts at the text just written in, so the loop ends only because no
        // pattern contains "?1" itself.
        for (std::size_t at = statement.find("?1"); !values.empty() && at != std::string::npos;
             at = statement.find("?1", at))
            statement.replace(at, 2, Database::Quote(std::get<std::string>(values.front())));
        return Reference("SELECT hex(pName) FROM (" + statement + ");");
    };
    const auto type = [&](const std::string& text)
    { mBrowser.filterPresetList(text, false, false, false, false, false, 1, false, 3, false); };
    struct Step
    {
        const char* mText;
        const char* mWrite;
    };
    // "a" does not continue "echoe", so its rows cannot come from the list before. The write at
    // "alp" renames Echo, which did not match "al", so narrowing the earlier rows would miss it.
    // "alpac" adds a new row in the same way, and "alpacat" finds just that one, as "alpaca two"
    // is matched without its blank.
    const Step steps[] = {
        {"", nullptr},
        {"e", nullptr},
        {"ec", nullptr},
        {"ech", nullptr},
        {"ec ho", nullptr},
        {"echoe", nullptr},
        {"a", nullptr},
        {"al", nullptr},
        {"alp", "UPDATE Preset_Id SET name = 'Alpaca' WHERE name = 'Echo';"},
        {"alpa", nullptr},
        {"alpac", "INSERT INTO Preset_Id (key_id, name, pack, type_v2, sound_designer,"
                  " instrument_key, file_path, time_last_save) VALUES (20, 'alpaca"
                  " two', 1, 1, 1, 53, '/p/20', '0');"},
        {"ALPACA", nullptr},
        {"alpacat", nullptr},
    };
    for (const Step& step : steps)
    {
        // The write goes through the sqlite3 program, which means another connection than the
        // browser's, and before the keystroke that has to take it into account. An empty output
        // means the program reported nothing.
        if (step.mWrite != nullptr)
            ASSERT_EQ(RunSqliteShell(mPath, step.mWrite), "");
        type(step.mText);
        EXPECT_EQ(Names(), statementRows()) << '"' << step.mText << '"';
    }
    // A write of this connection is seen as well.
    type("o");
    // The name is part of the statement's text here, so its apostrophe is doubled; a single one
    // would end the literal after the "O".
    ASSERT_EQ(db.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = 'O''Brien'"), 0);
    type("ob");
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names, statementRows());
    EXPECT_TRUE(std::find(names.begin(), names.end(), "O'Brien") == names.end());
}

} // namespace
