/*
 * Builds private paths for Unix-domain sockets, guards them with lock files, and opens, accepts
 * and frames traffic on them. A server gets its path from GetLocalSocketPath, takes the lock
 * beside it and then calls BindAndListen, which deletes whatever file is at the path, so the lock
 * has to come first. Connecting and accepting both compare the peer's uid with this process's
 * effective uid before handing out a descriptor. Failures come back as an empty string, -1 or
 * false.
 */
#include "platform/xpc/LocalSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace Velkaro::Platform
{
namespace
{

std::string GetEnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Makes one private folder level, or checks the one there: ours, a real
// folder, 0700.
bool EnsurePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat judges a symbolic link itself, so S_ISDIR refuses a link even when it points to a
    // folder of ours.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

// Creates each prefix that ends before a slash: "/a/b/run/" gives /a, /a/b and /a/b/run. Without
// the closing slash the last level would be left out, so the caller adds one.
bool MakeParents(const std::string& path)
{
    // Only the levels below TAVORIN_ROOT are ours to create; the XDG runtime
    // folder and /tmp already exist.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un& address, socklen_t& length)
{
    if (path.empty() || path.size() > GetMaxLocalSocketPathLength())
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    // Counts the terminating zero, which the memset left behind the path: a 20-byte path gives the
    // offset of sun_path plus 21.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

} // namespace

std::string GetLocalSocketFolder()
{
    std::string folder;
    const std::string root = GetEnvText("TAVORIN_ROOT");
    if (!root.empty())
    {
        const std::string base = root + "/run";
        if (!MakeParents(base + "/") || !EnsurePrivateFolder(base))
            return {};
        folder = base + "/Velkaro";
    }
    else
    {
        const std::string runtime = GetEnvText("XDG_RUNTIME_DIR");
        // A relative runtime folder is ignored, as it would depend on the working directory; the
        // uid in the /tmp name keeps users apart.
        if (!runtime.empty() && runtime.front() == '/')
            folder = runtime + "/Velkaro";
        else
            folder = "/tmp/Velkaro-" + std::to_string(::geteuid());
    }
    if (!EnsurePrivateFolder(folder))
        return {};
    return folder + "/";
}

std::string GetLocalSocketPath(const std::string& name)
{
    // A zero byte would end the path early in the C calls and so name another file.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    const std::string folder = GetLocalSocketFolder();
    if (folder.empty())
        return {};
    return folder + "Velkaro." + name;
}

std::size_t GetMaxLocalSocketPathLength()
{
    return sizeof(sockaddr_un::sun_path) - 1;
}

int CreateLocalStreamSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

int AcquireLockFile(const std::string& lockPath)
{
    // A server that ends removes its lock file while it holds the lock, so a
    // lock taken on a file no longer at the path guards nothing: that
    // server's waiter opens the path again and locks the file there.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(fd);
            return -1;
        }
        struct stat named
        {
        };
        // The same device and inode show that the path still names the locked file. Otherwise
        // closing fd drops the lock and the next attempt opens the path afresh.
        if (::lstat(lockPath.c_str(), &named) == 0 && named.st_dev == info.st_dev &&
            named.st_ino == info.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

void ReleaseLockFile(int lockFd, const std::string& lockPath)
{
    // Without the lock the file may belong to another server, so it is left alone.
    if (lockFd < 0)
        return;
    // Removed while still held: nobody can lock this file and take it for
    // the path's.
    ::unlink(lockPath.c_str());
    ::close(lockFd);
}

bool RecordLockHolder(int lockFd)
{
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Truncating first keeps old digits out: "99\n" written over "12345\n" would leave "99\n45\n".
    return ::ftruncate(lockFd, 0) == 0 &&
           ::pwrite(lockFd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

long ReadLockHolder(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const ssize_t got = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // "4242\n" gives 4242; text without a leading number, "0" and "-7" give -1.
    return end != text && pid > 0 ? pid : -1;
}

bool BindAndListen(int fd, const std::string& path, int backlog)
{
    sockaddr_un address{};
    socklen_t length = 0;
    if (!FillAddress(path, address, length))
        return false;
    ::unlink(path.c_str());
    // No umask here: it is the whole host process's, and other threads may
    // be creating files meanwhile. The folder is private (0700), so nobody
    // else reaches the socket in the moment before its own mode is set.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length);
    if (bound != 0)
        return false;
    // Set before listen: until then connection attempts are refused.
    if (::chmod(path.c_str(), 0600) != 0)
        return false;
    return ::listen(fd, backlog) == 0;
}

int ConnectLocalSocket(const std::string& path)
{
    sockaddr_un address{};
    socklen_t length = 0;
    if (!FillAddress(path, address, length))
        return -1;
    const int fd = CreateLocalStreamSocket();
    if (fd < 0)
        return -1;
    uid_t uid = 0;
    // The socket is non-blocking, so a full backlog fails here at once instead of waiting.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || !GetPeerUid(fd, uid) ||
        uid != ::geteuid())
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

int AcceptLocalPeer(int listenFd)
{
    // Linux does not pass the listener's flags on to accepted sockets, so they are given again.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    uid_t uid = 0;
    if (!GetPeerUid(fd, uid) || uid != ::geteuid())
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool GetPeerUid(int fd, uid_t& uid)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    uid = credentials.uid;
    return true;
}

bool WaitForDescriptor(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    int result = 0;
    do
        result = ::poll(&entry, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    // A timeout and a poll error both give false. An interrupted poll starts over with the full
    // timeout, so signals can lengthen the wait.
    return result > 0;
}

ssize_t SendNoSignal(int fd, const void* data, std::size_t size)
{
    return ::send(fd, data, size, MSG_NOSIGNAL);
}

void PutFrameLength(int32_t length, unsigned char* out)
{
    const auto value = static_cast<uint32_t>(length);
    // Lowest byte first: 300 (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

int32_t GetFrameLength(const unsigned char* in)
{
    uint32_t value = 0;
    // Widened before the shift, as a byte of 0x80 or more shifted by 24 would overflow an int. FF
    // FF FF FF reads as -1, so callers must check the range.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(value);
}

} // namespace Velkaro::Platform
