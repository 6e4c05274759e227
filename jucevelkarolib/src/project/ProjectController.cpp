/*
 * Keeps each project as one deflated archive in the projects folder, while project_info.xml holds
 * the listing order, the dates, the current project's name and its unsaved-changes flag. Saving
 * has the modules write into a scratch folder that is then packed; loading unpacks into a separate
 * folder and hands each module its part. When unsaved changes exist, an operation gives its second
 * half to the save question as a callback and returns before the work is done. mCurrentProjectName
 * and mModified feed every rewrite of the information file, so they must be set first. mMutex
 * guards just the list pointer and the initialized flag.
 */
#include "jucevelkarolib/src/project/ProjectController.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/ItemNameValidation.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/project/ProjectComponent.h"
#include "jucevelkarolib/src/project/ProjectList.h"
#include "ziptool/src/DeflatedArchive.h"

namespace Velkaro::JuceVelkaroLib
{

namespace fs = std::filesystem;

namespace
{

constexpr const char* kLog = "internal";
// An import names its project after the archive and, when taken, a first
// free "name (n)"; past this many the import is refused.
constexpr int kMaxNameSuffix = 9999;

// Changes the bytes A to Z alone, whatever the locale, so multi-byte characters come through
// intact. Names that differ in the case of an accented letter therefore still count as different.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Decimal seconds as text, the form in which the information file stores dates and which
// ProjectComponent::DateLine turns into a readable day.
std::string Now()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return std::to_string(seconds.count());
}

// A null node gives an empty text, so callers can pass the result of first_node without testing
// it.
std::string AttributeOf(const xml_tools::Node* node, const char* name)
{
    return node != nullptr ? xml_tools::OptionalAttributeValue(*node, name) : std::string();
}

// A private folder made by mkdtemp under parent (made when missing; a link
// in its place is refused).
std::string MakeScratchFolder(const fs::path& parent, const std::string& stem)
{
    std::error_code error;
    // Tested before create_directories, which would accept a link to an existing folder as the
    // folder itself.
    if (fs::is_symlink(parent, error))
        throw fs::filesystem_error("The scratch folder is a link", parent,
                                   std::make_error_code(std::errc::not_a_directory));
    fs::create_directories(parent);
    // mkdtemp overwrites the six X in place, so the template has to be a writable string and
    // afterwards holds the path of the new folder. A stem "work" gives something like
    // "work-a1B2c3".
    std::string pattern = (parent / (stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw fs::filesystem_error("Cannot create temporary directory", fs::path(pattern),
                                   std::error_code(errno, std::generic_category()));
    return pattern;
}

// The comparison is case-sensitive. A file name that consists of the extension alone has no
// extension for std::filesystem and does not match.
bool HasExtension(const fs::path& path, const char* extension)
{
    return path.extension() == extension;
}

// The first top-level entry of an unpacked archive, which must be a folder.
fs::path FirstFolderOf(const fs::path& unpacked)
{
    // Directory iteration has no defined order, so the result is predictable only for an archive
    // with a single top-level entry. Both failures are thrown as filesystem_error, the type that
    // export and import catch.
    fs::directory_iterator it(unpacked);
    if (it == fs::directory_iterator())
        throw fs::filesystem_error("Directory is empty !", unpacked,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    const fs::path first = it->path();
    // symlink_status does not follow links, so a link to a folder is refused like a plain file.
    if (!fs::is_directory(fs::symlink_status(first)))
        throw fs::filesystem_error("Path doesn't exsists or is not a directory", first,
                                   std::make_error_code(std::errc::not_a_directory));
    return first;
}

} // namespace

// An empty dataFolder selects the user data folder. A missing final slash is added, but an empty
// path stays empty: a lone slash would move the projects folder to the root of the file system.
ProjectController::ProjectController(std::string itemWord, std::string dataFolder)
    : mItemWord(std::move(itemWord)),
      mResourcesFolder(dataFolder.empty() ? GetUserDataFolder() : std::move(dataFolder))
{
    if (!mResourcesFolder.empty() && mResourcesFolder.back() != '/')
        mResourcesFolder += '/';
}

ProjectController::~ProjectController() = default;

// Returns an empty text when the system names no program data folder; otherwise the result ends in
// a slash.
std::string ProjectController::GetUserDataFolder()
{
    std::string programData;
    if (!GetSpecialFolder(SpecialFolder::ProgramData, programData) || programData.empty())
        return {};
    if (programData.back() != '/')
        programData += '/';
    return programData + "Velkaro/" + GetInstrumentName(InstrumentIds::kThisProduct) + "/";
}

// Must run once before the list shows anything. A folder that cannot be made is logged and does
// not stop the start: the information file is then simply not found and the list is still told.
void ProjectController::RefreshProjects()
{
    std::error_code error;
    fs::create_directories(GetProjectsFolder(), error);
    if (error)
        LogError(kLog, "Failed to find/create project directory: " + error.message());
    ReadProjectInfo();
    // Whichever of this and the list's registration comes second shows the
    // list. The list is told outside the lock: it asks the controller back.
    ProjectList* list = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mInitialized = true;
        list = mProjectList;
    }
    if (list != nullptr)
        list->OnProjectsReady();
}

// Null unregisters the list, after which the forwarding methods do nothing and the queries answer
// false. The flag is read under the same lock that stores the pointer, so a RefreshProjects
// running at the same time cannot slip between the two.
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

// The lock covers the reading of the pointer, not its use. Callers work on the list after the lock
// is released, so the list has to unregister before it is destroyed and must not do so in the
// middle of such a call.
ProjectList* ProjectController::GetListComponent() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mProjectList;
}

bool ProjectController::IsProjectOpenInList() const
{
    const ProjectList* list = GetListComponent();
    return list != nullptr && list->IsProjectOpen();
}

bool ProjectController::IsListShowingCurrent() const
{
    ProjectList* list = GetListComponent();
    return list != nullptr && list->IsCurrentMarkShown();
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

// The scratch, load and reserved folders lie inside the projects folder, yet never appear as
// projects because their names lack the project extension.
std::string ProjectController::GetTemporaryFolder() const
{
    return (fs::path(GetProjectsFolder()) / "tmp").string();
}

std::string ProjectController::GetLoadFolder() const
{
    return (fs::path(GetProjectsFolder()) / "tmp_loadproject").string();
}

std::string ProjectController::GetReservedFolder() const
{
    return (fs::path(GetProjectsFolder()) / "reserved").string();
}

// The extension is appended to the text instead of being set through the path, because a name may
// contain a dot: "Set 1.5" must keep its ".5".
std::string ProjectController::GetProjectFilePath(const std::string& name) const
{
    return (fs::path(GetProjectsFolder()) / (name + kProjectExtension)).string();
}

std::string ProjectController::GetProjectInfoPath() const
{
    return (fs::path(GetProjectsFolder()) / "project_info.xml").string();
}

// Null is dropped here, which lets the loops over mModules use each pointer untested. Modules are
// saved, restored and reset in the order in which they were added.
void ProjectController::AddModule(std::unique_ptr<IProjectModule> module)
{
    if (module)
        mModules.push_back(std::move(module));
}

// Destroys the matching modules. It must not be called from inside a module's own callback, since
// the loops over mModules would go on with invalid iterators.
void ProjectController::RemoveModules(const std::function<bool(const IProjectModule&)>& which)
{
    mModules.erase(std::remove_if(mModules.begin(), mModules.end(),
                                  [&which](const std::unique_ptr<IProjectModule>& module)
                                  { return which(*module); }),
                   mModules.end());
}

// ---- the information file ----------------------------------------------------

std::vector<ProjectEntry> ProjectController::ReadProjectEntries() const
{
    // A missing file gives an empty list without a log entry. A file that fails to parse gives an
    // empty list too, never the part read before the failure.
    std::vector<ProjectEntry> entries;
    try
    {
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        std::error_code error;
        if (!fs::exists(GetProjectInfoPath(), error))
            return entries;
        xml_tools::Node* root = xml_tools::LoadRootNode(GetProjectInfoPath(), document, text, false);
        if (root == nullptr)
            return entries;
        for (xml_tools::Node* node = root->first_node("project"); node != nullptr;
             node = node->next_sibling("project"))
        {
            ProjectEntry entry{AttributeOf(node, "name"), AttributeOf(node, "date")};
            // Both attributes are required; an entry with an empty name or date is left out.
            if (!entry.mName.empty() && !entry.mDate.empty())
                entries.push_back(std::move(entry));
        }
    }
    catch (const std::exception&)
    {
        LogError(kLog, "Cannot parse project_info.xml file. File is corrupted.");
        entries.clear();
    }
    return entries;
}

// Takes over the stored current project's name and flag without loading its contents. With no
// file, no root or no "current" element, the members keep their values.
void ProjectController::ReadProjectInfo()
{
    try
    {
        std::error_code error;
        if (!fs::exists(GetProjectInfoPath(), error))
            return;
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(GetProjectInfoPath(), document, text, false);
        if (root == nullptr)
            return;
        const xml_tools::Node* current = root->first_node("current");
        if (current == nullptr)
            return;
        const std::string name = AttributeOf(current, "name");
        if (!name.empty())
        {
            mCurrentProjectName = name;
            NotifyName();
        }
        // Only the exact text "0" means unmodified. A missing attribute or any other value counts
        // as modified, so that a doubtful state leads to a question instead of lost changes.
        const xml_tools::Attribute* changed = current->first_attribute("set-as-changed");
        const bool modified = changed == nullptr || xml_tools::ValueOf(*changed) != "0";
        SetProjectModified(modified);
    }
    catch (const std::exception&)
    {
        LogError(kLog, "Cannot parse project_info.xml file. File is corrupted.");
    }
}

// Replaces the whole file: entries that are not passed in are gone, so callers first read the
// existing ones and then change them. The order of the entries is the order GetProjectList will
// follow.
bool ProjectController::WriteProjectInfo(const std::vector<ProjectEntry>& entries)
{
    auto document = std::make_unique<xml_tools::Document>();
    xml_tools::Node* root = xml_tools::CreateDocument(document);
    for (const ProjectEntry& entry : entries)
        xml_tools::CreateAttribute(document.get(), "project", root, "name", entry.mName, "date", entry.mDate);
    // Name and flag come from the members, not from the caller. With no current project an empty
    // name is written, which ReadProjectInfo ignores.
    xml_tools::CreateAttribute(document.get(), "current", root, "name", mCurrentProjectName, "set-as-changed",
                               mModified ? "1" : "0");
    if (xml_tools::SaveFile(GetProjectInfoPath(), document))
        return true;
    LogError(kLog, "Cannot write project_info.xml file.");
    return false;
}

// Rewrites the file for the current project. With stampCurrent, as after a save, its date becomes
// the present time; without it, as after a load, an existing date is kept.
void ProjectController::UpdateProjectInfo(bool stampCurrent)
{
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    bool found = false;
    for (ProjectEntry& entry : entries)
        if (entry.mName == mCurrentProjectName)
        {
            found = true;
            if (stampCurrent)
                entry.mDate = Now();
        }
    // A project that is not listed yet gets the present time in either case, since an entry
    // without a date would not be read back.
    if (!found && !mCurrentProjectName.empty())
        entries.push_back({mCurrentProjectName, Now()});
    WriteProjectInfo(entries);
}

// Changes just the flag in the file and leaves the project entries alone. Without a file the flag
// lives in memory until the next WriteProjectInfo.
void ProjectController::SetProjectModified(bool modified)
{
    // Leaving early avoids parsing and writing the file on each further edit of a project that is
    // already modified. The views are not told in this case.
    if (mModified == modified)
        return;
    mModified = modified;
    try
    {
        std::error_code error;
        if (fs::exists(GetProjectInfoPath(), error))
        {
            auto document = std::make_unique<xml_tools::Document>();
            std::string text;
            xml_tools::Node* root = xml_tools::LoadRootNode(GetProjectInfoPath(), document, text, false);
            if (root != nullptr)
            {
                xml_tools::Node* current = root->first_node("current");
                if (current != nullptr)
                {
                    // The old attribute is removed first, because appending would leave two of the
                    // same name and first_attribute would keep finding the stale one.
                    if (xml_tools::Attribute* old = current->first_attribute("set-as-changed"))
                        current->remove_attribute(old);
                    xml_tools::AppendAttribute(document.get(), current, "set-as-changed",
                                               modified ? "1" : "0");
                }
                else
                    xml_tools::CreateAttribute(document.get(), "current", root, "name", mCurrentProjectName,
                                               "set-as-changed", modified ? "1" : "0");
                if (!xml_tools::SaveFile(GetProjectInfoPath(), document))
                    LogError(kLog, "Cannot write project_info.xml file.");
            }
        }
    }
    catch (const std::exception&)
    {
        LogError(kLog, "Cannot parse project_info.xml file. File is corupted.");
    }
    // The name itself has not changed, but its display carries the star for unsaved changes.
    NotifyName();
}

// Reads the file on each call. The result is empty when the current project is not listed.
std::string ProjectController::GetCurrentProjectDate() const
{
    for (const ProjectEntry& entry : ReadProjectEntries())
        if (entry.mName == mCurrentProjectName)
            return entry.mDate;
    return {};
}

// Gives the name as the file holds it, which can differ from mCurrentProjectName until the file is
// next written. Every failure gives an empty text.
std::string ProjectController::GetStoredCurrentProjectName() const
{
    try
    {
        std::error_code error;
        if (!fs::exists(GetProjectInfoPath(), error))
            return {};
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(GetProjectInfoPath(), document, text, false);
        return root != nullptr ? AttributeOf(root->first_node("current"), "name") : std::string();
    }
    catch (const std::exception&)
    {
        return {};
    }
}

// Reads the flag from the file and leaves mModified alone. No file, no "current" element or a
// parse failure all answer false.
bool ProjectController::IsStoredProjectModified() const
{
    try
    {
        std::error_code error;
        if (!fs::exists(GetProjectInfoPath(), error))
            return false;
        auto document = std::make_unique<xml_tools::Document>();
        std::string text;
        xml_tools::Node* root = xml_tools::LoadRootNode(GetProjectInfoPath(), document, text, false);
        const xml_tools::Node* current = root != nullptr ? root->first_node("current") : nullptr;
        if (current == nullptr)
            return false;
        // As ReadProjectInfo takes it: a missing attribute counts as modified.
        const xml_tools::Attribute* changed = current->first_attribute("set-as-changed");
        return changed == nullptr || xml_tools::ValueOf(*changed) != "0";
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// ---- views -------------------------------------------------------------------------

void ProjectController::NotifyName()
{
    // Both views are optional. This runs after a change of the name and after a change of the
    // flag.
    if (mProjectComponent != nullptr)
        mProjectComponent->UpdateProjectName(mCurrentProjectName);
    if (ProjectList* list = GetListComponent())
        list->SetCurrentProject(mCurrentProjectName);
}

void ProjectController::RefreshList()
{
    if (ProjectList* list = GetListComponent())
        list->UpdateList();
}

void ProjectController::OpenPlaylistView()
{
    if (ProjectList* list = GetListComponent())
        list->OpenPlaylistView();
}

// True means that the question is open and now owns action, so the caller must return without
// doing the work itself. False means that nothing was asked and the caller goes on directly.
// Without a current project there is nothing to save, so the flag alone does not lead to a
// question.
bool ProjectController::AskBeforeLeaving(const std::string& message, std::function<bool()> action)
{
    // Unsaved changes are never dropped silently, whatever else is stored.
    if (mProjectComponent == nullptr || mCurrentProjectName.empty() || !mModified)
        return false;
    mProjectComponent->PromptSaveBeforeAction(message, std::move(action));
    return true;
}

// ---- listing and names --------------------------------------------------------------

std::vector<std::string> ProjectController::GetProjectList()
{
    // More than a query: it creates a missing projects folder and adds files it finds unlisted to
    // the information file.
    std::vector<std::string> names;
    const fs::path folder = GetProjectsFolder();
    std::error_code error;
    if (!fs::exists(folder, error))
    {
        LogWarning(kLog, "Project folder does not exist, a new one will be created : " + folder.string());
        fs::create_directories(folder, error);
        if (error)
            LogError(kLog, "Failed to find/create project directory: " + error.message());
        return names;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string file = it->path().filename().string();
        // The six bytes cut off are the extension with its dot, so this number has to change
        // together with kProjectExtension.
        if (HasExtension(it->path(), kProjectExtension) && file.size() > 6)
            names.push_back(file.substr(0, file.size() - 6));
    }
    // A listing that broke off is returned as far as it got, unsorted, and the information file is
    // left as it is.
    if (error)
    {
        LogError(kLog, "Failed to find/create project directory: " + error.message());
        return names;
    }
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    size_t position = 0;
    // Brings the names into the order of the information file by swapping each listed name to the
    // next front position. Files a, b, c with entries c, x, a become c, b, a and then c, a, b. The
    // entry x has no file and uses up no position; unlisted files end up behind the listed ones.
    for (const ProjectEntry& entry : entries)
    {
        if (position >= names.size())
            break;
        const auto found =
            std::find(names.begin() + static_cast<std::ptrdiff_t>(position), names.end(), entry.mName);
        if (found != names.end())
            std::iter_swap(names.begin() + static_cast<std::ptrdiff_t>(position++), found);
    }
    bool appended = false;
    for (const std::string& name : names)
        if (std::none_of(entries.begin(), entries.end(),
                         [&name](const ProjectEntry& e) { return e.mName == name; }))
        {
            entries.push_back({name, {}});
            appended = true;
        }
    // Written only when something was added, so that a plain listing does not touch the file.
    if (appended)
        WriteProjectInfo(entries);
    return names;
}

// message is empty on success and otherwise holds the text to show. The check goes through
// GetProjectList and shares its side effects on the folder and the information file.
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
    // Compared without regard to ASCII case: with "Tour" present, "tour" is refused, since both
    // would be the same file on a file system that ignores case.
    const std::string lower = LowerAscii(name);
    for (const std::string& existing : GetProjectList())
        if (LowerAscii(existing) == lower)
        {
            message = GetItemNameError(LowerAscii(itemWord), NameValidity::AlreadyExists);
            return false;
        }
    return true;
}

// ---- scratch folders ----------------------------------------------------------------

std::string ProjectController::CreateTemporaryFolder()
{
    // Empties the whole temporary folder before making a new one inside it. Only one save, export
    // or import can therefore use it at a time; a second call during the first would delete the
    // first one's files.
    const fs::path folder = GetTemporaryFolder();
    std::error_code error;
    // What an earlier operation left behind is removed once; when it cannot
    // be, the caller hears of it instead of a retry.
    if (fs::is_directory(fs::symlink_status(folder, error)))
        for (fs::directory_iterator it(folder); it != fs::directory_iterator(); ++it)
            fs::remove_all(it->path());
    try
    {
        return MakeScratchFolder(folder, "work");
    }
    catch (const fs::filesystem_error& failure)
    {
        LogError(kLog,
                 std::string("Cannot create temporary directory to save project files: ") + failure.what());
        throw;
    }
}

// A failure is only logged, because the outcome of the operation is already settled. The next
// CreateTemporaryFolder tries again to remove what is left.
void ProjectController::CleanTemporaryFolder(const std::string& folder)
{
    std::error_code error;
    fs::remove_all(folder, error);
    if (error)
        LogError(kLog, "Cannot clean temporary project folder: " + error.message());
}

bool ProjectController::WriteArchive(const std::string& folder, const std::string& path)
{
    DeflatedArchive::WriteOptions options;
    options.mFixedTime = true;
    // Project archives are deflated at the maximum level.
    options.mLevel = DeflatedArchive::WriteOptions::Level::Maximum;
    return DeflatedArchive::WriteFolder(folder, path, options);
}

// ---- create, save, load, delete ------------------------------------------------------

bool ProjectController::CreateNewProject(const std::string& name, bool skipPrompt, bool withDefaultPlaylist)
{
    // The name is checked before any question, so the user is not asked to save for a project that
    // cannot be created.
    std::string message;
    if (!IsProjectNameAvailable(name, mItemWord, message))
        return false;
    // The callback copies the name and the flag because it runs after this method has returned.
    // Here true means that the question was opened, not that the project exists.
    if (!skipPrompt &&
        AskBeforeLeaving("Do you want to save changes on " + mItemWord + " " + mCurrentProjectName +
                             " before creating a new one ?",
                         [this, name, withDefaultPlaylist] { return CreateNow(name, withDefaultPlaylist); }))
    {
        RefreshList();
        return true;
    }
    CreateNow(name, withDefaultPlaylist);
    RefreshList();
    return true;
}

// Runs either directly or as the callback of the save question. The project becomes current first,
// then the modules are emptied, and the save at the end creates the archive.
bool ProjectController::CreateNow(const std::string& name, bool withDefaultPlaylist)
{
    // Set before UpdateProjectInfo, which looks up and adds the entry by this name.
    mCurrentProjectName = name;
    UpdateProjectInfo(false);
    for (const auto& module : mModules)
        module->Reset(!withDefaultPlaylist);
    NotifyName();
    const bool saved = SaveProject();
    if (GetListComponent() != nullptr)
        OpenPlaylistView();
    return saved;
}

// Packs the modules' files under the current name. On failure the information file and the
// unsaved-changes flag stay untouched, so the project still counts as modified.
bool ProjectController::SaveProject()
{
    if (mCurrentProjectName.empty())
        return false;
    const std::string name = mCurrentProjectName;
    std::string scratch;
    try
    {
        scratch = CreateTemporaryFolder();
        // The archive holds one top-level folder named like the project file. LoadNow and
        // FirstFolderOf rely on this layout.
        const fs::path projectFolder = fs::path(scratch) / (name + kProjectExtension);
        fs::create_directory(projectFolder);
        for (const auto& module : mModules)
            module->SaveToFolder(projectFolder.string());
        if (!WriteArchive(scratch, GetProjectFilePath(name)))
        {
            LogError(kLog, "Cannot save project " + name + ": the archive could not be written");
            CleanTemporaryFolder(scratch);
            return false;
        }
    }
    catch (const std::exception& failure)
    {
        // The last save stays whole: the archive is only ever renamed over it.
        LogError(kLog, "Cannot save project " + name + ": " + failure.what());
        // scratch is still empty when making the folder was what failed; there is then nothing to
        // remove.
        if (!scratch.empty())
            CleanTemporaryFolder(scratch);
        return false;
    }
    CleanTemporaryFolder(scratch);
    // This writes the new date together with the old flag. SetProjectModified below then corrects
    // the flag in the file and takes the star off the name.
    UpdateProjectInfo(true);
    LogNotice(kLog, "Project " + name + " successfully saved");
    RefreshList();
    SetProjectModified(false);
    return true;
}

// SaveProject works on the current name, so the new name is put in place before it is known
// whether the save succeeds.
bool ProjectController::SaveProjectAs(const std::string& name)
{
    std::string message;
    if (!IsProjectNameAvailable(name, mItemWord, message))
        return false;
    const std::string previous = mCurrentProjectName;
    mCurrentProjectName = name;
    NotifyName();
    if (SaveProject())
        return true;
    // Nothing was written under the new name: the previous project stays
    // the current one.
    mCurrentProjectName = previous;
    NotifyName();
    return false;
}

// Loads the last saved archive over the present state and drops unsaved changes without a
// question. With no current project the empty name makes LoadProject return false.
bool ProjectController::RevertProject()
{
    return LoadProject(mCurrentProjectName, true, true, true);
}

// An empty name, a load already running, or the current project without reloadSame is refused. As
// in CreateNewProject, true can also mean that the save question is open and the load is still to
// come.
bool ProjectController::LoadProject(const std::string& name, bool reloadSame, bool skipPrompt, bool openView)
{
    if (name.empty() || mLoading || (name == mCurrentProjectName && !reloadSame))
        return false;
    // Reloading the current project is never questioned, even without skipPrompt.
    if (!skipPrompt && name != mCurrentProjectName &&
        AskBeforeLeaving("Do you want to save changes on " + mItemWord + " " + mCurrentProjectName +
                             " before closing it ?",
                         [this, name, openView] { return LoadNow(name, openView); }))
        return true;
    return LoadNow(name, openView);
}

// Tests mLoading again, because the callback of the save question arrives here later and without
// passing through LoadProject.
bool ProjectController::LoadNow(const std::string& name, bool openView)
{
    if (mLoading)
        return false;
    // Clears the flag on every way out, exceptions included; a flag left set would block all later
    // loads. It stays set until the method returns, so a load started by a module or by the list
    // in the meantime is refused.
    struct Loading
    {
        bool& mFlag;
        explicit Loading(bool& flag) : mFlag(flag) { mFlag = true; }
        ~Loading() { mFlag = false; }
    } loading(mLoading);

    bool loaded = false;
    const fs::path loadRoot = GetLoadFolder();
    try
    {
        const std::string path = GetProjectFilePath(name);
        std::error_code error;
        if (!fs::is_regular_file(path, error))
            LogError(kLog, "Impossible to load project " + name + ". File not found: " + path);
        else
        {
            // A load folder that cannot be emptied fails the load: restoring
            // from a folder with stale content could mix two projects.
            fs::remove_all(loadRoot, error);
            if (error)
            {
                LogWarning(kLog, "Cannot remove folder " + loadRoot.string() + ": " + error.message());
                throw fs::filesystem_error("Cannot remove folder " + loadRoot.string(), loadRoot, error);
            }
            const fs::path unpacked = fs::path(MakeScratchFolder(loadRoot, "load")) / "unpacked";
            if (!DeflatedArchive::Extract(path, unpacked.string()))
                throw std::runtime_error("the archive " + path + " cannot be unpacked");
            const fs::path projectFolder = unpacked / (name + kProjectExtension);
            // The folder inside can bear another name than the archive, for instance after an
            // import: "Tour (1)" may still contain the folder of "Tour". The first entry with a
            // project or concert extension is renamed to the expected name; once that folder
            // exists, the others are passed over.
            for (fs::directory_iterator it(unpacked); it != fs::directory_iterator(); ++it)
            {
                const fs::path entry = it->path();
                if (entry == projectFolder || fs::exists(projectFolder))
                    continue;
                if (HasExtension(entry, kProjectExtension) || HasExtension(entry, kConcertExtension))
                {
                    fs::rename(entry, projectFolder, error);
                    if (error)
                    {
                        LogWarning(kLog, "Cannot rename imported project folder: " + error.message());
                        throw fs::filesystem_error("Cannot rename imported project folder", entry, error);
                    }
                }
            }
            // Stops the load before any module is touched when no usable folder was found. A link
            // in its place does not count as a folder.
            if (!fs::is_directory(fs::symlink_status(projectFolder)))
                throw std::runtime_error("the archive " + path + " holds no project folder");
            for (const auto& module : mModules)
            {
                // Only the last part of the module's path is used, looked up inside the project
                // folder. RestoreFromFolder thus gets the module's own item, whereas SaveToFolder
                // gets the whole project folder.
                const fs::path source = projectFolder / fs::path(module->GetPath()).filename();
                try
                {
                    module->RestoreFromFolder(source.string());
                }
                catch (const std::out_of_range&)
                {
                    // out_of_range marks contents that the archive lacks and skips just this
                    // module. Any other standard exception ends the load.
                    LogWarning(kLog, "Error in project openning: " + module->GetFileName() +
                                         " not found in archive.");
                }
            }
            fs::remove_all(loadRoot, error);
            if (error)
                LogWarning(kLog, "Cannot remove folder " + loadRoot.string() + ": Unknown Error");
            // The name changes only after the modules have been restored, so a load that fails
            // earlier leaves the previous project as the current one.
            mCurrentProjectName = name;
            NotifyName();
            UpdateProjectInfo(false);
            for (const auto& module : mModules)
                module->OnProjectLoaded();
            LogNotice(kLog, "Project " + name + " successfully loaded");
            RefreshList();
            if (openView && GetListComponent() != nullptr)
                OpenPlaylistView();
            // Comes after the modules' callbacks, so the project ends up unmodified even if one of
            // them has set the flag.
            SetProjectModified(false);
            loaded = true;
        }
    }
    catch (const std::exception& failure)
    {
        LogWarning(kLog, "Cannot load project " + name + ": " + failure.what());
        std::error_code ignored;
        // The overload with an error code is used so that a failing cleanup cannot throw out of
        // the handler.
        fs::remove_all(loadRoot, ignored);
    }
    // The list hears of failed loads as well, including a missing file, and can tell them apart by
    // the first argument.
    if (ProjectList* list = GetListComponent())
        list->AddPendingPresets(loaded, name);
    return loaded;
}

// Removes the file first and the entry second, so a file that cannot be deleted keeps its place in
// the list.
bool ProjectController::DeleteProject(const std::string& name)
{
    const std::string path = GetProjectFilePath(name);
    std::error_code error;
    if (name.empty() || !fs::exists(fs::symlink_status(path, error)))
        return false;
    fs::remove_all(path, error);
    if (error)
    {
        LogError(kLog, "Cannot delete project " + name + ": " + error.message());
        return false;
    }
    const bool wasCurrent = name == mCurrentProjectName;
    // With no current name, AskBeforeLeaving asks nothing: the changes of a deleted project are
    // not offered for saving.
    if (wasCurrent)
        mCurrentProjectName.clear();
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&name](const ProjectEntry& e) { return e.mName == name; });
    // Whether it was listed is taken before the erase, which moves the end.
    const bool listed = found != entries.end();
    if (listed)
        entries.erase(found);
    if (listed || wasCurrent)
        WriteProjectInfo(entries);
    // The views show no deleted project as current.
    if (wasCurrent)
        NotifyName();
    RefreshList();
    return true;
}

// ---- export and import ----------------------------------------------------------------

std::string ProjectController::UnpackForExchange(const std::string& archive, std::string& scratch)
{
    // scratch is handed out before anything else can throw, so the caller can remove the folder
    // even when unpacking fails.
    scratch = CreateTemporaryFolder();
    const fs::path unpacked = fs::path(scratch) / "unpacked";
    if (!DeflatedArchive::Extract(archive, unpacked.string()))
        throw fs::filesystem_error("Cannot unpack the archive", fs::path(archive),
                                   std::make_error_code(std::errc::invalid_argument));
    return FirstFolderOf(unpacked).string();
}

// Exports the saved archive, not the state in memory, which is why unsaved changes of the current
// project lead to a question first. True can mean that only the question was opened.
bool ProjectController::ExportProject(const std::string& name, const std::string& destination,
                                      bool skipPrompt)
{
    if (!skipPrompt && mProjectComponent != nullptr && mModified && name == GetStoredCurrentProjectName())
    {
        mProjectComponent->PromptSaveBeforeAction(
            "Do you want to save the current " + mItemWord + " before exporting ?",
            [this, name, destination] { return ExportNow(name, destination); });
        return true;
    }
    return ExportNow(name, destination);
}

bool ProjectController::ExportNow(const std::string& name, const std::string& destination)
{
    std::error_code error;
    const fs::path target(destination);
    // The target folder must exist and be named: a bare file name has an empty parent path and is
    // refused.
    if (name.empty() || destination.empty() || !fs::is_regular_file(GetProjectFilePath(name), error) ||
        !fs::is_directory(target.parent_path(), error))
        return false;
    std::string scratch;
    try
    {
        const std::string projectFolder = UnpackForExchange(GetProjectFilePath(name), scratch);
        // The modules change the unpacked copy, so the project's own archive stays as it was
        // saved.
        for (const auto& module : mModules)
            module->PrepareForExport(projectFolder);
        // Packs the folder above the project folder, which keeps the project folder as the
        // top-level entry that a later import looks for.
        if (!WriteArchive((fs::path(scratch) / "unpacked").string(), destination))
            throw fs::filesystem_error("Cannot write the archive", target,
                                       std::make_error_code(std::errc::io_error));
    }
    catch (const fs::filesystem_error& failure)
    {
        LogWarning(kLog, "Cannot prepare and export project " + name + " to " + destination + ": " +
                             failure.what());
        if (!scratch.empty())
            CleanTemporaryFolder(scratch);
        return false;
    }
    CleanTemporaryFolder(scratch);
    return true;
}

// Adds the archive as a new project without opening it; the current project and its flag are not
// changed.
bool ProjectController::ImportProject(const std::string& path)
{
    const fs::path archive(path);
    if (archive.filename().empty() ||
        !(HasExtension(archive, kProjectExtension) || HasExtension(archive, kConcertExtension)))
        return false;
    // Taken before the archive is written, for the comparison that finds the new project at the
    // end.
    const std::vector<std::string> before = GetProjectList();
    // stem removes the last extension only, so dots within the name are kept.
    const std::string base = archive.stem().string();
    std::string message;
    // A name no suffix can mend (a leading blank, a refused character) is
    // refused at once; a free "name (n)" is searched within a bound.
    if (ValidateItemName(base) != NameValidity::Valid)
    {
        LogWarning(kLog, "Cannot import project " + path + ": " +
                             GetItemNameError(LowerAscii(mItemWord), ValidateItemName(base)));
        return false;
    }
    std::string candidate = base;
    // With "Tour" and "Tour (1)" present, the loop tries both and stops at "Tour (2)". The last
    // name tried ends in "(9999)".
    for (int n = 1; !IsProjectNameAvailable(candidate, mItemWord, message); ++n)
    {
        if (n > kMaxNameSuffix)
        {
            LogWarning(kLog, "Cannot import project " + path + ": no free name for it");
            return false;
        }
        candidate = base + " (" + std::to_string(n) + ")";
    }
    const std::string projectFile = GetProjectFilePath(candidate);
    std::string scratch;
    try
    {
        const std::string projectFolder = UnpackForExchange(path, scratch);
        // A project whose contents cannot be taken is not made at all.
        for (const auto& module : mModules)
            if (!module->PrepareForImport(projectFolder))
                throw fs::filesystem_error("Cannot take the project's contents", fs::path(path),
                                           std::make_error_code(std::errc::invalid_argument));
        if (!WriteArchive((fs::path(scratch) / "unpacked").string(), projectFile))
            throw fs::filesystem_error("Cannot write the archive", fs::path(projectFile),
                                       std::make_error_code(std::errc::io_error));
    }
    catch (const fs::filesystem_error& failure)
    {
        LogWarning(kLog, "Cannot prepare and import project " + path + " to " + projectFile + ": " +
                             failure.what());
        if (!scratch.empty())
            CleanTemporaryFolder(scratch);
        return false;
    }
    CleanTemporaryFolder(scratch);
    // The entry is made only once the archive is in place, so a refused import leaves no trace in
    // the list. Being added at the end, it comes after the projects already listed.
    std::vector<ProjectEntry> entries = ReadProjectEntries();
    entries.push_back({candidate, Now()});
    WriteProjectInfo(entries);
    const std::vector<std::string> after = GetProjectList();
    size_t i = 0;
    // Finds the first position at which the two lists differ. For A, C before and A, C, D after, i
    // stops at 2, which is D.
    while (i < before.size() && i < after.size() && before[i] == after[i])
        ++i;
    // The project is selected only when the list grew by exactly one, since the difference could
    // not be put down to this import otherwise. The import counts as successful either way.
    if (ProjectList* list = GetListComponent();
        list != nullptr && after.size() == before.size() + 1 && i < after.size() && !after[i].empty())
    {
        list->UpdateList();
        list->SelectProject(after[i]);
    }
    return true;
}

// ---- the demo project --------------------------------------------------------------------

bool ProjectController::LoadDemoProject()
{
    // Opening the demo leaves the current project like any other load does.
    if (mCurrentProjectName != kDemoProjectName &&
        AskBeforeLeaving("Do you want to save changes on " + mItemWord + " " + mCurrentProjectName +
                             " before closing it ?",
                         [this] { return LoadDemoNow(); }))
        return true;
    // Reached when the demo is already current or when no question was needed.
    return LoadDemoNow();
}

bool ProjectController::LoadDemoNow()
{
    const fs::path reserved = GetReservedFolder();
    const std::string demoFile = std::string(kDemoProjectName) + kProjectExtension;
    // The user's data folder may hold a demo of its own; otherwise the one
    // the instrument ships with is used, and only read.
    fs::path source = reserved / demoFile;
    std::error_code error;
    std::string shipped;
    if (!fs::is_regular_file(source, error) &&
        Resources::GetInstance()->FindFile("projects/reserved/" + demoFile, shipped))
        source = shipped;
    if (!fs::is_regular_file(source, error))
        return false;
    // Remembered for RestoreUserDemoProject, which goes back to this project when the demo is
    // closed.
    mPreviousProjectName = mCurrentProjectName;
    const fs::path setAside = reserved / (std::string(kDemoProjectName) + "_tmp" + kProjectExtension);
    const fs::path user = GetProjectFilePath(kDemoProjectName);
    try
    {
        if (fs::exists(fs::symlink_status(setAside)))
            fs::remove_all(setAside);
        // A project of the user that bears the demo's name is moved out of the way until the demo
        // is closed. The reserved folder may not exist yet when the shipped demo is the source.
        if (fs::exists(fs::symlink_status(user)))
        {
            fs::create_directories(reserved);
            fs::rename(user, setAside);
        }
        // The demo is opened as a copy, so saving it changes the copy and not the source. The copy
        // does not overwrite: a file still in this place makes it fail.
        fs::copy_file(source, user, fs::copy_options::none);
    }
    catch (const fs::filesystem_error& failure)
    {
        LogError(kLog, std::string("Cannot open the demo project: ") + failure.what());
        return false;
    }
    // Reloading is allowed because the current project may have the same name, and the question is
    // skipped because LoadDemoProject has already dealt with it.
    const bool loaded = LoadProject(kDemoProjectName, true, true, true);
    if (loaded && mProjectComponent != nullptr)
        if (PresetBrowserController* browser = mProjectComponent->GetPresetBrowserController())
            browser->GetPlaylistController().SelectPreset(1, false, false);
    // Called for its side effect on the information file; the names are not needed.
    GetProjectList();
    return loaded;
}

// Undoes LoadDemoNow in order: close the view, delete the demo copy, put the user's project back,
// then load the project that was open before.
void ProjectController::RestoreUserDemoProject()
{
    if (ProjectList* list = GetListComponent())
        list->ClosePlaylistView();
    // Frees the file name for the move below. If the demo is current, this also clears the current
    // name, so the views stop showing it.
    DeleteProject(kDemoProjectName);
    const fs::path setAside =
        fs::path(GetReservedFolder()) / (std::string(kDemoProjectName) + "_tmp" + kProjectExtension);
    std::error_code error;
    if (fs::exists(fs::symlink_status(setAside, error)))
    {
        fs::rename(setAside, GetProjectFilePath(kDemoProjectName), error);
        if (error)
            LogError(kLog, "Cannot put the user's project " + std::string(kDemoProjectName) +
                               " back: " + error.message());
    }
    const std::vector<std::string> names = GetProjectList();
    // The previous project is loaded only if it still exists. If none was open, the remembered
    // name is empty, matches nothing in the list, and no project is loaded.
    if (std::find(names.begin(), names.end(), mPreviousProjectName) != names.end())
        LoadProject(mPreviousProjectName, true, true, true);
}

} // namespace Velkaro::JuceVelkaroLib
