/*
 * Drives a preset browser controller that has no preset index to read from, so its answers come
 * from state set by the test, from files in a temporary folder or from result rows handed in
 * directly. The path, toolbar and sort checks run through tables of cases. The toolbar and sort
 * checks build a fresh controller for each case, so no current row or sort order carries over.
 * Order matters there: rows go in before one is loaded, and a starting sort order is set before
 * the click.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace
{

using Velkaro::JuceVelkaroLib::HardwareDisplayName;
using Velkaro::JuceVelkaroLib::IPresetManager;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::PresetDataId;

TEST(PresetBrowserController, AnEmptyDatabaseAnswersNoResults)
{
    // With a null manager there is no presets folder to scan, so the populate call below needs no
    // wait: the initialising flag must already be down when it is read at the end.
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {"Tavorin"});
    browser.Initialise();
    browser.PopulateDatabase(true, true, false);
    EXPECT_FALSE(browser.PresetNameExists("Init"));
    EXPECT_FALSE(browser.PackExists("Factory"));
    EXPECT_TRUE(browser.QueryPackNames(2, 2, 67).empty());
    EXPECT_TRUE(browser.QueryTypesOfPack(2, "", 2, 67).empty());
    EXPECT_EQ(browser.BrowsePresets(1, 0.0f), HardwareDisplayName{});
    EXPECT_FALSE(browser.SelectNextPreset(true).second);
    EXPECT_FALSE(browser.IsPlaylistModeActive());
    EXPECT_FALSE(browser.IsInitialisingDatabase());
}

// The refusal names the operation and its fixed line, not a file of ours.
TEST(PresetBrowserController, WithoutPlaylistsThePlaylistControllerIsRefused)
{
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    Velkaro::Testing::TempRoot root("tavorin-browser-refusal");
    // Declared after the temporary root, so it is destroyed first, while its folder still exists.
    // It must also exist before the refused call, whose log line is checked below.
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ninit debug\n");
    try
    {
        browser.GetPlaylistController();
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_STREQ(error.what(),
                     "The playlist controller is notinitialized yet.(GetPlaylistController:4719)");
    }
    EXPECT_TRUE(
        log.Contains("init", "error", "PresetBrowserController : PlaylistController not initialized yet !"))
        << ::testing::PrintToString(log.GetLines());
}

TEST(PresetBrowserController, BrowseTextStarsTheLoadedPreset)
{
    // The mark takes one column whether or not the preset is loaded, a star or a space, so names
    // line up: with "Init" loaded, "Init" gives "*Init" and "Bass" gives " Bass".
    PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
    browser.SetLoadedPresetName("Init");
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Init"), "Preset:\n*Init");
    EXPECT_EQ(browser.GetBrowseDisplayText({}, "Bass"), "Preset:\n Bass");
}

TEST(PresetBrowserController, WithoutADatabaseAPresetIsFoundWhereASavePutsIt)
{
    namespace fs = std::filesystem;
    Velkaro::Testing::TempRoot root("tavorin-browser-path");
    // The browser receives only a pointer to this manager, so the manager is declared first and
    // outlives it.
    IPresetManager manager;
    manager.mPresetsRootFolder = (fs::path(root.GetPath()) / "Presets").string();
    const fs::path product = fs::path(manager.mPresetsRootFolder) / "Tavorin";
    // Two files share the name Bell, one in the pack and one directly under User. A lookup that
    // lost the pack would find the second one, while the table accepts only the pack's file or
    // nothing.
    for (const fs::path& file : {product / "User" / "Mine" / "Bell", product / "User" / "Bell"})
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "preset";
    }
    PresetBrowserController browser("", &manager, {"Tavorin"});

    // Asking for Bell in Mine as a factory preset shows what the match flag does: with it the user
    // file is rejected and the answer is empty, without it the same file is found. A nonzero
    // playlist value gives no path even though name and pack exist.
    const struct
    {
        const char* what;
        std::string name;
        std::string pack;
        bool factory;
        int32_t playlist;
        bool matchFactory;
        std::string found;
    } cases[] = {
        {"a user preset", "Bell", "Mine", false, 0, true, (product / "User" / "Mine" / "Bell").string()},
        {"the factory flag must match", "Bell", "Mine", true, 0, true, ""},
        {"or not", "Bell", "Mine", true, 0, false, (product / "User" / "Mine" / "Bell").string()},
        {"a preset not stored", "Gong", "Mine", false, 0, false, ""},
        {"a playlist preset", "Bell", "Mine", false, 1, false, ""},
        {"no name", "", "Mine", false, 0, false, ""},
        // A stored pack name never leads out of its folder.
        {"a pack of '..'", "Bell", "..", false, 0, false, ""},
        {"a name with a path", "Mine/Bell", "..", false, 0, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetDataId id;
        id.mName = c.name;
        id.mPackName = c.pack;
        id.mIsFactory = c.factory;
        id.mPlaylistPreset = c.playlist;
        id.mInstrumentId = 53;
        EXPECT_EQ(browser.GetPresetFilePath(id, c.matchFactory), c.found);
    }
    EXPECT_EQ(PresetBrowserController("", nullptr, {}).GetPresetFilePath(PresetDataId(), false), "")
        << "a browser of no manager knows no folder";
}

// The toolbar's steps pass over rows without a file and stop at a row
// without an instrument, which never becomes current.
TEST(PresetBrowserController, ToolbarStepsPassOverRowsWithoutFileAndStopAtOnesWithoutInstrument)
{
    using Row = PresetBrowserController::PresetResultRow;
    const auto row = [](const char* name, const char* path, uint32_t instrument)
    {
        Row r;
        r.mId.mName = name;
        r.mId.mPackName = "Mine";
        r.mId.mInstrumentId = instrument;
        r.mPath = path;
        return r;
    };
    // Indexes run from 0 to 4: B at 1 has no file and D at 3 has no instrument. Next from A
    // therefore skips 1 and lands on 2, while next from C meets D and stays on 2.
    const std::vector<Row> rows = {row("A", "/p/A", 53), row("B", "", 53), row("C", "/p/C", 53),
                                   row("D", "/p/D", 0), row("E", "/p/E", 53)};
    // A result of -1 means the list ended in that direction and the current row is kept. A result
    // equal to the start means the step was stopped by D.
    const struct
    {
        const char* what;
        int32_t start; // -1: nothing current
        bool next;
        int32_t result;
        int32_t current;
    } cases[] = {
        {"next from nothing: the first row with a file", -1, true, 0, 0},
        {"next passes over a row without file", 0, true, 2, 2},
        {"next stops at a row without instrument", 2, true, 2, 2},
        {"previous passes over a row without file", 2, false, 0, 0},
        {"previous from nothing: the first row", -1, false, 0, 0},
        {"previous on the first row", 0, false, -1, 0},
        {"previous stops at a row without instrument", 4, false, 4, 4},
        {"next on the last row", 4, true, -1, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
        browser.SetResultRows(rows);
        // A start of -1 skips the load, which leaves the new controller with no current row.
        if (c.start >= 0)
        {
            browser.LoadResultRow(c.start);
            ASSERT_EQ(browser.GetCurrentIndex(), c.start);
        }
        EXPECT_EQ(c.next ? browser.SelectNextResult() : browser.SelectPreviousResult(), c.result);
        EXPECT_EQ(browser.GetCurrentIndex(), c.current);
        EXPECT_EQ(browser.GetCurrentPresetPath(), rows[static_cast<std::size_t>(c.current)].mPath);
    }
}

// A sort click keeps the name order (or the featured order, which sorts by
// name) as the second key when it sorts by a column, and keeps the second
// key when it sorts by name.
TEST(PresetBrowserController, ASortClickKeepsTheNameOrderAsTheSecondKey)
{
    // The first two labels and numbers show the rule: sorting by type from featured (6) moves 6 to
    // the second key, while sorting by name keeps the old second key 3. From type (2) to pack, the
    // name order is already second and stays there.
    const struct
    {
        const char* what;
        int32_t key;
        int32_t second;
        int32_t column;
        uint32_t content;
        int32_t newKey;
        int32_t newSecond;
    } cases[] = {
        {"featured, then the name column", 6, 3, 0, 0, 1, 3},
        {"featured, then the type column", 6, 3, 1, 0, 2, 6},
        {"designer, then the name column", 3, 4, 0, 0, 1, 3},
        {"type, then the pack content", 2, 1, 2, 1, 5, 1},
        {"name, then a content out of the table", 1, 3, 2, 7, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetBrowserController browser("/nowhere/presets.db", nullptr, {});
        // The first key starts descending and the second ascending, so the direction found after
        // the click tells which of them became the second key. This works because the two keys
        // differ in each case.
        browser.filterPresetList("", false, false, false, false, false, c.key, true, c.second, false);
        browser.SortByColumn(c.column, c.content, true);
        const PresetBrowserController::ResultOptions& options = browser.GetResultOptions();
        EXPECT_EQ(options.mSortKey, c.newKey);
        EXPECT_FALSE(options.mSortDescending);
        EXPECT_EQ(options.mSecondSortKey, c.newSecond);
        EXPECT_EQ(options.mSecondSortDescending, c.newSecond == c.key) << "the moved key keeps its direction";
    }
}

} // namespace
