#include "basictools/Library.h"

#include <malloc.h>

#include <mutex>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"

namespace basictools
{

namespace
{

std::mutex sStartUpMutex;
int sUserCount = 0; // guarded by sStartUpMutex
// One trim at a time. Where the C library's allocator is not the one in use
// (a host that brings its own, a sanitizer build) the first trim also starts
// that allocator, and that start is not safe against a second thread: two
// trims together left its main heap's count of attached threads one short,
// and the next thread to end aborted.
std::mutex sTrimMutex;

} // namespace

void Initialize()
{
    std::lock_guard<std::mutex> lock(sStartUpMutex);
    if (sUserCount == 0)
    {
        std::string path;
        if (CSingleton<Velkaro::Resources>::GetInstance()->FindFile("log.conf", path, true))
            GetLogger().LoadConfiguration(path, std::string(), false, true);
    }
    ++sUserCount;
}

bool Terminate(const std::string& /*caller*/)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(sStartUpMutex);
        // An unpaired call must not drive the count below zero: the next first
        // user would then skip loading the configuration.
        if (sUserCount == 0)
            return false;
        last = sUserCount-- == 1;
        // Start-up mutex first, then the logger's instance mutex (this order
        // only).
        if (last)
            CSingleton<CLog>::DestroyInstance();
    }
    // The user's buffers, tables and sample data were freed before this (its
    // user is the last thing an instance destroys), but the allocator keeps
    // freed pages mapped inside its heaps: a host that closed an instance,
    // the last or one of many, gets them back only from a trim. Outside the
    // start-up mutex, so that a trim never holds up another instance's start.
    {
        std::lock_guard<std::mutex> trim(sTrimMutex);
        malloc_trim(0);
    }
    return last;
}

int GetInstanceCount()
{
    std::lock_guard<std::mutex> lock(sStartUpMutex);
    return sUserCount;
}

} // namespace basictools
