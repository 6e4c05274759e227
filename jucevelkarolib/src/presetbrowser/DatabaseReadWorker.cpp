/*
 * Hands a browser's read jobs to the process-wide DatabaseReadThreads under this worker's own
 * client record, and lets row callbacks stop a statement whose job was cancelled.
 */
#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"

namespace Velkaro::JuceVelkaroLib
{

DatabaseReadWorker::DatabaseReadWorker(std::string path, std::chrono::milliseconds linger)
    : mClient(std::move(path), linger)
{
    DatabaseReadThreads::Instance().Attach(mClient);
}

DatabaseReadWorker::~DatabaseReadWorker()
{
    // Close is idempotent, so an owner may already have called it.
    Close();
}

void DatabaseReadWorker::Submit(Job job)
{
    DatabaseReadThreads::Instance().Submit(mClient, std::move(job));
}

void DatabaseReadWorker::Close()
{
    DatabaseReadThreads::Instance().Close(mClient);
}

bool DatabaseReadWorker::IsBusy()
{
    return DatabaseReadThreads::Instance().IsBusy(mClient);
}

bool DatabaseReadWorker::HoldsConnection()
{
    return DatabaseReadThreads::Instance().HoldsConnection(mClient);
}

int DatabaseReadWorker::CancellableRows::Forward(void* context, int count, char** values, char** names)
{
    auto& rows = *static_cast<CancellableRows*>(context);
    // The flag is polled before each row; once set, the row never reaches mInner and the nonzero
    // result stops the statement.
    if (rows.mCancelled->load(std::memory_order_relaxed))
        return 1;
    return rows.mInner(rows.mContext, count, values, names);
}

} // namespace Velkaro::JuceVelkaroLib
