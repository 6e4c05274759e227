#pragma once

// Counts the program's heap allocations while a scope is open. The one
// counting replacement of the global operator new of a test program lives in
// AllocationCounter.cpp; tests that prove an audio path allocation-free use
// this scope rather than defining their own (a program may hold only one).

#include <cstddef>

namespace Velkaro::Testing
{

class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount(const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator=(const ScopedAllocationCount&) = delete;

    // Allocations (any form of operator new) since the scope opened.
    std::size_t GetCount() const noexcept;

private:
    std::size_t mStart;
};

// The same, counting only the allocations of the thread that opened the
// scope: an audio path is checked while other threads of the program (a
// message thread, loader threads) go on allocating as they may.
class ScopedThreadAllocationCount
{
public:
    ScopedThreadAllocationCount() noexcept;
    ~ScopedThreadAllocationCount();

    ScopedThreadAllocationCount(const ScopedThreadAllocationCount&) = delete;
    ScopedThreadAllocationCount& operator=(const ScopedThreadAllocationCount&) = delete;

    std::size_t GetCount() const noexcept;

private:
    std::size_t mStart;
};

} // namespace Velkaro::Testing
