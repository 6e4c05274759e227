/*
 * Checks the XML printer by exact output, in two tables and three single tests. Escape and
 * PrintParsed collect what the printer streams into a string, the first for one raw value, the
 * second for a whole parsed document. Each table row runs as a test of its own. The single tests
 * cover what a row cannot hold: a captured log, and trees built in code instead of parsed.
 */
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "basictools/xml/XmlPrinter.h"
#include "basictools/xml/XmlTools.h"

namespace
{

std::string Escape(const std::string& text, char keptQuote)
{
    std::ostringstream out;
    // Passing both ends of the range lets a zero byte inside the value through.
    WriteEscapedXmlText(out, text.data(), text.data() + text.size(), keptQuote);
    return out.str();
}

// Takes xml by value because rapidxml parses in place: it writes terminators into the buffer and
// its nodes point there. The copy lives until the function returns, so it is still there when the
// tree is printed.
std::string PrintParsed(std::string xml, bool full = false)
{
    xml_tools::Document document;
    // parse_full keeps the declaration, comments, DOCTYPE and processing instructions, which
    // parse<0> drops. The flags are a template argument, so a run-time bool has to pick between
    // two calls.
    if (full)
        document.parse<rapidxml::parse_full>(xml.data());
    else
        document.parse<0>(xml.data());
    std::ostringstream out;
    PrintXmlNode(out, &document, 0);
    return out.str();
}

struct EscapeCase
{
    const char* what;
    std::string input;
    // The quote character to write unchanged; with 0 both kinds become references.
    char keptQuote;
    std::string expected;
};

// Names the case in test listings and failures.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.what;
}

class XmlPrinterEscapeTest : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(XmlPrinterEscapeTest, WritesPureAscii)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(Escape(c.input, c.keptQuote), c.expected) << c.what;
}

// The expected numbers are decoded code points: E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. A
// hex escape in a literal takes in every hex digit after it, so a letter that follows one here
// must not be a to f.
const EscapeCase kEscapeCases[] = {
    {"plain text", "abc 123", 0, "abc 123"},
    {"markup characters", "a<b>&c", 0, "a&lt;b&gt;&amp;c"},
    {"both quotes in text", "\"x\" 'y'", 0, "&quot;x&quot; &apos;y&apos;"},
    {"kept double quote", "\"x\" 'y'", '"', "\"x\" &apos;y&apos;"},
    {"kept single quote", "\"x\" 'y'", '\'', "&quot;x&quot; 'y'"},
    {"line feed as reference", "one\ntwo\n", 0, "one&#10;two&#10;"},
    {"tab unchanged, carriage return as reference", "a\tb\rc", 0, "a\tb&#xd;c"},
    {"zero byte as reference", std::string("a\0b", 3), 0, "a&#x0;b"},
    {"other control characters as references", "\x01\x1f\x7f", 0, "&#x1;&#x1f;\x7f"},
    {"2-byte sequence", "caf\xC3\xA9", 0, "caf&#xe9;"},
    {"3-byte sequence", "\xE2\x82\xAC", 0, "&#x20ac;"},
    {"4-byte sequence", "\xF0\x9F\x8E\xB9!", 0, "&#x1f3b9;!"},
    {"highest code point", "\xF4\x8F\xBF\xBF", 0, "&#x10ffff;"},
    {"empty value", "", 0, ""},
    // Broken UTF-8: each broken sequence becomes one U+FFFD and the rest of
    // the value is kept.
    {"lone lead at the end", "caf\xE9", 0, "caf&#xfffd;"},
    {"lone lead before ASCII", "caf\xE9s", 0, "caf&#xfffd;s"},
    {"cut 4-byte sequence", "a\xF0\x9F\x8E", 0, "a&#xfffd;"},
    {"overlong form", "\xC0\x80x", 0, "&#xfffd;x"},
    {"overlong 4-byte form is one broken sequence", "\xF0\x80\x80\x80y", 0, "&#xfffd;y"},
    {"overlong 3-byte form is one broken sequence", "\xE0\x80\x80y", 0, "&#xfffd;y"},
    {"surrogate", "\xED\xA0\x80z", 0, "&#xfffd;z"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, "&#xfffd;"},
    {"stray continuation bytes", "\x80\xBF", 0, "&#xfffd;&#xfffd;"},
    {"invalid lead byte", "\xFF<", 0, "&#xfffd;&lt;"},
    {"invalid lead byte owns no continuation bytes", "\xF8\x80\x80", 0, "&#xfffd;&#xfffd;&#xfffd;"},
    {"highest 3-byte lead owns its continuation byte", "\xEF\xBFx", 0, "&#xfffd;x"},
    {"highest 4-byte lead beyond U+10FFFF is one broken sequence", "\xF7\xBF\xBF\xBFq", 0, "&#xfffd;q"},
    {"valid after broken", "\xE9\xC3\xA9", 0, "&#xfffd;&#xe9;"},
};

// Tests are numbered by row, so a row added in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, XmlPrinterEscapeTest, ::testing::ValuesIn(kEscapeCases));

TEST(XmlPrinterTest, ReportsBrokenUtf8WithOneWarningPerValue)
{
    XmlTestSupport::ScratchFolder scratch;
    // Built after scratch, so it is destroyed first, while its folder still exists, and before
    // Escape, so the warning is caught.
    XmlTestSupport::LogCapture log(scratch.GetPath());
    Escape("\xE9 and \xFF", 0);
    Escape("fine \xC3\xA9", 0);
    // E9 before a blank and FF make the 2 broken sequences of the first value; the second value is
    // valid and adds no line. ASSERT ends the test on a mismatch, so GetLines()[0] below is read
    // only when it exists.
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_TRUE(log.Contains("internal", "warning", "2 broken sequence(s) written as U+FFFD"))
        << log.GetLines()[0];
}

TEST(XmlPrinterTest, QuotesAttributeValuesByTheirContent)
{
    xml_tools::Document document;
    xml_tools::Node* node = xml_tools::AppendNode(&document, "e", nullptr);
    xml_tools::AppendAttribute(&document, node, "plain", "it's");
    xml_tools::AppendAttribute(&document, node, "both", "say \"it's\"");
    xml_tools::AppendAttribute(&document, node, "empty", "");
    std::ostringstream out;
    PrintXmlAttributes(out, node);
    // An apostrophe alone leaves double quotes in use. A value with both kinds goes into single
    // quotes, so only its apostrophe has to become a reference.
    EXPECT_EQ(out.str(), " plain=\"it's\" both='say \"it&apos;s\"' empty=\"\"");
}

TEST(XmlPrinterTest, ElementWithAValueOfItsOwnWritesItInline)
{
    // A tree built in code can hold an element value without a text child.
    xml_tools::Document document;
    xml_tools::Node* node = xml_tools::AppendNode(&document, "e", nullptr);
    xml_tools::AppendAttribute(&document, node, "a", "1");
    node->value("x & y");
    std::ostringstream out;
    PrintXmlNode(out, node, 1);
    // Depth 1 gives the one leading tab. The output ends with a single line feed, while the rows
    // of the layout table, which print a document, end with two.
    EXPECT_EQ(out.str(), "\t<e a=\"1\">x &amp; y</e>\n");
}

struct LayoutCase
{
    const char* what;
    const char* input;
    bool fullParse;
    const char* expected;
};

// Names the case in test listings and failures.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.what;
}

class XmlPrinterLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(XmlPrinterLayoutTest, IndentsWithTabs)
{
    const LayoutCase& c = GetParam();
    EXPECT_EQ(PrintParsed(c.input, c.fullParse), c.expected) << c.what;
}

// The rows with fullParse false hold only elements, attributes and text. In the last row the
// targets xml and XmL are dropped while xmlx stays, so the reserved target is matched whole and
// regardless of letter case.
const LayoutCase kLayoutCases[] = {
    {"empty element in short form", "<a x='1'/>", false, "<a x=\"1\"/>\n\n"},
    {"element with empty content in short form", "<a></a>", false, "<a/>\n\n"},
    {"only a text child stays on one line", "<a>some &amp; text</a>", false, "<a>some &amp; text</a>\n\n"},
    {"nested elements", "<a><b><c/></b><d>t</d></a>", false,
     "<a>\n\t<b>\n\t\t<c/>\n\t</b>\n\t<d>t</d>\n</a>\n\n"},
    {"mixed content puts text on its own line", "<a>x<b/>y</a>", false, "<a>\n\tx\n\t<b/>\n\ty\n</a>\n\n"},
    {"several top-level nodes", "<a/><b/>", false, "<a/>\n<b/>\n\n"},
    {"unescaped kinds", "<?xml version='1.0'?><!DOCTYPE r><r><!--a<b--><![CDATA[x<y&z]]><?pi do it?></r>",
     true,
     "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<r>\n\t<!--a<b-->\n\t<![CDATA[x<y&z]]>\n\t<?pi do "
     "it?>\n</r>\n\n"},
    // The target's terminator overwrites the first byte of a value that
    // follows it without a blank: that byte is gone, never printed.
    {"processing instruction value glued to its target", "<r><?pi/x?></r>", true,
     "<r>\n\t<?pi x?>\n</r>\n\n"},
    // Written as "<?xml?>" it would read back as a processing instruction.
    {"declaration without attributes", "<?xml ?><r/>", true, "<?xml ?>\n<r/>\n\n"},
    // Written as "<?xml ?>" it would read back as a declaration.
    {"processing instruction with the reserved target", "<?xml?><r><?XmL/v?><?xmlx y?></r>", true,
     "<r>\n\t<?xmlx y?>\n</r>\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, XmlPrinterLayoutTest, ::testing::ValuesIn(kLayoutCases));

} // namespace
