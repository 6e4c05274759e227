#pragma once

#include <cstddef>

#include "platform/ipp/AlignedMemory.h"
#include "platform/ipp/RealFftPlan.h"

namespace Velkaro::Platform
{

// Single-rate FIR filter, y[n] = sum over k < T of taps[k] * x[n - k], whose
// delay line (the last T - 1 inputs) carries over from one Process call to the
// next: a stream cut into blocks of any sizes gives the same output as one
// call over the whole stream. Starts, and restarts on Reset, from silence.
//
// Two ways to compute the same result: direct form (a SIMD dot product per
// output) and FFT overlap-save (one FFT pair of length 2^k >= 2T per chunk of
// up to about T outputs). Automatic picks, per chunk, whichever is cheaper for
// the tap count and the number of samples at hand; results agree within float
// rounding.
//
// Construction and moves allocate (and plan the FFT): off the audio thread.
// Process and Reset are noexcept and neither allocate nor lock.
class FirFilter
{
public:
    enum class Method
    {
        Automatic,
        Direct,
        FftOverlapSave,
    };

    // No taps: outputs silence.
    FirFilter() noexcept = default;
    // tapCount 0 also gives silence.
    FirFilter(const float* taps, std::size_t tapCount, Method method = Method::Automatic);

    FirFilter(FirFilter&&) noexcept = default;
    FirFilter& operator=(FirFilter&&) noexcept = default;
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;

    std::size_t GetTapCount() const noexcept { return mTapCount; }

    // count samples in, count samples out. input == output is allowed; other
    // overlaps are not.
    void Process(const float* input, float* output, std::size_t count) noexcept;

    // Clears the delay line.
    void Reset() noexcept;

private:
    bool UsesFftFor(std::size_t chunk) const noexcept;
    void ProcessChunkDirect(float* output, std::size_t chunk) noexcept;
    void ProcessChunkFft(float* output, std::size_t chunk) noexcept;

    std::size_t mTapCount = 0;
    Method mMethod = Method::Automatic;
    // Taps in reverse order, so that output i is the dot product with the
    // line window starting at i.
    AlignedFloatPtr mReversedTaps;
    // [0, T - 1): the previous T - 1 inputs, oldest first; then room for one
    // chunk of new input.
    AlignedFloatPtr mLine;
    std::size_t mChunkCapacity = 0;

    // FFT overlap-save, present when the method allows it.
    RealFftPlan mFft;
    AlignedFloatPtr mTapSpectrum;
    AlignedFloatPtr mSegment;
    AlignedFloatPtr mProduct;
    // Smallest chunk for which the FFT path is cheaper (Automatic only).
    std::size_t mFftMinimumChunk = 0;
};

} // namespace Velkaro::Platform
