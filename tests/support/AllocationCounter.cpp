// The counting replacement of the global allocation functions for the whole
// test program that uses it: every form of operator new counts while at least one
// ScopedAllocationCount is open; deallocation is the matching free.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

// Every form of operator new ends in Allocate or AllocateAligned, which call Count before asking
// the C library for memory, so a request that fails is counted too. Count raises the program-wide
// total, the calling thread's total, or both, depending on which scopes are open. The totals are
// never reset: a scope notes the total as it opens and reports the difference, which lets scopes
// nest.
std::atomic<int> gOpenScopes{0};
std::atomic<std::size_t> gAllocations{0};
// The same for the calling thread alone.
thread_local int tOpenScopes = 0;
// Each thread has its own pair, so these need no atomic access.
thread_local std::size_t tAllocations = 0;

// Runs inside every allocation, so it must not allocate itself or it would call itself again.
// Relaxed order is enough because the counters guard no other data.
void Count() noexcept
{
    if (gOpenScopes.load(std::memory_order_relaxed) > 0)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tOpenScopes > 0)
        ++tAllocations;
}

void* Allocate(std::size_t size) noexcept
{
    Count();
    // malloc may return null for size 0, which the callers would take for a failure, so one byte
    // is requested instead.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    Count();
    const auto align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at
    // alignment 64 become 128. Size 0 stays 0 and is replaced by one alignment unit below.
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace Velkaro::Testing
{

ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    // If an outer scope opened at 5 and this one at 8, a total of 10 gives 5 for the outer and 2
    // for this one.
    mStart = gAllocations.load();
    gOpenScopes.fetch_add(1);
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    gOpenScopes.fetch_sub(1);
}

std::size_t ScopedAllocationCount::GetCount() const noexcept
{
    return gAllocations.load() - mStart;
}

ScopedThreadAllocationCount::ScopedThreadAllocationCount() noexcept : mStart(tAllocations)
{
    // The scope must be closed on the thread that opened it, since the count of open scopes
    // belongs to that thread.
    ++tOpenScopes;
}

ScopedThreadAllocationCount::~ScopedThreadAllocationCount()
{
    --tOpenScopes;
}

// Reads the calling thread's total, so it gives a meaningful result only on the thread that opened
// the scope.
std::size_t ScopedThreadAllocationCount::GetCount() const noexcept
{
    return tAllocations - mStart;
}

} // namespace Velkaro::Testing

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}
// The nothrow forms hand a null pointer back to the caller, where the plain forms throw
// std::bad_alloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
// Memory from aligned_alloc is released with free like that from malloc, so the alignment is not
// needed here.
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
