// The wide pass of BiquadLanes. This file alone (with the player filter's
// wide pass) is compiled for AVX2 and FMA, contraction off: a fused
// multiply-add rounds once where the scalar pass rounds twice, and the
// section's memory would carry the difference on.
#include "engine/voices/BiquadLanes.h"
#include "engine/voices/LaneTranspose.h"

#include <immintrin.h>

namespace Velkaro::dsp
{

namespace
{

constexpr uint32_t kBiquadLanes = BiquadLanes::kLanes;

void FilterBiquadEightLanes(const BiquadLanes::Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    alignas(32) float lanes[7][kBiquadLanes] = {};
    for (uint32_t l = 0; l < count; ++l)
    {
        const BiquadLanes::Job& j = jobs[l];
        lanes[0][l] = j.b0;
        lanes[1][l] = j.b1;
        lanes[2][l] = j.b2;
        lanes[3][l] = j.a1;
        lanes[4][l] = j.a2;
        lanes[5][l] = *j.z1;
        lanes[6][l] = *j.z2;
    }
    const __m256 b0 = _mm256_load_ps(lanes[0]);
    const __m256 b1 = _mm256_load_ps(lanes[1]);
    const __m256 b2 = _mm256_load_ps(lanes[2]);
    const __m256 a1 = _mm256_load_ps(lanes[3]);
    const __m256 a2 = _mm256_load_ps(lanes[4]);
    __m256 z1 = _mm256_load_ps(lanes[5]);
    __m256 z2 = _mm256_load_ps(lanes[6]);
    const float* in[kBiquadLanes] = {};
    float* out[kBiquadLanes] = {};
    for (uint32_t l = 0; l < count; ++l)
    {
        in[l] = jobs[l].in;
        out[l] = jobs[l].out;
    }
    // One frame of every lane; a job's out may be its in, and every read of
    // a run comes before its writes.
    const auto step = [&](__m256 x) noexcept
    {
        const __m256 y = _mm256_add_ps(_mm256_mul_ps(b0, x), z1);
        z1 = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(b1, x), z2), _mm256_mul_ps(a1, y));
        z2 = _mm256_sub_ps(_mm256_mul_ps(b2, x), _mm256_mul_ps(a2, y));
        return y;
    };
    uint32_t i = 0;
    for (; i + 8 <= frames; i += 8)
    {
        __m256 run[8];
        lanes::LoadFrames(in, count, i, run);
        for (__m256& frame : run)
            frame = step(frame);
        lanes::StoreFrames(out, count, i, run);
    }
    for (; i < frames; ++i)
        lanes::ScatterFrame(out, count, i, step(lanes::GatherFrame(in, count, i)));
    _mm256_store_ps(lanes[5], z1);
    _mm256_store_ps(lanes[6], z2);
    for (uint32_t l = 0; l < count; ++l)
    {
        *jobs[l].z1 = lanes[5][l];
        *jobs[l].z2 = lanes[6][l];
    }
}

} // namespace

void BiquadLanes::FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    while (count > 0)
    {
        const uint32_t pass = count < kBiquadLanes ? count : kBiquadLanes;
        FilterBiquadEightLanes(jobs, pass, frames);
        jobs += pass;
        count -= pass;
    }
}

} // namespace Velkaro::dsp
