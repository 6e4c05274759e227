/*
 * Runs submitted closures one after another on a dedicated thread. Async appends to a deque under
 * a mutex and wakes the thread, Run takes tasks off the front, and Sync is built on Async plus a
 * promise. The thread co-owns the state block, which therefore outlives a queue object destroyed
 * on its own thread.
 */
#include "platform/xpc/DispatchQueue.h"

#include "basictools/ThreadName.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace Velkaro::Platform::Xpc
{

struct DispatchQueue::State
{
    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mTasks;
    bool mStop = false;
    std::thread mThread;
    std::thread::id mThreadId;

    void Run()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait(lock, [this] { return mStop || !mTasks.empty(); });
                // Empty here means mStop is set: with three tasks queued at the stop, all three
                // run before this returns.
                if (mTasks.empty())
                    return;
                task = std::move(mTasks.front());
                mTasks.pop_front();
            }
            try
            {
                // Runs without the mutex, since a task may call Async or IsCurrent, which lock it.
                task();
            }
            catch (...)
            {
                // A task's failure must not end the queue: the next events
                // still have to be delivered.
            }
        }
    }
};

DispatchQueue::DispatchQueue(std::string label) : mLabel(std::move(label)), mState(std::make_shared<State>())
{
    std::shared_ptr<State> state = mState;
    // Held until mThreadId is written: Run needs this mutex before its first task, so no task sees
    // IsCurrent with an unset id.
    std::lock_guard<std::mutex> lock(state->mMutex);
    state->mThread = std::thread(
        [state]
        {
            NameCurrentThread("Tavorin queue");
            state->Run();
        });
    state->mThreadId = state->mThread.get_id();
}

DispatchQueue::~DispatchQueue()
{
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        mState->mStop = true;
    }
    mState->mWake.notify_all();
    if (IsCurrent())
        mState->mThread.detach();
    else if (mState->mThread.joinable())
        mState->mThread.join();
}

void DispatchQueue::Async(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        mState->mTasks.push_back(std::move(task));
    }
    mState->mWake.notify_one();
}

void DispatchQueue::Sync(const std::function<void()>& task)
{
    if (IsCurrent())
    {
        // Queuing here would deadlock, as the thread would wait for a task that only it can run.
        task();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    Async(
        [&task, &done]
        {
            try
            {
                task();
            }
            catch (...)
            {
            }
            // Reached even when the task threw, or the caller would wait forever.
            done.set_value();
        });
    finished.wait();
}

bool DispatchQueue::IsCurrent() const
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    return std::this_thread::get_id() == mState->mThreadId;
}

} // namespace Velkaro::Platform::Xpc
