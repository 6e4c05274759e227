// The playlist editor over 50 playlists of 128 entries (6400 rows): a drag
// of presets moving over the list, the drop row of a dragged block, and a
// rebuild of every item after the playlists were reloaded.

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/PlaylistBenchWorld.h"
#include "jucevelkarolib/src/presetbrowser/IPresetDragSource.h"

namespace
{

using namespace Velkaro::JuceVelkaroLib;
using playlist_bench::PlaylistWorld;

// It is a component because JUCE's drag details name their source as one, and a preset source so
// that the panel can ask it about the dragged presets.
class BenchPresetSource : public juce::Component, public IPresetDragSource
{
public:
    std::vector<PresetData> GetSelectedPresets() override { return {}; }
    // The count is fixed at 1 and does not come from the list above, which is empty; keep that in
    // mind if a drag move starts reading the presets themselves.
    int GetSelectedCount() override { return 1; }
};

void BM_PlaylistDragMove(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // No preset is passed, so the entries are database rows without files behind them.
    PlaylistWorld world;
    BenchPresetSource source;
    const juce::var description("ROW_PRESET_DRAG");
    const int height = world.panel->getHeight();
    int y = 0;
    for (auto _ : state)
    {
        world.panel->itemDragMove(juce::DragAndDropTarget::SourceDetails(description, &source, {5, y}));
        // The large step makes the pointer jump about instead of creeping down. At a height of
        // 1000, y runs 0, 919, 838, 757; the remainder keeps it inside the panel, and the height
        // must not be zero.
        y = (y + 7919) % height;
    }
    // The drag is ended outside the timed loop, while the source it refers to still exists.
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
        // Here the panel is its own drag source, as when rows are moved within the list, and only
        // the row lookup is measured, without a drag move.
        benchmark::DoNotOptimize(world.panel->GetDropRow(
            juce::DragAndDropTarget::SourceDetails(description, world.panel.get(), {5, y}), block, false));
        y = (y + 7919) % height;
    }
}
BENCHMARK(BM_PlaylistDropRowOfABlock)->Unit(benchmark::kMicrosecond);

void BM_PlaylistRebuild(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The world's constructor has already called OnPlaylistsReloaded once, so even the first timed
    // round rebuilds a filled panel.
    PlaylistWorld world;
    for (auto _ : state)
        world.panel->OnPlaylistsReloaded();
}
BENCHMARK(BM_PlaylistRebuild)->Unit(benchmark::kMillisecond);

} // namespace
