#pragma once

#include <cstddef>

#include "platform/ipp/AlignedMemory.h"

namespace Velkaro::Platform
{

// A real FFT of one power-of-two length L, spectra in CCS packing: the forward
// transform of L reals gives the L/2 + 1 complex values from DC to Nyquist as
// L + 2 interleaved floats (real, imaginary). The forward transform is not
// scaled and the inverse divides by L, so forward then inverse returns the
// input.
//
// Construction, move-assignment and destruction plan or free FFTW plans: they
// take a process-wide lock and belong off the audio thread. The transforms are
// noexcept, allocation- and lock-free. One object is used by one thread at a
// time (it owns scratch memory); distinct objects run in parallel.
//
// Buffers may have any alignment; 64-byte aligned ones (every block from
// AlignedMemory) are used directly, others go through the object's scratch.
class RealFftPlan
{
public:
    RealFftPlan() noexcept = default;
    // A length of 0 builds the empty plan; anything but 0 or a power of two
    // of at least 2 throws std::invalid_argument.
    explicit RealFftPlan(std::size_t length);
    ~RealFftPlan();

    RealFftPlan(RealFftPlan&& other) noexcept;
    RealFftPlan& operator=(RealFftPlan&& other) noexcept;
    RealFftPlan(const RealFftPlan&) = delete;
    RealFftPlan& operator=(const RealFftPlan&) = delete;

    std::size_t GetLength() const noexcept { return mLength; }
    bool IsEmpty() const noexcept { return mLength == 0; }

    // Floats a CCS spectrum of this length occupies: L + 2.
    std::size_t GetSpectrumFloatCount() const noexcept { return mLength + 2; }
    static constexpr std::size_t SpectrumFloatCount(std::size_t length) noexcept { return length + 2; }

    // input: L reals, left untouched; spectrum: L + 2 floats. Must not overlap.
    void Forward(const float* input, float* spectrum) noexcept;
    // data: L reals in, L + 2 floats of spectrum out.
    void ForwardInPlace(float* data) noexcept;
    // spectrum: L + 2 floats, left untouched; output: L reals. Must not overlap.
    void Inverse(const float* spectrum, float* output) noexcept;
    // data: L + 2 floats of spectrum in, L reals out (the last two floats
    // are left undefined).
    void InverseInPlace(float* data) noexcept;

private:
    void Release() noexcept;

    std::size_t mLength = 0;
    // fftwf_plan values, kept opaque so callers never see the FFTW header.
    // Both are out-of-place: FFTW's in-place real plans run markedly slower,
    // so the in-place forms go through scratch instead.
    void* mForwardPlan = nullptr;
    void* mInversePlan = nullptr;
    // L + 2 floats each: a copy of the inverse's input (the c2r transform
    // destroys its input), the other side of an in-place call, and a stand-in
    // for a caller buffer whose alignment differs from the planned one.
    AlignedFloatPtr mScratchA;
    AlignedFloatPtr mScratchB;
};

} // namespace Velkaro::Platform
