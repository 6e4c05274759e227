/*
 * Checks the text of a peak display that follows two level parameters and an optional mode
 * parameter. Changes to a level raise a remembered maximum. With hold on, the maximum is shown
 * when the timer expires, while full scale shows at once and a double click shows it on demand.
 * The tests call timerCallback themselves instead of waiting, and they go by the text, the hold
 * time and the timer state.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/VuMeterPeakDisplay.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::VuMeterPeakDisplay;

class VuMeterPeakDisplayTest : public WidgetFixture
{
protected:
    // Levels 1 and 2; the mode parameter 3 has four items.
    VuMeterPeakDisplay* BuildDisplay(const std::string& attributes = R"(param="3")")
    {
        mTable.parameters[1] = WidgetParam{"left", {}, 0.0f};
        mTable.parameters[2] = WidgetParam{"right", {}, 0.0f};
        mTable.parameters[3] = WidgetParam{"hold", {"Off", "Free", "1.5 s", "3 s"}, 0.0f};
        if (!Build(
                R"(<vumeterpeak title="peak" x="0" y="0" w="60" h="20" )" + attributes +
                R"(><multiple_params param="1" title="l"/><multiple_params param="2" title="r"/></vumeterpeak>)"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<VuMeterPeakDisplay>("peak");
    }

    // Aims at the middle of the item's quarter of the range so that rounding cannot pick a
    // neighbour: index 2 becomes 2.5 / 4 = 0.625.
    void SetMode(int index) { mBuilder->Change(3, (static_cast<float>(index) + 0.5f) / 4.0f); }
};

TEST_F(VuMeterPeakDisplayTest, PeaksReadInDecibels)
{
    struct Case
    {
        float peak;
        bool unit;
        const char* text;
    };
    // 0.5 is 20 x log10(0.5) = -6.02 dB. 0.9995 is -0.004 dB and keeps its minus sign after
    // rounding, and CLIP starts at 1.0. Zero, negative values and NaN have no logarithm to show
    // and read -inf.
    const Case cases[] = {
        {0.5f, true, "-6.0 dB\n"},     {0.5f, false, "-6.0\n"}, {0.9995f, true, "-0.0 dB\n"},
        {1.0f, true, "CLIP"},          {0.0f, true, "-inf"},    {-0.5f, true, "-inf"},
        {std::nanf(""), true, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VuMeterPeakDisplay::PeakText(c.peak, c.unit), c.text) << c.peak;
}

TEST_F(VuMeterPeakDisplayTest, HoldShowsTheMaximumWhenItExpires)
{
    VuMeterPeakDisplay* display = BuildDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetText(), "-inf");
    SetMode(2);
    EXPECT_TRUE(display->IsHoldOn());
    EXPECT_EQ(display->GetHoldTime(), 1500);
    mBuilder->Change(1, 0.5f);
    EXPECT_TRUE(display->isTimerRunning());
    EXPECT_EQ(display->getTimerInterval(), 1500);
    EXPECT_EQ(display->GetText(), "-inf") << "held: the text waits";
    // Falls into the running hold and is smaller than the 0.5 of the other level, so it must not
    // replace the maximum.
    mBuilder->Change(2, 0.25f);
    display->timerCallback();
    EXPECT_EQ(display->GetText(), "-6.0 dB\n") << "the larger of the two levels";
    EXPECT_FALSE(display->isTimerRunning());

    // Full scale shows at once and cancels the hold.
    mBuilder->Change(1, 0.1f);
    ASSERT_TRUE(display->isTimerRunning());
    mBuilder->Change(2, 1.0f);
    EXPECT_EQ(display->GetText(), "CLIP");
    EXPECT_FALSE(display->isTimerRunning());
    mBuilder->Change(2, 0.1f);
    ASSERT_TRUE(display->isTimerRunning());
    // Full scale for cancelling the hold begins at 0.999, but the text is still computed: -0.009
    // dB reads -0.0, not CLIP.
    mBuilder->Change(1, 0.999f);
    EXPECT_EQ(display->GetText(), "-0.0 dB\n") << "0.999 counts as full scale";
    EXPECT_FALSE(display->isTimerRunning());

    // Index 1 lets a running hold expire and starts no new one; 0 stops it.
    mBuilder->Change(2, 0.2f);
    ASSERT_TRUE(display->isTimerRunning());
    // The hold that is already running keeps its timer and its 1500 ms. Only the next change finds
    // hold switched off.
    SetMode(1);
    EXPECT_FALSE(display->IsHoldOn());
    EXPECT_EQ(display->GetHoldTime(), 1500) << "index 1 keeps the hold time";
    EXPECT_TRUE(display->isTimerRunning());
    display->timerCallback();
    mBuilder->Change(2, 0.3f);
    EXPECT_FALSE(display->isTimerRunning());
    SetMode(3);
    mBuilder->Change(2, 0.2f);
    EXPECT_EQ(display->GetHoldTime(), 3000);
    EXPECT_EQ(display->getTimerInterval(), 3000);
    // Unlike index 1, index 0 stops the timer immediately and sets the hold time to 0.
    SetMode(0);
    EXPECT_FALSE(display->isTimerRunning());
    EXPECT_EQ(display->GetHoldTime(), 0);
}

TEST_F(VuMeterPeakDisplayTest, ResetTimeIsReadAsAPlainInteger)
{
    struct Case
    {
        const char* attributes;
        int holdTime;
    };
    // Digits are read up to the first other character, so 250ms gives 250 and a word gives 0. The
    // mode parameter stands at its first item here, yet the element's time counts, because the
    // mode takes effect only when it changes.
    const Case cases[] = {
        {R"(param="3")", 1500},
        {R"(param="3" reset-time="700")", 700},
        {R"(param="3" reset-time="250ms")", 250},
        {R"(param="3" reset-time="soon")", 0},
    };
    for (const Case& c : cases)
    {
        VuMeterPeakDisplay* display = BuildDisplay(c.attributes);
        ASSERT_NE(display, nullptr) << c.attributes;
        EXPECT_EQ(display->GetHoldTime(), c.holdTime) << c.attributes;
        // The next round builds a display with the same title, so the old one has to leave the
        // tree first.
        mRoot->RemoveAllAttachedComponents();
    }
}

// The levels come from the parameter list only: a lone parameter binds no
// level, and the element is refused.
TEST_F(VuMeterPeakDisplayTest, AnElementWithoutALevelListIsRefused)
{
    mTable.parameters[1] = WidgetParam{"left", {}, 0.0f};
    EXPECT_FALSE(Build(R"(<vumeterpeak title="peak" x="0" y="0" w="60" h="20" param="1"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Init failed, no param id defined for component"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(VuMeterPeakDisplayTest, DoubleClickShowsTheLevelNow)
{
    // The single parameter repeats the first level here, and display-dB set to 0 drops the unit
    // from the text.
    VuMeterPeakDisplay* display = BuildDisplay(R"(param="1" display-dB="0")");
    ASSERT_NE(display, nullptr);
    mBuilder->Change(1, 0.5f);
    EXPECT_EQ(display->GetText(), "-inf") << "without hold only full scale or a double click show";
    display->mouseDoubleClick(MouseAt(*display, 5, 5));
    EXPECT_EQ(display->GetText(), "-6.0\n");
    // The single binding equal to the first level is no mode parameter: it
    // stays a level, and full scale on it shows at once.
    mBuilder->Change(1, 1.0f);
    EXPECT_EQ(display->GetText(), "CLIP");
    EXPECT_FALSE(display->IsHoldOn());
}

TEST_F(VuMeterPeakDisplayTest, DoubleClickLeavesARunningHoldAlone)
{
    VuMeterPeakDisplay* display = BuildDisplay();
    ASSERT_NE(display, nullptr);
    SetMode(2);
    mBuilder->Change(1, 0.5f);
    ASSERT_TRUE(display->isTimerRunning());
    display->mouseDoubleClick(MouseAt(*display, 5, 5));
    // The double click shows the maximum so far and then starts a new one. That is why the 0.25
    // that follows reads -12.0 afterwards and not -6.0 again.
    EXPECT_EQ(display->GetText(), "-6.0 dB\n");
    EXPECT_TRUE(display->isTimerRunning()) << "the hold still expires on its own";
    mBuilder->Change(1, 0.25f);
    // In contrast to the double click, ResetPeak also ends the running hold.
    display->ResetPeak();
    EXPECT_EQ(display->GetText(), "-12.0 dB\n");
    EXPECT_FALSE(display->isTimerRunning());
}

} // namespace
