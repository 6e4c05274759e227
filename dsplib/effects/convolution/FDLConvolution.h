#pragma once

#include "dsplib/effects/convolution/RealFFT.h"
#include "platform/ipp/AlignedFloatBuffer.h"

#include <cstdint>
#include <vector>

namespace Velkaro::dsp
{

using Platform::AlignedFloatBuffer;

// One channel of uniformly partitioned overlap-save convolution with a
// frequency-domain delay line: P partitions of N impulse samples each, taken
// from the impulse at offset on. Every N input samples it transforms the
// newest block (2N samples: the previous block and this one), multiplies the
// last P block spectra with the P partition spectra, and transforms back; the
// second half of the result is N samples of output that belong offset samples
// after the block's start in the input stream.
//
// Init allocates and plans the FFT (loader thread or set-up); Process, the
// output reads and Reset are noexcept and allocation-free. No locks: exactly
// one thread uses an object at a time.
class FDLConvolution
{
public:
    FDLConvolution() = default;

    // Partition i holds impulse samples [offset + iN, offset + (i+1)N), zero
    // past the impulse's length. Can be called again on a used object.
    void Init(uint64_t length, const float* impulse, uint64_t partitionSize, uint64_t partitionCount,
              uint64_t offset);

    // Accepts count input samples (count <= N; a larger count is ignored and
    // not consumed). Completing a block computes its output.
    void Process(uint64_t count, const float* source) noexcept;

    // Clears the input history (the partition spectra stay): the response
    // restarts as if the input had been silent before.
    void Reset() noexcept;

    // The output not read yet of the last completed block: N - read position
    // samples, which belong at stream position GetOutputTime().
    const float* GetOutput() const noexcept { return mAccumulator.Data(mPartitionSize + mReadPosition); }
    uint64_t GetAvailableOutput() const noexcept { return mPartitionSize - mReadPosition; }
    // Copies count output samples into destination and advances; false (and
    // nothing copied) when fewer are left.
    bool ReadOutput(float* destination, uint64_t count) noexcept;

    int64_t GetOutputTime() const noexcept { return mOutputTime; }
    uint64_t GetConsumed() const noexcept { return mConsumed; }
    uint64_t GetPartitionSize() const noexcept { return mPartitionSize; }
    uint64_t GetPartitionCount() const noexcept { return mSpectra.size(); }
    uint64_t GetOffset() const noexcept { return mOffset; }

private:
    uint64_t mPartitionSize = 0;
    uint64_t mOffset = 0;
    uint64_t mTransformLength = 0; // 2N
    RealFFT mFft;
    std::vector<AlignedFloatBuffer> mSpectra;   // P partition spectra, 2N + 4 floats
    std::vector<AlignedFloatBuffer> mDelayLine; // the spectra of the last P input blocks
    uint64_t mWriteIndex = 0;
    AlignedFloatBuffer mInput;       // 2N: previous block, then the block being filled
    AlignedFloatBuffer mAccumulator; // 2N + 4
    uint64_t mInputPosition = 0;     // N..2N
    uint64_t mReadPosition = 0;      // 0..N
    uint64_t mConsumed = 0;
    int64_t mOutputTime = 0;
};

} // namespace Velkaro::dsp
