// The browser controller's playlists, their project store, the toolbar and
// the loads of preset files.

#include <filesystem>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/PresetBrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/Project/PlaylistProjectModule.h"
#include "jucevelkarolib/src/Project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

// Built on first use, so callers need no set-up order; later calls return the same object.
ProjectController& PresetBrowserController::GetProjectController()
{
    if (!mProjectController)
        mProjectController = std::make_unique<ProjectController>("Playlist");
    return *mProjectController;
}

// May be called again to replace the playlist controller. The new one is built first, so an
// exception from its constructor leaves the old controller and its module in place.
void PresetBrowserController::CreatePlaylistController()
{
    ProjectController& projects = GetProjectController();
    const fs::path folder = fs::path(projects.GetResourcesFolder()) / "User" / "Playlist";
    auto playlists = std::make_unique<PlaylistController>(
        mPresetManager, this, folder.string(), (folder / PlaylistController::kConcertFileName).string(),
        std::to_string(InstrumentIds::kThisProduct));
    // The module of the controller being replaced goes with it: it would
    // point at a destroyed controller.
    projects.RemoveModules(
        [this](const IProjectModule& module)
        {
            // Modules of other types fail the cast and stay, as does a playlist module that serves
            // some other controller.
            const auto* playlistModule = dynamic_cast<const PlaylistProjectModule*>(&module);
            return playlistModule != nullptr &&
                   playlistModule->GetPlaylistController() == mPlaylistController.get();
        });
    // The old controller is destroyed by this assignment, so the module that points at it has to
    // be gone by now. The new module is then given the plain pointer of the new controller.
    mPlaylistController = std::move(playlists);
    projects.AddModule(
        std::make_unique<PlaylistProjectModule>("PresetBrowserController", mPlaylistController.get()));
}

// Throws when CreatePlaylistController has not run yet. Code that can do without playlists tests
// mPlaylistController itself, as LoadPresetFile does.
PlaylistController& PresetBrowserController::GetPlaylistController()
{
    if (mPlaylistController)
        return *mPlaylistController;
    LogError("init", "PresetBrowserController : PlaylistController not initialized yet !");
    ThrowCException("The playlist controller is notinitialized yet.");
}

std::string PresetBrowserController::GetCurrentPlaylistPresetPath()
{
    return GetPlaylistController().GetCurrentPresetInfo().mFilePath;
}

void PresetBrowserController::SetToolbarBrowser(BrowserToolbarPreset* toolbar)
{
    // The check comes before the assignment, so a null argument throws and leaves the earlier
    // toolbar in use.
    if (toolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbarView = toolbar;
}

// Returns true only when the loader finds the preset loadable and the load itself succeeds. The
// first three refusals return without telling the toolbar; from the file look-up on, it gets a
// result code.
bool PresetBrowserController::LoadPresetFile(int slot, const std::string& path, int option)
{
    // Only slot 0 refuses an empty path. For other slots it skips the file look-up and reaches the
    // loader as it is.
    if (slot == 0 && path.empty())
        return false;
    if (mPresetManager == nullptr)
        return false;
    if (mPresetManager->mInfoEdit)
    {
        LogWarning("preset", "Do not load the preset when we changed its info through the info panel");
        return false;
    }
    if (slot == 0 && mPlaylistController)
        mPlaylistController->SelectPreset(-1, false, false);
    std::string file = path;
    std::error_code error;
    if (!file.empty() && !fs::exists(file, error))
    {
        // A name of no file is one under the presets root, and stays there.
        const std::string root =
            !mDatabasePath.empty() ? GetParentFolder(mDatabasePath) : mPresetManager->mPresetsRootFolder;
        const fs::path rootPath = fs::weakly_canonical(fs::path(root), error);
        // relative_path() drops a leading root, so "/Bank/A" under "/presets" becomes
        // "/presets/Bank/A"; joined as an absolute path it would replace the presets root.
        // weakly_canonical then resolves ".." and links, so the check below sees where the path
        // really leads.
        const fs::path joined = fs::weakly_canonical(fs::path(root) / fs::path(file).relative_path(), error);
        if (root.empty() || error || !PathIsWithin(rootPath, joined, true))
        {
            LogError("preset", "LoadPresetFile: " + path + " is no preset file under the presets folder");
            if (mToolbarView != nullptr)
                mToolbarView->OnPresetLoadResult(PresetLoader::kFileNotFound);
            return false;
        }
        file = joined.string();
    }
    PresetLoader& loader = mPresetManager->GetPresetLoader();
    const int code = loader.InitPresetToLoad(slot, file, 0, option);
    if (mToolbarView != nullptr)
        mToolbarView->OnPresetLoadResult(code);
    // The pending load is started only after the code says kLoadable; any other code ends here,
    // already reported to the toolbar.
    return code == PresetLoader::kLoadable && loader.LoadPendingPreset();
}

} // namespace Velkaro::JuceVelkaroLib
