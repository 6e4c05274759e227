/*
 * Finds out whether the default X display can serve OpenGL, calling Xlib and GLX through pointers
 * looked up at run time. A connection is opened only when every function needed was found; the
 * probe then checks for the GLX extension and asks for a fitting frame-buffer configuration. A
 * failure at any of these steps leaves the answer at false.
 */
#include "platform/display/OpenGLDisplayProbe.h"

#include <dlfcn.h>

namespace Velkaro::Platform
{

namespace
{

// GLX's frame-buffer attributes (GL/glx.h), kept here so that no GL header is
// needed.
constexpr int kGlxRenderType = 0x8011;
constexpr int kGlxRgbaBit = 0x0001;
constexpr int kGlxDoubleBuffer = 5;
constexpr int kGlxRedSize = 8;
constexpr int kGlxGreenSize = 9;
constexpr int kGlxBlueSize = 10;
constexpr int kGlxAlphaSize = 11;
constexpr int kGlxDepthSize = 12;
constexpr int kNone = 0;

using OpenDisplay = void* (*)(const char*);
using CloseDisplay = int (*)(void*);
using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
using DefaultScreen = int (*)(void*);
using Free = int (*)(void*);
using ChooseFBConfig = void* (*)(void*, int, const int*, int*);

void* OpenLibrary(const char* name)
{
    return ::dlopen(name, RTLD_LAZY | RTLD_LOCAL);
}

} // namespace

bool OpenGLDisplayProbe::DisplayOffersOpenGL()
{
    void* x11 = OpenLibrary("libX11.so.6");
    if (x11 == nullptr)
        return false;
    void* gl = OpenLibrary("libGL.so.1");
    bool offered = false;
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(::dlsym(x11, "XCloseDisplay"));
    const auto query = reinterpret_cast<QueryExtension>(::dlsym(x11, "XQueryExtension"));
    const auto screenOf = reinterpret_cast<DefaultScreen>(::dlsym(x11, "XDefaultScreen"));
    const auto release = reinterpret_cast<Free>(::dlsym(x11, "XFree"));
    const auto choose =
        gl != nullptr ? reinterpret_cast<ChooseFBConfig>(::dlsym(gl, "glXChooseFBConfig")) : nullptr;
    // A null name makes XOpenDisplay take the display from the DISPLAY environment variable.
    if (open != nullptr && close != nullptr && query != nullptr && screenOf != nullptr &&
        release != nullptr && choose != nullptr)
        if (void* display = open(nullptr))
        {
            int opcode = 0;
            int event = 0;
            int error = 0;
            // The extension is checked first, because a GLX request has no meaning to a server
            // without it.
            if (query(display, "GLX", &opcode, &event, &error) != 0)
            {
                // Attribute and value pairs, ended by kNone. The sizes are minimums, so a
                // configuration with 24 depth bits fits as well.
                const int attributes[] = {
                    kGlxRenderType, kGlxRgbaBit, kGlxDoubleBuffer, 1, kGlxRedSize,   8,  kGlxGreenSize, 8,
                    kGlxBlueSize,   8,           kGlxAlphaSize,    8, kGlxDepthSize, 16, kNone};
                int count = 0;
                if (void* configs = choose(display, screenOf(display), attributes, &count))
                {
                    offered = count > 0;
                    // The returned array is the caller's to release with XFree, even when only its
                    // count was wanted.
                    release(configs);
                }
            }
            close(display);
        }
    // Both stay loaded: the toolkit holds them too, and libGL must not go
    // while a display it served may still be in use.
    return offered;
}

} // namespace Velkaro::Platform
