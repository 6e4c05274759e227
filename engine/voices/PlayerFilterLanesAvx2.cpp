// The wide pass of PlayerFilterLanes eight channels to a 256-bit vector
// (PlayerFilterLanesWidePass.h). This file (with the DAC shelf's and the
// modelled filter's wide passes) is compiled for AVX2 and FMA, with
// contraction off: a fused multiply-add rounds once where the scalar pass
// rounds twice, and the filters' recurrences would carry the difference on.
// The rest of the library stays baseline, so that it runs on every x86-64
// processor; this code runs only where the processor has AVX2.
#include "engine/voices/LaneTranspose.h"
#include "engine/voices/PlayerFilterLanes.h"
#include "engine/voices/PlayerFilterLanesWidePass.h"

namespace Velkaro::dsp
{

void PlayerFilterLanes::FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept
{
    player_filter_wide::FilterPlayerPasses<lanes::Avx2>(jobs, count, frames);
}

} // namespace Velkaro::dsp
