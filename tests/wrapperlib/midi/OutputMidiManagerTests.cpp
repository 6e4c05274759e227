// ctest-labels: tsan
#include <gtest/gtest.h>

#include "tests/wrapperlib/midi/RecordingMidiPorts.h"

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/Preferences.h"

#include "basictools/Exception.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::WrapperLib;
using Velkaro::Testing::RecordingMidiPorts;
using Bytes = std::vector<std::uint8_t>;

// The id shows up in one expected text below, "paramid 7 have been assigned two times", so
// changing it means changing that message too. kCutoff + 100 serves as an id that no controller
// binds.
constexpr std::uint32_t kCutoff = 7;
constexpr std::uint32_t kVolume = 9;

// Stands in for the owner's look-up from parameter name to id. An unknown name answers 0xFFFFFFFF,
// which the loader must turn into "bad parameter name"; the case with param="Nope" depends on it.
std::uint32_t FixtureNameToId(const std::string& name)
{
    if (name == "Cutoff")
        return kCutoff;
    if (name == "Volume")
        return kVolume;
    return 0xFFFFFFFFu;
}

// A controllers file held in memory: the loader reads the parsed root.
struct ControllersText
{
    // Wraps the body in the root node that Root() looks for, so the tests write just the nodes
    // inside it.
    explicit ControllersText(std::string body) : mText("<rootnode>" + std::move(body) + "</rootnode>")
    {
        // rapidxml parses in place: it writes into the text and stops at a zero. It is therefore
        // given this string's own buffer, with the terminator made part of it.
        mText.push_back('\0');
        mDocument.parse<0>(mText.data());
    }
    // The node belongs to mDocument, so the pointer is good for as long as this object lives. The
    // descriptions read after Load returns must therefore not lean on it.
    const rapidxml::xml_node<char>* Root() const { return mDocument.first_node("rootnode"); }

    // The parsed nodes point into this text. It must not be changed or moved after parsing, and it
    // is declared before the document so that it is destroyed after it.
    std::string mText;
    rapidxml::xml_document<char> mDocument;
};

// Gives each test a manager over recorded ports instead of real MIDI devices. A test loads a
// controllers file from text through Load, drives the manager, and reads what went out through
// Sent.
class OutputMidiManagerTest : public ::testing::Test
{
protected:
    // "My KB 1" is second, so that opening it is seen as index 1 and not mistaken for a first or
    // default port. It contains "KB" without being equal to it, which tells matching by part from
    // matching by whole name.
    OutputMidiManagerTest()
        : mPorts(std::make_shared<RecordingMidiPorts>(std::vector<std::string>{"Other", "My KB 1"})),
          mManager(nullptr, mPorts)
    {
        // Set before any load, because loading reads the remembered controller from the
        // preferences and also writes the chosen one back.
        mManager.SetPreferences(&mPreferences);
    }

    // Passes on the loader's result: true when the file described a controller, false when it had
    // none. Faults in the file leave as CException. The path is there for the messages, some of
    // which begin with it; no such file is read.
    bool Load(const std::string& body)
    {
        // Must stay alive across the call below, since the loader walks nodes owned by it.
        ControllersText file(body);
        return mManager.LoadMIDIControllers(file.Root(), "/controllers.prefmidi.xml", &FixtureNameToId);
    }

    // The outer list has one entry for each send, and each entry holds the MIDI messages of that
    // send, so Sent()[0][0] is the first message of the first send. As long as no port has been
    // opened the result is empty instead of a null access.
    std::vector<std::vector<Bytes>> Sent() const
    {
        return mPorts->mPort ? mPorts->mPort->Sends() : decltype(Sent()){};
    }

    // Shared with the manager, so that the test can look at the port the manager opened. The ports
    // and preferences are declared before the manager, which holds a pointer to the preferences,
    // so that the manager is destroyed first.
    std::shared_ptr<RecordingMidiPorts> mPorts;
    Preferences mPreferences;
    OutputMidiManager mManager;
};

// Runs one faulty file after another through the same manager, so a refused file must also not
// disturb the reading of the next one.
TEST_F(OutputMidiManagerTest, FaultsInTheFileAreThrownWithTheirMessage)
{
    // The node a file cannot do without. The first case omits it to get its message; the others
    // start with it so that the loader gets as far as the fault they are about.
    const std::string ok = R"(<defaultcontroller name="KB"/>)";
    struct Case
    {
        // An owning string, since most bodies are joined from parts at run time.
        std::string body;
        const char* message;
    };
    // Neighbouring cases mark where one message gives way to another. An onvalue of 128 or -1 is a
    // number out of range, while "x" and 99999999999 cannot be read as a number at all. Cutoff
    // bound by two "action" nodes is reported by name, but bound by an "action" and then in an
    // "actions" group it is reported by its id, 7.
    const Case cases[] = {
        {R"(<controller name="KB" midiname="KB"/>)", "Node (defaultcontroller) required not defined "},
        {ok + R"(<controller midiname="KB"/>)", "Attribute (name) required not defined"},
        {ok + R"(<controller name="KB" inputname="A"/>)", "Attribute (midiname) required not defined"},
        {ok + R"(<controller name="KB" midiname="A" substr="1" inputname="A"/>)",
         "/controllers.prefmidi.xml : if you're using substr attribute, you can't use inputname."},
        {ok + R"(<controller name="KB" midiname="A" midiname="B" inputname="A"/>)",
         "/controllers.prefmidi.xml: KB : there must be as much midi input names as output names.(or don't "
         "give "
         "any input name to use the same as output)."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_value" version="1" itemid="3"/></controller>)",
         "  KB: single action node requires \"init\" or \"param\" attribute.\n  Did you mean \"actions\" "
         "instead "
         "of \"action\" ?\n"},
        {ok + R"(<controller name="KB" midiname="A"><action type="lcd" version="2" init="1"/></controller>)",
         "KB: lcd action can't be done at init."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" param="Cutoff" itemid="1"/>)"
             R"(<action type="set_led" version="1" param="Cutoff" itemid="2"/></controller>)",
         "KB: param Cutoff has been assigned twice."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" param="Cutoff" itemid="1"/>)"
             R"(<actions type="set_value" version="1"><param param="Cutoff" itemid="2"/></actions></controller>)",
         "KB: paramid 7 have been assigned two times."},
        {ok +
             R"(<controller name="KB" midiname="A"><actions type="set_value" version="1" init="1"/></controller>)",
         "  KB: actions node can't have \"init\" or \"param\" attribute (must be child nodes).\n  Did you "
         "mean "
         "\"action\" instead of \"actions\" ?\n"},
        {ok +
             R"(<controller name="KB" midiname="A"><actions type="lcd" version="2"><init/></actions></controller>)",
         "KB: lcd or display_value action can't be done at init."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="blink" version="1" init="1"/></controller>)",
         "KB: Unknown midi message type 'blink'"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_value" version="x" init="1"/></controller>)",
         "KB: Bad version for action node: 'x'"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_value" version="3" init="1"/></controller>)",
         "KB: Bad version for action node: '3'. Max version is 2"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_value" version="0" init="1"/></controller>)",
         "KB: Bad version for action node: '0'. Max version is 2"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led_color" version="1" init="1"/></controller>)",
         "KB: Action 'set_led_color' not supported by protocol version 1"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="lcd" version="1" param="Cutoff"/></controller>)",
         "KB: Action 'lcd' not supported by protocol version 1"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="lcd" version="2" param="Cutoff" onvalue="1"/>)"
             R"(</controller>)",
         "KB: lcd: can't have 'onvalue' attribute."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="send_current_values" init="1" onvalue="1"/>)"
             R"(</controller>)",
         "KB: send_current_values: can't have 'onvalue' attribute."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" onvalue="128" )"
             R"(itemid="1"/></controller>)",
         "KB: onvalue must be between 0 and 127."},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" onvalue="-1" )"
             R"(itemid="1"/></controller>)",
         "KB: onvalue must be between 0 and 127."},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" onvalue="x" )"
              R"(itemid="1"/></controller>)",
         "KB: Bad onvalue: x"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" transmitfromcc="1" )"
             R"(onlyfromcc="1" itemid="1"/></controller>)",
         "KB: can't have both transmitfromcc and onlyfromcc."},
        {ok +
             R"(<controller name="KB" midiname="A"><actions type="set_led" version="1"><param param="Cutoff" )"
             R"(itemid="1"><item itemid="2"/></param></actions></controller>)",
         "KB: action on param Cutoff: can't have an itemid attribute and a list of items'"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1"/></controller>)",
         "KB: action on init : must have either an itemid attribute or a list of items'"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" itemid="1">)"
              R"(<item itemid="2"/></action></controller>)",
         "KB: action on init : can't have an itemid attribute and a list of items'"},
        {ok +
             R"(<controller name="KB" midiname="A"><actions type="set_led" version="1"><param param="Cutoff"/>)"
             R"(</actions></controller>)",
         "KB: action on param Cutoff: must have either an itemid attribute or a list of items'"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="lcd" version="2" param="Cutoff" itemid="1"/>)"
             R"(</controller>)",
         "KB: lcd action can't have an itemid attribute or a list of items.'"},
        {ok + R"(<controller name="KB" midiname="A"><action type="send_current_values" init="1" itemid="1"/>)"
              R"(</controller>)",
         "KB: send_current_values action can't have an itemid attribute or a list of items.'"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" itemid="z"/>)"
              R"(</controller>)",
         "KB: Bad itemid: z"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1">)"
              R"(<item itemid="1" all_items_off="1"/></action></controller>)",
         "KB: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1">)"
              R"(<item/></action></controller>)",
         "KB: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1">)"
              R"(<item all_items_off="true"/></action></controller>)",
         "KB: noitem=1 is the only syntax enabled with attribute all_items_off"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1">)"
              R"(<item itemid="0"/></action></controller>)",
         "KB: cannot have itemid=0. You must use all_items_off='1' (all others items are off)"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" version="1" param="Nope" itemid="1"/>)"
             R"(</controller>)",
         "KB: bad parameter name: Nope"},
        {ok + R"(<controller name="KB" midiname="A" synth="yes"/>)", "synth"},
        {ok + R"(<controller name="KB" midiname="A"><action version="1" init="1" itemid="1"/></controller>)",
         "Attribute (type) required not defined"},
        {ok +
             R"(<controller name="KB" midiname="A"><action type="set_led" init="1" itemid="1"/></controller>)",
         "Attribute (version) required not defined"},
        {ok + R"(<controller name="KB" midiname="A"><actions type="set_led" version="1"><param itemid="1"/>)"
              R"(</actions></controller>)",
         "Attribute (param) required not defined"},
        {ok + R"(<controller name="KB" midiname="A"><action type="set_led" version="1" init="1" )"
              R"(onvalue="99999999999" itemid="1"/></controller>)",
         "KB: Bad onvalue: 99999999999"},
        // A group without children still has its type and version checked.
        {ok + R"(<controller name="KB" midiname="A"><actions type="lcd" version="1"/></controller>)",
         "KB: Action 'lcd' not supported by protocol version 1"},
    };
    for (const Case& c : cases)
    {
        // Adds the file text to a failure, as the expected message alone would not tell which of
        // the similar bodies failed.
        SCOPED_TRACE(c.body);
        try
        {
            // The result is of no interest here: getting past this call is already the failure,
            // recorded below without ending the loop.
            Load(c.body);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            // Searched for as a part, because the thrown text may hold more than the piece given
            // in the table.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Checks what is stored for attributes that are given, left out, or written in unusual number
// forms. The numbers are read from the start of the text and what follows them is dropped.
TEST_F(OutputMidiManagerTest, DescriptionsKeepTheFileAttributesAndDefaults)
{
    // Must succeed before going on, since the checks below take entries from the list and from the
    // maps.
    ASSERT_TRUE(Load(R"(<defaultcontroller name="Absent"/>
        <controller name="KB" midiname="A" midiname="B" midiforward="1">
          <action type="set_value" version="2abc" param="Cutoff" onvalue="0x7F" itemid="4 rest"/>
          <action type="rpn" version="7" init="1" itemid="5"/>
          <actions type="set_led" version="1">
            <param param="Volume" onvalue="010" onlyfromcc="1"><item itemid="3"/><item all_items_off="1"/></param>
            <init itemid="2"/>
          </actions>
          <actions type="set_led" version="2"/>
          <flags display_values="1" can_select_filtering_mode="1" fix_browsing_params="1"/>
          <flags fix_browsing_params="0"/>
        </controller>)"));
    const auto& list = mManager.GetControllers();
    // One description comes from the "controller" node and one is added for the default name
    // "Absent", which the file does not describe.
    ASSERT_EQ(list.size(), 2u);
    const ControllerDescription& kb = list.front();
    // The file gives no inputname, so the output names "A" and "B" serve for the inputs too. Had
    // it given any, there would have to be as many as there are output names.
    EXPECT_EQ(kb.mInputNames, kb.mOutputNames);
    // True although the file has no openoutput attribute: a described controller opens its output
    // unless told otherwise.
    EXPECT_TRUE(kb.mOpenOutput);
    EXPECT_TRUE(kb.mMidiForward);
    EXPECT_FALSE(kb.mSynth);
    EXPECT_FALSE(kb.mSubstr);
    // The file's flags as the bits 1, 2 and 4; a later "flags" clears one.
    EXPECT_EQ(kb.mFlags, 3u);
    const ControllerAction& cutoff = kb.mParamActions.at(kCutoff);
    // Read from "2abc": a version needs to start with a number, and the letters after it do no
    // harm. "x" has no leading number and is refused as a bad version.
    EXPECT_EQ(cutoff.mVersion, 2u);
    // The prefix in "0x7F" makes it hexadecimal, giving 127, the highest value allowed.
    EXPECT_EQ(cutoff.mOnValue, 127);
    // Read from "4 rest", by the same rule of a leading number.
    EXPECT_EQ(cutoff.mItemId, 4);
    const ControllerAction& volume = kb.mParamActions.at(kVolume);
    // The leading zero of "010" makes it octal, so the value is 8 and not 10.
    EXPECT_EQ(volume.mOnValue, 8);
    // Mode 2 stands for onlyfromcc="1": the action answers to values that come from the controller
    // and not to other changes.
    EXPECT_EQ(volume.mFromCCMode, 2);
    // The items keep the order of the file, and all_items_off="1" is stored as item 0. This is why
    // a list refuses itemid="0" written out: both would be stored alike.
    EXPECT_EQ(volume.mItems, (std::vector<std::int32_t>{3, 0}));
    // One comes from the single "action" node with init="1" and one from the "init" child of the
    // group, in file order. The second group has no children and so adds nothing.
    ASSERT_EQ(kb.mInitActions.size(), 2u);
    EXPECT_EQ(kb.mInitActions[0].mType, static_cast<std::uint64_t>(ControllerActionType::Rpn));
    // The file says version 7, beyond the maximum of 2 that other types are held to. For rpn it is
    // neither refused nor kept: the action is stored with version 1.
    EXPECT_EQ(kb.mInitActions[0].mVersion, 1u);
    // An init action belongs to no parameter, which is marked by -1.
    EXPECT_EQ(kb.mInitActions[1].mParamId, -1);
    // The default controller the file names but does not describe is added
    // empty, without an output.
    EXPECT_EQ(list.back().mName, "Absent");
    EXPECT_FALSE(list.back().mOpenOutput);
    // Being the file's default, it is made current even though its description is empty.
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Absent");
}

// What the loader accepts besides the plain forms: one parameter bound by
// two controllers, an action's own item 0 (neither item nor list), and the
// remembered controller chosen over the file's default.
TEST_F(OutputMidiManagerTest, ParametersSharedByControllersAndTheRememberedControllerAreTaken)
{
    // Has to be stored before the load, because the current controller is chosen while loading.
    mPreferences.SetStringPref(OutputMidiManager::kControllerPreference, "Pad");
    ASSERT_TRUE(Load(R"(<defaultcontroller name="KB"/>
        <controller name="KB" midiname="A"><action type="set_led" version="1" param="Cutoff" itemid="0"/>
        </controller>
        <controller name="Pad" midiname="B"><action type="set_value" version="2" param="Cutoff" itemid="3"/>
        </controller>)"));
    const auto& list = mManager.GetControllers();
    ASSERT_EQ(list.size(), 2u);
    // Here item 0 sits on the action itself, where it is accepted and leaves the list empty.
    // Inside an "item" node the same number is an error.
    const ControllerAction& own = list.front().mParamActions.at(kCutoff);
    EXPECT_EQ(own.mItemId, 0);
    EXPECT_TRUE(own.mItems.empty());
    // Each controller has its own map of actions, so the same parameter may appear in both with
    // different items. The rule against binding a parameter twice holds within one controller.
    EXPECT_EQ(list.back().mParamActions.at(kCutoff).mItemId, 3);
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Pad");
}

// A failure that is not the file's own (the owner gave no name look-up)
// passes out unchanged and leaves no description of the file behind.
TEST_F(OutputMidiManagerTest, AFailureOfTheNameLookUpLeavesNoDescription)
{
    // Keeps the folder in place until the end of the test, so it must outlive the load below.
    Velkaro::Testing::TempRoot root;
    const std::string path = (root.GetPath() / "keys.prefmidi.xml").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path) << R"(<rootnode><defaultcontroller name="KB"/><controller name="KB" midiname="A">
        <action type="set_led" version="1" param="Cutoff" itemid="1"/></controller></rootnode>)";
    // An empty std::function throws bad_function_call when it is called. That happens at the
    // look-up of "Cutoff", when the controller is already partly read, so the checks that follow
    // would see a half-built description if one were kept.
    EXPECT_THROW(mManager.LoadControllersFile(path, OutputMidiManager::ParamNameToId()),
                 std::bad_function_call);
    EXPECT_TRUE(mManager.GetControllers().empty());
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
}

TEST_F(OutputMidiManagerTest, FilesWithoutControllersAndFaultyFilesLeaveNoDescription)
{
    // A default name alone does not make a usable file: the result is false and, unlike with
    // "Absent" above, no empty description is added for "KB".
    EXPECT_FALSE(Load(R"(<defaultcontroller name="KB"/>)"));
    EXPECT_TRUE(mManager.GetControllers().empty());
    // A null root counts as nothing to read and gives false, not an exception.
    EXPECT_FALSE(mManager.LoadMIDIControllers(nullptr, "/none", &FixtureNameToId));
    // A file that cannot be opened also gives false. This differs from a file that opens but
    // cannot be parsed, which throws.
    EXPECT_FALSE(mManager.LoadControllersFile("/no/such/folder/controllers.prefmidi.xml", &FixtureNameToId));
    EXPECT_TRUE(mManager.GetControllers().empty());
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames("/no/such/folder/controllers.prefmidi.xml").empty());
}

// The loader's and the names reader's own lines, in the manager's located
// form; a file that fails is told and thrown again, leaving no description.
TEST_F(OutputMidiManagerTest, FilesThatReadNothingAreToldInTheManagersLocatedForm)
{
    Velkaro::Testing::TempRoot root;
    // Created before the calls below so that their lines are caught. The settings text lets the
    // "midi" lines through down to debug level.
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmidi debug\n");
    const std::string empty = (root.GetPath() / "empty.prefmidi.xml").string();
    const std::string broken = (root.GetPath() / "broken.prefmidi.xml").string();
    const std::string twice = (root.GetPath() / "twice.prefmidi.xml").string();
    std::ofstream(empty) << R"(<rootnode><defaultcontroller name="KB"/></rootnode>)";
    // The tag is never closed, so the parser itself fails, before any check of nodes or
    // attributes.
    std::ofstream(broken) << R"(<rootnode><controller name="KB")";
    std::ofstream(twice) << R"(<rootnode><defaultcontroller name="KB"/><controller name="KB" midiname="A"/>
        <controller name="Pad" midiname="B"/></rootnode>)";

    EXPECT_FALSE(mManager.LoadControllersFile(empty, &FixtureNameToId));
    EXPECT_FALSE(mManager.LoadMIDIControllers(nullptr, "/none", &FixtureNameToId));
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames(empty).empty());
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames("/none").empty());
    // Loads a good file first, so that the failure in the next step has something to clear.
    // Without it an empty list afterwards would prove nothing.
    ASSERT_TRUE(Load(R"(<defaultcontroller name="KB"/><controller name="KB" midiname="A"/>)"));
    EXPECT_THROW(mManager.LoadControllersFile(broken, &FixtureNameToId), Velkaro::CException);
    EXPECT_TRUE(mManager.GetControllers().empty());
    // The default controller comes first, and again among the controllers.
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(twice), (std::vector<std::string>{"KB", "KB", "Pad"}));

    // The level and text expected for each call above. The empty file is reported as info, since
    // having no controller is allowed, while a file that cannot be opened or parsed is an error.
    const struct
    {
        const char* mLevel;
        std::string mText; // after "OutputMidiManager:" and the line
    } told[] = {
        {"info", " [ LoadMIDIControllers ] " + empty + ": no output midi config."},
        {"error", " [ LoadMIDIControllers ]  Error on opening XML file : /none"},
        {"info", " [ ParseControllerNames ] " + empty + ": no MIDI controller."},
        {"error", " [ ParseControllerNames ]  Error on opening XML file : /none"},
        {"error", " [ LoadMIDIControllers ]  Error on opening XML file : " + broken},
    };
    // Taken once, after all the calls, so that each expected line is looked for in the same set.
    const auto lines = log.GetLines();
    // Looks for a line of the given level made of the class name, a line number and then exactly
    // the text. The number may be any run of digits, so moving code in the manager does not break
    // the test.
    const auto located = [&lines](const std::string& level, const std::string& text)
    {
        return std::any_of(
            lines.begin(), lines.end(),
            [&](const std::string& line)
            {
                const std::size_t at = line.find("| OutputMidiManager:");
                if (at == std::string::npos || line.find(" | " + level + " ") == std::string::npos)
                    return false;
                // The searched mark "| OutputMidiManager:" is 20 characters long, so at + 20 is
                // the first character after the colon. For ":123 [ Load" the search stops at the
                // blank, at + 23.
                const std::size_t digits = line.find_first_not_of("0123456789", at + 20);
                // The first half demands at least one digit. The second compares up to the end of
                // the line, newline included, so extra words after the text make it fail.
                return digits > at + 20 && line.compare(digits, std::string::npos, text + "\n") == 0;
            });
    };
    for (const auto& c : told)
        EXPECT_TRUE(located(c.mLevel, c.mText)) << c.mText;
    // The parser's own complaint is logged besides the located line, so the broken file leaves two
    // traces.
    EXPECT_TRUE(log.Contains("midi", "error", "Error when parsing xml file: ")) << broken;
}

// The names reader needs the default controller and every controller's
// name as the loader does, and throws the same texts.
TEST_F(OutputMidiManagerTest, TheNamesReaderRefusesAFileWithoutTheNamesItReads)
{
    Velkaro::Testing::TempRoot root;
    // The last case puts a good controller before the nameless one: names already read do not save
    // the file, the whole reading is refused.
    const struct
    {
        const char* mBody;
        const char* mMessage;
    } cases[] = {
        {R"(<controller name="KB" midiname="A"/>)", "Node (defaultcontroller) required not defined "},
        {R"(<defaultcontroller/><controller name="KB" midiname="A"/>)",
         "Attribute (name) required not defined"},
        {R"(<defaultcontroller name="KB"/><controller name="KB" midiname="A"/><controller midiname="B"/>)",
         "Attribute (name) required not defined"},
    };
    // One file serves all cases: opening it for writing empties it, so nothing of the previous
    // body remains.
    const std::string path = (root.GetPath() / "names.prefmidi.xml").string();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mBody);
        // Written and closed within this statement, before the reader opens the path.
        std::ofstream(path) << "<rootnode>" << c.mBody << "</rootnode>";
        try
        {
            // Static, so it needs neither a manager nor a name look-up. The names it would return
            // are ignored, as the call is expected to throw.
            OutputMidiManager::ParseControllerNames(path);
            ADD_FAILURE() << "no exception";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.mMessage), std::string::npos) << error.what();
        }
    }
}

// Follows the current controller through a default that opens nothing, a match by part of the port
// name, a failed match and an unknown name. The steps build on each other, so their order matters.
TEST_F(OutputMidiManagerTest, SelectionOpensTheMatchingPortAndSendsInitActions)
{
    // Three ways of matching against the ports "Other" and "My KB 1": "KB" accepts a part of a
    // name, "Exact" asks for the whole name and finds none, and "Off" matches wholly but has its
    // output switched off.
    ASSERT_TRUE(Load(R"(<defaultcontroller name="Off"/>
        <controller name="KB" midiname="KB" substr="1"><action type="set_led" version="1" init="1" itemid="9"/>
        </controller>
        <controller name="Exact" midiname="KB"/>
        <controller name="Off" midiname="My KB 1" openoutput="0"/>)"));
    // The default controller does not open its port, yet stays current and
    // is remembered.
    EXPECT_EQ(mManager.GetCurrentControllerName(), "Off");
    EXPECT_FALSE(mManager.HasOutput());
    // Starts empty, so "Off" can have come from nothing but the preference written during the
    // load.
    std::string remembered;
    EXPECT_TRUE(mPreferences.GetStringPref(OutputMidiManager::kControllerPreference, remembered));
    EXPECT_EQ(remembered, "Off");

    std::string input;
    std::string output;
    // Gives back the names of the ports it settled on: the full "My KB 1", not the part "KB" that
    // the file matches by.
    EXPECT_TRUE(mManager.SetCurrentController(mManager.FindController("KB"), mPorts->mNames, input, output));
    EXPECT_EQ(input, "My KB 1");
    EXPECT_EQ(output, "My KB 1");
    EXPECT_EQ(mPorts->mLastOpened, 1);
    // The controller has one init action, sent during the selection itself, and the default chosen
    // earlier had sent nothing.
    ASSERT_EQ(Sent().size(), 1u);
    const auto* id = ActionSenderTable::kManufacturerId;
    // After the fixed head, byte 7 is the item, 9 from the file, and byte 8 the value. Without an
    // onvalue the init action sends 127. Other tests read the same two positions.
    EXPECT_EQ(Sent()[0][0], (Bytes{0xF0, id[0], id[1], id[2], 0x02, 0x08, 0x03, 9, 127, 0xF7}));

    // Without matching by parts, "KB" is no port's whole name.
    std::string none;
    std::string none2;
    EXPECT_FALSE(
        mManager.SetCurrentController(mManager.FindController("Exact"), mPorts->mNames, none, none2));
    // The port opened for "KB" does not stay in use when the next selection finds no match.
    EXPECT_FALSE(mManager.HasOutput());
    // An unknown name makes the empty description current.
    mManager.SetCurrentControllerByName("Nobody");
    EXPECT_EQ(mManager.GetCurrentControllerName(), "");
    std::vector<std::string> connected;
    // Goes by which ports are present, not by what is open: "Off" is listed although it opens no
    // output, and "Exact" is missing because no port carries its whole name.
    mManager.FindConnectedControllers(connected);
    EXPECT_EQ(connected, (std::vector<std::string>{"KB", "Off"}));
    // Both "KB" and "Off" fit this port; the one described first becomes current.
    EXPECT_TRUE(mManager.SelectControllerFromMidiName("My KB 1"));
    EXPECT_EQ(mManager.GetCurrentControllerName(), "KB");
}

TEST_F(OutputMidiManagerTest, ChangesAreMirroredByOriginAndEchoesAreHeldBack)
{
    // Cutoff has the plain mode and Volume takes onlyfromcc, so the same origin leads to opposite
    // results for the two.
    ASSERT_TRUE(Load(R"(<defaultcontroller name="KB"/>
        <controller name="KB" midiname="My KB 1">
          <action type="set_value" version="1" param="Cutoff" itemid="1"/>
          <action type="set_value" version="1" param="Volume" itemid="2" onlyfromcc="1"/>
        </controller>)"));
    // With no open output nothing would be sent, and every case that expects silence would pass
    // without testing anything.
    ASSERT_TRUE(mManager.HasOutput());
    struct Case
    {
        std::uint32_t id;
        std::int32_t origin;
        bool sent;
    };
    // Origin 0 and the feedback origin are not mirrored; origins 2 and 12 are, unless the action
    // asks for controller values alone, as Volume does. Cutoff gets no change from the controller
    // in this table, since that would hold back its later cases. The last id has no action bound.
    const Case cases[] = {
        {kCutoff, 0, false},       {kCutoff, OutputMidiManager::kFromFeedback, false},
        {kCutoff, 2, true},        {kCutoff, 12, true},
        {kVolume, 2, false},       {kVolume, OutputMidiManager::kFromController, true},
        {kCutoff + 100, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " origin " << c.origin);
        // The port keeps its sends across cases, so each case is judged by the growth of the
        // count. It can be read right after the call because the change is sent within
        // ParamChanged.
        const std::size_t before = Sent().size();
        mManager.ParamChanged(c.id, ParamValue(0.5f), c.origin);
        EXPECT_EQ(Sent().size(), before + (c.sent ? 1u : 0u));
    }
    // A value from the controller itself is not sent back, and holds back
    // the next change of the same parameter for a while.
    const std::size_t before = Sent().size();
    mManager.ParamChanged(kCutoff, ParamValue(0.2f), OutputMidiManager::kFromController);
    // A different value than the one before, so the silence is due to the hold and not to the
    // value being unchanged.
    mManager.ParamChanged(kCutoff, ParamValue(0.3f), 2);
    EXPECT_EQ(Sent().size(), before);
    // Once the hold is over the change goes out.
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            // Offers the change again on each poll. The first one to get past the hold is sent and
            // ends the wait at once, hence exactly one more send.
            mManager.ParamChanged(kCutoff, ParamValue(0.3f), 2);
            return Sent().size() == before + 1;
        }))
        << "a change after the controller's own value was never sent";
}

// An action the protocol cannot carry is logged and sends nothing.
TEST_F(OutputMidiManagerTest, ActionsWithoutASenderAreLoggedAndNotSent)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmidi debug\n");
    // The controller has no actions, so loading it sends nothing and the port is open for the
    // actions built by hand below.
    ASSERT_TRUE(Load(R"(<defaultcontroller name="KB"/><controller name="KB" midiname="My KB 1"/>)"));
    ASSERT_TRUE(mManager.HasOutput());
    // Versions 3 and 0 lie just outside the accepted 1 to 2, type 7 is not a known action, and the
    // last case has a known type and a valid version that do not go together.
    const struct
    {
        std::uint64_t mType;
        std::uint64_t mVersion;
        const char* mLogged;
    } cases[] = {
        {static_cast<std::uint64_t>(ControllerActionType::SetValue), 3,
         "OutputMidiManager: Unknown protocol version '3'"},
        {static_cast<std::uint64_t>(ControllerActionType::SetValue), 0,
         "OutputMidiManager: Unknown protocol version '0'"},
        {7, 1, "OutputMidiManager: Unknown action"},
        {static_cast<std::uint64_t>(ControllerActionType::SetLedColor), 1,
         "OutputMidiManager: No action set_led_color for protocol version 1"},
    };
    for (const auto& c : cases)
    {
        // Built directly, because the loader refuses such versions and pairs before they could
        // reach the sender.
        ControllerAction action;
        action.mType = c.mType;
        action.mVersion = c.mVersion;
        // A proper item, so that a missing one cannot be the reason for sending nothing.
        action.mItemId = 1;
        const std::size_t before = Sent().size();
        mManager.SendParameterFeedback(action, ParamValue(0.5f));
        EXPECT_EQ(Sent().size(), before) << c.mLogged;
        EXPECT_TRUE(log.Contains("midi", "error", c.mLogged)) << c.mLogged;
    }
}

// Covers the queue that carries parameter changes from the audio side to the worker. When it is
// full a packet is refused and counted, so the caller is not made to wait for room.
TEST_F(OutputMidiManagerTest, EngineFeedbackQueueHoldsAtMostItsCapacity)
{
    // Fills the queue to the last place. Each packet is accepted because the worker has not been
    // woken yet and takes nothing out.
    for (std::size_t i = 0; i < OutputMidiManager::kFeedbackQueueCapacity; ++i)
        EXPECT_TRUE(mManager.AddParameterPacketOnAudioMidiOutputQueue({kCutoff, 0, 0.5f}));
    EXPECT_FALSE(mManager.AddParameterPacketOnAudioMidiOutputQueue({kCutoff, 0, 0.5f}));
    // Exactly the one packet refused above has been counted.
    EXPECT_EQ(mManager.TakeDroppedFeedbackCount(), 1u);
    // The worker drains the queue once woken.
    mManager.WakeUpIfPending();
    // Draining happens on another thread, so it is waited for. Acceptance is the sign: a full
    // queue refuses the packet until the worker has made room.
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&] {
            return mManager.AddParameterPacketOnAudioMidiOutputQueue({kCutoff, 0, 0.5f});
        }));
}

using Velkaro::Testing::ProcessThreads;

// The managers of a process (one in each instance) have their feedback sent
// by the process's one worker: further managers start no thread, and each
// one's queue is still drained once woken.
TEST_F(OutputMidiManagerTest, FurtherManagersStartNoThreadAndEachOnesFeedbackIsDrained)
{
    // Counted while the fixture's own manager exists, so the shared worker is already included.
    const int before = ProcessThreads();
    // Guards the comparison below, which would mean nothing if the thread count could not be
    // obtained.
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<OutputMidiManager>> managers;
    for (int i = 0; i < 4; ++i)
        managers.push_back(std::make_unique<OutputMidiManager>(nullptr, mPorts));
    // At most, not equal: an unrelated thread of the process may end in the meantime.
    EXPECT_LE(ProcessThreads(), before) << "a manager started a thread of its own";
    for (const auto& manager : managers)
    {
        // Adds until refused, so that a packet accepted later shows that this queue was drained
        // and had not merely some room left.
        while (manager->AddParameterPacketOnAudioMidiOutputQueue({kCutoff, 0, 0.5f}))
        {
        }
        manager->WakeUpIfPending();
    }
    // A second pass, after all have been woken, so that the one worker has several full queues to
    // serve at the same time.
    for (const auto& manager : managers)
        EXPECT_TRUE(Velkaro::Testing::WaitUntil(
            [&] {
                return manager->AddParameterPacketOnAudioMidiOutputQueue({kCutoff, 0, 0.5f});
            }));
}

TEST(ActionSenderTableTest, ControlValuesFollowTheActionRules)
{
    Velkaro::Testing::RecordingMidiPort port;
    // Runs a sender once and returns byte 8 of the message it sent, which is the value, or -1 when
    // nothing went out. Comparing the count before and after keeps an earlier send from being
    // taken for the new one.
    const auto valueByte = [&port](auto sender, ControllerAction action, float value)
    {
        const std::size_t before = port.Sends().size();
        sender(port, action, ParamValue(value), ActionSenderTable::PlainDescriptor());
        const auto sends = port.Sends();
        return sends.size() == before ? -1 : static_cast<int>(sends.back()[0][8]);
    };
    ControllerAction single;
    single.mItemId = 3;
    struct Case
    {
        ActionSenderTable::Sender sender;
        std::int32_t onValue;
        float value;
        int byte;
    };
    // An onValue of -1 means none is set. SetValue1 then scales to 127 and rounds, so 0.5 gives
    // 63.5 and goes out as 64, while SetLed1 gives 127 above 0.5 and 0 at 0.5 exactly. Any onValue
    // from 0 on replaces the result whatever the parameter's value, and 0 itself counts as set.
    const Case cases[] = {
        {&ActionSenderTable::SetValue1, -1, 1.0f, 127},  {&ActionSenderTable::SetValue1, -1, 0.5f, 64},
        {&ActionSenderTable::SetValue1, -1, 0.0f, 0},    {&ActionSenderTable::SetValue1, 100, 0.0f, 100},
        {&ActionSenderTable::SetLed1, -1, 0.51f, 127},   {&ActionSenderTable::SetLed1, -1, 0.5f, 0},
        {&ActionSenderTable::SetLed1, 33, 0.9f, 33},     {&ActionSenderTable::SetValue1, 0, 1.0f, 0},
        {&ActionSenderTable::SetValue1, 127, 0.0f, 127},
    };
    for (const Case& c : cases)
    {
        single.mOnValue = c.onValue;
        EXPECT_EQ(valueByte(c.sender, single, c.value), c.byte) << c.value;
    }

    // A list: every item off, then the selected entry on (none for entry 0).
    ControllerAction list;
    // Item 0 in the middle is the "all off" entry. It takes a share of the value range like the
    // others but has no message of its own.
    list.mItems = {5, 0, 7};
    const std::size_t before = port.Sends().size();
    Velkaro::Testing::TempRoot root("tavorin-sender-lines");
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmidi debug\n");
    // trunc(3 x 0.5) is 1, the entry 0. Items 5 and 7 are switched off and nothing is lit, which
    // makes two sends.
    ActionSenderTable::SetValue1(port, list, ParamValue(0.5f));
    EXPECT_EQ(port.Sends().size(), before + 2);
    // The entry is trunc(3 x value): 0.7 picks the third.
    ActionSenderTable::SetValue1(port, list, ParamValue(0.7f));
    // Two sends for switching items 5 and 7 off and one for lighting item 7, added to the two from
    // before.
    ASSERT_EQ(port.Sends().size(), before + 5);
    EXPECT_EQ(port.Sends().back()[0][7], 7);
    // trunc(3 x 1.0) would be 3, one past the end of the list, so the top of the range is held to
    // the last entry, item 7.
    ActionSenderTable::SetValue1(port, list, ParamValue(1.0f));
    const auto sends = port.Sends();
    ASSERT_EQ(sends.size(), before + 8);
    EXPECT_EQ(sends.back()[0][7], 7);
    EXPECT_EQ(sends.back()[0][8], 127);
    // Called for its log lines, checked below; the sends were counted before it.
    ActionSenderTable::SetLed1(port, list, ParamValue(1.0f));
    // The lines name the list's items, then the one item lit.
    for (const char* line :
         {"SetValue: set itemids [5,0,7] values to 0.", "SetValue: set itemid 7 value to 127",
          "SetLed: set itemids [5,0,7] LEDs to 0.", "SetLed: set itemid 7 LED to 127"})
        EXPECT_TRUE(log.Contains("midi", "debug", line)) << line;
}

TEST(ActionSenderTableTest, DisplayAndRpnMessages)
{
    const Bytes ab = ActionSenderTable::DisplayMessage("AB");
    // The ten bytes in front of the text, which is why the checks here and in the next test start
    // reading at offset 10.
    const Bytes head = {0xF0,
                        ActionSenderTable::kManufacturerId[0],
                        ActionSenderTable::kManufacturerId[1],
                        ActionSenderTable::kManufacturerId[2],
                        0x7F,
                        0x42,
                        0x04,
                        0x00,
                        0x60,
                        0x01};
    Bytes expected = head;
    // The first line goes out at its own length, followed by the separator 0x00 0x02. The second
    // line is always filled to 16 characters, here all blanks as "AB" leaves nothing for it.
    expected.insert(expected.end(), {'A', 'B', 0x00, 0x02});
    expected.insert(expected.end(), 16, ' ');
    expected.insert(expected.end(), {0x00, 0xF7});
    EXPECT_EQ(ab, expected);
    const Bytes two = ActionSenderTable::DisplayMessage("Cutoff:\n1.20 kHz");
    // The line break splits the text and is not sent: the 7 characters of "Cutoff:" take the bytes
    // 10 to 16.
    EXPECT_EQ(std::string(two.begin() + 10, two.begin() + 17), "Cutoff:");
    // Without a line break the text is cut after 16 characters. The first line ends before byte
    // 26, the separator takes two bytes, and the remaining "QRST" starts at byte 28.
    const Bytes long20 = ActionSenderTable::DisplayMessage("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(long20.begin() + 28, long20.begin() + 32), "QRST");

    // The display shows texts: a float value, or an empty text, sends nothing.
    Velkaro::Testing::RecordingMidiPort port;
    ControllerAction lcd;
    const std::string text = "Cutoff:";
    // Four zero bytes: the parameter has a size, but its text ends at the first character.
    const std::string empty(4, '\0');
    ActionSenderTable::DisplayString(port, lcd, ParamValue(0.5f), ActionSenderTable::PlainDescriptor());
    ActionSenderTable::DisplayString(port, lcd, ParamValue(empty.data(), empty.size()),
                                     ActionSenderTable::PlainDescriptor());
    EXPECT_TRUE(port.Sends().empty());
    ActionSenderTable::DisplayString(port, lcd, ParamValue(text.data(), text.size()),
                                     ActionSenderTable::PlainDescriptor());
    ASSERT_EQ(port.Sends().size(), 1u);
    EXPECT_EQ(port.Sends().back()[0], ActionSenderTable::DisplayMessage(text));

    struct Case
    {
        float value;
        bool sent;
        std::uint16_t data;
    };
    // Values are scaled by 8192, so 0.25 gives 2048, while results of 4096, 8192 and 16384 go out
    // one lower. Negative values wrap within 14 bits: -1 gives 16384 - 8192 = 8192, and a tiny
    // negative value gives 16383.
    const Case cases[] = {{1.0f, true, 8191},
                          {-1.0f, true, 8192},
                          {-1e-6f, true, 16383},
                          {0.25f, true, 2048},
                          {0.5f, true, 4095},
                          // 16384 is sent as 16383; above it nothing is sent.
                          {2.0f, true, 16383},
                          {16385.0f / 8192.0f, false, 0}};
    for (const Case& c : cases)
    {
        // Set to 0 beforehand: for a refused value the table expects 0, so the call must leave
        // this untouched.
        std::uint16_t data = 0;
        EXPECT_EQ(ActionSenderTable::RpnData(c.value, data), c.sent);
        EXPECT_EQ(data, c.data) << c.value;
    }
    // A pair without a sender gives null, so the result has to be checked before it is called.
    EXPECT_EQ(ActionSenderTable::Find(2, 1), nullptr);
    EXPECT_EQ(ActionSenderTable::Find(4, 2), nullptr);
    EXPECT_NE(ActionSenderTable::Find(5, 2), nullptr);
}

// The display shows 7-bit characters: a preset or parameter name typed with
// accents shows one plain letter per letter, never the bytes of its UTF-8
// form cut to 7 bits.
TEST(ActionSenderTableTest, DisplayLinesShowOneCharacterPerLetterOfAccentedNames)
{
    struct Case
    {
        const char* text;
        std::string first;
        std::string second;
    };
    // The second line is always sent at full width while the first is not, so just the expected
    // second lines go through this.
    const auto padded = [](std::string line)
    {
        line.resize(ActionSenderTable::kDisplayLineLength, ' ');
        return line;
    };
    // Lines are counted in letters, not bytes. The last text has 18 accented letters in 36 bytes:
    // 16 plain ones fill the first line and two go to the second. A letter such as the first of
    // the second case becomes a single "A", not two letters.
    const Case cases[] = {
        {"Caf\xC3\xA9:\nNa\xC3\xAFve", "Cafe:", padded("Naive")},
        {"\xC3\x86r\xC3\xB8 Se\xC3\xB1or \xC3\x87\xC3\xA0", "Aro Senor Ca", padded("")},
        // Other characters show as one question mark each; a broken
        // sequence too.
        {"Piano \xE2\x99\xAA\n\xF0\x9F\x8E\xB9 Keys \xC3", "Piano ?", padded("? Keys ?")},
        // Sixteen letters fill a line whatever their UTF-8 length.
        {"\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89"
         "\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89",
         std::string(16, 'E'), padded("EE")},
    };
    for (const Case& c : cases)
    {
        const Bytes message = ActionSenderTable::DisplayMessage(c.text);
        // Ten bytes of head, two of separator and two at the end: with fewer, the iterator
        // arithmetic below would leave the message.
        ASSERT_GE(message.size(), 14u) << c.first;
        const Bytes separator = {0x00, 0x02};
        // The first line has no fixed length, so its end is found by the separator. The search
        // begins after the head to keep those bytes out of it.
        const auto middle =
            std::search(message.begin() + 10, message.end(), separator.begin(), separator.end());
        ASSERT_NE(middle, message.end()) << c.first;
        EXPECT_EQ(std::string(message.begin() + 10, middle), c.first);
        // Starts behind the two separator bytes and leaves out the closing 0x00 0xF7.
        EXPECT_EQ(std::string(middle + 2, message.end() - 2), c.second) << c.first;
    }
}

} // namespace

// The value arrives as a position from 0 to 1. It is turned round if inverted, spread over the
// range, multiplied by the scale, and then converted as in the RpnData cases above.
TEST(ActionSenderTableTest, RpnCarriesTheParameterValueInItsRangeAndScale)
{
    struct Case
    {
        const char* what;
        float min, max;
        bool inverted;
        float scale;
        float value;
        int data; // -1: nothing sent
    };
    // Traced: 0.75 in -1 to 1 is 0.5, sent as 4095; 0.25 inverted is 0.75, sent as 6144; 0.75 at
    // scale 2 is 1.5, sent as 12288. The position 1.5 is refused although a value of 1.5 would fit
    // in 14 bits, so the position is checked for itself.
    const Case cases[] = {
        {"plain full", 0.0f, 1.0f, false, 1.0f, 1.0f, 8191},
        {"bipolar bottom", -1.0f, 1.0f, false, 1.0f, 0.0f, 8192},
        {"bipolar middle is zero", -1.0f, 1.0f, false, 1.0f, 0.5f, 0},
        {"bipolar upper half", -1.0f, 1.0f, false, 1.0f, 0.75f, 4095},
        {"inverted", 0.0f, 1.0f, true, 1.0f, 0.25f, 6144},
        {"half scale full", 0.0f, 1.0f, false, 0.5f, 1.0f, 4095},
        {"double scale full", 0.0f, 1.0f, false, 2.0f, 1.0f, 16383},
        {"double scale", 0.0f, 1.0f, false, 2.0f, 0.75f, 12288},
        {"beyond 14 bits", 0.0f, 8.0f, false, 1.0f, 1.0f, -1},
        {"position above 1", 0.0f, 1.0f, false, 1.0f, 1.5f, -1},
        {"position below 0", 0.0f, 1.0f, false, 1.0f, -0.1f, -1},
    };
    ControllerAction action;
    // More than 7 bits, so both halves are put to the test: 0x123 is 2 x 128 + 0x23, giving 0x02
    // for the high part and 0x23 for the low one.
    action.mItemId = 0x123;
    for (const bool nrpn : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (nrpn ? " nrpn" : " rpn"));
            ParamDescriptor descriptor;
            descriptor.mMapping.mMin = c.min;
            descriptor.mMapping.mMax = c.max;
            descriptor.mMapping.mInverted = c.inverted;
            descriptor.mRpnScaleFactor = c.scale;
            // A new port for each case, so its sends belong to this case alone.
            Velkaro::Testing::RecordingMidiPort port;
            (nrpn ? ActionSenderTable::SetNrpn : ActionSenderTable::SetRpn)(port, action, ParamValue(c.value),
                                                                            descriptor);
            const auto sends = port.Sends();
            if (c.data < 0)
            {
                EXPECT_TRUE(sends.empty());
                continue;
            }
            ASSERT_EQ(sends.size(), 1u);
            // Control changes on the first channel: the parameter number comes first, low part
            // then high part, and then the data, again low part first. The receiver needs the
            // number before the data. RPN and NRPN differ just in the two number controllers. For
            // 8191 the data bytes are 127 and 63.
            const Bytes expected[] = {{0xB0, static_cast<std::uint8_t>(nrpn ? 0x62 : 0x64), 0x23},
                                      {0xB0, static_cast<std::uint8_t>(nrpn ? 0x63 : 0x65), 0x02},
                                      {0xB0, 0x26, static_cast<std::uint8_t>(c.data & 0x7F)},
                                      {0xB0, 0x06, static_cast<std::uint8_t>(c.data >> 7)}};
            // The four messages travel in one send, so no other send can come between the
            // parameter number and its data.
            ASSERT_EQ(sends[0].size(), 4u);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(sends[0][i], expected[i]) << i;
        }
}
