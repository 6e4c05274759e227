// The import of a playlist bundle: its playlists join the instrument's, each
// entry a copy of the bundle's preset file. The bundle comes from outside:
// it is unpacked into a private scratch folder (made with mkdtemp, so no
// other import can share it) which goes on every way out, and no entry path
// may lead out of the bundle's folder.

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/ParallelFor.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "ziptool/src/DeflatedArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

// Bundle entries read and written at once.
constexpr std::size_t kParallelEntries = 8;

// Removes the scratch folder when the import ends, however it ends.
class PlaylistImportScratchFolder
{
public:
    explicit PlaylistImportScratchFolder(const std::string& parent)
    {
        std::error_code error;
        fs::create_directories(parent, error);
        std::string pattern = (fs::path(parent) / "tmp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~PlaylistImportScratchFolder()
    {
        if (mPath.empty())
            return;
        std::error_code error;
        fs::remove_all(mPath, error);
        if (error)
            LogError("playlist", "ImportPlaylist: the scratch folder " + mPath +
                                     " could not be removed: " + error.message());
    }
    PlaylistImportScratchFolder(const PlaylistImportScratchFolder&) = delete;
    PlaylistImportScratchFolder& operator=(const PlaylistImportScratchFolder&) = delete;
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

// within/relative when it stays inside within; empty otherwise.
std::string PlaylistImportPathInside(const fs::path& within, const std::string& relative)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(within, error);
    if (error)
        return {};
    const fs::path joined = fs::weakly_canonical(within / fs::path(relative).relative_path(), error);
    if (error || !PathIsWithin(root, joined, true))
        return {};
    return joined.string();
}

// The whole file at path, or false (logged) when it cannot be read.
bool ReadEntryText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in.is_open())
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad())
    {
        LogError("preset", "Could not read preset. File not found: " + path);
        return false;
    }
    text = std::move(bytes).str();
    return true;
}

// Whether every value of the preset is one a preset file keeps as it is.
bool HoldsOnlyFiniteValues(const PresetData& preset)
{
    for (const auto& [name, value] : preset.mParameterValues)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

// What one bundle import shares between its steps: the unpacked bundle,
// the entries that carry files and whether every entry came in.
struct PlaylistController::PlaylistImport
{
    fs::path bundleFolder;
    std::set<std::pair<std::string, std::string>> marked;
    bool complete = true;
    void Fail(const std::string& message)
    {
        LogError("internal", message);
        complete = false;
    }
};

bool PlaylistController::ImportPlaylist(const std::string& bundlePath)
{
    std::error_code error;
    if (bundlePath.empty() || !fs::is_regular_file(bundlePath, error))
    {
        LogError("playlist", "ImportPlaylist: no bundle file at " + bundlePath);
        return false;
    }
    const PlaylistImportScratchFolder scratch(mPlaylistFolder);
    if (scratch.GetPath().empty())
    {
        LogError("playlist", "ImportPlaylist: no scratch folder under " + mPlaylistFolder);
        return false;
    }
    const std::string unpacked = (fs::path(scratch.GetPath()) / "tmp").string();
    if (!DeflatedArchive::Extract(bundlePath, unpacked))
    {
        LogError("playlist", "ImportPlaylist: the bundle " + bundlePath + " could not be unpacked");
        return false;
    }
    PlaylistImport run;
    run.bundleFolder = fs::path(unpacked) / fs::path(bundlePath).filename();
    const fs::path& bundleFolder = run.bundleFolder;
    std::vector<PlaylistInfo> playlists;
    if (!ParseFromFile((bundleFolder / kConcertFileName).string(), playlists))
    {
        LogError("playlist", "ImportPlaylist: the bundle " + bundlePath + " holds no readable playlist file");
        return false;
    }
    // The carried files are restored entry by entry as each is read, rather
    // than by PrepareForImport over the whole folder first: that would
    // parse and write every marked preset once more.
    run.marked = FindMarkedEntries(bundleFolder.string());

    for (PlaylistInfo& playlist : playlists)
        ImportBundlePlaylist(run, playlist, bundlePath);
    LoadFromDatabase();
    return run.complete;
}

bool PlaylistController::ReadImportedEntry(PlaylistImport& run, const PlaylistInfo& playlist,
                                           const PlaylistPresetEntry& entry, PresetData& preset, int state)
{
    const fs::path& bundleFolder = run.bundleFolder;
    if (state == 0)
    {
        const std::string path = PlaylistImportPathInside(bundleFolder / playlist.mName, entry.mFilePath);
        state = !path.empty() && ReadUnpackedEntry(
                                     path, run.marked.count({playlist.mName, entry.mFilePath}) != 0, preset)
                    ? 1
                    : -1;
    }
    if (state < 0)
    {
        run.Fail("Failed to import playlist " + playlist.mName + ": reading preset file " +
                 (bundleFolder / playlist.mName / entry.mFilePath).string() + " failed.");
        return false;
    }
    if (mBrowser != nullptr && !mBrowser->IsAllowedInstrument(preset.mId.mInstrumentId))
    {
        run.Fail("Failed to import playlist " + playlist.mName + ": preset " + preset.mId.mName +
                 " made with " + GetInstrumentRowName(preset.mId.mInstrumentId) +
                 " cannot be imported into " + "Tavorin");
        return false;
    }
    return true;
}

void PlaylistController::ImportBundlePlaylist(PlaylistImport& run, PlaylistInfo& playlist,
                                              const std::string& bundlePath)
{
    const auto index = static_cast<int32_t>(mPlaylists.size());
    if (!CreatePlaylist(playlist.mName, index, true))
    {
        run.Fail("Failed to create playlist " + playlist.mName + " while importing " + bundlePath);
        return;
    }
    std::stable_sort(playlist.mEntries.begin(), playlist.mEntries.end(),
                     [](const PlaylistPresetEntry& a, const PlaylistPresetEntry& b)
                     { return a.mIndex < b.mIndex; });
    EntryInsertion insertion;
    if (!FindEntryInsertion(index, -1, insertion))
    {
        run.Fail("Failed to import playlist " + playlist.mName + ": its entries cannot be added");
        return;
    }
    // The playlist takes all its importable entries or none: the limit
    // is decided before anything is written. Only a playlist that lists
    // more entries than fit is read through once beforehand, to count
    // the importable ones (nothing placed, nothing told yet).
    // A playlist that lists entries of which none comes in is no import
    // of it: it goes again rather than stay as an empty playlist the
    // musician never had.
    const auto dropEmpty = [this, index]
    {
        std::vector<int32_t> created{index};
        DeletePlaylists(created);
    };
    const auto listed = static_cast<int64_t>(playlist.mEntries.size());
    if (insertion.mHeld + listed > GetMaxPresetsPerPlaylist())
    {
        if (!EntriesFit(insertion, CountImportableEntries(run, playlist)))
        {
            run.complete = false;
            dropEmpty();
            return;
        }
    }
    // A few entries at a time, so that only those presets are held
    // however long the playlist is: read side by side (a preset carrying
    // files is read alone, in order, as it places them), checked and
    // placed in order, their files written and renamed into place side
    // by side, then added in the playlist's order in one transaction.
    // The views hear of it once, after the last playlist.
    const std::size_t window = ParallelWorkers(kParallelEntries);
    const std::vector<PlaylistPresetEntry>& entries = playlist.mEntries;
    // The staged files of the whole playlist wait, unsynced, to be
    // synced and renamed together: the disk flushes them at once.
    std::vector<std::unique_ptr<StagedEntry>> pending;
    for (std::size_t first = 0; first < entries.size(); first += window)
        StageEntryWindow(run, playlist, insertion, first, window, pending);
    std::vector<StagedEntry*> added;
    for (const auto& entry : pending)
        added.push_back(entry.get());
    FinishEntries(added);
    if (!AddStagedEntries(added, insertion))
        run.complete = false;
    if (listed > 0 && insertion.mHeld == 0)
    {
        run.complete = false;
        dropEmpty();
    }
}

int64_t PlaylistController::CountImportableEntries(const PlaylistImport& run, const PlaylistInfo& playlist)
{
    int64_t importable = 0;
    for (const PlaylistPresetEntry& entry : playlist.mEntries)
    {
        const std::string path = PlaylistImportPathInside(run.bundleFolder / playlist.mName, entry.mFilePath);
        PresetData preset;
        if (!path.empty() && IPresetManager::ReadPresetFile(path, preset, false) &&
            (mBrowser == nullptr || mBrowser->IsAllowedInstrument(preset.mId.mInstrumentId)))
            ++importable;
    }
    return importable;
}

void PlaylistController::StageEntryWindow(PlaylistImport& run, const PlaylistInfo& playlist,
                                          EntryInsertion& insertion, std::size_t first, std::size_t window,
                                          std::vector<std::unique_ptr<StagedEntry>>& pending)
{
    const fs::path& bundleFolder = run.bundleFolder;
    const std::vector<PlaylistPresetEntry>& entries = playlist.mEntries;
    const std::size_t count = std::min(window, entries.size() - first);
    std::vector<PresetData> presets(count);
    std::vector<std::unique_ptr<StagedEntry>> staged(count);
    for (auto& entry : staged)
        entry = std::make_unique<StagedEntry>();
    // 0: not read yet, 1: read, -1: unreadable.
    std::vector<int> read(count, 0);
    const auto carries = [&](std::size_t j) {
        return run.marked.count({playlist.mName, entries[first + j].mFilePath}) != 0;
    };
    ParallelFor(count, window,
                [&](std::size_t j)
                {
                    if (carries(j))
                        return;
                    const std::string path =
                        PlaylistImportPathInside(bundleFolder / playlist.mName, entries[first + j].mFilePath);
                    read[j] = !path.empty() && ReadEntryText(path, staged[j]->mText) &&
                                      IPresetManager::ReadPresetText(staged[j]->mText, path, presets[j])
                                  ? 1
                                  : -1;
                    // A copy already made a playlist's is kept as it
                    // was read (PlaceEntry sees to the identity); one
                    // holding values a file cannot keep is written
                    // anew.
                    if (read[j] < 0 || !HoldsOnlyFiniteValues(presets[j]))
                        std::string().swap(staged[j]->mText);
                });
    std::vector<char> placed(count, 0);
    std::set<std::string> taken;
    for (const auto& entry : pending)
        taken.insert(entry->mEntryFolder);
    for (std::size_t j = 0; j < count; ++j)
    {
        if (!ReadImportedEntry(run, playlist, entries[first + j], presets[j], read[j]))
            continue;
        PlaceEntry(presets[j], insertion, taken, *staged[j]);
        taken.insert(staged[j]->mEntryFolder);
        placed[j] = 1;
    }
    ParallelFor(count, window,
                [&](std::size_t j)
                {
                    if (placed[j])
                        StageEntry(presets[j], *staged[j], false);
                    // Let go of here, side by side: an empty string
                    // assigned would keep the buffer for the window's
                    // end to free on this thread.
                    presets[j] = PresetData();
                    std::string().swap(staged[j]->mText);
                });
    for (std::size_t j = 0; j < count; ++j)
        if (placed[j])
            pending.push_back(std::move(staged[j]));
}

} // namespace Velkaro::JuceVelkaroLib
