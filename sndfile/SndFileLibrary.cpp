#include "sndfile/SndFileLibrary.h"

#include <sys/stat.h>

#include <mutex>
#include <stdexcept>

#include "basictools/Paths.h"

namespace Velkaro
{
namespace
{

constexpr const char* kMakerFolderName = "Velkaro/";

struct ProcessBinding
{
    std::mutex mutex;
    std::vector<std::string> searchList; // empty: the default list
    std::shared_ptr<const SndFileLibrary> library;
};

// Never destroyed: sample loader threads of instances a host left open may
// still open files while the process exits, after the static teardown; the
// library stays mapped and its binding usable until the process is gone.
ProcessBinding& Binding()
{
    static ProcessBinding* const binding = new ProcessBinding;
    return *binding;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

template <typename Function>
void Bind(DynamicLibrary& library, const std::string& path, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(library.GetFunction(name));
    if (function == nullptr)
        throw std::runtime_error("ERROR : unable to load libsndfile at " + path + ": " +
                                 library.GetLastError());
}

} // namespace

SndFileLibrary::SndFileLibrary(const std::vector<std::string>& candidates)
{
    std::string firstFound;
    std::string reasons;
    for (const std::string& candidate : candidates)
    {
        const bool isPath = candidate.find('/') != std::string::npos;
        if (isPath && !IsRegularFile(candidate))
            continue;
        if (mLibrary.Load(candidate))
        {
            mPath = candidate;
            break;
        }
        // A bare name the system loader cannot open is simply not installed;
        // a file that exists but does not load is worth its own message.
        if (isPath && firstFound.empty())
        {
            firstFound = candidate;
            reasons = mLibrary.GetLastError();
        }
    }
    if (mPath.empty())
    {
        if (firstFound.empty())
            throw std::runtime_error("ERROR : unable to find libsndfile folder");
        throw std::runtime_error("ERROR : unable to load libsndfile at " + firstFound + ": " + reasons);
    }

    Bind(mLibrary, mPath, "sf_open", Open);
    Bind(mLibrary, mPath, "sf_close", Close);
    Bind(mLibrary, mPath, "sf_readf_float", ReadFloatFrames);
    Bind(mLibrary, mPath, "sf_seek", Seek);
    Bind(mLibrary, mPath, "sf_command", Command);
    Bind(mLibrary, mPath, "sf_strerror", ErrorText);
}

SndFileLibrary::~SndFileLibrary() = default;

std::shared_ptr<const SndFileLibrary> SndFileLibrary::Get()
{
    ProcessBinding& binding = Binding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    if (!binding.library)
    {
        const std::vector<std::string> candidates =
            binding.searchList.empty() ? DefaultSearchList() : binding.searchList;
        binding.library = std::make_shared<const SndFileLibrary>(candidates);
    }
    return binding.library;
}

std::vector<std::string> SndFileLibrary::DefaultSearchList()
{
    std::vector<std::string> candidates;
    std::string programData;
    if (GetSpecialFolder(SpecialFolder::ProgramData, programData) && !programData.empty())
        candidates.push_back(programData + kMakerFolderName + DynamicLibrary::kSndFileSystemName);
    candidates.emplace_back(DynamicLibrary::kSndFileSystemName);
    return candidates;
}

void SndFileLibrary::SetSearchList(std::vector<std::string> candidates)
{
    ProcessBinding& binding = Binding();
    std::shared_ptr<const SndFileLibrary> previous;
    {
        std::lock_guard<std::mutex> lock(binding.mutex);
        binding.searchList = std::move(candidates);
        previous = std::move(binding.library);
    }
    // previous is released here, outside the lock; open files still hold it.
}

std::vector<std::string> SndFileLibrary::GetSearchList()
{
    ProcessBinding& binding = Binding();
    std::lock_guard<std::mutex> lock(binding.mutex);
    return binding.searchList.empty() ? DefaultSearchList() : binding.searchList;
}

} // namespace Velkaro
