/*
 * Checks a VelocityCurveEditor against its parameters: x and y pairs hold the handles, a count
 * says how many pairs are in use, and 128 monitors light bars that fade. Clicks are followed into
 * the written values and the gesture log, and changes sent through the builder are followed back
 * into handle positions. Values set straight in the table reach the editor with a later change, so
 * the order of steps matters. The fade is stepped by calling the timer callback.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/envelopes/VelocityCurveEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::VelocityCurveEditor;

// Monitors 1000..1127, the count 1128 (items 0..7), pairs from 1129. The
// stored curve runs from the bottom left to the top right.
class VelocityTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1000; id < 1143; ++id)
            mTable.parameters[id] = WidgetParam{"v" + std::to_string(id)};
        mTable.parameters[1128].items = {"0", "1", "2", "3", "4", "5", "6", "7"};
        // The middle of item 2's eighth, 0.3125, so reading it does not depend on rounding at a
        // border between items.
        mTable.parameters[1128].value = 2.5f / 8.0f;
        mTable.parameters[1131].value = 1.0f;
        mTable.parameters[1132].value = 1.0f;
    }

    std::string Element(const std::string& title, std::uint32_t end) const
    {
        std::string children;
        for (std::uint32_t id = 1000; id < end; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return R"(<velocitycurveeditor title=")" + title + R"(" x="0" y="0" w="200" h="100">)" + children +
               "</velocitycurveeditor>";
    }

    VelocityCurveEditor* BuildEditor()
    {
        const bool built = Build(Element("vel", 1143));
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<VelocityCurveEditor>("vel") : nullptr;
    }
};

TEST_F(VelocityTest, TheParameterListMustHoldWholePairs)
{
    // The end id is exclusive, so 13 parameters follow the count and the last pair lacks its y.
    EXPECT_FALSE(Build(Element("odd", 1142)));
    EXPECT_NE(mBuilder->GetLastError().find("Wrong number of curve parameters"), std::string::npos);
    // One pair is whole but too few: 129 + 2 = 131, while the two ends need 129 + 4 = 133.
    EXPECT_FALSE(Build(Element("short", 1131)));
    EXPECT_NE(mBuilder->GetLastError().find("needs 133"), std::string::npos) << mBuilder->GetLastError();
}

TEST_F(VelocityTest, AClickAddsAQuantisedHandleInOneGesture)
{
    VelocityCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetPointCount(), 2u);
    EXPECT_EQ(editor->GetPoint(1)->GetCentre(), juce::Point<int>(200, 0));
    // Drops what was logged before, so that the front and back checked below belong to the click.
    mTable.log.clear();
    editor->mouseDown(MouseAt(*editor, 100, 50));
    editor->mouseUp(MouseAt(*editor, 100, 50));
    ASSERT_EQ(editor->GetPointCount(), 3u);
    EXPECT_FLOAT_EQ(mTable.parameters[1131].value, 64.0f / 127.0f) << "x of the middle handle";
    EXPECT_FLOAT_EQ(mTable.parameters[1132].value, 64.0f / 127.0f) << "round(63.5) / 127";
    EXPECT_FLOAT_EQ(mTable.parameters[1129].value, 0.0f);
    // Written as index / 7, unlike the mid-slot values the tests store; 3 / 7 x 8 = 3.4 still
    // falls in item 3.
    EXPECT_FLOAT_EQ(mTable.parameters[1128].value, 3.0f / 7.0f);
    EXPECT_EQ(mTable.log.front(), "begin 1128");
    // 1142 is the y of the seventh pair, so the edit reaches past the pairs that three handles
    // use.
    EXPECT_EQ(mTable.log.back(), "end 1142");
    ExpectBalancedGestures(mTable.log);

    // A popup click on the middle handle removes it and writes the count.
    auto& middle = *editor->GetPoint(1);
    middle.mouseDown(MouseAt(middle, 25, 25, juce::ModifierKeys::rightButtonModifier));
    editor->GetPoint(1)->mouseUp(MouseAt(middle, 25, 25, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 2u);
    EXPECT_FLOAT_EQ(mTable.parameters[1128].value, 2.0f / 7.0f);
    ExpectBalancedGestures(mTable.log);

    // Three quarters across and a quarter down: 95.25 of 127 both ways.
    editor->mouseDown(MouseAt(*editor, 150, 25));
    editor->mouseUp(MouseAt(*editor, 150, 25));
    EXPECT_FLOAT_EQ(mTable.parameters[1131].value, 95.0f / 127.0f);
    EXPECT_FLOAT_EQ(mTable.parameters[1132].value, 95.0f / 127.0f);
}

TEST_F(VelocityTest, StoredCountsRebuildTheHandles)
{
    VelocityCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    mTable.parameters[1131].value = 0.25f; // pair 1 now the middle handle
    mTable.parameters[1132].value = 0.5f;
    mTable.parameters[1133].value = 1.0f;
    mTable.parameters[1134].value = 1.0f;
    // The pairs above were set without notice; this change makes the editor read them. Index 3
    // gives three handles, the middle one at 0.25 x 200 = 50 and (1 - 0.5) x 100 = 50.
    mBuilder->Change(1128, 3.5f / 8.0f);
    ASSERT_EQ(editor->GetPointCount(), 3u);
    EXPECT_EQ(editor->GetPoint(1)->GetCentre(), juce::Point<int>(50, 50));
    // Counts 1 and 0 cannot describe a curve with two ends, so the present handles stay.
    for (const float index : {1.5f, 0.5f})
    {
        mBuilder->Change(1128, index / 8.0f);
        EXPECT_EQ(editor->GetPointCount(), 3u) << index;
    }
    // A single pair moves its handle; the ends keep their edges.
    mTable.parameters[1129].value = 0.5f;
    // Pair 0 now holds x = 0.5, which would be pixel 100, but the first handle stays at 0 and
    // takes only y = (1 - 0.2) x 100 = 80.
    mBuilder->Change(1130, 0.2f);
    EXPECT_EQ(editor->GetPoint(0)->GetCentre(), juce::Point<int>(0, 80));
}

TEST_F(VelocityTest, MonitorBarsFadeOverTwentyTicks)
{
    VelocityCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    // Values at 0 or above 1 light nothing; the last check below shows that 1 itself still counts.
    for (const float ignored : {0.0f, 1.5f})
        mBuilder->Change(1001, ignored);
    EXPECT_FALSE(editor->IsMonitorRunning());
    mBuilder->Change(1000, 0.5f);
    EXPECT_EQ(editor->GetMonitorLife(0), 20);
    EXPECT_TRUE(editor->IsMonitorRunning());
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(image);
        editor->Paint(g);
    }
    // Value 0.5 puts the bar in column 0.5 x 200 = 100, where the curve passes at row 50, well
    // above row 95.
    EXPECT_GT(image.getPixelAt(100, 95).getAlpha(), 0) << "a bar under the curve";
    for (int tick = 0; tick < 3; ++tick)
        editor->timerCallback();
    // A new clear image, since painting over the first would blend the faded bar with the bright
    // one.
    juce::Image faded(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(faded);
        editor->Paint(g);
    }
    EXPECT_EQ(faded.getPixelAt(100, 95).getAlpha(), 217) << "17 ticks left: 17 x 12.7998";
    for (int tick = 3; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetMonitorLife(0), 0);
    EXPECT_FALSE(editor->IsMonitorRunning());
    mBuilder->Change(1002, 1.0f);
    EXPECT_EQ(editor->GetMonitorLife(2), 20) << "a full velocity shows too";
}

} // namespace
