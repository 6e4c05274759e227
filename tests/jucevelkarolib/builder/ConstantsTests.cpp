/*
 * Feeds small constants documents to a builder's BuildConstantsAndMacrosNode and checks what lands
 * in the shared state: numbers, texts, colours, skin, size and resolutions. Children are read in
 * document order, so a later one can use, clash with or be cut off by an earlier one. Refusals
 * show up in two ways: an exception with a set message, or a false return for an unknown element.
 * The tables mostly build a fresh builder per case, because constants stay in the shared state
 * between reads. The reset flag decides whether layout defaults and system constants are entered
 * first.
 */
#include <regex>
#include <string>
#include <vector>

#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"

#include "basictools/xml/XmlTools.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace BuilderTest
{
namespace
{

// Adds one builder and its current document to the shared fixture. Tests that need an untouched
// set of constants make their own TestBuilder instead of using this one.
class Constants : public Fixture
{
protected:
    // Wraps the children in a constants element and hands its root to the builder, passing on the
    // builder's result. Reset is on by default, so the layout defaults such as PW are present and
    // can clash with names in the children.
    bool Read(const std::string& children, bool reset = true)
    {
        // The document is held by the fixture, not by a local, so its nodes outlive this call. A
        // second Read destroys the previous document.
        mXml = std::make_unique<Xml>("<constants>" + children + "</constants>");
        return mBuilder.BuildConstantsAndMacrosNode(mXml->Root(), reset);
    }

    TestBuilder mBuilder;
    std::unique_ptr<Xml> mXml;
};

// One accepted document with the constants expected from it. Names left out of the three maps are
// not checked, so an unexpected extra constant would go unnoticed here.
struct ValueCase
{
    const char* label;
    const char* children;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::map<std::string, juce::Colour> colours;
};

// Covers the accepted forms. WIDTH/2 becomes 50 because WIDTH was entered as 100 before it, and
// bitmap/SKINDIR/knob.png becomes bitmap/dark/knob.png in the same way, so the order of the
// elements matters.
TEST_F(Constants, EntersNumbersAndTextsAsTheyAreDefined)
{
    const ValueCase cases[] = {
        {"expression over earlier constants",
         "<double name='WIDTH' value='100'/><double name='HALF' value='WIDTH/2'/>",
         {{"WIDTH", 100.0}, {"HALF", 50.0}},
         {},
         {}},
        {"text with earlier text constants applied",
         "<string name='SKINDIR' value='dark'/><string name='IMG' value='bitmap/SKINDIR/knob.png'/>",
         {},
         {{"SKINDIR", "dark"}, {"IMG", "bitmap/dark/knob.png"}},
         {}},
        {"ignore-if-exists 1 keeps the first value",
         "<double name='WIDTH' value='1'/><double name='WIDTH' value='2' ignore-if-exists='1'/>",
         {{"WIDTH", 1.0}},
         {},
         {}},
        {"ignore-if-exists 1 keeps the first text",
         "<string name='LABEL' value='one'/><string name='LABEL' value='two' ignore-if-exists='1'/>",
         {},
         {{"LABEL", "one"}},
         {}},
        {"ignore-if-exists 1 keeps the first colour",
         "<color name='INK' value='FF102030'/><color name='INK' value='FF405060' ignore-if-exists='1'/>",
         {},
         {},
         {{"INK", juce::Colour(0xFF102030u)}}},
        {"ignore-if-exists 1 on a new name enters it",
         "<double name='DEPTH' value='4' ignore-if-exists='1'/>",
         {{"DEPTH", 4.0}},
         {},
         {}},
        {"a numeric IDX does not clash with the block macro",
         "<double name='IDX' value='3'/>",
         {{"IDX", 3.0}},
         {},
         {}},
        {"a name may start with an underscore or hold a digit or a dash later",
         "<double name='_9' value='1'/><double name='A-1' value='2'/>",
         {{"_9", 1.0}, {"A-1", 2.0}},
         {},
         {}},
    };
    for (const ValueCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Several cases define WIDTH, and a second definition is refused unless it carries
        // ignore-if-exists='1', so the cases can't share a builder.
        TestBuilder builder;
        Xml xml(std::string("<constants>") + c.children + "</constants>");
        ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), true));
        // A missing name makes at() throw, which fails the test at once, while a wrong value is
        // reported and the loop goes on.
        for (const auto& [name, value] : c.numbers)
            EXPECT_DOUBLE_EQ(builder.GetShared().mNumericConstants.at(name), value) << name;
        for (const auto& [name, value] : c.texts)
            EXPECT_EQ(builder.GetShared().mTextConstants.at(name), value) << name;
        for (const auto& [name, value] : c.colours)
            EXPECT_EQ(builder.GetShared().mColourConstants.at(name), value) << name;
    }
}

// One refused document and the message expected for it. Some messages end in a space, which is
// part of the text.
struct FailureCase
{
    const char* children;
    std::string message;
};

// Constants are applied by replacing names inside text, so a name contained in another would make
// the result ambiguous. The overlap is refused in both directions and whichever name came first;
// the message puts the new name before the one already there.
TEST_F(Constants, RefusesNamesThatSubstitutionCouldConfuse)
{
    // KNOB_PW clashes although the document defines nothing else, because reset has entered PW. Q
    // clashes with itself, since a name contains itself and 'true' does not count as the '1' that
    // ignore-if-exists needs. IDX as a text is refused for being part of BLOCK_IDX, and
    // MY_BLOCK_IDX_2 for containing it.
    const FailureCase cases[] = {
        {"<double name='KNOB_PW' value='1'/>",
         "Conflict in constant names (one is a substring of the other): KNOB_PW vs PW "},
        {"<double name='SPACING' value='1'/><double name='SPACING_X' value='2'/>",
         "Conflict in constant names (one is a substring of the other): SPACING_X vs SPACING "},
        {"<double name='SPACING_X' value='1'/><double name='SPACING' value='2'/>",
         "Conflict in constant names (one is a substring of the other): SPACING vs SPACING_X "},
        {"<double name='Q' value='1'/><double name='Q' value='2' ignore-if-exists='true'/>",
         "Conflict in constant names (one is a substring of the other): Q vs Q "},
        {"<string name='A' value='x'/><string name='AB' value='y'/>",
         "Conflict in constant names (one is a substring of the other): AB vs A "},
        {"<color name='RED' value='FF0000'/><color name='DARKRED' value='800000'/>",
         "Conflict in color constant names (one is a substring of the other): DARKRED vs RED "},
        {"<double name='-x' value='1'/>", "Constants can't begin with a '-' or a number: -x"},
        {"<double name='3d' value='1'/>", "Constants can't begin with a '-' or a number: 3d"},
        {"<double name='0x' value='1'/>", "Constants can't begin with a '-' or a number: 0x"},
        {"<string name='9z' value='1'/>", "Constants can't begin with a '-' or a number: 9z"},
        {"<color name='-RED' value='FF0000'/>", "Constants can't begin with a '-' or a number: -RED"},
        {"<double name='' value='1'/>", "Constants can't begin with a '-' or a number: "},
        {"<string name='IDX' value='1'/>",
         "Constant IDX conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
        {"<string name='MY_BLOCK_IDX_2' value='1'/>",
         "Constant MY_BLOCK_IDX_2 conflicts with macro BLOCK_IDX reserved by ParamBlockSelector."},
        {"<double value='1'/>", "Attribute (name) required not defined"},
        {"<double name='X'/>", "Attribute (value) required not defined"},
        // A division by zero would otherwise spread an infinity into every
        // expression naming the constant.
        {"<double name='X' value='1/0'/>", "Constant X is not a finite number: 1/0"},
        // The order of the checks: the overlap before the missing value, the
        // overlap before the macro, the name before the element's kind.
        {"<color name='RED' value='FF0000'/><color name='DARKRED'/>",
         "Conflict in color constant names (one is a substring of the other): DARKRED vs RED "},
        {"<string name='IDX_A' value='1'/><string name='IDX' value='2'/>",
         "Conflict in constant names (one is a substring of the other): IDX vs IDX_A "},
        {"<integer name='3d'/>", "Constants can't begin with a '-' or a number: 3d"},
        {"<double name='G' param='12'><v val='1'/><v/><v val='3'/></double>",
         "Attribute (val) required not defined"},

    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.children);
        TestBuilder builder;
        // Three items, so that the G case has a matching number of value children and fails on the
        // missing val of the second one instead of on the count.
        builder.mParameters[12] = {"Mode", {"a", "b", "c"}, 0.0f, "a"};
        Xml xml(std::string("<constants>") + c.children + "</constants>");
        ExpectFailure([&] { builder.BuildConstantsAndMacrosNode(xml.Root(), true); }, c.message,
                      kBuilderSource);
    }
}

// The evaluator's own message, whatever else is wrong with the element.
TEST_F(Constants, ValuesAreEvaluatedBeforeTheNameIsCheckedForOverlaps)
{
    // Both documents fail in the evaluator: in the first, the overlap with PW would also be an
    // error, but the value is evaluated sooner.
    const struct
    {
        const char* children;
        const char* message;
    } cases[] = {
        // KNOB_PW overlaps the default PW, but the unreadable value is met first.
        {"<double name='KNOB_PW' value='x'/>", "Unknown character in expression x"},
        // An empty value child is an expression like any other.
        {"<double name='G' param='12'><v val=''/><v val='2'/><v val='3'/></double>",
         "Unexpected end of expression "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.children);
        // Set again for each case on the same builder; the G case needs three items to match its
        // three value children.
        mBuilder.mParameters[12] = {"Mode", {"a", "b", "c"}, 0.0f, "a"};
        try
        {
            Read(c.children);
            // Reached when the read returns normally. The failure is recorded without leaving the
            // loop, so the remaining case still runs.
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            // Compares the beginning alone, so whatever the exception adds after the evaluator's
            // message is left open.
            EXPECT_TRUE(std::string(error.what()).starts_with(c.message)) << error.what();
        }
    }
}

TEST_F(Constants, StopsAtAnUnknownElementAndReadsNothingAfterIt)
{
    // An unknown element ends the read with false, not with an exception. A was entered before it
    // and stays, so a false result does not mean that nothing changed; C comes after it and is not
    // entered.
    EXPECT_FALSE(
        Read("<double name='A' value='1'/><integer name='B' value='2'/><double name='C' value='3'/>"));
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("A"), 1u);
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("C"), 0u);
}

// Starts from a changed PW and ends with 0 for it, which shows that reset overwrites the layout
// defaults, not just fills in missing ones.
TEST_F(Constants, ResetPutsTheLayoutDefaultsBackAndAddsSystemConstants)
{
    mBuilder.mSoundDesign = true;
    // The repeated "3" tells the two counts apart. Instruments count the entries plus one, 4 + 1 =
    // 5, while variations count distinct ids, 3, 7 and 0, which makes 3.
    mBuilder.mProductIds = std::vector<std::string>{"3", "3", "7", "0"};
    // Must come before the read, because the flag is turned into the number __HOSTED__ when the
    // constants are built.
    mBuilder.SetHosted(true);
    mBuilder.GetShared().mNumericConstants["PW"] = 640.0;
    ASSERT_TRUE(Read("<double name='OTHER' value='5'/>"));
    const auto& numbers = mBuilder.GetShared().mNumericConstants;
    for (const char* name : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        EXPECT_DOUBLE_EQ(numbers.at(name), 0.0) << name;
    EXPECT_DOUBLE_EQ(numbers.at("INSTRUMENTS_NB"), 5.0);
    EXPECT_DOUBLE_EQ(numbers.at("VARIATIONS_NB"), 3.0);
    EXPECT_DOUBLE_EQ(numbers.at("__HOSTED__"), 1.0);
    EXPECT_DOUBLE_EQ(numbers.at("SOUND_DESIGN_MODE"), 1.0);
}

// Checks three conditions on system constants: the builder's slot, the reset flag and whether they
// were entered before.
TEST_F(Constants, SystemConstantsComeOnlyWithResetInTheMainEditorAndKeepTheirFirstValue)
{
    struct Case
    {
        const char* label;
        int slot;
        bool reset;
        std::map<std::string, double> present;
        // Names that must not be entered at all, as opposed to entered with the value 0.
        std::vector<std::string> absent;
    };
    // Slot 0 is the main editor. With two product ids INSTRUMENTS_NB is 2 + 1 = 3 there, while
    // slot 1 gets the hosted and sound design flags but neither of the counts. Without reset PW
    // keeps the 640 set below instead of going back to 0.
    const Case cases[] = {
        {"main editor with reset", 0, true, {{"INSTRUMENTS_NB", 3.0}, {"__HOSTED__", 1.0}}, {}},
        {"another slot has no preset browser counts",
         1,
         true,
         {{"__HOSTED__", 1.0}, {"SOUND_DESIGN_MODE", 0.0}},
         {"INSTRUMENTS_NB", "VARIATIONS_NB"}},
        {"without reset nothing is added and the defaults stay",
         0,
         false,
         {{"PW", 640.0}},
         {"INSTRUMENTS_NB", "VARIATIONS_NB", "__HOSTED__", "SOUND_DESIGN_MODE"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TestBuilder builder(nullptr, c.slot);
        builder.mProductIds = std::vector<std::string>{"1", "2"};
        builder.SetHosted(true);
        builder.GetShared().mNumericConstants["PW"] = 640.0;
        // An empty element is enough: whatever appears among the constants comes from the builder
        // itself.
        const Xml xml("<constants/>");
        ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), c.reset));
        const auto& numbers = builder.GetShared().mNumericConstants;
        for (const auto& [name, value] : c.present)
            EXPECT_DOUBLE_EQ(numbers.at(name), value) << name;
        for (const std::string& name : c.absent)
            EXPECT_EQ(numbers.count(name), 0u) << name;
    }

    // A second read with reset finds the product list grown, but the first
    // figures stay.
    TestBuilder builder;
    builder.mProductIds = std::vector<std::string>{"1"};
    const Xml xml("<constants/>");
    ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), true));
    // With three ids a fresh count would give 3 + 1 = 4, but the 2 from the first read stays.
    // __HOSTED__ likewise stays 0 although the flag is now set, so these values have to be right
    // before the first read with reset.
    builder.mProductIds = std::vector<std::string>{"1", "2", "3"};
    builder.SetHosted(true);
    ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), true));
    EXPECT_DOUBLE_EQ(builder.GetShared().mNumericConstants.at("INSTRUMENTS_NB"), 2.0);
    EXPECT_DOUBLE_EQ(builder.GetShared().mNumericConstants.at("__HOSTED__"), 0.0);
}

// The base variation is the id "0". It is counted once whether or not the list has it: 3, 3, 7
// gives the distinct ids 3 and 7 plus the base, 3 in total, and an empty list gives 1.
TEST_F(Constants, VariationCountIncludesTheBaseVariationWhetherListedOrNot)
{
    struct Case
    {
        std::vector<std::string> ids;
        double variations;
    };
    const Case cases[] = {
        {{"3", "3", "7", "0"}, 3.0},
        {{"3", "3", "7"}, 3.0},
        {{"0"}, 1.0},
        {{}, 1.0},
    };
    for (const Case& c : cases)
    {
        TestBuilder builder;
        builder.mProductIds = c.ids;
        const Xml xml("<constants/>");
        ASSERT_TRUE(builder.BuildConstantsAndMacrosNode(xml.Root(), true));
        // The list size is printed to tell the cases apart, as they have no label and their sizes
        // differ.
        EXPECT_DOUBLE_EQ(builder.GetShared().mNumericConstants.at("VARIATIONS_NB"), c.variations)
            << c.ids.size();
    }
}

TEST_F(Constants, ValueChosenByParameterTakesTheChildOfTheCurrentItem)
{
    // The second of three items is current: value 0.5 lies halfway between the first and the last,
    // and the text is "b". Hence the second value child is taken, 20 for the number and "two" for
    // the text.
    mBuilder.mParameters[12] = {"Mode", {"a", "b", "c"}, 0.5f, "b"};
    ASSERT_TRUE(
        Read("<double name='GAP' param='12'><v val='10'/><v val='20'/><v val='30'/></double>"
             "<string name='LABEL' param='12'><v val='one'/><v val='two'/><v val='three'/></string>"));
    EXPECT_DOUBLE_EQ(mBuilder.GetShared().mNumericConstants.at("GAP"), 20.0);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("LABEL"), "two");

    // A parameter without items and no value children gives 0 and no text.
    mBuilder.mParameters[13] = {"Empty", {}, 0.0f, ""};
    ASSERT_TRUE(Read("<double name='NONE' param='13'/><string name='BLANK' param='13'/>", false));
    EXPECT_DOUBLE_EQ(mBuilder.GetShared().mNumericConstants.at("NONE"), 0.0);
    EXPECT_EQ(mBuilder.GetShared().mTextConstants.at("BLANK"), "");

    // A new builder is needed, because GAP is already entered in the fixture's one and a second
    // definition would be refused as an overlap.
    TestBuilder other;
    other.mParameters[12] = {"Mode", {"a", "b", "c"}, 0.0f, "a"};
    Xml xml("<constants><double name='GAP' param='12'><v val='10'/><v val='20'/></double></constants>");
    // Two value children against three items is an error even though the current item, the first,
    // does have a child. The message gives the number of children first, then the number of items.
    ExpectFailure(
        [&] { other.BuildConstantsAndMacrosNode(xml.Root(), true); },
        "Number of values node of constant GAP doesn't match with nb of discrete values of param Mode : 2 "
        "vs 3 ",
        kBuilderSource);
}

// __SKIN__ and __SIZE__ look like text constants but are diverted: they set fields of the shared
// state and are not entered in the text map, so they are not there to be substituted as ordinary
// constants.
TEST_F(Constants, SkinAndSizeSetTheContextButNoTextConstant)
{
    mBuilder.mParameters[40] = {"Size", {"100%", "150%"}, 1.0f, "150%"};
    ASSERT_TRUE(Read("<string name='__SKIN__' value='dark'/><string name='__SIZE__' param='40'/>"));
    const auto& shared = mBuilder.GetShared();
    EXPECT_EQ(shared.mTextConstants.count("__SKIN__"), 0u);
    EXPECT_EQ(shared.mTextConstants.count("__SIZE__"), 0u);
    EXPECT_EQ(shared.mSkin, "dark");
    // The skin is also passed to the image manager, a singleton, so this value is shared beyond
    // the one builder that read it.
    EXPECT_EQ(CSingleton<Velkaro::JuceVelkaroLib::VelkaroImageManager>::GetInstance()->GetSkin(), "dark");
    // For the size both the parameter's id and its current text are kept.
    EXPECT_EQ(shared.mSizeParamId, 40u);
    EXPECT_EQ(shared.mSizeText, "150%");

    // Without a value the skin is the value text of its parameter.
    TestBuilder other;
    // No value attribute here, so the parameter's text "light" becomes the skin, without any value
    // children to choose from.
    other.mParameters[41] = {"Skin", {"dark", "light"}, 1.0f, "light"};
    Xml xml("<constants><string name='__SKIN__' param='41'/></constants>");
    ASSERT_TRUE(other.BuildConstantsAndMacrosNode(xml.Root(), true));
    EXPECT_EQ(other.GetShared().mSkin, "light");
    EXPECT_EQ(other.GetShared().mTextConstants.count("__SKIN__"), 0u);
}

TEST_F(Constants, ColourConstantMayNameAnEarlierOne)
{
    // ACCENT must stand before BORDER, since the name is looked up among the colours entered so
    // far. BORDER ends up with the colour itself.
    ASSERT_TRUE(Read("<color name='ACCENT' value='FF102030'/><color name='BORDER' value='ACCENT'/>"));
    EXPECT_EQ(mBuilder.GetShared().mColourConstants.at("BORDER"), juce::Colour(0xFF102030u));
}

TEST_F(Constants, IncludedFileAddsItsConstantsAndResolutions)
{
    // An includable file has a rootnode on top, with the constants and, beside them, the
    // resolutions that the builder also takes over.
    WriteFile(mResources / "gui_xml" / "consts.xml",
              "<rootnode><constants><double name='INCLUDED' value='7'/></constants>"
              "<resolutions><res name='100%' w='800' h='600'/></resolutions></rootnode>");
    // AFTER is 7 + 1 = 8, which works only if the include is read in place, before the elements
    // that follow it.
    ASSERT_TRUE(Read("<xmlfile filename='gui_xml/consts.xml'/><double name='AFTER' value='INCLUDED+1'/>"));
    EXPECT_DOUBLE_EQ(mBuilder.GetShared().mNumericConstants.at("AFTER"), 8.0);
    ASSERT_EQ(mBuilder.GetResolutions().size(), 1u);
    EXPECT_EQ(mBuilder.GetResolutions()[0].width, 800);
}

TEST_F(Constants, MissingIncludedFileIsNoError)
{
    // Reading goes on after the missing file, unlike after an unknown element, so A is still
    // entered and the result is true.
    EXPECT_TRUE(Read("<xmlfile filename='gui_xml/none.xml'/><double name='A' value='1'/>"));
    EXPECT_EQ(mBuilder.GetShared().mNumericConstants.count("A"), 1u);
}

TEST_F(Constants, LogsWhatItRefusesSetsAndReads)
{
    WriteFile(mResources / "gui_xml" / "logged.xml", "<rootnode><constants/></rootnode>");
    struct Case
    {
        const char* children;
        const char* level;
        std::string message; // a regular expression
    };
    // The error pattern leaves the number after UIBuilder open. For a missing file the logged path
    // is empty, so that message ends right after the space.
    const Case cases[] = {
        {"<double name='A' value='1'/><integer name='B' value='2'/>", "error",
         "UIBuilder:[0-9]+ \\[ BuildConstantsAndMacrosNode \\] \\[XML\\] Constants Node not existing integer "
         "title = B"},
        {"<string name='__SKIN__' value='dark'/>", "notice", "\\[XML\\] Set Current skin to dark"},
        {"<xmlfile filename='gui_xml/logged.xml'/>", "info",
         "Read xmlfilecomponent /.*/gui_xml/logged\\.xml"},
        {"<xmlfile filename='gui_xml/none.xml'/>", "info", "Read xmlfilecomponent "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        // Created before the builder, so that it is already listening when the constants are read.
        // A new one per case keeps the lines of earlier cases out.
        declarativeui_test::LogCapture log;
        TestBuilder builder;
        Xml xml(std::string("<constants>") + c.children + "</constants>");
        // The result is left unchecked on purpose of the table: the first case returns false
        // because of its unknown element, and the log line is what counts.
        builder.BuildConstantsAndMacrosNode(xml.Root(), true);
        const std::vector<std::string> lines = log.Messages("gui", c.level);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // The pattern has to match the complete line, not just a part of it, so extra text before
        // or after the message fails the case.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(c.message))) << lines[0];
    }
}

// The messages of an included constants file name fixed lines.
TEST_F(Constants, IncludeFailuresNameTheirFixedLines)
{
    // The file exists but starts with constants where a rootnode is expected, which is an error,
    // while a file that does not exist is not.
    WriteFile(mResources / "gui_xml" / "rootless.xml", "<constants/>");
    struct Case
    {
        const char* children;
        std::string message;
        // The number expected after the source name at the end of the message. It is compared
        // literally, so it must not follow changes in the builder's layout.
        int line;
    };
    const Case cases[] = {
        {"<xmlfile/>", "Attribute (filename) required not defined", 1544},
        {"<xmlfile filename='gui_xml/rootless.xml'/>", "Node (rootnode in file ", 1552},
    };
    for (const Case& c : cases)
    {
        mXml = std::make_unique<Xml>(std::string("<constants>") + c.children + "</constants>");
        try
        {
            mBuilder.BuildConstantsAndMacrosNode(mXml->Root(), true);
            ADD_FAILURE() << c.children << ": no exception";
        }
        catch (const Velkaro::CException& error)
        {
            const std::string text = error.what();
            EXPECT_TRUE(text.starts_with(c.message)) << text;
            // The exception text closes with the source name, a colon and the number in brackets,
            // so for the first case it ends in ":1544)". The middle part, such as the file's path,
            // is not compared.
            EXPECT_TRUE(
                text.ends_with(std::string("(") + kBuilderSource + ":" + std::to_string(c.line) + ")"))
                << text;
        }
    }
}

TEST_F(Constants, IncludeCycleIsRefusedInsteadOfRecursing)
{
    // The two files include each other. Without a check on the files being read, the builder would
    // go from one to the other without end.
    WriteFile(mResources / "gui_xml" / "a.xml",
              "<rootnode><constants><xmlfile filename='gui_xml/b.xml'/></constants></rootnode>");
    WriteFile(mResources / "gui_xml" / "b.xml",
              "<rootnode><constants><xmlfile filename='gui_xml/a.xml'/></constants></rootnode>");
    // The message names files by their canonical path, so the expected text has to be built from
    // the same form; otherwise a symbolic link in the resource path would make the two differ.
    const std::string a = fs::weakly_canonical(mResources / "gui_xml" / "a.xml").string();
    const std::string b = fs::weakly_canonical(mResources / "gui_xml" / "b.xml").string();
    mXml = std::make_unique<Xml>("<constants><xmlfile filename='gui_xml/a.xml'/></constants>");
    // The chain lists the files in the order they were opened and closes with the one met again:
    // a, then b, then a.
    ExpectFailure([&] { mBuilder.BuildConstantsAndMacrosNode(mXml->Root(), true); },
                  "Include cycle: " + a + " -> " + b + " -> " + a + " is already being read", kBuilderSource);

    // The guard is released on the way out: the same file reads again.
    WriteFile(mResources / "gui_xml" / "b.xml", "<rootnode><constants/></rootnode>");
    // The same document is read again, now with b.xml including nothing. If the exception had left
    // a.xml marked as being read, this would be refused as a cycle too.
    EXPECT_TRUE(mBuilder.BuildConstantsAndMacrosNode(mXml->Root(), false));
}

} // namespace
} // namespace BuilderTest
