// ctest-labels: tsan
// A file replaced in two steps: until its commit the old contents stay and
// nothing is left beside them; the commit puts the complete new contents in
// place.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "basictools/AtomicFile.h"
#include "tests/basictools/BasicToolsTestSupport.h"

namespace
{

namespace fs = std::filesystem;

std::string StagedBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in folder, the replaced file's among them.
std::size_t StagedFolderEntries(const std::string& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

struct StagedCase
{
    const char* mName;
    bool mCommit;
    const char* mExpected;
};

class StagedFileTest : public ::testing::TestWithParam<StagedCase>
{
};

TEST_P(StagedFileTest, TheOldContentsStayUntilTheCommitAndNoTemporaryIsLeft)
{
    const StagedCase& c = GetParam();
    basictools_test::TempRoot root;
    const std::string folder = root.MakeFolder("presets");
    const std::string path = folder + "/preset";
    std::ofstream(path) << "old";
    {
        Velkaro::StagedFile staged;
        ASSERT_EQ(staged.Stage(path, "new"), "");
        ASSERT_TRUE(staged.IsStaged());
        EXPECT_EQ(StagedBytes(path), "old");
        EXPECT_EQ(StagedBytes(staged.GetTemporaryPath()), "new");
        // Moved into a batch's list, the staged file is still the one.
        Velkaro::StagedFile held = std::move(staged);
        if (c.mCommit)
            EXPECT_EQ(held.Commit(), "");
    }
    EXPECT_EQ(StagedBytes(path), c.mExpected);
    EXPECT_EQ(StagedFolderEntries(folder), 1u);
}

INSTANTIATE_TEST_SUITE_P(AtomicFile, StagedFileTest,
                         ::testing::Values(StagedCase{"Committed", true, "new"},
                                           StagedCase{"LeftUncommitted", false, "old"}),
                         [](const auto& info) { return std::string(info.param.mName); });

TEST(AtomicFile, AStageThatCannotBeWrittenLeavesNothingStaged)
{
    basictools_test::TempRoot root;
    const std::string folder = root.MakeFolder("presets");
    Velkaro::StagedFile staged;
    EXPECT_NE(staged.Stage("relative/preset", "new"), "");
    // The temporary's name beside a file of the longest name does not fit.
    const std::string path = folder + "/" + std::string(250, 'p');
    std::ofstream(path) << "old";
    EXPECT_NE(staged.Stage(path, "new"), "");
    EXPECT_FALSE(staged.IsStaged());
    EXPECT_NE(staged.Commit(), "");
    EXPECT_EQ(StagedBytes(path), "old");
    EXPECT_EQ(StagedFolderEntries(folder), 1u);
}

// A batch stages its files unsynced and syncs them together: each file's
// answer is its own, a staged file whose temporary has gone is reported (so
// the batch keeps the old files), and the synced ones commit as usual.
TEST(AtomicFile, StagedFilesSyncedTogetherAnswerEachForItself)
{
    basictools_test::TempRoot root;
    const std::string folder = root.MakeFolder("presets");
    std::vector<Velkaro::StagedFile> staged(3);
    for (std::size_t i = 0; i < staged.size(); ++i)
    {
        const std::string path = folder + "/preset" + std::to_string(i);
        std::ofstream(path) << "old";
        ASSERT_EQ(staged[i].Stage(path, "new", false), "");
    }
    fs::remove(staged[1].GetTemporaryPath());
    Velkaro::StagedFile never;
    const std::vector<std::string> answers =
        Velkaro::SyncStagedFiles({&staged[0], &staged[1], &staged[2], &never, nullptr});
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], "");
    EXPECT_NE(answers[1].find("cannot reopen to flush"), std::string::npos) << answers[1];
    EXPECT_EQ(answers[2], "");
    EXPECT_EQ(answers[3], "nothing is staged");
    EXPECT_EQ(answers[4], "");
    EXPECT_EQ(staged[0].Commit(), "");
    EXPECT_EQ(staged[2].Commit(), "");
    Velkaro::SyncFolders({folder, folder + "/missing"});
    EXPECT_EQ(StagedBytes(folder + "/preset0"), "new");
    EXPECT_EQ(StagedBytes(folder + "/preset1"), "old");
    EXPECT_EQ(StagedBytes(folder + "/preset2"), "new");
}

} // namespace
