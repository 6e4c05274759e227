#include "tools/testhost/src/EditorSnapshot.h"

#include "tools/testhost/src/EditorSettledProbe.h"

#include "tools/testhost/src/HostError.h"
#include "tools/testhost/src/OutputFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace juce
{
// The toolkit's own step of its dispatch loop (juce_events, Linux). The
// public loop cannot be entered again once stopped, and one host run may
// open editors several times.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Velkaro::TestHost
{
namespace
{
// A connection of our own for reading pixels: the toolkit's connection is
// private to it. Xlib error handlers are process-wide, so one is installed
// only around the read and the previous one is put back.
int gLastXError = 0;

int RecordXError(Display*, XErrorEvent* event)
{
    gLastXError = event->error_code;
    return 0;
}

// Xvfb runs without a window manager, so the toolkit's window-manager
// properties fail the same way on every window: each kind is told once.
// The plug-in's own toolkit thread may report errors too, hence the lock.
int ReportXError(Display* display, XErrorEvent* event)
{
    static std::mutex lock;
    static std::set<std::pair<int, int>> reported;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert({event->error_code, event->request_code}).second)
            return 0;
    }
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "tavorin-testhost: X error ignored: %s (request %d)\n", text,
                 static_cast<int>(event->request_code));
    return 0;
}

struct SDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// The window's ancestor that is a child of the root: the one stacked among
// the other top-level windows. 0 when the tree cannot be read.
Window TopLevelOf(Display* display, Window window)
{
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

// The process that made a window, as the toolkit records it; -1 unknown.
long WindowProcess(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && items == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data != nullptr)
        XFree(data);
    return pid;
}

// A mapped top-level window of another process stacked above the editor's
// and overlapping it: the server would hand out its pixels as the editor's.
// 0 when none.
Window CoveringWindow(Display* display, Window editor)
{
    const Window top = TopLevelOf(display, editor);
    XWindowAttributes ours{};
    if (top == 0 || XGetWindowAttributes(display, top, &ours) == 0)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, ours.root, &root, &parent, &children, &count) == 0 || children == nullptr)
        return 0;
    // Bottom to top: only the windows after ours lie above it.
    Window found = 0;
    bool above = false;
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        if (children[i] == top)
        {
            above = true;
            continue;
        }
        XWindowAttributes other{};
        if (!above || XGetWindowAttributes(display, children[i], &other) == 0 ||
            other.map_state != IsViewable)
            continue;
        const bool overlaps = other.x < ours.x + ours.width && ours.x < other.x + other.width &&
                              other.y < ours.y + ours.height && ours.y < other.y + other.height;
        if (overlaps && WindowProcess(display, children[i]) != static_cast<long>(getpid()))
            found = children[i];
    }
    XFree(children);
    return found;
}

// Moves the X pointer to a corner of the screen outside every rectangle
// given (screen pixels); false when they cover all four corners.
bool MovePointerOff(Display* display, const std::vector<juce::Rectangle<int>>& windows)
{
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const juce::Point<int> corners[] = {{width - 1, height - 1}, {width - 1, 0}, {0, height - 1}, {0, 0}};
    for (const juce::Point<int> corner : corners)
    {
        const bool outside = std::none_of(windows.begin(), windows.end(),
                                          [corner](const auto& window) { return window.contains(corner); });
        if (outside)
        {
            XWarpPointer(display, None, RootWindow(display, screen), 0, 0, 0, 0, corner.x, corner.y);
            XSync(display, False);
            return true;
        }
    }
    return false;
}

// The screen rectangles of this host's own windows (the editors it keeps
// open) and of the one given (the editor about to be shown there).
std::vector<juce::Rectangle<int>> HostWindows(juce::Rectangle<int> more)
{
    std::vector<juce::Rectangle<int>> windows{more};
    auto& desktop = juce::Desktop::getInstance();
    for (int k = 0; k < desktop.getNumComponents(); ++k)
        if (auto* window = desktop.getComponent(k); window != nullptr && window->isOnDesktop())
            windows.push_back(window->getScreenBounds());
    return windows;
}

// Where the window lies on the screen, from the server; empty when it cannot
// be read.
juce::Rectangle<int> ScreenArea(Display* display, Window window, const XWindowAttributes& attributes)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return {};
    return {x, y, attributes.width, attributes.height};
}

// Whether the X pointer lies over the window.
bool PointerOver(Display* display, Window window, const XWindowAttributes& attributes)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    if (XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) == 0)
        return false; // on another screen
    return x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
}

juce::uint8 Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const unsigned long value = (pixel & mask) >> ShiftOf(mask);
    const unsigned long maximum = mask >> ShiftOf(mask);
    return static_cast<juce::uint8>((value * 255UL) / maximum);
}
} // namespace

void CEditorSnapshot::PrepareXlib()
{
    XInitThreads();
    XSetErrorHandler(ReportXError);
}

CEditorSnapshot::CEditorSnapshot(juce::AudioPluginInstance& instance, std::string pngPath, int waitMs,
                                 float scale)
    : mInstance(instance), mPngPath(std::move(pngPath)), mWaitMs(waitMs), mScale(scale)
{
}

CEditorSnapshot::~CEditorSnapshot()
{
    stopTimer();
    mEditor.reset();
}

CEditorSnapshot::SResult CEditorSnapshot::Take()
{
    const char* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr || *displayName == '\0')
        throw CHostError("snapshot needs an X server: DISPLAY is not set (run under xvfb-run)");
    {
        std::unique_ptr<Display, SDisplayCloser> probe(XOpenDisplay(nullptr));
        if (probe == nullptr)
            throw CHostError(std::string("cannot open X display ") + displayName);
    }

    if (!mInstance.hasEditor())
        throw CHostError("the plug-in has no editor");
    mEditor.reset(mInstance.createEditorIfNeeded());
    if (mEditor == nullptr)
        throw CHostError("the plug-in did not create its editor");
    // The toolkit's host window passes the factor on through the view's
    // content scale support and takes the size the view then reports.
    if (mScale != 1.0f)
        mEditor->setScaleFactor(mScale);

    // A control under the pointer paints hovered, so where the pointer
    // happens to rest would be in the picture: it is moved off the window
    // before the window maps there, and the editor never sees it come in.
    mEditor->setTopLeftPosition(0, 0);
    {
        std::unique_ptr<Display, SDisplayCloser> display(XOpenDisplay(nullptr));
        if (display != nullptr)
            MovePointerOff(display.get(), HostWindows(mEditor->getBounds()));
    }
    mEditor->addToDesktop(0);
    mEditor->setVisible(true);
    if (mEditor->getPeer() == nullptr)
        throw CHostError("cannot open a window for the editor");

    mProbe = std::make_unique<CEditorSettledProbe>(mInstance);
    mDone = false;
    startTimer(std::max(mWaitMs, 1));
    while (!mDone)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);

    mProbe.reset();
    mEditor.reset();
    if (!mError.empty())
        throw CHostError(mError);
    return mResult;
}

void CEditorSnapshot::OpenAndClose()
{
    mGrab = false;
    Take();
}

namespace
{

bool SamePicture(const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

} // namespace

void CEditorSnapshot::timerCallback()
{
    stopTimer();
    if (!mGrab)
    {
        mDone = true;
        return;
    }
    try
    {
        // The picture is taken once the editor says it has settled (its
        // loads done, its history quiet, its OpenGL layer drawn, what it had
        // to paint painted) and a grab after that shows what the grab before
        // it showed: the server may still be putting the last frame up. At
        // most 300 grabs 100 ms apart; the failure names what did not
        // settle. A grab while another program's window lies over the
        // editor holds that window's pixels: it never counts.
        // What a window that went away uncovered is painted again by the
        // editor only when its turn comes, and the server keeps the gone
        // window's pixels there until then: after a cover, the editor counts
        // as painted again once a grab differs from the first one taken
        // without the cover, or after 5 s of a picture that never changed
        // (nothing of it needed painting); only then do two equal grabs count.
        // A pointer found over the editor (someone moved it there) is moved
        // off again and counts as a cover: the grab may show a hovered
        // control, which the editor paints again once the pointer has left.
        const std::string unsettled = mProbe != nullptr ? mProbe->WhatIsUnsettled() : std::string();
        unsigned long cover = 0;
        bool pointerWasOver = false;
        const juce::Image image = GrabWindow(cover, pointerWasOver);
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (cover != 0 || pointerWasOver)
        {
            mLastCoveredAt = now == 0 ? 1 : now;
            mFirstUncovered = juce::Image();
        }
        else if (mLastCoveredAt != 0 && !mFirstUncovered.isValid())
            mFirstUncovered = image;
        const bool repainted = mLastCoveredAt == 0 || now - mLastCoveredAt >= 5000 ||
                               (mFirstUncovered.isValid() && !SamePicture(mFirstUncovered, image));
        if (repainted && mLastCoveredAt != 0)
            mLastCoveredAt = 0;
        const bool clear = cover == 0 && !pointerWasOver;
        const bool settled =
            clear && repainted && unsettled.empty() && mLastGrab.isValid() && SamePicture(mLastGrab, image);
        mLastGrab = clear && unsettled.empty() ? image : juce::Image();
        if (!settled && ++mGrabs < kMostGrabs)
        {
            startTimer(100);
            return;
        }
        if (cover != 0)
            throw CHostError("another program's window (0x" +
                             juce::String::toHexString(static_cast<juce::int64>(cover)).toStdString() +
                             ") lies over the editor window: the picture would show it");
        if (pointerWasOver)
            throw CHostError("the X pointer keeps coming back over the editor window: the picture would "
                             "show a hovered control");
        if (!unsettled.empty())
            throw CHostError("the editor did not settle over " + std::to_string(kMostGrabs) +
                             " grabs: still " + unsettled);
        if (!settled)
            throw CHostError("the editor window's picture kept changing after the editor had settled");
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        if (!format.writeImageToStream(image, png))
            throw CHostError("cannot encode the editor image as PNG");
        WriteFileAtomically(mPngPath, png.getData(), png.getDataSize());
        mResult.mWidth = image.getWidth();
        mResult.mHeight = image.getHeight();
    }
    catch (const std::exception& e)
    {
        // Never let an exception unwind through the toolkit's dispatch loop.
        mError = e.what();
    }
    mDone = true;
}

juce::Image CEditorSnapshot::GrabWindow(unsigned long& cover, bool& pointerWasOver)
{
    cover = 0;
    pointerWasOver = false;
    auto* peer = mEditor->getPeer();
    if (peer == nullptr)
        throw CHostError("the editor window has gone");
    const auto window =
        static_cast<Window>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()));

    std::unique_ptr<Display, SDisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
        throw CHostError("cannot open the X display to read the editor window");

    auto* previousHandler = XSetErrorHandler(RecordXError);
    gLastXError = 0;
    XWindowAttributes attributes{};
    const bool haveAttributes = XGetWindowAttributes(display.get(), window, &attributes) != 0;
    XImage* image = nullptr;
    if (haveAttributes && attributes.map_state == IsViewable && attributes.width > 0 && attributes.height > 0)
    {
        pointerWasOver = PointerOver(display.get(), window, attributes);
        if (pointerWasOver &&
            !MovePointerOff(display.get(), HostWindows(ScreenArea(display.get(), window, attributes))))
        {
            XSetErrorHandler(previousHandler);
            throw CHostError("the screen has no corner outside the editor window to move the X pointer to: "
                             "the picture would show a hovered control (use a larger screen)");
        }
        // Looked for before and after the read: a window leaving while the
        // pixels are read is in them.
        const Window before = CoveringWindow(display.get(), window);
        image = XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        cover = CoveringWindow(display.get(), window);
        if (cover == 0)
            cover = before;
    }
    XSync(display.get(), False);
    XSetErrorHandler(previousHandler);

    if (!haveAttributes || attributes.map_state != IsViewable)
        throw CHostError("the editor window is not visible on the X server");
    if (image == nullptr)
        throw CHostError("cannot read the editor window from the X server (X error " +
                         std::to_string(gLastXError) + ")");

    juce::Image result(juce::Image::RGB, image->width, image->height, false);
    {
        juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                const unsigned long pixel = XGetPixel(image, x, y);
                pixels.setPixelColour(x, y,
                                      juce::Colour(Channel(pixel, image->red_mask),
                                                   Channel(pixel, image->green_mask),
                                                   Channel(pixel, image->blue_mask)));
            }
    }
    XDestroyImage(image);
    return result;
}
} // namespace Velkaro::TestHost
