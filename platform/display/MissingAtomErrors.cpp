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

// Every error code Xlib knows, the core protocol's and the extensions' (the
// renderer's own shared-memory and GL requests answer with the latter).
constexpr int kFirstErrorCode = 1;
constexpr int kLastErrorCode = 255;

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
        for (int code = kFirstErrorCode; code <= kLastErrorCode; ++code)
            set(display, code, DropError);
    }
    ::dlclose(library);
    return set != nullptr;
}

} // namespace Velkaro::Platform
