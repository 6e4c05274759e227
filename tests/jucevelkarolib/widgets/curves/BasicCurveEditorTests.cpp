/*
 * Tests a curve editor whose curve runs through draggable handles. BuildEditor makes an editor of
 * 200 x 100 pixels, the tests send it or its handles mouse events, and Centres reads the handle
 * positions back in index order. The checks cover where handles start, how they are added, moved,
 * removed and renumbered, and what the fill and stroke paths contain.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/curves/BasicCurveEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::BasicCurveEditor;
using Velkaro::JuceVelkaroLib::DraggablePoint;

class BasicCurveEditorTest : public WidgetFixture
{
protected:
    BasicCurveEditor& BuildEditor(const std::string& attributes = "")
    {
        EXPECT_TRUE(
            Build(R"(<basiccurveeditor title="curve" x="0" y="0" w="200" h="100" fg-color="ffff0000" )" +
                  attributes + "/>"))
            << mBuilder->GetLastError();
        auto* editor = Widget<BasicCurveEditor>("curve");
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    // Pixel positions in the editor, y growing downwards, so (0, 1) lies almost at the top.
    static std::vector<juce::Point<int>> Centres(const BasicCurveEditor& editor)
    {
        std::vector<juce::Point<int>> centres;
        for (std::size_t i = 0; i < editor.GetPointCount(); ++i)
            centres.push_back(editor.GetPoint(i)->GetCentre());
        return centres;
    }
};

TEST_F(BasicCurveEditorTest, InitialHandlesFollowThePinningFlags)
{
    struct Case
    {
        const char* name;
        const char* attributes;
        std::vector<juce::Point<int>> centres;
    };
    // Pinning the last handle moves its start from x = 1 to the right edge at 200. The value
    // "true" does not count as set: that case ends up like the plain one.
    const Case cases[] = {
        {"plain", "", {{0, 1}, {1, 0}}},
        {"pinned", R"(firstxaxisfixed="1" lastxaxisfixed="1")", {{0, 1}, {200, 0}}},
        {"word", R"(lastxaxisfixed="true")", {{0, 1}, {1, 0}}},
    };
    std::string gui;
    for (const Case& c : cases)
        gui += std::string(R"(<basiccurveeditor title=")") + c.name + R"(" x="0" y="0" w="200" h="100" )" +
               c.attributes + "/>\n";
    ASSERT_TRUE(Build(gui)) << mBuilder->GetLastError();
    for (const Case& c : cases)
    {
        auto* editor = Widget<BasicCurveEditor>(c.name);
        ASSERT_NE(editor, nullptr) << c.name;
        EXPECT_EQ(Centres(*editor), c.centres) << c.name;
        EXPECT_EQ(editor->GetPoint(0)->getWidth(), 50) << "no handle image: 50 px";
        EXPECT_EQ(editor->GetPoint(1)->getName().toStdString(), std::string(c.name) + "1");
    }
}

TEST_F(BasicCurveEditorTest, ClicksAddAndDragHandlesWithinTheirNeighbours)
{
    BasicCurveEditor& editor = BuildEditor(R"(firstxaxisfixed="1" lastxaxisfixed="1")");
    // The press adds a handle at (100, 50) between the two ends, and the same gesture then drags
    // it. The drag to y = 300 is held at the bottom edge, 100.
    editor.mouseDown(MouseAt(editor, 100, 50));
    editor.mouseDrag(MouseAt(editor, 120, 300, juce::ModifierKeys::leftButtonModifier, 1, {100, 50}));
    editor.mouseUp(MouseAt(editor, 120, 300));
    EXPECT_EQ(Centres(editor), (std::vector<juce::Point<int>>{{0, 1}, {120, 100}, {200, 0}}));

    // A click at an existing centre's x goes after that handle.
    editor.mouseDown(MouseAt(editor, 120, 10));
    editor.mouseUp(MouseAt(editor, 120, 10));
    ASSERT_EQ(editor.GetPointCount(), 4u);
    EXPECT_EQ(editor.GetPoint(2)->GetCentre(), juce::Point<int>(120, 10));
    // The last handle had index 2 before this click; inserting in front of it must renumber it to
    // 3.
    EXPECT_EQ(editor.GetPoint(3)->GetIndex(), 3u);

    // Dragged past its right neighbour, the handle stops at its centre.
    DraggablePoint& middle = *editor.GetPoint(1);
    // A handle is 50 px wide, so (25, 25) is its centre. The drag asks for 100 px to the right,
    // from 120 to 220, but the right neighbour already sits at 120, so the handle cannot move.
    middle.mouseDown(MouseAt(middle, 25, 25));
    middle.mouseDrag(MouseAt(middle, 125, 25, juce::ModifierKeys::leftButtonModifier, 1, {25, 25}));
    EXPECT_EQ(middle.GetCentre().x, 120);

    // The filled area reaches down to the bottom edge and across the full width.
    const juce::Path& fill = editor.GetFillPath();
    EXPECT_FLOAT_EQ(fill.getBounds().getBottom(), 100.0f);
    EXPECT_FLOAT_EQ(fill.getBounds().getRight(), 200.0f);
}

TEST_F(BasicCurveEditorTest, PopupClicksRemoveOnlyInnerHandlesAndTheCountIsCapped)
{
    BasicCurveEditor& editor = BuildEditor();
    // Each click is at a new x, from 2 to 41. Together with the two starting handles that would
    // make 42; clicks beyond the maximum add nothing.
    for (int i = 0; i < 40; ++i)
    {
        editor.mouseDown(MouseAt(editor, 2 + i, 50));
        editor.mouseUp(MouseAt(editor, 2 + i, 50));
    }
    EXPECT_EQ(editor.GetPointCount(), BasicCurveEditor::kDefaultMaxPoints);

    auto popup = [](DraggablePoint& point)
    { point.mouseDown(MouseAt(point, 25, 25, juce::ModifierKeys::rightButtonModifier)); };
    // The first and the last handle ignore the popup click, so the count stays at the maximum.
    popup(*editor.GetPoint(0));
    popup(*editor.GetPoint(editor.GetPointCount() - 1));
    EXPECT_EQ(editor.GetPointCount(), BasicCurveEditor::kDefaultMaxPoints);
    popup(*editor.GetPoint(5));
    EXPECT_EQ(editor.GetPointCount(), BasicCurveEditor::kDefaultMaxPoints - 1);
    // After a removal from the middle, the handles behind it must move down so that index and
    // position agree again.
    for (std::size_t i = 0; i < editor.GetPointCount(); ++i)
        EXPECT_EQ(editor.GetPoint(i)->GetIndex(), i);
}

TEST_F(BasicCurveEditorTest, AHandleRemovedByItsOwnPopupClickLeavesTheDragToNoOtherHandle)
{
    BasicCurveEditor& editor = BuildEditor(R"(firstxaxisfixed="1" lastxaxisfixed="1")");
    // Left and right button together: a new handle, removed again at once.
    const auto chord = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier;
    editor.mouseDown(MouseAt(editor, 100, 50, chord));
    ASSERT_EQ(editor.GetPointCount(), 2u);
    // The gesture goes on after its handle is gone. Index 1 now belongs to the last handle, which
    // the drag must not pick up.
    editor.mouseDrag(MouseAt(editor, 120, 300, chord, 1, {100, 50}));
    editor.mouseUp(MouseAt(editor, 120, 300));
    EXPECT_EQ(Centres(editor), (std::vector<juce::Point<int>>{{0, 1}, {200, 0}}))
        << "the last handle took the removed one's place and must stay";
}

TEST_F(BasicCurveEditorTest, GapsShortenEverySegmentAndHandlesScaleWithTheHeight)
{
    BasicCurveEditor& editor = BuildEditor(R"(gap-size="5" firstxaxisfixed="1" lastxaxisfixed="1")");
    editor.mouseDown(MouseAt(editor, 3, 1));
    editor.mouseUp(MouseAt(editor, 3, 1));
    editor.mouseDown(MouseAt(editor, 3, 1));
    editor.mouseUp(MouseAt(editor, 3, 1));
    // Handles at (0,1), (3,1), (3,1), (200,0): the 3 px segment is still
    // drawn with crossed ends, the zero-length one not at all.
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> segments;
    // Every drawn segment is a subpath of its own, so pairing each line with the latest subpath
    // start recovers the segments.
    juce::Point<float> start;
    for (juce::Path::Iterator it(editor.GetStrokePath()); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            start = {it.x1, it.y1};
        else if (it.elementType == juce::Path::Iterator::lineTo)
            segments.emplace_back(start, juce::Point<float>(it.x1, it.y1));
    }
    ASSERT_EQ(segments.size(), 2u);
    // The gap of 5 is taken off both ends: the segment from x = 0 to x = 3 starts at 0 + 5 = 5 and
    // ends at 3 - 5 = -2.
    EXPECT_EQ(segments[0].first, juce::Point<float>(5, 1));
    EXPECT_EQ(segments[0].second, juce::Point<float>(-2, 1));

    editor.setSize(400, 200);
    // Doubling the height from 100 to 200 doubles the handle from 50 to 100 px, and the pinned
    // last handle follows the new right edge.
    EXPECT_EQ(editor.GetPoint(0)->getWidth(), 100);
    EXPECT_EQ(editor.GetPoint(3)->GetCentre(), juce::Point<int>(400, 0));
}

} // namespace
