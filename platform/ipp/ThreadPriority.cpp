/*
 * Spreads a 0 to 10 level over the SCHED_RR priority range that the system reports and applies the
 * result to the calling thread.
 */
#include "platform/ipp/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>

namespace Velkaro::Platform
{

bool TrySetRealtimePriority(int level) noexcept
{
    const int minimum = sched_get_priority_min(SCHED_RR);
    const int maximum = sched_get_priority_max(SCHED_RR);
    if (minimum < 0 || maximum < 0)
        return false;
    level = std::clamp(level, 0, 10);
    sched_param parameter{};
    // Multiplying before dividing keeps the tenths in integer arithmetic: with a range of 1 to 99,
    // level 5 gives 1 + 490 / 10 = 50.
    parameter.sched_priority = minimum + (maximum - minimum) * level / 10;
    return pthread_setschedparam(pthread_self(), SCHED_RR, &parameter) == 0;
}

} // namespace Velkaro::Platform
