// The playlist editor over 50 playlists of 128 entries (6400 rows): a drag
// of presets moving over the list, the drop row of a dragged block, and a
// rebuild of every item after the playlists were reloaded.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/PresetBrowser/IPresetDragSource.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/views/PlaylistComponent.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;

constexpr int kPlaylists = 50;
constexpr int kEntries = 128;

class BenchPresetSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetSelectedPresets() override { return {}; }
    int GetSelectedCount() override { return 1; }
};

// A private home (the playlists live below it) with the playlists written
// straight into the database: no preset file is needed to show a row.
struct PlaylistWorld
{
    PlaylistWorld()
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
        controller->CreatePlaylistController();
        playlists = &controller->GetPlaylistController();
        Database& db = playlists->GetDatabase();
        db.execute("BEGIN");
        int64_t preset = 1;
        for (int p = 0; p < kPlaylists; ++p)
        {
            db.execute("INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (?, ?, ?, ?)",
                       {int64_t{p + 1}, "Song " + std::to_string(p), int64_t{p}, playlists->GetInstrument()});
            for (int e = 0; e < kEntries; ++e, ++preset)
            {
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,0,0,0,0,53,0,0,0,?,0,'0')",
                           {preset, "Preset " + std::to_string(preset),
                            playlists->GetPlaylistFolder() + "/Song " + std::to_string(p) + "/" +
                                std::to_string(preset)});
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

    fs::path root;
    IPresetManager manager;
    PlaylistController* playlists = nullptr;
    std::unique_ptr<PlaylistComponent> panel;
};

void BM_PlaylistDragMove(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistWorld world;
    BenchPresetSource source;
    const juce::var description("ROW_PRESET_DRAG");
    const int height = world.panel->getHeight();
    int y = 0;
    for (auto _ : state)
    {
        world.panel->itemDragMove(juce::DragAndDropTarget::SourceDetails(description, &source, {5, y}));
        y = (y + 7919) % height;
    }
    world.panel->itemDragExit(juce::DragAndDropTarget::SourceDetails(description, &source, {0, 0}));
    state.counters["rows"] = static_cast<double>(world.panel->GetItemCount());
}
BENCHMARK(BM_PlaylistDragMove)->Unit(benchmark::kMicrosecond);

void BM_PlaylistDropRowOfABlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistWorld world;
    const std::set<int> block = {1, 2, 3, 4, 5, 6, 7, 8};
    const juce::var description(PlaylistComponent::kDragDescription);
    const int height = world.panel->getHeight();
    int y = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(world.panel->GetDropRow(
            juce::DragAndDropTarget::SourceDetails(description, world.panel.get(), {5, y}), block, false));
        y = (y + 7919) % height;
    }
}
BENCHMARK(BM_PlaylistDropRowOfABlock)->Unit(benchmark::kMicrosecond);

void BM_PlaylistRebuild(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PlaylistWorld world;
    for (auto _ : state)
        world.panel->OnPlaylistsReloaded();
}
BENCHMARK(BM_PlaylistRebuild)->Unit(benchmark::kMillisecond);

} // namespace
