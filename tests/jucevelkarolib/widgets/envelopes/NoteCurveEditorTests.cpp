/*
 * Drives a NoteCurveEditor through a builder and a parameter table, checking both directions: a
 * stored block becoming handles, and mouse edits becoming a new block plus a 128-entry note table.
 * The fixture fills the parameters first, because building the widget already loads the block.
 * After that a test either changes the stored bytes and notifies the builder, or sends mouse
 * events and reads the bytes back. Painting is checked by pixel alpha in an off-screen image, and
 * the glow is stepped by calling the timer callback directly.
 */
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/envelopes/NoteCurveEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::NoteCurveEditor;

// Copies the whole struct, so the vector has exactly the size of a stored block; tests that want a
// block refused resize it afterwards.
std::vector<std::uint8_t> BlockBytes(const NoteCurveEditor::CurveData& data)
{
    std::vector<std::uint8_t> bytes(sizeof data);
    std::memcpy(bytes.data(), &data, sizeof data);
    return bytes;
}

NoteCurveEditor::CurveData BlockOf(const std::vector<std::uint8_t>& bytes)
{
    NoteCurveEditor::CurveData data;
    // With a wrong size the result is a default-constructed CurveData, so a caller that cares must
    // check the size first.
    if (bytes.size() == sizeof data)
        std::memcpy(&data, bytes.data(), sizeof data);
    return data;
}

// Notes 2000..2127, the curve block 2128, the note table 2129; 254 x 164
// with 16 px handles, so a level y sits at pixel 148 y + 8.
class NoteCurveTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (std::uint32_t id = 2000; id < 2130; ++id)
            mTable.parameters[id] = WidgetParam{"n" + std::to_string(id)};
        // Two points at level 0.5 give a horizontal line at pixel 148 x 0.5 + 8 = 82, the height
        // at which the edit test presses the mouse.
        NoteCurveEditor::CurveData flat;
        flat.count = 2;
        flat.x[1] = 1.0f;
        flat.y[0] = flat.y[1] = 0.5f;
        mTable.parameters[2128].isData = true;
        mTable.parameters[2128].data = BlockBytes(flat);
        // The note table starts out without bytes, so what is found there later was written by the
        // editor.
        mTable.parameters[2129].isData = true;
    }

    // The end id is exclusive: 2130 lists all 130 parameters, 2129 leaves out the note table. The
    // children come in ascending order: notes, block, table.
    std::string Element(const std::string& title, std::uint32_t end, const std::string& extra = "") const
    {
        std::string children;
        for (std::uint32_t id = 2000; id < end; ++id)
            children += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        return R"(<notecurveeditor title=")" + title +
               R"(" x="0" y="0" w="254" h="164" segment-color="ffff0000" max-points="8" widgets-scale="0.25" )" +
               extra + ">" + children + "</notecurveeditor>";
    }

    NoteCurveEditor* BuildEditor()
    {
        const bool built = Build(Element("nc", 2130));
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<NoteCurveEditor>("nc") : nullptr;
    }
};

TEST_F(NoteCurveTest, TheStoredBlockBuildsTheCurveAndACorruptCountIsRepairedInACopy)
{
    Velkaro::Testing::TempRoot logRoot{"tavorin-note-curve"};
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\npreset error\n");
    NoteCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetPointCount(), 2);
    EXPECT_EQ(editor->GetPointHandle(0)->GetCentre(), juce::Point<int>(0, 82));
    EXPECT_EQ(editor->GetPointHandle(1)->GetCentre(), juce::Point<int>(254, 82));

    for (const std::int32_t count : {0, 1, 40})
    {
        // Only the count is replaced in the bytes read back. This works from one round to the next
        // because the repair happens in the editor's own copy.
        NoteCurveEditor::CurveData stored = BlockOf(mTable.parameters[2128].data);
        stored.count = count;
        mTable.parameters[2128].data = BlockBytes(stored);
        mBuilder->Notify(2128);
        // Counts 0 and 1 are below the two points a curve needs and give 2; 40 exceeds the block's
        // 32 points and ends up at 8, the element's max-points.
        EXPECT_EQ(editor->GetPointCount(), count > 1 ? 8 : 2) << count;
        EXPECT_EQ(BlockOf(mTable.parameters[2128].data).count, count) << "the stored block is left alone";
    }
    // Each corrupt load says where it was caught, once.
    const std::regex corrupt(
        R"(NoteCurveEditor:[0-9]+ \[ ConsumeGuiData \] Note curve editor : corrupted preset data)");
    int corruptLines = 0;
    for (const std::string& line : log.GetLines())
        corruptLines += std::regex_search(line, corrupt) ? 1 : 0;
    // The sum covers all three loads, so a second report for the same load would raise it and fail
    // here.
    EXPECT_EQ(corruptLines, 2);
    mTable.parameters[2128].data.resize(100);
    mBuilder->Notify(2128);
    EXPECT_EQ(editor->GetPointCount(), 8) << "a block of another size changes nothing";
    NoteCurveEditor::CurveData two;
    // The leading bytes form a valid two-point curve, so reading just that prefix would drop the
    // count from 8 to 2. Staying at 8 shows that the size must match exactly.
    two.count = 2;
    two.x[1] = 1.0f;
    std::vector<std::uint8_t> longer = BlockBytes(two);
    longer.resize(longer.size() + 4);
    mTable.parameters[2128].data = longer;
    mBuilder->Notify(2128);
    EXPECT_EQ(editor->GetPointCount(), 8) << "nor does a longer one";
}

TEST_F(NoteCurveTest, EditsWriteTheBlockAndANoteTableOfTheDrawnCurve)
{
    NoteCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    // The press hits the middle of the flat line and adds a point; the drag lifts it from pixel 82
    // to 30. That stores x = 127 / 254 = 0.5 and y = (30 - 8) / 148 = 0.1486.
    editor->mouseDown(MouseAt(*editor, 127, 82));
    editor->mouseDrag(MouseAt(*editor, 127, 30, juce::ModifierKeys::leftButtonModifier, 1, {127, 82}));
    editor->mouseUp(MouseAt(*editor, 127, 30, juce::ModifierKeys::leftButtonModifier, 1, {127, 82}));
    // Checked before BlockOf, which would hide a wrong size behind default values.
    ASSERT_EQ(mTable.parameters[2128].data.size(), NoteCurveEditor::kBlockSize);
    const NoteCurveEditor::CurveData block = BlockOf(mTable.parameters[2128].data);
    ASSERT_EQ(block.count, 3);
    EXPECT_NEAR(block.x[1], 0.5f, 1e-6f);
    EXPECT_NEAR(block.y[1], 22.0f / 148.0f, 1e-6f) << "y from the top, handles inset by half their size";
    EXPECT_FLOAT_EQ(block.tension[0], 0.0f);

    // The table against the straight lines between the block's points.
    ASSERT_EQ(mTable.parameters[2129].data.size(), NoteCurveEditor::kTableSize);
    std::vector<float> table(128);
    std::memcpy(table.data(), mTable.parameters[2129].data.data(), NoteCurveEditor::kTableSize);
    // Handle centres are whole pixels, so the level is truncated before interpolating. Up to a
    // pixel of difference is about 0.006 of the height, far more than the 1e-4 tolerance.
    auto centreY = [&block](int i) { return std::trunc(148.0 * block.y[static_cast<std::size_t>(i)] + 8.0); };
    // Stops at 126 because note 127 does not follow the line: it lands on the last centre, where
    // pixel 82 would give 1 - 82 / 164 = 0.5, but 1 is expected.
    for (int n = 0; n < 127; ++n)
    {
        // The factor is slightly above 1 / 127, so at this width note n truncates to pixel 2n and
        // not to the one below. Note 32 gives pixel 64, y = 82 - 52 x 64 / 127 = 55.8 and a table
        // value of about 0.66.
        const double px = std::trunc(n * (254.0 * 0.007874016));
        const int left = px < 127.0 ? 0 : 1;
        const double x0 = left == 0 ? 0.0 : 127.0;
        const double y = centreY(left) + (centreY(left + 1) - centreY(left)) * (px - x0) / 127.0;
        EXPECT_NEAR(table[static_cast<std::size_t>(n)], 1.0 - y / 164.0, 1e-4) << n;
    }
    EXPECT_FLOAT_EQ(table[127], 1.0f) << "on the last point's centre";
}

// A bent segment: the table follows the bend the block stores, the same
// exponential the segment is drawn with.
TEST_F(NoteCurveTest, TheNoteTableFollowsTheStoredBend)
{
    // Level 1 is at the bottom and level 0 at the top, so this curve climbs from lower left to
    // upper right. It must be in the table before the build, which loads it.
    NoteCurveEditor::CurveData bent;
    bent.count = 2;
    bent.x[1] = 1.0f;
    bent.y[0] = 1.0f;
    bent.tension[0] = 3.0f;
    mTable.parameters[2128].data = BlockBytes(bent);
    NoteCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    // (max + tension) / (2 max) for the 31 segments a block holds; 0 outside.
    EXPECT_FLOAT_EQ(editor->GetSegmentCurve(0), 0.65f);
    // 32 points make segments 0 to 30, so -1 and 31 are the nearest indices outside. The 0.65
    // above is (10 + 3) / 20.
    for (const int outside : {-1, NoteCurveEditor::kMaxBlockPoints - 1})
        EXPECT_EQ(editor->GetSegmentCurve(outside), 0.0f) << outside;
    // Centres at (0, 156) and (width, 8); a width that is not a multiple of
    // the note count puts the notes between pixels.
    for (const int width : {254, 300})
    {
        // The table is computed from the current size. At width 300 a note step is 2.36 pixels, so
        // note 10 at 23.62 truncates to 23.
        editor->setSize(width, 164);
        const auto table = editor->ComputeNoteTable();
        for (int n = 0; n < 127; ++n)
        {
            const double u = std::trunc(n * (width * 0.007874016)) / width;
            // The ratio runs from 0 to 1 but lags behind u: at width 254 note 64 has u = 128 /
            // 254, y near 128.6 and a value near 0.216, where a straight line would give about
            // 0.504.
            const double y = 156.0 + (8.0 - 156.0) * std::expm1(3.0 * u) / std::expm1(3.0);
            EXPECT_NEAR(table[static_cast<std::size_t>(n)], 1.0 - y / 164.0, 1e-4)
                << n << " across " << width;
        }
    }
}

// The octave grid: a dotted line every twelve notes of 127 across the
// width, one pixel on and one off from the top, in the segment colour at
// half its alpha.
TEST_F(NoteCurveTest, TheOctaveGridIsDottedEveryTwelveNotes)
{
    NoteCurveEditor* editor = BuildEditor();
    ASSERT_NE(editor, nullptr);
    juce::Image image(juce::Image::ARGB, 254, 164, true);
    {
        juce::Graphics g(image);
        editor->Paint(g);
    }
    const struct
    {
        int note;
        int x;
    } lines[] = {{12, 24}, {60, 120}, {120, 240}};
    for (const auto& line : lines)
    {
        // 254 x note / 127 lands on a whole pixel, or a hair below it.
        const int x = image.getPixelAt(line.x, 0).getAlpha() != 0 ? line.x : line.x - 1;
        SCOPED_TRACE(line.note);
        for (int y = 0; y < 6; ++y)
            EXPECT_EQ(image.getPixelAt(x, y).getAlpha() != 0, y % 2 == 0) << y;
        EXPECT_NEAR(image.getPixelAt(x, 0).getAlpha(), 128, 1);
        // Red is held multiplied by alpha, so reading it back at half alpha can lose a little to
        // rounding.
        EXPECT_NEAR(image.getPixelAt(x, 0).getRed(), 255, 3);
        EXPECT_EQ(image.getPixelAt(x, 0).getGreen(), 0);
        EXPECT_EQ(image.getPixelAt(x + 1, 0).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(x - 1, 0).getAlpha(), 0);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "no line at the first C";
}

TEST_F(NoteCurveTest, ParameterCountsAndNoteGlows)
{
    // 129 parameters are one short for an editor that sends its table, yet enough once
    // send-to-processor is 0.
    EXPECT_FALSE(Build(Element("short", 2129)));
    EXPECT_NE(mBuilder->GetLastError().find("Wrong number of parameters"), std::string::npos);
    EXPECT_TRUE(Build(Element("quiet", 2129, R"(send-to-processor="0")"))) << mBuilder->GetLastError();

    NoteCurveEditor* editor = Widget<NoteCurveEditor>("quiet");
    ASSERT_NE(editor, nullptr);
    mBuilder->Change(2060, 0.0f);
    EXPECT_FALSE(editor->IsGlowRunning());
    mBuilder->Change(2060, 1.0f);
    EXPECT_EQ(editor->GetNoteCounter(60), 20);
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_FALSE(editor->IsGlowRunning());
}

// A note at 1 lights a bar of the full height at its column, opaque in the
// middle column and faint four columns out; a value between 0 and 1 lights
// only the column's gradient, bright at the bottom and clear at the top. The
// glow dims on every 60 ms tick and is gone after twenty.
TEST_F(NoteCurveTest, NoteGlowsLightTheirColumnAndFadeOnTheirTimer)
{
    struct Case
    {
        const char* what;
        float value;
        int ticks;
        // The cases look only to the left: note 10 sits in column 20, and four columns to its
        // right is column 24, where the octave line of note 12 would add its own alpha.
        int column; // columns right of the note's own (left when negative)
        // Rows 20 and 130 both lie well away from the flat curve at row 82.
        int y;
        // Both bounds are inclusive. The strength is squared before it becomes alpha: (0.2)^2 x
        // 255 = 10.2 and (19 / 20)^2 x 255 = 230.1.
        int alphaLow;
        int alphaHigh;
    };
    const Case cases[] = {
        {"a full bar near the top", 1.0f, 0, 0, 20, 255, 255},
        {"a full bar near the bottom", 1.0f, 0, 0, 130, 255, 255},
        {"four columns out: (0.2)^2 of full", 1.0f, 0, -4, 130, 10, 10},
        {"five columns out: dark", 1.0f, 0, -5, 130, 0, 0},
        {"one tick later: (0.95)^2 of full", 1.0f, 1, 0, 130, 230, 231},
        {"twenty ticks later: dark", 1.0f, 20, 0, 130, 0, 0},
        {"between 0 and 1: no bar, faint at the top", 0.7f, 0, 0, 20, 20, 40},
        {"between 0 and 1: the gradient, bright at the bottom", 0.7f, 0, 0, 130, 190, 215},
    };
    constexpr int kNote = 10;
    int built = 0;
    for (const Case& c : cases)
    {
        // Each case gets an editor under its own title, so no counter carries over and the lookup
        // finds this case's widget.
        const std::string title = "glow" + std::to_string(built++);
        ASSERT_TRUE(Build(Element(title, 2130))) << mBuilder->GetLastError();
        NoteCurveEditor* editor = Widget<NoteCurveEditor>(title);
        ASSERT_NE(editor, nullptr);
        mBuilder->Change(2000 + kNote, c.value);
        ASSERT_EQ(editor->GetNoteCounter(kNote), 20) << c.what;
        EXPECT_TRUE(editor->IsGlowRunning());
        EXPECT_EQ(editor->GetGlowPeriod(), 60);
        for (int tick = 0; tick < c.ticks; ++tick)
            editor->timerCallback();
        EXPECT_EQ(editor->IsGlowRunning(), c.ticks < 20) << c.what;
        juce::Image image(juce::Image::ARGB, 254, 164, true);
        {
            juce::Graphics g(image);
            editor->Paint(g);
        }
        const int x0 = static_cast<int>(254.0f * static_cast<float>(kNote) * 0.007874016f);
        const int alpha = image.getPixelAt(x0 + c.column, c.y).getAlpha();
        EXPECT_GE(alpha, c.alphaLow) << c.what;
        EXPECT_LE(alpha, c.alphaHigh) << c.what;
    }
}

} // namespace
