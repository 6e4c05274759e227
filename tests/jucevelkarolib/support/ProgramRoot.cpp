// The program's scratch root is named before main: a singleton that reads
// the special folders once, when it is built (the resources' program-data
// folder), may be built by whichever test runs first in a shard, fixture or
// not, and must never see the real home.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace
{

namespace fs = std::filesystem;

[[maybe_unused]] const bool kProgramRootNamed = (ToolkitTest::TestRoot(), true);

bool LiesInScratchFolder(const std::string& path, const fs::path& folder)
{
    const std::string prefix = folder.string();
    return !prefix.empty() && path.compare(0, prefix.size(), prefix) == 0;
}

// Whatever ran before in this process, the program-data folder lies in a
// scratch folder, never in the home folder of the user who runs the tests.
TEST(ProgramScratchRoot, ProgramDataFolderIsNeverTheRealHome)
{
    const char* root = std::getenv("TAVORIN_ROOT");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(LiesInScratchFolder(root, fs::temp_directory_path())) << root;
    const std::string programData = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder();
    EXPECT_TRUE(LiesInScratchFolder(programData, fs::temp_directory_path())) << programData;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        EXPECT_FALSE(LiesInScratchFolder(programData, fs::path(home))) << programData;
    std::string special;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::ProgramData, special));
    EXPECT_TRUE(LiesInScratchFolder(special, ToolkitTest::TestRoot())) << special;
}

} // namespace
