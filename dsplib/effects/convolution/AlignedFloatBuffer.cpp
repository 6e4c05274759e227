/*
 * Owns a block of floats from the platform allocator together with its length, and routes copies
 * and fills through the platform's vector routines. Copies are deep, moves hand over the storage,
 * and the length changes together with the pointer.
 */
#include "dsplib/effects/convolution/AlignedFloatBuffer.h"

#include "platform/ipp/VectorOps.h"

#include <utility>

namespace Velkaro::dsp
{

AlignedFloatBuffer::AlignedFloatBuffer(std::size_t length)
    : mData(Platform::MakeAlignedFloats(length)), mLength(length)
{
}

AlignedFloatBuffer::AlignedFloatBuffer(const AlignedFloatBuffer& other)
    : mData(Platform::MakeAlignedFloats(other.mLength)), mLength(other.mLength)
{
    Platform::CopyFloats(other.mData.get(), mData.get(), mLength);
}

AlignedFloatBuffer& AlignedFloatBuffer::operator=(const AlignedFloatBuffer& other)
{
    if (this != &other)
    {
        // The copy is complete before this buffer changes, so a throwing allocation leaves the old
        // contents intact.
        AlignedFloatBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

AlignedFloatBuffer::AlignedFloatBuffer(AlignedFloatBuffer&& other) noexcept
    : mData(std::move(other.mData)), mLength(std::exchange(other.mLength, 0))
{
}

AlignedFloatBuffer& AlignedFloatBuffer::operator=(AlignedFloatBuffer&& other) noexcept
{
    mData = std::move(other.mData);
    // Zeroing the source's length keeps its later calls from touching storage it gave up.
    mLength = std::exchange(other.mLength, 0);
    return *this;
}

void AlignedFloatBuffer::Resize(std::size_t length)
{
    if (length == mLength)
        return;
    // Old samples are not carried over.
    mData = Platform::MakeAlignedFloats(length);
    mLength = length;
}

void AlignedFloatBuffer::CopyFrom(const float* source, std::size_t count, std::size_t index) noexcept
{
    if (index >= mLength)
        return;
    // The check above keeps this subtraction from wrapping; length 8, index 6, count 5 copies 2.
    if (count > mLength - index)
        count = mLength - index;
    Platform::CopyFloats(source, mData.get() + index, count);
}

void AlignedFloatBuffer::Fill(float value) noexcept
{
    Platform::FillFloats(value, mData.get(), mLength);
}

void AlignedFloatBuffer::Zero() noexcept
{
    Platform::ZeroFloats(mData.get(), mLength);
}

} // namespace Velkaro::dsp
