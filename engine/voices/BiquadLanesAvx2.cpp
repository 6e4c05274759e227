// The wide pass of BiquadLanes eight channels to a 256-bit vector
// (BiquadLanesWidePass.h). This file is compiled for AVX2 and FMA,
// contraction off: a fused multiply-add rounds once where the scalar pass
// rounds twice, and the section's memory would carry the difference on.
#include "engine/voices/BiquadLanes.h"
#include "engine/voices/BiquadLanesWidePass.h"
#include "engine/voices/LaneTranspose.h"

namespace Velkaro::dsp
{

void BiquadLanes::FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    biquad_wide::FilterBiquadPasses<lanes::Avx2>(jobs, count, frames);
}

} // namespace Velkaro::dsp
