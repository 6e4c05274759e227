#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace Velkaro::WrapperLib
{

// The process's first instance opens its engine library and makes one
// processor of it on a thread of its own as soon as its contents file names
// the library, while the rest of that file is still being read: the engine
// starts what it builds once per process (the factory sample set) with its
// first processor, and the instance's activation waits for that build. The
// processor is destroyed once made; its destruction waits for the build, on
// the warm-up's thread. The instance's own engine, made later, finds the
// library open and the build under way.
//
// Threads: Start and Wait on any thread but the audio thread.
class EngineWarmUp
{
public:
    // The process's one warm-up; its destruction, as the plug-in's library
    // is unloaded, waits for the thread.
    static EngineWarmUp& Process();

    EngineWarmUp() = default;
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;
    ~EngineWarmUp();

    // Opens the engine library at libraryPath and makes and destroys one
    // processor of it, on the warm-up's thread; only the first call of an
    // object starts anything. False when nothing was started (a call
    // before, an empty path, no thread to be had): the instance's own
    // engine then does it all, as without a warm-up. A library that fails
    // to open or to give a processor is logged and left to the instance.
    bool Start(const std::string& libraryPath);

    // Until the warm-up's thread has ended (at once when none ran).
    void Wait();

private:
    static void Run(const std::string& libraryPath) noexcept;

    std::mutex mMutex;
    std::thread mThread;
    bool mStarted = false;
};

} // namespace Velkaro::WrapperLib
