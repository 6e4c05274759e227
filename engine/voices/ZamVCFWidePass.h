#pragma once

// The modelled filter's multi-voice step loop for one vector width, shared by
// the files built for AVX2 and for AVX-512 (each includes it once and hands
// it its vector operations, lanes::Avx2 or lanes::Avx512). Ops names the
// vector type and its lanes and gives, for that width: Set1, Zero, Load /
// Store (aligned, kLanes floats), Add, Sub, Mul, Div, Min, Max, and the
// frame movers LoadFrames / StoreFrames (kLanes frames of kLanes channels
// through a register transpose) and GatherFrame / ScatterFrame (one frame
// at a time). Every operation is the one of the baseline pass, unfused, so
// each lane equals the scalar twin bit for bit whatever the width. A pass
// made from this template is named by its Ops and built only into the files
// of that Ops's instructions.

#include "engine/voices/ZamVCF.h"
#include "engine/voices/ZamVCFLoop.h"

#include <cstdint>

namespace Velkaro::dsp::zam_vcf_wide
{

// The saturator on NV vectors in place, each operation for all of them in
// turn.
template <class Ops, uint32_t NV> inline void WideSaturate(typename Ops::Vec* x) noexcept
{
    using namespace zam_vcf_loop;
    using Vec = typename Ops::Vec;
    const Vec reach = Ops::Set1(kSaturatorReach);
    const Vec low = Ops::Set1(-kSaturatorReach);
    const Vec c27 = Ops::Set1(27.0f);
    const Vec c9 = Ops::Set1(9.0f);
    const Vec one = Ops::Set1(1.0f);
    const Vec minusOne = Ops::Set1(-1.0f);
    Vec x2[NV];
    Vec num[NV];
    Vec den[NV];
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = Ops::Min(Ops::Max(x[n], low), reach);
    for (uint32_t n = 0; n < NV; ++n)
        x2[n] = Ops::Mul(x[n], x[n]);
    for (uint32_t n = 0; n < NV; ++n)
        num[n] = Ops::Mul(x[n], Ops::Add(c27, x2[n]));
    for (uint32_t n = 0; n < NV; ++n)
        den[n] = Ops::Add(c27, Ops::Mul(c9, x2[n]));
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = Ops::Div(num[n], den[n]);
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = Ops::Min(Ops::Max(x[n], minusOne), one);
}

// count lanes (ZamVCF::WideLane), Ops::kLanes to a vector and NV vectors (count is more than
// kLanes (NV - 1)); the lanes after the last one carry zeros along.
// S > 0: the pass for exactly S steps a frame, its step loop unrolled;
// S = 0: any number of steps.
template <class Ops, uint32_t NV, uint32_t S, class Lane>
void FilterLanesWide(const Lane* jobs, uint32_t count, uint32_t frames, uint32_t oversampling) noexcept
{
    using namespace zam_vcf_loop;
    using Vec = typename Ops::Vec;
    using State = ZamVCF::ChannelState;
    static constexpr float State::*kWideState[6] = {&State::y1, &State::y2, &State::q1,
                                                    &State::q2, &State::x1, &State::x2};
    enum : uint32_t
    {
        SY1,
        SY2,
        SQ1,
        SQ2,
        SX1,
        SX2
    };
    constexpr uint32_t kLanes = Ops::kLanes;

    Vec st[6][NV];
    Vec k[12][NV];
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(64) float lanes[kLanes];
        for (uint32_t m = 0; m < 6; ++m)
        {
            for (uint32_t i = 0; i < kLanes; ++i)
            {
                const uint32_t l = kLanes * n + i;
                lanes[i] = l < count ? jobs[l].state->*kWideState[m] : 0.0f;
            }
            st[m][n] = Ops::Load(lanes);
        }
        for (uint32_t t = 0; t < 12; ++t)
        {
            for (uint32_t i = 0; i < kLanes; ++i)
            {
                const uint32_t l = kLanes * n + i;
                lanes[i] = l < count ? jobs[l].coefficients->*kLaneTerms[t] : 0.0f;
            }
            k[t][n] = Ops::Load(lanes);
        }
    }
    Vec* y1 = st[SY1];
    Vec* y2 = st[SY2];
    Vec* q1 = st[SQ1];
    Vec* q2 = st[SQ2];
    Vec* x1 = st[SX1];
    Vec* x2 = st[SX2];

    const Vec w2 = Ops::Set1(kFeedbackStage2);
    const Vec w1 = Ops::Set1(kFeedbackStage1);
    const Vec inject = Ops::Set1(kInjection);
    const Vec outGain = Ops::Set1(kOutputGain);
    const Vec average = Ops::Set1(1.0f / static_cast<float>(oversampling));

    // Every step's outputs are kept apart: the next step reads its second
    // history from them, and the frame's average is summed afterwards in
    // step order.
    Vec ys[ZamVCF::kMaxOversampling][NV];
    Vec qs[ZamVCF::kMaxOversampling][NV];
    const uint32_t steps =
        S > 0 ? S : (oversampling < ZamVCF::kMaxOversampling ? oversampling : ZamVCF::kMaxOversampling);
    // Inputs and outputs move kLanes frames of a vector's channels at a time
    // through a register transpose; the frames after the last whole run move
    // one value at a time.
    const float* inputs[NV][kLanes] = {};
    float* outputs[NV][kLanes] = {};
    uint32_t channels[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
        for (uint32_t i = 0; i < kLanes && kLanes * n + i < count; ++i)
        {
            const Lane& job = jobs[kLanes * n + i];
            inputs[n][i] = job.in;
            outputs[n][i] = job.out;
            channels[n] = i + 1;
        }
    const uint32_t wholeRuns = frames - frames % kLanes;
    Vec runIn[NV][kLanes];
    Vec runOut[NV][kLanes];
    for (uint32_t j = 0; j < frames; ++j)
    {
        const uint32_t f = j % kLanes;
        const bool inRun = j < wholeRuns;
        if (inRun && f == 0)
            for (uint32_t n = 0; n < NV; ++n)
                Ops::LoadFrames(inputs[n], channels[n], j, runIn[n]);
        Vec u[NV];
        Vec inputHistory[3][NV];
        for (uint32_t n = 0; n < NV; ++n)
        {
            const Vec input = inRun ? runIn[n][f] : Ops::GatherFrame(inputs[n], channels[n], j);
            u[n] = Ops::Mul(input, k[V][n]);
            inputHistory[0][n] = Ops::Add(Ops::Mul(k[B1][n], x1[n]), Ops::Mul(k[B2][n], x2[n]));
            inputHistory[1][n] = Ops::Add(Ops::Mul(k[B1][n], u[n]), Ops::Mul(k[B2][n], x1[n]));
            inputHistory[2][n] = Ops::Add(Ops::Mul(k[B1][n], u[n]), Ops::Mul(k[B2][n], u[n]));
            x2[n] = steps > 1 ? u[n] : x1[n];
            x1[n] = u[n];
        }
#pragma GCC unroll 4
        for (uint32_t m = 0; m < steps; ++m)
        {
            const uint32_t h = m < 2 ? m : 2;
            // Each operation for every vector before the next one: the
            // vectors' step chains are independent, and issuing them side by
            // side lets them overlap within the processor's window instead
            // of one chain's long run of dependent operations after another.
            Vec yPrev[NV];
            Vec qPrev[NV];
            Vec yLast[NV];
            Vec qLast[NV];
            for (uint32_t n = 0; n < NV; ++n)
            {
                yPrev[n] = m == 0 ? y2[n] : (m == 1 ? y1[n] : ys[m - 2][n]);
                qPrev[n] = m == 0 ? q2[n] : (m == 1 ? q1[n] : qs[m - 2][n]);
                yLast[n] = m == 0 ? y1[n] : ys[m - 1][n];
                qLast[n] = m == 0 ? q1[n] : qs[m - 1][n];
            }
            Vec x[NV];
            for (uint32_t n = 0; n < NV; ++n)
                x[n] = Ops::Mul(k[FB][n], Ops::Sub(Ops::Mul(w2, qLast[n]), Ops::Mul(w1, yLast[n])));
            WideSaturate<Ops, NV>(x);
            for (uint32_t n = 0; n < NV; ++n)
                x[n] = Ops::Add(Ops::Mul(inject, x[n]), u[n]);
            WideSaturate<Ops, NV>(x);
            for (uint32_t n = 0; n < NV; ++n)
            {
                const Vec history1 = Ops::Sub(
                    inputHistory[h][n], Ops::Add(Ops::Mul(k[A1][n], yLast[n]), Ops::Mul(k[A2][n], yPrev[n])));
                ys[m][n] = Ops::Add(Ops::Mul(k[B0][n], x[n]), history1);
            }
            for (uint32_t n = 0; n < NV; ++n)
            {
                const Vec history2 =
                    Ops::Sub(Ops::Add(Ops::Mul(k[C1][n], yLast[n]), Ops::Mul(k[C2][n], yPrev[n])),
                             Ops::Add(Ops::Mul(k[D1][n], qLast[n]), Ops::Mul(k[D2][n], qPrev[n])));
                qs[m][n] = Ops::Add(Ops::Mul(k[C0][n], ys[m][n]), history2);
            }
        }
        for (uint32_t n = 0; n < NV; ++n)
        {
            Vec sum = Ops::Zero();
            for (uint32_t m = 0; m < steps; ++m)
                sum = Ops::Add(sum, Ops::Mul(outGain, qs[m][n]));
            if (steps > 0)
            {
                y2[n] = steps > 1 ? ys[steps - 2][n] : y1[n];
                q2[n] = steps > 1 ? qs[steps - 2][n] : q1[n];
                y1[n] = ys[steps - 1][n];
                q1[n] = qs[steps - 1][n];
            }
            const Vec output = Ops::Mul(average, sum);
            if (inRun)
                runOut[n][f] = output;
            else
                Ops::ScatterFrame(outputs[n], channels[n], j, output);
        }
        if (inRun && f == kLanes - 1)
            for (uint32_t n = 0; n < NV; ++n)
                Ops::StoreFrames(outputs[n], channels[n], j + 1 - kLanes, runOut[n]);
    }

    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(64) float lanes[6][kLanes];
        for (uint32_t m = 0; m < 6; ++m)
            Ops::Store(lanes[m], st[m][n]);
        for (uint32_t i = 0; i < kLanes; ++i)
        {
            const uint32_t l = kLanes * n + i;
            if (l >= count)
                continue;
            State& state = *jobs[l].state;
            for (uint32_t m = 0; m < 6; ++m)
                state.*kWideState[m] = lanes[m][i];
            state.p1 = lanes[SY1][i];
            state.p2 = lanes[SY2][i];
        }
    }
}

template <class Ops, uint32_t NV, class Lane>
void FilterLanesPass(const Lane* jobs, uint32_t count, uint32_t frames, uint32_t oversampling) noexcept
{
    // The steps of the common rates (4 at 44.1 / 48 kHz, 2 at 88.2 / 96 kHz)
    // with their loop unrolled.
    if (oversampling == 4)
        FilterLanesWide<Ops, NV, 4>(jobs, count, frames, oversampling);
    else if (oversampling == 2)
        FilterLanesWide<Ops, NV, 2>(jobs, count, frames, oversampling);
    else
        FilterLanesWide<Ops, NV, 0>(jobs, count, frames, oversampling);
}

// count lanes in as few vectors as hold them, at most MaxNV (count is at
// most Ops::kLanes MaxNV).
template <class Ops, uint32_t MaxNV, uint32_t NV = 1, class Lane>
void FilterLanesFitted(const Lane* jobs, uint32_t count, uint32_t frames, uint32_t oversampling) noexcept
{
    if constexpr (NV < MaxNV)
        if (count > NV * Ops::kLanes)
        {
            FilterLanesFitted<Ops, MaxNV, NV + 1>(jobs, count, frames, oversampling);
            return;
        }
    FilterLanesPass<Ops, NV>(jobs, count, frames, oversampling);
}

} // namespace Velkaro::dsp::zam_vcf_wide
