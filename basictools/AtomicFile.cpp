#include "basictools/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

std::string ReplaceFileContents(const std::string& linkOrPath, const std::string& contents)
{
    // A relative path would land wherever the host's working folder is.
    if (linkOrPath.empty() || linkOrPath.front() != '/')
        return "the path is not absolute";

    // Renaming over a symbolic link would replace the link itself; the new
    // contents belong to the file it points to.
    std::string path = linkOrPath;
    std::error_code error;
    if (std::filesystem::is_symlink(linkOrPath, error))
    {
        path = std::filesystem::canonical(linkOrPath, error).string();
        if (error)
            return "cannot follow the symbolic link: " + error.message();
    }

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

    std::string failure;
    // An existing file keeps its permissions; a new one stays private.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        failure = "cannot set permissions: " + ErrorText(errno);
    if (failure.empty())
        if (const int error = WriteAll(fd, contents); error != 0)
            failure = "cannot write: " + ErrorText(error);
    if (failure.empty() && ::fsync(fd) != 0)
        failure = "cannot flush: " + ErrorText(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = "cannot close: " + ErrorText(errno);
    if (failure.empty() && ::rename(temporaryPath.c_str(), path.c_str()) != 0)
        failure = "cannot replace the file: " + ErrorText(errno);

    if (!failure.empty())
    {
        ::unlink(temporaryPath.c_str());
        return failure;
    }

    // Make the rename itself durable; the new file is complete either way.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

} // namespace Velkaro
