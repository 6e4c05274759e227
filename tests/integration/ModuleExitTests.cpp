// A host that exits with plug-in instances still open must get its process
// back: the plug-in may not wait for its own threads in a static destructor.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "HostRunner.h"

namespace
{

// One row of the test: mBinary, mMode and mInstances become the probe's arguments, while mLabel
// only serves messages and test names.
struct SExitCase
{
    const char* mLabel;
    const char* mBinary;
    const char* mMode;
    int mInstances;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output, in place of raw bytes.
void PrintTo(const SExitCase& c, std::ostream* out)
{
    *out << c.mLabel << " " << c.mMode << " x" << c.mInstances;
}

// The exit code and signal mean something only when mFinished is true. At most one of them is then
// set: a normal exit leaves mSignal at 0, and death by a signal leaves mExitCode at -1.
struct SProbeResult
{
    bool mFinished = false;
    int mExitCode = -1;
    int mSignal = 0;
};

// Runs the probe and kills it when it has not ended within the timeout.
SProbeResult RunExitProbe(const Velkaro::IntegrationTests::CScratchFolder& scratch, const SExitCase& c,
                          std::chrono::milliseconds timeout)
{
    const std::string instances = std::to_string(c.mInstances);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        setenv("TAVORIN_TEST", "1", 1);
        setenv("TAVORIN_ROOT", scratch.GetPath().c_str(), 1);
        const std::vector<const char*> argv = {TAVORIN_EXIT_PROBE_PATH, c.mBinary, c.mMode, instances.c_str(),
                                               nullptr};
        execv(argv[0], const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit keeps the forked copy from running the test
        // program's own exit handlers, and the 127 then fails the test's check for exit code 0.
        _exit(127);
    }
    SProbeResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // WNOHANG returns at once while the probe still runs, which lets the loop keep to its
        // deadline.
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            result.mFinished = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!result.mFinished)
    {
        kill(pid, SIGKILL);
        // Collects the killed child so that no zombie stays behind. Its status is not passed on,
        // since the SIGKILL is the test's own and not how the probe ended.
        waitpid(pid, &status, 0);
        return result;
    }
    if (WIFEXITED(status))
        result.mExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.mSignal = WTERMSIG(status);
    return result;
}

class ModuleExit : public testing::TestWithParam<SExitCase>
{
};

TEST_P(ModuleExit, HostWithOpenInstancesExitsPromptlyAndCleanly)
{
    const SExitCase& c = GetParam();
    Velkaro::IntegrationTests::CScratchFolder scratch;
    const SProbeResult result = RunExitProbe(scratch, c, std::chrono::seconds(60));
    // Checked first and fatal, because after a timeout the other two fields hold only their
    // defaults.
    ASSERT_TRUE(result.mFinished) << c.mLabel << ": the host process hung on exit";
    EXPECT_EQ(result.mSignal, 0) << c.mLabel;
    EXPECT_EQ(result.mExitCode, 0) << c.mLabel;
}

// Crosses each binary the build defines with three modes and two instance counts: 6 cases for one
// binary, 12 for both.
std::vector<SExitCase> ExitCases()
{
    std::vector<SExitCase> cases;
    const std::vector<std::pair<const char*, const char*>> binaries = {
#ifdef TAVORIN_TESTPLUGIN_BINARY_PATH
        {"test plug-in", TAVORIN_TESTPLUGIN_BINARY_PATH},
#endif
#ifdef TAVORIN_PRODUCT_BINARY_PATH
        {"product", TAVORIN_PRODUCT_BINARY_PATH},
#endif
    };
    for (const auto& [label, binary] : binaries)
        for (const char* mode : {"vst3-module-exit", "vst3-no-exit", "vst2"})
            for (const int instances : {1, 3})
                cases.push_back({label, binary, mode, instances});
    return cases;
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique.
// "test plug-in", "vst3-no-exit" and 3 give test_plug_in_vst3_no_exit_3.
std::string ExitCaseName(const testing::TestParamInfo<SExitCase>& info)
{
    std::string name =
        std::string(info.param.mLabel) + "_" + info.param.mMode + "_" + std::to_string(info.param.mInstances);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Bundles, ModuleExit, testing::ValuesIn(ExitCases()), ExitCaseName);

} // namespace
