#pragma once

// The vector widths of the voice filters' wide passes, which the processor
// has, and how many vectors a pass steps side by side.

#include <cstdint>

namespace Velkaro::dsp::lanes
{

// The passes' widths: 256-bit vectors need AVX2, 512-bit ones AVX-512 as
// well. Asked of the processor once.
enum class WideVectors
{
    k256,
    k512,
};
bool HasWideVectors(WideVectors width) noexcept;

// As few vectors as hold a pass's channels, at most MaxNV: each count is a
// pass of its own (its loops unrolled for that many vectors), and
// f.template operator()<NV>() runs the one the channels need.
template <uint32_t Lanes, uint32_t MaxNV, uint32_t NV = 1, class F>
void WithVectorsFor(uint32_t channels, F&& f) noexcept
{
    if constexpr (NV < MaxNV)
        if (channels > NV * Lanes)
        {
            WithVectorsFor<Lanes, MaxNV, NV + 1>(channels, f);
            return;
        }
    f.template operator()<NV>();
}

} // namespace Velkaro::dsp::lanes
