#pragma once

#include <bit>
#include <cstdint>

namespace Velkaro::dsp
{

// Bit-pattern approximations of 2^p and log2(x) in single precision, for the
// per-sample curves of envelopes and filters where exp/log would dominate the
// block. Pure functions, noexcept, usable on the audio thread.

// 2^p, exact at p = 0 (so a zero curve yields a zero denominator), relative
// error below about 2e-5. Arguments below -126 give 2^-126; arguments above
// 127.99 (and NaN) are brought back into range first so the integer
// conversion below can never overflow or produce an infinity pattern.
inline float FastPow2(float p) noexcept
{
    constexpr float kHighest = 127.99f;
    float clipped = p;
    if (!(clipped >= -126.0f)) // also catches NaN
        clipped = -126.0f;
    if (clipped > kHighest)
        clipped = kHighest;
    float z = clipped - static_cast<float>(static_cast<int32_t>(clipped));
    if (p < 0.0f)
        z += 1.0f;
    const float scaled =
        8388608.0f * (clipped + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z);
    return std::bit_cast<float>(static_cast<uint32_t>(scaled));
}

// e^x through FastPow2.
inline float FastExp(float x) noexcept
{
    return FastPow2(1.442695f * x);
}

// log2(x) for x > 0 from the bit pattern and the mantissa; always finite
// (0 gives about -127, a negative or NaN argument some finite value).
inline float FastLog2(float x) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const float mantissa = std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F000000u);
    return static_cast<float>(bits) * 1.1920929e-7f - 124.22552f - 1.4980303f * mantissa -
           1.72588f / (0.35208872f + mantissa);
}

} // namespace Velkaro::dsp
