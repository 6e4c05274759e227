#include <cmath>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/info/LiveClock.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::LiveClock;

constexpr float kPi = 3.14159265f;

class LiveClockTest : public WidgetFixture
{
protected:
    LiveClock* BuildClock()
    {
        mTable.parameters[5] = WidgetParam{"phase", {}, 0.0f};
        mTable.parameters[6] = WidgetParam{"other", {}, 0.0f};
        if (!Build(
                R"(<liveclock title="clock" x="0" y="0" w="40" h="40" bg-color="FF404040" fg-color="FFFF0000">)"
                R"(<multiple_params param="5" title="a"/><multiple_params param="6" title="b"/></liveclock>)"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<LiveClock>("clock");
    }
};

TEST_F(LiveClockTest, TheTrailStaysMonotonicAcrossTwelveOClock)
{
    LiveClock* clock = BuildClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->GetAngles().empty());
    // The hand points at the value: at a quarter turn it reaches the right.
    mBuilder->Change(5, 0.25f);
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    clock->Paint(g);
    EXPECT_GT(image.getPixelAt(34, 20).getRed(), 200);
    EXPECT_LT(image.getPixelAt(6, 20).getRed(), 200) << "nothing of the hand on the left";

    mBuilder->Change(5, 0.9f);
    mBuilder->Change(5, 0.1f);
    ASSERT_EQ(clock->GetAngles().size(), 3u);
    EXPECT_NEAR(clock->GetAngles()[0], 0.2f * kPi, 1e-5f);
    EXPECT_NEAR(clock->GetAngles()[1], -0.2f * kPi, 1e-5f) << "unwrapped below the newest angle";
    // Only the first parameter drives the hand.
    mBuilder->Change(6, 0.5f);
    EXPECT_EQ(clock->GetAngles().size(), 3u);
}

// The tick at twelve o'clock is the disc's colour darkened to 5/7; each
// trail slice is the hand's colour at i/n of its opacity, the newest slice
// beside the hand the most opaque.
TEST_F(LiveClockTest, TheTickIsDarkerAndTheTrailFades)
{
    LiveClock* clock = BuildClock();
    ASSERT_NE(clock, nullptr);
    juce::Image before(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(before);
        clock->Paint(g);
    }
    EXPECT_EQ(before.getPixelAt(20, 8).getRed(), 45) << "0x40 x 5/7";
    EXPECT_EQ(before.getPixelAt(28, 28).getRed(), 0x40) << "no trail before the first value";

    // A quarter turn, then half a turn: one slice from three to six o'clock,
    // at half the hand's opacity over the grey disc.
    mBuilder->Change(5, 0.25f);
    mBuilder->Change(5, 0.5f);
    juce::Image after(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(after);
        clock->Paint(g);
    }
    const juce::Colour slice = after.getPixelAt(28, 28);
    EXPECT_NEAR(slice.getRed(), 0x40 + (255 - 0x40) / 2, 3);
    EXPECT_NEAR(slice.getGreen(), 0x40 / 2, 3);
    EXPECT_EQ(after.getPixelAt(12, 28).getRed(), 0x40) << "the slice covers only the hand's last move";
}

TEST_F(LiveClockTest, HistoryKeepsSixteenAngles)
{
    LiveClock* clock = BuildClock();
    ASSERT_NE(clock, nullptr);
    for (int i = 1; i <= 17; ++i)
        mBuilder->Change(5, static_cast<float>(i) / 40.0f);
    ASSERT_EQ(clock->GetAngles().size(), LiveClock::kHistory);
    EXPECT_NEAR(clock->GetAngles().back(), 2.0f * kPi * 2.0f / 40.0f, 1e-5f) << "the first angle was dropped";
}

TEST_F(LiveClockTest, ReflectsUnderItsElementNameWithTheComponentsAttributes)
{
    LiveClock* clock = BuildClock();
    ASSERT_NE(clock, nullptr);
    const auto& map = clock->GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "liveclock");
    EXPECT_NE(map.Find("fg-color"), nullptr);
}

} // namespace
