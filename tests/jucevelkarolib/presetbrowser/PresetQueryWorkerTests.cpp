// ctest-labels: tsan
// The result query on the query worker: the rows and the open column's
// matching names it installs are those of the message thread's own query; a
// reply whose query was superseded, by a newer worker query or a query run
// on the message thread, is dropped; a controller closed while its worker
// reads goes at once, and the reply it had posted finds nobody. The same for
// the filter columns' reload the end of a pass reads on the column worker.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::JuceVelkaroLib::SmartFilledController;

class PresetQueryWorker : public ::testing::Test
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser(int presets)
    {
        auto browser = OpenBrowser(mRoot.File("db" + std::to_string(mFiles++) + ".db3"));
        Database& db = browser->GetModel().GetDatabase();
        const std::string count = std::to_string(presets);
        EXPECT_EQ(db.execute("BEGIN;"
                             "INSERT OR IGNORE INTO Packs (key_id, name, factory) VALUES (1, 'Pack 1', 1),"
                             " (2, 'Pack 2', 0), (3, 'Pack 3', 1);"
                             "INSERT OR IGNORE INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad');"
                             "INSERT OR IGNORE INTO Sound_Designers (key_id, name) VALUES (1, 'Ann');"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                             count +
                             ") INSERT OR IGNORE INTO Preset_Id (key_id, name, pack, type_v2, "
                             "sound_designer, instrument_key, comment, file_path, mode, time_last_save)"
                             " SELECT i, 'Preset ' || i, 1 + i % 3, 1 + i % 2, 1, 53, '', '/p/' || i, 0, "
                             "'0' FROM n;"
                             "COMMIT;"),
                  0);
        browser->UpdateSmartFilledControllers(false);
        browser->GetPacksController().SetOpen(true);
        return browser;
    }

    static std::unique_ptr<PresetBrowserController> OpenBrowser(const std::string& path)
    {
        return std::make_unique<PresetBrowserController>(path, nullptr, std::vector<std::string>{"Tavorin"});
    }

    // Something in every column: subtypes under both types, characteristics
    // of two kinds, tags, variations and designers on either side of the
    // designers column's fewest presets.
    static void FillEveryColumn(Database& db)
    {
        EXPECT_EQ(
            db.execute(
                "BEGIN;"
                "INSERT INTO Sound_Designers (key_id, name) VALUES (2, 'Bob'), (3, 'Cy');"
                "INSERT INTO Subtypes_V2 (key_id, name, type_key) VALUES (1, 'Sub', 1),"
                " (2, 'Fat', 1), (3, 'Airy', 2);"
                "INSERT INTO Characteristics_Types (key_id, name) VALUES (1, 'Styles'), "
                "(2, 'Genres');"
                "INSERT INTO Characteristics (key_id, name, type_key) VALUES (1, 'Warm', 1),"
                " (2, 'Cold', 1), (3, 'Jazz', 2);"
                "INSERT INTO Tags (key_id, name) VALUES (1, 'tag a'), (2, 'tag b');"
                "INSERT INTO Variations (key_id, name, variation_idx, instrument_id) VALUES"
                " (1, 'Mono', 0, 53), (2, 'Poly', 1, 53);"
                "UPDATE Preset_Id SET subtype_v2 = CASE WHEN type_v2 = 2 THEN 3 ELSE 1 + key_id % 2 END,"
                " sound_designer = CASE WHEN key_id % 50 = 0 THEN 2 WHEN key_id % 4 = 0 THEN 3 "
                "ELSE 1 END, instrument_variation_key_id = 1 + key_id % 2;"
                "INSERT INTO Preset_Characteristics (preset_key, characteristic_key)"
                " SELECT key_id, 1 + key_id % 3 FROM Preset_Id WHERE key_id % 7 != 0;"
                "INSERT INTO Preset_Tags (preset_key, tag_key) SELECT key_id, 1 + key_id % 2"
                " FROM Preset_Id WHERE key_id % 5 = 0;"
                "COMMIT;"),
            0);
    }

    static std::vector<SmartFilledController*> Columns(PresetBrowserController& browser)
    {
        return {&browser.GetFilterTypesController(),
                &browser.GetFilterSubtypesController(),
                &browser.GetFilterCharacteristicsController(),
                &browser.GetFilterTagsController(),
                &browser.GetFilterVariationsController(),
                &browser.GetFilterDesignersController(),
                &browser.GetPacksController(),
                &browser.GetBankListController()};
    }

    // What the columns hold after a reload, one line each, for a readable
    // difference.
    static std::string ColumnLists(PresetBrowserController& browser)
    {
        std::ostringstream lists;
        const auto list = [&](const std::vector<std::string>& names)
        {
            for (const std::string& name : names)
                lists << " '" << name << "'";
        };
        for (SmartFilledController* column : Columns(browser))
        {
            lists << column->GetDisplayName() << ":";
            list(column->GetItems());
            lists << " | selected:";
            list({column->GetSelection().begin(), column->GetSelection().end()});
            lists << " | matching:";
            list({column->GetMatchingNames().begin(), column->GetMatchingNames().end()});
            lists << "\n";
        }
        for (const auto& [type, subtypes] : browser.GetFilterSubtypesController().GetSubtypesByType())
        {
            lists << "subtypes of " << type << ":";
            list(subtypes);
            lists << "\n";
        }
        for (const auto& [type, names] : browser.GetFilterCharacteristicsController().GetNamesByType())
        {
            lists << "characteristics of " << type << ":";
            list(names);
            lists << "\n";
        }
        for (const auto& [designer, count] : browser.GetFilterDesignersController().GetDesignerCounts())
            lists << "presets of " << designer << ": " << count << "\n";
        return lists.str();
    }

    static void Search(PresetBrowserController& browser, const std::string& text)
    {
        browser.filterPresetList(text, false, false, false, false, false,
                                 PresetBrowserController::kSortByName, false,
                                 PresetBrowserController::kSortBySoundDesigner, false);
    }

    static std::vector<std::string> Names(const PresetBrowserController& browser)
    {
        std::vector<std::string> names;
        for (const auto& row : browser.GetResultRows())
            names.push_back(row.mId.mName);
        return names;
    }

    // Until the worker is idle and every message it posted was delivered.
    static bool Settle(PresetBrowserController& browser)
    {
        return dialog_test::PumpUntil(
                   [&] { return !browser.IsQueryWorkerBusy() && !browser.IsColumnWorkerBusy(); }) &&
               dialog_test::PumpUntil([] { return !juce::dispatchNextMessageOnSystemQueue(true); });
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-query-worker"};
    int mFiles = 0;
    // This thread is the message thread, as the browser's GUI would run it.
    const juce::ScopedJuceInitialiser_GUI mToolkit;
};

TEST_F(PresetQueryWorker, InstallsTheRowsAndColumnNamesOfTheSameQueryOnTheMessageThread)
{
    auto browser = MakeBrowser(300);
    browser->GetFilterTypesController().SetSelectedItems({"Pad"}, false);
    for (const std::string text : {"", "preset 1", "preset 29", "nothing like it", "1_", "'%9", "o'; --"})
    {
        Search(*browser, text);
        const std::vector<std::string> expectedRows = Names(*browser);
        const auto expectedPacks = browser->GetPacksController().GetMatchingNames();

        browser->SetQueriesOnWorker(true);
        browser->GetPacksController().SetMatchingNames(std::set<std::string>{"stale"});
        Search(*browser, text);
        EXPECT_TRUE(browser->HasQueryPending()) << text;
        ASSERT_TRUE(Settle(*browser));
        EXPECT_FALSE(browser->HasQueryPending()) << text;
        EXPECT_EQ(Names(*browser), expectedRows) << text;
        EXPECT_EQ(browser->GetPacksController().GetMatchingNames(), expectedPacks) << text;
        browser->SetQueriesOnWorker(false);
    }
}

// The worker's reply comes after another query was run: the state it was
// asked for is gone, and so is its reply.
TEST_F(PresetQueryWorker, AReplyWhoseQueryWasSupersededMeanwhileIsDropped)
{
    auto browser = MakeBrowser(300);
    browser->SetQueriesOnWorker(true);
    Search(*browser, "preset 1");
    const uint64_t asked = browser->GetQueryGeneration();
    browser->SetQueriesOnWorker(false);
    Search(*browser, "preset 29");
    const std::vector<std::string> now = Names(*browser);
    ASSERT_EQ(now, (std::vector<std::string>{"Preset 29", "Preset 290", "Preset 291", "Preset 292",
                                             "Preset 293", "Preset 294", "Preset 295", "Preset 296",
                                             "Preset 297", "Preset 298", "Preset 299"}));
    EXPECT_GT(browser->GetQueryGeneration(), asked);
    EXPECT_FALSE(browser->HasQueryPending());
    ASSERT_TRUE(Settle(*browser));
    EXPECT_EQ(Names(*browser), now);
}

// The first row asked for while the worker still reads (Return in the
// search field just after the letters) is the first of the rows that come
// in, not of the list before them; a query asked for meanwhile takes the
// request with it.
TEST_F(PresetQueryWorker, TheFirstRowAskedForWhileTheWorkerReadsIsTheFirstOfItsRows)
{
    auto browser = MakeBrowser(300);
    Search(*browser, "");
    browser->SetQueriesOnWorker(true);
    Search(*browser, "preset 29");
    browser->LoadFirstResultOfQuery();
    EXPECT_EQ(browser->GetCurrentIndex(), -1) << "a row of the list before the search was taken";
    ASSERT_TRUE(Settle(*browser));
    EXPECT_EQ(browser->GetCurrentPresetPath(), "/p/29");

    Search(*browser, "preset 1");
    browser->LoadFirstResultOfQuery();
    Search(*browser, "preset 2");
    ASSERT_TRUE(Settle(*browser));
    EXPECT_EQ(Names(*browser).front(), "Preset 2");
    EXPECT_EQ(browser->GetCurrentPresetPath(), "/p/29") << "the rows of a newer query were taken";
}

// Typing faster than the worker reads: each keystroke's query replaces the
// one before, and the rows are always the last one's.
TEST_F(PresetQueryWorker, TheNewestOfSeveralWorkerQueriesWins)
{
    auto browser = MakeBrowser(3000);
    browser->SetQueriesOnWorker(true);
    for (const std::string text : {"p", "pr", "preset", "preset 2", "preset 29", "preset 299"})
        Search(*browser, text);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !browser->HasQueryPending(); }));
    const std::vector<std::string> installed = Names(*browser);
    ASSERT_TRUE(Settle(*browser));
    EXPECT_EQ(Names(*browser), installed) << "an older reply came in after the newest";
    browser->SetQueriesOnWorker(false);
    Search(*browser, "preset 299");
    EXPECT_EQ(installed, Names(*browser));
    EXPECT_EQ(installed.size(), 11u);
}

// The close cancels the statement running, joins the worker and leaves the
// reply it may have posted nobody to deliver to.
TEST_F(PresetQueryWorker, ClosingWhileTheWorkerReadsIsPromptAndClean)
{
    for (int round = 0; round < 3; ++round)
    {
        auto browser = MakeBrowser(20000);
        browser->SetQueriesOnWorker(true);
        Search(*browser, "preset");
        browser->UpdateSmartFilledControllersOnWorker();
        // Let the statement start, in some rounds only.
        if (round > 0)
            Velkaro::Testing::WaitUntil([&] { return browser->IsQueryWorkerBusy(); });
        const auto start = std::chrono::steady_clock::now();
        browser.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        dialog_test::PumpMessages(50);
    }
}

// The reload the end of a pass hands to the column worker lists in every
// column what the message thread's own reload lists in another controller
// on the same file, from whatever state the columns had, and only through a
// later message. The last case has more combinations of type, bank,
// designer and variation than the single-valued columns' shortcut takes.
TEST_F(PresetQueryWorker, TheColumnReloadOnTheWorkerInstallsWhatTheSynchronousOneLoads)
{
    auto synchronous = MakeBrowser(4500);
    Database& db = synchronous->GetModel().GetDatabase();
    FillEveryColumn(db);
    auto onWorker = OpenBrowser(db.GetPath());
    struct Case
    {
        const char* mName;
        std::string mChange;
        bool mUserBanksOnly;
        std::vector<std::string> mSelectedBanks;
    };
    const Case cases[] = {
        {"as filled", "", false, {}},
        {"user banks only, one selected", "", true, {"Pack 2"}},
        {"a selected bank left without presets",
         "UPDATE Preset_Id SET pack = 1 WHERE pack = 3;",
         false,
         {"Pack 1", "Pack 3"}},
        {"a designer past the fewest presets",
         "UPDATE Preset_Id SET sound_designer = 2 WHERE key_id % 9 = 0;",
         false,
         {}},
        {"too many combinations for the shortcut",
         "INSERT INTO Sound_Designers (key_id, name) SELECT 100 + key_id, 'D' || key_id FROM Preset_Id;"
         "UPDATE Preset_Id SET sound_designer = 100 + key_id WHERE key_id > 200;",
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        for (PresetBrowserController* browser : {synchronous.get(), onWorker.get()})
            browser->SetUserBanksOnly(c.mUserBanksOnly);
        // After the reloads of SetUserBanksOnly: the designers' counts are
        // read again, on the worker too.
        if (!c.mChange.empty())
            ASSERT_EQ(db.execute(c.mChange), 0);
        for (PresetBrowserController* browser : {synchronous.get(), onWorker.get()})
        {
            // Names that would stay from an older load.
            for (SmartFilledController* column : Columns(*browser))
                column->LoadNames({"stale"});
            browser->GetPacksController().SetSelectedItems(c.mSelectedBanks, false);
        }
        synchronous->UpdateSmartFilledControllers(false);
        const std::string expected = ColumnLists(*synchronous);
        const std::string before = ColumnLists(*onWorker);

        onWorker->UpdateSmartFilledControllersOnWorker();
        EXPECT_TRUE(onWorker->HasColumnReloadPending());
        EXPECT_EQ(ColumnLists(*onWorker), before) << "installed by the message that asked for it";
        ASSERT_TRUE(dialog_test::PumpUntil([&] { return !onWorker->HasColumnReloadPending(); }));
        EXPECT_EQ(ColumnLists(*onWorker), expected);
        ASSERT_TRUE(Settle(*onWorker));
    }
}

// A reload asked for after the worker's, on the message thread or on the
// worker again, leaves the worker's older reply nothing to install: the
// bank list keeps the banks of the last state asked for.
TEST_F(PresetQueryWorker, AColumnReloadSupersededMeanwhileIsDropped)
{
    auto browser = MakeBrowser(3000);
    const std::vector<std::string> allBanks{"Pack 1", "Pack 3", "Pack 2"};
    const std::vector<std::string> userBanks{"Pack 2"};

    browser->UpdateSmartFilledControllersOnWorker();
    const uint64_t asked = browser->GetColumnReloadGeneration();
    browser->SetUserBanksOnly(true);
    EXPECT_GT(browser->GetColumnReloadGeneration(), asked);
    EXPECT_FALSE(browser->HasColumnReloadPending());
    ASSERT_EQ(browser->GetBankListController().GetItems(), userBanks);
    ASSERT_TRUE(Settle(*browser));
    EXPECT_EQ(browser->GetBankListController().GetItems(), userBanks) << "the older reload came in";

    browser->UpdateSmartFilledControllersOnWorker();
    browser->SetUserBanksOnly(false);
    browser->UpdateSmartFilledControllersOnWorker();
    EXPECT_TRUE(browser->HasColumnReloadPending());
    ASSERT_TRUE(Settle(*browser));
    EXPECT_FALSE(browser->HasColumnReloadPending());
    EXPECT_EQ(browser->GetBankListController().GetItems(), allBanks);
}

} // namespace
