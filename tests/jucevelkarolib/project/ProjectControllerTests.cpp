// The project store over a real playlist controller and preset database in
// a scratch user root: round trips of save, load, switch, revert, rename,
// export and import, the archives and the information file as other tools
// read them (zipinfo, Python's zipfile, xmllint), hostile archives, and the
// failures that must keep the last save and the playlists as they were.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/IProjectModule.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "tests/jucevelkarolib/preset/BankParamWrapper.h"
#include "tests/jucevelkarolib/presetbrowser/PresetDatabaseFixture.h"
#include "tests/jucevelkarolib/presetbrowser/SourcePreset.h"
#include "tests/support/LogCapture.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::RunCommand;
using Velkaro::Testing::ShellQuote;

// Reads the file unchanged in binary mode. A path that cannot be opened gives an empty string, so
// an expectation on the result also fails when a file with content has gone.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Velkaro::Testing::SourcePreset;

// Whether the capture holds a line of the category and level whose message
// (the column after the level) begins with text.
bool LogsLine(const Velkaro::Testing::LogCapture& log, const std::string& category, const std::string& level,
              const std::string& text)
{
    for (const std::string& line : log.GetLines())
    {
        // The space after the name closes the column's text, so "internal" does not match a longer
        // category that begins with it. The search covers the whole line; the position of the
        // message is settled separately below.
        if (line.find(" | " + category + " ") == std::string::npos ||
            line.find(" | " + level + " ") == std::string::npos)
            continue;
        // Walks to the fourth " | " of the line. In "a | b | c | d | text" the separators stand at
        // 1, 5, 9 and 13, so the message begins at 13 + 3 = 16. A line with fewer separators ends
        // at npos and is passed over.
        size_t at = 0;
        for (int column = 0; column < 4 && at != std::string::npos; ++column)
            at = line.find(" | ", at == 0 ? 0 : at + 3);
        // Compares a prefix, so a caller may leave out an ending that varies, such as a system
        // error text. The start at + 3 is at most the line's length, because the separator itself
        // is three characters long, so compare cannot throw.
        if (at != std::string::npos && line.compare(at + 3, text.size(), text) == 0)
            return true;
    }
    return false;
}

// Joins a browser controller to the scratch tree of the base class. The playlists and the projects
// are reached through the same browser, so what a project load restores is visible at once through
// the playlist controller.
class ProjectStore : public Velkaro::Testing::PresetDatabaseTree
{
public:
    void SetUp() override
    {
        // The base class goes first, since the browser below is built from its database path and
        // its manager.
        PresetDatabaseTree::SetUp();
        mBrowser = std::make_unique<PresetBrowserController>(DatabasePath(), &mManager,
                                                             std::vector<std::string>{"Tavorin"});
        // The playlist controller has to exist before Playlists() is used on the next line, and
        // the playlists are read before the list of projects is refreshed.
        mBrowser->CreatePlaylistController();
        Playlists().InitFromFile();
        Projects().RefreshProjects();
    }

    // Two tests make a file immutable, and such a file cannot be removed even by root, which would
    // keep the scratch tree from being deleted. GoogleTest also runs this after a failed assertion
    // or a skip, so the mark is lifted however the test ended.
    void TearDown() override
    {
        for (const char* folder : {"tmp_loadproject", "tmp"})
        {
            const fs::path stale = fs::path(Projects().GetProjectsFolder()) / folder / "stale";
            // The result is dropped on purpose of the clean-up: where the attribute could not be
            // set in the first place, chattr merely reports an error here, and that must not fail
            // the test.
            if (fs::exists(stale))
                RunCommand("chattr -i " + ShellQuote(stale.string()) + " 2>&1");
        }
    }

    PlaylistController& Playlists() { return mBrowser->GetPlaylistController(); }
    ProjectController& Projects() { return mBrowser->GetProjectController(); }

    // The playlists as "name: entry, entry".
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const PlaylistInfo& playlist : Playlists().GetPlaylists())
        {
            // The entries are joined by spaces, without commas: Bell and Organ in Live give "Live:
            // Bell Organ", and a playlist without entries gives "Live:". A name with a space in it
            // cannot be told from two names.
            std::string line = playlist.mName + ":";
            for (const PlaylistPresetEntry& entry : playlist.mEntries)
                line += " " + entry.mName;
            shown.push_back(line);
        }
        return shown;
    }

    // Creates the playlist and fills it with one source preset for each name, in the given order;
    // a repeated name becomes a second entry. The tests expect the entries in the playlist created
    // just before.
    void MakePlaylist(const std::string& name, const std::vector<std::string>& presets)
    {
        // A fatal assertion in a helper leaves just the helper, so the calling test goes on and
        // shows the failure in its own checks as well.
        ASSERT_TRUE(Playlists().CreatePlaylist(name, -1, false)) << name;
        std::vector<PresetData> sources;
        for (const std::string& preset : presets)
            sources.push_back(SourcePreset(preset));
        Playlists().AddPresetsToPlaylist(sources, -1, -1);
    }

    // Evaluates an XPath expression on the information file as it is on disk, not on what the
    // controller remembers. Error output is part of the answer, so a missing or malformed file
    // shows up as a mismatch instead of as an empty value.
    std::string Info(const std::string& xpath)
    {
        return RunCommand("xmllint --xpath " + ShellQuote(xpath) + " " +
                          ShellQuote(Projects().GetProjectInfoPath()) + " 2>&1");
    }

    // Runs a script with args as sys.argv[1] onwards. Tracebacks are part of the answer, so a
    // script that prints nothing is expected to return "", and a failed assert inside it reaches
    // the test as text. Quoting keeps an empty argument as an argument of its own.
    std::string Python(const std::string& script, const std::vector<std::string>& args)
    {
        const fs::path file = mRoot.GetPath() / "check.py";
        // The temporary stream is destroyed at the end of the statement, which writes the script
        // out and closes it before python3 opens it. Each call overwrites the script of the call
        // before.
        std::ofstream(file) << script;
        std::string command = "python3 " + ShellQuote(file.string());
        for (const std::string& arg : args)
            command += " " + ShellQuote(arg);
        return RunCommand(command + " 2>&1");
    }

    // A member of the derived class is destroyed before those of the base class, so the manager
    // whose address the browser was given is still there when the browser goes.
    std::unique_ptr<PresetBrowserController> mBrowser;
};

TEST_F(ProjectStore, ProjectsRoundTripThroughSaveSwitchRevertAndRename)
{
    MakePlaylist("Live", {"Bell", "Organ"});
    // Saving under a new name also makes that project the current one and leaves it unmodified,
    // which the next two checks state.
    ASSERT_TRUE(Projects().SaveProjectAs("Evening Set"));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Evening Set");
    EXPECT_FALSE(Projects().IsProjectModified());

    // A new project starts with one untitled playlist.
    ASSERT_TRUE(Projects().CreateNewProject("Morning Set", true, true));
    ASSERT_EQ(Playlists().GetPlaylists().size(), 1u);
    MakePlaylist("Warmup", {"Pad"});
    ASSERT_TRUE(Projects().SaveProject());
    // Taken from the controller rather than spelled out, because it also holds the untitled
    // playlist that the new project started with, next to "Warmup: Pad".
    const std::vector<std::string> morning = Shown();

    struct Step
    {
        const char* mWhat;
        std::string mLoad;
        bool mReloadSame;
        bool mLoaded;
        std::vector<std::string> mPlaylists;
    };
    // The rows build on each other: each starts with the project that the row before left current.
    // The second asks for Evening Set just after the first loaded it, so without the reload flag
    // it must answer false and leave the playlists alone. The last two fail as well and must keep
    // Morning Set.
    const std::vector<Step> steps = {
        {"switch back", "Evening Set", false, true, {"Live: Bell Organ"}},
        {"the current one is not reloaded", "Evening Set", false, false, {"Live: Bell Organ"}},
        {"switch again", "Morning Set", false, true, morning},
        {"no such project", "Night Set", false, false, morning},
        {"an empty name", "", true, false, morning},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mWhat);
        EXPECT_EQ(Projects().LoadProject(step.mLoad, step.mReloadSame, true, false), step.mLoaded);
        EXPECT_EQ(Shown(), step.mPlaylists);
    }
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Morning Set");

    // Revert drops what was not saved and clears the mark.
    MakePlaylist("Scratch", {"Bell"});
    // The mark is set by hand so that the later check proves something: it can be clear after the
    // revert only if the revert cleared it.
    Projects().SetProjectModified(true);
    ASSERT_TRUE(Projects().RevertProject());
    EXPECT_EQ(Shown(), morning);
    EXPECT_FALSE(Projects().IsProjectModified());

    // Rename: saved under the new name, then the old one deleted.
    ASSERT_TRUE(Projects().SaveProjectAs("Late Set"));
    // The save just before made Late Set current, so the project deleted here is no longer the
    // current one and the current name stays valid.
    ASSERT_TRUE(Projects().DeleteProject("Morning Set"));
    EXPECT_EQ(Projects().GetProjectList(), (std::vector<std::string>{"Evening Set", "Late Set"}));
    // Late Set is already current, and loading the current project without the reload flag is
    // refused. Going through Evening Set first makes the next load read the archive.
    ASSERT_TRUE(Projects().LoadProject("Evening Set", false, true, false));
    ASSERT_TRUE(Projects().LoadProject("Late Set", false, true, false));
    EXPECT_EQ(Shown(), morning);

    // The information file, read by another tool.
    EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(Projects().GetProjectInfoPath()) + " 2>&1"), "");
    EXPECT_EQ(Info("string(/rootnode/current/@name)"), "Late Set");
    EXPECT_EQ(Info("string(/rootnode/current/@set-as-changed)"), "0");
    // Evening Set and Late Set remain. The count would be 3 if deleting Morning Set removed its
    // archive but left its entry.
    EXPECT_EQ(Info("count(/rootnode/project)"), "2");
    EXPECT_EQ(Info("count(/rootnode/project[@name='Morning Set'])"), "0");
    EXPECT_EQ(Info("count(/rootnode/current)"), "1");
}

// The manager's parameter wrapper, reached as its derived classes reach it
// (never instantiated).
struct WrapperMember : IPresetManager
{
    static std::unique_ptr<IPresetParamWrapper> IPresetManager::*Get()
    {
        // The member is named through the derived class, as C++ demands for access to a protected
        // member. The resulting pointer still has the type of a member of IPresetManager, where
        // the member is declared, so it can be applied to any manager and not just to a
        // WrapperMember.
        return &WrapperMember::mPresetParamWrapper;
    }
};

// Lends the preset manager a bank of parameters for its scope, so that
// selecting an entry loads its preset as in the plug-in.
class LentBank
{
public:
    // The manager must outlive this object, which keeps a reference to it. Both members are ready
    // when the body runs, so the wrapper is built over a complete bank.
    explicit LentBank(IPresetManager& manager) : mManager(manager)
    {
        mManager.*WrapperMember::Get() = std::make_unique<PresetTestSupport::BankWrapper>(mBank, manager);
    }
    // The body runs before the members are destroyed, so the wrapper is gone before the bank it
    // was built over. The manager is left without a wrapper; one it had before the loan is not put
    // back.
    ~LentBank() { mManager.*WrapperMember::Get() = nullptr; }
    LentBank(const LentBank&) = delete;
    LentBank& operator=(const LentBank&) = delete;

private:
    IPresetManager& mManager;
    std::map<std::string, float> mBank{{"Level", 0.5f}};
};

// A playlist may hold one preset twice (each entry its own copy of the
// file): a reload of the project brings back the entry that was current,
// not the first one of the same name.
TEST_F(ProjectStore, AReloadSelectsTheEntryThatWasCurrentAgainByItsFile)
{
    // Declared first, so the bank is lent during the whole test body, including the reload, and is
    // taken back before TearDown.
    const LentBank bank(mManager);
    MakePlaylist("Live", {"Bell", "Organ", "Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Evening Set"));
    const auto& entries = Playlists().GetEntries();
    // Searches from the last row upwards and stops at the first match. With Bell, Organ, Bell in
    // rows 0, 1 and 2 this gives 2; rows that are placeholders are skipped, so the number is
    // looked up and not assumed.
    int32_t second = -1;
    for (int32_t row = static_cast<int32_t>(entries.size()) - 1; row >= 0 && second < 0; --row)
        if (!entries[static_cast<std::size_t>(row)].mPlaceholder &&
            entries[static_cast<std::size_t>(row)].mName == "Bell")
            second = row;
    ASSERT_GE(second, 0);
    ASSERT_TRUE(Playlists().SelectPreset(second, true, true));
    // A copy and not a reference, because the reload below brings in the entries anew and the file
    // path from before is still needed for the comparison.
    const PlaylistPresetEntry before = Playlists().GetCurrentPresetInfo();
    ASSERT_EQ(before.mName, "Bell");

    ASSERT_TRUE(Projects().RevertProject());
    // The name alone could not tell the two entries apart, since both are called Bell. The row and
    // the file path together show that the later copy is selected again.
    EXPECT_EQ(Playlists().GetSelectedEntry(), second);
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mFilePath, before.mFilePath);
}

TEST_F(ProjectStore, TheModifiedMarkAndTheCurrentProjectSurviveARestart)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Evening Set"));
    Projects().SetProjectModified(true);
    EXPECT_EQ(Info("string(/rootnode/current/@set-as-changed)"), "1");

    // A project the information file did not know is added to it with the
    // mark kept.
    std::ofstream(fs::path(Projects().GetProjectsFolder()) / "Found.vplst") << "";
    // Asking for the list is what brings the found archive into the information file, so this call
    // has to come before the two checks below. The file is empty, so the list goes by the file's
    // name and not by its content.
    ASSERT_EQ(Projects().GetProjectList().size(), 2u);
    EXPECT_EQ(Info("count(/rootnode/project[@name='Found'])"), "1");
    EXPECT_EQ(Info("string(/rootnode/current/@set-as-changed)"), "1");

    // Stands in for a restart: a second controller on the same resources folder starts without the
    // first one's memory, so what it reports was read from disk.
    ProjectController again("Playlist", Projects().GetResourcesFolder());
    again.RefreshProjects();
    EXPECT_EQ(again.GetCurrentProjectName(), "Evening Set");
    EXPECT_TRUE(again.IsProjectModified());
    EXPECT_FALSE(again.GetCurrentProjectDate().empty());

    // A current project without a mark counts as modified.
    std::ofstream(Projects().GetProjectInfoPath(), std::ios::trunc)
        << "<rootnode><current name=\"Evening Set\"/></rootnode>";
    ProjectController unmarked("Playlist", Projects().GetResourcesFolder());
    unmarked.RefreshProjects();
    EXPECT_EQ(unmarked.GetCurrentProjectName(), "Evening Set");
    EXPECT_TRUE(unmarked.IsProjectModified());

    // Deleting the current project leaves none, on disk too.
    ASSERT_TRUE(Projects().DeleteProject("Evening Set"));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "");
    // In XPath, string() gives an empty text both for an empty attribute and for a missing one, so
    // this holds whether the element was blanked or removed.
    EXPECT_EQ(Info("string(/rootnode/current/@name)"), "");
    EXPECT_FALSE(Projects().SaveProject()) << "nothing is current";
}

// A deleted project leaves the information file whatever its place there
// and whichever project is current.
TEST_F(ProjectStore, ADeletedProjectLeavesTheInformationFile)
{
    MakePlaylist("Live", {"Bell"});
    for (const char* name : {"Early Set", "Middle Set", "Late Set"})
        ASSERT_TRUE(Projects().SaveProjectAs(name));
    // Middle Set is loaded so that the two projects deleted below are not the current one. Its
    // entry and the current element must come through both deletions.
    ASSERT_TRUE(Projects().LoadProject("Middle Set", false, true, false));
    for (const char* gone : {"Late Set", "Early Set"})
    {
        SCOPED_TRACE(gone);
        ASSERT_TRUE(Projects().DeleteProject(gone));
        // Checked after each deletion, not just at the end, so the trace names the project whose
        // entry was left behind.
        EXPECT_EQ(Info("count(/rootnode/project[@name='" + std::string(gone) + "'])"), "0");
        EXPECT_EQ(Info("count(/rootnode/project[@name='Middle Set'])"), "1");
        EXPECT_EQ(Info("string(/rootnode/current/@name)"), "Middle Set");
    }
}

TEST_F(ProjectStore, ArchivesAreDeflatedWithOneFixedTimeAndReadByOtherTools)
{
    MakePlaylist("Live", {"Bell"});
    // An empty file is stored, not deflated.
    std::ofstream(fs::path(Playlists().GetPlaylistFolder()) / "empty.txt");
    // The empty file was put into the playlists' folder before this save, so it travels in the
    // archive and gives the script an entry of size 0 to look at.
    ASSERT_TRUE(Projects().SaveProjectAs("Evening Set"));
    const std::string archive = Projects().GetProjectFilePath("Evening Set");

    // testzip() reads each entry and compares its checksum, giving None when all match. 1980-01-01
    // is the earliest date that ZIP's time format can hold. In Python & binds tighter than ==, so
    // the flag check reads (flag_bits & 6) == 2: flags of 2 pass, while 0, 4 and 6 fail.
    const std::string listing = Python(R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
print(names[0])
for i in z.infolist():
    assert i.date_time == (1980, 1, 1, 0, 0, 0), (i.filename, i.date_time)
    if i.is_dir():
        assert i.file_size == 0, i.filename
    elif i.file_size == 0:
        assert i.compress_type == zipfile.ZIP_STORED, i.filename
    else:
        assert i.compress_type == zipfile.ZIP_DEFLATED, i.filename
        # Bits 1 and 2 of the flags: the deflating level, 1 0 the maximum.
        assert i.flag_bits & 6 == 2, (i.filename, i.flag_bits)
    assert i.filename.startswith('Evening Set.vplst/'), i.filename
print('Evening Set.vplst/Playlist/plugin.concert.xml' in names)
print('Evening Set.vplst/Playlist/empty.txt' in names)
)",
                                       {archive});
    // The first line is the first entry, which must be the top folder itself. A failed assert
    // would put a traceback in place of these lines.
    EXPECT_EQ(listing, "Evening Set.vplst/\nTrue\nTrue");
    const std::string details = RunCommand("zipinfo -v " + ShellQuote(archive) + " 2>&1");
    EXPECT_NE(details.find("1980 Jan 1 00:00:00"), std::string::npos) << details.substr(0, 2000);
    EXPECT_EQ(details.find("Zip64"), std::string::npos) << "no ZIP64 records for a small archive";
    EXPECT_NE(details.find("compression method:                             deflated"), std::string::npos);

    // The same playlists give the same bytes.
    const std::string first = ReadAll(archive);
    // Nothing changed between the two saves, so a time of day stored in any entry would be enough
    // to make the bytes differ. The fixed date checked above is part of what keeps them equal.
    ASSERT_TRUE(Projects().SaveProject());
    // Compared inside EXPECT_TRUE, so a failure prints the short message instead of two whole
    // binary archives.
    EXPECT_TRUE(ReadAll(archive) == first) << "the bytes changed";
}

TEST_F(ProjectStore, ExportedProjectsImportUnderAFreeNameAndLoadTheSamePlaylists)
{
    MakePlaylist("Live", {"Bell", "Organ"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    const fs::path out = mRoot.GetPath() / "exchange";
    fs::create_directories(out);
    const std::string exchange = (out / "Set.vplst").string();
    ASSERT_TRUE(Projects().ExportProject("Set", exchange, true));
    EXPECT_EQ(Python("import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist()[0])", {exchange}),
              "Set.vplst/");
    // The same archive under a name that differs from the stored project only in the case of its
    // first letter. It needs a file system that tells set.vplst from Set.vplst, or the copy would
    // meet the existing file.
    const std::string lower = (out / "set.vplst").string();
    fs::copy_file(exchange, lower);
    const std::string concert = (out / "Old.bsconcert").string();
    fs::copy_file(exchange, concert);

    struct Case
    {
        const char* mWhat;
        std::string mPath;
        bool mImported;
        std::string mNewName;
    };
    // The order matters, since each import that succeeds takes a name from the next. Set is taken,
    // so the first becomes Set (1) and the second Set (2). For set.vplst the names set, set (1)
    // and set (2) are all taken when case is ignored, which leaves set (3). Old is free and needs
    // no suffix.
    const Case cases[] = {
        {"a second Set", exchange, true, "Set (1)"},
        {"a third Set", exchange, true, "Set (2)"},
        {"letter case ignored", lower, true, "set (3)"},
        {"a concert bundle", concert, true, "Old"},
        {"another extension", (out / "Set.zip").string(), false, ""},
        {"an upper-case extension", (out / "Set.VPLST").string(), false, ""},
        {"no file name", (out / ".vplst").string(), false, ""},
        {"a file that is not there", (out / "Gone.vplst").string(), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::vector<std::string> before = Projects().GetProjectList();
        EXPECT_EQ(Projects().ImportProject(c.mPath), c.mImported);
        std::vector<std::string> after = Projects().GetProjectList();
        if (c.mImported)
            EXPECT_NE(std::find(after.begin(), after.end(), c.mNewName), after.end());
        else
            EXPECT_EQ(after, before);
    }
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Set") << "an import loads nothing";

    // The imported copies hold the same playlists, whatever their inner folder's name.
    ASSERT_TRUE(Projects().CreateNewProject("Blank", true, true));
    for (const char* name : {"Set (1)", "Old"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Projects().LoadProject(name, false, true, false));
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Live: Bell Organ"}));
    }
}

TEST_F(ProjectStore, AnImportWhoseNameNoSuffixCanMendEndsAtOnce)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    // Without the extension these names are " Set", "Set ", "." and "Set.": a space at either end,
    // a lone dot, or a dot at the end.
    for (const char* name : {" Set.vplst", "Set .vplst", "..vplst", "Set..vplst"})
    {
        SCOPED_TRACE(name);
        const fs::path copy = mRoot.GetPath() / name;
        fs::copy_file(Projects().GetProjectFilePath("Set"), copy, fs::copy_options::overwrite_existing);
        // A search for a free name that kept counting suffixes on a name refused for another
        // reason would not come back, so such a fault would show as a hanging test rather than as
        // a wrong answer.
        EXPECT_FALSE(Projects().ImportProject(copy.string()));
    }
    EXPECT_EQ(Projects().GetProjectList(), std::vector<std::string>{"Set"});
}

TEST_F(ProjectStore, HostileArchivesAreRefusedAndTouchNothing)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Safe"));
    // Lies in the scratch root outside the projects folder and serves as the target of the entries
    // below. Its text changes if an entry is written through to it.
    const fs::path sentinel = mRoot.GetPath() / "sentinel.txt";
    std::ofstream(sentinel) << "keep";
    const std::vector<std::string> playlists = Shown();
    const std::string concert = ReadAll(Playlists().GetConcertFile());

    // The two ordinary folder entries come first, so the archive starts out like a real project
    // and differs by the entries added for its kind. For a link, the upper 16 bits of
    // external_attr hold the Unix file mode and create_system 3 stands for Unix; the link's target
    // is stored as the entry's data.
    const std::string maker = R"(import sys, zipfile, stat
kind, path = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
def add(name, data=b'x', attr=None):
    i = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
    if attr is not None:
        i.external_attr = attr << 16
        i.create_system = 3
    z.writestr(i, data)
add('Evil.vplst/')
add('Evil.vplst/Playlist/')
if kind == 'traversal':
    add('Evil.vplst/Playlist/../../../../sentinel.txt', b'overwritten')
    add('../sentinel.txt', b'overwritten')
elif kind == 'absolute':
    add(sys.argv[3], b'overwritten')
elif kind == 'link':
    add('Evil.vplst/Playlist/plugin.concert.xml', sys.argv[3].encode(), stat.S_IFLNK | 0o777)
elif kind == 'backslash':
    add('Evil.vplst\\..\\..\\sentinel.txt', b'overwritten')
z.close()
)";
    for (const char* kind : {"traversal", "absolute", "link", "backslash"})
    {
        SCOPED_TRACE(kind);
        const fs::path evil = mRoot.GetPath() / "Evil.vplst";
        // The maker script opens its target afresh, and removing the old file first ensures that
        // an archive from the round before cannot be taken for the new one.
        fs::remove(evil);
        ASSERT_EQ(Python(maker, {kind, evil.string(), sentinel.string()}), "");
        EXPECT_FALSE(Projects().ImportProject(evil.string()));
        // The same archive put straight into the store is refused on load.
        fs::copy_file(evil, Projects().GetProjectFilePath("Evil"), fs::copy_options::overwrite_existing);
        // The copy went around ImportProject, so the load has to refuse the entries by itself and
        // cannot rely on a check made during import.
        EXPECT_FALSE(Projects().LoadProject("Evil", false, true, false));
        EXPECT_EQ(ReadAll(sentinel), "keep");
        // Three things are compared after the refusals: the current project, the playlists in
        // memory and the bytes of their file on disk. A load that cleared the playlists before it
        // looked at the archive would fail here.
        EXPECT_EQ(Projects().GetCurrentProjectName(), "Safe");
        EXPECT_EQ(Shown(), playlists);
        EXPECT_EQ(ReadAll(Playlists().GetConcertFile()), concert);
        // From the second round on, Evil is already taken in the store by the copy made above, so
        // an import that was wrongly accepted would appear as Evil (1).
        EXPECT_FALSE(fs::exists(fs::path(Projects().GetProjectsFolder()) / "Evil (1).vplst"));
    }
}

TEST_F(ProjectStore, AnArchiveWhoseFolderHasAnotherNameLoadsUnderTheArchivesName)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Gig"));
    const std::vector<std::string> saved = Shown();
    // The saved archive repacked with its top folder renamed, as an older
    // release or a renamed file leaves it.
    const std::string repack = R"(import sys, zipfile
source, target, folder = sys.argv[1], sys.argv[2], sys.argv[3]
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        data = zin.read(info)
        info.filename = folder + info.filename[len('Gig.vplst'):]
        zout.writestr(info, data)
)";
    const struct
    {
        const char* mFolder;
        const char* mArchive;
    } cases[] = {
        {"Old Gig.bsconcert", "Stage"},
        {"Other Gig.vplst", "Hall"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFolder);
        ASSERT_EQ(Python(repack, {Projects().GetProjectFilePath("Gig"),
                                  Projects().GetProjectFilePath(c.mArchive), c.mFolder}),
                  "");
        // The archive's name is part of the new project's name, because a name that is already
        // taken would be refused in the second round.
        ASSERT_TRUE(Projects().CreateNewProject(std::string("Empty before ") + c.mArchive, true, false));
        // Makes sure the playlists really differ before the load, so the equality checked
        // afterwards can only come from the archive.
        ASSERT_NE(Shown(), saved);
        EXPECT_TRUE(Projects().LoadProject(c.mArchive, false, true, false));
        // The current name follows the archive's file name, Stage or Hall, and not the folder
        // inside it.
        EXPECT_EQ(Projects().GetCurrentProjectName(), c.mArchive);
        EXPECT_EQ(Shown(), saved);
    }
}
TEST_F(ProjectStore, ALoadThatCannotRestoreKeepsTheCurrentPlaylists)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Safe"));
    const std::vector<std::string> playlists = Shown();
    const std::string concert = ReadAll(Playlists().GetConcertFile());

    // An archive without the playlists' folder, and one that is no archive.
    const fs::path empty = mRoot.GetPath() / "empty";
    fs::create_directories(empty / "Bare.vplst");
    // Writes an archive that holds nothing but its top folder: it opens as a ZIP, yet there are no
    // playlists in it to restore. Junk below cannot even be opened as one.
    ASSERT_EQ(Python("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                     "z.writestr('Bare.vplst/', b'')\nz.close()",
                     {Projects().GetProjectFilePath("Bare")}),
              "");
    std::ofstream(Projects().GetProjectFilePath("Junk")) << "not a zip";
    for (const char* name : {"Bare", "Junk"})
    {
        SCOPED_TRACE(name);
        // The test leaves the answer open. What it demands is that the current name agrees with
        // the answer and that the playlists survive in both cases.
        const bool loaded = Projects().LoadProject(name, false, true, false);
        if (loaded)
            EXPECT_EQ(Projects().GetCurrentProjectName(), name);
        else
            EXPECT_EQ(Projects().GetCurrentProjectName(), "Safe");
        // Either way the playlists on disk are never removed for nothing.
        EXPECT_EQ(ReadAll(Playlists().GetConcertFile()), concert);
        EXPECT_EQ(Shown(), playlists);
        // Asks for a reload even of the current project: after a refused load Safe is still
        // current, and without that flag this call would answer false. Each round thus begins from
        // the same state.
        ASSERT_TRUE(Projects().LoadProject("Safe", true, true, false));
    }
}

TEST_F(ProjectStore, ALoadFolderThatCannotBeEmptiedFailsTheLoad)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("First"));
    // Second becomes current, so loading First is a real switch that has to use the load folder
    // and not a request for the project already loaded.
    ASSERT_TRUE(Projects().CreateNewProject("Second", true, true));
    const std::vector<std::string> second = Shown();
    // A file left by an earlier load that nobody may remove (root included).
    const fs::path load = fs::path(Projects().GetProjectsFolder()) / "tmp_loadproject";
    fs::create_directories(load);
    std::ofstream(load / "stale") << "x";
    // The output is exactly "0" when chattr succeeded without a word. An error text or another
    // status, as from a file system without this attribute or a user without the right, skips the
    // test, because the folder could then be emptied after all.
    if (RunCommand("chattr +i " + ShellQuote((load / "stale").string()) + " 2>&1; echo $?") != "0")
        GTEST_SKIP() << "no immutable files here";
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
    EXPECT_FALSE(Projects().LoadProject("First", false, true, false));
    // The expected text ends with the colon, so the reason given by the system may vary.
    EXPECT_TRUE(LogsLine(log, "internal", "warning", "Cannot remove folder " + load.string() + ": "))
        << ::testing::PrintToString(log.GetLines());
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Second");
    EXPECT_EQ(Shown(), second);
}

TEST_F(ProjectStore, AScratchFolderThatCannotBeEmptiedFailsAtOnceAndKeepsTheLastSave)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    const std::string saved = ReadAll(Projects().GetProjectFilePath("Set"));
    const fs::path out = mRoot.GetPath() / "Out.vplst";
    // Exported while the scratch folder can still be emptied, so the import further down has a
    // good archive and its refusal comes from the folder alone.
    ASSERT_TRUE(Projects().ExportProject("Set", out.string(), true));
    const fs::path tmp = fs::path(Projects().GetProjectsFolder()) / "tmp";
    fs::create_directories(tmp);
    std::ofstream(tmp / "stale") << "x";
    if (RunCommand("chattr +i " + ShellQuote((tmp / "stale").string()) + " 2>&1; echo $?") != "0")
        GTEST_SKIP() << "no immutable files here";
    // Changes the playlists after the last save, so a save that went through would change the
    // archive's bytes.
    MakePlaylist("More", {"Organ"});
    EXPECT_FALSE(Projects().SaveProject());
    EXPECT_TRUE(ReadAll(Projects().GetProjectFilePath("Set")) == saved) << "the archive changed";
    // Export and import are refused here along with the save, as all three need the scratch
    // folder. The list at the end shows that the import left no entry behind.
    EXPECT_FALSE(Projects().ExportProject("Set", (mRoot.GetPath() / "Again.vplst").string(), true));
    EXPECT_FALSE(Projects().ImportProject(out.string()));
    EXPECT_EQ(Projects().GetProjectList(), std::vector<std::string>{"Set"});
}

// Only a save stamps a project: loading it keeps the date of its last save.
TEST_F(ProjectStore, LoadingAProjectKeepsTheDateOfItsLastSave)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    // Writes a date that the test can recognise. If the load stamped the project, "12" would be
    // replaced; the save at the end must replace it.
    std::ofstream(Projects().GetProjectInfoPath(), std::ios::trunc)
        << "<rootnode><project name=\"Set\" date=\"12\"/><current name=\"Set\" "
           "set-as-changed=\"0\"/></rootnode>";
    // Set is already current, so the reload flag is needed for the archive to be read at all.
    ASSERT_TRUE(Projects().LoadProject("Set", true, true, false));
    EXPECT_EQ(Projects().GetCurrentProjectDate(), "12");
    ASSERT_TRUE(Projects().SaveProject());
    EXPECT_NE(Projects().GetCurrentProjectDate(), "12");
}

TEST_F(ProjectStore, AFailedSaveKeepsTheLastSave)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    const std::string archive = Projects().GetProjectFilePath("Set");
    const std::string saved = ReadAll(archive);
    const std::string date = Projects().GetCurrentProjectDate();
    const fs::path fifo = fs::path(Playlists().GetPlaylistFolder()) / "pipe";
    // A named pipe is not a regular file, and there is no content in it that a copy could
    // reproduce. Putting it into the playlists' folder makes the copying step of a save fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The new playlist and the mark give a failed save something to spoil: the archive would
    // change or the mark would be cleared.
    MakePlaylist("More", {"Organ"});
    Projects().SetProjectModified(true);

    EXPECT_FALSE(Projects().SaveProject()) << "a playlist folder that cannot be copied whole fails the save";
    EXPECT_TRUE(ReadAll(archive) == saved) << "the archive changed";
    EXPECT_EQ(Projects().GetCurrentProjectDate(), date);
    EXPECT_TRUE(Projects().IsProjectModified());
    // The same failure under a new name. Neither the current project nor the store may show any
    // trace of Copy.
    EXPECT_FALSE(Projects().SaveProjectAs("Copy"));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Set") << "a failed save as keeps the current project";
    EXPECT_FALSE(fs::exists(Projects().GetProjectFilePath("Copy")));
    // Collects half-written files, recognised by ".tmp" in their names. The folder called tmp does
    // not match, because its name has no dot.
    std::vector<std::string> leftovers;
    for (const auto& entry : fs::directory_iterator(Projects().GetProjectsFolder()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            leftovers.push_back(entry.path().filename().string());
    EXPECT_TRUE(leftovers.empty());
    fs::remove(fifo);
    // With the pipe gone the same save succeeds, so the pipe was the cause, and the failed
    // attempts left nothing that blocks a later one.
    EXPECT_TRUE(Projects().SaveProject());
}

TEST_F(ProjectStore, NamesAreComparedWithoutLetterCaseAndListedInTheFilesOrder)
{
    ASSERT_TRUE(Projects().CreateNewProject("My Set", true, true));
    std::string message;
    EXPECT_FALSE(Projects().IsProjectNameAvailable("my set", "Playlist", message));
    // The refusal comes with a message for the user. Just a part of it is compared, so the rest of
    // the wording may change.
    EXPECT_NE(message.find("already exists"), std::string::npos) << message;
    EXPECT_FALSE(Projects().CreateNewProject("MY SET", true, true));
    // A stamped project comes first; an archive found on disk follows.
    fs::copy_file(Projects().GetProjectFilePath("My Set"), Projects().GetProjectFilePath("Found"));
    fs::create_directory(fs::path(Projects().GetProjectsFolder()) / "Folder.vplst");
    std::ofstream(fs::path(Projects().GetProjectsFolder()) / "Upper.VPLST") << "x";
    // One letter is a name; the extension alone is none.
    fs::copy_file(Projects().GetProjectFilePath("My Set"), Projects().GetProjectFilePath("A"));
    std::ofstream(fs::path(Projects().GetProjectsFolder()) / ".vplst") << "x";
    const std::vector<std::string> names = Projects().GetProjectList();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "My Set");
    EXPECT_NE(std::find(names.begin(), names.end(), "A"), names.end());
    // Deleting is stricter than the name check above: "my set" is a taken name for a new project,
    // yet it does not select My Set for deletion.
    EXPECT_FALSE(Projects().DeleteProject("my set")) << "deleting compares exactly";
    // An entry never stamped counts as unknown, wherever the file puts it.
    std::ofstream(Projects().GetProjectInfoPath())
        << "<rootnode>\n\t<project name=\"A\" date=\"\"/>\n\t<project name=\"My Set\" "
           "date=\"5\"/>\n</rootnode>\n";
    // A stands first in the file but has an empty date, while My Set has the date 5. The list must
    // put the stamped project in front, whatever the order in the file.
    EXPECT_EQ(Projects().GetProjectList().front(), "My Set");
}

TEST(ProjectModules, CopyDirectoryReproducesATreeAndRefusesWhatItMustNotTouch)
{
    Velkaro::Testing::TempRoot root("tavorin-copy");
    const fs::path source = root.GetPath() / "src";
    fs::create_directories(source / "a" / "b");
    fs::create_directories(source / "empty");
    // The file lies two folders deep, and next to it there is a folder with nothing in it, so the
    // copy has to create nested folders and keep empty ones.
    std::ofstream(source / "a" / "b" / "f.txt") << "deep";
    // A name that repeats the source's own path inside must keep its path.
    fs::create_directories(source / "src");
    std::ofstream(source / "src" / "g.txt") << "again";

    // The target must not exist yet when the last argument is false. The folder src inside src has
    // to arrive as dst/src; stripping the source's path wherever its name occurs would misplace
    // g.txt.
    CopyDirectory(source.string(), (root.GetPath() / "dst").string(), false);
    EXPECT_EQ(ReadAll(root.GetPath() / "dst" / "a" / "b" / "f.txt"), "deep");
    EXPECT_EQ(ReadAll(root.GetPath() / "dst" / "src" / "g.txt"), "again");
    EXPECT_TRUE(fs::is_directory(root.GetPath() / "dst" / "empty"));

    fs::create_directory(root.GetPath() / "emptydst");
    // An existing target is refused with false even though it is empty. The next call, with true,
    // accepts it, which also needs the refused call to have left it empty.
    EXPECT_THROW(CopyDirectory(source.string(), (root.GetPath() / "emptydst").string(), false),
                 std::runtime_error);
    EXPECT_NO_THROW(CopyDirectory(source.string(), (root.GetPath() / "emptydst").string(), true));
    // True allows an existing target but not a filled one: dst already holds the first copy, and
    // merging into it is refused.
    EXPECT_THROW(CopyDirectory(source.string(), (root.GetPath() / "dst").string(), true), std::runtime_error);
    EXPECT_THROW(CopyDirectory((root.GetPath() / "none").string(), (root.GetPath() / "x").string(), false),
                 std::runtime_error);
    // The link leads to the root, which contains both the source and the target, so following it
    // would copy the tree into itself over and over. It comes last, because the source cannot be
    // copied any more once the link is in it.
    fs::create_directory_symlink(root.GetPath(), source / "up");
    EXPECT_THROW(CopyDirectory(source.string(), (root.GetPath() / "linked").string(), false),
                 std::runtime_error)
        << "a link to a folder is never followed";
}

TEST_F(ProjectStore, TheDemoReplacesTheCurrentProjectAndTheUsersOwnComesBack)
{
    const fs::path shipped =
        fs::path(TAVORIN_SOURCE_DIR) / "resources" / "projects" / "reserved" / "Demo Playlist.vplst";
    // Asked before the reserved folder holds the archive, so the load must answer false instead of
    // finding the demo elsewhere.
    EXPECT_FALSE(Projects().LoadDemoProject()) << "no demo in reach";
    const fs::path reserved = fs::path(Projects().GetProjectsFolder()) / "reserved";
    fs::create_directories(reserved);
    fs::copy_file(shipped, reserved / "Demo Playlist.vplst");

    MakePlaylist("Mine", {"Bell"});
    // The user's own project has the same name as the demo, so loading the demo must put it aside
    // and restoring must bring it back. The two are told apart by their playlists, Mine and Demo.
    ASSERT_TRUE(Projects().SaveProjectAs("Demo Playlist")) << "the user's own project of the demo's name";
    // A third project is current when the demo is loaded, which shows that restoring returns to
    // the project in use before and not simply to the one that was put aside.
    ASSERT_TRUE(Projects().CreateNewProject("Evening", true, false));
    MakePlaylist("Live", {"Organ"});
    ASSERT_TRUE(Projects().SaveProject());

    ASSERT_TRUE(Projects().LoadDemoProject());
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Demo Playlist");
    // The entry names run together with spaces, so this fixes their text and order but not where
    // one name ends and the next begins.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Demo: Layered Organ Split Bass Lead Chorus Strings"}));
    // The user's archive waits here under another name while the demo is loaded. Losing this file
    // would lose the user's project.
    EXPECT_TRUE(fs::exists(reserved / "Demo Playlist_tmp.vplst"));

    Projects().RestoreUserDemoProject();
    EXPECT_EQ(Projects().GetCurrentProjectName(), "Evening");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Live: Organ"}));
    // Evening is current again, so this loads Demo Playlist from the store, and its playlist Mine
    // shows that the user's archive is back in its place.
    ASSERT_TRUE(Projects().LoadProject("Demo Playlist", false, true, false));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Mine: Bell"})) << "the user's project is back";
    EXPECT_TRUE(fs::exists(reserved / "Demo Playlist.vplst")) << "the demo itself stays";
}

TEST_F(ProjectStore, EachOperationLogsItsOutcomeInItsOwnWords)
{
    const std::string projects = Projects().GetProjectsFolder();
    // Writes an archive that has inner as its sole entry, or no entry at all when inner is empty.
    // It returns what Python printed, so "" means that the archive was made.
    const auto bareArchive = [&](const std::string& path, const std::string& inner)
    {
        return Python("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                      "if sys.argv[2]:\n    z.writestr(sys.argv[2], b'')\nz.close()",
                      {path, inner});
    };
    // The rows must run in this order: later ones use the projects, the exported file and the
    // broken information file that earlier ones leave behind. Each action returns the expected
    // text because several texts hold paths known only at run time.
    const struct
    {
        const char* mWhat;
        const char* mLevel;
        std::function<std::string()> mAct; // does it and answers the line's text
    } cases[] = {
        {"a save", "notice",
         [&]
         {
             EXPECT_TRUE(Projects().CreateNewProject("Set", true, true));
             return std::string("Project Set successfully saved");
         }},
        {"a load", "notice",
         [&]
         {
             // Creating Other makes it current, so the load of Set is not refused as a request for
             // the current project.
             EXPECT_TRUE(Projects().CreateNewProject("Other", true, true));
             EXPECT_TRUE(Projects().LoadProject("Set", false, true, false));
             return std::string("Project Set successfully loaded");
         }},
        {"a missing archive", "error",
         [&]
         {
             EXPECT_FALSE(Projects().LoadProject("Gone", false, true, false));
             return "Impossible to load project Gone. File not found: " +
                    Projects().GetProjectFilePath("Gone");
         }},
        {"an archive without the playlists, loaded", "warning",
         [&]
         {
             EXPECT_EQ(bareArchive(Projects().GetProjectFilePath("Bare"), "Bare.vplst/"), "");
             // The answer is not checked, since this row is about the message alone. The text is
             // matched letter for letter, including its two spaces in a row.
             Projects().LoadProject("Bare", false, true, false);
             return std::string("Error in project openning:  not found in archive.");
         }},
        {"the same, as the module reports it", "warning",
         [&]
         {
             // The log was cleared after the row before, so the load is repeated to get its other
             // message. The reload flag lets it run even if Bare is now the current project.
             Projects().LoadProject("Bare", true, true, false);
             return std::string("Error while restoring project file. The project is corupted.");
         }},
        {"the same, exported", "warning",
         [&]
         {
             // The missing playlists cause a warning but do not stop the export, and the next row
             // imports the file written here.
             EXPECT_TRUE(Projects().ExportProject("Bare", (mRoot.GetPath() / "Bare.vplst").string(), true));
             return std::string(
                 "PlaylistProjectModule::PrepareForExport : 'Playlist' directory not found in ");
         }},
        {"the same, imported", "warning",
         [&]
         {
             EXPECT_TRUE(Projects().ImportProject((mRoot.GetPath() / "Bare.vplst").string()));
             return std::string(
                 "PlaylistProjectModule::PrepareForImport : 'Playlist' directory not found in ");
         }},
        {"an empty archive, exported", "warning",
         [&]
         {
             EXPECT_EQ(bareArchive(Projects().GetProjectFilePath("Empty"), ""), "");
             const std::string to = (mRoot.GetPath() / "Empty.vplst").string();
             // Unlike Bare, which at least has its top folder, an archive without any entry is
             // refused. The reason after the colon is left out of the comparison.
             EXPECT_FALSE(Projects().ExportProject("Empty", to, true));
             return "Cannot prepare and export project Empty to " + to + ": ";
         }},
        {"an empty archive, imported", "warning",
         [&]
         {
             const std::string from = (mRoot.GetPath() / "Empty.vplst").string();
             EXPECT_EQ(bareArchive(from, ""), "");
             EXPECT_FALSE(Projects().ImportProject(from));
             // The target is Empty (1), because the row before left an Empty in the store and the
             // import looks for a free name.
             return "Cannot prepare and import project " + from + " to " +
                    Projects().GetProjectFilePath("Empty (1)") + ": ";
         }},
        {"an unreadable information file, at start", "error",
         [&]
         {
             std::ofstream(Projects().GetProjectInfoPath(), std::ios::trunc) << "<rootnode><current name=";
             // A separate controller reads the broken file, so the one used by the other rows
             // keeps the state it has in memory.
             ProjectController again("Playlist", Projects().GetResourcesFolder());
             again.RefreshProjects();
             return std::string("Cannot parse project_info.xml file. File is corrupted.");
         }},
        {"an unreadable information file, when the mark changes", "error",
         [&]
         {
             // Flips the mark instead of setting a fixed value, because setting the value it
             // already has writes nothing and so would not touch the file. The file is still the
             // broken one from the row before, and the differing last word of the two messages
             // shows which of them was logged.
             Projects().SetProjectModified(!Projects().IsProjectModified());
             return std::string("Cannot parse project_info.xml file. File is corupted.");
         }},
        {"no projects folder", "warning",
         [&]
         {
             // Comes last, since it removes the whole store. Asking for the list must report an
             // empty one and create the folder again.
             fs::remove_all(projects);
             EXPECT_TRUE(Projects().GetProjectList().empty());
             EXPECT_TRUE(fs::is_directory(projects));
             return "Project folder does not exist, a new one will be created : " + projects;
         }},
    };
    // The table above only stores its actions; they run in the loop, so the capture is in place
    // before the first of them.
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ninternal debug\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Without this, a line logged by an earlier row could satisfy a later one.
        log.Clear();
        const std::string text = c.mAct();
        EXPECT_TRUE(LogsLine(log, "internal", c.mLevel, text)) << text << "\n"
                                                               << ::testing::PrintToString(log.GetLines());
    }
}

TEST_F(ProjectStore, RefusalsAndMissingAnswersChangeNothing)
{
    MakePlaylist("Live", {"Bell"});
    ASSERT_TRUE(Projects().SaveProjectAs("Set"));
    const std::string info = Projects().GetProjectInfoPath();
    const std::string saved = ReadAll(Projects().GetProjectFilePath("Set"));
    const fs::path archive = mRoot.GetPath() / "Set.vplst";
    fs::copy_file(Projects().GetProjectFilePath("Set"), archive);
    // These files exist and have the content of a good archive, so a refusal to import them comes
    // from their names alone.
    for (const char* other : {"Set.zip", "Set.VPLST", "Set.vplst.bak"})
        fs::copy_file(archive, mRoot.GetPath() / other);
    const struct
    {
        const char* mWhat;
        std::function<bool()> mCall;
    } refusals[] = {
        {"deleting a project that is not there", [&] { return Projects().DeleteProject("Gone"); }},
        {"deleting no name", [&] { return Projects().DeleteProject(""); }},
        {"exporting a project that is not there",
         [&] { return Projects().ExportProject("Gone", (mRoot.GetPath() / "Gone.vplst").string(), true); }},
        {"exporting into a folder that is not there", [&]
         { return Projects().ExportProject("Set", (mRoot.GetPath() / "no" / "Set.vplst").string(), true); }},
        {"importing another extension",
         [&] { return Projects().ImportProject((mRoot.GetPath() / "Set.zip").string()); }},
        {"importing the extension in capitals",
         [&] { return Projects().ImportProject((mRoot.GetPath() / "Set.VPLST").string()); }},
        {"importing a name whose last extension is another",
         [&] { return Projects().ImportProject((mRoot.GetPath() / "Set.vplst.bak").string()); }},
        {"importing a folder path", [&] { return Projects().ImportProject(mRoot.GetPath().string() + "/"); }},
        {"loading the current project without reload",
         [&] { return Projects().LoadProject("Set", false, true, false); }},
        {"saving as a taken name in other letters", [&] { return Projects().SaveProjectAs("SET"); }},
        {"creating a name the check refuses",
         [&] { return Projects().CreateNewProject(" Set", true, true); }},
    };
    // Each refusal is followed by the same checks on the list, the current name and the archive's
    // bytes, so a partial change is traced to the row that made it.
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.mWhat);
        EXPECT_FALSE(refusal.mCall());
        EXPECT_EQ(Projects().GetProjectList(), std::vector<std::string>{"Set"});
        EXPECT_EQ(Projects().GetCurrentProjectName(), "Set");
        EXPECT_TRUE(ReadAll(Projects().GetProjectFilePath("Set")) == saved);
    }
    // A refused export must not leave a file at its target either.
    EXPECT_FALSE(fs::exists(mRoot.GetPath() / "Gone.vplst"));

    // The stored current project and its date are empty without a file, a
    // root or a current element.
    const struct
    {
        const char* mWhat;
        const char* mText; // null: no file
    } files[] = {
        {"no file", nullptr},
        {"no root", "<other><current name=\"Set\" set-as-changed=\"0\"/></other>"},
        {"no current element", "<rootnode><project name=\"Set\" date=\"12\"/></rootnode>"},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.mWhat);
        fs::remove(info);
        if (file.mText != nullptr)
            std::ofstream(info) << file.mText;
        // Reads the name from the file on disk. The controller still holds Set as its current
        // project in memory, which the date check after the loop depends on.
        EXPECT_EQ(Projects().GetStoredCurrentProjectName(), "");
        EXPECT_FALSE(Projects().IsStoredProjectModified());
    }
    // The last text of the loop is still on disk. It has no current element, but it does have an
    // entry for Set, the project current in memory, and so its date 12 is found.
    EXPECT_EQ(Projects().GetCurrentProjectDate(), "12") << "the entry of the current project";
    fs::remove(info);
    EXPECT_EQ(Projects().GetCurrentProjectDate(), "") << "no entry for the current project";

    // The mark is written once per change, and not at all without a file.
    ASSERT_TRUE(Projects().SaveProject());
    Projects().SetProjectModified(true);
    const auto written = fs::last_write_time(info);
    // Moves the file's time back an hour, so a second write would show even where file times are
    // coarse.
    fs::last_write_time(info, written - std::chrono::hours(1));
    Projects().SetProjectModified(true);
    EXPECT_EQ(fs::last_write_time(info), written - std::chrono::hours(1)) << "the same mark again";
    fs::remove(info);
    // This is a real change of the mark, from true to false, so the file stays away because there
    // is none to update and not because the value is the same.
    Projects().SetProjectModified(false);
    EXPECT_FALSE(fs::exists(info)) << "the mark alone makes no file";
}

} // namespace
