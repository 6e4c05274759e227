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

TEST_F(LoggerOutputViewTest, LinesTakeTheColourOfTheirLevel)
{
    using Tok = LoggerOutputView::CodeTok;
    struct Case
    {
        const char* line;
        int previous;
        int type;
    };
    for (const Case& c : {Case{"12:00 [gui] warning : low memory", Tok::kInfo, Tok::kWarning},
                          Case{"12:00 [gui] debug : an error was expected", Tok::kInfo, Tok::kError},
                          Case{"no level at all", Tok::kWarning, Tok::kWarning},
                          Case{"no level at all", Tok::kDebug, Tok::kDebug}})
        EXPECT_EQ(Tok::TypeOfLine(c.line, c.previous), c.type) << c.line;
    Tok tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    EXPECT_EQ(scheme.types[Tok::kWarning].colour, juce::Colour(255, 165, 0));
    EXPECT_EQ(scheme.types[Tok::kDebug].colour, juce::Colour(0, 0, 255));
}

TEST_F(LoggerOutputViewTest, BecomesTheSinkWhileItExists)
{
    ASSERT_TRUE(Build(R"(<logger_output title="log" x="0" y="0" w="400" h="200"/>)"))
        << mBuilder->GetLastError();
    auto* view = Widget<LoggerOutputView>("log");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetLogger().GetOutput(), view);
    view->Print("first line\n");
    view->Drain();
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("first line"));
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
    EXPECT_EQ(view.GetDocument().getNumLines(), kThreads * kLines + 1);

    // More lines than the queue holds: the oldest go, and the view says so.
    for (std::size_t i = 0; i < LoggerOutputView::kMaxPendingLines + 10; ++i)
        view.Print("burst\n");
    view.Drain();
    EXPECT_TRUE(view.GetDocument().getAllContent().contains("[10 log lines dropped]"));
    for (int round = 0; round < 4; ++round)
    {
        for (std::size_t i = 0; i < LoggerOutputView::kMaxPendingLines; ++i)
            view.Print("more\n");
        view.Drain();
    }
    EXPECT_LE(view.GetDocument().getNumLines(), LoggerOutputView::kMaxDocumentLines + 1);
}

} // namespace
