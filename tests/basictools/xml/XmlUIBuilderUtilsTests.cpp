/*
 * Checks two UIBuilderUtils helpers: the guard that throws for a missing attribute, and the
 * replacement of constant names inside a text. The second is table driven: each row of
 * kResolveCases becomes one parameterised test that resolves its text against its own table.
 * Together the rows fix the order of work: a match of the whole text comes first, then substrings
 * are replaced name by name.
 */
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"

namespace
{

TEST(XmlUIBuilderUtilsTest, CheckRequiredAttributeNamesTheAttributeWithoutTrailingBlank)
{
    rapidxml::xml_document<> document;
    // An attribute that exists must pass without an exception, which would otherwise end the test
    // here.
    UIBuilderUtils::CheckRequiredAttribute(document.allocate_attribute("x", "1"), "f.cpp", 1, "x", "");

    struct Case
    {
        const char* context;
        const char* expected;
    };
    const Case cases[] = {{"", "Attribute (width) required not defined(widget.cpp:7)"},
                          {"Knob", "Knob: Attribute (width) required not defined(widget.cpp:7)"}};
    for (const Case& c : cases)
    {
        try
        {
            UIBuilderUtils::CheckRequiredAttribute(nullptr, "widget.cpp", 7, "width", c.context);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()), c.expected);
        }
    }
}

struct ResolveCase
{
    const char* what;
    // A std::map iterates in ascending key order, which the rows about the order of names depend
    // on.
    std::map<std::string, std::string> table;
    const char* text;
    const char* expected;
};

// Names the case in test listings and failures.
void PrintTo(const ResolveCase& c, std::ostream* out)
{
    *out << c.what;
}

class XmlUIBuilderUtilsResolveTest : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(XmlUIBuilderUtilsResolveTest, ResolvesConstants)
{
    const ResolveCase& c = GetParam();
    EXPECT_EQ(UIBuilderUtils::ResolveConstants(c.text, c.table), c.expected) << c.what;
}

// The row giving "final" runs through all stages: "_xz" is no name, "A" does not occur in it, "_x"
// turns it into "Az", "z" into "A", and that result is itself a name, so its replacement comes
// out.
const ResolveCase kResolveCases[] = {
    {"empty table", {}, "abc", "abc"},
    {"nothing matches", {{"$x", "1"}}, "abc", "abc"},
    {"whole text is a name", {{"$w", "120"}}, "$w", "120"},
    {"whole-name match is not resolved further", {{"$a", "$b"}, {"$b", "final"}}, "$a", "$b"},
    {"substring replaced", {{"$w", "120"}}, "w=$w;", "w=120;"},
    {"every occurrence replaced", {{"$w", "1"}}, "$w+$w+$w", "1+1+1"},
    {"inserted text is not scanned again", {{"a", "aa"}}, "a-a", "aa-aa"},
    {"overlapping occurrence after a replacement is skipped", {{"aa", "b"}}, "aaa", "ba"},
    // "$a" sorts before "$ab", so it takes the longer name's place first.
    {"names apply in ascending order", {{"$a", "x"}, {"$ab", "y"}}, "[$ab]", "[xb]"},
    {"a later name sees an earlier replacement", {{"$a", "$b"}, {"$b", "2"}}, "<$a>", "<2>"},
    {"an earlier name does not see a later replacement", {{"$a", "1"}, {"$b", "$a"}}, "<$b>", "<$a>"},
    {"result that is a name gives its replacement", {{"A", "final"}, {"_x", "A"}, {"z", ""}}, "_xz", "final"},
    {"replacement by the empty text", {{"$gap", ""}}, "a$gapb", "ab"},
    {"case-sensitive names", {{"$W", "1"}}, "$w", "$w"},
};

INSTANTIATE_TEST_SUITE_P(Table, XmlUIBuilderUtilsResolveTest, ::testing::ValuesIn(kResolveCases));

} // namespace
