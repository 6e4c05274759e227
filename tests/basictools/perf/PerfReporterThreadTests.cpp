// ctest-labels: tsan
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "basictools/BasicToolsTestSupport.h"
#include "basictools/Resources.h"
#include "basictools/perf/PerfLogger.h"
#include "tests/support/WaitUntil.h"

namespace
{

using Velkaro::PerfLogger;
using Velkaro::PerfLoggerConf;

// The process-wide logger reads its settings when it is created: each test
// fixes the environment first and checks that no logger is left from before.
class PerfReporterThread : public ::testing::Test
{
protected:
    // PeekInstance returns null when there is no logger, so looking does not create one, and the
    // next AddCounter starts from the environment the test has set.
    void SetUp() override { ASSERT_EQ(CSingleton<PerfLogger>::PeekInstance(), nullptr); }
    // Runs after the locals of the test body are gone, so a counter held there has already let go
    // of the logger.
    void TearDown() override { EXPECT_EQ(CSingleton<PerfLogger>::PeekInstance(), nullptr); }

    basictools_test::TempRoot mRoot;
    basictools_test::ScopedEnv mNoHistogram{"PERF_HISTO", ""};
};

TEST_F(PerfReporterThread, RunsWhileCountersExistAndStopsWithTheLast)
{
    basictools_test::ScopedEnv on("PERF_LOGGER", "1");
    basictools_test::CoutCapture console; // the reporter prints here

    // The first counter brings the logger into being, and with it the reporter thread.
    auto first = PerfLogger::AddCounter({"Process"});
    PerfLogger* logger = CSingleton<PerfLogger>::PeekInstance();
    ASSERT_NE(logger, nullptr);
    EXPECT_TRUE(logger->IsReporting());
    EXPECT_EQ(logger->GetReportPeriodMs(), 2000); // one report every two seconds
    EXPECT_TRUE(first->IsEnabled());

    auto second = PerfLogger::AddCounter({"Mix"});
    EXPECT_EQ(CSingleton<PerfLogger>::PeekInstance(), logger);

    // One of two counters goes: the logger and its reporter must outlive it, as the other still
    // needs them.
    first.reset();
    EXPECT_EQ(CSingleton<PerfLogger>::PeekInstance(), logger);
    EXPECT_TRUE(logger->IsReporting());

    // The last counter takes the logger with it; its reporter is joined.
    second.reset();
    EXPECT_EQ(CSingleton<PerfLogger>::PeekInstance(), nullptr);
    EXPECT_EQ(CRefCountedSingleton<PerfLogger>::GetRefCount(), 0);
}

TEST_F(PerfReporterThread, OffByDefault)
{
    basictools_test::ScopedEnv off("PERF_LOGGER", nullptr);
    auto counter = PerfLogger::AddCounter({"Process"});
    // Even when switched off, a logger exists as long as a counter does. It has no reporter, and
    // its counters are disabled.
    EXPECT_FALSE(CSingleton<PerfLogger>::PeekInstance()->IsReporting());
    EXPECT_FALSE(counter->IsEnabled());
}

TEST_F(PerfReporterThread, NewLoggerReadsTheSettingsAgain)
{
    {
        basictools_test::ScopedEnv on("PERF_LOGGER", "1");
        // Locals are destroyed in reverse order: the counter goes first and ends the reporter
        // while the console is still captured and the setting still in place.
        basictools_test::CoutCapture console;
        auto counter = PerfLogger::AddCounter({"Process"});
        EXPECT_TRUE(CSingleton<PerfLogger>::PeekInstance()->IsReporting());
    }
    basictools_test::ScopedEnv off("PERF_LOGGER", "0");
    // The counter of the block above has taken the old logger with it, so this call builds a new
    // one, which has to see "0".
    auto counter = PerfLogger::AddCounter({"Process"});
    EXPECT_FALSE(CSingleton<PerfLogger>::PeekInstance()->IsReporting());
}

TEST_F(PerfReporterThread, SettingsComeFromLogConfInTheResourceFolders)
{
    basictools_test::ScopedEnv unset("PERF_LOGGER", nullptr);
    // The fixture sets PERF_HISTO for the other tests. It is replaced here because the column name
    // is expected from log.conf.
    basictools_test::ScopedEnv histogram("PERF_HISTO", nullptr);
    const std::string folder = mRoot.MakeFolder("resources");
    // The lines mix quoted and bare values, a trailing remark and times with units, and one line
    // that is not about performance at all.
    mRoot.WriteFile("resources/log.conf", "gui error\nPERF_LOGGER \"1\" # report\nPERF_HISTO Process/main\n"
                                          "PERF_HISTO_MIN 0us\nPERF_HISTO_MAX 2ms\nPERF_HISTO_NB_BARS 40\n");
    Velkaro::Resources* resources = CSingleton<Velkaro::Resources>::GetInstance();
    const std::string previous = resources->GetResourcesFolder();
    // Has to happen before AddCounter, since the settings are read when the logger is created.
    resources->SetResourcesFolder(folder);
    {
        basictools_test::CoutCapture console;
        auto counter = PerfLogger::AddCounter({"Process"});
        PerfLogger* logger = CSingleton<PerfLogger>::PeekInstance();
        EXPECT_TRUE(logger->mEnabled);
        // The part before the slash of "Process/main" selects the column.
        EXPECT_EQ(logger->mHistogramColumn, "Process");
        // 2ms, held in nanoseconds.
        EXPECT_EQ(logger->mMaxDuration, 2000000);
        // The 40 bars asked for are cut down to 20.
        EXPECT_EQ(logger->mBarCount, 20);
        EXPECT_TRUE(counter->HasHistogram());
    }
    // The resources object is shared by the process, so later tests need the former folder back.
    resources->SetResourcesFolder(previous);
}

TEST(PerfReporterOwnLogger, PrintsEachPeriodThatHadSamples)
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    conf.mColour = false;
    basictools_test::CoutCapture console;
    {
        // The capture is declared outside this block, so it outlives the logger and can be read
        // once the reporter has stopped.
        PerfLogger logger(conf, 5);
        auto counter = logger.CreateCounter({"work"});
        ASSERT_TRUE(logger.IsReporting());
        // Keep measuring until the reporter has switched twice: by then the
        // period of the first switch has been printed.
        int switches = 0;
        int32_t seen = logger.GetActiveBuffer();
        const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
        while (switches < 2 && std::chrono::steady_clock::now() < deadline)
        {
            counter->AddSample(0, 1000);
            // The pause is far shorter than the report period of 5 ms, so that a switch is seen
            // before the next one brings the old index back.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const int32_t now = logger.GetActiveBuffer();
            if (now != seen)
            {
                ++switches;
                seen = now;
            }
        }
        // Falls short of 2 when the deadline ended the loop, which keeps a stuck reporter from
        // hanging the test.
        EXPECT_EQ(switches, 2);
    }
    // Samples of equal length give the same average however the periods split them. Their number
    // depends on timing, so the text searched for stops before it.
    EXPECT_NE(console.Text().find("work| Avg: 1000ns, Min: 1000ns, Max: 1000ns, N: "), std::string::npos)
        << console.Text();
}

} // namespace
