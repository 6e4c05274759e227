/*
 * Measures a scope's duration: the constructor stores a start time, and the destructor calls Stop
 * and logs the result. Both times come from the same steady clock.
 */
#include "basictools/Timing.h"

#include <chrono>
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"

CTiming::CTiming(std::string name, int level, bool milliseconds)
    : mName(std::move(name)), mLevel(level), mStart(MonotonicMicroseconds()), mMilliseconds(milliseconds)
{
}

CTiming::~CTiming()
{
    // Within a destructor this runs CTiming's own Stop, even for a derived class.
    const int64_t duration = Stop();
    if (mLevel < CLog::Info || mLevel > CLog::Warning)
        return;
    // A destructor must not throw, even when the log line cannot be built.
    try
    {
        GetLogger().Log("timing", mLevel, mName, " : ", duration, " ", GetUnit());
    }
    catch (...)
    {
    }
}

int64_t CTiming::Stop()
{
    // A further call measures again from the same start. Milliseconds are truncated: 1999
    // microseconds give 1.
    mEnd = MonotonicMicroseconds();
    const int64_t micros = mEnd - mStart;
    return mMilliseconds ? micros / 1000 : micros;
}

std::string CTiming::GetUnit() const
{
    return mMilliseconds ? "ms" : "micros";
}

int64_t MonotonicMicroseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
