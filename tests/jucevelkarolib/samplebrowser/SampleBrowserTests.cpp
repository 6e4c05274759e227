/*
 * Drives a built sample browser through clicks, keys, slot calls and parameter changes, and checks
 * the parameter bytes, the files on disk, the recorded signals and the popup text that result. The
 * tests follow one path: the fixture prepares the tree, a test adds its own files, builds the
 * browser, acts on it and compares. Extra files mostly go in before the build or before the lists
 * are shown, so that the rows include them. Changes that the browser makes later, through the
 * message loop, are awaited with PumpUntil.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItem.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/jucevelkarolib/samplebrowser/SampleBrowserTestSupport.h"
#include "tests/jucevelkarolib/widgets/SampleFileTestSupport.h"

namespace
{

namespace fs = std::filesystem;
using SampleBrowserTest::ReadBytes;
using SampleBrowserTest::WriteBytes;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::SampleBrowserItem;

class SampleBrowserWindow : public SampleBrowserTest::SampleBrowserFixture
{
protected:
    // Gives an empty string when no popup was built, so that a comparison fails with a readable
    // difference instead of a null access.
    std::string PopupMessage() const
    {
        auto* popup = Widget<MessagePopup>("MessagePopup");
        return popup != nullptr ? popup->GetMessageWidget()->GetText() : std::string();
    }
};

TEST_F(SampleBrowserWindow, CreationRefusesInconsistentBindingsAndAMissingRoot)
{
    struct Case
    {
        std::string parameters;
        std::string children;
        bool hasRoot;
        const char* error;
    };
    // Neither is usable: 7 is not marked as data, and 8 has three values where SlotChildren
    // supplies two samples.
    mTable.parameters[7] = WidgetTest::WidgetParam{"Level"};
    mTable.parameters[8] = WidgetTest::WidgetParam{"Three", {"A", "B", "C"}};
    const Case cases[] = {
        {"", SlotChildren(8, kSample, kSecondSample), true,
         "Invalid correspondance between current slot discrete values and nb of samples."},
        {"", SlotChildren(kSlot, kSample, 7), true, "Sample path param must be a data."},
        {R"(param="7")", "", true, "Sample path param must be a data."},
        {R"(param="5")", "", false, "sample root folder not defined."},
    };
    for (const Case& c : cases)
    {
        NewBuilder();
        // Set after NewBuilder but before Build, since the manager is passed by pointer and its
        // root matters once the browser is created.
        mManager.mRoot = c.hasRoot ? mSamples.string() : "";
        EXPECT_FALSE(Build(BrowserXml(c.parameters, "", "", c.children))) << c.error;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
    // The counterpart that must succeed: two slot values over two data parameters and a root. It
    // shows that the refusals above come from the altered input and not from the slot XML itself.
    NewBuilder();
    mManager.mRoot = mSamples.string();
    EXPECT_TRUE(Build(BrowserXml("", "", "", SlotChildren(kSlot, kSample, kSecondSample))))
        << mBuilder->GetLastError();
}

TEST_F(SampleBrowserWindow, MissingChildrenAndPopupFailTheBuild)
{
    struct Case
    {
        const char* remove;
        const char* error;
    };
    // Each entry is the start of an opening tag in BrowserXml and the error expected once that tag
    // is replaced.
    const Case cases[] = {
        // A child of another class counts as missing.
        {R"(<samplebanklist title="sb_UserBankList")", "couldn't find sample user bank list component."},
        {R"(<button title="sb_ImportSample")", "couldn't find import sample button."},
        {R"(<message-popup title="MessagePopup")", "Mandatory component MessagePopup not found"},
    };
    for (const Case& c : cases)
    {
        NewBuilder();
        std::string xml = BrowserXml(R"(param="5")");
        const auto at = xml.find(c.remove);
        // Stops the test if BrowserXml no longer contains the text, since an unchanged XML would
        // build and mislead.
        ASSERT_NE(at, std::string::npos);
        const std::string removed(c.remove);
        // The bank list keeps its title and changes only its class, so a component of that name
        // exists but has the wrong type. The other two lose their title as well and cannot be
        // found at all.
        xml.replace(at, removed.size(),
                    removed.find("sb_UserBankList") != std::string::npos
                        ? R"(<smartcomponent title="sb_UserBankList")"
                        : R"(<smartcomponent title="Unused")");
        // The popup has children and a closing tag of its own, unlike the self-closing button and
        // list. Both tags must be renamed, or the build would fail on malformed XML and not on the
        // missing popup.
        if (std::string(c.remove).find("message-popup") != std::string::npos)
        {
            const auto end = xml.find("</message-popup>");
            xml.replace(end, std::string("</message-popup>").size(), "</smartcomponent>");
        }
        EXPECT_FALSE(Build(xml)) << c.remove;
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(SampleBrowserWindow, PlacesTheParameterPathInItsBank)
{
    // Appending to the string, not with the path operator, gives a sibling such as ".../SamplesX"
    // and not a folder inside the root.
    fs::create_directories(mSamples.string() + "X/User/Drums");
    WriteBytes(mSamples.string() + "X/User/Drums/a.wav");
    fs::create_directory_symlink(mOutside, mSamples / "User" / "Linked");
    WriteBytes(mSamples / "Other/Bank/o.wav");
    struct Case
    {
        std::string path;
        const char* listRoot;
        const char* bank;
        const char* sample;
    };
    // The first path lies in the user family, so the empty path after it must visibly bring the
    // browser back to the factory default. A path outside both families falls back to Factory and
    // Bank1 but still shows its own file name: outside/sentinel.wav is shown as "sentinel". Dots
    // are resolved before the bank is chosen, so User/../Factory/Bank2 counts as a factory bank.
    const Case cases[] = {
        {Path("User/Drums/a.wav"), "User", "Drums", "a"},
        {"", "Factory", "Bank1", "Init"},
        {Path("Factory/Bank2/Hat.wav"), "Factory", "Bank2", "Hat"},
        // A sibling folder whose name starts like the root is outside it.
        {mSamples.string() + "X/User/Drums/a.wav", "Factory", "Bank1", "a"},
        {(mOutside / "sentinel.wav").string(), "Factory", "Bank1", "sentinel"},
        // A bank that is a link out of the root is outside it.
        {Path("User/Linked/sentinel.wav"), "Factory", "Bank1", "sentinel"},
        {Path("Other/Bank/o.wav"), "Factory", "Bank1", "o"},
        {Path("User/../Factory/Bank2/Hat.wav"), "Factory", "Bank2", "Hat"},
    };
    ASSERT_NE(BuildBrowser(), nullptr);
    for (const Case& c : cases)
    {
        // Cleared for each path, so the last signal checked below must come from this change and
        // not from the one before.
        mSignals.clear();
        SetSamplePath(kSample, c.path);
        EXPECT_EQ(mBrowser->GetLoadedListRoot(), c.listRoot) << c.path;
        EXPECT_EQ(mBrowser->GetLoadedBank(), c.bank) << c.path;
        EXPECT_EQ(mBrowser->GetLoadedSample(), c.sample) << c.path;
        // With a single sample parameter, the browsed bank follows the loaded one on a parameter
        // change. The slot test further down shows where the two part.
        EXPECT_EQ(mBrowser->GetBrowsedBank(), c.bank) << c.path;
        ASSERT_FALSE(mSignals.empty());
        EXPECT_EQ(mSignals.back(), std::string("FileNameChanged ") + c.sample) << c.path;
    }
}

TEST_F(SampleBrowserWindow, ASubfolderLevelAndAMissingRootArePlacedToo)
{
    WriteBytes(mSamples / "Factory/Sub/Bank1/a.wav");
    // bank-subfolder adds a level between family and bank: the list root becomes Factory/Sub, and
    // the bank is the folder below it.
    ASSERT_NE(
        BuildBrowser(
            R"(param="5")",
            R"(default-bank="Bank1" default-sample="" default-user-bank="Default" bank-subfolder="Sub")"),
        nullptr);
    SetSamplePath(kSample, Path("Factory/Sub/Bank1/a.wav"));
    EXPECT_EQ(mBrowser->GetLoadedListRoot(), "Factory/Sub");
    EXPECT_EQ(mBrowser->GetLoadedBank(), "Bank1");
    // Without the subfolder level the path is under no list root.
    SetSamplePath(kSample, Path("User/Drums/a.wav"));
    EXPECT_EQ(mBrowser->GetLoadedListRoot(), "Factory/Sub");
    // default-sample is empty in this build, so there is no default name to show and the signal
    // carries "Empty".
    SetSamplePath(kSample, "");
    EXPECT_EQ(mSignals.back(), "FileNameChanged Empty");

    // A root that is set but does not exist on disk still lets the browser build, unlike an empty
    // root, which is refused. Paths below it cannot be placed and fall back to the factory family.
    mManager.mRoot = (mSamples / "missing").string();
    NewBuilder();
    ASSERT_NE(BuildBrowser(), nullptr);
    SetSamplePath(kSample, (mSamples / "missing/User/Drums/a.wav").string());
    EXPECT_EQ(mBrowser->GetLoadedListRoot(), "Factory");
    EXPECT_EQ(mBrowser->GetLoadedSample(), "a");
}

TEST_F(SampleBrowserWindow, AClickWritesTheFullPathAndTooLongPathsAreRefused)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    auto* list = mBrowser->GetSampleList();
    // Row 0 is the default sample and has no file behind it; the bank's files follow by name. The
    // indices below depend on this order.
    ASSERT_EQ(RowNames(*list), (std::vector<std::string>{"Init", "Kick.wav", "Snare.wav"}));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    list->ComponentClicked(list->GetItems()[2].get(), WidgetTest::MouseAt(*list->GetItems()[2], 1, 1));
    EXPECT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(mSignals.back(), "FileNameChanged Snare");
    // The default row writes the empty value.
    list->ComponentClicked(list->GetItems()[0].get(), WidgetTest::MouseAt(*list->GetItems()[0], 1, 1));
    EXPECT_EQ(SamplePath(), "");

    // 255 bytes, what the samples manager hands on with its terminator.
    const std::string fits = "/" + std::string(254, 'a');
    // No such file exists, yet the path is written: only the length decides here. One byte more,
    // 256 in all, is refused below and leaves the parameter as it was.
    mBrowser->OnSampleSelected(fits, false);
    EXPECT_EQ(SamplePath(), fits);
    const std::string tooLong = "/" + std::string(255, 'a');
    mBrowser->OnSampleSelected(tooLong, false);
    EXPECT_EQ(SamplePath(), fits);
    EXPECT_EQ(PopupMessage(), "Failed to load sample: Sample path is too long.");
    // An empty reason drops the colon and the text after it.
    mBrowser->ShowLoadingFailed("");
    EXPECT_EQ(PopupMessage(), "Failed to load sample.");
}

// A sound file the instrument cannot play (four channels), clicked in the
// list or imported, is refused with the sample memory's message: the slot
// keeps the sample it had and the list marks that sample again.
TEST_F(SampleBrowserWindow, AFileOfMoreThanTwoChannelsIsRefusedAndTheSlotKeepsItsSample)
{
    const auto level = [](int, int) { return 0.25f; };
    // Kick becomes the file to refuse and Snare, with two channels, the one that must load. Both
    // are written before the build, in place of the fixture's mono sounds.
    SampleFileTest::WriteWav(mSamples / "Factory/Bank1/Kick.wav", 4, 441, 44100.0, level);
    SampleFileTest::WriteWav(mSamples / "Factory/Bank1/Snare.wav", 2, 441, 44100.0, level);
    SampleFileTest::WriteWav(mOutside / "quad.wav", 4, 441, 44100.0, level);
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    auto* list = mBrowser->GetSampleList();
    ASSERT_EQ(RowNames(*list), (std::vector<std::string>{"Init", "Kick.wav", "Snare.wav"}));
    // A good sample is loaded first, so that the slot has something to keep when the next click is
    // refused.
    list->ComponentClicked(list->GetItems()[2].get(), WidgetTest::MouseAt(*list->GetItems()[2], 1, 1));
    ASSERT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
    // Kept to show that a refusal announces no new file name: the last signal must still be this
    // one.
    const std::string named = mSignals.back();

    const auto refused = [&](const std::string& path)
    { return path + " has 4 channels: only mono and stereo samples can be loaded."; };
    list->ComponentClicked(list->GetItems()[1].get(), WidgetTest::MouseAt(*list->GetItems()[1], 1, 1));
    EXPECT_EQ(PopupMessage(), refused(Path("Factory/Bank1/Kick.wav")));
    EXPECT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
    // The click was on row 1, so the selection has to return to row 2, the sample still loaded.
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(mSignals.back(), named);

    // The import copies the file into the default user bank before the load is refused. The copy
    // therefore stays on disk, and the message names the copy and not the source.
    mBrowser->ImportSample((mOutside / "quad.wav").string(), true, true);
    EXPECT_TRUE(fs::is_regular_file(mSamples / "User/Default/quad.wav"));
    EXPECT_EQ(PopupMessage(), refused(Path("User/Default/quad.wav")));
    EXPECT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
}

// A WAV whose audio cannot be read, found out only past its header or not
// opening at all, is refused as well, with the reason a load of it gives:
// the slot keeps the sample it had.
TEST_F(SampleBrowserWindow, AWavWhoseAudioCannotBeReadIsRefusedAndTheSlotKeepsItsSample)
{
    voices_test::WavSpec sound;
    // 4410 frames at 44100 Hz are 100 ms of sound, so the uncut file would be long enough and only
    // the cut can be the cause of refusal.
    for (int frame = 0; frame < 4410; ++frame)
        sound.interleaved.push_back((frame % 100) < 50 ? 0.5f : -0.5f);
    std::vector<unsigned char> cut = voices_test::MakeWav(sound);
    // Twenty bytes cannot hold a complete WAV header, so the file does not even open as a sound.
    cut.resize(20);
    const std::string failed = "The following error occured when trying to load the sample ";
    const struct
    {
        const char* mFile;
        std::vector<unsigned char> mBytes;
        // The refusal is mBefore + the file's path + mAfter, or starts so
        // and goes on with the sound-file library's own words when mLibrary.
        std::string mBefore;
        std::string mAfter;
        bool mLibrary;
    } rows[] = {
        // A stream header that promises 100 ms with not one frame behind it.
        {"Damaged.wav", voices_test::MakeHeaderOnlyFlac(44100, 1, 4410), failed,
         ": the file claims 4410 frames but delivers 0", false},
        {"Cut.wav", cut, failed, ": ", true},
        {"Silent.wav", voices_test::MakeWav(voices_test::WavSpec{}), "", " length is less than 1ms.", false},
    };
    SampleFileTest::WriteWav(mSamples / "Factory/Bank1/Snare.wav", 2, 441, 44100.0,
                             [](int, int) { return 0.25f; });
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    mBrowser->OnSampleSelected(Path("Factory/Bank1/Snare.wav"), false);
    ASSERT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mFile);
        const fs::path file = mSamples / "Factory/Bank1" / row.mFile;
        // Written after the browser is shown, so the file has no row to click; the path is handed
        // straight to OnSampleSelected.
        WriteBytes(file, std::string(row.mBytes.begin(), row.mBytes.end()));
        mBrowser->OnSampleSelected(file.string(), false);
        const std::string told = row.mBefore + file.string() + row.mAfter;
        const std::string message = PopupMessage();
        // The library's wording is not fixed here: the message must begin with the known part, and
        // be longer than it, so that some reason follows.
        if (row.mLibrary)
            EXPECT_TRUE(message.size() > told.size() && message.rfind(told, 0) == 0) << message;
        else
            EXPECT_EQ(message, told);
        // Checked after each row, since every refusal has to leave the stereo Snare in place for
        // the next one.
        EXPECT_EQ(SamplePath(), Path("Factory/Bank1/Snare.wav"));
    }
}

TEST_F(SampleBrowserWindow, SlotSwitchesKeepTheBrowsedBank)
{
    // No param attribute here: the slot parameter and its two samples arrive as children, and the
    // slot's value picks the sample parameter in use.
    ASSERT_NE(BuildBrowser("", "", "", SlotChildren(kSlot, kSample, kSecondSample)), nullptr);
    SetSamplePath(kSecondSample, Path("User/Drums/b.wav"));
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Bank1") << "slot 1 is not the current slot";
    SetSamplePath(kSample, Path("Factory/Bank2/Hat.wav"));
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Bank2");
    // A normalised value: with two choices, 0.75 falls in the upper half and selects the second
    // slot.
    mBuilder->Change(kSlot, 0.75f);
    EXPECT_EQ(mBrowser->GetLoadedSample(), "b");
    // The loaded sample is now b from User/Drums, but the lists stay on Bank2. Switching slots
    // must not move the user away from the bank being browsed.
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Bank2");
    // A click now writes the second slot's parameter.
    mBrowser->OnSampleSelected(Path("User/Drums/a.wav"), false);
    const auto& data = mTable.parameters.at(kSecondSample).data;
    EXPECT_EQ(std::string(data.begin(), data.end()), Path("User/Drums/a.wav"));
    // A selection, unlike a slot switch, does move the browsed bank to that of the chosen file.
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Drums");
}

TEST_F(SampleBrowserWindow, ArrowsStepOverEmptyBanksAndWrap)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    const juce::KeyPress down(juce::KeyPress::downKey);
    const juce::KeyPress up(juce::KeyPress::upKey);
    struct Step
    {
        const juce::KeyPress* key;
        std::string written;
    };
    // Starts on the default row of Bank1, as the parameter is empty. Each step writes the
    // parameter at once, and the last two go up again from the default row: back over Empty to
    // Hat, then to the last sample of Bank1.
    const Step steps[] = {
        {&down, Path("Factory/Bank1/Kick.wav")},
        {&down, Path("Factory/Bank1/Snare.wav")},
        {&down, Path("Factory/Bank2/Hat.wav")},
        // Empty is skipped; the first bank's first row is the default one.
        {&down, ""},
        {&up, Path("Factory/Bank2/Hat.wav")},
        {&up, Path("Factory/Bank1/Snare.wav")},
    };
    for (const Step& step : steps)
    {
        EXPECT_TRUE(mBrowser->keyPressed(*step.key));
        EXPECT_EQ(SamplePath(), step.written);
    }
    // An unrelated key returns false, which in JUCE leaves it to other components.
    EXPECT_FALSE(mBrowser->keyPressed(juce::KeyPress('a')));
}

// Stepping down past a bank's last sample goes to the next bank with
// samples, not back to the one before, even where the two differ.
TEST_F(SampleBrowserWindow, PastTheLastSampleTheNextBankIsTaken)
{
    // With only Bank1 and Bank2 filled, the banks before and after either one are the same. A
    // third filled bank makes a step in the wrong direction show: from Hat it would land in Bank1
    // instead of on Tom.
    SampleBrowserTest::WriteSound(mSamples / "Factory/Bank3/Tom.wav");
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    const juce::KeyPress down(juce::KeyPress::downKey);
    for (const char* written : {"Factory/Bank1/Kick.wav", "Factory/Bank1/Snare.wav", "Factory/Bank2/Hat.wav",
                                "Factory/Bank3/Tom.wav"})
    {
        EXPECT_TRUE(mBrowser->keyPressed(down));
        EXPECT_EQ(SamplePath(), Path(written));
    }
}

TEST_F(SampleBrowserWindow, StepsNowhereWhenEveryBankIsEmpty)
{
    for (const char* file : {"Factory/Bank1/Kick.wav", "Factory/Bank1/Snare.wav", "Factory/Bank2/Hat.wav",
                             "User/Drums/a.wav", "User/Drums/b.wav"})
        fs::remove(mSamples / file);
    // The default sample is left empty too, since an Init row would be a place to step to even in
    // a bank without files.
    ASSERT_NE(
        BuildBrowser(R"(param="5")", R"(default-bank="Bank1" default-sample="" default-user-bank="Default")"),
        nullptr);
    mBrowser->Show("test");
    // Show may write to the log, so it is emptied just before the steps. Both calls must also
    // return, although no bank offers a sample to stop at.
    mTable.log.clear();
    mBrowser->SelectNeighbourSample(1);
    mBrowser->SelectNeighbourSample(-1);
    EXPECT_TRUE(mTable.log.empty()) << ::testing::PrintToString(mTable.log);
}

TEST_F(SampleBrowserWindow, RemovesUserBanksAndSamplesOnlyInsideTheUserFamily)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    fs::create_directory_symlink(mOutside, mSamples / "User" / "LinkedBank");
    fs::create_symlink(mOutside / "sentinel.wav", mSamples / "User/Drums/link.wav");
    // Loading a user sample makes the user bank list the current one, which the removals below
    // start from.
    SetSamplePath(kSample, Path("User/Drums/a.wav"));
    ASSERT_EQ(mBrowser->GetCurrentBankList(), mBrowser->GetUserBankList());

    mSignals.clear();
    // None of these may remove anything: some lead out of the user folder or name no single folder
    // in it, Default is the protected default bank, and Missing does not exist.
    for (const char* hostile : {"..", "", "../Factory", "Default", "Missing", "a/b"})
        mBrowser->OnBankRemoved(hostile);
    // Covers a file outside the root, a factory file, a path that leaves the user folder through
    // dots, two folders given as samples, and an empty path.
    for (const std::string& hostile :
         {(mOutside / "sentinel.wav").string(), Path("Factory/Bank1/Kick.wav"),
          Path("User/Drums/../../../outside/sentinel.wav"), Path("User/Drums"), Path("User"), std::string()})
        mBrowser->OnSampleRemoved(hostile);
    EXPECT_TRUE(mSignals.empty());
    EXPECT_TRUE(fs::exists(mSamples / "User/Default"));
    EXPECT_TRUE(fs::exists(mSamples / "Factory/Bank1/Kick.wav"));

    // Links go, never what they point at.
    mBrowser->OnSampleRemoved(Path("User/Drums/link.wav"));
    mBrowser->OnBankRemoved("LinkedBank");
    // symlink_status looks at the link itself. A plain exists follows it, and would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(mSamples / "User/Drums/link.wav")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(mSamples / "User/LinkedBank")));
    EXPECT_EQ(ReadBytes(mOutside / "sentinel.wav"), "keep");

    mSignals.clear();
    // The loaded sample is a.wav, so removing b.wav only reports the file. Removing the bank that
    // holds a.wav also switches to the factory list, and that signal comes before RemovedFolder.
    mBrowser->OnSampleRemoved(Path("User/Drums/b.wav"));
    EXPECT_FALSE(fs::exists(mSamples / "User/Drums/b.wav"));
    mBrowser->OnBankRemoved("Drums");
    EXPECT_FALSE(fs::exists(mSamples / "User/Drums"));
    EXPECT_EQ(mSignals, (std::vector<std::string>{"RemovedSample " + Path("User/Drums/b.wav"),
                                                  "SwitchedToFactoryBankList 1",
                                                  "RemovedFolder " + Path("User/Drums")}));
    EXPECT_EQ(mBrowser->GetLoadedBank(), "Bank1");
    // The loaded name is empty after the removal, not "Init" as it is after an empty path is set.
    EXPECT_EQ(mBrowser->GetLoadedSample(), "");
    // The signal has been sent by now, but the list itself may change only when the message loop
    // runs, hence the wait.
    EXPECT_TRUE(PumpUntil([&] { return mBrowser->GetCurrentBankList() == mBrowser->GetFactoryBankList(); }))
        << "the factory bank list is shown once the bank is gone";
}

TEST_F(SampleBrowserWindow, ARowsRemoveGlyphAsksBeforeTheOwnerRemoves)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    SetSamplePath(kSample, Path("User/Drums/a.wav"));
    mBrowser->Show("test");
    auto* list = mBrowser->GetSampleList();
    // A user bank other than the default one has no Init row, so index 1 is b.wav, the sample that
    // is not loaded.
    ASSERT_EQ(RowNames(*list), (std::vector<std::string>{"a.wav", "b.wav"}));
    // The glyph shows while the pointer is over its row and takes the click
    // itself, though it is drawn on a transparent fill.
    SampleBrowserItem& row = *list->GetItems()[1];
    ASSERT_NE(row.GetRemoveButton(), nullptr);
    row.GetRemoveButton()->Show("row hovered");
    // The glyph's bounds are relative to its parent, the row, so their centre can be passed to the
    // row's hit test unchanged.
    juce::Component* hit = row.getComponentAt(row.GetRemoveButton()->getBounds().getCentre());
    ASSERT_EQ(hit, row.GetRemoveButton())
        << "a click on the glyph lands on " << (hit == nullptr ? juce::String("nothing") : hit->getName());
    // The events go to the component the hit test found, so the click takes the route a real
    // pointer would.
    hit->mouseDown(WidgetTest::MouseAt(*hit, 2, 2));
    hit->mouseUp(WidgetTest::MouseAt(*hit, 2, 2));
    auto* popup = Widget<MessagePopup>("MessagePopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageWidget()->GetText(),
              "Are you sure you want to delete sample b ? This will affect all presets using this sample.\n"
              "If this sample was used in the current preset, it will be removed as well.");
    // Button 0 is the confirming one; the file is removed only after it is clicked.
    auto* ok = popup->GetButton(0);
    ASSERT_NE(ok, nullptr);
    ok->mouseDown(WidgetTest::MouseAt(*ok, 2, 2));
    ok->mouseUp(WidgetTest::MouseAt(*ok, 2, 2));
    EXPECT_FALSE(fs::exists(mSamples / "User/Drums/b.wav"));
    // The file is gone at once, but the row leaves the list later through the message loop.
    EXPECT_TRUE(PumpUntil([&] { return RowNames(*list) == std::vector<std::string>{"a.wav"}; }))
        << "the removed sample leaves the list";
    EXPECT_EQ(RowNames(*list), (std::vector<std::string>{"a.wav"}));
    // Factory rows have no remove glyph outside the sound-design mode.
    mBrowser->ViewFactoryBankList(1);
    for (const auto& row : mBrowser->GetSampleList()->GetItems())
        EXPECT_EQ(row->GetRemoveButton(), nullptr) << row->getName();
}

TEST_F(SampleBrowserWindow, SlotsSwitchListsAndLoadByBankAndName)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    mSignals.clear();
    // Called as a slot, so it switches the list without sending SwitchedToFactoryBankList back.
    mBrowser->ViewFactoryBankList(0);
    EXPECT_EQ(mBrowser->GetCurrentBankList(), mBrowser->GetUserBankList());
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Default");
    EXPECT_TRUE(mSignals.empty());

    struct Case
    {
        const char* text;
        // An empty string is a real result here, the value of the default row, so "nothing
        // written" needs a mark of its own.
        std::string written; // "-": nothing written
    };
    // A text must come down to exactly one bank and one name. Empty parts between slashes are
    // dropped, so "/Drums//a.wav/" counts as two parts, and the name matches with or without its
    // extension. Unknown names write nothing.
    const Case cases[] = {
        {"Drums", "-"},
        {"Drums/a/b", "-"},
        {"../a", "-"},
        {"Drums/b", Path("User/Drums/b.wav")},
        {"/Drums//a.wav/", Path("User/Drums/a.wav")},
        {"Drums/Init", ""},
        {"Drums/nothing", "-"},
    };
    for (const Case& c : cases)
    {
        // Put in without Notify, so the browser does not react to it. If "?" is still there after
        // the call, nothing was written.
        mTable.parameters[kSample].data.assign({'?'});
        mBrowser->LoadInSampleRoot(c.text);
        // Loading the default sample can leave the browser on the factory family, so the user list
        // is restored before the next text is looked up. The check comes after it, so this switch
        // must not write the parameter either.
        mBrowser->ViewFactoryBankList(0);
        EXPECT_EQ(SamplePath(), c.written == "-" ? "?" : c.written) << c.text;
    }
}

TEST_F(SampleBrowserWindow, ButtonsCloseAndAskForNavigators)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->Show("test");
    EXPECT_TRUE(mBrowser->isVisible());
    mSignals.clear();
    // Close comes last because it hides the browser. It adds none of the recorded signals, so only
    // the two navigator requests are expected, in click order.
    for (const char* name : {"sb_ImportFolder", "sb_ImportSample", "sb_Close"})
        mBrowser->ComponentClicked(Component(name), WidgetTest::MouseAt(*Component(name), 1, 1));
    EXPECT_EQ(mSignals, (std::vector<std::string>{"OpenFolderNavigator", "OpenFileNavigator"}));
    EXPECT_FALSE(mBrowser->isVisible());
}

} // namespace
