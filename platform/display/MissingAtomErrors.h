#pragma once

namespace Velkaro::Platform
{

// A window property named by an atom the X server does not know (a window
// manager's atom on a desktop without that manager), or a request about a
// window that is gone or not yet shown (a menu, a dialog or the drag image
// that closed while the toolkit still asked of it or gave it the focus),
// answers with an error that Xlib hands to the process's error handler. To call the handler, Xlib
// first takes the display's user lock, which the toolkit's OpenGL renderer
// holds while it swaps buffers and waits for a reply that only the thread
// reading the error can deliver: the message thread and the renderer then
// wait for each other for good, and the editor freezes. Such errors say
// nothing the plug-in uses (the property is simply absent, the window
// simply gone; the toolkit checks what its calls return), and any other
// error on the toolkit's connection would stop the editor the same way, so
// every error of that connection ends where it is read; the process's
// handler still sees the errors of its own connections. Message thread, once the toolkit's display is
// open; again after it was opened anew. False when there is no display or
// Xlib gives no way to do it.
bool EndMissingAtomErrorsWhereTheyAreRead();

} // namespace Velkaro::Platform
