#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Velkaro::Platform
{

// Calls back on the message thread when a file is written, by this process
// or another: the kernel's notification of its folder, watched by the
// message loop, so nobody polls. Writes to the file itself and to the
// journal files a database keeps beside it ("-wal", "-journal") count, as
// do the file's creation and a file moved into its place. Several writes
// may come as one call.
//
// Make on the message thread; the destructor, on any thread, waits for a
// call under way, after which none comes. Never destroy a watch from inside
// its own call. IsWatching()
// is false where no notification could be set up (no such folder, no
// message loop to watch it, the kernel's limit of watches reached): the
// caller then polls as before.
class FileChangeWatch
{
public:
    FileChangeWatch(const std::string& path, std::function<void()> onChange);
    ~FileChangeWatch();
    FileChangeWatch(const FileChangeWatch&) = delete;
    FileChangeWatch& operator=(const FileChangeWatch&) = delete;

    bool IsWatching() const noexcept { return mState != nullptr; }

private:
    struct State;
    std::shared_ptr<State> mState;
};

} // namespace Velkaro::Platform
