// Playlist bundles made by hand, or damaged on the way, imported through the
// plug-in's remote console: each is refused with an error, and the import
// leaves the instrument's playlists and folders as they were, with no entry
// of the bundle and no unpacked copy of it.

#include "HostRunner.h"

#include "ziptool/src/DeflatedArchive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

const fs::path kFactory =
    fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";

// The bundle's folder as the plug-in unpacks it: the playlist file and one
// folder per playlist.
struct SBundleFolder
{
    fs::path mRoot;
    // The playlist file's text for one playlist of the given entries
    // (name, path).
    static std::string PlaylistFile(const std::string& playlist,
                                    const std::vector<std::pair<std::string, std::string>>& entries,
                                    const std::string& entryAttributes = {})
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <playlist name=\"" +
                           playlist + "\" notes=\"\">\n";
        for (const auto& [name, path] : entries)
            text += "    <preset name=\"" + name + "\" path=\"" + path + "\"" + entryAttributes + "/>\n";
        return text + "  </playlist>\n</rootnode>\n";
    }
};

struct SDamagedBundle
{
    const char* mWhat;
    // Bundle file name without its extension (the console splits a path at
    // blanks); no other case uses it.
    const char* mName;
    // Fills the bundle's folder.
    std::function<void(const fs::path& folder, const std::string& playlist)> mFill;
};

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    WriteWholeFile(path, text);
}

const SDamagedBundle kDamagedBundles[] = {
    {"a bundle without its playlist file", "SetlistWithoutList",
     [](const fs::path& folder, const std::string& playlist)
     {
         fs::create_directories(folder / playlist);
         fs::copy_file(kFactory / "Basses/Square Bass", folder / playlist / "Square Bass");
     }},
    {"a playlist file that does not parse", "SetlistTorn",
     [](const fs::path& folder, const std::string& playlist)
     {
         fs::create_directories(folder / playlist);
         fs::copy_file(kFactory / "Basses/Square Bass", folder / playlist / "Square Bass");
         const std::string whole = SBundleFolder::PlaylistFile(playlist, {{"Square Bass", "Square Bass"}});
         Write(folder / "plugin.concert.xml", whole.substr(0, whole.size() / 2));
     }},
    {"an entry whose path climbs out of its playlist's folder", "SetlistClimbing",
     [](const fs::path& folder, const std::string& playlist)
     {
         fs::create_directories(folder / playlist);
         // The file the path names exists, beside the playlist's folder.
         fs::copy_file(kFactory / "Basses/Square Bass", folder / "Square Bass");
         Write(folder / "plugin.concert.xml",
               SBundleFolder::PlaylistFile(playlist, {{"Square Bass", "../Square Bass"}}));
     }},
    {"an entry whose carried files are damaged", "SetlistCarriedDamage",
     [](const fs::path& folder, const std::string& playlist)
     {
         fs::create_directories(folder / playlist);
         fs::copy_file(kFactory / "Pads/Warm Pad", folder / playlist / "Warm Pad");
         Write(folder / playlist / "Warm Pad.SampleExport", "not a record of carried files");
         Write(folder / "plugin.concert.xml",
               SBundleFolder::PlaylistFile(playlist, {{"Warm Pad", "Warm Pad"}}, " samples=\"1\""));
     }},
    {"a playlist listing more entries than a playlist may hold", "SetlistOverlong",
     [](const fs::path& folder, const std::string& playlist)
     {
         fs::create_directories(folder / playlist);
         std::vector<std::pair<std::string, std::string>> entries;
         for (int i = 0; i < 129; ++i)
         {
             const std::string name = "Overlong Entry " + std::to_string(i);
             fs::copy_file(kFactory / "Basses/Square Bass", folder / playlist / name);
             entries.push_back({name, name});
         }
         Write(folder / "plugin.concert.xml", SBundleFolder::PlaylistFile(playlist, entries));
     }},
};

// Packs the row's folder into an archive of the given ending in the user's
// documents, imports it through the console and expects the import refused
// with an error.
void ImportRefused(const CScratchFolder& scratch, const SDamagedBundle& row, const std::string& ending,
                   fs::path& archive)
{
    const std::string archiveName = std::string(row.mName) + ending;
    const fs::path stage = scratch / "stage";
    row.mFill(stage / archiveName, std::string(row.mName) + " Songs");
    archive = scratch / "Documents" / archiveName;
    fs::create_directories(archive.parent_path());
    ASSERT_TRUE(DeflatedArchive::WriteFolder(stage.string(), archive.string()));
    fs::remove_all(stage);

    const SHostRun run = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--settle", "1", "--console",
                                           "import " + archive.string()});
    ASSERT_EQ(run.mExitCode, 0) << row.mWhat << "\n" << run.mStderr;
    const std::string reply = "console \"import " + archive.string() + "\" reply \"Error: ";
    EXPECT_NE(run.mStdout.find(reply), std::string::npos) << row.mWhat << "\n" << run.mStdout;
}

class PlaylistDamagedImport : public testing::TestWithParam<SDamagedBundle>
{
};

// The playlists named in the plug-in's playlist files under root.
std::vector<std::string> PlaylistsUnder(const fs::path& root)
{
    std::vector<std::string> names;
    const std::regex element(R"re(<playlist\s+name="([^"]*)")re");
    for (const auto& item : fs::recursive_directory_iterator(root))
    {
        if (!item.is_regular_file() || item.path().filename() != "plugin.concert.xml")
            continue;
        const std::string text = ReadWholeFile(item.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator();
             ++it)
            names.push_back((*it)[1]);
    }
    return names;
}

TEST_P(PlaylistDamagedImport, IsRefusedAndLeavesNothingBehind)
{
    const SDamagedBundle& row = GetParam();
    CScratchFolder scratch;
    fs::path archive;
    ASSERT_NO_FATAL_FAILURE(ImportRefused(scratch, row, ".bsplaylist", archive));

    EXPECT_EQ(PlaylistsUnder(scratch.GetPath()), std::vector<std::string>()) << row.mWhat;
    // Nothing of the bundle is left outside the folder it was imported from:
    // no preset file of its entries, no unpacked copy.
    for (const auto& item : fs::recursive_directory_iterator(scratch.GetPath()))
    {
        if (item.path().parent_path() == archive.parent_path())
            continue;
        const std::string name = item.path().filename().string();
        EXPECT_TRUE(name.rfind("tmp-", 0) != 0 && name.find("Square Bass") == std::string::npos &&
                    name.find("Warm Pad") == std::string::npos &&
                    name.find("Overlong Entry") == std::string::npos &&
                    name.find(row.mName) == std::string::npos)
            << row.mWhat << ": left " << item.path();
    }
}

// Projects made by hand: the project's folder holds its playlists as a
// playlist bundle's folder does, under "Playlist".
const SDamagedBundle kDamagedProjects[] = {
    {"a project whose playlist file does not parse", "GigTorn",
     [](const fs::path& folder, const std::string& playlist)
     {
         const fs::path playlists = folder / "Playlist";
         fs::create_directories(playlists / playlist);
         fs::copy_file(kFactory / "Basses/Square Bass", playlists / playlist / "Square Bass");
         const std::string whole = SBundleFolder::PlaylistFile(playlist, {{"Square Bass", "Square Bass"}});
         Write(playlists / "plugin.concert.xml", whole.substr(0, whole.size() / 2));
     }},
    {"a project whose entry carrying files climbs out of its playlist's folder", "GigClimbing",
     [](const fs::path& folder, const std::string& playlist)
     {
         const fs::path playlists = folder / "Playlist";
         fs::create_directories(playlists / playlist);
         fs::copy_file(kFactory / "Pads/Warm Pad", playlists / "Warm Pad");
         Write(playlists / "Warm Pad.SampleExport", "");
         Write(playlists / "plugin.concert.xml",
               SBundleFolder::PlaylistFile(playlist, {{"Warm Pad", "../Warm Pad"}}, " samples=\"1\""));
     }},
};

class ProjectDamagedImport : public testing::TestWithParam<SDamagedBundle>
{
};

TEST_P(ProjectDamagedImport, IsRefusedAndMakesNoProject)
{
    const SDamagedBundle& row = GetParam();
    CScratchFolder scratch;
    fs::path archive;
    ASSERT_NO_FATAL_FAILURE(ImportRefused(scratch, row, ".bsconcert", archive));
    for (const auto& item : fs::recursive_directory_iterator(scratch.GetPath()))
    {
        if (item.path().parent_path() == archive.parent_path())
            continue;
        EXPECT_EQ(item.path().filename().string().find(row.mName), std::string::npos)
            << row.mWhat << ": left " << item.path();
        EXPECT_NE(item.path().filename().string(), "Warm Pad") << row.mWhat << ": left " << item.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Bundles, PlaylistDamagedImport, testing::ValuesIn(kDamagedBundles),
                         [](const testing::TestParamInfo<SDamagedBundle>& info)
                         {
                             std::string name;
                             for (const char c : std::string(info.param.mName))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Projects, ProjectDamagedImport, testing::ValuesIn(kDamagedProjects),
                         [](const testing::TestParamInfo<SDamagedBundle>& info)
                         { return std::string(info.param.mName); });

} // namespace
} // namespace Velkaro::IntegrationTests
