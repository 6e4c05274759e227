// ctest-labels: tsan
// The process's resource workers: one waits while the loaders are idle,
// helpers join it while passes run side by side and end once left without
// work, and the next passes still run side by side on fresh helpers.
#include "dsplib/framework/ResourceWorkers.h"

#include "tests/support/ProcessThreads.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Velkaro::engine::ResourceWorkClient;
using Velkaro::engine::ResourceWorkers;
using Velkaro::Testing::WaitUntil;

using Velkaro::Testing::ProcessThreads;

// A pass that holds its worker until the gate opens, counting the passes
// inside at once.
struct Gate
{
    std::atomic<int> inside{0};
    std::atomic<bool> open{false};
};

class GatedClient final : public ResourceWorkClient
{
public:
    explicit GatedClient(Gate& gate) : mGate(gate) {}
    void RunWorkerPass() noexcept override
    {
        ++mGate.inside;
        WaitUntil([this] { return mGate.open.load(); });
        --mGate.inside;
    }
    void RunCollectionPass() noexcept override {}

private:
    Gate& mGate;
};

class ResourceWorkersTest : public ::testing::Test
{
protected:
    ~ResourceWorkersTest() override
    {
        for (const auto& client : mClients)
            Workers().Detach(*client);
        Workers().SetHelperLinger(ResourceWorkers::kHelperLinger);
    }

    static ResourceWorkers& Workers() { return ResourceWorkers::Instance(); }

    void AttachClients(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            mClients.push_back(std::make_unique<GatedClient>(mGate));
            Workers().Attach(*mClients.back());
        }
    }

    // Every client signalled at once: true when all their passes were
    // inside together, each on a worker of its own.
    bool PassesRunSideBySide()
    {
        mGate.open = false;
        for (const auto& client : mClients)
            Workers().Signal(*client);
        const int count = static_cast<int>(mClients.size());
        const bool together = WaitUntil([&] { return mGate.inside.load() == count; });
        mGate.open = true;
        return WaitUntil([&] { return mGate.inside.load() == 0; }) && together;
    }

    Gate mGate;
    std::vector<std::unique_ptr<GatedClient>> mClients;
};

TEST_F(ResourceWorkersTest, OneWorkerWaitsWhileTheLoadersAreIdle)
{
    const int before = ProcessThreads();
    ASSERT_GT(before, 0);
    AttachClients(6);
    EXPECT_EQ(Workers().GetThreadCount(), 1u);
    EXPECT_LE(ProcessThreads() - before, 1);
}

TEST_F(ResourceWorkersTest, HelpersEndWithoutWorkAndTheNextPassesRunSideBySideOnFreshOnes)
{
    Workers().SetHelperLinger(std::chrono::milliseconds(20));
    AttachClients(2);
    ASSERT_TRUE(PassesRunSideBySide()) << "the second pass waited for the first";
    EXPECT_TRUE(WaitUntil([] { return Workers().GetThreadCount() == 1; }))
        << Workers().GetThreadCount() << " workers left without work";
    EXPECT_TRUE(PassesRunSideBySide()) << "no helper started for the next passes";
}

// The loader threads running now, by the name each gives itself (a
// sanitizer may start threads of its own meanwhile).
int LoaderThreads()
{
    int loaders = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "Tavorin loader")
            ++loaders;
    }
    return loaders;
}

TEST_F(ResourceWorkersTest, TheLastDetachEndsTheHelpersThatStillLinger)
{
    const int before = LoaderThreads();
    AttachClients(2);
    ASSERT_TRUE(PassesRunSideBySide());
    ASSERT_GE(Workers().GetThreadCount(), 2u);
    for (const auto& client : mClients)
        Workers().Detach(*client);
    mClients.clear();
    EXPECT_EQ(Workers().GetThreadCount(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return LoaderThreads() == before; })) << "a helper outlived the last loader";
}

} // namespace
