// A test program that dies of a signal names the signal, the running case
// and, for a signal another process sent, the sender in its own output, and
// still dies of that signal. The program is started again as a child that
// runs one case which dies, as CTest starts a shard.

#include "tests/support/CrashReport.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velkaro::Testing
{
namespace
{

struct ChildRun
{
    std::string output;
    int signal = 0;
};

// This program again, running only the case that dies of how, with the
// environment given before it. The child's temporary folder is one of the
// case's own: a child that dies leaves its scratch folder there, and the
// case removes it.
ChildRun RunDyingChild(const std::string& how, const std::string& environment = "")
{
    const TempRoot scratch("tavorin-crash-child");
    std::array<char, 4096> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    EXPECT_GT(length, 0);
    // The child runs its one case whole: a shard's environment would leave
    // it out of the child's shard.
    const std::string command = "unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX GTEST_SHARD_STATUS_FILE; "
                                "TAVORIN_CRASH_GDB=0 TMPDIR='" +
                                scratch.GetPath().string() + "' " + environment +
                                " TAVORIN_CRASH_HOW=" + how + " exec '" + std::string(self.data()) +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=CrashReport.DISABLED_DiesAsItsEnvironmentSays 2>&1";
    ChildRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        ADD_FAILURE() << "popen failed";
        return run;
    }
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

// Only run by the cases below, in a child of their own.
TEST(CrashReport, DISABLED_DiesAsItsEnvironmentSays)
{
    const char* how = std::getenv("TAVORIN_CRASH_HOW");
    ASSERT_NE(how, nullptr);
    if (std::strcmp(how, "term") == 0)
        ::raise(SIGTERM);
    else if (std::strcmp(how, "trap") == 0)
        __builtin_trap();
    else if (std::strcmp(how, "hang") == 0)
    {
        // Waits for what never comes; the case's bound ends it, else it
        // gives up after the longest wait a test has and the case above
        // fails.
        static_cast<void>(WaitUntil([] { return false; }));
    }
}

TEST(CrashReport, ACaseThatRunsPastItsBoundIsNamedAndEndsTheProgram)
{
    const ChildRun run = RunDyingChild("hang", "TAVORIN_CASE_BOUND_S=1");
    EXPECT_EQ(run.signal, SIGABRT) << run.output;
    const std::regex expected("\\*\\*\\* CrashReport\\.DISABLED_DiesAsItsEnvironmentSays has run for 1 s, "
                              "the most one case may \\(TAVORIN_CASE_BOUND_S\\)[^\n]*\n\n?"
                              "\\*\\*\\* fatal signal SIGABRT \\(6, code [-0-9]+\\) in thread [0-9]+ during "
                              "CrashReport\\.DISABLED_DiesAsItsEnvironmentSays\n");
    EXPECT_TRUE(std::regex_search(run.output, expected)) << run.output;
}

TEST(CrashReport, ASentSignalNamesTheRunningCaseAndItsSender)
{
    const ChildRun run = RunDyingChild("term");
    EXPECT_EQ(run.signal, SIGTERM) << run.output;
    const std::regex expected("\\*\\*\\* fatal signal SIGTERM \\(15, code -6\\) in thread [0-9]+ during "
                              "CrashReport\\.DISABLED_DiesAsItsEnvironmentSays\n"
                              "\\*\\*\\* sent by process [0-9]+ \\(this process\\): [^\n]*basictools_tests");
    EXPECT_TRUE(std::regex_search(run.output, expected)) << run.output;
    EXPECT_EQ(run.output.find("gdb"), std::string::npos) << "TAVORIN_CRASH_GDB=0 leaves it out";
}

// gdb stops the program it reads: one that hangs while attached held the
// program stopped, and with it the report's own bound on the wait, so the
// report never ended. A stand-in for gdb stops the program and lingers: the
// report gives it up after its bound, the program goes on and dies of its
// signal.
TEST(CrashReport, AReportGivesUpAGdbThatHangsWithTheProgramStopped)
{
    const TempRoot bin("tavorin-crash-gdb");
    const std::string gdb = (bin.GetPath() / "gdb").string();
    {
        FILE* script = std::fopen(gdb.c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs("#!/bin/sh\n"
                   "for a; do [ \"$p\" = -p ] && pid=$a; p=$a; done\n"
                   "kill -STOP \"$pid\"\n"
                   "sleep 30 >/dev/null 2>&1\n"
                   "kill -CONT \"$pid\"\n",
                   script);
        std::fclose(script);
    }
    ASSERT_EQ(::chmod(gdb.c_str(), 0755), 0);
    const ChildRun run = RunDyingChild("term", "TAVORIN_CRASH_GDB=1 TAVORIN_CRASH_GDB_WAIT_MS=1000 PATH='" +
                                                   bin.GetPath().string() + "':\"$PATH\"");
    EXPECT_EQ(run.signal, SIGTERM) << run.output;
    EXPECT_NE(run.output.find("*** every thread's stack (gdb):\n*** gdb did not finish in time\n"
                              "*** end of the report\n"),
              std::string::npos)
        << run.output;
}

TEST(CrashReport, AFaultNamesTheRunningCaseAndListsTheFrames)
{
    const ChildRun run = RunDyingChild("trap");
    EXPECT_EQ(run.signal, SIGILL) << run.output;
    const std::regex expected(
        "\\*\\*\\* fatal signal SIGILL \\(4, code [1-9][0-9]*\\) in thread [0-9]+ during "
        "CrashReport\\.DISABLED_DiesAsItsEnvironmentSays\n"
        "\\*\\*\\* this thread's frames \\(addr2line -f -C -e [^ ]*basictools_tests ADDRESS names one\\):\n"
        "([^\n]*\\[0x[0-9a-f]+\\]\n)+\\*\\*\\* end of the report\n");
    EXPECT_TRUE(std::regex_search(run.output, expected)) << run.output;
}

} // namespace
} // namespace Velkaro::Testing
