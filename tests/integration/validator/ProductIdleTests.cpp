// ctest-labels: tsan
// What an instance with no editor leaves running in its host's process: no
// thread of the toolkit's timers, which once started wakes ten times a
// second for the rest of the process. Checked in a process of its own, as
// a host that never opens an editor runs: a case before it in this program
// may have opened one.

#include "BundleHost.h"

#include "HostRunner.h"

#include <gtest/gtest.h>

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
constexpr const char* kChildVariable = "TAVORIN_IDLE_CHILD";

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
    Velkaro::IntegrationTests::CScratchFolder scratch;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path output = scratch / "case.log";
    int status = -1;
    Velkaro::IntegrationTests::RunCommand("cd '" + scratch.GetPath().string() + "' && env " + kChildVariable +
                                              "=1 TAVORIN_ROOT='" + scratch.GetPath().string() + "' '" +
                                              self.string() + "' --gtest_filter=" + kChildCase + " >'" +
                                              output.string() + "' 2>&1",
                                          status);
    const std::string log = Velkaro::IntegrationTests::ReadWholeFile(output);
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

} // namespace
