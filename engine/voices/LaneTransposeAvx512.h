#pragma once

// For the files built for AVX-512 only (their wide passes): sixteen lanes to
// a vector, the operations a pass written for any vector width (the
// filters' *WidePass.h) steps with, each the baseline operation (unfused
// where the file's contraction is off), and the frame movers between
// memory, where each channel's frames follow one another, and vectors that
// hold one frame of every channel each. These files never take
// LaneTranspose.h, the AVX2 twin: an inline function built for one set of
// instructions must not stand in for one built for another.

#include <immintrin.h>

#include <cstdint>

namespace Velkaro::dsp::lanes
{

struct Avx512
{
    using Vec = __m512;
    static constexpr uint32_t kLanes = 16;

    static Vec Set1(float value) noexcept { return _mm512_set1_ps(value); }
    static Vec Zero() noexcept { return _mm512_setzero_ps(); }
    static Vec Load(const float* values) noexcept { return _mm512_load_ps(values); }
    static void Store(float* values, Vec v) noexcept { _mm512_store_ps(values, v); }
    static Vec Add(Vec a, Vec b) noexcept { return _mm512_add_ps(a, b); }
    static Vec Sub(Vec a, Vec b) noexcept { return _mm512_sub_ps(a, b); }
    static Vec Mul(Vec a, Vec b) noexcept { return _mm512_mul_ps(a, b); }
    static Vec Div(Vec a, Vec b) noexcept { return _mm512_div_ps(a, b); }
    static Vec Min(Vec a, Vec b) noexcept { return _mm512_min_ps(a, b); }
    static Vec Max(Vec a, Vec b) noexcept { return _mm512_max_ps(a, b); }

    // rows[l] holds sixteen values of lane l; afterwards rows[f] holds value
    // f of every lane (its own inverse).
    static void Transpose(Vec rows[kLanes]) noexcept
    {
        // Pairs, then fours within each 128-bit block: block c of quad[4 i + k]
        // holds value 4 c + k of rows 4 i .. 4 i + 3.
        Vec pairs[kLanes];
        for (uint32_t i = 0; i < kLanes; i += 2)
        {
            pairs[i] = _mm512_unpacklo_ps(rows[i], rows[i + 1]);
            pairs[i + 1] = _mm512_unpackhi_ps(rows[i], rows[i + 1]);
        }
        Vec quads[kLanes];
        for (uint32_t i = 0; i < kLanes; i += 4)
        {
            quads[i] = _mm512_shuffle_ps(pairs[i], pairs[i + 2], _MM_SHUFFLE(1, 0, 1, 0));
            quads[i + 1] = _mm512_shuffle_ps(pairs[i], pairs[i + 2], _MM_SHUFFLE(3, 2, 3, 2));
            quads[i + 2] = _mm512_shuffle_ps(pairs[i + 1], pairs[i + 3], _MM_SHUFFLE(1, 0, 1, 0));
            quads[i + 3] = _mm512_shuffle_ps(pairs[i + 1], pairs[i + 3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        // Then the 128-bit blocks of the four quads of each k change places.
        for (uint32_t k = 0; k < 4; ++k)
        {
            const Vec low01 = _mm512_shuffle_f32x4(quads[k], quads[4 + k], 0x44);
            const Vec high01 = _mm512_shuffle_f32x4(quads[k], quads[4 + k], 0xEE);
            const Vec low23 = _mm512_shuffle_f32x4(quads[8 + k], quads[12 + k], 0x44);
            const Vec high23 = _mm512_shuffle_f32x4(quads[8 + k], quads[12 + k], 0xEE);
            rows[k] = _mm512_shuffle_f32x4(low01, low23, 0x88);
            rows[4 + k] = _mm512_shuffle_f32x4(low01, low23, 0xDD);
            rows[8 + k] = _mm512_shuffle_f32x4(high01, high23, 0x88);
            rows[12 + k] = _mm512_shuffle_f32x4(high01, high23, 0xDD);
        }
    }

    // frames[f] = frame at + f of every lane; lanes without a channel read 0.
    static void LoadFrames(const float* const channels[kLanes], uint32_t count, uint32_t at,
                           Vec frames[kLanes]) noexcept
    {
        for (uint32_t l = 0; l < kLanes; ++l)
            frames[l] = l < count ? _mm512_loadu_ps(channels[l] + at) : _mm512_setzero_ps();
        Transpose(frames);
    }

    static void StoreFrames(float* const channels[kLanes], uint32_t count, uint32_t at,
                            Vec frames[kLanes]) noexcept
    {
        Transpose(frames);
        for (uint32_t l = 0; l < count; ++l)
            _mm512_storeu_ps(channels[l] + at, frames[l]);
    }

    static Vec GatherFrame(const float* const channels[kLanes], uint32_t count, uint32_t at) noexcept
    {
        alignas(64) float values[kLanes] = {};
        for (uint32_t l = 0; l < count; ++l)
            values[l] = channels[l][at];
        return _mm512_load_ps(values);
    }

    static void ScatterFrame(float* const channels[kLanes], uint32_t count, uint32_t at, Vec frame) noexcept
    {
        alignas(64) float values[kLanes];
        _mm512_store_ps(values, frame);
        for (uint32_t l = 0; l < count; ++l)
            channels[l][at] = values[l];
    }
};

} // namespace Velkaro::dsp::lanes
