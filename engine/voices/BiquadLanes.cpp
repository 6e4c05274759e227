/*
 * Runs second-order filter sections over many channels, giving the whole batch to the widest
 * vector pass available and falling back to one channel at a time when that reports false.
 */
#include "engine/voices/BiquadLanes.h"

#include "engine/voices/WidePassVectors.h"

namespace Velkaro::dsp
{

void BiquadLanes::FilterScalar(const Job& job, uint32_t frames) noexcept
{
    // Locals so the stores to out (which may be in) cannot alias the memory.
    float z1 = *job.z1;
    float z2 = *job.z2;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float x = job.in[i];
        // Order matters: y needs the old z1, and z1 takes z2 before it is overwritten. With b0 =
        // 1, b1 = 0.5 and all else 0, input 1, 0 gives 1, 0.5.
        const float y = job.b0 * x + z1;
        z1 = job.b1 * x + z2 - job.a1 * y;
        z2 = job.b2 * x - job.a2 * y;
        job.out[i] = y;
    }
    *job.z1 = z1;
    *job.z2 = z2;
}

bool BiquadLanes::FilterWide(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    // k256 is only a candidate here; the overload still checks for it.
    const bool wider = lanes::HasWideVectors(lanes::WideVectors::k512);
    return FilterWide(jobs, count, frames, wider ? lanes::WideVectors::k512 : lanes::WideVectors::k256);
}

bool BiquadLanes::FilterWide(const Job* jobs, uint32_t count, uint32_t frames,
                             lanes::WideVectors width) noexcept
{
    if (!lanes::HasWideVectors(width))
        return false;
    if (width == lanes::WideVectors::k512)
        FilterAvx512(jobs, count, frames);
    else
        FilterAvx2(jobs, count, frames);
    return true;
}

void BiquadLanes::Filter(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    // Running on after a wide pass would advance each memory twice.
    if (FilterWide(jobs, count, frames))
        return;
    for (uint32_t i = 0; i < count; ++i)
        FilterScalar(jobs[i], frames);
}

} // namespace Velkaro::dsp
