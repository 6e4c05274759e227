// The toolkit's X declarations come with its GUI module only when asked for;
// nothing else in this file may have included the module before.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/QueuedDisplayEvents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace Velkaro::Platform
{

QueuedDisplayEvents::QueuedDisplayEvents()
{
    startTimer(kPeriodMs);
}

QueuedDisplayEvents::~QueuedDisplayEvents()
{
    stopTimer();
}

bool QueuedDisplayEvents::DispatchWaiting()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr)
        return false;
    ::Display* display = windowSystem->getDisplay();
    if (display == nullptr)
        return false;
    int waiting = 0;
    int connection = -1;
    {
        // Counts what is queued already: no read from the socket, no wait.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        waiting = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
        connection = juce::X11Symbols::getInstance()->xConnectionNumber(display);
    }
    if (waiting <= 0 || connection < 0)
        return false;
    // The connection's own callback: it takes every pending event in turn.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
    return true;
}

void QueuedDisplayEvents::timerCallback()
{
    DispatchWaiting();
}

} // namespace Velkaro::Platform
