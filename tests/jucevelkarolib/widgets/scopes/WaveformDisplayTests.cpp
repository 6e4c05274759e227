/*
 * Checks the waveform widget from three sides: parameter changes sent through the builder, the
 * static sampling function fed with a table of cases, and pixels read from a painted image. The
 * fixture binds three parameters to roles by the titles of the child elements, and a refused
 * element gives null with the builder's message kept. The sampling tests need no widget, so they
 * run outside that fixture.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/scopes/WaveformDisplay.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::WaveformDisplay;

class WaveformDisplayTest : public WidgetFixture
{
protected:
    // The child elements can be replaced, which lets a test hand in a faulty binding. Null means
    // the build was refused and mLastError says why.
    WaveformDisplay* BuildDisplay(const std::string& attributes, const std::string& params = kParams)
    {
        mTable.parameters[20] = WidgetParam{"Wave"};
        mTable.parameters[21] = WidgetParam{"Phase"};
        mTable.parameters[22] = WidgetParam{"Rate"};
        if (!Build(R"(<waveformdisplay title="wave" x="0" y="0" w="100" h="50" )" + attributes + ">" +
                   params + "</waveformdisplay>"))
        {
            mLastError = mBuilder->GetLastError();
            return nullptr;
        }
        return Widget<WaveformDisplay>("wave");
    }

    // The titles name the roles. The names in the parameter table are separate: parameter 20 is
    // "Wave" there but takes the role "WaveForm".
    static constexpr const char* kParams = R"(<multiple_params param="20" title="WaveForm"/>)"
                                           R"(<multiple_params param="21" title="Phase"/>)"
                                           R"(<multiple_params param="22" title="Rate"/>)";
    std::string mLastError;
};

TEST_F(WaveformDisplayTest, TheWaveformParameterChoosesTheShape)
{
    WaveformDisplay* display = BuildDisplay("");
    ASSERT_NE(display, nullptr) << mLastError;
    // A shape starts at its quarter mark and holds until the next one. 0.2 must still be the sine,
    // although 0.2 x 4 = 0.8 rounded to the nearest index would already give the triangle.
    const std::vector<std::pair<float, int>> cases{{0.2f, WaveformDisplay::kSine},
                                                   {0.25f, WaveformDisplay::kTriangle},
                                                   {0.5f, WaveformDisplay::kRisingRamp},
                                                   {0.75f, WaveformDisplay::kFallingRamp},
                                                   {1.0f, WaveformDisplay::kSquare}};
    for (const auto& [value, shape] : cases)
    {
        mBuilder->Change(20, value);
        EXPECT_EQ(display->GetWaveform(), shape) << value;
    }
    mBuilder->Change(21, 0.25f);
    EXPECT_FLOAT_EQ(display->GetPhase(), 0.25f);
    // As a waveform value 0.9 would select the falling ramp, so a change sent to the wrong role
    // would show up here.
    mBuilder->Change(22, 0.9f);
    EXPECT_EQ(display->GetWaveform(), WaveformDisplay::kSquare) << "another role changes nothing";
    EXPECT_FLOAT_EQ(display->GetPhase(), 0.25f);
    // Called directly on the widget, because the table has no parameter 999 to change.
    display->OnParameterChanged(999);
    EXPECT_EQ(display->GetWaveform(), WaveformDisplay::kSquare) << "an unknown id is ignored";
}

// Four columns make the quarter points of one period.
struct ShapeCase
{
    int waveform;
    float phase;
    bool centered;
    std::vector<float> samples;
};

class WaveformShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(WaveformShapes, SampleTheShapeAtTheQuarterPoints)
{
    const ShapeCase& shape = GetParam();
    // Column i of 4 samples the period at i / 4 plus the phase. A sine with phase 0.25 therefore
    // starts at its peak: 1, 0, -1, 0.
    const std::vector<float> samples =
        WaveformDisplay::ComputeSamples(shape.waveform, 4, shape.phase, shape.centered);
    // Must be an ASSERT: with fewer expected values than samples, the loop would read past the end
    // of the list.
    ASSERT_EQ(samples.size(), shape.samples.size());
    // The tolerance is needed because a computed sine is not exactly 0 at half a period.
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i], shape.samples[i], 1e-6) << "column " << i;
}

// Where a shape appears both centered and not, the two differ by half a period. The rising ramp
// -1, -0.5, 0, 0.5 becomes 0, 0.5, -1, -0.5 when centered, with its jump in the middle. The
// unknown shape 5 gives no samples.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveformShapes,
    ::testing::Values(ShapeCase{WaveformDisplay::kSine, 0.0f, true, {0.0f, 1.0f, 0.0f, -1.0f}},
                      ShapeCase{WaveformDisplay::kSine, 0.25f, true, {1.0f, 0.0f, -1.0f, 0.0f}},
                      ShapeCase{WaveformDisplay::kSine, 0.0f, false, {0.0f, -1.0f, 0.0f, 1.0f}},
                      ShapeCase{WaveformDisplay::kTriangle, 0.0f, true, {-1.0f, 0.0f, 1.0f, 0.0f}},
                      ShapeCase{WaveformDisplay::kTriangle, 0.0f, false, {1.0f, 0.0f, -1.0f, 0.0f}},
                      ShapeCase{WaveformDisplay::kRisingRamp, 0.0f, true, {0.0f, 0.5f, -1.0f, -0.5f}},
                      ShapeCase{WaveformDisplay::kRisingRamp, 0.0f, false, {-1.0f, -0.5f, 0.0f, 0.5f}},
                      ShapeCase{WaveformDisplay::kFallingRamp, 0.0f, false, {1.0f, 0.5f, 0.0f, -0.5f}},
                      ShapeCase{WaveformDisplay::kSquare, 0.0f, true, {1.0f, 1.0f, -1.0f, -1.0f}},
                      ShapeCase{WaveformDisplay::kSquare, 0.0f, false, {-1.0f, -1.0f, 1.0f, 1.0f}},
                      ShapeCase{5, 0.0f, true, {}}));

TEST_F(WaveformDisplayTest, LineAndGlowFollowTheHeightAgainstTheLoadedOne)
{
    WaveformDisplay* display = BuildDisplay("");
    ASSERT_NE(display, nullptr) << mLastError;
    EXPECT_FLOAT_EQ(display->GetLineThickness(), 6.0f);
    EXPECT_FLOAT_EQ(display->GetGlowWidth(), 32.0f);
    // Twice the height of 50 the widget was loaded with, so both measures double.
    display->setSize(100, 100);
    EXPECT_FLOAT_EQ(display->GetLineThickness(), 12.0f);
    EXPECT_FLOAT_EQ(display->GetGlowWidth(), 64.0f);
}

TEST_F(WaveformDisplayTest, PaintsTheAxesAndTheWave)
{
    // Pure green axes and a pure red wave let a single color channel tell which of them covers a
    // pixel.
    WaveformDisplay* display = BuildDisplay(R"(axis-color="ff00ff00" wave-color="ffff0000")");
    ASSERT_NE(display, nullptr) << mLastError;
    // The sine: +1 (towards the bottom) a quarter in, -1 three quarters in.
    juce::Image image(juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics g(image);
        display->Paint(g);
    }
    // The sine is well below row 25 at column 10, and at column 50 it crosses the middle row, so
    // the line itself covers neither point.
    EXPECT_GT(image.getPixelAt(10, 25).getGreen(), 200) << "horizontal axis";
    EXPECT_GT(image.getPixelAt(50, 10).getGreen(), 200) << "vertical axis, centered";
    EXPECT_GT(image.getPixelAt(25, 45).getRed(), 200) << "the line 5 px above the bottom";
    EXPECT_GT(image.getPixelAt(75, 5).getRed(), 200) << "the line 5 px below the top";
    // Row 30 is 25 pixels below the line and clear of both axes, so the alpha here comes from the
    // fill.
    EXPECT_GT(image.getPixelAt(75, 30).getAlpha(), 0) << "the tinted area below the line";

    // The image keeps its width of 100, so an axis drawn in spite of the zero width would still be
    // visible at column 10.
    display->setSize(0, 50);
    juce::Image empty(juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics g(empty);
        display->Paint(g);
    }
    EXPECT_EQ(empty.getPixelAt(10, 25).getAlpha(), 0) << "width 0 draws nothing";
}

TEST_F(WaveformDisplayTest, BadElementsAreRefused)
{
    EXPECT_EQ(BuildDisplay(R"(centered="2")"), nullptr);
    EXPECT_NE(mLastError.find("required 0 or 1"), std::string::npos) << mLastError;
    // Two parameters but just one title: the lists of parameters and titles differ in length, and
    // the build is refused.
    EXPECT_EQ(
        BuildDisplay("", R"(<multiple_params param="20" title="WaveForm"/><multiple_params param="21"/>)"),
        nullptr);
    EXPECT_NE(mLastError.find("must have the same size"), std::string::npos) << mLastError;
}

} // namespace
