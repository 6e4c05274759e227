// The modelled filter's multi-voice pass eight channels to a 256-bit vector
// (a voice's left and right channel in two lanes, or in one when they would
// step alike), NV vectors interleaved, so a full pass is 8 NV channels. This file alone of the filter
// is compiled for AVX2 and FMA, chosen at run time; the rest of the library
// stays baseline. Every operation is the one of the baseline pass, unfused
// (contraction is off for this file: the resonance loop would carry a fused
// rounding into every later step), so each lane equals the scalar twin bit
// for bit.
#include "engine/voices/ZamVCF.h"

#include "engine/voices/LaneTranspose.h"
#include "engine/voices/ZamVCFLoop.h"

#include <immintrin.h>

#include <cstring>

namespace Velkaro::dsp
{

using namespace zam_vcf_loop;

namespace
{

// The saturator on NV vectors in place, each operation for all of them in
// turn.
template <uint32_t NV> inline void WideSaturate(__m256* x) noexcept
{
    const __m256 reach = _mm256_set1_ps(kSaturatorReach);
    const __m256 low = _mm256_set1_ps(-kSaturatorReach);
    const __m256 c27 = _mm256_set1_ps(27.0f);
    const __m256 c9 = _mm256_set1_ps(9.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 minusOne = _mm256_set1_ps(-1.0f);
    __m256 x2[NV];
    __m256 num[NV];
    __m256 den[NV];
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = _mm256_min_ps(_mm256_max_ps(x[n], low), reach);
    for (uint32_t n = 0; n < NV; ++n)
        x2[n] = _mm256_mul_ps(x[n], x[n]);
    for (uint32_t n = 0; n < NV; ++n)
        num[n] = _mm256_mul_ps(x[n], _mm256_add_ps(c27, x2[n]));
    for (uint32_t n = 0; n < NV; ++n)
        den[n] = _mm256_add_ps(c27, _mm256_mul_ps(c9, x2[n]));
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = _mm256_div_ps(num[n], den[n]);
    for (uint32_t n = 0; n < NV; ++n)
        x[n] = _mm256_min_ps(_mm256_max_ps(x[n], minusOne), one);
}

// One channel of the pass: its voice's coefficients, its memory and its
// signal (out may be in). Without initialisers: a pass fills the lanes it
// uses, and an array of them costs no stores.
struct WideLane
{
    const ZamVCF::Coefficients* coefficients;
    ZamVCF::ChannelState* state;
    const float* in;
    float* out;
};

// count lanes, eight to a vector and NV vectors (count is more than
// 8 (NV - 1)); the lanes after the last one carry zeros along.
// S > 0: the pass for exactly S steps a frame, its step loop unrolled;
// S = 0: any number of steps.
template <uint32_t NV, uint32_t S>
void FilterLanesWide(const WideLane* jobs, uint32_t count, uint32_t frames, uint32_t oversampling) noexcept
{
    using State = ZamVCF::ChannelState;
    using K = ZamVCF::Coefficients;
    static constexpr float K::*kWideTerms[12] = {&K::inputGain, &K::feedback, &K::b0, &K::b1, &K::b2, &K::a1,
                                                 &K::a2,        &K::c0,       &K::c1, &K::c2, &K::d1, &K::d2};
    static constexpr float State::*kWideState[6] = {&State::y1, &State::y2, &State::q1,
                                                    &State::q2, &State::x1, &State::x2};
    enum : uint32_t
    {
        V,
        FB,
        B0,
        B1,
        B2,
        A1,
        A2,
        C0,
        C1,
        C2,
        D1,
        D2
    };
    enum : uint32_t
    {
        SY1,
        SY2,
        SQ1,
        SQ2,
        SX1,
        SX2
    };
    constexpr uint32_t kLanes = 8;

    __m256 st[6][NV];
    __m256 k[12][NV];
    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(32) float lanes[kLanes];
        for (uint32_t m = 0; m < 6; ++m)
        {
            for (uint32_t i = 0; i < kLanes; ++i)
            {
                const uint32_t l = kLanes * n + i;
                lanes[i] = l < count ? jobs[l].state->*kWideState[m] : 0.0f;
            }
            st[m][n] = _mm256_load_ps(lanes);
        }
        for (uint32_t t = 0; t < 12; ++t)
        {
            for (uint32_t i = 0; i < kLanes; ++i)
            {
                const uint32_t l = kLanes * n + i;
                lanes[i] = l < count ? jobs[l].coefficients->*kWideTerms[t] : 0.0f;
            }
            k[t][n] = _mm256_load_ps(lanes);
        }
    }
    __m256* y1 = st[SY1];
    __m256* y2 = st[SY2];
    __m256* q1 = st[SQ1];
    __m256* q2 = st[SQ2];
    __m256* x1 = st[SX1];
    __m256* x2 = st[SX2];

    const __m256 w2 = _mm256_set1_ps(kFeedbackStage2);
    const __m256 w1 = _mm256_set1_ps(kFeedbackStage1);
    const __m256 inject = _mm256_set1_ps(kInjection);
    const __m256 outGain = _mm256_set1_ps(kOutputGain);
    const __m256 average = _mm256_set1_ps(1.0f / static_cast<float>(oversampling));

    // Every step's outputs are kept apart: the next step reads its second
    // history from them, and the frame's average is summed afterwards in
    // step order.
    __m256 ys[ZamVCF::kMaxOversampling][NV];
    __m256 qs[ZamVCF::kMaxOversampling][NV];
    const uint32_t steps =
        S > 0 ? S : (oversampling < ZamVCF::kMaxOversampling ? oversampling : ZamVCF::kMaxOversampling);
    // Inputs and outputs move eight frames of a vector's eight channels at a
    // time through a register transpose; the frames after the last run of
    // eight one value at a time.
    const float* inputs[NV][kLanes] = {};
    float* outputs[NV][kLanes] = {};
    uint32_t channels[NV] = {};
    for (uint32_t n = 0; n < NV; ++n)
        for (uint32_t i = 0; i < kLanes && kLanes * n + i < count; ++i)
        {
            const WideLane& job = jobs[kLanes * n + i];
            inputs[n][i] = job.in;
            outputs[n][i] = job.out;
            channels[n] = i + 1;
        }
    const uint32_t wholeRuns = frames - frames % kLanes;
    __m256 runIn[NV][kLanes];
    __m256 runOut[NV][kLanes];
    for (uint32_t j = 0; j < frames; ++j)
    {
        const uint32_t f = j % kLanes;
        const bool inRun = j < wholeRuns;
        if (inRun && f == 0)
            for (uint32_t n = 0; n < NV; ++n)
                lanes::LoadFrames(inputs[n], channels[n], j, runIn[n]);
        __m256 u[NV];
        __m256 inputHistory[3][NV];
        for (uint32_t n = 0; n < NV; ++n)
        {
            const __m256 input = inRun ? runIn[n][f] : lanes::GatherFrame(inputs[n], channels[n], j);
            u[n] = _mm256_mul_ps(input, k[V][n]);
            inputHistory[0][n] =
                _mm256_add_ps(_mm256_mul_ps(k[B1][n], x1[n]), _mm256_mul_ps(k[B2][n], x2[n]));
            inputHistory[1][n] = _mm256_add_ps(_mm256_mul_ps(k[B1][n], u[n]), _mm256_mul_ps(k[B2][n], x1[n]));
            inputHistory[2][n] = _mm256_add_ps(_mm256_mul_ps(k[B1][n], u[n]), _mm256_mul_ps(k[B2][n], u[n]));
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
            __m256 yPrev[NV];
            __m256 qPrev[NV];
            __m256 yLast[NV];
            __m256 qLast[NV];
            for (uint32_t n = 0; n < NV; ++n)
            {
                yPrev[n] = m == 0 ? y2[n] : (m == 1 ? y1[n] : ys[m - 2][n]);
                qPrev[n] = m == 0 ? q2[n] : (m == 1 ? q1[n] : qs[m - 2][n]);
                yLast[n] = m == 0 ? y1[n] : ys[m - 1][n];
                qLast[n] = m == 0 ? q1[n] : qs[m - 1][n];
            }
            __m256 x[NV];
            for (uint32_t n = 0; n < NV; ++n)
                x[n] = _mm256_mul_ps(k[FB][n],
                                     _mm256_sub_ps(_mm256_mul_ps(w2, qLast[n]), _mm256_mul_ps(w1, yLast[n])));
            WideSaturate<NV>(x);
            for (uint32_t n = 0; n < NV; ++n)
                x[n] = _mm256_add_ps(_mm256_mul_ps(inject, x[n]), u[n]);
            WideSaturate<NV>(x);
            for (uint32_t n = 0; n < NV; ++n)
            {
                const __m256 history1 =
                    _mm256_sub_ps(inputHistory[h][n], _mm256_add_ps(_mm256_mul_ps(k[A1][n], yLast[n]),
                                                                    _mm256_mul_ps(k[A2][n], yPrev[n])));
                ys[m][n] = _mm256_add_ps(_mm256_mul_ps(k[B0][n], x[n]), history1);
            }
            for (uint32_t n = 0; n < NV; ++n)
            {
                const __m256 history2 = _mm256_sub_ps(
                    _mm256_add_ps(_mm256_mul_ps(k[C1][n], yLast[n]), _mm256_mul_ps(k[C2][n], yPrev[n])),
                    _mm256_add_ps(_mm256_mul_ps(k[D1][n], qLast[n]), _mm256_mul_ps(k[D2][n], qPrev[n])));
                qs[m][n] = _mm256_add_ps(_mm256_mul_ps(k[C0][n], ys[m][n]), history2);
            }
        }
        for (uint32_t n = 0; n < NV; ++n)
        {
            __m256 sum = _mm256_setzero_ps();
            for (uint32_t m = 0; m < steps; ++m)
                sum = _mm256_add_ps(sum, _mm256_mul_ps(outGain, qs[m][n]));
            if (steps > 0)
            {
                y2[n] = steps > 1 ? ys[steps - 2][n] : y1[n];
                q2[n] = steps > 1 ? qs[steps - 2][n] : q1[n];
                y1[n] = ys[steps - 1][n];
                q1[n] = qs[steps - 1][n];
            }
            const __m256 output = _mm256_mul_ps(average, sum);
            if (inRun)
                runOut[n][f] = output;
            else
                lanes::ScatterFrame(outputs[n], channels[n], j, output);
        }
        if (inRun && f == kLanes - 1)
            for (uint32_t n = 0; n < NV; ++n)
                lanes::StoreFrames(outputs[n], channels[n], j + 1 - kLanes, runOut[n]);
    }

    for (uint32_t n = 0; n < NV; ++n)
    {
        alignas(32) float lanes[6][kLanes];
        for (uint32_t m = 0; m < 6; ++m)
            _mm256_store_ps(lanes[m], st[m][n]);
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

template <uint32_t NV>
void FilterLanesPass(const WideLane* jobs, uint32_t count, uint32_t frames, uint32_t oversampling) noexcept
{
    // The steps of the common rates (4 at 44.1 / 48 kHz, 2 at 88.2 / 96 kHz)
    // with their loop unrolled.
    if (oversampling == 4)
        FilterLanesWide<NV, 4>(jobs, count, frames, oversampling);
    else if (oversampling == 2)
        FilterLanesWide<NV, 2>(jobs, count, frames, oversampling);
    else
        FilterLanesWide<NV, 0>(jobs, count, frames, oversampling);
}

} // namespace

void ZamVCF::FilterVoicesAvx2(const VoiceJob* jobs, uint32_t count, uint32_t frames,
                              uint32_t oversampling) noexcept
{
    // Up to sixty-four channels in one pass: eight chains side by side keep
    // the vector units busier than four, while the step chain waits on its
    // divisions. A voice whose two channels hold the same memory and the
    // same block (a mono sample in the middle) takes one lane: the right
    // channel's steps would repeat the left one's bit for bit, so its
    // memory and output are copied from the left one's afterwards.
    constexpr uint32_t kWidePass = 64;
    WideLane lanes[kWidePass];
    bool mono[kWidePass];
    while (count > 0)
    {
        uint32_t used = 0;
        uint32_t voices = 0;
        for (; voices < count; ++voices)
        {
            const VoiceJob& job = jobs[voices];
            const bool same = IsMonoJob(job, frames);
            if (used + (same ? 1u : 2u) > kWidePass)
                break;
            mono[voices] = same;
            lanes[used++] = {job.coefficients, job.left, job.inLeft, job.outLeft};
            if (!same)
                lanes[used++] = {job.coefficients, job.right, job.inRight, job.outRight};
        }
        switch ((used + 7) / 8)
        {
        case 1:
            FilterLanesPass<1>(lanes, used, frames, oversampling);
            break;
        case 2:
            FilterLanesPass<2>(lanes, used, frames, oversampling);
            break;
        case 3:
            FilterLanesPass<3>(lanes, used, frames, oversampling);
            break;
        case 4:
            FilterLanesPass<4>(lanes, used, frames, oversampling);
            break;
        case 5:
            FilterLanesPass<5>(lanes, used, frames, oversampling);
            break;
        case 6:
            FilterLanesPass<6>(lanes, used, frames, oversampling);
            break;
        case 7:
            FilterLanesPass<7>(lanes, used, frames, oversampling);
            break;
        default:
            FilterLanesPass<8>(lanes, used, frames, oversampling);
            break;
        }
        for (uint32_t v = 0; v < voices; ++v)
            if (mono[v])
            {
                const VoiceJob& job = jobs[v];
                *job.right = *job.left;
                if (job.outRight != job.outLeft)
                    std::memcpy(job.outRight, job.outLeft, frames * sizeof(float));
            }
        jobs += voices;
        count -= voices;
    }
}

} // namespace Velkaro::dsp
