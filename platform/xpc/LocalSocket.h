#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// Unix-domain socket helpers shared by the console's socket transport and the
// message-connection layer. Every socket they make is close-on-exec and
// non-blocking, every send suppresses the broken-pipe signal, and only peers
// running under this process's user are served: a socket is a door into the
// plug-in, so a second check (SO_PEERCRED) stands behind the file modes.
namespace Velkaro::Platform
{

// The private folder for local sockets and their lock files, ending with "/":
// $XDG_RUNTIME_DIR/Velkaro/ (else /tmp/Velkaro-<uid>/), under TAVORIN_ROOT +
// "/run/" when that is set. Created 0700; empty when it cannot be made, is a
// symbolic link or no folder, or another user owns it.
std::string GetLocalSocketFolder();

// Folder + "Velkaro." + name; empty when the folder is unusable or the name
// holds a "/" (it would leave the folder).
std::string GetLocalSocketPath(const std::string& name);

// Longest path an address can hold with its terminating zero: a longer one is
// refused, never cut (a cut path would name another socket).
std::size_t GetMaxLocalSocketPathLength();

// A non-blocking, close-on-exec stream socket; -1 on failure.
int CreateLocalStreamSocket();

// Opens (creating 0600, never following a link) the lock file and takes an
// exclusive lock without waiting; -1 when it cannot be opened or another
// process holds the lock. The lock is only taken on the file the path names
// at that moment.
int AcquireLockFile(const std::string& lockPath);

// Removes the lock file and then releases its lock (closes lockFd): a clean
// end leaves no file behind. A server killed without its end leaves both
// files; the next one locks the lock file and replaces the socket.
void ReleaseLockFile(int lockFd, const std::string& lockPath);

// The lock file of lockFd (held) names this process as its holder; a
// client reads it to tell whether the socket beside it is its own process's.
bool RecordLockHolder(int lockFd);
// The process id the lock file names; -1 when there is none or the file
// cannot be read.
long ReadLockHolder(const std::string& lockPath);

// Removes a stale socket file, binds fd to path (mode 0600) and listens.
// false when the path is too long or a step fails.
bool BindAndListen(int fd, const std::string& path, int backlog);

// Connects a fresh socket to path; -1 when the path is too long, nothing
// listens there, or the listener runs under another user.
int ConnectLocalSocket(const std::string& path);

// Accepts one pending connection as a non-blocking, close-on-exec descriptor.
// A peer of another user is closed at once; -1 then and on failure.
int AcceptLocalPeer(int listenFd);

// The uid of the process at the other end; false when it cannot be read.
bool GetPeerUid(int fd, uid_t& uid);

// poll() for one descriptor; true when one of events is reported (or an error
// or hang-up, which the next read or write will tell).
bool WaitForDescriptor(int fd, short events, int timeoutMs);

// send() without the broken-pipe signal.
ssize_t SendNoSignal(int fd, const void* data, std::size_t size);

// Little-endian 32-bit signed length as frames carry it.
void PutFrameLength(int32_t length, unsigned char* out);
int32_t GetFrameLength(const unsigned char* in);

} // namespace Velkaro::Platform
