#include "tests/zaminput/RealPointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velkaro::ZamInputTests
{
namespace
{
pid_t gServer = -1;
pid_t gSettings = -1;

// Ends a child process (the server or its settings manager) and waits until
// it is gone. Xvfb misses a
// SIGTERM that comes just before it settles to wait for its clients (it then
// sleeps until its next timer, minutes away), so the signal is repeated every
// 200 ms until the child has ended.
void EndPrivateServerChild(pid_t child)
{
    for (int poll = 0;; ++poll)
    {
        if (poll % 20 == 0)
            kill(child, SIGTERM);
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR))
            return;
        usleep(10000);
    }
}

// The server's settings manager, which announces the desktop theme: the
// toolkit asks for it whenever it starts, and on a display without one it
// forks the test program to run gsettings. Without the manager the tests
// run as well, only slower.
void StartSettingsManager()
{
    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execlp("xsettingsd", "xsettingsd", "-c", TAVORIN_SOURCE_DIR "/scripts/xsettingsd.conf",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    gSettings = child;
}

Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

// The server's reply to a request sent only to learn that the ones before it
// have been handled.
void RoundTrip(Display* display)
{
    XSync(display, False);
}
} // namespace

bool CPrivateXServer::Start(std::string& error)
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0)
    {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0)
    {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (child == 0)
    {
        close(numberPipe[0]);
        // The server ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(numberPipe[1]);
        // -noreset: the server would otherwise reset whenever its last client
        // leaves and refuse the next one while it does.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        std::fprintf(stderr, "cannot run Xvfb: %s\n", std::strerror(errno));
        _exit(127);
    }
    close(numberPipe[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(numberPipe[0]);
    if (number.empty())
    {
        int status = 0;
        waitpid(child, &status, 0);
        error = "Xvfb did not start (is it installed?)";
        return false;
    }
    gServer = child;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    StartSettingsManager();
    return true;
}

void CPrivateXServer::Stop()
{
    // The server first: the settings manager ends by itself when its server
    // goes, and the server is not busy with a client that leaves just as the
    // signal comes.
    if (gServer > 0)
        EndPrivateServerChild(gServer);
    gServer = -1;
    if (gSettings > 0)
        EndPrivateServerChild(gSettings);
    gSettings = -1;
}

CRealPointer::CRealPointer()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        mError = "cannot open the X display";
        return;
    }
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
    if (mHostWindow != 0)
        XDestroyWindow(DisplayOf(mDisplay), mHostWindow);
    XCloseDisplay(DisplayOf(mDisplay));
}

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
    XWindowAttributes attributes{};
    return XGetWindowAttributes(DisplayOf(mDisplay), window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool CRealPointer::ToScreen(unsigned long window, int x, int y, int& screenX, int& screenY)
{
    Display* display = DisplayOf(mDisplay);
    ::Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY,
                                 &child) != 0;
}

void CRealPointer::Nudge(unsigned long window)
{
    Display* display = DisplayOf(mDisplay);
    const Atom property = XInternAtom(display, "TAVORIN_TEST_NUDGE", False);
    const long value = 1;
    XChangeProperty(display, window, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    RoundTrip(display);
}

void CRealPointer::MoveTo(int screenX, int screenY)
{
    XTestFakeMotionEvent(DisplayOf(mDisplay), -1, screenX, screenY, CurrentTime);
    RoundTrip(DisplayOf(mDisplay));
}

void CRealPointer::Button(int button, bool down)
{
    XTestFakeButtonEvent(DisplayOf(mDisplay), static_cast<unsigned>(button), down ? True : False,
                         CurrentTime);
    RoundTrip(DisplayOf(mDisplay));
}

void CRealPointer::Type(const std::string& text)
{
    Display* display = DisplayOf(mDisplay);
    for (const char c : text)
    {
        const char name[2] = {c, '\0'};
        KeySym symbol = NoSymbol;
        switch (c)
        {
        case ' ':
            symbol = XK_space;
            break;
        case '-':
            symbol = XK_minus;
            break;
        case '.':
            symbol = XK_period;
            break;
        case '\n':
            symbol = XK_Return;
            break;
        case '\x1b':
            symbol = XK_Escape;
            break;
        default:
            symbol = XStringToKeysym(name);
            break;
        }
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0)
            continue;
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        RoundTrip(display);
    }
}
} // namespace Velkaro::ZamInputTests
