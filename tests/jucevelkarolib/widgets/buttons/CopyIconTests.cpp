/*
 * Builds a copy icon from an element string and checks how its status, its copy or paste mode and
 * its flash decide its colours, tooltip and visibility. The tests call UpdateStatus,
 * SetCopyPasteMode and timerCallback directly, so no real clock or second icon is needed. Status 3
 * is the active one, and several checks depend on the order in which it is entered and left.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CopyIcon;

class CopyIconTest : public WidgetFixture
{
protected:
    CopyIcon* BuildIcon(const std::string& extra = "")
    {
        // The index is given as an expression, 1+1, and reads back as 2. The active circle colour
        // FF8080FF reads back as FF6262C4: 128 * 10 / 13 is about 98, or 0x62, and 255 * 10 / 13
        // is about 196, or 0xC4.
        if (!Build(R"(<copyicon title="copy" x="0" y="0" w="20" h="20" index="1+1" default-color="FF111111" )"
                   R"(selected-color="FF222222" active-color="FF333333" default-circle-color="FF444444" )"
                   R"(active-circle-color="FF8080FF" )" +
                   extra + "/>"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<CopyIcon>("copy");
    }
};

TEST_F(CopyIconTest, StatusColoursTheGlyphAndTheCircle)
{
    CopyIcon* icon = BuildIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetIndex(), 2);
    // Both active circles are the given colour darkened to 10/13.
    EXPECT_EQ(icon->GetColours()[CopyIcon::kActiveCircle], juce::Colour(0xFF6262C4u));
    struct Case
    {
        int status;
        std::uint32_t glyph;
        std::uint32_t circle;
    };
    // Statuses 2 and 0 come after the highlighted ones, so they also show that the default colours
    // return.
    for (const Case& c : {Case{1, 0xFF222222u, 0xFF6262C4u}, Case{3, 0xFF333333u, 0xFF6262C4u},
                          Case{2, 0xFF111111u, 0xFF444444u}, Case{0, 0xFF111111u, 0xFF444444u}})
    {
        // The first argument is one less than the icon's own index: 1 reaches the icon whose index
        // is 2, and 0 does not.
        icon->UpdateStatus(1, c.status);
        EXPECT_EQ(icon->GetStatus(), c.status);
        EXPECT_EQ(icon->GetTextColour(), juce::Colour(c.glyph)) << c.status;
        EXPECT_EQ(icon->GetCircleColour(), juce::Colour(c.circle)) << c.status;
    }
    icon->UpdateStatus(0, 3);
    EXPECT_EQ(icon->GetStatus(), 0) << "another icon's index changes nothing";
}

TEST_F(CopyIconTest, ShowOnCopyAndTooltipsFollowTheMode)
{
    CopyIcon* icon = BuildIcon(R"(show-on-copy="1" tooltip-copy="Copy" tooltip-paste="Paste")");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTooltip(), "Copy");
    icon->UpdateStatus(1, 3);
    EXPECT_TRUE(icon->isVisible());
    icon->SetCopyPasteMode(1);
    EXPECT_EQ(icon->GetTooltip(), CopyIcon::kCancelTooltip);
    icon->UpdateStatus(1, 0);
    EXPECT_TRUE(icon->isVisible()) << "in paste mode the icon stays";
    icon->SetCopyPasteMode(0);
    EXPECT_EQ(icon->GetTooltip(), "Copy");
    // Hiding happens on the step out of status 3, so the icon has to enter it again before it can
    // leave it in copy mode.
    icon->UpdateStatus(1, 3);
    icon->UpdateStatus(1, 0);
    EXPECT_FALSE(icon->isVisible()) << "leaving the active status in copy mode hides it";
    icon->UpdateStatus(1, 3);
    EXPECT_TRUE(icon->isVisible()) << "entering the active status shows it again";
}

TEST_F(CopyIconTest, APasteTooltipNeedsACopyTooltip)
{
    CopyIcon* icon = BuildIcon(R"(tooltip-paste="Paste")");
    ASSERT_NE(icon, nullptr);
    icon->SetCopyPasteMode(1);
    EXPECT_EQ(icon->GetTooltip(), "");
}

TEST_F(CopyIconTest, FlashRunsThreePhasesAndSettles)
{
    CopyIcon* icon = BuildIcon();
    ASSERT_NE(icon, nullptr);
    icon->StartFlash();
    int ticks = 0;
    // The limit of 200 ticks turns a flash that never ends into a failed count instead of a
    // hanging test.
    while (icon->IsFlashing() && ticks < 200)
    {
        icon->timerCallback();
        ++ticks;
        // 0.48 is 12 / 25: at the thirteenth tick, twelve of the twenty-five steps from the
        // default to the active colour are done.
        if (ticks == 13)
            EXPECT_EQ(icon->GetTextColour(),
                      juce::Colour(0xFF111111u).interpolatedWith(juce::Colour(0xFF333333u), 0.48f));
    }
    EXPECT_EQ(ticks, 78) << "three phases of 26 ticks";
    EXPECT_FALSE(icon->isTimerRunning());
    EXPECT_EQ(icon->GetTextColour(), juce::Colour(0xFF111111u));
}

} // namespace
