/*
 * Drives the UIBuilderUtils attribute readers, and a few helpers beside them, with small XML
 * elements built in memory, and checks either the value returned or the text of the exception.
 * Most tests are tables: a row's text is put into attribute a of an element e, parsed, and handed
 * to the reader the row names. Failures mostly go through ExpectFailure, which checks message and
 * source but takes whatever line number it finds. Tests that pin a line number catch the
 * CException themselves and compare its whole text. The numeric readers share one table of
 * constants, so an expression in one row means the same in the others.
 */
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include <limits>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/IDrawable.h"
#include "jucevelkarolib/src/graphics/VDrawable.h"

namespace BuilderTest
{
namespace
{

// PH is zero on purpose: PW/PH and -1/PH give infinities and PH/PH gives a NaN, the results the
// failure tests need. ON is there for the boolean reader and HALF for a fraction with a sign in
// front.
const UIBuilderUtils::NumericConstants kNumbers{{"PW", 200.0}, {"PH", 0.0}, {"ON", 1.0}, {"HALF", 0.5}};

// The expected value is a double so that one row type serves both the integer and the float
// readers; the small integers used here are exact in a double.
struct NumberCase
{
    const char* text;
    double expected;
};

TEST(AttributeReaders, IntegersTruncateTowardZeroAndFloatsRoundToNearest)
{
    // The rows tell truncation from rounding and from flooring: PW/3 is 66.67 and must give 66
    // where rounding gives 67, and -7.9 must give -7 where flooring gives -8.
    const NumberCase intCases[] = {{"7.9", 7}, {"-7.9", -7}, {"PW/2", 100}, {"PW/3", 66}, {"(PW-10)M5", 190}};
    for (const NumberCase& c : intCases)
    {
        SCOPED_TRACE(c.text);
        Xml xml(std::string("<e a='") + c.text + "'/>");
        // The default of -1 is no row's expected value, so a reader that fell back to its default
        // would be noticed.
        EXPECT_EQ(UIBuilderUtils::GetAttributeInt("a", xml.Root(), nullptr, -1, kNumbers), c.expected);
        // The bound of 1000 lies above each row's value, so it plays no part here.
        EXPECT_EQ(UIBuilderUtils::GetRequiredAttributeInt("a", xml.Root(), nullptr, kNumbers, 1000, ""),
                  c.expected);
    }
    // Expected values are written as floats and widened: 0.1f held in a double is not 0.1, but
    // casting it back gives the same float, which is why the float reader can be compared for
    // exact equality.
    const NumberCase floatCases[] = {{"0.1", 0.1f}, {"PW/3", 200.0f / 3.0f}, {"-HALF", -0.5f}};
    for (const NumberCase& c : floatCases)
    {
        SCOPED_TRACE(c.text);
        Xml xml(std::string("<e a='") + c.text + "'/>");
        EXPECT_EQ(UIBuilderUtils::GetAttributeFloat("a", xml.Root(), nullptr, -1.0f, kNumbers),
                  static_cast<float>(c.expected));
        // The double reader needs a tolerance because the expected value carries float rounding:
        // 200.0f / 3.0f is a few millionths away from 200.0 / 3.0.
        EXPECT_NEAR(UIBuilderUtils::GetAttributeDouble("a", xml.Root(), nullptr, kNumbers, -1.0,
                                                       std::numeric_limits<double>::max()),
                    c.expected, 1e-4);
    }
}

TEST(AttributeReaders, AbsentAttributeGivesTheDefaultEvenAboveTheBound)
{
    Xml xml("<e/>");
    // The default of 50 comes back although the maximum is 10: the bound applies to values read
    // from the XML, not to the caller's default.
    EXPECT_EQ(UIBuilderUtils::GetAttributeInt("a", xml.Root(), nullptr, 50, kNumbers, 10), 50);
    EXPECT_EQ(UIBuilderUtils::GetAttributeUInt("a", xml.Root(), nullptr, 9, kNumbers, 1), 9u);
    // Mind the argument order: the double reader takes the constants before the default, the
    // integer readers after it. Here 30.0 is the default and 1.0 the maximum.
    EXPECT_EQ(UIBuilderUtils::GetAttributeDouble("a", xml.Root(), nullptr, kNumbers, 30.0, 1.0), 30.0);
    // The optional reader has no default to give, so it reports absence through the first half of
    // the pair and leaves the second at zero.
    EXPECT_EQ(UIBuilderUtils::GetOptionalAttributeDouble("a", xml.Root(), nullptr, kNumbers),
              (std::pair<bool, double>{false, 0.0}));
    EXPECT_TRUE(UIBuilderUtils::GetAttributeBool("a", xml.Root(), nullptr, true, kNumbers));
}

TEST(AttributeReaders, BoundIsInclusiveAndMessagesShowBothNumbers)
{
    // 12.5 is exact in binary, so the value read and the bound are truly equal and the row tests
    // the comparison, not rounding.
    Xml equal("<e a='12.5'/>");
    EXPECT_EQ(UIBuilderUtils::GetBoundedFloatAttribute("a", equal.Root(), nullptr, kNumbers, 12.5f, "ctx"),
              12.5f);
    Xml ten("<e a='10'/>");
    EXPECT_EQ(UIBuilderUtils::GetAttributeInt("a", ten.Root(), nullptr, -1, kNumbers, 10), 10);
    EXPECT_EQ(UIBuilderUtils::GetAttributeUInt("a", ten.Root(), nullptr, 0, kNumbers, 10), 10u);
    EXPECT_EQ(UIBuilderUtils::GetAttributeFloat("a", ten.Root(), nullptr, 0.0f, kNumbers, 10.0f), 10.0f);
    EXPECT_EQ(UIBuilderUtils::GetRequiredAttributeInt("a", ten.Root(), nullptr, kNumbers, 10, "ctx"), 10);

    // A -1 read as unsigned wraps to the top of its type and then fails the bound:
    // 18446744073709551615 is 2^64 - 1 from GetAttributeUInt, 4294967295 is 2^32 - 1 from the
    // 32-bit reader. The context of a required reader is joined with a colon even when it is
    // empty, so that message starts with ": ".
    struct Case
    {
        // The row's lambda fixes the reader, its default and its bound, and drops the result,
        // since only the exception matters.
        std::function<void(const Node*)> read;
        const char* text;
        std::string message;
    } const cases[] = {
        {[](const Node* n) { UIBuilderUtils::GetAttributeInt("a", n, nullptr, 0, kNumbers, 10); }, "11",
         "attribute a too big: 11 (max 10)"},
        {[](const Node* n)
         { UIBuilderUtils::GetRequiredAttributeInt("a", n, nullptr, kNumbers, 10, "knob"); },
         "11", "knob: attribute a too big: 11 (max 10)"},
        {[](const Node* n) { UIBuilderUtils::GetRequiredAttributeInt("a", n, nullptr, kNumbers, 10, ""); },
         "11", ": attribute a too big: 11 (max 10)"},
        {[](const Node* n) { UIBuilderUtils::GetAttributeUInt("a", n, nullptr, 0, kNumbers, 100); }, "-1",
         "attribute a too big: 18446744073709551615 (max 100)"},
        {[](const Node* n)
         { UIBuilderUtils::GetAttribute<std::uint32_t>("a", n, nullptr, 0u, kNumbers, 100u); },
         "-1", "attribute a too big: 4294967295 (max 100)"},
        {[](const Node* n)
         { UIBuilderUtils::GetBoundedFloatAttribute("a", n, nullptr, kNumbers, 12.5f, "c"); },
         "12.75", "c: attribute a too big: 12.750000 (max 12.500000)"},
        {[](const Node* n)
         {
             // 1/0 is infinity, which exceeds even the largest finite double, so it fails the
             // bound and is printed as inf. The maximum is written out through std::to_string
             // because the expected text must hold all its digits.
             UIBuilderUtils::GetRequiredAttributeDouble("a", n, nullptr, kNumbers,
                                                        std::numeric_limits<double>::max(), "");
         },
         "1/0",
         ": attribute a too big: inf (max " + std::to_string(std::numeric_limits<double>::max()) + ")"},
        // Divisions by zero in layout expressions never reach a widget.
        {[](const Node* n) { UIBuilderUtils::GetAttributeInt("a", n, nullptr, 0, kNumbers); }, "PW/PH",
         "attribute a is not a number in range: PW/PH"},
        {[](const Node* n) { UIBuilderUtils::GetAttributeInt("a", n, nullptr, 0, kNumbers); }, "PH/PH",
         "attribute a is not a number in range: PH/PH"},
        {[](const Node* n) { UIBuilderUtils::GetAttributeFloat("a", n, nullptr, 0.0f, kNumbers); }, "PH/PH",
         "attribute a is not a number in range: PH/PH"},
        {[](const Node* n) {
             // -1/PH is minus infinity, which no upper bound can catch; it is refused by the range
             // check, and the message quotes the expression instead of a value.
             UIBuilderUtils::GetAttributeDouble("a", n, nullptr, kNumbers, 0.0,
                                                std::numeric_limits<double>::max());
         },
         "-1/PH", "attribute a is not a number in range: -1/PH"},
        {[](const Node* n) { UIBuilderUtils::GetOptionalAttributeDouble("a", n, nullptr, kNumbers); },
         "PH/PH", "attribute a is not a number in range: PH/PH"},
        {[](const Node* n) { UIBuilderUtils::GetAttributeInt("a", n, nullptr, 0, kNumbers); }, "3000000000",
         "attribute a is not a number in range: 3000000000"},
        {[](const Node* n) { UIBuilderUtils::GetAttributeUInt("a", n, nullptr, 0, kNumbers); },
         "2000000000*2000000000*5000000000",
         "attribute a is not a number in range: 2000000000*2000000000*5000000000"},
    };
    // The last two rows are finite but too large for their type: 3000000000 is above 2147483647,
    // the largest 32-bit int, and the product is 2e28, above 2^64, which is about 1.8e19. They
    // pass no maximum, so the type's own range is what refuses them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Xml xml(std::string("<e a='") + c.text + "'/>");
        ExpectFailure([&] { c.read(xml.Root()); }, c.message, kUtilsSource);
    }
}

// The readers' messages end with the source and the fixed line each has
// always named, whatever line of the file throws today.
TEST(AttributeReaders, MessagesNameTheLinesTheyHaveAlwaysCarried)
{
    // Used as a bound that cannot be exceeded by a finite value, so that the row using it can fail
    // only on the missing attribute.
    const double largest = std::numeric_limits<double>::max();
    struct Case
    {
        // Several rows parse the same XML, so the trace shows this label rather than the text.
        const char* label;
        const char* xml;
        std::function<void(const Node*)> read;
        std::string message;
        // Part of the expected text. The first row, for example, must end in "(max
        // 10)(jucevelkarolib/src/DeclarativeUI/UIBuilderUtils:396)".
        int line;
    } const cases[] = {
        {"optional too big", "<e a='11'/>",
         [](const Node* n) { UIBuilderUtils::GetAttributeInt("a", n, nullptr, 0, kNumbers, 10); },
         "attribute a too big: 11 (max 10)", 396},
        {"required missing", "<e/>",
         [](const Node* n)
         { UIBuilderUtils::GetRequiredAttributeInt("a", n, nullptr, kNumbers, 10, "knob"); },
         "knob: Attribute (a) required not defined", 362},
        {"required too big", "<e a='11'/>",
         [](const Node* n)
         { UIBuilderUtils::GetRequiredAttributeInt("a", n, nullptr, kNumbers, 10, "knob"); },
         "knob: attribute a too big: 11 (max 10)", 367},
        {"double too big", "<e a='2'/>",
         [](const Node* n) { UIBuilderUtils::GetAttributeDouble("a", n, nullptr, kNumbers, 0.0, 1.0); },
         "attribute a too big: 2.000000 (max 1.000000)", 680},
        {"required double missing", "<e/>",
         [largest](const Node* n)
         { UIBuilderUtils::GetRequiredAttributeDouble("a", n, nullptr, kNumbers, largest, ""); },
         "Attribute (a) required not defined", 660},
        {"required double too big", "<e a='2'/>",
         [](const Node* n)
         { UIBuilderUtils::GetRequiredAttributeDouble("a", n, nullptr, kNumbers, 1.0, "c"); },
         "c: attribute a too big: 2.000000 (max 1.000000)", 664},
        {"required string missing", "<e/>",
         [](const Node* n) { UIBuilderUtils::GetRequiredAttributeString("a", n, nullptr, {}, ""); },
         "Attribute (a) required not defined", 610},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Xml xml(c.xml);
        try
        {
            c.read(xml.Root());
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            // Compares the whole text, because ExpectFailure would accept any line number and also
            // a longer path.
            EXPECT_EQ(std::string(error.what()),
                      c.message + "(" + kUtilsSource + ":" + std::to_string(c.line) + ")");
        }
    }
}

// A drawable of a kind the copy does not know is refused with its name.
TEST(AttributeReaders, CopyingADrawableOfAnUnknownKindIsRefused)
{
    // Derives straight from IDrawable, so it is no drawable kind that CopyDrawable can match.
    struct Unknown : Velkaro::JuceVelkaroLib::IDrawable
    {
        Unknown() : IDrawable("odd") {}
        void Paint(juce::Graphics&) override {}
    } const drawable;
    try
    {
        UIBuilderUtils::CopyDrawable(drawable);
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        // This message names the function as its source instead of a path, and the title "odd"
        // shows which drawable was refused.
        EXPECT_STREQ(error.what(), "Can't copy drawable odd: Unknown drawable type.(CopyDrawable:2115)");
    }
}

// A drawable that derives from the drawable part (as a component does) is
// copied as a plain drawable part carrying that part's settings.
TEST(AttributeReaders, CopyingADerivedDrawablePartGivesAPlainDrawablePart)
{
    struct Derived : Velkaro::JuceVelkaroLib::VDrawable
    {
        Derived() : VDrawable("panel") {}
    } drawable;
    drawable.SetBackgroundColour(juce::Colours::red);
    const auto copy = UIBuilderUtils::CopyDrawable(drawable);
    // Stops the test on null, since the lines below dereference the copy.
    ASSERT_NE(copy, nullptr);
    // Comparing typeid demands the exact type; a dynamic_cast would also succeed for a copy that
    // was still a Derived.
    EXPECT_TRUE(typeid(*copy) == typeid(Velkaro::JuceVelkaroLib::VDrawable));
    EXPECT_EQ(copy->GetTitle(), "panel");
    EXPECT_EQ(static_cast<const Velkaro::JuceVelkaroLib::VDrawable&>(*copy).GetBackgroundColour(),
              juce::Colours::red);
}

TEST(AttributeReaders, RequiredReadersNameTheMissingAttribute)
{
    Xml xml("<e/>");
    ExpectFailure([&] { UIBuilderUtils::GetRequiredAttributeString("a", xml.Root(), nullptr, {}, ""); },
                  "Attribute (a) required not defined", kUtilsSource);
    // With a context the message gets the "knob: " prefix. Without one, the missing-attribute
    // message has no leading colon, unlike the too-big message of the same readers.
    ExpectFailure([&] { UIBuilderUtils::GetRequiredAttributeString("a", xml.Root(), nullptr, {}, "knob"); },
                  "knob: Attribute (a) required not defined", kUtilsSource);
    ExpectFailure(
        [&] { UIBuilderUtils::GetRequiredAttributeDouble("a", xml.Root(), nullptr, kNumbers, 1.0, ""); },
        "Attribute (a) required not defined", kUtilsSource);
    // A null node has its own message, which still names the attribute that was asked for.
    ExpectFailure([&] { UIBuilderUtils::FindAttribute("a", nullptr, nullptr); },
                  "Node null when accessing to attribute a", kUtilsSource);
}

TEST(AttributeReaders, TextsPassThroughTheTextConstants)
{
    const UIBuilderUtils::TextConstants texts{{"W", "100"}};
    // Shows how far replacement goes. A text that is exactly a constant's name is looked up once,
    // so A gives B and stops there; inside a longer text the inserted B is replaced in turn, so
    // (A) ends as (7).
    const UIBuilderUtils::TextConstants chained{{"A", "B"}, {"B", "7"}};
    struct Case
    {
        const char* text;
        // A reference, so the constant tables must be declared before the cases and outlive them.
        const UIBuilderUtils::TextConstants& constants;
        const char* expected;
    } const cases[] = {
        {"W", texts, "100"}, {"2*W", texts, "2*100"}, {"X", texts, "X"},
        {"A", chained, "B"}, {"(A)", chained, "(7)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Xml xml(std::string("<e a='") + c.text + "'/>");
        EXPECT_EQ(UIBuilderUtils::GetRequiredAttributeString("a", xml.Root(), nullptr, c.constants, ""),
                  c.expected);
    }
    // W is a text constant only and the numeric table has no such name, so the expression
    // evaluator meets it as an unknown character. The source named by this message is the word
    // "constant", not a path.
    Xml numeric("<e a='W'/>");
    ExpectFailure([&] { UIBuilderUtils::GetAttributeInt("a", numeric.Root(), nullptr, 0, kNumbers); },
                  "Unknown character in expression W", "constant");
}

TEST(AttributeReaders, AStringAliasIsACopyOfItsConstantAndAMissingOneNamesItsFixedPlace)
{
    Velkaro::JuceVelkaroLib::DeclarativeUI::SShared context;
    context.mTextConstants = {{"TITLE", "Tavorin"}};
    EXPECT_EQ(UIBuilderUtils::GetConstStringAlias(context, "TITLE"), "Tavorin");
    try
    {
        // A missing alias throws instead of giving an empty string.
        UIBuilderUtils::GetConstStringAlias(context, "SUBTITLE");
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_STREQ(error.what(), "String constant is missing : SUBTITLE(GetConstStringAlias:789)");
    }
}

TEST(AttributeReaders, BooleansAreZeroOneOrANumericConstant)
{
    struct Case
    {
        const char* text;
        bool expected;
    } const cases[] = {{"0", false}, {"1", true}, {"ON", true}};
    for (const Case& c : cases)
    {
        Xml xml(std::string("<e a='") + c.text + "'/>");
        // The default passed in is the opposite of the expected value, so a reader that ignored
        // the attribute would fail each row.
        EXPECT_EQ(UIBuilderUtils::GetAttributeBool("a", xml.Root(), nullptr, !c.expected, kNumbers),
                  c.expected)
            << c.text;
    }
    // The word true is not accepted as a boolean; the message quotes it and names both attribute
    // and node.
    Xml wrong("<e a='true'/>");
    ExpectFailure([&] { UIBuilderUtils::GetAttributeBool("a", wrong.Root(), nullptr, false, kNumbers); },
                  "Invalid argument for attribute a in node e: required 0 or 1 instead of : true",
                  "basictools/xml/XmlTools.cpp");
}

TEST(AttributeReaders, StringReplaceAllNeverRescansNorLoopsOnAnEmptySearch)
{
    std::string text = "aXa";
    // The search goes on after the inserted text. Each a becomes aa once, giving aaXaa; looking
    // again at what was inserted would find a new a every time and never end.
    EXPECT_TRUE(UIBuilderUtils::StringReplaceAll(text, "a", "aa"));
    EXPECT_EQ(text, "aaXaa");
    // An empty search string matches at every position, so it must be turned away up front: the
    // call returns false and leaves the text alone.
    EXPECT_FALSE(UIBuilderUtils::StringReplaceAll(text, "", "b"));
    EXPECT_EQ(text, "aaXaa");
}

TEST(AttributeReaders, ConstantNamesOverlapWhenOneContainsTheOther)
{
    // Overlap means that either name contains the other, at any position and in either order: IDX
    // sits at the end of BLOCK_IDX. The empty name is contained in every name, so it overlaps with
    // X.
    struct Case
    {
        const char* a;
        const char* b;
        bool overlap;
    } const cases[] = {{"W", "WIDTH", true}, {"WIDTH", "W", true},  {"A", "A", true},
                       {"", "X", true},      {"ROW", "COL", false}, {"IDX", "BLOCK_IDX", true}};
    for (const Case& c : cases)
        EXPECT_EQ(UIBuilderUtils::ConstantNameOverlaps(c.a, c.b), c.overlap) << c.a << " / " << c.b;
}

TEST(AttributeReaders, ColourAttributesResolveColourConstants)
{
    // A local type is enough as the context because GetColourAttribute is a template that needs
    // just these two members.
    struct Context
    {
        std::map<std::string, juce::Colour> mColourConstants{{"ACCENT", juce::Colour(0xFF112233u)}};
        std::map<std::string, std::string> mTextConstants{{"TONE", "ACCENT"}};
    } const context;
    // c1 names a colour constant directly, c2 goes through the text constant TONE to ACCENT and
    // from there to the colour, and c3 is a literal in alpha, red, green, blue order, with alpha
    // 80.
    Xml xml("<e c1='ACCENT' c2='TONE' c3='80FFFFFF'/>");
    using Velkaro::JuceVelkaroLib::VColour;
    // A fully transparent white, different from each colour expected of c1 to c3, so a wrong
    // fallback to the default shows up.
    const juce::Colour none(0x00FFFFFFu);
    EXPECT_EQ(VColour::GetColourAttribute("c1", xml.Root(), nullptr, none, context),
              juce::Colour(0xFF112233u));
    EXPECT_EQ(VColour::GetColourAttribute("c2", xml.Root(), nullptr, none, context),
              juce::Colour(0xFF112233u));
    EXPECT_EQ(VColour::GetColourAttribute("c3", xml.Root(), nullptr, none, context),
              juce::Colour(0x80FFFFFFu));
    // The element has no c4, so the default comes back unchanged.
    EXPECT_EQ(VColour::GetColourAttribute("c4", xml.Root(), nullptr, none, context), none);
}

} // namespace
} // namespace BuilderTest
