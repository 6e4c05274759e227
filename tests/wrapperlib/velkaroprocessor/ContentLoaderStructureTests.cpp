/*
 * Loads inline XML files through a ContentFixture and checks how their structure is turned into
 * parameters: blocks, item lists, constants, mapping tables, included files and the load status.
 * Blocks and item lists are covered by tables whose rows hold XML fragments beside the expected
 * names and values, run by parameterized tests. The remaining tests read a whole file and then
 * look at descriptors or log lines. Several depend on order within the file, since declarations
 * have to come before their use and ids follow the order in which parameters are read. Included
 * files must be written to the fixture's folder before Load.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "tests/support/CommaLocale.h"
#include "tests/wrapperlib/velkaroprocessor/ContentFixture.h"

namespace
{

using Velkaro::MultiThreadLoader;
using Velkaro::WrapperLib::ContentLoader;
using Velkaro::WrapperLib::ParamDescriptor;
using wrapperlib_test::ContentFixture;
using wrapperlib_test::FixtureOptions;

// Host-visible names of the file's own parameters, in table order.
std::vector<std::string> FileNames(const ContentFixture& fixture, std::size_t count)
{
    // Reads from id 0 upwards, so the file's parameters come first and the reserved ones would
    // follow. count must not exceed the size of the host table.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(fixture.Tables().GetDescriptor(static_cast<uint32_t>(i)).mName);
    return names;
}

// One row of the block table. names is compared with as many ids as it has entries, so it may list
// only the start of what a block creates. The other two lists have lengths of their own: a row can
// give one name and three display names. An empty processorNames is not checked either.
struct BlockCase
{
    const char* what;
    std::string vst;
    std::vector<std::string> names;
    std::vector<std::string> displayNames; // empty: not checked
    std::vector<std::string> processorNames;
};

void PrintTo(const BlockCase& block, std::ostream* out)
{
    *out << block.what;
}

class ContentLoaderBlocks : public ::testing::TestWithParam<BlockCase>
{
};

// Each row's vst fragment is read after a common header, so that rows can use the constant THREE
// and the list "Waves" without declaring them.
TEST_P(ContentLoaderBlocks, NameTheirInstances)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<constants><double name=\"THREE\" value=\"3\"/></constants>"
                           "<item_list name=\"Waves\"><item text=\"Sine\"/><item text=\"Saw\"/><item "
                           "text=\"Pulse\"/></item_list>"
                           "<vst>" +
                           GetParam().vst + "</vst><internal/>"),
              MultiThreadLoader::kRead);
    // A name is built from the prefixes of the enclosing blocks, outermost first, and the
    // parameter's own name. A block's underscore attribute governs the separator after its own
    // prefix: with "0" on Osc alone the result is "Osc1Env2_Level", with "0" on Env alone it is
    // "Osc_Env1L".
    EXPECT_EQ(FileNames(fixture, GetParam().names.size()), GetParam().names);
    // Display names are built separately, with a space before the parameter's text even where
    // underscore is "0". A block's display_name gets the instance number appended: "Oscillator "
    // becomes "Oscillator 2", and the parameter reads "Oscillator 2 L". An empty display_name adds
    // neither prefix nor number. Text given for one instance, such as block2_displayname, replaces
    // text and number for that instance.
    for (std::size_t i = 0; i < GetParam().displayNames.size(); ++i)
        EXPECT_EQ(fixture.Tables().GetDescriptor(static_cast<uint32_t>(i)).mDisplayName,
                  GetParam().displayNames[i])
            << i;
    // The engine's name takes block_procname plus the number as prefix, or the block's ordinary
    // name if there is none: "Lev" becomes "OSC1_Lev" or "Osc1_Lev". With block_procname_no_prefix
    // both instances keep "Lev". An empty processor_paramname leaves the prefix alone, "OSC1".
    for (std::size_t i = 0; i < GetParam().processorNames.size(); ++i)
        EXPECT_EQ(fixture.Tables().GetDescriptor(static_cast<uint32_t>(i)).mProcessorParamName,
                  GetParam().processorNames[i])
            << i;
}

// Instances are numbered from firstblock, or from 1 without it, and a block with a single instance
// gets no number even with firstblock="5". Inner blocks run through their instances before the
// outer one advances, so Osc1_Env2 comes before Osc2_Env1. A name_list replaces name and number,
// and block2_name overrides its second entry. Counts are cut toward zero: 2.9 gives two instances,
// -0.5 none. The trailing parameter "After" in those rows proves that no further instance was
// made.
const BlockCase kBlockCases[] = {
    {"numbered instances",
     "<block name=\"Osc\" nbblock=\"3\"><param name=\"Level\"/></block>",
     {"Osc1_Level", "Osc2_Level", "Osc3_Level"},
     {"Osc1 Level", "Osc2 Level", "Osc3 Level"},
     {"Osc1_Level", "Osc2_Level", "Osc3_Level"}},
    {"first block 0",
     "<block name=\"Osc\" nbblock=\"2\" firstblock=\"0\"><param name=\"Level\"/></block>",
     {"Osc0_Level", "Osc1_Level"},
     {},
     {}},
    {"one instance has no number",
     "<block name=\"Osc\" nbblock=\"1\" firstblock=\"5\"><param name=\"Level\"/></block>",
     {"Osc_Level"},
     {},
     {}},
    {"no separator",
     "<block name=\"Osc\" nbblock=\"2\" underscore=\"0\"><param name=\"Level\"/></block>",
     {"Osc1Level", "Osc2Level"},
     {"Osc1 Level", "Osc2 Level"},
     {}},
    {"empty name is the prefix",
     "<block name=\"Osc\" nbblock=\"2\"><param name=\"\"/></block>",
     {"Osc1", "Osc2"},
     {},
     {}},
    {"empty display text is the prefix",
     "<block name=\"Osc\" nbblock=\"2\"><param name=\"L\" display_name=\"\"/></block>",
     {"Osc1_L", "Osc2_L"},
     {"Osc1", "Osc2"},
     {}},
    {"nested blocks",
     "<block name=\"Osc\" nbblock=\"2\"><block name=\"Env\" nbblock=\"2\"><param "
     "name=\"Level\"/></block></block>",
     {"Osc1_Env1_Level", "Osc1_Env2_Level", "Osc2_Env1_Level", "Osc2_Env2_Level"},
     {"Osc1 Env1 Level"},
     {}},
    {"indices inside a block without separator",
     "<block name=\"Osc\" nbblock=\"2\" underscore=\"0\"><block name=\"Env\" nbblock=\"2\"><param "
     "name=\"Level\" display_name=\"Env IDX_Env of IDX_Osc\"/></block></block>",
     {"Osc1Env1_Level", "Osc1Env2_Level", "Osc2Env1_Level", "Osc2Env2_Level"},
     {"Osc1Env1 Env 1 of 1", "Osc1Env2 Env 2 of 1", "Osc2Env1 Env 1 of 2", "Osc2Env2 Env 2 of 2"},
     {}},
    {"own instance name wins over the list",
     "<block name=\"Osc\" nbblock=\"3\" name_list=\"Waves\" block2_name=\"Mod\"><param name=\"L\"/></block>",
     {"Sine_L", "Mod_L", "Pulse_L"},
     {},
     {}},
    {"display names from the block",
     "<block name=\"Osc\" nbblock=\"3\" display_name=\"Oscillator \"><param name=\"L\"/></block>",
     {"Osc1_L"},
     {"Oscillator 1 L", "Oscillator 2 L", "Oscillator 3 L"},
     {}},
    {"block indexes in a block's display name",
     "<block name=\"Osc\" nbblock=\"2\"><block name=\"Env\" nbblock=\"2\" display_name=\"Env of IDX_Osc "
     "\"><param "
     "name=\"L\"/></block></block>",
     {"Osc1_Env1_L"},
     {"Osc1 Env of 1 1 L", "Osc1 Env of 1 2 L", "Osc2 Env of 2 1 L"},
     {}},
    {"empty display name takes no number",
     "<block name=\"Osc\" nbblock=\"2\" display_name=\"\"><param name=\"L\" display_name=\"Level\"/></block>",
     {"Osc1_L", "Osc2_L"},
     {"Level", "Level"},
     {}},
    {"display names from a list",
     "<block name=\"Osc\" nbblock=\"3\" display_name_list=\"Waves\"><param name=\"L\"/></block>",
     {"Osc1_L"},
     {"Sine L", "Saw L", "Pulse L"},
     {}},
    {"processor prefix",
     "<block name=\"Osc\" nbblock=\"2\" block_procname=\"OSC\"><param name=\"L\" "
     "processor_paramname=\"Lev\"/></block>",
     {"Osc1_L", "Osc2_L"},
     {},
     {"OSC1_Lev", "OSC2_Lev"}},
    {"own display name of one instance",
     "<block name=\"Osc\" nbblock=\"3\" display_name=\"Voice \" block2_displayname=\"Second IDX_Osc\"><param "
     "name=\"L\"/></block>",
     {"Osc1_L"},
     {"Voice 1 L", "Second 2 L", "Voice 3 L"},
     {}},
    {"nested processor prefixes",
     "<block name=\"Osc\" nbblock=\"2\" block_procname=\"OSC\"><block name=\"Env\" nbblock=\"2\" "
     "block_procname=\"ENV\"><param name=\"L\" processor_paramname=\"Lev\"/></block></block>",
     {"Osc1_Env1_L", "Osc1_Env2_L", "Osc2_Env1_L"},
     {},
     {"OSC1_ENV1_Lev", "OSC1_ENV2_Lev", "OSC2_ENV1_Lev"}},
    // The inner block adds no prefix of its own: the outer one is handed
    // down with its separator.
    {"processor prefix through a block without one",
     "<block name=\"Osc\" nbblock=\"2\" block_procname=\"OSC\"><block name=\"Env\" nbblock=\"1\"><param "
     "name=\"L\" processor_paramname=\"Lev\"/></block></block>",
     {"Osc1_Env_L", "Osc2_Env_L"},
     {},
     {"OSC1__Lev", "OSC2__Lev"}},
    {"processor prefix without separator",
     "<block name=\"Osc\" nbblock=\"1\" block_procname=\"OSC\"><block name=\"Env\" nbblock=\"2\" "
     "block_procname=\"ENV\" underscore=\"0\"><param name=\"L\" "
     "processor_paramname=\"Lev\"/></block></block>",
     {"Osc_Env1L", "Osc_Env2L"},
     {"Osc Env1 L", "Osc Env2 L"},
     {"OSC_ENV1Lev", "OSC_ENV2Lev"}},
    {"empty processor name is the prefix",
     "<block name=\"Osc\" nbblock=\"2\" block_procname=\"OSC\"><param name=\"L\" processor_paramname=\"\"/>"
     "</block><block name=\"Env\" nbblock=\"2\"><param name=\"L\" processor_paramname=\"\"/></block>",
     {"Osc1_L", "Osc2_L", "Env1_L", "Env2_L"},
     {},
     {"OSC1", "OSC2", "Env1", "Env2"}},
    {"processor name kept",
     "<block name=\"Osc\" nbblock=\"2\" block_procname_no_prefix=\"1\"><param name=\"L\" "
     "processor_paramname=\"Lev\"/></block>",
     {"Osc1_L"},
     {},
     {"Lev", "Lev"}},
    {"processor name under the name prefix",
     "<block name=\"Osc\" nbblock=\"2\"><param name=\"L\" processor_paramname=\"Lev\"/></block>",
     {"Osc1_L"},
     {},
     {"Osc1_Lev", "Osc2_Lev"}},
    {"count from a constant",
     "<block name=\"Osc\" nbblock=\"THREE\"><param name=\"L\"/></block><param name=\"After\"/>",
     {"Osc1_L", "Osc2_L", "Osc3_L", "After"},
     {},
     {}},
    {"count truncated",
     "<block name=\"Osc\" nbblock=\"2.9\"><param name=\"L\"/></block><param name=\"After\"/>",
     {"Osc1_L", "Osc2_L", "After"},
     {},
     {}},
    {"count truncated toward zero",
     "<block name=\"Osc\" nbblock=\"-0.5\"><param name=\"L\"/></block><param name=\"After\"/>",
     {"After"},
     {},
     {}},
    {"no instance",
     "<block name=\"Osc\" nbblock=\"0\"><param name=\"L\"/></block><param name=\"After\"/>",
     {"After"},
     {},
     {}},
    {"block index in a display name",
     "<block name=\"Osc\" nbblock=\"2\"><block name=\"Filter\" nbblock=\"2\"><param name=\"C\" "
     "display_name=\"Cutoff IDX_Filter of IDX_Osc\"/></block></block>",
     {"Osc1_Filter1_C"},
     {"Osc1 Filter1 Cutoff 1 of 1", "Osc1 Filter2 Cutoff 2 of 1", "Osc2 Filter1 Cutoff 1 of 2"},
     {}},
    {"ids inside instances",
     "<block name=\"Osc\" nbblock=\"2\" paramid=\"0\"><param name=\"A\" paramid=\"0\"/><param name=\"B\" "
     "paramid=\"1\"/></block><param name=\"C\" paramid=\"4\"/>",
     {"Osc1_A", "Osc1_B", "Osc2_A", "Osc2_B", "C"},
     {},
     {}},
};

// In the last row the ids written inside the block are relative to an instance: with two
// parameters each, Osc2_A lands on 0 + 2 = 2 and Osc2_B on 3. That is why the parameter behind the
// block has to state paramid 4.
INSTANTIATE_TEST_SUITE_P(Table, ContentLoaderBlocks, ::testing::ValuesIn(kBlockCases));

// ResolveBlockIndices replaces "IDX_" plus a block name with the number that follows this name in
// the context, with the offset added. The context is a prefix or full parameter name such as
// "Osc2_Filter1".
TEST(ContentLoaderBlockIndices, SubstituteTheFirstOccurrenceFollowedByDigits)
{
    struct Case
    {
        const char* text;
        const char* context;
        int32_t offset;
        const char* expected;
    };
    // In "OscA_Osc3" the first Osc has no digits behind it, so the search goes on and gives 3. In
    // "LFOsc2_Osc7_L" the match inside "LFOsc2" counts, as nothing requires a name to start there,
    // and gives 2. Offset -1 turns the 5 of "Osc5" into 4. Text without a full placeholder, "abc"
    // or "IDX", is returned unchanged, and two adjacent placeholders are both replaced.
    for (const Case c : {Case{"Cutoff IDX_Filter of IDX_Osc", "Osc2_Filter1", 0, "Cutoff 1 of 2"},
                         Case{"IDX_Osc", "Osc12_Level", 0, "12"}, Case{"IDX_Osc", "OscA_Osc3", 0, "3"},
                         Case{"IDX_Osc", "Osc5", -1, "4"}, Case{"IDX_Osc", "LFOsc2_Osc7_L", 0, "2"},
                         Case{"IDX_Env", "Osc1Env2_Level", 0, "2"}, Case{"IDX_Osc", "Osc1Env2_Level", 0, "1"},
                         Case{"abc", "Osc1", 0, "abc"}, Case{"IDX", "Osc1", 0, "IDX"},
                         Case{"IDX_OscIDX_Osc", "Osc3", 0, "33"}})
        EXPECT_EQ(ContentLoader::ResolveBlockIndices(c.text, c.context, c.offset), c.expected)
            << c.text << " / " << c.context;
    // A placeholder that cannot be resolved is an error and is not left in the text: "Level"
    // contains no Osc, and 99999999999 does not fit into 32 bits.
    EXPECT_THROW(ContentLoader::ResolveBlockIndices("IDX_Osc", "Level", 0), Velkaro::CException);
    EXPECT_THROW(ContentLoader::ResolveBlockIndices("IDX_Osc", "Osc99999999999", 0), Velkaro::CException);
}

// One row of the item-list table. declarations is placed before the vst section, so the lists in
// it are known when P is read. names and values are compared in full, in order.
struct ListCase
{
    const char* what;
    std::string declarations;
    std::string param; // the element of parameter "P"
    std::vector<std::string> names;
    std::vector<int32_t> values;
    FixtureOptions options = {};
};

void PrintTo(const ListCase& list, std::ostream* out)
{
    *out << list.what;
}

class ContentLoaderItemLists : public ::testing::TestWithParam<ListCase>
{
};

// P is put in the internal section and fetched by name, so neither its id nor the reserved
// parameters matter to the rows.
TEST_P(ContentLoaderItemLists, GiveNamesAndEngineValues)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load(GetParam().declarations + "<vst/><internal>" + GetParam().param + "</internal>"),
              MultiThreadLoader::kRead);
    const ParamDescriptor& descriptor = fixture.Param("P");
    EXPECT_EQ(descriptor.GetItemNames(), GetParam().names);
    EXPECT_EQ(descriptor.GetItemProcessorValues(), GetParam().values);
}

// A host may run with a locale whose decimal point is a comma: the names the
// loader makes of fractional ranges keep their point.
TEST_P(ContentLoaderItemLists, GiveTheSameNamesUnderACommaLocale)
{
    // The locale has to be in force while the file is read, since the names of a range are made at
    // that time. The object therefore comes before the fixture.
    Velkaro::Testing::CommaLocale comma;
    // A machine may lack a suitable locale. The test is then skipped, because passing under the
    // ordinary locale would prove nothing.
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load(GetParam().declarations + "<vst/><internal>" + GetParam().param + "</internal>"),
              MultiThreadLoader::kRead);
    // Only names are compared again: they contain formatted fractions such as "0.25", whereas the
    // engine values are integers.
    EXPECT_EQ(fixture.Param("P").GetItemNames(), GetParam().names);
}

// Without explicit values items get their position, 0, 1, 2. An item without one after an explicit
// value also gets its position: C has 2, not 8, after B with 7. An explicit value is read up to
// the first non-digit, so "16abc" counts as 16. A range includes both ends, runs downwards if from
// is above to, and puts its text before the number; with nb and step it yields from + k * step, so
// 0, 0.25, 0.5, 0.75 for four steps. A range's values start at first-processor-value, or 0.
const ListCase kListCases[] = {
    {"implicit values",
     "",
     "<param name=\"P\"><item text=\"Sine\"/><item text=\"Saw\"/><item text=\"Square\"/></param>",
     {"Sine", "Saw", "Square"},
     {0, 1, 2}},
    {"explicit values",
     "",
     "<param name=\"P\"><item text=\"a\" processorvalue=\"4\"/><item text=\"b\" processorvalue=\"8\"/><item "
     "text=\"c\" processorvalue=\"16abc\"/></param>",
     {"a", "b", "c"},
     {4, 8, 16}},
    {"a value missing after explicit ones (not sent)",
     "",
     "<param name=\"P\" transmittedtoprocessor=\"0\"><item text=\"A\"/><item text=\"B\" "
     "processorvalue=\"7\"/><item text=\"C\"/></param>",
     {"A", "B", "C"},
     {0, 7, 2}},
    {"range up",
     "",
     "<param name=\"P\"><item from=\"1\" to=\"3\" text=\"Voice \"/></param>",
     {"Voice 1", "Voice 2", "Voice 3"},
     {0, 1, 2}},
    {"range down", "", "<param name=\"P\"><item from=\"3\" to=\"1\"/></param>", {"3", "2", "1"}, {0, 1, 2}},
    {"range by steps",
     "",
     "<param name=\"P\"><item from=\"0\" nb=\"4\" step=\"0.25\"/></param>",
     {"0", "0.25", "0.5", "0.75"},
     {0, 1, 2, 3}},
    {"whole range by steps",
     "",
     "<param name=\"P\"><item from=\"0\" nb=\"3\" step=\"2\"/></param>",
     {"0", "2", "4"},
     {0, 1, 2}},
    {"range counted by ones",
     "",
     "<param name=\"P\"><item from=\"5\" nb=\"3\"/></param>",
     {"5", "6", "7"},
     {0, 1, 2}},
    {"same range, other text",
     "<item_list name=\"A\"><item from=\"1\" to=\"2\" text=\"A\"/></item_list>",
     "<param name=\"P\"><item from=\"1\" to=\"2\" text=\"B\"/></param>",
     {"B1", "B2"},
     {0, 1}},
    {"range with its own first value",
     "",
     "<param name=\"P\"><item from=\"1\" to=\"3\" first-processor-value=\"10\"/></param>",
     {"1", "2", "3"},
     {10, 11, 12}},
    {"range inside a list",
     "",
     "<param name=\"P\"><item text=\"None\"/><item from=\"1\" to=\"4\"/><item text=\"All\"/></param>",
     {"None", "1", "2", "3", "4", "All"},
     {0, 1, 2, 3, 4, 5}},
    {"a range inside a list keeps no name of its own",
     "<item_list name=\"A\"><item text=\"None\"/><item from=\"1\" to=\"4\"/></item_list><item_list "
     "name=\"__From1_To4\"><item text=\"z\"/></item_list>",
     "<param name=\"P\"><item_list name=\"__From1_To4\"/></param>",
     {"z"},
     {0}},
    // The range met before stands alone with its own first value; joined
    // into a list, its values follow the items before it.
    {"a range met before joins a list",
     "<item_list name=\"R\"><item from=\"1\" to=\"2\" first-processor-value=\"10\"/></item_list>",
     "<param name=\"P\"><item text=\"x\"/><item from=\"1\" to=\"2\"/><item text=\"y\"/></param>",
     {"x", "1", "2", "y"},
     {0, 11, 12, 13}},
    {"a versioned only child is a plain reference",
     "<item_list name=\"A\"><item text=\"a\"/></item_list><item_list name=\"L\"><item_list name=\"A\" "
     "version=\"1.0.0\"/></item_list>",
     "<param name=\"P\"><item_list name=\"L\"/></param>",
     {"a"},
     {0}},
    {"items after an empty list joined count from 0",
     "<item_list name=\"E\"/>",
     "<param name=\"P\"><item_list name=\"E\"/><item text=\"a\"/><item text=\"b\"/></param>",
     {"a", "b"},
     {0, 1}},
    {"named list joined",
     "<item_list name=\"Two\"><item text=\"a\"/><item text=\"b\"/></item_list>",
     "<param name=\"P\"><item text=\"x\"/><item_list name=\"Two\"/><item text=\"y\"/></param>",
     {"x", "a", "b", "y"},
     {0, 1, 2, 3}},
    {"a list referring to a list",
     "<item_list name=\"A\"><item text=\"Off\"/><item text=\"On\"/></item_list><item_list "
     "name=\"B\"><item_list name=\"A\"/></item_list>",
     "<param name=\"P\"><item_list name=\"B\"/></param>",
     {"Off", "On"},
     {0, 1}},
    {"empty list", "<item_list name=\"E\"/>", "<param name=\"P\"><item_list name=\"E\"/></param>", {}, {}},
    {"item of 256 bytes",
     "",
     "<param name=\"P\"><item text=\"" + std::string(256, 'y') + "\"/></param>",
     {std::string(256, 'y')},
     {0}},
};

// Both parameterized tests above run for each row, so a new row is checked under the ordinary and
// under the comma locale.
INSTANTIATE_TEST_SUITE_P(Table, ContentLoaderItemLists, ::testing::ValuesIn(kListCases));

// The name a fractional range is kept under has its point under any numeric
// locale: a list declared with that name after it is a second one.
TEST(ContentLoaderItemLists, AFractionalRangeIsNamedWithAPointUnderACommaLocale)
{
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ContentFixture fixture;
    // The first list is a lone range, which is kept under a name made of its numbers with six
    // decimals: 0.5 becomes 0.500000 and 0.25 becomes 0.250000. The second list claims that very
    // name and must collide. With a decimal comma the two names would differ and the file would
    // load.
    EXPECT_EQ(fixture.Load("<item_list name=\"R\"><item from=\"0.5\" nb=\"2\" step=\"0.25\"/></item_list>"
                           "<item_list name=\"__From0.500000_Step0.250000_Nb2\"/><vst/><internal/>"),
              MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Logged("Duplicated Item List name __From0.500000_Step0.250000_Nb2"));
}

// Lists are shared by pointer, not rebuilt for each parameter. A list that contains just a
// reference to another, as B does with A, ends up as the same object, and so does a range that was
// met before.
TEST(ContentLoaderItemLists, SharedListsAndCachedRanges)
{
    ContentFixture fixture;
    ASSERT_EQ(
        fixture.Load("<item_list name=\"A\"><item text=\"Off\"/><item text=\"On\"/></item_list>"
                     "<item_list name=\"B\"><item_list name=\"A\"/></item_list>"
                     "<vst><param name=\"P\"><item_list name=\"A\"/></param><param name=\"Q\"><item_list "
                     "name=\"B\"/></param>"
                     "<param name=\"R\"><item from=\"1\" to=\"8\" first-processor-value=\"10\"/></param>"
                     "<param name=\"S\"><item from=\"1\" to=\"8\" "
                     "first-processor-value=\"20\"/></param></vst><internal/>"),
        MultiThreadLoader::kRead);
    EXPECT_EQ(fixture.Param("P").mItemList, fixture.Param("Q").mItemList);
    // The first-processor-value is not part of what identifies a range. S asks for 1 to 8 again
    // and receives the list made for R.
    EXPECT_EQ(fixture.Param("R").mItemList, fixture.Param("S").mItemList);
    // S declares 20 but its values start at 10, the number given where the range was first met.
    EXPECT_EQ(fixture.Param("S").GetItemProcessorValues().front(), 10);
}

// P stands in the vst section and is sent to the engine, so a list that mixes explicit and missing
// values is refused. Item A, which comes before the first explicit value, is not the cause; C is.
// The same three items load when transmittedtoprocessor is "0", as a row of the table shows.
TEST(ContentLoaderItemLists, ValueRequiredWhenSentToTheEngine)
{
    ContentFixture fixture;
    EXPECT_EQ(fixture.Load("<vst><param name=\"P\"><item text=\"A\"/><item text=\"B\" "
                           "processorvalue=\"7\"/><item text=\"C\"/></param></vst><internal/>"),
              MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Logged("Attribute (processorvalue) required not defined"));
    EXPECT_TRUE(fixture.Log().Contains("description", "error",
                                       "| item uses item without specifying the value for the processor\nIf "
                                       "you prefer to have automatic values "
                                       "use just never set the processor value for any of the items and "
                                       "values will be starting at zero like "
                                       "an enumeration \n"));
}

// Only an item without a value after one with a value is worth a line: a
// list of automatic values logs nothing.
TEST(ContentLoaderItemLists, AnItemWithoutValueIsLoggedOnlyAfterOneWithIt)
{
    // "Auto" has no explicit values and must stay silent. In "Mixed" the gap comes at C, after B's
    // value of 7.
    ContentFixture fixture;
    ASSERT_EQ(
        fixture.Load("<item_list name=\"Auto\"><item text=\"a\"/><item text=\"b\"/></item_list>"
                     "<item_list name=\"Mixed\"><item text=\"A\"/><item text=\"B\" processorvalue=\"7\"/>"
                     "<item text=\"C\"/></item_list>"
                     "<vst><param name=\"P\"><item_list name=\"Mixed\"/></param></vst><internal/>"),
        MultiThreadLoader::kRead);
    // In a named list the gap is filled with the position and the load succeeds, even though P is
    // a host parameter. The stricter rule applies to items written directly inside such a
    // parameter.
    EXPECT_EQ(fixture.Param("P").GetItemProcessorValues(), (std::vector<int32_t>{0, 7, 2}));
    // Counts matching lines rather than asking whether one exists, so a second warning, for item A
    // or for the list "Auto", would fail the test.
    std::size_t logged = 0;
    for (const std::string& line : fixture.Log().GetLines())
        logged += line.find("uses item without specifying the value") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 1u) << "one line, at C";
}

// An engine value with a fractional part fails the load and is not rounded to 2 or 3. The message
// begins with the element's name, "item".
TEST(ContentLoaderItemLists, AFractionalValueIsLoggedUnderTheItemsElementName)
{
    ContentFixture fixture;
    EXPECT_EQ(fixture.Load("<item_list name=\"L\"><item text=\"a\" processorvalue=\"2.5\"/></item_list>"
                           "<vst/><internal/>"),
              MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Log().Contains("description", "error",
                                       "| item uses a non int discrete value, the items should be mapped to "
                                       "int values for the processor\n"));
}

// Constants are evaluated in file order, so B can use A: 2 * 3 = 6. The string constant A may
// stand beside the number A, as the two kinds are kept apart. The first file also contains an int
// child, which is not a supported kind and fails the load; ignore-if-exists does not excuse it.
TEST(ContentLoaderConstants, EvaluatedInOrderAndSkippedWhenAsked)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<constants><double name=\"A\" value=\"2\"/><double name=\"B\" value=\"A*3\"/>"
                           "<double name=\"B\" ignore-if-exists=\"1\"/><string name=\"A\" value=\"1.0.0\"/>"
                           "<int name=\"Z\" value=\"1\" ignore-if-exists=\"1\"/></constants>"
                           "<constants><double name=\"Q\" value=\"nonsense(\"/></constants>"
                           "<vst><param name=\"P\"/></vst><internal><param name=\"D\" "
                           "datasize=\"B\"/></internal>"),
              MultiThreadLoader::kFailed)
        << "an unsupported child ends the main file's constants";
    // The log line carries the loader's source line number, matched here by [0-9]+ so that edits
    // in the loader do not break the test.
    const std::regex unsupported("ContentLoader:[0-9]+ \\[ ParseConstants \\] \\[XML\\] Constants Node not "
                                 "supported in param xml: int title = Z");
    bool logged = false;
    for (const std::string& line : fixture.Log().GetLines())
        logged = logged || std::regex_search(line, unsupported);
    EXPECT_TRUE(logged) << "the unsupported child is named after the loader's location";
    // The same declarations without the int child. The load now succeeds, also with a second
    // constants element that holds a malformed expression.
    ContentFixture second;
    ASSERT_EQ(
        second.Load(
            "<constants><double name=\"A\" value=\"2\"/><double name=\"B\" value=\"A*3\"/>"
            "<double name=\"B\" ignore-if-exists=\"1\"/><string name=\"A\" value=\"1.0.0\"/></constants>"
            "<constants><double name=\"Q\" value=\"nonsense(\"/></constants>"
            "<vst/><internal><param name=\"D\" datasize=\"B\"/></internal>"),
        MultiThreadLoader::kRead);
    // datasize names the constant B, whose value 6 comes from A*3. The repeated declaration of B,
    // which has no value attribute, was skipped.
    EXPECT_EQ(second.Param("D").mDefaultValue.GetSize(), 6u);
}

// ignore-if-exists="1" skips only a constant that is already there: the first
// declaration of either kind is stored.
TEST(ContentLoaderConstants, AFirstDeclarationMarkedIgnoreIfExistsIsStored)
{
    // Both constants are used right away: V12 as the version of a list reference and SIZE as a
    // data size. A declaration dropped by mistake would therefore be noticed in either kind.
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<constants><string name=\"V12\" value=\"1.2\" ignore-if-exists=\"1\"/>"
                           "<double name=\"SIZE\" value=\"5\" ignore-if-exists=\"1\"/></constants>"
                           "<item_list name=\"New\"><item text=\"a\"/></item_list>"
                           "<vst><param name=\"A\"><item_list name=\"New\" version=\"V12\"/></param></vst>"
                           "<internal><param name=\"D\" datasize=\"SIZE\"/></internal>"),
              MultiThreadLoader::kRead);
    // Stops the test if the list is empty, since the next line reads its first element. The
    // version "1.2" behind V12 is split into its parts, which gives a minor number of 2.
    ASSERT_EQ(fixture.Param("A").mVersionedItemLists.size(), 1u);
    EXPECT_EQ(fixture.Param("A").mVersionedItemLists[0].mMinor, 2);
    EXPECT_EQ(fixture.Param("D").mDefaultValue.GetSize(), 5u);
}

// Two constant names overlap when one is contained in the other, whichever way round they are
// passed. The loader reports such a pair as a conflict, so GAIN and GAIN_MAX cannot both be
// declared as numbers.
TEST(ContentLoaderConstants, NamesOverlapBothWays)
{
    EXPECT_TRUE(ContentLoader::ConstantNameOverlaps("GAIN", "GAIN_MAX"));
    EXPECT_TRUE(ContentLoader::ConstantNameOverlaps("GAIN_MAX", "GAIN"));
    EXPECT_TRUE(ContentLoader::ConstantNameOverlaps("X", "X"));
    // The empty string is contained in every string, so an empty name overlaps with anything.
    EXPECT_TRUE(ContentLoader::ConstantNameOverlaps("", "X"));
    EXPECT_FALSE(ContentLoader::ConstantNameOverlaps("GAIN", "LEVEL"));
}

TEST(ContentLoaderMappingTables, GiveTheirCurveAndRange)
{
    ContentFixture fixture;
    // Values may be separated by commas, spaces, tabs or a mix of these, and a trailing f is
    // accepted. Tabs are written as character references because an XML parser turns a literal tab
    // in an attribute into a space, and the tab case would go untested.
    ASSERT_EQ(fixture.Load("<mapping-table name=\"GoodTable\" values=\"0, 10 100\"/><mapping-table "
                           "name=\"FloatTable\" values=\"0.5f,1.5f 2.5f\"/>"
                           "<mapping-table name=\"TabTable\" values=\"&#9;1&#9;4&#9;\"/>"
                           "<vst><param name=\"P\" mapping-table=\"GoodTable\"/><param name=\"Q\" "
                           "mapping-table=\"FloatTable\"/><param name=\"T\" mapping-table=\"TabTable\"/>"
                           "</vst><internal/>"),
              MultiThreadLoader::kRead);
    const ParamDescriptor& p = fixture.Param("P");
    EXPECT_EQ(p.mMapping.mMin, 0.0f);
    EXPECT_EQ(p.mMapping.mMax, 100.0f);
    // The three values sit evenly at 0, 0.5 and 1 with straight lines between them. 0.75 is
    // halfway from 10 to 100, so 10 + 0.5 * 90 = 55, and the way back gives 0.75 again.
    EXPECT_FLOAT_EQ(p.mMapping.NormalizedToPlain(0.75f), 55.0f);
    EXPECT_FLOAT_EQ(p.mMapping.PlainToNormalized(55.0f), 0.75f);
    // With three values the middle one belongs to 0.5, hence 1.5.
    EXPECT_FLOAT_EQ(fixture.Param("Q").mMapping.NormalizedToPlain(0.5f), 1.5f);
    EXPECT_EQ(fixture.Param("T").mMapping.mMax, 4.0f) << "tabs separate the values, a last one too";
}

// The curve and the range are kept apart: parameters with the same mapping tag share one curve
// object, while the minimum and maximum belong to the parameter.
TEST(ContentLoaderMappings, TagsShareTheirCurve)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<vst><param name=\"P\" mapping=\"Exp(3)\" mapping-min=\"0\" mapping-max=\"1\"/>"
                           "<param name=\"Q\" mapping=\"Exp(3)\" mapping-min=\"5\" mapping-max=\"9\"/>"
                           "<param name=\"R\" mapping=\"PotA(junk)\" mapping-min=\"0\" mapping-max=\"1\"/>"
                           "<param name=\"S\" mapping=\"BipolarVariableCenterInvPow(2)\" mapping-min=\"0\" "
                           "mapping-max=\"1\"/>"
                           "<param name=\"F\" mapping-min=\"0\" mapping-max=\"10\" "
                           "mapping-flipped=\"1\"/></vst><internal/>"),
              MultiThreadLoader::kRead);
    // A pointer comparison: both tags read "Exp(3)", and the different ranges 0 to 1 and 5 to 9 do
    // not lead to a second curve.
    EXPECT_EQ(fixture.Param("P").mMapping.mMapping, fixture.Param("Q").mMapping.mMapping);
    EXPECT_NE(fixture.Param("R").mMapping.mMapping, nullptr);
    // Flipping turns the range round, so the normalized 0 gives the maximum, 10.
    EXPECT_FLOAT_EQ(fixture.Param("F").mMapping.NormalizedToPlain(0.0f), 10.0f);
}

TEST(ContentLoaderIncludes, EveryInclusionReadsTheFilesDeclarations)
{
    ContentFixture once;
    // The constant needs ignore-if-exists because an included file's constants are read twice,
    // once while parameters are counted and once in the walk itself. The item list and the mapping
    // table carry no such mark and tolerate a single inclusion.
    once.Write("IncludedDeclarations.xml",
               "<rootnode><constants><double name=\"INCLUDED\" value=\"4\" ignore-if-exists=\"1\"/>"
               "</constants><item_list name=\"IncludedList\"><item text=\"a\"/></item_list>"
               "<mapping-table name=\"IncludedTableOnce\" values=\"1 2 3\"/></rootnode>");
    once.Write("IncludedParams.xml", "<rootnode><param name=\"Inc\" datasize=\"INCLUDED\"/><block "
                                     "name=\"B\" nbblock=\"2\"><param name=\"X\"/></block></rootnode>");
    // The declarations are included in the vst section but serve the internal one as well:
    // INCLUDED gives the data size of a parameter that comes from the second included file.
    ASSERT_EQ(once.Load("<vst><xmlfile_parameters filename=\"IncludedDeclarations.xml\"/>"
                        "<param name=\"P\"><item_list name=\"IncludedList\" version=\"1.0.0\"/></param></vst>"
                        "<internal><xmlfile_parameters filename=\"IncludedParams.xml\"/><param "
                        "name=\"After\"/></internal>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(once.Param("Inc").mDefaultValue.GetSize(), 4u);
    EXPECT_EQ(once.Param("P").GetItemNames(), std::vector<std::string>{"a"});
    // Included parameters take ids at the place of the inclusion: Inc 0x80000000, B1_X 0x80000001,
    // B2_X 0x80000002. "After", which follows in the main file, continues with 0x80000003.
    EXPECT_EQ(once.Tables().GetIdByName("B2_X"), 0x80000002u);
    EXPECT_EQ(once.Tables().GetIdByName("After"), 0x80000003u);
}

// An included file's parameters start from a list of their own: no prefix of
// the blocks around the inclusion, and names joined by the separator.
TEST(ContentLoaderIncludes, TheBlocksAroundAnInclusionLendItNoPrefix)
{
    // The surrounding block sets all that could leak into the included file: a name, an engine
    // prefix and underscore="0".
    ContentFixture fixture;
    fixture.Write("InsideBlock.xml",
                  "<rootnode><param name=\"Inc\" processor_paramname=\"EngineInc\"/>"
                  "<block name=\"B\" nbblock=\"2\"><param name=\"X\"/></block></rootnode>");
    ASSERT_EQ(
        fixture.Load("<vst><block name=\"Osc\" nbblock=\"1\" block_procname=\"OSC\" underscore=\"0\">"
                     "<param name=\"L\"/><xmlfile_parameters filename=\"InsideBlock.xml\"/></block></vst>"
                     "<internal/>"),
        MultiThreadLoader::kRead);
    // L, inside the block, becomes "OscL" without number or separator. Inc comes from the included
    // file and stays bare, and B1_X has its separator although the outer block switches it off.
    EXPECT_EQ(FileNames(fixture, 4), (std::vector<std::string>{"OscL", "Inc", "B1_X", "B2_X"}));
    EXPECT_EQ(fixture.Param("Inc").mDisplayName, "Inc");
    // Without the fresh start the engine prefix OSC would appear in front of this name.
    EXPECT_EQ(fixture.Param("Inc").mProcessorParamName, "EngineInc");
    EXPECT_EQ(fixture.Param("B2_X").mProcessorParamName, "B2_X");
}

TEST(ContentLoaderIncludes, AnUnsupportedConstantEndsOnlyTheIncludedConstants)
{
    // The included file's constants stop at the unsupported child (the one
    // after it is never declared), and the read goes on with that file's
    // item lists and the rest of the main file.
    ContentFixture fixture;
    // BEFORE is marked ignore-if-exists, as the file's constants are read by the count and again
    // by the walk. ODD is the unsupported child, and AFTER stands behind it to show where reading
    // stops.
    fixture.Write("PartlyConstant.xml",
                  "<rootnode><constants><double name=\"BEFORE\" value=\"8\" ignore-if-exists=\"1\"/>"
                  "<int name=\"ODD\" value=\"1\"/><double name=\"AFTER\" value=\"4\"/></constants>"
                  "<item_list name=\"PartlyList\"><item text=\"x\"/></item_list></rootnode>");
    // Unlike an unsupported child in the main file's own constants, the one in the included file
    // does not fail the load.
    ASSERT_EQ(fixture.Load("<vst><xmlfile_parameters filename=\"PartlyConstant.xml\"/>"
                           "<param name=\"P\"><item_list name=\"PartlyList\"/></param></vst>"
                           "<internal><param name=\"D\" datasize=\"BEFORE\"/></internal>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(fixture.Param("D").mDefaultValue.GetSize(), 8u);
    EXPECT_EQ(fixture.Param("P").GetItemNames(), std::vector<std::string>{"x"});
    EXPECT_TRUE(fixture.Logged("Constants Node not supported in param xml: int title = ODD"));
    // On the "gui" category at error, after the loader's place and operation.
    bool placed = false;
    // The pattern checks the category, the level, the place and the message in one line. The
    // spaces after "gui" and "error" are matched with a plus because the columns are padded.
    for (const std::string& line : fixture.Log().GetLines())
        placed =
            placed ||
            std::regex_search(
                line, std::regex(R"(\| gui +\| error +\| ContentLoader:[0-9]+ \[ ParseConstants \] )"
                                 R"(\[XML\] Constants Node not supported in param xml: int title = ODD\n)"));
    EXPECT_TRUE(placed);

    // Here the only constant besides the unsupported child stands behind it. It stays unknown, so
    // the data size that refers to it cannot be evaluated and the load fails.
    ContentFixture after;
    after.Write("PartlyConstant.xml",
                "<rootnode><constants><int name=\"ODD\" value=\"1\"/><double name=\"AFTER\" value=\"4\"/>"
                "</constants></rootnode>");
    EXPECT_EQ(after.Load("<vst><xmlfile_parameters filename=\"PartlyConstant.xml\"/>"
                         "</vst><internal><param name=\"Q\" datasize=\"AFTER\"/></internal>"),
              MultiThreadLoader::kFailed)
        << "the constant after the unsupported child is never declared";
}

// Item lists and mapping tables must be unique, so including their file a second time fails. Each
// case has its own file and declaration names, and the message must name the declaration.
TEST(ContentLoaderIncludes, DeclarationsIncludedTwiceFailAtTheSecondInclusion)
{
    struct Case
    {
        const char* file;
        const char* declarations;
        const char* message;
    };
    for (const Case c : {
             Case{"TwiceList.xml", "<item_list name=\"TwiceList\"><item text=\"a\"/></item_list>",
                  "Duplicated Item List name TwiceList"},
             Case{"TwiceTable.xml", "<mapping-table name=\"TwiceTable\" values=\"1 2\"/>",
                  "TablePotardMapping 'TwiceTable' already exists."},
             // Without ignore-if-exists the count's reading and the walk's
             // reading of the same constant collide.
             Case{"OnceConstant.xml", "<constants><double name=\"ONCEONLY\" value=\"1\"/></constants>",
                  "Conflict in constant names (one is a substring of the other): ONCEONLY vs ONCEONLY "},
         })
    {
        ContentFixture fixture;
        fixture.Write(c.file, std::string("<rootnode>") + c.declarations + "</rootnode>");
        const std::string include = std::string("<xmlfile_parameters filename=\"") + c.file + "\"/>";
        // The constant already collides within one inclusion, so its case includes the file once.
        // The other two need the second inclusion to fail, which shows that the count does not
        // register lists or tables.
        const bool constantOnly = std::string(c.file) == "OnceConstant.xml";
        EXPECT_EQ(fixture.Load("<vst>" + include + (constantOnly ? "" : include) + "</vst><internal/>"),
                  MultiThreadLoader::kFailed)
            << c.file;
        EXPECT_TRUE(fixture.Logged(c.message)) << c.file;
    }
}

// The pre-count sizes the tables before the walk: every instance of a block
// counts, nested ones too, and so do included parameters, so the read never
// outgrows the room it made.
TEST(ContentLoaderIncludes, ThePreCountMakesRoomForEveryParameter)
{
    ContentFixture fixture;
    fixture.Write("Counted.xml", "<rootnode><param name=\"Inc\"/><param name=\"Inc2\"/></rootnode>");
    // The host part holds 3 * (2 + 2 * 1) = 12 parameters from the blocks and 2 from the included
    // file, to which the 81 reserved ones are added: 95 in all. The internal part has 4 from its
    // block before the automatic ones.
    ASSERT_EQ(
        fixture.Load("<vst><block name=\"Osc\" nbblock=\"3\"><param name=\"A\"/><param name=\"B\"/>"
                     "<block name=\"Env\" nbblock=\"2\"><param name=\"L\"/></block></block>"
                     "<xmlfile_parameters filename=\"Counted.xml\"/></vst>"
                     "<internal><block name=\"In\" nbblock=\"4\"><param name=\"X\"/></block></internal>"),
        MultiThreadLoader::kRead);
    const auto& vst = fixture.Tables().GetVstDescriptors();
    const auto& internal = fixture.Tables().GetInternalDescriptors();
    // Exact equality works in both directions: too small a count would make the vector grow during
    // the walk, and too large a one would leave unused room.
    EXPECT_EQ(vst.capacity(), vst.size());
    EXPECT_EQ(internal.capacity(), internal.size());
}

TEST(ContentLoaderIncludes, FilesWithoutRootOrUnreadableFail)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Three ways for an included file to be unusable: a document with a comment but no root
    // element, an empty file, and markup that is not well-formed. The first gets a message of its
    // own; the other two are reported as parse failures.
    for (const Case c :
         {Case{"<!-- nothing but a comment -->", "Bad.xml' has no root node."},
          Case{"", "Failed to parse xml file"}, Case{"<rootnode><broken</rootnode>", "Failed to parse"}})
    {
        ContentFixture fixture;
        fixture.Write("Bad.xml", c.text);
        EXPECT_EQ(fixture.Load("<vst><xmlfile_parameters filename=\"Bad.xml\"/></vst><internal/>"),
                  MultiThreadLoader::kFailed);
        EXPECT_TRUE(fixture.Logged(c.message)) << c.text;
    }
}

// The outcome of reading a file is remembered by its path and shared between loaders. The second
// loader has another instrument number and still gets the failed status without a new read.
TEST(ContentLoaderStatus, AFileIsReadOnce)
{
    ContentFixture fixture;
    // The text has no internal section, and the load of this file fails. The test thus covers a
    // remembered failure, not a remembered success.
    const std::string path = fixture.Write("once.xml", ContentFixture::Contents("<vst/>"));
    wrapperlib_test::FixtureLoader first(ContentFixture::NextInstrument(), false, true, {});
    EXPECT_EQ(first.Load(path, ""), MultiThreadLoader::kFailed);
    wrapperlib_test::FixtureLoader second(ContentFixture::NextInstrument(), false, true, {});
    EXPECT_EQ(second.Load(path, ""), MultiThreadLoader::kFailed);
    // The status alone cannot tell a second failed read from a remembered one, so the "Parsing"
    // lines that mention this path are counted.
    int reads = 0;
    for (const std::string& line : fixture.Log().GetLines())
        reads += line.find("Parsing processor contents file " + path) != std::string::npos ? 1 : 0;
    EXPECT_EQ(reads, 1);
}

// One loader is asked twice. The empty path is turned away before any file is looked for, and that
// failure does not keep the loader from trying the next path.
TEST(ContentLoaderStatus, EmptyPathAndMissingFile)
{
    ContentFixture fixture;
    wrapperlib_test::FixtureLoader loader(ContentFixture::NextInstrument(), false, true, {});
    EXPECT_EQ(loader.Load("", ""), MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Logged("[XML] File not initialized, unlock and exit."));
    // A missing file is reported through its absent root node, so the log speaks of "rootnode" and
    // not of a file that could not be opened.
    EXPECT_EQ(loader.Load((fixture.Folder() / "missing.xml").string(), ""), MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Logged("Node (rootnode) required not defined"));
}

} // namespace
