/*
 * Checks the status bar family from three sides: the percent text as a plain function, the
 * elements the builder turns into bars, and the pixels they paint. A bar is run either directly
 * through SetValue() or, when its element names a param, by changes sent through the builder. Bars
 * that hide when idle are compared before and after they run.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/info/StatusBar.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CircularStatusBar;
using Velkaro::JuceVelkaroLib::IPollingStatusBar;
using Velkaro::JuceVelkaroLib::IStatusBar;
using Velkaro::JuceVelkaroLib::ProgressBar;
using Velkaro::JuceVelkaroLib::StatusBar;
using Velkaro::JuceVelkaroLib::StatusBarControlled;

class StatusBarTest : public WidgetFixture
{
};

// Without concatenation the prefix is left out, as "Loading" shows. 0.125 is 12.5 percent and
// gives 13, where rounding half to even would give 12. Values outside 0 to 1, such as 1.5 and
// -0.1, give no number, which leaves just "Import: " or an empty text.
TEST_F(StatusBarTest, PercentTextsRoundHalfAwayFromZero)
{
    struct Case
    {
        double v;
        const char* prefix;
        bool concatenate;
        const char* text;
    };
    const Case cases[] = {
        {0.42, "Loading", false, "42%"},   {0.125, "", false, "13%"}, {0.3, "Import", true, "Import: 30%"},
        {1.5, "Import", true, "Import: "}, {-0.1, "", false, ""},     {1.0, "", false, "100%"}};
    for (const Case& c : cases)
        EXPECT_EQ(IPollingStatusBar::PercentText(c.v, c.prefix, c.concatenate), c.text) << c.v;
}

TEST_F(StatusBarTest, BoundBarShowsRunningProgressAndStopsAfterItsTime)
{
    // The parameter must be in the table before the build, since the element refers to it by its
    // id, 20.
    mTable.parameters[20] = WidgetParam{"Progress"};
    ASSERT_TRUE(Build(R"(<progressbar title="p" param="20" time-to-hide="60" x="0" y="0" w="100" h="10"/>)"))
        << mBuilder->GetLastError();
    // An element with a param gives the controlled form of the bar, which takes its value from the
    // parameter.
    auto* bar = Widget<StatusBarControlled<ProgressBar>>("p");
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsActive());
    mBuilder->Change(20, 0.25f);
    EXPECT_TRUE(bar->IsActive());
    EXPECT_EQ(bar->GetText(), "25%");
    mBuilder->Change(20, 0.5f);
    EXPECT_EQ(bar->GetText(), "50%");
    // Reaching 1 starts the end of the run. The next check comes before any message is pumped, so
    // the bar must still be active there; PumpUntil() then lets its time pass.
    mBuilder->Change(20, 1.0f);
    EXPECT_TRUE(bar->IsActive()) << "drawn full until its time is over";
    EXPECT_TRUE(PumpUntil([&] { return !bar->IsActive(); })) << "hidden once its time is over";
}

TEST_F(StatusBarTest, ElementsBuildTheirClassesAndCircularBarsNeedTheirSizes)
{
    ASSERT_TRUE(Build(R"(<statusbar title="s" x="0" y="0" w="100" h="10"/>
                         <progressbar title="p" full-hide="1" x="0" y="20" w="100" h="10"/>
                         <circularstatusbar title="c" radius="10" thickness="2" x="0" y="40" w="30" h="30"/>)"))
        << mBuilder->GetLastError();
    EXPECT_NE(Widget<StatusBar>("s"), nullptr);
    EXPECT_NE(Widget<ProgressBar>("p"), nullptr);
    ASSERT_NE(Widget<CircularStatusBar>("c"), nullptr);
    EXPECT_FLOAT_EQ(Widget<CircularStatusBar>("c")->GetRadius(), 10.0f);
    Widget<StatusBar>("s")->SetValue(0.5, true);
    EXPECT_TRUE(Widget<StatusBar>("s")->IsActive());
    Widget<StatusBar>("s")->Stop();
    // Stopping drops the inner toolkit bar, so a pointer obtained from GetToolkitBar() must not be
    // kept across Stop().
    EXPECT_EQ(Widget<StatusBar>("s")->GetToolkitBar(), nullptr);

    // A new builder and an emptied root keep the bars built above, among them one also titled "c",
    // out of the failing build.
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mRoot->RemoveAllAttachedComponents();
    // The same circular bar with its thickness left out; the message starts with the title of the
    // element at fault.
    EXPECT_FALSE(Build(R"(<circularstatusbar title="c" radius="10" x="0" y="40" w="30" h="30"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("c: Attribute (thickness) required not defined"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(StatusBarTest, TheBarIsDrawnOverItsBackgroundAndInsideItsCorners)
{
    // Four bars share their colours: "p" is plain, "r" has rounded corners, "h" and "i" hide when
    // idle. "i" is never given a value, so it stands for the idle state.
    ASSERT_TRUE(Build(R"(<progressbar title="p" bg-color="ff000000" fg-color="ffffffff"
                                      x="0" y="0" w="100" h="20"/>
                         <progressbar title="r" bg-color="ff000000" fg-color="ffffffff"
                                      rounded-corners-size="8" x="0" y="30" w="100" h="20"/>
                         <progressbar title="h" bg-color="ff000000" fg-color="ffffffff" full-hide="1"
                                      x="0" y="60" w="100" h="20"/>
                         <progressbar title="i" bg-color="ff000000" fg-color="ffffffff" full-hide="1"
                                      x="0" y="90" w="100" h="20"/>)"))
        << mBuilder->GetLastError();
    // A bar that hides when idle shows nothing, background included, until
    // it runs.
    juce::Image idle(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(idle);
        Widget<ProgressBar>("i")->Paint(g);
    }
    EXPECT_EQ(idle.getPixelAt(25, 10).getAlpha(), 0);
    EXPECT_EQ(idle.getPixelAt(75, 10).getAlpha(), 0);
    for (const char* name : {"p", "r", "h"})
    {
        auto* bar = Widget<ProgressBar>(name);
        ASSERT_NE(bar, nullptr) << name;
        // Half of 100 pixels fills x from 0 to 50, so x = 25 lies in the bar and x = 75 in the
        // background, both far from the edge between them.
        bar->SetValue(0.5, true);
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        {
            juce::Graphics g(image);
            bar->Paint(g);
        }
        EXPECT_EQ(image.getPixelAt(25, 10).getARGB(), 0xffffffffu) << name << ": the bar";
        EXPECT_EQ(image.getPixelAt(75, 10).getARGB(), 0xff000000u) << name << ": the background";
        // The corner pixel is read for "r" alone, the bar with a corner size; it stays transparent
        // because the image began that way.
        if (std::string(name) == "r")
            EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "a rounded corner stays clear";
    }
}

// A parameter that carries data has no float to show as progress, so the build fails instead of
// giving a bar that never moves.
TEST_F(StatusBarTest, BoundBarRefusesADataProgress)
{
    WidgetParam data{"Blob"};
    data.isData = true;
    mTable.parameters[21] = data;
    EXPECT_FALSE(Build(R"(<progressbar title="p" param="21" x="0" y="0" w="100" h="10"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("StatusBar first param should be a float (Progress)"),
              std::string::npos)
        << mBuilder->GetLastError();
}

} // namespace
