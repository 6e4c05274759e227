#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

// A thread with a read connection of its own on a database file, for the
// browser's slow read statements: the message thread hands it a job and
// goes on. One job waits at most: a newer one replaces it, and the job that
// runs is told to stop (its row callbacks see Cancelled()). The connection
// is opened on the worker the first time a job comes, never on the caller.
// A worker left without a job for `linger` closes its connection and ends
// its thread, so that the instances a host holds idle keep no thread each;
// the next job starts another.
class DatabaseReadWorker
{
public:
    // The job gets the worker's connection (null when the file could not be
    // opened) and the flag that tells it to stop early.
    using Job = std::function<void(Database* database, const std::atomic<bool>& cancelled)>;

    static constexpr std::chrono::milliseconds kLinger{5000};

    explicit DatabaseReadWorker(std::string path, std::chrono::milliseconds linger = kLinger);
    // Close().
    ~DatabaseReadWorker();
    DatabaseReadWorker(const DatabaseReadWorker&) = delete;
    DatabaseReadWorker& operator=(const DatabaseReadWorker&) = delete;

    // Queues job in place of the one waiting, and cancels the one running.
    // Ignored once closed.
    void Submit(Job job);
    // Drops the waiting job, cancels the running one and joins the thread;
    // it returns as soon as the running statement sees the cancellation.
    void Close();
    // A job waits or runs. Once false, whatever the last job posted is in
    // the message queue.
    bool IsBusy();
    // Its thread runs (it has had a job and not yet lingered out).
    bool HasThread();

    // A row callback that runs mInner on mContext until mCancelled is set,
    // then stops the statement: a cancelled job gives its thread back at the
    // next row instead of at the end of the statement.
    struct CancellableRows
    {
        Database::RowCallback mInner;
        void* mContext;
        const std::atomic<bool>* mCancelled;
        static int Forward(void* context, int count, char** values, char** names);
    };

private:
    void Run();

    std::string mPath;
    std::chrono::milliseconds mLinger;
    std::mutex mMutex;
    std::condition_variable mWake;
    Job mPending;
    bool mClosing = false;
    bool mRunning = false;
    std::atomic<bool> mCancelled{false};
    std::unique_ptr<Database> mDatabase;
    bool mOpenFailed = false;
    // Set by the thread as it ends for want of work (under mMutex).
    bool mLingeredOut = false;
    std::thread mThread;
};

} // namespace Velkaro::JuceVelkaroLib
