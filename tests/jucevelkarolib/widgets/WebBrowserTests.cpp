/*
 * Checks that the browser widget holds an embedded browser only while it is visible and the build
 * has a web engine. Both tests build the widget hidden from an XML element and then toggle its
 * visibility.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/WebBrowser.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::WebBrowser;

class WebBrowserTest : public WidgetFixture
{
protected:
    WebBrowser* BuildBrowser(const std::string& attributes)
    {
        // The attributes land inside the element's own tag. A failed build is reported here and
        // returns null, so callers assert the pointer before using it.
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
    // Compared with the build's own flag, so the line holds with an engine and without one.
    EXPECT_EQ(web->HasEmbeddedBrowser(), WebBrowser::HasWebEngine());
    web->setVisible(false);
    EXPECT_FALSE(web->HasEmbeddedBrowser());
}

TEST_F(WebBrowserTest, EmbeddedBrowserLivesWhileVisible)
{
    if (!WebBrowser::HasWebEngine())
        GTEST_SKIP() << "this build has no web engine";
    WebBrowser* web = BuildBrowser(R"(url="about:blank" hide="1")");
    ASSERT_NE(web, nullptr);
    // The second round shows that a browser can be made again after hiding removed the first.
    for (int round = 0; round < 2; ++round)
    {
        web->setVisible(true);
        EXPECT_TRUE(web->HasEmbeddedBrowser());
        web->setVisible(false);
        EXPECT_FALSE(web->HasEmbeddedBrowser());
    }
}

} // namespace
