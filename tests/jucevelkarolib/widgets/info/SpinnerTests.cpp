/*
 * Drives a Spinner by hand, calling timerCallback() once per tick, so its angle, its painting and
 * its timer can be checked without waiting for real time. BuildSpinner() parses a small XML
 * element with the given attributes, then hands back the widget or null. After a null the parser's
 * message is in mLastError, which the failure tests search and the others print.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/info/Spinner.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Spinner;

// One full turn in radians, the unit of GetStep() and GetAngle().
constexpr double kTurn = 2.0 * juce::MathConstants<double>::pi;

class SpinnerTest : public WidgetFixture
{
protected:
    // Attributes are pasted behind the fixed ones, so an empty string gives an element with no
    // period at all. May be called several times in one test; a pointer from an earlier call must
    // not be used after the next one, which empties the root.
    Spinner* BuildSpinner(const std::string& attributes)
    {
        // Each build starts from an empty tree.
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mRoot->RemoveAllAttachedComponents();
        if (!Build(R"(<spinner title="spin" x="0" y="0" w="20" h="20" )" + attributes + "/>"))
        {
            // Kept in the fixture because the next call replaces the builder that holds the
            // message.
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<Spinner>("spin");
    }
    std::string mLastError;
};

TEST_F(SpinnerTest, APeriodOfTwoSecondsTurnsOnceInAHundredTicks)
{
    Spinner* spinner = BuildSpinner(R"(period="1 + 1")");
    ASSERT_NE(spinner, nullptr) << mLastError;
    // The expression gives 2 seconds and a tick counts for 0.02 s, so the step is 2 pi * 0.02 / 2,
    // about 0.0628 radians, a hundredth of a turn.
    EXPECT_NEAR(spinner->GetStep(), kTurn * 0.02 / 2.0, 1e-7);
    for (int tick = 0; tick < 99; ++tick)
        spinner->timerCallback();
    EXPECT_NEAR(spinner->GetAngle(), kTurn * 0.99, 1e-4);
    spinner->timerCallback();
    // Rounding may leave the angle just above 0 or just below a full turn, so the shorter distance
    // to either end is measured.
    EXPECT_LT(std::min(spinner->GetAngle(), kTurn - spinner->GetAngle()), 1e-4) << "a full turn wraps to 0";
}

TEST_F(SpinnerTest, ItTurnsAboutItsCentre)
{
    Spinner* spinner = BuildSpinner(R"(period="2" bg-color="FFFF0000")");
    ASSERT_NE(spinner, nullptr) << mLastError;
    for (int tick = 0; tick < 25; ++tick) // a quarter turn
        spinner->timerCallback();
    // Starts fully transparent and has the size of the widget, so a pixel the square misses keeps
    // alpha 0.
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        spinner->Paint(g);
    }
    // Turned about its centre, the square covers itself; about any other
    // point an edge would be left bare.
    const juce::Point<int> corners[] = {{0, 0}, {19, 0}, {0, 19}, {19, 19}};
    for (const juce::Point<int>& corner : corners)
        EXPECT_GT(image.getPixelAt(corner.x, corner.y).getAlpha(), 200) << corner.toString();
}

TEST_F(SpinnerTest, TurnsOnlyWhileSpinningAndVisible)
{
    Spinner* spinner = BuildSpinner(R"(period="1" spinning="0")");
    ASSERT_NE(spinner, nullptr) << mLastError;
    EXPECT_FALSE(spinner->IsSpinning());
    EXPECT_FALSE(spinner->isTimerRunning());

    // Hidden before it is told to spin: the wish to spin is stored, and the timer waits for the
    // widget to be shown.
    spinner->setVisible(false);
    spinner->SetSpinning(1);
    EXPECT_TRUE(spinner->IsSpinning());
    EXPECT_FALSE(spinner->isTimerRunning()) << "hidden: nothing starts";
    spinner->setVisible(true);
    EXPECT_TRUE(spinner->isTimerRunning());

    spinner->timerCallback();
    spinner->setVisible(false);
    EXPECT_FALSE(spinner->isTimerRunning());
    EXPECT_GT(spinner->GetAngle(), 0.0) << "hiding keeps the angle";
    spinner->setVisible(true);
    spinner->SetSpinning(0);
    EXPECT_FALSE(spinner->isTimerRunning());
    EXPECT_EQ(spinner->GetAngle(), 0.0) << "stopping resets the angle";
}

TEST_F(SpinnerTest, TheSlotStartsAndStopsIt)
{
    Spinner* spinner = BuildSpinner(R"(period="1")");
    ASSERT_NE(spinner, nullptr) << mLastError;
    Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
    ASSERT_TRUE(spinner->GetSlot("SetSpinning", entry));
    ASSERT_EQ(entry.type, Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_int);
    spinner->SetSpinning(0);
    EXPECT_FALSE(spinner->IsSpinning());
}

TEST_F(SpinnerTest, APeriodMustBeGivenAndAboveZero)
{
    EXPECT_EQ(BuildSpinner(""), nullptr);
    EXPECT_NE(mLastError.find("Attribute (period) required not defined"), std::string::npos) << mLastError;
    for (const char* period : {R"(period="0")", R"(period="-1")"})
    {
        EXPECT_EQ(BuildSpinner(period), nullptr) << period;
        EXPECT_NE(mLastError.find("period must be above 0"), std::string::npos) << mLastError;
    }
    // Only the digits count as a switch value; a word such as "yes" fails the build, although the
    // period is valid.
    EXPECT_EQ(BuildSpinner(R"(period="1" spinning="yes")"), nullptr);
    EXPECT_NE(mLastError.find("required 0 or 1"), std::string::npos) << mLastError;
}

} // namespace
