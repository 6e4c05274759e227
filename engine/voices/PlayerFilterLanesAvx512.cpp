// The wide pass of PlayerFilterLanes sixteen channels to a 512-bit vector
// (PlayerFilterLanesWidePass.h), for processors with AVX-512: half the
// operations of the 256-bit pass for a zone's channels. This file is
// compiled for AVX-512, contraction off, as its 256-bit twin is.
#include "engine/voices/LaneTransposeAvx512.h"
#include "engine/voices/PlayerFilterLanes.h"
#include "engine/voices/PlayerFilterLanesWidePass.h"

namespace Velkaro::dsp
{

void PlayerFilterLanes::FilterAvx512(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    player_filter_wide::FilterPlayerPasses<lanes::Avx512>(jobs, count, frames);
}

} // namespace Velkaro::dsp
