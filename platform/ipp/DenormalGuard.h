#pragma once

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace Velkaro::Platform
{

// Flushes denormal floats to zero for the lifetime of the guard, on the
// calling thread only: sets flush-to-zero (results) and denormals-are-zero
// (operands) in MXCSR, and puts the caller's MXCSR back on destruction, so a
// host's own floating-point setting survives the engine block. Decaying
// filter and reverb tails otherwise fall into denormals, which cost tens of
// times a normal operation on x86. Costs two MXCSR accesses; audio-thread safe.
class DenormalGuard
{
public:
#if defined(__SSE2__)
    static constexpr unsigned kFlushToZero = 0x8000;      // MXCSR bit 15
    static constexpr unsigned kDenormalsAreZero = 0x0040; // MXCSR bit 6

    DenormalGuard() noexcept : mSaved(_mm_getcsr())
    {
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
    }
    ~DenormalGuard()
    {
        _mm_setcsr(mSaved);
    }
#else
    DenormalGuard() noexcept = default;
#endif

    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#if defined(__SSE2__)
    unsigned mSaved;
#endif
};

} // namespace Velkaro::Platform
