#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Velkaro::JuceVelkaroLib
{

// Shows menu asynchronously with options; callback hears the chosen item's
// id, 0 when the menu was dismissed. Without a screen (the X display could
// not be opened) the menu is not shown: the refusal is logged under "gui"
// and callback hears 0, as a dismissal, once the call has returned. A press
// on the open menu leaves the X input focus with the window that held the
// keyboard when the menu opened, so that a field the answer focuses gets the
// keys typed next; when the window lost the keyboard to the menu all the
// same, a chosen item's answer waits (at most 300 ms) until it has it back,
// and is dropped if the window closes meanwhile. Every popup menu of the GUI goes through here. Message
// thread only.
void LaunchPopupMenu(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void(int)> callback);

} // namespace Velkaro::JuceVelkaroLib
