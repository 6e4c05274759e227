/*
 * Checks a joystick pad that drives two parameters at once, 90 for x and 91 for y. The tests build
 * the pad from XML, feed it mouse events or parameter changes, and compare the values in the
 * fixture's parameter table, the picture frame chosen, the log or the error text. Parameters and
 * pictures have to be in place before the build, since the element refers to both. Values run from
 * 0 to 1 with 0.5 as the centre, and a larger y means up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/xypads/Joystick.h"
#include "tests/jucevelkarolib/appearance/AppearanceFixture.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::Joystick;

// BuildPad sets both parameters to the centre and writes a strip of nine 30 x 30 frames, which is
// used only if the attributes name it. It returns nullptr when the build fails, without stopping
// the test.
class JoystickTest : public WidgetFixture
{
protected:
    Joystick* BuildPad(const std::string& attributes)
    {
        mTable.parameters[90] = WidgetParam{"x", {}, 0.5f};
        mTable.parameters[91] = WidgetParam{"y", {}, 0.5f};
        AppearanceTest::WritePng(mResources / "pad_9.png", juce::Colours::white, 30, 270);
        const bool built = Build(R"(<joystick title="pad" x="0" y="0" w="100" h="100" )" + attributes +
                                 R"(><multiple_params param="90"/><multiple_params param="91"/></joystick>)");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<Joystick>("pad") : nullptr;
    }
};

TEST_F(JoystickTest, FrameCountsComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        int count;
    };
    // The count is the number after the last underscore: the one in the folder a_b is passed over,
    // and an extension is not needed. Text that is no number throws.
    for (const Case& c : {Case{"pad_25.png", 25}, Case{"skins/a_b/pad_10.png", 10}, Case{"x_3", 3}})
        EXPECT_EQ(Joystick::FrameCountOfPath(c.path), c.count) << c.path;
    EXPECT_THROW(Joystick::FrameCountOfPath("pad_big.png"), Velkaro::CException);
}

TEST_F(JoystickTest, FramesFollowBothValuesPlainAndRotated)
{
    Joystick* pad = BuildPad(R"(image="pad_9.png")");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetImageNb(), 9);
    // Nine frames form a 3 x 3 grid counted from 1, row by row from the top left. The centre is 5,
    // x = 0 with y = 1 is 1, and x = 1 with y = 0 is 9.
    EXPECT_EQ(pad->GetCurrentFrame(), 5) << "centred";
    EXPECT_EQ(pad->ComputeFrameIndex(0.0f, 1.0f), 1) << "top left";
    EXPECT_EQ(pad->ComputeFrameIndex(1.0f, 0.0f), 9);
    mBuilder->Change(90, 0.0f);
    mBuilder->Change(91, 1.0f);
    EXPECT_EQ(pad->GetCurrentFrame(), 1) << "the first frame is shown like any other";

    Joystick* rotated = nullptr;
    // A second pad on the same root and the same two parameters. The plain one stays alive, as it
    // is compared with this one below.
    ASSERT_TRUE(Build(R"(<joystick title="turned" x="0" y="0" w="100" h="100" image="pad_9.png" rotate="1">)"
                      R"(<multiple_params param="90"/><multiple_params param="91"/></joystick>)"));
    rotated = Widget<Joystick>("turned");
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->ComputeFrameIndex(1.0f, 0.0f), 2) << "top middle";
    EXPECT_EQ(rotated->ComputeFrameIndex(1.0f, 1.0f), 6) << "right middle";
    // Scaled into the diamond, 0.32 to the right of the centre stays in the
    // middle cell; unscaled it would reach the top right one.
    EXPECT_EQ(rotated->ComputeFrameIndex(0.82f, 0.5f), 5);
    // Along the diagonal the middle cell ends a third to the right of the
    // centre (the diamond is the square scaled by 1 / sqrt 2): 0.3325 is
    // still inside, 0.3345 past it.
    EXPECT_EQ(rotated->ComputeFrameIndex(0.8325f, 0.5f), 5);
    // The middle cell reaches 1/6 = 0.1667 from the centre. An offset along x alone is halved by
    // the turn and the scaling together: 0.3325 becomes 0.16625, still inside, and 0.3345 becomes
    // 0.16725, outside. Unscaled, 0.32 would come to 0.226 and leave the cell.
    EXPECT_EQ(rotated->ComputeFrameIndex(0.8345f, 0.5f), 3) << "past the edge: the top right cell";

    // Turned by an eighth of a turn and scaled by the square root of two: a
    // move along one screen axis moves both values by the same amount.
    const struct
    {
        float dx;
        float dy;
        float x;
        float y;
    } moves[] = {{1.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    for (const auto& m : moves)
    {
        float x = m.dx;
        float y = m.dy;
        rotated->TransformOffset(x, y);
        EXPECT_NEAR(x, m.x, 1e-4f) << m.dx << ", " << m.dy;
        EXPECT_NEAR(y, m.y, 1e-4f) << m.dx << ", " << m.dy;
        // TransformOffset changes its arguments in place, so both are set again before the plain
        // pad gets them.
        x = m.dx;
        y = m.dy;
        pad->TransformOffset(x, y);
        EXPECT_EQ(x, m.dx) << "plain";
        EXPECT_EQ(y, -m.dy) << "plain: the screen's y runs down";
    }
}

TEST_F(JoystickTest, DragsMoveBothValuesInOneGestureAndADoubleClickCentres)
{
    Joystick* pad = BuildPad(R"(mapping-min="-1" mapping-max="1")");
    ASSERT_NE(pad, nullptr);
    // Drops what the build logged, so that the first entry below belongs to the drag.
    mTable.log.clear();
    pad->mouseDown(MouseAt(*pad, 50, 50));
    // A drag event without movement must leave the values exactly as they were.
    pad->mouseDrag(MouseAt(*pad, 50, 50, juce::ModifierKeys::leftButtonModifier, 1, {50, 50}));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 0.5f) << "no movement, no change";
    EXPECT_FLOAT_EQ(mTable.parameters[91].value, 0.5f);
    pad->mouseDrag(MouseAt(*pad, 75, 25, juce::ModifierKeys::leftButtonModifier, 1, {50, 50}));
    // A left drag needs 250 pixels for the whole range: 25 / 250 = 0.1 on top of 0.5. The y
    // distance is negated, so moving up from 50 to 25 also adds 0.1.
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 0.6f);
    EXPECT_FLOAT_EQ(mTable.parameters[91].value, 0.6f) << "up is more";
    pad->mouseDrag(MouseAt(*pad, 5000, 50, juce::ModifierKeys::leftButtonModifier, 1, {50, 50}));
    // 4950 pixels would add 19.8, so the value is clamped to 1.
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 1.0f);
    pad->mouseUp(MouseAt(*pad, 5000, 50));
    // The gesture opens with x and closes with y, and the three drag events in between share it.
    EXPECT_EQ(mTable.log.front(), "begin 90");
    EXPECT_EQ(mTable.log.back(), "end 91");
    ExpectBalancedGestures(mTable.log);

    // Back to the centre, so that the fine drag is measured from 0.5.
    mBuilder->Change(90, 0.5f);
    mBuilder->Change(91, 0.5f);
    pad->mouseDown(MouseAt(*pad, 50, 50, juce::ModifierKeys::rightButtonModifier));
    pad->mouseDrag(MouseAt(*pad, 450, 50, juce::ModifierKeys::rightButtonModifier, 1, {50, 50}));
    pad->mouseUp(MouseAt(*pad, 450, 50));
    EXPECT_FLOAT_EQ(mTable.parameters[91].value, 0.5f);
    EXPECT_NEAR(mTable.parameters[90].value, 0.5f + 400.0f / 4000.0f, 1e-6f) << "fine: 4000 px per unit";

    // Moved off the centre first, or the double click would have nothing visible to do.
    mBuilder->Change(90, 0.9f);
    pad->setEnabled(false);
    pad->mouseDoubleClick(MouseAt(*pad, 50, 50));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 0.5f) << "a double click works even disabled";
    std::vector<Velkaro::JuceVelkaroLib::ParamTooltipEntry> entries;
    pad->CollectParamSnapshot(entries);
    // Both axes share one tooltip entry. The text shows mapped values: 0.5 in a range of -1 to 1
    // is 0.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().text, "X:0.000, Y:0.000");

    // A single param attribute supplies just one of the two parameters, so the build is refused.
    EXPECT_FALSE(Build(R"(<joystick title="one" x="0" y="0" w="10" h="10" param="90"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("needs 2 parameters"), std::string::npos);
}

// Each drag step leaves one line per axis with the figures it was made of.
TEST_F(JoystickTest, ADragLogsWhatItDidPerAxis)
{
    Joystick* pad = BuildPad(R"(mapping-min="-1" mapping-max="1")");
    ASSERT_NE(pad, nullptr);
    pad->mouseDown(MouseAt(*pad, 50, 50));
    // Created after the press, so it holds what the drag and the release log.
    declarativeui_test::LogCapture log("gui_event notice\n");
    pad->mouseDrag(MouseAt(*pad, 75, 25, juce::ModifierKeys::leftButtonModifier, 1, {50, 50}));
    pad->mouseUp(MouseAt(*pad, 75, 25));
    // The whole list is compared, so the release must add no message at this level. Each axis is
    // one message with line breaks inside, x before y, and its figures fit together: 25 / 250 =
    // 0.1, and 0.5 + 0.1 = 0.6.
    EXPECT_EQ(
        log.Messages("gui_event", "notice"),
        (std::vector<std::string>{
            "Joystick::MouseDrag mGuiOldValueNormalizedX=0.5 - mParamFloatValue=0.6\n[LOG] ## sensitivity = "
            "250\n[LOG] ## mouseDiffX = 0.1\n[LOG] ## offsetX = 25",
            "Joystick::MouseDrag mGuiOldValueNormalizedY=0.5 - mParamFloatValue=0.6\n[LOG] ## sensitivity = "
            "250\n[LOG] ## mouseDiffY = 0.1\n[LOG] ## offsetY = 25"}));
}

TEST_F(JoystickTest, TheLearnDisplayKeepsDragsAndDoubleClicksFromTheValues)
{
    mTable.parameters[90] = WidgetParam{"x", {}, 0.5f};
    // Only x can be learned, yet its learn display is enough to hold back the pad's mouse
    // gestures.
    mTable.parameters[90].midiAssignable = true;
    mTable.parameters[91] = WidgetParam{"y", {}, 0.5f};
    AppearanceTest::WritePng(mResources / "pad_9.png", juce::Colours::white, 30, 270);
    ASSERT_TRUE(Build(R"(<joystick title="pad" x="0" y="0" w="100" h="100" image="pad_9.png">)"
                      R"(<multiple_params param="90"/><multiple_params param="91"/></joystick>)"))
        << mBuilder->GetLastError();
    Joystick* pad = Widget<Joystick>("pad");
    ASSERT_NE(pad, nullptr);
    auto& midi = *pad->GetMidiAssignable(90);
    EXPECT_EQ(midi.GetComponent(), pad) << "the pad's learn record is bound to it";
    midi.SetLearnModeOn(true);
    pad->mouseDown(MouseAt(*pad, 50, 50));
    // Outside learn mode these 40 pixels would move x to 0.5 + 40 / 250 = 0.66.
    pad->mouseDrag(MouseAt(*pad, 90, 10, juce::ModifierKeys::leftButtonModifier, 1, {50, 50}));
    pad->mouseUp(MouseAt(*pad, 90, 10));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 0.5f);
    // Changes that do not come from the mouse still get through in learn mode. With x at 0.9, a
    // double click that centred the pad would show.
    mBuilder->Change(90, 0.9f);
    pad->mouseDoubleClick(MouseAt(*pad, 50, 50));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 0.9f);
    midi.SetLearnModeOn(false);
}

TEST_F(JoystickTest, ReflectsTheFrameCountAndTheRotation)
{
    Joystick* pad = BuildPad(R"(image="pad_9.png" rotate="1")");
    ASSERT_NE(pad, nullptr);
    const auto& map = pad->GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "joystick");
    EXPECT_NE(map.Find("fg-color"), nullptr) << "chained to the component's table";
    EXPECT_EQ(map.Get("image-nb").getter(*pad).ToInt(), 9);
    // The default stays 1 although this pad has 9 frames: the getter reads the object, the default
    // belongs to the table.
    EXPECT_EQ(map.Get("image-nb").defaultValue.ToInt(), 1);
    EXPECT_TRUE(map.Get("rotate").getter(*pad).ToBool());
    EXPECT_FALSE(map.Get("rotate").defaultValue.ToBool());
    // The setter acts on the pad itself, which the plain accessor confirms.
    map.Get("rotate").setter(*pad, Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeValue(false));
    EXPECT_FALSE(pad->IsRotated());
}

TEST_F(JoystickTest, APadWithoutASizeTakesTheSizeOfOneFrame)
{
    mTable.parameters[90] = WidgetParam{"x", {}, 0.5f};
    mTable.parameters[91] = WidgetParam{"y", {}, 0.5f};
    // Frames are files of their own: pad_4.png holds frames pad_41.png to pad_44.png.
    AppearanceTest::WritePng(mResources / "pad_4.png", juce::Colours::white, 30, 160);
    // A frame's file name is the strip's name with the frame number appended to the count, so
    // frame 1 of pad_4 is pad_41.
    for (int frame = 1; frame <= 4; ++frame)
        AppearanceTest::WritePng(mResources / ("pad_4" + std::to_string(frame) + ".png"),
                                 juce::Colours::white, 30, 40);
    // No w or h here, which is what makes the pad take its size from the picture.
    ASSERT_TRUE(Build(R"(<joystick title="pad" x="0" y="0" image="pad_4.png">)"
                      R"(<multiple_params param="90"/><multiple_params param="91"/></joystick>)"))
        << mBuilder->GetLastError();
    Joystick* pad = Widget<Joystick>("pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getWidth(), 30);
    EXPECT_EQ(pad->getHeight(), 40) << "one frame, not the whole strip";
}

TEST_F(JoystickTest, AMissingPictureOrTooFewParametersAreRefused)
{
    mTable.parameters[90] = WidgetParam{"x", {}, 0.5f};
    mTable.parameters[91] = WidgetParam{"y", {}, 0.5f};
    struct Case
    {
        const char* element;
        const char* message;
    };
    // The first element has both parameters and a readable frame count in the name, so the absent
    // picture is all that can stop it. The second names no picture, so the parameter count
    // decides.
    const Case cases[] = {
        {R"(<joystick title="pad" x="0" y="0" w="100" h="100" image="gone_3.png">)"
         R"(<multiple_params param="90"/><multiple_params param="91"/></joystick>)",
         "Can't find image gone_3.png for joystick pad"},
        {R"(<joystick title="pad" x="0" y="0" w="100" h="100"><multiple_params param="90"/></joystick>)",
         "joystick pad needs 2 parameters, has 1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.element)) << c.message;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
}

} // namespace
