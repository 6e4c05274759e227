#pragma once

#include <memory>

namespace Velkaro::Platform
{

struct MessageTimerState;

// A periodic callback on the message thread, in place of the toolkit's
// timer for what runs without an editor. The toolkit's timers share one
// thread that, once any of them has started, wakes every 100 ms for the
// rest of the process, timers running or not. These share one thread of
// their own that sleeps until the next timer is due and, with none
// running, until one starts; it ends with the last MessageTimer. Each tick
// is a message posted to the message thread, one at a time: a tick the
// message thread has not yet run is not posted again.
//
// The member names follow the toolkit's timer so that a class can swap one
// for the other. Start and stop from any thread; the destructor waits for a
// callback running on another thread to end, so that none runs on a
// destroyed object.
class MessageTimer
{
public:
    MessageTimer();
    virtual ~MessageTimer();
    MessageTimer(const MessageTimer&) = delete;
    MessageTimer& operator=(const MessageTimer&) = delete;

    // Starts the timer, or restarts it with the new period: the first
    // callback comes one period from now. A period below 1 ms counts as 1.
    void startTimer(int periodMs) noexcept;
    void stopTimer() noexcept;
    bool isTimerRunning() const noexcept;
    // The period of the running timer, 0 when stopped.
    int getTimerInterval() const noexcept;

    virtual void timerCallback() = 0;

protected:
    // For a derived class whose destructor must stop the callbacks before
    // its own members go: stops the timer and waits for a callback running
    // on another thread; afterwards none is called. The destructor does it
    // anyway.
    void DetachTimer() noexcept;

private:
    std::shared_ptr<MessageTimerState> mState;
};

// Several MessageTimers told apart by an id, as the toolkit's multi-timer
// tells its timers apart.
class MessageMultiTimer
{
public:
    MessageMultiTimer();
    virtual ~MessageMultiTimer();
    MessageMultiTimer(const MessageMultiTimer&) = delete;
    MessageMultiTimer& operator=(const MessageMultiTimer&) = delete;

    void startTimer(int timerId, int periodMs) noexcept;
    void stopTimer(int timerId) noexcept;
    bool isTimerRunning(int timerId) const noexcept;
    int getTimerInterval(int timerId) const noexcept;

    virtual void timerCallback(int timerId) = 0;

protected:
    // Stops every timer and waits for a callback running on another thread.
    void DetachTimers() noexcept;

private:
    struct Timers;
    std::unique_ptr<Timers> mTimers;
};

} // namespace Velkaro::Platform
