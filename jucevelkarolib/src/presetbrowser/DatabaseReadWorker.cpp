#include "jucevelkarolib/src/presetbrowser/DatabaseReadWorker.h"

#include <exception>

#include "basictools/Log.h"
#include "basictools/ThreadName.h"

namespace Velkaro::JuceVelkaroLib
{

DatabaseReadWorker::DatabaseReadWorker(std::string path, std::chrono::milliseconds linger)
    : mPath(std::move(path)), mLinger(linger)
{
}

DatabaseReadWorker::~DatabaseReadWorker()
{
    Close();
}

void DatabaseReadWorker::Submit(Job job)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mClosing)
        return;
    mPending = std::move(job);
    mCancelled.store(true);
    // A thread that lingered out has let go of the lock for good: it is
    // joined at once.
    if (mLingeredOut && mThread.joinable())
        mThread.join();
    mLingeredOut = false;
    if (!mThread.joinable())
        mThread = std::thread(
            [this]
            {
                NameCurrentThread("Tavorin db read");
                Run();
            });
    mWake.notify_one();
}

void DatabaseReadWorker::Close()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
        mPending = nullptr;
        mCancelled.store(true);
        thread = std::move(mThread);
    }
    mWake.notify_one();
    if (thread.joinable())
        thread.join();
}

bool DatabaseReadWorker::IsBusy()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRunning || mPending != nullptr;
}

bool DatabaseReadWorker::HasThread()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mThread.joinable() && !mLingeredOut;
}

void DatabaseReadWorker::Run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            if (!mWake.wait_for(lock, mLinger, [this] { return mClosing || mPending != nullptr; }))
            {
                // The connection closes on the thread that used it, before
                // another thread may open one.
                mDatabase.reset();
                mLingeredOut = true;
                return;
            }
            if (mClosing)
                break;
            job = std::move(mPending);
            mPending = nullptr;
            mCancelled.store(false);
            mRunning = true;
        }
        if (mDatabase == nullptr && !mOpenFailed)
        {
            try
            {
                // The file is the controller's, checked when it opened it.
                mDatabase = std::make_unique<Database>(mPath, false);
            }
            catch (const std::exception& error)
            {
                mOpenFailed = true;
                LogError("database", std::string("[DatabaseReadWorker] no read connection: ") + error.what());
            }
        }
        try
        {
            job(mDatabase.get(), mCancelled);
        }
        catch (const std::exception& error)
        {
            LogError("database", std::string("[DatabaseReadWorker] job failed: ") + error.what());
        }
        catch (...)
        {
            LogError("database", "[DatabaseReadWorker] job failed");
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = false;
    }
    // The connection closes on the thread that used it.
    mDatabase.reset();
}

int DatabaseReadWorker::CancellableRows::Forward(void* context, int count, char** values, char** names)
{
    auto& rows = *static_cast<CancellableRows*>(context);
    if (rows.mCancelled->load(std::memory_order_relaxed))
        return 1;
    return rows.mInner(rows.mContext, count, values, names);
}

} // namespace Velkaro::JuceVelkaroLib
