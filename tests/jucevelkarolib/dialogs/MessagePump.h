#pragma once

#include <juce_events/juce_events.h>

// The toolkit's own single-message dispatch of this platform (defined in
// juce_events, declared in no public header). Tests use it as the event loop
// the host would run; the library itself never pumps messages.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace dialog_test
{

// Delivers queued messages, timers included, for about that long.
inline void PumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Delivers queued messages until done() holds; false when it still does not
// after timeoutMs (by default the tests' common bound, a minute). The bound
// only ends a failing run: a loaded machine delays timers, so a test waits
// for what it expects rather than for a fixed time.
template <typename Done> bool PumpUntil(Done&& done, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Thread::sleep(1);
    }
    return true;
}

} // namespace dialog_test
