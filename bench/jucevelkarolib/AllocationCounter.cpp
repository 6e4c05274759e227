#include "bench/jucevelkarolib/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<std::uint64_t> gAllocations{0};

void* CountedAllocation(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace Velkaro::Bench
{

std::uint64_t AllocationCount() noexcept
{
    return gAllocations.load(std::memory_order_relaxed);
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
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
