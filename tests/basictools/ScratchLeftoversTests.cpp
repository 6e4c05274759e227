// A test program names what its cases left in its scratch folder, with the
// case that made it, and fails; a case whose folder is a scope's own leaves
// nothing even when an assertion ends it half-way. The program is started
// again as a child that runs one case, in a temporary folder of the case's
// own.

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Velkaro::Testing
{
namespace
{

struct ChildRun
{
    std::string output;
    int exitCode = -1;
    std::string leftInTmp; // what the child left in its TMPDIR, one name a line
};

ChildRun RunChildCase(const std::string& name)
{
    const TempRoot tmp("tavorin-leftovers-child");
    std::array<char, 4096> self{};
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    EXPECT_GT(length, 0);
    const std::string command = "unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX GTEST_SHARD_STATUS_FILE; "
                                "TAVORIN_CRASH_GDB=0 TMPDIR='" +
                                tmp.GetPath().string() + "' exec '" + std::string(self.data()) +
                                "' --gtest_also_run_disabled_tests --gtest_filter=" + name + " 2>&1";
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
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.GetPath()))
        run.leftInTmp += entry.path().filename().string() + "\n";
    return run;
}

std::filesystem::path MakeFolderIn(const std::filesystem::path& parent, const std::string& prefix)
{
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    std::ofstream(std::filesystem::path(pattern) / "file") << "x";
    return pattern;
}

// Only run by the cases below, in a child of their own.
TEST(ScratchLeftoversChild, DISABLED_CleansUp)
{
    const TempRoot root("tavorin-tidy");
    std::ofstream(root.File("file")) << "x";
}

TEST(ScratchLeftoversChild, DISABLED_FailsHalfWayInAScopedFolder)
{
    const TempRoot root("tavorin-halfway");
    std::ofstream(root.File("file")) << "x";
    ASSERT_TRUE(false) << "ends the case here";
    std::filesystem::remove_all(root.GetPath());
}

TEST(ScratchLeftoversChild, DISABLED_LeavesAFolder)
{
    MakeFolderIn(std::filesystem::temp_directory_path(), "tavorin-leaked");
}

class ScratchLeftoversChildSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MakeFolderIn(std::filesystem::temp_directory_path(), "tavorin-suite-leaked");
    }
};

TEST_F(ScratchLeftoversChildSuite, DISABLED_Runs) {}

struct Case
{
    const char* name;
    const char* child;
    int exitCode;
    const char* left; // the line naming what was left, empty for none
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.child;
}

class ScratchLeftovers : public ::testing::TestWithParam<Case>
{
};

TEST_P(ScratchLeftovers, TheProgramNamesWhatItsCasesLeftAndFails)
{
    const Case& c = GetParam();
    const ChildRun run = RunChildCase(c.child);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (*c.left == '\0')
        EXPECT_EQ(run.output.find("[ LEFT     ]"), std::string::npos) << run.output;
    else
        EXPECT_NE(run.output.find(c.left), std::string::npos) << run.output;
    EXPECT_EQ(run.leftInTmp, "") << "the program's scratch folder goes in any case";
}

INSTANTIATE_TEST_SUITE_P(
    Children, ScratchLeftovers,
    ::testing::Values(Case{"CleansUp", "ScratchLeftoversChild.DISABLED_CleansUp", 0, ""},
                      Case{"FailsHalfWayInAScopedFolder",
                           "ScratchLeftoversChild.DISABLED_FailsHalfWayInAScopedFolder", 1, ""},
                      Case{"LeavesAFolder", "ScratchLeftoversChild.DISABLED_LeavesAFolder", 1,
                           " (made by ScratchLeftoversChild.DISABLED_LeavesAFolder)\n"},
                      Case{"LeavesOneInItsSuiteSetUp", "ScratchLeftoversChildSuite.DISABLED_Runs", 1,
                           " (made by ScratchLeftoversChildSuite (its set-up))\n"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Velkaro::Testing
