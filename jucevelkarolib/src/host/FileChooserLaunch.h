#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velkaro::JuceVelkaroLib
{

// Whether the toolkit has a screen to show a window on. Without one (the
// X display could not be opened) the desktop lists no display, and a
// top-level dialog has nowhere to be centred.
bool HasScreenForDialogs();

// Launches chooser asynchronously with flags and callback. Without a screen
// the chooser is not shown: the refusal is logged under "gui" and callback
// runs at once with no file chosen, as a cancel. Message thread only.
void LaunchFileChooser(juce::FileChooser& chooser, int flags,
                       std::function<void(const juce::FileChooser&)> callback);

} // namespace Velkaro::JuceVelkaroLib
