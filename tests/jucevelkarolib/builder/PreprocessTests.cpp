/*
 * Checks how PreprocessXmlNode walks an element's children, expanding for, if, with, array and
 * replace and handing the resulting elements to a callback. The fixture's Walk records what is
 * handed on, resolving constants inside the callback, so the recorded list shows both the order of
 * the elements and the values in force at each one. Loops and with nodes define constants for the
 * time of their children, while arrays assign to constants declared beforehand and leave the last
 * value in them. Both work on the text and numeric tables shared through the fixture's builder, so
 * what one walk leaves behind can influence the next. Other tests cover refusals, the source
 * places named in messages, and logging.
 */
#include <regex>
#include <string>
#include <vector>

#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace BuilderTest
{
namespace
{

using UIBuilderUtils::kPublishNumbers;

// Walks <root>…</root> and writes, per element handed on, its name and its
// "v" attribute with the text constants in force at that moment.
class Preprocess : public Fixture
{
protected:
    // Returns one entry per element: the name, then =text for a v attribute, then #number for an n
    // attribute, so an element with both can read a=txt#6. The values must be worked out inside
    // the callback, because a loop's placeholder is gone once the walk returns. An exception from
    // a directive or from evaluating n passes through to the caller.
    std::vector<std::string> Walk(const std::string& children, unsigned flags = 0,
                                  const std::string& elementName = std::string())
    {
        mXml = std::make_unique<Xml>("<root>" + children + "</root>");
        std::vector<std::string> seen;
        UIBuilderUtils::PreprocessXmlNode(
            *mXml->Root(), mBuilder.GetShared(), elementName,
            [&](const Node& node)
            {
                std::string entry = xml_tools::NameOf(node);
                if (const auto* v = node.first_attribute("v"))
                    entry += "=" + UIBuilderUtils::ResolveConstants(v->value(),
                                                                    mBuilder.GetShared().mTextConstants);
                // Evaluated with the numeric constants alone, so a placeholder is usable here only
                // if it was published as a number. The cast drops any fraction.
                if (const auto* n = node.first_attribute("n"))
                    entry += "#" + std::to_string(static_cast<int>(UIBuilderUtils::EvaluateExpression(
                                       n->value(), mBuilder.GetShared().mNumericConstants)));
                seen.push_back(entry);
            },
            flags);
        return seen;
    }

    // Declares a constant so that an array may assign to it. The empty default is enough, as each
    // pass overwrites the value.
    void DeclareText(const std::string& name, const std::string& value = "")
    {
        mBuilder.GetShared().mTextConstants[name] = value;
    }

    // Shared by all walks of one test, including the constants they leave behind.
    TestBuilder mBuilder;
    // Owns the document of the latest walk. The next call to Walk replaces it.
    std::unique_ptr<Xml> mXml;
};

// One walk and the entries it must record, written in the format that Walk returns.
struct WalkCase
{
    const char* xml;
    std::vector<std::string> expected;
    unsigned flags = 0;
};

TEST_F(Preprocess, ForRepeatsItsChildrenOncePerValue)
{
    // Bounds are inclusive unless inclusive is 0, and the direction follows from the bounds, so 3
    // to 1 counts down. Letters take the case of from: a to D gives a, b, c, d and C to a gives C,
    // B, A. Fractions are cut off, so 1.9 to 4.2 runs from 1 to 4. Equal bounds give one pass, or
    // none when the end is excluded.
    const WalkCase cases[] = {
        {"<for src='i' from='1' to='3'><a v='i'/></for>", {"a=1", "a=2", "a=3"}},
        {"<for src='i' from='1' to='3' inclusive='0'><a v='i'/></for>", {"a=1", "a=2"}},
        {"<for src='i' from='3' to='1'><a v='i'/></for>", {"a=3", "a=2", "a=1"}},
        {"<for src='c' from='a' to='D'><a v='c'/></for>", {"a=a", "a=b", "a=c", "a=d"}},
        {"<for src='c' from='C' to='a'><a v='c'/></for>", {"a=C", "a=B", "a=A"}},
        {"<for src='i' from='1.9' to='4.2'><a v='i'/></for>", {"a=1", "a=2", "a=3", "a=4"}},
        {"<for src='i' from='0' to='10' inc='5'><a v='i'/></for>", {"a=0", "a=5", "a=10"}},
        {"<for src='i' from='2' to='2'><a v='i'/></for>", {"a=2"}},
        {"<for src='i' from='2' to='2' inclusive='0'><a v='i'/></for>", {}},
        {"<for src='i' from='1' to='3' src2='j' from2='a' to2='c'><a v='i-j'/></for>",
         {"a=1-a", "a=2-b", "a=3-c"}},
        // Sources ending on different passes: the loop stops at the first end.
        {"<for src='i' from='0' to='4' inc='2' src2='j' from2='1' to2='2'><a v='i/j'/></for>",
         {"a=0/1", "a=2/2"}},
        {"<for src='ROW' from='0' to='1'><for src='COL' from='0' to='1'><a v='ROW.COL'/></for></for>",
         {"a=0.0", "a=0.1", "a=1.0", "a=1.1"}},
        {"<for src='i' from='1' to='2'><a n='i*40'/></for>", {"a#40", "a#80"}, kPublishNumbers},
        // Without a second source a third one is never read.
        {"<for src='i' from='1' to='2' src3='k' from3='0' to3='9'><a v='i'/></for>", {"a=1", "a=2"}},
    };
    // Text constants are cleared before each walk because many cases loop over i, and a leftover i
    // would be refused as already existing. Numeric constants need no clearing: the case that
    // leaves i behind does not publish numbers.
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // A source that outlives an ended one keeps its placeholder.
        mBuilder.GetShared().mTextConstants.clear();
        EXPECT_EQ(Walk(c.xml, c.flags), c.expected);
    }
}

TEST_F(Preprocess, ForPlaceholderLivesOnlyWhileTheLoopRuns)
{
    // The second loop reuses the name i, which works only if the first loop has removed it.
    // Publishing numbers makes the test cover both tables.
    Walk("<for src='i' from='1' to='2'><a/></for><for src='i' from='5' to='5'><b v='i'/></for>",
         kPublishNumbers);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.count("i"), 0u);
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("i"), 0u);
    // Without publishing numbers the placeholder is no numeric constant.
    ExpectFailure([&] { Walk("<for src='i' from='1' to='1'><a n='i'/></for>"); },
                  "Unknown character in expression i", "constant");
}

TEST_F(Preprocess, ForSourceOutlivingTheEndedOneKeepsItsLastValue)
{
    mBuilder.GetShared().mTextConstants.clear();
    // The passes are i=0, j=1 and i=2, j=2. The next step moves i on to 4, but j has run out, so
    // the loop stops without a third pass. Only the ended source is removed, and i stays at 4 in
    // both tables.
    Walk("<for src='i' from='0' to='4' inc='2' src2='j' from2='1' to2='2'><a/></for>", kPublishNumbers);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("i"), "4");
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.at("i"), 4.0);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.count("j"), 0u);
}

TEST_F(Preprocess, ForFirstStepChecksTextConstantsBeforeNumericOnes)
{
    // With WIDTH in both tables the message tells which check came first: the text check ends in
    // two exclamation marks, the numeric one in a single mark.
    DeclareText("WIDTH", "100");
    mBuilder.GetShared().mNumericConstants["WIDTH"] = 100.0;
    ExpectFailure([&] { Walk("<for src='WIDTH' from='0' to='1'><a/></for>", kPublishNumbers); },
                  "<for>: constant WIDTH must not exist !!", kUtilsSource);
    // A source stepped before the conflicting one stays defined.
    ExpectFailure([&] { Walk("<for src='k' from='7' to='8' src2='WIDTH' from2='0' to2='1'><a/></for>"); },
                  "<for>: constant WIDTH must not exist !!", kUtilsSource);
    // Sources are stepped in order and not rolled back, so k already has its first value when
    // WIDTH is refused.
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("k"), "7");
}

// One walk that must throw, with the message expected from it.
struct FailureCase
{
    const char* xml;
    std::string message;
    unsigned flags = 0;
};

TEST_F(Preprocess, RefusesMalformedDirectives)
{
    // WIDTH serves as the existing constant that names collide with. Placeholders are replaced as
    // text, so a name that contains another, or is contained in one, is refused: W and WIDTH2 both
    // conflict with WIDTH, and idx conflicts with i inside the same loop.
    DeclareText("WIDTH", "100");
    // A step has to divide the distance: 0 to 5 by 2 would pass 4 and land on 6. PW collides only
    // when numbers are published, while with checks the numeric table for a double without that
    // flag. In the letter case WIDTH takes three values, so the second source would need y, z and
    // a letter after z.
    const FailureCase cases[] = {
        {"<for src='i' from='1'><a/></for>", "<for>: src needs from and to."},
        {"<for src='i' from='1' to='2' src2='j' to2='3'><a/></for>", "<for>: src2 needs from2 and to2."},
        {"<for from='1' to='2'><a/></for>", "<for>: requires at least one src."},
        {"<for src='i' from='1' to='3' src2='j' from2='1' to2='4'><a/></for>",
         "<for>: All src must have the same number of values (4 values for j conflicts with 3 for previous "
         "srcs."},
        {"<for src='i' from='0' to='10' inc='5' src2='j' from2='1' to2='3'><a/></for>",
         "<for>: All src must have the same number of values (3 values for j conflicts with 2 for previous "
         "srcs."},
        // A zero, negative or overshooting step would never reach "to".
        {"<for src='i' from='0' to='4' inc='0'><a/></for>",
         "<for>: inc of i must be at least 1 and lead from 0 to 4 exactly (got 0)."},
        {"<for src='i' from='0' to='4' inc='-1'><a/></for>",
         "<for>: inc of i must be at least 1 and lead from 0 to 4 exactly (got -1)."},
        {"<for src='i' from='0' to='5' inc='2'><a/></for>",
         "<for>: inc of i must be at least 1 and lead from 0 to 5 exactly (got 2)."},
        {"<for src='i' from='0' to='4' src2='j' from2='0' to2='4' inc2='3'><a/></for>",
         "<for>: inc2 of j must be at least 1 and lead from 0 to 4 exactly (got 3)."},
        {"<for src='i' from='0' to='1/0'><a/></for>", "<for>: to is not an integer in range: 1/0"},
        {"<for src='WIDTH' from='0' to='1'><a/></for>", "<for>: constant WIDTH must not exist !!"},
        {"<for src='W' from='0' to='1'><a/></for>",
         "Conflict in constant names in <for> node (one is a substring of the other): W vs WIDTH "},
        {"<for src='WIDTH2' from='0' to='1'><a/></for>",
         "Conflict in constant names in <for> node (one is a substring of the other): WIDTH2 vs WIDTH "},
        {"<for src='PW' from='0' to='1'><a/></for>", "<for>: constant PW must not exist !", kPublishNumbers},
        {"<for src='i' from='0' to='1' src2='idx' from2='0' to2='1'><a/></for>",
         "Conflict in constant names in <for> node (one is a substring of the other): idx vs i "},
        {"<if><a/></if>", "if: Attribute (constant) required not defined"},
        {"<if constant='2'><a/></if>", "<if>: constant must evaluate to 0 or 1."},
        {"<if constant='-1'><a/></if>", "<if>: constant must evaluate to 0 or 1."},
        {"<if constant='1/0'><a/></if>", "<if>: constant is not an integer in range: 1/0"},
        {"<with src='A'><a/></with>", "<with>: src needs string or double."},
        {"<with src='A' string='x' double='1'><a/></with>", "<with>: src can't have both string and double."},
        {"<with src='A' string='x' src2='B'><a/></with>", "<with>: src2 needs string2 or double2."},
        {"<with src='WIDTH' string='x'><a/></with>", "<with>: constant WIDTH must not exist !!"},
        {"<with src='WID' string='x'><a/></with>",
         "Conflict in constant names in <with> node (one is a substring of the other): WID vs WIDTH "},
        {"<with src='PH' double='1'><a/></with>", "<with>: constant PH must not exist !"},
        {"<array><replace src='N' from='1' to='2'/><a/></array>",
         "Constants N has not be defined in constants"},
        {"<array><replace src='WIDTH' from='1' to='2'/><a/></array>",
         "<array> and <replace> nodes are not supported in this context. Use <for> instead.",
         UIBuilderUtils::kForbidArrays},
        {"<replace/><for src='i' from='0' to='1'/>", "Can't mix <for> and <replace> inside the same node"},
        {"<array><replace src='WIDTH' from='a' to='c' src2='Q' from2='y'/><a/></array>",
         "Can't use letters in array node because it would go after Z."},
        {"<array><replace src='WIDTH' from='0' to='0'><item src='WIDTH'/></replace><a/></array>",
         "Attribute (dest) required not defined"},
    };
    // The cases share the builder, so their order matters. The idx case gets as far as defining i
    // before it fails, and a later case that stepped a loop over i could then be refused for the
    // wrong reason.
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        ExpectFailure([&] { Walk(c.xml, c.flags); }, c.message, kUtilsSource);
    }
    // Not a letter range, so the letter is an expression.
    ExpectFailure([&] { Walk("<for src='c' from='a' to='3'><a/></for>"); },
                  "Unknown character in expression a", "constant");
    ExpectFailure(
        [&] { Walk("<array><group><a/></group><b/></array>"); },
        "Group failed in array: as soon as there is a group, we cant have different children - move it "
        "to a group wihtout replace",
        "ReplaceNodeGetListOfAliasMap");
    // That message names a fixed place of its own.
    try
    {
        Walk("<array><group><a/></group><b/></array>");
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_TRUE(std::string(error.what()).ends_with("(ReplaceNodeGetListOfAliasMap:89)")) << error.what();
    }
}

// The loop's own messages name fixed lines of the builder's utilities.
TEST_F(Preprocess, ForMessagesNameTheirFixedLines)
{
    DeclareText("WIDTH", "100");
    mBuilder.GetShared().mNumericConstants["NUMBER"] = 1.0;
    // An error text ends with its source and line in the form (source:line). Each check has its
    // own line: for example WIDTH equals a text constant and gives 442, W is part of one and gives
    // 444, NUMBER equals a numeric constant and gives 449, and NUM is part of one and gives 451.
    const struct
    {
        const char* xml;
        int line;
        unsigned flags;
    } cases[] = {
        {"<for src='i' from='1'><a/></for>", 277, 0},
        {"<for src='i' from='1' to='3' src2='j' from2='1' to2='4'><a/></for>", 309, 0},
        {"<for from='1' to='2'><a/></for>", 318, 0},
        {"<for src='WIDTH' from='0' to='1'><a/></for>", 442, 0},
        {"<for src='W' from='0' to='1'><a/></for>", 444, 0},
        {"<for src='NUMBER' from='0' to='1'><a/></for>", 449, kPublishNumbers},
        {"<for src='NUM' from='0' to='1'><a/></for>", 451, kPublishNumbers},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        try
        {
            Walk(c.xml, c.flags);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            const std::string text = error.what();
            // The closing bracket belongs to the comparison, so a longer line number that merely
            // begins with the same digits does not match.
            const std::string tail = std::string(kUtilsSource) + ":" + std::to_string(c.line) + ")";
            EXPECT_TRUE(text.ends_with(tail)) << text;
        }
    }
}

TEST_F(Preprocess, EmptyPlaceholderIsRefusedEvenWithNoConstantDefined)
{
    // An empty name is a substring of every name, so with any constant defined the conflict check
    // could refuse it as well. With the tables empty, the refusal has to come from the check for
    // emptiness.
    mBuilder.GetShared().mNumericConstants.clear();
    ExpectFailure([&] { Walk("<for src='' from='0' to='1'><a/></for>"); }, "<for>: src must not be empty.",
                  kUtilsSource);
    ExpectFailure([&] { Walk("<with src='' string='x'><a/></with>"); }, "<with>: src must not be empty.",
                  kUtilsSource);
    // The refused directives must not have defined anything on the way.
    EXPECT_TRUE(mBuilder.GetShared().mTextConstants.empty());
}

TEST_F(Preprocess, IfExpandsOnOneAndWithThePositiveFlagOnAnyPositiveValue)
{
    // The value is cut to a whole number first, so 0.9 counts as 0. The flag works by being
    // present, even with an empty value, and then a negative value means no expansion where it
    // would otherwise be an error. PW+1 expands without the flag, so it has to come to 1 with the
    // builder's initial PW.
    const WalkCase cases[] = {
        {"<if constant='0'><a/></if>", {}},
        {"<if constant='1'><a/></if>", {"a"}},
        {"<if constant='0.9'><a/></if>", {}},
        {"<if constant='2' positive_or_negative=''><a/></if>", {"a"}},
        {"<if constant='-1' positive_or_negative='1'><a/></if>", {}},
        {"<if constant='0' positive_or_negative='1'><a/></if>", {}},
        {"<if constant='PW+1'><a/></if>", {"a"}},
    };
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Walk(c.xml), c.expected);
    }
}

TEST_F(Preprocess, WithDefinesConstantsForItsChildrenOnly)
{
    // The double is evaluated before it is stored, so n='V' gives 6 from 2*3. The element after
    // the with node sees the plain letter T, because the constant is already gone.
    EXPECT_EQ(Walk("<with src='V' double='2*3' src2='T' string2='txt'><a n='V' v='T'/></with><b v='T'/>"),
              (std::vector<std::string>{"a=txt#6", "b=T"}));
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("V"), 0u);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.count("T"), 0u);
}

TEST_F(Preprocess, ElementNameFiltersOrdinaryChildrenButStillExpandsDirectives)
{
    // The filter also applies inside the expanded if: its a is handed on and its b is not,
    // although the if itself does not match the name.
    EXPECT_EQ(Walk("<a v='1'/><b/><if constant='1'><a v='2'/><b/></if>", 0, "a"),
              (std::vector<std::string>{"a=1", "a=2"}));
}

TEST_F(Preprocess, ArrayPassesAssignDeclaredConstantsAndKeepTheLastValue)
{
    DeclareText("N");
    DeclareText("K");
    DeclareText("A");
    DeclareText("B");
    // With items there is one pass per value and item, so two values and two items give four, and
    // the N in dest='yN' is resolved to y0 and y1. A replace without a source gives a single pass.
    // Counting down from c to a, the second source still counts up and reaches its from2 on the
    // last pass: 8, 9, 10.
    const WalkCase cases[] = {
        {"<array><replace src='N' from='1' to='3'/><t v='N'/></array>", {"t=1", "t=2", "t=3"}},
        {"<array><replace/><t v='same'/></array>", {"t=same"}},
        {"<array><replace src='N' from='0' to='1'><item src='K' dest='x'/><item src='K' dest='yN'/></replace>"
         "<t v='N:K'/></array>",
         {"t=0:x", "t=0:y0", "t=1:x", "t=1:y1"}},
        {"<array><replace src='A' from='c' to='a' src2='B' from2='10'/><t v='A-B'/></array>",
         {"t=c-8", "t=b-9", "t=a-10"}},
        {"<array><group><replace src='K' from='1' to='2'/><t v='K'/></group><group><u/></group></array>",
         {"group", "group", "t=1", "t=2", "u"}},
        // A letter alias may reach z, no further.
        {"<array><replace src='N' from='0' to='1' src2='B' from2='y'/><t v='N-B'/></array>",
         {"t=0-y", "t=1-z"}},
        {"<t v='outer'/><replace src='N' from='4' to='5'/><if constant='1'><u/></if>",
         {"t=outer", "if", "t=outer", "if"}},
    };
    // No clearing between cases here: an array needs its constants to be declared and overwrites
    // whatever value an earlier case left.
    for (const WalkCase& c : cases)
    {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Walk(c.xml), c.expected);
    }
    // Left by the last case, which counts N from 4 to 5. In that case a replace stands directly
    // among the walked children, so they are repeated as a whole and the if is handed on as an
    // ordinary element instead of being expanded.
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("N"), "5");
}

TEST_F(Preprocess, ArrayPublishesWhollyNumericAliasesWhenAsked)
{
    DeclareText("N");
    DeclareText("L");
    // N is published as a number on each pass, so N*10 gives 10 and then 20. The alias lbl is not
    // a number and stays out of the numeric table.
    EXPECT_EQ(Walk("<array><replace src='N' from='1' to='2'><item src='L' dest='lbl'/></replace><t n='N*10'/>"
                   "</array>",
                   kPublishNumbers),
              (std::vector<std::string>{"t#10", "t#20"}));
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("L"), 0u);
}

TEST_F(Preprocess, ArraysLogTheirDuplicatesAndTimedDirectivesTheirTimes)
{
    DeclareText("N");
    DeclareText("K");
    struct Case
    {
        const char* xml; // the children of <panel title='main'>
        unsigned flags;
        std::vector<std::string> notices; // "gui", in order
        std::string timing;               // a regular expression; empty: no timing line
    };
    // A timing line needs both a title on the directive and kTimeArrays: the second case has only
    // the title and the last only the flag, and neither logs a time. Arrays also log a notice per
    // pass and a total, while loops log no such notices.
    const Case cases[] = {
        {"<array title='knobs'><replace src='N' from='1' to='2'/><t/></array>",
         UIBuilderUtils::kTimeArrays,
         {"[XML] Array - Duplicate node - No item - Add one duplicate. Src = N Dest = 1",
          "[XML] Array - Duplicate node - No item - Add one duplicate. Src = N Dest = 2",
          "[XML] Array - Duplicate node 2 times."},
         "Build Array knobs - parent : main : [0-9]+ ms"},
        {"<array title='knobs'><replace src='N' from='0' to='0'><item src='K' "
         "dest='x'/></replace><t/></array>",
         0,
         {"[XML] Array - Duplicate node - Item - Add one duplicate. Src = K Dest = x",
          "[XML] Array - Duplicate node 1 times."},
         ""},
        {"<for src='i' from='0' to='1' title='rows'><a/></for>",
         UIBuilderUtils::kTimeArrays,
         {},
         "Build Array rows - parent : main : [0-9]+ ms"},
        {"<for src='i' from='0' to='1'><a/></for>", UIBuilderUtils::kTimeArrays, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        declarativeui_test::LogCapture log("timing debug\n");
        // The panel is the node being walked, and its title is what appears as the parent in the
        // timing line.
        const Xml xml(std::string("<panel title='main'>") + c.xml + "</panel>");
        UIBuilderUtils::PreprocessXmlNode(
            *xml.Root(), mBuilder.GetShared(), std::string(), [](const Node&) {}, c.flags);
        EXPECT_EQ(log.Messages("gui", "notice"), c.notices);
        const std::vector<std::string> timings = log.Messages("timing", "notice");
        if (c.timing.empty())
            EXPECT_TRUE(timings.empty()) << ::testing::PrintToString(timings);
        else
        {
            // Fatal, because the next line reads the first entry.
            ASSERT_EQ(timings.size(), 1u) << ::testing::PrintToString(timings);
            // The duration varies from run to run, so the pattern accepts any number of
            // milliseconds and must match the whole line.
            EXPECT_TRUE(std::regex_match(timings[0], std::regex(c.timing))) << timings[0];
        }
    }
}

} // namespace
} // namespace BuilderTest
