#include "jucevelkarolib/src/presetbrowser/DatabaseReadThreads.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/ThreadName.h"

namespace Velkaro::JuceVelkaroLib
{

DatabaseReadThreads& DatabaseReadThreads::Instance()
{
    // Never destroyed: a host may exit with browsers open while the
    // process's statics go.
    static DatabaseReadThreads* const threads = new DatabaseReadThreads();
    return *threads;
}

void DatabaseReadThreads::Attach(Client& client)
{
    std::lock_guard<std::mutex> lock(mMutex);
    client.mAttached = true;
    mClients.push_back(&client);
}

void DatabaseReadThreads::Submit(Client& client, Job job)
{
    Job replaced;
    std::lock_guard<std::mutex> lock(mMutex);
    if (client.mClosing || !client.mAttached)
        return;
    replaced = std::move(client.mPending);
    client.mPending = std::move(job);
    client.mCancelled.store(true);
    QueueIfReadyLocked(client);
    if (!client.mQueued)
        return;
    if (mWaiting == 0)
        StartThreadLocked();
    mWake.notify_one();
}

void DatabaseReadThreads::Close(Client& client)
{
    Job dropped;
    std::unique_ptr<Database> database;
    std::list<Thread> stopped;
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!client.mAttached)
            return;
        client.mClosing = true;
        dropped = std::move(client.mPending);
        client.mPending = nullptr;
        client.mCancelled.store(true);
        if (client.mQueued)
        {
            mReady.erase(std::find(mReady.begin(), mReady.end(), &client));
            client.mQueued = false;
        }
        mReleased.wait(lock, [&client] { return !client.mInUse; });
        client.mAttached = false;
        mClients.erase(std::find(mClients.begin(), mClients.end(), &client));
        // No thread holds the client any more: its connection closes here.
        database = std::move(client.mDatabase);
        client.mHasConnection = false;
        if (mClients.empty())
        {
            // A job submitted meanwhile starts a thread of its own rather
            // than wake one of those that stop.
            for (Thread& thread : mThreads)
                thread.mStop = true;
            stopped.splice(stopped.end(), mThreads);
            mWaiting = 0;
            mWake.notify_all();
        }
    }
    database.reset();
    // No client is left, so every thread is between jobs: they end at once.
    for (Thread& thread : stopped)
        if (thread.mThread.joinable())
            thread.mThread.join();
}

bool DatabaseReadThreads::IsBusy(const Client& client) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return client.mRunning || client.mPending != nullptr;
}

bool DatabaseReadThreads::HoldsConnection(const Client& client) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return client.mHasConnection;
}

std::size_t DatabaseReadThreads::GetThreadCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<std::size_t>(
        std::count_if(mThreads.begin(), mThreads.end(), [](const Thread& thread) { return !thread.mEnded; }));
}

void DatabaseReadThreads::QueueIfReadyLocked(Client& client)
{
    if (client.mPending == nullptr || client.mQueued || client.mInUse || client.mClosing)
        return;
    mReady.push_back(&client);
    client.mQueued = true;
}

void DatabaseReadThreads::StartThreadLocked()
{
    // Threads that ended have let go of the lock for good: they are joined
    // at once.
    for (auto it = mThreads.begin(); it != mThreads.end();)
    {
        if (!it->mEnded)
        {
            ++it;
            continue;
        }
        if (it->mThread.joinable())
            it->mThread.join();
        it = mThreads.erase(it);
    }
    if (mThreads.size() >= kThreadLimit)
        return;
    Thread& thread = mThreads.emplace_back();
    try
    {
        thread.mThread = std::thread(
            [this, &thread]
            {
                NameCurrentThread("Tavorin db read");
                Loop(thread);
            });
    }
    catch (const std::system_error& error)
    {
        // The job waits for the next thread that starts.
        mThreads.pop_back();
        LogError("database", std::string("[DatabaseReadThreads] no thread: ") + error.what());
    }
}

void DatabaseReadThreads::Loop(Thread& self)
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!self.mStop)
    {
        if (!mReady.empty())
        {
            Client& client = *mReady.front();
            mReady.pop_front();
            client.mQueued = false;
            Job job = std::move(client.mPending);
            client.mPending = nullptr;
            client.mCancelled.store(false);
            client.mInUse = true;
            client.mRunning = true;
            // Another client waits while this one runs: a second thread
            // takes it rather than wait for this job.
            if (!mReady.empty() && mWaiting == 0)
                StartThreadLocked();
            lock.unlock();
            RunJob(client, job);
            job = nullptr;
            lock.lock();
            client.mHasConnection = client.mDatabase != nullptr;
            client.mIdleSince = std::chrono::steady_clock::now();
            client.mRunning = false;
            client.mInUse = false;
            QueueIfReadyLocked(client);
            mReleased.notify_all();
            continue;
        }
        // The connection of a client idle for its linger closes; the thread
        // waits for the next one due, and ends when none is left.
        const auto now = std::chrono::steady_clock::now();
        Client* expired = nullptr;
        auto nextDue = std::chrono::steady_clock::time_point::max();
        for (Client* client : mClients)
        {
            if (!client->mHasConnection || client->mInUse || client->mPending != nullptr)
                continue;
            const auto due = client->mIdleSince + client->mLinger;
            if (due <= now)
            {
                expired = client;
                break;
            }
            nextDue = std::min(nextDue, due);
        }
        if (expired != nullptr)
        {
            expired->mInUse = true;
            expired->mHasConnection = false;
            lock.unlock();
            expired->mDatabase.reset();
            lock.lock();
            expired->mInUse = false;
            QueueIfReadyLocked(*expired);
            mReleased.notify_all();
            continue;
        }
        if (nextDue == std::chrono::steady_clock::time_point::max())
            break;
        ++mWaiting;
        mWake.wait_until(lock, nextDue);
        if (!self.mStop)
            --mWaiting;
    }
    self.mEnded = true;
}

void DatabaseReadThreads::RunJob(Client& client, const Job& job)
{
    if (client.mDatabase == nullptr && !client.mOpenFailed)
    {
        try
        {
            // The file is the controller's, checked when it opened it.
            client.mDatabase = std::make_unique<Database>(client.mPath, false);
        }
        catch (const std::exception& error)
        {
            client.mOpenFailed = true;
            LogError("database", std::string("[DatabaseReadThreads] no read connection: ") + error.what());
        }
    }
    try
    {
        job(client.mDatabase.get(), client.mCancelled);
    }
    catch (const std::exception& error)
    {
        LogError("database", std::string("[DatabaseReadThreads] job failed: ") + error.what());
    }
    catch (...)
    {
        LogError("database", "[DatabaseReadThreads] job failed");
    }
}

} // namespace Velkaro::JuceVelkaroLib
