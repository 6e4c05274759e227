// The toolkit's X declarations come with its GUI module only when asked for;
// nothing else in this file may have included the module before.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/display/MissingAtomErrors.h"

#include <dlfcn.h>

namespace Velkaro::Platform
{

namespace
{

// Xlib's error codes for an unknown atom, and for a window that is gone or
// not yet shown (a menu, a dialog or the drag image closing while the
// toolkit still asks of it, or gives it the focus).
constexpr int kBadWindow = 3;
constexpr int kBadAtom = 5;
constexpr int kBadMatch = 8;
constexpr int kBadDrawable = 9;

// Xlib's converter of a wire error, called with the display locked: False
// drops the error before the process's handler is called. It may call no
// Xlib function.
Bool DropError(::Display*, XErrorEvent*, void*)
{
    return False;
}

using WireToError = Bool (*)(::Display*, XErrorEvent*, void*);
using SetWireToError = WireToError (*)(::Display*, int, WireToError);

} // namespace

bool EndMissingAtomErrorsWhereTheyAreRead()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    // The toolkit loaded Xlib already; this only finds it.
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return false;
    const auto set = reinterpret_cast<SetWireToError>(::dlsym(library, "XESetWireToError"));
    if (set != nullptr)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        for (const int code : {kBadWindow, kBadAtom, kBadMatch, kBadDrawable})
            set(display, code, DropError);
    }
    ::dlclose(library);
    return set != nullptr;
}

} // namespace Velkaro::Platform
