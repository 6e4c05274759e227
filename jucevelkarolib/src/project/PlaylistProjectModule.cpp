/*
 * Ties the playlists to the project store by passing the module's calls on to the
 * PlaylistController, which holds the entries and their files. A save goes first through the
 * browser toolbar, for a modified preset, and then to the concert file; a load rereads the files
 * and selects the former entry again. The controller pointer may be null, so the overrides that
 * need it test it first.
 */
#include "jucevelkarolib/src/project/PlaylistProjectModule.h"

#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

void PlaylistProjectModule::OnProjectLoaded()
{
    if (mPlaylists == nullptr)
        return;
    // The entry is found again by its file: a playlist may hold one preset
    // twice, each entry with its own copy, and a name would pick the first.
    const std::string selected = mPlaylists->GetCurrentPresetInfo().mFilePath;
    mPlaylists->InitFromFile();
    if (!selected.empty())
        mPlaylists->SelectPresetByPath(selected, false, false);
}

bool PlaylistProjectModule::Reset(bool keepEmpty)
{
    if (mPlaylists == nullptr)
        return false;
    bool done = mPlaylists->DeleteAllPlaylists();
    // CreateUntitledPlaylist stands left of && so that it runs even after a failed deletion; the
    // result is true only when both steps succeeded.
    if (!keepEmpty)
        done = mPlaylists->CreateUntitledPlaylist() && done;
    return done;
}

bool PlaylistProjectModule::Save()
{
    if (mPlaylists == nullptr)
        return false;
    if (PresetBrowserController* browser = mPlaylists->GetBrowser())
    {
        IPresetManager* manager = mPlaylists->GetPresetManager();
        const int32_t entry = mPlaylists->GetSelectedEntry();
        const auto& entries = mPlaylists->GetEntries();
        // The range test must precede entries[entry]: with 3 entries, 0 to 2 pass, while -1 or 3
        // stops before the access.
        if (browser->GetToolbarBrowser() != nullptr && manager != nullptr && manager->IsModified() &&
            entry >= 0 && entry < static_cast<int32_t>(entries.size()) && !entries[entry].mPlaceholder)
        {
            browser->GetToolbarBrowser()->SavePreset(false, 0);
            browser->GetProjectController().SetProjectModified(true);
        }
    }
    return mPlaylists->SaveToFile();
}

std::string PlaylistProjectModule::GetPath() const
{
    // An empty path does not exist for SaveToFolder, which then logs and skips the copy.
    return mPlaylists != nullptr ? mPlaylists->GetPlaylistFolder() : std::string();
}

bool PlaylistProjectModule::PrepareForImport(const std::string& projectFolder)
{
    std::error_code error;
    const fs::path folder = fs::path(projectFolder) / "Playlist";
    // is_directory follows links, so a linked "Playlist" needs its own test to be turned away.
    if (mPlaylists == nullptr || !fs::is_directory(folder, error) || fs::is_symlink(folder, error))
    {
        LogWarning("internal",
                   "PlaylistProjectModule::PrepareForImport : 'Playlist' directory not found in " +
                       projectFolder);
        // Having no folder to take in is no refusal: the import goes on, and false can come only
        // from the controller.
        return true;
    }
    return mPlaylists->PrepareForImport(folder.string());
}

void PlaylistProjectModule::PrepareForExport(const std::string& projectFolder)
{
    std::error_code error;
    const fs::path folder = fs::path(projectFolder) / "Playlist";
    if (mPlaylists == nullptr || !fs::is_directory(folder, error) || fs::is_symlink(folder, error))
    {
        LogWarning("internal",
                   "PlaylistProjectModule::PrepareForExport : 'Playlist' directory not found in " +
                       projectFolder);
        return;
    }
    mPlaylists->PrepareForExport(folder.string());
}

} // namespace Velkaro::JuceVelkaroLib
