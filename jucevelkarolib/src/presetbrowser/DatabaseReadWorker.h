#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseReadThreads.h"

namespace Velkaro::JuceVelkaroLib
{

// A read connection of its own on a database file, for the browser's slow
// read statements, whose jobs run on the threads the process's read workers
// share (DatabaseReadThreads): the message thread hands it a job and goes
// on. One job waits at most: a newer one replaces it, and the job that runs
// is told to stop (its row callbacks see Cancelled()). The connection is
// opened on the thread that runs the first job, never on the caller. A
// worker left without a job for `linger` has its connection closed, and a
// shared thread left with nothing to do ends, so that the instances a host
// holds idle keep no thread; the next job opens the connection again.
class DatabaseReadWorker
{
public:
    using Job = DatabaseReadThreads::Job;

    static constexpr std::chrono::milliseconds kLinger{5000};

    explicit DatabaseReadWorker(std::string path, std::chrono::milliseconds linger = kLinger);
    // Close().
    ~DatabaseReadWorker();
    DatabaseReadWorker(const DatabaseReadWorker&) = delete;
    DatabaseReadWorker& operator=(const DatabaseReadWorker&) = delete;

    // Queues job in place of the one waiting, and cancels the one running.
    // Ignored once closed.
    void Submit(Job job);
    // Drops the waiting job and cancels the running one; it returns as soon
    // as the running statement sees the cancellation (never waiting for
    // another worker's job), and no job of this worker runs afterwards.
    void Close();
    // A job waits or runs. Once false, whatever the last job posted is in
    // the message queue.
    bool IsBusy();
    // Its read connection is open (it has had a job and not yet lingered
    // out).
    bool HoldsConnection();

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
    DatabaseReadThreads::Client mClient;
};

} // namespace Velkaro::JuceVelkaroLib
