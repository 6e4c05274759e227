/*
 * Gets aligned blocks from posix_memalign and wraps them in owning pointers. Float and byte
 * requests meet in one raw allocator that reports failure by throwing, and the Make functions take
 * ownership before they clear the block.
 */
#include "platform/ipp/AlignedMemory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace Velkaro::Platform
{
namespace
{

void* AllocateAligned(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // No object may exceed PTRDIFF_MAX bytes; refuse before asking the system.
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        throw std::bad_alloc();
    void* block = nullptr;
    // The call returns its error code rather than setting errno. It needs an alignment that is a
    // power of two and a multiple of the pointer size.
    if (posix_memalign(&block, kAlignedMemoryAlignment, bytes) != 0 || block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

float* AllocateAlignedFloats(std::size_t count)
{
    // A count whose byte size wraps around would hand out a tiny block.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(float))
        throw std::bad_alloc();
    return static_cast<float*>(AllocateAligned(count * sizeof(float)));
}

std::uint8_t* AllocateAlignedBytes(std::size_t count)
{
    return static_cast<std::uint8_t*>(AllocateAligned(count));
}

void FreeAligned(void* block) noexcept
{
    std::free(block);
}

AlignedFloatPtr MakeAlignedFloats(std::size_t count)
{
    AlignedFloatPtr block(AllocateAlignedFloats(count));
    // A count of 0 gives a null block, which must not reach memset even for zero bytes.
    if (count > 0)
        std::memset(block.get(), 0, count * sizeof(float));
    return block;
}

AlignedBytePtr MakeAlignedBytes(std::size_t count)
{
    AlignedBytePtr block(AllocateAlignedBytes(count));
    if (count > 0)
        std::memset(block.get(), 0, count);
    return block;
}

} // namespace Velkaro::Platform
