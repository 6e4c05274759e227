// ctest-labels: tsan
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BasicToolsTestSupport.h"
#include "basictools/Library.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "tests/support/ResidentMemory.h"

namespace
{

// Points the main resources folder at a private folder for the test and puts
// the previous one back afterwards; the logger is left destroyed.
class LibraryStartUp : public ::testing::Test
{
protected:
    // Each test must begin with no user counted and no logger alive, otherwise its first
    // Initialize would not be the first one and would not read the test's log.conf. The fatal
    // check keeps the test body from running when an earlier test left users behind.
    void SetUp() override
    {
        ASSERT_EQ(basictools::GetInstanceCount(), 0);
        CSingleton<CLog>::DestroyInstance();
        Velkaro::Resources* resources = CSingleton<Velkaro::Resources>::GetInstance();
        // Read before the folder is replaced, so that TearDown can put it back.
        mPreviousFolder = resources->GetResourcesFolder();
        mFolder = mRoot.MakeFolder("resources");
        resources->SetResourcesFolder(mFolder);
    }

    void TearDown() override
    {
        // A test that stopped at a fatal check may leave users counted; they are ended here so
        // that the next test finds the count at zero.
        while (basictools::GetInstanceCount() > 0)
            basictools::Terminate();
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPreviousFolder);
        CSingleton<CLog>::DestroyInstance();
    }

    // Writes into the folder that SetUp made current, where Initialize looks for log.conf; a later
    // call replaces the text.
    void WriteLogConf(const std::string& text) { mRoot.WriteFile("resources/log.conf", text); }

    basictools_test::TempRoot mRoot;
    basictools_test::CoutCapture mConsole; // the configuration echoes its keys
    std::string mFolder;
    std::string mPreviousFolder;
};

TEST_F(LibraryStartUp, FirstUserConfiguresTheLoggerAndLastUserDestroysIt)
{
    WriteLogConf("LogInRelease 1\ninit info\n");

    basictools::Initialize();
    EXPECT_EQ(basictools::GetInstanceCount(), 1);
    // PeekInstance does not create a logger, so a null here would mean that Initialize made none.
    CLog* configured = CSingleton<CLog>::PeekInstance();
    ASSERT_NE(configured, nullptr);
    EXPECT_TRUE(configured->IsActive());
    EXPECT_EQ(configured->GetThreshold("init"), CLog::Info);

    // A second user must not read the (now different) file again.
    WriteLogConf("LogInRelease 1\ninit error\n");
    basictools::Initialize();
    EXPECT_EQ(basictools::GetInstanceCount(), 2);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance(), configured);
    EXPECT_EQ(configured->GetThreshold("init"), CLog::Info);

    // Ends one of two users: the count goes from 2 to 1, the result is false and the logger stays.
    // The next call takes the count to 0, returns true and destroys the logger.
    EXPECT_FALSE(basictools::Terminate("first instance"));
    EXPECT_EQ(basictools::GetInstanceCount(), 1);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance(), configured);

    EXPECT_TRUE(basictools::Terminate("Last Destructor"));
    EXPECT_EQ(basictools::GetInstanceCount(), 0);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance(), nullptr);

    // The next first user reads the file again.
    basictools::Initialize();
    ASSERT_NE(CSingleton<CLog>::PeekInstance(), nullptr);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance()->GetThreshold("init"), CLog::Error);
    EXPECT_TRUE(basictools::Terminate());
}

TEST_F(LibraryStartUp, MissingConfigurationLeavesTheLoggerInactive)
{
    basictools::Initialize();
    EXPECT_EQ(basictools::GetInstanceCount(), 1);
    CLog* log = &GetLogger();
    EXPECT_FALSE(log->IsActive());
    EXPECT_FALSE(log->IsEnabled("init", CLog::Error));
    EXPECT_TRUE(basictools::Terminate());
}

TEST_F(LibraryStartUp, MissingConfigurationIsReportedAsAWarning)
{
    // Installed before Initialize, so that an active logger is there to receive the warning about
    // the missing file.
    basictools_test::ScopedGlobalLog log(mRoot, "LogInRelease 1\ndescription info\n");
    basictools::Initialize();
    bool warned = false;
    for (const std::string& line : log.Output().Lines())
        warned = warned || (line.find("| warning | [CONF] File not found on ") != std::string::npos &&
                            line.find("/log.conf\n") != std::string::npos);
    EXPECT_TRUE(warned) << log.Output().All();
    EXPECT_TRUE(basictools::Terminate());
}

TEST_F(LibraryStartUp, UnpairedTerminateKeepsTheCountAtZero)
{
    WriteLogConf("LogInRelease 1\ninit notice\n");
    CLog* existing = &GetLogger();

    // With the count already at 0 this must neither go to -1 nor destroy the logger; from -1 the
    // next Initialize would reach 0 and not count as the first user.
    EXPECT_FALSE(basictools::Terminate("stray"));
    EXPECT_EQ(basictools::GetInstanceCount(), 0);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance(), existing);

    // The next Initialize is still the first user and loads the file.
    basictools::Initialize();
    EXPECT_EQ(basictools::GetInstanceCount(), 1);
    EXPECT_EQ(GetLogger().GetThreshold("init"), CLog::Notice);
    EXPECT_TRUE(basictools::Terminate());
}

TEST_F(LibraryStartUp, ConcurrentUsersLeaveExactlyOneLastTerminate)
{
    WriteLogConf("LogInRelease 1\ninit info\n");
    constexpr int kUsers = 8;
    std::atomic<int> lastCalls{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kUsers; ++i)
        threads.emplace_back([] { basictools::Initialize(); });
    for (std::thread& thread : threads)
        thread.join();
    // The joined thread objects must go before the second wave, because joining one of them again
    // would throw.
    threads.clear();
    EXPECT_EQ(basictools::GetInstanceCount(), kUsers);

    for (int i = 0; i < kUsers; ++i)
        threads.emplace_back(
            [&]
            {
                if (basictools::Terminate())
                    ++lastCalls;
            });
    for (std::thread& thread : threads)
        thread.join();
    // Whatever order the eight calls run in, just one of them takes the count from 1 to 0 and
    // returns true.
    EXPECT_EQ(lastCalls.load(), 1);
    EXPECT_EQ(basictools::GetInstanceCount(), 0);
    EXPECT_EQ(CSingleton<CLog>::PeekInstance(), nullptr);
}

// Heap blocks freed behind one that stays (as an instance's are behind what
// the host still holds) remain resident until the allocator is trimmed:
// every user's call hands them back, the last one's and one that leaves
// others running (a host closing one of many instances).
TEST_F(LibraryStartUp, EachUsersEndHandsTheFreedHeapBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP()
        << "a sanitizer's allocator holds freed blocks itself: the C library's trim does not reach them";
#endif
    constexpr std::size_t kBlock = 4096; // far below the allocator's own mapping size
    constexpr std::size_t kBlocks = 16384;
    // 4096 * 16384 = 67108864 bytes, that is 64 MiB.
    constexpr long kFreed = static_cast<long>(kBlock * kBlocks);
    struct Case
    {
        int users;
        bool last;
    };
    // One user makes the Terminate below the last call; two users leave one running, and the
    // memory must come back all the same.
    for (const Case& c : {Case{1, true}, Case{2, false}})
    {
        for (int i = 0; i < c.users; ++i)
            basictools::Initialize();
        std::vector<void*> blocks;
        blocks.reserve(kBlocks);
        for (std::size_t i = 0; i < kBlocks; ++i)
        {
            void* block = std::malloc(kBlock);
            ASSERT_NE(block, nullptr);
            // Writing to the block makes its pages resident; untouched memory might not show in
            // the measurement.
            std::memset(block, 0x5a, kBlock);
            blocks.push_back(block);
        }
        // Allocated after the others and held while they are freed, so the heap cannot simply
        // shrink from its end.
        void* kept = std::malloc(kBlock);
        ASSERT_NE(kept, nullptr);
        std::memset(kept, 0x5a, kBlock);
        for (void* block : blocks)
            std::free(block);
        const long before = Velkaro::Testing::ResidentBytes();
        ASSERT_GT(before, kFreed);

        EXPECT_EQ(basictools::Terminate("one user"), c.last) << c.users << " users";
        const long after = Velkaro::Testing::ResidentBytes();
        // More than half of the freed 64 MiB, so over 32 MiB, must have left resident memory; the
        // rest is leeway for whatever else changes in the process.
        EXPECT_LT(after, before - kFreed / 2) << c.users << " users: before " << before << " after " << after;
        std::free(kept);
        while (basictools::GetInstanceCount() > 0)
            basictools::Terminate();
    }
}

} // namespace
