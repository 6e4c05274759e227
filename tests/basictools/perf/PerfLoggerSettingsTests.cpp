/*
 * Checks how the logger's settings come together from the environment, the configuration lines and
 * the defaults, and how those lines are found and parsed. Tables of cases drive most of it: a
 * settings row gives both sources and expects a full conf plus the exact message text, so a silent
 * fallback differs from a reported one. The settings table runs twice, the second time under a
 * locale with a decimal comma. The test of the configuration file works on the shared resources
 * object and puts its folder back afterwards. Duration conversion is also tested directly,
 * including its overflow limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "basictools/BasicToolsTestSupport.h"
#include "basictools/Resources.h"
#include "basictools/perf/PerfLogger.h"
#include "tests/support/CommaLocale.h"

namespace
{

using Velkaro::PerfLogger;
using Velkaro::PerfLoggerConf;
using Lines = PerfLogger::ConfigurationLines;
using Environment = std::map<std::string, std::string>;

PerfLoggerConf Defaults()
{
    return PerfLoggerConf{};
}

// Defaults with a histogram column and the ranges given.
PerfLoggerConf Histogram(int64_t minNs, int64_t maxNs, float minRatio, float maxRatio)
{
    // Bar count, height and character set keep their defaults; rows that expect others wrap this
    // in With.
    PerfLoggerConf conf;
    conf.mHistogramColumn = "Process";
    conf.mMinDuration = minNs;
    conf.mMaxDuration = maxNs;
    conf.mMinRatio = minRatio;
    conf.mMaxRatio = maxRatio;
    return conf;
}

// Works on its own copy and returns it, so a table row can state a one-field difference inside its
// initializer. The plain function pointer accepts only lambdas that capture nothing.
PerfLoggerConf With(PerfLoggerConf conf, void (*change)(PerfLoggerConf&))
{
    change(conf);
    return conf;
}

struct SettingsCase
{
    const char* mName;
    // A name mapped to empty text counts as set, which is different from a name that is absent.
    Environment mEnvironment;
    // These values are used only for names the environment does not have.
    Lines mLines;
    PerfLoggerConf mExpected;
    const char* mMessage; // expected printed text, "" for none
};

// Histogram settings that parse cleanly, so a case can vary one entry.
Lines HistogramLines(Lines extra)
{
    Lines lines = {{"PERF_HISTO", "Process"}, {"PERF_HISTO_MIN", "0ns"}, {"PERF_HISTO_MAX", "1ms"}};
    // Entries in extra replace the base entry of the same key or are added to it, so a row can
    // override the minimum alone.
    for (const auto& [key, value] : extra)
        lines[key] = value;
    return lines;
}

// The rows below keep pointers into these strings, so the strings must be defined before the
// table, live as long as it does and never change.
const std::string kRequired =
    "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX are required if PERF_HISTO is not empty.\n";
// Which message appears depends on the end that holds the percentage: 10% with 2ms gives this one,
// while 1ms with 50% gives kUnits.
const std::string kSameUnit =
    "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have the same unit.\n";
const std::string kUnits =
    "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must have one of these units: %, ns, us, ms, s.\n";

// With a duration minimum the expected ratios are 0 to 100, and with a percentage range the
// durations stay at 0 to 1000000 ns. Values are cut to whole units, so 1.5ms is expected as
// 1000000. After an error, the end that was read stays and the other keeps its default: 10% with
// 2ms leaves 0.1 and 1.0. A reversed range such as 1e3us to 5000ns is handed on as it is, without
// a message. Counts outside their limits are moved to the nearest limit and reported.
const SettingsCase kSettingsCases[] = {
    {"NothingSetGivesDefaults", {}, {}, Defaults(), ""},
    {"OnlyOneEnablesReporting",
     {{"PERF_LOGGER", "1"}},
     {},
     With(Defaults(), [](PerfLoggerConf& c) { c.mEnabled = true; }),
     ""},
    {"TrueDoesNotEnableReporting", {{"PERF_LOGGER", "true"}}, {}, Defaults(), ""},
    {"YesDoesNotEnableReporting", {{"PERF_LOGGER", "yes"}}, {}, Defaults(), ""},
    {"ZeroOneDoesNotEnableReporting", {{"PERF_LOGGER", "01"}}, {}, Defaults(), ""},
    {"ConfigurationLineEnablesReporting",
     {},
     {{"PERF_LOGGER", "1"}},
     With(Defaults(), [](PerfLoggerConf& c) { c.mEnabled = true; }),
     ""},
    {"EmptyEnvironmentOverridesConfiguration", {{"PERF_LOGGER", ""}}, {{"PERF_LOGGER", "1"}}, Defaults(), ""},
    {"ColourFalseKeepsColours", {{"PERF_LOGGER_COLOR", "false"}}, {}, Defaults(), ""},
    {"ColourZeroSwitchesColoursOff",
     {{"PERF_LOGGER_COLOR", "0"}},
     {},
     With(Defaults(), [](PerfLoggerConf& c) { c.mColour = false; }),
     ""},
    {"HistogramSettingsIgnoredWithoutColumn",
     {},
     {{"PERF_HISTO_NB_BARS", "0"}, {"PERF_HISTO_CHARSET", "Bogus"}},
     Defaults(),
     ""},
    {"HistogramWithoutRangeReportsRequired",
     {},
     {{"PERF_HISTO", "Process"}},
     Histogram(0, 1000000, 0.0f, 1.0f),
     kRequired.c_str()},
    {"HistogramWithEmptyMaximumReportsRequired",
     {{"PERF_HISTO_MAX", ""}},
     HistogramLines({}),
     Histogram(0, 1000000, 0.0f, 1.0f),
     kRequired.c_str()},
    {"DurationRangeInUnits",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "1.5ms"}, {"PERF_HISTO_MAX", "2s"}}),
     Histogram(1000000, 2000000000, 0.0f, 100.0f),
     ""},
    {"DurationRangeAcceptsExponents",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "1e3us"}, {"PERF_HISTO_MAX", "5000ns"}}),
     Histogram(1000000, 5000, 0.0f, 100.0f),
     ""},
    {"RatioRangeInPercent",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "10%"}, {"PERF_HISTO_MAX", "250%"}}),
     Histogram(0, 1000000, 0.1f, 2.5f),
     ""},
    {"PercentMinimumWithDurationMaximumReportsSameUnit",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "10%"}, {"PERF_HISTO_MAX", "2ms"}}),
     Histogram(0, 1000000, 0.1f, 1.0f),
     kSameUnit.c_str()},
    {"DurationMinimumWithPercentMaximumReportsUnits",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "1ms"}, {"PERF_HISTO_MAX", "50%"}}),
     Histogram(1000000, 1000000, 0.0f, 100.0f),
     kUnits.c_str()},
    {"UnknownUnitReportsUnits",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "3min"}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     kUnits.c_str()},
    {"HugeMaximumReportsTooBig",
     {},
     HistogramLines({{"PERF_HISTO_MAX", "1e19ns"}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     "PerfLogger error: 1e+19ns is too big for a measure duration.\n"},
    {"MaximumOverflowingInItsUnitReportsTooBig",
     {},
     HistogramLines({{"PERF_HISTO_MAX", "10000000000s"}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     "PerfLogger error: 1e+10s is too big for a measure duration.\n"},
    {"LargestSignedValueInNanosecondsIsTooBig",
     {},
     HistogramLines({{"PERF_HISTO_MAX", "9223372036854775807ns"}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     "PerfLogger error: 9.22337e+18ns is too big for a measure duration.\n"},
    {"NonFiniteRatioFallsBackToWholeBudget",
     {},
     HistogramLines({{"PERF_HISTO_MIN", "nan%"}, {"PERF_HISTO_MAX", "50%"}}),
     Histogram(0, 1000000, 0.0f, 1.0f),
     "PerfLogger error: PERF_HISTO_MIN and PERF_HISTO_MAX must be finite numbers.\n"},
    {"BarCountInRange",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", "20"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mBarCount = 20; }),
     ""},
    {"BarCountZeroBecomesOne",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", "0"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mBarCount = 1; }),
     "PerfLogger error: PERF_HISTO_NB_BARS 0 is out of range 1..20, using 1.\n"},
    {"BarCountNegativeBecomesOne",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", "-3"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mBarCount = 1; }),
     "PerfLogger error: PERF_HISTO_NB_BARS -3 is out of range 1..20, using 1.\n"},
    {"BarCountAboveTwentyBecomesTwenty",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", "25"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mBarCount = 20; }),
     "PerfLogger error: PERF_HISTO_NB_BARS 25 is out of range 1..20, using 20.\n"},
    {"BarCountHugeDoesNotOverflow",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", "99999999999999999999"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mBarCount = 20; }),
     "PerfLogger error: PERF_HISTO_NB_BARS 99999999999999999999 is out of range 1..20, using 20.\n"},
    {"BarCountEmptyKeepsDefault",
     {},
     HistogramLines({{"PERF_HISTO_NB_BARS", ""}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     ""},
    {"HeightReadAsLeadingDigits",
     {},
     HistogramLines({{"PERF_HISTO_HEIGHT", "7rows"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mHeight = 7; }),
     ""},
    {"HeightWithoutDigitsBecomesOne",
     {},
     HistogramLines({{"PERF_HISTO_HEIGHT", "tall"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mHeight = 1; }),
     "PerfLogger error: PERF_HISTO_HEIGHT tall is out of range 1..2147483647, using 1.\n"},
    {"CharsetShaded",
     {},
     HistogramLines({{"PERF_HISTO_CHARSET", "Shaded"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mCharset = 1; }),
     ""},
    {"CharsetAscii",
     {},
     HistogramLines({{"PERF_HISTO_CHARSET", "Ascii"}}),
     With(Histogram(0, 1000000, 0.0f, 100.0f), [](PerfLoggerConf& c) { c.mCharset = 2; }),
     ""},
    {"CharsetEmptyIsFillBlock",
     {},
     HistogramLines({{"PERF_HISTO_CHARSET", ""}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     ""},
    {"CharsetUnknownIsFillBlock",
     {{"PERF_HISTO_CHARSET", "shaded"}},
     HistogramLines({{"PERF_HISTO_CHARSET", "Ascii"}}),
     Histogram(0, 1000000, 0.0f, 100.0f),
     "PerfLogger error: unknown PERF_HISTO_CHARSET : shaded\n"},
};

class PerfLoggerSettings : public ::testing::TestWithParam<SettingsCase>
{
};

// Shared by both tests below, so the run under the comma locale has to meet exactly the same
// expectations as the normal one.
void ExpectSettings(const SettingsCase& c)
{
    // Stands in for the process environment, so rows do not depend on the variables of the machine
    // running the test.
    const auto environment = [&c](const std::string& name) -> std::optional<std::string>
    {
        const auto found = c.mEnvironment.find(name);
        // An absent name must give nullopt and not empty text: an empty PERF_LOGGER overrides a
        // configuration line of 1 and leaves reporting off, while an absent one lets that line
        // through.
        if (found == c.mEnvironment.end())
            return std::nullopt;
        return found->second;
    };
    // Messages go to a local stream, which lets their text be compared character by character.
    std::ostringstream messages;
    const PerfLoggerConf conf = PerfLogger::ReadSettings(c.mLines, environment, messages);
    const PerfLoggerConf& e = c.mExpected;
    EXPECT_EQ(conf.mEnabled, e.mEnabled);
    EXPECT_EQ(conf.mColour, e.mColour);
    EXPECT_EQ(conf.mHistogramColumn, e.mHistogramColumn);
    EXPECT_EQ(conf.mBarCount, e.mBarCount);
    EXPECT_EQ(conf.mHeight, e.mHeight);
    EXPECT_EQ(conf.mMinDuration, e.mMinDuration);
    EXPECT_EQ(conf.mMaxDuration, e.mMaxDuration);
    // Percentages such as 10% have no exact float value, so the ratios are compared with a small
    // tolerance while the durations above must match exactly.
    EXPECT_FLOAT_EQ(conf.mMinRatio, e.mMinRatio);
    EXPECT_FLOAT_EQ(conf.mMaxRatio, e.mMaxRatio);
    EXPECT_EQ(conf.mCharset, e.mCharset);
    // An empty expected text also proves that a valid row reports nothing.
    EXPECT_EQ(messages.str(), c.mMessage);
}

TEST_P(PerfLoggerSettings, ReadsEnvironmentFirstThenConfigurationThenDefaults)
{
    ExpectSettings(GetParam());
}

// A host may run with a locale whose decimal point is a comma: "1.5ms" and
// "250%" still read as they do in the "C" locale.
TEST_P(PerfLoggerSettings, ReadTheSameUnderACommaLocale)
{
    // Has to exist before the settings are read, so that both the number parsing and the message
    // text are produced under this locale.
    Velkaro::Testing::CommaLocale comma;
    // A machine may have no such locale installed; the test is then marked as skipped instead of
    // passing without having checked anything.
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ExpectSettings(GetParam());
}

// The row's name becomes part of the test name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, PerfLoggerSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info)
                         { return std::string(info.param.mName); });

struct ConfigurationCase
{
    const char* mName;
    // The raw text of the configuration, line ends included, as some rows depend on them.
    const char* mText;
    Lines mExpected;
};

// A key counts only if it starts the line, after optional blanks, with PERF_ in capitals, so "PERF
// 1" and "perf_logger 1" are passed over. An unquoted value ends at a blank, a slash or a hash:
// "x#y" gives "x". A quoted value keeps its blanks and runs to the closing quote or, without one,
// to the end of the line. A carriage return before the line end is not part of the value, and a
// repeated key keeps its last value.
const ConfigurationCase kConfigurationCases[] = {
    {"QuotedValueBeforeComment", "PERF_LOGGER \"1\" # on\n", {{"PERF_LOGGER", "1"}}},
    {"ValueEndsAtSlash", "PERF_HISTO Process/x\n", {{"PERF_HISTO", "Process"}}},
    {"ValueEndsAtHash", "PERF_HISTO x#y\n", {{"PERF_HISTO", "x"}}},
    {"ValueEndsAtBlank", "PERF_HISTO_MIN \t  10%  trailing words\n", {{"PERF_HISTO_MIN", "10%"}}},
    {"UnclosedQuoteRunsToLineEnd", "PERF_HISTO \"Audio Process\n", {{"PERF_HISTO", "Audio Process"}}},
    {"QuotedValueKeepsBlanks", "PERF_HISTO \"a b\" c\n", {{"PERF_HISTO", "a b"}}},
    {"KeyWithoutValueIsEmpty", "PERF_HISTO\n", {{"PERF_HISTO", ""}}},
    {"CommentLinesSkipped", "# PERF_LOGGER 1\n// PERF_LOGGER 1\n/PERF_LOGGER 1\n#PERF_LOGGER 1\n", {}},
    {"ShortAndForeignWordsSkipped", "PERF 1\ngui error\nperf_logger 1\nLogInRelease 1\n", {}},
    {"LaterLineReplacesEarlier", "PERF_LOGGER 0\nPERF_LOGGER 1\n", {{"PERF_LOGGER", "1"}}},
    {"IndentedKeyAndWindowsLineEnds",
     "   PERF_LOGGER 1\r\nPERF_HISTO Mix\r\n",
     {{"PERF_LOGGER", "1"}, {"PERF_HISTO", "Mix"}}},
    {"LoggerLinesBesideEachOther",
     "gui info\nPERF_HISTO_CHARSET Ascii\nLogInRelease 1\n\n\nPERF_HISTO_HEIGHT 6\n",
     {{"PERF_HISTO_CHARSET", "Ascii"}, {"PERF_HISTO_HEIGHT", "6"}}},
};

class PerfLoggerConfiguration : public ::testing::TestWithParam<ConfigurationCase>
{
};

TEST_P(PerfLoggerConfiguration, ReadsPerfLinesOfTheLogConfiguration)
{
    std::istringstream in(GetParam().mText);
    // The whole map is compared, so a foreign line that slips through fails the row just as a
    // missing one does.
    EXPECT_EQ(PerfLogger::ParseConfiguration(in), GetParam().mExpected);
}

INSTANTIATE_TEST_SUITE_P(Table, PerfLoggerConfiguration, ::testing::ValuesIn(kConfigurationCases),
                         [](const ::testing::TestParamInfo<ConfigurationCase>& info)
                         { return std::string(info.param.mName); });

// The module stands at <root>/a/b/bin/Tavorin.so: the folder of the binary
// is <root>/a/b/bin, three folders above the binary is <root>/a.
TEST(PerfLoggerConfigurationFile, ComesFromTheResourcesElseBesideTheBinaryElseThreeFoldersAbove)
{
    struct Case
    {
        const char* what;
        // Each flag says whether a log.conf is written in that place before the lookup.
        bool inResources, besideBinary, threeAbove;
        Lines expected;
    };
    // Each row takes away the place that answered in the row before, so the next place in the
    // order has to supply the value. The last row leaves none and expects an empty result.
    const Case cases[] = {
        {"resources first", true, true, true, {{"PERF_HISTO", "Resources"}}},
        {"beside the binary", false, true, true, {{"PERF_HISTO", "Beside"}}},
        {"three folders above", false, false, true, {{"PERF_HISTO", "Above"}}},
        {"no file", false, false, false, {}},
    };
    // The resources object is shared by the whole process, so its folder is remembered here and
    // set back at the end.
    Velkaro::Resources* resources = CSingleton<Velkaro::Resources>::GetInstance();
    const std::string previousFolder = resources->GetResourcesFolder();
    for (const Case& c : cases)
    {
        // A new folder for each case keeps files of an earlier case from being found. Locals are
        // destroyed in reverse order, so the log and the capture end before the folder they were
        // set up after.
        basictools_test::TempRoot root;
        basictools_test::CoutCapture quiet;
        basictools_test::ScopedGlobalLog log(root, "LogInRelease 1\ndescription info\n");
        // The resource folder is set even when it gets no log.conf, so the lookup has to miss
        // there before it moves on to the binary.
        resources->SetResourcesFolder(root.MakeFolder("res"));
        if (c.inResources)
            root.WriteFile("res/log.conf", "PERF_HISTO Resources\n");
        if (c.besideBinary)
            root.WriteFile("a/b/bin/log.conf", "PERF_HISTO Beside\n");
        if (c.threeAbove)
            root.WriteFile("a/log.conf", "PERF_HISTO Above\n");

        // No module file is created at this path; the lookup works from the path text alone.
        EXPECT_EQ(PerfLogger::ReadConfigurationFile(root.Path() + "/a/b/bin/Tavorin.so"), c.expected)
            << c.what;
        // Not finding it in the resource folders is no warning.
        for (const std::string& line : log.Output().Lines())
            EXPECT_EQ(line.find("| warning |"), std::string::npos) << c.what << ": " << line;
    }
    // A failed EXPECT does not end the test, so this line is also reached after a case that
    // failed.
    resources->SetResourcesFolder(previousFolder);
}

struct DurationCase
{
    // A double cannot hold 9223372036854775807 exactly; the nearest value is one higher and no
    // longer fits in int64_t, which is why that maximum is too big in the settings table.
    double mValue;
    const char* mUnit;
    bool mOk;
    // Not used when mOk is false; the output is then expected to stay unchanged.
    int64_t mNanoseconds;
};

class PerfLoggerDuration : public ::testing::TestWithParam<DurationCase>
{
};

TEST_P(PerfLoggerDuration, ConvertsWholeUnitsToNanoseconds)
{
    const DurationCase& c = GetParam();
    std::ostringstream messages;
    // No row expects -7, so finding it afterwards shows that a failed conversion left the output
    // alone.
    int64_t nanoseconds = -7;
    EXPECT_EQ(PerfLogger::ParseDuration(c.mValue, c.mUnit, nanoseconds, messages), c.mOk);
    EXPECT_EQ(nanoseconds, c.mOk ? c.mNanoseconds : -7);
    // There must be a message exactly when the conversion fails.
    EXPECT_EQ(messages.str().empty(), c.mOk) << messages.str();
}

// The value is cut to a whole number before it is multiplied: 1.5 ms becomes 1 ms, or 1000000 ns.
// Negative durations are accepted. The largest int64_t is about 9223372036.85 seconds in
// nanoseconds, so 9223372036 s still fits and 9223372037 s is refused, as is a hugely negative
// value. Units are case-sensitive, so "MS" fails, and so do "%" and a missing unit.
INSTANTIATE_TEST_SUITE_P(
    Table, PerfLoggerDuration,
    ::testing::Values(DurationCase{1.5, "ms", true, 1000000}, DurationCase{2, "s", true, 2000000000},
                      DurationCase{999.9, "ns", true, 999}, DurationCase{3, "us", true, 3000},
                      DurationCase{-2, "us", true, -2000},
                      DurationCase{9223372036.0, "s", true, 9223372036000000000},
                      DurationCase{9223372037.0, "s", false, 0}, DurationCase{1e300, "ms", false, 0},
                      DurationCase{-1e300, "ms", false, 0}, DurationCase{5, "%", false, 0},
                      DurationCase{5, "", false, 0}, DurationCase{5, "MS", false, 0}));

} // namespace
