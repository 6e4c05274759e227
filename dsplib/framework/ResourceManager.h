#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "dsplib/framework/CommandQueue.h"

namespace Velkaro::engine
{

// One owning entry of the resource list: keeps a loaded record alive.
class ResourceBase
{
public:
    virtual ~ResourceBase() = default;
    virtual long UseCount() const noexcept = 0;
};

template <typename T> class Resource final : public ResourceBase
{
public:
    explicit Resource(std::shared_ptr<T> data) : mData(std::move(data)) {}
    long UseCount() const noexcept override { return mData.use_count(); }

private:
    std::shared_ptr<T> mData;
};

// Everything that crosses threads for one loader: a worker thread, a
// command queue towards it and one back towards the audio thread, and the
// list of published records.
//
// Every record the worker publishes is first added to the resource list, so
// the list holds a reference for as long as anybody else does: the audio
// thread only ever drops one of several references, and the worker frees a
// record once its list entry is the last reference (checked every pass).
//
// Threads: the audio thread pushes to the worker queue and runs
// ProcessAudioCommands; the worker runs the worker queue and the
// collection. The resource mutex is taken by the worker (and the owner's
// thread at destruction) only.
template <std::size_t SlotSize, std::size_t Capacity> class ResourceManager
{
public:
    using Queue = CommandQueue<SlotSize, Capacity>;
    static constexpr int kPollMs = 10;
    static constexpr const char* kLogCategory = "audio_engine";

    // Starts the worker. Throws std::system_error "thread constructor
    // failed" when the thread cannot be created; nothing is left running.
    ResourceManager()
    {
        try
        {
            mWorker = std::thread([this] { WorkerLoop(); });
        }
        catch (const std::system_error& error)
        {
            throw std::system_error(error.code(), "thread constructor failed");
        }
    }

    // Stops and joins the worker (a command in progress finishes first),
    // then destroys waiting commands unexecuted and the resource list.
    ~ResourceManager()
    {
        Stop();
        mToAudio.Clear();
        mToWorker.Clear();
        std::lock_guard<std::mutex> lock(mMutex);
        mResources.clear();
    }

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Sets the stop flag, wakes the worker from its pause and joins it.
    // Idempotent; the owner calls it before tearing down anything a queued
    // command refers to.
    void Stop() noexcept
    {
        {
            std::lock_guard<std::mutex> lock(mWakeMutex);
            mStop.store(true, std::memory_order_release);
        }
        mWake.notify_all();
        if (mWorker.joinable())
            mWorker.join();
    }

    bool IsStopping() const noexcept { return mStop.load(std::memory_order_acquire); }

    // Worker thread.
    template <typename T> void AddResource(std::shared_ptr<T> data)
    {
        auto entry = std::make_unique<Resource<T>>(std::move(data));
        std::lock_guard<std::mutex> lock(mMutex);
        mResources.push_back(std::move(entry));
    }

    // Worker thread to audio thread; false when the queue is full.
    template <typename C> bool PushToAudio(C&& command) { return mToAudio.Push(std::forward<C>(command)); }

    // Audio thread to worker thread; false when the queue is full.
    template <typename C> bool PushToWorker(C&& command) { return mToWorker.Push(std::forward<C>(command)); }

    // Audio thread: runs and destroys every waiting hand-over. The commands
    // only swap shared pointers, never the last reference.
    std::size_t ProcessAudioCommands() noexcept
    {
        std::size_t count = 0;
        try
        {
            count = mToAudio.ExecuteAll();
        }
        catch (...)
        {
            // Hand-over commands do not throw; nothing may leave the audio
            // thread's call even so.
        }
        return count;
    }

    // Worker thread (and tests): frees every record only the list still holds.
    void CollectResources()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::erase_if(mResources, [](const std::unique_ptr<ResourceBase>& entry)
                      { return !entry || entry->UseCount() < 2; });
    }

    std::size_t GetResourceCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mResources.size();
    }

    std::size_t GetAudioQueueSize() const noexcept { return mToAudio.Size(); }
    std::size_t GetWorkerQueueSize() const noexcept { return mToWorker.Size(); }

private:
    void WorkerLoop() noexcept
    {
        while (!IsStopping())
        {
            // Nothing may escape this thread: an escaping exception would end
            // the host. A failing pass is logged and the next pass goes on.
            try
            {
                CollectResources();
            }
            catch (const std::exception& error)
            {
                LogFailure(error.what());
            }
            catch (...)
            {
                LogFailure("unknown error");
            }
            while (!IsStopping())
            {
                try
                {
                    if (!mToWorker.RunOne())
                        break;
                }
                catch (const std::exception& error)
                {
                    LogFailure(error.what());
                }
                catch (...)
                {
                    LogFailure("unknown error");
                }
            }
            std::unique_lock<std::mutex> lock(mWakeMutex);
            mWake.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return IsStopping(); });
        }
    }

    static void LogFailure(const char* what) noexcept
    {
        try
        {
            GetLogger().Log(kLogCategory, CLog::Error, "resource worker: command failed: ", what);
        }
        catch (...)
        {
        }
    }

    std::vector<std::unique_ptr<ResourceBase>> mResources;
    mutable std::mutex mMutex; // guards mResources
    Queue mToWorker;
    Queue mToAudio;
    std::atomic<bool> mStop{false};
    // The worker's pause waits on this, so Stop need not wait out a pass.
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    std::thread mWorker;
};

} // namespace Velkaro::engine
