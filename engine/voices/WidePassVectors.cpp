/*
 * Reports whether the processor can run a pass width, from answers probed on the first call and
 * kept in statics.
 */
#include "engine/voices/WidePassVectors.h"

namespace Velkaro::dsp::lanes
{

namespace
{

bool Detect(WideVectors width) noexcept
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") == 0)
        return false;
    // AVX2 is already confirmed, so k512 adds only AVX-512F.
    return width == WideVectors::k256 || __builtin_cpu_supports("avx512f") != 0;
}

} // namespace

bool HasWideVectors(WideVectors width) noexcept
{
    static const bool available256 = Detect(WideVectors::k256);
    static const bool available512 = Detect(WideVectors::k512);
    return width == WideVectors::k512 ? available512 : available256;
}

} // namespace Velkaro::dsp::lanes
