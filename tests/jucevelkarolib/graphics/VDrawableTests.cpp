/*
 * Checks a VDrawable from the outside in three ways: by the getters after its setters have run, by
 * pixels of a picture it painted, and by the entries of its attribute table. Most tests give the
 * drawable a host size, set pixel lengths, and then resize or paint, because lengths are kept
 * relative to the host. Painting tests go through Canvas, which sets the size again, paints in its
 * constructor and keeps the image for probing. Table tests take an entry by name and use its
 * setter, getter and parser. The last suites feed words to the two flag parsers and compare the
 * flags or the start of the error text.
 */
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"
#include "tests/jucevelkarolib/support/ThrowExpectations.h"

namespace
{

using Velkaro::CException;
using Velkaro::JuceVelkaroLib::GetJustificationFromAttribute;
using Velkaro::JuceVelkaroLib::GetSidesFromAttribute;
using Velkaro::JuceVelkaroLib::VDrawable;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeKind;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesMap;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeValue;

// Both colours are opaque and differ fully in red and blue, so a probe with a small tolerance
// cannot take one for the other or for a clear pixel.
const juce::Colour kVDrawableBlue(0xFF0000FFu);
const juce::Colour kVDrawableRed(0xFFFF0000u);

class DrawableTest : public ::testing::Test
{
protected:
    // The font cache holds toolkit fonts: it must go while the toolkit is
    // still up, or the toolkit reports them as leaked at exit.
    void TearDown() override { CSingleton<Velkaro::JuceVelkaroLib::VFont>::DestroyInstance(); }

    // As a fixture member it is built before the test body and destroyed with the fixture, which
    // happens after TearDown. That order gives TearDown a running toolkit in which to drop the
    // font cache, so don't move the initialiser into a test body.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// ---------------------------------------------------------------- geometry

TEST_F(DrawableTest, NewDrawableHasDocumentedStartValues)
{
    VDrawable drawable("d");
    EXPECT_EQ(drawable.GetRelBounds(), juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f));
    // 36 is JUCE's horizontallyCentred (4) plus verticallyCentred (32), so text starts centred on
    // both axes.
    EXPECT_EQ(drawable.GetJustification().getFlags(), 36);
    EXPECT_FALSE(drawable.HasBorder());
    EXPECT_EQ(drawable.GetBorderDashLength(), -1.0f);
    EXPECT_EQ(drawable.GetFittedMaxLines(), 1000);
    EXPECT_FLOAT_EQ(drawable.GetFont().getHeight(), 15.0f);
    EXPECT_TRUE(drawable.GetBorderBottom());
    // 15 has the four side bits set: top 1, bottom 2, left 4 and right 8.
    EXPECT_EQ(drawable.GetBorderSides(), 15u);
}

// A length is pixels until the first SetSize, which turns it into a fraction of the width. Here 10
// at width 200 becomes 0.05, and at width 400 it reads back as 0.05 * 400 = 20. The height stays
// at 50 throughout, so the change can come from the width alone. The second drawable shows that
// setting the size first gives the same pixels.
TEST_F(DrawableTest, LengthsSetBeforeTheSizeBecomeFractionsAndScaleWithTheHost)
{
    VDrawable drawable("d");
    drawable.SetCornerSize(10.0f);
    drawable.SetSize(200, 50);
    EXPECT_FLOAT_EQ(drawable.GetCornerSize(), 10.0f);
    drawable.SetSize(400, 50);
    EXPECT_FLOAT_EQ(drawable.GetCornerSize(), 20.0f);

    VDrawable later("d");
    later.SetSize(200, 50);
    later.SetCornerSize(10.0f);
    EXPECT_FLOAT_EQ(later.GetCornerSize(), 10.0f);
}

TEST_F(DrawableTest, NegativeDashLengthMeansSolid)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 20);
    // Any negative length is stored as exactly -1, the value for a solid line, so callers can
    // compare the getter's result with -1.
    drawable.SetBorderDashLength(-5.0f);
    EXPECT_EQ(drawable.GetBorderDashLength(), -1.0f);
    // NaN compares false with every number, so a plain "less than zero" check would let it through
    // to the dash code. It has to end up as solid too.
    drawable.SetBorderDashLength(std::nanf(""));
    EXPECT_EQ(drawable.GetBorderDashLength(), -1.0f);
}

TEST_F(DrawableTest, BorderThicknessFollowsWidthAndHasAFloor)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 40);
    // SetRelBounds takes pixels of the host, so it has to follow SetSize. The box is now half the
    // host width, 50 of 100.
    drawable.SetRelBounds(0, 0, 50, 40);
    drawable.SetBorderThickness(2.0f);
    EXPECT_FLOAT_EQ(drawable.GetEffectiveBorderThickness(), 2.0f);
    drawable.SetSize(200, 40);
    // Doubling the host takes the box from 50 to 100 pixels wide, and the thickness grows with it
    // from 2 to 4.
    EXPECT_FLOAT_EQ(drawable.GetEffectiveBorderThickness(), 4.0f);
    drawable.SetBorderThickness(0.01f);
    drawable.SetSize(100, 40);
    // 0.01 was set at host width 200, so at 100 it would scale down to 0.005. The floor lifts it
    // to 0.1, which keeps a border from thinning out to nothing on a small host.
    EXPECT_FLOAT_EQ(drawable.GetEffectiveBorderThickness(), 0.1f);
    // The border switch only affects GetBorderThickness.
    EXPECT_EQ(drawable.GetBorderThickness(), 0.0f);
}

TEST_F(DrawableTest, RelBoundsNeedAKnownHostSize)
{
    VDrawable drawable("d");
    try
    {
        drawable.SetRelBounds(0, 0, 10, 10);
        // FAIL returns from the test here if nothing was thrown, so the checks below run only
        // after the expected exception.
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("Parent Bounds should be defined before parsing the line"),
                  std::string::npos);
    }
    // The refused call must leave the bounds untouched: they are still the full host from the
    // constructor.
    EXPECT_EQ(drawable.GetRelBounds(), juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f));

    drawable.SetSize(300, 90);
    // With a host of 300 x 90 the fractions are x 30/300 = 0.1, width 300/300 = 1 and height 45/90
    // = 0.5. The right edge lies at 330, beyond the host, and the width is still kept as 1 and not
    // clipped to 0.9.
    drawable.SetRelBounds(30, 9, 300, 45);
    EXPECT_EQ(drawable.GetRelBounds().getWidth(), 1.0f);
    EXPECT_FLOAT_EQ(drawable.GetRelBounds().getX(), 0.1f);
    EXPECT_FLOAT_EQ(drawable.GetRelBounds().getHeight(), 0.5f);
}

// Lengths and the font size are kept relative to the box, so a box of zero width or height is a
// possible divisor. Without a guard the getters could return infinity or NaN, which would then
// spread into the painting arithmetic.
TEST_F(DrawableTest, ZeroSizedRelBoundsKeepLengthsFinite)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 40);
    drawable.SetCornerSize(8.0f);
    drawable.SetRelBounds(0, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(drawable.GetCornerSize()));
    EXPECT_TRUE(std::isfinite(drawable.GetRelFontSize()));
}

TEST_F(DrawableTest, FittedAndMultilineExcludeEachOther)
{
    VDrawable drawable("d");
    drawable.SetTextFitted(true, 3);
    EXPECT_EQ(drawable.GetFittedMaxLines(), 3);
    // A line count of -1 leaves the limit as it is, so the 3 given earlier survives. Callers can
    // switch fitting on again without knowing the limit.
    drawable.SetTextFitted(true, -1);
    EXPECT_EQ(drawable.GetFittedMaxLines(), 3);
    // Fitted and multiline are two ways to lay out the same text. Switching one on switches the
    // other off, whichever came first, and the steps below check both directions.
    drawable.SetTextMultiline(true);
    EXPECT_FALSE(drawable.IsTextFitted());
    drawable.SetTextFitted(true, -1);
    EXPECT_FALSE(drawable.IsTextMultiline());
}

TEST_F(DrawableTest, ResizedFontFollowsTheHeight)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 40);
    drawable.SetFontSize(20.0f);
    EXPECT_NEAR(drawable.GetFontSize(), 20.0f, 0.01f);
    // The font size follows the host height: 20 at height 40 is half of it, so height 80 gives 40.
    drawable.SetSize(100, 80);
    EXPECT_NEAR(drawable.GetFontSize(), 40.0f, 0.01f);
    drawable.SetResizeFont(false);
    drawable.SetSize(100, 40);
    // Back at height 40 the size is 20 again. Switching resizing off at height 80 must not freeze
    // the 40 that was reached there.
    EXPECT_NEAR(drawable.GetFontSize(), 20.0f, 0.01f);
}

TEST_F(DrawableTest, TextBoxIsMeasuredAgainstTheHost)
{
    VDrawable drawable("d");
    drawable.SetTextX(10); // pixels until the size is known
    drawable.SetSize(200, 100);
    EXPECT_EQ(drawable.GetTextX(), 10);
    drawable.SetSize(400, 100);
    // The 10 pixels became 10/200 of the width when the size was set, so a width of 400 gives 20.
    EXPECT_EQ(drawable.GetTextX(), 20);
    drawable.SetTextHeight(50);
    // No text width was set, so the box runs from x = 20 to the right edge of the host: 400 - 20 =
    // 380. The height is the 50 just given.
    EXPECT_EQ(drawable.GetTextBounds(), juce::Rectangle<int>(20, 0, 380, 50));
}

// ---------------------------------------------------------------- painting

// Paints a drawable into a transparent image, optionally at a physical
// scale, and reads pixels back in physical coordinates.
struct Canvas
{
    // Sets the drawable's size before painting, so a test that set its lengths at another size
    // sees them rescaled. Width and height are logical; the image is scale times larger, for
    // example 50 x 20 at scale 2 gives 100 x 40 pixels. An empty paint function means the
    // drawable's own Paint. The Graphics object ends with the constructor, before any pixel is
    // read.
    explicit Canvas(VDrawable& drawable, int width, int height, float scale = 1.0f,
                    std::function<void(VDrawable&, juce::Graphics&)> paint = {})
        : image(juce::Image::ARGB, static_cast<int>(width * scale), static_cast<int>(height * scale), true)
    {
        drawable.SetSize(width, height);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        if (paint)
            paint(drawable, g);
        else
            drawable.Paint(g);
    }

    // Coordinates are physical image pixels, so at scale 2 the logical point (10, 5) is read at
    // (20, 10).
    juce::Colour At(int x, int y) const { return image.getPixelAt(x, y); }

    // An alpha below 16 of 255 counts as clear, so the faint fringe that anti-aliasing leaves
    // beside an edge does not fail a probe.
    bool IsClear(int x, int y) const { return At(x, y).getAlpha() < 16; }

    // Compares the four channels one by one. The channels are 8-bit values that are promoted to
    // int before the subtraction, so 0 - 255 gives -255 and abs sees a true distance with no
    // wrap-around. Use a larger tolerance for glyphs, whose edges blend with the background.
    bool Is(int x, int y, juce::Colour expected, int tolerance = 12) const
    {
        const juce::Colour c = At(x, y);
        return std::abs(c.getAlpha() - expected.getAlpha()) <= tolerance &&
               std::abs(c.getRed() - expected.getRed()) <= tolerance &&
               std::abs(c.getGreen() - expected.getGreen()) <= tolerance &&
               std::abs(c.getBlue() - expected.getBlue()) <= tolerance;
    }

    // Judges pixels by alpha alone, so two pictures with the same count may still differ in
    // colour.
    int CountNotClear() const
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += IsClear(x, y) ? 0 : 1;
        return count;
    }

    juce::Image image;
};

// One corner set and the corners that must stay square. A corner is rounded when either of its two
// sides is in the set: 1 (top) rounds both top corners, 4 (left) rounds both left ones. A false in
// a "Filled" field therefore means the corner is cut away by the curve.
struct ShapeCase
{
    const char* name;
    std::uint32_t corners;
    // When false, the corner set no longer matters: the top corners are rounded and the bottom
    // ones square, even for a set of 2 (bottom).
    bool borderBottom;
    // Probes in a 100 x 50 image with corner size 15.
    bool topLeftFilled;
    bool topRightFilled;
    bool bottomLeftFilled;
    bool bottomRightFilled;
};

class DrawableShapeTest : public DrawableTest, public ::testing::WithParamInterface<ShapeCase>
{
};

// The probes sit one pixel in from the corner. With radius 15 the curve's centre is at (15, 15),
// and the middle of pixel (1, 1) is 13.5 away on both axes, about 19.1 in a straight line. That is
// well outside the curve, so the pixel is clear when the corner is rounded and blue when it is
// square. The middle probe (50, 25) is blue in any case.
TEST_P(DrawableShapeTest, FillsTheBackgroundWithTheSelectedCornersRounded)
{
    const ShapeCase& c = GetParam();
    VDrawable drawable("d");
    drawable.SetSize(100, 50);
    drawable.SetBackgroundColour(kVDrawableBlue);
    drawable.SetRoundedCorners(c.corners);
    drawable.SetCornerSize(15.0f);
    drawable.SetBorderBottom(c.borderBottom);
    const Canvas canvas(drawable, 100, 50);
    EXPECT_TRUE(canvas.Is(50, 25, kVDrawableBlue));
    EXPECT_EQ(!canvas.IsClear(1, 1), c.topLeftFilled);
    EXPECT_EQ(!canvas.IsClear(98, 1), c.topRightFilled);
    EXPECT_EQ(!canvas.IsClear(1, 48), c.bottomLeftFilled);
    EXPECT_EQ(!canvas.IsClear(98, 48), c.bottomRightFilled);
}

// The last case sets 0xF0 | 1 = 0xF1. The direct setter drops the bits above the four sides, so
// the shape must match "topOnly".
INSTANTIATE_TEST_SUITE_P(
    Corners, DrawableShapeTest,
    ::testing::Values(ShapeCase{"square", 0, true, true, true, true, true},
                      ShapeCase{"all", 15, true, false, false, false, false},
                      ShapeCase{"topOnly", 1, true, false, false, true, true},
                      ShapeCase{"leftOnly", 4, true, false, true, false, true},
                      ShapeCase{"bottomOffIgnoresTheCornerSet", 2, false, false, false, true, true},
                      ShapeCase{"highBitsDropped", 0xF0u | 1u, true, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The top corners drawn without the bottom border follow the quarter curve
// of the rounded rectangle's: with a radius of 15, a probe 3 pixels in from
// the corner is outside it, one 6 pixels in is inside.
TEST_F(DrawableTest, TopCornersCurveAlikeWithOrWithoutTheBottomBorder)
{
    // Measured from the curve's centre at (15, 15), the middle of pixel (3, 3) is about 16.3 away,
    // outside radius 15, and that of (6, 6) about 12.0, inside. A cut corner or a wrong radius
    // would move one of the two across the edge. Pixels 96 and 93 are their mirror images on the
    // right.
    for (const bool borderBottom : {true, false})
    {
        VDrawable drawable("d");
        drawable.SetSize(100, 50);
        drawable.SetBackgroundColour(kVDrawableBlue);
        drawable.SetRoundedCorners(15);
        drawable.SetCornerSize(15.0f);
        drawable.SetBorderBottom(borderBottom);
        const Canvas canvas(drawable, 100, 50);
        EXPECT_TRUE(canvas.IsClear(3, 3)) << borderBottom;
        EXPECT_TRUE(canvas.IsClear(96, 3)) << borderBottom;
        EXPECT_FALSE(canvas.IsClear(6, 6)) << borderBottom;
        EXPECT_FALSE(canvas.IsClear(93, 6)) << borderBottom;
    }
}

TEST_F(DrawableTest, TransparentBackgroundDrawsNothingNotEvenTheBevel)
{
    VDrawable drawable("d");
    // The blue channel is full but alpha is 0, so the decision has to rest on alpha. The opaque
    // red outline set next must not show either.
    drawable.SetBackgroundColour(juce::Colour(0x000000FFu));
    drawable.SetGradientOutlineColour(kVDrawableRed);
    const Canvas canvas(drawable, 40, 20);
    EXPECT_EQ(canvas.CountNotClear(), 0);
}

TEST_F(DrawableTest, BorderOffsetInsetsByPhysicalPixels)
{
    VDrawable drawable("d");
    drawable.SetBackgroundColour(kVDrawableBlue);
    drawable.SetBorderOffset(2.0f);
    // The logical 50 x 20 becomes 100 x 40 physical pixels, so 98 and 97 mirror the probes at 1
    // and 2.
    const Canvas scaled(drawable, 50, 20, 2.0f);
    // 2 physical pixels at scale 2 are one logical pixel: physical 0..1 stay
    // clear, 2 is filled.
    EXPECT_TRUE(scaled.IsClear(1, 10));
    EXPECT_TRUE(scaled.Is(2, 10, kVDrawableBlue));
    EXPECT_TRUE(scaled.IsClear(98, 10));
    EXPECT_TRUE(scaled.Is(97, 10, kVDrawableBlue));

    // The same drawable at scale 1 has the same inset of 2 pixels. The offset is tied to physical
    // pixels and is not multiplied by the scale.
    const Canvas plain(drawable, 50, 20, 1.0f);
    EXPECT_TRUE(plain.IsClear(1, 10));
    EXPECT_TRUE(plain.Is(2, 10, kVDrawableBlue));
}

TEST_F(DrawableTest, BorderOfSomeSidesDrawsOnlyThoseSides)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 50);
    drawable.SetBorder(true);
    drawable.SetBorderColour(kVDrawableRed);
    drawable.SetBorderResize(false);
    drawable.SetBorderThickness(4.0f);
    drawable.SetBorderSides(VDrawable::kLeft | VDrawable::kRight);
    // Rounding is asked for so that the test can show a partial border ignores it. With radius 10
    // the middle of pixel (1, 3) is about 10.7 from the curve's centre, just outside, so a rounded
    // stroke would miss the probe that must be red below.
    drawable.SetRoundedCorners(15);
    drawable.SetCornerSize(10.0f);
    const Canvas canvas(drawable, 100, 50);
    EXPECT_TRUE(canvas.Is(1, 25, kVDrawableRed));
    EXPECT_TRUE(canvas.Is(98, 25, kVDrawableRed));
    // No curve: a side runs straight to the end of its stroke path.
    EXPECT_TRUE(canvas.Is(1, 3, kVDrawableRed));
    EXPECT_TRUE(canvas.Is(1, 46, kVDrawableRed));
    // The top and bottom edges have no stroke, and no background colour was set, so these probes
    // and the middle stay clear.
    EXPECT_TRUE(canvas.IsClear(50, 1));
    EXPECT_TRUE(canvas.IsClear(50, 48));
    EXPECT_TRUE(canvas.IsClear(50, 25));
}

TEST_F(DrawableTest, EmptyBorderSidesDrawNothing)
{
    VDrawable drawable("d");
    drawable.SetSize(60, 30);
    drawable.SetBorder(true);
    drawable.SetBorderColour(kVDrawableRed);
    drawable.SetBorderThickness(3.0f);
    drawable.SetInnerShadowRadius(2.0f);
    // The border is on, coloured and thick, and a shadow radius is set, yet an empty side set must
    // leave the image untouched.
    drawable.SetBorderSides(0);
    const Canvas canvas(drawable, 60, 30);
    EXPECT_EQ(canvas.CountNotClear(), 0);
}

TEST_F(DrawableTest, DashedBorderAlternatesDashAndGapOfTheGivenLength)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 20);
    drawable.SetBorder(true);
    drawable.SetBorderColour(kVDrawableRed);
    drawable.SetBorderResize(false);
    drawable.SetBorderThickness(2.0f);
    drawable.SetBorderSides(VDrawable::kTop);
    drawable.SetBorderDashLength(4.0f);
    const Canvas canvas(drawable, 100, 20);
    // Dashes cover [0,4), [8,12), ...; gaps [4,8), [12,16), ...
    for (int dash = 0; dash < 5; ++dash)
    {
        // The probes sit in the middle of a dash or gap, away from blended ends: dash 0 is read at
        // x = 2 and 6, dash 4 at 34 and 38. y = 1 lies within the 2 pixel top stroke.
        EXPECT_TRUE(canvas.Is(dash * 8 + 2, 1, kVDrawableRed)) << "dash " << dash;
        EXPECT_TRUE(canvas.IsClear(dash * 8 + 6, 1)) << "gap " << dash;
    }
}

TEST_F(DrawableTest, ZeroDashLengthDrawsNoBorder)
{
    VDrawable drawable("d");
    drawable.SetSize(40, 20);
    drawable.SetBorder(true);
    drawable.SetBorderColour(kVDrawableRed);
    drawable.SetBorderThickness(2.0f);
    // Zero is not the same as negative: a negative length means solid, while zero means dashes
    // with no extent, so nothing is drawn although the border is on.
    drawable.SetBorderDashLength(0.0f);
    const Canvas canvas(drawable, 40, 20);
    EXPECT_EQ(canvas.CountNotClear(), 0);
}

TEST_F(DrawableTest, InnerShadowDarkensInsideTheBorderOnly)
{
    VDrawable drawable("d");
    drawable.SetSize(60, 60);
    drawable.SetBorder(true);
    drawable.SetBorderColour(kVDrawableRed);
    drawable.SetBorderResize(false);
    drawable.SetBorderThickness(2.0f);
    drawable.SetInnerShadowRadius(4.0f);
    drawable.SetInnerShadowType(VDrawable::kShadowDark);
    const Canvas canvas(drawable, 60, 60);
    // x = 4 is past the 2 pixel border and within the shadow radius of 4. A visible pixel with
    // little red there must come from the dark shadow and not from the red border, and the middle
    // at (30, 30) is out of its reach.
    const juce::Colour nearBorder = canvas.At(4, 30);
    EXPECT_GT(nearBorder.getAlpha(), 0);
    EXPECT_LT(nearBorder.getRed(), 64);
    EXPECT_TRUE(canvas.IsClear(30, 30));

    // A linear shadow of size 0 (radius 0) adds nothing to the border.
    VDrawable linear("l");
    linear.SetSize(60, 60);
    linear.SetBorder(true);
    linear.SetBorderColour(kVDrawableRed);
    linear.SetBorderResize(false);
    linear.SetBorderThickness(2.0f);
    linear.SetInnerShadowType(VDrawable::kShadowLinear);
    // A copy keeps every setting equal except the shadow type, so a difference in the counts below
    // could come only from the linear shadow.
    VDrawable plain(linear);
    plain.SetInnerShadowType(99);
    const Canvas withShadow(linear, 60, 60);
    const Canvas without(plain, 60, 60);
    EXPECT_EQ(withShadow.CountNotClear(), without.CountNotClear());
}

TEST_F(DrawableTest, TextIsDrawnInTheTextColourUnlessHidden)
{
    VDrawable drawable("d");
    drawable.SetText("HHHH");
    drawable.SetTextColour(kVDrawableRed);
    drawable.SetFontSize(30.0f);
    const Canvas shown(drawable, 120, 40);
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            red += shown.Is(x, y, kVDrawableRed, 40) ? 1 : 0;
    // The tolerance of 40 lets slightly blended stroke pixels count, and the low limit of 50
    // leaves room for whichever font the machine supplies.
    EXPECT_GT(red, 50);

    drawable.SetTextDisplay(false);
    const Canvas hidden(drawable, 120, 40);
    // There is no background or border here, so hiding the text must leave an empty image.
    EXPECT_EQ(hidden.CountNotClear(), 0);
}

TEST_F(DrawableTest, UpperCaseWorksOnCharactersOfUtf8Text)
{
    VDrawable lower("d");
    // é is the two bytes C3 A9 and É is C3 89. Upper-casing byte by byte would change the "t" and
    // miss both accents. The letter after the hex escape ends it, because "t" is not a hex digit.
    lower.SetText("\xc3\xa9t\xc3\xa9"); // "été"
    lower.SetUpperCase(true);
    EXPECT_EQ(lower.GetDisplayText(), juce::String::fromUTF8("\xc3\x89T\xc3\x89")); // "ÉTÉ"

    VDrawable upper("d");
    upper.SetText("\xc3\x89T\xc3\x89");
    for (VDrawable* d : {&lower, &upper})
    {
        d->SetTextColour(kVDrawableRed);
        d->SetFontSize(24.0f);
    }
    // GetDisplayText was checked above; comparing the two pictures shows that painting uses the
    // converted text as well. Both drawables share colour, font size and canvas size, so not one
    // pixel may differ.
    const Canvas a(lower, 100, 40);
    const Canvas b(upper, 100, 40);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            differing += a.At(x, y) == b.At(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);

    lower.SetUpperCase(false);
    // Upper case is applied on reading and the stored text keeps its case, so switching it off
    // brings the original back.
    EXPECT_EQ(lower.GetDisplayText(), juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"));
}

TEST_F(DrawableTest, MultilineBottomJustifiedTextEndsAtTheBoxBottom)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 100);
    drawable.SetText("one two three four five six");
    drawable.SetTextMultiline(true);
    drawable.SetJustification(juce::Justification::bottomLeft);
    const juce::Rectangle<float> bounds = drawable.GetMultilineTextBounds(false);
    EXPECT_NEAR(bounds.getBottom(), 100.0f, 1.0f);
    // More than one and a half line heights proves that the text wrapped. A single line could also
    // end at the box bottom and would make the check above say little.
    EXPECT_GT(bounds.getHeight(), drawable.GetScaledFont().getHeight() * 1.5f);
}

TEST_F(DrawableTest, MultilineEllipsisCutsTheFirstLineAfterASpace)
{
    VDrawable drawable("d");
    drawable.SetSize(120, 100);
    drawable.SetResizeFont(false);
    drawable.SetText("alpha beta gamma delta epsilon zeta eta theta");
    drawable.SetTextMultiline(true);
    // The box is one line high with a little to spare: the line height is truncated to a whole
    // number, then 2 is added. A second line cannot fit, which forces the ellipsis. The height is
    // read after the size and font mode are set, since both can change it.
    drawable.SetTextHeight(static_cast<int>(drawable.GetScaledFont().getHeight()) + 2);
    drawable.SetJustification(juce::Justification::topLeft);
    const juce::Rectangle<int> box = drawable.GetTextBounds();
    juce::GlyphArrangement glyphs;
    float offset = 0.0f;
    drawable.LayoutMultilineText(glyphs, drawable.GetDisplayText(), box.getX(), box.getY(), box.getWidth(),
                                 box.getHeight(), true, offset);
    // The characters are collected from the glyphs themselves, so the test sees what was laid out
    // and not what was passed in.
    juce::String laidOut;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        laidOut += juce::String::charToString(glyphs.getGlyph(i).getCharacter());
    EXPECT_TRUE(laidOut.endsWith(" ...") || laidOut.endsWith("...")) << laidOut;
    EXPECT_LT(laidOut.length(), drawable.GetDisplayText().length());
    // A glyph count of -1 takes the whole arrangement. The dots must fit inside the box too, with
    // half a pixel allowed for rounding.
    EXPECT_LE(glyphs.getBoundingBox(0, -1, true).getRight(), static_cast<float>(box.getRight()) + 0.5f);
}

TEST_F(DrawableTest, FittedTextShrinksUntilItFitsItsLines)
{
    VDrawable drawable("d");
    drawable.SetSize(80, 30);
    drawable.SetResizeFont(false);
    drawable.SetFontSize(20.0f);
    drawable.SetText("a rather long text for the box");
    // A limit of one line rules out wrapping, so a text far wider than 80 pixels at size 20 has to
    // be made to fit in that line, and something must still be painted.
    drawable.SetTextFitted(true, 1);
    drawable.SetTextColour(kVDrawableRed);
    const Canvas canvas(drawable, 80, 30);
    EXPECT_GT(canvas.CountNotClear(), 0);
}

// ---------------------------------------------------------------- attribute table

TEST_F(DrawableTest, AttributeTableHoldsExactlyTheDrawableNames)
{
    VDrawable drawable("d");
    const AttributesMap& map = drawable.GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "drawable");
    // The comparison below is between whole sets, so it fails for a missing name as well as an
    // extra one. Whoever adds or renames an attribute has to change this list too; the order here
    // does not matter.
    const std::set<std::string> expected = {"title",
                                            "bg-color",
                                            "grad-down",
                                            "grad-outline-color",
                                            "grad-vertical-outline",
                                            "border",
                                            "border-color",
                                            "border-thickness",
                                            "border-dash-length",
                                            "rounded-corners",
                                            "rounded-corners-size",
                                            "border-bottom",
                                            "border-offset",
                                            "inner-shadow-radius",
                                            "inner-shadow",
                                            "text",
                                            "text-x",
                                            "text-y",
                                            "text-w",
                                            "text-h",
                                            "text-color",
                                            "text-color-style",
                                            "text-justify",
                                            "text-display",
                                            "text-rotate",
                                            "text-rotate-style",
                                            "text-multiline",
                                            "text-fitted",
                                            "fitted-max-lines",
                                            "fitted-horizontal-squeeze",
                                            "text-glow",
                                            "fontsize",
                                            "font",
                                            "bold",
                                            "italic",
                                            "underline",
                                            "resize-font",
                                            "uppercase"};
    std::set<std::string> names;
    for (const auto& [name, entry] : map.GetEntries())
        names.insert(name);
    EXPECT_EQ(names, expected);
    // This flag is what keeps the title out of CopyAttributes, which is tested further down.
    EXPECT_NE(map.Get("title").flags & AttributesMap::NonCopyable, 0u);
    // The holder part answers with the same table.
    const Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesHolder& holder = drawable;
    // Compares addresses, not contents: the base class reference must lead to the very same table
    // object.
    EXPECT_EQ(&holder.GetAttributesMap(), &map);
}

// The value written and the value expected back. They differ where the setter normalises its
// input: a dash length of -7 reads back as -1.
struct RoundTrip
{
    const char* name;
    AttributeValue written;
    AttributeValue read;
};

class DrawableAttributeRoundTrip : public DrawableTest, public ::testing::WithParamInterface<RoundTrip>
{
};

// The entry of the table named name, on a drawable given a size and a font
// that keeps its size, as the table cases write through it.
const AttributesMap::Entry& SizedDrawableEntry(VDrawable& drawable, const char* name)
{
    drawable.SetSize(100, 40);
    drawable.SetResizeFont(false);
    return drawable.GetAttributesMap().Get(name);
}

TEST_P(DrawableAttributeRoundTrip, ReadsBackWhatWasWritten)
{
    const RoundTrip& c = GetParam();
    VDrawable drawable("d");
    const AttributesMap::Entry& entry = SizedDrawableEntry(drawable, c.name);
    entry.setter(drawable, c.written);
    const AttributeValue value = entry.getter(drawable);
    // Doubles pass through float setters, and many are stored as fractions of the host, so they
    // come back with a small error. The other kinds must match exactly.
    if (value.GetKind() == Velkaro::JuceVelkaroLib::DeclarativeUI::AttributeKind::Double)
        EXPECT_NEAR(value.ToDouble(), c.read.ToDouble(), 1e-3);
    else
        EXPECT_TRUE(value == c.read) << c.name;
}

// Entries of kind Unsigned are written as 5u or 2u and those of kind Int as plain literals, in
// step with the kinds in the table of EntryCase below. For the flags, 5 is top (1) plus left (4),
// and the justification 9 is left (1) plus top (8).
INSTANTIATE_TEST_SUITE_P(
    Attributes, DrawableAttributeRoundTrip,
    ::testing::Values(RoundTrip{"bg-color", juce::Colour(0xFF112233u), juce::Colour(0xFF112233u)},
                      RoundTrip{"border", true, true}, RoundTrip{"border-thickness", 3.0, 3.0},
                      RoundTrip{"border-dash-length", -7.0, -1.0}, RoundTrip{"rounded-corners", 5u, 5u},
                      RoundTrip{"rounded-corners-size", 12.0, 12.0}, RoundTrip{"text", "hello", "hello"},
                      RoundTrip{"text-x", 25, 25}, RoundTrip{"text-h", 20, 20},
                      RoundTrip{"text-justify", 9, 9}, RoundTrip{"fontsize", 20.0, 20.0},
                      RoundTrip{"uppercase", true, true}, RoundTrip{"underline", true, true},
                      RoundTrip{"italic", true, true}, RoundTrip{"fitted-max-lines", 4, 4},
                      RoundTrip{"inner-shadow", 2u, 2u}),
    [](const auto& info)
    {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "border-dash-length" becomes "border_dash_length".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

// Each entry of the table: its kind, its declared default, and a value written
// through it that lands in the drawable's own field (read back through the
// drawable's own accessors, so two entries wired to each other's field fail).
// The two parsed entries name a word their parser must understand.
struct EntryCase
{
    const char* name;
    AttributeKind kind;
    // The default held by the table, which need not be the value of a new drawable:
    // "border-bottom" declares false, while a new drawable has it on.
    AttributeValue declared;
    AttributeValue written;
    std::function<bool(const VDrawable&)> landed;
    // Null means that the entry must have no parser; the parsed value below is then not looked at.
    const char* word = nullptr;
    AttributeValue parsed = AttributeValue();
};

class DrawableAttributeEntry : public DrawableTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(DrawableAttributeEntry, HasItsKindDefaultFieldAndParser)
{
    const EntryCase& c = GetParam();
    VDrawable drawable("d");
    const AttributesMap::Entry& entry = SizedDrawableEntry(drawable, c.name);
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_TRUE(entry.defaultValue == c.declared);
    entry.setter(drawable, c.written);
    EXPECT_TRUE(c.landed(drawable));
    // An ASSERT, so the test stops here on a mismatch and an empty parser is not called below. It
    // works both ways: an entry without a word fails if it has a parser.
    ASSERT_EQ(static_cast<bool>(entry.parser), c.word != nullptr);
    if (c.word != nullptr)
        EXPECT_TRUE(entry.parser(c.word, "d") == c.parsed) << c.word;
}

// White with alpha 0: the default declared for the background, outline and border colours, which
// therefore draw nothing until set.
const juce::Colour kUnset(0x00FFFFFFu);
const juce::Colour kBlack(0xFF000000u);
using Kind = AttributeKind;
// Returns a plain bool so that the lambdas in the table can use it. NaN gives false, since it
// fails any comparison.
bool Near(float value, float expected)
{
    return std::abs(value - expected) < 1e-3f;
}

// Written values are chosen to differ from the start state where that matters: "border-bottom"
// writes false over true, and "resize-font" writes true because SizedDrawableEntry has just
// switched it off. The border thickness is read by the effective getter, since the plain one gives
// 0 while the border is off. The two words give "tl" = 1 + 4 = 5 as sides and "b" = 16 + 4 = 20 as
// justification, where the missing horizontal part becomes centred.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawableAttributeEntry,
    ::testing::Values(
        EntryCase{"title", Kind::String, "", "renamed",
                  [](const VDrawable& d) { return d.GetTitle() == "renamed"; }},
        EntryCase{"bg-color", Kind::Colour, kUnset, kVDrawableRed,
                  [](const VDrawable& d) { return d.GetBackgroundColour() == kVDrawableRed; }},
        EntryCase{"grad-down", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.GetGradientDown(); }},
        EntryCase{"grad-outline-color", Kind::Colour, kUnset, kVDrawableRed,
                  [](const VDrawable& d) { return d.GetGradientOutlineColour() == kVDrawableRed; }},
        EntryCase{"grad-vertical-outline", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.GetGradientVerticalOutline(); }},
        EntryCase{"border", Kind::Bool, false, true, [](const VDrawable& d) { return d.HasBorder(); }},
        EntryCase{"border-color", Kind::Colour, kUnset, kVDrawableBlue,
                  [](const VDrawable& d) { return d.GetBorderColour() == kVDrawableBlue; }},
        EntryCase{"border-thickness", Kind::Double, 0.0, 3.0,
                  [](const VDrawable& d) { return Near(d.GetEffectiveBorderThickness(), 3.0f); }},
        EntryCase{"border-dash-length", Kind::Double, -1.0, 5.0,
                  [](const VDrawable& d) { return Near(d.GetBorderDashLength(), 5.0f); }},
        EntryCase{"rounded-corners", Kind::Unsigned, 0u, 5u,
                  [](const VDrawable& d) { return d.GetRoundedCorners() == 5u; }, "tl", 5},
        EntryCase{"rounded-corners-size", Kind::Double, 0.0, 12.0,
                  [](const VDrawable& d) { return Near(d.GetCornerSize(), 12.0f); }},
        EntryCase{"border-bottom", Kind::Bool, false, false,
                  [](const VDrawable& d) { return !d.GetBorderBottom(); }},
        EntryCase{"border-offset", Kind::Double, 0.0, 2.0,
                  [](const VDrawable& d) { return Near(d.GetBorderOffset(), 2.0f); }},
        EntryCase{"inner-shadow-radius", Kind::Double, 0.0, 0.5,
                  [](const VDrawable& d) { return Near(d.GetInnerShadowRadius(), 0.5f); }},
        EntryCase{"inner-shadow", Kind::Unsigned, 0u, 2u,
                  [](const VDrawable& d) { return d.GetInnerShadowType() == 2u; }},
        EntryCase{"text", Kind::String, "", "abc", [](const VDrawable& d) { return d.GetText() == "abc"; }},
        EntryCase{"text-x", Kind::Int, 0, 25, [](const VDrawable& d) { return d.GetTextX() == 25; }},
        EntryCase{"text-y", Kind::Int, 0, 7, [](const VDrawable& d) { return d.GetTextY() == 7; }},
        EntryCase{"text-w", Kind::Int, 0, 30, [](const VDrawable& d) { return d.GetTextWidth() == 30; }},
        EntryCase{"text-h", Kind::Int, 0, 20, [](const VDrawable& d) { return d.GetTextHeight() == 20; }},
        EntryCase{"text-color", Kind::Colour, kBlack, kVDrawableBlue,
                  [](const VDrawable& d) { return d.GetTextColour() == kVDrawableBlue; }},
        EntryCase{"text-color-style", Kind::String, "", "accent",
                  [](const VDrawable& d) { return d.GetTextColourStyle() == "accent"; }},
        EntryCase{"text-justify", Kind::Int, 36, 9,
                  [](const VDrawable& d) { return d.GetJustification().getFlags() == 9; }, "b", 20},
        EntryCase{"text-display", Kind::Bool, true, false,
                  [](const VDrawable& d) { return !d.GetTextDisplay(); }},
        EntryCase{"text-rotate", Kind::Double, 0.0, 1.5,
                  [](const VDrawable& d) { return Near(d.GetTextRotation(), 1.5f); }},
        EntryCase{"text-rotate-style", Kind::Unsigned, 0u, 1u,
                  [](const VDrawable& d) { return d.GetTextRotationStyle() == 1u; }},
        EntryCase{"text-multiline", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.IsTextMultiline(); }},
        EntryCase{"text-fitted", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.IsTextFitted() && d.GetFittedMaxLines() == 1000; }},
        EntryCase{"fitted-max-lines", Kind::Int, 1000, 4,
                  [](const VDrawable& d) { return d.GetFittedMaxLines() == 4; }},
        EntryCase{"fitted-horizontal-squeeze", Kind::Double, 0.0, 0.5,
                  [](const VDrawable& d) { return Near(d.GetFittedHorizontalSqueeze(), 0.5f); }},
        EntryCase{"text-glow", Kind::Bool, false, true, [](const VDrawable& d) { return d.GetTextGlow(); }},
        EntryCase{"fontsize", Kind::Double, 14.0, 20.0,
                  [](const VDrawable& d) { return Near(d.GetFontSize(), 20.0f); }},
        EntryCase{"font", Kind::String, "<Sans-Serif>", "Inter-Regular.ttf",
                  [](const VDrawable& d) { return d.GetFont().getTypefaceName() != "<Sans-Serif>"; }},
        EntryCase{"bold", Kind::Bool, false, false,
                  [](const VDrawable& d) { return !d.GetScaledFont().getTypefaceStyle().contains("Bold"); }},
        EntryCase{"italic", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.GetScaledFont().isItalic(); }},
        EntryCase{"underline", Kind::Bool, false, true,
                  [](const VDrawable& d) { return d.GetScaledFont().isUnderlined(); }},
        EntryCase{"resize-font", Kind::Bool, true, true,
                  [](const VDrawable& d) { return d.GetResizeFont(); }},
        EntryCase{"uppercase", Kind::Bool, false, true, [](const VDrawable& d) { return d.IsUpperCase(); }}),
    [](const auto& info)
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

// Every installed family with a bold style and a slanted one, started in its
// own slanted style (named "Italic" or "Oblique"): bold keeps the slant and the
// underline, and taking bold off keeps them too.
TEST_F(DrawableTest, BoldAttributeKeepsTheSlantAndTheUnderline)
{
    // Counts the families that could be tested, since the installed fonts depend on the machine.
    int families = 0;
    for (const juce::String& family : juce::Font::findAllTypefaceNames())
    {
        const juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
        juce::String slanted;
        for (const juce::String& style : styles)
            if (style == "Italic" || style == "Oblique")
                slanted = style;
        // The style has to be named exactly "Bold", and a slanted one must exist, or the family
        // cannot show whether bold keeps the slant.
        if (!styles.contains("Bold") || slanted.isEmpty())
            continue;
        ++families;
        VDrawable drawable("d");
        drawable.SetSize(100, 40);
        drawable.SetResizeFont(false);
        drawable.SetFont(juce::Font(family, slanted, 12.0f));
        const AttributesMap& map = drawable.GetAttributesMap();
        const auto read = [&](const char* name) { return map.Get(name).getter(drawable).ToBool(); };
        // Checked before any attribute is written: a style named "Oblique" must count as italic
        // just as "Italic" does.
        EXPECT_TRUE(read("italic")) << family << " " << slanted;
        // The underline goes on before bold, so each change of bold has both a slant and an
        // underline to lose.
        map.Get("underline").setter(drawable, true);
        map.Get("bold").setter(drawable, true);
        EXPECT_TRUE(read("bold")) << family;
        EXPECT_TRUE(read("italic")) << family;
        EXPECT_TRUE(read("underline")) << family;
        map.Get("bold").setter(drawable, false);
        EXPECT_FALSE(read("bold")) << family;
        EXPECT_TRUE(read("italic")) << family;
        EXPECT_TRUE(read("underline")) << family;
    }
    // Reports a skip when the loop checked nothing, so such a run does not look like a pass.
    if (families == 0)
        GTEST_SKIP() << "no installed family has both a bold and a slanted style";
}

TEST_F(DrawableTest, AttributeSettersRefuseBadValuesAndChangeNothing)
{
    VDrawable drawable("d");
    const AttributesMap& map = drawable.GetAttributesMap();
    const float points = drawable.GetFontSize();
    // 16 is the first value above the four side bits. The attribute refuses it, while
    // SetRoundedCorners called directly drops the high bits, as the shape cases show.
    EXPECT_THROW(map.Get("rounded-corners").setter(drawable, 16u), std::out_of_range);
    EXPECT_EQ(drawable.GetRoundedCorners(), 0u);
    // A string is not converted to a bool, whatever it says. The error type tells a wrong kind
    // (invalid_argument) from a value out of range (out_of_range).
    EXPECT_THROW(map.Get("border").setter(drawable, "yes"), std::invalid_argument);
    // 1e300 is a valid double but far above the largest float, about 3.4e38, and must be refused
    // before it is narrowed. The size read before must still stand.
    EXPECT_THROW(map.Get("fontsize").setter(drawable, 1e300), std::out_of_range);
    EXPECT_EQ(drawable.GetFontSize(), points);
    EXPECT_FALSE(drawable.HasBorder());
}

TEST_F(DrawableTest, FittedAndMultilineAttributesClearEachOther)
{
    VDrawable drawable("d");
    const AttributesMap& map = drawable.GetAttributesMap();
    // The table setters must keep the same exclusion as the direct setters, in both directions, so
    // markup cannot leave both modes on.
    map.Get("text-multiline").setter(drawable, true);
    map.Get("text-fitted").setter(drawable, true);
    EXPECT_FALSE(drawable.IsTextMultiline());
    map.Get("text-multiline").setter(drawable, true);
    EXPECT_FALSE(drawable.IsTextFitted());
}

TEST_F(DrawableTest, BorderThicknessAttributeReadsTheEffectiveValueWhileTheBorderIsOff)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 20);
    drawable.SetBorderThickness(3.0f);
    // The test means something only with the border off, where GetBorderThickness gives 0. Reading
    // that through the table would lose the 3 that was set.
    ASSERT_FALSE(drawable.HasBorder());
    EXPECT_NEAR(drawable.GetAttributesMap().Get("border-thickness").getter(drawable).ToDouble(), 3.0, 1e-5);
}

TEST_F(DrawableTest, FontAttributeKeepsThePointSize)
{
    VDrawable drawable("d");
    drawable.SetSize(100, 40);
    drawable.SetFontSize(18.0f);
    drawable.GetAttributesMap().Get("font").setter(drawable, "Inter-Regular.ttf");
    EXPECT_NEAR(drawable.GetFontSize(), 18.0f, 0.05f);
    // The getter gives back the name as it was written, so a value read from one drawable can be
    // written to another.
    EXPECT_EQ(drawable.GetAttributesMap().Get("font").getter(drawable).ToString(), "Inter-Regular.ttf");
}

// Counts the calls that arrive through the virtual setters and passes them on, so the drawable
// still changes as usual.
class CountingDrawable : public VDrawable
{
public:
    CountingDrawable() : VDrawable("counting") {}
    void SetText(std::string_view text) override
    {
        ++mSetTextCalls;
        VDrawable::SetText(text);
    }
    void SetTextColour(const juce::Colour& colour) override
    {
        ++mSetTextColourCalls;
        VDrawable::SetTextColour(colour);
    }
    int mSetTextCalls = 0;
    int mSetTextColourCalls = 0;
};

// The "text" entry goes through the virtual SetText, so an override sees it. The "text-color"
// entry changes the colour without calling SetTextColour: the count stays 0 while the getter shows
// blue. A subclass that must react to a new text colour can't rely on its override when the value
// comes from the table.
TEST_F(DrawableTest, TextAttributeIsVirtualTextColourIsAMember)
{
    CountingDrawable drawable;
    const AttributesMap& map = drawable.GetAttributesMap();
    map.Get("text").setter(drawable, "abc");
    map.Get("text-color").setter(drawable, kVDrawableBlue);
    EXPECT_EQ(drawable.mSetTextCalls, 1);
    EXPECT_EQ(drawable.mSetTextColourCalls, 0);
    EXPECT_EQ(drawable.GetTextColour(), kVDrawableBlue);
}

TEST_F(DrawableTest, CopyingAttributesLeavesTheTitle)
{
    VDrawable source("source");
    source.SetSize(100, 40);
    source.SetBackgroundColour(kVDrawableRed);
    source.SetText("copied");
    source.SetBorder(true);
    VDrawable target("target");
    target.SetSize(100, 40);
    // The target comes first. Both drawables have the same size, so lengths held relative to the
    // host mean the same pixels in both.
    Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesHolder::CopyAttributes(target, source);
    EXPECT_EQ(target.GetTitle(), "target");
    EXPECT_EQ(target.GetBackgroundColour(), kVDrawableRed);
    EXPECT_EQ(target.GetText(), "copied");
    EXPECT_TRUE(target.HasBorder());
}

// ---------------------------------------------------------------- parsers

struct FlagCase
{
    const char* text;
    int expected; // -1: throws
    const char* message;
};

// Derives from the plain parameter fixture and not from DrawableTest, since the parsers turn
// strings into ints and need no toolkit.
class SidesParser : public ::testing::TestWithParam<FlagCase>
{
};

// A flag word parsed for the drawable owner: its flags, or the error that
// starts with the case's message.
void ExpectFlagsOrError(int (*parse)(const std::string&, const std::string&), const std::string& owner,
                        const FlagCase& c)
{
    // Zero is a valid result, as for "0" and "2" in the sides table, so only a negative
    // expectation stands for an error. The owner has to match the name in the expected messages.
    if (c.expected >= 0)
        EXPECT_EQ(parse(c.text, owner), c.expected) << c.text;
    else
        ThrowExpectations::ExpectThrowsStartingWith([&] { parse(c.text, owner); }, c.message);
}

TEST_P(SidesParser, GivesSideBitsOrAClearError)
{
    ExpectFlagsOrError(GetSidesFromAttribute, "panel", GetParam());
}

// Letters are combined by OR: t is 1, b 2, l 4, r 8 and a 15, so "lr" gives 4 + 8 = 12, and "ab"
// stays 15 because b is already in it. "TT" shows that case is ignored and a repeat adds nothing.
// Numbers are not masks: 1, also as 0x1, gives 15, while 2 gives 0. "top" is refused as a whole,
// with a different error from the one for a single unknown letter.
INSTANTIATE_TEST_SUITE_P(
    Words, SidesParser,
    ::testing::Values(FlagCase{"1", 15, ""}, FlagCase{"2", 0, ""}, FlagCase{"0", 0, ""},
                      FlagCase{"0x1", 15, ""}, FlagCase{"tl", 5, ""}, FlagCase{"a", 15, ""},
                      FlagCase{"ab", 15, ""}, FlagCase{"TT", 1, ""}, FlagCase{"lr", 12, ""},
                      FlagCase{"b", 2, ""}, FlagCase{"", -1, "Bad corner flag for drawable panel: \"\"."},
                      FlagCase{"top", -1, "Bad corner flag for drawable panel: \"top\"."},
                      FlagCase{"x", -1, "Unknown Corner flag 'x' for drawable panel: \"x\"."}));

class JustificationParser : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(JustificationParser, GivesFlagsOrAClearError)
{
    ExpectFlagsOrError(GetJustificationFromAttribute, "label", GetParam());
}

// Numbers pass through as flags here, unlike in the sides parser. With letters, an axis that is
// not named becomes centred: "l" gives 1 + 32 = 33 and "b" gives 16 + 4 = 20, while "tl" names
// both and gives 8 + 1 = 9. "jt" is 64 + 8 = 72. Two different flags on one axis, such as "lr",
// are an error, but the repeated "cc" is fine.
INSTANTIATE_TEST_SUITE_P(
    Words, JustificationParser,
    ::testing::Values(
        FlagCase{"36", 36, ""}, FlagCase{"0", 0, ""}, FlagCase{"c", 36, ""}, FlagCase{"cc", 36, ""},
        FlagCase{"l", 33, ""}, FlagCase{"tl", 9, ""}, FlagCase{"b", 20, ""}, FlagCase{"jt", 72, ""},
        FlagCase{"lr", -1, "2 horizontal flags in justification type for drawable label: \"lr\"."},
        FlagCase{"tb", -1, "2 vertical flags in justification type for drawable label: \"tb\"."},
        FlagCase{"", -1, "Bad justification type for drawable label: \"\"."},
        FlagCase{"q", -1, "Unknown justification flag 'q' for drawable label: \"q\"."}));

} // namespace
