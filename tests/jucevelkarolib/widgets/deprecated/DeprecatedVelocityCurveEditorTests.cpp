/*
 * Checks the older velocity curve editor, which shows up to four draggable points and 128 fading
 * indicator markers. The fixture stores a straight line in a parameter table, writes an XML view
 * for a given slot and instrument, and lets the builder choose the editor. Tests then send mouse
 * events or parameter changes and compare pixel positions, normalised values and the gesture log.
 * A point's position is its top left corner: x runs from 0 to 200, y from 100 for the value 0 up
 * to 0 for the value 1.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DeprecatedVelocityCurveEditor;

// Indicators on 1000 .. 1127, the point count on 1128 (items "0" .. "4"),
// then x, y of up to four points on 1129 .. 1136. The editor is 240 x 140,
// so points without an image are 40 pixels and move over 200 x 100.
class DeprecatedVelocityEditorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 1000; id < 1128; ++id)
            mTable.parameters[id] = WidgetParam{"i"};
        mTable.parameters[1128] = WidgetParam{"count", {"0", "1", "2", "3", "4"}};
        for (std::uint32_t id = 1129; id < 1137; ++id)
            mTable.parameters[id] = WidgetParam{"c"};
        // The stored straight line: (0, 0) to (1, 1).
        mTable.parameters[1131].value = 1.0f;
        // The second point's pair is 1131 and 1132; in general point i, counted from 0, has x on
        // 1129 + 2 * i and y on 1130 + 2 * i.
        mTable.parameters[1132].value = 1.0f;
    }

    // lastId cuts the parameter list short, which is how a test leaves out a coordinate or the
    // point count.
    static std::string Element(const std::string& attributes, std::uint32_t lastId = 1136)
    {
        std::string text =
            R"(<velocitycurveeditor title="v" x="0" y="0" w="240" h="140" )" + attributes + ">";
        for (std::uint32_t id = 1000; id <= lastId; ++id)
            text += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return text + "</velocitycurveeditor>";
    }

    // Builds in the view of the given slot for the given instrument.
    bool BuildFor(const std::string& element, std::int32_t slot, const std::string& instrument)
    {
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, slot);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // The view of an earlier build is removed, so editors fetched before this call must not be
        // used afterwards.
        mRoot->RemoveAllAttachedComponents();
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                 "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n" +
                                 element + "\n</components>\n<actions></actions>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "legacy_gui.xml", text);
        const bool ok = mBuilder->BuildUI((mResources / "legacy_gui.xml").string(), instrument, true);
        // Kept in the fixture so that a failure can be explained by tests that look at the widget
        // and not at the return value.
        mLastError = mBuilder->GetLastError();
        mTable.log.clear();
        return ok;
    }

    DeprecatedVelocityCurveEditor* BuildLegacy(const std::string& attributes = "")
    {
        // Slot 1 together with this instrument is the pairing that yields the old editor.
        if (!BuildFor(Element(attributes), 1, kOlderInstrument))
            return nullptr;
        return Widget<DeprecatedVelocityCurveEditor>("v");
    }

    static juce::Point<int> At(DeprecatedVelocityCurveEditor& editor, int index)
    {
        return editor.GetPoint(index).getPosition();
    }

    std::string mLastError;
};

TEST_F(DeprecatedVelocityEditorTest, OnlyLegacyViewsOutsideTheMainEditorGetTheOldEditor)
{
    struct Case
    {
        std::int32_t slot;
        const char* instrument;
        bool deprecated;
    };
    // The second case changes the slot alone, so the instrument is shown not to be enough by
    // itself.
    for (const Case c :
         {Case{1, kOlderInstrument, true}, Case{0, kOlderInstrument, false}, Case{2, "Other", false}})
    {
        // The result is not checked, because the question is which kind of editor "v" became, not
        // whether the build went well.
        BuildFor(Element(""), c.slot, c.instrument);
        EXPECT_EQ(Widget<DeprecatedVelocityCurveEditor>("v") != nullptr, c.deprecated)
            << "slot " << c.slot << " " << c.instrument << ": " << mLastError;
    }
}

TEST_F(DeprecatedVelocityEditorTest, AnOddNumberOfCurveParametersFailsTheBuild)
{
    // Ending at 1135 leaves seven coordinates, so the last point has an x without a y.
    EXPECT_FALSE(BuildFor(Element("", 1135), 1, kOlderInstrument));
    EXPECT_NE(mLastError.find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos)
        << mLastError;
    // Ending at 1100 supplies 101 indicators and neither a count nor a coordinate.
    EXPECT_FALSE(BuildFor(Element("", 1100), 1, kOlderInstrument)) << "no point count";
}

TEST_F(DeprecatedVelocityEditorTest, LoadingShowsTwoPointsOrTheStoredCurve)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    ASSERT_EQ(editor->GetPointCount(), 2);
    EXPECT_EQ(editor->PointSize(), 40);
    // The value (0, 0) sits at the bottom left, (1, 1) at the top right.
    EXPECT_EQ(At(*editor, 0), juce::Point<int>(0, 100));
    EXPECT_EQ(At(*editor, 1), juce::Point<int>(200, 0));
    // Eight curve parameters hold four x, y pairs.
    EXPECT_EQ(editor->GetMaxPointCount(), 4);

    // 0.7 * 4 = 2.8 goes to the nearest item, "3".
    mTable.parameters[1128].value = 0.7f; // 3 points
    // Stored in the order (0, 0), (1, 1), (0.5, 0.25), so the x values do not rise. Unconstrained,
    // the points would sit at x 0, 200 and 100.
    const float stored[] = {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.25f};
    for (std::uint32_t i = 0; i < 6; ++i)
        mTable.parameters[1129 + i].value = stored[i];
    editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    ASSERT_EQ(editor->GetPointCount(), 3);
    EXPECT_EQ(At(*editor, 0), juce::Point<int>(0, 100));
    // The third point lands left of the second; constraining in order pulls
    // the second back to it, so neither passes the other.
    EXPECT_EQ(At(*editor, 1), juce::Point<int>(100, 0));
    EXPECT_EQ(At(*editor, 2), juce::Point<int>(100, 75));

    mBuilder->Change(1128, 0.7f);
    EXPECT_EQ(editor->GetPointCount(), 3) << "the same count changes nothing";
}

TEST_F(DeprecatedVelocityEditorTest, ClicksAddAndRemovePointsWithinTheirLimits)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    // The click becomes the centre of a 40 pixel point, so its corner is at (100, 50), which is
    // 0.5 in both directions.
    editor->mouseDown(MouseAt(*editor, 120.0f, 70.0f));
    ASSERT_EQ(editor->GetPointCount(), 3);
    EXPECT_EQ(At(*editor, 1), juce::Point<int>(100, 50));
    EXPECT_FLOAT_EQ(mTable.parameters[1128].value, 0.75f);
    EXPECT_FLOAT_EQ(mTable.parameters[1131].value, 0.5f);
    EXPECT_FLOAT_EQ(mTable.parameters[1132].value, 0.5f);
    // The new point took index 1, so the old end point moved up one pair and its x is now stored
    // on 1133.
    EXPECT_FLOAT_EQ(mTable.parameters[1133].value, 1.0f);

    // Of these two clicks the first fills the fourth and last place and the second is refused.
    editor->mouseDown(MouseAt(*editor, 60.0f, 70.0f));
    editor->mouseDown(MouseAt(*editor, 180.0f, 70.0f));
    EXPECT_EQ(editor->GetPointCount(), 4) << "never beyond half the curve parameters";

    const auto right = juce::ModifierKeys::rightButtonModifier;
    // Indices 0 and 3 are the two ends of the four points; both presses must leave the count
    // alone.
    for (const int index : {0, 3})
    {
        auto& point = editor->GetPoint(index);
        point.mouseDown(MouseAt(point, 1.0f, 1.0f, right));
        EXPECT_EQ(editor->GetPointCount(), 4) << "the end points stay";
    }
    // Ctrl with the left button removes like the right button does. The reference is not used
    // after the press, since the point it names is gone.
    auto& middle = editor->GetPoint(1);
    middle.mouseDown(MouseAt(middle, 1.0f, 1.0f,
                             juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 3);
    EXPECT_FLOAT_EQ(mTable.parameters[1128].value, 0.75f);
}

TEST_F(DeprecatedVelocityEditorTest, DraggedPointsStayBetweenTheirNeighbours)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy(R"(firstxaxisfixed="1")");
    ASSERT_NE(editor, nullptr) << mLastError;
    editor->mouseDown(MouseAt(*editor, 120.0f, 70.0f));
    // x stops at the end point's 200 and y at the top edge, 0.
    editor->PointMoved(1, 230, -5);
    EXPECT_EQ(At(*editor, 1), juce::Point<int>(200, 0));
    editor->PointMoved(0, 50, 30);
    EXPECT_EQ(At(*editor, 0), juce::Point<int>(0, 30)) << "the fixed first point moves only vertically";
    // 30 pixels down give 1 - 30 / 100 = 0.7. The neighbour's x is checked too, since moving one
    // point must not disturb the other.
    EXPECT_FLOAT_EQ(mTable.parameters[1130].value, 0.7f);
    EXPECT_FLOAT_EQ(mTable.parameters[1131].value, 1.0f);
}

TEST_F(DeprecatedVelocityEditorTest, IndicatorMarkersFadeOverTwentyTicks)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    // Neither 0 nor a value above 1 starts a marker.
    for (const float ignored : {0.0f, 1.5f})
    {
        mBuilder->Change(1005, ignored);
        EXPECT_EQ(editor->GetIndicatorCounter(5), 0) << ignored;
    }
    mBuilder->Change(1005, 0.5f);
    EXPECT_EQ(editor->GetIndicatorCounter(5), 20);
    EXPECT_FLOAT_EQ(editor->GetIndicatorValue(5), 0.5f);
    EXPECT_TRUE(editor->isTimerRunning());
    // Ticks are called by hand, so the test does not wait for the real timer; each one takes 1 off
    // the counter, from 20 to 15.
    for (int i = 0; i < 5; ++i)
        editor->TimerTick();
    EXPECT_EQ(editor->GetIndicatorCounter(5), 15);
    mBuilder->Change(1005, 0.5f);
    EXPECT_EQ(editor->GetIndicatorCounter(5), 20) << "a new value restarts the lifetime";
    // The restarted marker needs the full twenty ticks again, not the fifteen that were left.
    for (int i = 0; i < 20; ++i)
        editor->TimerTick();
    EXPECT_EQ(editor->GetIndicatorCounter(5), 0);
    // With no marker left the timer stops, so an idle editor does not keep ticking.
    EXPECT_FALSE(editor->isTimerRunning());

    // Starts out fully transparent, so a pixel with alpha 0 is one the editor did not paint.
    juce::Image image(juce::Image::ARGB, 240, 140, true);
    mBuilder->Change(1005, 0.5f);
    juce::Graphics g(image);
    editor->Paint(g);
    // (240 - 40) * 0.5 + 20 = 120, on the bottom row. The transparent pixel beside it shows that
    // the bar ends there.
    EXPECT_EQ(image.getPixelAt(120, 139).getRed(), 0xD3) << "the bar at (W - S) * 0.5 + S / 2";
    EXPECT_EQ(image.getPixelAt(121, 139).getAlpha(), 0);
}

TEST_F(DeprecatedVelocityEditorTest, AMouseDragMovesThePointByTheDragDistance)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    editor->mouseDown(MouseAt(*editor, 120.0f, 70.0f));
    auto& point = editor->GetPoint(1);
    ASSERT_EQ(point.getPosition(), juce::Point<int>(100, 50));
    // The press position inside the point is what the later drag is measured from.
    point.mouseDown(MouseAt(point, 5.0f, 5.0f));
    EXPECT_TRUE(point.IsPressed());
    // Dragged 30 right and 20 up from the press.
    point.mouseDrag(MouseAt(point, 35.0f, -15.0f, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
    EXPECT_EQ(point.getPosition(), juce::Point<int>(130, 30));
    // x is 130 / 200 = 0.65 and y is 1 - 30 / 100 = 0.7.
    EXPECT_FLOAT_EQ(mTable.parameters[1131].value, 0.65f);
    EXPECT_FLOAT_EQ(mTable.parameters[1132].value, 0.7f);
    // Far beyond its neighbour it stops at the neighbour's x.
    point.mouseDrag(MouseAt(point, 500.0f, 5.0f, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
    EXPECT_EQ(point.getPosition().x, 200);
    point.mouseUp(MouseAt(point, 500.0f, 5.0f));
    EXPECT_FALSE(point.IsPressed());
}

// The host records a drag as one edit of the curve: the press opens the
// gesture on every parameter the editor writes, the release closes it, and
// a click or a removal writes within a gesture of its own.
TEST_F(DeprecatedVelocityEditorTest, EveryWriteFallsInsideAnEditGesture)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy();
    ASSERT_NE(editor, nullptr) << mLastError;
    // Compares whole log lines, so "end 1128" does not count entries that also carry a value.
    const auto count = [&](const std::string& line)
    { return std::count(mTable.log.begin(), mTable.log.end(), line); };
    editor->mouseDown(MouseAt(*editor, 120.0f, 70.0f));
    EXPECT_EQ(count("begin 1128"), 1);
    EXPECT_EQ(count("end 1128"), 1) << "the click's own gesture is closed at once";
    ExpectBalancedGestures(mTable.log);

    // Cleared so that the counts below belong to the drag and not to the click that made the
    // point.
    mTable.log.clear();
    auto& point = editor->GetPoint(1);
    point.mouseDown(MouseAt(point, 5.0f, 5.0f));
    point.mouseDrag(MouseAt(point, 35.0f, -15.0f, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
    point.mouseDrag(MouseAt(point, 40.0f, -10.0f, juce::ModifierKeys::leftButtonModifier, 1, {5.0f, 5.0f}));
    // Two drag events lie between press and release. A gesture for each would show as 2 here.
    EXPECT_EQ(count("begin 1131"), 1) << "one gesture for the whole drag";
    EXPECT_EQ(count("end 1131"), 0) << "still dragging";
    ASSERT_FALSE(mTable.log.empty());
    EXPECT_EQ(mTable.log.front(), "begin 1128") << "the gesture opens before the first write";
    point.mouseUp(MouseAt(point, 40.0f, -10.0f));
    EXPECT_EQ(count("end 1131"), 1);
    ExpectBalancedGestures(mTable.log);

    // A right click removes the middle point and deletes it: no release
    // follows, and no gesture is left open.
    mTable.log.clear();
    // Fetched anew from the editor and not touched after the press, which deletes the point.
    auto& middle = editor->GetPoint(1);
    middle.mouseDown(MouseAt(middle, 1.0f, 1.0f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 2);
    EXPECT_EQ(count("begin 1128"), 1);
    ExpectBalancedGestures(mTable.log);
}

TEST_F(DeprecatedVelocityEditorTest, GapsStopEachSegmentShortOfThePoints)
{
    DeprecatedVelocityCurveEditor* editor = BuildLegacy(R"(gap-size="5")");
    ASSERT_NE(editor, nullptr) << mLastError;
    // Centres (20, 120) and (220, 20), 223.6 apart: 5 pixels in from each.
    std::vector<juce::Point<float>> ends;
    int subPaths = 0;
    for (juce::Path::Iterator it(editor->GetCurvePath()); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++subPaths;
        // Both the start of a sub path and the line that follows carry their position in x1 and
        // y1, so a segment adds two entries.
        ends.emplace_back(it.x1, it.y1);
    }
    EXPECT_EQ(subPaths, 1);
    ASSERT_EQ(ends.size(), 2u);
    // Five pixels along the line are about 4.5 across and 2.2 up, giving (24.47, 117.76) and
    // (215.53, 22.24); the fractions are cut off.
    EXPECT_EQ(ends[0], juce::Point<float>(24.0f, 117.0f));
    EXPECT_EQ(ends[1], juce::Point<float>(215.0f, 22.0f));

    editor->mouseDown(MouseAt(*editor, 120.0f, 70.0f));
    subPaths = 0;
    for (juce::Path::Iterator it(editor->GetCurvePath()); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    // Three points make two segments, and each starts a sub path of its own because the gap around
    // the middle point separates them.
    EXPECT_EQ(subPaths, 2) << "one segment per pair of neighbours";
}

TEST_F(DeprecatedVelocityEditorTest, ThePointImageWidthSetsThePointSize)
{
    juce::Image dot(juce::Image::ARGB, 20, 20, true);
    dot.clear(dot.getBounds(), juce::Colour(0xFF00FF00));
    const juce::File file((mResources / "gui" / "dot.png").string());
    file.getParentDirectory().createDirectory();
    {
        // The inner block ends the stream's life, so the file is written out and closed before the
        // build reads it.
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(dot, stream));
    }
    // The legacy build searches the instrument's own folders: the image is
    // named by its whole path.
    DeprecatedVelocityCurveEditor* editor =
        BuildLegacy("bg-image=\"" + file.getFullPathName().toStdString() + "\"");
    ASSERT_NE(editor, nullptr) << mLastError;
    EXPECT_EQ(editor->PointSize(), 20);
    // The end point's corner is at 240 - 20 = 220, so a smaller point has a longer way to travel
    // than the default 40 pixel one.
    EXPECT_EQ(editor->GetPoint(1).getBounds(), juce::Rectangle<int>(220, 0, 20, 20));
    editor->setSize(480, 280);
    // The editor doubled in size, so the 20 pixels from the image become 40.
    EXPECT_EQ(editor->PointSize(), 40) << "the points grow with the editor";
    EXPECT_EQ(editor->GetPoint(1).getWidth(), 40);
}

} // namespace
