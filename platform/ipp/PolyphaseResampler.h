#pragma once

#include <cstddef>

#include "platform/ipp/AlignedMemory.h"

namespace Velkaro::Platform
{

// Changes the rate of a mono stream by an integer factor F with one FIR
// low-pass h of T taps designed at the high rate, evaluated polyphase (only
// the taps that meet non-zero samples). With u the high-rate signal:
//  - Up: u is the input with F - 1 zeros inserted after every sample, and
//    output[m] = F * sum over k of h[k] * u[m - k] (the factor F restores the
//    level the inserted zeros take away, so taps with unity DC gain pass DC
//    unchanged);
//  - Down: output[j] = sum over k of h[k] * input[jF - k]: the filtered value
//    at the first sample of each group of F inputs.
// The input history carries over between calls, so a stream cut into blocks
// gives the same output as one call; it starts, and restarts on Reset, from
// silence.
//
// Construction allocates: off the audio thread. Process and Reset are noexcept
// and neither allocate nor lock.
class PolyphaseResampler
{
public:
    enum class Direction
    {
        Up,
        Down,
    };

    // Outputs silence.
    PolyphaseResampler() noexcept = default;
    // factor 0 throws std::invalid_argument; tapCount 0 gives silence.
    PolyphaseResampler(unsigned factor, Direction direction, const float* taps, std::size_t tapCount);

    PolyphaseResampler(PolyphaseResampler&&) noexcept = default;
    PolyphaseResampler& operator=(PolyphaseResampler&&) noexcept = default;
    PolyphaseResampler(const PolyphaseResampler&) = delete;
    PolyphaseResampler& operator=(const PolyphaseResampler&) = delete;

    unsigned GetFactor() const noexcept { return mFactor; }
    Direction GetDirection() const noexcept { return mDirection; }

    // lowRateCount counts frames at the low rate in both directions: Up reads
    // lowRateCount and writes lowRateCount * F samples; Down reads
    // lowRateCount * F and writes lowRateCount. Down may run in place
    // (output == input); otherwise the buffers must not overlap.
    void Process(const float* input, float* output, std::size_t lowRateCount) noexcept;

    // Clears the input history.
    void Reset() noexcept;

private:
    void ProcessUp(const float* input, float* output, std::size_t lowRateCount) noexcept;
    void ProcessDown(const float* input, float* output, std::size_t lowRateCount) noexcept;

    unsigned mFactor = 1;
    Direction mDirection = Direction::Up;
    std::size_t mTapCount = 0;
    // Up: F rows of Q = ceil(T / F) taps, row p holding F * h[p + jF] in
    // reverse order of j, zero-padded at the front. Down: the T taps reversed.
    AlignedFloatPtr mTaps;
    std::size_t mRowLength = 0;
    // The last mHistory input samples, oldest first, then room for one chunk.
    AlignedFloatPtr mLine;
    std::size_t mHistory = 0;
};

} // namespace Velkaro::Platform
