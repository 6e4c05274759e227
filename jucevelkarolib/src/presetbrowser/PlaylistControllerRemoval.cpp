// The removal of playlist presets: their entries, rows and entry folders.

#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kRemovalCategory = "internal";

} // namespace

// Works through the paths one at a time: three look-ups find the preset, its playlist and its
// position, removeRows deletes the rows in one transaction, and then the entry folder goes. Each
// path commits on its own, so a false for the third path leaves the first two removed.
bool PlaylistController::RemovePresetFromPlaylists(const std::vector<std::string>& paths)
{
    Database& database = *mDatabase;
    for (const std::string& path : paths)
    {
        uint64_t presetKey = 0;
        // presetKey starts at 0 and keeps it when no row matches, so 0 is read below as not found;
        // playlistKey works the same way.
        database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, CollectCount,
                         &presetKey);
        if (presetKey == 0)
        {
            LogError(kRemovalCategory, "Failed remove preset " + path +
                                           " from playlists : preset key id not found in database.");
            return false;
        }
        uint64_t playlistKey = 0;
        // Only playlists of mInstrument count, so a preset held solely by another instrument's
        // playlist ends in the error below.
        database.execute(
            "SELECT pl.key_id FROM Playlists pl INNER JOIN Preset_Playlists pp ON pp.playlist_key = "
            "pl.key_id WHERE pl.instrument_id = ? AND pp.preset_key = ?",
            {mInstrument, static_cast<int64_t>(presetKey)}, CollectCount, &playlistKey);
        if (playlistKey == 0)
        {
            LogError(kRemovalCategory, "Failed remove preset " + path +
                                           " from playlists : playlist key id not found in database.");
            return false;
        }
        std::string index;
        // Read as text rather than as a number, so that a missing row (empty) stays distinct from
        // position 0.
        database.execute("SELECT idx FROM Preset_Playlists WHERE playlist_key = ? AND preset_key = ?",
                         {static_cast<int64_t>(playlistKey), static_cast<int64_t>(presetKey)},
                         CollectSingleText, &index);
        if (index.empty() || index.find_first_not_of("-0123456789") != std::string::npos)
        {
            LogError(kRemovalCategory,
                     "Failed remove preset " + path + " from playlists : inner index not found in database.");
            return false;
        }
        // The rows go together or not at all; the preset's files stay while
        // its rows do, and the caller hears that nothing went.
        const auto lastError = [&]
        {
            const std::string message = database.GetLastErrorMessage();
            // Never empty, because removeRows uses an empty string to mean success.
            return message.empty() ? std::string("database error") : message;
        };
        const auto removeRows = [&]() -> std::string
        {
            // BEGIN IMMEDIATE takes SQLite's write lock at once, so a database that another writer
            // holds fails here, before anything is deleted.
            DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
            if (!transaction.Begun())
                return lastError();
            if (database.execute("DELETE FROM Preset_Playlists WHERE preset_key = ? AND playlist_key = ?",
                                 {static_cast<int64_t>(presetKey), static_cast<int64_t>(playlistKey)}) != 0)
                return lastError();
            // Every other row that names the preset goes with it.
            std::string failure;
            if (!PresetIndexWriter(database).DeletePresets({static_cast<int64_t>(presetKey)}, &failure))
                return failure.empty() ? std::string("rows not removed") : failure;
            // Closes the gap the entry leaves: with positions 0 to 3 and index 1 removed, 2 and 3
            // become 1 and 2. The commit is reached only when this update succeeded.
            if (database.execute(
                    "UPDATE Preset_Playlists SET idx = idx - 1 WHERE idx > ? AND playlist_key = ?",
                    {std::stoll(index), static_cast<int64_t>(playlistKey)}) != 0 ||
                transaction.Commit() != 0)
                return lastError();
            return {};
        };
        if (const std::string failure = removeRows(); !failure.empty())
        {
            LogError(kRemovalCategory, "Failed remove preset " + path + " from playlists : " + failure);
            return false;
        }
        // The entry folder: three levels above the file, directly inside
        // the playlist folder; nothing else is ever removed.
        std::error_code error;
        // For a playlist folder /p and the file /p/e/a/b/f, the three steps up give /p/e.
        const fs::path entryFolder = fs::path(path).parent_path().parent_path().parent_path();
        const fs::path playlists = fs::weakly_canonical(mPlaylistFolder, error);
        // Both sides are made canonical, so links and ".." cannot make a folder elsewhere look
        // like a child of the playlist folder. A failed conversion yields an empty path whose
        // parent is also empty; the last test keeps that from matching an empty playlist folder.
        if (!error && fs::is_directory(entryFolder, error) &&
            fs::weakly_canonical(entryFolder, error).parent_path() == playlists && !playlists.empty())
        {
            // The rows are already committed here, so a folder that cannot be removed is logged
            // and does not turn the result into false.
            fs::remove_all(entryFolder, error);
            if (error)
                LogError(kRemovalCategory,
                         "The entry folder " + entryFolder.string() + " was not removed: " + error.message());
        }
        // The selected entry is the one just removed, so no row stays selected.
        if (GetCurrentPresetInfo().mFilePath == path)
            mCurrentRow = -1;
    }
    // One reload after the loop serves all the paths.
    LoadFromDatabase();
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
