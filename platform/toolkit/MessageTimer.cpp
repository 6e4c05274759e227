#include "platform/toolkit/MessageTimer.h"

#include "basictools/ThreadName.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Velkaro::Platform
{

namespace
{

using Clock = std::chrono::steady_clock;

class TimerThread;

} // namespace

struct MessageTimerState
{
    // Held while the callback runs and while the owner detaches.
    std::recursive_mutex mCallbackMutex;
    MessageTimer* mOwner = nullptr;
    std::shared_ptr<TimerThread> mThread;
    juce::MessageManager::MessageBase::Ptr mMessage;

    // The thread's mutex guards these three.
    Clock::time_point mDue;
    bool mPosted = false;
    bool mScheduled = false;

    std::atomic<bool> mRunning{false};
    std::atomic<int> mPeriodMs{0};
};

namespace
{

// Posts the ticks of every running timer of the process. With none due it
// sleeps until the first is; with none running, until one starts.
class TimerThread
{
public:
    ~TimerThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mExit = true;
        }
        mWake.notify_one();
        if (mThread.joinable())
            mThread.join();
    }

    // The process's timer thread, made when no timer holds it.
    static std::shared_ptr<TimerThread> Acquire()
    {
        Registry& registry = Registry::Get();
        const std::lock_guard<std::mutex> lock(registry.mMutex);
        std::shared_ptr<TimerThread> thread = registry.mCurrent.lock();
        if (!thread)
        {
            thread = std::make_shared<TimerThread>();
            registry.mCurrent = thread;
        }
        return thread;
    }

    void Start(const std::shared_ptr<MessageTimerState>& state, int periodMs)
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            state->mPeriodMs.store(periodMs, std::memory_order_relaxed);
            state->mRunning.store(true, std::memory_order_release);
            state->mDue = Clock::now() + std::chrono::milliseconds(periodMs);
            if (!state->mScheduled)
            {
                state->mScheduled = true;
                mTimers.push_back(state);
            }
            if (!mThread.joinable() && !mHalted)
                mThread = std::thread(
                    [this]
                    {
                        NameCurrentThread("Tavorin timers");
                        Run();
                    });
            // Under the lock: once it is let go the last timer may go, and
            // this thread object with it.
            mWake.notify_one();
        }
    }

    void Stop(MessageTimerState& state)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        state.mRunning.store(false, std::memory_order_release);
        state.mPeriodMs.store(0, std::memory_order_relaxed);
        if (!state.mScheduled)
            return;
        state.mScheduled = false;
        mTimers.erase(std::find_if(mTimers.begin(), mTimers.end(),
                                   [&state](const std::shared_ptr<MessageTimerState>& timer)
                                   { return timer.get() == &state; }));
    }

    // Message thread, as a posted tick runs: true when the timer still runs.
    bool TakeTick(MessageTimerState& state)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        state.mPosted = false;
        return state.mRunning.load(std::memory_order_relaxed);
    }

private:
    // A host may leave the process with instances still open: their timers
    // then never stop, and the process's static destructors run while the
    // thread would post on. The registry is made with the first timer, so it
    // goes before the toolkit it posts to; as it goes the thread ends and no
    // other starts.
    struct Registry
    {
        static Registry& Get()
        {
            static Registry registry;
            return registry;
        }

        ~Registry()
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (const std::shared_ptr<TimerThread> thread = mCurrent.lock())
                thread->Halt();
        }

        std::mutex mMutex;
        std::weak_ptr<TimerThread> mCurrent;
    };

    // Ends the thread for good: it is then waiting or about to wait, never
    // posting, since it posts with the mutex held.
    void Halt()
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mExit = true;
            mHalted = true;
        }
        mWake.notify_one();
        if (mThread.joinable())
            mThread.join();
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mExit)
        {
            const Clock::time_point now = Clock::now();
            std::optional<Clock::time_point> next;
            for (const std::shared_ptr<MessageTimerState>& timer : mTimers)
            {
                if (timer->mDue <= now)
                {
                    // A tick still queued is not queued twice: the next
                    // comes a period after this one was due.
                    if (!timer->mPosted)
                    {
                        timer->mPosted = true;
                        if (!timer->mMessage->post())
                            timer->mPosted = false;
                    }
                    timer->mDue =
                        now + std::chrono::milliseconds(timer->mPeriodMs.load(std::memory_order_relaxed));
                }
                next = next ? std::min(*next, timer->mDue) : timer->mDue;
            }
            if (next)
                mWake.wait_until(lock, *next);
            else
                mWake.wait(lock);
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<std::shared_ptr<MessageTimerState>> mTimers;
    bool mExit = false;
    bool mHalted = false;
    std::thread mThread;
};

class TickMessage final : public juce::MessageManager::MessageBase
{
public:
    explicit TickMessage(std::weak_ptr<MessageTimerState> state) : mState(std::move(state)) {}

    void messageCallback() override
    {
        const std::shared_ptr<MessageTimerState> state = mState.lock();
        if (!state)
            return;
        const std::lock_guard<std::recursive_mutex> callback(state->mCallbackMutex);
        MessageTimer* owner = state->mOwner;
        if (owner == nullptr || !state->mThread->TakeTick(*state))
            return;
        owner->timerCallback();
    }

private:
    std::weak_ptr<MessageTimerState> mState;
};

} // namespace

MessageTimer::MessageTimer() : mState(std::make_shared<MessageTimerState>())
{
    mState->mOwner = this;
    mState->mThread = TimerThread::Acquire();
    mState->mMessage = new TickMessage(mState);
}

MessageTimer::~MessageTimer()
{
    DetachTimer();
}

void MessageTimer::startTimer(int periodMs) noexcept
{
    mState->mThread->Start(mState, std::max(1, periodMs));
}

void MessageTimer::stopTimer() noexcept
{
    mState->mThread->Stop(*mState);
}

bool MessageTimer::isTimerRunning() const noexcept
{
    return mState->mRunning.load(std::memory_order_acquire);
}

int MessageTimer::getTimerInterval() const noexcept
{
    return mState->mPeriodMs.load(std::memory_order_relaxed);
}

void MessageTimer::DetachTimer() noexcept
{
    stopTimer();
    const std::lock_guard<std::recursive_mutex> callback(mState->mCallbackMutex);
    mState->mOwner = nullptr;
}

struct MessageMultiTimer::Timers
{
    class Entry final : public MessageTimer
    {
    public:
        Entry(MessageMultiTimer& owner, int id) : mOwner(owner), mId(id) {}
        ~Entry() override { DetachTimer(); }
        void Detach() noexcept { DetachTimer(); }
        void timerCallback() override { mOwner.timerCallback(mId); }

    private:
        MessageMultiTimer& mOwner;
        int mId;
    };

    // Made on first use and kept until the timers are detached; none once
    // they are. The caller holds mMutex while it uses the entry, so that a
    // detach on another thread cannot free it meanwhile.
    Entry* Find(MessageMultiTimer& owner, int id, bool make)
    {
        if (mDetached)
            return nullptr;
        auto found = mEntries.find(id);
        if (found == mEntries.end())
        {
            if (!make)
                return nullptr;
            found = mEntries.emplace(id, std::make_unique<Entry>(owner, id)).first;
        }
        return found->second.get();
    }

    // Each entry waits for its running callback, which may start or stop a
    // timer: they go without the lock held.
    void DetachAll()
    {
        std::map<int, std::unique_ptr<Entry>> entries;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mDetached = true;
            for (auto& [id, entry] : mEntries)
                entry->stopTimer();
        }
        for (auto& [id, entry] : mEntries)
            entry->Detach();
        const std::lock_guard<std::mutex> lock(mMutex);
        entries.swap(mEntries);
    }

    std::mutex mMutex;
    bool mDetached = false;
    std::map<int, std::unique_ptr<Entry>> mEntries;
};

MessageMultiTimer::MessageMultiTimer() : mTimers(std::make_unique<Timers>()) {}

MessageMultiTimer::~MessageMultiTimer()
{
    DetachTimers();
}

void MessageMultiTimer::startTimer(int timerId, int periodMs) noexcept
{
    const std::lock_guard<std::mutex> lock(mTimers->mMutex);
    if (MessageTimer* timer = mTimers->Find(*this, timerId, true))
        timer->startTimer(periodMs);
}

void MessageMultiTimer::stopTimer(int timerId) noexcept
{
    const std::lock_guard<std::mutex> lock(mTimers->mMutex);
    if (MessageTimer* timer = mTimers->Find(*this, timerId, false))
        timer->stopTimer();
}

bool MessageMultiTimer::isTimerRunning(int timerId) const noexcept
{
    const std::lock_guard<std::mutex> lock(mTimers->mMutex);
    const MessageTimer* timer = mTimers->Find(const_cast<MessageMultiTimer&>(*this), timerId, false);
    return timer != nullptr && timer->isTimerRunning();
}

int MessageMultiTimer::getTimerInterval(int timerId) const noexcept
{
    const std::lock_guard<std::mutex> lock(mTimers->mMutex);
    const MessageTimer* timer = mTimers->Find(const_cast<MessageMultiTimer&>(*this), timerId, false);
    return timer != nullptr ? timer->getTimerInterval() : 0;
}

void MessageMultiTimer::DetachTimers() noexcept
{
    mTimers->DetachAll();
}

} // namespace Velkaro::Platform
