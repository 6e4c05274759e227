#pragma once

// For the files built for AVX2 only (their wide passes): eight frames of
// eight channels between memory, where each channel's frames follow one
// another, and eight vectors that hold one frame of every channel each; and
// Avx2, the operations a pass written for any vector width (the filters'
// *WidePass.h) takes for 256-bit vectors. The files built for AVX-512 take
// LaneTransposeAvx512.h instead, never this one: an inline function built for
// one set of instructions must not stand in for one built for another.
#include <immintrin.h>

#include <cstdint>

namespace Velkaro::dsp::lanes
{

// rows[l] holds eight values of lane l; afterwards rows[f] holds value f of
// every lane.
inline void Transpose8x8(__m256 rows[8]) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps(rows[0], rows[1]);
    const __m256 t1 = _mm256_unpackhi_ps(rows[0], rows[1]);
    const __m256 t2 = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
    const __m256 t4 = _mm256_unpacklo_ps(rows[4], rows[5]);
    const __m256 t5 = _mm256_unpackhi_ps(rows[4], rows[5]);
    const __m256 t6 = _mm256_unpacklo_ps(rows[6], rows[7]);
    const __m256 t7 = _mm256_unpackhi_ps(rows[6], rows[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    rows[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    rows[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    rows[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    rows[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    rows[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    rows[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    rows[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    rows[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// frames[f] = frame at + f of every lane; lanes without a channel read 0.
inline void LoadFrames(const float* const channels[8], uint32_t count, uint32_t at, __m256 frames[8]) noexcept
{
    for (uint32_t l = 0; l < 8; ++l)
        frames[l] = l < count ? _mm256_loadu_ps(channels[l] + at) : _mm256_setzero_ps();
    Transpose8x8(frames);
}

// The inverse: frame f of every lane back to frame at + f of its channel.
inline void StoreFrames(float* const channels[8], uint32_t count, uint32_t at, __m256 frames[8]) noexcept
{
    Transpose8x8(frames);
    for (uint32_t l = 0; l < count; ++l)
        _mm256_storeu_ps(channels[l] + at, frames[l]);
}

// One frame of every lane by single reads and writes, for the frames after
// the last whole run of eight.
inline __m256 GatherFrame(const float* const channels[8], uint32_t count, uint32_t at) noexcept
{
    alignas(32) float values[8] = {};
    for (uint32_t l = 0; l < count; ++l)
        values[l] = channels[l][at];
    return _mm256_load_ps(values);
}

inline void ScatterFrame(float* const channels[8], uint32_t count, uint32_t at, __m256 frame) noexcept
{
    alignas(32) float values[8];
    _mm256_store_ps(values, frame);
    for (uint32_t l = 0; l < count; ++l)
        channels[l][at] = values[l];
}

// Eight lanes to a vector: the arithmetic a wide pass steps with (each the
// baseline operation, unfused where the file's contraction is off) and its
// frame movers.
struct Avx2
{
    using Vec = __m256;
    static constexpr uint32_t kLanes = 8;

    static Vec Set1(float value) noexcept { return _mm256_set1_ps(value); }
    static Vec Zero() noexcept { return _mm256_setzero_ps(); }
    static Vec Load(const float* values) noexcept { return _mm256_load_ps(values); }
    static void Store(float* values, Vec v) noexcept { _mm256_store_ps(values, v); }
    static Vec Add(Vec a, Vec b) noexcept { return _mm256_add_ps(a, b); }
    static Vec Sub(Vec a, Vec b) noexcept { return _mm256_sub_ps(a, b); }
    static Vec Mul(Vec a, Vec b) noexcept { return _mm256_mul_ps(a, b); }
    static Vec Div(Vec a, Vec b) noexcept { return _mm256_div_ps(a, b); }
    static Vec Min(Vec a, Vec b) noexcept { return _mm256_min_ps(a, b); }
    static Vec Max(Vec a, Vec b) noexcept { return _mm256_max_ps(a, b); }
    static void LoadFrames(const float* const channels[kLanes], uint32_t count, uint32_t at,
                           Vec frames[kLanes]) noexcept
    {
        lanes::LoadFrames(channels, count, at, frames);
    }
    static void StoreFrames(float* const channels[kLanes], uint32_t count, uint32_t at,
                            Vec frames[kLanes]) noexcept
    {
        lanes::StoreFrames(channels, count, at, frames);
    }
    static Vec GatherFrame(const float* const channels[kLanes], uint32_t count, uint32_t at) noexcept
    {
        return lanes::GatherFrame(channels, count, at);
    }
    static void ScatterFrame(float* const channels[kLanes], uint32_t count, uint32_t at, Vec frame) noexcept
    {
        lanes::ScatterFrame(channels, count, at, frame);
    }
};

} // namespace Velkaro::dsp::lanes
