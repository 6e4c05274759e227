#pragma once

#include <juce_events/juce_events.h>

namespace Velkaro::Platform
{

// Events of the toolkit's X connection that came in with the reply to some
// other request (the OpenGL renderer's buffer swap, a focus or pointer
// query) are read off the socket into Xlib's own queue. The event loop
// dispatches the connection only when its socket has something to read, so
// such an event waits there until the next one arrives: an area that another
// window uncovered stays unpainted, a click stays unanswered. While one of
// these lives, the message thread looks at that queue every few milliseconds
// and hands what waits to the toolkit's dispatcher.
class QueuedDisplayEvents final : private juce::Timer
{
public:
    // Message thread.
    QueuedDisplayEvents();
    ~QueuedDisplayEvents() override;

    QueuedDisplayEvents(const QueuedDisplayEvents&) = delete;
    QueuedDisplayEvents& operator=(const QueuedDisplayEvents&) = delete;

    // Dispatches the events waiting in the queue of the toolkit's display
    // connection; false when none waited (or there is no display). Message
    // thread.
    static bool DispatchWaiting();

private:
    static constexpr int kPeriodMs = 25;

    void timerCallback() override;
};

} // namespace Velkaro::Platform
