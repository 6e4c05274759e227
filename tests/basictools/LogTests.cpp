// ctest-labels: tsan
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include "BasicToolsTestSupport.h"
#include "basictools/Log.h"

using namespace basictools_test;

namespace
{

// A file that cannot be opened gives an empty string rather than an error, so a test expecting
// text in it fails at that search.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Loads the configuration text into the logger, returning what was echoed.
std::string Configure(CLog& log, const TempRoot& root, const std::string& config, bool verbose = false)
{
    const std::string path = root.WriteFile("log.conf", config);
    // Starts before the load, so that what the parser prints lands in the returned text, and ends
    // on return, before the test logs anything.
    CoutCapture capture;
    log.LoadConfiguration(path, verbose, true);
    return capture.Text();
}

// A configuration that sends standard output into file, under that very
// name (no time stamp appended).
std::string OutputFileConfig(const std::string& file)
{
    // The name must contain a slash to be used as it is; a plain name would be placed in another
    // folder.
    return "OutputFile " + file + "\nExtendedFilename 0\n";
}

// One configuration text and what loading it must give. Thresholds are written as numbers: 0
// debug, 1 info, 2 notice, 3 warning, 4 error, 5 except, 6 assert. In an active logger a level is
// enabled when it is at or above the category's threshold.
struct GrammarCase
{
    const char* name;
    std::string config;
    bool active;
    std::vector<std::pair<std::string, int>> thresholds;
    std::vector<std::string> echoed;
    std::vector<std::string> notEchoed;
};

// GoogleTest finds this through the namespace of the parameter type and uses it to print the
// parameter; without it the raw bytes of the struct would be shown.
void PrintTo(const GrammarCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogGrammar : public ::testing::TestWithParam<GrammarCase>
{
};

} // namespace

TEST_P(LogGrammar, ReadsThresholdsAndEchoes)
{
    const GrammarCase& c = GetParam();
    TempRoot root;
    CLog log;
    const std::string echo = Configure(log, root, c.config);
    EXPECT_EQ(log.IsActive(), c.active);
    for (const auto& [category, threshold] : c.thresholds)
        EXPECT_EQ(log.GetThreshold(category), threshold) << category;
    for (const std::string& text : c.echoed)
        EXPECT_NE(echo.find(text), std::string::npos) << "missing echo: " << text << "\nin: " << echo;
    for (const std::string& text : c.notEchoed)
        EXPECT_EQ(echo.find(text), std::string::npos) << "unexpected echo: " << text << "\nin: " << echo;
}

// An unlisted category has threshold 3, so an ignored line shows as 3: with #gui info in the first
// column gui stays at 3, while an indented # notice is an ordinary line that sets the category #
// to 2. DebugAllFlag 1 turns a later gui error from 4 into 0 but leaves an earlier one at 4. A
// line is cut after 255 characters: gui and its blank take 4, which leaves 251 of the 300 x, and
// the audio line after it must still be read whole.
INSTANTIATE_TEST_SUITE_P(
    Grammar, LogGrammar,
    ::testing::Values(
        GrammarCase{"OnlyLogInRelease",
                    "LogInRelease 1\n",
                    true,
                    {{"gui", 3}, {"internal", 3}},
                    {"## LogInRelease : 1\n"},
                    {}},
        GrammarCase{"LogInReleaseZeroStaysInactive",
                    "LogInRelease 0\ngui debug\n",
                    false,
                    {{"gui", 0}},
                    {"## LogInRelease : 0\n"},
                    {}},
        GrammarCase{"NegativeLogInReleaseStaysInactive", "LogInRelease -1\ngui debug\n", false, {}, {}, {}},
        GrammarCase{"ExtendedFilenameIsEchoed",
                    "LogInRelease 1\nExtendedFilename 0\n",
                    true,
                    {},
                    {"## ExtendedFilename : 0\n"},
                    {}},
        GrammarCase{
            "FirstLineOfACategoryWins", "LogInRelease 1\ngui info\ngui error\n", true, {{"gui", 1}}, {}, {}},
        GrammarCase{"DebugAllActsOnLinesBelowIt",
                    "LogInRelease 1\nDebugAllFlag 1\ngui error\n",
                    true,
                    {{"gui", 0}},
                    {"## DebugAllFlag : 1\n"},
                    {}},
        GrammarCase{"DebugAllDoesNotActOnLinesAboveIt",
                    "LogInRelease 1\ngui error\nDebugAllFlag 1\n",
                    true,
                    {{"gui", 4}},
                    {},
                    {}},
        GrammarCase{"NegativeDebugAllForcesNothing",
                    "LogInRelease 1\nDebugAllFlag -1\ngui error\n",
                    true,
                    {{"gui", 4}},
                    {},
                    {}},
        GrammarCase{"NonNumericDebugAllCountsAsZero",
                    "LogInRelease 1\nDebugAllFlag yes\ngui error\n",
                    true,
                    {{"gui", 4}},
                    {},
                    {}},
        GrammarCase{"UnknownLevelNameGivesError",
                    "LogInRelease 1\ngui verbose\n",
                    true,
                    {{"gui", 4}},
                    {"Log level verbose not existing.\n"},
                    {}},
        GrammarCase{"AllLevelNames",
                    "LogInRelease 1\na debug\nb info\nc notice\nd warning\ne error\nf except\ng assert\n",
                    true,
                    {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}},
                    {},
                    {"not existing"}},
        GrammarCase{"LevelNamesAreCaseSensitive",
                    "LogInRelease 1\ngui Info\n",
                    true,
                    {{"gui", 4}},
                    {"Log level Info not existing."},
                    {}},
        GrammarCase{"CommentsOnlyInTheFirstColumn",
                    "LogInRelease 1\n#gui info\n//midi info\n  # notice\n/audio info\n",
                    true,
                    {{"gui", 3}, {"midi", 3}, {"#gui", 3}, {"//midi", 3}, {"#", 2}, {"/audio", 1}},
                    {},
                    {"not well-formed"}},
        GrammarCase{"TabsBlanksAndCarriageReturns",
                    "LogInRelease 1\r\n\t gui \t notice \r\n   \t\n",
                    true,
                    {{"gui", 2}},
                    {},
                    {"not well-formed"}},
        GrammarCase{"ThreeWordsWarn",
                    "LogInRelease 1\ngui info extra\n",
                    true,
                    {{"gui", 3}},
                    {"## WARNING : this line is ignored as not well-formed gui info extra\n"},
                    {}},
        GrammarCase{"PerfLinesAreIgnoredSilently",
                    "LogInRelease 1\nPERF_LOGGER 1\nPERF_HISTO 1 2\n",
                    true,
                    {{"PERF_LOGGER", 3}},
                    {},
                    {"not well-formed", "PERF"}},
        GrammarCase{"OneWordWarns",
                    "LogInRelease 1\nlonely\n",
                    true,
                    {{"lonely", 3}},
                    {"## WARNING : this line is ignored as not well-formed lonely\n"},
                    {}},
        GrammarCase{"CategoriesAreCaseSensitive",
                    "LogInRelease 1\nGui info\n",
                    true,
                    {{"gui", 3}, {"Gui", 1}},
                    {},
                    {}},
        GrammarCase{"LongLineIsCutAndReadingGoesOn",
                    "LogInRelease 1\ngui " + std::string(300, 'x') + "\naudio info\n",
                    true,
                    {{"gui", 4}, {"audio", 1}},
                    {"Log level " + std::string(251, 'x') + " not existing."},
                    {}}),
    [](const ::testing::TestParamInfo<GrammarCase>& info) { return std::string(info.param.name); });

// A logger that has loaded nothing is inactive, so each level from 0 up to kLevelCount - 1 is
// refused. Write is called directly as well, to show that it stays silent even without a preceding
// IsEnabled check.
TEST(Log, WithoutConfigurationNothingIsEnabledAndNothingThrows)
{
    CLog log;
    CoutCapture capture;
    for (int level = 0; level < CLog::kLevelCount; ++level)
    {
        EXPECT_FALSE(log.IsEnabled("gui", level));
        EXPECT_FALSE(log.IsEnabled("internal", level));
    }
    EXPECT_NO_THROW(EXPECT_FALSE(log.CheckAssert("internal", "x")));
    log.Write("gui", CLog::Error, "hello");
    EXPECT_EQ(capture.Text(), "");
}

TEST(Log, MissingAndEmptyConfigurationPaths)
{
    TempRoot root;
    const std::string missing = root.Path() + "/none.conf";
    struct Case
    {
        std::string path;
        bool reportMissing;
        std::string expected;
    };
    // The second row shows that the flag decides whether a missing file is reported. An empty path
    // has its own message and is not reported as a missing file.
    const Case cases[] = {
        {missing, true, "Conf file " + missing + " not found.\n"},
        {missing, false, ""},
        {"", true, "#### Log conf file empty.\n"},
    };
    for (const Case& c : cases)
    {
        CLog log;
        CoutCapture capture;
        log.LoadConfiguration(c.path, false, c.reportMissing);
        EXPECT_EQ(capture.Text(), c.expected) << c.path;
        EXPECT_FALSE(log.IsActive());
    }
}

// The configuration names no output file, so the verbose load prints an empty name in parentheses.
// Without verbose the same text must load without printing anything.
TEST(Log, VerboseLoadPrintsBannerAndCategoryLines)
{
    TempRoot root;
    CLog log;
    const std::string echo = Configure(log, root, "gui info\n", true);
    EXPECT_NE(echo.find("## Config File : "), std::string::npos);
    EXPECT_NE(echo.find("###################### \n## Log Conf parsing ## \n###################### \n"),
              std::string::npos);
    EXPECT_NE(echo.find("## Category : gui          level : info\n"), std::string::npos);
    EXPECT_NE(echo.find("#### Output file not open ()\n"), std::string::npos);

    CLog quiet;
    EXPECT_EQ(Configure(quiet, root, "gui info\n", false), "");
}

TEST(Log, LineFormatPadsButNeverCutsFields)
{
    TempRoot root;
    CLog log;
    Configure(log, root, "LogInRelease 1\n");
    CapturingOutput output;
    log.SetOutput(&output);
    CoutCapture capture;
    log.Write("gui", CLog::Error, "hello");
    log.Write("a_category_longer_than_fifteen", CLog::Warning, "long");
    // The sink was declared after the logger and is destroyed first, so it is detached here to
    // leave the logger no dangling pointer.
    log.SetOutput(nullptr);

    const std::vector<std::string> lines = output.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Columns are padded with blanks on the right: gui plus 13 blanks is a width of 15 and the
    // blank before the bar, and error plus 2 is a width of 6 and that blank. The time starts with
    // a digit and fills 6 places.
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\[LOG\] [0-9][0-9 ]{5} \| 0x[0-9a-f]{3,} \| gui {13}\| error  \| hello\n)")))
        << lines[0];
    // The category has 30 characters and warning has 7, both wider than their columns, and both
    // must appear whole, moving the rest of the line to the right.
    EXPECT_TRUE(std::regex_match(
        lines[1],
        std::regex(
            R"(\[LOG\] [0-9][0-9 ]{5} \| 0x[0-9a-f]+ \| a_category_longer_than_fifteen \| warning \| long\n)")))
        << lines[1];
}

// The time column counts whole milliseconds since the logger was made: never
// more than the milliseconds that passed around its making and the line.
TEST(Log, TheTimeColumnCountsWholeMillisecondsSinceTheStart)
{
    TempRoot root;
    CoutCapture capture;
    // Taken before the logger is made and compared with a time taken after the line is formatted,
    // so the measured span encloses the logger's own. If 0.7 ms passed, the column must show 0:
    // rounding up to 1 would exceed the measured 0.
    const auto before = std::chrono::system_clock::now();
    CLog log;
    Configure(log, root, "LogInRelease 1\n");
    const std::string line = log.FormatLine("gui", CLog::Error, std::string_view("x"));
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - before)
            .count();
    ASSERT_EQ(line.rfind("[LOG] ", 0), 0u) << line;
    EXPECT_LE(std::stoll(line.substr(6)), passed) << line;
}

TEST(Log, ConsoleColoursByLevel)
{
    TempRoot root;
    CLog log;
    Configure(log, root, "LogInRelease 1\n");
    struct Case
    {
        int level;
        bool printed;
        std::string prefix;
    };
    // Info and notice lie below the default warning threshold and print nothing. Except is printed
    // without a colour, yet its line ends with the reset sequence as the coloured ones do.
    const Case cases[] = {
        {CLog::Info, false, ""},           {CLog::Notice, false, ""}, {CLog::Warning, true, "\x1b[1;33m"},
        {CLog::Error, true, "\x1b[1;31m"}, {CLog::Except, true, ""},
    };
    for (const Case& c : cases)
    {
        CoutCapture capture;
        log.Log("gui", c.level, "message");
        const std::string text = capture.Text();
        if (!c.printed)
        {
            EXPECT_EQ(text, "") << c.level;
            continue;
        }
        EXPECT_EQ(text.rfind(c.prefix + "[LOG] ", 0), 0u) << c.level << ": " << text;
        // The reset comes after the line break, so the colour covers the whole line and later
        // output is plain again.
        const std::string end = "| message\n\x1b[0m";
        // The subtraction below is unsigned and would wrap around for a text shorter than the
        // ending.
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.level;
    }
}

TEST(Log, LogReturnsTheEnabledFlagAndJoinsPiecesWithoutSeparators)
{
    TempRoot root;
    CLog log;
    Configure(log, root, "LogInRelease 1\ngui error\n");
    CapturingOutput output;
    log.SetOutput(&output);
    CoutCapture capture;

    EXPECT_FALSE(log.Log("gui", CLog::Warning, "a", 1, "b"));
    EXPECT_TRUE(output.Lines().empty());
    EXPECT_TRUE(log.Log("gui", CLog::Error, "a", 1, "b", 2.5));
    log.SetOutput(nullptr);
    ASSERT_EQ(output.Lines().size(), 1u);
    EXPECT_NE(output.Lines()[0].find("| a1b2.5\n"), std::string::npos);
}

namespace
{
// Counts how often it is streamed, to show a disabled line is not formatted.
struct StreamCounter
{
    // A pointer, so that the count reaches the test even though the operator sees the object as
    // const.
    int* count;
};
// Found by argument-dependent lookup when the logger streams its arguments, so it must stay in the
// namespace of StreamCounter.
std::ostream& operator<<(std::ostream& stream, const StreamCounter& counter)
{
    ++*counter.count;
    return stream << "counted";
}
} // namespace

TEST(Log, DisabledLineIsNeverFormatted)
{
    TempRoot root;
    CLog log;
    Configure(log, root, "LogInRelease 1\ngui error\n");
    CoutCapture capture;
    int count = 0;
    log.Log("gui", CLog::Info, StreamCounter{&count});
    EXPECT_EQ(count, 0);
    log.Log("gui", CLog::Error, StreamCounter{&count});
    EXPECT_EQ(count, 1);
}

TEST(Log, SinkReceivesLinesInFileAndConsoleModes)
{
    TempRoot root;
    const std::string file = root.Path() + "/out.log";
    // The second text has no LogInRelease line; naming an output file that can be opened is enough
    // to make the logger active.
    const std::string configs[] = {"LogInRelease 1\n", OutputFileConfig(file)};
    for (const std::string& config : configs)
    {
        CoutCapture capture;
        {
            CLog log;
            Configure(log, root, config);
            CapturingOutput output;
            log.SetOutput(&output);
            log.Log("gui", CLog::Error, "to the sink");
            log.SetOutput(nullptr);
            ASSERT_EQ(output.Lines().size(), 1u) << config;
            EXPECT_NE(output.Lines()[0].find("| to the sink\n"), std::string::npos);
        }
    }
}

// The outcome depends on two levels: if except (5) is enabled the call throws, otherwise it
// returns whether assert (6) is enabled. At threshold assert, 5 is below 6, so nothing is thrown,
// and 6 passes, giving true. An inactive logger enables neither, giving false.
TEST(Log, CheckAssertFollowsExceptAndAssertLevels)
{
    struct Case
    {
        const char* config;
        bool throws;
        bool result;
    };
    const Case cases[] = {
        {"", false, false},                                 // inactive
        {"LogInRelease 1\n", true, false},                  // unlisted: threshold warning, except passes
        {"LogInRelease 1\ninternal except\n", true, false}, //
        {"LogInRelease 1\ninternal assert\n", false, true},
        {"LogInRelease 1\ninternal debug\n", true, false},
    };
    for (const Case& c : cases)
    {
        TempRoot root;
        CLog log;
        Configure(log, root, c.config);
        if (c.throws)
        {
            try
            {
                log.CheckAssert("internal", "the condition");
                ADD_FAILURE() << "no throw for " << c.config;
            }
            catch (const std::logic_error& error)
            {
                EXPECT_STREQ(error.what(), "the condition");
            }
        }
        else
        {
            EXPECT_EQ(log.CheckAssert("internal", "the condition"), c.result) << c.config;
        }
    }
}

TEST(Log, FailedAssertionReportsThenThrows)
{
    TempRoot root;
    CoutCapture capture;
    ScopedGlobalLog global(root, "LogInRelease 1\n");
    // Must stay directly above the assertion, whose reported line is the one where the macro is
    // used.
    const int line = __LINE__ + 1;
    EXPECT_THROW(VELKARO_ASSERT(1 == 2, "why ", 42), std::logic_error);
    // The whole report is one entry although its text contains line breaks: the condition as
    // written, the place, then the extra arguments joined as why 42.
    ASSERT_EQ(global.Output().Lines().size(), 1u);
    const std::string text = global.Output().Lines()[0];
    EXPECT_NE(text.find("| internal        | error  | assert fail  => 1 == 2\nat file : " +
                        std::string(__FILE__) + ":" + std::to_string(line) + "\nwhy 42\n"),
              std::string::npos)
        << text;
}

TEST(Log, AssertionAtAssertLevelOnlyReports)
{
    TempRoot root;
    CoutCapture capture;
    ScopedGlobalLog global(root, "LogInRelease 1\ninternal assert\n");
    EXPECT_NO_THROW(VELKARO_ASSERT(false));
    // Level error is below the "assert" threshold: nothing is written either.
    EXPECT_TRUE(global.Output().Lines().empty());
    int evaluations = 0;
    // The increment makes repeated evaluation visible: a macro that evaluated its condition twice
    // would leave 2.
    VELKARO_ASSERT(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

TEST(Log, ConvenienceFunctionsUseTheirLevels)
{
    TempRoot root;
    CoutCapture capture;
    // With gui at notice (2), info (1) is dropped, which leaves three lines for the four calls, in
    // call order.
    ScopedGlobalLog global(root, "LogInRelease 1\ngui notice\n");
    LogInfo("gui", "i");
    LogNotice("gui", "n");
    LogWarning("gui", "w");
    LogError("gui", "e");
    const std::vector<std::string> lines = global.Output().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("| notice | n\n"), std::string::npos);
    EXPECT_NE(lines[1].find("| warning | w\n"), std::string::npos);
    EXPECT_NE(lines[2].find("| error  | e\n"), std::string::npos);
}

struct OutputFileCase
{
    const char* name;
    std::string config; // "$ROOT" stands for the test root
    bool makeDesktop;
    std::string fileRegex; // full path of the file expected, "$ROOT" for the root
};

void PrintTo(const OutputFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogOutputFile : public ::testing::TestWithParam<OutputFileCase>
{
};

namespace
{
// Replaces each marker, 5 characters long, and goes on searching behind the inserted text, so a
// root that itself contained the marker could not cause an endless loop. With the root /tmp/x,
// $ROOT/a becomes /tmp/x/a and the search resumes at index 6.
std::string WithRoot(std::string text, const std::string& root)
{
    for (std::size_t at = text.find("$ROOT"); at != std::string::npos;
         at = text.find("$ROOT", at + root.size()))
        text.replace(at, 5, root);
    return text;
}
} // namespace

TEST_P(LogOutputFile, RedirectsStandardOutputIntoThePrivateFileAndRestoresIt)
{
    const OutputFileCase& c = GetParam();
    TempRoot root;
    if (c.makeDesktop)
        root.MakeFolder("Desktop");

    CoutCapture capture;
    std::string fileName;
    {
        // The block ends the logger while the capture still lives, so the stream it gives back is
        // the capture's, and text printed later can be found there.
        CLog log;
        log.LoadConfiguration(root.WriteFile("log.conf", WithRoot(c.config, root.Path())), false, true);
        // Kept beyond the logger's life, since the name may carry a time stamp that the test
        // cannot predict.
        fileName = log.GetOutputFileName();
        EXPECT_TRUE(log.IsActive());
        std::cout << "plain output" << std::endl;
        log.Log("gui", CLog::Error, "a line");
    }
    std::cout << "after the logger" << std::flush;

    EXPECT_TRUE(std::regex_match(fileName, std::regex(WithRoot(c.fileRegex, root.Path())))) << fileName;
    const std::string content = ReadAll(fileName);
    EXPECT_NE(content.find("#### Stdout redirected to file " + fileName + "\n"), std::string::npos);
    EXPECT_NE(content.find("plain output\n"), std::string::npos);
    EXPECT_NE(content.find("| a line\n"), std::string::npos);
    EXPECT_EQ(content.find("after the logger"), std::string::npos);
    EXPECT_NE(capture.Text().find("after the logger"), std::string::npos);

    struct stat info;
    ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 means that the owner alone may read and write the
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A name without a slash goes to $ROOT/Desktop if that folder exists and to $ROOT if not; the
// doubled slash belongs to the expected name. A name with a slash is used unchanged. Without the
// ExtendedFilename 0 line, the year, month name, day and time are appended, and the day may start
// with a blank, an underscore or a digit.
INSTANTIATE_TEST_SUITE_P(
    OutputFile, LogOutputFile,
    ::testing::Values(
        OutputFileCase{"PlainNameGoesToHomeWithoutDesktop", "OutputFile out.log\nExtendedFilename 0\n", false,
                       "$ROOT//out\\.log"},
        OutputFileCase{"PlainNameGoesToDesktop", "OutputFile out.log\nExtendedFilename 0\n", true,
                       "$ROOT/Desktop//out\\.log"},
        OutputFileCase{
            "ExtendedNameGetsTimeStamp", "OutputFile out.log\n", true,
            "$ROOT/Desktop//out\\.log_[0-9]{4}_[A-Z][a-z]{2}_[ _0-9][0-9]_[0-9]{2}-[0-9]{2}-[0-9]{2}"},
        OutputFileCase{"PathWithSlashIsKept", "OutputFile $ROOT/logs.txt\nExtendedFilename 0\n", false,
                       "$ROOT/logs\\.txt"}),
    [](const ::testing::TestParamInfo<OutputFileCase>& info) { return std::string(info.param.name); });

TEST(Log, VerboseLoadNamesTheOutputFileAsGivenAndAsOpened)
{
    TempRoot root;
    const std::string file = root.Path() + "/named.log";
    CoutCapture capture;
    {
        CLog log;
        log.LoadConfiguration(root.WriteFile("log.conf", OutputFileConfig(file)), true, true);
    }
    // Echoed before standard output goes into the file.
    EXPECT_NE(capture.Text().find("## OutputFile : " + file + "\n"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("## Final Output File : " + file + "\n"), std::string::npos)
        << capture.Text();
}

TEST(Log, SecondLoadKeepsTheFileAndStillRestoresTheOriginalStream)
{
    TempRoot root;
    const std::string file = root.Path() + "/kept.log";
    CoutCapture capture;
    {
        CLog log;
        log.LoadConfiguration(root.WriteFile("a.conf", OutputFileConfig(file)), false, true);
        // This load asks for another file, which must be neither used nor created, but its
        // category line does count: gui goes from the default warning to info.
        log.LoadConfiguration(
            root.WriteFile("b.conf", "OutputFile " + root.Path() + "/other.log\ngui info\n"), false, true);
        EXPECT_EQ(log.GetOutputFileName(), file);
        EXPECT_TRUE(log.IsEnabled("gui", CLog::Info));
    }
    // A second load that remembered the current stream as the original would send this text to
    // kept.log.
    std::cout << "back on the original" << std::flush;
    EXPECT_NE(capture.Text().find("back on the original"), std::string::npos);
    EXPECT_EQ(ReadAll(file).find("back on the original"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/other.log"));
}

TEST(Log, UnopenableOutputFileFallsBackToConsole)
{
    TempRoot root;
    CLog log;
    const std::string echo =
        Configure(log, root, OutputFileConfig(root.Path() + "/missing/dir/x.log") + "LogInRelease 1\n", true);
    // The parent folder does not exist, so opening fails and the wanted path is reported. The
    // logger then has an empty file name and is active through its LogInRelease line.
    EXPECT_NE(echo.find("#### Output file not open (" + root.Path() + "/missing/dir/x.log)\n"),
              std::string::npos);
    EXPECT_TRUE(log.IsActive());
    EXPECT_EQ(log.GetOutputFileName(), "");
}

// Readers query the logger while the main thread alternates between two configurations. If info is
// enabled for gui, error must be enabled too; a reader that met a logger switched off in the
// middle of a reload could see otherwise.
TEST(Log, IsEnabledStaysConsistentWhileConfigurationChanges)
{
    TempRoot root;
    const std::string infoConf = root.WriteFile("info.conf", "LogInRelease 1\ngui info\nmidi error\n");
    const std::string errorConf = root.WriteFile("error.conf", "LogInRelease 1\ngui error\naudio debug\n");
    CLog log;
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};

    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
    {
        // The loop variable is copied because it changes while the thread runs; the rest is shared
        // by reference, so the threads must be joined before those objects go away.
        readers.emplace_back(
            [&, t]
            {
                const std::string unknown = "unlisted" + std::to_string(t);
                while (!stop.load())
                {
                    // "gui" is info or error in both tables; unlisted stays warning.
                    const bool info = log.IsEnabled("gui", CLog::Info);
                    const bool error = log.IsEnabled("gui", CLog::Error);
                    if (info && !error)
                        ++wrong;
                    if (log.IsEnabled(unknown, CLog::Notice))
                        ++wrong;
                    // Each of these categories is listed in just one of the two files, so its
                    // answer is not checked; the calls add lookups during the reloads.
                    log.IsEnabled("audio", CLog::Debug);
                    log.IsEnabled("midi", CLog::Warning);
                }
            });
    }
    {
        CoutCapture quiet;
        for (int i = 0; i < 200; ++i)
            log.LoadConfiguration(i % 2 == 0 ? infoConf : errorConf, false, true);
    }
    // Set after the last load, so the readers keep querying until then; the joins below make the
    // count final.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(log.GetThreshold("unlisted0"), CLog::Warning);
}
