/*
 * Turns the path of the running binary into an ordered list of folders and looks resource files up
 * in them. The constructor fixes the program-data folder and the product name; the list is built
 * from these on the first search or list change, under the same mutex that guards later edits. A
 * lookup copies the main folder and the list, then tests one candidate after another on disk and
 * stops at the first hit. The remaining functions derive shared data folders from the binary's
 * location by plain text cutting, without checking that the results exist.
 */
#include "basictools/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"

namespace Velkaro
{

namespace
{

constexpr const char* kCategory = "description";

// The plug-in binary sits in Contents/<architecture> inside its bundle.
constexpr std::string_view kBundleBinaryFolder = "Contents/x86_64-linux";

// Product names renamed at construction so that two editions of one product
// share a program-data folder: {earlier edition, current edition}. None yet.
constexpr std::array<std::pair<const char*, const char*>, 0> kProductRenames{};

// Both spellings appear because the base name compared with them keeps a leading "lib". The
// closing nullptr ends the walk in IsTestHostName, so it must stay last.
constexpr const char* kGuiLibraryTestHosts[] = {"jucevelkarolibtests", "libjucevelkarolibtests",
                                                "jucevelkarolib_tests", nullptr};
constexpr const char* kWrapperTestHosts[] = {"wrapperlibtests", "libwrapperlibtests", "wrapperlib_tests",
                                             nullptr};

template <typename... Args> void LogLine(int level, const Args&... args)
{
    GetLogger().Log(kCategory, level, args...);
}

// Follows symbolic links and accepts directories too. Any stat failure counts as missing,
// including a dangling link or a parent folder that may not be entered.
bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Trailing separators go first, because "/a/data/" would otherwise give an empty name instead of
// "data".
std::string LastComponent(const std::string& folder)
{
    return GetFileName(RemoveTrailingSeparators(folder));
}

// Going up too far is harmless: "/a/b" gives "/a", then an empty text, which stays empty on
// further steps.
std::string ParentTimes(std::string path, int times)
{
    for (int i = 0; i < times; ++i)
        path = GetParentFolder(path);
    return path;
}

// The size test must come first: with a shorter text the unsigned subtraction would wrap and
// compare would throw.
bool EndsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// The three strings set here are not written again afterwards, which is why their readers take no
// lock.
Resources::Resources()
{
    GetSpecialFolder(SpecialFolder::ProgramData, mProgramDataFolder);
    LogLine(CLog::Info, "[CONF] ProgramData Path : ", mProgramDataFolder);
    mProgramDataFolder = RemoveTrailingSeparators(mProgramDataFolder);

    const std::string modulePath = GetDyLibFullPath();
    LogLine(CLog::Notice, "[CONF] GetDyLibFullPath filename:", modulePath);
    if (!modulePath.empty())
    {
        mModuleBaseName = RemoveFileExtension(GetFileName(modulePath));
        mProductName = mModuleBaseName;
        // A match does not end the loop, so a later pair can rename the new name again. With an
        // empty table the product name equals the module's base name.
        for (const auto& [earlier, current] : kProductRenames)
            if (mProductName == earlier)
                mProductName = current;
        LogLine(CLog::Notice, "[CONF] productname:", mProductName);
    }
    else
    {
        LogLine(CLog::Notice, "[CONF] DyLibFullPath not found - Path : ", modulePath);
    }
}

Resources::~Resources() = default;

std::string Resources::GetProgramDataFolder() const
{
    return mProgramDataFolder;
}

std::string Resources::GetProductName() const
{
    return mProductName;
}

// The closing "/" matters because searches join folder and name by plain concatenation. An empty
// path stays empty and so unsets the main folder; the search list is not touched.
void Resources::SetResourcesFolder(const std::string& path)
{
    std::string folder = path;
    if (!folder.empty() && folder.back() != '/')
        folder += "/";
    std::lock_guard<std::mutex> lock(mFoldersMutex);
    mResourcesFolder = std::move(folder);
}

// The text is copied under the lock and the error is logged after releasing it, so logging does
// not hold up other threads.
std::string Resources::GetResourcesFolder() const
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mFoldersMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        LogLine(CLog::Error, "Resources Folder not yet defined");
    return folder;
}

void Resources::AddNewResourcesPath(const std::string& path)
{
    LogLine(CLog::Info, "AddNewResourcesPath : ", path);
    // The list must be filled before the insertion, since the filling assigns the whole list and
    // would discard an entry added earlier. It must also precede the lock below, because
    // InitFolders takes the same non-recursive mutex.
    EnsureFolders();
    if (path.empty())
        return;
    std::string folder = path;
    if (folder.back() != '/')
        folder += "/";
    std::lock_guard<std::mutex> lock(mFoldersMutex);
    // Equality is textual, after the "/" was added: "/r" and "/r/" are one entry, "/r/./" is
    // another. Adding C to the list A, B, C gives C, A, B.
    mSearchFolders.erase(std::remove(mSearchFolders.begin(), mSearchFolders.end(), folder),
                         mSearchFolders.end());
    mSearchFolders.insert(mSearchFolders.begin(), folder);
    mResourcesFolder = folder;
}

// For an absolute name the search leaves out empty, so appending name yields the name itself. name
// and out must be different strings, as out is overwritten before name is read again.
bool Resources::FindFile(const std::string& name, std::string& out, bool warn)
{
    if (!SearchFile(name, out, warn))
        return false;
    out += name;
    return true;
}

bool Resources::FindFileFolder(const std::string& name, std::string& outFolder, bool warn)
{
    return SearchFile(name, outFolder, warn);
}

bool Resources::SearchFile(const std::string& name, std::string& outFolder, bool warn)
{
    EnsureFolders();
    std::string mainFolder;
    std::vector<std::string> folders;
    {
        std::lock_guard<std::mutex> lock(mFoldersMutex);
        mainFolder = mResourcesFolder;
        folders = mSearchFolders;
    }
    return SearchFile(name, outFolder, warn, mainFolder, folders);
}

// On a miss, outFolder is cleared for a name starting with "/" or "~" but keeps its old content
// for any other name. An empty name matches the first searched folder that exists.
bool Resources::SearchFile(const std::string& name, std::string& outFolder, bool warn,
                           const std::string& mainFolder, const std::vector<std::string>& folders)
{
    const int missLevel = warn ? CLog::Warning : CLog::Info;

    // A "~" name is not expanded and would otherwise name a folder "~" in the
    // working folder: it is refused like a missing absolute path.
    if (!name.empty() && (name[0] == '/' || name[0] == '~'))
    {
        outFolder.clear();
        if (name[0] == '/' && Exists(name))
            return true;
        LogLine(missLevel, "[CONF] File not found: ", name);
        return false;
    }

    // Folders that are not absolute (an unset main folder, an empty entry)
    // would resolve against the working folder and are skipped.
    auto isSearchable = [](const std::string& folder) { return !folder.empty() && folder[0] == '/'; };

    if (isSearchable(mainFolder))
    {
        const std::string path = mainFolder + name;
        if (Exists(path))
        {
            outFolder = mainFolder;
            LogLine(CLog::Info, "[CONF] File found on ", path);
            return true;
        }
    }

    // Collects the paths tried from the list for the miss message; the main folder's path is not
    // among them.
    std::string tried;
    for (const std::string& folder : folders)
    {
        if (!isSearchable(folder))
            continue;
        const std::string path = folder + name;
        if (Exists(path))
        {
            outFolder = folder;
            LogLine(CLog::Info, "[CONF] File found on ", path);
            return true;
        }
        tried += path + "\n";
    }
    LogLine(missLevel, "[CONF] File not found on ", tried);
    return false;
}

// The acquire load pairs with the release in InitFolders, so once the flag is seen set, the filled
// list is visible and the lock can be skipped here.
void Resources::EnsureFolders()
{
    if (!mFoldersReady.load(std::memory_order_acquire))
        InitFolders();
}

bool Resources::InitFolders()
{
    std::lock_guard<std::mutex> lock(mFoldersMutex);
    // Tested again under the lock, as another thread may have filled the list while this one
    // waited; the mutex already gives the ordering, so a relaxed load is enough. The flag is set
    // only after the list is assigned.
    if (!mFoldersReady.load(std::memory_order_relaxed))
    {
        mSearchFolders = MakeSearchFolders(GetDyLibFullPath(), mProgramDataFolder, mProductName, true);
        mFoldersReady.exchange(true, std::memory_order_acq_rel);
    }
    return true;
}

std::vector<std::string> Resources::GetSearchFolders()
{
    EnsureFolders();
    std::lock_guard<std::mutex> lock(mFoldersMutex);
    return mSearchFolders;
}

// The order of the add calls is the search priority. For "/u/w/b/P/Contents/x86_64-linux/P.so", p1
// is the binary's folder, p2 "/u/w/b/P/Contents", p3 "/u/w/b/P", p4 "/u/w/b" and p6 "/u", so the
// first working-copy entry is "/u/data/resources/". Each entry has to end with "/".
std::vector<std::string> Resources::MakeSearchFolders(const std::string& modulePath,
                                                      const std::string& programDataFolder,
                                                      const std::string& productName, bool log)
{
    const std::string p1 = ParentTimes(modulePath, 1);
    const std::string p2 = ParentTimes(modulePath, 2);
    const std::string p3 = ParentTimes(modulePath, 3);
    const std::string p4 = ParentTimes(modulePath, 4);
    const std::string p6 = ParentTimes(modulePath, 6);

    std::vector<std::string> folders;
    auto add = [&](const std::string& folder, const char* logText)
    {
        folders.push_back(folder);
        if (log && logText != nullptr)
            LogLine(CLog::Notice, logText, folder);
    };

    const std::string binaryFolder = p1 + "/";
    add(binaryFolder, "[CONF] Get Current Binary Folder absolute path:");
    add(binaryFolder + "resources/", nullptr);
    const std::string bundleFolder = p4 + "/";
    add(bundleFolder, "[CONF] Get Current Bundle absolute path:");
    add(bundleFolder + "resources/", nullptr);
    const std::string bundleResources = p2 + "/Resources/";
    add(bundleResources, "[CONF] Get Current Bundle Resources path:");
    add(bundleResources + "resources/", nullptr);
    add(p6 + "/data/resources/", "[CONF] Get Working copy resources folder:");
    // The bare name would be tried here relative to the working folder; that
    // entry is left out on purpose.
    add(p3 + "/data/resources/", "[CONF] Get Working copy resources folder:");
    const std::string productFolder = programDataFolder + "/Velkaro/" + productName + "/";
    add(productFolder, "[CONF] Get Program Data Product Absolute path:");
    add(productFolder + "resources/", nullptr);
    return folders;
}

// Compares whole names, case-sensitively; names must end with a nullptr entry.
bool Resources::IsTestHostName(const std::string& moduleBaseName, const char* const* names)
{
    for (; *names != nullptr; ++names)
        if (moduleBaseName == *names)
            return true;
    return false;
}

// Uses the module's base name rather than the product name, so an entry in kProductRenames cannot
// change the answer.
bool Resources::IsGuiLibraryTestHost() const
{
    return IsTestHostName(mModuleBaseName, kGuiLibraryTestHosts);
}

bool Resources::IsWrapperTestHost() const
{
    return IsTestHostName(mModuleBaseName, kWrapperTestHosts);
}

// Inside a bundle the three levels "x86_64-linux", "Contents" and the bundle itself are removed
// first: "/a/data/P/Contents/x86_64-linux/P.so" becomes "/a/data", and the "data" case returns
// "/a". With "/a/b/s" in place of "/a/data", two more levels are cut, which also gives "/a".
std::string Resources::MakeBundleDataFolder(const std::string& modulePath)
{
    std::string folder = GetParentFolder(modulePath);
    if (folder.size() > kBundleBinaryFolder.size() && EndsWith(folder, kBundleBinaryFolder))
        folder = ParentTimes(folder, 3);
    if (LastComponent(folder) == "data")
        return GetParentFolder(folder);
    return ParentTimes(folder, 2);
}

std::string Resources::GetBundleDataFolder()
{
    return MakeBundleDataFolder(GetDyLibFullPath());
}

std::string Resources::GetBundleDataParentFolder()
{
    return GetParentFolder(GetBundleDataFolder());
}

// out is written in both cases: "/a/data/x" gives "/a" and true, "/a/b/x" gives "/a/b" and false.
bool Resources::GetSiblingDataFolder(const std::string& path, std::string& out)
{
    const std::string parent = GetParentFolder(path);
    if (LastComponent(parent) == "data")
    {
        out = GetParentFolder(parent);
        return true;
    }
    out = parent;
    return false;
}

} // namespace Velkaro
