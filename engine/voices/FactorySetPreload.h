#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace Velkaro::engine
{

// Builds the factory sample set on a thread of its own, so that the
// processor's set-up returns at once and the host's set-up that follows (its
// parameters, its presets, its programs) runs beside the conversion instead
// of after it. The first offline block, which the plug-in plays while the
// host activates it, waits until IsRunning turns false: the host's first
// real-time block still finds every factory sample in memory.
//
// One per processor. Threads: Start and the destructor on the set-up's
// thread; IsRunning on any, the audio thread's included (a load of one flag).
class FactorySetPreload
{
public:
    FactorySetPreload() = default;
    FactorySetPreload(const FactorySetPreload&) = delete;
    FactorySetPreload& operator=(const FactorySetPreload&) = delete;

    // Waits for a build still running: it uses the owner's loaders.
    ~FactorySetPreload();

    // Runs build on the preload's thread, once: a later call returns at
    // once. Where no thread can be started, build runs here.
    void Start(std::function<void()> build);

    bool IsRunning() const noexcept { return mRunning.load(std::memory_order_acquire); }

private:
    void Run(const std::function<void()>& build) noexcept;

    std::thread mThread;
    std::atomic<bool> mRunning{false};
};

} // namespace Velkaro::engine
