#include "basictools/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basictools/ParallelFor.h"

namespace Velkaro
{

namespace
{

// Attempts at finding a temporary file name nobody else holds.
constexpr int kTemporaryNameAttempts = 100;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// Writes the whole of fd or reports the error number.
int WriteAll(int fd, const std::string& contents)
{
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Creates a new temporary file beside path, private to the user.
int CreateTemporary(const std::string& path, std::string& temporaryPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt)
    {
        temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The path a replacement of linkOrPath writes: a symbolic link is followed
// to its target. Empty with the reason in failure when it cannot be.
std::string ResolveReplacedPath(const std::string& linkOrPath, std::string& failure)
{
    // A relative path would land wherever the host's working folder is.
    if (linkOrPath.empty() || linkOrPath.front() != '/')
    {
        failure = "the path is not absolute";
        return {};
    }
    // Renaming over a symbolic link would replace the link itself; the new
    // contents belong to the file it points to.
    std::error_code error;
    if (std::filesystem::is_symlink(linkOrPath, error))
    {
        std::string path = std::filesystem::canonical(linkOrPath, error).string();
        if (error)
        {
            failure = "cannot follow the symbolic link: " + error.message();
            return {};
        }
        return path;
    }
    return linkOrPath;
}

} // namespace

StagedFile::~StagedFile()
{
    Discard();
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : mPath(std::move(other.mPath)), mTemporaryPath(std::move(other.mTemporaryPath))
{
    other.mTemporaryPath.clear();
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept
{
    if (this != &other)
    {
        Discard();
        mPath = std::move(other.mPath);
        mTemporaryPath = std::move(other.mTemporaryPath);
        other.mTemporaryPath.clear();
    }
    return *this;
}

std::string StagedFile::Stage(const std::string& linkOrPath, const std::string& contents, bool sync)
{
    Discard();
    std::string failure;
    const std::string path = ResolveReplacedPath(linkOrPath, failure);
    if (path.empty())
        return failure;

    struct stat existing
    {
    };
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return "the path exists and is not a regular file";

    std::string temporaryPath;
    const int fd = CreateTemporary(path, temporaryPath);
    if (fd < 0)
        return "cannot create a temporary file: " + ErrorText(errno);

    // An existing file keeps its permissions; a new one stays private.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        failure = "cannot set permissions: " + ErrorText(errno);
    if (failure.empty())
        if (const int error = WriteAll(fd, contents); error != 0)
            failure = "cannot write: " + ErrorText(error);
    if (failure.empty() && sync && ::fsync(fd) != 0)
        failure = "cannot flush: " + ErrorText(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = "cannot close: " + ErrorText(errno);
    if (!failure.empty())
    {
        ::unlink(temporaryPath.c_str());
        return failure;
    }
    mPath = path;
    mTemporaryPath = temporaryPath;
    return {};
}

std::string StagedFile::Sync() const
{
    if (mTemporaryPath.empty())
        return "nothing is staged";
    // The sync flushes the file itself, whichever descriptor asks for it.
    const int fd = ::open(mTemporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot reopen to flush: " + ErrorText(errno);
    std::string failure;
    if (::fsync(fd) != 0)
        failure = "cannot flush: " + ErrorText(errno);
    ::close(fd);
    return failure;
}

std::string StagedFile::Commit()
{
    if (mTemporaryPath.empty())
        return "nothing is staged";
    if (::rename(mTemporaryPath.c_str(), mPath.c_str()) != 0)
    {
        const std::string failure = "cannot replace the file: " + ErrorText(errno);
        Discard();
        return failure;
    }
    mTemporaryPath.clear();
    return {};
}

void StagedFile::Discard() noexcept
{
    if (!mTemporaryPath.empty())
        ::unlink(mTemporaryPath.c_str());
    mTemporaryPath.clear();
}

void SyncFolder(const std::string& folder)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

namespace
{
// The syncs wait on the disk, not the processor: far more of them than the
// machine has threads are worth running at once.
constexpr std::size_t kSyncWorkers = 64;
} // namespace

std::vector<std::string> SyncStagedFiles(const std::vector<const StagedFile*>& files)
{
    std::vector<std::string> failures(files.size());
    ParallelFor(files.size(), kSyncWorkers,
                [&](std::size_t i)
                {
                    if (files[i] != nullptr)
                        failures[i] = files[i]->Sync();
                });
    return failures;
}

void SyncFolders(const std::vector<std::string>& folders)
{
    ParallelFor(folders.size(), kSyncWorkers, [&](std::size_t i) { SyncFolder(folders[i]); });
}

std::string ReplaceFileContents(const std::string& linkOrPath, const std::string& contents)
{
    StagedFile staged;
    std::string failure = staged.Stage(linkOrPath, contents);
    if (failure.empty())
        failure = staged.Commit();
    if (!failure.empty())
        return failure;
    // Make the rename itself durable; the new file is complete either way.
    SyncFolder(std::filesystem::path(staged.GetPath()).parent_path().string());
    return {};
}

} // namespace Velkaro
