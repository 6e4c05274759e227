// ctest-labels: tsan
// The process's program worker: a wake from another thread runs the
// client's serve on the worker, a serve that leaves work runs again without
// another wake, and a detach returns only once a serve in progress has
// ended, after which none runs.
#include "wrapperlib/src/velkaroprocessor/ProgramLoadWorker.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using Velkaro::Testing::WaitUntil;
using Velkaro::WrapperLib::ProgramLoadWorker;

TEST(ProgramLoadWorker, AWakeFromAnotherThreadServesTheClientOnTheWorker)
{
    std::atomic<int> serves{0};
    std::atomic<bool> onTheWaker{false};
    std::thread::id waker;
    ProgramLoadWorker::Client client(
        [&]
        {
            if (std::this_thread::get_id() == waker)
                onTheWaker = true;
            ++serves;
            return false;
        });
    ProgramLoadWorker::Instance().Attach(client);
    std::thread audio(
        [&]
        {
            waker = std::this_thread::get_id();
            ProgramLoadWorker::Instance().Wake(client);
        });
    audio.join();
    EXPECT_TRUE(WaitUntil([&] { return serves.load() >= 1; })) << "the wake served nothing";
    EXPECT_FALSE(onTheWaker.load());
    ProgramLoadWorker::Instance().Detach(client);
}

TEST(ProgramLoadWorker, AServeThatLeavesWorkRunsAgainWithoutAnotherWake)
{
    std::atomic<int> serves{0};
    ProgramLoadWorker::Client client([&] { return ++serves < 3; });
    ProgramLoadWorker::Instance().Attach(client);
    ProgramLoadWorker::Instance().Wake(client);
    EXPECT_TRUE(WaitUntil([&] { return serves.load() >= 3; })) << "served " << serves.load() << " times";
    ProgramLoadWorker::Instance().Detach(client);
    EXPECT_EQ(serves.load(), 3) << "the serve ran again once it left no work";
}

TEST(ProgramLoadWorker, ADetachWaitsForTheServeInProgressAndNoneRunsAfterIt)
{
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    std::atomic<int> serves{0};
    ProgramLoadWorker::Client client(
        [&]
        {
            ++serves;
            entered = true;
            WaitUntil([&] { return release.load(); });
            ended = true;
            return true;
        });
    // A second client keeps the worker running after the first leaves.
    ProgramLoadWorker::Client other([] { return false; });
    ProgramLoadWorker::Instance().Attach(other);
    ProgramLoadWorker::Instance().Attach(client);
    ProgramLoadWorker::Instance().Wake(client);
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    std::atomic<bool> detaching{false};
    std::atomic<bool> detached{false};
    std::thread owner(
        [&]
        {
            detaching = true;
            ProgramLoadWorker::Instance().Detach(client);
            detached = true;
            EXPECT_TRUE(ended.load()) << "the detach returned while the serve ran";
        });
    EXPECT_TRUE(WaitUntil([&] { return detaching.load(); }));
    release = true;
    owner.join();
    EXPECT_TRUE(detached.load());
    const int served = serves.load();
    ProgramLoadWorker::Instance().Wake(client);
    ProgramLoadWorker::Instance().Wake(other);
    std::atomic<int> probe{0};
    ProgramLoadWorker::Client last([&] { return ++probe, false; });
    ProgramLoadWorker::Instance().Attach(last);
    ProgramLoadWorker::Instance().Wake(last);
    // Clients are served in turn: once the later one has been, the detached
    // one would have been too.
    EXPECT_TRUE(WaitUntil([&] { return probe.load() >= 1; }));
    EXPECT_EQ(serves.load(), served) << "a detached client was served";
    ProgramLoadWorker::Instance().Detach(last);
    ProgramLoadWorker::Instance().Detach(other);
}

} // namespace
