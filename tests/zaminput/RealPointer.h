#pragma once

// Real input for the editor tests: a host window on the test program's own X
// server (tests/support/PrivateXServer.h), and pointer and key events sent
// through the server's test extension, as a hand on a mouse and a keyboard
// makes them. Plain types
// only: the X headers stay in the source file, away from the toolkit's.

#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
class CRealPointer
{
public:
    CRealPointer();
    ~CRealPointer();
    CRealPointer(const CRealPointer&) = delete;
    CRealPointer& operator=(const CRealPointer&) = delete;

    // Empty when the display is open and offers the test extension.
    const std::string& GetError() const noexcept { return mError; }

    // A top-level window of the given size at the screen's top left, mapped,
    // for a plug-in's editor to embed into; its X id.
    unsigned long OpenHostWindow(int width, int height);
    bool IsMapped(unsigned long window);
    // The screen position of a point of a window.
    bool ToScreen(unsigned long window, int x, int y, int& screenX, int& screenY);

    // The pixels of an area of a window as the server shows them, row by row
    // from the top, each 0xRRGGBB; empty when the area cannot be read.
    std::vector<unsigned> ReadPixels(unsigned long window, int x, int y, int width, int height);

    // Changes a property of the window: the window's owner hears of it, so
    // its wait on its connection ends and it reads what already lies there.
    void Nudge(unsigned long window);

    // The X input focus given to the host window itself, as a click in the
    // host's own part of it gives it: the editor embedded there no longer
    // holds the keyboard.
    void FocusHostWindow();
    // The X input focus given to a window of the server, as a toolkit that
    // grabs it for a window pressed does.
    void FocusWindow(unsigned long window);

    void MoveTo(int screenX, int screenY);
    // Button 1 left, 3 right, 4 and 5 the wheel up and down.
    void Button(int button, bool down);
    // Presses and releases the key of each character: a printable ASCII
    // character as the server's keyboard map has it, Shift held for a
    // symbol on a key's shifted level (capitals, brackets, '&'); '\n' for
    // Return, '\x1b' for Escape, '\b' for Backspace, '\x7f' for Delete,
    // '\t' for Tab, '\x02' for the left arrow (as Ctrl+B steps back in a
    // shell). A character without a key is passed over.
    void Type(const std::string& text);
    // The same, but false, typing nothing, when a character has no key.
    bool TypeAscii(const std::string& text);
    // Presses (down) or releases the key that types the key symbol named as
    // the X library names them ("a", "x", "Control_L", "Shift_L", "minus",
    // "equal", "KP_Add"), held until its release: false when no key of the
    // server's keyboard map types it.
    bool Key(const std::string& symbol, bool down);
    // Presses or releases the key at a position, by its X key code (the
    // server's evdev numbering: the key of a US keyboard's A is 38).
    void KeyAt(int code, bool down);
    // Puts the symbols named (unshifted, shifted) on the key at code, as a
    // keyboard layout does; every client of the server hears of the change.
    bool MapKey(int code, const std::string& plain, const std::string& shifted);

private:
    void* mDisplay = nullptr;
    unsigned long mHostWindow = 0;
    std::string mError;
};

// Xlib's own answer to a connection the server broke is exit() on whichever
// thread read the socket (the toolkit's message thread, often): the static
// destructors then run while the other threads go on, and one that waits for
// a thread still working, or for the exiting one, leaves the program hanging
// there. Instead the program says which case lost the server and aborts at
// once, so that the crash report shows every thread; once the server is
// being stopped (NoteTheServerEnds) it ends at once with the run's result.
void EndTheProgramOnALostServer();
void NoteTheServerEnds();
} // namespace Velkaro::ZamInputTests
