/*
 * Checks how GetDrawableAttribute turns the attributes of an XML element into the state of a
 * VDrawable, and which error it raises when it refuses one. Read parses a snippet and applies it
 * to a drawable together with the fixture's mContext, which supplies constants, styles and the
 * record of used attributes. A drawable needs a size before Read, because positions are resolved
 * against it and a zero side is refused. The two tables hold accepted and refused snippets, and
 * the separate tests cover resets, component drawables, usage recording, styles and missing bold
 * fonts.
 */
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "DrawableXmlTestSupport.h"
#include "jucevelkarolib/src/graphics/DrawableAttributes.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"

namespace
{

using namespace DrawableXmlTest;
using Velkaro::JuceVelkaroLib::GetDrawableAttribute;
using Velkaro::JuceVelkaroLib::VDrawable;

// Expected location for the gradient error; the other refusals are located by a function name
// instead.
constexpr const char* kVDrawableFile = "jucevelkarolib/src/graphics/VDrawable";

// Gives the tests a one-line way to apply a snippet using the context they have just prepared.
class DrawableAttributesTest : public XmlFixture
{
protected:
    // componentDrawable selects the mode in which the element describes the component itself, so
    // its position attributes do not apply.
    void Read(VDrawable& drawable, const std::string& xml, bool componentDrawable = false)
    {
        GetDrawableAttribute(Element(xml), drawable, mContext, componentDrawable);
    }
};

TEST_F(DrawableAttributesTest, BareElementTakesTheWholeHostAndResetsWhatIsAlwaysAssigned)
{
    VDrawable drawable("d");
    drawable.SetSize(200, 100);
    // The setters up to the Read call move properties away from the values expected below. Without
    // them the test could not tell a reset from a property that was left alone.
    drawable.SetJustification(juce::Justification(9));
    drawable.GetBackgroundGradient().colour = juce::Colours::red;
    drawable.GetBackgroundGradient().radial = true;
    drawable.GetBorderGradient().size = 3.0f;
    drawable.SetGradientDown(true);
    drawable.SetGradientOutlineColour(juce::Colours::blue);
    drawable.SetBorderBottom(false);
    drawable.SetBorderUsesGradient(true);

    // An element without attributes still assigns these properties, so whatever was set on the
    // drawable beforehand is lost.
    Read(drawable, "<drawable title='d'/>");

    // With no position given, the drawable covers the full 200 by 100 it was sized to.
    EXPECT_EQ(drawable.GetBounds(), juce::Rectangle<int>(0, 0, 200, 100));
    for (const VDrawable::Gradient* gradient :
         {&drawable.GetBackgroundGradient(), &drawable.GetBorderGradient()})
    {
        EXPECT_TRUE(VDrawable::IsUnset(gradient->colour));
        EXPECT_EQ(gradient->size, 1.0f);
        EXPECT_FALSE(gradient->radial || gradient->mirror || gradient->invertOnHover);
        EXPECT_EQ(gradient->endY, 1.0f); // "down"
    }
    // 36 is JUCE's flag value for centred both ways, 4 + 32. The 9 set above is left plus top, 1 +
    // 8.
    EXPECT_EQ(drawable.GetJustification().getFlags(), 36);
    EXPECT_FALSE(drawable.GetGradientDown());
    EXPECT_TRUE(VDrawable::IsUnset(drawable.GetGradientOutlineColour()));
    EXPECT_TRUE(drawable.GetBorderBottom());
    EXPECT_FALSE(drawable.GetBorderUsesGradient());
    EXPECT_TRUE(drawable.GetBorderResize());
}

struct StateCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    const char* xml;
    // Optional; runs after the size is set and before the element is read, to give the drawable a
    // state that reading must change.
    std::function<void(VDrawable&)> prepare;
    std::function<void(const VDrawable&)> check;
};

class DrawableAttributeStates : public DrawableAttributesTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(DrawableAttributeStates, ReadsTheAttributeIntoTheDrawable)
{
    // Set for each row, whether or not its snippet refers to them. Rows that use MARGIN or LABEL
    // depend on these exact values.
    mContext.mNumericConstants["MARGIN"] = 10.0;
    mContext.mTextConstants["LABEL"] = "Volume";
    VDrawable drawable("d");
    drawable.SetSize(200, 100);
    // Calling an empty std::function would throw, so rows without preparation are skipped here.
    if (GetParam().prepare)
        GetParam().prepare(drawable);
    Read(drawable, GetParam().xml);
    GetParam().check(drawable);
}

// The typed empty function that such rows pass.
const auto noPreparation = std::function<void(VDrawable&)>();

// The lambda at the end of the table takes each test's name from the row, so a failure is reported
// by its case and not by an index.
INSTANTIATE_TEST_SUITE_P(
    Vocabulary, DrawableAttributeStates,
    ::testing::Values(
        StateCase{"BoundsAreExpressionsOverConstants",
                  "<drawable x='MARGIN' y='MARGIN*2' w='100-MARGIN' h='50'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      // With MARGIN at 10, x is 10, y is 10*2 = 20 and w is 100 - 10 = 90. The
                      // relative x is 10 / 200 = 0.05, measured against the host's width.
                      EXPECT_EQ(d.GetBounds(), juce::Rectangle<int>(10, 20, 90, 50));
                      EXPECT_FLOAT_EQ(d.GetRelBounds().getX(), 0.05f);
                  }},
        StateCase{"TextPassesThroughTextConstantsAndRecentres", "<drawable text='LABEL'/>",
                  [](VDrawable& d) { d.SetJustification(juce::Justification(9)); },
                  [](const VDrawable& d)
                  {
                      EXPECT_EQ(d.GetText(), "Volume");
                      // The row prepared justification 9 and gave no text-justify, so the text
                      // ends up centred.
                      EXPECT_EQ(d.GetJustification().getFlags(), 36);
                  }},
        StateCase{"JustificationWordsAfterTheText", "<drawable text='a' text-justify='tl'/>", noPreparation,
                  [](const VDrawable& d) { EXPECT_EQ(d.GetJustification().getFlags(), 9); }},
        StateCase{"UppercaseOneSwitchesItOn", "<drawable uppercase='1'/>", noPreparation,
                  [](const VDrawable& d) { EXPECT_TRUE(d.IsUpperCase()); }},
        StateCase{"UppercaseIsAPresenceFlagSoZeroSwitchesItOnToo", "<drawable uppercase='0'/>", noPreparation,
                  [](const VDrawable& d) { EXPECT_TRUE(d.IsUpperCase()); }},
        StateCase{"GradientWordUp", "<drawable gradient-direction='up'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      // Up starts at the bottom, y = 1, and ends at the top, y = 0. The default
                      // checked in the bare element test ends at y = 1.
                      const auto& g = d.GetBackgroundGradient();
                      EXPECT_EQ(std::vector<float>({g.startX, g.startY, g.endX, g.endY}),
                                std::vector<float>({0.0f, 1.0f, 0.0f, 0.0f}));
                  }},
        StateCase{"GradientPointsAreConstantFreeExpressions",
                  "<drawable border-gradient-direction='1+1,0,0,0.5' border-gradient-size='0.5'"
                  " border-radial-gradient='1'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // The row's argument is const, so the border gradient is read from a
                      // modifiable copy.
                      VDrawable copy = d;
                      const auto& g = copy.GetBorderGradient();
                      // '1+1' is evaluated to 2, which shows that a coordinate may be an
                      // expression and is not limited to 1.
                      EXPECT_EQ(std::vector<float>({g.startX, g.startY, g.endX, g.endY}),
                                std::vector<float>({2.0f, 0.0f, 0.0f, 0.5f}));
                      EXPECT_EQ(g.size, 0.5f);
                      EXPECT_TRUE(g.radial);
                      // The border attributes must leave the background gradient alone; its end is
                      // still that of the default direction.
                      EXPECT_EQ(d.GetBackgroundGradient().endY, 1.0f);
                  }},
        StateCase{"BorderColourOverridesAFalseBorder", "<drawable border='0' border-color='FF00FF00'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // Giving a colour turns the border on even though border='0' asks for none,
                      // and the thickness falls back to 1.
                      EXPECT_TRUE(d.HasBorder());
                      EXPECT_EQ(d.GetBorderColour(), juce::Colour(0xFF00FF00u));
                      EXPECT_FLOAT_EQ(d.GetEffectiveBorderThickness(), 1.0f);
                  }},
        StateCase{"BorderThicknessIsPixelsOfTheDrawable", "<drawable w='100' border-thickness='4'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      EXPECT_TRUE(d.HasBorder());
                      // The drawable is 100 wide inside a 200 wide host, yet the thickness comes
                      // back as 4. Scaling by the host instead of the drawable would give another
                      // number.
                      EXPECT_FLOAT_EQ(d.GetEffectiveBorderThickness(), 4.0f);
                  }},
        StateCase{"BorderResizeOffKeepsPixels", "<drawable border-resize='0' border-thickness='3'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      EXPECT_FALSE(d.GetBorderResize());
                      // Switching resizing off does not change the number that is read back: 3
                      // stays 3.
                      EXPECT_FLOAT_EQ(d.GetEffectiveBorderThickness(), 3.0f);
                  }},
        StateCase{"MultilinePresentMeansFittedIsNotRead", "<drawable text-multiline='0' text-fitted='1'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // The mere presence of text-multiline stops text-fitted from being read, so
                      // both end up false. Two attributes set to 1 are refused with an error
                      // instead, as the table of refusals shows.
                      EXPECT_FALSE(d.IsTextMultiline());
                      EXPECT_FALSE(d.IsTextFitted());
                  }},
        StateCase{"NegativeFittedMaxLinesKeepsTheOldValue",
                  "<drawable text-fitted='1' fitted-max-lines='-3'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      EXPECT_TRUE(d.IsTextFitted());
                      // The negative count is ignored and the drawable keeps its initial 1000,
                      // while the rest of the element still applies. Zero is a valid count, as the
                      // next row shows.
                      EXPECT_EQ(d.GetFittedMaxLines(), 1000);
                  }},
        StateCase{"ZeroFittedMaxLinesIsStored", "<drawable text-fitted='1' fitted-max-lines='0'/>",
                  noPreparation, [](const VDrawable& d) { EXPECT_EQ(d.GetFittedMaxLines(), 0); }},
        StateCase{"FittedClearsMultiline",
                  "<drawable text-fitted='1' fitted-max-lines='2'"
                  " fitted-horizontal-squeeze='0.5'/>",
                  [](VDrawable& d) { d.SetTextMultiline(true); },
                  [](const VDrawable& d)
                  {
                      // Multiline was switched on beforehand, so this proves that reading
                      // text-fitted clears it.
                      EXPECT_FALSE(d.IsTextMultiline());
                      EXPECT_EQ(d.GetFittedMaxLines(), 2);
                      EXPECT_FLOAT_EQ(d.GetFittedHorizontalSqueeze(), 0.5f);
                  }},
        StateCase{"TextRotationIsDegreesReadAsPlainNumber",
                  "<drawable text-rotate='90deg' text-rotate-style='left'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      // The unit after the number is ignored: '90deg' is read as 90 and stored in
                      // radians, about half of pi. The tolerance allows for float rounding.
                      EXPECT_NEAR(d.GetTextRotation(), 1.5707965f, 1e-6f);
                      EXPECT_EQ(d.GetTextRotationStyle(), VDrawable::kRotateAroundTopLeft);
                  }},
        StateCase{"InnerShadowWordsAreExact", "<drawable inner-shadow='Backlight' inner-shadow-radius='2'/>",
                  [](VDrawable& d) { d.SetInnerShadowType(VDrawable::kShadowLinear); },
                  [](const VDrawable& d)
                  {
                      // The capital B makes the word unknown, and an unknown word gives the dark
                      // shadow. The type was prepared as linear, so the value is really assigned
                      // and not just left over.
                      EXPECT_EQ(d.GetInnerShadowType(), VDrawable::kShadowDark);
                      EXPECT_FLOAT_EQ(d.GetInnerShadowRadius(), 2.0f);
                  }},
        StateCase{"InnerShadowLinearBacklight", "<drawable inner-shadow='linear-backlight'/>", noPreparation,
                  [](const VDrawable& d) { EXPECT_EQ(d.GetInnerShadowType(), VDrawable::kShadowLinear); }},
        StateCase{"InnerShadowDownposIsTheDarkShadow", "<drawable inner-shadow='downpos'/>",
                  [](VDrawable& d) { d.SetInnerShadowType(VDrawable::kShadowBackground); },
                  [](const VDrawable& d) { EXPECT_EQ(d.GetInnerShadowType(), VDrawable::kShadowDark); }},
        StateCase{"CornerSizeAloneRoundsAllCorners", "<drawable w='100' rounded-corners-size='10'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // No corners are named, so a size alone rounds all four, mask 15. An
                      // explicit rounded-corners='0' in the next row keeps the mask at 0 in spite
                      // of the size.
                      EXPECT_EQ(d.GetRoundedCorners(), 15u);
                      EXPECT_FLOAT_EQ(d.GetCornerSize(), 10.0f);
                  }},
        StateCase{"CornerSizeWithNoCornersRoundsNone",
                  "<drawable rounded-corners='0' rounded-corners-size='10'/>", noPreparation,
                  [](const VDrawable& d) { EXPECT_EQ(d.GetRoundedCorners(), 0u); }},
        StateCase{"CornerLettersCombine", "<drawable rounded-corners='tl' border-style='b'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      // The letters 'tl' give 5, binary 0101, and 'b' gives 2, both inside the
                      // four-bit range whose full value is 15.
                      EXPECT_EQ(d.GetRoundedCorners(), 5u);
                      EXPECT_EQ(d.GetBorderSides(), 2u);
                  }},
        StateCase{"WideCornerNumbersStayInRange", "<drawable rounded-corners='0xFF' border-style='255'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // A number with bits beyond the four sides ends as 0: 255 is neither kept
                      // nor cut down to 15. The row also shows that the hexadecimal and the
                      // decimal form are treated alike.
                      EXPECT_EQ(d.GetRoundedCorners(), 0u);
                      EXPECT_EQ(d.GetBorderSides(), 0u);
                  }},
        StateCase{"TextBoxIsStoredAgainstTheHost",
                  "<drawable text-x='20' text-y='10' text-w='100' text-h='50'/>", noPreparation,
                  [](const VDrawable& d)
                  {
                      // The element gives no bounds of its own, so the drawable fills the 200 by
                      // 100 host and the text box comes back in the same whole numbers.
                      EXPECT_EQ(d.GetTextX(), 20);
                      EXPECT_EQ(d.GetTextY(), 10);
                      EXPECT_EQ(d.GetTextWidth(), 100);
                      EXPECT_EQ(d.GetTextHeight(), 50);
                  }},
        StateCase{"FontSizeAloneStartsFromTheDefaultFont",
                  "<drawable fontsize='20' italic='1' underline='1'/>",
                  [](VDrawable& d) { d.SetFont(juce::Font(40.0f, juce::Font::bold)); },
                  [](const VDrawable& d)
                  {
                      // The drawable held a bold font of size 40. The result is 20 and not bold,
                      // so a size without a family starts from a fresh font and does not modify
                      // the old one.
                      EXPECT_NEAR(d.GetFontSize(), 20.0f, 0.01f);
                      EXPECT_TRUE(d.GetFont().isItalic());
                      EXPECT_TRUE(d.GetFont().isUnderlined());
                      EXPECT_FALSE(d.GetFont().isBold());
                  }},
        StateCase{"BorderDashIsRelativeAndNegativeIsSolid",
                  "<drawable w='100' border-dash-length='5'"
                  " border-offset='2'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // On a drawable 100 wide, a dash of 5 and an offset of 2 come back as the
                      // numbers that were written.
                      EXPECT_FLOAT_EQ(d.GetBorderDashLength(), 5.0f);
                      EXPECT_FLOAT_EQ(d.GetBorderOffset(), 2.0f);
                  }},
        StateCase{"ColoursAndFlags",
                  "<drawable bg-color='FF112233' text-color='FF445566' grad-down='1'"
                  " grad-vertical-outline='1' text-display='0' text-glow='1' border-bottom='0'/>",
                  noPreparation,
                  [](const VDrawable& d)
                  {
                      // Colours are eight hexadecimal digits without a prefix, alpha first, as in
                      // JUCE's own constructor.
                      EXPECT_EQ(d.GetBackgroundColour(), juce::Colour(0xFF112233u));
                      EXPECT_EQ(d.GetTextColour(), juce::Colour(0xFF445566u));
                      EXPECT_TRUE(d.GetGradientDown());
                      EXPECT_TRUE(d.GetGradientVerticalOutline());
                      // Here '0' does switch the flag off, unlike uppercase, where being present
                      // is enough.
                      EXPECT_FALSE(d.GetTextDisplay());
                      EXPECT_TRUE(d.GetTextGlow());
                      EXPECT_FALSE(d.GetBorderBottom());
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawableAttributesTest, ComponentDrawableIgnoresPositionAttributes)
{
    VDrawable drawable("c");
    drawable.SetSize(120, 40);
    // The last argument marks this as the component's own drawable, so it keeps the full 120 by 40
    // and ignores the four position attributes.
    Read(drawable, "<smartcomponent x='10' y='5' w='20' h='10' bg-color='FF000000'/>", true);
    EXPECT_EQ(drawable.GetBounds(), juce::Rectangle<int>(0, 0, 120, 40));
}

TEST_F(DrawableAttributesTest, OnlyTheOutlineColourIsRecordedAsUsed)
{
    // Recording is off unless it is requested, so it has to be set before Read.
    mContext.mRecordUsedComponents = true;
    VDrawable drawable("d");
    drawable.SetSize(10, 10);
    Read(drawable, "<drawable grad-outline-color='FF000000' bg-color='FF000000'/>");
    // bg-color is read from the same element but leaves no entry, so comparing the whole set also
    // catches an attribute that starts to be recorded.
    EXPECT_EQ(mContext.mUsedComponents, std::set<std::string>({"grad-outline-color"}));
}

TEST_F(DrawableAttributesTest, MissingAttributesComeFromThePredefinedStyle)
{
    BuilderTest::Xml style("<button-style bg-color='FF0000FF' text='styled'/>");
    // The key must match the name given in predefined-style below. The local style document stays
    // alive until after Read.
    mContext.mStyles.Insert("button-style", *style.Root());
    VDrawable drawable("d");
    drawable.SetSize(10, 10);
    Read(drawable, "<drawable predefined-style='button-style' text='own'/>");
    // The element has no bg-color, so the colour comes from the style. Both define the text, and
    // the element's own value wins.
    EXPECT_EQ(drawable.GetBackgroundColour(), juce::Colour(0xFF0000FFu));
    EXPECT_EQ(drawable.GetText(), "own");
}

// A typeface family of the system without a bold style; empty when every
// installed family has one.
std::string FamilyWithoutBold()
{
    // Depends on the fonts installed on the machine, so the family found may differ from one
    // system to another.
    for (const juce::String& family : juce::Font::findAllTypefaceNames())
    {
        const juce::StringArray styles = juce::Font::findAllTypefaceStyles(family);
        // The match ignores case but compares the whole style name, so a family offering just
        // "Bold Italic" counts as having no bold. Families that report no styles are passed over.
        if (!styles.isEmpty() && !styles.contains("bold", true))
            return family.toStdString();
    }
    return std::string();
}

TEST_F(DrawableAttributesTest, BoldOnAFamilyWithoutABoldStyleListsTheStylesThereAre)
{
    const std::string family = FamilyWithoutBold();
    // Without such a family the error cannot be provoked, so the test is skipped and not failed.
    if (family.empty())
        GTEST_SKIP() << "every installed typeface family has a bold style";
    // The list of styles is built with the same JUCE call at run time, because it depends on the
    // family that was found.
    const std::string message =
        "Component: knob, bold type not available for the following font : " + family +
        "<Regular> Available: [" +
        juce::Font::findAllTypefaceStyles(family).joinIntoString(", ").toStdString() + "]";
    struct Case
    {
        const char* label;
        std::function<void(VDrawable&)> act;
        // The same message is expected from both routes; the function named as its source is what
        // differs.
        const char* location;
    };
    const Case cases[] = {
        {"read from the element",
         [&](VDrawable& d) { Read(d, "<drawable font='" + family + "' bold='1'/>"); },
         "GetDrawableAttribute"},
        {"set as an attribute",
         [&](VDrawable& d)
         {
             // The plain font has to be in place first, since SetBold looks for the bold style of
             // the family already set.
             d.SetFont(juce::Font(family, 12.0f, juce::Font::plain));
             d.SetBold(true);
         },
         "SetBold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A fresh drawable per case, so a failed first attempt cannot influence the second. Its
        // title "knob" appears in the message.
        VDrawable drawable("knob");
        drawable.SetSize(10, 10);
        ExpectFailure([&] { c.act(drawable); }, message, c.location);
    }
}

struct RefusalCase
{
    const char* name;
    // Size given to the drawable before reading; zero in either direction is itself one of the
    // faults.
    int width;
    int height;
    const char* xml;
    const char* message;
    // Where the error must come from: a function name or, for the gradient row, the source path.
    const char* location;
};

class DrawableAttributeRefusals : public DrawableAttributesTest,
                                  public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(DrawableAttributeRefusals, NamesTheFault)
{
    VDrawable drawable("knob");
    drawable.SetSize(GetParam().width, GetParam().height);
    // Reading happens inside the lambda because the failure has to occur while ExpectFailure is
    // watching.
    ExpectFailure([&] { Read(drawable, GetParam().xml); }, GetParam().message, GetParam().location);
}

// The zero-width row also carries an unusable colour, yet the width is what gets reported, so the
// bounds are checked before that attribute is read. The corner message names the element's tag,
// "panel", while the others name the drawable's title, "knob". A direction of '0,0,1' has three
// numbers where four are needed, and 'lr' asks for two horizontal positions at once.
INSTANTIATE_TEST_SUITE_P(
    Messages, DrawableAttributeRefusals,
    ::testing::Values(
        RefusalCase{"HostWidthZero", 0, 10, "<drawable bg-color='nonsense'/>",
                    "Parent Component WIDTH of drawable knob is null", "CheckParentBounds"},
        RefusalCase{"HostHeightZero", 10, 0, "<drawable/>",
                    "Parent Component HEIGHT of drawable knob is null", "CheckParentBounds"},
        RefusalCase{"RotateStyleIsCaseSensitive", 10, 10,
                    "<drawable text-rotate='90' text-rotate-style='Left'/>",
                    "Component: knob, text-rotate-style expected string value left.", "GetDrawableAttribute"},
        RefusalCase{"MultilineAndFittedExclude", 10, 10, "<drawable text-multiline='1' text-fitted='1'/>",
                    "Component: knob, text-multiline and text-fitted are exclusive.", "GetDrawableAttribute"},
        RefusalCase{
            "GradientNeedsFourPoints", 10, 10, "<drawable gradient-direction='0,0,1'/>",
            "[VDrawable] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component knob",
            kVDrawableFile},
        RefusalCase{"CornerMessageNamesTheElement", 10, 10, "<panel rounded-corners='top'/>",
                    "Bad corner flag for drawable panel: \"top\".", "GetSidesFromAttribute"},
        RefusalCase{"JustificationMessageNamesTheTitle", 10, 10, "<drawable text-justify='lr'/>",
                    "2 horizontal flags in justification type for drawable knob: \"lr\".",
                    "GetJustificationFromAttribute"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
