// The wide pass of PlayerFilterLanes. This file (with the DAC shelf's wide
// pass) is compiled for AVX2 and FMA, with contraction off: a fused
// multiply-add rounds once where the scalar pass rounds twice, and the
// filters' recurrences would carry the difference on. The rest of the
// library stays baseline, so that it runs on every x86-64 processor; this
// code runs only where the processor has AVX2.
#include "engine/voices/LaneTranspose.h"
#include "engine/voices/PlayerFilterLanes.h"

#include <immintrin.h>

#include <cmath>

namespace Velkaro::dsp
{

namespace
{

using PlayerJob = PlayerFilterLanes::Job;
using PlayerStage = PlayerFilterLanes::Stage;
constexpr uint32_t kPlayerLanes = PlayerFilterLanes::kLanes;

struct WideStage
{
    __m256 a1, a2, a3, m0, m1, m2, s1, s2;
};

WideStage LoadStage(const PlayerJob* jobs, uint32_t count, PlayerStage PlayerJob::*stage) noexcept
{
    alignas(32) float lanes[8][kPlayerLanes];
    for (uint32_t l = 0; l < kPlayerLanes; ++l)
    {
        const bool used = l < count;
        const PlayerStage* s = used ? &(jobs[l].*stage) : nullptr;
        lanes[0][l] = used ? s->a1 : 0.0f;
        lanes[1][l] = used ? s->a2 : 0.0f;
        lanes[2][l] = used ? s->a3 : 0.0f;
        lanes[3][l] = used ? s->m0 : 0.0f;
        lanes[4][l] = used ? s->m1 : 0.0f;
        lanes[5][l] = used ? s->m2 : 0.0f;
        lanes[6][l] = used ? *s->s1 : 0.0f;
        lanes[7][l] = used ? *s->s2 : 0.0f;
    }
    return {_mm256_load_ps(lanes[0]), _mm256_load_ps(lanes[1]), _mm256_load_ps(lanes[2]),
            _mm256_load_ps(lanes[3]), _mm256_load_ps(lanes[4]), _mm256_load_ps(lanes[5]),
            _mm256_load_ps(lanes[6]), _mm256_load_ps(lanes[7])};
}

void StoreStage(const PlayerJob* jobs, uint32_t count, PlayerStage PlayerJob::*stage, __m256 s1,
                __m256 s2) noexcept
{
    alignas(32) float one[kPlayerLanes];
    alignas(32) float two[kPlayerLanes];
    _mm256_store_ps(one, s1);
    _mm256_store_ps(two, s2);
    for (uint32_t l = 0; l < count; ++l)
    {
        const PlayerStage& s = jobs[l].*stage;
        const bool finite = std::isfinite(one[l]) && std::isfinite(two[l]);
        *s.s1 = finite ? one[l] : 0.0f;
        *s.s2 = finite ? two[l] : 0.0f;
    }
}

// NV vectors of eight lanes side by side: each lane's two stages are a chain
// of dependent operations a frame, and the vectors' chains overlap.
template <uint32_t NV> void FilterEightLanes(const PlayerJob* jobs, uint32_t count, uint32_t frames) noexcept
{
    WideStage lp[NV];
    WideStage hp[NV];
    float* data[NV][kPlayerLanes] = {};
    uint32_t lanesOf[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
    {
        const uint32_t first = n * kPlayerLanes;
        lanesOf[n] = count > first ? (count - first < kPlayerLanes ? count - first : kPlayerLanes) : 0;
        lp[n] = LoadStage(jobs + first, lanesOf[n], &PlayerJob::low);
        hp[n] = LoadStage(jobs + first, lanesOf[n], &PlayerJob::high);
        for (uint32_t l = 0; l < lanesOf[n]; ++l)
            data[n][l] = jobs[first + l].data;
    }
    const __m256 two = _mm256_set1_ps(2.0f);
    const auto step = [&](WideStage& lp, WideStage& hp, __m256 x) noexcept
    {
        const __m256 lh = _mm256_sub_ps(x, lp.s2);
        const __m256 lband = _mm256_add_ps(_mm256_mul_ps(lp.a1, lp.s1), _mm256_mul_ps(lp.a2, lh));
        const __m256 llow =
            _mm256_add_ps(_mm256_add_ps(lp.s2, _mm256_mul_ps(lp.a2, lp.s1)), _mm256_mul_ps(lp.a3, lh));
        lp.s1 = _mm256_sub_ps(_mm256_mul_ps(two, lband), lp.s1);
        lp.s2 = _mm256_sub_ps(_mm256_mul_ps(two, llow), lp.s2);
        const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(lp.m0, x), _mm256_mul_ps(lp.m1, lband)),
                                       _mm256_mul_ps(lp.m2, llow));
        const __m256 hh = _mm256_sub_ps(y, hp.s2);
        const __m256 hband = _mm256_add_ps(_mm256_mul_ps(hp.a1, hp.s1), _mm256_mul_ps(hp.a2, hh));
        const __m256 hlow =
            _mm256_add_ps(_mm256_add_ps(hp.s2, _mm256_mul_ps(hp.a2, hp.s1)), _mm256_mul_ps(hp.a3, hh));
        hp.s1 = _mm256_sub_ps(_mm256_mul_ps(two, hband), hp.s1);
        hp.s2 = _mm256_sub_ps(_mm256_mul_ps(two, hlow), hp.s2);
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(hp.m0, y), _mm256_mul_ps(hp.m1, hband)),
                             _mm256_mul_ps(hp.m2, hlow));
    };
    // In place: every read of a run of eight frames comes before its writes.
    uint32_t i = 0;
    for (; i + 8 <= frames; i += 8)
    {
        __m256 run[NV][8];
        for (uint32_t n = 0; n < NV; ++n)
            lanes::LoadFrames(data[n], lanesOf[n], i, run[n]);
        for (uint32_t f = 0; f < 8; ++f)
            for (uint32_t n = 0; n < NV; ++n)
                run[n][f] = step(lp[n], hp[n], run[n][f]);
        for (uint32_t n = 0; n < NV; ++n)
            lanes::StoreFrames(data[n], lanesOf[n], i, run[n]);
    }
    for (; i < frames; ++i)
        for (uint32_t n = 0; n < NV; ++n)
            lanes::ScatterFrame(data[n], lanesOf[n], i,
                                step(lp[n], hp[n], lanes::GatherFrame(data[n], lanesOf[n], i)));
    for (uint32_t n = 0; n < NV; ++n)
    {
        StoreStage(jobs + n * kPlayerLanes, lanesOf[n], &PlayerJob::low, lp[n].s1, lp[n].s2);
        StoreStage(jobs + n * kPlayerLanes, lanesOf[n], &PlayerJob::high, hp[n].s1, hp[n].s2);
    }
}

} // namespace

void PlayerFilterLanes::FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    constexpr uint32_t kWidePass = 4 * kPlayerLanes;
    while (count > 0)
    {
        const uint32_t pass = count < kWidePass ? count : kWidePass;
        switch ((pass + kPlayerLanes - 1) / kPlayerLanes)
        {
        case 1:
            FilterEightLanes<1>(jobs, pass, frames);
            break;
        case 2:
            FilterEightLanes<2>(jobs, pass, frames);
            break;
        case 3:
            FilterEightLanes<3>(jobs, pass, frames);
            break;
        default:
            FilterEightLanes<4>(jobs, pass, frames);
            break;
        }
        jobs += pass;
        count -= pass;
    }
}

} // namespace Velkaro::dsp
