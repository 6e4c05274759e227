/*
 * Checks that a contents file with a mistake in it is refused, and refused for the expected
 * reason. Each row of a table holds a fragment of XML and a piece of the error it must cause; two
 * small helpers complete the fragment so that the mistake under test is what the loader meets.
 * GoogleTest turns each row into a test of its own. The test has a fresh fixture write the
 * fragment to a file and load it, compares the result with the failure code, then searches the
 * fixture's log for the error. The load has to come before the log is searched, since the log is
 * the one place where the error's text can be read.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/wrapperlib/velkaroprocessor/ContentFixture.h"

namespace
{

using Velkaro::MultiThreadLoader;
using wrapperlib_test::ContentFixture;
using wrapperlib_test::FixtureOptions;

// Puts the given elements in the host list and adds an empty internal list, because the loader
// refuses a file that lacks either list. With an empty argument it yields an empty host list
// followed by the internal one, which is how the rows on constants, item lists and mapping tables
// finish their bodies: the declaration comes first, and the two lists after it give the loader
// nothing more to complain of. The text is joined as it stands, with no escaping, so the caller
// must pass valid XML.
std::string ContentLoaderErrorVst(const std::string& params)
{
    // Both lists must appear exactly once, as the rows with two vst lists or two internal lists
    // show, so this result can't be joined to that of the other helper. A row that needs
    // parameters in both lists writes them out by hand, as the one giving a host and an internal
    // parameter the same name does.
    return "<vst>" + params + "</vst><internal/>";
}

// The counterpart for parameters of the internal list. The choice between the two helpers matters,
// because the loader applies different rules to each list. A parameter with a datasize is refused
// outright on the host list, so a row about a wrong size or a wrong initial byte must use this
// helper to get as far as the rule it tests. In the other direction, midiassignable, midicc and
// hostorder are refused here just for being on an internal parameter.
std::string ContentLoaderErrorInternal(const std::string& params)
{
    // The host list stays empty but can't be left out: without it the load would stop with "Node
    // (vst) required not defined", and the row would fail on its message although the load was
    // refused.
    return "<vst/><internal>" + params + "</internal>";
}

// One row of the table, filled by position in the order label, body, message. The last two have
// the same type, so swapping them still compiles and shows up only when the test runs. GoogleTest
// keeps copies of the rows, so the members must stay copyable and must not refer to anything that
// ends before the tests do.
struct FailureCase
{
    // A label for people, shown when a check fails and when GoogleTest prints the parameter. It
    // takes no part in the test's name, so it may contain spaces and need not be unique. Copying a
    // row copies just this pointer, which is sound because the rows use string literals, and these
    // last as long as the program; text built at run time would need a std::string here.
    const char* what;
    // Apart from its one mistake, a body has to satisfy the loader's other rules, or a different
    // error may be raised first. The row for a file indexer that is too large, for example, also
    // sets transmittedtoprocessor to 0, since an indexer sent to the engine is refused for that
    // alone. The type is std::string because many bodies are joined at run time, such as the item
    // text of 257 letters made to pass the limit of 256 bytes by one.
    std::string body;    // between the processor element and the end of the root
    // Long enough to tell this error from its neighbours, yet free of what may vary around it.
    // Rows for text that isn't a number expect just "stoi" or "stoul", the function name that the
    // standard library puts in its exception, because the rest of that wording differs between
    // libraries. The rows that check which unit an error names go on past the message to the
    // opening bracket, the unit's path and a colon, and leave open whatever follows the colon.
    std::string message; // a piece of the logged failure
};

// GoogleTest finds this function through the type of its argument, so it must stay in the same
// namespace as FailureCase. Without it, the report would show the row as a dump of raw bytes,
// which says nothing to a reader and can differ from run to run because the strings hold pointers.
// It prints the label alone, as a body can be a long stretch of XML.
void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.what;
}

// Empty on purpose: it exists to give the test GetParam and to carry the suite's name, which the
// test and the instantiation at the end of the file must both use. The contents fixture is a plain
// class rather than a base of this one, so the test creates it itself as a local object.
class ContentLoaderRefuses : public ::testing::TestWithParam<FailureCase>
{
};

// Runs once for each row, and passes when the load is refused, the log has the general parse
// error, and the log also has the row's own message. The checks are EXPECT rather than ASSERT, so
// one that fails doesn't hide the others: a body that is wrongly accepted still gets its log
// examined. For the first row the file holds the processor element and an empty internal list; the
// load must return kFailed and the log must mention the missing vst node.
TEST_P(ContentLoaderRefuses, WithItsMessage)
{
    // Created anew for each row, so every body is written to its own temporary folder and the
    // search goes through this object's log rather than one shared between rows. Some state does
    // outlive it: the constructor adds to the process-wide resource paths, and registers
    // FixtureEngine only if it is not there yet. The mapping-table rows each use a table name of
    // their own, while item lists and parameters freely reuse L and A; keep to that when adding
    // rows, so that no result depends on which rows ran before.
    ContentFixture fixture;
    // Load wraps the body in the root node after the processor element, takes a fresh instrument
    // number and writes the text to a file named after it. If the shared table has no more than
    // 100 rows at the first call, that number is 100 and the file is contents100.xml. The options
    // are left at their defaults, so the loader reads as a test host, not as the main instrument,
    // with no controllers and an unknown host. The check asks for kFailed itself, so any other
    // result fails the row, and so does an exception that escapes from the loader.
    EXPECT_EQ(fixture.Load(GetParam().body), MultiThreadLoader::kFailed);
    // Shows that the refusal was reported as a parse error of the file, which the return value
    // alone doesn't tell. It is a separate search from the one for the row's message, so the two
    // pieces may come from different log lines. That leaves room for a message with a tag of its
    // own, such as the "[Param XML]" one for an unknown kind of constant.
    EXPECT_TRUE(fixture.Logged("[XML] Error on parse file ")) << GetParam().what;
    // Collects what the loader did complain about, for use in the last check's report. Without it,
    // a row whose message has changed would say only that the expected text is absent, and the
    // real wording would have to be found by hand. It has no influence on whether the test passes.
    std::string failures;
    // The text looked for here is shorter than in the check above, without the "[XML]" tag, so a
    // parse error logged under another tag is still shown. Matching lines are added as they stand,
    // in the order of the log. If there are none, the string stays empty and the report ends after
    // the label, a sign that the loader logged no parse error at all.
    for (const std::string& line : fixture.Log().GetLines())
        if (line.find("Error on parse file") != std::string::npos)
            failures += line;
    // Looks for a piece of text, not a whole line, so the tag before the message and the unit
    // after it don't matter. The numbers inside a message do. For a block Osc with underscore set
    // to 0 and a parameter called 99999999999, the first instance is named Osc199999999999: the
    // block's name, its index 1, then the parameter's name. The digits after Osc are then read as
    // one index, 199999999999, which no 32-bit int can hold, and the row expects both the name and
    // that number.
    EXPECT_TRUE(fixture.Logged(GetParam().message)) << GetParam().what << "\n" << failures;
}

// Limits are tested one step beyond the last accepted value. A range from 0 to 100000 includes
// both ends, so it has 100001 items against a limit of 100000, and 16777217 is 2 to the power 24
// plus 1, the first whole number a float can't hold. The rows about a range's name reveal it by
// collision: the first list holds just the range, the second claims the expected name and must be
// refused as a duplicate. There, a count of 3.5 becomes Nb3, and ends of -1.9 and 3.7 become -1
// and 3.
const FailureCase kFailureCases[] = {
    // The file as a whole.
    {"no vst list", "<internal/>", "Node (vst) required not defined"},
    {"no internal list", "<vst/>", "Node (internal) required not defined"},
    {"two vst lists", "<vst/><vst/><internal/>", "Only one vst node is allowed"},
    {"two internal lists", "<vst/><internal/><internal/>", "Only one internal node is allowed"},
    {"unknown list element", ContentLoaderErrorVst("<parameter name=\"A\"/>"),
     "Node not enabled parameter under parent vst"},
    // Constants.
    {"constant starting with a digit",
     "<constants><double name=\"7A\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: 7A"},
    {"constant starting with the last digit",
     "<constants><double name=\"9A\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: 9A"},
    {"constant starting with the first digit",
     "<constants><double name=\"0A\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: 0A"},
    {"constant starting with a minus",
     "<constants><double name=\"-A\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: -A"},
    {"constant inside another",
     "<constants><double name=\"GAIN\" value=\"1\"/><double name=\"GAIN_MAX\" value=\"2\"/></constants>" +
         ContentLoaderErrorVst(""),
     "Conflict in constant names (one is a substring of the other): GAIN_MAX vs GAIN "},
    {"constant declared twice",
     "<constants><double name=\"X\" value=\"1\"/><double name=\"X\" value=\"2\"/></constants>" +
         ContentLoaderErrorVst(""),
     "Conflict in constant names (one is a substring of the other): X vs X "},
    {"skip asked by true",
     "<constants><double name=\"X\" value=\"1\"/><double name=\"X\" value=\"2\" ignore-if-exists=\"true\"/>"
     "</constants>" +
         ContentLoaderErrorVst(""),
     "Conflict in constant names (one is a substring of the other): X vs X "},
    {"skip asked by 01",
     "<constants><string name=\"Y\" value=\"1\"/><string name=\"Y\" value=\"2\" ignore-if-exists=\"01\"/>"
     "</constants>" +
         ContentLoaderErrorVst(""),
     "Conflict in constant names (one is a substring of the other): Y vs Y "},
    {"text constant declared twice",
     "<constants><string name=\"S\" value=\"a\"/><string name=\"S\" value=\"b\"/></constants>" +
         ContentLoaderErrorVst(""),
     "Conflict in constant names (one is a substring of the other): S vs S "},
    {"text constant without value", "<constants><string name=\"S\"/></constants>" + ContentLoaderErrorVst(""),
     "Attribute (value) required not defined"},
    {"constant without name", "<constants><double value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Attribute (name) required not defined"},
    {"constant with an empty name",
     "<constants><double name=\"\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: "},
    {"constant without value", "<constants><double name=\"X\"/></constants>" + ContentLoaderErrorVst(""),
     "Attribute (value) required not defined"},
    {"constant of another kind",
     "<constants><int name=\"X\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "[Param XML] Couldn't parse constants node."},
    {"constant using a later one",
     "<constants><double name=\"B\" value=\"C*3\"/><double name=\"C\" value=\"1\"/></constants>" +
         ContentLoaderErrorVst(""),
     "Unknown character in expression C*3"},
    // Item lists.
    {"item list named twice", "<item_list name=\"L\"/><item_list name=\"L\"/>" + ContentLoaderErrorVst(""),
     "Duplicated Item List name L"},
    {"item list used before it is declared",
     "<item_list name=\"A\"><item_list name=\"B\"/></item_list><item_list name=\"B\"/>" +
         ContentLoaderErrorVst(""),
     "Item List B not existing"},
    {"item longer than 256 bytes",
     "<item_list name=\"L\"><item text=\"" + std::string(257, 'x') + "\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "Item too long "},
    {"fractional processor value",
     "<item_list name=\"L\"><item text=\"a\" processorvalue=\"2.5\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "L uses a non int discrete value, the items should be mapped to int values for the processor"},
    {"processor value single precision cannot hold",
     "<item_list name=\"L\"><item text=\"a\" processorvalue=\"16777217\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "L uses a non int discrete value, the items should be mapped to int values for the processor"},
    {"range with to and nb",
     "<item_list name=\"L\"><item from=\"1\" to=\"3\" nb=\"2\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'to' and 'nb' are mutually exclusive."},
    {"range with to and step",
     "<item_list name=\"L\"><item from=\"1\" to=\"3\" step=\"2\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead."},
    {"range without an end",
     "<item_list name=\"L\"><item from=\"1\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'from' requires 'to' or 'nb'."},
    // A range without an end is refused even when a list bears the name its
    // text alone would give.
    {"range without an end named like a list",
     "<item_list name=\"_Voice\"><item text=\"a\"/></item_list><item_list name=\"L\"><item from=\"1\" "
     "text=\"Voice\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "L: 'from' requires 'to' or 'nb'."},
    {"item without text", "<item_list name=\"L\"><item/></item_list>" + ContentLoaderErrorVst(""),
     "Attribute (text) required not defined"},
    {"reference without name", "<item_list name=\"L\"><item_list/></item_list>" + ContentLoaderErrorVst(""),
     "Attribute (name) required not defined"},
    {"joined list without name",
     "<item_list name=\"L\"><item text=\"x\"/><item_list/></item_list>" + ContentLoaderErrorVst(""),
     "Attribute (name) required not defined"},
    {"joined list unknown",
     "<item_list name=\"L\"><item text=\"x\"/><item_list name=\"Nope\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "Item List Nope not existing"},
    // A range standing alone is kept under a name of its own, which a list
    // declared after it cannot take.
    {"name of a range with its end",
     "<item_list name=\"R\"><item from=\"1\" to=\"3\" text=\"V\"/></item_list><item_list "
     "name=\"__From1_To3_V\"/>" +
         ContentLoaderErrorVst(""),
     "Duplicated Item List name __From1_To3_V"},
    {"name of a range whose ends are truncated",
     "<item_list name=\"R\"><item from=\"-1.9\" to=\"3.7\"/></item_list><item_list name=\"__From-1_To3\"/>" +
         ContentLoaderErrorVst(""),
     "Duplicated Item List name __From-1_To3"},
    {"name of a whole range by steps",
     "<item_list name=\"R\"><item from=\"0\" nb=\"3\" step=\"2\"/></item_list><item_list "
     "name=\"__From0_Step2_Nb3\"/>" +
         ContentLoaderErrorVst(""),
     "Duplicated Item List name __From0_Step2_Nb3"},
    {"name of a range counted by ones",
     "<item_list name=\"R\"><item from=\"5\" nb=\"3.5\" text=\"T\"/></item_list><item_list "
     "name=\"__From5_Step1_Nb3_T\"/>" +
         ContentLoaderErrorVst(""),
     "Duplicated Item List name __From5_Step1_Nb3_T"},
    {"name of a fractional range",
     "<item_list name=\"R\"><item from=\"0.5\" nb=\"2\" step=\"0.25\"/></item_list><item_list "
     "name=\"__From0.500000_Step0.250000_Nb2\"/>" +
         ContentLoaderErrorVst(""),
     "Duplicated Item List name __From0.500000_Step0.250000_Nb2"},
    {"range of a non-finite count",
     "<item_list name=\"L\"><item from=\"0\" nb=\"1/0\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'from', 'step' and 'nb' must give a finite range"},
    {"range of a negative count",
     "<item_list name=\"L\"><item from=\"0\" nb=\"-3\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'from', 'step' and 'nb' must give a finite range"},
    {"range of one item too many by count",
     "<item_list name=\"L\"><item from=\"0\" nb=\"100001\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'from', 'step' and 'nb' must give a finite range of at most 100000 items."},
    {"range of one item too many by end",
     "<item_list name=\"L\"><item from=\"0\" to=\"100000\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: range of items too large."},
    {"range beyond an int",
     "<item_list name=\"L\"><item from=\"0\" to=\"99999999999\"/></item_list>" + ContentLoaderErrorVst(""),
     "L: 'to': value out of range"},
    {"versioned list inside a list",
     "<item_list name=\"A\"/><item_list name=\"L\"><item text=\"x\"/><item_list name=\"A\" "
     "version=\"1.0.0\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "L: can't have versionned item_list inside another item_list."},
    {"explicit values joined",
     "<item_list name=\"A\"><item text=\"a\" processorvalue=\"4\"/></item_list><item_list name=\"L\"><item "
     "text=\"x\"/><item_list name=\"A\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "Can't use item_list with processor_value attributes when it's not the only node."},
    {"list joined after explicit values",
     "<item_list name=\"A\"><item text=\"a\"/></item_list><item_list name=\"L\"><item text=\"x\" "
     "processorvalue=\"4\"/><item_list name=\"A\"/></item_list>" +
         ContentLoaderErrorVst(""),
     "Can't use item_list with processor_value attributes when it's not the only node."},
    // Mapping tables.
    {"mapping table with a bad separator",
     "<mapping-table name=\"ErrSep\" values=\"1;2\"/>" + ContentLoaderErrorVst(""),
     "mapping-table 'ErrSep': Can't convert value to float: ;2"},
    {"mapping table ending with a line break",
     "<mapping-table name=\"ErrBreak\" values=\"1 2&#10;\"/>" + ContentLoaderErrorVst(""),
     "mapping-table 'ErrBreak': Can't convert value to float: "},
    {"empty mapping table", "<mapping-table name=\"ErrEmpty\" values=\" , ,\"/>" + ContentLoaderErrorVst(""),
     "TablePotardMapping: empty table."},
    {"mapping table not increasing",
     "<mapping-table name=\"ErrOrder\" values=\"1 2 2\"/>" + ContentLoaderErrorVst(""),
     "TablePotardMapping: table is not striclty increasing."},
    {"mapping table named twice",
     "<mapping-table name=\"ErrTwice\" values=\"1\"/><mapping-table name=\"ErrTwice\" values=\"2\"/>" +
         ContentLoaderErrorVst(""),
     "TablePotardMapping 'ErrTwice' already exists."},
    // Parameter elements.
    {"param without name", ContentLoaderErrorVst("<param/>"), "Attribute (name) required not defined"},
    {"unknown processor", ContentLoaderErrorVst("<param name=\"A\" processor_instance=\"Nowhere\"/>"),
     "Processor name not defined Nowhere"},
    {"string data on the host list", ContentLoaderErrorVst("<param name=\"A\" datainittype=\"string\"/>"),
     "Param Data not allowed in vst params A"},
    {"sized data on the host list", ContentLoaderErrorVst("<param name=\"A\" datasize=\"4\"/>"),
     "Param Data not allowed in vst params A"},
    {"variable size sent to the engine",
     ContentLoaderErrorInternal("<param name=\"A\" datasize=\"4\" variablesize=\"1\"/>"),
     "A: variablesize param MUST have transmittedtoprocessor=\"0\""},
    {"float init over an odd size",
     ContentLoaderErrorInternal("<param name=\"A\" datasize=\"10\" datainitval=\"0.25\"/>"),
     "A: When using datainitval, the datasize should be a multiple of 4"},
    {"byte init above 255",
     ContentLoaderErrorInternal(
         "<param name=\"A\" datasize=\"4\" datainittype=\"byte\" datainitval=\"300\"/>"),
     "A: byte datainitval must be between 0 and 255."},
    {"byte init just above 255",
     ContentLoaderErrorInternal(
         "<param name=\"A\" datasize=\"4\" datainittype=\"byte\" datainitval=\"256\"/>"),
     "A: byte datainitval must be between 0 and 255."},
    {"byte init below 0",
     ContentLoaderErrorInternal(
         "<param name=\"A\" datasize=\"4\" datainittype=\"byte\" datainitval=\"-1\"/>"),
     "A: byte datainitval must be between 0 and 255."},
    {"negative data size", ContentLoaderErrorInternal("<param name=\"A\" datasize=\"-8\"/>"),
     "A: datasize must be a number of bytes"},
    {"unbounded data size", ContentLoaderErrorInternal("<param name=\"A\" datasize=\"1/0\"/>"),
     "A: datasize must be a number of bytes"},
    {"versioned and plain items",
     "<item_list name=\"L\"><item text=\"a\"/></item_list>" +
         ContentLoaderErrorVst(
             "<param name=\"A\"><item text=\"b\"/><item_list name=\"L\" version=\"1.0.0\"/></param>"),
     "A: can't have versionned item_list and normal items in the same param."},
    {"versioned list without name",
     ContentLoaderErrorVst("<param name=\"A\"><item_list version=\"1.0.0\"/></param>"),
     "Attribute (name) required not defined"},
    {"versioned list unknown",
     ContentLoaderErrorVst("<param name=\"A\"><item_list name=\"Missing\" version=\"1.0.0\"/></param>"),
     "Item List Missing not existing"},
    {"versioned lists out of order",
     "<item_list name=\"L\"><item text=\"a\"/></item_list>" +
         ContentLoaderErrorVst("<param name=\"A\"><item_list name=\"L\" version=\"1.2\"/><item_list "
                               "name=\"L\" version=\"1.1.5\"/></param>"),
     "Versionned item lists must be ordered by version number"},
    {"default item past the list",
     ContentLoaderErrorVst(
         "<param name=\"A\" default_item=\"3\"><item text=\"a\"/><item text=\"b\"/></param>"),
     "A: default_item 3 invalid. Parameter has 2 discrete values."},
    {"default item one past the last",
     ContentLoaderErrorVst(
         "<param name=\"A\" default_item=\"2\"><item text=\"a\"/><item text=\"b\"/></param>"),
     "A: default_item 2 invalid. Parameter has 2 discrete values."},
    {"negative default item",
     ContentLoaderErrorVst("<param name=\"A\" default_item=\"-1\"><item text=\"a\"/></param>"),
     "A: default_item -1 invalid. Parameter has 1 discrete values."},
    {"internal parameter midi-assignable",
     ContentLoaderErrorInternal("<param name=\"A\" midiassignable=\"1\"/>"),
     "An internal parameter cannot be midiassignable : A"},
    {"mappable without its mapping", ContentLoaderErrorVst("<param name=\"A\" mappable=\"1\"/>"),
     "Attribute (mapping_param) required not defined"},
    {"mapping parameter without its owner",
     ContentLoaderErrorVst("<param name=\"A\" is_mapping_param=\"0\"/>"),
     "Attribute (mappable_param) required not defined"},
    {"mapping parameter with a role",
     ContentLoaderErrorVst("<param name=\"A\" is_mapping_param=\"1\" mappable_param=\"B\" "
                           "is_mapping_amount_param=\"1\" mapping_index=\"0\"/>"),
     "Param A can't have is_mapping_param and is_mapping_amount_param at the same time."},
    {"role without an index",
     ContentLoaderErrorVst("<param name=\"A\" is_mapping_minvalue_param=\"0\" mappable_param=\"B\"/>"),
     "Attribute (mapping_index) required not defined"},
    {"role index not finite",
     ContentLoaderErrorVst(
         "<param name=\"A\" is_mapping_minvalue_param=\"0\" mappable_param=\"B\" mapping_index=\"0/0\"/>"),
     "A: mapping_index: value out of range"},
    {"macro name on a mapping parameter",
     ContentLoaderErrorInternal("<param name=\"A\" datasize=\"4\" is_mapping_param=\"1\" "
                                "mappable_param=\"B\" is_macro_name_param=\"1\"/>"),
     "Param A can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the same "
     "time."},
    {"macro name on an amount parameter",
     ContentLoaderErrorInternal("<param name=\"A\" datasize=\"4\" is_mapping_amount_param=\"1\" "
                                "mappable_param=\"B\" mapping_index=\"0\" is_macro_name_param=\"1\"/>"),
     "Param A can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the same "
     "time."},
    {"single id not a number", ContentLoaderErrorVst("<param name=\"A\" singleid=\"x\"/>"), "stoi"},
    {"macro name on a float", ContentLoaderErrorVst("<param name=\"A\" is_macro_name_param=\"0\"/>"),
     "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)"},
    {"mapping attributes and children",
     ContentLoaderErrorVst("<param name=\"A\" mapping-min=\"0\" mapping-max=\"1\"><mapping version=\"1.0.0\" "
                           "mapping-min=\"0\" mapping-max=\"2\"/></param>"),
     "A: can't have <mapping> child node if the param already has mapping attributes"},
    {"mapping child without version",
     ContentLoaderErrorVst("<param name=\"A\"><mapping mapping-min=\"0\" mapping-max=\"2\"/></param>"),
     "A: Attribute (version) required not defined"},
    {"mapping child without mapping",
     ContentLoaderErrorVst("<param name=\"A\"><mapping version=\"1.0.0\"/></param>"),
     "A: missing mapping info in <mapping> child node."},
    {"mapping children out of order",
     ContentLoaderErrorVst(
         "<param name=\"A\"><mapping version=\"2.0.0\" mapping-min=\"0\" mapping-max=\"2\"/><mapping "
         "version=\"1.0.0\" mapping-min=\"0\" mapping-max=\"3\"/></param>"),
     "Versionned mappings must be ordered by version number"},
    {"two normalised defaults",
     ContentLoaderErrorVst("<param name=\"A\" defaultvalnorm=\"0.1\" defaultvalnormeval=\"0.2\"/>"),
     "Param A: can't have both defaultvalnorm and defaultvalnormeval."},
    {"normalised and mapped default",
     ContentLoaderErrorVst("<param name=\"A\" defaultvalnorm=\"0.1\" defaultvalmapped=\"3\"/>"),
     "Param A: can't have both defaultvalnorm and defaultvalmapped."},
    {"exclusive host flags", ContentLoaderErrorVst("<param name=\"A\" bypass=\"1\" automatable=\"1\"/>"),
     "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive."},
    {"meter and program change",
     ContentLoaderErrorVst("<param name=\"A\" ismetervalue=\"1\" isprogramchange=\"0\"/>"),
     "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive."},
    {"host flags on an internal parameter", ContentLoaderErrorInternal("<param name=\"A\" midicc=\"1\"/>"),
     "Internal parameter A can't have vst flags."},
    {"vstnoflag not 1", ContentLoaderErrorVst("<param name=\"A\" vstnoflag=\"yes\"/>"),
     "Useless parameters vstnoflag"},
    {"bypass not 1", ContentLoaderErrorVst("<param name=\"A\" bypass=\"0\"/>"), "Useless parameters bypass"},
    {"midicc 0", ContentLoaderErrorVst("<param name=\"A\" midicc=\"0\"/>"),
     "Useless parameters IsMidiCCHelper"},
    {"meter 0", ContentLoaderErrorVst("<param name=\"A\" ismetervalue=\"0\"/>"),
     "Useless parameters metervalue"},
    {"automatable not finite", ContentLoaderErrorVst("<param name=\"A\" automatable=\"1/0\"/>"),
     "A: automatable: value out of range"},
    {"optimizesaveload with optimizeload",
     ContentLoaderErrorVst("<param name=\"A\" optimizesaveload=\"1\" optimizeload=\"1\"/>"),
     "A: Can't have optimizeload if optimizesaveload is present."},
    {"optimizesaveload with both",
     ContentLoaderErrorVst(
         "<param name=\"A\" optimizesaveload=\"1\" optimizesave=\"1\" optimizeload=\"1\"/>"),
     "A: Can't have optimizesave if optimizesaveload is present."},
    {"optimizeload ignored on load",
     ContentLoaderErrorVst("<param name=\"A\" ignoreonload=\"1\" optimizeload=\"0\"/>"),
     "A: Can't have optimizeload and ignoreonload on a parameter."},
    {"optimizesaveload ignored on load",
     ContentLoaderErrorVst("<param name=\"A\" ignoreonload=\"1\" optimizesaveload=\"0\"/>"),
     "A: Can't have optimizeload and ignoreonload on a parameter."},
    {"file indexer sent to the engine",
     ContentLoaderErrorInternal("<param name=\"A\" is_file_indexer=\"1\"/>"),
     "A: file indexer param MUST have transmittedtoprocessor=\"0\""},
    {"file indexer too large",
     ContentLoaderErrorInternal("<param name=\"A\" is_file_indexer=\"1\" transmittedtoprocessor=\"0\" "
                                "indexer_max_paths_count=\"100000000\"/>"),
     "A: indexer_max_paths_count above 4096"},
    {"sample object sent to the engine",
     ContentLoaderErrorInternal("<param name=\"A\" is_audio_sample_object=\"1\"/>"),
     "A: audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\""},
    {"bool neither 0 nor 1", ContentLoaderErrorVst("<param name=\"A\" resetable=\"true\"/>"),
     "Invalid argument for attribute resetable in node A: required 0 or 1 instead of : true"},
    {"strict integer", ContentLoaderErrorVst("<param name=\"A\" stream=\"x\"/>"), "stoi"},
    {"duplicate param id",
     ContentLoaderErrorVst("<param name=\"A\" paramid=\"0\"/><param name=\"B\" paramid=\"0\"/>"),
     "Duplicate param id 0 in B"},
    {"missing param id",
     ContentLoaderErrorVst("<param name=\"A\" paramid=\"0\"/><param name=\"B\" paramid=\"2\"/>"),
     "Missing param id 1 (B has id 2)"},
    {"param id running backwards",
     ContentLoaderErrorVst("<param name=\"A\" paramid=\"0\"/><param name=\"B\" paramid=\"1\"/><param "
                           "name=\"C\" paramid=\"0\"/>"),
     "Missing param id 2 (C has id 0)"},
    {"host order on an internal parameter", ContentLoaderErrorInternal("<param name=\"A\" hostorder=\"1\"/>"),
     "Internal parameter A can't have a host order."},
    {"duplicate parameter name", ContentLoaderErrorVst("<param name=\"A\"/><param name=\"A\"/>"),
     "A: duplicate parameter name."},
    {"host and internal parameter of one name",
     "<vst><param name=\"A\"/></vst><internal><param name=\"A\"/></internal>",
     "A: duplicate parameter name."},
    // Value mappings.
    {"table with a range",
     "<mapping-table name=\"ErrRange\" values=\"1 2\"/>" +
         ContentLoaderErrorVst("<param name=\"A\" mapping-table=\"ErrRange\" mapping-max=\"3\"/>"),
     "mapping-table is not compatible with mapping, mapping-min, and mapping-max."},
    {"unknown table", ContentLoaderErrorVst("<param name=\"A\" mapping-table=\"NoSuchTable\"/>"),
     "mapping-table 'NoSuchTable' not found."},
    {"unknown curve",
     ContentLoaderErrorVst("<param name=\"A\" mapping=\"Foo(2)\" mapping-min=\"0\" mapping-max=\"1\"/>"),
     "Potard Mapping not found Foo(2)"},
    {"malformed curve",
     ContentLoaderErrorVst("<param name=\"A\" mapping=\"Exp()\" mapping-min=\"0\" mapping-max=\"1\"/>"),
     "Not well formed mapping tag Exp() - Expected: Type(Order,Center), where order is a float and type can "
     "be X,InvX,Exp,BipolarExp,BipolarX"},
    {"curve without minimum", ContentLoaderErrorVst("<param name=\"A\" mapping=\"X(2)\" mapping-max=\"1\"/>"),
     "A: Attribute (mapping-min) required not defined"},
    // A maximum alone makes a linear mapping, which then lacks its minimum.
    {"maximum alone", ContentLoaderErrorVst("<param name=\"A\" mapping-max=\"1\"/>"),
     "A: Attribute (mapping-min) required not defined"},
    {"flip not a bool",
     ContentLoaderErrorVst(
         "<param name=\"A\" mapping-min=\"0\" mapping-max=\"1\" mapping-flipped=\"true\"/>"),
     "Invalid argument for attribute mapping-flipped"},
    {"inverse over zero",
     ContentLoaderErrorVst("<param name=\"A\" mapping=\"Inverse\" mapping-min=\"0\" mapping-max=\"1\"/>"),
     "Max value must be bigger than min value"},
    // Blocks.
    {"block without nbblock", ContentLoaderErrorVst("<block name=\"Osc\"><param name=\"L\"/></block>"),
     "Attribute (nbblock) required not defined"},
    {"negative nbblock",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"-1\"><param name=\"L\"/></block>"),
     "Bad nbblock in block Osc: -1"},
    {"block without name", ContentLoaderErrorVst("<block nbblock=\"2\"><param name=\"L\"/></block>"),
     "Attribute (name) required not defined"},
    {"nameless block of a negative count", ContentLoaderErrorVst("<block nbblock=\"-1\"/>"),
     "Bad nbblock in block : -1"},
    {"block id taken by the parameter before",
     ContentLoaderErrorVst(
         "<param name=\"A\"/><block name=\"Osc\" nbblock=\"1\" paramid=\"0\"><param name=\"L\"/></block>"),
     "Duplicate param id 0 in Osc"},
    {"first block not a number",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"2\" firstblock=\"x\"><param name=\"L\"/></block>"),
     "stoul"},
    {"block separator neither 0 nor 1",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"2\" underscore=\"2\"><param name=\"L\"/></block>"),
     "Invalid argument for attribute underscore in node Osc: required 0 or 1 instead of : 2"},
    {"block processor-name flag neither 0 nor 1",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"2\" block_procname_no_prefix=\"yes\"><param "
                           "name=\"L\"/></block>"),
     "Invalid argument for attribute block_procname_no_prefix in node Osc: required 0 or 1 instead of : yes"},
    {"unknown element inside a block",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"1\"><parameter name=\"L\"/></block>"),
     "Node not enabled parameter under parent block"},
    {"name list of the wrong size",
     "<item_list name=\"Two\"><item text=\"a\"/><item text=\"b\"/></item_list>" +
         ContentLoaderErrorVst(
             "<block name=\"Osc\" nbblock=\"3\" name_list=\"Two\"><param name=\"L\"/></block>"),
     "item_list Two has 2 values but block Osc expects 3"},
    {"name list longer than the block",
     "<item_list name=\"Four\"><item text=\"a\"/><item text=\"b\"/><item text=\"c\"/><item "
     "text=\"d\"/></item_list>" +
         ContentLoaderErrorVst(
             "<block name=\"Osc\" nbblock=\"3\" name_list=\"Four\"><param name=\"L\"/></block>"),
     "item_list Four has 4 values but block Osc expects 3"},
    {"token without block name",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"2\"><param name=\"L\" display_name=\"IDX_\"/></block>"),
     "Empty block name in 'IDX_' for parameter Osc1_L"},
    {"name list missing",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"3\" name_list=\"None\"><param name=\"L\"/></block>"),
     "can't find item_list None for block Osc"},
    {"display name list missing",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"3\" display_name_list=\"None\"><param name=\"L\"/></block>"),
     "can't find item_list None for block Osc"},
    {"name list missing for a block of no instance",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"0\" name_list=\"None\"><param name=\"L\"/></block>"),
     "can't find item_list None for block Osc"},
    {"empty block name",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"2\"><param name=\"L\" display_name=\"a IDX_ b\"/></block>"),
     "Empty block name in 'a IDX_ b' for parameter Osc1_L"},
    {"block index not found",
     ContentLoaderErrorVst(
         "<block name=\"Osc\" nbblock=\"2\"><param name=\"L\" display_name=\"IDX_Env\"/></block>"),
     "Couldn't find idx in block Env for parameter Osc1_L"},
    {"block index beyond an int",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"2\" underscore=\"0\"><param name=\"99999999999\" "
                           "display_name=\"IDX_Osc\"/></block>"),
     "Bad block index for parameter Osc199999999999: 199999999999"},
    // Included files.
    {"included file missing", ContentLoaderErrorVst("<xmlfile_parameters filename=\"nowhere.xml\"/>"),
     "xml file 'nowhere.xml' not found."},
    // Whichever of its files raises it, an error names the loader's unit, and
    // a mapping tag's error the mapping unit: never a path of the build.
    {"a parameter error names the loader", ContentLoaderErrorVst("<param name=\"A\" datasize=\"4\"/>"),
     "Param Data not allowed in vst params A(wrapperlib/src/VelkaroProcessor/ContentLoader:"},
    {"a missing attribute names the loader", ContentLoaderErrorVst("<param display_name=\"A\"/>"),
     "Attribute (name) required not defined(wrapperlib/src/VelkaroProcessor/ContentLoader:"},
    {"a block error names the loader",
     ContentLoaderErrorVst("<block name=\"Osc\" nbblock=\"-1\"><param name=\"L\"/></block>"),
     "Bad nbblock in block Osc: -1(wrapperlib/src/VelkaroProcessor/ContentLoader:"},
    {"a declaration error names the loader",
     "<constants><double name=\"7A\" value=\"1\"/></constants>" + ContentLoaderErrorVst(""),
     "Constants can't begin with a '-' or a number: 7A(wrapperlib/src/VelkaroProcessor/ContentLoader:"},
    {"a file error names the loader", "<vst/><vst/><internal/>",
     "Only one vst node is allowed(wrapperlib/src/VelkaroProcessor/ContentLoader:"},
    {"an unknown curve names the mapping unit",
     ContentLoaderErrorVst("<param name=\"A\" mapping=\"Foo(3)\" mapping-min=\"0\" mapping-max=\"1\"/>"),
     "Potard Mapping not found Foo(3)(basictools/math/mapping/PotardMappingUtils:"},
    {"a malformed tag names the mapping unit",
     ContentLoaderErrorVst("<param name=\"A\" mapping=\"X(y)\" mapping-min=\"0\" mapping-max=\"1\"/>"),
     "BipolarExp,BipolarX(basictools/math/mapping/PotardMappingUtils:"},
};

// Without this line the suite would have no rows to run. ValuesIn takes the size from the array,
// so a new row needs no other change. As no naming function is given, tests are numbered by
// position: Table/ContentLoaderRefuses.WithItsMessage/0 is the missing vst list and /4 the unknown
// list element. A row inserted in the middle therefore shifts the numbers of those after it, which
// matters to anyone who selects tests by number in a filter.
INSTANTIATE_TEST_SUITE_P(Table, ContentLoaderRefuses, ::testing::ValuesIn(kFailureCases));

} // namespace
