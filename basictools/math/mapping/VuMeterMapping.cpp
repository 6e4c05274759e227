#include "basictools/math/mapping/VuMeterMapping.h"

#include "basictools/math/mapping/MappingSimd.h"

#include <cmath>

namespace Velkaro::MappingTools
{

namespace
{

// One piece of the meter scale: for gains above mLowerGain the bar position
// is mSlope * log10(gain) + mOffset; below the last piece (-70 dB) it is 0.
// The pieces meet at their boundaries, so the scale has no jumps.
struct MeterPiece
{
    float mLowerGain;
    float mSlope;
    float mOffset;
};

constexpr MeterPiece kMeterPieces[] = {
    {0.1f, 0.5f, 1.0f},            // above -20 dB
    {0.031622775f, 0.4f, 0.9f},    // -30 dB .. -20 dB
    {0.01f, 0.3f, 0.75f},          // -40 dB .. -30 dB
    {0.0031622776f, 0.15f, 0.45f}, // -50 dB .. -40 dB
    {0.001f, 0.05f, 0.2f},         // -60 dB .. -50 dB
    {0.00031622776f, 0.1f, 0.35f}, // -70 dB .. -60 dB
};

} // namespace

float MeterLevelOfAmplitude(float amplitude) noexcept
{
    if (!(amplitude > kMeterPieces[5].mLowerGain))
        return 0.0f;
    const float level = std::log10(amplitude);
    for (const MeterPiece& piece : kMeterPieces)
        if (amplitude > piece.mLowerGain)
            return piece.mSlope * level + piece.mOffset;
    return 0.0f;
}

float VuMeterMapping::Map(float normalized) const noexcept
{
    return normalized == 1.0f ? 1.0f : 0.0f;
}

float VuMeterMapping::Unmap(float value) const noexcept
{
    return 1.0f - MeterLevelOfAmplitude(std::pow(10.0f, -3.0f * value));
}

void VuMeterMapping::MapBlock(float* values, uint32_t count) const noexcept
{
    const Simd::Vec one = Simd::Splat(1.0f);
    Simd::MapBlockWith<false>(
        values, count, [&](Simd::Vec x) { return _mm_and_ps(_mm_cmpeq_ps(x, one), one); },
        [this](float x) { return VuMeterMapping::Map(x); });
}

} // namespace Velkaro::MappingTools
