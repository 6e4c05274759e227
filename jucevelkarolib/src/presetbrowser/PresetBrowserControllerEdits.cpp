// Favourites, the renaming and the removal of indexed presets. The file is always written
// (or removed) first and the row follows, so the index never claims what the
// disk does not hold.

#include <filesystem>
#include <set>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kEditsLogCategory = "preset";

// A key as the rows hold it: decimal digits only.
bool ParseKey(const std::string& text, int64_t& key)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    key = std::stoll(text);
    return key > 0;
}

} // namespace

bool PresetBrowserController::SetFavorite(const std::vector<std::string>& keys, bool favorite)
{
    bool allWritten = true;
    std::set<int64_t> marked;
    for (const std::string& text : keys)
    {
        int64_t key = 0;
        if (!ParseKey(text, key))
            continue;
        const std::string path = GetPresetFilePathByKey(key);
        PresetData preset;
        if (path.empty() || !IPresetManager::ReadPresetFile(path, preset, true))
        {
            LogError(kEditsLogCategory, "[PresetBrowserController::SetFavorite] Cannot read preset " + path);
            allWritten = false;
            continue;
        }
        preset.mId.mIsFavorite = favorite;
        const bool written = preset.mId.mIsFactory ? IPresetManager::WriteInfoFile(path, preset.mId)
                                                   : IPresetManager::WritePresetFile(path, preset);
        if (!written)
        {
            // The row keeps the flag the file still holds.
            LogError(kEditsLogCategory, "[PresetBrowserController::SetFavorite] Cannot write preset " + path);
            allWritten = false;
            continue;
        }
        std::lock_guard<std::mutex> writing(mWriteMutex);
        mModel->GetDatabase().execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?",
                                      {int64_t{favorite ? 1 : 0}, key});
        marked.insert(key);
    }
    if (!marked.empty() && mPresetBrowserView != nullptr)
    {
        // The browser shows the new marks at once. A random order is not
        // drawn again for them: the starred row stays where it was.
        for (PresetResultRow& row : mResultRows)
            if (marked.count(row.mKey) != 0)
                row.mId.mIsFavorite = favorite;
        if (mRandomOrder && !mResultOptions.mFavoritesOnly)
        {
            if (mBrowserWindow != nullptr)
                mBrowserWindow->RefreshResultList(true);
        }
        else
            UpdateResults(true, true);
    }
    return allWritten;
}

bool PresetBrowserController::SetCurrentPresetFavorite(bool favorite)
{
    const std::string path = GetPresetFilePath(GetCurrentPresetId(), true);
    if (path.empty())
        return false;
    uint64_t key = 0;
    mModel->GetDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, CollectCount,
                                  &key);
    return key != 0 && SetFavorite({std::to_string(key)}, favorite);
}

bool PresetBrowserController::DeletePresetAtPath(const std::string& path)
{
    uint64_t key = 0;
    mModel->GetDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, CollectCount,
                                  &key);
    if (key == 0)
    {
        // Only a file the index lists is ever deleted from here.
        LogError(kEditsLogCategory, "Not deleted, no indexed preset at " + path);
        return false;
    }
    return DeletePreset(static_cast<int64_t>(key), path);
}

bool PresetBrowserController::DeletePreset(int64_t key, const std::string& path)
{
    if (GetPresetFilePathByKey(key) != path)
    {
        LogError(kEditsLogCategory, "Not deleted, the preset " + std::to_string(key) + " is not at " + path);
        return false;
    }
    // A playlist's preset leaves through its playlist, entry folder and all.
    uint64_t listed = 0;
    mModel->GetDatabase().execute("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key = ?", {key},
                                  CollectCount, &listed);
    if (listed != 0 && mPlaylistController)
        return mPlaylistController->RemovePresetFromPlaylists({path});
    // The rows go first, inside one transaction, then the file, then the
    // commit: a step that fails rolls the rows back (the transaction ends
    // before the failure is told) and the preset is reported as not
    // removed.
    std::string failure;
    bool removed = false;
    {
        Database& database = mModel->GetDatabase();
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        std::error_code error;
        if (!transaction.Begun())
            failure = database.GetLastErrorMessage();
        else if (PresetIndexWriter(database).DeletePresets({key}, &failure))
        {
            std::filesystem::remove(path, error);
            if (error)
                failure = error.message();
            else if (transaction.Commit() != 0)
                failure = database.GetLastErrorMessage();
            else
            {
                removed = true;
                std::filesystem::remove(IPresetManager::GetInfoFilePath(path), error);
            }
        }
    }
    if (removed)
        return true;
    GetLogger().Log(kEditsLogCategory, CLog::Error, "PresetBrowserController", ":", __LINE__, " [ ",
                    "DeletePreset", " ] ", "Failed to remove preset ", key, " with error : ", failure);
    return false;
}

bool PresetBrowserController::RenamePreset(int64_t key, const std::string& newName, std::string& message)
{
    const PresetDataId id = GetPresetIdByKey(static_cast<uint32_t>(key));
    if (id.mName.empty() || GetPresetFilePathByKey(key).empty())
    {
        message = "The preset to rename is no longer in the library.";
        return false;
    }
    // The preset as it is listed, and the same with only its name changed:
    // every other field is left as the preset has it.
    PresetInfoFields shown;
    shown.mKeys = {std::to_string(key)};
    shown.mName = id.mName;
    shown.mPack = id.mPackName;
    shown.mInstrumentId = std::to_string(id.mInstrumentId);
    shown.mFactory = id.mIsFactory;
    shown.mFavorite = id.mIsFavorite ? "1" : "0";
    PresetInfoFields edit = shown;
    edit.mName = newName;
    if (!UpdatePresetsInfo(edit, shown, message))
        return false;
    if (newName == id.mName)
        return true;
    if (!updatePreset(edit, shown.mKeys.front(), false, false, false))
    {
        message = "The preset " + id.mName + " could not be renamed.";
        return false;
    }
    RefreshFilters(false);
    if (mPlaylistController)
        mPlaylistController->SaveToFile();
    RefreshFilters(true);
    UpdateResults(true, true);
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
