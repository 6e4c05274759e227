// The browser controller's playlists, their project store, the toolbar and
// the loads of preset files.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/PlaylistProjectModule.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

ProjectController& PresetBrowserController::GetProjectController()
{
    if (!mProjectController)
        mProjectController = std::make_unique<ProjectController>("Playlist");
    return *mProjectController;
}

bool PresetBrowserController::IsProjectOpen() const
{
    if (mPlaylistController == nullptr || mProjectController == nullptr)
        return false;
    return mProjectController->IsProjectOpenInList();
}

bool PresetBrowserController::LoadDemoPlaylistProject()
{
    ProjectController& projects = GetProjectController();
    const std::vector<std::string> names = projects.GetProjectList();
    if (std::find(names.begin(), names.end(), ProjectController::kDemoProjectName) == names.end())
        return false;
    return projects.LoadProject(ProjectController::kDemoProjectName, false, false, true);
}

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
            const auto* playlistModule = dynamic_cast<const PlaylistProjectModule*>(&module);
            return playlistModule != nullptr &&
                   playlistModule->GetPlaylistController() == mPlaylistController.get();
        });
    mPlaylistController = std::move(playlists);
    projects.AddModule(
        std::make_unique<PlaylistProjectModule>("PresetBrowserController", mPlaylistController.get()));
}

namespace
{
// The refusal has always named this operation and line as its place.
constexpr int kPlaylistRefusalLine = 4719;
} // namespace

PlaylistController& PresetBrowserController::GetPlaylistController()
{
    if (mPlaylistController)
        return *mPlaylistController;
    LogError("init", "PresetBrowserController : PlaylistController not initialized yet !");
    ThrowCException("The playlist controller is notinitialized yet.",
                    {"GetPlaylistController", kPlaylistRefusalLine});
}

std::string PresetBrowserController::GetCurrentPlaylistPresetPath()
{
    // The entry whose preset plays, not the one only highlighted: a save of
    // the playing preset must never land in another entry's file.
    return GetPlaylistController().GetPlayingPresetPath();
}

void PresetBrowserController::SetToolbarBrowser(BrowserToolbarPreset* toolbar)
{
    if (toolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbarView = toolbar;
}

bool PresetBrowserController::LoadPresetFile(int slot, const std::string& path, int option)
{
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
    // A full path of an existing file is loaded as it is (the browsers pass
    // those). Any other name is one under a presets root and stays there:
    // the user's root first, then the factory presets the product ships,
    // so that a name written in a shipped file (a tour's preset) finds the
    // factory preset wherever the installation keeps it. A relative name
    // never means the working folder.
    if (!file.empty() && !(fs::path(file).is_absolute() && fs::exists(file, error)))
    {
        const std::string userRoot =
            !mDatabasePath.empty() ? GetParentFolder(mDatabasePath) : mPresetManager->mPresetsRootFolder;
        std::string resolved;
        std::string firstInside;
        for (const std::string& root : {userRoot, mShippedPresetsFolder})
        {
            if (root.empty())
                continue;
            std::error_code rootError;
            const fs::path rootPath = fs::weakly_canonical(fs::path(root), rootError);
            const fs::path joined =
                fs::weakly_canonical(fs::path(root) / fs::path(file).relative_path(), rootError);
            if (rootError || !PathIsWithin(rootPath, joined, true))
                continue;
            if (firstInside.empty())
                firstInside = joined.string();
            if (fs::is_regular_file(joined, rootError))
            {
                resolved = joined.string();
                break;
            }
        }
        // Inside a root but no file: the loader reports the missing file.
        if (resolved.empty())
            resolved = firstInside;
        if (resolved.empty())
        {
            LogError("preset", "LoadPresetFile: " + path + " is no preset file under the presets folder");
            if (mToolbarView != nullptr)
                mToolbarView->OnPresetLoadResult(PresetLoader::kFileNotFound, path);
            return false;
        }
        file = resolved;
    }
    PresetLoader& loader = mPresetManager->GetPresetLoader();
    const int code = loader.InitPresetToLoad(slot, file, InstrumentIds::kThisProduct, option);
    if (mToolbarView != nullptr)
        mToolbarView->OnPresetLoadResult(code, file);
    return code == PresetLoader::kLoadable && loader.LoadPendingPreset();
}

} // namespace Velkaro::JuceVelkaroLib
