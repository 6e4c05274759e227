/*
 * Drives a modulation curve with synthetic mouse events and checks what it writes to its four
 * parameters, read back from the log of the fixture's table. SetUp puts parameters 70 to 73 into
 * the table, BuildCurve binds them through child tags, and At turns curve coordinates into the
 * pixels that a mouse event needs. A gesture has to log a begin, its sets and an end for each
 * parameter of the grabbed handle.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/curves/ModulationCurve.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ModulationCurve;

// 110 x 120 pixels: a curve point (x, y) lies at ((x + 0.055) 100, (1.1 - y) 100).
class ModulationCurveTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // In order: the start level, the x and y of the middle handle, and the end level. The
        // handles therefore start at (0, 0), (0.5, 0.5) and (1, 1), and the order of the child
        // tags in BuildCurve decides which parameter gets which part.
        const float values[] = {0.0f, 0.5f, 0.5f, 1.0f};
        for (std::uint32_t i = 0; i < 4; ++i)
            mTable.parameters[70 + i] = WidgetParam{"m" + std::to_string(i), {}, values[i]};
    }

    ModulationCurve* BuildCurve()
    {
        std::string children;
        for (std::uint32_t id = 70; id < 74; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        const bool built =
            Build(R"(<modulation-curve title="mc" x="0" y="0" w="110" h="120" line-color="ffffffff">)" +
                  children + "</modulation-curve>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<ModulationCurve>("mc") : nullptr;
    }

    static juce::Point<float> At(float x, float y) { return {(x + 0.055f) * 100.0f, (1.1f - y) * 100.0f}; }
};

TEST_F(ModulationCurveTest, APressGrabsTheNearestHandleAndDragsClampToTheSquare)
{
    struct Case
    {
        const char* name;
        juce::Point<float> press;
        juce::Point<float> drag;
        std::vector<std::string> log;
    };
    // The press already writes, so a set for the press point comes before the one for the drag.
    // The cases also bracket the reach of a handle: a press 0.1 away from the start handle grabs
    // it, one 0.16 away from the middle handle doesn't.
    const Case cases[] = {
        {"the start handle moves only vertically",
         {0.0f, 0.1f},
         {0.4f, 0.3f},
         {"begin 70", "set 70 0.100", "set 70 0.300", "end 70"}},
        {"the middle handle moves freely and stops at the edges",
         {0.5f, 0.55f},
         {0.7f, 1.4f},
         {"begin 71", "begin 72", "set 71 0.500", "set 72 0.550", "set 71 0.700", "set 72 1.000", "end 71",
          "end 72"}},
        {"the end handle below the bottom stops at 0",
         {1.0f, 0.95f},
         {1.0f, -0.5f},
         {"begin 73", "set 73 0.950", "set 73 0.000", "end 73"}},
        {"far from every handle nothing is grabbed", {0.5f, 0.05f}, {0.9f, 0.9f}, {}},
        {"0.16 from the middle handle is out of reach", {0.5f, 0.66f}, {0.9f, 0.9f}, {}},
    };
    ModulationCurve* curve = BuildCurve();
    ASSERT_NE(curve, nullptr);
    const float reset[] = {0.0f, 0.5f, 0.5f, 1.0f};
    for (const Case& c : cases)
    {
        for (std::uint32_t i = 0; i < 4; ++i)
            mTable.parameters[70 + i].value = reset[i];
        // The values were written straight into the table, so the curve is told about the change
        // here. The log is cleared after that, leaving just the entries of the gesture.
        curve->OnParameterChanged(70);
        mTable.log.clear();
        const juce::Point<float> a = At(c.press.x, c.press.y);
        const juce::Point<float> b = At(c.drag.x, c.drag.y);
        curve->mouseDown(MouseAt(*curve, a.x, a.y));
        curve->mouseDrag(MouseAt(*curve, b.x, b.y, juce::ModifierKeys::leftButtonModifier, 1, a));
        curve->mouseUp(MouseAt(*curve, b.x, b.y, juce::ModifierKeys::leftButtonModifier, 1, a));
        ASSERT_EQ(mTable.log.size(), c.log.size()) << c.name;
        for (std::size_t i = 0; i < c.log.size(); ++i)
        {
            // Pixel rounding moves the written values by at most 0.01.
            const std::string& got = mTable.log[i];
            const std::string& want = c.log[i];
            // "set 70 " is seven characters, so the prefix is compared as text and the rest as a
            // number. This relies on two-digit parameter ids.
            if (want.rfind("set ", 0) == 0)
            {
                EXPECT_EQ(got.substr(0, 7), want.substr(0, 7)) << c.name;
                EXPECT_NEAR(std::stof(got.substr(7)), std::stof(want.substr(7)), 0.011f)
                    << c.name << " " << got;
            }
            else
                EXPECT_EQ(got, want) << c.name;
        }
        EXPECT_EQ(curve->GetGrabbedHandle(), -1) << c.name;
    }
}

TEST_F(ModulationCurveTest, FourParametersAreRequired)
{
    // Two and three: one short of the end level is as short as any.
    for (const int count : {2, 3})
    {
        std::string params;
        for (int i = 0; i < count; ++i)
            params += R"(<multiple_params param=")" + std::to_string(70 + i) + R"("/>)";
        // Parameters 70 to 72 exist in the table, so the refusal can only be about their number.
        // The count in the title ties the message to its own build, as in "short2 needs 4
        // parameters, has 2".
        const std::string name = "short" + std::to_string(count);
        EXPECT_FALSE(Build(R"(<modulation-curve title=")" + name + R"(" x="0" y="0" w="110" h="120">)" +
                           params + "</modulation-curve>"));
        EXPECT_NE(mBuilder->GetLastError().find("modulation-curve " + name + " needs 4 parameters, has " +
                                                std::to_string(count)),
                  std::string::npos)
            << mBuilder->GetLastError();
    }
}

} // namespace
