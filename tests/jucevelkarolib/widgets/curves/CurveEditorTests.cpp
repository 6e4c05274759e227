/*
 * Tests the small curve view and the curve editor, which both show a curve of 48 floats held as
 * raw bytes in a parameter. The fixture puts the curve and its companion parameters into the
 * table, and BuildCurve makes a widget of 480 x 100 bound to those named in its child elements.
 * The view is checked through its paths and sample ages after a parameter change. The editor is
 * checked by sending mouse strokes and reading the curve back from the table, along with its undo
 * and redo depths and the gesture log.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/curves/CurveEditor.h"
#include "jucevelkarolib/src/widgets/curves/CurveSmallView.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CurveEditor;
using Velkaro::JuceVelkaroLib::CurveSmallView;

// Copies the floats in memory layout, four bytes each, so 48 values make 192 bytes. FloatsOf is
// the inverse.
std::vector<std::uint8_t> BytesOf(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Bytes that do not fill a whole float at the end are dropped: 10 bytes give 2 values.
std::vector<float> FloatsOf(const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// "Curve" (id 20, 48 floats), "Quantization" (21, 8 items), "Tracking"
// (22), "Active" (23), "Remanence" (24, 32 trails of 4 positions).
class CurveTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        WidgetParam curve{"Curve"};
        curve.isData = true;
        curve.data = BytesOf(std::vector<float>(48, 0.0f));
        mTable.parameters[20] = curve;
        WidgetParam quantization{"Quantization"};
        quantization.items = {"0", "16", "12", "8", "6", "4", "3", "2"};
        mTable.parameters[21] = quantization;
        mTable.parameters[22] = WidgetParam{"Tracking"};
        mTable.parameters[23] = WidgetParam{"Active"};
        WidgetParam remanence{"Remanence"};
        remanence.isData = true;
        remanence.data = BytesOf(std::vector<float>(32 * 4, 0.0f));
        mTable.parameters[24] = remanence;
    }

    // Gives nullptr when the build fails, having already reported the builder's error, so callers
    // need only check the pointer.
    template <typename T> T* BuildCurve(const char* element, const std::string& roles)
    {
        const bool built = Build(std::string("<") + element + R"( title="c" x="0" y="0" w="480" h="100">)" +
                                 roles + "</" + element + ">");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<T>("c") : nullptr;
    }

    // Reads the parameter table, not the widget, so it shows what the editor has really written.
    std::vector<float> Curve() { return FloatsOf(mTable.parameters[20].data); }
    // Changing the table alone tells the widget nothing; the notification makes it read the new
    // data.
    void SetCurve(const std::vector<float>& values)
    {
        mTable.parameters[20].data = BytesOf(values);
        mBuilder->Notify(20);
    }

    // A stroke from (x0, y0) to (x1, y1) in the editor's normalised
    // coordinates (-1..1, y up), with one drag step.
    void Stroke(CurveEditor& editor, float x0, float y0, float x1, float y1)
    {
        // Maps to the 480 x 100 widget: x from -1 to 1 becomes 0 to 480, and y = 1 is the top row,
        // 0, while y = -1 is 100. The height is flipped because pixels count downwards.
        auto px = [](float x) { return (x + 1.0f) * 240.0f; };
        auto py = [](float y) { return (1.0f - y) * 50.0f; };
        const juce::Point<float> down(px(x0), py(y0));
        editor.mouseDown(MouseAt(editor, down.x, down.y));
        editor.mouseDrag(MouseAt(editor, px(x1), py(y1), juce::ModifierKeys::leftButtonModifier, 1, down));
        editor.mouseUp(MouseAt(editor, px(x1), py(y1), juce::ModifierKeys::leftButtonModifier, 1, down));
    }

    static constexpr const char* kCurveOnly = R"(<multiple_params param="20" title="Curve"/>)";
};

TEST_F(CurveTest, QuantisationShowsFlatRuns)
{
    std::vector<float> ramp(48);
    for (int i = 0; i < 48; ++i)
        ramp[static_cast<std::size_t>(i)] = -1.0f + 2.0f * static_cast<float>(i) / 47.0f;
    mTable.parameters[20].data = BytesOf(ramp);
    // The eight items share the range 0 to 1 equally, so 3.5 / 8 = 0.4375 lies in the middle of
    // item 3, "8", away from the borders to its neighbours.
    mTable.parameters[21].value = 3.5f / 8.0f; // index 3: 8 steps
    auto* view = BuildCurve<CurveSmallView>("curve-small-view",
                                            std::string(kCurveOnly) +
                                                R"(<multiple_params param="21" title="Quantization"/>)");
    ASSERT_NE(view, nullptr);
    mBuilder->Notify(21);
    EXPECT_EQ(view->GetQuantizationSteps(), 8);
    std::vector<float> heights;
    for (juce::Path::Iterator it(view->GetCurvePath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            heights.push_back(it.y1);
    // One line per sample. With 8 steps each run is 48 / 8 = 6 samples long, and all six must have
    // the height of the first.
    ASSERT_EQ(heights.size(), 48u);
    for (int run = 0; run < 8; ++run)
        for (int k = 1; k < 6; ++k)
            EXPECT_EQ(heights[static_cast<std::size_t>(run * 6 + k)],
                      heights[static_cast<std::size_t>(run * 6)])
                << run;
    // Two neighbouring runs must differ, or a completely flat curve would pass the loop above.
    EXPECT_NE(heights[6], heights[0]);

    // Indices outside the eight items, -1 and 8 here, mean no quantisation and give 0 steps.
    const int table[] = {0, 16, 12, 8, 6, 4, 3, 2, 0, 0};
    for (int index = -1; index < 9; ++index)
        EXPECT_EQ(CurveSmallView::StepsOfQuantizationIndex(index), index < 0 ? 0 : table[index]) << index;
}

TEST_F(CurveTest, TrackingAgesLightTheCurveBehindThePlayback)
{
    struct Decode
    {
        float value;
        int direction;
        float position;
    };
    // Beyond 50 in size the value carries a direction; 50 itself does not.
    for (const Decode& d : {Decode{100.5f, 1, 0.5f}, Decode{-100.25f, -1, -0.25f}, Decode{-0.2f, 0, -0.2f},
                            Decode{50.0f, 0, 50.0f}, Decode{-50.0f, 0, -50.0f}, Decode{50.5f, 1, -49.5f},
                            Decode{-50.5f, -1, 49.5f}, Decode{49.5f, 0, 49.5f}, Decode{-49.5f, 0, -49.5f}})
    {
        // The direction is coded as an offset of 100 with the same sign: 100.5 is forward at 0.5,
        // and 50.5 is forward at 50.5 - 100 = -49.5.
        const auto [direction, position] = CurveSmallView::DecodeTracking(d.value);
        EXPECT_EQ(direction, d.direction) << d.value;
        EXPECT_FLOAT_EQ(position, d.position) << d.value;
    }

    mTable.parameters[23].value = 1.0f;
    auto* view = BuildCurve<CurveSmallView>(
        "curve-small-view", std::string(kCurveOnly) + R"(<multiple_params param="22" title="Tracking"/>)" +
                                R"(<multiple_params param="23" title="Active"/>)");
    ASSERT_NE(view, nullptr);
    // Codes a forward position for a sample index: 0 to 47 maps to -1 to 1, then 100 is added.
    // Index 40 gives about 100.70.
    auto indexValue = [](int index) { return 100.0f + (static_cast<float>(index) / 23.5f - 1.0f); };
    mBuilder->Change(22, indexValue(40));
    // Repeating the same position lets the samples grow older, so the zeros checked below must
    // come from the jump.
    for (int i = 0; i < 5; ++i)
        mBuilder->Change(22, indexValue(40));
    // Wrapping from 40 to 5 forward clears 40..47 and 0..4; 5 only ages.
    mBuilder->Change(22, indexValue(5));
    // Age 0 marks samples the playback has just passed; sample 20 lies outside the wrapped stretch
    // and keeps ageing.
    const std::vector<int>& ages = view->GetSampleAges();
    for (const int i : {40, 47, 0, 4})
        EXPECT_EQ(ages[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_GT(ages[5], 0);
    EXPECT_GT(ages[20], 0);

    mBuilder->Change(23, 0.0f);
    EXPECT_FALSE(view->IsTrackingVisible());
}

TEST_F(CurveTest, BadCurveDataDrawNothingAndAMissingCurveRefusesTheWidget)
{
    mTable.parameters[20].data = BytesOf(std::vector<float>(48, 0.5f));
    auto* view = BuildCurve<CurveSmallView>("curve-small-view", kCurveOnly);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetCurvePath().isEmpty());
    SetCurve(std::vector<float>(47, 0.5f)); // one value short
    EXPECT_TRUE(view->GetCurvePath().isEmpty());

    // Parameter 21 is the quantization, which holds no curve data, so the widget must not be built
    // at all.
    EXPECT_FALSE(Build(R"(<curve-small-view title="bare" x="0" y="0" w="10" h="10" param="21"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Not curve param id"), std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(CurveTest, RemanenceTrailsSkipUnplayedAndForeignPositions)
{
    // Four positions per trail, so trail n starts at index 4 * n: trail 1 at 4 and trail 2 at 8.
    std::vector<float> trails(32 * 4, 0.0f);
    trails[0] = 20.0f; // trail 0: 20, 18, 15, 15
    trails[1] = 18.0f;
    trails[2] = 15.0f;
    trails[3] = 15.0f;
    trails[4] = 0.0f;    // trail 1 never played
    trails[8] = 4000.0f; // trail 2 outside the curve
    mTable.parameters[24].data = BytesOf(trails);
    auto* view = BuildCurve<CurveSmallView>(
        "curve-small-view", std::string(kCurveOnly) + R"(<multiple_params param="24" title="Remanence"/>)");
    ASSERT_NE(view, nullptr);
    mBuilder->Notify(24);
    ASSERT_EQ(view->GetRemanencePaths().size(), 4u);
    EXPECT_FALSE(view->GetRemanencePaths()[1].isEmpty());
    // The bounds enclose every dot drawn. They are 16 wide, the size of a single dot, so the
    // unplayed trails and the one at 4000 added none.
    EXPECT_FLOAT_EQ(view->GetDotsPath().getBounds().getWidth(), 16.0f) << "one dot only";
}

TEST_F(CurveTest, ALineStrokeWritesTheRampAndUndoRedoWalkTheStates)
{
    auto* editor = BuildCurve<CurveEditor>("curve-editor", kCurveOnly);
    ASSERT_NE(editor, nullptr);
    SetCurve(std::vector<float>(48, 0.25f));
    // Read after SetCurve, so the stroke's own effect on the undo depth can be told apart from
    // that of the new data.
    const std::size_t states = editor->GetUndoDepth();
    editor->SetTool(CurveEditor::kLine);
    // Emptied so that the first and the last entry belong to the stroke: one gesture has to
    // enclose all its writes.
    mTable.log.clear();
    Stroke(*editor, -1.0f, -1.0f, 1.0f, 1.0f);
    const std::vector<float> curve = Curve();
    EXPECT_FLOAT_EQ(curve[0], 0.25f) << "the stroke's first index keeps its value";
    for (int i = 1; i < 48; ++i)
        EXPECT_NEAR(curve[static_cast<std::size_t>(i)], -1.0f + 2.0f * static_cast<float>(i) / 47.0f, 1e-5f)
            << i;
    EXPECT_EQ(mTable.log.front(), "begin 20");
    EXPECT_EQ(mTable.log.back(), "end 20");
    ExpectBalancedGestures(mTable.log);
    EXPECT_EQ(editor->GetUndoDepth(), states + 1);
    EXPECT_EQ(editor->GetRedoDepth(), 0u);

    editor->Undo();
    EXPECT_EQ(Curve(), std::vector<float>(48, 0.25f));
    EXPECT_EQ(editor->GetRedoDepth(), 1u);
    editor->Redo();
    EXPECT_EQ(Curve(), curve);
    editor->Redo();
    EXPECT_EQ(Curve(), curve) << "nothing left to redo";

    // A new stroke after an undo drops what was undone.
    editor->Undo();
    editor->SetTool(CurveEditor::kSquare);
    Stroke(*editor, -1.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(editor->GetRedoDepth(), 0u);
    // The new stroke has emptied the redo list, so this call must leave the square's 0.5 in place.
    editor->Redo();
    EXPECT_FLOAT_EQ(Curve()[40], 0.5f);

    // The oldest state stays: with one state left an undo does nothing.
    while (editor->GetUndoDepth() > 1)
        editor->Undo();
    const std::vector<float> oldest = Curve();
    // An undo that is refused must not move a state to the redo side either.
    const std::size_t redo = editor->GetRedoDepth();
    editor->Undo();
    EXPECT_EQ(editor->GetUndoDepth(), 1u);
    EXPECT_EQ(editor->GetRedoDepth(), redo);
    EXPECT_EQ(Curve(), oldest);
}

TEST_F(CurveTest, ShapedToolsFollowTheirLawsWithinTheCurveRange)
{
    auto* editor = BuildCurve<CurveEditor>("curve-editor", kCurveOnly);
    ASSERT_NE(editor, nullptr);
    // The centre of a sample in the editor's x range, so that a stroke hits exactly the index
    // meant: 0 gives -1 and 47 gives 1.
    auto xOf = [](int index) { return static_cast<float>(index) / 23.5f - 1.0f; };

    editor->SetTool(CurveEditor::kSine);
    Stroke(*editor, xOf(10), 0.0f, xOf(20), 0.8f);
    std::vector<float> curve = Curve();
    // One full period fits between the stroke's ends, with the end height as its amplitude. Sample
    // 11 is one tenth of the way: sin(36 degrees) * 0.8, about 0.47.
    for (int i = 11; i <= 20; ++i)
        EXPECT_NEAR(curve[static_cast<std::size_t>(i)], std::sin((i - 10) * 2.0 * M_PI / 10.0) * 0.8, 1e-4)
            << i;
    EXPECT_FLOAT_EQ(curve[10], 0.0f);

    SetCurve(std::vector<float>(48, 0.0f));
    editor->SetTool(CurveEditor::kNoise);
    Stroke(*editor, xOf(0), 0.0f, xOf(5), 1.0f);
    curve = Curve();
    EXPECT_FLOAT_EQ(curve[0], 0.0f);
    // The noise is repeatable: the first sample written has a fixed value, 0.0907633515.
    EXPECT_NEAR(curve[1], 907633515.0 * 1.0e-10, 1e-6);
    for (const float value : curve)
        EXPECT_LE(std::abs(value), 1.0f) << "noise stays inside the curve range";

    // The exponential rises from 0 to the mouse height.
    editor->SetTool(CurveEditor::kExponential);
    Stroke(*editor, xOf(24), 0.0f, xOf(34), 0.6f);
    EXPECT_NEAR(Curve()[34], 0.6f, 1e-5f);
    // Finishing an exponential stroke switches the editor to the curvature tool by itself.
    EXPECT_EQ(editor->GetTool(), CurveEditor::kCurvature);
    editor->mouseDown(MouseAt(*editor, 10, 10));
    EXPECT_EQ(editor->GetTool(), CurveEditor::kExponential) << "the next press goes back to the exponential";
    editor->mouseUp(MouseAt(*editor, 10, 10));
}

TEST_F(CurveTest, FreehandKeepsOneStateAndEveryEraserStepIsOne)
{
    auto* editor = BuildCurve<CurveEditor>("curve-editor", kCurveOnly);
    ASSERT_NE(editor, nullptr);
    SetCurve(std::vector<float>(48, 0.5f));
    const std::size_t states = editor->GetUndoDepth();

    // A click without movement commits nothing.
    editor->mouseDown(MouseAt(*editor, 100, 50));
    editor->mouseUp(MouseAt(*editor, 100, 50));
    EXPECT_EQ(editor->GetUndoDepth(), states);

    editor->SetTool(CurveEditor::kFreehand);
    const juce::Point<float> down(0, 0);
    editor->mouseDown(MouseAt(*editor, 0, 0));
    for (const float x : {100.0f, 200.0f, 300.0f})
        editor->mouseDrag(MouseAt(*editor, x, 100, juce::ModifierKeys::leftButtonModifier, 1, down));
    editor->mouseUp(MouseAt(*editor, 300, 100));
    EXPECT_EQ(editor->GetUndoDepth(), states + 1);
    // Sample 25 lies near x = 255, between the drag points 200 and 300, so the freehand tool must
    // fill the samples between two mouse positions. The height y = 100 is the bottom edge, -1.
    EXPECT_FLOAT_EQ(Curve()[25], -1.0f);

    editor->SetTool(CurveEditor::kEraser);
    editor->mouseDown(MouseAt(*editor, 0, 0));
    for (const float x : {100.0f, 200.0f, 300.0f})
        editor->mouseDrag(MouseAt(*editor, x, 0, juce::ModifierKeys::leftButtonModifier, 1, down));
    editor->mouseUp(MouseAt(*editor, 300, 0));
    // One state from the freehand stroke above plus one for each of the three eraser steps makes
    // four.
    EXPECT_EQ(editor->GetUndoDepth(), states + 4);
    // The eraser ignores the mouse height: y = 0 is the top edge, yet the sample becomes 0 and not
    // 1.
    EXPECT_FLOAT_EQ(Curve()[25], 0.0f);
    ExpectBalancedGestures(mTable.log);
}

} // namespace
