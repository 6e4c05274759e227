/*
 * Opens a shared library through dlopen, by path, by bare name or from inside a bundle folder, and
 * looks up symbols in the one handle it holds. The mode given to the latest Load decides the path
 * of every later lookup: plain libraries keep the loader's message in mError, while bundles go
 * through their entry function first and print what goes wrong.
 */
#include "basictools/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "basictools/Paths.h"

namespace
{

// The bundle's own entry, called with the bundle before its functions are
// used; false means the bundle refused to start.
using BundleEntryFunction = bool (*)(void*);

// The binary of a bundle folder in the platform's bundle layout; empty when
// path names no location (empty, or relative: it would resolve against the
// working folder).
std::string GetBundleBinary(const std::string& path)
{
    const std::string location = RemoveTrailingSeparators(path);
    if (location.empty() || location[0] != '/')
        return std::string();
    return location + "/Contents/x86_64-linux/" + RemoveFileExtension(GetFileName(location)) + ".so";
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

bool DynamicLibrary::Load(const std::string& path, bool asBundle)
{
    // Set before anything can fail, so lookups after a failed Load still follow the mode that was
    // asked for.
    mIsBundle = asBundle;
    if (asBundle)
    {
        const std::string binary = GetBundleBinary(path);
        if (binary.empty())
            return false;
        mHandle = ::dlopen(binary.c_str(), RTLD_LAZY);
        ::dlerror(); // bundle mode keeps no error text
        return mHandle != nullptr;
    }
    if (path.empty())
    {
        mError = "empty library path";
        return false;
    }
    // "libx.so" has no "/" and goes on to the loader's search, "/opt/libx.so" passes as absolute,
    // and "lib/libx.so" stops here.
    if (path[0] != '/' && path.find('/') != std::string::npos)
    {
        mError = "refusing relative library path: " + path;
        return false;
    }
    ::dlerror();
    // The dlerror call before this drops any older message, so a text read after a failure belongs
    // to this dlopen.
    mHandle = ::dlopen(path.c_str(), RTLD_LAZY);
    if (mHandle == nullptr)
    {
        const char* message = ::dlerror();
        mError = message != nullptr ? message : ("cannot load " + path);
    }
    return mHandle != nullptr;
}

bool DynamicLibrary::LoadFirstOf(const std::vector<std::string>& candidates)
{
    std::string errors;
    for (const std::string& candidate : candidates)
    {
        if (Load(candidate, false))
            return true;
        // Load overwrites mError on each failure, so the texts are gathered here. Success does not
        // clear mError: judge by the return value.
        errors += mError + "\n";
    }
    mError = candidates.empty() ? std::string("no library candidates") : errors;
    return false;
}

void* DynamicLibrary::GetFunction(const std::string& name, bool callBundleEntry)
{
    if (mIsBundle)
        return GetBundleFunction(name, callBundleEntry);
    if (mHandle == nullptr)
    {
        mError = "library not loaded, cannot look up " + name;
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(mHandle, name.c_str());
    const char* message = ::dlerror();
    if (address == nullptr)
        mError = message != nullptr ? message : ("symbol not found: " + name);
    return address;
}

void* DynamicLibrary::GetBundleFunction(const std::string& name, bool callBundleEntry)
{
    if (callBundleEntry && mHandle != nullptr)
    {
        const auto entry = reinterpret_cast<BundleEntryFunction>(::dlsym(mHandle, "bundleEntry"));
        ::dlerror();
        if (entry == nullptr)
        {
            std::puts("Bundle Entry not found");
        }
        else if (!entry(mHandle))
        {
            std::puts("FAILED what happened here ??? ");
            // Closing nulls the handle, so later lookups return null without calling the entry
            // again.
            Close();
            return nullptr;
        }
    }
    if (mHandle == nullptr)
        return nullptr;
    void* address = ::dlsym(mHandle, name.c_str());
    ::dlerror();
    if (address == nullptr)
        std::printf("Function not found %s\n", name.c_str());
    return address;
}

void DynamicLibrary::Close()
{
    if (mHandle != nullptr)
    {
        ::dlclose(mHandle);
        // Lets the destructor run after an explicit Close without releasing the handle twice.
        mHandle = nullptr;
    }
}
