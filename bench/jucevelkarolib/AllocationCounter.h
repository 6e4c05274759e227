#pragma once

// Counts the heap allocations of the benchmark binary (every operator new
// of the process), for benchmarks that report allocations per iteration.

#include <cstdint>

namespace Velkaro::Bench
{

std::uint64_t AllocationCount() noexcept;

} // namespace Velkaro::Bench
