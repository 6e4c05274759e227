#pragma once

#include <cstddef>
#include <functional>

namespace Velkaro
{

// Runs job(0) to job(count - 1) over at most `workers` threads, the calling
// thread being one of them, and returns when every call has returned. Calls
// run in no set order, each index exactly once. The first exception a call
// lets escape is rethrown here once all calls have ended; the indices not
// yet started when it escaped are skipped.
void ParallelFor(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& job);

// The threads worth using for independent file and parsing work: the
// machine's hardware threads, at least 1 and at most limit.
std::size_t ParallelWorkers(std::size_t limit);

} // namespace Velkaro
