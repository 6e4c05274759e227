#pragma once

#include <juce_events/juce_events.h>

namespace Velkaro::Platform
{

// Keeps the GUI toolkit initialised while it lives, as the toolkit's own
// scoped initialiser does, counted over every ToolkitScope of the module.
// The last one to go shuts the toolkit down, and first ends what would
// otherwise outlive the X display: the toolkit deletes its window system
// before its desktop, and the desktop's destructor deletes the proxies of
// running fades, whose windows then free their images on a closed display.
// Construct and destroy on the message thread.
class ToolkitScope
{
public:
    ToolkitScope();
    ~ToolkitScope();

    ToolkitScope(const ToolkitScope&) = delete;
    ToolkitScope& operator=(const ToolkitScope&) = delete;

private:
    juce::ScopedJuceInitialiser_GUI mToolkit;
};

// Cancels every animation of the desktop's animator (a fade's proxy window
// goes with it) and takes every component off the desktop, so no window is
// left for the toolkit's shutdown. ToolkitScope calls it before the last
// shutdown; call it on the message thread.
void ReleaseToolkitWindows();

} // namespace Velkaro::Platform
