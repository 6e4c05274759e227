#pragma once

#include "platform/ipp/RealFftPlan.h"

#include <cstddef>

namespace Velkaro::dsp
{

// Real FFT of one power-of-two length L with spectra in CCS packing: L/2 + 1
// complex values, DC to Nyquist, as L + 2 interleaved floats. The forward
// transform is unscaled and the inverse divides by L, so the pair returns the
// input.
//
// Construction and Resize plan the transform (a process-wide lock): loader
// thread or set-up only. The transforms are noexcept, allocation- and
// lock-free; one object is used by one thread at a time.
class RealFFT
{
public:
    RealFFT() noexcept = default;
    // 0 sets nothing up.
    explicit RealFFT(std::size_t length);

    // Nothing happens when the length is unchanged.
    void Resize(std::size_t length);

    std::size_t GetLength() const noexcept { return mPlan.GetLength(); }
    // Floats a spectrum buffer is given: L + 4, so that every spectrum is a
    // multiple of four floats long; the last two stay 0.
    std::size_t GetSpectrumLength() const noexcept { return GetLength() + 4; }

    // L reals in, L + 2 floats of spectrum out.
    void Forward(const float* input, float* spectrum) noexcept { mPlan.Forward(input, spectrum); }
    // A buffer of at least L + 2 floats: reals in, spectrum out.
    void ForwardInPlace(float* data) noexcept { mPlan.ForwardInPlace(data); }
    // Spectrum in, L reals out (the two floats after them are left undefined).
    void InverseInPlace(float* data) noexcept { mPlan.InverseInPlace(data); }

private:
    Platform::RealFftPlan mPlan;
};

} // namespace Velkaro::dsp
