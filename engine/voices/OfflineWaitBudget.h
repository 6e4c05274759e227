#pragma once

#include <chrono>
#include <thread>

namespace Velkaro::engine
{

// The time one offline block may spend waiting for sample loaders, shared by
// every zone of the block: the first wait of a block starts its clock, and
// once kBlockBudget has passed no zone of that block waits any longer. The
// synth begins each block; a zone alone keeps its own budget and begins it
// itself.
//
// The clock and the sleep can be replaced (tests count the waits on a clock
// of their own). Audio thread only.
class OfflineWaitBudget
{
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = Clock::time_point (*)() noexcept;
    using SleepFunction = void (*)(std::chrono::milliseconds) noexcept;

    static constexpr std::chrono::milliseconds kBlockBudget{5000};
    static constexpr std::chrono::milliseconds kWaitStep{1};

    // A new block: its budget is whole again.
    void BeginBlock() noexcept { mArmed = false; }

    // One step of waiting: false, without sleeping, once the block's budget
    // is spent.
    bool Wait() noexcept
    {
        const Clock::time_point now = mNow();
        if (!mArmed)
        {
            mArmed = true;
            mDeadline = now + kBlockBudget;
        }
        if (now >= mDeadline)
            return false;
        mSleep(kWaitStep);
        return true;
    }

    void SetTimeSource(NowFunction now, SleepFunction sleep) noexcept
    {
        mNow = now != nullptr ? now : &SteadyNow;
        mSleep = sleep != nullptr ? sleep : &ThreadSleep;
    }

private:
    static Clock::time_point SteadyNow() noexcept { return Clock::now(); }
    static void ThreadSleep(std::chrono::milliseconds time) noexcept { std::this_thread::sleep_for(time); }

    NowFunction mNow = &SteadyNow;
    SleepFunction mSleep = &ThreadSleep;
    Clock::time_point mDeadline{};
    bool mArmed = false;
};

} // namespace Velkaro::engine
