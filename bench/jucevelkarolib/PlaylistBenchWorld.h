#pragma once

// The playlists of the playlist benchmarks: a private home (the playlists
// live below it) with playlists x entries written straight into the
// database, and the playlist editor over them. With a preset, each entry is
// also a real file written by the preset writer in its own entry folder, as
// the controller lays entries out, and the concert file is written: the
// changes that copy, rename or export files then find them.

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"

namespace playlist_bench
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;

constexpr int kPlaylists = 50;
constexpr int kEntries = 128;
constexpr int64_t kInstrumentKey = 53;

struct PlaylistWorld
{
    explicit PlaylistWorld(int playlistCount = kPlaylists, int entryCount = kEntries,
                           const PresetData* entryPreset = nullptr)
    {
        std::string pattern = (fs::temp_directory_path() / "tavorin-bench-playlists-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        root = pattern;
        ::setenv("HOME", root.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        manager.mPresetsRootFolder = (root / "Presets").string();
        fs::create_directories(manager.mPresetsRootFolder);
        auto browser = std::make_unique<PresetBrowserController>(
            (root / "Presets" / "db.db3").string(), &manager, std::vector<std::string>{"Tavorin"});
        PresetBrowserController* controller = browser.get();
        manager.SetPresetBrowserController(std::move(browser));
        // The browser's first update pass runs in the background; it drops
        // every row no presets folder holds, the playlist presets written
        // below among them, should it read the rows after they are written.
        // They are written once it has ended.
        if (!controller->WaitForDatabase(std::chrono::minutes(5)))
            std::abort();
        controller->CreatePlaylistController();
        playlists = &controller->GetPlaylistController();
        Database& db = playlists->GetDatabase();
        db.execute("BEGIN");
        int64_t preset = 1;
        for (int p = 0; p < playlistCount; ++p)
        {
            const std::string name = "Song " + std::to_string(p);
            db.execute("INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (?, ?, ?, ?)",
                       {int64_t{p + 1}, name, int64_t{p}, playlists->GetInstrument()});
            const fs::path folder = fs::path(playlists->GetPlaylistFolder()) / name;
            for (int e = 0; e < entryCount; ++e, ++preset)
            {
                std::string path = (folder / std::to_string(preset)).string();
                if (entryPreset != nullptr)
                {
                    PresetData copy = *entryPreset;
                    copy.mId.mName = "Preset " + std::to_string(preset);
                    // A private copy, as adding a preset to a playlist
                    // makes it: no longer factory, its origin kept.
                    if (copy.mId.mIsFactory)
                    {
                        copy.mId.mOriginalPackName = copy.mId.mPackName;
                        copy.mId.mOriginalPresetName = copy.mId.mName;
                        copy.mId.mIsFactory = false;
                    }
                    copy.mId.mPlaylistPreset = 1;
                    char entryFolder[16];
                    std::snprintf(entryFolder, sizeof entryFolder, "%010llx",
                                  static_cast<unsigned long long>(preset));
                    path = PresetDataId::GetFilePath(copy.mId, (folder / entryFolder).string());
                    fs::create_directories(fs::path(path).parent_path());
                    if (!IPresetManager::WritePresetFile(path, copy))
                        std::abort();
                }
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,0,0,0,0,?,0,0,0,?,0,'0')",
                           {preset, "Preset " + std::to_string(preset), kInstrumentKey, path});
                db.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                           {preset, int64_t{p + 1}, int64_t{e}});
            }
        }
        db.execute("COMMIT");
        playlists->LoadFromDatabase();
        panel = std::make_unique<PlaylistComponent>("Playlists", manager, *playlists, 0);
        panel->setSize(400, 1000);
        panel->OnPlaylistsReloaded();
    }
    ~PlaylistWorld()
    {
        panel.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    PlaylistWorld(const PlaylistWorld&) = delete;
    PlaylistWorld& operator=(const PlaylistWorld&) = delete;

    fs::path root;
    IPresetManager manager;
    PlaylistController* playlists = nullptr;
    std::unique_ptr<PlaylistComponent> panel;
};

} // namespace playlist_bench
