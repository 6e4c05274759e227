#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jucevelkarolib/src/Project/IProjectModule.h"

namespace Velkaro::JuceVelkaroLib
{

class ProjectComponent;
class ProjectList;

// The project store of an instance: named snapshots of the user's playlists,
// one archive per project (name + ".vplst") in the "projects" folder of the
// user's data folder, and the project that is current. It owns the modules
// whose state a project carries. Message thread only, except the list
// registration, which is guarded.
class ProjectController
{
public:
    static constexpr const char* kProjectExtension = ".vplst";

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

    // Creates the projects folder when missing and tells a registered list
    // that the projects are ready.
    void Init();
    void SetProjectComponent(ProjectComponent* menu) { mProjectComponent = menu; }
    void SetProjectList(ProjectList* list);

    bool IsInitialized() const;
    bool IsProjectModified() const { return mModified; }
    std::string GetCurrentProjectName() const { return mCurrentProjectName; }
    const std::string& GetItemWord() const { return mItemWord; }
    ProjectList* GetListComponent() const;
    // For callers that browse the list without seeing its widget: each does
    // nothing while no list is shown.
    void HighlightListItem(int index) const;
    void LoadConcertFromList(int index, const std::string& name) const;
    const std::string& GetResourcesFolder() const { return mResourcesFolder; }
    std::string GetProjectsFolder() const;
    std::string GetTemporaryFolder() const;
    std::string GetProjectFilePath(const std::string& name) const;
    std::string GetProjectInfoPath() const;

    // The modules, in the order they were added.
    void AddModule(std::unique_ptr<IProjectModule> module);
    const std::vector<std::unique_ptr<IProjectModule>>& GetModules() const { return mModules; }

    // The names of the projects in the projects folder (the folder is made
    // when missing).
    std::vector<std::string> GetProjectList();
    // false, with message filled, for a name the item check refuses or one
    // that an existing project has (case of A-Z ignored).
    bool IsProjectNameAvailable(const std::string& name, const std::string& itemWord, std::string& message);
    // The operations on the store; each returns false when it is refused or
    // fails. Projects are not written or read back by this build: creating,
    // loading and saving are refused with a logged error.
    bool CreateNewProject(const std::string& name, bool skipPrompt, bool withDefaultPlaylist);
    bool LoadProject(const std::string& name, bool reloadSame, bool skipPrompt, bool openView);
    bool SaveProject();
    bool SaveProjectAs(const std::string& name);
    bool RevertProject();
    bool DeleteProject(const std::string& name);
    // A project archive or concert bundle picked by the user.
    bool ImportProject(const std::string& path);
    void SetProjectModified(bool modified) { mModified = modified; }
    std::string GetCurrentProjectDate() const;
    std::string GetStoredCurrentProjectName() const;
    bool LoadDemoProject();
    void RestoreUserDemoProject();

private:
    bool RefuseUnavailable(const char* operation, const std::string& name);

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
