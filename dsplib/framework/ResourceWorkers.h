#pragma once

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace Velkaro::engine
{

class ResourceWorkers;

// One user of the process's resource workers: a loader whose work runs as a
// series of passes, one at a time and in the order they were asked for,
// never two at once, on whichever worker is free.
class ResourceWorkClient
{
public:
    ResourceWorkClient() = default;
    virtual ~ResourceWorkClient() = default;
    ResourceWorkClient(const ResourceWorkClient&) = delete;
    ResourceWorkClient& operator=(const ResourceWorkClient&) = delete;

    // Worker thread: one pass over what the client has to do. Never throws.
    virtual void RunWorkerPass() noexcept = 0;
    // Worker thread: the slow round's look at what the client may free
    // (records let go of on a thread that posts no wake-up). Never throws.
    virtual void RunCollectionPass() noexcept = 0;

private:
    friend class ResourceWorkers;
    ResourceWorkClient* mNextSignalled = nullptr; // the list of signalled clients
    std::atomic<bool> mSignalled{false};          // in that list, or detached
    std::atomic<bool> mDetached{false};
    std::mutex mPassMutex; // held through a pass: two workers never run one client at once
    int mRunners = 0;      // workers that took the client; under the workers' mutex
};

// The worker threads every loader of the process shares: a few threads,
// sleeping until a loader is signalled, instead of one thread per loader
// waking on a poll. Signalling is what the audio thread does when it queues
// work or lets go of a record: an atomic exchange, a compare-and-swap push
// onto an intrusive list and a semaphore post, so it never locks or
// allocates. Once a second one worker runs the slow round, which lets every
// loader free what others let go of without a signal.
//
// One worker waits for work while the loaders are idle. A worker that
// starts a pass while no other is free starts a helper (up to a few in
// all), so that a loader signalled meanwhile does not wait for the pass;
// a helper left without a pass for the linger ends its thread.
//
// The first worker starts with the first attached client and every worker
// ends with the last one detached, so no thread runs this library's code
// once no loader is left (the library may then be unloaded).
class ResourceWorkers
{
public:
    static ResourceWorkers& Instance();

    // Owner's thread. Starts the threads if none run. Throws
    // std::system_error "thread constructor failed" when not one can be
    // created; the client is then not attached.
    void Attach(ResourceWorkClient& client);
    // Any thread, the audio thread included: lock-free and allocation-free.
    // A pass of the client runs after this call; calls made before that pass
    // starts are served by it. Does nothing once the client is detached.
    void Signal(ResourceWorkClient& client) noexcept;
    // Owner's thread: waits for a pass in progress to end, after which no
    // pass of the client runs again. Idempotent. Never called from the
    // client's own pass.
    void Detach(ResourceWorkClient& client) noexcept;

    // The workers running now: the first and its helpers.
    std::size_t GetThreadCount() const;
    // The most workers that run at once.
    static std::size_t GetThreadLimit() noexcept;
    // How long a helper waits for a pass before it ends; a helper already
    // waiting keeps the linger it started with.
    void SetHelperLinger(std::chrono::milliseconds linger) noexcept;

    static constexpr int kCollectionPeriodMs = 1000;
    static constexpr std::chrono::milliseconds kHelperLinger{5000};

private:
    ResourceWorkers() = default;
    ~ResourceWorkers() = delete;

    // A helper's thread; its record stays until the thread is joined.
    struct Helper
    {
        std::thread mThread;
        bool mEnded = false; // under mMutex: the thread left its loop
    };

    void StartLocked();
    void StopLocked() noexcept;
    // Under mMutex, on a worker about to run a pass: a helper starts when
    // no other worker is free and the limit allows one.
    void StartHelperIfAllBusyLocked() noexcept;
    // The first worker's loop (helper null), or a helper's.
    void WorkerLoop(Helper* helper) noexcept;
    // Under mMutex: the signalled clients moved into mReady, oldest first.
    void GatherSignalledLocked() noexcept;
    void RunCollectionRound() noexcept;

    std::atomic<ResourceWorkClient*> mSignalled{nullptr};
    sem_t mSemaphore{};
    bool mSemaphoreReady = false;

    mutable std::mutex mLifeMutex; // attach and detach: clients, the first worker
    std::vector<ResourceWorkClient*> mClients;
    std::thread mFirst;

    mutable std::mutex mMutex; // the workers' side: mReady, mStopping, runners, helpers
    std::condition_variable mPassEnded;
    std::deque<ResourceWorkClient*> mReady;
    bool mStopping = false;
    std::list<Helper> mHelpers;
    std::size_t mWorkers = 0; // running their loop, the first included
    std::size_t mBusy = 0;    // of those, in a pass
    std::atomic<std::int64_t> mHelperLingerMs{kHelperLinger.count()};
};

} // namespace Velkaro::engine
