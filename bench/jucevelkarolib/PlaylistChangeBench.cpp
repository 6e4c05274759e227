// The playlists' own work, end to end through the controller down to the
// database, the concert file and the playlist editor listening to it: one
// change (a move within a playlist, a move into another, a rename, an added
// preset) among 50 playlists of 128 entries; and a bundle of a playlist of
// 128 full presets written and read back, with the heap it takes meanwhile
// beside the size of one entry.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/jucevelkarolib/AllocationCounter.h"
#include "bench/jucevelkarolib/FullPreset.h"
#include "bench/jucevelkarolib/PlaylistBenchWorld.h"
#include "ziptool/src/DeflatedArchive.h"

namespace
{

namespace fs = std::filesystem;
using namespace Velkaro::JuceVelkaroLib;
using playlist_bench::kEntries;
using playlist_bench::kInstrumentKey;
using playlist_bench::PlaylistWorld;

PresetData SmallPreset()
{
    PresetData preset;
    preset.mId.mName = "Entry";
    preset.mId.mPackName = "User";
    preset.mId.mInstrumentId = static_cast<uint32_t>(kInstrumentKey);
    for (int i = 0; i < 64; ++i)
        preset.mParameterValues["Parameter" + std::to_string(i)] = 0.5f;
    return preset;
}

// One world for every kind of change (writing its 6400 files is the slow
// part): each round makes each change once, timed on its own; the figures
// are the mean and the worst of each kind, in milliseconds.
void BM_PlaylistChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const PresetData entry = SmallPreset();
    PlaylistWorld world(playlist_bench::kPlaylists, kEntries, &entry);
    PlaylistController& playlists = *world.playlists;
    // A move into another playlist and an added preset need a free place:
    // playlist 1 gives up its last entry first, straight in the database.
    // Taking entry 0 of a playlist out again untimed, the same way.
    Database& db = playlists.GetDatabase();
    const auto dropFirst = [&](int32_t playlist)
    {
        const int64_t key = playlist + 1;
        const bool dropped =
            db.execute("DELETE FROM Preset_Playlists WHERE playlist_key = ? AND idx = 0", {key}) == 0 &&
            db.execute("UPDATE Preset_Playlists SET idx = idx - 1 WHERE playlist_key = ?", {key}) == 0;
        playlists.LoadFromDatabase();
        return dropped;
    };
    if (!dropFirst(1))
    {
        state.SkipWithError("no room made in playlist 1");
        return;
    }
    struct SKind
    {
        const char* mName;
        double mTotal = 0.0;
        double mWorst = 0.0;
    };
    SKind kinds[] = {{"move_within"}, {"move_across"}, {"rename_playlist"}, {"add_preset"}};
    const auto timed = [](SKind& kind, const auto& change)
    {
        const auto start = std::chrono::steady_clock::now();
        change();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        kind.mTotal += ms;
        kind.mWorst = std::max(kind.mWorst, ms);
        return ms;
    };
    int32_t round = 0;
    for (auto _ : state)
    {
        double ms = 0.0;
        const int32_t playlist = round % playlist_bench::kPlaylists;
        ms += timed(kinds[0], [&] { playlists.MovePreset(playlist, 0, playlist, kEntries - 1); });
        // Back and forth between playlists 0 and 1, always into the one with
        // the free place.
        ms += timed(kinds[1],
                    [&]
                    {
                        if (round % 2 == 0)
                            playlists.MovePreset(0, 0, 1, kEntries);
                        else
                            playlists.MovePreset(1, kEntries - 1, 0, 0);
                    });
        ms += timed(kinds[2],
                    [&]
                    {
                        std::string message;
                        if (!playlists.RenamePlaylist(2, round % 2 == 0 ? "Song 2 again" : "Song 2", message))
                            state.SkipWithError(("the rename was refused: " + message).c_str());
                    });
        // The playlist with the free place takes the added preset, which is
        // taken out again untimed.
        const int32_t roomy = round % 2 == 0 ? 0 : 1;
        ms += timed(kinds[3], [&] { playlists.AddPresetsToPlaylist({entry}, roomy, 0); });
        if (playlists.GetPlaylist(roomy).mFilePaths.size() != static_cast<size_t>(kEntries) ||
            !dropFirst(roomy))
        {
            const std::string error = "round " + std::to_string(round) +
                                      ": the added preset is not where it was added (" +
                                      std::to_string(playlists.GetPlaylist(0).mFilePaths.size()) + ", " +
                                      std::to_string(playlists.GetPlaylist(1).mFilePaths.size()) + ")";
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        ++round;
    }
    size_t entries = 0;
    for (const PlaylistInfo& playlist : playlists.GetPlaylists())
        entries += playlist.mFilePaths.size();
    state.counters["entries"] = static_cast<double>(entries);
    for (const SKind& kind : kinds)
    {
        state.counters[std::string(kind.mName) + "_ms"] = kind.mTotal / static_cast<double>(round);
        state.counters[std::string(kind.mName) + "_worst_ms"] = kind.mWorst;
    }
}
BENCHMARK(BM_PlaylistChange)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

// The export as a musician makes it: the concert file and the playlist's
// folder copied into a folder named like the bundle, prepared, packed; the
// import unpacks it again into a new playlist.
void BM_PlaylistBundleWriteAndRead(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    uintmax_t entryBytes = 0;
    uintmax_t entriesBytes = 0;
    {
        const PresetData full = sound_design_bench::FullPreset(static_cast<uint32_t>(kInstrumentKey));
        PlaylistWorld world(1, kEntries, &full);
        PlaylistController& playlists = *world.playlists;
        const fs::path source = fs::path(playlists.GetPlaylistFolder()) / playlists.GetPlaylist(0).mName;
        for (const auto& item : fs::recursive_directory_iterator(source))
            if (item.is_regular_file())
            {
                entryBytes = std::max(entryBytes, item.file_size());
                entriesBytes += item.file_size();
            }
        const fs::path stage = world.root / "export";
        const fs::path archive = world.root / "Set.bsplaylist";
        uint64_t peakGrowth = 0;
        uint64_t writePeakGrowth = 0;
        // The export's copy and preparation, its packing, and the import.
        double prepareMs = 0.0;
        double packMs = 0.0;
        double importMs = 0.0;
        uintmax_t bundleBytes = 0;
        // Argument 0: the level a concert export writes at (zlib's default,
        // dated 1980 as every exchange archive); 1: the fastest, for a
        // fifth more bytes. A bundle is read by inflating alone, whatever
        // its level.
        Velkaro::DeflatedArchive::WriteOptions options;
        options.mFixedTime = true;
        options.mLevel = Velkaro::DeflatedArchive::WriteOptions::Level::Default;
        if (state.range(0) == 1)
            options.mLevel = Velkaro::DeflatedArchive::WriteOptions::Level::Fastest;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            Velkaro::Bench::ResetPeakHeapBytes();
            const uint64_t before = Velkaro::Bench::HeapBytes();
            const fs::path folder = stage / archive.filename();
            fs::create_directories(folder);
            fs::copy_file(playlists.GetConcertFile(), folder / PlaylistController::kConcertFileName);
            fs::copy(source, folder / source.filename(), fs::copy_options::recursive);
            playlists.PrepareForExport(folder.string());
            const auto packing = std::chrono::steady_clock::now();
            const bool written =
                Velkaro::DeflatedArchive::WriteFolder(stage.string(), archive.string(), options);
            fs::remove_all(stage);
            const auto importing = std::chrono::steady_clock::now();
            const uint64_t writePeak = Velkaro::Bench::PeakHeapBytes() - before;
            const bool read = written && playlists.ImportPlaylist(archive.string());
            const auto end = std::chrono::steady_clock::now();
            peakGrowth = std::max(peakGrowth, Velkaro::Bench::PeakHeapBytes() - before);
            writePeakGrowth = std::max(writePeakGrowth, writePeak);
            prepareMs += std::chrono::duration<double, std::milli>(packing - start).count();
            packMs += std::chrono::duration<double, std::milli>(importing - packing).count();
            importMs += std::chrono::duration<double, std::milli>(end - importing).count();

            state.PauseTiming();
            const size_t count = playlists.GetPlaylists().size();
            const size_t importedEntries = count == 2 ? playlists.GetPlaylist(1).mFilePaths.size() : 0;
            const bool whole = read && count == 2 && importedEntries == static_cast<size_t>(kEntries);
            std::error_code ignored;
            bundleBytes = fs::file_size(archive, ignored);
            std::vector<int32_t> imported = {1};
            playlists.DeletePlaylists(imported);
            fs::remove(archive, ignored);
            state.ResumeTiming();
            if (!whole)
            {
                const std::string error =
                    std::string("the bundle did not come back as a playlist of every entry (written ") +
                    (written ? "yes" : "no") + ", read " + (read ? "yes" : "no") + ", " +
                    std::to_string(count) + " playlists, " + std::to_string(importedEntries) + " entries)";
                state.SkipWithError(error.c_str());
                break;
            }
        }
        state.counters["entry_bytes"] = static_cast<double>(entryBytes);
        state.counters["entries_bytes"] = static_cast<double>(entriesBytes);
        state.counters["bundle_bytes"] = static_cast<double>(bundleBytes);
        state.counters["peak_heap_growth"] = static_cast<double>(peakGrowth);
        state.counters["write_peak_heap_growth"] = static_cast<double>(writePeakGrowth);
        const auto rounds = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["prepare_ms"] = prepareMs / rounds;
        state.counters["pack_ms"] = packMs / rounds;
        state.counters["import_ms"] = importMs / rounds;
        state.counters["growth_per_entry"] =
            static_cast<double>(peakGrowth) / static_cast<double>(std::max<uintmax_t>(entryBytes, 1));
    }
}
BENCHMARK(BM_PlaylistBundleWriteAndRead)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
