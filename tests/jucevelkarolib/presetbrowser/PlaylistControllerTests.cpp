// The browser's playlists, their project store, the preset toolbar and the
// loads of preset files through the preset manager's pending-preset loader.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;

// Builds the smallest preset these tests write to disk. What it does not set, such as mMode, keeps
// its default, so a caller that wants a multi preset sets mId.mMode itself. The instrument is a
// parameter because the loads compare it with the instrument asked for: a preset made with 12 is
// refused where 53 is wanted.
PresetData MakePreset(const std::string& name, uint32_t instrument)
{
    PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Mine";
    preset.mId.mInstrumentId = instrument;
    preset.mParameterValues = {{"Cutoff", 0.5f}};
    return preset;
}

// One loader serves the whole table without a Reset between cases, so a refused case also has to
// drop what an earlier one left pending: the single preset asked for in slot 1 comes right after a
// loadable multi preset, and HasPendingPreset must then answer false. Each case checks the code
// returned and the pending state together.
TEST(PresetLoader, PreparesOnlyAPresetItCanLoad)
{
    Velkaro::Testing::TempRoot root("tavorin-preset-loader");
    IPresetManager manager;
    const fs::path folder = root.GetPath() / "Tavorin" / "User" / "Mine";
    fs::create_directories(folder);
    const std::string good = (folder / "Bell").string();
    PresetData preset = MakePreset("Bell", 53);
    ASSERT_TRUE(IPresetManager::WritePresetFile(good, preset));
    const std::string garbage = (folder / "Garbage").string();
    // The stream is a temporary that is destroyed, and so flushed and closed, at the end of the
    // statement; the text is on disk before the loader looks at it.
    std::ofstream(garbage) << "not a preset";
    // A multi preset gives a part its instrument; a single preset of this
    // instrument fills no part.
    const std::string multi = (folder / "Duo").string();
    PresetData duo = MakePreset("Duo", 60);
    duo.mId.mMode = 1;
    ASSERT_TRUE(IPresetManager::WritePresetFile(multi, duo));

    // A row is one call of InitPresetToLoad with its expected code. An mInstrument of 0 accepts
    // whatever instrument the file holds: the preset of instrument 53 is loadable with 0 and with
    // 53, while 12 answers kWrongInstrument.
    struct Case
    {
        const char* mWhat;
        int mSlot;
        std::string mPath;
        uint32_t mInstrument;
        int mCode;
    };
    const Case cases[] = {
        {"loadable, any instrument", 0, good, 0, PresetLoader::kLoadable},
        {"loadable, its instrument", 0, good, 53, PresetLoader::kLoadable},
        {"a multi preset, a part", 2, multi, 0, PresetLoader::kLoadable},
        {"a single preset, a part", 1, good, 53, PresetLoader::kBadSlot},
        {"a single preset, any instrument, a part", 2, good, 0, PresetLoader::kBadSlot},
        {"empty path", 0, "", 0, PresetLoader::kFileNotFound},
        {"missing file", 0, (folder / "Nothing").string(), 0, PresetLoader::kFileNotFound},
        {"a folder", 0, folder.string(), 0, PresetLoader::kFileNotFound},
        {"unreadable", 0, garbage, 0, PresetLoader::kUnreadable},
        {"another instrument", 0, good, 12, PresetLoader::kWrongInstrument},
        {"no such slot", 3, good, 0, PresetLoader::kBadSlot},
        {"negative slot", -1, good, 0, PresetLoader::kBadSlot},
    };
    PresetLoader& loader = manager.GetPresetLoader();
    for (const Case& c : cases)
    {
        EXPECT_EQ(loader.InitPresetToLoad(c.mSlot, c.mPath, c.mInstrument, 7), c.mCode) << c.mWhat;
        EXPECT_EQ(loader.HasPendingPreset(), c.mCode == PresetLoader::kLoadable) << c.mWhat;
        if (c.mCode == PresetLoader::kLoadable)
        {
            EXPECT_EQ(loader.GetPendingSlot(), c.mSlot);
            EXPECT_EQ(loader.GetPendingOption(), 7);
            EXPECT_EQ(loader.GetPendingPath(), c.mPath);
        }
    }
    // The last table case was refused and left nothing pending, so a preset is prepared anew here;
    // otherwise Reset would have nothing to drop and the two checks below would pass without it.
    ASSERT_EQ(loader.InitPresetToLoad(0, good, 0, 0), PresetLoader::kLoadable);
    loader.Reset();
    EXPECT_FALSE(loader.HasPendingPreset());
    EXPECT_FALSE(loader.LoadPendingPreset()) << "nothing pending loads nothing";
}

// The constructor is called inside a try block instead of EXPECT_THROW so that the text of the
// exception can be compared too. ADD_FAILURE is reached when no exception leaves the constructor;
// an exception of a type other than runtime_error passes the handler and fails the test.
TEST(PlaylistController, RefusesToBeMadeWithoutABrowserController)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    try
    {
        PlaylistController(nullptr, nullptr, (root.GetPath() / "P").string(), "", "53");
        ADD_FAILURE() << "made without a browser controller";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(),
                     "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    }
}

// Follows a fresh store from the moment before its controller exists to the empty answers of the
// queries below. Asking for the controller too early throws; creating it makes the folder, the
// concert file and an open database. LoadFromDatabase then finds no rows, and labels, section and
// current path come back as empty strings rather than errors.
TEST(PlaylistController, CreatingItMakesTheFolderAndAnEmptyConcertFileAndAnswersEmpty)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    EXPECT_THROW(browser.GetPlaylistController(), Velkaro::CException);
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();

    const fs::path folder = fs::path(ProjectController::GetUserDataFolder()) / "User" / "Playlist";
    EXPECT_EQ(fs::path(playlists.GetPlaylistFolder()), folder);
    EXPECT_TRUE(fs::path(playlists.GetPlaylistFolder()).string().rfind(root.GetPath().string(), 0) == 0)
        << "the folder lies under the per-user root";
    ASSERT_TRUE(fs::is_regular_file(folder / "plugin.concert.xml"));
    std::ifstream in(folder / "plugin.concert.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<rootnode"), std::string::npos);
    EXPECT_EQ(playlists.GetInstrument(), "53");
    EXPECT_TRUE(playlists.GetDatabase().IsOpen());

    playlists.LoadFromDatabase();
    EXPECT_TRUE(playlists.GetPlaylists().empty());
    EXPECT_EQ(playlists.GetCurrentPresetInfo().mIndex, 0);
    EXPECT_EQ(playlists.FindPresetIndex("/any"), -1);
    EXPECT_EQ(browser.GetCurrentPlaylistPresetPath(), "");
    EXPECT_EQ(browser.GetPlaylistEntryLabel(true), "");
    EXPECT_EQ(browser.GetPlaylistEntrySection(), "");
    playlists.SelectPreset(4, false, false);
    EXPECT_EQ(playlists.GetSelectedEntry(), -1) << "an entry outside the list changes nothing";
}

// The file is written before the browser exists, so the creation meets it already in place. The
// comparison is of the whole text, which means that even a rewrite of the same playlists in
// another layout, with an XML declaration for instance, would fail.
TEST(PlaylistController, AnExistingConcertFileIsKept)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    const fs::path folder = fs::path(ProjectController::GetUserDataFolder()) / "User" / "Playlist";
    fs::create_directories(folder);
    std::ofstream(folder / "plugin.concert.xml") << "<rootnode><playlist name=\"Live\"/></rootnode>";
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    browser.CreatePlaylistController();
    std::ifstream in(folder / "plugin.concert.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<rootnode><playlist name=\"Live\"/></rootnode>");
}

TEST(PlaylistController, ASecondCreationReplacesTheControllerAndAddsItsModule)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    browser.CreatePlaylistController();
    const PlaylistController* first = &browser.GetPlaylistController();
    browser.CreatePlaylistController();
    EXPECT_NE(&browser.GetPlaylistController(), first);
    EXPECT_EQ(browser.GetProjectController().GetModules().size(), 1u)
        << "the replaced controller's module goes with it";
    EXPECT_EQ(browser.GetProjectController().GetItemWord(), "Playlist");
}

// Shows that idx, and not key or insertion order, decides. Key 8 has idx 0 and so comes before key
// 7 with idx 1, and its presets are inserted as B then A but listed as A, B. The playlist of
// instrument 12 is left out. The rows are First 0, A 1, B 2, Second 3, which is why B is found at
// 2.
TEST(PlaylistController, PlaylistsAreReadFromTheDatabaseInOrder)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    Database& db = playlists.GetDatabase();
    ASSERT_EQ(
        db.execute(
            "INSERT INTO Preset_Id (key_id, name, file_path, instrument_key, sound_designer, pack, "
            "time_last_save) VALUES (1, 'A', '/p/A', 53, 0, 0, '0'), (2, 'B', '/p/B', 53, 0, 0, '0');"
            "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (7, 'Second', 1, '53'),"
            " (8, 'First', 0, '53'), (9, 'Other', 0, '12');"
            "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (2, 8, 1), (1, 8, 0);"),
        0);
    playlists.LoadFromDatabase();
    ASSERT_EQ(playlists.GetPlaylists().size(), 2u);
    EXPECT_EQ(playlists.GetPlaylists()[0].mName, "First");
    EXPECT_EQ(playlists.GetPlaylists()[0].mFilePaths, (std::vector<std::string>{"/p/A", "/p/B"}));
    ASSERT_EQ(playlists.GetEntries().size(), 4u) << "two placeholders and two presets";
    EXPECT_TRUE(playlists.GetEntries()[0].mPlaceholder);
    EXPECT_EQ(playlists.FindPresetIndex("/p/B"), 2);
    playlists.SelectPreset(0, true, false);
    EXPECT_EQ(playlists.GetCurrentPresetInfo().mIndex, 0) << "a placeholder is no preset";
    playlists.SelectPreset(2, true, false);
    EXPECT_EQ(playlists.GetCurrentPresetInfo().mFilePath, "/p/B");
    EXPECT_EQ(browser.GetCurrentPlaylistPresetPath(), "")
        << "only selected, B does not play: no save into it";
    // The call differs from the one for row 2 before it in its third argument alone, and that is
    // enough to make B the preset followed as playing; no manager is given to this browser, so
    // nothing is loaded.
    playlists.SelectPreset(2, true, true);
    EXPECT_EQ(browser.GetCurrentPlaylistPresetPath(), "/p/B") << "followed as the preset playing";
}

// A playlist asked for outside the list is the empty record, and the call
// is logged under the controller's source location with both numbers.
TEST(PlaylistController, APlaylistOutsideTheListIsEmptyAndLogged)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), nullptr, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    ASSERT_EQ(playlists.GetDatabase().execute(
                  "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (7, 'Second', 1, '53'),"
                  " (8, 'First', 0, '53');"),
              0);
    playlists.LoadFromDatabase();
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ngui info\n");
    for (const int32_t index : {2, -1})
    {
        SCOPED_TRACE(index);
        log.Clear();
        const PlaylistInfo& playlist = playlists.GetPlaylist(index);
        EXPECT_EQ(playlist, PlaylistInfo{});
        const std::string text =
            " [ GetPlaylist ] [PlaylistController] Error : GetPlaylist() called with argument " +
            std::to_string(index) + " when there is only 2 playlists.\n";
        const std::string prefix = "PlaylistController:";
        bool found = false;
        for (const std::string& line : log.GetLines())
        {
            // The message is what follows the last column separator. It must read as the prefix,
            // then digits alone, then the expected text: the search for the first non-digit after
            // the prefix has to stop exactly where the text begins. The digits may thus change
            // when the source moves, but they may not be absent.
            const std::string message = line.substr(line.rfind(" | ") + 3);
            // A message shorter than the text gets 0 instead of a wrapped-around unsigned
            // difference, and 0 then fails the test for being past the prefix.
            const std::size_t end = message.size() >= text.size() ? message.size() - text.size() : 0;
            found = found || (line.find(" | gui ") != std::string::npos &&
                              line.find(" | error ") != std::string::npos &&
                              message.compare(0, prefix.size(), prefix) == 0 && end > prefix.size() &&
                              message.compare(end, std::string::npos, text) == 0 &&
                              message.find_first_not_of("0123456789", prefix.size()) == end);
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(log.GetLines());
    }
    EXPECT_EQ(playlists.GetPlaylist(1).mName, "Second");
}

// A manager that takes every preset it is handed.
class AcceptingManager : public IPresetManager
{
public:
    // Notes name and slot as one string, such as "A@0", and accepts. It leaves the current preset
    // as it is, so the tests learn of a load from mLoads alone.
    bool Load(PresetData& preset, int slot) override
    {
        mLoads.push_back(preset.mId.mName + "@" + std::to_string(slot));
        return true;
    }
    std::vector<std::string> mLoads;
};

// Program numbers count presets, not rows, from the current playlist's start and run on into the
// playlists after it. The rows are One 0, A 1, B 2, Two 3, C 4, Gone 5, Empty 6: from playlist 0,
// number 2 passes A, B and the row of Two and loads C; from playlist 1, number 2 passes C and Gone
// and finds no preset left.
TEST(PlaylistController, AProgramNumberLoadsThatPresetOfTheCurrentPlaylistOrReportsFailure)
{
    Velkaro::Testing::TempRoot root("tavorin-playlists");
    AcceptingManager manager;
    const fs::path folder = root.GetPath() / "files";
    fs::create_directories(folder);
    for (const char* name : {"A", "B", "C"})
    {
        PresetData preset = MakePreset(name, 53);
        ASSERT_TRUE(IPresetManager::WritePresetFile((folder / name).string(), preset));
    }
    PresetBrowserController browser((root.GetPath() / "db.db3").string(), &manager, {"Tavorin"});
    browser.CreatePlaylistController();
    PlaylistController& playlists = browser.GetPlaylistController();
    Database& db = playlists.GetDatabase();
    int64_t key = 1;
    // "Gone" gets a database row but no file in the loop above, so selecting it finds an entry and
    // then fails in the load: SelectByProgramNumber has to report that failure instead of the
    // successful lookup.
    for (const char* name : {"A", "B", "C", "Gone"})
        ASSERT_EQ(db.execute(
                      "INSERT INTO Preset_Id (key_id, name, file_path, instrument_key, sound_designer, pack, "
                      "time_last_save) VALUES (?, ?, ?, 53, 0, 0, '0')",
                      {key++, std::string(name), (folder / name).string()}),
                  0);
    ASSERT_EQ(
        db.execute("INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (1, 'One', 0, '53'),"
                   " (2, 'Two', 1, '53'), (3, 'Empty', 2, '53');"
                   "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (1, 1, 0), (2, 1, 1),"
                   " (3, 2, 0), (4, 2, 1);"),
        0);
    playlists.LoadFromDatabase();

    struct Case
    {
        const char* mWhat;
        int32_t mPlaylist;
        int32_t mNumber;
        bool mAnswer;
        const char* mLoaded;
    };
    const Case cases[] = {
        {"first of the first playlist", 0, 0, true, "A@0"},
        {"past the next placeholder", 0, 2, true, "C@0"},
        {"of the second playlist", 1, 0, true, "C@0"},
        {"a missing file", 1, 1, false, ""},
        {"past the end", 1, 2, false, ""},
        {"negative", 0, -1, false, ""},
        {"an empty last playlist", 2, 0, false, ""},
        {"no such playlist", 3, 0, false, ""},
    };
    for (const Case& c : cases)
    {
        manager.mLoads.clear();
        playlists.SetCurrentPlaylistIndex(c.mPlaylist);
        EXPECT_EQ(playlists.SelectByProgramNumber(c.mNumber), c.mAnswer) << c.mWhat;
        EXPECT_EQ(manager.mLoads.empty() ? std::string() : manager.mLoads.back(), c.mLoaded) << c.mWhat;
    }
}

// LoadPresetFile answers false on each of these routes, so the toolbar's last result is what tells
// them apart. It also keeps its value when no load is tried, which the last case, with the info
// panel editing, depends on.
TEST(PresetBrowserController, LoadPresetFileRefusesWhatItCannotLoadAndTellsTheToolbar)
{
    Velkaro::Testing::TempRoot root("tavorin-load-file");
    IPresetManager manager;
    const fs::path presets = root.GetPath() / "Presets";
    fs::create_directories(presets);
    std::ofstream(root.GetPath() / "outside") << "not a preset";
    PresetBrowserController browser((presets / "db.db3").string(), &manager, {"Tavorin"});
    BrowserToolbarPreset toolbar("ToolbarPreset", manager);
    EXPECT_THROW(browser.SetToolbarBrowser(nullptr), std::runtime_error);
    browser.SetToolbarBrowser(&toolbar);

    EXPECT_FALSE(browser.LoadPresetFile(0, "", 0));
    EXPECT_FALSE(browser.LoadPresetFile(0, "/../outside-none", 0));
    EXPECT_EQ(toolbar.GetLastLoadResult(), PresetLoader::kFileNotFound);
    // The toolbar still holds kFileNotFound from the call before; setting it to 0 makes sure that
    // the next check sees a result reported by the next call.
    toolbar.OnPresetLoadResult(0);
    EXPECT_FALSE(browser.LoadPresetFile(0, "/Tavorin/User/Mine/Nothing", 0));
    EXPECT_EQ(toolbar.GetLastLoadResult(), PresetLoader::kFileNotFound);
    EXPECT_FALSE(browser.LoadPresetFile(0, (root.GetPath() / "outside").string(), 0));
    EXPECT_EQ(toolbar.GetLastLoadResult(), PresetLoader::kUnreadable) << "an existing file is used as it is";
    manager.mInfoEdit = true;
    toolbar.OnPresetLoadResult(0);
    EXPECT_FALSE(browser.LoadPresetFile(0, (root.GetPath() / "outside").string(), 0));
    EXPECT_EQ(toolbar.GetLastLoadResult(), 0) << "nothing was tried while the info panel edits";
}

// The browser loads presets of this instrument only: a file of another
// instrument is refused by the loader whether it comes by its path or by its
// result row, and the toolbar shows why.
TEST(PresetBrowserController, BothLoadsAskForThisInstrumentsPresets)
{
    Velkaro::Testing::TempRoot root("tavorin-load-instrument");
    IPresetManager manager;
    const fs::path folder = root.GetPath() / "Presets" / "Tavorin" / "User" / "Mine";
    fs::create_directories(folder);
    const std::string path = (folder / "Other").string();
    PresetData other = MakePreset("Other", 12);
    ASSERT_TRUE(IPresetManager::WritePresetFile(path, other));
    PresetBrowserController browser((root.GetPath() / "Presets" / "db.db3").string(), &manager, {"Tavorin"});
    BrowserToolbarPreset toolbar("ToolbarPreset", manager);
    browser.SetToolbarBrowser(&toolbar);
    Database& db = browser.GetModel().GetDatabase();
    ASSERT_EQ(
        db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Mine', 0);"
                   "INSERT INTO Preset_Id (key_id, name, pack, sound_designer, instrument_key, file_path, "
                   "time_last_save) VALUES (1, 'Other', 1, 0, 53, '" +
                   path + "', '0');"),
        0);
    // LoadResultRow takes a row of the current result list, so the list has to be filled first;
    // the ASSERT on one row keeps a filter that finds nothing from turning the row case into a
    // test of an empty list.
    browser.filterPresetList("", false, false, false, false, false, 1, false, 3, false);
    ASSERT_EQ(browser.GetResultRows().size(), 1u);
    const struct
    {
        const char* mRoute;
        std::function<bool()> mLoad;
    } routes[] = {
        {"by its path", [&] { return browser.LoadPresetFile(0, path, 0); }},
        {"by its row", [&] { return browser.LoadResultRow(0); }},
    };
    for (const auto& r : routes)
    {
        // Both routes must end in the same code, so the toolbar is given another value before
        // each; without it the second route would pass on the result of the first.
        toolbar.OnPresetLoadResult(-1);
        EXPECT_FALSE(r.mLoad()) << r.mRoute;
        EXPECT_EQ(toolbar.GetLastLoadResult(), PresetLoader::kWrongInstrument) << r.mRoute;
    }
}

// A name, not a full path, is looked up under the user's presets root and
// then under the shipped factory presets, and never outside both: which file
// was found shows in the load result (an unreadable file was found, a
// missing one was not).
TEST(PresetBrowserController, LoadPresetFileFindsShippedPresetsAndNeverLeavesTheRoots)
{
    Velkaro::Testing::TempRoot root("tavorin-load-shipped");
    IPresetManager manager;
    const fs::path user = root.GetPath() / "User";
    const fs::path shipped = root.GetPath() / "Shipped";
    fs::create_directories(user);
    fs::create_directories(shipped / "Tavorin" / "Factory");
    std::ofstream(shipped / "Tavorin" / "Factory" / "Only") << "not a preset";
    // This file really exists one level above both roots. A name that climbed out to it would find
    // it and report kUnreadable, so kFileNotFound for such names proves that they were stopped,
    // not that the file is absent. The third name also holds ".." but stays under the shipped root
    // and is found.
    std::ofstream(root.GetPath() / "outside") << "not a preset";
    PresetBrowserController browser((user / "db.db3").string(), &manager, {"Tavorin"});
    BrowserToolbarPreset toolbar("ToolbarPreset", manager);
    browser.SetToolbarBrowser(&toolbar);
    browser.SetShippedPresetsFolder(shipped.string());

    const struct
    {
        const char* mName;
        int mResult;
    } cases[] = {
        {"Tavorin/Factory/Only", PresetLoader::kUnreadable},
        {"/Tavorin/Factory/Only", PresetLoader::kUnreadable},
        {"Tavorin/Factory/../Factory/Only", PresetLoader::kUnreadable},
        {"Tavorin/Factory/None", PresetLoader::kFileNotFound},
        {"../outside", PresetLoader::kFileNotFound},
        {"Tavorin/../../outside", PresetLoader::kFileNotFound},
        {"../Shipped/../outside", PresetLoader::kFileNotFound},
    };
    for (const auto& c : cases)
    {
        toolbar.OnPresetLoadResult(0);
        EXPECT_FALSE(browser.LoadPresetFile(0, c.mName, 0)) << c.mName;
        EXPECT_EQ(toolbar.GetLastLoadResult(), c.mResult) << c.mName;
    }
}

// Builds the toolbar the way a described interface does, by looking up its element name in the
// registry and calling the factory found. The first call has no preset manager in the shared data
// and must throw; with mPresetManager set, the same factory yields a component that the cast
// proves to be the toolbar.
TEST(BrowserToolbarPreset, BuildsByItsElementNameAndEmitsTutoClicked)
{
    IPresetManager manager;
    DeclarativeUI::SShared shared;
    DeclarativeUI::ComponentFactoryRegistry registry;
    DeclarativeUI::RegisterLibraryComponentFactories(registry);
    const auto* entry = registry.Find("browser_toolbar_preset");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->options, DeclarativeUI::ComponentFactoryRegistry::kChildrenNotWalkedOutsideMainEditor);
    EXPECT_THROW(entry->factory(nullptr, "ToolbarPreset", shared), Velkaro::CException)
        << "the toolbar needs the preset manager";
    shared.mPresetManager = &manager;
    auto component = entry->factory(nullptr, "ToolbarPreset", shared);
    auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(component.get());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->CheckSignalRegistered("TutoClicked"), DeclarativeUI::e_void_void);
}

TEST(ProjectController, NamesAreCheckedAndProjectsListedFromTheFolder)
{
    Velkaro::Testing::TempRoot root("tavorin-projects");
    ProjectController projects("Playlist", root.GetPath().string());
    // The folder and the initialised state come from this call, and the files below are written
    // afterwards, so the later GetProjectList must look at the folder again instead of answering
    // from what this refresh saw.
    projects.RefreshProjects();
    EXPECT_TRUE(projects.IsInitialized());
    ASSERT_TRUE(fs::is_directory(projects.GetProjectsFolder()));
    // The content is no project at all: a project is listed by its file's name, and "notes.txt"
    // beside it does not count as one.
    std::ofstream(projects.GetProjectFilePath("Live Set")) << "zip";
    std::ofstream(fs::path(projects.GetProjectsFolder()) / "notes.txt") << "x";
    EXPECT_EQ(projects.GetProjectList(), std::vector<std::string>{"Live Set"});

    struct Case
    {
        const char* mName;
        bool mAvailable;
    };
    // "live set" is refused because it differs from the listed "Live Set" in case alone. The other
    // refused names fail without regard to what exists: an empty name, a path separator, a leading
    // blank. A message is given exactly when a name is refused.
    const Case cases[] = {
        {"Rehearsal", true}, {"live set", false}, {"", false}, {"a/b", false}, {" Lead", false}};
    for (const Case& c : cases)
    {
        std::string message;
        EXPECT_EQ(projects.IsProjectNameAvailable(c.mName, "Playlist", message), c.mAvailable) << c.mName;
        EXPECT_EQ(message.empty(), c.mAvailable) << c.mName;
    }
    std::string message;
    projects.IsProjectNameAvailable("LIVE SET", "Playlist", message);
    EXPECT_EQ(message, "This playlist already exists.");
    EXPECT_FALSE(projects.LoadProject("", true, true, false));
    EXPECT_FALSE(projects.LoadProject("Missing", true, true, false));
}

} // namespace
