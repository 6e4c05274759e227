#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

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

// A fixed array of plain records on zeroed storage: a large one that is
// filled from its start (a block's list of changes, read up to its count)
// keeps resident only the pages it has reached. The records start as zero
// bytes. Made and freed off the audio thread; reads and writes are plain.
template <class T> class ZeroedArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedArray() noexcept = default;
    explicit ZeroedArray(std::size_t count)
        : mData(static_cast<T*>(AllocateZeroed(count * sizeof(T)))), mCount(count)
    {
    }
    ~ZeroedArray() { FreeZeroed(mData, mCount * sizeof(T)); }

    ZeroedArray(ZeroedArray&& other) noexcept
        : mData(std::exchange(other.mData, nullptr)), mCount(std::exchange(other.mCount, 0))
    {
    }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept
    {
        if (this != &other)
        {
            FreeZeroed(mData, mCount * sizeof(T));
            mData = std::exchange(other.mData, nullptr);
            mCount = std::exchange(other.mCount, 0);
        }
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    T* data() noexcept { return mData; }
    const T* data() const noexcept { return mData; }
    std::size_t size() const noexcept { return mCount; }
    T& operator[](std::size_t index) noexcept { return mData[index]; }
    const T& operator[](std::size_t index) const noexcept { return mData[index]; }

private:
    T* mData = nullptr;
    std::size_t mCount = 0;
};

} // namespace Velkaro
