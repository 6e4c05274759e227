/*
 * Tests a background build runner: starting returns while the build runs, repeated starts run it
 * once, destruction waits for it, and a throwing build still ends the run. HeldBuild makes the
 * timing certain: its Run blocks on the build's thread until Release, and AwaitBegun lets a case
 * wait for that thread to get there. A case that uses it starts the preload, awaits the beginning,
 * checks the state while the build is held, then releases it.
 */
#include "engine/voices/FactorySetPreload.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace
{

using Velkaro::engine::FactorySetPreload;

// A build that holds until the case lets it go, and tells when it began.
class HeldBuild
{
public:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mRuns;
        mBegan = true;
        mChanged.notify_all();
        // Waiting gives up the mutex, so AwaitBegun, Release and Runs can take it meanwhile.
        // mReleased stays set, so a later Run would count itself and return at once.
        mChanged.wait(lock, [this] { return mReleased; });
    }

    // Returns false if the build has not begun within the bound, so a failure ends the case
    // instead of hanging it.
    bool AwaitBegun()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, Velkaro::Testing::kWaitBound, [this] { return mBegan; });
    }

    void Release()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

    int Runs()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mRuns;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mBegan = false;
    bool mReleased = false;
    int mRuns = 0;
};

bool AwaitStopped(const FactorySetPreload& preload)
{
    return Velkaro::Testing::WaitUntil([&] { return !preload.IsRunning(); });
}

TEST(FactorySetPreload, StartReturnsWhileTheBuildRunsAndTellsItRunsUntilItEnds)
{
    HeldBuild build;
    FactorySetPreload preload;
    preload.Start([&build] { build.Run(); });
    ASSERT_TRUE(build.AwaitBegun()) << "the build never began";
    EXPECT_TRUE(preload.IsRunning()) << "a build still held is told as ended";
    build.Release();
    EXPECT_TRUE(AwaitStopped(preload)) << "the build ended but is still told as running";
}

TEST(FactorySetPreload, RunsTheBuildOnceHoweverOftenItIsStarted)
{
    HeldBuild build;
    FactorySetPreload preload;
    preload.Start([&build] { build.Run(); });
    ASSERT_TRUE(build.AwaitBegun());
    preload.Start([&build] { build.Run(); });
    build.Release();
    ASSERT_TRUE(AwaitStopped(preload));
    // A start after the build has ended must not run it again; the released gate would let a
    // second run through, and Runs would then give 2.
    preload.Start([&build] { build.Run(); });
    EXPECT_FALSE(preload.IsRunning());
    EXPECT_EQ(build.Runs(), 1);
}

TEST(FactorySetPreload, ItsEndWaitsForTheBuildThatUsesItsOwnersLoaders)
{
    HeldBuild build;
    std::atomic<bool> finished{false};
    auto preload = std::make_unique<FactorySetPreload>();
    preload->Start(
        [&]
        {
            build.Run();
            finished.store(true);
        });
    ASSERT_TRUE(build.AwaitBegun());
    std::atomic<bool> ending{false};
    std::thread releaser(
        [&]
        {
            // The build is let go only once its preload's end is under way.
            Velkaro::Testing::WaitUntil([&] { return ending.load(); });
            build.Release();
        });
    // Set just before the reset, so the build is still held when destruction begins. finished is
    // stored after Run returns, so reading true proves that the destructor waited for the whole
    // build function.
    ending.store(true);
    preload.reset();
    EXPECT_TRUE(finished.load()) << "the preload ended before its build";
    releaser.join();
}

// An exception that escapes a thread's function ends the process, so the preload has to catch it
// and still report that the run is over.
TEST(FactorySetPreload, AThrowingBuildEndsTheRun)
{
    FactorySetPreload preload;
    preload.Start([] { throw std::runtime_error("unreadable set"); });
    EXPECT_TRUE(AwaitStopped(preload));
}

} // namespace
