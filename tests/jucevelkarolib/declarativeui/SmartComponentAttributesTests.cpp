/*
 * Runs XML elements through GetSmartComponentAttribute and checks the SmartComponent that comes
 * out, then tests the attribute table and the image functions directly. ComponentAttributesTest
 * builds a 400 x 300 panel with one recorded sibling, and its Read makes a fresh child "c", hangs
 * it under the panel and reads the element into it. Three parameterised suites feed Read from
 * tables: one for placement, one for error messages and one for the resulting state. They share
 * mContext, whose constants, flags and recorded names steer the reader, so a test that needs
 * another setting changes it before it calls Read. ComponentImagesTest needs no XML: it works on
 * one parentless component and on PNG files written to mResources.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../graphics/DrawableXmlTestSupport.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/AttributesHolder.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/SmartComponentAttributes.h"
#include "jucevelkarolib/src/graphics/DrawableImage.h"
#include "jucevelkarolib/src/graphics/DrawableLine.h"

namespace
{

using namespace DrawableXmlTest;
using Velkaro::JuceVelkaroLib::DrawableImage;
using Velkaro::JuceVelkaroLib::DrawableLine;
using Velkaro::JuceVelkaroLib::VDrawable;
using Velkaro::JuceVelkaroLib::VelkaroImageManager;
using Velkaro::JuceVelkaroLib::DeclarativeUI::AttributesHolder;
using Velkaro::JuceVelkaroLib::DeclarativeUI::GetSmartComponentAttribute;
using Velkaro::JuceVelkaroLib::DeclarativeUI::kSmartComponentSource;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

// Both colours are opaque ARGB values, so a drawn pixel can be compared with them exactly, without
// blending.
const juce::Colour kRed(0xFFFF0000u);
const juce::Colour kGreen(0xFF00FF00u);

// A 400 x 300 panel whose newest child "previous" sits at (10, 20, 100, 50),
// with the layout constants as the builder resets them before a component.
class ComponentAttributesTest : public XmlFixture
{
protected:
    // The base SetUp has to run first, because the lines after it write into mResources and fill
    // mContext.
    void SetUp() override
    {
        XmlFixture::SetUp();
        // The two images differ in size and in proportion (3:2 and 2:1), so a width or height
        // found later tells which file it came from, and the 'scale' cases have a ratio that is
        // easy to follow.
        WritePng(mResources / "small.png", kRed, 30, 20);
        WritePng(mResources / "wide.png", kRed, 200, 100);
        mParent = std::make_unique<SmartComponent>("panel");
        mParent->setBounds(0, 0, 400, 300);
        // "previous" covers x 10 to 110 and y 20 to 70. The offset cases and the PXB, PXE, PXC,
        // PYB, PYE and PYC constants in the tables are worked out from these edges.
        auto previous = std::make_unique<SmartComponent>("previous");
        previous->setBounds(10, 20, 100, 50);
        // This must come before the next line: after std::move the local pointer is null and could
        // no longer be dereferenced. addChildComponent makes the JUCE parent link, while
        // AttachComponent takes over the ownership.
        mParent->addChildComponent(*previous);
        mParent->AttachComponent(std::move(previous));
        // PXC and PYC are not in this list, so no value is set for them here.
        // FirstChildLeavesTheSiblingCentresAsTheyWere depends on that, as it puts its own values
        // there and expects them to survive.
        for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
            mContext.mNumericConstants[name] = 0.0;
    }

    void TearDown() override
    {
        // The child goes before its panel, and both go before the base fixture tears down what it
        // set up for them.
        mComponent.reset();
        mParent.reset();
        XmlFixture::TearDown();
    }

    // A new child "c" of the panel, read from the element.
    SmartComponent& Read(const std::string& xml)
    {
        // The assignment destroys the child of an earlier call, so a reference returned by Read is
        // valid only until the next Read in the same test.
        mComponent = std::make_unique<SmartComponent>("c");
        // The child must hang under the panel before its attributes are read, since the parent's
        // size feeds PW, PH, FILL and the bounds check. It is not passed to AttachComponent, so
        // the fixture keeps the ownership and "previous" stays the recorded sibling for repeated
        // reads.
        mParent->addChildComponent(*mComponent);
        // When this throws, as the refusal cases expect, mComponent already owns the half-read
        // child and TearDown still releases it.
        GetSmartComponentAttribute(Element(xml), *mComponent, mContext);
        return *mComponent;
    }

    // Owns the panel, and through AttachComponent also "previous". It is declared before
    // mComponent, so even plain member destruction would release the child first.
    std::unique_ptr<SmartComponent> mParent;
    // Holds the child made by the latest Read and is null in tests that build their own
    // components.
    std::unique_ptr<SmartComponent> mComponent;
};

// One row of the placement table: an element and the rectangle it must produce inside the 400 x
// 300 panel next to "previous" at (10, 20, 100, 50).
struct PlacementCase
{
    // Becomes the last part of the test name through the generator lambda, so it must be unique in
    // its table and hold only characters that GoogleTest accepts in a name.
    const char* name;
    const char* xml;
    // Holds x, y, width and height in whole pixels. A fractional result is cut, not rounded:
    // center-y 50 with height 15 gives 50 - 7.5 = 42.5, and the expected y is 42.
    juce::Rectangle<int> bounds;
};

// Takes the panel from the fixture and the row from WithParamInterface, so SetUp builds a new
// panel and resets the constants for each row.
class ComponentPlacement : public ComponentAttributesTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(ComponentPlacement, SetsBoundsAndXmlBounds)
{
    SmartComponent& component = Read(GetParam().xml);
    EXPECT_EQ(component.getBounds(), GetParam().bounds);
    // GetXmlBounds keeps its own copy of the rectangle as read from the XML. It is compared
    // separately because the JUCE bounds could be right while this record is not.
    const auto& xml = component.GetXmlBounds();
    EXPECT_EQ(juce::Rectangle<int>(xml.x, xml.y, xml.w, xml.h), GetParam().bounds);
}

// The offsets count from the sibling's far edge: offset-x 5 gives 10 + 100 + 5 = 115, offset-y 4
// gives 20 + 50 + 4 = 74, and the axis without an offset keeps the sibling's start. With an offset
// the size falls back to the sibling's 100 x 50, even when an image of 30 x 20 is given. FILL from
// a start is the rest of the panel, 400 - 100 = 300. Around a centre at 100 it is twice the
// smaller of 100 and 300, so 200. 'scale' keeps the 2:1 image ratio: h 50 gives w 100, w 50 gives
// h 25.
INSTANTIATE_TEST_SUITE_P(
    Layout, ComponentPlacement,
    ::testing::Values(PlacementCase{"Absolute", "<smartcomponent x='5' y='6' w='7' h='8'/>", {5, 6, 7, 8}},
                      PlacementCase{"ImageSizeWhenNoSizeIsGiven",
                                    "<smartcomponent bg-image='small.png' x='1' y='2'/>",
                                    {1, 2, 30, 20}},
                      PlacementCase{"OffsetTakesThePreviousSiblingsSize",
                                    "<smartcomponent bg-image='small.png' offset-x='5'/>",
                                    {115, 20, 100, 50}},
                      PlacementCase{"OffsetYAloneStartsAtThePreviousX",
                                    "<smartcomponent offset-y='4' w='10' h='10'/>",
                                    {10, 74, 10, 10}},
                      PlacementCase{"CentreXPlacesByTheMiddle",
                                    "<smartcomponent center-x='100' y='0' w='40' h='10'/>",
                                    {80, 0, 40, 10}},
                      PlacementCase{"FillAroundACentreIsTwiceTheNearerSide",
                                    "<smartcomponent center-x='100' y='0' w='FILL' h='10'/>",
                                    {0, 0, 200, 10}},
                      PlacementCase{"FillAroundAVerticalCentreIsTwiceTheNearerSide",
                                    "<smartcomponent x='0' center-y='100' w='10' h='FILL'/>",
                                    {0, 0, 10, 200}},
                      PlacementCase{"FillIsTheSpaceLeft",
                                    "<smartcomponent x='100' y='50' w='FILL' h='FILL'/>",
                                    {100, 50, 300, 250}},
                      PlacementCase{"XWinsOverTheCentre",
                                    "<smartcomponent x='3' center-x='100' y='0' w='40' h='10'/>",
                                    {3, 0, 40, 10}},
                      PlacementCase{"XWinsOverTheOffsetButTheSiblingSizeStays",
                                    "<smartcomponent x='3' offset-x='5' y='0'/>",
                                    {3, 0, 100, 50}},
                      PlacementCase{"WidthFollowsTheHeightOfTheImage",
                                    "<smartcomponent bg-image='wide.png' x='0' y='0' w='scale' h='50'/>",
                                    {0, 0, 100, 50}},
                      PlacementCase{"HeightFollowsTheWidthOfTheImage",
                                    "<smartcomponent bg-image='wide.png' x='0' y='0' w='50' h='scale'/>",
                                    {0, 0, 50, 25}},
                      PlacementCase{"PreviousSiblingCentres",
                                    "<smartcomponent x='PXC' y='PYC' w='PXE-PXB' h='5'/>",
                                    {60, 45, 100, 5}},
                      PlacementCase{"CentredPositionIsTruncated",
                                    "<smartcomponent x='0' center-y='50' w='10' h='15'/>",
                                    {0, 42, 10, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the refusal table: an element that must make the reader throw, the text of the
// exception and the place it is reported from.
struct ComponentRefusalCase
{
    const char* name;
    const char* xml;
    // The text is compared exactly, with numbers in six decimals, so a change of wording or number
    // format in the reader has to be made here as well.
    std::string message;
    // Null: a reader of another module throws, from its own file.
    const char* location = kSmartComponentSource;
};

// Each row gets a new panel, so a child left half read by one refusal cannot influence the next
// row.
class ComponentRefusals : public ComponentAttributesTest,
                          public ::testing::WithParamInterface<ComponentRefusalCase>
{
};

// Takes one of two routes: rows with a location go through ExpectFailure, which is given message
// and location, and rows with a null location have only the start of the text compared.
TEST_P(ComponentRefusals, NamesTheComponentAndTheFault)
{
    if (GetParam().location != nullptr)
    {
        ExpectFailure([&] { Read(GetParam().xml); }, GetParam().message, GetParam().location);
        // Leaves here so that the element is not read a second time by the looser check below.
        return;
    }
    try
    {
        // Read is expected to throw. If it returns, the next line records a failure, because
        // without it a missing exception would let the test pass silently.
        Read(GetParam().xml);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // rfind with start position 0 can match only at the very beginning, so the result is 0 for
        // a match and npos otherwise. The added "(" demands that the message ends there and that
        // what() goes on with a bracketed part, so a longer message with the same beginning does
        // not pass.
        EXPECT_EQ(std::string(error.what()).rfind(GetParam().message + "(", 0), 0u) << error.what();
    }
}

// The panel edges give the numbers in the bounds messages: 390 + 20 = 410 lies past the width of
// 400, and 290 + 15 = 305 past the height of 300. A size of exactly 0 is refused like a negative
// one, and a width that is not given counts as 0. x='1/0' evaluates to infinity and is refused
// although check-bounds is '0', so the int range test does not depend on the parent check. Popup
// parts must be whole integers: a leading blank, trailing text or a double sign is each refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, ComponentRefusals,
    ::testing::Values(
        ComponentRefusalCase{"XIsRequired", "<smartcomponent y='0' w='1' h='1'/>",
                             "c: Attribute (x) required not defined"},
        ComponentRefusalCase{"WidthMustBePositive", "<smartcomponent x='0' y='0' h='5'/>",
                             "Width is negative or null for component c (w=0.000000)"},
        ComponentRefusalCase{"HeightMustBePositive", "<smartcomponent x='0' y='0' w='5' h='-1'/>",
                             "Height is negative or null for component c (h=-1.000000)"},
        ComponentRefusalCase{"HeightOfZero", "<smartcomponent x='0' y='0' w='5' h='0'/>",
                             "Height is negative or null for component c (h=0.000000)"},
        ComponentRefusalCase{"ScaleOnBothSides",
                             "<smartcomponent bg-image='wide.png' x='0' y='0' w='scale' h='scale'/>",
                             "c: can't use 'scale' for both w and h."},
        ComponentRefusalCase{"ScaleNeedsAnImage", "<smartcomponent x='0' y='0' w='10' h='scale'/>",
                             "c: 'scale' is available only when using an image to deduce the size."},
        ComponentRefusalCase{"ScaleModeNeedsIsResizing",
                             "<smartcomponent x='0' y='0' w='1' h='1' using-scale='0'/>",
                             "Attribute empty for node smartcomponent", nullptr},
        ComponentRefusalCase{
            "TwoScaleModes",
            "<smartcomponent x='0' y='0' w='1' h='1' using-scale='1' using-desktop-scale='1'/>",
            "c: Can't use both 'using-scale' and 'using-desktop-scale'"},
        ComponentRefusalCase{"NegativeX", "<smartcomponent x='-1' y='0' w='1' h='1'/>",
                             "Position X is negative for component c (x=-1.000000)"},
        ComponentRefusalCase{"NegativeY", "<smartcomponent x='0' y='-2' w='1' h='1'/>",
                             "Position Y is negative for component c (y=-2.000000)"},
        ComponentRefusalCase{
            "RightEdgeBeyondTheParent", "<smartcomponent x='390' y='0' w='20' h='5'/>",
            "Horizontal Bounds Failure: c (x:390.000000,w:20.000000,right:410.000000) Parent : panel "
            "(w:400)\n"},
        ComponentRefusalCase{
            "BottomBeyondTheParent", "<smartcomponent x='0' y='290' w='20' h='15'/>",
            "Vertical Bounds Failure: c (y:290.000000,h:15.000000,bot:305.000000) Parent : panel (h:300)\n"},
        ComponentRefusalCase{"BoundsNoIntCanHold",
                             "<smartcomponent check-bounds='0' x='1/0' y='0' w='1' h='1'/>",
                             "Bounds out of range for component c (inf)"},
        ComponentRefusalCase{"MissingBackground",
                             "<smartcomponent bg-image='nothere.png' x='0' y='0' w='1' h='1'/>",
                             "Can't find background image nothere.png for component c"},
        ComponentRefusalCase{"MissingHoverImage",
                             "<smartcomponent x='0' y='0' w='1' h='1' bg-image-hover='nohover.png'/>",
                             "Can't find background image hover nohover.png for component c"},
        ComponentRefusalCase{"ExcludedRegionNeedsFourParts",
                             "<smartcomponent x='0' y='0' w='10' h='10' excluded-region='1,2,3'/>",
                             "Excluded region must explicit x, y, w & h coordinates for component c"},
        ComponentRefusalCase{
            "BothFits",
            "<smartcomponent x='0' y='0' w='10' h='10' fit-height-to-text='1' fit-width-to-text='1'/>",
            "c: fit-height-to-text and fit-width-to-text are incompatible"},
        ComponentRefusalCase{
            "FitHeightWithEllipsis",
            "<smartcomponent x='0' y='0' w='10' h='10' ellipsize='1' fit-height-to-text='1'/>",
            "c: fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\""},
        ComponentRefusalCase{
            "FitWidthWithMultiline",
            "<smartcomponent x='0' y='0' w='10' h='10' text-multiline='1' fit-width-to-text='1'/>",
            "c: fit-width-to-text and text-multiline are incompatible"},
        ComponentRefusalCase{"PopupOfThreeParts",
                             "<smartcomponent x='0' y='0' w='1' h='1' popup-position='1,2,3'/>",
                             "Poupup position must be defined as a string \"x,y\" for component c"},
        ComponentRefusalCase{"PopupPartStartingWithABlank",
                             "<smartcomponent x='0' y='0' w='1' h='1' popup-position=' 1,2'/>",
                             "x and y position for popup must be integers for component c"},
        ComponentRefusalCase{"PopupPartWithTrailingText",
                             "<smartcomponent x='0' y='0' w='1' h='1' popup-position='1x,2'/>",
                             "x and y position for popup must be integers for component c"},
        ComponentRefusalCase{"PopupPartOfSignsOnly",
                             "<smartcomponent x='0' y='0' w='1' h='1' popup-position='+-1,2'/>",
                             "x and y position for popup must be integers for component c"},
        ComponentRefusalCase{"UnknownDrawableKind",
                             "<smartcomponent x='0' y='0' w='10' h='10'><graphics><circle "
                             "title='o'/></graphics></smartcomponent>",
                             "Unknown drawable type : circle for drawable o", "GetSmartComponentAttribute"},
        ComponentRefusalCase{
            "DrawableWithoutTitle",
            "<smartcomponent x='0' y='0' w='10' h='10'><graphics><drawable/></graphics></smartcomponent>",
            "Attribute (title) required not defined"}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the state table: an element and a function that inspects the component it produced.
struct StateCase
{
    const char* name;
    const char* xml;
    // Receives the component and the shared context, so that a row can also look at the constants
    // and names the reader left behind. An ASSERT inside it ends only this function, not the test
    // body that called it.
    std::function<void(SmartComponent&, const DrawableXmlTest::SShared&)> check;
};

// Uses the same panel and sibling as the placement suite, and the test body adds a few context
// values that the rows refer to.
class ComponentStates : public ComponentAttributesTest, public ::testing::WithParamInterface<StateCase>
{
};

// The context is prepared before Read because the reader looks constants up while it evaluates the
// attributes.
TEST_P(ComponentStates, ReadsTheAttributeIntoTheComponent)
{
    // OFF stands for the text "1". disable='OFF' therefore disables the component, and the title
    // 'knobOFF' turns into "knob1", which shows that the constant is also replaced inside a longer
    // text.
    mContext.mTextConstants["OFF"] = "1";
    // Lets a row pass a zero by name, as intercept-mouse='ZERO' does, where the number must come
    // from the numeric constants.
    mContext.mNumericConstants["ZERO"] = 0.0;
    // Makes the reader note attribute names in mUsedComponents. Rows that count "bg-gradient" and
    // "fg-gradient" there would fail without it.
    mContext.mRecordUsedComponents = true;
    SmartComponent& component = Read(GetParam().xml);
    GetParam().check(component, mContext);
}

// Rows without a block of their own follow simple rules. hide is an expression and hides above
// zero: '2-1' gives 1 and hides, '1-1' gives 0 and does not. A threshold may carry a plus sign,
// and one that cannot be read counts as 0. A right edge at 390 + 10 = 400 and a bottom at 290 + 10
// = 300 just touch the panel's edges and are accepted, while check-bounds='0' lets x -5 and width
// 500 through.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, ComponentStates,
    ::testing::Values(
        StateCase{"ExcludedRegionIsRelativeAndIgnoresEmptyParts",
                  "<smartcomponent x='0' y='0' w='100' h='40' excluded-region=',c,,c,50,20,'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // Dropping the empty parts of ',c,,c,50,20,' leaves c, c, 50, 20: a region
                      // of 50 x 20 centred in 100 x 40. It starts at (100 - 50) / 2 = 25 and (40 -
                      // 20) / 2 = 10, and divided by the component's size this gives 0.25, 0.25,
                      // 0.5 and 0.5.
                      const auto& r = c.GetExcludedRegion();
                      EXPECT_FLOAT_EQ(r.x, 0.25f);
                      EXPECT_FLOAT_EQ(r.y, 0.25f);
                      EXPECT_FLOAT_EQ(r.w, 0.5f);
                      EXPECT_FLOAT_EQ(r.h, 0.5f);
                  }},
        StateCase{"RotationTurnsAboutTheCentre", "<smartcomponent x='0' y='0' w='100' h='50' rotate='90'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      EXPECT_FLOAT_EQ(c.GetRotation(), 90.0f);
                      // The middle of 100 x 50 is the pivot, so the transform must leave this
                      // point where it is.
                      float x = 50.0f, y = 25.0f;
                      c.getTransform().transformPoint(x, y);
                      // The transform is built from a sine and cosine in floating point, so a
                      // small tolerance replaces an exact comparison.
                      EXPECT_NEAR(x, 50.0f, 1e-4f);
                      EXPECT_NEAR(y, 25.0f, 1e-4f);
                      // The corner lies (-50, -25) from the pivot. With y pointing down, a turn of
                      // 90 degrees maps (dx, dy) to (-dy, dx), here (25, -50), which puts the
                      // corner at (75, -25).
                      x = 0.0f;
                      y = 0.0f;
                      c.getTransform().transformPoint(x, y);
                      EXPECT_NEAR(x, 75.0f, 1e-4f);
                      EXPECT_NEAR(y, -25.0f, 1e-4f);
                  }},
        StateCase{"NegativeRotationTurnsTheOtherWay",
                  "<smartcomponent x='0' y='0' w='100' h='50' rotate='-90'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      EXPECT_FLOAT_EQ(c.GetRotation(), -90.0f);
                      // A turn of -90 degrees maps (dx, dy) to (dy, -dx). The corner's (-50, -25)
                      // becomes (-25, 50), so it lands at (25, 75), opposite the result of the
                      // positive turn.
                      float x = 0.0f, y = 0.0f;
                      c.getTransform().transformPoint(x, y);
                      EXPECT_NEAR(x, 25.0f, 1e-4f);
                      EXPECT_NEAR(y, 75.0f, 1e-4f);
                  }},
        StateCase{"TooltipAndItsOffsets",
                  "<smartcomponent x='0' y='0' w='1' h='1' tooltip='Tip' tooltip-offset-y='7'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      EXPECT_EQ(c.GetTooltip(), "Tip");
                      // The x offsets are not in the element and keep their default of 1, so
                      // setting only the y offset must not disturb them.
                      EXPECT_EQ(c.GetTooltipOffsetX(), 1);
                      EXPECT_EQ(c.GetTooltipOffsetXLeft(), 1);
                      EXPECT_EQ(c.GetTooltipOffsetY(), 7);
                  }},
        StateCase{"TooltipOffsetsReachTheIntRange",
                  "<smartcomponent x='0' y='0' w='1' h='1' tooltip-offset-x='2147483647'"
                  " tooltip-offset-x-left='2147483647' tooltip-offset-y='2147483647'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // 2147483647 is the largest 32-bit int. A float cannot hold it and would
                      // round it up to 2147483648, so these checks fail if the value passes
                      // through a float on its way.
                      EXPECT_EQ(c.GetTooltipOffsetX(), 2147483647);
                      EXPECT_EQ(c.GetTooltipOffsetXLeft(), 2147483647);
                      EXPECT_EQ(c.GetTooltipOffsetY(), 2147483647);
                  }},
        StateCase{"SignedPopupPosition", "<smartcomponent x='0' y='0' w='1' h='1' popup-position='-5,+7'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_EQ(c.GetPopupPosition(), std::make_pair(-5, 7)); }},
        StateCase{"NoPopupPositionStaysUnset", "<smartcomponent x='0' y='0' w='1' h='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // Both halves hold kPositionUnset, so code that uses the position can tell a
                      // missing attribute from a real one. Negative numbers cannot mark that, as
                      // -5 is a valid position.
                      EXPECT_EQ(c.GetPopupPosition(), std::make_pair(SmartComponent::kPositionUnset,
                                                                     SmartComponent::kPositionUnset));
                  }},
        StateCase{"ClicksPassToChildrenOnly",
                  "<smartcomponent x='0' y='0' w='1' h='1' intercept-mouse='0' allow-click-on-children='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // Each flag starts with the opposite of the expected answer, so the checks
                      // hold only if the getter really writes both.
                      bool self = true, children = false;
                      c.getInterceptsMouseClicks(self, children);
                      EXPECT_FALSE(self);
                      EXPECT_TRUE(children);
                  }},
        StateCase{"DisableReadsTextConstants", "<smartcomponent x='0' y='0' w='1' h='1' disable='OFF'/>",
                  [](SmartComponent& c, const auto&) { EXPECT_FALSE(c.isEnabled()); }},
        StateCase{"HideAboveZero", "<smartcomponent x='0' y='0' w='1' h='1' hide='2-1'/>",
                  [](SmartComponent& c, const auto&) { EXPECT_FALSE(c.isVisible()); }},
        StateCase{"HideOfZeroKeepsItShown", "<smartcomponent x='0' y='0' w='1' h='1' hide='1-1'/>",
                  [](SmartComponent& c, const auto&) { EXPECT_TRUE(c.GetRequestedVisibility()); }},
        StateCase{"HostedFlagsAreIgnoredWhenNotHosted",
                  "<smartcomponent x='0' y='0' w='1' h='1' hide-if-hosted='1' disable-if-hosted='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // mHosted is not set in this suite, so the two flags in the element must
                      // have no effect on the component.
                      EXPECT_TRUE(c.isEnabled());
                      EXPECT_TRUE(c.GetRequestedVisibility());
                  }},
        StateCase{
            "ColoursAndGradients",
            "<smartcomponent x='0' y='0' w='1' h='1' fg-color='FF010203' hover-color='00000000'"
            " text-color='FF112233' text-disable-color='FF445566' disable-color='FF778899'"
            " bg-disable-color='FFAABBCC' opengl-overlay-color='FFDDEEFF' bg-gradient='1' fg-gradient='0'"
            " bg-color='FF00FF00'/>",
            [](SmartComponent& c, const auto& context)
            {
                EXPECT_EQ(c.GetForegroundColour(), juce::Colour(0xFF010203u));
                // Only the alpha is compared: a hover colour of 00000000 counts as fully
                // transparent, whatever its other channels are.
                EXPECT_EQ(c.GetHoverColour().getAlpha(), 0);
                EXPECT_EQ(c.GetEnabledTextColour(), juce::Colour(0xFF112233u));
                // The component is enabled, so its current text colour must be the enabled one and
                // not the disabled colour that is set beside it.
                EXPECT_EQ(c.GetTextColour(), juce::Colour(0xFF112233u));
                EXPECT_EQ(c.GetDisabledTextColour(), juce::Colour(0xFF445566u));
                EXPECT_EQ(c.GetDisableColour(), juce::Colour(0xFF778899u));
                EXPECT_EQ(c.GetBgDisableColour(), juce::Colour(0xFFAABBCCu));
                EXPECT_EQ(c.GetOpenGLOverlayColour(), juce::Colour(0xFFDDEEFFu));
                EXPECT_TRUE(c.GetBgGradient());
                EXPECT_FALSE(c.GetFgGradient());
                EXPECT_EQ(c.GetBackgroundColour(), kGreen);
                EXPECT_EQ(c.GetRelBounds(), juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f));
                // The context was told to record, so both names must be noted, whether the
                // attribute's value is 1 or 0.
                EXPECT_EQ(context.mUsedComponents.count("bg-gradient"), 1u);
                EXPECT_EQ(context.mUsedComponents.count("fg-gradient"), 1u);
            }},
        StateCase{
            "FlagsAndModes",
            "<smartcomponent x='0' y='0' w='1' h='1' is-resizing='0' should-save-bounds='0' dropshadow='1'"
            " ellipsize='1' alpha-hit-test='0' alpha-hit-test-threshold='0.5 of one' url='https://a.example'"
            " bg-image-corners='1'/>",
            [](SmartComponent& c, const auto&)
            {
                // is-resizing='0' selects the fixed mode. The two scale attributes have rows of
                // their own, since each of them selects a different mode.
                EXPECT_EQ(c.GetResizeMode(), SmartComponent::kResizeFixed);
                EXPECT_FALSE(c.GetShouldSaveBounds());
                EXPECT_TRUE(c.HasDropShadow());
                EXPECT_TRUE(c.GetEllipsize());
                EXPECT_FALSE(c.GetAlphaHitTest());
                // The attribute reads '0.5 of one': the leading number is taken and the text
                // behind it is ignored.
                EXPECT_FLOAT_EQ(c.GetAlphaHitTestThreshold(), 0.5f);
                EXPECT_EQ(c.GetURL(), "https://a.example");
                EXPECT_TRUE(c.GetBgImageCorners());
            }},
        StateCase{"DesktopScaleMode", "<smartcomponent x='0' y='0' w='1' h='1' using-desktop-scale='1'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_EQ(c.GetResizeMode(), SmartComponent::kResizeDesktopScale); }},
        StateCase{"UnreadableThresholdIsZero",
                  "<smartcomponent x='0' y='0' w='1' h='1' alpha-hit-test-threshold='x'/>",
                  [](SmartComponent& c, const auto&) { EXPECT_EQ(c.GetAlphaHitTestThreshold(), 0.0f); }},
        StateCase{"ThresholdWithAPlusSign",
                  "<smartcomponent x='0' y='0' w='1' h='1' alpha-hit-test-threshold='+0.25'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_FLOAT_EQ(c.GetAlphaHitTestThreshold(), 0.25f); }},
        StateCase{"BoundsCheckCanBeSwitchedOff",
                  "<smartcomponent x='-5' y='0' w='500' h='1' check-bounds='0'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(-5, 0, 500, 1)); }},
        StateCase{"RightEdgeOnTheParentsEdgePasses", "<smartcomponent x='390' y='290' w='10' h='10'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(390, 290, 10, 10)); }},
        StateCase{"FitWidthFollowsTheText",
                  "<smartcomponent x='0' y='0' w='1' h='20' text='Hello world' fit-width-to-text='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // The element asks for a width of 1, so a width above 20 can only come from
                      // measuring the text. The exact width depends on the font and is not
                      // compared.
                      EXPECT_TRUE(c.GetFitWidthToText());
                      EXPECT_GT(c.getWidth(), 20);
                  }},
        StateCase{"FitHeightFollowsAMultilineText",
                  "<smartcomponent x='0' y='0' w='40' h='5' text='one two three four five six'"
                  " text-multiline='1' fit-height-to-text='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // The text wraps inside the given width of 40, so only the height may grow
                      // beyond 5. The checks also make sure that the width fit is not switched on
                      // along with it.
                      EXPECT_TRUE(c.GetFitHeightToText());
                      EXPECT_FALSE(c.GetFitWidthToText());
                      EXPECT_GT(c.getHeight(), 5);
                      EXPECT_EQ(c.getWidth(), 40);
                  }},
        StateCase{"FitHeightOfASingleLineWaitsForTheText",
                  "<smartcomponent x='0' y='0' w='40' h='5' text='one two three four five six'"
                  " fit-height-to-text='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // Without text-multiline the flag is stored, but reading the element leaves
                      // the height at the given 5.
                      EXPECT_TRUE(c.GetFitHeightToText());
                      EXPECT_EQ(c.getHeight(), 5);
                  }},
        StateCase{"ScaledResizeMode", "<smartcomponent x='0' y='0' w='1' h='1' using-scale='1'/>",
                  [](SmartComponent& c, const auto&)
                  { EXPECT_EQ(c.GetResizeMode(), SmartComponent::kResizeScale); }},
        StateCase{"BufferedToAnImageAndOpaque",
                  "<smartcomponent x='0' y='0' w='1' h='1' save-buffer-to-image='1' is-opaque='1'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // JUCE keeps the buffer of a component drawn through an image as its cached
                      // component image, so a non-null pointer shows that buffering is on.
                      EXPECT_NE(c.getCachedComponentImage(), nullptr);
                      EXPECT_TRUE(c.isOpaque());
                  }},
        StateCase{"NumericExcludedRegionTakesItsPartsInOrder",
                  "<smartcomponent x='0' y='0' w='100' h='40' excluded-region='10,5,20,8'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      // The parts are x, y, w, h, each divided by the side it belongs to: 10 / 100
                      // = 0.1, 5 / 40 = 0.125, 20 / 100 = 0.2 and 8 / 40 = 0.2. Four different
                      // inputs on unequal sides would reveal swapped parts.
                      const auto& r = c.GetExcludedRegion();
                      EXPECT_FLOAT_EQ(r.x, 0.1f);
                      EXPECT_FLOAT_EQ(r.y, 0.125f);
                      EXPECT_FLOAT_EQ(r.w, 0.2f);
                      EXPECT_FLOAT_EQ(r.h, 0.2f);
                  }},
        StateCase{"ClicksStopWithoutChildrenByDefault",
                  "<smartcomponent x='0' y='0' w='1' h='1' intercept-mouse='ZERO'/>",
                  [](SmartComponent& c, const auto& context)
                  {
                      // Both flags start as true, so the two false answers must come from the
                      // getter. Without allow-click-on-children the children get no clicks either.
                      bool self = true, children = true;
                      c.getInterceptsMouseClicks(self, children);
                      EXPECT_FALSE(self);
                      EXPECT_FALSE(children);
                      EXPECT_EQ(context.mUsedComponents.count("bg-gradient"), 1u) << "recorded when absent";
                      EXPECT_EQ(context.mUsedComponents.count("fg-gradient"), 1u);
                  }},
        StateCase{"BackgroundImageIsTheFirstHoverImage", "<smartcomponent bg-image='small.png' x='0' y='0'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      int width = 0, height = 0;
                      // No hover image is given, yet the name resolves: the background image is
                      // stored under it too. The ASSERT keeps the size check from running on
                      // outputs that were not filled.
                      ASSERT_TRUE(c.GetImageInfo("bg-image-hover", width, height));
                      EXPECT_EQ(width, 30);
                  }},
        StateCase{"HoverImageReplacesTheBackgroundOne",
                  "<smartcomponent bg-image='small.png' bg-image-hover='wide.png' x='0' y='0'/>",
                  [](SmartComponent& c, const auto&)
                  {
                      int width = 0, height = 0;
                      // An explicit hover image takes the place of the background copy under the
                      // hover name only, so the two names must now report widths of 200 and 30.
                      ASSERT_TRUE(c.GetImageInfo("bg-image-hover", width, height));
                      EXPECT_EQ(width, 200);
                      ASSERT_TRUE(c.GetImageInfo("bg-image", width, height));
                      EXPECT_EQ(width, 30);
                  }},
        StateCase{"GraphicsTitlesPassThroughTheTextConstants",
                  "<smartcomponent x='0' y='0' w='10' h='10'><graphics><drawable title='knobOFF'/>"
                  "</graphics></smartcomponent>",
                  [](SmartComponent& c, const auto&) { EXPECT_NE(c.FindDrawableImage("knob1"), nullptr); }},
        StateCase{"GraphicsChildrenBecomeOwnedDrawablesInOrder",
                  "<smartcomponent x='0' y='0' w='100' h='50'><graphics>"
                  "<drawable title='back' x='PW-50' bg-color='FF0000FF'/>"
                  "<line title='wire' x1='0' x2='PW' y1='0' y2='PH'/>"
                  "<drawable-image title='pic' bg-image='small.png'/>"
                  "</graphics></smartcomponent>",
                  [](SmartComponent& c, const auto& context)
                  {
                      const auto& drawables = c.GetDrawableImages();
                      // The elements are indexed below, so a wrong count has to end the check
                      // here.
                      ASSERT_EQ(drawables.size(), 3u);
                      EXPECT_EQ(drawables[0]->GetTitle(), "back");
                      // Inside the graphics element PW is the component's own width of 100 and no
                      // longer the panel's 400, so 'PW-50' gives 50.
                      EXPECT_EQ(dynamic_cast<VDrawable&>(*drawables[0]).GetBounds().getX(), 50);
                      // The pointer form of dynamic_cast yields null for another type, and the
                      // ASSERT stops there. The reference form on the next line would throw
                      // std::bad_cast instead.
                      ASSERT_NE(dynamic_cast<DrawableLine*>(drawables[1].get()), nullptr);
                      // y2 is given as PH, the component's height of 50, and is kept relative to
                      // that height: 50 / 50 = 1.
                      EXPECT_FLOAT_EQ(dynamic_cast<DrawableLine&>(*drawables[1]).GetY2(), 1.0f);
                      ASSERT_NE(dynamic_cast<DrawableImage*>(drawables[2].get()), nullptr);
                      EXPECT_FALSE(dynamic_cast<DrawableImage&>(*drawables[2]).GetImagePath().empty());
                      EXPECT_EQ(c.FindDrawableImage("wire"), drawables[1].get());
                      // PW still holds the component's own width after the read. Code that goes on
                      // to another element with the same context must set the layout constants
                      // again, as SetUp does. The context is const here, so at() is used:
                      // operator[] is not available on a const map.
                      EXPECT_EQ(context.mNumericConstants.at("PW"), 100.0);
                      // The sibling constants and FILL have no meaning inside a graphics element
                      // and are gone from the map after it, not merely set to 0.
                      for (const char* erased : {"PXB", "PXE", "PXC", "PYB", "PYE", "PYC", "FILL"})
                          EXPECT_EQ(context.mNumericConstants.count(erased), 0u) << erased;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentAttributesTest, BoundsCheckIsSkippedWhenTheBuildDoesNotAskForIt)
{
    // This switch lives in the context and applies to whatever is read with it, while the
    // check-bounds attribute turns the check off for a single element.
    mContext.mCheckBounds = false;
    EXPECT_EQ(Read("<smartcomponent x='-5' y='0' w='1' h='1'/>").getX(), -5);
}

TEST_F(ComponentAttributesTest, HostedFlagsHideAndDisableOnlyInAHost)
{
    // The same attributes are ignored in the HostedFlagsAreIgnoredWhenNotHosted row. This setting
    // alone makes them count.
    mContext.mHosted = true;
    struct Case
    {
        const char* flags;
        // hide-if-hosted must change only this expectation and disable-if-hosted only the next
        // one, so the rows also show that the two flags do not affect each other.
        bool visible;
        bool enabled;
    };
    for (const Case c : {Case{"hide-if-hosted='1'", false, true}, Case{"disable-if-hosted='1'", true, false},
                         Case{"hide-if-hosted='0' disable-if-hosted='0'", true, true}})
    {
        // The reference is good for one turn of the loop, because the next Read destroys this
        // component.
        const SmartComponent& component =
            Read(std::string("<smartcomponent x='0' y='0' w='1' h='1' ") + c.flags + "/>");
        EXPECT_EQ(component.GetRequestedVisibility(), c.visible) << c.flags;
        EXPECT_EQ(component.isEnabled(), c.enabled) << c.flags;
    }
    EXPECT_TRUE(mContext.mUsedComponents.empty()) << "names are recorded only when the build asks";
}

// A component read again without a turn loses the turn it had.
TEST_F(ComponentAttributesTest, ZeroRotationClearsAnEarlierTurn)
{
    SmartComponent& component = Read("<smartcomponent x='0' y='0' w='100' h='50' rotate='90'/>");
    // Without a turn in place the checks after the second read would prove nothing, hence the
    // ASSERT.
    ASSERT_TRUE(component.isTransformed());
    // Calls the reader directly on the same component. Read would create a new one, which has no
    // earlier turn to lose.
    GetSmartComponentAttribute(Element("<smartcomponent x='0' y='0' w='100' h='50'/>"), component, mContext);
    EXPECT_FALSE(component.isTransformed());
    EXPECT_EQ(component.GetRotation(), 0.0f);
}

TEST_F(ComponentAttributesTest, ComponentWithoutParentIsNotChecked)
{
    // A component without a parent has no edges to be measured against, so x = -1 is accepted,
    // although the same value is refused under the panel.
    SmartComponent root("root");
    GetSmartComponentAttribute(Element("<components x='-1' y='0' w='10' h='10'/>"), root, mContext);
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(-1, 0, 10, 10));
}

// Without a recorded sibling the begins and ends stay at their reset 0, and
// the centres keep what an earlier component left in them.
TEST_F(ComponentAttributesTest, FirstChildLeavesTheSiblingCentresAsTheyWere)
{
    // A panel without an attached child is needed here, since the fixture's own panel always has
    // "previous" on record.
    SmartComponent empty("empty");
    empty.setBounds(0, 0, 400, 300);
    SmartComponent first("first");
    // This makes "first" a child in JUCE's sense without recording it through AttachComponent, so
    // the panel has no sibling to offer.
    empty.addChildComponent(first);
    mContext.mNumericConstants["PXC"] = 7.0;
    mContext.mNumericConstants["PYC"] = 8.0;
    // The sums show each constant's share: x = 7 + 0 + 0 and y = 8 + 0 + 0, so a begin or end that
    // was not 0 would show at once. PW / 2 = 200 and PH / 2 = 150 come from the local panel.
    GetSmartComponentAttribute(Element("<smartcomponent x='PXC+PXB+PXE' y='PYC+PYB+PYE' w='PW/2' h='PH/2'/>"),
                               first, mContext);
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(7, 8, 200, 150));
    // The panel does not own "first", which is a local object, so the link is cut before both go
    // out of scope.
    empty.removeChildComponent(&first);
}

TEST_F(ComponentAttributesTest, LostPreviousSiblingIsReported)
{
    // "other" was recorded last and then taken away again.
    auto other = std::make_unique<SmartComponent>("other");
    // Attaching makes "other" the latest recorded child in place of "previous".
    mParent->AttachComponent(std::move(other));
    // The result is kept in a variable, so what DetachComponent hands back lives until the end of
    // the test.
    auto detached = mParent->DetachComponent("other");
    // The panel still owns "previous", but the reader does not fall back to it: a recorded sibling
    // that is no longer there counts as an error.
    ExpectFailure([&] { Read("<smartcomponent x='0' y='0' w='1' h='1'/>"); },
                  "Error when getting previous component of component c", kSmartComponentSource);
}

// The image manager answers a file it cannot find with the bare name: the
// component must not then open that name relative to the host's working
// folder.
TEST_F(ComponentAttributesTest, ImageSizeIsNeverReadFromTheWorkingFolder)
{
    // The folder lies beside mResources and not inside it, so the image manager cannot find the
    // file there by its bare name.
    const fs::path elsewhere = mResources.parent_path() / "working-folder";
    WritePng(elsewhere / "stray.png", kRed, 30, 20);
    // The working folder belongs to the whole process, so it is remembered here and put back for
    // the tests that follow.
    const fs::path old = fs::current_path();
    fs::current_path(elsewhere);
    SmartComponent component("c");
    // SetImage keeps the name and path without asking whether the file exists, which is how the
    // bare name gets into the component.
    component.SetImage("bg-image", "stray.png");
    int width = 0;
    int height = 0;
    // The answer is stored and the folder restored before anything is checked, so a failing check
    // cannot leave the process in the wrong folder.
    const bool found = component.GetImageInfo("bg-image", width, height);
    fs::current_path(old);
    EXPECT_FALSE(found);
    EXPECT_EQ(width, 0);
}

// An icon whose left half is black (the part recoloured to the text
// colour) and whose right half is already red.
TEST_F(ComponentAttributesTest, SharedSvgIsRecolouredOnlyInEachComponentsOwnCopy)
{
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
        "<rect x='0' y='0' width='5' height='10' fill='#000000'/>"
        "<rect x='5' y='0' width='5' height='10' fill='#FF0000'/></svg>";
    BuilderTest::WriteFile(mResources / "icon.svg", svg);
    // The element has no size, so the 10 x 10 of the SVG is used. The text colour is the one the
    // black half must take when this component paints.
    SmartComponent& red = Read("<smartcomponent bg-image='icon.svg' x='0' y='0' text-color='FFFF0000'/>");
    EXPECT_EQ(red.getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    // Built by hand rather than with Read, which would destroy the component that "red" refers to.
    // Both components name the same file with different text colours, so a recolouring of the
    // shared drawable would show in the other one.
    SmartComponent green("green");
    green.AddImage("bg-image", "icon.svg", true);
    green.setBounds(0, 0, 10, 10);
    green.SetTextColour(kGreen);

    // Holds one pixel from each half of the icon, enough to tell a recoloured half from one that
    // kept its colour.
    struct Halves
    {
        juce::Colour left, right;
    };
    // Runs a paint function on a cleared 10 x 10 image and returns a pixel from each half.
    auto draw = [](const std::function<void(juce::Graphics&)>& paint)
    {
        juce::Image image(juce::Image::ARGB, 10, 10, true);
        {
            // The Graphics object lives in its own block, so it is destroyed and the drawing
            // complete before any pixel is read.
            juce::Graphics g(image);
            paint(g);
        }
        // The halves meet at x = 5. Columns 2 and 7 lie well inside them, so blended edge pixels
        // cannot disturb the exact comparison.
        return Halves{image.getPixelAt(2, 5), image.getPixelAt(7, 5)};
    };
    auto paint = [&](SmartComponent& component)
    { return draw([&](juce::Graphics& g) { component.Paint(g); }); };

    // The second pass paints red after green has painted, and green again after that. A colour
    // leaking from one component into the other, or a copy made only for the first paint, would
    // show there.
    for (int pass = 0; pass < 2; ++pass)
    {
        const Halves r = paint(red);
        EXPECT_EQ(r.left, kRed);
        EXPECT_EQ(r.right, kRed);
        const Halves g = paint(green);
        EXPECT_EQ(g.left, kGreen) << "pass " << pass;
        // The right half is red in the file and not black, so the green text colour must leave it
        // alone.
        EXPECT_EQ(g.right, kRed) << "pass " << pass;
    }

    // The manager's drawable still holds its own colours.
    const juce::Drawable* shared =
        CSingleton<VelkaroImageManager>::GetInstance()->GetDrawable(red.GetBackgroundImagePath());
    ASSERT_NE(shared, nullptr);
    // Draws the manager's drawable directly, without a component, after both components have
    // painted twice.
    const Halves original = draw(
        [&](juce::Graphics& g)
        {
            shared->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 10.0f),
                               juce::RectanglePlacement::centred, 1.0f);
        });
    // The left half is still black, so the recolouring took place in the components' copies and
    // not in the shared drawable.
    EXPECT_EQ(original.left, juce::Colour(0xFF000000u));
    EXPECT_EQ(original.right, kRed);
}

// ---------------------------------------------------------------- attribute table

TEST_F(ComponentAttributesTest, AttributeTableCopiesWhatTheXmlSetButNotTheTitle)
{
    // The values set here differ from what the new target holds, so that each later check can only
    // pass through the copy.
    SmartComponent& source =
        Read("<smartcomponent x='4' y='5' w='60' h='30' fg-color='FF010203' bg-gradient='1'"
             " hover-color='FF00FF00' tooltip='tip' is-resizing='0' bg-color='FF0000FF'"
             " text='label' border-thickness='2'/>");
    SmartComponent target("target");
    // Another position and size than the source, so that the copied bounds can be told from the
    // target's own.
    target.setBounds(0, 0, 10, 10);
    AttributesHolder::CopyAttributes(target, source);

    // The title identifies the component, and a copy that took it over would leave two components
    // under one name.
    EXPECT_EQ(target.GetTitle(), "target");
    EXPECT_EQ(target.getName(), "target");
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(4, 5, 60, 30));
    EXPECT_EQ(target.GetForegroundColour(), juce::Colour(0xFF010203u));
    EXPECT_TRUE(target.GetBgGradient());
    EXPECT_EQ(target.GetHoverColour(), kGreen);
    EXPECT_EQ(target.GetTooltip(), "tip");
    EXPECT_EQ(target.GetResizeMode(), SmartComponent::kResizeFixed);
    EXPECT_EQ(target.GetBackgroundColour(), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(target.GetText(), "label");
    EXPECT_TRUE(target.HasBorder());

    // The getters take the component as an argument, so the map obtained from the source can read
    // the target as well. Comparing both answers needs no expected value per attribute.
    const auto& map = source.GetAttributesMap();
    for (const char* name : {"x", "y", "w", "h", "fg-color", "bg-gradient", "tooltip", "text"})
        EXPECT_EQ(map.Get(name).getter(target), map.Get(name).getter(source)) << name;
}

// ---------------------------------------------------------------- images

class ComponentImagesTest : public XmlFixture
{
protected:
    // Gives access to the one shared manager, whose cache outlives a single component. Clearing it
    // therefore affects more than mComponent.
    VelkaroImageManager& Images() { return *CSingleton<VelkaroImageManager>::GetInstance(); }

    // A member built with the fixture: it exists before SetUp runs and is destroyed after
    // TearDown. It has no parent, so layout plays no part in these tests.
    SmartComponent mComponent{"c"};
};

TEST_F(ComponentImagesTest, AddingKeepsOnePairPerNameAndRefusesWhatCannotBeFound)
{
    // The two files have different sizes, so the size reported later shows which of them is
    // stored.
    WritePng(mResources / "first.png", kRed, 30, 20);
    WritePng(mResources / "second.png", kRed, 40, 10);
    EXPECT_FALSE(mComponent.AddImage("bg-image", "", true));
    EXPECT_FALSE(mComponent.HasImage("bg-image")) << "an empty path stores nothing";
    // A file that cannot be found is refused and leaves no entry, whereas SetImage in the tests
    // further down stores such a path.
    EXPECT_FALSE(mComponent.AddImage("bg-image", "missing.png", false));
    EXPECT_FALSE(mComponent.HasImage("bg-image"));

    ASSERT_TRUE(mComponent.AddImage("bg-image", "first.png", true));
    // Adding under a known name replaces the path. If a second pair were stored beside the first,
    // the single RemoveImage below would still leave one behind.
    ASSERT_TRUE(mComponent.AddImage("bg-image", "second.png", true));
    // Only the ending is compared, because the stored path may carry the folder in which the file
    // was found.
    EXPECT_TRUE(mComponent.GetBackgroundImagePath().ends_with("second.png"))
        << mComponent.GetBackgroundImagePath();
    int width = 0;
    int height = 0;
    ASSERT_TRUE(mComponent.GetImageInfo("bg-image", width, height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 10);
    mComponent.RemoveImage("bg-image");
    EXPECT_FALSE(mComponent.HasImage("bg-image")) << "the second add replaced the first pair";
}

// The image slots a GUI file connects: "SetImage" stores under "image",
// "SetBackgroundImage" under "bg-image" and removes it for an empty text.
TEST_F(ComponentImagesTest, ImageSlotsStoreAndRemoveTheirImages)
{
    WritePng(mResources / "icon.png", kGreen, 8, 6);
    // Looks a slot up by name and calls it with a text, the way a connection would. The ASSERT
    // leaves only this lambda, so the test goes on after a failed look-up.
    const auto call = [this](const char* slot, const std::string& text)
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mComponent.GetSlot(slot, entry)) << slot;
        // any_cast needs the exact type that was stored and throws boost::bad_any_cast for another
        // one. A changed slot signature therefore fails here at run time and not when compiling.
        boost::any_cast<std::function<void(const std::string&)>>(entry.value)(text);
    };
    call("SetImage", "icon.png");
    EXPECT_TRUE(mComponent.HasImage("image"));
    EXPECT_FALSE(mComponent.HasImage("bg-image"));
    call("SetBackgroundImage", "icon.png");
    int width = 0;
    int height = 0;
    ASSERT_TRUE(mComponent.GetImageInfo("bg-image", width, height));
    EXPECT_EQ(width, 8);
    // The empty text removes the background entry, and the "image" entry from the first call has
    // to survive it.
    call("SetBackgroundImage", "");
    EXPECT_FALSE(mComponent.HasImage("bg-image"));
    EXPECT_TRUE(mComponent.HasImage("image"));
}

TEST_F(ComponentImagesTest, RemovingTheFirstOfThreeKeepsTheOthers)
{
    // No such files are written: SetImage stores the pairs anyway, so this test covers the list of
    // names and not the loading.
    for (const char* name : {"a", "b", "c"})
        mComponent.SetImage(name, std::string(name) + ".png");
    // Taking out the first entry makes the others move up or keep their links, depending on the
    // container, so both remaining names are looked up afterwards.
    mComponent.RemoveImage("a");
    // Removing an unknown name must do nothing: it neither throws nor takes a neighbour with it.
    mComponent.RemoveImage("absent");
    EXPECT_FALSE(mComponent.HasImage("a"));
    EXPECT_TRUE(mComponent.HasImage("b"));
    EXPECT_TRUE(mComponent.HasImage("c"));
}

TEST_F(ComponentImagesTest, AnImageMissingFromTheCacheIsReloaded)
{
    WritePng(mResources / "icon.png", kGreen, 8, 6);
    ASSERT_TRUE(mComponent.AddImage("image", "icon.png", true));
    // The component still knows the path but the cached picture is gone, so the next GetImage has
    // to load the file again.
    Images().ClearCache();
    const auto image = mComponent.GetImage("image");
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isValid());
    EXPECT_EQ(image->getWidth(), 8);
    EXPECT_EQ(image->getPixelAt(3, 3), kGreen);
    // An unknown name gives a pointer to a null image and not a null pointer, so callers can use
    // the result without testing the pointer first.
    EXPECT_TRUE(mComponent.GetImage("none")->isNull());
}

// Every look-up of a name without an image answers nothing and leaves its
// outputs as they were; an empty strip path stores nothing.
TEST_F(ComponentImagesTest, LookUpsOfANameWithoutAnImageAnswerNothing)
{
    WritePng(mResources / "icon.png", kGreen, 8, 6);
    ASSERT_TRUE(mComponent.AddImage("image", "icon.png", true));
    // Two different negative values that no image size can have, so even a write of 0 or a swap of
    // the outputs would be noticed.
    int width = -7;
    int height = -8;
    EXPECT_FALSE(mComponent.GetImageInfo("none", width, height));
    EXPECT_FALSE(mComponent.GetStripFrameInfo("none", 0, width, height));
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -8);
    EXPECT_TRUE(mComponent.GetImageFromStrip("none", 0)->isNull());
    EXPECT_EQ(mComponent.GetBackgroundImagePath(), "");
    EXPECT_FALSE(mComponent.SetImageStrip("strip", ""));
    EXPECT_FALSE(mComponent.HasImage("strip"));
}

// A strip's frames count from 0; a negative frame is none.
TEST_F(ComponentImagesTest, AStripGivesItsFramesFromTheFirst)
{
    // Only the numbered frames are written. The path knobs/wheel.png names the strip and does not
    // exist as a file itself.
    WritePng(mResources / "knobs" / "wheel0.png", kGreen, 4, 4);
    WritePng(mResources / "knobs" / "wheel1.png", kRed, 4, 4);
    ASSERT_TRUE(mComponent.SetImageStrip("wheel", "knobs/wheel.png"));
    const auto first = mComponent.GetImageFromStrip("wheel", 0);
    ASSERT_TRUE(first->isValid());
    EXPECT_EQ(first->getPixelAt(1, 1), kGreen);
    // The frames have different colours, so an index that is off by one would return the wrong
    // pixel.
    EXPECT_EQ(mComponent.GetImageFromStrip("wheel", 1)->getPixelAt(1, 1), kRed);
    EXPECT_TRUE(mComponent.GetImageFromStrip("wheel", -1)->isNull());
}

// The frame files of a strip put the index between the stem and the
// extension; a name without an extension takes the index at its end.
TEST_F(ComponentImagesTest, StripFrameSizesAreReadFromTheNumberedFiles)
{
    // The base file must exist for AddImage to accept it. Its 10 x 10 differs from the 12 x 7 of
    // frame 3, so a size taken from the base file would be caught.
    WritePng(mResources / "knobs" / "dial.png", kRed, 10, 10);
    WritePng(mResources / "knobs" / "dial3.png", kRed, 12, 7);
    // This name has no dot, so index 3 goes at the end and gives "plain3", while "knobs/dial.png"
    // becomes "knobs/dial3.png".
    WritePng(mResources / "plain", kRed, 10, 10);
    WritePng(mResources / "plain3", kRed, 5, 9);
    ASSERT_TRUE(mComponent.AddImage("knob", "knobs/dial.png", true));
    ASSERT_TRUE(mComponent.AddImage("plain", "plain", true));
    // One row for each way of placing the index, with the size of that name's frame 3.
    struct Case
    {
        const char* name;
        int width;
        int height;
    };
    for (const Case c : {Case{"knob", 12, 7}, Case{"plain", 5, 9}})
    {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(mComponent.GetStripFrameInfo(c.name, 3, width, height)) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
    int width = -1;
    int height = -1;
    EXPECT_FALSE(mComponent.GetStripFrameInfo("absent", 3, width, height));
    EXPECT_EQ(width, -1) << "outputs left alone";
}

// A new strip name is stored as found; setting a known name again reloads the
// strip, so a frame that was missing and has appeared since shows.
TEST_F(ComponentImagesTest, SettingAKnownStripAgainReloadsIt)
{
    WritePng(mResources / "strip1.png", kRed, 4, 4);
    // Setting the strip succeeds although neither frame 0 nor frame 2 exists at this point. A gap
    // shows only when the frame itself is asked for.
    ASSERT_TRUE(mComponent.SetImageStrip("strip", "strip.png"));
    ASSERT_TRUE(mComponent.GetImageFromStrip("strip", 1)->isValid());
    EXPECT_EQ(mComponent.GetImageFromStrip("strip", 1)->getPixelAt(1, 1), kRed);
    // This request also prepares the rest of the test, because it makes the strip remember frame 2
    // as missing.
    EXPECT_FALSE(mComponent.GetImageFromStrip("strip", 2)->isValid());

    // The file now exists, but the strip has already noted its absence and does not look again by
    // itself.
    WritePng(mResources / "strip2.png", kGreen, 4, 4);
    EXPECT_FALSE(mComponent.GetImageFromStrip("strip", 2)->isValid()) << "the missing frame is remembered";
    // The name and path are the same as before, so it is the repeated call, not a changed path,
    // that brings the new frame in.
    ASSERT_TRUE(mComponent.SetImageStrip("strip", "strip.png"));
    ASSERT_TRUE(mComponent.GetImageFromStrip("strip", 2)->isValid());
    EXPECT_EQ(mComponent.GetImageFromStrip("strip", 2)->getPixelAt(1, 1), kGreen);
    // An empty path is refused for a known name too, as it is for a new one.
    EXPECT_FALSE(mComponent.SetImageStrip("strip", ""));
}

} // namespace
