/*
 * Turns project names into file paths under one user data folder, lists the archives found there,
 * checks new names against them, and tells a registered list widget when the projects are ready.
 * The constructor settles the root folder without touching the projects folder, and Init creates
 * that folder and sets the ready flag. The list pointer and the flag share one mutex, so Init and
 * SetProjectList may come in either order. Operations that create, load or save run their own
 * checks first and then end in one shared refusal that logs an error and returns false.
 */
#include "jucevelkarolib/src/Project/ProjectController.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/Project/ProjectList.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{
// Changes the bytes A to Z alone, whatever the locale, so multi-byte UTF-8 characters pass through
// intact: "Live Set" becomes "live set", while an accented capital keeps its case and still
// differs from its small form.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

ProjectController::ProjectController(std::string itemWord, std::string dataFolder)
    : mItemWord(std::move(itemWord)),
      mResourcesFolder(dataFolder.empty() ? GetUserDataFolder() : std::move(dataFolder))
{
    // The emptiness test must come first, since back() on an empty string is undefined. It matters
    // because GetUserDataFolder returns an empty string when the system folder can't be found.
    if (!mResourcesFolder.empty() && mResourcesFolder.back() != '/')
        mResourcesFolder += '/';
}

ProjectController::~ProjectController() = default;

std::string ProjectController::GetUserDataFolder()
{
    std::string programData;
    if (!GetSpecialFolder(SpecialFolder::ProgramData, programData) || programData.empty())
        return {};
    if (programData.back() != '/')
        programData += '/';
    return programData + "Velkaro/" + GetInstrumentName(InstrumentIds::kThisProduct) + "/";
}

void ProjectController::Init()
{
    std::error_code error;
    // With the error_code argument a failure is reported instead of thrown, and a folder that
    // already exists is no error. After a failure the store still becomes initialized and the list
    // is still told.
    fs::create_directories(GetProjectsFolder(), error);
    if (error)
        LogError("project", "Failed to find/create project directory: " + error.message());
    ProjectList* list = nullptr;
    {
        // The flag is set and the list read under one lock. SetProjectList does the reverse, so
        // whichever call comes second sees the other's value and notifies. The callback runs after
        // the lock is released because std::mutex isn't recursive: a list that called
        // IsInitialized from it would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mMutex);
        mInitialized = true;
        list = mProjectList;
    }
    if (list != nullptr)
        list->OnProjectsReady();
}

void ProjectController::SetProjectList(ProjectList* list)
{
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mProjectList = list;
        ready = mInitialized;
    }
    if (list != nullptr && ready)
        list->OnProjectsReady();
}

bool ProjectController::IsInitialized() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInitialized;
}

ProjectList* ProjectController::GetListComponent() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mProjectList;
}

void ProjectController::HighlightListItem(int index) const
{
    if (ProjectList* list = GetListComponent())
        list->HighlightItem(index);
}

void ProjectController::LoadConcertFromList(int index, const std::string& name) const
{
    if (ProjectList* list = GetListComponent())
        list->LoadConcert(index, name);
}

std::string ProjectController::GetProjectsFolder() const
{
    return (fs::path(mResourcesFolder) / "projects").string();
}

std::string ProjectController::GetTemporaryFolder() const
{
    return (fs::path(GetProjectsFolder()) / "tmp").string();
}

std::string ProjectController::GetProjectFilePath(const std::string& name) const
{
    return (fs::path(GetProjectsFolder()) / (name + kProjectExtension)).string();
}

std::string ProjectController::GetProjectInfoPath() const
{
    return (fs::path(GetProjectsFolder()) / "project_info.xml").string();
}

void ProjectController::AddModule(std::unique_ptr<IProjectModule> module)
{
    // Null modules are dropped, so users of GetModules can dereference each entry.
    if (module)
        mModules.push_back(std::move(module));
}

std::vector<std::string> ProjectController::GetProjectList()
{
    std::vector<std::string> names;
    const fs::path folder = GetProjectsFolder();
    std::error_code error;
    // exists also gives false when the check itself fails, so that case takes this branch too and
    // yields an empty list.
    if (!fs::exists(folder, error))
    {
        LogWarning("project",
                   "Project folder does not exist, a new one will be created : " + folder.string());
        fs::create_directories(folder, error);
        if (error)
            LogError("project", "Failed to find/create project directory: " + error.message());
        return names;
    }
    // A failed open or increment sets error and ends the loop, and the names gathered so far are
    // still returned. Their order is unspecified. The extension match is case-sensitive, and stem
    // drops only the last extension: "Live.v2.vplst" is listed as "Live.v2".
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == kProjectExtension)
            names.push_back(it->path().stem().string());
    if (error)
        LogError("project", "Failed to find/create project directory: " + error.message());
    return names;
}

bool ProjectController::IsProjectNameAvailable(const std::string& name, const std::string& itemWord,
                                               std::string& message)
{
    message.clear();
    const NameValidity validity = ValidateItemName(name);
    if (validity != NameValidity::Valid)
    {
        message = GetItemNameError(LowerAscii(itemWord), validity);
        return false;
    }
    // Both sides are lowered, so "live set" is refused when "Live Set" exists. The folder is read
    // again on each call, which picks up files added since the last one.
    const std::string lower = LowerAscii(name);
    for (const std::string& existing : GetProjectList())
        if (LowerAscii(existing) == lower)
        {
            message = GetItemNameError(LowerAscii(itemWord), NameValidity::AlreadyExists);
            return false;
        }
    return true;
}

bool ProjectController::RefuseUnavailable(const char* operation, const std::string& name)
{
    LogError("project", std::string("ProjectController::") + operation + ": projects cannot be " +
                            "stored or read back in this build: " + name);
    return false;
}

bool ProjectController::CreateNewProject(const std::string& name, bool, bool)
{
    std::string message;
    if (!IsProjectNameAvailable(name, mItemWord, message))
    {
        LogWarning("project", message);
        return false;
    }
    return RefuseUnavailable("CreateNewProject", name);
}

bool ProjectController::LoadProject(const std::string& name, bool reloadSame, bool, bool)
{
    // These cases return false without logging. The current project is skipped unless reloadSame
    // is set.
    if (name.empty() || mLoading || (name == mCurrentProjectName && !reloadSame))
        return false;
    const std::string path = GetProjectFilePath(name);
    std::error_code error;
    if (!fs::exists(path, error))
    {
        LogError("project", "Impossible to load project " + name + ". File not found: " + path);
        return false;
    }
    return RefuseUnavailable("LoadProject", name);
}

bool ProjectController::SaveProject()
{
    if (mCurrentProjectName.empty())
        return false;
    return RefuseUnavailable("SaveProject", mCurrentProjectName);
}

bool ProjectController::SaveProjectAs(const std::string& name)
{
    std::string message;
    if (!IsProjectNameAvailable(name, mItemWord, message))
        return false;
    return RefuseUnavailable("SaveProjectAs", name);
}

bool ProjectController::RevertProject()
{
    // reloadSame has to be true, because the name passed is the current one and LoadProject would
    // otherwise skip it. With no current project the empty name ends the call there.
    return LoadProject(mCurrentProjectName, true, true, true);
}

bool ProjectController::DeleteProject(const std::string& name)
{
    return RefuseUnavailable("DeleteProject", name);
}

bool ProjectController::ImportProject(const std::string& path)
{
    return RefuseUnavailable("ImportProject", path);
}

std::string ProjectController::GetCurrentProjectDate() const
{
    return {};
}

std::string ProjectController::GetStoredCurrentProjectName() const
{
    return {};
}

bool ProjectController::LoadDemoProject()
{
    return RefuseUnavailable("LoadDemoProject", "Demo Playlist");
}

void ProjectController::RestoreUserDemoProject() {}

} // namespace Velkaro::JuceVelkaroLib
