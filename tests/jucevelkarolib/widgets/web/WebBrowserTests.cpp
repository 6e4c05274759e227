#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/web/VelkaroWebBrowserComponent.h"
#include "jucevelkarolib/src/widgets/web/WebBrowser.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::WebBrowser;
#if JUCE_WEB_BROWSER
using Velkaro::JuceVelkaroLib::VelkaroWebBrowserComponent;
#endif
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class WebBrowserTest : public WidgetFixture
{
protected:
    // Every browser made is deleted before the toolkit shuts down: deleting
    // one while its page events are on their way would hang, and one never
    // deleted would leave its child process running.
    void TearDown() override
    {
        mRoot->RemoveAllAttachedComponents();
#if JUCE_WEB_BROWSER
        for (int waited = 0; waited < 8 && VelkaroWebBrowserComponent::RetiredCount() > 0; ++waited)
            Pump(VelkaroWebBrowserComponent::kRetireDelayMs);
        EXPECT_EQ(VelkaroWebBrowserComponent::RetiredCount(), 0u);
#endif
        WidgetFixture::TearDown();
    }

    WebBrowser* BuildBrowser(const std::string& attributes)
    {
        if (!Build(R"(<webbrowser title="web" x="0" y="0" w="300" h="200" )" + attributes + "/>"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<WebBrowser>("web");
    }
};

TEST_F(WebBrowserTest, ShowsLoadingUntilAPageCoversIt)
{
    WebBrowser* web = BuildBrowser(R"(url="file:///tmp/page.html" hide="1")");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetText(), "Loading...");
    EXPECT_EQ(web->GetBackgroundColour(), juce::Colours::white);
    EXPECT_EQ(web->GetURL(), "file:///tmp/page.html");
    EXPECT_FALSE(web->HasEmbeddedBrowser()) << "no browser while hidden";
    web->SetURL("file:///tmp/other.html");
    EXPECT_EQ(web->GetURL(), "file:///tmp/other.html");
    // Without a web engine, showing and hiding keep the placeholder.
    web->setVisible(true);
    EXPECT_EQ(web->HasEmbeddedBrowser(), WebBrowser::HasWebEngine());
    web->setVisible(false);
    EXPECT_FALSE(web->HasEmbeddedBrowser());
}

// The two page signals are there by their names whether or not this build
// has a web engine; each carries the address of its page.
TEST_F(WebBrowserTest, PageSignalsCarryTheAddressUnderTheirNames)
{
    WebBrowser* web = BuildBrowser(R"(url="about:blank" hide="1")");
    ASSERT_NE(web, nullptr);
    const struct
    {
        const char* signal;
        bool started;
    } cases[] = {{"newurl", true}, {"newurlfinished", false}};
    for (const auto& c : cases)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(web->GetSignal(c.signal, entry)) << c.signal;
        std::vector<std::string> heard;
        auto* signal = boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value);
        ASSERT_NE(signal, nullptr) << c.signal;
        const boost::signals2::scoped_connection connection =
            signal->connect([&heard](const std::string& url) { heard.push_back(url); });
        if (c.started)
            web->OnPageStarted("file:///tmp/page.html");
        else
            web->OnPageFinished("file:///tmp/page.html");
        EXPECT_EQ(heard, std::vector<std::string>{"file:///tmp/page.html"}) << c.signal;
    }
}

TEST_F(WebBrowserTest, EmbeddedBrowserLivesWhileVisible)
{
    if (!WebBrowser::HasWebEngine())
        GTEST_SKIP() << "this build has no web engine";
    WebBrowser* web = BuildBrowser(R"(url="about:blank" hide="1")");
    ASSERT_NE(web, nullptr);
    for (int round = 0; round < 2; ++round)
    {
        web->setVisible(true);
        EXPECT_TRUE(web->HasEmbeddedBrowser());
        EXPECT_EQ(web->getNumChildComponents(), 1);
        web->setVisible(false);
        EXPECT_FALSE(web->HasEmbeddedBrowser());
        EXPECT_EQ(web->getNumChildComponents(), 0);
    }
#if JUCE_WEB_BROWSER
    // Hidden browsers are deleted shortly after, page events on their way or
    // not, and so is the one of a widget that goes while it shows.
    web->setVisible(true);
    mRoot->RemoveAllAttachedComponents();
    Pump(3 * VelkaroWebBrowserComponent::kRetireDelayMs);
    EXPECT_EQ(VelkaroWebBrowserComponent::RetiredCount(), 0u);
#endif
}

#if JUCE_WEB_BROWSER
// The page events reach the owner's signals and the log; every page may
// load, and a new window opens nothing. No page is actually loaded.
TEST_F(WebBrowserTest, PageEventsAreSignalledAndLogged)
{
    if (!WebBrowser::HasWebEngine())
        GTEST_SKIP() << "no web engine here";
    WebBrowser* web = BuildBrowser(R"(url="about:blank" hide="1")");
    ASSERT_NE(web, nullptr);
    std::vector<std::string> started;
    std::vector<std::string> finished;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(web->GetSignal("newurl", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
        ->connect([&started](const std::string& url) { started.push_back(url); });
    ASSERT_TRUE(web->GetSignal("newurlfinished", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
        ->connect([&finished](const std::string& url) { finished.push_back(url); });

    declarativeui_test::LogCapture log;
    auto page = std::make_unique<VelkaroWebBrowserComponent>(web);
    for (const char* url : {"file:///tmp/page.html", "https://example.invalid/", ""})
        EXPECT_TRUE(page->pageAboutToLoad(url)) << url;
    page->pageFinishedLoading("file:///tmp/page.html");
    page->newWindowAttemptingToLoad("https://example.invalid/popup");
    EXPECT_EQ(started, (std::vector<std::string>{"file:///tmp/page.html", "https://example.invalid/", ""}));
    EXPECT_EQ(finished, std::vector<std::string>{"file:///tmp/page.html"});
    EXPECT_EQ(log.Count("gui", "info", "[WebBrowser] Trying to load url file:///tmp/page.html"), 1u);
    EXPECT_EQ(log.Count("gui", "info", "[WebBrowser] Finished to load url file:///tmp/page.html"), 1u);
    EXPECT_EQ(log.Count("gui", "info", "[WebBrowser] Trying to load window https://example.invalid/popup"),
              1u);

    // A retired browser has no owner any more: its events are only logged.
    VelkaroWebBrowserComponent* retired = page.get();
    VelkaroWebBrowserComponent::Retire(std::move(page));
    EXPECT_TRUE(retired->pageAboutToLoad("about:blank"));
    retired->pageFinishedLoading("about:blank");
    EXPECT_EQ(started.size(), 3u);
    EXPECT_EQ(finished.size(), 1u);
    Pump(3 * VelkaroWebBrowserComponent::kRetireDelayMs);
    EXPECT_EQ(VelkaroWebBrowserComponent::RetiredCount(), 0u);
}
#endif

} // namespace
