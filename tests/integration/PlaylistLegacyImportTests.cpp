// A musician who played an older version of the instrument starts this one:
// the older version's playlist file, in the user folder, becomes the
// playlist of a new project at the first start, each entry's preset taken
// from the user's preset folder; the older file is kept aside under a backup
// name and not read again at a later start.

#include "HostRunner.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

// The older version's playlist file: positions as attributes, each entry a
// path below the preset folder, starting with its separator. Among the entries, one whose file is gone
// and one that climbs out of the preset folder to a file that exists.
constexpr const char* kLegacyPlaylists = R"xml(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <playlist idx="0" name="Old Gig">
    <item idx="0" path="/Mine/Warm Pad"/>
    <item idx="1" path="/Mine/Gone Lead"/>
    <item idx="2" path="/../Outside/Saw Bass"/>
    <item idx="3" path="/Mine/Square Bass"/>
  </playlist>
</rootnode>
)xml";

struct SUserFolders
{
    explicit SUserFolders(const CScratchFolder& scratch) : mRoot(scratch / ".local/share/Velkaro/Tavorin") {}

    fs::path Legacy() const { return mRoot / "User" / "plugin.playlist.xml"; }
    fs::path Playlists() const { return mRoot / "User" / "Playlist" / "plugin.concert.xml"; }
    fs::path Presets() const { return mRoot / "preset"; }

    fs::path mRoot;
};

// Backups of the older file beside it.
std::vector<fs::path> LegacyBackups(const SUserFolders& folders)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator item(folders.Legacy().parent_path(), error), end; !error && item != end;
         item.increment(error))
        if (item->path().filename().string().rfind("plugin.playlist.xml.bck_", 0) == 0)
            found.push_back(item->path());
    return found;
}

// The names of the entries of the playlist named name in a playlist file.
std::vector<std::string> EntriesOf(const std::string& text, const std::string& name)
{
    std::vector<std::string> entries;
    const std::regex element(R"re(<(playlist|preset)\s+name="([^"]*)")re");
    bool inside = false;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator();
         ++it)
    {
        if ((*it)[1] == "playlist")
            inside = (*it)[2] == name;
        else if (inside)
            entries.push_back((*it)[2]);
    }
    return entries;
}

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The user folders of a musician of the older version, and the first start
// of this one, which imports the older playlist file.
void StartWithTheOlderPlaylists(const CScratchFolder& scratch, const SUserFolders& folders)
{
    const fs::path factory =
        fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";
    fs::create_directories(folders.Presets() / "Mine");
    fs::create_directories(folders.mRoot / "Outside");
    fs::create_directories(folders.Legacy().parent_path());
    fs::copy_file(factory / "Pads/Warm Pad", folders.Presets() / "Mine/Warm Pad");
    fs::copy_file(factory / "Basses/Square Bass", folders.Presets() / "Mine/Square Bass");
    fs::copy_file(factory / "Basses/Saw Bass", folders.mRoot / "Outside/Saw Bass");
    WriteWholeFile(folders.Legacy(), kLegacyPlaylists);

    // The import runs once the preset database is ready, which a host
    // process on a loaded machine may quit before: each start until then
    // finds the older file again.
    SHostRun run;
    ASSERT_TRUE(Testing::WaitUntil(
        [&]
        {
            run = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--settle", "1"});
            return run.mExitCode != 0 || !fs::exists(folders.Legacy());
        }))
        << "the older playlist file is still there";
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
}

TEST(PlaylistLegacyImport, AnOlderVersionsPlaylistFileBecomesAProjectAtTheFirstStartOnly)
{
    CScratchFolder scratch;
    const SUserFolders folders(scratch);
    ASSERT_NO_FATAL_FAILURE(StartWithTheOlderPlaylists(scratch, folders));

    const std::vector<fs::path> backups = LegacyBackups(folders);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadWholeFile(backups[0]), kLegacyPlaylists);
    const std::string playlists = ReadWholeFile(folders.Playlists());
    EXPECT_EQ(EntriesOf(playlists, "Old Gig"), (std::vector<std::string>{"Warm Pad", "Square Bass"}))
        << playlists;
    const std::string projects = ReadWholeFile(folders.mRoot / "projects" / "project_info.xml");
    EXPECT_NE(projects.find("<current name=\"Brimsel 3 Playlists\""), std::string::npos) << projects;

    // The older file put back is not read again.
    WriteWholeFile(folders.Legacy(), kLegacyPlaylists);
    const SHostRun run = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--settle", "1"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_TRUE(fs::exists(folders.Legacy()));
    EXPECT_EQ(LegacyBackups(folders).size(), 1u);
    const std::string again = ReadWholeFile(folders.Playlists());
    EXPECT_EQ(CountOf(again, "<playlist name=\"Old Gig\""), 1) << again;
    EXPECT_EQ(EntriesOf(again, "Old Gig"), (std::vector<std::string>{"Warm Pad", "Square Bass"})) << again;
}

struct SProgramRow
{
    int mProgram;
    const char* mEntry; // the entry of the open playlist at that number
    const char* mOther; // the playlist's other entry
};

void PrintTo(const SProgramRow& row, std::ostream* os)
{
    *os << "program " << row.mProgram << ": " << row.mEntry;
}

class PlaylistProgramChange : public testing::TestWithParam<SProgramRow>
{
};

// With the imported project open, its playlist holding entries, a program
// the host chooses from its program list plays the playlist's entry at that
// number, not the factory preset the list shows there.
TEST_P(PlaylistProgramChange, AHostsProgramPlaysTheOpenPlaylistsEntryAtThatNumber)
{
    CScratchFolder scratch;
    const SUserFolders folders(scratch);
    ASSERT_NO_FATAL_FAILURE(StartWithTheOlderPlaylists(scratch, folders));
    const SProgramRow& row = GetParam();
    const std::string program = std::to_string(row.mProgram);
    const SHostRun run =
        RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--parameters", "--program", program,
                          "--save-state", "chosen.vstpreset", "--out", "chosen.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const std::vector<std::string> listed = LinesStartingWith(run.mStdout, "program " + program + " name ");
    ASSERT_EQ(listed.size(), 1u) << run.mStdout;
    ASSERT_EQ(listed[0].find(row.mEntry), std::string::npos)
        << "the factory program there is the entry's preset too: " << listed[0];
    const std::string state = ReadWholeFile(scratch / "chosen.vstpreset");
    const std::string name = std::string(row.mEntry);
    EXPECT_NE(state.find(std::to_string(name.size()) + " " + name + " "), std::string::npos)
        << "the state saved after program " << program << " is not the playlist's " << name << " ("
        << listed[0] << " in the host's list)";
    const std::string other = std::string(row.mOther);
    EXPECT_EQ(state.find(std::to_string(other.size()) + " " + other + " "), std::string::npos)
        << "the state saved after program " << program << " names the playlist's other entry " << other;
}

INSTANTIATE_TEST_SUITE_P(Entries, PlaylistProgramChange,
                         testing::Values(SProgramRow{0, "Warm Pad", "Square Bass"},
                                         SProgramRow{1, "Square Bass", "Warm Pad"}),
                         [](const auto& info) { return "Program" + std::to_string(info.param.mProgram); });

} // namespace
} // namespace Velkaro::IntegrationTests
