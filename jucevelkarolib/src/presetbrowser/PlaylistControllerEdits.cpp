#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "basictools/Log.h"
#include "basictools/ThreadName.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{

constexpr int kCleanupAttempts = 10;
constexpr auto kCleanupPause = std::chrono::milliseconds(250);

// Removes the old file of a renamed preset. The host or the file system may
// still hold it for a moment, so the removal is retried a few times; what
// stays after the last attempt is left in place (logged).
void RemoveRenamedPresetFile(const std::string& oldPath)
{
    // Once removed, the path is never looked at again: a later rename may
    // have written a preset of that very name meanwhile.
    for (int attempt = 0; attempt < kCleanupAttempts && fs::exists(fs::symlink_status(oldPath)); ++attempt)
    {
        std::error_code error;
        if (fs::remove(oldPath, error) && !error)
            return;
        LogWarning("internal", "Failed to rename preset artefacts of the renamed preset:" + error.message());
        std::this_thread::sleep_for(kCleanupPause);
    }
}

// Both paths name one file: a change of letter case only, on a file system
// that ignores case.
bool RenamedPresetIsSameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [](char c)
        { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool PlaylistController::RenamePlaylist(int32_t index, const std::string& name, std::string& message)
{
    const NameValidity validity = ValidateItemName(name);
    if (validity != NameValidity::Valid)
    {
        message = GetItemNameError("playlist", validity);
        return false;
    }
    int64_t key = 0;
    std::string stored;
    if (index < 0 || index >= static_cast<int32_t>(mPlaylists.size()) ||
        !FindPlaylistRow(index, key, stored) || stored == name)
    {
        message = kPlaylistNameSame;
        return false;
    }
    // A change of letter case only is refused too: on a disk that ignores
    // case the two folders would be one.
    std::string count;
    if (mDatabase->execute("SELECT COUNT(key_id) FROM Playlists WHERE lower(name) = lower(?) AND "
                           "instrument_id = ?",
                           {name, mInstrument}, CollectSingleText, &count) != 0 ||
        count != "0" || !IsUsablePlaylistName(name) || EqualsIgnoringAsciiCase(name, stored))
    {
        message = kPlaylistNameUsed;
        return false;
    }
    const std::string oldFolder = PlaylistFolderOf(stored);
    const std::string newFolder = PlaylistFolderOf(name);
    message = kPlaylistNotRenamed;
    if (oldFolder.empty() || newFolder.empty())
        return false;

    DatabaseTransaction transaction(*mDatabase, "BEGIN IMMEDIATE");
    // Only the leading folder of each stored path is replaced (a playlist
    // name may recur further down a path); lengths are counted by SQLite
    // itself, in characters, on both sides.
    const std::string oldPrefix = AppendSeparator(oldFolder);
    const std::string newPrefix = AppendSeparator(newFolder);
    if (!transaction.Begun() ||
        mDatabase->execute("UPDATE Playlists SET name = ? WHERE key_id = ?", {name, key}) != 0 ||
        mDatabase->execute("UPDATE Preset_Id SET file_path = ? || substr(file_path, length(?) + 1) WHERE "
                           "substr(file_path, 1, length(?)) = ?",
                           {newPrefix, oldPrefix, oldPrefix, oldPrefix}) != 0)
        return false;

    // One rename of the folder: its presets are never copied, so a failure
    // part way loses nothing. An empty leftover folder of the new name gives
    // way; anything in it is kept and the rename refused.
    std::error_code error;
    std::error_code ignored;
    const bool hadFolder = fs::is_directory(oldFolder, ignored);
    const fs::file_status present = fs::symlink_status(newFolder, ignored);
    if (fs::exists(present) &&
        (!fs::is_directory(present) || !fs::is_empty(newFolder, ignored) || !fs::remove(newFolder, ignored)))
        error = std::make_error_code(std::errc::file_exists);
    if (!error)
    {
        if (hadFolder)
            fs::rename(oldFolder, newFolder, error);
        else
            fs::create_directories(newFolder, error);
    }
    if (error)
    {
        LogWarning("internal", "There was an error on copy file while renaming the playlist (" +
                                   error.message() + "). The playlist may be corrupted.");
        return false;
    }
    if (transaction.Commit() != 0)
    {
        std::error_code back;
        if (hadFolder)
            fs::rename(newFolder, oldFolder, back);
        return false;
    }
    message.clear();
    // The preset playing, when it is one of this playlist's, goes on being
    // saved into its file at its new place.
    if (mPlayingFile.compare(0, oldPrefix.size(), oldPrefix) == 0)
        mPlayingFile = newPrefix + mPlayingFile.substr(oldPrefix.size());
    // The rows keep their places: the current entry, whose file moved with
    // its folder, stays current (without being loaded again).
    const int32_t current = mCurrentRow;
    LoadFromDatabase();
    if (current >= 0 && mCurrentRow < 0)
        ReselectCurrent(current);
    return true;
}

bool PlaylistController::MovePlaylist(int32_t from, int32_t to)
{
    const auto count = static_cast<int32_t>(mPlaylists.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return false;
    int64_t key = 0;
    std::string name;
    if (!FindPlaylistRow(from, key, name))
        return false;
    DatabaseTransaction transaction(*mDatabase, "BEGIN IMMEDIATE");
    const bool shifted =
        from < to
            ? mDatabase->execute("UPDATE Playlists SET idx = idx - 1 WHERE instrument_id = ? AND idx > ? "
                                 "AND idx <= ?",
                                 {mInstrument, int64_t{from}, int64_t{to}}) == 0
            : mDatabase->execute("UPDATE Playlists SET idx = idx + 1 WHERE instrument_id = ? AND idx >= ? "
                                 "AND idx < ?",
                                 {mInstrument, int64_t{to}, int64_t{from}}) == 0;
    if (!transaction.Begun() || !shifted ||
        mDatabase->execute("UPDATE Playlists SET idx = ? WHERE key_id = ?", {int64_t{to}, key}) != 0 ||
        transaction.Commit() != 0)
        return false;
    LoadFromDatabase();
    return true;
}

void PlaylistController::WaitForRenameTask()
{
    if (!mRenameTask.valid())
        return;
    try
    {
        mRenameTask.get();
    }
    catch (const std::exception& failure)
    {
        LogWarning("internal",
                   std::string("Failed to rename preset artefacts of the renamed preset:") + failure.what());
    }
}

bool PlaylistController::RenamePreset(int32_t playlistIndex, int32_t entryIndex, const std::string& newName)
{
    if (playlistIndex < 0 || entryIndex < 0 || playlistIndex >= static_cast<int32_t>(mPlaylists.size()) ||
        ValidateItemName(newName) != NameValidity::Valid)
        return false;
    // The clean-up of the previous rename ends before anything is written:
    // it must not remove a file this rename writes (a name given back).
    WaitForRenameTask();

    int32_t row = entryIndex;
    for (size_t i = 0; i < mRows.size(); ++i)
        if (mRows[i].mPlaceholder && mRows[i].mPlaylistIndex == playlistIndex)
        {
            row = static_cast<int32_t>(i) + 1 + entryIndex;
            break;
        }

    // The file about to be rewritten under the new name must carry the
    // edits the musician made to the entry playing (a save writes into the
    // playing entry's file whichever row is selected).
    const bool playing = row >= 0 && row < static_cast<int32_t>(mRows.size()) &&
                         !mRows[static_cast<size_t>(row)].mPlaceholder &&
                         mRows[static_cast<size_t>(row)].mFilePath == GetPlayingPresetPath();
    if ((row == mCurrentRow || playing) && mBrowser != nullptr && mBrowser->GetToolbarBrowser() != nullptr &&
        mPresetManager != nullptr && mPresetManager->IsModified() &&
        row < static_cast<int32_t>(mRows.size()) && !mRows[static_cast<size_t>(row)].mPlaceholder)
    {
        mBrowser->GetToolbarBrowser()->SavePreset(false, 0);
        MarkProjectModified(true);
    }

    const PlaylistInfo& playlist = mPlaylists[static_cast<size_t>(playlistIndex)];
    const PlaylistPresetEntry entry = entryIndex < static_cast<int32_t>(playlist.mEntries.size())
                                          ? playlist.mEntries[static_cast<size_t>(entryIndex)]
                                          : PlaylistPresetEntry{0, {}, {}};
    if (playlist.mName.empty() || entry.mFilePath.empty())
        return false;
    if (newName == entry.mName)
        return true;

    const std::string oldPath = entry.mFilePath;
    const std::string newPath = (fs::path(oldPath).parent_path() / newName).string();
    // Only a file that is this very preset (a change of letter case on a
    // file system that ignores case) may be written over: any other file
    // of that name would be lost.
    std::error_code error;
    const bool sameFile = RenamedPresetIsSameFile(oldPath, newPath);
    if (!sameFile && fs::exists(fs::symlink_status(newPath, error)))
    {
        LogError("internal", "Preset " + newPath + " could not be written");
        return false;
    }

    PresetData preset;
    if (!IPresetManager::ReadPresetFile(oldPath, preset, true, false))
    {
        LogError("internal", "Preset " + oldPath + " could not be read");
        return false;
    }
    preset.mId.mName = newName;
    bool written = false;
    try
    {
        written = IPresetManager::WritePresetFile(newPath, preset);
    }
    catch (const std::exception&)
    {
        written = false;
    }
    if (!written)
    {
        LogError("internal", "Preset " + newPath + " could not be written");
        return false;
    }

    if (mDatabase->execute("UPDATE Preset_Id SET name = ?, file_path = ? WHERE name = ? AND file_path = ?",
                           {newName, newPath, entry.mName, oldPath}) != 0)
    {
        // The database still names the old file: it stays, and the new one,
        // which nothing refers to, goes again.
        if (!sameFile)
            fs::remove(newPath, error);
        return false;
    }

    // The preset playing under the old name plays on under the new one.
    if (playing)
        mPlayingFile = newPath;
    const int32_t current = mCurrentRow;
    LoadFromDatabase();
    mCurrentRow = -1;
    SelectPreset(current, false, false);

    if (!sameFile)
        mRenameTask = std::async(std::launch::async,
                                 [oldPath]
                                 {
                                     NameCurrentThread("Tavorin rename");
                                     RemoveRenamedPresetFile(oldPath);
                                 });
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
