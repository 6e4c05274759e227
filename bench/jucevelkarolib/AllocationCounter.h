#pragma once

// Counts the heap allocations of the benchmark binary (every operator new
// of the process), for benchmarks that report allocations per iteration.
// Threads add theirs to the totals in steps: the calling thread's are always
// in, another running thread's may lag by up to 256 allocations or 32 KiB.

#include <cstdint>

namespace Velkaro::Bench
{

std::uint64_t AllocationCount() noexcept;

// Bytes the heap holds for operator new now (usable sizes), and the most it
// held since the last ResetPeakHeapBytes: the peak growth of an operation
// is PeakHeapBytes() - HeapBytes() taken when the peak was reset before it.
std::uint64_t HeapBytes() noexcept;
std::uint64_t PeakHeapBytes() noexcept;
void ResetPeakHeapBytes() noexcept;

} // namespace Velkaro::Bench
