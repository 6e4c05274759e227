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

// NV vectors of eight lanes side by side: each lane's recurrence is a chain
// of dependent operations a frame, and the vectors' chains overlap.
template <uint32_t NV>
void FilterBiquadEightLanes(const BiquadLanes::Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    __m256 b0[NV], b1[NV], b2[NV], a1[NV], a2[NV], z1[NV], z2[NV];
    const float* in[NV][kBiquadLanes] = {};
    float* out[NV][kBiquadLanes] = {};
    uint32_t lanesOf[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(32) float lanes[7][kBiquadLanes] = {};
        const uint32_t first = n * kBiquadLanes;
        lanesOf[n] = count > first ? (count - first < kBiquadLanes ? count - first : kBiquadLanes) : 0;
        for (uint32_t l = 0; l < lanesOf[n]; ++l)
        {
            const BiquadLanes::Job& j = jobs[first + l];
            lanes[0][l] = j.b0;
            lanes[1][l] = j.b1;
            lanes[2][l] = j.b2;
            lanes[3][l] = j.a1;
            lanes[4][l] = j.a2;
            lanes[5][l] = *j.z1;
            lanes[6][l] = *j.z2;
            in[n][l] = j.in;
            out[n][l] = j.out;
        }
        b0[n] = _mm256_load_ps(lanes[0]);
        b1[n] = _mm256_load_ps(lanes[1]);
        b2[n] = _mm256_load_ps(lanes[2]);
        a1[n] = _mm256_load_ps(lanes[3]);
        a2[n] = _mm256_load_ps(lanes[4]);
        z1[n] = _mm256_load_ps(lanes[5]);
        z2[n] = _mm256_load_ps(lanes[6]);
    }
    // One frame of every lane; a job's out may be its in, and every read of
    // a run comes before its writes.
    const auto step = [&](uint32_t n, __m256 x) noexcept
    {
        const __m256 y = _mm256_add_ps(_mm256_mul_ps(b0[n], x), z1[n]);
        z1[n] = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(b1[n], x), z2[n]), _mm256_mul_ps(a1[n], y));
        z2[n] = _mm256_sub_ps(_mm256_mul_ps(b2[n], x), _mm256_mul_ps(a2[n], y));
        return y;
    };
    uint32_t i = 0;
    for (; i + 8 <= frames; i += 8)
    {
        __m256 run[NV][8];
        for (uint32_t n = 0; n < NV; ++n)
            lanes::LoadFrames(in[n], lanesOf[n], i, run[n]);
        for (uint32_t f = 0; f < 8; ++f)
            for (uint32_t n = 0; n < NV; ++n)
                run[n][f] = step(n, run[n][f]);
        for (uint32_t n = 0; n < NV; ++n)
            lanes::StoreFrames(out[n], lanesOf[n], i, run[n]);
    }
    for (; i < frames; ++i)
        for (uint32_t n = 0; n < NV; ++n)
            lanes::ScatterFrame(out[n], lanesOf[n], i, step(n, lanes::GatherFrame(in[n], lanesOf[n], i)));
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(32) float lanes[2][kBiquadLanes];
        _mm256_store_ps(lanes[0], z1[n]);
        _mm256_store_ps(lanes[1], z2[n]);
        for (uint32_t l = 0; l < lanesOf[n]; ++l)
        {
            *jobs[n * kBiquadLanes + l].z1 = lanes[0][l];
            *jobs[n * kBiquadLanes + l].z2 = lanes[1][l];
        }
    }
}

} // namespace

void BiquadLanes::FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    constexpr uint32_t kWidePass = 4 * kBiquadLanes;
    while (count > 0)
    {
        const uint32_t pass = count < kWidePass ? count : kWidePass;
        switch ((pass + kBiquadLanes - 1) / kBiquadLanes)
        {
        case 1:
            FilterBiquadEightLanes<1>(jobs, pass, frames);
            break;
        case 2:
            FilterBiquadEightLanes<2>(jobs, pass, frames);
            break;
        case 3:
            FilterBiquadEightLanes<3>(jobs, pass, frames);
            break;
        default:
            FilterBiquadEightLanes<4>(jobs, pass, frames);
            break;
        }
        jobs += pass;
        count -= pass;
    }
}

} // namespace Velkaro::dsp
