// ctest-labels: tsan
// Two browser controllers on one preset database, as two plug-in instances
// of one host have: one pass at a time, the other waits for it and sees its
// rows; a claim left behind is taken over; queries run while a pass writes;
// a pass restarted by the host while the message thread's timer collects the
// ended one; the end of a pass takes the columns in, then the results; the
// watch of an idle instance reads one stamp while nobody writes the file,
// and sleeps until another writer's change wakes it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <juce_events/juce_events.h>

#include "jucevelkarolib/src/presetbrowser/PacksController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::JuceVelkaroLib::PresetBrowserController;
using Velkaro::Testing::PresetDatabaseTree;
using Velkaro::Testing::WaitUntil;

class PresetDatabaseSharing : public PresetDatabaseTree
{
public:
    std::unique_ptr<PresetBrowserController> MakeController()
    {
        return std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                         std::vector<std::string>{"Tavorin"});
    }
};

TEST_F(PresetDatabaseSharing, TheSecondInstanceWaitsForTheFirstOnesPass)
{
    for (int i = 0; i < 120; ++i)
        Write(i % 3 == 0, "Pack" + std::to_string(i % 4), "Preset " + std::to_string(i));
    auto first = MakeController();
    auto second = MakeController();
    first->PopulateDatabase(true, true, false);
    second->PopulateDatabase(true, true, false);
    // Queries of both while the pass writes.
    std::size_t seen = 0;
    while (!first->WaitForDatabase(std::chrono::milliseconds(1)))
        seen = std::max(seen, second->GetPresetsOfInstrument(2, kOwnInstrument).size());
    EXPECT_LE(seen, 120u);
    EXPECT_TRUE(second->IsWaitingForUpdate());
    EXPECT_TRUE(WaitUntil([&] { return second->CheckSharedUpdate(); }));
    EXPECT_EQ(second->GetPresetsOfInstrument(2, kOwnInstrument).size(), 120u);
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "0");
}

TEST_F(PresetDatabaseSharing, AClaimLeftBehindIsTakenOver)
{
    Write(true, "Basics", "Init");
    auto first = MakeController();
    first->GetModel().SetStatus("DBUpdate", "1");
    auto second = MakeController();
    second->PopulateDatabase(true, true, false);
    // While the other instance's claim stands, the database is not up to
    // date: waiting for it ends only with the timeout.
    EXPECT_FALSE(second->WaitForDatabase(std::chrono::milliseconds(200)));
    EXPECT_FALSE(second->PresetNameExists("Init"));
    // Exactly 120 seconds after the claim, by its clock, it still stands.
    std::string claim;
    uint64_t claimTime = 0;
    ASSERT_EQ(second->GetModel().GetStatus("DBUpdate", claim, claimTime), 0);
    second->GetModel().SetClock([claimTime] { return claimTime + 120; });
    second->PopulateDatabase(true, false, false);
    EXPECT_FALSE(second->PresetNameExists("Init"));
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "1");
    // 121 seconds later, by its clock.
    const uint64_t later = second->GetModel().Now() + 121;
    second->GetModel().SetClock([later] { return later; });
    second->PopulateDatabase(true, true, false);
    ASSERT_TRUE(second->WaitForDatabase(Velkaro::Testing::kWaitBound));
    EXPECT_TRUE(second->PresetNameExists("Init"));
    EXPECT_TRUE(first->PresetNameExists("Init"));
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "0");
}

// A host's program change soon after an instance starts waits for the
// playlists: while another instance's pass holds the update, for that pass
// to end (the watch would see it only at its next tick, seconds later, and
// the program would count the factory list meanwhile).
TEST_F(PresetDatabaseSharing, AProgramsReadingOfThePlaylistsWaitsForAnotherInstancesPass)
{
    for (int i = 0; i < 40; ++i)
        Write(true, "Basics", "Preset " + std::to_string(i));
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto first = MakeController();
    auto second = MakeController();
    second->CreatePlaylistController();
    // The other instance holds the update before this one starts.
    first->GetModel().SetStatus("DBUpdate", "1");
    second->PopulateDatabase(true, true, false);
    ASSERT_TRUE(second->IsWaitingForUpdate());
    EXPECT_FALSE(second->ReadPlaylistsNow(std::chrono::milliseconds(50)))
        << "read while the other instance still holds the update";
    // Its pass: the claim taken again, the presets written, the update
    // released on its own thread while this one waits.
    first->GetModel().SetStatus("DBUpdate", "0");
    first->PopulateDatabase(true, true, false);
    ASSERT_TRUE(second->ReadPlaylistsNow(Velkaro::Testing::kWaitBound));
    EXPECT_FALSE(second->IsWaitingForUpdate());
    EXPECT_EQ(second->GetPresetsOfInstrument(2, kOwnInstrument).size(), 40u);
    ASSERT_TRUE(first->WaitForDatabase(Velkaro::Testing::kWaitBound));
}

// An instance waiting for another instance's pass takes its end in at a
// tick of its database timer, and only its end: while the other's claim
// stands, a tick leaves it waiting.
TEST_F(PresetDatabaseSharing, AWaitingInstancesTickTakesInOnlyTheEndOfTheOthersPass)
{
    Write(true, "Basics", "Init");
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto first = MakeController();
    first->GetModel().SetStatus("DBUpdate", "1");
    auto second = MakeController();
    second->PopulateDatabase(true, true, false);
    ASSERT_TRUE(second->IsWaitingForUpdate());
    second->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_TRUE(second->IsWaitingForUpdate()) << "the other instance's claim still stands";
    first->GetModel().SetStatus("DBUpdate", "0");
    second->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_FALSE(second->IsWaitingForUpdate()) << "the end of the other instance's pass was not taken in";
}

// A plug-in instance's start hands the pass to the manager while the
// message thread's timer already watches for its end: the host thread's
// restart and the timer's collection of the ended pass must never both join
// the pass's thread (which hung the host).
TEST_F(PresetDatabaseSharing, APassRestartedWhileTheTimerCollectsTheEndedOneIsJoinedOnce)
{
    for (int i = 0; i < 6; ++i)
        Write(true, "Basics", "Preset " + std::to_string(i));
    // This thread is the message thread: the timer runs here, as in a host.
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto controller = MakeController();
    for (int round = 0; round < 40; ++round)
    {
        std::atomic<bool> restarted{false};
        controller->PopulateDatabase(true, true, false);
        std::thread host(
            [&]
            {
                // Lets the first pass end, so the timer may be joining it.
                controller->WaitForDatabase(Velkaro::Testing::kWaitBound);
                controller->PopulateDatabase(true, true, false);
                restarted = true;
            });
        while (!restarted)
            controller->timerCallback(PresetBrowserController::kDatabaseTimer);
        host.join();
    }
    ASSERT_TRUE(controller->WaitForDatabase(Velkaro::Testing::kWaitBound));
    EXPECT_EQ(controller->GetPresetsOfInstrument(2, kOwnInstrument).size(), 6u);
    EXPECT_EQ(Shell("SELECT value FROM Status WHERE name = 'DBUpdate';"), "0");
}

// The end of a pass takes two ticks of the database timer, the columns
// first and the results on the next (in one message the two held the
// message thread for their sum), both read on a worker and installed by a
// later message; the results wait for the columns, whose reload may drop
// selected names, and neither is left out.
TEST_F(PresetDatabaseSharing, TheEndOfAPassRefreshesTheColumnsThenTheResults)
{
    for (int i = 0; i < 6; ++i)
        Write(true, "Basics", "Preset " + std::to_string(i));
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto controller = MakeController();
    controller->PopulateDatabase(true, true, false);
    ASSERT_TRUE(controller->WaitForDatabase(Velkaro::Testing::kWaitBound));
    ASSERT_TRUE(controller->GetResultRows().empty());

    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    // The columns read on their worker; their names come in a message.
    EXPECT_TRUE(controller->HasColumnReloadPending());
    EXPECT_TRUE(controller->GetPacksController().GetItems().empty());

    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_FALSE(controller->HasQueryPending()) << "the results wait for the columns";
    EXPECT_TRUE(controller->GetResultRows().empty());

    // The timer's next ticks, as the host delivers them: the columns, then
    // the results query on the query worker, then its rows.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller->GetResultRows().size() == 6u; }));
    EXPECT_FALSE(controller->HasColumnReloadPending());
    EXPECT_EQ(controller->GetPacksController().GetItems(), std::vector<std::string>{"Basics"});
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !controller->HasQueryPending(); }));
    // Nothing more is pending: a further tick only watches the shared rows.
    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_EQ(controller->GetResultRows().size(), 6u);
}

// The pass marks the file changed a moment before it ends (its checkpoint
// comes after): the ticks of the database timer meanwhile leave the columns
// to the end of the pass, which reloads them once, off the message thread.
TEST_F(PresetDatabaseSharing, TicksWhileThePassEndsLeaveTheColumnsToItsEnd)
{
    for (int i = 0; i < 100; ++i)
        Write(i % 2 == 0, "Pack" + std::to_string(i % 5), "Preset " + std::to_string(i));
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto controller = MakeController();
    const uint64_t before = controller->GetColumnReloadGeneration();
    controller->PopulateDatabase(true, true, false);
    while (!controller->WaitForDatabase(std::chrono::milliseconds(0)))
        controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    // The loop's last tick may already have met the ended pass and collected
    // it; otherwise the next one does.
    if (controller->GetColumnReloadGeneration() == before)
        controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_EQ(controller->GetColumnReloadGeneration(), before + 1)
        << "the columns reload once, at the end of the pass, never while it runs";
    EXPECT_TRUE(controller->HasColumnReloadPending());
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller->GetResultRows().size() == 100u; }));
    EXPECT_EQ(controller->GetColumnReloadGeneration(), before + 1);
    EXPECT_EQ(controller->GetPacksController().GetItems().size(), 5u);
}

// The database timer of an instance nobody looks at goes on watching the
// shared rows every few seconds: a tick that found nothing leaves the next
// ones, while no connection writes the file, one read of its stamp. Another
// instance's write brings the whole watch back, which takes the change in.
TEST_F(PresetDatabaseSharing, AWatchOverAnUnchangedFileReadsOnlyItsStamp)
{
    for (int i = 0; i < 6; ++i)
        Write(true, "Basics", "Preset " + std::to_string(i));
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto controller = MakeController();
    controller->PopulateDatabase(true, true, false);
    ASSERT_TRUE(controller->WaitForDatabase(Velkaro::Testing::kWaitBound));
    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller->GetResultRows().size() == 6u; }));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !controller->HasQueryPending(); }));
    // The first watch takes in the counter the pass left, the second finds
    // nothing to do.
    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    const uint64_t generation = controller->GetColumnReloadGeneration();
    for (int tick = 0; tick < 3; ++tick)
    {
        const uint64_t before = controller->GetDatabase().GetExecuteCount();
        controller->timerCallback(PresetBrowserController::kDatabaseTimer);
        EXPECT_EQ(controller->GetDatabase().GetExecuteCount() - before, 1u)
            << "tick " << tick << " over the unchanged file ran more than the stamp's read";
    }
    EXPECT_EQ(controller->GetColumnReloadGeneration(), generation);

    // Another instance's pass counted an update.
    Shell("UPDATE Status SET value = '7' WHERE name = 'UpdateCounter';");
    const uint64_t before = controller->GetDatabase().GetExecuteCount();
    controller->timerCallback(PresetBrowserController::kDatabaseTimer);
    EXPECT_GT(controller->GetDatabase().GetExecuteCount() - before, 1u);
    EXPECT_EQ(controller->GetColumnReloadGeneration(), generation + 1) << "the change was not taken in";
}

// An idle instance's watch does not poll the shared file: it sleeps until
// the file is written, and another writer's change then reaches it at once.
TEST_F(PresetDatabaseSharing, AnIdleWatchSleepsUntilAnotherWriterChangesTheFile)
{
    for (int i = 0; i < 6; ++i)
        Write(true, "Basics", "Preset " + std::to_string(i));
    const juce::ScopedJuceInitialiser_GUI toolkit;
    auto controller = MakeController();
    controller->PopulateDatabase(true, true, false);
    ASSERT_TRUE(controller->WaitForDatabase(Velkaro::Testing::kWaitBound));
    const auto resting = [&]
    {
        const int interval = controller->getTimerInterval(PresetBrowserController::kDatabaseTimer);
        return controller->GetResultRows().size() == 6u && !controller->HasQueryPending() &&
               !controller->HasColumnReloadPending() &&
               (interval == 0 || interval == PresetBrowserController::kDatabaseTimerMs);
    };
    ASSERT_TRUE(dialog_test::PumpUntil(resting)) << "the end of the pass was never taken in";
    EXPECT_FALSE(controller->isTimerRunning(PresetBrowserController::kDatabaseTimer))
        << "the idle watch polls the file every "
        << controller->getTimerInterval(PresetBrowserController::kDatabaseTimer) << " ms";

    const uint64_t generation = controller->GetColumnReloadGeneration();
    Shell("UPDATE Status SET value = '7' WHERE name = 'UpdateCounter';");
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller->GetColumnReloadGeneration() > generation; }))
        << "another writer's change never reached the watch";
    EXPECT_TRUE(dialog_test::PumpUntil(resting)) << "the watch did not go back to sleep";
}

} // namespace
