#pragma once

#include <cstddef>

#include "platform/ipp/AlignedMemory.h"

namespace Velkaro::Platform
{

// An owned, 64-byte aligned run of floats that keeps its contents while its
// length does not change: resizing to the same length is free, so a caller
// that re-prepares at the same size keeps what it collected. Resizing
// allocates; not for the audio thread.
class IppFloatBuffer
{
public:
    IppFloatBuffer() noexcept = default;

    // A new length allocates a fresh block, cleared to 0, and frees the old
    // one; the same length changes nothing. 0 leaves the buffer empty.
    void Resize(std::size_t length);

    // count floats from source to the element at index; the run must fit.
    void CopyIn(const float* source, std::size_t count, std::size_t index) noexcept;

    float* At(std::size_t index) noexcept { return mData.get() + index; }
    const float* At(std::size_t index) const noexcept { return mData.get() + index; }
    std::size_t GetLength() const noexcept { return mLength; }

private:
    AlignedFloatPtr mData;
    std::size_t mLength = 0;
};

} // namespace Velkaro::Platform
