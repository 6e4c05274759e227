// ctest-labels: tsan
// What an instance with no editor leaves running in its host's process: no
// thread of the toolkit's timers, which once started wakes ten times a
// second for the rest of the process, and once idle no thread of its own
// beside the few the process's instances share. Checked in a process of
// its own, as a host that never opens an editor runs: a case before it in
// this program may have opened one, or left instances.

#include "BundleHost.h"

#include "HostRunner.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using Velkaro::PluginChecks::CVst3Instance;

constexpr const char* kChildCase = "ProductIdle.TheInstancesOfAFreshProcessStartNoToolkitTimerThread";
constexpr const char* kThreadsChildCase =
    "ProductIdle.TenInstancesOfAFreshProcessKeepAtMostFourThreadsOnceIdle";
constexpr const char* kChildVariable = "TAVORIN_IDLE_CHILD";
constexpr std::size_t kSharedThreads = 4;

// The names of the process's threads that the instrument named as its own.
std::vector<std::string> OwnThreads()
{
    std::vector<std::string> found;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("Tavorin", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// Runs one child case of this program in a fresh process, in a scratch
// root of its own.
void RunInFreshProcess(const char* childCase)
{
    Velkaro::IntegrationTests::CScratchFolder scratch;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path output = scratch / "case.log";
    int status = -1;
    Velkaro::IntegrationTests::RunCommand("cd '" + scratch.GetPath().string() + "' && env " + kChildVariable +
                                              "=1 TAVORIN_ROOT='" + scratch.GetPath().string() + "' '" +
                                              self.string() + "' --gtest_filter=" + childCase + " >'" +
                                              output.string() + "' 2>&1",
                                          status);
    const std::string log = Velkaro::IntegrationTests::ReadWholeFile(output);
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

// The names of the process's threads that are the toolkit's timer thread.
std::vector<std::string> ToolkitTimerThreads()
{
    std::vector<std::string> found;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "JUCE Timer")
            found.push_back(task.path().filename().string() + " " + name);
    }
    return found;
}

// Run by the case below in a process of its own: two instances made,
// started and played (the engine-output tick and the preset index's watch
// start), then one stopped and released.
TEST(ProductIdle, TheInstancesOfAFreshProcessStartNoToolkitTimerThread)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "run in a fresh process by ProductIdle.AnInstanceWithoutAnEditorRunsNoToolkitTimer";
    auto first = std::make_unique<CVst3Instance>();
    CVst3Instance second;
    for (CVst3Instance* instance : {first.get(), &second})
    {
        ASSERT_TRUE(instance->IsValid());
        ASSERT_TRUE(instance->Start(48000.0, 512));
        const Velkaro::PluginChecks::SStereo out =
            instance->Render(24000, 512, {Velkaro::PluginChecks::NoteOn(60, 0.8f, 0)});
        EXPECT_GT(Velkaro::PluginChecks::Peak(out.mLeft), 1e-3f) << "the note did not sound";
    }
    first->Stop();
    first.reset();
    second.Render(4800, 512, {});
    EXPECT_EQ(ToolkitTimerThreads(), std::vector<std::string>{})
        << "an instance without an editor started the toolkit's timer thread";
    second.Stop();
}

TEST(ProductIdle, AnInstanceWithoutAnEditorRunsNoToolkitTimer)
{
    RunInFreshProcess(kChildCase);
}

// Run by the case below in a process of its own: ten instances made,
// started and played, whose loads and first passes then end.
TEST(ProductIdle, TenInstancesOfAFreshProcessKeepAtMostFourThreadsOnceIdle)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "run in a fresh process by ProductIdle.IdleInstancesShareTheirThreads";
    std::vector<std::unique_ptr<CVst3Instance>> instances;
    for (int i = 0; i < 10; ++i)
    {
        instances.push_back(std::make_unique<CVst3Instance>());
        CVst3Instance& instance = *instances.back();
        ASSERT_TRUE(instance.IsValid());
        ASSERT_TRUE(instance.Start(48000.0, 512));
        const Velkaro::PluginChecks::SStereo out =
            instance.Render(4800, 512, {Velkaro::PluginChecks::NoteOn(60 + i, 0.8f, 0)});
        EXPECT_GT(Velkaro::PluginChecks::Peak(out.mLeft), 1e-3f) << "instance " << i << " did not sound";
    }
    std::vector<std::string> own;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            own = OwnThreads();
            return own.size() <= kSharedThreads;
        }))
        << ::testing::PrintToString(own) << " run once idle";
    for (const auto& instance : instances)
        instance->Stop();
}

TEST(ProductIdle, IdleInstancesShareTheirThreads)
{
    RunInFreshProcess(kThreadsChildCase);
}

} // namespace
