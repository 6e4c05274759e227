/*
 * Covers VColour from reading one colour text up to named colours, skins and XML attributes.
 * ParseColour handles literals and toolkit names alone, ResolveColour adds the constants of a
 * build context, and the skin and attribute tests pass such a context as well. The named colours
 * and skins live in a singleton reached through Colours(), whereas parsing and attribute lookup
 * are static. Failures are mostly compared by message text, which ExceptionText fetches from the
 * exception.
 */
#include <stdexcept>

#include "AppearanceFixture.h"
#include "basictools/Exception.h"
#include "tests/support/LogCapture.h"

using Velkaro::CException;
using Velkaro::JuceVelkaroLib::VColour;
using namespace AppearanceTest;

namespace
{

struct VColourBuildContext
{
    VColour::ColourTable mColourConstants;
    VColour::TextConstants mTextConstants;
};

// Returns a marker instead of failing when nothing is thrown, so the comparison in the caller
// fails and shows why. Exceptions not derived from std::exception pass through.
std::string ExceptionText(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& exception)
    {
        return exception.what();
    }
    return "(nothing thrown)";
}

class VColourTest : public Fixture
{
protected:
    VColour& Colours() { return *CSingleton<VColour>::GetInstance(); }
};

struct ParseCase
{
    const char* mText;
    juce::uint32 mArgb;
};

// Six digits get full alpha, eight are alpha, red, green, blue: ff0000 gives 0xFFFF0000 and
// 80ff0000 keeps its 0x80. The 0x prefix is optional, and names ignore case and surrounding
// blanks.
const ParseCase kParseCases[] = {
    {"ff0000", 0xFFFF0000}, {"80ff0000", 0x80FF0000}, {"0x00ff00", 0xFF00FF00}, {"0X80FF0000", 0x80FF0000},
    {"AbCdEf", 0xFFABCDEF}, {"red", 0xFFFF0000},      {" Red ", 0xFFFF0000},    {"white", 0xFFFFFFFF},
    {"White", 0xFFFFFFFF},  {" white ", 0xFFFFFFFF},  {"00000000", 0x00000000}, {"darkorange", 0xFFFF8C00},
};

TEST_F(VColourTest, ParsesHexadecimalAndToolkitColourNames)
{
    for (const ParseCase& c : kParseCases)
        EXPECT_EQ(VColour::ParseColour(c.mText).getARGB(), c.mArgb) << c.mText;
}

TEST_F(VColourTest, RefusesMalformedColourTextsWithAMessage)
{
    // Each would otherwise yield a colour nobody wrote: a partial number, a
    // sign, blanks or a name that happens to start with hexadecimal digits.
    const char* const malformed[] = {"fff",    "0x12345", "a",        "",          "12zz56", "accent",
                                     "-12345", " 12345",  "0xGG0000", "123456789", "0x",     "ff00 0"};
    EXPECT_EQ(ExceptionText([&] { VColour::ParseColour("fff"); }),
              "Attribute color malformed fff(jucevelkarolib/src/VColour:134)");
    for (const char* text : malformed)
    {
        const std::string what = ExceptionText([&] { VColour::ParseColour(text); });
        // rfind with position 0 can only match at the start, which makes it a prefix test and
        // leaves the end of the message open.
        EXPECT_EQ(what.rfind(std::string("Attribute color malformed ") + text, 0), 0u)
            << text << " -> " << what;
    }
}

struct ResolveCase
{
    const char* mLabel;
    const char* mText;
    juce::uint32 mArgb;
};

TEST_F(VColourTest, ResolvesColourTextsThroughTheBuildContext)
{
    VColourBuildContext context;
    // ABCDEF is itself a valid literal, so getting 0xFF010203 shows that colour constants come
    // before literals. ABCDE0 gives the literal although a text constant has that name, so text
    // constants come after.
    context.mColourConstants = {{"ABCDEF", juce::Colour(0xFF010203)},
                                {"accent-colour", juce::Colour(0xFF112233)}};
    // Text constants are resolved further: theme leads to accent-colour and on to 0xFF112233. They
    // also replace part of a text, as prefixff0000 becomes 80ff0000.
    context.mTextConstants = {{"brand", "ff8000"},  {"theme", "accent-colour"}, {"onlytext", "0x40ABCDEF"},
                              {"ABCDE0", "000000"}, {"accent", "102030"},       {"prefix", "80"}};

    const ResolveCase cases[] = {
        {"colour constant by name", "ABCDEF", 0xFF010203},
        {"text constant naming a colour constant", "theme", 0xFF112233},
        {"text constant holding a literal", "brand", 0xFFFF8000},
        {"literal shadows a text constant of that name", "ABCDE0", 0xFFABCDE0},
        {"a name is never read as a partial number", "accent", 0xFF102030},
        {"constant inside a literal", "prefixff0000", 0x80FF0000},
        {"toolkit colour name", "blue", 0xFF0000FF},
        {"plain literal", "0x40ABCDEF", 0x40ABCDEF},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(VColour::ResolveColour(context, c.mText).getARGB(), c.mArgb) << c.mLabel;

    const std::string what = ExceptionText([&] { VColour::ResolveColour(context, "nocolour"); });
    EXPECT_EQ(what.rfind("Attribute color malformed nocolour", 0), 0u) << what;
}

struct NamedColourCase
{
    const char* mName;
    juce::uint32 mArgb;
};

const NamedColourCase kNamedColourDefaults[] = {
    {"combobox-text", 0xFFFFFFFF},
    {"combobox-bg", 0xFF050505},
    {"popupmenu-bg", 0xFF2E3033},
    {"popupmenu-active-bg", 0xFF2E3033},
    {"popupmenu-text", 0xFFBCBCD1},
    {"popupmenu-active-text", 0xFFF7F5FF},
    {"scrollbar-bg", 0x00FFFFFF},
    {"scrollbar-thumb", 0xFF6B6B6F},
    {"label-passive", 0xFF7AACDE},
    {"label-active-blue", 0xFFBFDFFF},
    {"label-active-orange", 0xFFFF9900},
    {"bg-darkblue", 0xFF0F1D2A},
    {"vurur-darkgrey", 0xFF1A1A1A},
    {"vurur-grey", 0xFFD1D1D1},
    {"vurur-blue", 0xFF008FF7},
    {"sc-default-text", 0xFF000000},
    {"sc-hover", 0x00FFFFFF},
    {"window-bg", 0xFF27272D},
    {"window-title-text", 0xFFB3B3B3},
    {"window-title-text-inactive", 0xFFB3B3B3},
    {"window-title-bg", 0xFF111015},
};

TEST_F(VColourTest, NamedColoursHaveTheirDefaultsAndUnknownNamesGiveRed)
{
    Velkaro::Testing::LogCapture log(mResources, "LogInRelease 1\ngui error\n");
    for (const NamedColourCase& c : kNamedColourDefaults)
    {
        EXPECT_EQ(Colours().GetColour(c.mName).getARGB(), c.mArgb) << c.mName;
        // Every key is defined, so each can be set.
        EXPECT_NO_THROW(Colours().SetColour(c.mName, juce::Colour(c.mArgb))) << c.mName;
    }
    // A missing key does not throw in GetColour but gives red and a log line, so the log is
    // searched as well.
    for (const std::string& line : log.GetLines())
        EXPECT_EQ(line.find("not found."), std::string::npos) << line;

    EXPECT_EQ(Colours().GetColour("no-such-colour").getARGB(), 0xFFFF0000u);
    EXPECT_TRUE(log.Contains("gui", "error", "Colour no-such-colour not found."))
        << "an unknown name is logged";
}

TEST_F(VColourTest, SetColourChangesOnlyExistingKeys)
{
    Colours().SetColour("popupmenu-bg", juce::Colour(0xFF123456));
    EXPECT_EQ(Colours().GetColour("popupmenu-bg").getARGB(), 0xFF123456u);

    // Unlike GetColour, SetColour throws for an unknown key. It does not add the key either: the
    // later lookup still gives red, not the black passed in.
    const std::string what =
        ExceptionText([&] { Colours().SetColour("popup-bg", juce::Colour(0xFF000000)); });
    EXPECT_EQ(what, "Colour popup-bg not defined.(SetColour:76)");
    EXPECT_EQ(Colours().GetColour("popup-bg").getARGB(), 0xFFFF0000u);
}

TEST_F(VColourTest, SkinsKeepTheirOwnColoursAndUnknownSkinsAreErrors)
{
    VColourBuildContext context;
    context.mTextConstants = {{"LIGHTFG", "eeeeee"}};
    // The accent entry is read although its tag is not style; it follows a style element. In the
    // light skin the ignored element comes before the first style and is passed over, as reading
    // it would raise an error for its missing attributes.
    Xml dark(R"(<skin name="dark"><style name="fg" color="ff0000"/><style name="bg" color="000000"/>)"
             R"(<other name="accent" color="blue"/></skin>)");
    Xml light(R"(<skin name="light"><ignored/><style name="fg" color="LIGHTFG"/></skin>)");
    Colours().LoadSkin(dark.Root(), context);
    Colours().LoadSkin(light.Root(), context);

    struct SkinCase
    {
        const char* mSkin;
        const char* mName;
        juce::uint32 mArgb;
    };
    const SkinCase cases[] = {{"dark", "fg", 0xFFFF0000},
                              {"dark", "bg", 0xFF000000},
                              {"dark", "accent", 0xFF0000FF},
                              {"light", "fg", 0xFFEEEEEE}};
    for (const SkinCase& c : cases)
        EXPECT_EQ(Colours().GetSkinColour(c.mSkin, c.mName).getARGB(), c.mArgb) << c.mSkin << "/" << c.mName;

    // An unknown skin surfaces as std::out_of_range, an unknown name in a known skin as VColour's
    // own message. Skins do not fall back on each other: dark has bg, light still fails.
    EXPECT_THROW(Colours().GetSkinColour("sepia", "fg"), std::out_of_range);
    EXPECT_EQ(ExceptionText([&] { Colours().GetSkinColour("sepia", "fg"); }), "map::at:  key not found");
    EXPECT_EQ(ExceptionText([&] { Colours().GetSkinColour("light", "bg"); }),
              "This font style doesn't exist(jucevelkarolib/src/VColour:97)");
}

TEST_F(VColourTest, SkinElementsOfOneNameMergeAndASkinWithoutStylesAddsNothing)
{
    VColourBuildContext context;
    Xml first(R"(<skin name="dark"><style name="fg" color="ff0000"/></skin>)");
    Xml second(
        R"(<skin name="dark"><style name="fg" color="00ff00"/><style name="bg" color="0000ff"/></skin>)");
    Xml empty(R"(<skin name="empty"><notastyle name="x" color="ff0000"/></skin>)");
    Colours().LoadSkin(first.Root(), context);
    // The second load wins for fg, which goes from ff0000 to 00ff00, and adds bg.
    Colours().LoadSkin(second.Root(), context);
    Colours().LoadSkin(empty.Root(), context);

    EXPECT_EQ(Colours().GetSkinColour("dark", "fg").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(Colours().GetSkinColour("dark", "bg").getARGB(), 0xFF0000FFu);
    // A skin with no style element gets no entry at all, so looking up a colour in it would fail
    // as for an unknown skin.
    EXPECT_EQ(Colours().GetSkins().count("empty"), 0u);
}

TEST_F(VColourTest, RefusesStyleEntriesWithoutColourOrName)
{
    VColourBuildContext context;
    Xml noColour(R"(<skin name="a"><style name="fg"/></skin>)");
    Xml noName(R"(<skin name="b"><style color="ff0000"/></skin>)");
    EXPECT_EQ(
        ExceptionText([&] { Colours().LoadSkin(noColour.Root(), context); }),
        "Attribute color empty - should be tested before calling function(jucevelkarolib/src/VColour:179)");
    EXPECT_NE(
        ExceptionText([&] { Colours().LoadSkin(noName.Root(), context); }).find("Attribute (name) required"),
        std::string::npos);
    // A refused entry leaves nothing behind, not even an empty skin of that name.
    EXPECT_TRUE(Colours().GetSkins().empty());
}

TEST_F(VColourTest, ColourAttributesFallBackToTheStyleNodeThenToTheDefault)
{
    VColourBuildContext context;
    Xml node(R"(<button text-color="00ff00"/>)");
    Xml style(R"(<style text-color="ff0000" bg-color="0000ff"/>)");
    const juce::Colour fallback(0xFF123456);

    // Node, style, fallback is the order: text-color is in both and the node's 00ff00 wins,
    // bg-color comes from the style. A null style node is allowed and skipped.
    EXPECT_EQ(
        VColour::GetColourAttribute("text-color", node.Root(), style.Root(), fallback, context).getARGB(),
        0xFF00FF00u);
    EXPECT_EQ(VColour::GetColourAttribute("bg-color", node.Root(), style.Root(), fallback, context).getARGB(),
              0xFF0000FFu);
    EXPECT_EQ(VColour::GetColourAttribute("fg-color", node.Root(), nullptr, fallback, context).getARGB(),
              0xFF123456u);
    // The required variant takes no default, so an attribute in neither node throws, with the
    // element name in front of the message.
    EXPECT_EQ(ExceptionText(
                  [&] {
                      VColour::GetRequiredColourAttribute("fg-color", node.Root(), style.Root(), context,
                                                          "button");
                  }),
              "button: Attribute (fg-color) required not defined(jucevelkarolib/src/VColour:189)");
}

} // namespace
