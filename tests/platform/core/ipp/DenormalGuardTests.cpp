#include "platform/ipp/DenormalGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

using Velkaro::Platform::DenormalGuard;

namespace
{

// volatile keeps the compiler from folding the products at compile time,
// where MXCSR plays no part.
float Multiply(float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

constexpr unsigned kFlushBits = DenormalGuard::kFlushToZero | DenormalGuard::kDenormalsAreZero;
constexpr unsigned kRoundTowardZero = 0x6000; // MXCSR rounding-control bits 13-14
// Bits 0-5 are sticky exception flags that any float operation may raise;
// the control bits are what the guard must give back.
constexpr unsigned kControlBits = ~0x3Fu;

TEST(DenormalGuard, FlushesInsideRestoresTheCallersStateAfter)
{
    struct Case
    {
        const char* name;
        unsigned callerBits; // set on top of the default state before the guard
    };
    const Case cases[] = {
        {"default environment", 0},
        {"caller rounds toward zero", kRoundTowardZero},
        {"caller already flushes", kFlushBits},
    };
    const unsigned original = _mm_getcsr();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const unsigned callerState = (original & ~(kFlushBits | kRoundTowardZero)) | c.callerBits;
        _mm_setcsr(callerState);
        const bool callerFlushes = (c.callerBits & kFlushBits) != 0;
        // 1e-30 * 1e-10 = 1e-40 is below FLT_MIN (about 1.18e-38): a denormal.
        const float denormalProduct = Multiply(1e-30f, 1e-10f);
        EXPECT_EQ(denormalProduct == 0.0f, callerFlushes);
        {
            DenormalGuard guard;
            EXPECT_EQ(_mm_getcsr() & kFlushBits, kFlushBits);
            EXPECT_EQ(Multiply(1e-30f, 1e-10f), 0.0f) << "a denormal result reads 0";
            // A denormal operand is taken as 0 as well.
            EXPECT_EQ(Multiply(denormalProduct, 1e30f), 0.0f) << "a denormal operand reads 0";
            EXPECT_GT(Multiply(1e-20f, 1e-10f), 0.0f) << "normal results stay";
        }
        EXPECT_EQ(_mm_getcsr() & kControlBits, callerState & kControlBits);
    }
    _mm_setcsr(original);
    EXPECT_GT(Multiply(1e-30f, 1e-10f), 0.0f);
}

TEST(DenormalGuard, NestedGuardsRestoreInOrder)
{
    const unsigned original = _mm_getcsr();
    {
        DenormalGuard outer;
        const unsigned inside = _mm_getcsr();
        {
            DenormalGuard inner;
        }
        EXPECT_EQ(_mm_getcsr() & kControlBits, inside & kControlBits);
    }
    EXPECT_EQ(_mm_getcsr() & kControlBits, original & kControlBits);
}

} // namespace
