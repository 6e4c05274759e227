#include "platform/toolkit/FileChangeWatch.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

namespace Velkaro::Platform
{

// Shared with the message loop's callback, which may run once more after
// the watch is gone: it then finds nobody to call.
struct FileChangeWatch::State
{
    ~State()
    {
        if (mFd >= 0)
            ::close(mFd);
    }

    // The name is one of the file's: the file or a journal beside it.
    bool Concerns(const char* name) const
    {
        const std::string_view seen(name);
        return seen == mName || seen == mName + "-wal" || seen == mName + "-journal";
    }

    int mFd = -1;
    std::string mName;
    std::function<void()> mOnChange;
    // Held while the callback runs: the watch's end waits for it.
    std::mutex mCallMutex;
    bool mAlive = true;
};

FileChangeWatch::FileChangeWatch(const std::string& path, std::function<void()> onChange)
{
    const std::filesystem::path file(path);
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    auto state = std::make_shared<State>();
    state->mName = file.filename().string();
    state->mOnChange = std::move(onChange);
    state->mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state->mFd < 0 || state->mName.empty())
        return;
    if (::inotify_add_watch(state->mFd, folder.c_str(),
                            IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) < 0)
        return;
    std::weak_ptr<State> weak = state;
    juce::LinuxEventLoop::registerFdCallback(
        state->mFd,
        [weak](int fd)
        {
            // Gone: the descriptor may be another's by now.
            const std::shared_ptr<State> watch = weak.lock();
            if (!watch)
                return;
            alignas(inotify_event) std::array<char, 4096> buffer{};
            bool concerned = false;
            for (;;)
            {
                const ssize_t length = ::read(fd, buffer.data(), buffer.size());
                if (length <= 0)
                    break;
                for (ssize_t at = 0; at < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                    if ((event->mask & IN_Q_OVERFLOW) != 0 ||
                        (event->len > 0 && watch->Concerns(event->name)))
                        concerned = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            if (!concerned)
                return;
            const std::lock_guard<std::mutex> call(watch->mCallMutex);
            if (watch->mAlive)
                watch->mOnChange();
        });
    // With no message loop to watch it, registering did nothing.
    const std::vector<int> watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    if (std::find(watched.begin(), watched.end(), state->mFd) == watched.end())
        return;
    mState = std::move(state);
}

FileChangeWatch::~FileChangeWatch()
{
    if (!mState)
        return;
    {
        const std::lock_guard<std::mutex> call(mState->mCallMutex);
        mState->mAlive = false;
    }
    juce::LinuxEventLoop::unregisterFdCallback(mState->mFd);
}

} // namespace Velkaro::Platform
