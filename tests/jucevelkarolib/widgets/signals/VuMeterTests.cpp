/*
 * Checks the classic meter: its decibel scale, the fall of its level, its held peak and the
 * brightness of the related Led. The meters are built from XML on parameter 2 and their timers are
 * stopped, so that time advances only through Update, one step per call. A parameter change also
 * takes one step of its own, which the expected values include.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/signals/VuMeter.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Led;
using Velkaro::JuceVelkaroLib::VuMeter;

class MeterTest : public WidgetFixture
{
};

TEST_F(MeterTest, ScalePointsAndContinuityAtEveryJoint)
{
    struct Case
    {
        float amplitude;
        float level;
    };
    // The scale is steep near the top and flat at the bottom. The first 20 dB take half of the
    // length, 0.025 per dB, the next 10 dB 0.02 per dB and the range from -50 to -60 only 0.0025.
    // NaN and negative amplitudes read as silence.
    const Case cases[] = {{1.0f, 1.0f},
                          {0.1f, 0.5f},
                          {0.031622775f, 0.3f},
                          {0.01f, 0.15f},
                          {0.0031622776f, 0.075f},
                          {0.001f, 0.05f},
                          {0.0001f, 0.0f},
                          {0.0f, 0.0f},
                          {std::nanf(""), 0.0f},
                          {-1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(VuMeter::LevelOfAmplitude(c.amplitude), c.level, 1e-5f) << c.amplitude;
    // Compares the level 0.01 % above and below each joint. On the steepest segment that distance
    // moves the level by less than 0.0001, so a jump between two segments would exceed the
    // tolerance.
    for (const float db : {-20.0f, -30.0f, -40.0f, -50.0f, -60.0f, -70.0f})
    {
        const float joint = std::pow(10.0f, db / 20.0f);
        EXPECT_NEAR(VuMeter::LevelOfAmplitude(joint * 1.0001f), VuMeter::LevelOfAmplitude(joint * 0.9999f),
                    1e-3f)
            << db << " dB";
    }
}

TEST_F(MeterTest, RiseFallsBackLinearlyAndAnUnchangedFrameRepaintsNothing)
{
    mTable.parameters[2] = WidgetParam{"Out"};
    ASSERT_TRUE(Build(R"(<vumeter title="m" param="2" x="0" y="0" w="10" h="100"/>
                         <vumeter title="now" param="2" time-to-zero="30" x="20" y="0" w="10" h="100"/>)"))
        << mBuilder->GetLastError();
    auto* meter = Widget<VuMeter>("m");
    meter->stopTimer();
    Widget<VuMeter>("now")->stopTimer();
    // -20 dB is position 0.5. The level falls by 0.05 per step, so after the step of the change
    // itself nine more bring it to 0.
    mBuilder->Change(2, 0.1f); // level 0.5, one step already taken
    EXPECT_NEAR(meter->GetLevel(), 0.45f, 1e-5f);
    EXPECT_FLOAT_EQ(Widget<VuMeter>("now")->GetLevel(), 0.0f) << "no fall steps: back to zero at once";
    // Written to the table without a notification, so the fall comes from the Update calls alone.
    mTable.parameters[2].value = 0.0f;
    for (int step = 0; step < 9; ++step)
        meter->Update();
    EXPECT_NEAR(meter->GetLevel(), 0.0f, 1e-5f);
    // Once the level rests at 0 nothing drawn can change, and further steps must not ask for a
    // repaint.
    const int requests = meter->GetRepaintRequests();
    meter->Update();
    meter->Update();
    EXPECT_EQ(meter->GetRepaintRequests(), requests);
}

TEST_F(MeterTest, PeakHoldsThenFallsOntoTheLevel)
{
    mTable.parameters[2] = WidgetParam{"Out"};
    ASSERT_TRUE(Build(R"(<vumeter title="m" param="2" show-peak="1" x="0" y="0" w="10" h="100"/>)"))
        << mBuilder->GetLastError();
    auto* meter = Widget<VuMeter>("m");
    meter->stopTimer();
    mBuilder->Change(2, 1.0f);
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f);
    EXPECT_FLOAT_EQ(meter->GetLevel(), 1.0f) << "a rise is followed at once";
    mBuilder->Change(2, 0.0f);
    // A fall is smoothed: each step takes a fifth of the way to the target.
    const float fallen = meter->GetLevel();
    EXPECT_NEAR(fallen, 0.8f, 1e-6f) << "the change's own step";
    meter->Update();
    // The smoothed fall multiplies by 0.8 each step, 1 to 0.8 to 0.64, and never takes a fixed
    // amount as the linear one does.
    EXPECT_NEAR(meter->GetLevel(), 0.8f * fallen, 1e-6f);
    // Eight steps have passed since the fall began, counting the one of the change, and the peak
    // has not moved yet.
    for (int step = 0; step < 6; ++step)
        meter->Update();
    EXPECT_FLOAT_EQ(meter->GetPeak(), 1.0f) << "still holding";
    for (int step = 0; step < 40; ++step)
        meter->Update();
    EXPECT_LT(meter->GetPeak(), 0.05f);
}

TEST_F(MeterTest, MappedLevelIsThePlainValuesPlaceInTheRange)
{
    WidgetParam gain{"Gain"};
    gain.mapping.mMin = -10.0f;
    gain.mapping.mMax = 10.0f;
    // The table holds the normalised value. 0.75 is 5 in the range from -10 to 10, and (5 + 10) /
    // 20 gives 0.75 again. Dividing by the maximum alone would give 0.5.
    gain.value = 0.75f;
    mTable.parameters[2] = gain;
    ASSERT_TRUE(Build(
        R"(<vumeter title="m" param="2" use-param-mapping="1" go-back-to-zero="0" x="0" y="0" w="10" h="100"/>)"))
        << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(Widget<VuMeter>("m")->LevelFromValue(), 0.75f);
}

TEST_F(MeterTest, LedBrightnessAndMissingImages)
{
    // The alpha is value x 255 cut to an integer, 127.5 to 127, and values outside 0 to 1 are
    // clamped.
    for (const auto& [value, alpha] : {std::pair{0.5f, 127}, {0.0f, 0}, {1.0f, 255}, {2.0f, 255}, {-1.0f, 0}})
        EXPECT_EQ(Led::InnerAlpha(value), alpha) << value;
    mTable.parameters[2] = WidgetParam{"Out"};
    EXPECT_FALSE(Build(R"(<led title="l" param="2" image="gone.png" x="0" y="0" w="10" h="10"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Can't find image gone.png for Led l"), std::string::npos);
}

} // namespace
