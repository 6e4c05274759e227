#include "basictools/DynamicLibrary.h"

#include <dlfcn.h>

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

bool DynamicLibrary::Load(const std::string& path, bool asBundle)
{
    mIsBundle = asBundle;
    if (asBundle)
    {
        mError = "bundle loading is not supported on this platform: " + path;
        return false;
    }
    if (path.empty())
    {
        mError = "empty library path";
        return false;
    }
    if (path[0] != '/' && path.find('/') != std::string::npos)
    {
        mError = "refusing relative library path: " + path;
        return false;
    }
    ::dlerror();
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
        errors += mError + "\n";
    }
    mError = candidates.empty() ? std::string("no library candidates") : errors;
    return false;
}

void* DynamicLibrary::GetFunction(const std::string& name, bool /*callBundleEntry*/)
{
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

void DynamicLibrary::Close()
{
    if (mHandle != nullptr)
    {
        ::dlclose(mHandle);
        mHandle = nullptr;
    }
}
