/*
 * Checks how a counter's columns collect samples, how the logger's two buffers swap, how clock
 * ticks become durations, and how samples are sorted into histogram bars. A test builds its own
 * logger, creates a counter from it, feeds samples through AddSample or a Start and Stop pair, and
 * reads the figures back by buffer and column. Samples land in the buffer that is active at that
 * moment, so tests ask for the active index and compare it with the other one. Two table-driven
 * suites cover the duration text and the histogram bars.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/perf/PerfLogger.h"

namespace
{

using Velkaro::PerfLogger;
using Velkaro::PerfLoggerConf;
using Velkaro::PerfReport;

// A default-constructed conf leaves recording off, so tests that expect samples to be kept must
// start from this one.
PerfLoggerConf Enabled()
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    return conf;
}

// A logger of the test's own without a reporter thread: the test switches
// the buffers itself, so nothing moves under its feet.
struct OwnLogger
{
    // A test that passes nothing gets a recording logger; tests of the histogram or of the
    // disabled state pass their own conf.
    explicit OwnLogger(const PerfLoggerConf& conf = Enabled()) : mLogger(conf, 0) {}
    PerfLogger mLogger;
};

// Spins until the steady clock has moved by at least the span. It can overshoot when the thread is
// interrupted, so callers may rely on the span as a lower bound only.
void BusyWait(std::chrono::microseconds span)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < span)
    {
    }
}

TEST(PerfCounter, DurationColumnKeepsMinMaxTotalAndCount)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Process", "Idle"});
    const int32_t active = own.mLogger.GetActiveBuffer();
    // The samples are out of order on purpose: 300 comes first, so the minimum has to move down to
    // 100 while the maximum has to stay.
    for (int64_t sample : {300, 100, 200})
        counter->AddSample(0, sample);

    const PerfReport::ColumnFigures figures = counter->GetFigures(active, 0);
    EXPECT_FALSE(figures.mIsRatio);
    EXPECT_EQ(figures.mMin, 100);
    EXPECT_EQ(figures.mMax, 300);
    EXPECT_EQ(figures.mTotal, 600);
    // In a duration column the first count is the number of samples. In a load column it counts
    // the overruns, and the second count holds the number of samples.
    EXPECT_EQ(figures.mFirstCount, 3u);
    // The neighbouring column and the inactive buffer must both stay untouched by the three
    // samples.
    EXPECT_EQ(counter->GetFigures(active, 1).mFirstCount, 0u);
    EXPECT_EQ(counter->GetFigures(1 - active, 0).mFirstCount, 0u);
}

TEST(PerfCounter, LoadColumnKeepsBudgetFractionsAndCountsOverruns)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Block"});
    // A budget above 0 makes this a load column: each sample is kept as its share of the budget,
    // so 500 of 1000 becomes 0.5 and 1500 becomes 1.5.
    counter->SetBudget(0, 1000);
    for (int64_t sample : {500, 1500, 1000})
        counter->AddSample(0, sample);

    const PerfReport::ColumnFigures figures = counter->GetFigures(own.mLogger.GetActiveBuffer(), 0);
    EXPECT_TRUE(figures.mIsRatio);
    EXPECT_DOUBLE_EQ(figures.mRatioMin, 0.5);
    EXPECT_DOUBLE_EQ(figures.mRatioMax, 1.5);
    // 0.5 + 1.5 + 1.0 gives 3.0. The sample equal to the budget has the ratio 1.0 and is no
    // overrun.
    EXPECT_DOUBLE_EQ(figures.mRatioTotal, 3.0);
    EXPECT_EQ(figures.mFirstCount, 1u); // only 1500 exceeds the budget
    EXPECT_EQ(figures.mSecondCount, 3u);
}

TEST(PerfCounter, ChangingTheColumnKindRestartsItsStatistics)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Block"});
    const int32_t active = own.mLogger.GetActiveBuffer();
    // This duration must be gone after the next line, since a total in nanoseconds cannot be
    // continued as a sum of ratios.
    counter->AddSample(0, 400);
    counter->SetBudget(0, 1000);
    EXPECT_TRUE(counter->GetFigures(active, 0).mIsRatio);
    EXPECT_EQ(counter->GetFigures(active, 0).mSecondCount, 0u);

    counter->AddSample(0, 250);
    counter->SetBudget(0, 2000); // same kind: statistics stay
    // Only the 250 is counted: the 400 was dropped when the column became a load column, and a new
    // budget above 0 drops nothing.
    EXPECT_EQ(counter->GetFigures(active, 0).mSecondCount, 1u);

    // A budget of 0 turns the column back into a duration column, which again starts empty.
    counter->SetBudget(0, 0);
    const PerfReport::ColumnFigures figures = counter->GetFigures(active, 0);
    EXPECT_FALSE(figures.mIsRatio);
    EXPECT_EQ(figures.mFirstCount, 0u);
    // An empty duration column holds the largest possible minimum, so that the first sample
    // replaces it without a special case.
    EXPECT_EQ(figures.mMin, INT64_MAX);
}

TEST(PerfCounter, SwitchEmptiesTheNewBufferByColumnKindAndKeepsTheOld)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Duration", "Load", "OneNanosecondBudget"});
    // Column 0 gets no budget and stays a duration column, so both kinds pass through the same
    // switch.
    counter->SetBudget(1, 1000);
    counter->SetBudget(2, 1); // the smallest budget still makes a load column
    counter->AddSample(0, 10);
    counter->AddSample(1, 10);
    const int32_t first = own.mLogger.GetActiveBuffer();

    // The switch returns the index of the buffer that was active until now, which is the one whose
    // figures are complete.
    EXPECT_EQ(own.mLogger.SwitchBuffers(), first);
    const int32_t second = own.mLogger.GetActiveBuffer();
    EXPECT_EQ(second, 1 - first);
    // The new buffer is read before any sample reaches it, so the kind seen here was set by the
    // switch itself.
    EXPECT_FALSE(counter->GetFigures(second, 0).mIsRatio);
    EXPECT_TRUE(counter->GetFigures(second, 1).mIsRatio);
    EXPECT_TRUE(counter->GetFigures(second, 2).mIsRatio);
    EXPECT_EQ(counter->GetFigures(second, 0).mFirstCount, 0u);

    counter->AddSample(0, 20);
    // The finished period keeps its 10 while the new sample of 20 goes to the second buffer alone.
    EXPECT_EQ(counter->GetFigures(first, 0).mTotal, 10);
    EXPECT_EQ(counter->GetFigures(second, 0).mTotal, 20);

    // Switching back empties what the first period left.
    own.mLogger.SwitchBuffers();
    EXPECT_EQ(counter->GetFigures(first, 0).mFirstCount, 0u);
    // Column 1 is a load column, so its number of samples is in the second count.
    EXPECT_EQ(counter->GetFigures(first, 1).mSecondCount, 0u);
}

TEST(PerfCounter, StopRecordsElapsedTimeAndZeroRecordsNothing)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Work"});
    const int32_t active = own.mLogger.GetActiveBuffer();

    EXPECT_EQ(counter->Stop(0), 0); // never started
    EXPECT_EQ(counter->GetFigures(active, 0).mFirstCount, 0u);

    counter->Start(0);
    BusyWait(std::chrono::microseconds(200));
    const int64_t sample = counter->Stop(0);
    // The bound is in nanoseconds: 100000 is half of the 200 microseconds spent spinning.
    EXPECT_GE(sample, 100000); // calibrated ticks give at least the busy time, with slack
    EXPECT_EQ(counter->GetFigures(active, 0).mFirstCount, 1u);
    // The value Stop returns is the same one it added to the column, so the total after a single
    // measurement equals it.
    EXPECT_EQ(counter->GetFigures(active, 0).mTotal, sample);

    // Stop resets the start: a second Stop has nothing to record.
    EXPECT_EQ(counter->Stop(0), 0);
    EXPECT_EQ(counter->GetFigures(active, 0).mFirstCount, 1u);
}

TEST(PerfCounter, DisabledCounterMeasuresButLeavesNoTrace)
{
    // The default conf replaces Enabled() here, which leaves recording switched off.
    OwnLogger own(PerfLoggerConf{});
    auto counter = own.mLogger.CreateCounter({"Work"});
    EXPECT_FALSE(counter->IsEnabled());
    EXPECT_FALSE(own.mLogger.IsReporting());

    counter->Start(0);
    BusyWait(std::chrono::microseconds(100));
    // Callers can still use the elapsed time when recording is off.
    EXPECT_GT(counter->Stop(0), 0);
    counter->AddSample(0, 500);
    // Both buffers are checked, so a stray sample would show up whichever of them is active.
    for (int32_t buffer : {0, 1})
        EXPECT_EQ(counter->GetFigures(buffer, 0).mFirstCount, 0u);
}

TEST(PerfCounter, ScopedTimerMeasuresItsColumnAndNoColumnMeansNone)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"Scope"});
    const int32_t active = own.mLogger.GetActiveBuffer();
    {
        // The timer measures up to the closing brace, so the inner block must end before the
        // figures are read.
        PerfLogger::ScopedTimer timer(*counter, 0);
        BusyWait(std::chrono::microseconds(50));
    }
    {
        PerfLogger::ScopedTimer none(*counter, PerfLogger::kNoColumn);
    }
    // The count is 1 and not 2: the timer made with kNoColumn added nothing to column 0.
    EXPECT_EQ(counter->GetFigures(active, 0).mFirstCount, 1u);
}

TEST(PerfCounter, CalibrationGivesAPlausibleTickLength)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"x"});
    // Any real time-stamp counter ticks between 10 MHz and 100 GHz.
    EXPECT_GT(counter->GetMicrosecondsPerTick(), 1e-5);
    // The bounds are microseconds per tick, so they run opposite to the frequency: 0.1 is 10 MHz
    // and 1e-5 is 100 GHz.
    EXPECT_LT(counter->GetMicrosecondsPerTick(), 0.1);
}

// The rate measured at the first counter times a longer span as the steady
// clock does.
TEST(PerfCounter, CalibrationTimesASpanAsTheSteadyClockDoes)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"x"});
    // Pairs a tick value with a clock time by reading the clock just before and just after the
    // ticks. If the thread is interrupted in between, the two no longer belong together, so a
    // bracket of 5 microseconds or more is tried again, up to 64 times. After that the last
    // reading is used as it is.
    const auto stamp = []
    {
        std::pair<uint64_t, std::chrono::steady_clock::time_point> read;
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            const auto before = std::chrono::steady_clock::now();
            read.first = PerfLogger::Counter::ReadTicks();
            const auto after = std::chrono::steady_clock::now();
            // The midpoint is off by at most half the bracket: with readings at 100 and 104
            // microseconds it gives 102, at most 2 away from the tick read.
            read.second = before + (after - before) / 2;
            if (after - before < std::chrono::microseconds(5))
                break;
        }
        return read;
    };
    const auto first = stamp();
    // Over 50 ms, an error of 2.5 microseconds at each end is about 0.01 percent, far below the 1
    // percent allowed at the end of the test.
    BusyWait(std::chrono::milliseconds(50));
    const auto last = stamp();
    const double clockMicros = std::chrono::duration<double, std::micro>(last.second - first.second).count();
    // The tick values are subtracted as integers before the conversion, because a large tick count
    // turned into a double could lose its low digits.
    const double tickMicros =
        static_cast<double>(last.first - first.first) * counter->GetMicrosecondsPerTick();
    EXPECT_NEAR(tickMicros / clockMicros, 1.0, 0.01)
        << "50 ms of the steady clock timed as " << tickMicros / 1000.0 << " ms";
}

TEST(PerfCounter, ColumnNamesCanBeReplaced)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"a", "b"});
    counter->SetColumnName(1, "Mixer title");
    EXPECT_EQ(counter->GetColumnName(0), "a");
    EXPECT_EQ(counter->GetColumnName(1), "Mixer title");
    EXPECT_EQ(counter->GetColumnCount(), 2u);
}

struct FormatCase
{
    // In the table 0 stands for nanoseconds, 1 for microseconds and 2 for milliseconds.
    int32_t mUnit;
    int64_t mNanoseconds;
    const char* mText;
};

class PerfCounterFormat : public ::testing::TestWithParam<FormatCase>
{
};

// The unit is given when the counter is created, so each row needs a counter of its own.
TEST_P(PerfCounterFormat, WritesWholeUnits)
{
    OwnLogger own;
    auto counter = own.mLogger.CreateCounter({"x"}, GetParam().mUnit);
    EXPECT_EQ(counter->FormatDuration(GetParam().mNanoseconds), GetParam().mText);
}

// Durations are cut to whole units and not rounded: 999 ns prints as 0us and 999999 ns as 0ms.
INSTANTIATE_TEST_SUITE_P(Table, PerfCounterFormat,
                         ::testing::Values(FormatCase{0, 1500, "1500ns"}, FormatCase{1, 1500, "1us"},
                                           FormatCase{1, 999, "0us"}, FormatCase{2, 2500000, "2ms"},
                                           FormatCase{2, 999999, "0ms"},
                                           // an unknown unit prints nanoseconds
                                           FormatCase{7, 42, "42ns"}));

// Histogram bars: settings, one column's samples, the expected 22 counts.
struct PerfCounterHistogramCase
{
    const char* mName;
    // Bars use the slots from 0 up to this count less one. Whatever the count, slot 20 takes
    // samples at or above the maximum and slot 21 those below the minimum.
    int32_t mBarCount;
    int64_t mMinDuration;
    int64_t mMaxDuration;
    // Ratios are shares of the budget, 1.0 being all of it. They matter only in rows with a
    // budget; other rows sort by the duration range.
    float mMinRatio;
    float mMaxRatio;
    int64_t mBudget; // above 0: a load column
    std::vector<int64_t> mSamples;
    std::vector<std::pair<int, uint32_t>> mExpected; // bar index, count; the rest 0
};

class PerfCounterHistogram : public ::testing::TestWithParam<PerfCounterHistogramCase>
{
};

TEST_P(PerfCounterHistogram, SortsSamplesIntoBars)
{
    const PerfCounterHistogramCase& c = GetParam();
    PerfLoggerConf conf = Enabled();
    // The histogram follows one column, chosen by name. Here that is the second column, hence
    // index 1 below.
    conf.mHistogramColumn = "Process";
    conf.mBarCount = c.mBarCount;
    conf.mMinDuration = c.mMinDuration;
    conf.mMaxDuration = c.mMaxDuration;
    conf.mMinRatio = c.mMinRatio;
    conf.mMaxRatio = c.mMaxRatio;
    OwnLogger own(conf);
    auto counter = own.mLogger.CreateCounter({"Other", "Process"});
    ASSERT_TRUE(counter->HasHistogram());
    EXPECT_EQ(counter->GetHistogramIndex(), 1u);
    // The budget has to be set before the samples, as it decides whether they are sorted by ratio
    // or by duration.
    if (c.mBudget > 0)
        counter->SetBudget(1, c.mBudget);
    for (int64_t sample : c.mSamples)
        counter->AddSample(1, sample);
    counter->AddSample(0, 5); // another column never reaches the histogram

    // All slots start at 0 and the whole array is compared, so a sample in an unlisted slot fails
    // the row.
    std::array<uint32_t, PerfReport::kHistogramSlots> expected{};
    for (const auto& [bar, count] : c.mExpected)
        expected[static_cast<std::size_t>(bar)] = count;
    EXPECT_EQ(counter->GetHistogram(own.mLogger.GetActiveBuffer()).mCounts, expected);
}

// A range includes its minimum but not its maximum. Four bars over 0 to 1000 are 250 wide: 249
// goes to bar 0, 250 to bar 1, 999 to bar 3, while 1000 and 5000 go to slot 20 and -1 to slot 21.
// In the wide range INT64_MAX / 2 lies just under the middle, so it belongs to bar 9 of 20, though
// multiplying it by 20 would overflow. Equal ratios of 0.5 become 0.5 to 1.5, so with a budget of
// 1000 the sample 1000 starts bar 1.
INSTANTIATE_TEST_SUITE_P(
    Table, PerfCounterHistogram,
    ::testing::Values(
        PerfCounterHistogramCase{"DurationBarsAndBothOutsides",
                                 4,
                                 0,
                                 1000,
                                 0,
                                 1,
                                 0,
                                 {0, 249, 250, 999, 1000, 5000, -1},
                                 {{0, 2}, {1, 1}, {3, 1}, {20, 2}, {21, 1}}},
        PerfCounterHistogramCase{"DurationOffsetRange",
                                 2,
                                 100,
                                 300,
                                 0,
                                 1,
                                 0,
                                 {99, 100, 199, 200, 299, 300},
                                 {{21, 1}, {0, 2}, {1, 2}, {20, 1}}},
        // The range near the 64-bit limit must not overflow the bar arithmetic.
        PerfCounterHistogramCase{"DurationWideRange",
                                 20,
                                 0,
                                 INT64_MAX,
                                 0,
                                 1,
                                 0,
                                 {INT64_MAX - 1, INT64_MAX / 2},
                                 {{19, 1}, {9, 1}}},
        PerfCounterHistogramCase{"LoadBars",
                                 4,
                                 0,
                                 1000000,
                                 0.0f,
                                 1.0f,
                                 1000,
                                 {0, 250, 500, 999, 1000, 2000},
                                 {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {20, 2}}},
        PerfCounterHistogramCase{"LoadBelowRange",
                                 2,
                                 0,
                                 1000000,
                                 0.5f,
                                 1.5f,
                                 1000,
                                 {400, 500, 1499, 1500},
                                 {{21, 1}, {0, 1}, {1, 1}, {20, 1}}},
        // Swapped and equal ranges are put in order at creation.
        PerfCounterHistogramCase{"DurationSwappedRange", 2, 300, 100, 0, 1, 0, {100, 250}, {{0, 1}, {1, 1}}},
        PerfCounterHistogramCase{"LoadSwappedRange",
                                 2,
                                 0,
                                 1000000,
                                 1.5f,
                                 0.5f,
                                 1000,
                                 {400, 500, 1499, 1500},
                                 {{21, 1}, {0, 1}, {1, 1}, {20, 1}}},
        PerfCounterHistogramCase{
            "DurationEqualRangeIsOneWide", 1, 500, 500, 0, 1, 0, {499, 500, 501}, {{21, 1}, {0, 1}, {20, 1}}},
        PerfCounterHistogramCase{"LoadEqualRangeIsOneWide",
                                 2,
                                 0,
                                 1,
                                 0.5f,
                                 0.5f,
                                 1000,
                                 {499, 500, 1000, 1500},
                                 {{21, 1}, {0, 1}, {1, 1}, {20, 1}}}),
    [](const ::testing::TestParamInfo<PerfCounterHistogramCase>& info)
    { return std::string(info.param.mName); });

TEST(PerfCounter, NoHistogramWhenNoColumnHasTheName)
{
    PerfLoggerConf conf = Enabled();
    conf.mHistogramColumn = "Process";
    OwnLogger own(conf);
    // Names must match exactly: neither a different case nor a trailing blank counts as "Process".
    auto counter = own.mLogger.CreateCounter({"process", "Process "});
    EXPECT_FALSE(counter->HasHistogram());
    counter->AddSample(0, 10);
    std::array<uint32_t, PerfReport::kHistogramSlots> none{};
    // Reading the histogram of a counter that has none is allowed and gives zero in every slot.
    EXPECT_EQ(counter->GetHistogram(own.mLogger.GetActiveBuffer()).mCounts, none);
}

} // namespace
