// The sound-design tool's controller: its task states, cancel, failing
// tasks, closing while a task waits for the message thread, the pack's
// preset list and the export folder.

#include <atomic>
#include <chrono>

#include "basictools/Paths.h"
#include "jucevelkarolib/src/SpellChecker.h"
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

} // namespace
} // namespace sound_design_test
