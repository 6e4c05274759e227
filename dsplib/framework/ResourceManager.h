#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "dsplib/framework/CommandQueue.h"
#include "dsplib/framework/ResourceWorkers.h"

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

// Everything that crosses threads for one loader: a command queue towards
// the process's resource workers (ResourceWorkers) and one back towards the
// audio thread, and the list of published records. The loader's commands
// run in order, one at a time, on whichever worker is free.
//
// Every record the worker publishes is first added to the resource list, so
// the list holds a reference for as long as anybody else does: the audio
// thread only ever drops one of several references, and the worker frees a
// record once its list entry is the last reference. It looks when the audio
// thread says it let go of one (ProcessAudioCommands after a hand-over,
// NoteReleased), at each pass, and in the workers' slow round.
//
// Threads: the audio thread pushes to the worker queue and runs
// ProcessAudioCommands; a worker runs the worker queue and the collection.
// The resource mutex is taken by the workers (and the owner's thread at
// destruction) only.
template <std::size_t SlotSize, std::size_t Capacity> class ResourceManager final : private ResourceWorkClient
{
public:
    using Queue = CommandQueue<SlotSize, Capacity>;
    static constexpr const char* kLogCategory = "audio_engine";

    // Attaches to the workers. Throws std::system_error "thread
    // constructor failed" when no worker thread can be created.
    ResourceManager() { ResourceWorkers::Instance().Attach(*this); }

    // Stops (a command in progress finishes first), then destroys waiting
    // commands unexecuted and the resource list.
    ~ResourceManager() override
    {
        Stop();
        mToAudio.Clear();
        mToWorker.Clear();
        std::lock_guard<std::mutex> lock(mMutex);
        mResources.clear();
    }

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Sets the stop flag and waits for a command in progress to finish; no
    // command runs afterwards. Idempotent; the owner calls it before tearing
    // down anything a queued command refers to.
    void Stop() noexcept
    {
        mStop.store(true, std::memory_order_release);
        ResourceWorkers::Instance().Detach(*this);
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

    // Audio thread to worker thread; false when the queue is full. Wakes a
    // worker for it.
    template <typename C> bool PushToWorker(C&& command)
    {
        if (!mToWorker.Push(std::forward<C>(command)))
            return false;
        ResourceWorkers::Instance().Signal(*this);
        return true;
    }

    // Audio thread: runs and destroys every waiting hand-over. The commands
    // only swap shared pointers, never the last reference; the references
    // they let go of are collected on a worker.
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
        if (count != 0)
            NoteReleased();
        return count;
    }

    // Audio thread (or any): a reference to a published record was let go
    // of; a worker frees the records only the list still holds. Lock-free
    // and allocation-free.
    void NoteReleased() noexcept { ResourceWorkers::Instance().Signal(*this); }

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
    // A worker: the records nobody else holds go, then the waiting commands
    // run, oldest first. Nothing may escape: an escaping exception would end
    // the host. A failing command is logged and the next one goes on.
    void RunWorkerPass() noexcept override
    {
        RunCollectionPass();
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
    }

    void RunCollectionPass() noexcept override
    {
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
};

} // namespace Velkaro::engine
