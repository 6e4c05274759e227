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

} // namespace dialog_test
