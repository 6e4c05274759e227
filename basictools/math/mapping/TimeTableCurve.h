#pragma once

// Shared by the envelope-time and mixer-time curves: a fixed table of N
// values over the knob's N - 1 equal intervals, linearly interpolated.
// Internal to those two classes.

#include "basictools/math/mapping/MappingSimd.h"

#include <cstddef>

namespace Velkaro::MappingTools::TimeTableCurve
{

// Largest float below 1: keeps the interval index of a clamped position
// below N - 1, so that the upper neighbour is always inside the table.
inline constexpr float kBelowOne = 0.99999994f;

template <std::size_t N> inline float Map(const float (&table)[N], float x) noexcept
{
    static_assert(N >= 2);
    if (x >= 1.0f)
        return 1.0f;
    // Below 0, and NaN, which must never become an index.
    if (!(x >= 0.0f))
        return 0.0f;
    const float position = static_cast<float>(N - 1) * x;
    std::size_t i = static_cast<std::size_t>(position);
    if (i > N - 2)
        i = N - 2;
    const float f = position - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

template <std::size_t N> inline float Unmap(const float (&table)[N], float y, float intervalWidth) noexcept
{
    if (y >= 1.0f)
        return 1.0f;
    if (y < 0.0f)
        return 0.0f;
    std::size_t i = 0;
    while (i + 2 < N && y > table[i + 1])
        ++i;
    return (static_cast<float>(i) + (y - table[i]) / (table[i + 1] - table[i])) * intervalWidth;
}

template <std::size_t N> inline void MapBlock(const float (&table)[N], float* values, uint32_t count) noexcept
{
    const Simd::Vec zero = _mm_setzero_ps();
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec belowOne = Simd::Splat(kBelowOne);
    const Simd::Vec intervals = Simd::Splat(static_cast<float>(N - 1));
    Simd::MapBlockWith<false>(
        values, count,
        [&](Simd::Vec x)
        {
            // max(x, 0) yields 0 for NaN lanes, so every gathered index is in range.
            const Simd::Vec clamped = _mm_min_ps(_mm_max_ps(x, zero), belowOne);
            const Simd::Vec position = _mm_mul_ps(intervals, clamped);
            const __m128i index = _mm_cvttps_epi32(position);
            const Simd::Vec f = _mm_sub_ps(position, _mm_cvtepi32_ps(index));
            Simd::Vec low;
            Simd::Vec high;
            Simd::GatherPairs(table, index, low, high);
            const Simd::Vec inside = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), low), _mm_mul_ps(f, high));
            return Simd::Select(_mm_cmpge_ps(x, one), one, Simd::Select(_mm_cmpge_ps(x, zero), inside, zero));
        },
        [&](float x) { return Map(table, x); });
}

} // namespace Velkaro::MappingTools::TimeTableCurve
