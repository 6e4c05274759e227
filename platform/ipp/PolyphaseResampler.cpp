/*
 * Filters by taking dot products along a line that holds past input followed by the current chunk.
 * The constructor stores the taps reversed, so a forward dot product gives the convolution.
 * Process picks the direction, and each pass copies input in, computes its outputs and moves the
 * newest samples to the front for the next pass or call.
 */
#include "platform/ipp/PolyphaseResampler.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ipp/VectorOps.h"

namespace Velkaro::Platform
{
namespace
{

// Frames at the low rate handled per pass over the line.
constexpr std::size_t kChunkFrames = 256;

} // namespace

PolyphaseResampler::PolyphaseResampler(unsigned factor, Direction direction, const float* taps,
                                       std::size_t tapCount)
    : mFactor(factor), mDirection(direction), mTapCount(tapCount)
{
    if (factor == 0)
        throw std::invalid_argument("PolyphaseResampler: the factor must be at least 1");
    if (tapCount == 0)
        return;

    const std::size_t f = factor;
    if (direction == Direction::Up)
    {
        // Rounded up so that the rows hold every tap: 10 taps at factor 4 give 3 per row.
        mRowLength = (tapCount + f - 1) / f;
        mTaps = MakeAlignedFloats(f * mRowLength);
        for (std::size_t p = 0; p < f; ++p)
        {
            float* row = mTaps.get() + p * mRowLength;
            for (std::size_t j = 0; j < mRowLength; ++j)
            {
                const std::size_t k = p + j * f;
                // With 10 taps and factor 4, row 2 wants taps 2, 6 and 10. Tap 10 does not exist,
                // so the row reads 0, 4 * taps[6], 4 * taps[2].
                row[mRowLength - 1 - j] = k < tapCount ? static_cast<float>(f) * taps[k] : 0.0f;
            }
        }
        mHistory = mRowLength - 1;
        mLine = MakeAlignedFloats(mHistory + kChunkFrames);
    }
    else
    {
        mRowLength = tapCount;
        mTaps = MakeAlignedFloats(tapCount);
        for (std::size_t k = 0; k < tapCount; ++k)
            mTaps[k] = taps[tapCount - 1 - k];
        mHistory = tapCount - 1;
        // Each output consumes f inputs, so a full chunk needs f times the room it has in the
        // other direction.
        mLine = MakeAlignedFloats(mHistory + kChunkFrames * f);
    }
}

void PolyphaseResampler::Reset() noexcept
{
    if (mHistory > 0)
        ZeroFloats(mLine.get(), mHistory);
}

void PolyphaseResampler::Process(const float* input, float* output, std::size_t lowRateCount) noexcept
{
    if (mTapCount == 0)
    {
        ZeroFloats(output, mDirection == Direction::Up ? lowRateCount * mFactor : lowRateCount);
        return;
    }
    if (mDirection == Direction::Up)
        ProcessUp(input, output, lowRateCount);
    else
        ProcessDown(input, output, lowRateCount);
}

void PolyphaseResampler::ProcessUp(const float* input, float* output, std::size_t lowRateCount) noexcept
{
    const std::size_t f = mFactor;
    float* line = mLine.get();
    while (lowRateCount > 0)
    {
        const std::size_t chunk = std::min(lowRateCount, kChunkFrames);
        CopyFloats(input, line + mHistory, chunk);
        // The window at line + i ends on input i of the chunk. All f phases share that window and
        // differ only in their row of taps.
        for (std::size_t i = 0; i < chunk; ++i)
            for (std::size_t p = 0; p < f; ++p)
                output[i * f + p] = DotProduct(mTaps.get() + p * mRowLength, line + i, mRowLength);
        // When the history is longer than the chunk, source and destination overlap, so a plain
        // copy would not do.
        MoveFloats(line + chunk, line, mHistory);
        input += chunk;
        output += chunk * f;
        lowRateCount -= chunk;
    }
}

void PolyphaseResampler::ProcessDown(const float* input, float* output, std::size_t lowRateCount) noexcept
{
    const std::size_t f = mFactor;
    float* line = mLine.get();
    while (lowRateCount > 0)
    {
        const std::size_t chunk = std::min(lowRateCount, kChunkFrames);
        // The chunk's input is in the line before its outputs are written, and
        // output j never lies beyond input jF: in-place running is safe.
        CopyFloats(input, line + mHistory, chunk * f);
        // Window j ends on chunk input j * f. With 3 taps and f = 2, output 1 reads line[2] to
        // line[4], which are inputs 0 to 2.
        for (std::size_t j = 0; j < chunk; ++j)
            output[j] = DotProduct(mTaps.get(), line + j * f, mTapCount);
        MoveFloats(line + chunk * f, line, mHistory);
        input += chunk * f;
        output += chunk;
        lowRateCount -= chunk;
    }
}

} // namespace Velkaro::Platform
