#include "basictools/MultiThreadLoader.h"

#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro
{

namespace
{

// Shared by every loader object of the module; lives until the module is
// unloaded. Nothing removes an entry, so a failed file is not read again.
struct LoadRegistry
{
    // Recursive so that a read which loads a further file through another
    // loader on the same thread does not deadlock on itself.
    std::recursive_mutex mMutex;
    std::map<std::string, int> mStatus;
};

LoadRegistry& GetRegistry()
{
    static LoadRegistry registry;
    return registry;
}

// Logging must not turn a recorded failure into an escaping exception.
template <typename... Args> void LogParseError(const Args&... args) noexcept
{
    try
    {
        GetLogger().Log("description", CLog::Error, args...);
    }
    catch (...)
    {
    }
}

// One file reached by several spellings ("a/../a/f.xml", a symbolic link)
// keeps one status, so it is never read twice into the same tables.
std::string LoadStatusKey(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path canonical =
        std::filesystem::weakly_canonical(std::filesystem::path(path), error);
    return error || canonical.empty() ? path : canonical.string();
}

} // namespace

MultiThreadLoader::~MultiThreadLoader() = default;

int MultiThreadLoader::Load(const std::string& path, const std::string& context)
{
    LoadRegistry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> lock(registry.mMutex);

    const std::string key = LoadStatusKey(path);
    const auto known = registry.mStatus.find(key);
    if (known != registry.mStatus.end() && known->second != kNotRead)
        return known->second;

    int status = kFailed;
    try
    {
        mFile = path;
        status = ReadContent(context);
    }
    catch (const std::exception& e)
    {
        LogParseError("[XML] Error on parse file ", path, " : ", e.what());
        status = kFailed;
    }
    catch (...)
    {
        LogParseError("[XML] Error on parse file ", path);
        status = kFailed;
    }

    registry.mStatus[key] = status;
    return status;
}

} // namespace Velkaro
