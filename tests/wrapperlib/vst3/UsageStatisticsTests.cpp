// The session's usage record: counters and values by category, and the JSON
// file written only when the logging set-up asks for statistics.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

// The reader's bind placeholders, as it still declares them.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "basictools/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::WrapperLib::PresetManager;

// Every test gets a new fixture, hence an empty record and a root folder of its own. The root is
// declared before the manager, so it is in place when the manager is built and outlasts it.
class UsageStatistics : public ::testing::Test
{
protected:
    // Uses at() so that a missing category or key throws and fails the test instead of adding an
    // empty entry, as operator[] would.
    const std::string& Value(const std::string& category, const std::string& key)
    {
        return mManager.GetStatistics().at(category).at(key);
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-stats"};
    PresetManager mManager{nullptr};
};

TEST_F(UsageStatistics, CountersCountFromOneAndValuesAreKeptAsGiven)
{
    {
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nstats info\n");
        mManager.IncrementStatistic("Filter Types", "Bass");
        mManager.IncrementStatistic("Filter Types", "Bass");
        // The line logged by the second increment carries the new total, 2, not the step.
        EXPECT_TRUE(log.Contains("stats", "info", "[Section] Filter Types [Property] Bass : 2"));
    }
    EXPECT_EQ(Value("Filter Types", "Bass"), "2");
    mManager.SetStatistic("Session", "HostName", "Test Host");
    EXPECT_EQ(Value("Session", "HostName"), "Test Host");
    // The stored text is no number, so it counts as 0 and the increment replaces it with 1.
    mManager.IncrementStatistic("Session", "HostName");
    EXPECT_EQ(Value("Session", "HostName"), "1") << "a text counts from nothing";
}

TEST_F(UsageStatistics, TheFileIsWrittenOnlyWhenStatisticsAreLoggedAtNoticeLevel)
{
    // The dots in this key and in the category below test how names turn into levels of the JSON
    // tree: "a.b" is read back as b inside a.
    mManager.SetStatistic("C", "a.b", "deep");
    mManager.SetStatistic("D.e", "k", "nested category");
    const fs::path folder = mRoot.GetPath() / "stats";
    {
        // At warning level the notice threshold is not reached, so the returned path is empty and
        // not even the folder is created.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nstats warning\n");
        EXPECT_EQ(mManager.WriteUsageStatistics(folder.string()), "");
    }
    EXPECT_FALSE(fs::exists(folder));
    // The duration and date are entered in the record even when no file is written. The test takes
    // less than a second, so the duration is 0.
    EXPECT_EQ(Value("Session", "Duration (s)"), "0");
    // The C library's date: "Mon Dec 21 10:15:00 2026" and its line feed.
    EXPECT_TRUE(
        std::regex_match(Value("Session", "Date"), std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                                                              "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n")))
        << Value("Session", "Date");

    std::string path;
    {
        // Info is more detailed than notice, so it also enables the file, and each property is
        // logged along with it.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nstats info\n");
        path = mManager.WriteUsageStatistics(folder.string());
        EXPECT_TRUE(log.Contains("stats", "info", "[Section] Session [Property] Duration (s) : 0"));
    }
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), folder);
    // The name is a four-digit group, five two-digit groups and a suffix, as in
    // 2026_12_21_10_15_00_stats.json.
    EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(),
                                 std::regex("[0-9]{4}(_[0-9]{2}){5}_stats\\.json")))
        << path;
    boost::property_tree::ptree root;
    std::ifstream in(path);
    boost::property_tree::read_json(in, root);
    // get() splits its path at each dot, so this finds the value only if the file nests b under a,
    // under C, under Session.
    EXPECT_EQ(root.get<std::string>("Session.C.a.b"), "deep");
    EXPECT_EQ(root.get<std::string>("Session.D.e.k"), "nested category");
    EXPECT_EQ(root.get<std::string>("Session.Session.Duration (s)"), "0");
    // The mask leaves the nine read, write and execute bits, which must be exactly 0700: full
    // access for the owner and none for group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(UsageStatistics, TheStatisticsFolderIsTheUsersOwn)
{
    const std::string folder = PresetManager::GetUsageStatisticsFolder();
    // rfind with position 0 can match only at the start, which makes this a test that the folder
    // lies under the temporary root.
    EXPECT_EQ(folder.rfind(mRoot.GetPath().string(), 0), 0u) << folder;
    std::string desktop;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Desktop, desktop));
    EXPECT_EQ(folder, desktop + "/stats_data");
}

TEST_F(UsageStatistics, InstancesWritingInTheSameSecondKeepTheirOwnFiles)
{
    const fs::path folder = mRoot.GetPath() / "stats";
    PresetManager other{nullptr};
    mManager.SetStatistic("C", "who", "first");
    other.SetStatistic("C", "who", "second");
    std::string first;
    std::string second;
    {
        // Notice is the least detailed level that still writes the file.
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\nstats notice\n");
        first = mManager.WriteUsageStatistics(folder.string());
        second = other.WriteUsageStatistics(folder.string());
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The time in the name goes down to seconds, so two writes in a row usually share it and
    // something else has to tell the files apart.
    EXPECT_NE(first, second);
    // Both files are read only after both writes, so a second write that replaced the first would
    // show up as the wrong "who". The pairs hold the literals as const char*, which gives both the
    // same type despite their different lengths.
    for (const auto& [path, who] : {std::pair{first, "first"}, std::pair{second, "second"}})
    {
        boost::property_tree::ptree root;
        std::ifstream in(path);
        boost::property_tree::read_json(in, root);
        EXPECT_EQ(root.get<std::string>("Session.C.who"), who) << path;
    }
}

} // namespace
