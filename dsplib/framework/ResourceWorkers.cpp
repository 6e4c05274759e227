#include "dsplib/framework/ResourceWorkers.h"

#include "basictools/ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace Velkaro::engine
{
namespace
{

std::size_t WorkerCount() noexcept
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(hardware / 4, 2, 4);
}

timespec MonotonicAfter(int milliseconds) noexcept
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += milliseconds / 1000;
    at.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L)
    {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

bool Passed(const timespec& at) noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > at.tv_sec || (now.tv_sec == at.tv_sec && now.tv_nsec >= at.tv_nsec);
}

} // namespace

ResourceWorkers& ResourceWorkers::Instance()
{
    // Never destroyed: a host may exit with instances open, whose loaders
    // still signal while the process's statics go.
    static ResourceWorkers* const workers = new ResourceWorkers();
    return *workers;
}

void ResourceWorkers::Attach(ResourceWorkClient& client)
{
    std::lock_guard<std::mutex> life(mLifeMutex);
    if (mThreads.empty())
        StartLocked();
    client.mDetached.store(false, std::memory_order_release);
    client.mSignalled.store(false, std::memory_order_release);
    mClients.push_back(&client);
}

void ResourceWorkers::Signal(ResourceWorkClient& client) noexcept
{
    if (client.mDetached.load(std::memory_order_acquire) ||
        client.mSignalled.exchange(true, std::memory_order_acq_rel))
        return;
    ResourceWorkClient* head = mSignalled.load(std::memory_order_relaxed);
    do
        client.mNextSignalled = head;
    while (!mSignalled.compare_exchange_weak(head, &client, std::memory_order_release,
                                             std::memory_order_relaxed));
    sem_post(&mSemaphore);
}

void ResourceWorkers::Detach(ResourceWorkClient& client) noexcept
{
    if (client.mDetached.exchange(true, std::memory_order_acq_rel))
        return;
    client.mSignalled.store(true, std::memory_order_release);
    {
        std::unique_lock<std::mutex> lock(mMutex);
        GatherSignalledLocked();
        mReady.erase(std::remove(mReady.begin(), mReady.end(), &client), mReady.end());
        mPassEnded.wait(lock, [&client] { return client.mRunners == 0; });
    }
    std::lock_guard<std::mutex> life(mLifeMutex);
    mClients.erase(std::remove(mClients.begin(), mClients.end(), &client), mClients.end());
    if (mClients.empty())
        StopLocked();
}

std::size_t ResourceWorkers::GetThreadCount() const
{
    std::lock_guard<std::mutex> life(mLifeMutex);
    return mThreads.size();
}

void ResourceWorkers::StartLocked()
{
    if (sem_init(&mSemaphore, 0, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "thread constructor failed");
    mSemaphoreReady = true;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = false;
    }
    const std::size_t count = WorkerCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        try
        {
            // The first worker also runs the slow collection round.
            mThreads.emplace_back(
                [this, i]
                {
                    NameCurrentThread("Tavorin loader");
                    WorkerLoop(i == 0);
                });
        }
        catch (const std::system_error& error)
        {
            if (!mThreads.empty())
                break; // fewer workers serve as well, only slower
            sem_destroy(&mSemaphore);
            mSemaphoreReady = false;
            throw std::system_error(error.code(), "thread constructor failed");
        }
    }
}

void ResourceWorkers::StopLocked() noexcept
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    for (std::size_t i = 0; i < mThreads.size(); ++i)
        sem_post(&mSemaphore);
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
    mThreads.clear();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReady.clear();
        mStopping = false;
    }
    mSignalled.store(nullptr, std::memory_order_release);
    if (mSemaphoreReady)
        sem_destroy(&mSemaphore);
    mSemaphoreReady = false;
}

void ResourceWorkers::GatherSignalledLocked() noexcept
{
    ResourceWorkClient* taken = mSignalled.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first: the oldest is appended first.
    const std::size_t end = mReady.size();
    for (; taken != nullptr; taken = taken->mNextSignalled)
        mReady.insert(mReady.begin() + static_cast<std::ptrdiff_t>(end), taken);
}

void ResourceWorkers::WorkerLoop(bool collects) noexcept
{
    timespec nextRound = MonotonicAfter(kCollectionPeriodMs);
    for (;;)
    {
        int waited = 0;
        if (collects)
            waited = sem_clockwait(&mSemaphore, CLOCK_MONOTONIC, &nextRound);
        else
            waited = sem_wait(&mSemaphore);
        if (waited != 0 && errno == EINTR)
            continue;
        ResourceWorkClient* client = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                return;
            if (waited == 0)
            {
                if (mReady.empty())
                    GatherSignalledLocked();
                if (!mReady.empty())
                {
                    client = mReady.front();
                    mReady.pop_front();
                    // Cleared before the pass: a signal from now on asks for
                    // another pass, after this one.
                    client->mSignalled.store(false, std::memory_order_release);
                    ++client->mRunners;
                }
            }
        }
        if (client != nullptr)
        {
            {
                std::lock_guard<std::mutex> pass(client->mPassMutex);
                if (!client->mDetached.load(std::memory_order_acquire))
                    client->RunWorkerPass();
            }
            std::lock_guard<std::mutex> lock(mMutex);
            --client->mRunners;
            mPassEnded.notify_all();
        }
        if (collects && Passed(nextRound))
        {
            RunCollectionRound();
            nextRound = MonotonicAfter(kCollectionPeriodMs);
        }
    }
}

void ResourceWorkers::RunCollectionRound() noexcept
{
    // A detach in progress holds the clients; the round waits for the next
    // second rather than for it (the detach may be joining this thread).
    std::unique_lock<std::mutex> life(mLifeMutex, std::try_to_lock);
    if (!life.owns_lock())
        return;
    for (ResourceWorkClient* client : mClients)
    {
        std::unique_lock<std::mutex> pass(client->mPassMutex, std::try_to_lock);
        if (pass.owns_lock() && !client->mDetached.load(std::memory_order_acquire))
            client->RunCollectionPass();
    }
}

} // namespace Velkaro::engine
