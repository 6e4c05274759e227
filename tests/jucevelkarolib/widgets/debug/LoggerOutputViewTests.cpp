// ctest-labels: tsan
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/widgets/debug/LoggerOutputView.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::LoggerOutputView;

class LoggerOutputViewTest : public WidgetFixture
{
};

// The first half checks how a line of text gets its type, the second that the type, used as an
// index, finds the right name and colour in the default scheme.
TEST_F(LoggerOutputViewTest, LinesTakeTheColourOfTheirLevel)
{
    using Tok = LoggerOutputView::CodeTok;
    struct Case
    {
        const char* line;
        int previous;
        int type;
    };
    // The second argument is the type of the line before, returned when the text names no level.
    // The second case contains both "debug" and "error" and must come out as an error, so the
    // first level word in the line does not decide by itself.
    for (const Case& c : {Case{"12:00 [gui] warning : low memory", Tok::kInfo, Tok::kWarning},
                          Case{"12:00 [gui] debug : an error was expected", Tok::kInfo, Tok::kError},
                          Case{"no level at all", Tok::kWarning, Tok::kWarning},
                          Case{"no level at all", Tok::kDebug, Tok::kDebug}})
        EXPECT_EQ(Tok::TypeOfLine(c.line, c.previous), c.type) << c.line;
    Tok tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    struct Level
    {
        int type;
        const char* name;
        juce::Colour colour;
    };
    for (const Level level : {Level{Tok::kDebug, "debug", juce::Colour(0, 0, 255)},
                              Level{Tok::kInfo, "info", juce::Colour(0, 0, 0)},
                              Level{Tok::kNotice, "notice", juce::Colour(0, 0, 0)},
                              Level{Tok::kWarning, "warning", juce::Colour(255, 165, 0)},
                              Level{Tok::kError, "error", juce::Colour(255, 0, 0)},
                              Level{Tok::kExcept, "except", juce::Colour(128, 0, 128)},
                              Level{Tok::kAssert, "assert", juce::Colour(255, 0, 0)}})
    {
        // The type is an index into scheme.types, so this has to be an ASSERT: a type beyond the
        // end would make the next two lines read outside the array.
        ASSERT_LT(level.type, scheme.types.size()) << level.name;
        EXPECT_EQ(scheme.types[level.type].name, level.name);
        EXPECT_EQ(scheme.types[level.type].colour, level.colour) << level.name;
    }
}

// A log is read one line per token, each line ending at its line break;
// a line without a level keeps the previous line's.
TEST_F(LoggerOutputViewTest, EachLogLineIsOneToken)
{
    using Tok = LoggerOutputView::CodeTok;
    juce::CodeDocument document;
    document.replaceAllContent("a warning here\nplain\nan error\n\ninfo last\n");
    juce::CodeDocument::Iterator source(document);
    // One tokeniser and one iterator serve all the steps, because a line without a level depends
    // on what was read before it.
    Tok tokeniser;
    struct Step
    {
        int type;
        int nextLine;
    };
    for (const Step step : {Step{Tok::kWarning, 1}, Step{Tok::kWarning, 2}, Step{Tok::kError, 3},
                            Step{Tok::kError, 4}, Step{Tok::kInfo, 5}})
    {
        EXPECT_EQ(tokeniser.readNextToken(source), step.type) << "line " << step.nextLine - 1;
        EXPECT_EQ(source.getLine(), step.nextLine);
    }
}

TEST_F(LoggerOutputViewTest, BecomesTheSinkWhileItExists)
{
    ASSERT_TRUE(Build(R"(<logger_output title="log" x="0" y="0" w="400" h="200"/>)"))
        << mBuilder->GetLastError();
    auto* view = Widget<LoggerOutputView>("log");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetLogger().GetOutput(), view);
    view->Print("first line\n");
    // Print leaves the text pending and Drain moves it into the document, so the document is read
    // after draining.
    view->Drain();
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("first line"));
    // From here on the view pointer is not used again; the logger alone is asked whether it let go
    // of its output.
    mRoot->RemoveAllAttachedComponents();
    EXPECT_EQ(GetLogger().GetOutput(), nullptr);
}

TEST_F(LoggerOutputViewTest, ManyWritersNeverWaitForTheGui)
{
    LoggerOutputView view("log");
    view.setSize(400, 200);
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    // t is captured by value because the loop changes it while the threads run; view and done are
    // shared by reference and outlive the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back(
            [&view, &done, t]
            {
                for (int i = 0; i < kLines; ++i)
                    view.Print("thread " + std::to_string(t) + " line " + std::to_string(i) + "\n");
                ++done;
            });
    // The message thread is busy elsewhere: the writers finish regardless.
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(done.load(), kThreads);
    view.Drain();
    // 8 threads times 100 lines make 800, and the empty line after the last line break is counted
    // too, giving 801. A lost or dropped line would lower the count.
    EXPECT_EQ(view.GetDocument().getNumLines(), kThreads * kLines + 1);

    // More lines than the queue holds: the oldest go, and the view says so.
    for (std::size_t i = 0; i < LoggerOutputView::kMaxPendingLines + 10; ++i)
        view.Print("burst\n");
    // Nothing was drained during the burst, so exactly the 10 lines above the limit are reported
    // as dropped.
    view.Drain();
    EXPECT_TRUE(view.GetDocument().getAllContent().contains("[10 log lines dropped]"));
    for (int round = 0; round < 4; ++round)
    {
        // Each round fills the queue to its limit without passing it, so the document grows by
        // full batches and its own line limit is what gets tested.
        for (std::size_t i = 0; i < LoggerOutputView::kMaxPendingLines; ++i)
            view.Print("more\n");
        view.Drain();
    }
    EXPECT_LE(view.GetDocument().getNumLines(), LoggerOutputView::kMaxDocumentLines + 1);
}

} // namespace
