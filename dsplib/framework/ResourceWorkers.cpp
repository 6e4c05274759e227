/*
 * Runs the passes of attached clients on one lasting worker and a few helpers. A signal pushes its
 * client onto a lock-free list and posts the semaphore; a worker that takes a post moves that list
 * into the ready queue under mMutex, takes the front client and runs its pass under the client's
 * own mutex. mLifeMutex covers attaching, detaching and the periodic collection round, and is
 * taken before mMutex where both are held. Detaching withdraws the client, waits for workers that
 * took it, and joins the threads when the last client goes.
 */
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

timespec MonotonicAfter(std::int64_t milliseconds) noexcept
{
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += static_cast<time_t>(milliseconds / 1000);
    at.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    // Both parts are below one second, so a single carry is enough: 2500 ms after 10.7 s gives 12
    // s and 1.2e9 ns, which becomes 13.2 s.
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
    if (!mFirst.joinable())
        StartLocked();
    client.mDetached.store(false, std::memory_order_release);
    client.mSignalled.store(false, std::memory_order_release);
    mClients.push_back(&client);
}

void ResourceWorkers::Signal(ResourceWorkClient& client) noexcept
{
    // The exchange lets one caller in: while the client is queued, later signals return here and
    // add neither a second link nor a post.
    if (client.mDetached.load(std::memory_order_acquire) ||
        client.mSignalled.exchange(true, std::memory_order_acq_rel))
        return;
    ResourceWorkClient* head = mSignalled.load(std::memory_order_relaxed);
    // A failed exchange reloads head, so the link is written again before each try. The release
    // order makes it visible to the worker that takes the list.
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
        // The client may still be in the lock-free list, which can only be taken whole; moving it
        // all to mReady lets this one be erased there. Its post stays behind and may wake a worker
        // that finds no client.
        GatherSignalledLocked();
        mReady.erase(std::remove(mReady.begin(), mReady.end(), &client), mReady.end());
        mPassEnded.wait(lock, [&client] { return client.mRunners == 0; });
    }
    // A collection round holds this mutex to its end, so none is using the client once it is
    // erased.
    std::lock_guard<std::mutex> life(mLifeMutex);
    mClients.erase(std::remove(mClients.begin(), mClients.end(), &client), mClients.end());
    if (mClients.empty())
        StopLocked();
}

std::size_t ResourceWorkers::GetThreadCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWorkers;
}

std::size_t ResourceWorkers::GetThreadLimit() noexcept
{
    const unsigned hardware = std::thread::hardware_concurrency();
    // The hardware count may be 0 when unknown, which gives 2; 12 threads give 3, and 32 give 4.
    return std::clamp<std::size_t>(hardware / 4, 2, 4);
}

void ResourceWorkers::SetHelperLinger(std::chrono::milliseconds linger) noexcept
{
    mHelperLingerMs.store(std::max<std::int64_t>(linger.count(), 0), std::memory_order_relaxed);
}

void ResourceWorkers::StartLocked()
{
    if (sem_init(&mSemaphore, 0, 0) != 0)
        throw std::system_error(errno, std::generic_category(), "thread constructor failed");
    mSemaphoreReady = true;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = false;
        mWorkers = 1;
        mBusy = 0;
    }
    try
    {
        // The first worker also runs the slow collection round.
        mFirst = std::thread(
            [this]
            {
                NameCurrentThread("Tavorin loader");
                WorkerLoop(nullptr);
            });
    }
    catch (const std::system_error& error)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mWorkers = 0;
        }
        sem_destroy(&mSemaphore);
        mSemaphoreReady = false;
        throw std::system_error(error.code(), "thread constructor failed");
    }
}

void ResourceWorkers::StopLocked() noexcept
{
    std::size_t running = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        running = mWorkers;
    }
    // One post for every worker in its loop: each takes one and leaves.
    for (std::size_t i = 0; i < running; ++i)
        sem_post(&mSemaphore);
    // mMutex is free during the joins, since a leaving worker has to take it to see mStopping.
    if (mFirst.joinable())
        mFirst.join();
    // No helper starts once stopping: the list is complete.
    std::list<Helper> helpers;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        helpers.swap(mHelpers);
    }
    for (Helper& helper : helpers)
        if (helper.mThread.joinable())
            helper.mThread.join();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReady.clear();
        mStopping = false;
        mWorkers = 0;
        mBusy = 0;
    }
    mSignalled.store(nullptr, std::memory_order_release);
    if (mSemaphoreReady)
        sem_destroy(&mSemaphore);
    mSemaphoreReady = false;
}

void ResourceWorkers::StartHelperIfAllBusyLocked() noexcept
{
    // mBusy already includes the calling worker: with one worker, now in a pass, 1 < 1 is false
    // and a helper may start.
    if (mStopping || mBusy < mWorkers || mWorkers >= GetThreadLimit())
        return;
    // The helpers that ended have left the lock for good: joined at once.
    for (auto helper = mHelpers.begin(); helper != mHelpers.end();)
    {
        if (!helper->mEnded)
        {
            ++helper;
            continue;
        }
        if (helper->mThread.joinable())
            helper->mThread.join();
        helper = mHelpers.erase(helper);
    }
    try
    {
        // A list keeps its elements in place, so the reference the thread holds stays good while
        // other records are erased.
        Helper& helper = mHelpers.emplace_back();
        try
        {
            helper.mThread = std::thread(
                [this, &helper]
                {
                    NameCurrentThread("Tavorin loader");
                    WorkerLoop(&helper);
                });
            // Still under mMutex, so the helper cannot lower the count before it is raised here.
            ++mWorkers;
        }
        catch (...)
        {
            mHelpers.pop_back();
        }
    }
    catch (...)
    {
        // No helper: the workers running serve as well, only slower.
    }
}

void ResourceWorkers::GatherSignalledLocked() noexcept
{
    ResourceWorkClient* taken = mSignalled.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first: the oldest is appended first.
    const std::size_t end = mReady.size();
    // Inserting at the old end reverses the list: with X already queued, C, B, A taken in that
    // order leave X, A, B, C.
    for (; taken != nullptr; taken = taken->mNextSignalled)
        mReady.insert(mReady.begin() + static_cast<std::ptrdiff_t>(end), taken);
}

void ResourceWorkers::WorkerLoop(Helper* helper) noexcept
{
    const bool collects = helper == nullptr;
    timespec nextRound = MonotonicAfter(kCollectionPeriodMs);
    for (;;)
    {
        int waited = 0;
        if (collects)
        {
            // The deadline stays fixed across wake-ups, so steady signals cannot put the
            // collection round off.
            waited = sem_clockwait(&mSemaphore, CLOCK_MONOTONIC, &nextRound);
        }
        else
        {
            const timespec lingerEnd = MonotonicAfter(mHelperLingerMs.load(std::memory_order_relaxed));
            waited = sem_clockwait(&mSemaphore, CLOCK_MONOTONIC, &lingerEnd);
        }
        if (waited != 0 && errno == EINTR)
            continue;
        ResourceWorkClient* client = nullptr;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStopping)
                return;
            if (waited != 0 && !collects)
            {
                // A post that comes now stays counted for the first worker.
                helper->mEnded = true;
                --mWorkers;
                return;
            }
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
                    // Raised under the lock that took the client off mReady, so Detach either
                    // erases it there or waits for this worker.
                    ++client->mRunners;
                    ++mBusy;
                    StartHelperIfAllBusyLocked();
                }
            }
        }
        if (client != nullptr)
        {
            {
                // A client signalled during its pass may be taken by a second worker, which waits
                // here. mDetached is read after the wait, because a detach may have begun
                // meanwhile.
                std::lock_guard<std::mutex> pass(client->mPassMutex);
                if (!client->mDetached.load(std::memory_order_acquire))
                    client->RunWorkerPass();
            }
            std::lock_guard<std::mutex> lock(mMutex);
            // Once this reaches zero and the lock is released, Detach may return and the client be
            // destroyed, so it is not touched afterwards.
            --client->mRunners;
            --mBusy;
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
        // A client in its pass is skipped until the next round rather than waited for.
        std::unique_lock<std::mutex> pass(client->mPassMutex, std::try_to_lock);
        if (pass.owns_lock() && !client->mDetached.load(std::memory_order_acquire))
            client->RunCollectionPass();
    }
}

} // namespace Velkaro::engine
