// The modelled filter's multi-voice pass eight channels to a 256-bit vector,
// NV vectors interleaved (ZamVCFWidePass.h), so a full pass is 8 NV
// channels. This file alone of the filter's 256-bit code is compiled for
// AVX2 and FMA, chosen at run time; the rest of the library stays baseline.
// Contraction is off for this file: the resonance loop would carry a fused
// rounding into every later step, and each lane must equal the scalar twin
// bit for bit.
#include "engine/voices/LaneTranspose.h"
#include "engine/voices/ZamVCF.h"
#include "engine/voices/ZamVCFWidePass.h"

namespace Velkaro::dsp
{

void ZamVCF::FilterLanesAvx2(const WideLane* channels, uint32_t count, uint32_t frames,
                             uint32_t oversampling) noexcept
{
    // Eight chains side by side keep the vector units busier than four,
    // while the step chain waits on its divisions.
    static_assert(kWideLanes == 8 * lanes::Avx2::kLanes);
    zam_vcf_wide::FilterLanesFitted<lanes::Avx2, 8>(channels, count, frames, oversampling);
}

} // namespace Velkaro::dsp
