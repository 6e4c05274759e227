#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jucevelkarolib/src/project/IProjectModule.h"

namespace Velkaro::JuceVelkaroLib
{

class ProjectComponent;
class ProjectList;

// A known project and its last-save time (decimal seconds since 1970, UTC;
// empty for a project found on disk but never stamped).
struct ProjectEntry
{
    std::string mName;
    std::string mDate;
};

// The project store of an instance: named snapshots of the user's playlists,
// one archive per project (name + ".vplst") in the "projects" folder of the
// user's data folder, the information file "project_info.xml" beside them,
// and the project that is current. It owns the modules whose state a project
// carries. Message thread only, except the list registration, which is
// guarded.
//
// Every archive and the information file are written beside their target
// and renamed over it, so a failed save leaves the last one whole. Scratch
// work happens in private folders (mkdtemp) under "tmp" and
// "tmp_loadproject"; a scratch folder that cannot be emptied fails the
// operation instead of being retried.
class ProjectController
{
public:
    static constexpr const char* kProjectExtension = ".vplst";
    static constexpr const char* kConcertExtension = ".bsconcert";
    static constexpr const char* kDemoProjectName = "Demo Playlist";

    // itemWord names a project in messages ("Playlist" for the browser).
    // dataFolder is the user's data folder (the per-user root); empty takes
    // GetUserDataFolder(). Nothing is read from disk.
    explicit ProjectController(std::string itemWord, std::string dataFolder = {});
    ~ProjectController();
    ProjectController(const ProjectController&) = delete;
    ProjectController& operator=(const ProjectController&) = delete;

    // The per-user root every write of the instrument goes to, ending with
    // "/": <program data>/Velkaro/<product>/.
    static std::string GetUserDataFolder();

    // Creates the projects folder when missing, reads the information file
    // and tells a registered list that the projects are ready.
    void RefreshProjects();
    // A view that goes away registers null (only when it is the one held).
    void SetProjectComponent(ProjectComponent* menu) { mProjectComponent = menu; }
    ProjectComponent* GetProjectComponent() const { return mProjectComponent; }
    void SetProjectList(ProjectList* list);

    bool IsInitialized() const;
    bool IsProjectModified() const { return mModified; }
    std::string GetCurrentProjectName() const { return mCurrentProjectName; }
    const std::string& GetItemWord() const { return mItemWord; }
    ProjectList* GetListComponent() const;
    bool IsListShowingCurrent() const;
    // A list is registered and marks a project as open.
    bool IsProjectOpenInList() const;
    // For callers that browse the list without seeing its widget: each does
    // nothing while no list is shown.
    void HighlightListItem(int index) const;
    void LoadConcertFromList(int index, const std::string& name) const;
    const std::string& GetResourcesFolder() const { return mResourcesFolder; }
    std::string GetProjectsFolder() const;
    std::string GetTemporaryFolder() const;
    std::string GetLoadFolder() const;
    std::string GetReservedFolder() const;
    std::string GetProjectFilePath(const std::string& name) const;
    std::string GetProjectInfoPath() const;

    // The modules, in the order they were added.
    void AddModule(std::unique_ptr<IProjectModule> module);
    void RemoveModules(const std::function<bool(const IProjectModule&)>& which);
    const std::vector<std::unique_ptr<IProjectModule>>& GetModules() const { return mModules; }

    // The names of the projects in the projects folder (the folder is made
    // when missing): the projects the information file knows first, in its
    // order, the others after.
    std::vector<std::string> GetProjectList();
    // false, with message filled, for a name the item check refuses or one
    // that an existing project has (case of A-Z ignored).
    bool IsProjectNameAvailable(const std::string& name, const std::string& itemWord, std::string& message);

    // The operations on the store; each returns false when it is refused or
    // fails. When the current project has unsaved changes, creating and
    // loading first ask the registered menu (unless skipPrompt) and return
    // true; the menu runs the operation after the answer.
    bool CreateNewProject(const std::string& name, bool skipPrompt, bool withDefaultPlaylist);
    // A load that fails (a missing or refused archive, a module that cannot
    // be restored) leaves the current project, its mark and the modules'
    // state as they were.
    bool LoadProject(const std::string& name, bool reloadSame, bool skipPrompt, bool openView);
    bool SaveProject();
    bool SaveProjectAs(const std::string& name);
    bool RevertProject();
    bool DeleteProject(const std::string& name);
    // Writes the stored project name as a self-contained exchange archive at
    // destination.
    bool ExportProject(const std::string& name, const std::string& destination, bool skipPrompt);
    // A project archive or concert bundle picked by the user becomes a new
    // project under a free name; nothing is loaded.
    bool ImportProject(const std::string& path);
    void SetProjectModified(bool modified);
    std::string GetCurrentProjectDate() const;
    std::string GetStoredCurrentProjectName() const;
    // The modified mark the information file holds for the current project
    // (what RefreshProjects takes); false without a file or a current project.
    bool IsStoredProjectModified() const;
    // The demo project (the user's data folder's "reserved" one, else the
    // one shipped in the resources) replaces the current project; a project
    // of the user's of that name is set aside until RestoreUserDemoProject.
    bool LoadDemoProject();
    void RestoreUserDemoProject();

    // The information file's projects, in file order (entries without name
    // or date left out).
    std::vector<ProjectEntry> ReadProjectEntries() const;

private:
    void ReadProjectInfo();
    bool WriteProjectInfo(const std::vector<ProjectEntry>& entries);
    void UpdateProjectInfo(bool stampCurrent);
    // A fresh private folder under "tmp"; stale content of "tmp" is removed
    // first. Throws the file-system error when "tmp" cannot be emptied or
    // the folder cannot be made.
    std::string CreateTemporaryFolder();
    void CleanTemporaryFolder(const std::string& folder);
    void NotifyName();
    void RefreshList();
    void OpenPlaylistView();
    bool AskBeforeLeaving(const std::string& message, std::function<bool()> action);
    bool LoadNow(const std::string& name, bool openView);
    bool LoadDemoNow();
    bool CreateNow(const std::string& name, bool withDefaultPlaylist);
    bool ExportNow(const std::string& name, const std::string& destination);
    // Unpacks archive into a fresh folder under "tmp" and returns the
    // project folder inside (the first top-level folder); throws the
    // file-system error otherwise.
    std::string UnpackForExchange(const std::string& archive, std::string& scratch);
    // The folder's content written as a project archive at path.
    static bool WriteArchive(const std::string& folder, const std::string& path);

    ProjectComponent* mProjectComponent = nullptr;
    ProjectList* mProjectList = nullptr;
    bool mInitialized = false;
    mutable std::mutex mMutex;
    std::string mItemWord;
    bool mModified = false;
    bool mLoading = false;
    std::vector<std::unique_ptr<IProjectModule>> mModules;
    std::string mCurrentProjectName;
    std::string mPreviousProjectName;
    std::string mResourcesFolder;
};

} // namespace Velkaro::JuceVelkaroLib
