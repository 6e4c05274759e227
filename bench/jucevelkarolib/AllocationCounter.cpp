#include "bench/jucevelkarolib/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gHeapBytes{0};
std::atomic<std::uint64_t> gPeakHeapBytes{0};

void* CountedAllocation(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
    {
        const std::uint64_t held =
            gHeapBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
            malloc_usable_size(block);
        std::uint64_t peak = gPeakHeapBytes.load(std::memory_order_relaxed);
        while (held > peak && !gPeakHeapBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed))
        {
        }
        return block;
    }
    throw std::bad_alloc();
}

void CountedRelease(void* block) noexcept
{
    if (block == nullptr)
        return;
    gHeapBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

namespace Velkaro::Bench
{

std::uint64_t AllocationCount() noexcept
{
    return gAllocations.load(std::memory_order_relaxed);
}

std::uint64_t HeapBytes() noexcept
{
    return gHeapBytes.load(std::memory_order_relaxed);
}

std::uint64_t PeakHeapBytes() noexcept
{
    return gPeakHeapBytes.load(std::memory_order_relaxed);
}

void ResetPeakHeapBytes() noexcept
{
    gPeakHeapBytes.store(gHeapBytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace Velkaro::Bench

void* operator new(std::size_t size)
{
    return CountedAllocation(size);
}

void* operator new[](std::size_t size)
{
    return CountedAllocation(size);
}

void operator delete(void* block) noexcept
{
    CountedRelease(block);
}

void operator delete[](void* block) noexcept
{
    CountedRelease(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    CountedRelease(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    CountedRelease(block);
}
