/*
 * Interpolates linearly in a strictly increasing list whose entries sit at equal knob steps, and
 * inverts it by binary search. The constructor checks the list and then pads it with a copy of the
 * last entry, which is why Map and MapBlock can read entry i + 1 without a test. Both clamp the
 * position before it becomes an index.
 */
#include "basictools/math/mapping/TablePotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"

#include <algorithm>
#include <stdexcept>

namespace Velkaro::MappingTools
{

TablePotardMapping::TablePotardMapping(std::vector<float> values) : mTable(std::move(values))
{
    if (mTable.empty())
        throw std::invalid_argument("TablePotardMapping: empty table.");
    for (std::size_t i = 1; i < mTable.size(); ++i)
    {
        // Written as "not below" so that a NaN entry is refused as well.
        if (!(mTable[i - 1] < mTable[i]))
            throw std::invalid_argument("TablePotardMapping: table is not striclty increasing.");
    }
    // Must follow the check above, which would refuse two equal neighbours.
    mTable.push_back(mTable.back());
}

float TablePotardMapping::Map(float x) const noexcept
{
    x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    // For {10, 20, 40}, x = 0.75 gives position 1.5, so i = 1, r = 0.5 and the result is 30.
    const float position = static_cast<float>(GetValueCount() - 1) * x;
    const auto i = static_cast<std::size_t>(position);
    const float r = position - static_cast<float>(i);
    return mTable[i] + (mTable[i + 1] - mTable[i]) * r;
}

float TablePotardMapping::Unmap(float y) const noexcept
{
    const std::size_t n = GetValueCount();
    const auto first = mTable.begin();
    const auto k =
        static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(n), y) - first);
    // A NaN compares below nothing, so it lands on k = 0 as well.
    if (k == 0)
        return 0.0f;
    // A one-entry table always returns here or above, so the division by n - 1 below never sees
    // zero.
    if (k == n)
        return 1.0f;
    const float d = mTable[k] - mTable[k - 1];
    // One division does both scalings: for {10, 20, 40}, y = 30 gives k = 2, d = 20 and (10 + 20)
    // / 40 = 0.75.
    return ((y - mTable[k - 1]) + static_cast<float>(k - 1) * d) / (d * static_cast<float>(n - 1));
}

void TablePotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const float* table = mTable.data();
    const Simd::Vec zero = _mm_setzero_ps();
    const Simd::Vec one = Simd::Splat(1.0f);
    const Simd::Vec intervals = Simd::Splat(static_cast<float>(GetValueCount() - 1));
    Simd::MapBlockWith<false>(
        values, count,
        [&](Simd::Vec x)
        {
            // max(x, 0) yields 0 for NaN lanes, as Map does.
            const Simd::Vec clamped = _mm_min_ps(_mm_max_ps(x, zero), one);
            const Simd::Vec position = _mm_mul_ps(intervals, clamped);
            const __m128i index = _mm_cvttps_epi32(position);
            const Simd::Vec r = _mm_sub_ps(position, _mm_cvtepi32_ps(index));
            Simd::Vec low;
            Simd::Vec high;
            Simd::GatherPairs(table, index, low, high);
            return _mm_add_ps(low, _mm_mul_ps(_mm_sub_ps(high, low), r));
        },
        [this](float x) { return TablePotardMapping::Map(x); });
}

bool TablePotardMapping::ReturnsPlainValues() const noexcept
{
    return true;
}

} // namespace Velkaro::MappingTools
