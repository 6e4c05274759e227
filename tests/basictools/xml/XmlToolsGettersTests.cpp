/*
 * Pins down how the xml_tools getters turn attribute text into bools, strings and version numbers,
 * and the message that goes with each refusal. Cases that need XML go through the fixture: Parse
 * loads a document, Attr looks up an attribute of its root element, and the result goes to the
 * getter under test. Parse has to run before Attr, and each further Parse replaces the text that
 * earlier nodes and attributes point into. Refusals are mostly compared by message; numeric
 * failures in a version are checked by exception type alone.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"

using XmlTestSupport::ExpectThrowsMessage;
using XmlTestSupport::MessageOf;

namespace
{

// One element whose attributes the cases read; the text outlives the document.
class XmlToolsGettersTest : public ::testing::Test
{
protected:
    // The returned root and its attributes refer to mText, so a second call leaves the results of
    // the first one stale. Cases that parse in a loop fetch their node or attribute anew on every
    // pass.
    xml_tools::Node* Parse(const std::string& xml)
    {
        // The parser works in place: it writes terminators into the buffer and its nodes keep
        // pointers into it. The argument is often a temporary, so the text is copied into a member
        // before it is parsed.
        mText = xml;
        mDocument.parse<0>(mText.data());
        return mDocument.first_node();
    }

    // Gives null when the root has no such attribute, which the fallback cases rely on. The root
    // is dereferenced unchecked, so a document must have been parsed first.
    const xml_tools::Attribute* Attr(const std::string& name)
    {
        return mDocument.first_node()->first_attribute(name.c_str());
    }

    // Must stay declared before mDocument, since members are destroyed in reverse order.
    std::string mText;
    xml_tools::Document mDocument;
};

struct BoolCase
{
    const char* value;
    bool expected;
};

// The whole text must match, with no trimming and no number parsing: "01" and " 1" would both read
// as 1 numerically, yet they are refused.
TEST(XmlToolsParseBool, AcceptsOnlyZeroAndOne)
{
    const BoolCase accepted[] = {{"0", false}, {"1", true}};
    for (const BoolCase& c : accepted)
        EXPECT_EQ(xml_tools::ParseBool(c.value, "node", "attr"), c.expected) << c.value;

    // The refused text is appended unquoted, so for the empty string the message simply ends after
    // the colon and its blank.
    for (const char* refused : {"true", "false", " 1", "1 ", "", "01", "2", "-1", "yes"})
        ExpectThrowsMessage(
            [&] { xml_tools::ParseBool(refused, "knob", "visible"); },
            std::string(
                "Invalid argument for attribute visible in node knob: required 0 or 1 instead of : ") +
                refused);
}

// The exception text ends in a source position in brackets. Only the file name and the closing
// bracket are compared, not the line number, so the case still holds when lines move in that
// source.
TEST(XmlToolsParseBool, ExceptionCarriesThrowSite)
{
    try
    {
        xml_tools::ParseBool("x", "n", "a");
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below sees nothing but the exception of ParseBool.
        FAIL() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        const std::string text = error.what();
        EXPECT_NE(text.find("XmlTools.cpp:"), std::string::npos) << text;
        EXPECT_EQ(text.back(), ')');
    }
}

// A null attribute has no name to report, so that message can name only the node, while a bad
// value names both the attribute and the node.
TEST_F(XmlToolsGettersTest, GetBoolNamesTheNodeForAMissingAttributeAndTheAttributeForABadValue)
{
    Parse(R"(<knob on="1" off="0" bad="yes"/>)");
    EXPECT_TRUE(xml_tools::GetBool(Attr("on"), "knob"));
    EXPECT_FALSE(xml_tools::GetBool(Attr("off"), "knob"));
    ExpectThrowsMessage([&] { xml_tools::GetBool(nullptr, "knob"); }, "Attribute empty for node knob");
    ExpectThrowsMessage([&] { xml_tools::GetBool(Attr("bad"), "knob"); },
                        "Invalid argument for attribute bad in node knob: required 0 or 1 instead of : yes");
}

TEST_F(XmlToolsGettersTest, GetBoolWithConstantsRoundsNamedConstantsHalfAwayFromZero)
{
    const xml_tools::Constants constants = {{"one", 1.0},      {"sixTenths", 0.6}, {"zero", 0.0},
                                            {"minus04", -0.4}, {"half", 0.5},      {"one49", 1.49}};
    struct Case
    {
        const char* value;
        bool expected;
    };
    const Case cases[] = {{"one", true},  {"sixTenths", true}, {"zero", false}, {"minus04", false},
                          {"half", true}, {"one49", true},     {"0", false},    {"1", true}};
    for (const Case& c : cases)
    {
        Parse(std::string("<e v=\"") + c.value + "\"/>");
        EXPECT_EQ(xml_tools::GetBoolWithConstants(Attr("v"), "e", constants), c.expected) << c.value;
    }
}

// Shows where rounding leaves the range: -0.5 becomes -1 and 1.5 becomes 2. Rounding half to even
// would turn -0.5 into 0 and accept it as false.
TEST_F(XmlToolsGettersTest, GetBoolWithConstantsRefusesConstantsThatRoundOutsideZeroAndOne)
{
    const xml_tools::Constants constants = {{"two", 2.0}, {"minusHalf", -0.5}, {"big", 1.5}};
    struct Case
    {
        const char* value;
        // What the message ends with: the rounded integer for a known constant, the attribute's
        // own text for a name the table does not hold.
        const char* shownValue;
    };
    const Case cases[] = {{"two", "2"}, {"minusHalf", "-1"}, {"big", "2"}, {"unknown", "unknown"}};
    for (const Case& c : cases)
    {
        Parse(std::string("<e v=\"") + c.value + "\"/>");
        ExpectThrowsMessage(
            [&] { xml_tools::GetBoolWithConstants(Attr("v"), "e", constants); },
            std::string("Invalid argument for attribute v in node e: required 0 or 1 instead of : ") +
                c.shownValue);
    }
    ExpectThrowsMessage([&] { xml_tools::GetBoolWithConstants(nullptr, "e", constants); },
                        "Attribute empty for node e");
}

// A variable's text may be a literal or the name of a constant: "$flag" leads to "SHOW", that to
// 1.0 and so to true. "SHOW" itself is no variable and is found directly among the constants. If
// variables were consulted before the literals, "1" would lead to "HIDE" and come out false.
TEST_F(XmlToolsGettersTest, GetBoolWithVariablesResolvesVariablesBeforeConstants)
{
    const xml_tools::Constants constants = {{"SHOW", 1.0}, {"HIDE", 0.0}, {"one", 5.0}};
    const xml_tools::Variables variables = {
        {"$flag", "SHOW"}, {"$off", "HIDE"}, {"$lit", "1"}, {"1", "HIDE"}};
    struct Case
    {
        const char* value;
        bool expected;
    };
    // "1" is taken as it stands although a variable of that name exists;
    // "$lit" resolves to the literal "1".
    const Case cases[] = {{"1", true},     {"0", false},   {"$flag", true},
                          {"$off", false}, {"SHOW", true}, {"$lit", true}};
    for (const Case& c : cases)
    {
        Parse(std::string("<e v=\"") + c.value + "\"/>");
        EXPECT_EQ(xml_tools::GetBoolWithVariables(Attr("v"), "e", constants, variables), c.expected)
            << c.value;
    }
}

// The reported text depends on how far the lookup gets. "$word" resolves to "maybe", which is
// neither a literal nor a constant, and the message then shows "$word" as written in the XML, not
// "maybe".
TEST_F(XmlToolsGettersTest, GetBoolWithVariablesNamesTheUnresolvedTextWhenNothingDecides)
{
    const xml_tools::Constants constants = {{"TWO", 2.0}};
    const xml_tools::Variables variables = {{"$word", "maybe"}, {"$two", "TWO"}};
    Parse(R"(<e a="$word" b="$two" c="plain"/>)");
    const std::string prefix = "Invalid argument for attribute ";
    ExpectThrowsMessage([&] { xml_tools::GetBoolWithVariables(Attr("a"), "e", constants, variables); },
                        prefix + "a in node e: required 0 or 1 instead of : $word");
    // A constant that rounds to 2 shows the rounded value.
    ExpectThrowsMessage([&] { xml_tools::GetBoolWithVariables(Attr("b"), "e", constants, variables); },
                        prefix + "b in node e: required 0 or 1 instead of : 2");
    ExpectThrowsMessage([&] { xml_tools::GetBoolWithVariables(Attr("c"), "e", constants, variables); },
                        prefix + "c in node e: required 0 or 1 instead of : plain");
    ExpectThrowsMessage([&] { xml_tools::GetBoolWithVariables(nullptr, "e", constants, variables); },
                        "Attribute empty for node e");
}

TEST(XmlToolsThrowNodeRequired, MessageHasTrailingBlankAndOptionalContext)
{
    xml_tools::Document document;
    // With a node present the call has to return normally; an exception here would escape and fail
    // the test. The node belongs to the document's pool, so it is not released by hand.
    xml_tools::ThrowNodeRequired(document.allocate_node(rapidxml::node_element, "x"), "f.cpp", 1, "x", "ctx");

    struct Case
    {
        const char* context;
        const char* expected;
    };
    // A context is put in front with a colon and a blank; an empty one adds neither. The blank
    // after "defined" stands before the bracket of the throw site.
    const Case cases[] = {{"", "Node (slider) required not defined "},
                          {"Preset view", "Preset view: Node (slider) required not defined "}};
    for (const Case& c : cases)
    {
        try
        {
            // File and line are arguments, so the message reports the caller's position, here
            // (caller.cpp:42), and not the place of the throw statement.
            xml_tools::ThrowNodeRequired(nullptr, "caller.cpp", 42, "slider", c.context);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_EQ(std::string(error.what()), std::string(c.expected) + "(caller.cpp:42)");
        }
    }
}

// Ids 0 to 3 are the accepted range; 4 and -1 probe the first value beyond each end.
TEST(XmlToolsGetAttributeName, MapsTheFourIdentifiersAndRefusesOthers)
{
    const std::pair<int, const char*> names[] = {{0, "item"}, {1, "path"}, {2, "id"}, {3, "name"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(xml_tools::GetAttributeName(id), name);
    for (int id : {4, -1, 100})
        ExpectThrowsMessage([&] { xml_tools::GetAttributeName(id); },
                            "Attribute name not defined for id " + std::to_string(id));
}

// Duplicate attribute names survive parsing in document order, so "twice" reads as "one". An
// attribute that is present but empty yields an empty text and does not count as missing.
TEST_F(XmlToolsGettersTest, GetAttributeValueReadsTheFirstAttributeOfThatName)
{
    xml_tools::Node* node = Parse(R"(<e first="a" empty="" twice="one" twice="two"/>)");
    EXPECT_EQ(xml_tools::GetAttributeValue(node, "first"), "a");
    EXPECT_EQ(xml_tools::GetAttributeValue(node, "empty"), "");
    EXPECT_EQ(xml_tools::GetAttributeValue(node, "twice"), "one");
    EXPECT_EQ(xml_tools::GetAttributeValue(node, ""), "a"); // empty name: the first attribute
    // Names compare exactly: neither case nor a prefix matches.
    ExpectThrowsMessage([&] { xml_tools::GetAttributeValue(node, "First"); },
                        "Attribute (First) required not defined");
    ExpectThrowsMessage([&] { xml_tools::GetAttributeValue(node, "fir"); },
                        "Attribute (fir) required not defined");

    // Without any attribute even the empty name finds nothing. A null node is refused with the
    // same message as a missing attribute, so callers need not tell the two apart.
    xml_tools::Node* bare = Parse("<e/>");
    ExpectThrowsMessage([&] { xml_tools::GetAttributeValue(bare, ""); }, "Attribute () required not defined");
    ExpectThrowsMessage([&] { xml_tools::GetAttributeValue(nullptr, "x"); },
                        "Attribute (x) required not defined");
}

// An attribute that is there but empty is read as empty: only a missing one
// takes the fallback.
TEST_F(XmlToolsGettersTest, OptionalReadingsFallBackOnlyForAMissingAttribute)
{
    xml_tools::Node* node = Parse(R"(<e first="a" empty="" twice="one" twice="two"/>)");
    const struct
    {
        const char* name;
        // Expected reading without a fallback, where a missing attribute also comes out as empty.
        const char* value;
        // Expected reading when "fallback" is supplied; it differs from value only in the rows
        // whose attribute is missing.
        const char* orFallback;
    } cases[] = {
        {"first", "a", "a"},       {"empty", "", ""},       {"twice", "one", "one"},
        {"First", "", "fallback"}, {"fir", "", "fallback"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(xml_tools::OptionalAttributeValue(*node, c.name), c.value) << c.name;
        EXPECT_EQ(xml_tools::ValueOr(Attr(c.name)), c.value) << c.name;
        EXPECT_EQ(xml_tools::ValueOr(Attr(c.name), "fallback"), c.orFallback) << c.name;
    }
}

TEST_F(XmlToolsGettersTest, GetVersionReadsThreeNumbers)
{
    struct Case
    {
        const char* version;
        int major, minor, patch;
    };
    const Case cases[] = {{"2.1.0", 2, 1, 0},
                          {"1.2.3.4", 1, 2, 3},
                          {" 3. 4.5x", 3, 4, 5},
                          {"10.20.30", 10, 20, 30},
                          {"-1.0.7", -1, 0, 7}};
    for (const Case& c : cases)
    {
        xml_tools::Node* node = Parse(std::string("<e version=\"") + c.version + "\"/>");
        // No case expects -99, so a number that GetVersion leaves unwritten shows up as a
        // mismatch.
        int major = -99, minor = -99, patch = -99;
        EXPECT_TRUE(xml_tools::GetVersion(node, major, minor, patch)) << c.version;
        EXPECT_EQ(major, c.major) << c.version;
        EXPECT_EQ(minor, c.minor) << c.version;
        EXPECT_EQ(patch, c.patch) << c.version;
    }
}

TEST_F(XmlToolsGettersTest, GetVersionRefusesMalformedVersions)
{
    struct Case
    {
        const char* version;
        const char* message;
    };
    // The message tells which dot is absent: "2" lacks the first one, "2.1" the second.
    const Case dots[] = {
        {"2", "Version without . : 2"}, {"", "Version without . : "}, {"2.1", "Version without 2 . : 2.1"}};
    int major = 0, minor = 0, patch = 0;
    for (const Case& c : dots)
    {
        xml_tools::Node* node = Parse(std::string("<e version=\"") + c.version + "\"/>");
        ExpectThrowsMessage([&] { xml_tools::GetVersion(node, major, minor, patch); }, c.message);
    }

    // All of these contain both dots, so they get past the dot checks and fail on a number; "1.2."
    // and "1..2" each leave one part without digits.
    for (const char* notNumber : {"a.1.2", "1.b.2", "1.2.", "1..2"})
    {
        xml_tools::Node* node = Parse(std::string("<e version=\"") + notNumber + "\"/>");
        EXPECT_THROW(xml_tools::GetVersion(node, major, minor, patch), std::invalid_argument) << notNumber;
    }
    // The middle part has the right form but is larger than an int can hold, which is a different
    // exception type from text that is no number.
    xml_tools::Node* huge = Parse(R"(<e version="1.99999999999.0"/>)");
    EXPECT_THROW(xml_tools::GetVersion(huge, major, minor, patch), std::out_of_range);

    // "Version" differs from "version" in case alone and therefore counts as missing.
    xml_tools::Node* missing = Parse(R"(<e Version="1.2.3"/>)");
    ExpectThrowsMessage([&] { xml_tools::GetVersion(missing, major, minor, patch); },
                        "Attribute (version) required not defined");
}

} // namespace
