#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "basictools/Singleton.h"

namespace Velkaro
{

// Where resource files are looked for: the main resources folder that the
// plug-in sets, then search folders derived from the location of this
// module's binary. One instance per module, shared by every plug-in instance
// in the host process: every access to the folder lists is locked, and
// searches run on a copy, so a folder change on one thread never races a
// search on another.
class Resources : public CSingleton<Velkaro::Resources>
{
public:
    Resources();
    ~Resources() override;

    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The program-data folder without trailing separators; the maker's
    // shared folders are this + "/Velkaro/" + a sub-folder.
    std::string GetProgramDataFolder() const;

    // The file name of this module without its extension.
    std::string GetProductName() const;

    // Makes path the main resources folder, with a "/" appended when missing.
    void SetResourcesFolder(const std::string& path);

    // The main resources folder (ending with "/"); empty, with an error line,
    // while it is not set.
    std::string GetResourcesFolder() const;

    // Makes path the first search folder and the main resources folder; an
    // entry equal to it moves to the front instead of being added twice.
    void AddNewResourcesPath(const std::string& path);

    // Searches name; when found, out receives the folder followed by name.
    // warn logs a miss at warning level instead of info.
    bool FindFile(const std::string& name, std::string& out, bool warn = false);

    // The same search; outFolder receives only the folder (empty for an
    // absolute name).
    bool FindFileFolder(const std::string& name, std::string& outFolder, bool warn = false);

    // Search over the current main folder and search folders.
    bool SearchFile(const std::string& name, std::string& outFolder, bool warn);

    // The search itself: an absolute name is tested as it is; any other name
    // is tried in mainFolder, then in every entry of folders in order. Only
    // absolute folders are tried: nothing is ever resolved against the
    // process's working folder.
    static bool SearchFile(const std::string& name, std::string& outFolder, bool warn,
                           const std::string& mainFolder, const std::vector<std::string>& folders);

    // Fills the search folders once per object; true once they are filled.
    bool InitFolders();

    // A copy of the search folders (filled first when needed).
    std::vector<std::string> GetSearchFolders();

    // Whether this module is the GUI library's or the plug-in framework's
    // test program.
    bool IsGuiLibraryTestHost() const;
    bool IsWrapperTestHost() const;

    // The base folder of the maker's shared libraries, from this module's
    // location (the folder holding the bundle, or the folder above "data").
    static std::string GetBundleDataFolder();
    static std::string GetBundleDataParentFolder();

    // a = parent of path: when a's last component is "data", out = parent of a
    // and true; otherwise out = a and false.
    static bool GetSiblingDataFolder(const std::string& path, std::string& out);

    // The search folders as they are derived from a module path (exposed so
    // the derivation can be checked for any layout).
    static std::vector<std::string> MakeSearchFolders(const std::string& modulePath,
                                                      const std::string& programDataFolder,
                                                      const std::string& productName, bool log);

    // The bundle data folder derived from a module path.
    static std::string MakeBundleDataFolder(const std::string& modulePath);

    // The module's base name checked by the two test-host tests.
    static bool IsTestHostName(const std::string& moduleBaseName, const char* const* names);

private:
    void EnsureFolders();

    std::string mProgramDataFolder;
    std::string mProductName;
    std::string mModuleBaseName;

    // Guards mSearchFolders and mResourcesFolder, including their one-time
    // filling.
    mutable std::mutex mFoldersMutex;
    std::vector<std::string> mSearchFolders;
    std::string mResourcesFolder;
    std::atomic<bool> mFoldersReady{false};
};

} // namespace Velkaro
