#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Velkaro
{

// Zero-filled blocks for large buffers that are often never written (an
// effect's delay lines in a slot that plays another type). A large block is
// mapped as fresh pages the system zeroes on first touch, so an untouched
// block costs no zeroing pass and no resident memory; a small one comes from
// the heap, cleared. Throws std::bad_alloc when there is no memory; a count
// of 0 gives null. Free with the same byte count. Not for the audio thread.

namespace zeroed_memory
{

// Below this the heap's clearing costs less than a mapping.
inline constexpr std::size_t kMappedBytes = 64 * 1024;

} // namespace zeroed_memory

inline void* AllocateZeroed(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < zeroed_memory::kMappedBytes)
    {
        void* block = std::calloc(1, bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

inline void FreeZeroed(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (bytes < zeroed_memory::kMappedBytes)
        std::free(block);
    else
        munmap(block, bytes);
}

} // namespace Velkaro
