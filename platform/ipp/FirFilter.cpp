#include "platform/ipp/FirFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp/VectorOps.h"

namespace Velkaro::Platform
{
namespace
{

// Chunk length of the direct form: the line window (T - 1 + chunk floats)
// stays small, and the history shift per chunk (T - 1 floats) is cheap next
// to chunk * T multiply-adds.
constexpr std::size_t kDirectChunk = 256;

// Below this tap count the direct form always wins; no FFT is planned.
constexpr std::size_t kFftMinimumTaps = 64;

// Cost of one FFT overlap-save chunk, in direct-form multiply-adds, is taken as
// kFftCostPerPoint * M * log2(M) + kFftChunkOverhead for a transform length M:
// a forward and an inverse real FFT, the spectral product and the copies.
// Fitted to the platform benchmark (direct form against overlap-save for 64,
// 512 and 4096 taps).
constexpr double kFftCostPerPoint = 4.0;
constexpr double kFftChunkOverhead = 1200.0;

std::size_t NextPowerOfTwo(std::size_t value) noexcept
{
    std::size_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

} // namespace

FirFilter::FirFilter(const float* taps, std::size_t tapCount, Method method)
    : mTapCount(tapCount), mMethod(method)
{
    if (tapCount == 0)
        return;

    mReversedTaps = MakeAlignedFloats(tapCount);
    for (std::size_t k = 0; k < tapCount; ++k)
        mReversedTaps[k] = taps[tapCount - 1 - k];

    const bool fftAllowed =
        method == Method::FftOverlapSave || (method == Method::Automatic && tapCount >= kFftMinimumTaps);
    mChunkCapacity = kDirectChunk;
    if (fftAllowed)
    {
        // M >= 2T leaves room for a chunk of at least T + 1 new samples beside
        // the T - 1 samples of history, so the circular wrap never reaches an
        // output that is kept.
        const std::size_t fftLength = std::max<std::size_t>(NextPowerOfTwo(2 * tapCount), 8);
        mFft = RealFftPlan(fftLength);
        mTapSpectrum = MakeAlignedFloats(fftLength + 2);
        mSegment = MakeAlignedFloats(fftLength + 2);
        mProduct = MakeAlignedFloats(fftLength + 2);
        CopyFloats(taps, mTapSpectrum.get(), tapCount);
        mFft.ForwardInPlace(mTapSpectrum.get());
        // Chunks are cut to what one transform can take; the direct form
        // handles them as well when it is the cheaper one.
        mChunkCapacity = fftLength - (tapCount - 1);

        const double fftCost =
            kFftCostPerPoint * static_cast<double>(fftLength) * std::log2(static_cast<double>(fftLength)) +
            kFftChunkOverhead;
        mFftMinimumChunk = static_cast<std::size_t>(std::ceil(fftCost / static_cast<double>(tapCount)));
    }
    mLine = MakeAlignedFloats(tapCount - 1 + mChunkCapacity);
}

void FirFilter::Reset() noexcept
{
    if (mTapCount > 1)
        ZeroFloats(mLine.get(), mTapCount - 1);
}

bool FirFilter::UsesFftFor(std::size_t chunk) const noexcept
{
    if (mFft.IsEmpty())
        return false;
    return mMethod == Method::FftOverlapSave || chunk >= mFftMinimumChunk;
}

void FirFilter::Process(const float* input, float* output, std::size_t count) noexcept
{
    if (mTapCount == 0)
    {
        ZeroFloats(output, count);
        return;
    }
    const std::size_t history = mTapCount - 1;
    float* line = mLine.get();
    while (count > 0)
    {
        const std::size_t chunk = std::min(count, mChunkCapacity);
        // The chunk is taken into the line before any output is written, so
        // output may be the input buffer itself.
        CopyFloats(input, line + history, chunk);
        if (UsesFftFor(chunk))
            ProcessChunkFft(output, chunk);
        else
            ProcessChunkDirect(output, chunk);
        MoveFloats(line + chunk, line, history);
        input += chunk;
        output += chunk;
        count -= chunk;
    }
}

void FirFilter::ProcessChunkDirect(float* output, std::size_t chunk) noexcept
{
    SlidingDotProducts(mReversedTaps.get(), mTapCount, mLine.get(), output, chunk);
}

void FirFilter::ProcessChunkFft(float* output, std::size_t chunk) noexcept
{
    const std::size_t fftLength = mFft.GetLength();
    const std::size_t used = mTapCount - 1 + chunk;
    float* segment = mSegment.get();
    float* product = mProduct.get();
    CopyFloats(mLine.get(), segment, used);
    ZeroFloats(segment + used, fftLength - used);
    mFft.ForwardInPlace(segment);
    ZeroFloats(product, fftLength + 2);
    ComplexMultiplyAccumulate(segment, mTapSpectrum.get(), product, fftLength / 2 + 1);
    mFft.InverseInPlace(product);
    // Circular outputs from T - 1 on see only the linear convolution.
    CopyFloats(product + (mTapCount - 1), output, chunk);
}

} // namespace Velkaro::Platform
