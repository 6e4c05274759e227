// ctest-labels: tsan
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/Resources.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/dialogs/VelkaroDialog.h"
#include "jucevelkarolib/src/tutorials/TutoConverter.h"
#include "jucevelkarolib/src/tutorials/TutoEditorToolbar.h"
#include "jucevelkarolib/src/tutorials/TutoEditorWindow.h"
#include "platform/toolkit/ToolkitScope.h"
#include "tests/jucevelkarolib/tutorials/TutoEditorTestSupport.h"

namespace
{

// A converter run starts a process: on a loaded machine under the sanitizers
// that alone can take many seconds. The waits poll, so a generous bound costs
// nothing when the run is quick.
constexpr int kConverterRunMs = 120000;

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::TutoEditorController;
using Velkaro::JuceVelkaroLib::VelkaroDialog;
using Velkaro::JuceVelkaroLib::TutoEditor::ContentWindow;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoConverter;

// Smallest text these tests use as a valid tutorial. It has double quotes but no single ones, so
// the scripts below can put it between single quotes in a printf.
constexpr const char* kConvertedTutorial = R"(<rootnode><screen cond="next" title="New"/></rootnode>)";

// Names of files and folders directly inside folder, sorted because directory iteration has no
// fixed order. A folder that can't be read gives an empty list instead of an exception, so a
// comparison with expected names fails plainly.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A tutorial folder with two former files, a staging folder and a sentinel
// outside both that no run may touch.
class ConverterInstallFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, and the counter separates
        // the set-ups within one process, including those a test calls itself.
        static int counter = 0;
        mRoot = fs::temp_directory_path() /
                ("tuto-convert-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(mRoot / "tutorials" / "sub");
        fs::create_directories(mRoot / "staging");
        ToolkitTest::WriteFile(mRoot / "tutorials" / "old.xml", kConvertedTutorial);
        ToolkitTest::WriteFile(mRoot / "tutorials" / "notes.txt", "notes");
        ToolkitTest::WriteFile(mRoot / "sentinel.xml", "sentinel");
    }
    void TearDown() override
    {
        // The overload with an error code doesn't throw, so a failed clean-up can't hide the
        // result of the test.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    fs::path mRoot;
};

TEST_F(ConverterInstallFixture, OnlyValidNewTutorialsAreInstalledAndTheFormerOnesBackedUpFirst)
{
    enum Kind
    {
        kFile,
        kLinkOutside,
        kLinkFolder,
        kFolder,
    };
    // One thing placed in the staging folder. The content is used for kFile alone; the links and
    // the folder get theirs from the switch in the loop.
    struct Entry
    {
        std::string name;
        Kind kind;
        std::string content;
    };
    // The message is the start of the expected text, so a case may leave out what follows, such as
    // the reason a file was rejected. The installed names are listed sorted, whatever order they
    // were staged in: b.xml before a.xml still gives a.xml, b.xml.
    const struct
    {
        const char* label;
        std::vector<Entry> staged;
        bool success;
        std::vector<std::string> installed;
        std::string message;
    } cases[] = {
        {"two good files",
         {{"b.xml", kFile, kConvertedTutorial}, {"a.xml", kFile, kConvertedTutorial}},
         true,
         {"a.xml", "b.xml"},
         "Tutorials successfully parsed"},
        {"nothing written",
         {},
         false,
         {},
         "Error parsing the tutorial, no file were generated. Check the Tuto ID."},
        {"only other files",
         {{"readme.txt", kFile, "x"},
          {"A.XML", kFile, kConvertedTutorial},
          {".hidden.xml", kFile, kConvertedTutorial}},
         false,
         {},
         "Error parsing the tutorial, no file were generated. Check the Tuto ID."},
        {"a malformed file spoils the run",
         {{"a.xml", kFile, kConvertedTutorial}, {"bad.xml", kFile, "<rootnode><screen"}},
         false,
         {},
         "The parser wrote bad.xml, which is no tutorial"},
        {"a foreign file", {{"foreign.xml", kFile, "<html/>"}}, false, {}, "The parser wrote foreign.xml"},
        {"links and folders are no output",
         {{"evil.xml", kLinkOutside, ""},
          {"dir.xml", kLinkFolder, ""},
          {"nested.xml", kFolder, ""},
          {"good.xml", kFile, kConvertedTutorial}},
         true,
         {"good.xml"},
         "Tutorials successfully parsed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Gives the case a new root with the former files back in place. The framework's own SetUp
        // and TearDown still surround the whole loop, so the pair here leaves one root for the
        // final TearDown.
        TearDown();
        SetUp();
        // Taken after SetUp, because mRoot has just changed to a new folder.
        const fs::path staging = mRoot / "staging";
        for (const Entry& entry : c.staged)
            switch (entry.kind)
            {
            case kFile:
                ToolkitTest::WriteFile(staging / entry.name, entry.content);
                break;
            case kLinkOutside:
                // The link's name ends in .xml like real output, but its target is the sentinel.
                // Its text is checked after the run to show that nothing was written through the
                // link.
                fs::create_symlink(mRoot / "sentinel.xml", staging / entry.name);
                break;
            case kLinkFolder:
                // Points back at the root that holds the tutorials and the staging folder, so
                // removing the staging folder must delete the link and not what lies behind it.
                fs::create_directory_symlink(mRoot, staging / entry.name);
                break;
            case kFolder:
                // The inner file is a valid tutorial, so a search that went down into folders
                // would install it and break the expected list.
                ToolkitTest::WriteFile(staging / entry.name / "inner.xml", kConvertedTutorial);
                break;
            }
        // The stamp is passed in rather than read from the clock, which makes the backup folder's
        // name below predictable.
        const TutoConverter::Result result =
            TutoConverter::Install(staging.string(), (mRoot / "tutorials").string(), "01-January_10-00-00");
        EXPECT_EQ(result.success, c.success);
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_EQ(result.installed, c.installed);
        EXPECT_FALSE(fs::exists(staging)) << "the staging folder goes in every case";
        EXPECT_EQ(ReadText(mRoot / "sentinel.xml"), "sentinel");
        const fs::path backup = mRoot / "tutorials_backup_01-January_10-00-00";
        if (c.success)
        {
            // For the first case this becomes a.xml, b.xml, sub. The former old.xml and notes.txt
            // must both have left the folder, although just one of them is a tutorial.
            std::vector<std::string> expected = c.installed;
            expected.push_back("sub");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(FolderNames(mRoot / "tutorials"), expected) << "the sub-folder stays";
            EXPECT_EQ(result.backupFolder, backup.string());
            EXPECT_EQ(FolderNames(backup), (std::vector<std::string>{"notes.txt", "old.xml"}));
        }
        else
        {
            EXPECT_EQ(FolderNames(mRoot / "tutorials"),
                      (std::vector<std::string>{"notes.txt", "old.xml", "sub"}))
                << "a failed run changes nothing";
            EXPECT_FALSE(fs::exists(backup));
        }
    }
}

TEST_F(ConverterInstallFixture, AFolderWithoutTutorialsIsNotBackedUpAndTwoRunsInOneSecondDoNotClash)
{
    // Leaves notes.txt and the sub-folder. With no tutorial to lose, the run makes no backup and
    // notes.txt stays where it is, unlike in the test above.
    fs::remove(mRoot / "tutorials" / "old.xml");
    ToolkitTest::WriteFile(mRoot / "staging" / "a.xml", kConvertedTutorial);
    auto result =
        TutoConverter::Install((mRoot / "staging").string(), (mRoot / "tutorials").string(), "stamp");
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.backupFolder, "");
    EXPECT_EQ(FolderNames(mRoot / "tutorials"), (std::vector<std::string>{"a.xml", "notes.txt", "sub"}));

    // The a.xml installed above is now a former tutorial, so both runs have something to back up
    // under the same stamp. The first takes the plain name and the second gets "_2".
    for (int run = 0; run < 2; ++run)
    {
        // The previous run removed the staging folder, so it has to be made again.
        fs::create_directories(mRoot / "staging");
        ToolkitTest::WriteFile(mRoot / "staging" / "a.xml", kConvertedTutorial);
        result = TutoConverter::Install((mRoot / "staging").string(), (mRoot / "tutorials").string(), "same");
        ASSERT_TRUE(result.success) << result.message;
    }
    EXPECT_TRUE(fs::exists(mRoot / "tutorials_backup_same" / "a.xml"));
    EXPECT_TRUE(fs::exists(mRoot / "tutorials_backup_same_2" / "a.xml"))
        << "the second backup has its own folder";
}

// Converter programs of our own, run as the editor runs them.
class ConverterRunFixture : public ConverterInstallFixture
{
protected:
    // Writes body as an executable shell script and returns its path. The file name is fixed, so a
    // later call within a test replaces the earlier script.
    fs::path Script(const std::string& body)
    {
        const fs::path path = mRoot / "parse_tuto";
        ToolkitTest::WriteFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Runs program to its end and returns what the callback received. limitMs is the converter's
    // own time limit for the program; the wait below has its separate, much longer bound. The
    // checks are EXPECTs because a fatal assertion can't be used in a function that returns a
    // value.
    TutoConverter::Result Run(const fs::path& program, const std::string& identifier, int limitMs = 10000)
    {
        TutoConverter converter;
        bool ended = false;
        TutoConverter::Result result;
        EXPECT_TRUE(converter.Start(program.string(), identifier, (mRoot / "token.json").string(),
                                    (mRoot / "tutorials").string(), limitMs,
                                    [&](const TutoConverter::Result& r)
                                    {
                                        // Copied out, since the callback is handed a reference and
                                        // the result is needed after it returns.
                                        result = r;
                                        ended = true;
                                    }));
        EXPECT_TRUE(converter.IsRunning());
        EXPECT_TRUE(dialog_test::PumpUntil([&] { return ended; }, kConverterRunMs));
        // The converter must already count as idle once its callback has been seen, without
        // further messages being pumped.
        EXPECT_FALSE(converter.IsRunning());
        return result;
    }

    // Keeps the toolkit up while Run pumps messages. As a member it is built before SetUp and
    // destroyed after TearDown.
    Velkaro::Platform::ToolkitScope mJuce;
};

TEST_F(ConverterRunFixture, TheProgramGetsItsArgumentsUnchangedAndItsFilesAreInstalled)
{
    const fs::path args = mRoot / "args.txt";
    // The script prints its arguments one per line, then writes a tutorial into "$4". The
    // arguments are -id, the identifier, -o, the folder, -token and the token file, so the fourth
    // is the output folder.
    const fs::path program = Script("printf '%s\\n' \"$@\" > '" + args.string() + "'\nprintf '%s' '" +
                                    kConvertedTutorial + "' > \"$4/made.xml\"\n");
    // Spaces, a semicolon, a command substitution, backticks and a star would all be changed by a
    // shell. The touch would leave a file behind as proof, and splitting at the spaces would give
    // more than six lines.
    const std::string identifier = "doc id; $(touch " + (mRoot / "pwned").string() + ") `x` *";
    const auto result = Run(program, identifier);
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.installed, (std::vector<std::string>{"made.xml"}));
    EXPECT_TRUE(fs::exists(mRoot / "tutorials" / "made.xml"));
    EXPECT_FALSE(fs::exists(mRoot / "pwned")) << "no shell reads the identifier";
    const std::string text = ReadText(args);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Has to be fatal, as the checks below index the lines up to 5.
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_EQ(lines[0], "-id");
    EXPECT_EQ(lines[1], identifier);
    EXPECT_EQ(lines[2], "-o");
    EXPECT_EQ(lines[3].back(), '/') << "the output folder ends with its separator";
    EXPECT_NE(lines[3], (mRoot / "tutorials").string() + "/") << "an empty staging folder, not the tutorials";
    EXPECT_EQ(lines[4], "-token");
    EXPECT_EQ(lines[5], (mRoot / "token.json").string());
}

TEST_F(ConverterRunFixture, FailedEmptyAndHungRunsLeaveTheTutorialsAsTheyWere)
{
    // The failing program exits with 3 after writing a file that isn't XML, and the message names
    // that file. The hanging one has a limit of 300 ms, which the message reports as 1 second. Its
    // exec replaces the shell with sleep, so the started process is itself the one that hangs. The
    // last case writes one level above its output folder, which must not count as output.
    const struct
    {
        const char* label;
        std::string body;
        int limitMs;
        std::string message;
    } cases[] = {
        {"writes nothing", "exit 0\n", 10000, "Error parsing the tutorial, no file were generated."},
        {"fails", "printf x > \"$4/half.xml\"\nexit 3\n", 10000,
         "The parser wrote half.xml, which is no tutorial"},
        {"hangs", "exec sleep 30\n", 300, "The parser did not finish within 1 seconds"},
        {"writes beside its folder", "printf '%s' '<rootnode/>' > \"$4/../escaped.xml\"\n", 10000,
         "Error parsing the tutorial, no file were generated."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto result = Run(Script(c.body), "id", c.limitMs);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_EQ(FolderNames(mRoot / "tutorials"),
                  (std::vector<std::string>{"notes.txt", "old.xml", "sub"}));
        std::error_code ignored;
        // Clears what the last case wrote beside the staging folder. In the other cases there is
        // no such file, which isn't an error.
        fs::remove(mRoot / "escaped.xml", ignored);
        // The staging folder is made next to the tutorials folder under a hidden name, so the root
        // is where a leftover would show.
        for (const std::string& name : FolderNames(mRoot))
            EXPECT_EQ(name.rfind(".tuto_convert_", 0), std::string::npos) << "no staging folder left";
    }
    // A program that cannot run at all.
    ToolkitTest::WriteFile(mRoot / "not-a-program", "text");
    // The file has neither a script header nor permission to execute. Run still expects Start to
    // return true, so this failure must arrive through the callback like the others.
    const auto result = Run(mRoot / "not-a-program", "id");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(FolderNames(mRoot / "tutorials"), (std::vector<std::string>{"notes.txt", "old.xml", "sub"}));
}

TEST_F(ConverterRunFixture, AConverterDestroyedMidRunRunsNoCallback)
{
    // Declared outside the converter's scope, so that a late callback would still write to a
    // living variable and be noticed.
    bool called = false;
    {
        // The inner block ends while the program sleeps, so the destructor meets a run in
        // progress. Neither the 30 seconds of sleep nor the limit of 60 seconds is reached in the
        // test.
        TutoConverter converter;
        ASSERT_TRUE(converter.Start(Script("exec sleep 30\n").string(), "id", "token",
                                    (mRoot / "tutorials").string(), 60000,
                                    [&](const TutoConverter::Result&) { called = true; }));
        EXPECT_FALSE(converter.Start("x", "id", "token", (mRoot / "tutorials").string(), 60000, {}))
            << "one run at a time";
    }
    // Gives a callback that was already queued time to be delivered before the check.
    dialog_test::PumpMessages(100);
    EXPECT_FALSE(called);
    EXPECT_EQ(FolderNames(mRoot / "tutorials"), (std::vector<std::string>{"notes.txt", "old.xml", "sub"}));
}

// The dialog of the toolbar over the fixture GUI's engine.
class ParseDialogFixture : public TutoEditorGuiFixture
{
protected:
    void SetUp() override
    {
        TutoEditorGuiFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // look for it before using the engine and the builder.
        if (HasFatalFailure())
            return;
        mController = std::make_unique<TutoEditorController>(&mManager, mEngine, mOverlay,
                                                             &mBuilder->GetShared().mComponents);
        // The window is given a plain pointer to the controller, so it is created after it and
        // destroyed before it in TearDown.
        mContent = std::make_unique<ContentWindow>(mController.get());
        mContent->setSize(900, 600);
        mConverterFolder = TutoConverter::GetConverterFolder();
    }
    void TearDown() override
    {
        mContent.reset();
        mController.reset();
        std::error_code ignored;
        fs::remove_all(mConverterFolder, ignored);
        TutoEditorGuiFixture::TearDown();
    }

    // Opens the toolbar's parse dialog and types identifier into its first field. The dialog is
    // reached through the toolbar and isn't owned by the caller.
    VelkaroDialog& OpenWith(const std::string& identifier)
    {
        mContent->GetToolbar().OpenParseDialog();
        VelkaroDialog* dialog = mContent->GetToolbar().GetParseDialog();
        EXPECT_NE(dialog, nullptr);
        dialog->GetTextEditor(0)->setText(juce::String::fromUTF8(identifier.c_str()));
        return *dialog;
    }
    std::string Message(VelkaroDialog& dialog)
    {
        return dialog.GetDescriptionLabel().getText().toStdString();
    }

    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<ContentWindow> mContent;
    std::string mConverterFolder;
};

TEST_F(ParseDialogFixture, TheDialogReportsEachRefusalAndClosesOnASuccessfulRun)
{
    VelkaroDialog& dialog = OpenWith("");
    EXPECT_EQ(dialog.GetTitle(), "Parse Tutorials from Google Docs");
    EXPECT_EQ(Message(dialog),
              "WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence "
              "deleting zones and linked presets. A backup will be created in the tutorial root "
              "folder.");
    ASSERT_EQ(dialog.GetTextEditorCount(), 1u);
    // False means that the click doesn't close the dialog. That holds for a refusal and also for a
    // run that has just begun, so the tests tell them apart by the message.
    EXPECT_FALSE(mContent->GetToolbar().ParseTutorials(dialog));
    EXPECT_EQ(Message(dialog), "Error parsing the tutorial (internal).");

    // The identifier is now filled in, but the converter folder holds no program yet, so the
    // refusal moves on to the next reason.
    VelkaroDialog& second = OpenWith("Tuto ID");
    EXPECT_FALSE(mContent->GetToolbar().ParseTutorials(second));
    EXPECT_EQ(Message(second), "The parser hasn't been found in : " + mConverterFolder);

    ToolkitTest::WriteFile(fs::path(mConverterFolder) / "parse_tuto",
                           std::string("#!/bin/sh\nprintf '%s' '") + kConvertedTutorial +
                               "' > \"$4/fetched.xml\"\n");
    ::chmod((fs::path(mConverterFolder) / "parse_tuto").c_str(), 0755);
    mContent->GetToolbar().LoadTutoFromName("intro");
    Pump(); // the step editor stores the title it shows first
    // Changes the open tutorial without saving it. The title is looked for in the backup at the
    // end, which shows that starting a run saves the edits first.
    mController->GetCurrentStep()->SetTitle("Kept", *mController->GetDocument());
    VelkaroDialog& third = OpenWith("Tuto ID");
    EXPECT_FALSE(mContent->GetToolbar().ParseTutorials(third)) << "the run goes on after the click";
    EXPECT_EQ(Message(third), "Parsing the tutorials, please wait...");
    // A second click during the run changes the message only; the first run goes on and is waited
    // for below.
    EXPECT_FALSE(mContent->GetToolbar().ParseTutorials(third));
    EXPECT_EQ(Message(third), "The tutorials are being parsed, please wait.");
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mContent->GetToolbar().GetConverter().IsRunning(); },
                                       kConverterRunMs));
    // Waited for separately, as the dialog may still be shown when the converter stops running.
    EXPECT_TRUE(PumpUntil([&] { return !third.IsShown(); })) << "a successful run closes the dialog";
    EXPECT_GE(mEngine->FindTutorialByName("fetched"), 0) << "the engine reads the new tutorials";
    EXPECT_TRUE(fs::exists(fs::path(mUserFolder) / "fetched.xml"));
    // Saved as the user's copy before the run, then backed up with the other
    // installed tutorials.
    fs::path backup;
    // The dialog picks the stamp itself, so the backup is found by the start of its name, next to
    // the user's tutorials folder.
    for (const auto& entry : fs::directory_iterator(fs::path(mUserFolder).parent_path()))
        if (entry.path().filename().string().rfind("tutorials_backup_", 0) == 0)
            backup = entry.path();
    // Stops before an empty path is used for reading and for the removal at the end.
    ASSERT_FALSE(backup.empty());
    EXPECT_NE(ReadText(backup / "intro.xml").find("Kept"), std::string::npos) << "the edits reach the backup";
    // intro.xml has moved to the backup, leaving just what the run fetched.
    EXPECT_EQ(FolderNames(mUserFolder), (std::vector<std::string>{"fetched.xml"}));
    fs::remove_all(backup);
}

} // namespace
