/*
 * Exercises a multi-point envelope editor through a small subclass that supplies the model from
 * plain vectors and notes its writes as lines of text. An editor reads its attributes, gets its
 * bounds and then builds its handles; after that, points and curves change by direct calls or by
 * mouse events sent to the editor or its handles. The results are checked on the model values, the
 * text log, the outline path and the pixels of images painted off screen. Edits do not reach the
 * vectors, which keep the starting model until a test changes them and builds the points again.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DraggablePoint;
using Velkaro::JuceVelkaroLib::IMultiPointEnvelopeEditor;

// An editor over plain tables: time and level straight to pixels, every
// write noted as "point i t l", "count n", "curve i c".
class TableEnvelope : public IMultiPointEnvelopeEditor
{
public:
    TableEnvelope() : IMultiPointEnvelopeEditor("env") {}

    // The count, point and curve getters read the starting tables. The conversions to pixels and
    // the Send methods use GetTime, GetLevel and GetCurve instead, so they show the editor's state
    // after edits.
    int GetNumberOfPoints() override { return count; }
    float GetPointX(int i) override { return Entry(times, i, 0.0f); }
    float GetPointY(int i) override { return Entry(levels, i, 0.0f); }
    float GetSegmentCurve(int i) override { return Entry(curves, i, 0.5f); }
    float PixelToX(int x) override { return static_cast<float>(x) / static_cast<float>(getWidth()); }
    // Pixels count downward and levels upward, hence the flip: in a height of 100, y 40 is level
    // 0.6. The component's size is the divisor, so bounds must be set before a pixel is converted.
    float PixelToY(int y) override { return 1.0f - static_cast<float>(y) / static_cast<float>(getHeight()); }
    int XToPixel(int i) override { return static_cast<int>(std::lround(GetTime(i) * getWidth())); }
    int YToPixel(int i) override { return static_cast<int>(std::lround((1.0f - GetLevel(i)) * getHeight())); }
    // Two decimals are logged, so a comparison of log lines does not see smaller differences.
    void SendPointValues(int i) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "point %d %.2f %.2f", i, GetTime(i), GetLevel(i));
        log.push_back(text);
    }
    void SendNumberOfPoints() override { log.push_back("count " + std::to_string(GetPointCount())); }
    void SendSegmentCurve(int i) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "curve %d %.2f", i, GetCurve(i));
        log.push_back(text);
    }

    // An index outside the table, negative ones included, gives the fallback. The test that raises
    // count to 9 over three entries depends on this.
    static float Entry(const std::vector<float>& table, int i, float fallback)
    {
        return i >= 0 && static_cast<std::size_t>(i) < table.size() ? table[static_cast<std::size_t>(i)]
                                                                    : fallback;
    }

    int count = 3;
    std::vector<float> times{0.0f, 0.5f, 1.0f};
    std::vector<float> levels{0.0f, 1.0f, 0.0f};
    std::vector<float> curves{0.5f, 0.5f};
    std::vector<std::string> log;

    // The drawing flags, as the attributes left them.
    bool PrettyAlpha() const { return mPrettyAlpha; }
    // Plays the part of a derived class that sets these flags before the attributes are read.
    void PresetFlags(bool prettyAlpha, bool setValueOnMouseUp)
    {
        mPrettyAlpha = prettyAlpha;
        mSetValueOnMouseUp = setValueOnMouseUp;
    }
    void SetFillAlpha(float alpha) { mFillAlpha = alpha; }
};

class EnvelopeTest : public ToolkitTest::Fixture
{
protected:
    // The order matters: the attributes give the capacity and handle scale, the bounds give the
    // pixel conversions a size, and the last call builds the handles from both.
    std::unique_ptr<TableEnvelope> Make(const std::string& element, int width = 200, int height = 100)
    {
        auto editor = std::make_unique<TableEnvelope>();
        ToolkitTest::Xml xml(element);
        editor->SetSpecificAttributes(xml.Root(), mShared);
        editor->setBounds(0, 0, width, height);
        editor->UpdateAfterChildrenLoading();
        return editor;
    }

    static void Drag(DraggablePoint& point, int dx, int dy,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Point handles are square, so half the width serves as both coordinates of the middle.
        // The press is there, and dx and dy are the distance the point is asked to move.
        const float c = static_cast<float>(point.getWidth() / 2);
        point.mouseDown(MouseAt(point, c, c, mods));
        point.mouseDrag(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
        point.mouseUp(MouseAt(point, c + dx, c + dy, mods, 1, {c, c}));
    }

    Velkaro::JuceVelkaroLib::DeclarativeUI::SShared mShared;
};

constexpr const char* kEnvelope = R"(<e segment-color="ffff0000" max-points="5"/>)";

TEST_F(EnvelopeTest, RequiredAttributesAndLenientNumbers)
{
    struct Case
    {
        const char* element;
        bool throws;
        const char* message; // a piece of the refusal's text, when it has one to check
    };
    // The two required attributes are refused when absent. An unreadable value is refused for
    // bipolar and segment-thickness, but let through for min-points and max-tension.
    const Case cases[] = {
        {R"(<e max-points="4"/>)", true, "Attribute (segment-color) required not defined"},
        {R"(<e segment-color="ffff0000"/>)", true, "Attribute (max-points) required not defined"},
        {R"(<e segment-color="ffff0000" max-points="4" bipolar="yes"/>)", true, ""},
        {R"(<e segment-color="ffff0000" max-points="4" segment-thickness="3 2"/>)", true,
         "Unknown character in expression 3 2"},
        {R"(<e segment-color="ffff0000" max-points="4" min-points="x" max-tension="y"/>)", false, ""}};
    for (const Case& c : cases)
    {
        TableEnvelope editor;
        ToolkitTest::Xml xml(c.element);
        if (!c.throws)
        {
            EXPECT_NO_THROW(editor.SetSpecificAttributes(xml.Root(), mShared)) << c.element;
            continue;
        }
        try
        {
            // Only a CException counts as a refusal; any other exception type leaves the try block
            // uncaught and fails the test.
            editor.SetSpecificAttributes(xml.Root(), mShared);
            ADD_FAILURE() << "accepted " << c.element;
        }
        catch (const Velkaro::CException& e)
        {
            // An empty message is found at position 0 of any text, so the bipolar row checks only
            // that the call throws.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    {
        // A minimum above the capacity is held to the capacity.
        TableEnvelope editor;
        ToolkitTest::Xml xml(R"(<e segment-color="ffff0000" max-points="4" min-points="9"/>)");
        editor.SetSpecificAttributes(xml.Root(), mShared);
        EXPECT_EQ(editor.GetMinPoints(), 4);
    }
    // 3 + 1.7 = 4.7, of which 4 is kept.
    mShared.mNumericConstants["N"] = 3.0;
    auto editor = Make(R"(<e segment-color="ffff0000" max-points="N+1.7" pretty-alpha="1"/>)");
    EXPECT_EQ(editor->GetMaxPoints(), 4) << "an expression, truncated";
    editor->count = 9;
    editor->BuildPoints(false);
    EXPECT_EQ(editor->GetPointCount(), 4) << "a count beyond the capacity is limited to it";
}

TEST_F(EnvelopeTest, BuildPlacesHandlesOnTheModelAndPinsTheLastPoint)
{
    auto editor = Make(kEnvelope);
    // Make has already built the handles. Point 1, at time 0.5 and level 1, lands on x = 0.5 * 200
    // = 100 and y = (1 - 1) * 100 = 0.
    ASSERT_EQ(editor->GetPointCount(), 3);
    EXPECT_EQ(editor->GetPointHandle(1)->GetCentre(), juce::Point<int>(100, 0));
    EXPECT_EQ(editor->GetPointHandle(2)->GetCentre(), juce::Point<int>(200, 100));
    EXPECT_EQ(editor->GetPointHandle(0)->getWidth(), 64);
    EXPECT_TRUE(editor->GetPointHandle(0)->IsCircled()) << "point 0 is selected";
    // Three points have two segments, 0 and 1, so index 2 yields null.
    ASSERT_NE(editor->GetSegmentHandle(1), nullptr);
    EXPECT_EQ(editor->GetSegmentHandle(2), nullptr);
    EXPECT_TRUE(editor->log.empty()) << "building writes nothing";

    // Handle sizes follow "widgets-scale": points 64 square, bend handles
    // 26 x 38, truncated.
    const struct
    {
        const char* scale;
        int point;
        int bendWidth;
        int bendHeight;
    } sizes[] = {{"1", 64, 26, 38}, {"0.5", 32, 13, 19}, {"0.3", 19, 7, 11}};
    // At a scale of 0.3 the bend handle is 26 * 0.3 = 7.8 wide and becomes 7, where rounding would
    // give 8; this row is the one that tells truncation from rounding.
    for (const auto& size : sizes)
    {
        auto scaled = Make(std::string(R"(<e segment-color="ffff0000" max-points="5" widgets-scale=")") +
                           size.scale + "\"/>");
        EXPECT_EQ(scaled->GetPointHandle(1)->getWidth(), size.point) << size.scale;
        EXPECT_EQ(scaled->GetSegmentHandle(0)->getWidth(), size.bendWidth) << size.scale;
        EXPECT_EQ(scaled->GetSegmentHandle(0)->getHeight(), size.bendHeight) << size.scale;
    }

    // The pinned last point stays on the right edge whatever the drag.
    Drag(*editor->GetPointHandle(2), -80, -50);
    EXPECT_EQ(editor->GetPointHandle(2)->GetCentre().x, 200);
    EXPECT_FLOAT_EQ(editor->GetTime(2), 1.0f);
}

TEST_F(EnvelopeTest, InsertAndRemoveShiftTheModel)
{
    auto editor = Make(kEnvelope);
    // Neither SetCurveValue nor an AddPoint with false as its third argument writes anything,
    // which is why the log compared further down holds the removal alone.
    editor->SetCurveValue(0, 0.8f);
    editor->SetCurveValue(1, 0.3f);
    // The last two arguments are the curves for the two halves of the split segment. Pixel (150,
    // 50) is time 0.75 and level 0.5, inside segment 1, whose own curve of 0.3 gives way to 0.8
    // and 0.5.
    EXPECT_EQ(editor->AddPoint(150, 50, false, 0.8f, 0.5f), 2);
    ASSERT_EQ(editor->GetPointCount(), 4);
    EXPECT_FLOAT_EQ(editor->GetTime(2), 0.75f);
    EXPECT_FLOAT_EQ(editor->GetLevel(2), 0.5f);
    EXPECT_FLOAT_EQ(editor->GetCurve(0), 0.8f);
    EXPECT_FLOAT_EQ(editor->GetCurve(1), 0.8f) << "left part of the split segment";
    EXPECT_FLOAT_EQ(editor->GetCurve(2), 0.5f) << "right part straight";
    EXPECT_FLOAT_EQ(editor->GetTime(3), 1.0f);

    // The removed point takes its outgoing curve, the 0.8 of segment 1, with it, and the later
    // points and curves move down by one. The count is written first, then what lies from the
    // removed index on; point 0 and curve 0 are not sent.
    editor->RemovePoint(1, true);
    ASSERT_EQ(editor->GetPointCount(), 3);
    EXPECT_FLOAT_EQ(editor->GetTime(1), 0.75f);
    EXPECT_FLOAT_EQ(editor->GetCurve(0), 0.8f) << "the segment before the removed point goes on";
    const std::vector<std::string> expected = {"count 3", "point 1 0.75 0.50", "curve 1 0.50",
                                               "point 2 1.00 0.00"};
    EXPECT_EQ(editor->log, expected);

    // Refusals: the pinned last point, below the minimum, at the capacity.
    editor->log.clear();
    // Of the three calls only the second removes a point. The first names the pinned last point,
    // and by the third index 1 has itself become the pinned last point, with just two points
    // remaining.
    editor->RemovePoint(2, true);
    editor->RemovePoint(1, true);
    editor->RemovePoint(1, true);
    EXPECT_EQ(editor->GetPointCount(), 2);
    EXPECT_EQ(editor->log.size(), 2u) << "only the one allowed removal wrote (count, last point)";
    // Two points plus three make five, the capacity, so one more insertion returns -1.
    for (int i = 0; i < 3; ++i)
        editor->AddPoint(20 + i * 10, 50, false, 0.5f, 0.5f);
    EXPECT_EQ(editor->AddPoint(150, 50, false, 0.5f, 0.5f), -1);
}

TEST_F(EnvelopeTest, AClickInsertsAndDragsAPointAndAPopupPressRemovesOnRelease)
{
    auto editor = Make(kEnvelope);
    // The press inserts at time 50 / 200 = 0.25 and level 0.6, between points 0 and 1, so the new
    // point becomes index 1. The drag that follows goes to the editor, not to the new handle, and
    // still moves that point.
    editor->mouseDown(MouseAt(*editor, 50, 40));
    ASSERT_EQ(editor->GetPointCount(), 4);
    EXPECT_EQ(editor->GetSelectedPoint(), 1);
    editor->mouseDrag(MouseAt(*editor, 60, 20, juce::ModifierKeys::leftButtonModifier, 1, {50, 40}));
    editor->mouseUp(MouseAt(*editor, 60, 20, juce::ModifierKeys::leftButtonModifier, 1, {50, 40}));
    EXPECT_FLOAT_EQ(editor->GetTime(1), 0.3f);
    EXPECT_FLOAT_EQ(editor->GetLevel(1), 0.8f);
    EXPECT_EQ(editor->log.front(), "count 4");
    EXPECT_EQ(editor->log.back(), "point 1 0.30 0.80") << "the drag wrote the new point";

    // Both forms of a popup press: the right button, or ctrl with the left. The cast gives the two
    // list entries the same type, int, without which the loop's list would not compile.
    for (const int mods : {static_cast<int>(juce::ModifierKeys::rightButtonModifier),
                           juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier})
    {
        // Point 0 is never removed by the mouse.
        DraggablePoint& first = *editor->GetPointHandle(0);
        first.mouseDown(MouseAt(first, 32, 32, juce::ModifierKeys(mods)));
        first.mouseUp(MouseAt(first, 32, 32, juce::ModifierKeys(mods)));
        EXPECT_EQ(editor->GetPointCount(), 4);
    }
    DraggablePoint& second = *editor->GetPointHandle(1);
    // The point inserted above is the one removed. Four points are above the minimum, so nothing
    // but the missing release holds the removal back.
    second.mouseDown(MouseAt(second, 32, 32, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 4) << "not at the press";
    second.mouseUp(MouseAt(second, 32, 32, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetPointCount(), 3);

    editor->setEnabled(false);
    // A left press on this spot would insert a point if the editor were enabled.
    editor->mouseDown(MouseAt(*editor, 150, 40));
    EXPECT_EQ(editor->GetPointCount(), 3) << "a disabled editor ignores the mouse";
}

TEST_F(EnvelopeTest, PointDragsStopAtNeighboursAndShiftMovesTheFollowingPoints)
{
    // The last point is left free here, so that the shift drag can try to move it. With the added
    // point the times are 0, 0.5, 0.75 and 1.
    auto editor = Make(R"(<e segment-color="ffff0000" max-points="5" constrained-last-point="0"/>)");
    editor->AddPoint(150, 50, false, 0.5f, 0.5f);
    // 100 + 120 = 220 would pass the neighbour at pixel 150, so the point stops there, at 150 /
    // 200 = 0.75.
    Drag(*editor->GetPointHandle(1), 120, 0);
    EXPECT_FLOAT_EQ(editor->GetTime(1), 0.75f) << "stops at the next point's centre";
    // Overshoots to the left and downward: the time stops at that of point 0 and the level at 0.
    Drag(*editor->GetPointHandle(1), -300, 300);
    EXPECT_FLOAT_EQ(editor->GetTime(1), 0.0f);
    EXPECT_FLOAT_EQ(editor->GetLevel(1), 0.0f);

    // Moves point 1 to 20 / 200 = 0.1, the starting place for the shift drag.
    Drag(*editor->GetPointHandle(1), 20, 0);
    editor->log.clear();
    // Shift: every later point moves by the same time, kept below 1.
    Drag(*editor->GetPointHandle(1), 20, 0,
         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // The shift drag adds 0.1 to each time from point 1 on: 0.1 becomes 0.2, 0.75 becomes 0.85,
    // and the last point would reach 1.1 and is held at 1.
    EXPECT_FLOAT_EQ(editor->GetTime(1), 0.2f);
    EXPECT_FLOAT_EQ(editor->GetTime(2), 0.85f);
    EXPECT_FLOAT_EQ(editor->GetTime(3), 1.0f);
}

TEST_F(EnvelopeTest, DoubleClicksResetALevelOrStraightenASegment)
{
    auto editor = Make(R"(<e segment-color="ffff0000" max-points="5" bipolar="1"/>)");
    DraggablePoint& top = *editor->GetPointHandle(1);
    top.mouseDoubleClick(MouseAt(top, 32, 32));
    EXPECT_FLOAT_EQ(editor->GetLevel(1), 0.5f) << "bipolar rest level";

    auto* segment = editor->GetSegmentHandle(0);
    segment->mouseDown(MouseAt(*segment, 10, 10));
    segment->mouseDrag(MouseAt(*segment, 10, -40, juce::ModifierKeys::leftButtonModifier, 1, {10, 10}));
    // Read before the release and kept for the fine drag below, which covers the same 50 pixels.
    const float plainBend = segment->GetBend();
    EXPECT_NE(plainBend, 0.0f);
    segment->mouseUp(MouseAt(*segment, 10, -40));
    // Straight is a bend of 0 and a stored curve of 0.5. The reset is also written out, as the
    // last log entry shows.
    segment->mouseDoubleClick(MouseAt(*segment, 10, 10));
    EXPECT_FLOAT_EQ(segment->GetBend(), 0.0f);
    EXPECT_FLOAT_EQ(editor->GetCurve(0), 0.5f);
    EXPECT_EQ(editor->log.back(), "curve 0 0.50");

    // The fine drag bends ten times slower; no drag leaves the tension range.
    segment->mouseDown(MouseAt(*segment, 10, 10, juce::ModifierKeys::rightButtonModifier));
    segment->mouseDrag(MouseAt(*segment, 10, -40, juce::ModifierKeys::rightButtonModifier, 1, {10, 10}));
    // Each step adds its change to -log(1 + bend).
    EXPECT_NEAR(-std::log1p(segment->GetBend()), -std::log1p(plainBend) / 10.0f, 1e-4f);
    // There is no release in between, so this continues the fine drag, now with the left button
    // and 40000 pixels up. Only the limit from GetMaxTension keeps the bend in range.
    segment->mouseDrag(MouseAt(*segment, 10, -40000, juce::ModifierKeys::leftButtonModifier, 1, {10, 10}));
    EXPECT_LE(std::abs(segment->GetBend()), editor->GetMaxTension());
}

TEST_F(EnvelopeTest, OutlineFollowsTheExponentialLawAndStaysWhenNothingMoved)
{
    auto editor = Make(kEnvelope, 200, 100);
    // Straight below a tension of 0.0001 in size, curved from there on.
    for (const auto& [curve, elements] :
         std::vector<std::pair<float, bool>>{{0.5f + 0.0000025f, false}, {0.5f + 0.0000051f, true}})
    {
        // The bend is (curve - 0.5) * 20, as 0.9 giving 8 shows further down. The two curves
        // therefore stand for bends of 0.00005 and 0.000102, on either side of the threshold.
        // Placing the segment handle brings the path up to date before it is read.
        editor->SetCurveValue(0, curve);
        editor->PlaceSegmentHandle(0);
        int lines = 0;
        for (juce::Path::Iterator it(editor->GetPath()); it.next();)
            lines += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;
        // A curved segment is broken into many short lines and a straight one is not; the limit of
        // 20 only has to tell the two apart.
        EXPECT_EQ(lines > 20, elements) << curve;
    }

    // Against the law in long double: y(x) = y1 + (y2 - y1) expm1(b u) / expm1(b).
    editor->SetCurveValue(0, 0.9f); // bend 8
    editor->PlaceSegmentHandle(0);
    const long double bend = 8.0L;
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(editor->GetPath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back(it.x1, it.y1);
    int checked = 0;
    // Keeps the points of segment 0 alone, from x 1 to below 100, and leaves out those still on
    // the base line at y 100.
    for (const auto& p : points)
        if (p.x >= 1.0f && p.x < 100.0f && p.y != 100.0f)
        {
            // The curve is drawn starting one pixel to the right of x 0, hence the 1 taken off. At
            // x 51, u is 0.5 and y is 100 - 100 * expm1(4) / expm1(8), about 98.2.
            const long double u = (p.x - 1.0L) / 100.0L;
            const long double expected = 100.0L + (0.0L - 100.0L) * std::expm1(bend * u) / std::expm1(bend);
            EXPECT_NEAR(p.y, static_cast<float>(expected), 1e-3f) << p.x;
            ++checked;
        }
    // Makes sure the loop compared nearly every pixel column; with a filter that matched nothing
    // it would pass without proving anything.
    EXPECT_GT(checked, 90);
    // Open at both ends, 5 pixels outside the component on either side.
    const juce::Rectangle<float> bounds = editor->GetPath().getBounds();
    EXPECT_FLOAT_EQ(bounds.getX(), -5.0f);
    EXPECT_FLOAT_EQ(bounds.getRight(), 205.0f);

    // Each point is updated at the place it already has, so the rebuilt outline equals the old one
    // and the counter must stand still.
    const int changes = editor->GetPathChanges();
    for (int i = 0; i < editor->GetPointCount(); ++i)
        editor->UpdatePointPosition(i);
    EXPECT_EQ(editor->GetPathChanges(), changes) << "an unchanged outline is not replaced";
}

TEST_F(EnvelopeTest, PaintingWithoutReferenceHeightOrPointsIsSafe)
{
    // The handles are built at height 0, so the later height of 100 has no usable reference to be
    // scaled against.
    auto editor = Make(kEnvelope, 200, 0);
    editor->setSize(200, 100);
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(image);
        editor->Paint(g);
    }
    // Point 1 peaks at (100, 0), so the outline covers the pixel just below it.
    EXPECT_GT(image.getPixelAt(100, 2).getAlpha(), 0) << "drawn with a scale of 1";

    // A clip over the middle of a long curve draws that part only.
    auto wide = Make(kEnvelope, 4000, 100);
    juce::Image part(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(part);
        // Shifts the drawing so that image x 100 shows editor x 2000, where the peak lies at 0.5 *
        // 4000.
        g.setOrigin({-1900, 0});
        g.reduceClipRegion(1900, 0, 200, 100);
        wide->Paint(g);
    }
    EXPECT_GT(part.getPixelAt(100, 2).getAlpha(), 0);
}

// A bipolar editor draws a one-pixel centre line under the curve: in the
// segment colour, or with "pretty-alpha" in the border colour at alpha 0x33.
TEST_F(EnvelopeTest, TheBipolarCentreLineTakesTheBorderColourWhenPretty)
{
    const struct
    {
        const char* flags;
        std::uint32_t expected; // ARGB at the middle row, far from the curve
    } cases[] = {{R"(bipolar="1")", 0xffff0000u},
                 {R"(bipolar="1" pretty-alpha="1")", 0x330000ffu},
                 {R"(pretty-alpha="1")", 0x00000000u}};
    for (const auto& c : cases)
    {
        // At x 10 the curve is at level 0.1, near y 90, so the middle row is left to the centre
        // line. The attribute draw-alpha is present with the value 0, and its presence is enough
        // for pretty-alpha to count.
        auto editor = Make(std::string(R"(<e segment-color="ffff0000" max-points="5" draw-glow="0" )"
                                       R"(draw-alpha="0" )") +
                           c.flags + "/>");
        editor->SetBorderColour(juce::Colour(0xff0000ffu));
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g(image);
            editor->Paint(g);
        }
        const juce::Colour centre = image.getPixelAt(10, 50);
        const juce::Colour expected(c.expected);
        EXPECT_EQ(centre.getAlpha(), expected.getAlpha()) << c.flags;
        if (expected.getAlpha() != 0)
        {
            // JUCE keeps ARGB pixels premultiplied in eight bits. At alpha 0x33, which is 51, one
            // stored step stands for five in the full colour, hence the tolerance. A fully
            // transparent pixel has no colour to compare.
            EXPECT_NEAR(centre.getRed(), expected.getRed(), 3) << c.flags;
            EXPECT_NEAR(centre.getBlue(), expected.getBlue(), 3) << c.flags;
        }
        EXPECT_EQ(image.getPixelAt(10, 48).getAlpha(), 0) << "one pixel high; " << c.flags;
    }
}

TEST_F(EnvelopeTest, OptionalFlagsAreReadOnlyWhereTheirAttributesSayAndTheFillHasItsAlphaByte)
{
    // "pretty-alpha" counts only beside "draw-alpha"; an absent
    // "set-value-on-mouse-up" clears what a derived class set before.
    struct FlagCase
    {
        const char* element;
        bool prettyAlpha;
        bool setValueOnMouseUp;
    };
    const FlagCase flagCases[] = {
        {R"(<e segment-color="ffff0000" max-points="4" pretty-alpha="1"/>)", false, false},
        {R"(<e segment-color="ffff0000" max-points="4" draw-alpha="1" pretty-alpha="1"/>)", true, false},
        {R"(<e segment-color="ffff0000" max-points="4" set-value-on-mouse-up="1"/>)", false, true},
    };
    for (const FlagCase& c : flagCases)
    {
        TableEnvelope editor;
        // The mouse-up flag starts as true, so that a missing attribute is seen to clear it and
        // not merely to leave a false alone.
        editor.PresetFlags(false, true);
        ToolkitTest::Xml xml(c.element);
        editor.SetSpecificAttributes(xml.Root(), mShared);
        EXPECT_EQ(editor.PrettyAlpha(), c.prettyAlpha) << c.element;
        EXPECT_EQ(editor.GetSetValueOnMouseUp(), c.setValueOnMouseUp) << c.element;
    }

    // The flat fill's alpha byte, read under a flat curve far from its line.
    struct FillCase
    {
        float fillAlpha;
        int alphaByte;
    };
    // The bytes fit alpha * 256 with the fraction dropped and a limit of 255: 0.3 gives 76.8 and
    // so 76, 0.999 gives 255.7 and so 255. Truncating after a factor of 255 would give 254 for the
    // latter.
    for (const FillCase& c :
         {FillCase{0.3f, 76}, FillCase{1.0f, 255}, FillCase{0.0f, 0}, FillCase{0.999f, 255}})
    {
        auto editor = Make(R"(<e segment-color="ffff0000" max-points="5" draw-glow="0"/>)", 200, 100);
        // The tables change after Make, so the points must be built again to take the new levels.
        // Level 0.8 puts the line at y 20, and the pixel read at y 80 lies well inside the fill.
        editor->levels = {0.8f, 0.8f, 0.8f};
        editor->BuildPoints(false);
        editor->SetFillAlpha(c.fillAlpha);
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g(image);
            editor->Paint(g);
        }
        EXPECT_EQ(image.getPixelAt(100, 80).getAlpha(), c.alphaByte) << c.fillAlpha;
    }

    // The pretty fill of a one-sided editor fades out at nine tenths of the
    // height.
    {
        auto editor = Make(
            R"(<e segment-color="ffff0000" max-points="5" draw-glow="0" draw-alpha="1" pretty-alpha="1"/>)",
            200, 100);
        editor->levels = {0.8f, 0.8f, 0.8f};
        editor->BuildPoints(false);
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g(image);
            editor->Paint(g);
        }
        // Rows 85 and 95 lie on either side of row 90, where the fade has to end.
        EXPECT_GT(image.getPixelAt(100, 85).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(100, 95).getAlpha(), 0);
    }

    // No handles yet: nothing at all, not even a bipolar editor's centre line.
    TableEnvelope bare;
    ToolkitTest::Xml xml(R"(<e segment-color="ffff0000" max-points="4" bipolar="1"/>)");
    // Attributes and bounds are set, but UpdateAfterChildrenLoading is not called, so no handles
    // exist. Row 50 is where the centre line would show.
    bare.SetSpecificAttributes(xml.Root(), mShared);
    bare.setBounds(0, 0, 200, 100);
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(image);
        bare.Paint(g);
    }
    for (int x = 0; x < 200; x += 10)
        EXPECT_EQ(image.getPixelAt(x, 50).getAlpha(), 0) << x;
}

// Notes every placement and answers removals as told.
class NotingObserver : public IMultiPointEnvelopeEditor::PointObserver
{
public:
    explicit NotingObserver(bool allow) : allow(allow) {}
    // The question is noted before the answer is given, so a refusal leaves a trace as well.
    bool CanRemovePoint(int index) override
    {
        asked.push_back(index);
        return allow;
    }
    void PointPlaced(int index) override { placed.push_back(index); }

    bool allow;
    std::vector<int> asked;
    std::vector<int> placed;
};

TEST_F(EnvelopeTest, EveryObserverMustAgreeToARemovalAndHearsOfPlacements)
{
    struct Case
    {
        bool first;
        bool second;
        int pointsLeft;
    };
    const Case cases[] = {{true, true, 2}, {true, false, 3}, {false, true, 3}};
    for (const Case& c : cases)
    {
        auto editor = Make(kEnvelope);
        // The observers belong to the test and are registered by address.
        NotingObserver first(c.first);
        NotingObserver second(c.second);
        editor->AddPointObserver(&first);
        editor->AddPointObserver(&first);
        editor->AddPointObserver(&second);
        // Point 1 is not the pinned last one and three points are above the minimum, so only an
        // observer can refuse. When both agree, points 0 and 1 are placed again, the latter being
        // the former point 2.
        editor->RemovePoint(1, true);
        EXPECT_EQ(editor->GetPointCount(), c.pointsLeft) << c.first << c.second;
        EXPECT_EQ(first.asked, std::vector<int>{1}) << "registered twice, asked once";
        EXPECT_EQ(second.asked.size(), c.first ? 1u : 0u) << "asking stops at the first refusal";
        if (c.pointsLeft == 2)
            EXPECT_EQ(first.placed, (std::vector<int>{0, 1}))
                << "the points from the one before are re-placed";
        else
            EXPECT_TRUE(first.placed.empty());
    }

    auto editor = Make(kEnvelope);
    // An observer that refuses makes the stricter check: the removal below succeeds only if it is
    // no longer asked. The second RemovePointObserver call finds nothing to remove and must leave
    // the editor working.
    NotingObserver gone(false);
    editor->AddPointObserver(&gone);
    editor->RemovePointObserver(&gone);
    editor->RemovePointObserver(&gone);
    // A move that a registered observer would hear of through PointPlaced.
    editor->MovePoint(90, 40, 1, true, false);
    editor->RemovePoint(1, false);
    EXPECT_TRUE(gone.asked.empty());
    EXPECT_TRUE(gone.placed.empty());
    EXPECT_EQ(editor->GetPointCount(), 2);
}

TEST_F(EnvelopeTest, RepaintingAnUnchangedOutlineReusesThePicture)
{
    auto editor = Make(R"(<e segment-color="ffff0000" max-points="5" draw-glow="1"/>)", 200, 100);
    // Paints into a new, cleared image each time, so equal pixels cannot be left over from an
    // earlier paint.
    auto paint = [&editor](juce::Rectangle<int> clip)
    {
        juce::Image image(juce::Image::ARGB, 200, 100, true);
        juce::Graphics g(image);
        g.reduceClipRegion(clip);
        editor->Paint(g);
        return image;
    };
    // Takes its bounds from the first image, so both must have the same size, as the 200 x 100
    // images here do.
    auto samePixels = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    const juce::Rectangle<int> all(0, 0, 200, 100);
    const juce::Image first = paint(all);
    // Read after the first paint, which had to draw; the later checks count from this value.
    const int renders = editor->GetOutlineRenders();
    const juce::Image again = paint(all);
    EXPECT_EQ(editor->GetOutlineRenders(), renders) << "nothing changed: the picture is copied";
    EXPECT_TRUE(samePixels(first, again));

    // Anything that changes the drawing draws afresh, and the result is what
    // an editor painting for the first time draws.
    editor->MovePoint(60, 30, 1, true, false);
    const juce::Image moved = paint(all);
    EXPECT_EQ(editor->GetOutlineRenders(), renders + 1) << "a moved point";
    // A new editor given the same move has no earlier picture to reuse, so its paint serves as the
    // reference.
    auto fresh = Make(R"(<e segment-color="ffff0000" max-points="5" draw-glow="1"/>)", 200, 100);
    fresh->MovePoint(60, 30, 1, true, false);
    juce::Image direct(juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g(direct);
        fresh->Paint(g);
    }
    EXPECT_TRUE(samePixels(moved, direct));
    // Without this check, a move that changed no pixel would let the comparison above pass even
    // with the old picture.
    EXPECT_FALSE(samePixels(moved, first));

    // The returned image is dropped, as only the counter matters here. A kept picture serves one
    // clip, so a narrower clip draws again even though the outline is the same.
    paint({50, 0, 100, 100});
    EXPECT_EQ(editor->GetOutlineRenders(), renders + 2) << "another clip";
    editor->setSize(200, 80);
    // The clip ends at the editor's new height of 80.
    paint({50, 0, 100, 80});
    EXPECT_EQ(editor->GetOutlineRenders(), renders + 3) << "another size";
}

} // namespace
