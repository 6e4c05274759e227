/*
 * Drives an X server over a connection of its own: opens a host window, sends pointer and key
 * events through the XTest extension, and reads back window state and pixels. The constructor
 * opens the connection or records why it could not; the methods that talk to the server use it
 * unchecked, so GetError has to be looked at first. Input, focus and mapping requests end in a
 * round trip: the server has handled them on return, though the window's owner may not have read
 * the resulting events yet. Separately, a process-wide handler ends the program when a connection
 * breaks.
 */
#include "tests/zaminput/RealPointer.h"
// Before the X headers, whose macros would rename the test framework's words.
#include "tests/zaminput/Watch.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

// Atomic because the handler reads it on whichever thread's Xlib call met the broken connection.
std::atomic<bool> gServerEnds{false};

// Neither path returns, since Xlib would call exit() itself if this handler did. _Exit skips
// static destructors and exit handlers; abort does too, and raises a signal.
int EndOnLostServer(Display*)
{
    if (gServerEnds.load())
    {
        const testing::UnitTest* run = testing::UnitTest::GetInstance();
        std::_Exit(run != nullptr && run->Passed() ? 0 : 1);
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "[ X LOST   ] %s%s%s: the connection to the test's X server broke\n",
                 test != nullptr ? test->test_suite_name() : "(between the cases)",
                 test != nullptr ? "." : "", test != nullptr ? test->name() : "");
    std::fflush(stderr);
    std::abort();
}

// The server's reply to a request sent only to learn that the ones before it
// have been handled.
void RoundTrip(Display* display)
{
    const CWatch watch("the X server's answer to the test's pointer, keys or window");
    // Xlib buffers requests, so without this an event could sit unsent in the program. False keeps
    // the events already queued on this connection.
    XSync(display, False);
}
} // namespace

void EndTheProgramOnALostServer()
{
    XSetIOErrorHandler(EndOnLostServer);
}

void NoteTheServerEnds()
{
    // Has to be set before the server is stopped, or the lost connection is taken for a failure
    // and aborts the run.
    gServerEnds.store(true);
}

CRealPointer::CRealPointer()
{
    const CWatch watch("the X display's opening");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        mError = "cannot open the X display";
        return;
    }
    // Kept before the extension is checked, so that the destructor closes the display even when
    // that check fails.
    mDisplay = display;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        mError = "the X server has no test extension";
}

CRealPointer::~CRealPointer()
{
    if (mDisplay == nullptr)
        return;
    const CWatch watch("the X server's answer to the closing of the test's display");
    if (mHostWindow != 0)
        XDestroyWindow(DisplayOf(mDisplay), mHostWindow);
    XCloseDisplay(DisplayOf(mDisplay));
}

// Only the latest window's id is kept, and FocusHostWindow and the destructor act on that one.
// Width and height must be above zero, as X refuses an empty window.
unsigned long CRealPointer::OpenHostWindow(int width, int height)
{
    Display* display = DisplayOf(mDisplay);
    const int screen = DefaultScreen(display);
    mHostWindow = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                      BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, mHostWindow);
    RoundTrip(display);
    return mHostWindow;
}

bool CRealPointer::IsMapped(unsigned long window)
{
    const CWatch watch("the X server's answer to a question about a window");
    XWindowAttributes attributes{};
    // IsViewable also asks that every ancestor be mapped: a mapped window inside an unmapped
    // parent gives false.
    return XGetWindowAttributes(DisplayOf(mDisplay), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool CRealPointer::ToScreen(unsigned long window, int x, int y, int& screenX, int& screenY)
{
    const CWatch watch("the X server's answer to a question about a window");
    Display* display = DisplayOf(mDisplay);
    ::Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY,
                                 &child) != 0;
}

std::vector<unsigned> CRealPointer::ReadPixels(unsigned long window, int x, int y, int width, int height)
{
    std::vector<unsigned> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    Display* display = DisplayOf(mDisplay);
    const CWatch watch("the X server's picture of a window");
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Image coordinates start at the area's corner, not the window's. The mask drops whatever lies
    // above the low 24 bits, so 0xFF123456 is stored as 0x123456.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(static_cast<unsigned>(XGetPixel(image, column, row) & 0xFFFFFFul));
    XDestroyImage(image);
    return pixels;
}

void CRealPointer::Nudge(unsigned long window)
{
    const CWatch watch("the X server's answer to a question about a window");
    Display* display = DisplayOf(mDisplay);
    const Atom property = XInternAtom(display, "TAVORIN_TEST_NUDGE", False);
    // Xlib takes property data of format 32 as an array of long, even where long has 64 bits, so
    // the value must not become an int.
    const long value = 1;
    // Replacing the value with the same one still sends a PropertyNotify, so each nudge is heard
    // while the property stays one element long.
    XChangeProperty(display, window, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    RoundTrip(display);
}

void CRealPointer::FocusHostWindow()
{
    FocusWindow(mHostWindow);
}

void CRealPointer::FocusWindow(unsigned long window)
{
    const CWatch watch("the X server's answer to a focus change");
    Display* display = DisplayOf(mDisplay);
    // The window has to be viewable, or the server answers with an error. Should it stop being so
    // later, the focus goes to its closest viewable ancestor.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    RoundTrip(display);
}

void CRealPointer::MoveTo(int screenX, int screenY)
{
    // The -1 means the screen the pointer is on; the position counts from the root window's
    // corner, as ToScreen gives it.
    XTestFakeMotionEvent(DisplayOf(mDisplay), -1, screenX, screenY, CurrentTime);
    RoundTrip(DisplayOf(mDisplay));
}

void CRealPointer::Button(int button, bool down)
{
    XTestFakeButtonEvent(DisplayOf(mDisplay), static_cast<unsigned>(button), down ? True : False,
                         CurrentTime);
    RoundTrip(DisplayOf(mDisplay));
}

namespace
{
// The key symbol that types c: the control characters Type names, else a
// printable ASCII character's own (its symbol bears its code); NoSymbol for
// anything else.
KeySym SymbolOf(char c)
{
    switch (c)
    {
    case '\n':
        return XK_Return;
    case '\x1b':
        return XK_Escape;
    case '\b':
        return XK_BackSpace;
    case '\t':
        return XK_Tab;
    case '\x02':
        return XK_Left;
    case '\x7f':
        return XK_Delete;
    default:
        // '&' is 0x26 and so is its key symbol. A byte of a UTF-8 sequence fails the range whether
        // char is signed (negative) or unsigned (above 0x7f).
        return c >= 0x20 && c < 0x7f ? static_cast<KeySym>(static_cast<unsigned char>(c)) : NoSymbol;
    }
}
} // namespace

bool CRealPointer::TypeAscii(const std::string& text)
{
    Display* display = DisplayOf(mDisplay);
    struct SStroke
    {
        KeyCode mCode;
        bool mShift;
    };
    // All strokes are worked out before the first is sent, so a character without a key returns
    // false with nothing typed. With 'a' and 'A' on one key, 'A' differs from the key's first
    // symbol and gets Shift, while 'a' does not.
    std::vector<SStroke> strokes;
    for (const char c : text)
    {
        const KeySym symbol = SymbolOf(c);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        // Shift is held for a symbol on its key's shifted level.
        strokes.push_back({code, XkbKeycodeToKeysym(display, code, 0, 0) != symbol});
    }
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const SStroke& stroke : strokes)
    {
        if (stroke.mShift)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, stroke.mCode, True, CurrentTime);
        // The key goes up before Shift does, so that both its events carry the Shift state.
        XTestFakeKeyEvent(display, stroke.mCode, False, CurrentTime);
        if (stroke.mShift)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        RoundTrip(display);
    }
    return true;
}

void CRealPointer::Type(const std::string& text)
{
    // A character without a key is passed over; the others are typed.
    for (const char c : text)
        TypeAscii(std::string(1, c));
}

bool CRealPointer::Key(const std::string& symbol, bool down)
{
    Display* display = DisplayOf(mDisplay);
    const KeySym sym = XStringToKeysym(symbol.c_str());
    // Only the key is found, not its level: "a" and "A" on one key press the same code, and the
    // caller holds Shift itself.
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0)
        return false;
    KeyAt(code, down);
    return true;
}

void CRealPointer::KeyAt(int code, bool down)
{
    Display* display = DisplayOf(mDisplay);
    XTestFakeKeyEvent(display, static_cast<unsigned>(code), down ? True : False, CurrentTime);
    RoundTrip(display);
}

bool CRealPointer::MapKey(int code, const std::string& plain, const std::string& shifted)
{
    Display* display = DisplayOf(mDisplay);
    KeySym symbols[2] = {XStringToKeysym(plain.c_str()), XStringToKeysym(shifted.c_str())};
    if (symbols[0] == NoSymbol || symbols[1] == NoSymbol)
        return false;
    // Two symbols for one key code, the unshifted first. Both names were resolved above, so an
    // unknown one leaves the map untouched.
    XChangeKeyboardMapping(display, code, 2, symbols, 1);
    RoundTrip(display);
    return true;
}
} // namespace Velkaro::ZamInputTests
