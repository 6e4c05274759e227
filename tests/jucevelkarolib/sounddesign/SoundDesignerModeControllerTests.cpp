// ctest-labels: tsan
// The sound-design tool's controller: its task states, cancel, failing
// tasks, closing while a task waits for the message thread, calls from a
// thread holding the message-manager lock, the pack's preset list, the
// export folder and the validation run.

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "basictools/Paths.h"
#include "jucevelkarolib/src/sounddesign/TabExport.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/spelling/SpellChecker.h"
#include "tests/jucevelkarolib/sounddesign/SoundDesignFixture.h"

namespace sound_design_test
{
namespace
{

using Controller = SoundDesignerModeController;

class CountingObserver : public Velkaro::JuceVelkaroLib::ObserverSoundDesigner
{
public:
    void OnPackChanged() override { ++mPackChanges; }
    void OnStateChanged(int32_t&) override { ++mStateChanges; }
    int mPackChanges = 0;
    int mStateChanges = 0;
};

class ControllerTest : public SoundDesignTree
{
protected:
    // A task that runs until it is released or cancelled.
    Controller::Task Blocking(Controller& controller)
    {
        return [this, &controller]
        {
            mBlockingStarted = true;
            while (!mRelease && !controller.IsCancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    std::atomic<bool> mRelease{false};
    std::atomic<bool> mBlockingStarted{false};
};

// What a request does in each state of the task before it.
TEST_F(ControllerTest, RunTaskByState)
{
    enum class Before
    {
        kIdle,
        kRunning,
        kCancelRequested,
        kFinished
    };
    const struct
    {
        Before before;
        bool runs;
        std::string status;
        int notifications; // of the request itself
    } cases[] = {
        {Before::kIdle, true, "", 1},
        {Before::kRunning, false, Controller::kTaskRunningMessage, 1},
        {Before::kCancelRequested, false, "", 0},
        {Before::kFinished, false, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.before));
        mRelease = false;
        Controller controller(mManager, nullptr);
        CountingObserver observer;
        controller.AddObserver(&observer);
        if (c.before != Before::kIdle)
        {
            controller.RunTask(Blocking(controller));
            ASSERT_TRUE(dialog_test::PumpUntil([&] { return mBlockingStarted.load(); }));
        }
        if (c.before == Before::kCancelRequested)
            controller.RequestCancel();
        if (c.before == Before::kFinished)
        {
            mRelease = true;
            ASSERT_TRUE(
                dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
        }
        const int before = observer.mStateChanges;
        std::atomic<bool> ran{false};
        controller.RunTask([&ran] { ran = true; });
        EXPECT_EQ(observer.mStateChanges - before, c.notifications);
        EXPECT_EQ(controller.GetStatusMessage(), c.status);
        mRelease = true;
        controller.StopTask();
        EXPECT_EQ(ran.load(), c.runs);
        mBlockingStarted = false;
    }
}

TEST_F(ControllerTest, ThrowingTaskEndsAsAFailureAndReturnsToIdle)
{
    Controller controller(mManager, nullptr);
    CountingObserver observer;
    controller.AddObserver(&observer);
    RunToEnd(controller, [] { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_NE(controller.GetStatusMessage().find("disk on fire"), std::string::npos);
    EXPECT_EQ(controller.GetTaskState(), Controller::kIdle);
    // One notification for the start, one for the acknowledgement.
    EXPECT_EQ(observer.mStateChanges, 2);
    // A later task runs.
    std::atomic<bool> ran{false};
    RunToEnd(controller, [&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(ControllerTest, LoadingWithoutBrowserFailsInTheStatus)
{
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.LoadPackPresets(); });
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_NE(controller.GetStatusMessage().find(Controller::kNoBrowserMessage), std::string::npos);
}

TEST_F(ControllerTest, LoadedPresetsArriveWithTheAcknowledgement)
{
    MakeTree(
        {{"Keys", "Delta"}, {"Keys", "alpha"}, {"Keys", "Charlie"}, {"Keys", "Bravo"}, {"Pads", "Echo"}});
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    controller.RunTask([&controller] { controller.LoadPackPresets(); });
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    // The views' list is untouched until the message thread takes it in.
    EXPECT_TRUE(controller.GetPresets().empty());
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 0.75);
    ASSERT_TRUE(controller.AcknowledgeTask());
    std::vector<std::string> names;
    for (const PresetDataId& id : controller.GetPresets())
        names.push_back(id.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Bravo", "Charlie", "Delta"}));
}

TEST_F(ControllerTest, NoPackIsAFailureWithoutNotification)
{
    Controller controller(mManager, nullptr);
    CountingObserver observer;
    controller.AddObserver(&observer);
    EXPECT_TRUE(controller.GetPresetsOfPack().empty());
    EXPECT_EQ(controller.GetStatusMessage(), "Please select a pack");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_EQ(observer.mStateChanges, 0);
}

TEST_F(ControllerTest, ResultListSkipsDeletedFilesInSilence)
{
    MakeTree({{"Keys", "Alpha"}, {"Keys", "Bravo"}, {"Pads", "Charlie"}});
    PresetBrowserController& browser = mManager.GetPresetBrowserController();
    browser.filterPresetList("", false, false, false, false, false, PresetBrowserController::kSortByName,
                             false, PresetBrowserController::kSortBySoundDesigner, false);
    ASSERT_EQ(browser.GetResultRows().size(), 3u);
    fs::remove(FileOf({"Keys", "Bravo"}));
    Controller controller(mManager, nullptr);
    controller.SetPack(Controller::kResultListName);
    EXPECT_TRUE(controller.IsResultList());
    std::vector<std::string> names;
    for (const PresetDataId& id : controller.GetPresetsOfPack())
        names.push_back(id.mName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(controller.GetStatusMessage(), "");
}

TEST_F(ControllerTest, ExportFolderFallsBackToTheDesktop)
{
    mManager.mPreferences.clear();
    Controller controller(mManager, nullptr);
    const std::string folder = controller.GetExportFolder();
    std::string desktop;
    GetSpecialFolder(SpecialFolder::Desktop, desktop);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder, desktop);
    EXPECT_EQ(controller.GetStatusMessage(), "Can't set export path ! Desktop by default");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    mManager.mPreferences[Controller::kExportFolderPreference] = mExport.string();
    EXPECT_EQ(controller.GetExportFolder(), mExport.string());
}

// Closing the window while the worker waits for a query on the message
// thread (which is busy closing) must not wait for that query.
TEST_F(ControllerTest, ClosingWhileATaskWaitsForTheMessageThreadIsPrompt)
{
    MakeTree({{"Keys", "Alpha"}});
    auto controller = std::make_unique<Controller>(mManager, nullptr);
    controller->SetPack("Keys");
    std::atomic<bool> entered{false};
    Controller* raw = controller.get();
    controller->RunTask(
        [raw, &entered]
        {
            entered = true;
            raw->LoadPackPresets();
        });
    ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return entered.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The query posted before the close runs now and does nothing.
    dialog_test::PumpMessages(20);
}

// A thread holding the message-manager lock keeps the message thread
// waiting for it, as the plug-in's calls from a host's thread do: what the
// controller runs on the message thread then runs on that thread at once,
// never posted and awaited. A task that runs on past a cancel is there so
// that a cancel, after a bound, ends a wait that would otherwise never end.
TEST_F(ControllerTest, AThreadHoldingTheMessageLockRunsTheCallItself)
{
    Controller controller(mManager, nullptr);
    controller.RunTask(
        [this]
        {
            mBlockingStarted = true;
            while (!mRelease)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    ASSERT_TRUE(Velkaro::Testing::WaitUntil([&] { return mBlockingStarted.load(); }));
    std::atomic<bool> finished{false};
    std::optional<int> result;
    std::thread::id ranOn;
    std::thread::id holderId;
    std::thread holder(
        [&]
        {
            holderId = std::this_thread::get_id();
            const juce::MessageManagerLock lock;
            result = controller.OnMessageThread<int>(
                [&]
                {
                    ranOn = std::this_thread::get_id();
                    return 7;
                });
            finished = true;
        });
    std::thread watchdog(
        [&]
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!finished && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!finished)
                controller.RequestCancel();
        });
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return finished.load(); }));
    holder.join();
    watchdog.join();
    // A call posted by a failing run ends here, while what it writes lives.
    dialog_test::PumpMessages(20);
    EXPECT_EQ(result, std::optional<int>(7)) << "the call waited for the message thread it keeps waiting";
    EXPECT_EQ(ranOn, holderId);
    mRelease = true;
}

TEST_F(ControllerTest, NoSpellCheckerWithoutBothDictionaries)
{
    using Velkaro::JuceVelkaroLib::SpellChecker;
    EXPECT_EQ(
        SpellChecker::Create("/usr/share/hunspell/en_US.aff", (mRoot.GetPath() / "none.dic").string(), ""),
        nullptr);
    EXPECT_EQ(
        SpellChecker::Create((mRoot.GetPath() / "none.aff").string(), "/usr/share/hunspell/en_US.dic", ""),
        nullptr);
    EXPECT_NE(SpellChecker::Create("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic", ""),
              nullptr);
}

// --- the validation run ----------------------------------------------------------

// The validation run as the tool's validate button starts it: over a
// scratch pack written by our preset writer and indexed by the browser,
// its findings taken in by the acknowledgement, a cancel while it waits for
// the message thread, a second request while it runs, and the spelling
// findings the export page writes out.

using Velkaro::JuceVelkaroLib::SpellChecker;
using Velkaro::JuceVelkaroLib::TabExport;
using Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResult;
using Velkaro::JuceVelkaroLib::SoundDesign::PresetCheckResultContainer;
namespace CheckCode = Velkaro::JuceVelkaroLib::SoundDesign::CheckCode;

const std::string kDictionaries = "/usr/share/hunspell/en_US";

class ValidationRunTest : public SoundDesignTree
{
protected:
    // Alpha reads well, Bravo has no comment, Broken is no preset.
    void MakePack()
    {
        MakeTree({{"Keys", "Alpha", "Velkaro Sound Team", "Keys", "A warm and bright sound for chords."},
                  {"Keys", "Bravo", "Velkaro Sound Team", "Keys", ""},
                  {"Keys", "Broken", "Velkaro Sound Team", "Keys", "Anything at all here, it is lost."}});
        std::ofstream(FileOf({"Keys", "Broken"}), std::ios::trunc) << "22 serialization::archive 19";
    }

    static std::vector<const PresetCheckResult*> Group(const PresetCheckResultContainer& container,
                                                       int32_t code)
    {
        std::vector<const PresetCheckResult*> group;
        const auto found = container.results.find(code);
        if (found != container.results.end())
            for (const PresetCheckResult& result : found->second)
                group.push_back(&result);
        return group;
    }

    // Waits, without running messages, until the task has said it started:
    // it then waits for its first query on the message thread.
    static bool WaitForStatus(const Controller& controller, const std::string& status)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller.GetStatusMessage() != status)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Each preset of the pack lands in the container its finding belongs to,
// under its code, with its text and its place in the pack; the verdict ends
// the run. The validate button's hook is what runs.
TEST_F(ValidationRunTest, FindingsOfEachPresetReachTheirContainer)
{
    MakePack();
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    ASSERT_TRUE(controller.mValidationTask);
    RunToEnd(controller, controller.mValidationTask);
    EXPECT_EQ(controller.GetStatusMessage(), "Keys is not valid");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusNotice);
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);

    const struct
    {
        bool error; // else a warning
        int32_t code;
        std::string preset;
        int32_t index;
        // Of the display path: a preset that was not read has no instrument.
        uint32_t instrument;
    } cases[] = {
        {true, CheckCode::kUnreadable, "Broken", 2, 0},
        {false, CheckCode::kNoComment, "Bravo", 1, kInstrument},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const auto group = Group(c.error ? controller.errorResults : controller.warningResults, c.code);
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(group[0]->message, GetInstrumentName(c.instrument) + "/User/Keys/" + c.preset);
        EXPECT_EQ(group[0]->presetIndex, c.index);
        // Nothing of it in the other container.
        EXPECT_TRUE(Group(c.error ? controller.warningResults : controller.errorResults, c.code).empty());
    }
    // The preset that reads well has no comment finding.
    for (const int32_t code : {CheckCode::kCommentCapital, CheckCode::kCommentFinalPoint,
                               CheckCode::kCommentLength, CheckCode::kNoComment})
        for (const PresetCheckResult* result : Group(controller.warningResults, code))
            EXPECT_NE(result->presetIndex, 0) << code;
    // The run read copies: the files are as they were written.
    EXPECT_EQ(ReadFile(FileOf({"Keys", "Broken"})), "22 serialization::archive 19");
    // The preset manager's own check saw each preset that was read, once.
    EXPECT_EQ(mManager.mInstrumentChecks,
              (std::vector<std::pair<std::string, int32_t>>{{"Alpha", 0}, {"Bravo", 1}}));
}

// A cancel while the run waits for the message thread ends it at once:
// nothing is checked, the findings of the run before are gone, and a later
// run is whole again.
TEST_F(ValidationRunTest, CancelWhileWaitingEndsTheRunWithoutFindings)
{
    MakePack();
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, [&controller] { controller.ValidatePack(); });
    const std::size_t whole = controller.errorResults.Count() + controller.warningResults.Count();
    ASSERT_GT(whole, 0u);

    controller.RunTask([&controller] { controller.ValidatePack(); });
    ASSERT_TRUE(WaitForStatus(controller, "Validating Pack Keys"));
    controller.RequestCancel();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    ASSERT_TRUE(controller.AcknowledgeTask());
    EXPECT_EQ(controller.GetStatusMessage(), "Validation cancelled");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusNotice);
    EXPECT_DOUBLE_EQ(controller.GetProgress(), 1.0);
    EXPECT_TRUE(controller.errorResults.Empty());
    EXPECT_TRUE(controller.warningResults.Empty());

    RunToEnd(controller, [&controller] { controller.ValidatePack(); });
    EXPECT_EQ(controller.errorResults.Count() + controller.warningResults.Count(), whole);
}

// A second request while the run goes is refused and changes nothing of
// it; a second run after it starts from no findings rather than adding to
// the first run's.
TEST_F(ValidationRunTest, TaskStartedTwiceRunsOnceAndRunsAgainFromNoFindings)
{
    MakePack();
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    controller.RunTask(controller.mValidationTask);
    ASSERT_TRUE(WaitForStatus(controller, "Validating Pack Keys"));
    controller.RunTask(controller.mValidationTask);
    EXPECT_EQ(controller.GetStatusMessage(), Controller::kTaskRunningMessage);
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return controller.GetTaskState() == Controller::kFinished; }));
    ASSERT_TRUE(controller.AcknowledgeTask());
    EXPECT_EQ(controller.GetStatusMessage(), "Keys is not valid");
    const std::size_t errors = controller.errorResults.Count();
    const std::size_t warnings = controller.warningResults.Count();
    EXPECT_EQ(Group(controller.errorResults, CheckCode::kUnreadable).size(), 1u);

    RunToEnd(controller, controller.mValidationTask);
    EXPECT_EQ(controller.errorResults.Count(), errors);
    EXPECT_EQ(controller.warningResults.Count(), warnings);
    EXPECT_EQ(Group(controller.errorResults, CheckCode::kUnreadable).size(), 1u);
}

// Without a pack nothing is checked and the findings of the last run are
// emptied with the request, not kept as if they were this pack's.
TEST_F(ValidationRunTest, NoPackLeavesNoFindings)
{
    MakePack();
    Controller controller(mManager, nullptr);
    controller.SetPack("Keys");
    RunToEnd(controller, controller.mValidationTask);
    ASSERT_FALSE(controller.errorResults.Empty());
    controller.SetPack("");
    RunToEnd(controller, controller.mValidationTask);
    EXPECT_EQ(controller.GetStatusMessage(), "Please select a pack");
    EXPECT_EQ(controller.GetStatusKind(), Controller::kStatusFailure);
    EXPECT_TRUE(controller.errorResults.Empty());
    EXPECT_TRUE(controller.warningResults.Empty());
}

// The spelling findings of the run are what the export page writes, one
// message a line, in the run's order; a run without them writes an empty
// file.
TEST_F(ValidationRunTest, SpellingExportWritesTheRunsCommentFindings)
{
    auto checker = SpellChecker::Create(kDictionaries + ".aff", kDictionaries + ".dic", "");
    if (!checker)
        GTEST_SKIP() << "no system dictionaries";
    MakeTree({{"Keys", "Alpha", "Velkaro Sound Team", "Keys", "A sloww sound for quiet chords."},
              {"Keys", "Bravo", "Velkaro Sound Team", "Keys", "A warm sound for quiet chords."},
              {"Keys", "Charlie", "Velkaro Sound Team", "Keys", "A bright (sparkley) sound for chords."}});
    Controller controller(mManager, std::move(checker));
    controller.SetPack("Keys");
    TabExport tab(controller);
    const fs::path file = mExport / "preset_spell_issues.txt";

    RunToEnd(controller, [&tab] { tab.ExportSpellIssues(); });
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadFile(file), "");

    RunToEnd(controller, controller.mValidationTask);
    const auto group = Group(controller.warningResults, CheckCode::kCommentSpelling);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]->presetIndex, 0);
    EXPECT_EQ(group[0]->message.rfind("Alpha:   sloww -> (", 0), 0u) << group[0]->message;
    EXPECT_EQ(group[1]->presetIndex, 2);
    EXPECT_EQ(group[1]->message.rfind("Charlie:   sparkley", 0), 0u) << group[1]->message;

    RunToEnd(controller, [&tab] { tab.ExportSpellIssues(); });
    EXPECT_EQ(controller.GetStatusMessage(), "Successfully exported spell issues to text");
    EXPECT_EQ(ReadFile(file), group[0]->message + "\n" + group[1]->message + "\n");
}

} // namespace
} // namespace sound_design_test
