/*
 * Keeps an aligned block and its length in step: each path that replaces the block also sets the
 * length, and the element operations take their bounds from that length. New blocks come
 * zero-filled from MakeAlignedFloats, and the owning pointer frees the old ones.
 */
#include "platform/ipp/AlignedFloatBuffer.h"

#include "platform/ipp/VectorOps.h"

#include <utility>

namespace Velkaro::Platform
{

AlignedFloatBuffer::AlignedFloatBuffer(std::size_t length) : mData(MakeAlignedFloats(length)), mLength(length)
{
}

AlignedFloatBuffer::AlignedFloatBuffer(const AlignedFloatBuffer& other)
    : mData(MakeAlignedFloats(other.mLength)), mLength(other.mLength)
{
    CopyFloats(other.mData.get(), mData.get(), mLength);
}

AlignedFloatBuffer& AlignedFloatBuffer::operator=(const AlignedFloatBuffer& other)
{
    if (this != &other)
    {
        // The copy is built first, so a failed allocation throws while this buffer still holds its
        // old contents.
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
    mLength = std::exchange(other.mLength, 0);
    return *this;
}

void AlignedFloatBuffer::Resize(std::size_t length)
{
    if (length == mLength)
        return;
    mData = MakeAlignedFloats(length);
    mLength = length;
}

void AlignedFloatBuffer::CopyFrom(const float* source, std::size_t count, std::size_t index) noexcept
{
    if (index >= mLength)
        return;
    // Subtracting from the length avoids the wrap that index + count could have. With length 8,
    // index 6 and count 5, 2 floats are copied.
    if (count > mLength - index)
        count = mLength - index;
    CopyFloats(source, mData.get() + index, count);
}

void AlignedFloatBuffer::Fill(float value) noexcept
{
    FillFloats(value, mData.get(), mLength);
}

void AlignedFloatBuffer::Zero() noexcept
{
    ZeroFloats(mData.get(), mLength);
}

} // namespace Velkaro::Platform
