/*
 * Checks how BuildPredefinedStylesNode turns a predefined-styles element into the builder's style
 * table, and how elements later draw attributes from that table. Tests feed XML text to the
 * builder, then look at the shared mStyles table, the constants or the message of the thrown
 * error. Definitions are read in document order, so a base has to stand before the styles derived
 * from it, and styles already read stay in the table across later reads and failures. The last
 * tests go the other way: they look up a style from an element and check that the element's own
 * attributes win.
 */
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace BuilderTest
{
namespace
{

// Fixture with one builder per test. The style table and the constants live in that builder, so
// successive Read calls add to the same state and a title defined twice within one test would be
// refused.
class Styles : public Fixture
{
protected:
    // Wraps the given elements in a predefined-styles node and builds them. The parsed document is
    // local and gone when this returns, so whatever a test inspects afterwards has to be held by
    // the style table itself.
    void Read(const std::string& children)
    {
        Xml xml("<predefined-styles>" + children + "</predefined-styles>");
        mBuilder.BuildPredefinedStylesNode(xml.Root());
    }

    // "name=value" of every attribute of a style, in order.
    std::vector<std::string> Attributes(const std::string& style) const
    {
        const Node* node = mBuilder.GetShared().mStyles.Find(style);
        // Not fatal: a missing style is reported by name and the caller then compares against an
        // empty list, without a null node being read.
        EXPECT_NE(node, nullptr) << style;
        std::vector<std::string> result;
        if (node != nullptr)
            for (const auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute())
                result.push_back(std::string(a->name()) + "=" + a->value());
        return result;
    }

    TestBuilder mBuilder;
};

using Strings = std::vector<std::string>;

TEST_F(Styles, DerivedStyleMergesAttributesLastWriterWinning)
{
    // A derived style lists the inherited attributes it does not override, then its own in written
    // order. For knob, base gives x=1, y=2 is replaced, and w=40, y=3 follow. The title attribute
    // is not carried into a derived style, while the plain base keeps its own.
    Read("<predefined-style title='base' x='1' y='2'><graphics kind='base'/></predefined-style>"
         "<predefined-style title='knob:base' w='40' y='3'><graphics kind='own'/></predefined-style>"
         "<predefined-style title='big:knob' w='80'/>");
    EXPECT_EQ(Attributes("base"), (Strings{"title=base", "x=1", "y=2"}));
    EXPECT_EQ(Attributes("knob"), (Strings{"x=1", "w=40", "y=3"}));
    // Two levels deep: knob holds x=1, w=40, y=3, so big inherits x and y, drops w=40 and puts
    // w=80 at the end.
    EXPECT_EQ(Attributes("big"), (Strings{"x=1", "y=3", "w=80"}));
    // Children come from the base, never from the defining element.
    const Node* knob = mBuilder.GetShared().mStyles.Find("knob");
    // Fatal, because the next lines dereference the child node.
    ASSERT_NE(knob->first_node("graphics"), nullptr);
    EXPECT_STREQ(knob->first_node("graphics")->first_attribute("kind")->value(), "base");
    EXPECT_EQ(knob->first_node("graphics")->next_sibling(), nullptr);
}

TEST_F(Styles, TitleIsResolvedBeforeTheSplit)
{
    // With N standing for big, the title N:base becomes big:base first and is split at the colon
    // afterwards, so the style is stored as big and not as N.
    mBuilder.GetShared().mTextConstants["N"] = "big";
    Read("<predefined-style title='base' a='1'/><predefined-style title='N:base'/>"
         "<predefined-style title=':base' b='2'/>");
    EXPECT_TRUE(mBuilder.GetShared().mStyles.Contains("big"));
    EXPECT_EQ(Attributes(""), (Strings{"a=1", "b=2"}));
}

TEST_F(Styles, StylesOutliveTheDocumentTheyWereReadFrom)
{
    {
        // This document is built by hand instead of through Read, because the test needs access to
        // its text buffer before the document goes away.
        Xml xml("<predefined-styles><predefined-style title='kept' colour='FF00FF00'/></predefined-styles>");
        mBuilder.BuildPredefinedStylesNode(xml.Root());
        // Overwrite the parsed text so a dangling pointer would read garbage.
        std::fill(xml.mText.begin(), xml.mText.end(), 'X');
    }
    EXPECT_EQ(Attributes("kept"), (Strings{"title=kept", "colour=FF00FF00"}));
}

TEST_F(Styles, RefusesMalformedDefinitions)
{
    // The message pins the reason for each refusal. A base must already be defined, so b:a before
    // a fails although a follows. The title is split at its first colon, so a:b:c looks for a base
    // called b:c and fails even though b and c both exist. Element names are matched with their
    // case.
    struct Case
    {
        const char* children;
        std::string message;
    } const cases[] = {
        {"<predefined-style x='1'/>", "Attribute (title) required not defined"},
        {"<predefined-style title='b:a'/><predefined-style title='a'/>",
         "Style    a not found in predefined styles so b can't inherits from"},
        {"<predefined-style title='knob:'/>",
         "Style     not found in predefined styles so knob can't inherits from"},
        {"<predefined-style title='c'/><predefined-style title='b:c'/><predefined-style title='a:b:c'/>",
         "Style    b:c not found in predefined styles so a can't inherits from"},
        {"<predefined-style title='a'/><predefined-style title='a'/>",
         "Style    a already found    in predefined styles"},
        {"<Predefined-Style title='a'/>", "predefined-styles    - Node not existing    Predefined-Style"},
        {"<predef-xml-file/>", "Attribute (filename) required not defined"},
        {"<array><replace/><other/></array>", "Node (predefined-styles) required not defined "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        // A fresh builder for each case, since styles read before a failure stay in the table: the
        // style a from one case would otherwise make a later definition of a a duplicate.
        TestBuilder builder;
        Xml xml(std::string("<predefined-styles>") + c.children + "</predefined-styles>");
        ExpectFailure([&] { builder.BuildPredefinedStylesNode(xml.Root()); }, c.message, kBuilderSource);
    }
}

TEST_F(Styles, ForAndArrayExpandAmongStyles)
{
    // An array assigns only to constants that are already declared, so SIDE has to exist
    // beforehand, while the loop brings its own placeholder i and would refuse one that exists.
    mBuilder.GetShared().mTextConstants["SIDE"] = "";
    Read("<for src='i' from='1' to='2'><predefined-style title='knobi' x='i*10'/></for>"
         "<array><replace src='SIDE' from='a' to='b'/><predefined-styles>"
         "<predefined-style title='panel_SIDE' side='SIDE'/></predefined-styles></array>");
    // The placeholder is replaced as text and the expression is stored unevaluated: i*10 becomes
    // 1*10, not 10.
    EXPECT_EQ(Attributes("knob1"), (Strings{"title=knob1", "x=1*10"}));
    EXPECT_EQ(Attributes("knob2"), (Strings{"title=knob2", "x=2*10"}));
    EXPECT_EQ(Attributes("panel_b"), (Strings{"title=panel_b", "side=b"}));
    // The array leaves its constant at the value of the last pass, whereas the loop removes i when
    // it ends.
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("SIDE"), "b");
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.count("i"), 0u);
}

// Among styles the loop always checks the numeric constants too.
TEST_F(Styles, ForAmongStylesAlwaysUsesNumericConstants)
{
    // Only the numeric table holds NUMBER, so the refusal can come from the numeric check alone,
    // without the test asking for that check.
    mBuilder.GetShared().mNumericConstants["NUMBER"] = 1.0;
    ExpectFailure([&] { Read("<for src='NUMBER' from='0' to='1'><predefined-style title='s'/></for>"); },
                  "<for>: constant NUMBER must not exist !", kUtilsSource);
}

TEST_F(Styles, StyleFileIsIncludedAndACycleRefused)
{
    WriteFile(mResources / "gui_xml" / "styles.xml",
              "<rootnode><predefined-styles><predefined-style title='filed' w='5'/>"
              "</predefined-styles></rootnode>");
    // The second file does not exist. Read still has to return normally, which shows that a
    // missing include does not stop the build.
    Read("<predef-xml-file filename='gui_xml/styles.xml'/><predef-xml-file filename='gui_xml/missing.xml'/>");
    EXPECT_EQ(Attributes("filed"), (Strings{"title=filed", "w=5"}));

    // The file name is used as written, and a file without styles is no error.
    mBuilder.GetShared().mTextConstants["STY"] = "styles";
    // Both STY.xml and styles.xml exist, so the two readings of the name differ visibly: resolving
    // STY would open styles.xml again and the style literal would not appear.
    WriteFile(
        mResources / "gui_xml" / "STY.xml",
        "<rootnode><predefined-styles><predefined-style title='literal'/></predefined-styles></rootnode>");
    WriteFile(mResources / "gui_xml" / "bare.xml", "<rootnode><constants/></rootnode>");
    Read("<predef-xml-file filename='gui_xml/STY.xml'/><predef-xml-file filename='gui_xml/bare.xml'/>");
    EXPECT_TRUE(mBuilder.GetShared().mStyles.Contains("literal"));

    WriteFile(mResources / "gui_xml" / "self.xml",
              "<rootnode><predefined-styles><predef-xml-file filename='gui_xml/self.xml'/>"
              "</predefined-styles></rootnode>");
    // The message gives canonical paths, so the expected text is canonicalised too. The file
    // includes itself, hence the same path on both sides of the arrow.
    const std::string self = fs::weakly_canonical(mResources / "gui_xml" / "self.xml").string();
    ExpectFailure([&] { Read("<predef-xml-file filename='gui_xml/self.xml'/>"); },
                  "Include cycle: " + self + " -> " + self + " is already being read", kBuilderSource);

    WriteFile(mResources / "gui_xml" / "noroot.xml", "<other/>");
    const std::string noRoot = (mResources / "gui_xml" / "noroot.xml").string();
    ExpectFailure([&] { Read("<predef-xml-file filename='gui_xml/noroot.xml'/>"); },
                  "Node (rootnode in file " + noRoot + ") required not defined ", kBuilderSource);
}

TEST_F(Styles, MissingStyleFileIsOnlyLoggedAndAFailureKeepsEarlierStyles)
{
    {
        declarativeui_test::LogCapture log;
        // The style after the missing include must still be read, and the one info line is
        // expected without the file's name.
        Read("<predef-xml-file filename='gui_xml/missing.xml'/><predefined-style title='after'/>");
        EXPECT_EQ(log.Messages("gui", "info"), (Strings{"Read xmlfilecomponent "}));
    }
    EXPECT_TRUE(mBuilder.GetShared().mStyles.Contains("after"));

    // Styles read before a failure stay in the table.
    WriteFile(mResources / "gui_xml" / "broken.xml", "<predefined-styles/>");
    // The file exists but its top element is not rootnode. Unlike a missing file this throws,
    // after the style in front of it has been stored.
    const std::string broken = (mResources / "gui_xml" / "broken.xml").string();
    ExpectFailure(
        [&] { Read("<predefined-style title='before'/><predef-xml-file filename='gui_xml/broken.xml'/>"); },
        "Node (rootnode in file " + broken + ") required not defined ", kBuilderSource);
    EXPECT_TRUE(mBuilder.GetShared().mStyles.Contains("before"));
}

TEST_F(Styles, ElementsReadMissingAttributesFromTheirStyle)
{
    // The base carries a predefined-style attribute naming a style that is not defined. Reading it
    // succeeds, so the attribute is kept as plain data and starts no lookup.
    Read("<predefined-style title='base' x='1' label='from style' predefined-style='other'/>");
    Xml xml("<knob predefined-style='base' x='' w='PW/2'/>");
    const Node* element = xml.Root();
    // The lookup takes the attribute node, not its text, and gives back the style's node, which is
    // then passed next to the element as the second place to search.
    const Node* style =
        UIBuilderUtils::GetPredefinedStyle(element->first_attribute("predefined-style"),
                                           mBuilder.GetShared().mStyles, mBuilder.GetShared().mTextConstants);
    ASSERT_NE(style, nullptr);
    // An empty value on the element wins; the style fills what is missing.
    EXPECT_EQ(UIBuilderUtils::GetAttributeString("x", element, style, {}, "default"), "");
    EXPECT_EQ(UIBuilderUtils::GetAttributeString("label", element, style, {}, "default"), "from style");
    EXPECT_EQ(UIBuilderUtils::GetAttributeString("none", element, style, {}, "default"), "default");

    Xml unknown("<knob predefined-style='nothing'/>");
    ExpectFailure(
        [&]
        {
            UIBuilderUtils::GetPredefinedStyle(unknown.Root()->first_attribute("predefined-style"),
                                               mBuilder.GetShared().mStyles,
                                               mBuilder.GetShared().mTextConstants);
        },
        "Style nothing not existing", kUtilsSource);
}

TEST_F(Styles, AnElementReaderReadsTheElementBeforeItsStyleThroughTheContextsConstants)
{
    mBuilder.GetShared().mNumericConstants["PW"] = 200.0;
    mBuilder.GetShared().mTextConstants["LABEL"] = "resolved";
    Read("<predefined-style title='base' w='PW/4' label='LABEL' on='1'/>");
    // Both the element and its style give w. The element's PW/2 yields 200/2 = 100, while the
    // style's PW/4 would yield 50, so the result tells which one was read.
    Xml xml("<knob predefined-style='base' w='PW/2'/>");
    const UIBuilderUtils::ElementReader reader(xml.Root(), mBuilder.GetShared(), "knob k");
    ASSERT_NE(reader.GetStyle(), nullptr);
    EXPECT_EQ(reader.GetElementName(), "knob");
    EXPECT_EQ(reader.Int("w", 0), 100);
    EXPECT_EQ(reader.String("label"), "resolved");
    EXPECT_TRUE(reader.Bool("on", false));
    // Neither the element nor the style has h, so the typed getter falls back to the default it
    // was given.
    EXPECT_FALSE(reader.Has("h"));
    EXPECT_EQ(reader.Float("h", 3.5f), 3.5f);

    Xml unknown("<knob predefined-style='nothing'/>");
    ExpectFailure([&] { UIBuilderUtils::ElementReader(unknown.Root(), mBuilder.GetShared()); },
                  "Style nothing not existing", kUtilsSource);
    // A null element is refused with the context text in the message, so the caller can tell which
    // control was meant.
    ExpectFailure([&] { UIBuilderUtils::ElementReader(nullptr, mBuilder.GetShared(), "knob k"); },
                  "No element for knob k", kUtilsSource);
}

// Colours come from the element before its style, named through the skin's
// colour constants; a required one that neither has fails with the context.
TEST_F(Styles, AnElementReaderReadsColoursFromTheElementBeforeItsStyle)
{
    mBuilder.GetShared().mColourConstants["ACCENT"] = juce::Colour(0xFF102030u);
    // Only bg is given in both places: fg shows the style being used through ACCENT, and bg shows
    // the element's literal colour overriding it.
    Read("<predefined-style title='base' fg='ACCENT' bg='ACCENT'/>");
    Xml xml("<knob predefined-style='base' bg='FF405060'/>");
    const UIBuilderUtils::ElementReader reader(xml.Root(), mBuilder.GetShared());
    // Differs from both colours above, so a getter that wrongly fell back would be noticed.
    const juce::Colour fallback(0xFF000001u);
    EXPECT_EQ(reader.Colour("fg", fallback), juce::Colour(0xFF102030u));
    EXPECT_EQ(reader.RequiredColour("fg", "knob k"), juce::Colour(0xFF102030u));
    EXPECT_EQ(reader.Colour("bg", fallback), juce::Colour(0xFF405060u));
    EXPECT_EQ(reader.Colour("border", fallback), fallback);
    // The same absent attribute gives the fallback through Colour but throws through
    // RequiredColour, and the error names the colour source instead of the builder utilities.
    ExpectFailure([&] { (void)reader.RequiredColour("border", "knob k"); },
                  "knob k: Attribute (border) required not defined", "jucevelkarolib/src/VColour");
}

} // namespace
} // namespace BuilderTest
