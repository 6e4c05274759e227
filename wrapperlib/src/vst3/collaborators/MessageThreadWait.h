#pragma once

#include <chrono>
#include <thread>

namespace Velkaro::WrapperLib
{

// An offline block waits for the message thread as long as it may wait for
// a sample: polls until done() holds, false when the bound ran out first.
template <typename Done> bool AwaitMessageThread(Done&& done) noexcept
{
    constexpr auto kBound = std::chrono::seconds(5);
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Velkaro::WrapperLib
