#pragma once

#include "platform/ipp/AlignedMemory.h"

#include <cstddef>

namespace Velkaro::Platform
{

// An owned, 64-byte-aligned run of floats for spectra and block buffers (the
// convolution's, the spectrum view's). Creating or resizing to a new length allocates and
// zero-fills (off the audio thread); the element operations are noexcept and
// allocation-free. A length of 0 holds no memory.
class AlignedFloatBuffer
{
public:
    AlignedFloatBuffer() noexcept = default;
    explicit AlignedFloatBuffer(std::size_t length);

    // New memory of the same length, contents copied.
    AlignedFloatBuffer(const AlignedFloatBuffer& other);
    AlignedFloatBuffer& operator=(const AlignedFloatBuffer& other);
    AlignedFloatBuffer(AlignedFloatBuffer&& other) noexcept;
    AlignedFloatBuffer& operator=(AlignedFloatBuffer&& other) noexcept;

    // Reallocates and zero-fills when the length changes; otherwise the
    // contents stay.
    void Resize(std::size_t length);

    // count floats from source into the buffer from index on; a run that
    // would pass the end is cut at the end.
    void CopyFrom(const float* source, std::size_t count, std::size_t index = 0) noexcept;
    void Fill(float value) noexcept;
    void Zero() noexcept;

    float* Data(std::size_t index = 0) noexcept { return mData.get() + index; }
    const float* Data(std::size_t index = 0) const noexcept { return mData.get() + index; }
    std::size_t GetLength() const noexcept { return mLength; }

private:
    AlignedFloatPtr mData;
    std::size_t mLength = 0;
};

} // namespace Velkaro::Platform
