#pragma once

// The DAC shelf's multi-channel pass for one vector width, shared by the
// files built for AVX2 and for AVX-512 (each includes it once and hands it
// its vector operations, lanes::Avx2 or lanes::Avx512). Every lane performs
// the scalar pass's operations in its order and unfused, so every width
// gives the scalar pass's bits.

#include "engine/voices/BiquadLanes.h"
#include "engine/voices/WidePassVectors.h"

#include <cstdint>

namespace Velkaro::dsp::biquad_wide
{

// NV vectors of Ops::kLanes lanes side by side: each lane's recurrence is a chain
// of dependent operations a frame, and the vectors' chains overlap.
template <class Ops, uint32_t NV>
void FilterBiquadLanes(const BiquadLanes::Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    using Vec = typename Ops::Vec;
    constexpr uint32_t kBiquadLanes = Ops::kLanes;
    Vec b0[NV], b1[NV], b2[NV], a1[NV], a2[NV], z1[NV], z2[NV];
    const float* in[NV][kBiquadLanes] = {};
    float* out[NV][kBiquadLanes] = {};
    uint32_t lanesOf[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(64) float lanes[7][kBiquadLanes] = {};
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
        b0[n] = Ops::Load(lanes[0]);
        b1[n] = Ops::Load(lanes[1]);
        b2[n] = Ops::Load(lanes[2]);
        a1[n] = Ops::Load(lanes[3]);
        a2[n] = Ops::Load(lanes[4]);
        z1[n] = Ops::Load(lanes[5]);
        z2[n] = Ops::Load(lanes[6]);
    }
    // One frame of every lane; a job's out may be its in, and every read of
    // a run comes before its writes.
    const auto step = [&](uint32_t n, Vec x) noexcept
    {
        const Vec y = Ops::Add(Ops::Mul(b0[n], x), z1[n]);
        z1[n] = Ops::Sub(Ops::Add(Ops::Mul(b1[n], x), z2[n]), Ops::Mul(a1[n], y));
        z2[n] = Ops::Sub(Ops::Mul(b2[n], x), Ops::Mul(a2[n], y));
        return y;
    };
    uint32_t i = 0;
    for (; i + kBiquadLanes <= frames; i += kBiquadLanes)
    {
        Vec run[NV][kBiquadLanes];
        for (uint32_t n = 0; n < NV; ++n)
            Ops::LoadFrames(in[n], lanesOf[n], i, run[n]);
        for (uint32_t f = 0; f < kBiquadLanes; ++f)
            for (uint32_t n = 0; n < NV; ++n)
                run[n][f] = step(n, run[n][f]);
        for (uint32_t n = 0; n < NV; ++n)
            Ops::StoreFrames(out[n], lanesOf[n], i, run[n]);
    }
    for (; i < frames; ++i)
        for (uint32_t n = 0; n < NV; ++n)
            Ops::ScatterFrame(out[n], lanesOf[n], i, step(n, Ops::GatherFrame(in[n], lanesOf[n], i)));
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(64) float lanes[2][kBiquadLanes];
        Ops::Store(lanes[0], z1[n]);
        Ops::Store(lanes[1], z2[n]);
        for (uint32_t l = 0; l < lanesOf[n]; ++l)
        {
            *jobs[n * kBiquadLanes + l].z1 = lanes[0][l];
            *jobs[n * kBiquadLanes + l].z2 = lanes[1][l];
        }
    }
}

// Every job, up to four vectors side by side a pass.
template <class Ops>
void FilterBiquadPasses(const BiquadLanes::Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    constexpr uint32_t kWidePass = 4 * Ops::kLanes;
    while (count > 0)
    {
        const uint32_t pass = count < kWidePass ? count : kWidePass;
        lanes::WithVectorsFor<Ops::kLanes, 4>(pass, [&]<uint32_t NV>()
                                              { FilterBiquadLanes<Ops, NV>(jobs, pass, frames); });
        jobs += pass;
        count -= pass;
    }
}

} // namespace Velkaro::dsp::biquad_wide
