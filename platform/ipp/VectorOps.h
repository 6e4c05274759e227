#pragma once

#include <cstddef>

// Element-wise operations on float runs. None of them allocates, locks or
// requires alignment: any pointer and any count (0 included) is accepted, so
// they are safe on the audio thread. Runs passed to the same call must not
// overlap unless the function says otherwise.
namespace Velkaro::Platform
{

void ZeroFloats(float* destination, std::size_t count) noexcept;
void FillFloats(float value, float* destination, std::size_t count) noexcept;
void CopyFloats(const float* source, float* destination, std::size_t count) noexcept;
// Overlapping runs allowed, in either direction.
void MoveFloats(const float* source, float* destination, std::size_t count) noexcept;

// destination[i] = source[i] * factor; source == destination is allowed.
void ScaleFloats(const float* source, float factor, float* destination, std::size_t count) noexcept;

// Sum of a[i] * b[i]. The SSE2 path keeps four partial sums, so its result can
// differ from the scalar twin by float rounding.
float DotProduct(const float* a, const float* b, std::size_t count) noexcept;
float DotProductScalar(const float* a, const float* b, std::size_t count) noexcept;

// output[i] = DotProduct(taps, line + i, tapCount) for i < outputCount: a
// direct-form FIR over a line of outputCount + tapCount - 1 samples with the
// taps in reverse order. The SSE2 path computes four outputs per pass over the
// taps, sharing each tap load.
void SlidingDotProducts(const float* taps, std::size_t tapCount, const float* line, float* output,
                        std::size_t outputCount) noexcept;
void SlidingDotProductsScalar(const float* taps, std::size_t tapCount, const float* line, float* output,
                              std::size_t outputCount) noexcept;

// acc[k] += a[k] * b[k] over complexCount complex values stored as interleaved
// (real, imaginary) float pairs, as the real FFT's spectra are. acc may be a or b.
void ComplexMultiplyAccumulate(const float* a, const float* b, float* acc, std::size_t complexCount) noexcept;
void ComplexMultiplyAccumulateScalar(const float* a, const float* b, float* acc,
                                     std::size_t complexCount) noexcept;

} // namespace Velkaro::Platform
