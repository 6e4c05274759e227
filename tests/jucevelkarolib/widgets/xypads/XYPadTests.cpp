/*
 * Builds XY controls from XML markup through the widget fixture, drives them with synthetic mouse
 * events or explicit animation times, and checks both where they end up and what they write.
 * Parameter changes are read back from mTable.log as text lines such as "begin 80" or "set 82
 * 0.750", so the order of entries is tested as well as their values. Tests clear that log after
 * building the widget, which leaves just the entries of the action under test. Where a test loops
 * over cases, Restart gives each case a new component tree while the parameter table stays shared.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/xypads/VocalFilterComponentXY.h"
#include "jucevelkarolib/src/widgets/xypads/XYParameterPin.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::VocalFilterComponentXY;
using Velkaro::JuceVelkaroLib::XYParameterPin;

class XYPadTest : public WidgetFixture
{
protected:
    // Parameters 80 and 81 serve the pad, 82 and 83 the pin, x first in each pair. They start at
    // 0.5, the middle of the range, and the initial placement test depends on that centre.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 80; id < 84; ++id)
            mTable.parameters[id] = WidgetParam{"xy" + std::to_string(id), {}, 0.5f};
    }

    // The old builder goes first because it was given a raw pointer to the root that is replaced
    // next. mTable is not reset: parameter values and log lines from an earlier case survive, so
    // callers set the values and clear the log themselves.
    void Restart()
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    // The order of the multiple_params elements decides the axes: 80 is x and 81 is y. A failed
    // build is recorded without ending the test and returns null, so callers must assert on the
    // pointer before using it.
    VocalFilterComponentXY* BuildPad(int w, int h)
    {
        const bool built =
            Build(R"(<vocalfilter title="pad" x="0" y="0" w=")" + std::to_string(w) + R"(" h=")" +
                  std::to_string(h) +
                  R"("><multiple_params param="80"/><multiple_params param="81"/></vocalfilter>)");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<VocalFilterComponentXY>("pad") : nullptr;
    }

    // The pin is a fixed 20 x 20 inside a parent of the given size, so its top-left corner can
    // travel parentW - 20 by parentH - 20. The attributes text is pasted into the pin's tag as it
    // stands; by default it asks for a 200 ms animation.
    XYParameterPin* BuildPin(int parentW, int parentH, const std::string& attributes = R"(time-ms="200")")
    {
        const bool built = Build(
            R"(<smartcomponent title="area" x="0" y="0" w=")" + std::to_string(parentW) + R"(" h=")" +
            std::to_string(parentH) + R"("><xyparameterpin title="pin" x="0" y="0" w="20" h="20" )" +
            attributes +
            R"(><multiple_params param="82"/><multiple_params param="83"/></xyparameterpin></smartcomponent>)");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<XYParameterPin>("pin") : nullptr;
    }
};

TEST_F(XYPadTest, ThePadPinStaysInsideTheCircleAndWritesXAndHeightInOneGesture)
{
    struct Case
    {
        int w, h;
        juce::Point<float> to;
        float x, y;
    };
    // The circle's radius is the root of half the width times half the height. At 200 x 200 that
    // is 100, so the corner offset (100, -100) shrinks to (70.71, -70.71) and gives x = 170.71 /
    // 200 = 0.8536 and y = 29.29 / 200 = 0.1464. Here y grows downwards, as screen coordinates do.
    const Case cases[] = {
        {200, 200, {400, 100}, 1.0f, 0.5f},                  // far right: onto the circle
        {200, 200, {200, 0}, 0.8535534f, 0.1464466f},        // the top-right corner
        {200, 200, {120, 80}, 0.6f, 0.4f},                   // inside: where the pointer is
        {300, 100, {300, 50}, (150 + 86.60254f) / 300, 0.5f} // radius sqrt(150 x 50)
    };
    for (const Case& c : cases)
    {
        Restart();
        VocalFilterComponentXY* pad = BuildPad(c.w, c.h);
        ASSERT_NE(pad, nullptr);
        mTable.log.clear();
        const juce::Point<float> centre(c.w / 2.0f, c.h / 2.0f);
        pad->mouseDown(MouseAt(*pad, centre.x, centre.y));
        // The last argument is the point where the button went down, which stays at the centre
        // while the pointer moves.
        pad->mouseDrag(MouseAt(*pad, c.to.x, c.to.y, juce::ModifierKeys::leftButtonModifier, 1, centre));
        pad->mouseUp(MouseAt(*pad, c.to.x, c.to.y, juce::ModifierKeys::leftButtonModifier, 1, centre));
        EXPECT_NEAR(pad->GetX(), c.x, 1e-4f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(pad->GetY(), c.y, 1e-4f) << c.to.x << "," << c.to.y;
        // One gesture is two begins, two sets and two ends. Entry 3 is the write to 81, and
        // substr(7) skips "set 81 " to reach the number. The parameter holds the height from the
        // bottom, 1 - y, and is logged with three decimals, hence the wider tolerance.
        ASSERT_EQ(mTable.log.size(), 6u);
        EXPECT_EQ(mTable.log[0], "begin 80");
        EXPECT_EQ(mTable.log[1], "begin 81");
        EXPECT_NEAR(std::stof(mTable.log[3].substr(7)), 1.0f - c.y, 1e-3f) << "the height from the bottom";
        EXPECT_EQ(mTable.log[5], "end 81");
    }
}

TEST_F(XYPadTest, InitialPlacementLeavesTheCentreOnlyWhenNoPresetLoads)
{
    VocalFilterComponentXY* pad = BuildPad(200, 200);
    ASSERT_NE(pad, nullptr);
    mTable.log.clear();
    // Both parameters are still at 0.5, so this call moves the pad to x 0.6 and a height of 0.4.
    // The exact log comparison also shows that these writes come without begin or end entries. The
    // second call finds the pad off the centre and writes nothing.
    pad->InitCurrentXY();
    EXPECT_EQ(mTable.log, (GestureLog{"set 80 0.600", "set 81 0.400"}));
    EXPECT_FLOAT_EQ(pad->GetX(), 0.6f);
    mTable.log.clear();
    pad->InitCurrentXY();
    EXPECT_TRUE(mTable.log.empty()) << "off the centre: left alone";
}

TEST_F(XYPadTest, APinGlidesToItsParametersAfterAnImmediateFirstPlacement)
{
    mTable.parameters[83].value = 1.0f;
    XYParameterPin* pin = BuildPin(200, 100);
    ASSERT_NE(pin, nullptr);
    // In a 200 x 100 parent the pin can travel 180 x 80 pixels. X 0.5 gives 90, and Y 1 gives 0
    // because the value counts upwards while pixels count downwards.
    pin->UpdatePosition(true);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(90, 0)) << "Y 1 sits at the top, placed at once";

    mBuilder->Change(82, 1.0f);
    ASSERT_NE(pin->GetAnimationTimer(), nullptr);
    EXPECT_EQ(pin->GetAnimationTimer()->getTimerInterval(), 20);
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(90, 0)) << "not moved yet";
    const auto start = pin->GetAnimationStart();
    // Passing the time in keeps the test independent of the real clock. The glide runs from 90 to
    // 180 over 200 ms, so 100 ms lands on 135; the step returns true once the end is reached.
    EXPECT_FALSE(pin->StepAnimationAt(start + std::chrono::milliseconds(100)));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(135, 0));
    EXPECT_TRUE(pin->StepAnimationAt(start + std::chrono::milliseconds(200)));
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(180, 0));
    // The steps were made by hand, so the timer is stopped explicitly before the fixture goes
    // away.
    pin->GetAnimationTimer()->stopTimer();
}

TEST_F(XYPadTest, DraggingAPinWritesBothValuesWithinItsParent)
{
    struct Case
    {
        int parentW, parentH;
        juce::Point<float> by;
        std::vector<std::string> writes;
    };
    // With 180 x 80 pixels of travel the pin starts at (90, 40). Moving 45 right gives 135 / 180 =
    // 0.75, and moves past an edge are clamped to 0 or 1. In the 20 x 20 parent there is no travel
    // to divide by, yet both parameters are still written with their old values.
    const Case cases[] = {
        {200, 100, {45, -200}, {"set 82 0.750", "set 83 1.000"}}, // above the top: Y 1
        {200, 100, {-500, 500}, {"set 82 0.000", "set 83 0.000"}},
        {20, 20, {30, 30}, {"set 82 0.500", "set 83 0.500"}}, // no room: the values stay
    };
    for (const Case& c : cases)
    {
        Restart();
        mTable.parameters[82].value = 0.5f;
        mTable.parameters[83].value = 0.5f;
        XYParameterPin* pin = BuildPin(c.parentW, c.parentH, "");
        ASSERT_NE(pin, nullptr);
        // The pin must stand where its 0.5 values put it before the press, since the expected
        // results are offsets from there.
        pin->UpdatePosition(false);
        mTable.log.clear();
        // Mouse positions are relative to the pin, so (10, 10) is its middle.
        pin->mouseDown(MouseAt(*pin, 10, 10));
        pin->mouseDrag(
            MouseAt(*pin, 10 + c.by.x, 10 + c.by.y, juce::ModifierKeys::leftButtonModifier, 1, {10, 10}));
        pin->mouseUp(
            MouseAt(*pin, 10 + c.by.x, 10 + c.by.y, juce::ModifierKeys::leftButtonModifier, 1, {10, 10}));
        std::vector<std::string> writes;
        // Only the writes are compared by value; the begin and end lines are left to the balance
        // check below.
        for (const std::string& line : mTable.log)
            if (line.rfind("set ", 0) == 0)
                writes.push_back(line);
        EXPECT_EQ(writes, c.writes) << c.parentW;
        ExpectBalancedGestures(mTable.log);
        EXPECT_EQ(mTable.log.front(), "begin 82");
    }
}

TEST_F(XYPadTest, BadElementsAreRefused)
{
    // A single param attribute counts as one parameter, which is too few for either widget.
    EXPECT_FALSE(Build(R"(<vocalfilter title="one" x="0" y="0" w="10" h="10" param="80"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("needs 2 parameters"), std::string::npos);
    EXPECT_FALSE(
        Build(R"(<smartcomponent title="area" x="0" y="0" w="100" h="100">)"
              R"(<xyparameterpin title="pin" x="0" y="0" w="20" h="20" param="82"/></smartcomponent>)"));
    EXPECT_NE(mBuilder->GetLastError().find("xyparameterpin pin needs 2 parameters (x, y), has 1"),
              std::string::npos)
        << mBuilder->GetLastError();
    // A "time-ms" that is not a whole number, even one that starts with
    // digits, fails the element.
    for (const char* time : {"soon", "20ms", "1.5", ""})
    {
        SCOPED_TRACE(time);
        Restart();
        EXPECT_FALSE(Build(std::string(R"(<smartcomponent title="area" x="0" y="0" w="100" h="100">)") +
                           R"(<xyparameterpin title="pin" x="0" y="0" w="20" h="20" time-ms=")" + time +
                           R"(">)"
                           R"(<multiple_params param="82"/><multiple_params param="83"/></xyparameterpin>)"
                           R"(</smartcomponent>)"));
        EXPECT_NE(mBuilder->GetLastError().find("time-ms is not a number"), std::string::npos)
            << mBuilder->GetLastError();
    }
    // An animation cannot take less than no time.
    for (const char* time : {"-1", "-200"})
    {
        SCOPED_TRACE(time);
        Restart();
        EXPECT_FALSE(Build(std::string(R"(<smartcomponent title="area" x="0" y="0" w="100" h="100">)") +
                           R"(<xyparameterpin title="pin" x="0" y="0" w="20" h="20" time-ms=")" + time +
                           R"(">)"
                           R"(<multiple_params param="82"/><multiple_params param="83"/></xyparameterpin>)"
                           R"(</smartcomponent>)"));
        // These values do parse as whole numbers, so they must be refused by a separate range
        // check with its own message.
        EXPECT_NE(mBuilder->GetLastError().find("xyparameterpin pin: time-ms must not be negative"),
                  std::string::npos)
            << mBuilder->GetLastError();
    }
}

} // namespace
