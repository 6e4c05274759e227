#pragma once

namespace Velkaro::Platform
{

// Whether the X display the GUI runs on can give a window an OpenGL context.
// The toolkit's X11 context does not survive a display without GLX or without
// a fitting frame-buffer configuration (its render thread dereferences the
// configuration it did not find), so the editor asks here before it attaches
// one. Message thread; opens and closes a display connection of its own.
class OpenGLDisplayProbe
{
public:
    // True when the display has the GLX extension and a double-buffered RGBA
    // configuration of 8 bits per channel with a depth buffer.
    static bool DisplayOffersOpenGL();
};

} // namespace Velkaro::Platform
