/*
 * Runs the sample browser's imports against real files on disk and checks what lands under the
 * samples root. The fixture lays out source files in mOutside, a test builds a browser, calls an
 * import directly or through a named slot, then compares the bank folders with exact name lists.
 * The loaded sample is read back through SamplePath, and refusals through a LogCapture that must
 * exist before the failing call. The browsed bank is state shared between calls: a folder import
 * switches to the new bank, so a sample imported next goes there.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Resources.h"
#include "tests/jucevelkarolib/samplebrowser/SampleBrowserTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

namespace fs = std::filesystem;
using SampleBrowserTest::ReadBytes;
using SampleBrowserTest::WriteBytes;

// Sources to import from, outside the samples root.
class SampleBrowserImport : public SampleBrowserTest::SampleBrowserFixture
{
protected:
    // The base set-up comes first because the sources are placed under mOutside. The folder mixes
    // what an import must take (a.wav, and B.WAV for the upper-case extension) with what it must
    // leave: a text file and a sample one level down.
    void SetUp() override
    {
        SampleBrowserFixture::SetUp();
        mSource = mOutside / "Drums";
        WriteBytes(mSource / "a.wav", "one");
        WriteBytes(mSource / "B.WAV", "two");
        WriteBytes(mSource / "notes.txt");
        WriteBytes(mSource / "inner/c.wav");
        SampleBrowserTest::WriteSound(mOutside / "kick.wav");
    }

    void TearDown() override
    {
        // This file lives in the program data folder, not under mSamples, and would switch the
        // factory mode on for later tests. Removing it is harmless where no test wrote it:
        // fs::remove then just returns false.
        fs::remove(MakerFolder() / "sounddesignmode.txt");
        SampleBrowserFixture::TearDown();
    }

    static fs::path MakerFolder()
    {
        return fs::path(CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro";
    }

    // Lists everything directly in a folder, subfolders and stray temporary files included, so an
    // exact comparison also proves what is absent. A missing folder throws, which fails the test.
    std::vector<std::string> Files(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mSamples / relative))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives no fixed order. The sort is by byte value, so expected lists
        // put "B.WAV" before "a.wav" and "kick(1).wav" before "kick.wav".
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mSource;
};

TEST_F(SampleBrowserImport, AFolderBecomesANewUserBankOfItsSampleFiles)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    // The second pass imports the same folder again, so the first bank's name is taken and the
    // number must rise.
    for (const char* expected : {"Drums(1)", "Drums(2)"})
    {
        // Emptied in each pass, since the comparison below wants exactly one signal from this
        // import.
        mSignals.clear();
        mBrowser->ImportFolder(mSource.string(), true);
        EXPECT_EQ(Files(std::string("User/") + expected), (std::vector<std::string>{"B.WAV", "a.wav"}));
        EXPECT_EQ(mBrowser->GetBrowsedBank(), expected);
        EXPECT_EQ(mBrowser->GetCurrentBankList(), mBrowser->GetUserBankList());
        EXPECT_EQ(mSignals, (std::vector<std::string>{"SwitchedToFactoryBankList 0"}));
    }
    EXPECT_EQ(ReadBytes(mSamples / "User/Drums(1)/a.wav"), "one");
    // A trailing separator names the same folder.
    mBrowser->ImportFolder(mSource.string() + "/", true);
    EXPECT_TRUE(fs::is_directory(mSamples / "User/Drums(3)"));

    Velkaro::Testing::LogCapture log(mOutside, "LogInRelease 1\nsample error\n");
    // An existing file, so the refusal comes from its not being a folder rather than from a
    // missing path.
    const std::string file = (mSource / "a.wav").string();
    mBrowser->ImportFolder(file, true);
    EXPECT_TRUE(log.Contains("sample", "error", file + " is not a valid folder path."));
    EXPECT_FALSE(fs::exists(mSamples / "User/a.wav"));
}

TEST_F(SampleBrowserImport, ASampleGoesIntoTheBrowsedUserBankUnderAFreeName)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    // A factory bank is browsed: the copy goes into the default user bank.
    mSignals.clear();
    mBrowser->ImportSample((mOutside / "kick.wav").string(), true, true);
    EXPECT_EQ(Files("User/Default"), (std::vector<std::string>{"kick.wav"}));
    EXPECT_EQ(SamplePath(), Path("User/Default/kick.wav"));
    EXPECT_EQ(mSignals.front(), "SwitchedToFactoryBankList 0");
    EXPECT_EQ(mBrowser->GetLoadedBank(), "Default");

    // kick.wav is there from the first import and kick(1).wav is planted here, so the first free
    // name is kick(2).wav. The differing content "old" would reveal an overwrite.
    WriteBytes(mSamples / "User/Default/kick(1).wav", "old");
    mBrowser->ImportSample((mOutside / "kick.wav").string(), true, true);
    EXPECT_EQ(SamplePath(), Path("User/Default/kick(2).wav"));
    EXPECT_EQ(ReadBytes(mSamples / "User/Default/kick(1).wav"), "old");
    EXPECT_EQ(ReadBytes(mSamples / "User/Default/kick(2).wav"), ReadBytes(mOutside / "kick.wav"));
    // No temporary file is left beside the copies.
    EXPECT_EQ(Files("User/Default"), (std::vector<std::string>{"kick(1).wav", "kick(2).wav", "kick.wav"}));

    // A path that names no file is refused before anything is copied.
    Velkaro::Testing::LogCapture log(mOutside, "LogInRelease 1\nsample error\n");
    // With the trailing separator the path has no last name, which is what gets it refused as a
    // sample file path.
    const std::string folder = mSource.string() + "/";
    mBrowser->ImportSample(folder, true, true);
    EXPECT_TRUE(log.Contains("sample", "error", folder + " is not a sample file path."));
    EXPECT_EQ(Files("User/Default"), (std::vector<std::string>{"kick(1).wav", "kick(2).wav", "kick.wav"}));
    EXPECT_EQ(SamplePath(), Path("User/Default/kick(2).wav"));
}

TEST_F(SampleBrowserImport, FactoryBanksAreWrittenOnlyWhileFactoryContentMayBeEdited)
{
    // Written before the browser is built, so the mode holds from the start. The import below is
    // the same call that otherwise copies into User/Default.
    WriteBytes(MakerFolder() / "sounddesignmode.txt", "1");
    ASSERT_NE(BuildBrowser(), nullptr);
    mBrowser->ImportSample((mOutside / "kick.wav").string(), true, true);
    EXPECT_EQ(SamplePath(), Path("Factory/Bank1/kick.wav"));
    // Factory rows get a remove glyph in that mode.
    mBrowser->Show("test");
    for (const auto& row : mBrowser->GetSampleList()->GetItems())
        EXPECT_NE(row->GetRemoveButton(), nullptr) << row->getName();
    mBrowser->OnSampleRemoved(Path("Factory/Bank1/kick.wav"));
    EXPECT_FALSE(fs::exists(mSamples / "Factory/Bank1/kick.wav"));
}

TEST_F(SampleBrowserImport, ListsImportEveryPieceAndLoadOnlyALastSample)
{
    struct Case
    {
        const char* name;
        bool multiple;
        // Joined with ";" before the call, so an empty piece stands for a doubled or trailing
        // separator.
        std::vector<std::string> pieces;
        std::string loaded; // relative to the root; "" nothing loaded
        std::vector<std::string> defaultBank;
    };
    const std::string kick = (mOutside / "kick.wav").string();
    const std::string a = (mSource / "a.wav").string();
    // The second row becomes "kick;;a;" with full paths: both files are copied and none is loaded.
    // In the folder row the import makes Drums(1) the browsed bank, so kick lands there and
    // Default stays empty. In "kick;" the last piece is the empty one, so kick is copied but not
    // loaded.
    const Case cases[] = {
        {"one sample", false, {kick}, "User/Default/kick.wav", {"kick.wav"}},
        {"two samples", false, {kick, "", a, ""}, "", {"a.wav", "kick.wav"}},
        {"only separators", false, {"", "", ""}, "", {}},
        {"folder then file", true, {mSource.string(), kick}, "User/Drums(1)/kick.wav", {}},
        {"file then empty piece", true, {kick, ""}, "", {"kick.wav"}},
        {"text file skipped", true, {(mSource / "notes.txt").string()}, "", {}},
    };
    for (const Case& c : cases)
    {
        // Every case starts alike: Default is emptied, Drums(1) is removed so that its number is
        // free again, and the parameter is cleared so that an empty SamplePath means this case
        // loaded nothing.
        NewBuilder();
        fs::remove_all(mSamples / "User/Default");
        fs::create_directories(mSamples / "User/Default");
        fs::remove_all(mSamples / "User/Drums(1)");
        mTable.parameters[kSample].data.clear();
        ASSERT_NE(BuildBrowser(), nullptr) << c.name;
        mTable.log.clear();
        std::string list;
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            list += (i > 0 ? ";" : "") + c.pieces[i];
        if (c.multiple)
            mBrowser->AddMultipleSamples(list);
        else
            mBrowser->AddSamples(list);
        EXPECT_EQ(SamplePath(), c.loaded.empty() ? std::string() : Path(c.loaded)) << c.name;
        EXPECT_EQ(Files("User/Default"), c.defaultBank) << c.name;
    }
}

// The four string slots: a single sample is loaded, a list's pieces are not
// unless it is the one piece, or the accepted last file of a mixed list.
TEST_F(SampleBrowserImport, TheImportSlotsRunTheImports)
{
    namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
    ASSERT_NE(BuildBrowser(), nullptr);
    // ASSERT_TRUE needs a function returning void and leaves only this lambda when it fails. The
    // any_cast throws if the slot holds another function type, so the signature is checked too.
    const auto call = [this](const std::string& slot, const std::string& argument)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(mBrowser->GetSlot(slot, entry)) << slot;
        boost::any_cast<UI::SlotFunctionOf<UI::e_void_string>>(entry.value)(argument);
    };
    const std::string kick = (mOutside / "kick.wav").string();
    call("AddSample", kick);
    EXPECT_EQ(SamplePath(), Path("User/Default/kick.wav"));
    call("AddFolder", mSource.string());
    EXPECT_EQ(mBrowser->GetBrowsedBank(), "Drums(1)");
    EXPECT_EQ(Files("User/Drums(1)"), (std::vector<std::string>{"B.WAV", "a.wav"}));
    call("AddSamples", kick);
    EXPECT_EQ(SamplePath(), Path("User/Drums(1)/kick.wav"));
    // Both names are already in Drums(1), so the copies become kick(1).wav and a(1).wav. The
    // trailing separator makes the last piece empty, so the sample loaded by the call before
    // stays.
    call("AddMultipleSamples", kick + ";" + (mSource / "a.wav").string() + ";");
    EXPECT_EQ(Files("User/Drums(1)"),
              (std::vector<std::string>{"B.WAV", "a(1).wav", "a.wav", "kick(1).wav", "kick.wav"}));
    EXPECT_EQ(SamplePath(), Path("User/Drums(1)/kick.wav"));
}

// With a bank subfolder the imports go one level deeper under "User".
TEST_F(SampleBrowserImport, ImportsKeepToTheBankSubfolder)
{
    WriteBytes(mSamples / "Factory/Sub/Bank1/a.wav");
    ASSERT_NE(BuildBrowser(R"(param="5")", R"(default-bank="Bank1" default-sample="" )"
                                           R"(default-user-bank="Default" bank-subfolder="Sub")"),
              nullptr);
    // A factory bank is browsed: the copy goes into the default user bank.
    SetSamplePath(kSample, Path("Factory/Sub/Bank1/a.wav"));
    mBrowser->ImportSample((mOutside / "kick.wav").string(), true, true);
    EXPECT_EQ(SamplePath(), Path("User/Sub/Default/kick.wav"));
    mBrowser->ImportFolder(mSource.string(), true);
    // The bank keeps its plain name here, whereas the same import without a subfolder gives
    // Drums(1).
    EXPECT_EQ(Files("User/Sub/Drums"), (std::vector<std::string>{"B.WAV", "a.wav"}));
    EXPECT_EQ(Files("User/Sub/Default"), (std::vector<std::string>{"kick.wav"}));
}

TEST_F(SampleBrowserImport, OnlyRegularFilesAreCopied)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    // The name ends in .wav, so only the file type can rule the pipe out. Opening it for reading
    // would block, as nothing writes to it.
    ASSERT_EQ(::mkfifo((mSource / "pipe.wav").c_str(), 0600), 0);
    fs::create_symlink(mOutside / "kick.wav", mSource / "linked.wav");
    Velkaro::Testing::LogCapture log(mOutside, "LogInRelease 1\nsample error\n");
    mBrowser->ImportSample((mSource / "pipe.wav").string(), true, true);
    // Without a trailing separator the folder's path does have a last name, "Drums", so it differs
    // from the path refused in the earlier test.
    mBrowser->ImportSample(mSource.string(), true, true);
    EXPECT_TRUE(Files("User/Default").empty());
    EXPECT_TRUE(log.Contains("sample", "error", "Cannot copy file"));
    mBrowser->ImportFolder(mSource.string(), true);
    // The link's file is copied as a file; the pipe is skipped.
    EXPECT_EQ(Files("User/Drums(1)"), (std::vector<std::string>{"B.WAV", "a.wav", "linked.wav"}));
    // is_symlink looks at the entry itself, which the name list above cannot tell from a regular
    // file.
    EXPECT_FALSE(fs::is_symlink(mSamples / "User/Drums(1)/linked.wav"));
}

// A file name as long as the file system allows is copied as any other,
// alone and with its folder, and no temporary file is left beside it.
TEST_F(SampleBrowserImport, ASampleWithTheLongestNameAFolderMayHoldIsCopied)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    // 251 letters plus the 4 of ".wav" make 255. A temporary name formed by adding anything to
    // this one would be too long to create.
    const std::string name = std::string(251, 'k') + ".wav";
    ASSERT_EQ(name.size(), 255u);
    fs::create_directories(mOutside / "Long");
    WriteBytes(mOutside / "Long" / name, "long");
    mBrowser->ImportSample((mOutside / "Long" / name).string(), true, false);
    EXPECT_EQ(Files("User/Default"), (std::vector<std::string>{name}));
    EXPECT_EQ(ReadBytes(mSamples / "User/Default" / name), "long");
    mBrowser->ImportFolder((mOutside / "Long").string(), true);
    EXPECT_EQ(Files("User/Long"), (std::vector<std::string>{name}));
}

// A path in a failure line stands in double quotes, a quote or an
// ampersand inside it led by an ampersand, so that the line reads back to
// the one path; the copy's destination follows as plain text.
TEST_F(SampleBrowserImport, APathInAFailureLineIsQuotedWithItsQuotesAndAmpersandsLedByAnAmpersand)
{
    ASSERT_NE(BuildBrowser(), nullptr);
    const fs::path pipe = mSource / "a \"b\" & c.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Velkaro::Testing::LogCapture log(mOutside, "LogInRelease 1\nsample error\n");
    mBrowser->ImportSample(pipe.string(), true, true);
    // The name a "b" & c.wav becomes a &"b&" && c.wav: one ampersand goes before each quote and
    // before the ampersand itself.
    const std::string quoted = "\"" + mSource.string() + "/a &\"b&\" && c.wav\"";
    const std::string destination = (mSamples / "User/Default/a \"b\" & c.wav").string();
    EXPECT_TRUE(log.Contains("sample", "error", "Cannot copy file " + quoted + " to " + destination + ": "))
        << ::testing::PrintToString(log.GetLines());
}

TEST_F(SampleBrowserImport, AnUnreadableFolderIsLoggedAndSkipped)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    ASSERT_NE(BuildBrowser(), nullptr);
    fs::permissions(mSource, fs::perms::none);
    Velkaro::Testing::LogCapture log(mOutside, "LogInRelease 1\nsample error\n");
    mBrowser->AddMultipleSamples(mSource.string() + ";" + (mOutside / "kick.wav").string());
    // Restored before the checks, so that the folder can be read and deleted again at clean-up.
    fs::permissions(mSource, fs::perms::owner_all);
    EXPECT_TRUE(log.Contains("sample", "error", "Cannot read the folder"));
    // The bank Drums(1) is browsed even though its source could not be read, and kick, as the last
    // piece, is copied into it and loaded.
    EXPECT_EQ(SamplePath(), Path("User/Drums(1)/kick.wav"));
}

} // namespace
