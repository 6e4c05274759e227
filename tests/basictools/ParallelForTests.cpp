// ctest-labels: tsan
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "basictools/ParallelFor.h"

namespace
{

TEST(ParallelFor, EveryIndexRunsExactlyOnceWhateverTheWorkers)
{
    // The edges are no index at all, zero workers, which must still run all five calls, and more
    // workers than indices.
    const struct
    {
        std::size_t count;
        std::size_t workers;
    } cases[] = {{0, 4}, {1, 4}, {5, 1}, {5, 0}, {7, 16}, {1000, 3}};
    for (const auto& c : cases)
    {
        std::vector<std::atomic<int>> runs(c.count);
        Velkaro::ParallelFor(c.count, c.workers, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << c.count << " over " << c.workers;
    }
}

TEST(ParallelFor, AnEscapingExceptionReachesTheCallerAfterEveryStartedCallEnded)
{
    std::atomic<int> running{0};
    std::atomic<int> ended{0};
    const auto job = [&](std::size_t i)
    {
        ++running;
        if (i == 3)
        {
            // Taken back before the throw as well, so that running returns to 0 only when every
            // started call has ended.
            --running;
            throw std::runtime_error("refused");
        }
        --running;
        ++ended;
    };
    EXPECT_THROW(Velkaro::ParallelFor(200, 4, job), std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    // Index 3 never reaches ++ended, so at most 199 of 200 calls count. There is no lower bound,
    // because the exception may stop the rest early.
    EXPECT_LE(ended.load(), 199);
}

TEST(ParallelFor, WorkersAreAtLeastOneAndAtMostTheLimit)
{
    EXPECT_EQ(Velkaro::ParallelWorkers(0), 1u);
    EXPECT_EQ(Velkaro::ParallelWorkers(1), 1u);
    // The result may depend on the machine, so only its bounds are checked.
    EXPECT_GE(Velkaro::ParallelWorkers(8), 1u);
    EXPECT_LE(Velkaro::ParallelWorkers(8), 8u);
}

} // namespace
