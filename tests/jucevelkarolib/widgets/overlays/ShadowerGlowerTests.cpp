/*
 * Checks two decorators that each wrap one child, a shadow and a glow, whose look follows that
 * child. Their measures are given for the size they are built with, and a later resize must scale
 * radius, offset and thickness along. The shadow tests read the computed shadow, the shown state
 * or painted pixels, and the glow test probes points of the outline path. Builds within a test
 * reuse the same titles, so the root is emptied between them.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/overlays/Glower.h"
#include "jucevelkarolib/src/widgets/overlays/Shadower.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::Glower;
using Velkaro::JuceVelkaroLib::Shadower;

class ShadowerGlowerTest : public WidgetFixture
{
protected:
    // The child button covers x from 10 to 70 and y from 10 to 40; the pixels probed in
    // ClipShadowLeavesTheChildFree depend on these bounds.
    Shadower* BuildShadower(const std::string& attributes)
    {
        if (!Build(R"(<shadower title="shade" x="0" y="0" w="100" h="60" )" + attributes +
                   R"(><button title="shade child" x="10" y="10" w="60" h="30"/></shadower>)"))
            return nullptr;
        return Widget<Shadower>("shade");
    }
};

TEST_F(ShadowerGlowerTest, TheShadowScalesWithTheHeight)
{
    Shadower* shadower = BuildShadower(R"(radius="6" off-x="3" off-y="1.5" alpha="1.5")");
    ASSERT_NE(shadower, nullptr) << mBuilder->GetLastError();
    // The size doubles from 100 x 60 to 200 x 120, so the radius goes from 6 to 12 and the offset
    // from (3, 1.5) to (6, 3).
    shadower->setSize(200, 120);
    const juce::DropShadow shadow = shadower->GetShadow();
    EXPECT_EQ(shadow.radius, 12);
    EXPECT_EQ(shadow.offset, juce::Point<int>(6, 3));
    EXPECT_EQ(shadow.colour.getAlpha(), 255) << "alpha above 1 is opaque";
    struct Case
    {
        const char* alpha;
        int opacity;
    };
    // Between the ends the opacity is the alpha times just under 256, cut;
    // without "alpha" it is 0.4.
    for (const Case& c : {Case{"-1", 0}, Case{"0.5", 127}, Case{"0.999", 255}, Case{"", 102}})
    {
        mRoot->RemoveAllAttachedComponents();
        // An empty string leaves the attribute out altogether, so the row tests the default and
        // not an empty value.
        shadower = BuildShadower(*c.alpha == '\0' ? std::string() : std::string("alpha=\"") + c.alpha + "\"");
        ASSERT_NE(shadower, nullptr);
        // 0.5 comes to just under 128 and is cut to 127; the default 0.4 comes to about 102.4 and
        // is cut to 102. Below 0 the opacity stops at 0.
        EXPECT_EQ(shadower->GetShadow().colour.getAlpha(), c.opacity) << c.alpha;
    }
}

TEST_F(ShadowerGlowerTest, TheToggleModeFollowsTheChildButton)
{
    struct Case
    {
        const char* mode;
        bool shownWhenOn;
        bool shownWhenOff;
    };
    // Without "toggle-mode" the shadow shows while the button is off.
    for (const Case& c :
         {Case{"1", false, true}, Case{"2", true, false}, Case{"0", true, true}, Case{"", false, true}})
    {
        // Mode 1 shows the shadow while the button is off, mode 2 while it is on, and mode 0 in
        // both states.
        Shadower* shadower =
            BuildShadower(*c.mode == '\0' ? std::string() : std::string("toggle-mode=\"") + c.mode + "\"");
        ASSERT_NE(shadower, nullptr) << mBuilder->GetLastError();
        EXPECT_TRUE(shadower->IsShown()) << "shown until the child reports";
        auto* button = Widget<Button>("shade child");
        // The test tells the shadower nothing here: the button's own state change has to reach it.
        button->SetToggleState(true);
        EXPECT_EQ(shadower->IsShown(), c.shownWhenOn) << c.mode;
        button->SetToggleState(false);
        EXPECT_EQ(shadower->IsShown(), c.shownWhenOff) << c.mode;
        button->setVisible(false);
        // The change is handed over by hand. The expectation holds for mode 0 as well, so a hidden
        // child outweighs the toggle mode.
        shadower->OnShowingChanged(button, false);
        EXPECT_FALSE(shadower->IsShown()) << "a hidden child has no shadow";
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(ShadowerGlowerTest, ClipShadowLeavesTheChildFree)
{
    Shadower* shadower = BuildShadower(R"(toggle-mode="0" clip-shadow="1" alpha="1" off-x="0" off-y="0")");
    ASSERT_NE(shadower, nullptr) << mBuilder->GetLastError();
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        shadower->Paint(g);
    }
    // (40, 25) lies inside the button, and (8, 25) two pixels left of its edge. With zero offset
    // the shadow spreads evenly, so it must reach that side.
    EXPECT_EQ(image.getPixelAt(40, 25).getAlpha(), 0) << "nothing under the child";
    EXPECT_GT(image.getPixelAt(8, 25).getAlpha(), 0) << "the shadow around it";
}

TEST_F(ShadowerGlowerTest, GlowFollowsTheRoundedEdges)
{
    struct Case
    {
        const char* mask;
        bool topLeftRounded;
        bool bottomLeftRounded;
        bool topRightRounded;
    };
    // The mask names edges, not single corners: 1 rounds both top corners and 4 both left ones, so
    // the top left corner is round in either case.
    for (const Case& c :
         {Case{"1", true, false, true}, Case{"4", true, true, false}, Case{"0", false, false, false}})
    {
        ASSERT_TRUE(Build(
            R"(<glower title="glow" x="0" y="0" w="100" h="50" glow-thickness="10" glow-color="FFFF8000">)"
            R"(<smartcomponent title="glow child" x="10" y="10" w="80" h="30" corner-radius="8" )"
            R"(rounded-corners=")" +
            std::string(c.mask) + R"("/></glower>)"))
            << mBuilder->GetLastError();
        auto* glower = Widget<Glower>("glow");
        ASSERT_NE(glower, nullptr);
        // The glower's own mask is cleared, so any rounding in the outline must come from the
        // child.
        glower->SetRoundedCorners(0);
        Widget<SmartComponent>("glow child")
            ->SetRoundedCorners(static_cast<std::uint32_t>(std::stoi(c.mask)));
        Widget<SmartComponent>("glow child")->SetCornerSize(8.0f);
        // The child spans (10, 10) to (90, 40), so the points probed are the centres of its corner
        // pixels. With radius 8 the arc's centre is (18, 18); (10.5, 10.5) is about 10.6 away and
        // falls outside.
        const juce::Path outline = glower->GetOutline();
        // A rounded corner leaves its very corner point outside the outline.
        EXPECT_EQ(!outline.contains(10.5f, 10.5f), c.topLeftRounded) << c.mask;
        EXPECT_EQ(!outline.contains(10.5f, 39.5f), c.bottomLeftRounded) << c.mask;
        EXPECT_EQ(!outline.contains(89.5f, 10.5f), c.topRightRounded) << c.mask;
        glower->setSize(200, 100);
        // The thickness of 10 doubles along with the size.
        EXPECT_FLOAT_EQ(glower->GetGlowWidth(), 20.0f);
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(ShadowerGlowerTest, DecoratorsNeedOneChildAndTheirAttributes)
{
    struct Case
    {
        std::string gui;
        const char* message;
    };
    // The last two glowers have no child either, yet the error names the absent attribute, so
    // attributes have to be checked before the children are counted.
    const Case cases[] = {
        {R"(<shadower title="s" x="0" y="0" w="10" h="10"/>)",
         "Shadower component s must have only one child."},
        {R"(<glower title="g" x="0" y="0" w="10" h="10" glow-thickness="2" glow-color="FFFFFFFF">)"
         R"(<smartcomponent title="a" x="0" y="0" w="5" h="5"/><smartcomponent title="b" x="0" y="0" w="5" h="5"/>)"
         R"(</glower>)",
         "Glower component g must have only one child."},
        {R"(<glower title="g" x="0" y="0" w="10" h="10" glow-color="FFFFFFFF"/>)", "glow-thickness"},
        {R"(<glower title="g" x="0" y="0" w="10" h="10" glow-thickness="2"/>)", "glow-color"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.gui)) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
        mRoot->RemoveAllAttachedComponents();
    }
}

} // namespace
