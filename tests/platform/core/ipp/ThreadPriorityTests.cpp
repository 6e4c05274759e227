// ctest-labels: tsan
#include "platform/ipp/ThreadPriority.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

using Velkaro::Platform::TrySetRealtimePriority;

namespace
{

struct Outcome
{
    bool granted = false;
    int policyBefore = -1;
    int priorityBefore = -1;
    int policyAfter = -1;
    int priorityAfter = -1;
};

// Runs on a thread of its own, so the test process keeps its scheduling.
Outcome TryOnFreshThread(int level)
{
    Outcome outcome;
    std::thread thread(
        [&outcome, level]
        {
            sched_param parameter{};
            pthread_getschedparam(pthread_self(), &outcome.policyBefore, &parameter);
            outcome.priorityBefore = parameter.sched_priority;
            outcome.granted = TrySetRealtimePriority(level);
            pthread_getschedparam(pthread_self(), &outcome.policyAfter, &parameter);
            outcome.priorityAfter = parameter.sched_priority;
        });
    thread.join();
    return outcome;
}

// Whether the system grants real-time scheduling depends on where the tests
// run; either answer must be reported truthfully.
TEST(ThreadPriority, ReportsWhetherTheRealtimePolicyWasGranted)
{
    const int minimum = sched_get_priority_min(SCHED_RR);
    const int maximum = sched_get_priority_max(SCHED_RR);
    struct Case
    {
        int level;
        int expectedPriority;
    };
    const Case cases[] = {
        {9, minimum + (maximum - minimum) * 9 / 10},
        {0, minimum},
        {42, maximum}, // clamped to 10
        {-3, minimum}, // clamped to 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const Outcome outcome = TryOnFreshThread(c.level);
        if (outcome.granted)
        {
            EXPECT_EQ(outcome.policyAfter, SCHED_RR);
            EXPECT_EQ(outcome.priorityAfter, c.expectedPriority);
        }
        else
        {
            EXPECT_EQ(outcome.policyAfter, outcome.policyBefore);
            EXPECT_EQ(outcome.priorityAfter, outcome.priorityBefore);
        }
    }
}

} // namespace
