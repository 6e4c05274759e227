// ctest-labels: tsan
// The result query on the query worker: the rows and the open column's
// matching names it installs are those of the message thread's own query; a
// reply whose query was superseded, by a newer worker query or a query run
// on the message thread, is dropped; a controller closed while its worker
// reads goes at once, and the reply it had posted finds nobody.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/PresetBrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/PresetBrowser/PacksController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::JuceVelkaroLib::Database;
using Velkaro::JuceVelkaroLib::PresetBrowserController;

class PresetQueryWorker : public ::testing::Test
{
protected:
    std::unique_ptr<PresetBrowserController> MakeBrowser(int presets)
    {
        auto browser =
            std::make_unique<PresetBrowserController>(mRoot.File("db" + std::to_string(mFiles++) + ".db3"),
                                                      nullptr, std::vector<std::string>{"Tavorin"});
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
        return dialog_test::PumpUntil([&] { return !browser.IsQueryWorkerBusy(); }) &&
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
    for (const std::string text : {"", "preset 1", "preset 29", "nothing like it"})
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
        // Let the statement start, in some rounds only.
        if (round > 0)
            Velkaro::Testing::WaitUntil([&] { return browser->IsQueryWorkerBusy(); });
        const auto start = std::chrono::steady_clock::now();
        browser.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        dialog_test::PumpMessages(50);
    }
}

} // namespace
