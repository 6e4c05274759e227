// A playlist the user imported is still there, with its entries, when the
// host is started again: the first host process imports a playlist bundle
// through the plug-in's remote console and quits; a second, separate process
// finds the playlist in its own model. The second process imports the same
// bundle again: it names the new copy apart from a playlist it already holds
// and rewrites the playlist file from everything it holds, so that file
// shows what the restarted instance knew.

#include "HostRunner.h"

#include "ziptool/src/DeflatedArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kPlaylistName = "Gig";
// Factory presets of the bundle, in the order the playlist plays them.
const std::vector<std::string> kEntries = {"Basses/Square Bass", "Pads/Warm Pad"};

struct SPlaylist
{
    std::string mName;
    std::vector<std::string> mEntryNames;
    std::vector<std::string> mEntryPaths;
};

// The playlists of a playlist file, in file order.
std::vector<SPlaylist> ReadPlaylists(const fs::path& file)
{
    const std::string text = ReadWholeFile(file);
    std::vector<SPlaylist> playlists;
    const std::regex element(R"re(<(playlist|preset)\s+name="([^"]*)"(?:\s+\w+="([^"]*)")?)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator();
         ++it)
    {
        if ((*it)[1] == "playlist")
            playlists.push_back({(*it)[2], {}, {}});
        else if (!playlists.empty())
        {
            playlists.back().mEntryNames.push_back((*it)[2]);
            playlists.back().mEntryPaths.push_back((*it)[3]);
        }
    }
    return playlists;
}

// A playlist bundle as the plug-in exports one: a ZIP archive of one folder
// named like the archive, holding the playlist file and one folder per
// playlist with its presets' files.
fs::path MakeBundle(const CScratchFolder& scratch)
{
    const std::string archiveName = std::string(kPlaylistName) + ".bsplaylist";
    const fs::path stage = scratch / "stage";
    const fs::path folder = stage / archiveName;
    fs::create_directories(folder / kPlaylistName);
    std::string concert = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"" +
                          std::string(kPlaylistName) + "\" notes=\"\">\n";
    const fs::path factory =
        fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";
    for (const std::string& entry : kEntries)
    {
        const std::string name = fs::path(entry).filename().string();
        fs::copy_file(factory / entry, folder / kPlaylistName / name);
        concert += "    <preset name=\"" + name + "\" path=\"" + name + "\"/>\n";
    }
    concert += "  </playlist>\n</rootnode>\n";
    WriteWholeFile(folder / "plugin.concert.xml", concert);
    // The console opens files of the user's document folders only.
    const fs::path archive = scratch / "Documents" / archiveName;
    fs::create_directories(archive.parent_path());
    if (!DeflatedArchive::WriteFolder(stage.string(), archive.string()))
        throw std::runtime_error("cannot write the playlist bundle");
    fs::remove_all(stage);
    return archive;
}

// The plug-in's own playlist file: the one file of its name in the scratch
// root.
fs::path FindPlaylistFile(const CScratchFolder& scratch)
{
    std::vector<fs::path> found;
    for (const auto& item : fs::recursive_directory_iterator(scratch.GetPath()))
        if (item.is_regular_file() && item.path().filename() == "plugin.concert.xml")
            found.push_back(item.path());
    if (found.size() != 1)
        throw std::runtime_error("expected one playlist file, found " + std::to_string(found.size()));
    return found.front();
}

// Every file and folder of the product bundle.
std::set<std::string> BundleContents()
{
    std::set<std::string> contents;
    for (const auto& item : fs::recursive_directory_iterator(TAVORIN_PRODUCT_BUNDLE_PATH))
        contents.insert(item.path().string());
    return contents;
}

// One host process: loads the plug-in, waits for its start-up work, and
// imports the bundle through the console.
SHostRun ImportInOneHostProcess(const CScratchFolder& scratch, const fs::path& bundle)
{
    return RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--settle", "1", "--console",
                             "import " + bundle.string()});
}

void ExpectEntriesOf(const SPlaylist& playlist, const fs::path& playlistFile, const std::string& label)
{
    std::vector<std::string> expected;
    for (const std::string& entry : kEntries)
        expected.push_back(fs::path(entry).filename().string());
    EXPECT_EQ(playlist.mEntryNames, expected) << label;
    // Each entry's file is kept in the playlist's folder.
    for (const std::string& path : playlist.mEntryPaths)
    {
        bool exists = false;
        for (const auto& item : fs::recursive_directory_iterator(playlistFile.parent_path()))
            exists = exists || (item.is_regular_file() && item.path().string().size() >= path.size() &&
                                item.path().string().compare(item.path().string().size() - path.size(),
                                                             path.size(), path) == 0);
        EXPECT_TRUE(exists) << label << ": no file for entry " << path;
    }
}

TEST(PlaylistRestart, AnImportedPlaylistIsThereWithItsEntriesAfterTheHostRestarts)
{
    CScratchFolder scratch;
    const fs::path bundle = MakeBundle(scratch);
    // The playlists and the preset database live in the scratch root only:
    // kept in the installed bundle, they would reach every later run.
    const std::set<std::string> installed = BundleContents();
    const std::string accepted = "console \"import " + bundle.string() + "\" reply \"\"";

    const SHostRun first = ImportInOneHostProcess(scratch, bundle);
    ASSERT_EQ(first.mExitCode, 0) << first.mStderr;
    ASSERT_NE(first.mStdout.find(accepted), std::string::npos) << first.mStdout;
    const fs::path playlistFile = FindPlaylistFile(scratch);
    const std::vector<SPlaylist> imported = ReadPlaylists(playlistFile);
    ASSERT_EQ(imported.size(), 1u) << ReadWholeFile(playlistFile);
    EXPECT_EQ(imported[0].mName, kPlaylistName);
    ExpectEntriesOf(imported[0], playlistFile, "first process");

    const SHostRun second = ImportInOneHostProcess(scratch, bundle);
    ASSERT_EQ(second.mExitCode, 0) << second.mStderr;
    ASSERT_NE(second.mStdout.find(accepted), std::string::npos) << second.mStdout;
    ASSERT_EQ(FindPlaylistFile(scratch), playlistFile);
    const std::vector<SPlaylist> held = ReadPlaylists(playlistFile);
    // The playlist of the first process comes first, under its own name and
    // with its entries; the second import follows it under another name.
    ASSERT_EQ(held.size(), 2u) << ReadWholeFile(playlistFile);
    EXPECT_EQ(held[0].mName, kPlaylistName);
    ExpectEntriesOf(held[0], playlistFile, "after the restart");
    EXPECT_NE(held[1].mName, kPlaylistName);
    ExpectEntriesOf(held[1], playlistFile, "imported again");
    EXPECT_EQ(BundleContents(), installed) << "the host runs wrote into the installed bundle";
}

// A host's program change to an instance started after the import counts
// the entries of the playlist it opens with, not the factory list: program
// p plays the playlist's entry p, read here in a value where the two
// entries differ (and where the factory list's first program differs from
// the playlist's first entry).
TEST(PlaylistRestart, AProgramChangeAfterTheRestartPlaysThatEntryOfThePlaylist)
{
    CScratchFolder scratch;
    const fs::path bundle = MakeBundle(scratch);
    const SHostRun import = ImportInOneHostProcess(scratch, bundle);
    ASSERT_EQ(import.mExitCode, 0) << import.mStderr;
    // The filter envelope's sustain of each entry, in kEntries' order.
    const char* const sustains[] = {"0.200000", "1.000000"};
    for (size_t program = 0; program < kEntries.size(); ++program)
    {
        const SHostRun run =
            RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--program", std::to_string(program),
                              "--console", "get GlobalParams_FilterEnvS"});
        ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
        const std::string reply =
            "console \"get GlobalParams_FilterEnvS\" reply \"GlobalParams_FilterEnvS: " +
            std::string(sustains[program]);
        EXPECT_NE(run.mStdout.find(reply), std::string::npos)
            << "program " << program << " should play " << kEntries[program] << "\n"
            << run.mStdout.substr(std::min(run.mStdout.rfind("console \"get"), run.mStdout.size()));
    }
}

} // namespace
} // namespace Velkaro::IntegrationTests
