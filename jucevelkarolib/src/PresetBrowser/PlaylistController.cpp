/*
 * Reads an instrument's playlists from the preset database and flattens them into one entry list,
 * a header row per playlist followed by its presets. Selection, program changes and the path
 * lookup work with indices into that flat list, so an index kept across a rebuild may denote
 * another row. The constructor opens the connection and prepares the folder and file but leaves
 * the lists empty; LoadFromDatabase() fills them. Program changes go through SelectPreset(), which
 * loads the preset and tells the listeners.
 */
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{
// An empty list of playlists, written beside the target and renamed over it.
bool WriteEmptyConcertFile(const std::string& path)
{
    // Lies in the target's own folder, so the rename stays on one file system and puts the
    // finished file in place in one step.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n";
        // Forces the buffered text out, so that a write error such as a full disk shows before the
        // target is replaced.
        if (!out.flush())
            return false;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

struct PlaylistRows
{
    std::vector<std::vector<std::string>> mRows;
};

// Appends one result row to the PlaylistRows in context. NULL becomes an empty string, so a row
// keeps its full number of columns and can be indexed by position.
int CollectRows(void* context, int columns, char** values, char**)
{
    auto& rows = static_cast<PlaylistRows*>(context)->mRows;
    std::vector<std::string> row;
    for (int i = 0; i < columns; ++i)
        row.emplace_back(values[i] != nullptr ? values[i] : "");
    rows.push_back(std::move(row));
    return 0;
}
} // namespace

PlaylistController::PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                                       std::string playlistFolder, std::string concertFile,
                                       std::string instrument)
    : mPresetManager(presetManager), mBrowser(browser), mPlaylistFolder(std::move(playlistFolder)),
      mConcertFile(std::move(concertFile)), mInstrument(std::move(instrument))
{
    if (mBrowser == nullptr)
        ThrowCException("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    // Either branch leaves mDatabase set; GetDatabase() and LoadFromDatabase() dereference it
    // unchecked.
    try
    {
        mDatabase = std::make_unique<Database>(mBrowser->GetModel().GetDatabasePath());
    }
    catch (const DatabaseError&)
    {
        // Logged by the database: the playlists stay empty.
        mDatabase = std::make_unique<Database>(std::string());
    }
    // Starts clear, so with an empty folder name the test below logs nothing.
    std::error_code error;
    if (!mPlaylistFolder.empty())
        fs::create_directories(mPlaylistFolder, error);
    if (error)
        LogError("gui", "PlaylistController: cannot make the playlist folder " + mPlaylistFolder + ": " +
                            error.message());
    if (!mConcertFile.empty() && !fs::exists(mConcertFile, error) && !WriteEmptyConcertFile(mConcertFile))
        LogError("gui", "PlaylistController: cannot write the playlist file " + mConcertFile);
}

PlaylistController::~PlaylistController() = default;

void PlaylistController::SelectPreset(int32_t entry, bool highlightOnly, bool)
{
    // A listener may call back into SelectPreset() while it is being told of a selection. Such a
    // nested call is dropped, so the notifications cannot recurse.
    if (mSelecting)
        return;
    // Clears the flag on the early returns and on an exception too; left set, it would block later
    // selections.
    struct Mark
    {
        bool& mFlag;
        explicit Mark(bool& flag) : mFlag(flag) { mFlag = true; }
        ~Mark() { mFlag = false; }
    } mark(mSelecting);
    if (entry == -1)
    {
        // mSelectedEntry is left alone, so GetCurrentPresetInfo() still reports the preset
        // selected before.
        mHighlightedEntry = -1;
        // Walks a copy, since a listener that adds or removes listeners in its callback would
        // change the set under the loop.
        for (IListener* listener : std::set<IListener*>(mListeners))
            listener->OnPlaylistEntryHighlighted(-1);
        return;
    }
    if (entry < 0 || entry >= static_cast<int32_t>(mEntries.size()))
        return;
    mSelectedEntry = entry;
    mHighlightedEntry = entry;
    const PlaylistPresetEntry& chosen = mEntries[static_cast<size_t>(entry)];
    // Reset before the load is considered, so a highlight, a header row or a missing manager
    // counts as not loaded. SelectByProgramNumber() returns this flag.
    mLastLoadSucceeded = false;
    if (!highlightOnly && !chosen.mPlaceholder && mPresetManager != nullptr)
    {
        PresetLoader& loader = mPresetManager->GetPresetLoader();
        // The pending preset is loaded only once the loader has accepted the file.
        mLastLoadSucceeded = loader.InitPresetToLoad(0, chosen.mFilePath, 0, 0) == PresetLoader::kLoadable &&
                             loader.LoadPendingPreset();
    }
    // Sent whether or not the load succeeded: the entry is selected in either case.
    for (IListener* listener : std::set<IListener*>(mListeners))
        listener->OnPlaylistEntrySelected(entry);
}

// Finds the current playlist's header and counts presets from the row after it, running on into
// the following playlists. With rows header, a, b, header, c and playlist 0 current, n = 1 selects
// b at index 2 and n = 2 selects c at index 4.
bool PlaylistController::SelectByProgramNumber(int32_t n)
{
    if (n < 0 || mCurrentPlaylist >= static_cast<int32_t>(mPlaylists.size()))
        return false;
    // An index of -1 turns into the first playlist, which then stays current. If there are no
    // playlists, the search below finds no header and the result is false.
    if (mCurrentPlaylist == -1)
        mCurrentPlaylist = 0;
    if (mCurrentPlaylist < 0)
        return false;
    int32_t base = -1;
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].mPlaceholder && mEntries[i].mPlaylistIndex == mCurrentPlaylist)
        {
            base = static_cast<int32_t>(i);
            break;
        }
    // Without the playlist's own entry there is nothing to count from.
    if (base < 0)
        return false;
    int32_t left = n;
    for (size_t i = static_cast<size_t>(base) + 1; i < mEntries.size(); ++i)
    {
        if (mEntries[i].mPlaceholder)
            continue;
        if (left-- == 0)
        {
            SelectPreset(static_cast<int32_t>(i), false, false);
            return mLastLoadSucceeded;
        }
    }
    return false;
}

// Compares the path text exactly, without normalising it. A file listed in several playlists gives
// its first row.
int32_t PlaylistController::FindPresetIndex(const std::string& path) const
{
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (!mEntries[i].mPlaceholder && mEntries[i].mFilePath == path)
            return static_cast<int32_t>(i);
    return -1;
}

PlaylistCurrentPreset PlaylistController::GetCurrentPresetInfo() const
{
    if (mSelectedEntry < 0 || mSelectedEntry >= static_cast<int32_t>(mEntries.size()))
        return {};
    const PlaylistPresetEntry& entry = mEntries[static_cast<size_t>(mSelectedEntry)];
    // A selected header has no file, so it is reported as no current preset.
    if (entry.mPlaceholder)
        return {};
    return {mSelectedEntry, entry.mName, entry.mFilePath};
}

// Collects the playlist rows in full before asking for their entries, so no statement is started
// from inside another one's row callback.
void PlaylistController::LoadFromDatabase()
{
    PlaylistRows playlists;
    mDatabase->execute(
        "SELECT key_id, name, idx, notes FROM Playlists WHERE instrument_id = ? ORDER BY idx, key_id",
        {mInstrument}, CollectRows, &playlists);
    mPlaylists.clear();
    for (const auto& row : playlists.mRows)
    {
        PlaylistInfo info;
        // The position in mPlaylists, not the stored idx, which serves for sorting only: stored
        // values 2 and 5 become 0 and 1.
        info.mIndex = static_cast<int32_t>(mPlaylists.size());
        info.mName = row[1];
        info.mNotes = row[3];
        std::vector<std::string> paths;
        // The inner join leaves out entries whose preset row no longer exists. The key comes as
        // text and is bound as an integer, an empty one as 0.
        mDatabase->execute("SELECT pi.file_path FROM Preset_Playlists pp JOIN Preset_Id pi ON pi.key_id = "
                           "pp.preset_key WHERE pp.playlist_key = ? ORDER BY pp.idx, pp.key_id",
                           {std::int64_t{std::stoll(row[0].empty() ? "0" : row[0])}}, CollectTexts, &paths);
        info.mFilePaths = std::move(paths);
        mPlaylists.push_back(std::move(info));
    }
    RebuildEntries();
}

// Playlists A with two presets and B with one give five rows: header A, 1, 2, header B, 1. Numbers
// restart in each playlist, and only the headers carry the playlist's name.
void PlaylistController::RebuildEntries()
{
    mEntries.clear();
    for (const PlaylistInfo& playlist : mPlaylists)
    {
        PlaylistPresetEntry header;
        header.mPlaceholder = true;
        header.mPlaylistIndex = playlist.mIndex;
        header.mPlaylistName = playlist.mName;
        mEntries.push_back(header);
        int32_t number = 1;
        for (const std::string& path : playlist.mFilePaths)
        {
            PlaylistPresetEntry entry;
            entry.mPlaylistIndex = playlist.mIndex;
            entry.mNumber = number++;
            entry.mFilePath = path;
            entry.mName = fs::path(path).filename().string();
            mEntries.push_back(std::move(entry));
        }
    }
    // Indices past the new end become -1; others are kept by position, not by file.
    if (mSelectedEntry >= static_cast<int32_t>(mEntries.size()))
        mSelectedEntry = -1;
    if (mHighlightedEntry >= static_cast<int32_t>(mEntries.size()))
        mHighlightedEntry = -1;
}

bool ImportPlaylistLegacy::Run(bool updateAwaited, bool alreadyLoaded)
{
    if (updateAwaited || alreadyLoaded)
        return false;
    std::error_code error;
    if (mLegacyFile.empty() || !fs::exists(mLegacyFile, error))
        return false;
    LogWarning("gui", "ImportPlaylistLegacy: the playlists of " + mLegacyFile +
                          " are not taken over by this build (" + mPlaylists.GetPlaylistFolder() + ")");
    return false;
}

} // namespace Velkaro::JuceVelkaroLib
