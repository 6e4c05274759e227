#pragma once

#include "engine/voices/WidePassVectors.h"

#include <cstdint>

namespace Velkaro::dsp
{

// The sample player's filter (a state-variable low pass, then a high pass on
// its output) over the channels of many voices at once. The scalar pass runs
// one channel; the wide pass runs eight channels to a 256-bit vector, one
// lane each, on processors with AVX2, or sixteen to a 512-bit one with
// AVX-512. Every lane performs the scalar pass's
// operations in its order and unfused, so both give the same bits.
//
// Audio thread only; nothing allocates.
class PlayerFilterLanes
{
public:
    // Coefficients of one stage (as the player computes them) and where its
    // two integrators live.
    struct Stage
    {
        float a1 = 0.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
        float m0 = 0.0f; // output weights: input, band, low
        float m1 = 0.0f;
        float m2 = 0.0f;
        float* s1 = nullptr;
        float* s2 = nullptr;
    };

    // One channel of one voice: filtered in place.
    struct Job
    {
        Stage low;
        Stage high;
        float* data = nullptr;
    };

    static constexpr uint32_t kLanes = 8;

    // Integrators that end a block non-finite restart at 0 (a NaN input
    // would otherwise silence the voice for good).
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
