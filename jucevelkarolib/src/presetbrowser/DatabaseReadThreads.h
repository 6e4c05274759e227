#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

// The threads every read worker of the process shares ("Tavorin db read"),
// at most kThreadLimit of them, so that however many browsers a host opens
// at once their slow read statements run on a few threads. A client's jobs
// run one at a time on whichever thread is free, each with the client's own
// connection, opened by the first job; clients with work take their turns
// in the order they asked, and a second thread starts while one runs, so
// that one long statement does not hold back every other client.
//
// A client left without a job for its linger has its connection closed by
// a thread; a thread with no job to run and no connection left to close
// ends, so idle clients keep no thread. The threads also end with the last
// client detached, so no thread runs this library's code once no worker is
// left (the library may then be unloaded).
//
// Every client's state below is under the threads' one mutex, except its
// connection, which only the thread that holds the client (mInUse) or its
// closer touches.
class DatabaseReadThreads
{
public:
    // The job gets the client's connection (null when the file could not be
    // opened) and the flag that tells it to stop early.
    using Job = std::function<void(Database* database, const std::atomic<bool>& cancelled)>;

    static constexpr std::size_t kThreadLimit = 2;

    struct Client
    {
        Client(std::string path, std::chrono::milliseconds linger) : mPath(std::move(path)), mLinger(linger)
        {
        }

        const std::string mPath;
        const std::chrono::milliseconds mLinger;

    private:
        friend class DatabaseReadThreads;
        Job mPending;
        bool mQueued = false;  // in the ready queue
        bool mInUse = false;   // a thread runs its job or closes its connection
        bool mRunning = false; // a job of it runs
        bool mClosing = false;
        bool mAttached = false;
        bool mHasConnection = false;
        bool mOpenFailed = false;
        std::chrono::steady_clock::time_point mIdleSince{};
        std::atomic<bool> mCancelled{false};
        std::unique_ptr<Database> mDatabase;
    };

    static DatabaseReadThreads& Instance();

    // Owner's thread, once, before the client's first job.
    void Attach(Client& client);
    // Queues job in place of the client's waiting one and cancels the one
    // running. Ignored once the client is closed.
    void Submit(Client& client, Job job);
    // Drops the client's waiting job, cancels the running one and returns as
    // soon as that job has ended; no job of the client runs afterwards and
    // its connection is closed. Never waits for another client's job.
    // Idempotent; never called from the client's own job.
    void Close(Client& client);
    // A job of the client waits or runs.
    bool IsBusy(const Client& client) const;
    // The client's connection is open.
    bool HoldsConnection(const Client& client) const;
    // The threads that run now.
    std::size_t GetThreadCount() const;

private:
    // A thread's record, kept until the thread is joined.
    struct Thread
    {
        std::thread mThread;
        bool mStop = false;  // the last client detached: leave the loop
        bool mEnded = false; // the thread left its loop
    };

    DatabaseReadThreads() = default;
    ~DatabaseReadThreads() = delete;

    void Loop(Thread& self);
    // Under mMutex: a thread starts, unless the limit is reached.
    void StartThreadLocked();
    // Under mMutex: the client takes its turn when it has a job and no
    // thread holds it.
    void QueueIfReadyLocked(Client& client);
    static void RunJob(Client& client, const Job& job);

    mutable std::mutex mMutex;
    std::condition_variable mWake;     // a client queued, or the threads stop
    std::condition_variable mReleased; // a thread let go of a client
    std::vector<Client*> mClients;
    std::deque<Client*> mReady;
    std::list<Thread> mThreads;
    std::size_t mWaiting = 0; // threads in mWake's wait, except those told to stop
};

} // namespace Velkaro::JuceVelkaroLib
