#pragma once

#include "engine/voices/WidePassVectors.h"

#include <cstdint>

namespace Velkaro::dsp
{

// One transposed-direct-form-II section over the channels of many voices at
// once (the DAC stage's shelf). The scalar pass runs one channel; the wide
// pass runs eight channels to a 256-bit vector, one lane each, on processors
// with AVX2, or sixteen to a 512-bit one with AVX-512. Every lane performs the scalar pass's operations in
// its order and unfused, so both give the same bits.
//
// Audio thread only; nothing allocates.
class BiquadLanes
{
public:
    // One channel: its section (normalised by a0), its memory and its
    // signal (out may be in; no two jobs share memory or buffers).
    struct Job
    {
        float b0 = 0.0f;
        float b1 = 0.0f;
        float b2 = 0.0f;
        float a1 = 0.0f;
        float a2 = 0.0f;
        float* z1 = nullptr;
        float* z2 = nullptr;
        const float* in = nullptr;
        float* out = nullptr;
    };

    static constexpr uint32_t kLanes = 8;

    static void FilterScalar(const Job& job, uint32_t frames) noexcept;

    // Every job over the same frames, one lane each and up to four vectors
    // side by side, in the widest vectors the processor has or the given
    // width; false, filtering nothing, on a processor without them.
    static bool FilterWide(const Job* jobs, uint32_t count, uint32_t frames) noexcept;
    static bool FilterWide(const Job* jobs, uint32_t count, uint32_t frames,
                           lanes::WideVectors width) noexcept;

    // The wide pass or, without it, the scalar one job by job.
    static void Filter(const Job* jobs, uint32_t count, uint32_t frames) noexcept;

private:
    // Each in its own file, the one compiled for its vectors; called only
    // once the processor is known to have them.
    static void FilterAvx2(const Job* jobs, uint32_t count, uint32_t frames) noexcept;
    static void FilterAvx512(const Job* jobs, uint32_t count, uint32_t frames) noexcept;
};

} // namespace Velkaro::dsp
