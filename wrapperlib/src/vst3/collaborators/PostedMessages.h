#pragma once

#include <atomic>
#include <cstdint>

namespace Velkaro::WrapperLib
{

// The messages posted to the message thread and not yet handled there, and
// an offline block's wait for them. Posting and handling count from any
// thread; the wait runs on the audio thread, without a lock or allocation.
class PostedMessages
{
public:
    // holdsMessageThread: true on the message thread or under its lock.
    explicit PostedMessages(bool (*holdsMessageThread)()) noexcept : mHoldsMessageThread(holdsMessageThread)
    {
    }

    // What a previous listener left queued is never delivered.
    void Reset() noexcept { mCount.store(0, std::memory_order_release); }
    void Posted() noexcept { mCount.fetch_add(1, std::memory_order_acq_rel); }
    // A posted message has been handled (or dropped there).
    void Done() noexcept { mCount.fetch_sub(1, std::memory_order_acq_rel); }
    bool Pending() const noexcept { return mCount.load(std::memory_order_acquire) > 0; }

    // An offline block waits (bounded) until the message thread has handled
    // what was posted to it (a preset load's or a state's refresh of the
    // slots' parameters and macros, made under its lock on a host thread):
    // the engine has their values before it renders. A wait that runs out
    // is not repeated until nothing waits any more.
    void Await() noexcept;

private:
    bool (*mHoldsMessageThread)();
    std::atomic<std::int32_t> mCount{0};
    bool mWaitSpent{false};
};

} // namespace Velkaro::WrapperLib
