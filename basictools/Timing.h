#pragma once

#include <cstdint>
#include <string>

// Microseconds of a monotonic clock (steady across wall-clock changes), for
// measuring how long something took; the origin has no meaning of its own.
int64_t MonotonicMicroseconds() noexcept;

// Scope timer: measures from construction to destruction and then logs
// name + " : " + duration + " " + unit on category "timing" at its level
// (1 info, 2 notice, 3 warning; any other level writes nothing). Belongs to
// the scope that made it; not shared between threads.
class CTiming
{
public:
    CTiming(std::string name, int level, bool milliseconds);
    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;
    virtual ~CTiming();

    // Takes the end time and returns the duration in the timer's unit
    // (whole milliseconds or microseconds); writes nothing.
    virtual int64_t Stop();

    // "ms" with the milliseconds flag, else "micros".
    virtual std::string GetUnit() const;

private:
    std::string mName;
    int mLevel;
    int64_t mStart; // microseconds of a monotonic clock, so a clock change cannot give negative times
    int64_t mEnd = 0;
    bool mMilliseconds;
};
