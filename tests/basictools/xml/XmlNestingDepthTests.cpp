#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "basictools/xml/XmlNestingDepth.h"

namespace
{

struct DepthCase
{
    const char* what;
    std::string text;
    bool fullParse;
    std::size_t expected;
};

// Names the case in test listings and failures.
void PrintTo(const DepthCase& c, std::ostream* out)
{
    *out << c.what;
}

class XmlNestingDepthTest : public ::testing::TestWithParam<DepthCase>
{
};

// What looks like a tag inside a value, a comment, CDATA, a DOCTYPE or a
// processing instruction must not count, and what the parser does descend
// into must: a scanner that counts less than the parser lets a deep file
// through to the recursion.
TEST_P(XmlNestingDepthTest, CountsTheLevelsTheParserDescends)
{
    const DepthCase& c = GetParam();
    EXPECT_EQ(xml_tools::MeasureXmlNestingDepth(c.text.c_str(), c.fullParse, 1000), c.expected);
}

const DepthCase kDepthCases[] = {
    {"empty text", "", false, 0},
    {"one empty element", "<a/>", false, 0},
    {"one element with contents", "<a></a>", false, 1},
    {"siblings do not add up", "<a><b></b><c></c><d/></a>", false, 2},
    {"three levels with text between", "<a>x<b> y <c>z</c></b></a>", false, 3},
    {"byte order mark", "\xEF\xBB\xBF<a><b></b></a>", false, 2},
    {"tags inside a double-quoted value", "<a v=\"<b><c>\"><d></d></a>", false, 2},
    {"tags inside a single-quoted value", "<a v='<b x=\"y\">'></a>", false, 1},
    {"tags inside a comment", "<a><!-- <b><c><d> --></a>", false, 1},
    {"tags inside CDATA", "<a><![CDATA[<b><c>]]></a>", false, 1},
    {"tags inside a DOCTYPE subset", "<!DOCTYPE a [<!ENTITY x \"<b>\">]><a></a>", false, 1},
    {"tags inside a processing instruction", "<a><?pi <b><c> ?></a>", false, 1},
    {"declaration skipped to the first ?>", "<?xml v=\"?>\"?><a></a>", false, 0},
    {"declaration read by its attributes", "<?xml v=\"?>\"?><a></a>", true, 1},
    {"closing tags return upwards", "<a><b></b></a><c><d><e></e></d></c>", false, 3},
    {"a closing tag without its name still closes", "<a><b></></a>", false, 2},
    {"elements after an error are not descended into", "<a><b x=1><c><d></d></c></b></a>", false, 1},
    {"text before the first element stops the parser", "x<a><b></b></a>", false, 0},
    {"an unknown <! node is skipped to its >", "<a><!x <b> ><c></c></a>", false, 2},
    {"an unclosed element counts as far as it goes", "<a><b><c>", false, 3},
    {"a value without its closing quote ends the scan", "<a><b v=\"<c><d>", false, 1},
    {"a value holding the other quote", "<a><b v='\"'><c></c></b></a>", false, 3},
};

INSTANTIATE_TEST_SUITE_P(Table, XmlNestingDepthTest, ::testing::ValuesIn(kDepthCases));

TEST(XmlNestingDepth, StopsCountingJustAboveTheLimit)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<e>";
    EXPECT_EQ(xml_tools::MeasureXmlNestingDepth(text.c_str(), false, 256), 257u);
}

} // namespace
