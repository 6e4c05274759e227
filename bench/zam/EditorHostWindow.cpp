/*
 * Opens an X window for an editor to be embedded in and tells from the server's side whether the
 * editor has drawn there. The constructor leaves either a mapped window with damage reporting or
 * an error text; after a failure the other methods return -1 or false, or do nothing. TakeDamage
 * empties the event queue and arms the next report, while ShowsPicture fetches the pixels, using
 * the size last recorded by Resize.
 */
#include "bench/zam/EditorHostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace Velkaro::ZamBench
{
namespace
{

// A magenta no editor paints: the host window's own background.
constexpr unsigned long kHostBackground = 0xFF00FFUL;
// The grid of pixels a read looks at.
constexpr int kGridStep = 8;
constexpr double kPaintedShare = 0.9;

// A plug-in leaves X errors to its host, and Xlib's default handler would end
// the program on the first harmless one (a window-manager atom the bare
// server lacks): this host ignores them.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The header keeps the connection as void*, so files that include it do not pull in Xlib's types
// and macros.
Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

CEditorHostWindow::CEditorHostWindow()
{
    // The handler is global to the process, so it also covers errors on connections opened by
    // others, such as the toolkit's.
    XSetErrorHandler(IgnoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        mError = "cannot open the X display (run under xvfb-run)";
        return;
    }
    // Stored before the extension check, so that the destructor closes the connection even when
    // that check fails.
    mDisplay = display;
    int damageError = 0;
    if (!XDamageQueryExtension(display, &mDamageEvent, &damageError))
    {
        mError = "the X server has no damage extension";
        return;
    }
    const int screen = DefaultScreen(display);
    mWidth = 64;
    mHeight = 64;
    mWindow = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(mWidth),
                                  static_cast<unsigned>(mHeight), 0, kHostBackground, kHostBackground);
    XMapWindow(display, mWindow);
    // With this report level an event comes only when the damage goes from empty to non-empty, so
    // TakeDamage must subtract it or no further event arrives.
    mDamage = XDamageCreate(display, mWindow, XDamageReportNonEmpty);
    // Waits until the server has handled the requests, so the window exists before its id is used
    // on another connection.
    XSync(display, False);
}

CEditorHostWindow::~CEditorHostWindow()
{
    if (mDisplay == nullptr)
        return;
    if (mDamage != 0)
        XDamageDestroy(DisplayOf(mDisplay), mDamage);
    if (mWindow != 0)
        XDestroyWindow(DisplayOf(mDisplay), mWindow);
    XCloseDisplay(DisplayOf(mDisplay));
}

int CEditorHostWindow::GetConnectionFd() const
{
    return mDisplay != nullptr ? ConnectionNumber(DisplayOf(mDisplay)) : -1;
}

void CEditorHostWindow::Resize(int width, int height)
{
    // X does not accept a zero size, and the recorded size must remain one that ShowsPicture can
    // read.
    if (mWindow == 0 || width <= 0 || height <= 0)
        return;
    mWidth = width;
    mHeight = height;
    XResizeWindow(DisplayOf(mDisplay), mWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(DisplayOf(mDisplay), False);
}

bool CEditorHostWindow::TakeDamage()
{
    if (mWindow == 0)
        return false;
    Display* display = DisplayOf(mDisplay);
    bool damaged = false;
    // Takes every waiting event, since other kinds would otherwise pile up and keep the descriptor
    // readable for the host loop.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == mDamageEvent + XDamageNotify)
            damaged = true;
    }
    if (damaged)
        // Emptied so that the next drawing reports again.
        XDamageSubtract(display, mDamage, None, None);
    return damaged;
}

bool CEditorHostWindow::ShowsPicture()
{
    // Cleared first, so a read that fails reports a share of 0 and not the previous one.
    mLastPaintedShare = 0.0;
    if (mWindow == 0)
        return false;
    Display* display = DisplayOf(mDisplay);
    XImage* image = XGetImage(display, mWindow, 0, 0, static_cast<unsigned>(mWidth),
                              static_cast<unsigned>(mHeight), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    // Drops bits that carry no colour: a pixel of 0xFF000000 becomes 0 and counts as black.
    const unsigned long rgb = image->red_mask | image->green_mask | image->blue_mask;
    int points = 0;
    int painted = 0;
    // Samples the middle of each 8-pixel cell: a 64 by 64 window gives 8 * 8 = 64 points, of which
    // 58 must be painted, as 57 / 64 is just under 0.9.
    for (int y = kGridStep / 2; y < image->height; y += kGridStep)
        for (int x = kGridStep / 2; x < image->width; x += kGridStep)
        {
            const unsigned long pixel = XGetPixel(image, x, y) & rgb;
            ++points;
            if (pixel != 0 && pixel != (kHostBackground & rgb))
                ++painted;
        }
    XDestroyImage(image);
    mLastPaintedShare = points > 0 ? static_cast<double>(painted) / points : 0.0;
    return mLastPaintedShare >= kPaintedShare;
}

} // namespace Velkaro::ZamBench
