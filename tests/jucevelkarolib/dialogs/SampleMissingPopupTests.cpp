/*
 * Drives a missing-sample popup from both ends, with a fake samples manager on one side and a
 * captured file dialog on the other. A status report from the manager creates, changes or removes
 * a row. A click on a row's button queues a message, and pumping the message loop turns that
 * message into a stored request. The test then calls the request's answer, which may copy the
 * file, assigns it through the manager and so triggers a new status report that clears the row.
 * The parameterized tests skip the popup and check directly which folder a preset path may resolve
 * to.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessagePump.h"
#include "appearance/AppearanceFixture.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "tests/jucevelkarolib/dialogs/MessagePopupRig.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::ISamplesManager;
using Velkaro::JuceVelkaroLib::SampleMissingPopup;
using Velkaro::JuceVelkaroLib::UserSampleImport;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// A samples manager that records assignments and, like the real one,
// reports the new status from inside SetSampleFromPath.
class FakeSamplesManager : public ISamplesManager
{
public:
    explicit FakeSamplesManager(std::vector<unsigned int> ids) : mIds(std::move(ids)) {}
    bool AddPath(int, const std::string&, int&, int) override { return false; }
    bool SplitPath(const std::string&, std::string&, std::string&, int&) override { return false; }
    int ResolveAudioSample(const AudioSample&, std::string&) override { return kNoSample; }
    bool SetPath(int, int, const std::string&, int) override { return false; }
    int ApplyAudioSample(const AudioSample&, unsigned int, bool, std::string&) override { return kNoSample; }
    int SetPathParameter(const std::string&, unsigned int) override { return kUnknownSample; }
    std::string GetDefaultSamplesFolder() override { return {}; }
    AudioSample GetAudioSample(unsigned int) override { return {}; }
    const std::vector<unsigned int>& GetSampleParamIds() const override { return mIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }
    // Records the assignment before notifying, so listeners that react inside the call already
    // find it in mAssigned. A path that exists yields status 0, which makes the popup drop the row
    // during this very call. Any other path yields 4, the status the tests use for a missing
    // sample.
    int SetSampleFromPath(const std::string& path, unsigned int sampleId, bool) override
    {
        mAssigned.push_back({static_cast<int>(sampleId), path});
        const int status = fs::exists(path) ? 0 : 4;
        NotifyListeners(sampleId, status, path);
        return status;
    }
    // Sends a status without recording an assignment, so mAssigned holds only what the popup
    // itself asked for.
    void Report(int id, int status, const std::string& path)
    {
        NotifyListeners(static_cast<unsigned int>(id), status, path);
    }

    std::vector<unsigned int> mIds;
    // The popup builds its dialog filter from this list in this order: ".wav" and ".aif" become
    // "*.wav;*.aif".
    std::vector<std::string> mExtensions{".wav", ".aif"};
    std::vector<std::pair<int, std::string>> mAssigned;
};

// The popup with the file dialog replaced by the test: the request is kept
// and answered (or not) when the test decides.
class TestPopup : public SampleMissingPopup
{
public:
    struct Request
    {
        juce::String title;
        juce::String filter;
        std::function<void(const juce::File&)> answer;
    };
    // The request list is held by reference and belongs to the fixture, so a stored answer can
    // still be called after the popup has been destroyed.
    TestPopup(std::vector<Request>& requests) : SampleMissingPopup(kTitle), mRequests(requests) {}

protected:
    void ChooseFile(const juce::String& title, const juce::File&, const juce::String& filter,
                    std::function<void(const juce::File&)> answer) override
    {
        // The answer is stored and not called here, which lets a test change rows or destroy the
        // popup between the request and the reply.
        mRequests.push_back({title, filter, std::move(answer)});
    }

private:
    std::vector<Request>& mRequests;
};

void ClickSampleMissingButton(juce::Component& component)
{
    Testing::ClickMessagePopupPart(component);
}

class SampleMissingPopupTest : public AppearanceTest::Fixture
{
protected:
    void SetUp() override
    {
        AppearanceTest::Fixture::SetUp();
        // The user's samples root, never a folder beside the resources
        // (inside the installed bundle).
        mSamples = fs::path(GetUserSamplesRoot()).parent_path();
        // This check must stay ahead of remove_all: a failed ASSERT leaves SetUp at once, so
        // nothing is deleted unless the folder is the one the import code itself reports.
        ASSERT_EQ(fs::path(UserSampleImport::GetUserSamplesFolder()), mSamples);
        fs::remove_all(mSamples);
        // The counter gives every test in the process a fresh outside folder. Its only entry is
        // chosen.wav, which the refusal cases rely on when they count entries.
        mOutside = AppearanceTest::TestRoot() / ("outside-" + std::to_string(++sCounter));
        fs::create_directories(mOutside);
        mChosen = mOutside / "chosen.wav";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything copies it.
        std::ofstream(mChosen) << "RIFF sample";

        mParent = std::make_unique<SmartComponent>("Root");
        mParent->setBounds(0, 0, 2400, 1600);
        // Children are shown through their raw pointers first and moved into their owner
        // afterwards, because get() on a moved unique_ptr would return null. The layout is a 100
        // high top, a 100 high gap and a 200 high bottom, 400 in total.
        auto popup = std::make_unique<TestPopup>(mRequests);
        popup->setBounds(0, 0, 2400, 400);
        auto top = std::make_unique<SmartComponent>("SampleMissingPopup Top");
        top->setBounds(0, 0, 2400, 100);
        auto bottom = std::make_unique<SmartComponent>("SampleMissingPopup Bottom");
        bottom->setBounds(0, 200, 2400, 200);
        auto ok = std::make_unique<Button>("SampleMissingPopup Ok Button", false);
        ok->setBounds(1000, 50, 400, 100);
        mOk = ok.get();
        // What the builder does with every built child: own it and show it.
        bottom->addAndMakeVisible(ok.get());
        bottom->AttachComponent(std::move(ok));
        popup->addAndMakeVisible(top.get());
        popup->addAndMakeVisible(bottom.get());
        popup->AttachComponent(std::move(top));
        popup->AttachComponent(std::move(bottom));
        mPopup = popup.get();
        // addChildComponent leaves visibility alone, unlike addAndMakeVisible, so the popup begins
        // hidden and a later visible state must come from a status report.
        mParent->addChildComponent(mPopup);
        mParent->AttachComponent(std::move(popup));
        mPopup->setVisible(false);
        mPopup->UpdateAfterChildrenLoading();
        mPopup->AddSamplesManager(&mManager);
    }

    void TearDown() override
    {
        // Destroys the popup while the manager and the request list still exist, and before the
        // base fixture tears down its own state.
        mParent.reset();
        AppearanceTest::Fixture::TearDown();
    }

    static inline int sCounter = 0;
    fs::path mSamples;
    fs::path mOutside;
    fs::path mChosen;
    std::vector<TestPopup::Request> mRequests;
    FakeSamplesManager mManager{{7, 8, 9}};
    std::unique_ptr<SmartComponent> mParent;
    // Non-owning pointers into the tree held by mParent; both dangle once mParent is reset.
    TestPopup* mPopup = nullptr;
    Button* mOk = nullptr;
};

struct PathCase
{
    // Used as the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* label;
    std::string expected; // the preset's path; "@" stands for the samples folder
    // Empty and null differ: "" means the copy lands directly in the samples folder, while null
    // means the path must be refused.
    const char* folder;   // where the copy lands, below the samples folder; null: refused
};

class UserSampleImportPaths : public SampleMissingPopupTest, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(UserSampleImportPaths, WritesOnlyInsideTheUserSamplesFolder)
{
    // A symbolic link inside the samples folder that leads out of it.
    fs::create_directories(mSamples);
    // The link's own path lies below the samples folder but its target does not, so a purely
    // textual prefix check would accept it. The remove_all in the next SetUp deletes the link and
    // does not follow it.
    fs::create_directory_symlink(mOutside, mSamples / "Escape");
    std::string expected = GetParam().expected;
    if (expected.rfind("@", 0) == 0)
        expected = mSamples.string() + expected.substr(1);

    // The path passed in still includes the file name, and the result is the folder only:
    // "Drums/kick.wav" gives the Drums folder.
    const auto folder = UserSampleImport::ResolveFolder(UserSampleImport::GetUserSamplesFolder(), expected);
    if (GetParam().folder == nullptr)
    {
        EXPECT_FALSE(folder.ok) << folder.path;
        EXPECT_FALSE(folder.error.empty());
        // The single entry is chosen.wav. For "Escape/sub/kick.wav" a second entry would show that
        // "sub" had been created through the link before the refusal.
        EXPECT_EQ(std::distance(fs::directory_iterator(mOutside), fs::directory_iterator()), 1)
            << "nothing may be created outside";
        // "@/../../evil/kick.wav" and "Drums/../../../evil/kick.wav" both lead here: in the
        // second, the first ".." cancels Drums and the other two climb above the samples folder.
        EXPECT_FALSE(fs::exists(mSamples.parent_path().parent_path() / "evil"));
        return;
    }
    ASSERT_TRUE(folder.ok) << folder.error;
    // The empty case is handled apart because appending "" to a path adds a trailing separator,
    // and the comparison would then fail. canonical needs an existing folder, which the start of
    // the test provides.
    const fs::path want = std::string(GetParam().folder).empty()
                              ? fs::canonical(mSamples)
                              : fs::canonical(mSamples) / GetParam().folder;
    EXPECT_EQ(fs::path(folder.path).lexically_normal(), want.lexically_normal());
    const auto copy = UserSampleImport::CopyInto(folder.path, mChosen.string());
    ASSERT_TRUE(copy.ok) << copy.error;
    EXPECT_EQ(fs::path(copy.path), want.lexically_normal() / "chosen.wav");
    std::ifstream in(copy.path);
    std::string bytes;
    std::getline(in, bytes);
    EXPECT_EQ(bytes, "RIFF sample");
    // Skipped for the bare file name, since there the folder is the samples folder that this test
    // created itself with default permissions.
    if (!std::string(GetParam().folder).empty())
        EXPECT_EQ(fs::status(want).permissions() & fs::perms::others_all, fs::perms::none)
            << "created private";
}

INSTANTIATE_TEST_SUITE_P(
    Presets, UserSampleImportPaths,
    ::testing::Values(PathCase{"RelativeFolder", "Drums/kick.wav", "Drums"},
                      PathCase{"NestedRelativeFolder", "Drums/./Acoustic/kick.wav", "Drums/Acoustic"},
                      PathCase{"BareFileName", "kick.wav", ""},
                      PathCase{"AbsoluteInsideTheSamplesFolder", "@/Keys/a.wav", "Keys"},
                      PathCase{"AbsoluteElsewhere", "/etc/evil/passwd.wav", nullptr},
                      PathCase{"ParentComponent", "../evil/kick.wav", nullptr},
                      PathCase{"ClimbHiddenInTheMiddle", "Drums/../../../evil/kick.wav", nullptr},
                      PathCase{"AbsoluteClimbingOut", "@/../../evil/kick.wav", nullptr},
                      PathCase{"SymbolicLinkLeadingOut", "Escape/kick.wav", nullptr},
                      PathCase{"SymbolicLinkLeadingOutDeeper", "Escape/sub/kick.wav", nullptr},
                      PathCase{"Empty", "", nullptr}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

TEST_F(SampleMissingPopupTest, ReimportCopiesTheChosenFileIntoTheExpectedSamplesFolder)
{
    mPopup->SetReimportMode(true);
    mManager.Report(7, 4, "Drums/kick.wav");
    ASSERT_EQ(mPopup->GetRows().size(), 1u);
    EXPECT_TRUE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetRowButton(0)->GetText(), "Reimport");

    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    EXPECT_TRUE(mRequests.empty()) << "the dialog opens from the message loop, not inside the click";
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, "Locate Sample kick.wav");
    EXPECT_EQ(mRequests[0].filter, "*.wav;*.aif");

    mRequests[0].answer(juce::File(mChosen.string()));
    // The manager must receive the path of the copy, not of the chosen file. The chosen file's
    // name is kept, and only the folder comes from the preset path.
    const fs::path copy = fs::canonical(mSamples) / "Drums" / "chosen.wav";
    EXPECT_TRUE(fs::exists(copy));
    ASSERT_EQ(mManager.mAssigned.size(), 1u);
    EXPECT_EQ(mManager.mAssigned[0], (std::pair<int, std::string>{7, copy.string()}));
    // The row goes because the copy exists, so the fake reports status 0 from inside the
    // assignment.
    EXPECT_TRUE(mPopup->GetRows().empty());
    EXPECT_FALSE(mPopup->isVisible());
}

// The refusal comes only after a file has been chosen; the dialog still opens for such a path.
// With no assignment there is no new status, so the row stays.
TEST_F(SampleMissingPopupTest, ReimportRefusesAPresetPathLeadingOutAndChangesNothing)
{
    mPopup->SetReimportMode(true);
    mManager.Report(8, 4, "../../evil/kick.wav");
    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    mRequests[0].answer(juce::File(mChosen.string()));

    EXPECT_FALSE(mPopup->GetLastRefusal().empty());
    EXPECT_TRUE(mManager.mAssigned.empty());
    ASSERT_EQ(mPopup->GetRows().size(), 1u);
    EXPECT_FALSE(fs::exists(mResources.parent_path().parent_path() / "evil"));
}

TEST_F(SampleMissingPopupTest, LocateRelocatesEveryRowExpectingTheSamePath)
{
    mManager.Report(7, 4, "Drums/kick.wav");
    mManager.Report(9, 4, "Drums/kick.wav");
    mManager.Report(8, 4, "Drums/snare.wav");
    ASSERT_EQ(mPopup->GetRows().size(), 3u);
    EXPECT_EQ(mPopup->GetRowButton(1)->GetText(), "Locate");
    // Rows follow report order, 7, 9, 8, so the click is on sample 9. Sample 7 shares its path and
    // is assigned first, in row order. Each assignment reports status 0 and removes a row while
    // the popup is still working through the matches, so it must not depend on row positions
    // staying fixed.
    ClickSampleMissingButton(*mPopup->GetRowButton(1));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    mRequests[0].answer(juce::File(mChosen.string()));

    ASSERT_EQ(mManager.mAssigned.size(), 2u);
    EXPECT_EQ(mManager.mAssigned[0], (std::pair<int, std::string>{7, mChosen.string()}));
    EXPECT_EQ(mManager.mAssigned[1], (std::pair<int, std::string>{9, mChosen.string()}));
    ASSERT_EQ(mPopup->GetRows().size(), 1u);
    EXPECT_EQ(mPopup->GetRows()[0].sampleId, 8);
    EXPECT_FALSE(fs::exists(mSamples / "Drums")) << "Locate writes nothing";
}

TEST_F(SampleMissingPopupTest, AnAnswerArrivingAfterThePopupIsGoneChangesNothing)
{
    mManager.Report(7, 4, "Drums/kick.wav");
    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    mParent.reset();
    EXPECT_TRUE(mManager.GetListenerCount() == 0) << "no manager keeps a dangling listener";
    // The callback outlives the popup it was created by, so it has to detect that the popup is
    // gone before touching it.
    mRequests[0].answer(juce::File(mChosen.string()));
    EXPECT_TRUE(mManager.mAssigned.empty());
}

TEST_F(SampleMissingPopupTest, AMessageQueuedBeforeThePopupIsDestroyedIsNotDelivered)
{
    mManager.Report(7, 4, "Drums/kick.wav");
    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    // Here the popup dies one step earlier, after the click but before the queued message runs;
    // pumping then gives that message its chance to arrive.
    mParent.reset();
    dialog_test::PumpMessages(20);
    EXPECT_TRUE(mRequests.empty());
}

TEST_F(SampleMissingPopupTest, AnAnswerForARowThatWentMeanwhileChangesNothing)
{
    mManager.Report(7, 4, "Drums/kick.wav");
    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    // Status 0 removes the row while the dialog is open, so the answer has to look the row up
    // again instead of trusting what was true at the click.
    mManager.Report(7, 0, "Drums/kick.wav");
    mRequests[0].answer(juce::File(mChosen.string()));
    EXPECT_TRUE(mManager.mAssigned.empty());
}

TEST_F(SampleMissingPopupTest, ACancelledDialogKeepsTheRow)
{
    mManager.Report(7, 4, "Drums/kick.wav");
    ClickSampleMissingButton(*mPopup->GetRowButton(0));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    // A default-constructed File has an empty path and stands for a cancelled dialog.
    mRequests[0].answer(juce::File());
    EXPECT_TRUE(mManager.mAssigned.empty());
    EXPECT_EQ(mPopup->GetRows().size(), 1u);
}

TEST_F(SampleMissingPopupTest, StatusReportsAddUpdateAndRemoveRows)
{
    // Not every nonzero status adds a row: 9 with an empty path leaves the popup empty and hidden.
    mManager.Report(9, 9, "");
    EXPECT_TRUE(mPopup->GetRows().empty());
    EXPECT_FALSE(mPopup->isVisible());

    mManager.Report(7, 4, "a.wav");
    // Rows are keyed by sample id, so a second report for 7 replaces the path instead of adding a
    // row.
    mManager.Report(7, 5, "b.wav");
    ASSERT_EQ(mPopup->GetRows().size(), 1u);
    EXPECT_EQ(mPopup->GetRows()[0].path, "b.wav");
    EXPECT_EQ(mPopup->GetRowTextBox(0)->GetValue(), "b.wav");

    ClickSampleMissingButton(*mOk);
    EXPECT_FALSE(mPopup->isVisible());
    EXPECT_EQ(mPopup->GetRows().size(), 1u) << "OK hides but keeps the rows";
    // The row already exists with this same path, yet a fresh report must bring the hidden popup
    // back.
    mManager.Report(7, 4, "b.wav");
    EXPECT_TRUE(mPopup->isVisible());

    mManager.Report(7, 0, "b.wav");
    EXPECT_TRUE(mPopup->GetRows().empty());
    EXPECT_FALSE(mPopup->isVisible());
}

TEST_F(SampleMissingPopupTest, LayoutScalesRowsWithTheWidth)
{
    mManager.Report(7, 4, "a.wav");
    // Top part, bottom part and one row of 100.
    EXPECT_EQ(mPopup->getHeight(), 100 + 200 + 100);
    auto* box = mPopup->GetRowTextBox(0);
    auto* button = mPopup->GetRowButton(0);
    // At width 2400 the row splits into margin 70, box 1920, gap 70, button 270 and margin 70.
    // Vertically, 10 above and 10 below the 80 high parts make up the row height of 100.
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(70, 10, 1920, 80));
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(2060, 10, 270, 80));
}

TEST_F(SampleMissingPopupTest, AlongListScrollsSoTheOkButtonStaysOnScreen)
{
    std::vector<unsigned int> ids;
    for (std::uint32_t id = 100; id < 160; ++id)
        ids.push_back(id);
    FakeSamplesManager many(ids);
    mPopup->AddSamplesManager(&many);
    for (const auto id : ids)
        many.Report(static_cast<int>(id), 4, "Missing/" + std::to_string(id) + ".wav");

    ASSERT_EQ(mPopup->GetRows().size(), 60u);
    // Sixty rows of 100 plus 300 for top and bottom would need 6300, far more than the parent's
    // 1600, so the height has to be capped and the rows scrolled.
    EXPECT_LE(mPopup->getHeight(), mParent->getHeight());
    // Converts the button's bounds into the parent's coordinates, since its own are relative to
    // the bottom part.
    const auto okOnParent = mParent->getLocalArea(mOk, mOk->getLocalBounds());
    EXPECT_TRUE(mParent->getLocalBounds().contains(okOnParent)) << okOnParent.toString();
    auto& viewport = mPopup->GetRowsViewport();
    EXPECT_GT(viewport.getViewedComponent()->getHeight(), viewport.getHeight());
    // The last row can be scrolled to and clicked.
    viewport.setViewPosition(0, viewport.getViewedComponent()->getHeight());
    // The requested scroll position lies past the end, and the viewport clamps it to the last full
    // view. Row 59 belongs to id 159, the last one reported.
    ClickSampleMissingButton(*mPopup->GetRowButton(59));
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mRequests.empty(); })) << "the file dialog is asked for";
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].title, "Locate Sample 159.wav");
    // The manager is a local of this test and dies before the popup does, so it must be
    // unregistered here. Doing so also drops its rows, and the fixture's own manager has reported
    // none.
    mPopup->RemoveSamplesManager(&many);
    EXPECT_TRUE(mPopup->GetRows().empty());
}

TEST_F(SampleMissingPopupTest, RegisteringTwiceKeepsOneRegistration)
{
    // SetUp has already registered this manager, so this is the second call.
    mPopup->AddSamplesManager(&mManager);
    EXPECT_EQ(mManager.GetListenerCount(), 1u);
    FakeSamplesManager other({1});
    // This manager was never added; removing it must be harmless. One removal of the real one then
    // has to bring its count to zero, despite the two additions.
    mPopup->RemoveSamplesManager(&other);
    mPopup->RemoveSamplesManager(&mManager);
    EXPECT_TRUE(mManager.GetListenerCount() == 0);
}

} // namespace
