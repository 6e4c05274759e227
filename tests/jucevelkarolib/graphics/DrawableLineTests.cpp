/*
 * Reads line drawables from XML and checks both the stored values and the painted pixels. Read
 * sizes the host first, because the parser divides the pixel coordinates by that size and stores
 * fractions; Painted then shows where those fractions land. Straight lines and refusals run as
 * parameterised cases on top of the same fixture. Failing reads are matched by message and by the
 * place that raised them.
 */
#include <string>

#include <gtest/gtest.h>

#include "DrawableXmlTestSupport.h"
#include "jucevelkarolib/src/graphics/DrawableLine.h"

namespace
{

using namespace DrawableXmlTest;
using Velkaro::JuceVelkaroLib::DrawableLine;
using Velkaro::JuceVelkaroLib::GetDrawableLineAttribute;

const juce::Colour kWhite(0xFFFFFFFFu);

class DrawableLineTest : public XmlFixture
{
protected:
    void SetUp() override
    {
        XmlFixture::SetUp();
        // Lets a case write straight-line='ON', which shows that the flag also accepts a named
        // constant.
        mContext.mNumericConstants["ON"] = 1.0;
    }

    // The size must come before the attributes: a zero width or height makes the read fail. The
    // name wire is the one that turns up in the expected messages.
    DrawableLine Read(const std::string& xml, int width = 200, int height = 100)
    {
        DrawableLine line("wire");
        line.SetSize(width, height);
        GetDrawableLineAttribute(Element(xml), line, mContext);
        return line;
    }
};

TEST_F(DrawableLineTest, PointsAreFractionsSoTheLineFollowsTheHost)
{
    // On the 200 x 100 host, x1 is 50 / 200 = 0.25 and y2 is 90 / 100 = 0.9.
    DrawableLine line =
        Read("<line x1='50' y1='10' x2='150' y2='90' line-color='FFFFFFFF' line-thickness='3'/>");
    EXPECT_FLOAT_EQ(line.GetX1(), 0.25f);
    EXPECT_FLOAT_EQ(line.GetX2(), 0.75f);
    EXPECT_FLOAT_EQ(line.GetY1(), 0.1f);
    EXPECT_FLOAT_EQ(line.GetY2(), 0.9f);

    // Only the host grows; the points are not read again, so the painted line must double with it.
    line.SetSize(400, 200);
    const Painted painted(line, 400, 200);
    // From (100, 20) to (300, 180): the midpoint and points near both ends.
    EXPECT_TRUE(painted.Is(200, 100, kWhite, 40));
    // The line falls 160 rows over 200 columns, so at x = 105 it is at 20 + 5 * 0.8 = 24. The wide
    // tolerance allows for antialiased edges.
    EXPECT_TRUE(painted.Is(105, 24, kWhite, 80));
    EXPECT_TRUE(painted.Is(295, 176, kWhite, 80));
    EXPECT_TRUE(painted.IsClear(60, 20));
    EXPECT_TRUE(painted.IsClear(340, 180));
    EXPECT_TRUE(painted.IsClear(200, 60));
}

struct StraightCase
{
    const char* name;
    const char* xml;
    // Both ends are inclusive columns, measured on row 20.
    int firstFilled;
    int lastFilled;
};

class StraightLines : public DrawableLineTest, public ::testing::WithParamInterface<StraightCase>
{
};

TEST_P(StraightLines, FillWholePixelColumnsCentredOnTheLine)
{
    DrawableLine line = Read(GetParam().xml, 40, 40);
    const Painted painted(line, 40, 40);
    for (int x = 0; x < 40; ++x)
    {
        const bool inside = x >= GetParam().firstFilled && x <= GetParam().lastFilled;
        // Tolerance 0 rejects any antialiased blend. Outside the band the pixel must also be
        // clear, since merely not being white would let a half-covered column through.
        EXPECT_EQ(painted.Is(x, 20, kWhite, 0), inside) << "x=" << x;
        if (!inside)
        {
            EXPECT_TRUE(painted.IsClear(x, 20)) << "x=" << x;
        }
    }
    // Nothing beyond the segment's ends, and no arrow head.
    EXPECT_TRUE(painted.IsClear(10, 4));
    // A segment from y = 5 to y = 35 fills row 5 up to row 34.
    EXPECT_TRUE(painted.IsClear(10, 36));
    EXPECT_TRUE(painted.Is(10, 5, kWhite, 0));
    EXPECT_TRUE(painted.Is(10, 34, kWhite, 0));
}

// The expected columns start at 10 minus half the thickness in whole numbers: 3 gives 9 to 11, 2
// gives 9 to 10, and 1 gives 10 alone. The name field becomes part of the test name, so it must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Thickness, StraightLines,
    ::testing::Values(
        StraightCase{"Three",
                     "<line x1='10' x2='10' y1='5' y2='35' line-color='FFFFFFFF' line-thickness='3'"
                     " straight-line='1'/>",
                     9, 11},
        StraightCase{"Two",
                     "<line x1='10' x2='10' y1='5' y2='35' line-color='FFFFFFFF' line-thickness='2'"
                     " straight-line='ON'/>",
                     9, 10},
        StraightCase{"ArrowIsIgnored",
                     "<line x1='10' x2='10' y1='5' y2='35' line-color='FFFFFFFF'"
                     " line-thickness='1' straight-line='1' arrow-width='12' arrow-length='8'/>",
                     10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawableLineTest, HorizontalStraightLineFillsWholePixelRows)
{
    DrawableLine line = Read("<line x1='5' x2='35' y1='20' y2='20' line-color='FFFFFFFF' line-thickness='3'"
                             " straight-line='1'/>",
                             40, 40);
    const Painted painted(line, 40, 40);
    for (int y = 17; y <= 22; ++y)
        EXPECT_EQ(painted.Is(20, y, kWhite, 0), y >= 19 && y <= 21) << "y=" << y;
}

TEST_F(DrawableLineTest, ArrowNeedsBothSizesAndDrawsAHeadAtTheSecondPoint)
{
    // With only a width given, no arrow exists at all.
    DrawableLine single = Read("<line x1='10' x2='190' y1='50' y2='50' arrow-width='20'/>");
    EXPECT_FALSE(single.HasArrow());

    DrawableLine arrow =
        Read("<line x1='10' x2='190' y1='50' y2='50' line-color='FFFFFFFF' line-thickness='2'"
             " arrow-width='20' arrow-length='30'/>");
    ASSERT_TRUE(arrow.HasArrow());
    // The arrow's width is a fraction of the host's width, 20 / 200, but its length is a fraction
    // of the host's height, 30 / 100, even though this line runs horizontally.
    EXPECT_FLOAT_EQ(arrow.GetArrowWidth(), 0.1f);
    EXPECT_FLOAT_EQ(arrow.GetArrowLength(), 0.3f);
    const Painted painted(arrow, 200, 100);
    // The head reaches back from x = 190 to 160. At x = 170 its half width is 10 * 20 / 30, about
    // 6.7, so a pixel 5 rows above the axis is inside it, while at x = 100 the same row is clear
    // of the thin shaft.
    EXPECT_TRUE(painted.Is(100, 50, kWhite, 80));
    EXPECT_TRUE(painted.IsClear(100, 45));
    // The head is wider than the shaft near its base.
    EXPECT_TRUE(painted.Is(170, 45, kWhite, 80));
}

TEST_F(DrawableLineTest, LineWithoutColourPaintsNothing)
{
    DrawableLine line = Read("<line x1='0' x2='200' y1='0' y2='100' line-thickness='5'/>");
    const Painted painted(line, 200, 100);
    // The line obeys y = x / 2, so these samples sit right on it.
    for (int i = 0; i < 100; i += 7)
        EXPECT_TRUE(painted.IsClear(i * 2, i));
}

TEST_F(DrawableLineTest, CoordinatesAreExpressionsButThicknessIsAPlainNumber)
{
    mContext.mNumericConstants["MID"] = 100.0;
    // MID*2 gives 200 / 200 = 1 and MID/2 gives 50 / 100 = 0.5. The thickness is read as 2, not 6,
    // because no expression is evaluated there.
    DrawableLine line = Read("<line x1='MID-50' x2='MID*2' y1='0' y2='MID/2' line-thickness='2*3'/>");
    EXPECT_FLOAT_EQ(line.GetX1(), 0.25f);
    EXPECT_FLOAT_EQ(line.GetX2(), 1.0f);
    EXPECT_FLOAT_EQ(line.GetY2(), 0.5f);
    EXPECT_FLOAT_EQ(line.GetThickness(), 2.0f);
}

TEST_F(DrawableLineTest, LiteralStyleSuppliesEvenTheRequiredPoints)
{
    BuilderTest::Xml style("<s x1='1' x2='2' y1='3' y2='4' line-color='FF0000FF'/>");
    mContext.mStyles.Insert("wire-style", *style.Root());
    // The element's own x2 wins over the style's, 20 / 100 = 0.2, while x1 comes from the style as
    // 1 / 100.
    DrawableLine line = Read("<line predefined-style='wire-style' x2='20'/>", 100, 100);
    EXPECT_FLOAT_EQ(line.GetX1(), 0.01f);
    EXPECT_FLOAT_EQ(line.GetX2(), 0.2f);
    EXPECT_EQ(line.GetColour(), juce::Colour(0xFF0000FFu));

    // The style name is taken literally here, so a constant that stands for an existing style is
    // still refused, and the message quotes the constant's name.
    mContext.mTextConstants["WIRE"] = "wire-style";
    ExpectFailure([&] { Read("<line predefined-style='WIRE'/>"); }, "Style WIRE not existing",
                  BuilderTest::kUtilsSource);
}

struct LineRefusal
{
    const char* name;
    int width;
    int height;
    const char* xml;
    const char* message;
    const char* location;
};

class LineRefusals : public DrawableLineTest, public ::testing::WithParamInterface<LineRefusal>
{
};

TEST_P(LineRefusals, NamesTheFault)
{
    ExpectFailure([&] { Read(GetParam().xml, GetParam().width, GetParam().height); }, GetParam().message,
                  GetParam().location);
}

// The first two elements have no points either, yet the host size is what gets reported: the
// bounds are checked before the attributes. MissingPoint therefore needs a non-zero host to reach
// its own message.
INSTANTIATE_TEST_SUITE_P(
    Messages, LineRefusals,
    ::testing::Values(LineRefusal{"HostWidthZero", 0, 10, "<line/>",
                                  "Parent Component WIDTH of drawable wire is null", "CheckParentBounds"},
                      LineRefusal{"HostHeightZero", 10, 0, "<line/>",
                                  "Parent Component HEIGHT of drawable wire is null", "CheckParentBounds"},
                      LineRefusal{"MissingPoint", 10, 10, "<line x1='1' y1='2' y2='3'/>",
                                  "Attribute (x2) required not defined", "GetDrawableLineAttribute"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawableLineTest, PointsNeedAKnownHostSizeAndStayAsTheyWere)
{
    // No size at all, then a width without a height.
    for (const int width : {0, 10})
    {
        SCOPED_TRACE(width);
        DrawableLine line("wire");
        line.SetSize(width, 0);
        ExpectFailure([&] { line.SetRelPoints(1, 2, 3, 4); },
                      "Parent Bounds should be defined before parsing the line", "SetRelPoints");
        // With a width of 10 the x values could already be computed, so zeros here show that both
        // dimensions are checked before anything is stored.
        EXPECT_EQ(line.GetX1(), 0.0f);
        EXPECT_EQ(line.GetY2(), 0.0f);
    }
}

} // namespace
