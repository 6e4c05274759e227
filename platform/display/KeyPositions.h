#pragma once

namespace Velkaro::Platform
{

// Physical key positions of the computer keyboard as the system names them:
// the virtual key codes of the other platform's keyboards (A 0, S 1, ... ;
// -1 for none), so that a key plays by where it is, whatever letter the
// keyboard layout puts on it.

// The virtual key code of the key at the position of X key code xKeyCode
// (the server's standard, evdev numbering: A is 38), -1 for a position
// without one.
int VirtualKeyCodeOfXKeyCode(int xKeyCode) noexcept;

// The virtual key code of the letter's key on a US keyboard, -1 for any
// other character.
int VirtualKeyCodeOfUsLetter(int character) noexcept;

// The virtual key code of the key that gives the toolkit's key code
// keyCode in the display's current keyboard layout; with no display
// connection, the letter's US position. -1 when no key gives it.
// GUI message thread.
int VirtualKeyCodeOfKey(int keyCode);

} // namespace Velkaro::Platform
