#pragma once

#include <chrono>
#include <thread>

namespace Velkaro::Testing
{

// How long a test waits for another thread (a loader, a worker, the message
// thread) before it calls the wait failed. It only ends a failing run: a
// passing one goes on as soon as its condition holds, and on a loaded
// machine (a sanitizer build beside other builds) work takes many times
// its usual time.
inline constexpr std::chrono::seconds kWaitBound{60};

// Calls condition() until it holds, a millisecond apart, for at most bound;
// true when it held. The condition may do a step of the work itself (serve
// an audio block) besides looking.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds bound = kWaitBound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Velkaro::Testing
