#pragma once

// What the benchmarks of the plug-in object read of their own process: wall
// and CPU clocks, resident memory and the instrument's threads.

#include <chrono>
#include <vector>

namespace Velkaro::Bench
{

double SecondsSince(std::chrono::steady_clock::time_point start);

// CPU time of every thread of this process so far.
double ProcessCpuSeconds();

// CPU time of the calling thread so far.
double ThreadCpuSeconds();

double MedianSeconds(std::vector<double> values);

double ResidentBytes();

// The threads of the process that the instrument named as its own (their
// names begin "Tavorin"), from /proc; 0 when unreadable.
int OwnThreads();

} // namespace Velkaro::Bench
