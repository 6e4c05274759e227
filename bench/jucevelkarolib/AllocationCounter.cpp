#include "bench/jucevelkarolib/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{

// Each thread gathers its allocations and bytes and adds them to the shared
// totals in steps: counters shared by every allocation of several threads
// would cost more than the allocations they count. What other threads have
// not added yet is at most one step each; the calling thread's own share is
// always counted in full.
constexpr std::int64_t kByteStep = 32 * 1024;
constexpr std::uint64_t kCountStep = 256;

alignas(64) std::atomic<std::uint64_t> gAllocations{0};
alignas(64) std::atomic<std::int64_t> gHeapBytes{0};
alignas(64) std::atomic<std::int64_t> gPeakHeapBytes{0};

thread_local std::int64_t tPendingBytes = 0;
thread_local std::uint64_t tPendingAllocations = 0;

void RaisePeak(std::int64_t held) noexcept
{
    std::int64_t peak = gPeakHeapBytes.load(std::memory_order_relaxed);
    while (held > peak && !gPeakHeapBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed))
    {
    }
}

void Flush() noexcept
{
    gAllocations.fetch_add(tPendingAllocations, std::memory_order_relaxed);
    const std::int64_t held = gHeapBytes.fetch_add(tPendingBytes, std::memory_order_relaxed) + tPendingBytes;
    tPendingAllocations = 0;
    tPendingBytes = 0;
    RaisePeak(held);
}

void Account(std::int64_t bytes, std::uint64_t allocations) noexcept
{
    tPendingBytes += bytes;
    tPendingAllocations += allocations;
    if (tPendingBytes >= kByteStep || tPendingBytes <= -kByteStep || tPendingAllocations >= kCountStep)
        Flush();
}

void* CountedAllocation(std::size_t size)
{
    if (void* block = std::malloc(size == 0 ? 1 : size))
    {
        Account(static_cast<std::int64_t>(malloc_usable_size(block)), 1);
        return block;
    }
    throw std::bad_alloc();
}

void CountedRelease(void* block) noexcept
{
    if (block == nullptr)
        return;
    Account(-static_cast<std::int64_t>(malloc_usable_size(block)), 0);
    std::free(block);
}

std::uint64_t NonNegative(std::int64_t value) noexcept
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

} // namespace

namespace Velkaro::Bench
{

std::uint64_t AllocationCount() noexcept
{
    Flush();
    return gAllocations.load(std::memory_order_relaxed);
}

std::uint64_t HeapBytes() noexcept
{
    Flush();
    return NonNegative(gHeapBytes.load(std::memory_order_relaxed));
}

std::uint64_t PeakHeapBytes() noexcept
{
    Flush();
    return NonNegative(gPeakHeapBytes.load(std::memory_order_relaxed));
}

void ResetPeakHeapBytes() noexcept
{
    Flush();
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
