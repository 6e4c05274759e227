// The wide pass of BiquadLanes sixteen channels to a 512-bit vector
// (BiquadLanesWidePass.h), for processors with AVX-512: half the
// operations of the 256-bit pass for a zone's channels. This file is
// compiled for AVX-512, contraction off, as its 256-bit twin is.
#include "engine/voices/BiquadLanes.h"
#include "engine/voices/BiquadLanesWidePass.h"
#include "engine/voices/LaneTransposeAvx512.h"

namespace Velkaro::dsp
{

void BiquadLanes::FilterAvx512(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    biquad_wide::FilterBiquadPasses<lanes::Avx512>(jobs, count, frames);
}

} // namespace Velkaro::dsp
