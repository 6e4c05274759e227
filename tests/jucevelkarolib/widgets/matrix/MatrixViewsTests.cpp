/*
 * Builds matrix rows and their highlight from XML text and checks them through parameter values, a
 * gesture log and painted pixels. The fixture puts two parameters in a shared table and two cell
 * pictures on disk, which must exist before a build refers to them. Simulated mouse events then go
 * to the rows: a click flips one bit of the bound parameter, read as an integer bit set, while
 * pointer moves travel on to the parent highlight through the row's listeners. Mask parsing and
 * float conversion are checked through static functions, without building widgets.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

#include "jucevelkarolib/src/widgets/matrix/MatrixHighlight.h"
#include "jucevelkarolib/src/widgets/matrix/MatrixLine.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::MatrixHighlight;
using Velkaro::JuceVelkaroLib::MatrixLine;

// A 240 x 50 matrix of 12 columns: two 20-pixel rows at y 0 and 30, cells
// 20 pixels apart, each row bound to one bit-set parameter (ids 90, 91).
class MatrixViewsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the parameter table and resource folder filled below
        // belong to it. Row 0 starts at 5, so bits 0 and 2 are set and bit 1 is clear; row 1
        // starts with no bits set.
        WidgetFixture::SetUp();
        mTable.parameters[90] = WidgetParam{"row0", {}, 5.0f};
        mTable.parameters[91] = WidgetParam{"row1", {}, 0.0f};
        juce::Image cell(juce::Image::ARGB, 4, 4, true);
        for (const char* state : {"On", "Off"})
        {
            cell.clear(cell.getBounds(),
                       std::string(state) == "On" ? juce::Colours::lime : juce::Colours::red);
            const auto path = mResources / "gui" / (std::string("cell") + state + ".png");
            ToolkitTest::WriteFile(path, "");
            juce::File file(path.string());
            file.deleteFile();
            // FileOutputStream appends to a file that already exists, so the file is deleted
            // before it is opened. The stream closes at the end of the loop body, which leaves the
            // picture complete before a build reads it.
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(cell, stream);
        }
    }

    // The default mask 0x7 leaves columns 0 to 2 active out of 12. The mask is spliced into the
    // attribute text unescaped, so it must not contain a quote. A failed build records the
    // builder's error and returns null, which callers must check before they look up a row.
    MatrixHighlight* BuildMatrix(const std::string& mask = "0x7")
    {
        const std::string row =
            R"( x="0" w="240" h="20" nb-column="12" img-path="gui/cell" mask=")" + mask + "\"";
        const bool built =
            Build(R"(<matrixhighlight title="hl" x="0" y="0" w="240" h="50" columns="12" color="ff808080" )"
                  R"(hl-color="ffffffff"><matrixline title="r0" y="0" param="90")" +
                  row + R"(/><matrixline title="r1" y="30" param="91")" + row + "/></matrixhighlight>");
        EXPECT_TRUE(built) << mBuilder->GetLastError();
        return built ? Widget<MatrixHighlight>("hl") : nullptr;
    }
};

TEST_F(MatrixViewsTest, TheMaskKeepsTheRowsColumns)
{
    struct Case
    {
        const char* text;
        int columns;
        std::int32_t mask;
        bool warns;
    };
    // The base follows the C prefixes: "010" is octal and gives 8. Bits beyond the column count
    // are cut, so 0x1FF over 8 columns becomes 0xFF. A zero result does not imply a warning: "0"
    // and "many" log one, while the 25 and 30 column cases give 0 silently.
    const Case cases[] = {{"0x1FF", 8, 0xFF, false},    {"0x1FFFFFF", 24, 0xFFFFFF, false},
                          {"010", 24, 8, false},        {"255", 24, 255, false},
                          {"0", 24, 0, true},           {"many", 24, 0, true},
                          {"0xFFFFFFFF", 30, 0, false}, {"0xFFFFFFFF", 25, 0, false}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps a warning logged by one text from satisfying the check
        // of the next.
        Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ndescription debug\n");
        EXPECT_EQ(MatrixLine::MaskOf(c.text, c.columns), c.mask) << c.text << " over " << c.columns;
        EXPECT_EQ(log.Contains("description", "warning", std::string("unknown mask :") + c.text), c.warns)
            << c.text;
    }
}

TEST_F(MatrixViewsTest, AClickTogglesTheBitOfItsColumnInOneEdit)
{
    ASSERT_NE(BuildMatrix(), nullptr);
    auto* row = Widget<MatrixLine>("r0");
    ASSERT_NE(row, nullptr);
    EXPECT_FLOAT_EQ(row->GetColumnSpacing(), 20.0f);
    mTable.log.clear();
    // With 240 pixels over 12 columns the spacing is 20, and x 25 falls in column 1. Its bit is 2,
    // so 5 ^ 2 gives 7, sent as one begin, set, end group.
    row->mouseDown(MouseAt(*row, 25, 10));
    EXPECT_EQ(mTable.log, (GestureLog{"begin 90", "set 90 7.000", "end 90"}));
    row->mouseDown(MouseAt(*row, 25, 10));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 5.0f) << "a second click clears it again";
    mTable.log.clear();
    // x 105 falls in column 5, outside mask 0x7. The log stays empty, so not even a begin is sent
    // for an inactive column.
    row->mouseDown(MouseAt(*row, 105, 10));
    EXPECT_TRUE(mTable.log.empty()) << "column 5 is not in the mask";
    // A column starts a quarter of a cell (5 px) before its multiple of the
    // spacing: from bits 0 and 2, x 14 still clears bit 0, x 15 sets bit 1.
    struct Edge
    {
        int x;
        float bits;
    };
    for (const Edge& edge : {Edge{14, 4.0f}, Edge{15, 7.0f}})
    {
        // Clicks toggle, so each edge needs the same starting bits: 5 ^ 1 gives 4 at x 14, and 5 ^
        // 2 gives 7 at x 15.
        mTable.parameters[90].value = 5.0f;
        row->mouseDown(MouseAt(*row, static_cast<float>(edge.x), 10));
        EXPECT_FLOAT_EQ(mTable.parameters[90].value, edge.bits) << "x " << edge.x;
    }
    // The last edge left 7 behind; with bit 1 still set, the cell at x 30 would not show the off
    // picture expected below.
    mTable.parameters[90].value = 5.0f;

    // Cells in the mask show the on or off picture; the others nothing.
    juce::Image image(juce::Image::ARGB, 240, 20, true);
    {
        juce::Graphics g(image);
        row->Paint(g);
    }
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), juce::Colours::lime.getARGB()) << "bit 0 set";
    EXPECT_EQ(image.getPixelAt(30, 10).getARGB(), juce::Colours::red.getARGB()) << "bit 1 clear";
    EXPECT_EQ(image.getPixelAt(110, 10).getAlpha(), 0) << "outside the mask";
}

TEST_F(MatrixViewsTest, ValuesAndPointersBeyondTheIntRangeAreClampedNotCast)
{
    struct Case
    {
        float value;
        std::int32_t bits;
    };
    // Fractions are dropped toward zero, so -3.5 gives -3 and not -4. A plain cast of a float
    // outside the int range, or of NaN, is undefined behaviour in C++, so those inputs need
    // defined results: the nearest limit, or 0 for NaN.
    const Case cases[] = {{5.9f, 5},
                          {-3.5f, -3},
                          {1e20f, std::numeric_limits<std::int32_t>::max()},
                          {-1e20f, std::numeric_limits<std::int32_t>::min()},
                          {std::numeric_limits<float>::infinity(), std::numeric_limits<std::int32_t>::max()},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MatrixLine::BitsOf(c.value), c.bits) << c.value;

    ASSERT_NE(BuildMatrix(), nullptr);
    auto* row = Widget<MatrixLine>("r0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ColumnAt(1e30f), -1);
    EXPECT_EQ(row->ColumnAt(-1e30f), -1);
    mTable.parameters[90].value = 1e20f;
    mTable.log.clear();
    row->mouseDown(MouseAt(*row, 25, 10));
    ASSERT_EQ(mTable.log.size(), 3u);
    // The value 1e20 is read as the largest int before bit 1 is flipped, giving 2147483645. A
    // float cannot hold that exactly and rounds it to 2147483648, so the expected value goes
    // through the same conversion.
    EXPECT_FLOAT_EQ(mTable.parameters[90].value,
                    static_cast<float>(std::numeric_limits<std::int32_t>::max() ^ 2));
}

TEST_F(MatrixViewsTest, ARowTakesPartInMidiLearn)
{
    // Set before the build, so the flag is already in the parameter table when the row is created.
    mTable.parameters[90].midiAssignable = true;
    ASSERT_NE(BuildMatrix(), nullptr);
    auto* row = Widget<MatrixLine>("r0");
    ASSERT_NE(row, nullptr);
    auto& midi = *row->GetMidiAssignable(90);
    EXPECT_EQ(midi.GetComponent(), row) << "the row's learn record is bound to it";
    EXPECT_TRUE(midi.IsAssignable()) << "read from the parameter";

    // Samples column 5, which the mask leaves unpainted, so any alpha found there comes from the
    // learn display and not from a cell picture.
    const auto paintedAlpha = [row]
    {
        juce::Image image(juce::Image::ARGB, 240, 20, true);
        juce::Graphics g(image);
        row->Paint(g);
        return image.getPixelAt(110, 10).getAlpha();
    };
    EXPECT_EQ(paintedAlpha(), 0);
    // Bound to the plug-in's assignments, as the editor's builder binds it.
    MidiLearnTest::FakeAssignmentManager assignments;
    midi.Init(&assignments, row, row->GetParameterController(90));
    midi.SetLearnModeOn(true);
    EXPECT_GT(paintedAlpha(), 0) << "the learn display marks the whole row";
    row->mouseDown(MouseAt(*row, 25, 10));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 5.0f) << "a click in the learn display edits nothing";
    midi.SetLearnModeOn(false);
    row->mouseDown(MouseAt(*row, 25, 10));
    EXPECT_FLOAT_EQ(mTable.parameters[90].value, 7.0f);
}

TEST_F(MatrixViewsTest, TheHighlightFollowsThePointerOverItsRows)
{
    MatrixHighlight* highlight = BuildMatrix();
    ASSERT_NE(highlight, nullptr);
    EXPECT_EQ(highlight->GetRowCount(), 2);
    ASSERT_EQ(highlight->GetColumnX().size(), 12u);
    // These are column centres: 0 * 20 + 10 and 3 * 20 + 10.
    EXPECT_EQ(highlight->GetColumnX()[0], 10);
    EXPECT_EQ(highlight->GetColumnX()[3], 70);
    auto* row = Widget<MatrixLine>("r1");
    ASSERT_NE(row, nullptr);
    const auto& listeners = row->GetListeners();
    EXPECT_NE(listeners.find(highlight), listeners.end()) << "a row hands its mouse to its parent";

    row->mouseEnter(MouseAt(*row, 72, 10));
    EXPECT_TRUE(highlight->IsMouseInside());
    row->mouseMove(MouseAt(*row, 72, 10));
    EXPECT_EQ(highlight->GetHoveredColumn(), 3);
    // The event's y is 10 within the row; the highlight reports the row's own top, 30, and not the
    // pointer's height.
    EXPECT_EQ(highlight->GetHoveredRowY(), 30);
    const int repaints = highlight->GetHoverRepaints();
    // For a click, x 75 would already be column 4, because (75 + 5) / 20 is 4. The highlight still
    // counts it as the cell of x 72, so hovering does not share the quarter-cell shift.
    row->mouseMove(MouseAt(*row, 75, 12));
    EXPECT_EQ(highlight->GetHoverRepaints(), repaints) << "same cell: no repaint";
    row->mouseMove(MouseAt(*row, 245, 12));
    EXPECT_EQ(highlight->GetHoveredColumn(), -1) << "past the last column";
    row->mouseExit(MouseAt(*row, 300, 12));
    EXPECT_FALSE(highlight->IsMouseInside());
    // The pointer over the highlight itself counts as well.
    highlight->mouseEnter(MouseAt(*highlight, 5, 5));
    EXPECT_TRUE(highlight->IsMouseInside());
    highlight->mouseExit(MouseAt(*highlight, 5, 5));
    EXPECT_FALSE(highlight->IsMouseInside());
}

TEST_F(MatrixViewsTest, ARowIsHoveredOnlyByThePointerItself)
{
    ASSERT_NE(BuildMatrix(), nullptr);
    auto* row = Widget<MatrixLine>("r0");
    ASSERT_NE(row, nullptr);
    row->SetForcedHover(true);
    EXPECT_FALSE(row->IsHovered()) << "a row ignores the forced hover of other widgets";
    SmartComponent plain("plain");
    plain.SetForcedHover(true);
    EXPECT_TRUE(plain.IsHovered());
}

TEST_F(MatrixViewsTest, TooFewColumnsOrAMissingPictureAreRefused)
{
    struct Case
    {
        std::string element;
        const char* message;
    };
    // The third element leaves out nb-column, so its refusal comes from the picture alone. The
    // expected name shows that the state and extension are added to img-path, as in the files
    // written by SetUp.
    const Case cases[] = {
        {R"(<matrixline title="a" x="0" y="0" w="40" h="10" param="90" nb-column="1"/>)",
         "nb-column must be"},
        {R"(<matrixhighlight title="b" x="0" y="0" w="40" h="10" columns="1"/>)", "columns must be"},
        {R"(<matrixline title="c" x="0" y="0" w="40" h="10" param="90" img-path="gui/none"/>)",
         "Can't find image gui/noneOn.png for matrixline c"},
    };
    for (const Case& c : cases)
    {
        // The builder holds a raw pointer to the root, so it goes before the root is replaced. The
        // new builder needs its registries again and starts without the error of the previous
        // case.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
    }
    // Two columns are the fewest, and enough.
    for (const char* element :
         {R"(<matrixline title="a" x="0" y="0" w="40" h="10" param="90" nb-column="2"/>)",
          R"(<matrixhighlight title="b" x="0" y="0" w="40" h="10" columns="2"/>)"})
    {
        // Neither element names a picture, so img-path may be absent; it is a named but missing
        // file that is refused.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        EXPECT_TRUE(Build(element)) << element << ": " << mBuilder->GetLastError();
    }
}

} // namespace
