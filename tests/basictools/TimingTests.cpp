/*
 * Checks a scope timer by the line it logs and by the time it returns. The parameterised test lets
 * a probe end in an inner scope and then reads the log, where the level picks the severity or
 * silence and the flag picks the unit. A second test stops two probes by hand and compares their
 * readings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "BasicToolsTestSupport.h"
#include "basictools/Timing.h"

namespace
{

struct TimingCase
{
    int mLevel;
    bool mMilliseconds;
    const char* mLevelName; // nullptr: the probe writes nothing
    const char* mUnit;
};

class TimingProbe : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(TimingProbe, LogsNameDurationAndUnitOnTimingAtItsLevel)
{
    const TimingCase& c = GetParam();
    basictools_test::TempRoot root;
    basictools_test::CoutCapture console;
    // Takes root, so it is declared after it and destroyed before it.
    basictools_test::ScopedGlobalLog log(root, "LogInRelease 1\ntiming debug\n");

    {
        CTiming probe("Create View", c.mLevel, c.mMilliseconds);
        EXPECT_EQ(probe.GetUnit(), c.mUnit);
    }

    const std::vector<std::string> lines = log.Output().Lines();
    if (c.mLevelName == nullptr)
    {
        EXPECT_TRUE(lines.empty()) << log.Output().All();
        return;
    }
    // Ends the test unless there is exactly one line, since lines[0] is read below.
    ASSERT_EQ(lines.size(), 1u) << log.Output().All();
    EXPECT_NE(lines[0].find("| timing"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string("| ") + c.mLevelName), std::string::npos) << lines[0];
    // The duration varies, so only its digits are matched. The bar is escaped because a bare one
    // means "or" in a regex.
    EXPECT_TRUE(
        std::regex_search(lines[0], std::regex(std::string("\\| Create View : [0-9]+ ") + c.mUnit + "\n$")))
        << lines[0];
}

// Levels 1 to 3 log; 0 and 4 lie just outside and stay silent, yet their unit is still checked.
INSTANTIATE_TEST_SUITE_P(Levels, TimingProbe,
                         ::testing::Values(TimingCase{1, true, "info", "ms"},
                                           TimingCase{2, true, "notice", "ms"},
                                           TimingCase{3, false, "warning", "micros"},
                                           TimingCase{0, true, nullptr, "ms"},
                                           TimingCase{4, false, nullptr, "micros"}));

TEST(TimingProbe, StopReportsElapsedTimeInItsUnit)
{
    // Both probes start before the clock of the busy wait, so each spans at least the full 3 ms.
    CTiming micros("m", 0, false);
    CTiming millis("n", 0, true);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3))
    {
    }
    const int64_t elapsedMicros = micros.Stop();
    const int64_t elapsedMillis = millis.Stop();
    EXPECT_GE(elapsedMicros, 3000);
    EXPECT_GE(elapsedMillis, 3);
    EXPECT_LT(elapsedMillis, elapsedMicros);
}

} // namespace
