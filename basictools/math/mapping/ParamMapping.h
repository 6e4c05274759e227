#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

#include <cstddef>
#include <cstdint>

namespace Velkaro::MappingTools
{

// The mapping part of a parameter description, copied by value: the range,
// the step count (twice: the display precision and the fine-tune precision
// read it separately), the shared curve and the inversion flag.
//
// mMapping points into the process-wide mapping cache (or the table-mapping
// registry) and is never owned; it stays valid until the process ends.
struct ParamMapping
{
    float mMin = 0.0f;   // plain value at shape value 0
    float mMax = 1.0f;   // plain value at shape value 1
    int32_t mSteps = -1; // -1: continuous
    int32_t mFineSteps = -1;
    const IPotardMapping* mMapping = nullptr;
    bool mInverted = false; // the knob runs backwards: 1 - n before mapping

    // Knob position to plain value: inverted when asked, clamped to 0..1
    // (NaN counts as 0, so a bad host value never reaches the curve), mapped,
    // and scaled onto mMin..mMax unless the curve yields plain values itself.
    // A record without a curve maps linearly.
    float NormalizedToPlain(float normalized) const noexcept
    {
        float n = mInverted ? 1.0f - normalized : normalized;
        n = ClampUnit(n);
        if (mMapping == nullptr)
            return mMin + (mMax - mMin) * n;
        const float y = mMapping->Map(n);
        return mMapping->ReturnsPlainValues() ? y : mMin + (mMax - mMin) * y;
    }

    // Plain value to knob position: clamped into the range (whichever end is
    // lower; NaN counts as the lower end) and brought to 0..1 unless the curve
    // takes plain values itself (an empty range gives 0), unmapped, inverted
    // when asked, clamped to 0..1.
    float PlainToNormalized(float plain) const noexcept
    {
        float x = plain;
        if (mMapping == nullptr || !mMapping->ReturnsPlainValues())
        {
            const float lower = mMin < mMax ? mMin : mMax;
            const float upper = mMin < mMax ? mMax : mMin;
            x = x > lower ? (x < upper ? x : upper) : lower;
            x = mMax == mMin ? 0.0f : (x - mMin) / (mMax - mMin);
        }
        float n = mMapping == nullptr ? x : mMapping->Unmap(x);
        if (mInverted)
            n = 1.0f - n;
        return ClampUnit(n);
    }

    static float ClampUnit(float n) noexcept { return n > 0.0f ? (n < 1.0f ? n : 1.0f) : 0.0f; }
};

// A parameter record stays small: two floats, two counts, a pointer, a flag.
static_assert(sizeof(void*) != 8 || sizeof(ParamMapping) == 32);
static_assert(offsetof(ParamMapping, mMapping) == 16);

} // namespace Velkaro::MappingTools
