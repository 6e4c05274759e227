#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/sliders/OpenGLSlider.h"
#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::OpenGLSlider;

constexpr float kKnobPi = 3.14159265358979f;

class OpenGLSliderTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[1] = WidgetParam{"Cutoff"};
    }

    OpenGLSlider* BuildKnob(const std::string& attributes, const std::string& title = "k")
    {
        if (!Build(R"(<opengl_knob title=")" + title + R"(" x="0" y="0" w="128" h="100" param="1" )" +
                   attributes + "/>"))
            return nullptr;
        return Widget<OpenGLSlider>(title);
    }
};

TEST_F(OpenGLSliderTest, TheValueArcRunsFromTheStartOrFromTheTop)
{
    struct Case
    {
        const char* attributes;
        float value;
        std::size_t rings;
        float arcStart;
        float arcEnd;
    };
    // Body, top gap, two end dots, pointer; then the two value rings (and a
    // centre dot when bipolar).
    const Case cases[] = {
        {"", 0.0f, 5, 0.0f, 0.0f},
        {"", 1.0f, 7, 2.0f * kKnobPi / 3.0f, 7.0f * kKnobPi / 3.0f},
        {R"(bipolar="1")", 0.5f, 6, 0.0f, 0.0f},
        {R"(bipolar="2 - 1")", 0.2f, 8, 0.2f * 5.0f * kKnobPi / 3.0f + 2.0f * kKnobPi / 3.0f, 1.5f * kKnobPi},
        {R"(bipolar="1")", 0.8f, 8, 1.5f * kKnobPi, 0.8f * 5.0f * kKnobPi / 3.0f + 2.0f * kKnobPi / 3.0f},
    };
    int built = 0;
    for (const Case& c : cases)
    {
        mTable.parameters[1].value = c.value;
        OpenGLSlider* knob =
            BuildKnob(std::string(c.attributes) + R"( disc_color="FFFF0000")", "k" + std::to_string(built++));
        ASSERT_NE(knob, nullptr) << c.attributes << ": " << mBuilder->GetLastError();
        EXPECT_TRUE(knob->IsOpenGLRendered());
        EXPECT_EQ(knob->mDiscColour.getARGB(), 0xFFFF0000u);
        bool outline = true;
        const auto rings = knob->BuildRings(outline);
        EXPECT_FALSE(outline);
        EXPECT_EQ(knob->mLastTint.getAlpha(), 0) << "no learn tint";
        ASSERT_EQ(rings.size(), c.rings) << c.attributes << " " << c.value;
        EXPECT_FLOAT_EQ(rings[0].outerRadius, 0.3671875f * 128.0f);
        EXPECT_FLOAT_EQ(rings[0].centre.y, 0.53515625f * 128.0f) << "lengths scale with the width";
        if (c.rings >= 7)
        {
            EXPECT_NEAR(rings[4].startAngle, c.arcStart, 1e-5f);
            EXPECT_NEAR(rings[4].endAngle, c.arcEnd, 1e-5f);
            EXPECT_EQ(rings[5].outer.getARGB(), 0xFFFF0000u);
            // The inner ring fades from the body to the accent taken 70 %
            // of the way to the body: red 255 - 0.7 x (255 - 37), green and
            // blue 0.7 x 37.
            EXPECT_EQ(rings[4].inner.getARGB(), 0xFF252525u);
            EXPECT_NEAR(rings[4].outer.getRed(), 102, 1);
            EXPECT_NEAR(rings[4].outer.getGreen(), 26, 1);
            EXPECT_NEAR(rings[4].outer.getBlue(), 26, 1);
        }
        const auto& pointer = rings.back();
        const float theta = c.value * 5.0f * kKnobPi / 3.0f + 2.0f * kKnobPi / 3.0f;
        EXPECT_NEAR(pointer.startAngle, theta - 0.12566371f * c.value, 1e-5f);
        EXPECT_NEAR(pointer.endAngle, theta + 0.12566371f * (1.0f - c.value), 1e-5f);
    }
}

TEST_F(OpenGLSliderTest, DiscreteParametersDrawTheirStep)
{
    mTable.parameters[1] = WidgetParam{"Mode", {"a", "b", "c", "d", "e"}};
    mTable.parameters[1].mapping.mSteps = 5;
    mTable.parameters[1].value = 0.55f; // item 2 of 0..4
    OpenGLSlider* knob = BuildKnob("");
    ASSERT_NE(knob, nullptr) << mBuilder->GetLastError();
    EXPECT_FLOAT_EQ(knob->DrawnValue(), 0.5f);
    mTable.parameters[1].mapping.mInverted = true;
    EXPECT_FLOAT_EQ(knob->DrawnValue(), 0.5f);
    mTable.parameters[1].value = 0.99f;
    EXPECT_FLOAT_EQ(knob->DrawnValue(), 0.0f) << "inverted";
}

// The knob's learn tint and black outline follow the same decision as the
// learn overlay of the 2D widgets.
TEST_F(OpenGLSliderTest, TheLearnDisplayTintsAndOutlinesTheKnob)
{
    struct Case
    {
        const char* what;
        bool learn;
        bool frame;
        bool mapMode;
        bool mapTarget;
        bool parentDisabled;
        std::uint32_t tint;
        bool outline;
    };
    const Case cases[] = {
        {"learning, not picked", true, false, false, false, false, 0x7F8A2BE2u, false},
        {"learning, picked", true, true, false, false, false, 0x7F8A2BE2u, true},
        {"map-assign target", false, false, true, true, false, 0x7FFF0000u, true},
        {"disabled parent", true, true, false, false, true, 0u, false},
    };
    mTable.parameters[1].midiAssignable = true;
    mTable.parameters[1].macroAssignable = true;
    int built = 0;
    for (const Case& c : cases)
    {
        OpenGLSlider* knob = BuildKnob(R"(disc_color="FF00FF00")", "k" + std::to_string(built++));
        ASSERT_NE(knob, nullptr) << mBuilder->GetLastError();
        auto* midi = knob->GetMidiAssignable(1);
        ASSERT_NE(midi, nullptr);
        MidiLearnTest::FakeAssignmentManager assignments;
        midi->Init(&assignments, knob, knob->GetParameterController(1));
        midi->SetLearnModeOn(c.learn);
        midi->SetLearnFrameVisible(c.frame);
        midi->SetMapAssignModeOn(c.mapMode);
        midi->SetMapAssignTarget(c.mapTarget);
        mRoot->setEnabled(!c.parentDisabled);
        bool outline = !c.outline;
        const auto rings = knob->BuildRings(outline);
        EXPECT_EQ(outline, c.outline) << c.what;
        EXPECT_EQ(knob->mLastOutline, c.outline) << c.what;
        EXPECT_EQ(knob->mLastTint.getARGB() == 0x00FFFFFFu ? 0u : knob->mLastTint.getARGB(), c.tint)
            << c.what;
        const juce::Colour body(0xFF252525u);
        const juce::Colour expected =
            c.tint == 0u ? body
                         : body.interpolatedWith(juce::Colour(c.tint).withAlpha(juce::uint8{255}), 0.5f);
        ASSERT_FALSE(rings.empty());
        EXPECT_EQ(rings[0].inner.getARGB(), expected.getARGB()) << c.what << ": the body mixed halfway";
        mRoot->setEnabled(true);
    }
}

} // namespace
