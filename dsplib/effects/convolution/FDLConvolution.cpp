/*
 * Turns a sample stream into blocks of N and convolves each in the frequency domain. Init stores
 * the transformed impulse partitions; Process gathers input until a block fills, puts its spectrum
 * in a ring, sums the products with the partitions and transforms back; ReadOutput hands out the
 * result. A block's output must be read before the next block completes, since both use the same
 * accumulator.
 */
#include "dsplib/effects/convolution/FDLConvolution.h"

#include "platform/ipp/VectorOps.h"

#include <algorithm>

namespace Velkaro::dsp
{

void FDLConvolution::Init(uint64_t length, const float* impulse, uint64_t partitionSize,
                          uint64_t partitionCount, uint64_t offset)
{
    mPartitionSize = partitionSize;
    mOffset = offset;
    mTransformLength = 2 * partitionSize;
    mFft.Resize(mTransformLength);
    const std::size_t spectrumLength = mTransformLength + 4;

    mInput.Resize(mTransformLength);
    mAccumulator.Resize(spectrumLength);
    mSpectra.resize(partitionCount, AlignedFloatBuffer(spectrumLength));
    mDelayLine.resize(partitionCount, AlignedFloatBuffer(spectrumLength));
    for (auto& entry : mSpectra)
        entry.Resize(spectrumLength);
    for (auto& entry : mDelayLine)
        entry.Resize(spectrumLength);

    Reset();

    for (uint64_t i = 0; i < partitionCount; ++i)
    {
        AlignedFloatBuffer& spectrum = mSpectra[i];
        spectrum.Zero();
        const uint64_t start = offset + i * partitionSize;
        // The start test also keeps length - start from wrapping: with length 1000, N 256 and
        // offset 0, partition 3 copies 232 samples and partition 4 stays zero.
        if (impulse != nullptr && start < length)
            spectrum.CopyFrom(impulse + start, std::min(partitionSize, length - start));
        mFft.ForwardInPlace(spectrum.Data());
    }
}

void FDLConvolution::Reset() noexcept
{
    for (auto& entry : mDelayLine)
        entry.Zero();
    // The ring is written downwards, so older blocks sit at higher indices.
    mWriteIndex = mDelayLine.empty() ? 0 : mDelayLine.size() - 1;
    mInput.Zero();
    mAccumulator.Zero();
    // Filling starts in the second half; the zeroed first half acts as a silent previous block.
    mInputPosition = mPartitionSize;
    mReadPosition = mPartitionSize;
    mConsumed = 0;
    mOutputTime = 0;
}

void FDLConvolution::Process(uint64_t count, const float* source) noexcept
{
    const uint64_t n = mPartitionSize;
    // At most one block can complete per call; before Init, N is 0 and nothing is consumed.
    if (count > n || n == 0)
        return;
    const uint64_t position = mInputPosition;
    if (position + count < mTransformLength)
    {
        Platform::CopyFloats(source, mInput.Data(position), count);
        mInputPosition = position + count;
        mConsumed += count;
        return;
    }

    const uint64_t head = mTransformLength - position;
    Platform::CopyFloats(source, mInput.Data(position), head);

    const uint64_t partitions = mSpectra.size();
    if (partitions > 0)
    {
        float* newest = mDelayLine[mWriteIndex].Data();
        mFft.Forward(mInput.Data(), newest);
        mAccumulator.Zero();
        // The newest block meets the first partition, the one before it the
        // second, and so on around the ring.
        const std::size_t complexCount = (mTransformLength + 2) / 2;
        for (uint64_t i = 0; i < partitions; ++i)
        {
            // With 4 partitions and the newest block at 2, partition 1 meets entry 3 and partition
            // 2 wraps to entry 0.
            const uint64_t entry = (mWriteIndex + i) % partitions;
            Platform::ComplexMultiplyAccumulate(mSpectra[i].Data(), mDelayLine[entry].Data(),
                                                mAccumulator.Data(), complexCount);
        }
        mWriteIndex = (mWriteIndex == 0 ? partitions : mWriteIndex) - 1;
        mFft.InverseInPlace(mAccumulator.Data());
    }
    else
    {
        mAccumulator.Zero();
    }
    mReadPosition = 0;
    // The block just completed started at consumed - position + N in the
    // stream; its contribution lands offset samples later.
    mOutputTime = static_cast<int64_t>(mConsumed - position + n + mOffset);

    // Overlap-save: the completed block becomes the previous one.
    Platform::MoveFloats(mInput.Data(n), mInput.Data(), n);
    mInputPosition = n;
    const uint64_t rest = count - head;
    Platform::CopyFloats(source + head, mInput.Data(n), rest);
    mInputPosition += rest;
    mConsumed += count;
}

bool FDLConvolution::ReadOutput(float* destination, uint64_t count) noexcept
{
    if (GetAvailableOutput() < count)
        return false;
    Platform::CopyFloats(GetOutput(), destination, count);
    mReadPosition += count;
    mOutputTime += static_cast<int64_t>(count);
    return true;
}

} // namespace Velkaro::dsp
