/*
 * Runs each job's low pass and then its high pass over its samples in place, carrying the
 * integrators from block to block through the job's pointers. Filter tries the vector pass first
 * and takes the scalar loop when FilterWide returns false; that happens before any job is touched,
 * so no channel is filtered twice.
 */
#include "engine/voices/PlayerFilterLanes.h"

#include <cmath>

namespace Velkaro::dsp
{

void PlayerFilterLanes::FilterScalar(const Job& job, uint32_t frames) noexcept
{
    // Both chains in one loop: each recurrence is a run of dependent
    // operations, and the two overlap when they run side by side. Per stage
    // the arithmetic is that of running them one after the other.
    const Stage& lp = job.low;
    const Stage& hp = job.high;
    const float la1 = lp.a1, la2 = lp.a2, la3 = lp.a3, lm0 = lp.m0, lm1 = lp.m1, lm2 = lp.m2;
    const float ha1 = hp.a1, ha2 = hp.a2, ha3 = hp.a3, hm0 = hp.m0, hm1 = hp.m1, hm2 = hp.m2;
    float l1 = *lp.s1;
    float l2 = *lp.s2;
    float h1 = *hp.s1;
    float h2 = *hp.s2;
    float* data = job.data;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float x = data[i];
        const float lh = x - l2;
        const float lband = la1 * l1 + la2 * lh;
        const float llow = l2 + la2 * l1 + la3 * lh;
        // The integrators move only after band and low are computed, as both read the old values:
        // l1 at 0.5 with lband at 0.75 becomes 1.0.
        l1 = 2.0f * lband - l1;
        l2 = 2.0f * llow - l2;
        const float y = lm0 * x + lm1 * lband + lm2 * llow;
        const float hh = y - h2;
        const float hband = ha1 * h1 + ha2 * hh;
        const float hlow = h2 + ha2 * h1 + ha3 * hh;
        h1 = 2.0f * hband - h1;
        h2 = 2.0f * hlow - h2;
        data[i] = hm0 * y + hm1 * hband + hm2 * hlow;
    }
    // One non-finite integrator clears both, since each feeds the other on the next sample;
    // samples already written to data stay as they are.
    const auto store = [](const Stage& stage, float s1, float s2) noexcept
    {
        if (!std::isfinite(s1) || !std::isfinite(s2))
        {
            s1 = 0.0f;
            s2 = 0.0f;
        }
        *stage.s1 = s1;
        *stage.s2 = s2;
    };
    store(lp, l1, l2);
    store(hp, h1, h2);
}

bool PlayerFilterLanes::FilterWide(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    // Without 512-bit vectors this asks for 256, which the overload still checks.
    const bool wider = lanes::HasWideVectors(lanes::WideVectors::k512);
    return FilterWide(jobs, count, frames, wider ? lanes::WideVectors::k512 : lanes::WideVectors::k256);
}

bool PlayerFilterLanes::FilterWide(const Job* jobs, uint32_t count, uint32_t frames,
                                   lanes::WideVectors width) noexcept
{
    // Must precede the dispatch: unsupported instructions would fault.
    if (!lanes::HasWideVectors(width))
        return false;
    if (width == lanes::WideVectors::k512)
        FilterAvx512(jobs, count, frames);
    else
        FilterAvx2(jobs, count, frames);
    return true;
}

void PlayerFilterLanes::Filter(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    if (FilterWide(jobs, count, frames))
        return;
    for (uint32_t i = 0; i < count; ++i)
        FilterScalar(jobs[i], frames);
}

} // namespace Velkaro::dsp
