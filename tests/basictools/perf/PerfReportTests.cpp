#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "basictools/perf/PerfLogger.h"
#include "basictools/perf/PerfReport.h"

namespace
{

using Velkaro::PerfLogger;
using Velkaro::PerfLoggerConf;
using Velkaro::PerfReport;

// The average is not passed in: the formatter divides the total by the number of samples, so
// Load(0.1, 0.4, 0.5, 0, 2) prints 0.5 / 2 = 25.0%. Ratios are fractions, with 1.0 shown as
// 100.0%.
PerfReport::ColumnFigures Load(double min, double max, double total, uint32_t above, uint32_t count)
{
    PerfReport::ColumnFigures figures;
    figures.mIsRatio = true;
    figures.mRatioMin = min;
    figures.mRatioMax = max;
    figures.mRatioTotal = total;
    // Ratio figures hold the samples above 100% in the first count and the number of samples in
    // the second. Duration figures keep their number of samples in the first count instead.
    figures.mFirstCount = above;
    figures.mSecondCount = count;
    return figures;
}

// Times are in nanoseconds. mIsRatio keeps its default here, and the expected lines rely on that
// default meaning durations.
PerfReport::ColumnFigures Duration(int64_t min, int64_t max, int64_t total, uint32_t count)
{
    PerfReport::ColumnFigures figures;
    figures.mMin = min;
    figures.mMax = max;
    figures.mTotal = total;
    figures.mFirstCount = count;
    return figures;
}

struct LineCase
{
    const char* mName;
    PerfReport::ColumnFigures mFigures;
    bool mColour;
    int32_t mUnit;
    const char* mExpected; // "" for no line
};

// The colour follows the largest ratio, not the average: the first row averages 25% but is yellow
// for its 40% maximum. A maximum of 10% is green, 40% yellow and 100% red, while 5% gets no colour
// code yet still gets both resets. Duration rows have no escapes even with colour on. Units are
// cut off, not rounded: 1500 ns prints as 1us. A count of zero suppresses the line whatever the
// other figures hold, even a minimum of INT64_MAX.
const LineCase kLineCases[] = {
    {"LoadAtFortyPercentIsYellow", Load(0.1, 0.4, 0.5, 0, 2), true, 0,
     "\x1b[1;33mBlock \x1b[0m| Avg: 25.0%, Min: 10.0%, Max: \x1b[1;33m40.0\x1b[0m%. >100%: 0, N: 2.\n"},
    {"LoadAtHundredPercentIsRed", Load(1.0, 1.0, 1.0, 0, 1), true, 0,
     "\x1b[1;31mBlock \x1b[0m| Avg: 100.0%, Min: 100.0%, Max: \x1b[1;31m100.0\x1b[0m%. >100%: 0, N: 1.\n"},
    {"LoadAtTenPercentIsGreen", Load(0.1, 0.1, 0.1, 0, 1), true, 0,
     "\x1b[1;32mBlock \x1b[0m| Avg: 10.0%, Min: 10.0%, Max: \x1b[1;32m10.0\x1b[0m%. >100%: 0, N: 1.\n"},
    {"LoadBelowTenPercentHasNoColourButResets", Load(0.05, 0.05, 0.05, 0, 1), true, 0,
     "Block \x1b[0m| Avg:  5.0%, Min:  5.0%, Max:  5.0\x1b[0m%. >100%: 0, N: 1.\n"},
    {"LoadWithoutColoursHasNoEscapes", Load(0.5, 1.5, 3.0, 1, 2), false, 0,
     "Block | Avg: 150.0%, Min: 50.0%, Max: 150.0%. >100%: 1, N: 2.\n"},
    {"LoadWithoutSamplesPrintsNothing", Load(0, 0, 0, 0, 0), true, 0, ""},
    {"DurationInMicroseconds", Duration(1500, 9000, 12000, 3), true, 1,
     "Block | Avg: 4us, Min: 1us, Max: 9us, N: 3.\n"},
    {"DurationInNanoseconds", Duration(7, 7, 7, 1), false, 0,
     "Block | Avg: 7ns, Min: 7ns, Max: 7ns, N: 1.\n"},
    {"DurationWithoutSamplesPrintsNothing", Duration(INT64_MAX, 0, 0, 0), true, 0, ""},
};

class PerfReportLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(PerfReportLine, FormatsOneColumn)
{
    const LineCase& c = GetParam();
    std::ostringstream out;
    // The name field is six wide, so the five letters of "Block" get one blank before the bar.
    const bool printed = PerfReport::WriteColumnLine(out, "Block", c.mFigures, 6, c.mColour, c.mUnit);
    EXPECT_EQ(out.str(), c.mExpected);
    // The return value must agree with the text: true exactly when a line was written.
    EXPECT_EQ(printed, std::string(c.mExpected) != "");
}

// GoogleTest takes the test names from mName, so these must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PerfReportLine, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info)
                         { return std::string(info.param.mName); });

// Slots that a caller leaves out of the braces are zero, so AsciiDurations({3, 3}) fills the first
// two bars and nothing else. The remaining settings are common defaults that single cases change
// through Modified.
PerfReport::HistogramFigures AsciiDurations(std::array<uint32_t, PerfReport::kHistogramSlots> counts)
{
    PerfReport::HistogramFigures histogram;
    histogram.mCounts = counts;
    histogram.mName = "Process";
    histogram.mBarCount = 4;
    // The height is an upper limit: the chart has fewer rows when the largest count is smaller
    // than this.
    histogram.mHeight = 4;
    histogram.mCharset = PerfReport::kAscii;
    histogram.mUnit = PerfReport::kMicroseconds;
    histogram.mMinDuration = 0;
    // 1000000 ns over four bars gives 250 us a bar, hence the axis labels 0, 250, 500, 750 and
    // 1000.
    histogram.mMaxDuration = 1000000;
    return histogram;
}

struct PerfReportHistogramCase
{
    const char* mName;
    PerfReport::HistogramFigures mHistogram;
    const char* mExpected;
};

// Works on its own copy and returns it, so a table row can state its differences from the defaults
// in place. The change is a plain function pointer, so the lambdas passed in cannot capture
// anything.
PerfReport::HistogramFigures Modified(PerfReport::HistogramFigures histogram,
                                      void (*change)(PerfReport::HistogramFigures&))
{
    change(histogram);
    return histogram;
}

// In the first case the largest count 8 over four rows makes a row worth 2. The count 5 therefore
// fills two rows and leaves half a row, drawn as "::::", and the count 1 is half a row at the
// bottom. Bars stand between the labels of their two limits, and a cell is as wide as the longer
// range label, here the four characters of "1000".
const PerfReportHistogramCase kHistogramCases[] = {
    {"DurationChartInMicroseconds", AsciiDurations({2, 8, 5, 1}),
     "Process:\n"
     "  8|          ||||               |\n"
     "   |          |||| ::::          |\n"
     "   |          |||| ||||          |\n"
     "   |     |||| |||| |||| ::::     |\n"
     "us |     0   250  500  750 1000  |\n"},
    // Fewer samples than rows: one row per count.
    {"LowCountsGiveFewerRows", AsciiDurations({1, 2, 0, 0}),
     "Process:\n"
     "  2|          ||||               |\n"
     "   |     |||| ||||               |\n"
     "us |     0   250  500  750 1000  |\n"},
    // A count below one row's worth still shows in the bottom row.
    {"SmallCountShowsPartialGlyphInBottomRow",
     Modified(AsciiDurations({10, 1, 0, 0}), [](PerfReport::HistogramFigures& h) { h.mHeight = 1; }),
     "Process:\n"
     " 10|     |||| ____               |\n"
     "us |     0   250  500  750 1000  |\n"},
    {"OutsideCountsDrawnAtBothEnds",
     Modified(AsciiDurations({0, 0, 0, 0}),
              [](PerfReport::HistogramFigures& h)
              {
                  // Samples outside the range have slots of their own in the same array. They are
                  // drawn in the margins left and right of the axis, and they count towards the
                  // largest value, which is why the top row is labelled 1 although no bar has a
                  // sample.
                  h.mCounts[PerfReport::kBelowRange] = 1;
                  h.mCounts[PerfReport::kAboveRange] = 1;
                  // Without a name the title line is left out altogether, not printed as a lone
                  // colon.
                  h.mName.clear();
              }),
     "  1|||||                     |||||\n"
     "us |     0   250  500  750 1000  |\n"},
    {"LoadChartInPercent",
     Modified(AsciiDurations({3, 3}),
              [](PerfReport::HistogramFigures& h)
              {
                  // As a ratio chart it takes its limits from the two ratio fields, and the
                  // durations set by the defaults have no effect on the labels. The cells are
                  // three wide for "100".
                  h.mIsRatio = true;
                  h.mBarCount = 2;
                  h.mHeight = 1;
                  h.mMinRatio = 0.0f;
                  h.mMaxRatio = 1.0f;
              }),
     "Process:\n"
     " 3|    ||| |||    |\n"
     "% |   0   50 100  |\n"},
    {"ShadedGlyphs",
     Modified(AsciiDurations({4, 1}),
              [](PerfReport::HistogramFigures& h)
              {
                  // With a single row worth 4, the count 1 is a quarter of a row and gets the
                  // light shade, while 4 gets the full block.
                  h.mCharset = PerfReport::kShaded;
                  h.mBarCount = 2;
                  h.mHeight = 1;
                  h.mUnit = PerfReport::kMilliseconds;
                  // 20000000 ns are 20 ms, so the two bars are 10 ms each and the cells shrink to
                  // the two characters of "20".
                  h.mMaxDuration = 20000000;
              }),
     "Process:\n"
     "  4|   \u2588\u2588 \u2591\u2591   |\n"
     "ms |   0 10 20 |\n"},
    // Nine samples over four rows: a row stands for two (whole division).
    {"RowsStandForAWholeShareOfTheLargestCount",
     Modified(AsciiDurations({9, 3}), [](PerfReport::HistogramFigures& h) { h.mBarCount = 2; }),
     "Process:\n"
     "  9|     ||||          |\n"
     "   |     ||||          |\n"
     "   |     |||| ::::     |\n"
     "   |     |||| ||||     |\n"
     "us |     0   500 1000  |\n"},
    // Fourteen over two rows: a row stands for seven, and a count one above
    // a row's share is too little for a glyph anywhere but the bottom row.
    {"OnlyTheBottomRowRaisesAnEmptyLevel",
     Modified(AsciiDurations({14, 8}),
              [](PerfReport::HistogramFigures& h)
              {
                  h.mBarCount = 2;
                  // The 8 fills the bottom row with 7 and leaves 1 of 7 for the upper row, which
                  // stays blank there. In the bottom row even 1 of 10 shows a glyph, as the
                  // small-count case above has it.
                  h.mHeight = 2;
              }),
     "Process:\n"
     " 14|     ||||          |\n"
     "   |     |||| ||||     |\n"
     "us |     0   500 1000  |\n"},
    {"FillBlockGlyphs",
     Modified(AsciiDurations({8, 3}),
              [](PerfReport::HistogramFigures& h)
              {
                  // These glyphs rise in eighths of a cell: 3 of 8 gives the block that is three
                  // eighths high.
                  h.mCharset = PerfReport::kFillBlock;
                  h.mBarCount = 2;
                  h.mHeight = 1;
              }),
     "Process:\n"
     "  8|     \u2588\u2588\u2588\u2588 \u2583\u2583\u2583\u2583     |\n"
     "us |     0   500 1000  |\n"},
    // The left field grows with the largest count once it is wider than the unit.
    {"CountWiderThanTheUnitWidensTheLeftField",
     Modified(AsciiDurations({1000}),
              [](PerfReport::HistogramFigures& h)
              {
                  // The unit and its blank need three characters, "1000" needs four, so the axis
                  // line is moved right by one blank to keep the bars aligned.
                  h.mBarCount = 1;
                  h.mHeight = 1;
                  h.mUnit = PerfReport::kMilliseconds;
                  h.mMaxDuration = 20000000;
              }),
     "Process:\n"
     "1000|   ||   |\n"
     " ms |   0 20 |\n"},
    // Labels round to the nearest percent, and the cells take the width of the
    // longer range label, here the lower one.
    {"LoadLabelsRoundAndTheLongerRangeLabelSetsTheCells",
     Modified(AsciiDurations({1, 0, 2}),
              [](PerfReport::HistogramFigures& h)
              {
                  h.mIsRatio = true;
                  h.mBarCount = 3;
                  h.mHeight = 2;
                  // Three bars over -50% to 50% meet at -16.7% and 16.7%, printed as -17 and 17.
                  // The label "-50" takes three characters against two for "50", so the cells are
                  // three wide.
                  h.mMinRatio = -0.5f;
                  h.mMaxRatio = 0.5f;
              }),
     "Process:\n"
     " 2|            |||    |\n"
     "  |    |||     |||    |\n"
     "% |  -50 -17  17  50  |\n"},
    {"TwentyBarsAreAllDrawn",
     Modified(AsciiDurations({}),
              [](PerfReport::HistogramFigures& h)
              {
                  // Index 19 is the last of the twenty bars, covering 19 to 20 ns. A chart that
                  // stopped one bar early would lose the only sample.
                  h.mCounts[19] = 1;
                  h.mBarCount = 20;
                  h.mHeight = 1;
                  h.mUnit = PerfReport::kNanoseconds;
                  h.mMaxDuration = 20;
                  h.mName.clear();
              }),
     "  1|                                                            ||   |\n"
     "ns |   0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 |\n"},
    {"EmptyHistogramDrawsNothing", AsciiDurations({0, 0, 0, 0}), ""},
};

class PerfReportHistogram : public ::testing::TestWithParam<PerfReportHistogramCase>
{
};

TEST_P(PerfReportHistogram, DrawsBarsAndAxis)
{
    std::ostringstream out;
    const bool drawn = PerfReport::DrawHistogram(out, GetParam().mHistogram);
    EXPECT_EQ(out.str(), GetParam().mExpected);
    // As with the lines, the result is true exactly when something was drawn.
    EXPECT_EQ(drawn, std::string(GetParam().mExpected) != "");
}

INSTANTIATE_TEST_SUITE_P(Table, PerfReportHistogram, ::testing::ValuesIn(kHistogramCases),
                         [](const ::testing::TestParamInfo<PerfReportHistogramCase>& info)
                         { return std::string(info.param.mName); });

// With an odd number of blanks the extra one goes in front: "0" in four columns has three blanks,
// two before and one after. Text longer than the width comes back whole, not cut.
TEST(PerfReport, CentresWithTheExtraSpaceFirst)
{
    EXPECT_EQ(PerfReport::CentreText("0", 4), "  0 ");
    EXPECT_EQ(PerfReport::CentreText("250", 4), " 250");
    EXPECT_EQ(PerfReport::CentreText("12345", 4), "12345");
}

// A logger of the test's own: the test drives the cycle itself.
PerfLoggerConf EnabledWithoutColour()
{
    PerfLoggerConf conf;
    conf.mEnabled = true;
    conf.mColour = false;
    return conf;
}

// A one-row ASCII histogram of the "Block" counter in two bars over 0-2000 ns.
PerfLoggerConf TwoBarBlockHistogram()
{
    PerfLoggerConf conf = EnabledWithoutColour();
    // This must equal a column name given to CreateCounter, or the counter has no histogram to
    // print.
    conf.mHistogramColumn = "Block";
    conf.mBarCount = 2;
    conf.mHeight = 1;
    conf.mCharset = PerfReport::kAscii;
    conf.mMinDuration = 0;
    conf.mMaxDuration = 2000;
    return conf;
}

TEST(PerfReport, CountersShareTheLongestNameWidth)
{
    // The second argument is the report period. With 0 the test itself calls SwitchBuffers and
    // WriteReport, so the output does not depend on timing.
    PerfLogger logger(EnabledWithoutColour(), 0);
    // Column "b" gets no sample, so its counter reports a line for "a" alone.
    auto first = logger.CreateCounter({"a", "b"});
    auto second = logger.CreateCounter({"Processing"});
    // A later counter with shorter names keeps the width of the longest.
    auto third = logger.CreateCounter({"Voice"});
    first->AddSample(0, 10);
    second->AddSample(0, 30);
    second->AddSample(0, 50);
    third->AddSample(0, 20);

    // The switch ends the period and returns the index of the buffer that was being filled. That
    // is the one to report, while new samples go to the other buffer.
    const int32_t reported = logger.SwitchBuffers();
    std::ostringstream out;
    EXPECT_TRUE(logger.WriteReport(out, reported));
    // "Processing" sets the width of ten, so "a" is followed by nine blanks. The empty line at the
    // end closes the whole report, not each counter.
    EXPECT_EQ(out.str(), "a         | Avg: 10ns, Min: 10ns, Max: 10ns, N: 1.\n"
                         "Processing| Avg: 40ns, Min: 30ns, Max: 50ns, N: 2.\n"
                         "Voice     | Avg: 20ns, Min: 20ns, Max: 20ns, N: 1.\n"
                         "\n");
}

// The buffer a switch hands to the measuring side starts as the kind of
// statistics each column's budget asks for: a budget of 1 ns or more makes a
// load column.
TEST(PerfReport, SwitchEmptiesEachColumnAsItsBudgetAsks)
{
    PerfLogger logger(EnabledWithoutColour(), 0);
    auto counter = logger.CreateCounter({"none", "one", "more"});
    // The budgets are set after the counter was created, so the kinds are read after a switch has
    // prepared the buffer anew. Column 0 gets no budget and stays a duration column.
    counter->SetBudget(1, 1);
    counter->SetBudget(2, 2000);
    const bool expected[] = {false, true, true};
    // The second round checks the buffer that was in use at the start, so both buffers have been
    // through a switch.
    for (int round = 0; round < 2; ++round)
    {
        logger.SwitchBuffers();
        for (uint32_t column = 0; column < 3; ++column)
            EXPECT_EQ(counter->GetFigures(logger.GetActiveBuffer(), column).mIsRatio, expected[column])
                << counter->GetColumnName(column) << " after switch " << round;
    }
}

TEST(PerfReport, QuietPeriodPrintsNothingAtAll)
{
    PerfLogger logger(EnabledWithoutColour(), 0);
    auto counter = logger.CreateCounter({"Idle"});
    counter->AddSample(0, 10);
    // Ends the period that holds the sample. Its index is dropped on purpose: the report asked for
    // below is that of the next, empty period.
    logger.SwitchBuffers();
    // Nothing was measured in the period that has just ended.
    const int32_t reported = logger.SwitchBuffers();
    std::ostringstream out;
    EXPECT_FALSE(logger.WriteReport(out, reported));
    // Not even the empty line that closes a report may appear.
    EXPECT_EQ(out.str(), "");
}

TEST(PerfReport, CounterReportIncludesItsHistogram)
{
    PerfLogger logger(TwoBarBlockHistogram(), 0);
    auto counter = logger.CreateCounter({"Block"});
    // With two bars over 0-2000 ns, 500 falls into the first and 1500 into the second. The average
    // is 2000 / 2 = 1000.
    counter->AddSample(0, 500);
    counter->AddSample(0, 1500);

    const int32_t reported = logger.SwitchBuffers();
    std::ostringstream out;
    EXPECT_TRUE(logger.WriteReport(out, reported));
    EXPECT_EQ(out.str(), "Block| Avg: 1000ns, Min: 500ns, Max: 1500ns, N: 2.\n"
                         "Block:\n"
                         "  1|     |||| ||||     |\n"
                         "ns |     0  1000 2000  |\n"
                         "\n");
}

// A buffer's histogram is emptied with its statistics when the buffer comes
// back into use: a period shows only its own samples.
TEST(PerfReport, HistogramStartsEmptyEachPeriod)
{
    PerfLogger logger(TwoBarBlockHistogram(), 0);
    auto counter = logger.CreateCounter({"Block"});
    counter->AddSample(0, 500);
    counter->AddSample(0, 1500);
    std::ostringstream first;
    // The argument is evaluated first, so the period has ended before WriteReport starts to read
    // its buffer.
    EXPECT_TRUE(logger.WriteReport(first, logger.SwitchBuffers()));
    std::ostringstream quiet;
    EXPECT_FALSE(logger.WriteReport(quiet, logger.SwitchBuffers()));

    // The buffer of the first period is in use again.
    counter->AddSample(0, 1500);
    std::ostringstream out;
    EXPECT_TRUE(logger.WriteReport(out, logger.SwitchBuffers()));
    // Had the first period's samples stayed in the buffer, the line would count three samples with
    // a minimum of 500 ns, and the left bar would be filled too.
    EXPECT_EQ(out.str(), "Block| Avg: 1500ns, Min: 1500ns, Max: 1500ns, N: 1.\n"
                         "Block:\n"
                         "  1|          ||||     |\n"
                         "ns |     0  1000 2000  |\n"
                         "\n");
}

} // namespace
