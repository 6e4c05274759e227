#pragma once

#include <dlfcn.h>

namespace Velkaro::Testing
{

// A plug-in leaves X error handling to its host, so the toolkit installs no
// handler, and Xlib's default one would end the program on the first harmless
// error (a window-manager atom a bare X server lacks). Test programs and
// benchmarks play host and ignore them. Xlib is looked up at run time, so
// nothing links it.
inline void IgnoreXErrors()
{
    static const bool installed = []
    {
        void* library = ::dlopen("libX11.so.6", RTLD_LAZY);
        if (library == nullptr)
            return false;
        using Handler = int (*)(void*, void*);
        using SetHandler = Handler (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(::dlsym(library, "XSetErrorHandler")))
            set(+[](void*, void*) { return 0; });
        return true;
    }();
    (void)installed;
}

} // namespace Velkaro::Testing
