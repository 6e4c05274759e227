/*
 * Swaps in a cleared block when the length changes, and copies runs in without checking bounds.
 */
#include "platform/ipp/IppFloatBuffer.h"

#include "platform/ipp/VectorOps.h"

#include <utility>

namespace Velkaro::Platform
{

void IppFloatBuffer::Resize(std::size_t length)
{
    if (length == mLength)
        return;
    AlignedFloatPtr block(AllocateAlignedFloats(length));
    ZeroFloats(block.get(), length);
    // The old block is freed only here, so a throwing allocation leaves the buffer unchanged.
    mData = std::move(block);
    mLength = length;
}

void IppFloatBuffer::CopyIn(const float* source, std::size_t count, std::size_t index) noexcept
{
    CopyFloats(source, mData.get() + index, count);
}

} // namespace Velkaro::Platform
