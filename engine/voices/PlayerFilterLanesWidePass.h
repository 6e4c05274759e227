#pragma once

// The sample player's filter pass over many channels for one vector width,
// shared by the files built for AVX2 and for AVX-512 (each includes it once
// and hands it its vector operations, lanes::Avx2 or lanes::Avx512). Every
// lane performs the scalar pass's operations in its order and unfused, so
// every width gives the scalar pass's bits.

#include "engine/voices/PlayerFilterLanes.h"
#include "engine/voices/WidePassVectors.h"

#include <cmath>
#include <cstdint>

namespace Velkaro::dsp::player_filter_wide
{

using PlayerJob = PlayerFilterLanes::Job;
using PlayerStage = PlayerFilterLanes::Stage;

template <class Ops> struct WideStage
{
    using Vec = typename Ops::Vec;
    Vec a1, a2, a3, m0, m1, m2, s1, s2;
};

template <class Ops>
WideStage<Ops> LoadStage(const PlayerJob* jobs, uint32_t count, PlayerStage PlayerJob::*stage) noexcept
{
    constexpr uint32_t kPlayerLanes = Ops::kLanes;
    alignas(64) float lanes[8][kPlayerLanes];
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
    return {Ops::Load(lanes[0]), Ops::Load(lanes[1]), Ops::Load(lanes[2]), Ops::Load(lanes[3]),
            Ops::Load(lanes[4]), Ops::Load(lanes[5]), Ops::Load(lanes[6]), Ops::Load(lanes[7])};
}

template <class Ops>
void StoreStage(const PlayerJob* jobs, uint32_t count, PlayerStage PlayerJob::*stage, typename Ops::Vec s1,
                typename Ops::Vec s2) noexcept
{
    constexpr uint32_t kPlayerLanes = Ops::kLanes;
    alignas(64) float one[kPlayerLanes];
    alignas(64) float two[kPlayerLanes];
    Ops::Store(one, s1);
    Ops::Store(two, s2);
    for (uint32_t l = 0; l < count; ++l)
    {
        const PlayerStage& s = jobs[l].*stage;
        const bool finite = std::isfinite(one[l]) && std::isfinite(two[l]);
        *s.s1 = finite ? one[l] : 0.0f;
        *s.s2 = finite ? two[l] : 0.0f;
    }
}

// NV vectors of Ops::kLanes lanes side by side: each lane's two stages are a chain
// of dependent operations a frame, and the vectors' chains overlap.
template <class Ops, uint32_t NV>
void FilterPlayerLanes(const PlayerJob* jobs, uint32_t count, uint32_t frames) noexcept
{
    using Vec = typename Ops::Vec;
    using Stage = WideStage<Ops>;
    constexpr uint32_t kPlayerLanes = Ops::kLanes;
    Stage lp[NV];
    Stage hp[NV];
    float* data[NV][kPlayerLanes] = {};
    uint32_t lanesOf[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
    {
        const uint32_t first = n * kPlayerLanes;
        lanesOf[n] = count > first ? (count - first < kPlayerLanes ? count - first : kPlayerLanes) : 0;
        lp[n] = LoadStage<Ops>(jobs + first, lanesOf[n], &PlayerJob::low);
        hp[n] = LoadStage<Ops>(jobs + first, lanesOf[n], &PlayerJob::high);
        for (uint32_t l = 0; l < lanesOf[n]; ++l)
            data[n][l] = jobs[first + l].data;
    }
    const Vec two = Ops::Set1(2.0f);
    const auto step = [&](Stage& lp, Stage& hp, Vec x) noexcept
    {
        const Vec lh = Ops::Sub(x, lp.s2);
        const Vec lband = Ops::Add(Ops::Mul(lp.a1, lp.s1), Ops::Mul(lp.a2, lh));
        const Vec llow = Ops::Add(Ops::Add(lp.s2, Ops::Mul(lp.a2, lp.s1)), Ops::Mul(lp.a3, lh));
        lp.s1 = Ops::Sub(Ops::Mul(two, lband), lp.s1);
        lp.s2 = Ops::Sub(Ops::Mul(two, llow), lp.s2);
        const Vec y = Ops::Add(Ops::Add(Ops::Mul(lp.m0, x), Ops::Mul(lp.m1, lband)), Ops::Mul(lp.m2, llow));
        const Vec hh = Ops::Sub(y, hp.s2);
        const Vec hband = Ops::Add(Ops::Mul(hp.a1, hp.s1), Ops::Mul(hp.a2, hh));
        const Vec hlow = Ops::Add(Ops::Add(hp.s2, Ops::Mul(hp.a2, hp.s1)), Ops::Mul(hp.a3, hh));
        hp.s1 = Ops::Sub(Ops::Mul(two, hband), hp.s1);
        hp.s2 = Ops::Sub(Ops::Mul(two, hlow), hp.s2);
        return Ops::Add(Ops::Add(Ops::Mul(hp.m0, y), Ops::Mul(hp.m1, hband)), Ops::Mul(hp.m2, hlow));
    };
    // In place: every read of a run of frames comes before its writes.
    uint32_t i = 0;
    for (; i + kPlayerLanes <= frames; i += kPlayerLanes)
    {
        Vec run[NV][kPlayerLanes];
        for (uint32_t n = 0; n < NV; ++n)
            Ops::LoadFrames(data[n], lanesOf[n], i, run[n]);
        for (uint32_t f = 0; f < kPlayerLanes; ++f)
            for (uint32_t n = 0; n < NV; ++n)
                run[n][f] = step(lp[n], hp[n], run[n][f]);
        for (uint32_t n = 0; n < NV; ++n)
            Ops::StoreFrames(data[n], lanesOf[n], i, run[n]);
    }
    for (; i < frames; ++i)
        for (uint32_t n = 0; n < NV; ++n)
            Ops::ScatterFrame(data[n], lanesOf[n], i,
                              step(lp[n], hp[n], Ops::GatherFrame(data[n], lanesOf[n], i)));
    for (uint32_t n = 0; n < NV; ++n)
    {
        StoreStage<Ops>(jobs + n * kPlayerLanes, lanesOf[n], &PlayerJob::low, lp[n].s1, lp[n].s2);
        StoreStage<Ops>(jobs + n * kPlayerLanes, lanesOf[n], &PlayerJob::high, hp[n].s1, hp[n].s2);
    }
}

// Every job, up to four vectors side by side a pass.
template <class Ops> void FilterPlayerPasses(const PlayerJob* jobs, uint32_t count, uint32_t frames) noexcept
{
    constexpr uint32_t kWidePass = 4 * Ops::kLanes;
    while (count > 0)
    {
        const uint32_t pass = count < kWidePass ? count : kWidePass;
        lanes::WithVectorsFor<Ops::kLanes, 4>(pass, [&]<uint32_t NV>()
                                              { FilterPlayerLanes<Ops, NV>(jobs, pass, frames); });
        jobs += pass;
        count -= pass;
    }
}

} // namespace Velkaro::dsp::player_filter_wide
