// The modelled filter's multi-voice pass sixteen channels to a 512-bit
// vector, NV vectors interleaved (ZamVCFWidePass.h), so a full pass is
// 16 NV channels: a zone's thirty-two voices of a mono sample are two
// vectors, whose steps take half the operations of four 256-bit ones. This
// file alone is compiled for AVX-512, chosen at run time where the processor
// has it; contraction is off, so that each lane equals the scalar twin bit
// for bit.
#include "engine/voices/LaneTransposeAvx512.h"
#include "engine/voices/ZamVCF.h"
#include "engine/voices/ZamVCFWidePass.h"

namespace Velkaro::dsp
{

void ZamVCF::FilterLanesAvx512(const WideLane* channels, uint32_t count, uint32_t frames,
                               uint32_t oversampling) noexcept
{
    static_assert(kWideLanes == 4 * lanes::Avx512::kLanes);
    zam_vcf_wide::FilterLanesFitted<lanes::Avx512, 4>(channels, count, frames, oversampling);
}

} // namespace Velkaro::dsp
