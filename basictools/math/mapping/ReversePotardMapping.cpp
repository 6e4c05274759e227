#include "basictools/math/mapping/ReversePotardMapping.h"

#include "basictools/math/mapping/MappingSimd.h"

namespace Velkaro::MappingTools
{

float ReversePotardMapping::Map(float normalized) const noexcept
{
    return 1.0f - normalized;
}

float ReversePotardMapping::Unmap(float value) const noexcept
{
    return 1.0f - value;
}

void ReversePotardMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec one = Simd::Splat(1.0f);
    Simd::MapBlockWith<false>(
        values, count, [&](Simd::Vec x) { return _mm_sub_ps(one, x); },
        [this](float x) { return ReversePotardMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
