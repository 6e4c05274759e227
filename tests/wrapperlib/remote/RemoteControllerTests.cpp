// ctest-labels: tsan
// The console over the real plug-in object: its command lines and replies,
// the MIDI it hands a recording standalone host, what import may open, and
// the socket path to the message thread.

#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "ipc/IPCClient.h"
#include "platform/vst3/src/MessageThreadScope.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/vst3/collaborators/ConsoleParamNames.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/host/IStandaloneHost.h"

#include "basictools/Paths.h"
#include "basictools/StringUtils.h"

#include <juce_events/juce_events.h>
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"
#include "tests/wrapperlib/PluginMessageThread.h"

#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <boost/tokenizer.hpp>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace juce
{
// JUCE defines this function without declaring it in a public header, so it is declared here by
// hand and the signature has to match JUCE's. Called with true it returns false as soon as the
// queue is empty, so a loop on its result drains the pending messages and then ends.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Velkaro::Testing
{
namespace
{

using WrapperLib::RemoteController;

// Plays the standalone host for the MIDI cases. The plug-in calls it once per message, and it
// turns the bytes to text straight away, so nothing of the record has to outlive the call.
struct RecordingMidiHost : JuceVelkaroLib::IStandaloneHost
{
    void OnPluginNotification(int32_t kind, const char* text) override
    {
        // The kind decides what the pointer means. The cast below holds for MIDI notifications
        // only, so other kinds have to leave before it.
        if (kind != RemoteController::kMidiNotification)
            return;
        // For this kind the char pointer is really a record with a size and bytes. It can't be
        // read as a C string: the bytes of "cc 1 71 0" are b1 47 00, and the final zero would end
        // the text early.
        const auto* record = reinterpret_cast<const RemoteController::MidiRecord*>(text);
        std::string hex;
        for (uint64_t i = 0; i < record->mSize; ++i)
        {
            // Two hex digits and the terminator need three of these four characters. The width of
            // two keeps a leading zero, so byte 5 becomes "05" and the message c0 05 reads "c005"
            // and not "c05".
            char byte[4];
            std::snprintf(byte, sizeof(byte), "%02x", record->mBytes[i]);
            hex += byte;
        }
        // One entry per notification keeps the borders between messages: two control changes sent
        // as one block would give one long string and fail the comparison.
        mMessages.push_back(hex);
    }
    std::vector<std::string> mMessages;
};

// The console of a plug-in object over the fixture instrument, whose Cutoff
// gets a 20..20000 range for the plain-value cases (put back afterwards: the
// tables are shared by the whole program).
class RemoteConsoleTest : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of a suite. The parameterised suites
    // derived from this fixture inherit it and run it again for themselves.
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-console"); }

    // Changes the shared descriptor first and builds the console last, so that the console never
    // sees Cutoff with its old range or name.
    void SetUp() override
    {
        // A reference into the shared table, not a copy: the display name written through it below
        // is what other tests would see if TearDown did not put it back.
        auto& cutoff = mPlugin->GetDescriptorProxy().GetDescriptor(FixtureIds::kCutoff);
        mSavedMapping = cutoff.mMapping;
        // Starts from the present mapping and changes the two limits alone, so the curve stays as
        // it was. It is linear: over 20..20000 the normalised 0.5 stands for 20 + 0.5 * 19980 =
        // 10010, which the cases expect.
        MappingTools::ParamMapping wide = cutoff.mMapping;
        wide.mMin = 20.0f;
        wide.mMax = 20000.0f;
        mPlugin->GetDescriptorProxy().SetDescriptorMapping(FixtureIds::kCutoff, wide);
        // The shown name is made different from the id "Cutoff", so that a case can tell a lookup
        // by shown name from a lookup by id.
        cutoff.mDisplayName = "Filter Cutoff";
        // The console works through a link owned by the plug-in object, which therefore has to
        // outlive it. "Test.console" is the name the socket tests connect to, so it has to agree
        // with the name given to their clients.
        mConsole = std::make_unique<RemoteController>(&mPlugin->GetConsoleLink(), "Test.console");
    }

    // Undoes SetUp in the reverse order. Some tests have already reset the console themselves, and
    // a second reset of an empty pointer does nothing.
    void TearDown() override
    {
        mConsole.reset();
        // The recording host of a MIDI case is a local of the test body and no longer exists when
        // TearDown runs, so the plug-in must drop its pointer before anything else happens to it.
        mPlugin->SetStandaloneHost(nullptr);
        mPlugin->GetDescriptorProxy().SetDescriptorMapping(FixtureIds::kCutoff, mSavedMapping);
        // The mapping comes back from the saved copy but the name from a literal, so a new display
        // name for the fixture's Cutoff has to be entered here as well.
        mPlugin->GetDescriptorProxy().GetDescriptor(FixtureIds::kCutoff).mDisplayName = "Cutoff";
    }

    TempRoot mRoot{"tavorin-console-case"};
    // Declared before the console on purpose: members are destroyed in reverse order, so even
    // without TearDown's reset the console would go before the plug-in object it points into.
    ControllerHandle mPlugin{true};
    MappingTools::ParamMapping mSavedMapping;
    std::unique_ptr<RemoteController> mConsole;
};

// One conversation with the console. Lines before the last prepare state, as in "set Cutoff
// 1234.5" followed by "get Cutoff Wave"; the plug-in is shared by the lines of one case, and the
// fixture is built anew for the next.
struct LineCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* mName;
    std::vector<std::string> mLines; // run in order; the last one's reply is checked
    // Compared whole, line breaks included. A plain set answers with a line break at its end and a
    // normalised set without one, which is why two normalised pairs run together in one line.
    std::string mReply;
};

// Completion lines carry "--complete" and a word index that counts the command as 0. Both are
// removed before the index is checked against the words left. An index equal to their number means
// a new, empty word: "note --complete 1" offers on and off. Beyond that it is an error: "set x
// --complete 3" has two words left.
class ConsoleLineTest : public RemoteConsoleTest, public ::testing::WithParamInterface<LineCase>
{
};

// Replies of earlier lines are overwritten unchecked, so a preparing line that fails shows up only
// through the last reply. When adding a case, choose a last line whose reply depends on the state
// the earlier ones set.
TEST_P(ConsoleLineTest, LineGetsItsReply)
{
    std::string reply;
    for (const std::string& line : GetParam().mLines)
        reply = mConsole->ExecuteCommand(line);
    EXPECT_EQ(reply, GetParam().mReply);
}

// The reply for a wrong word count, shared by three cases. "set  Cutoff 0.5n" is one of them: its
// two spaces make an empty word, so three words follow the command and they don't form pairs.
const std::string kSetUsage =
    "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] :";

// The numbers follow from two mappings. Cutoff is linear over 20..20000, so 1234.5 gives (1234.5 -
// 20) / 19980 = 0.060786. Wave has 4 values, and index i is stored as i / 3: 2.7 is cut to 2 and
// stored as 0.666667. The reply to set repeats the number as typed, 2.700000, while get shows the
// index reached, 2.000000. Cutting goes toward zero before the range check, so -0.5 becomes index
// 0 and passes while -1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleLineTest,
    ::testing::Values(
        LineCase{"EmptyLine", {""}, "Error: empty command"},
        LineCase{"OnlySpaces", {"    "}, "Error: empty command"},
        LineCase{"UnknownCommand",
                 {"frob 1"},
                 "Error: command 'frob' not found. Type 'help' for a list of commands."},
        LineCase{"HelpIsCaseSensitive",
                 {"help SET"},
                 "Error: command 'SET' not found. Type 'help' for a list of commands."},
        LineCase{"HelpOfSet",
                 {"help set"},
                 "set param value [param value ...] :\n    set a parameter's value in the main slot.\n"
                 "    By default, sets the mapped value.\n"
                 "    If the values ends with a 'n', set the normalized value instead.\n"
                 "    This command accepts as many pairs name/value as you want.\n"
                 "    Ex: set Cutoff 1234.5\n    Ex: set Cutoff 0.5n\n"
                 "    Ex: set Cutoff 0.5n \"Master Volume\" -6\n"},
        LineCase{"HelpOfSet2",
                 {"help set2"},
                 "set2 param value [param value ...] :\n    set a parameter's value in Part 2.\n"
                 "    By default, sets the mapped value.\n"
                 "    If the values ends with a 'n', set the normalized value instead.\n"
                 "    This command accepts as many pairs name/value as you want.\n"
                 "    Ex: set2 Cutoff 1234.5\n    Ex: set2 Cutoff 0.5n\n"
                 "    Ex: set2 Cutoff 0.5n \"Master Volume\" -6\n"},
        LineCase{"HelpOfGet",
                 {"help get"},
                 "get param [param ...] :\n    get a parameter's value in the main slot.\n"
                 "    This command accepts as many parameter names as you want.\n"
                 "    Returns for each parameter on a separated line:\n"
                 "    name: mapped_value (normalized_value)\n"
                 "    Ex: get Cutoff \n    > Cutoff: 441.00 (0.4321)\n"
                 "    Ex: get Cutoff \"Master Volume\"\n    > Cutoff: 441.00 (0.4321)\n"
                 "    > Master Volume: -6 (0.0000)\n"},
        LineCase{"HelpOfGet1",
                 {"help get1"},
                 "get1 param [param ...] :\n    get a parameter's value in Part 1.\n"
                 "    This command accepts as many parameter names as you want.\n"
                 "    Returns for each parameter on a separated line:\n"
                 "    name: mapped_value (normalized_value)\n"
                 "    Ex: get1 Cutoff \n    > Cutoff: 441.00 (0.4321)\n"
                 "    Ex: get1 Cutoff \"Master Volume\"\n    > Cutoff: 441.00 (0.4321)\n"
                 "    > Master Volume: -6 (0.0000)\n"},
        LineCase{"HelpOfCc",
                 {"help cc"},
                 "cc channel number value [number value ...] :\n    send one or more MIDI CCs on a channel.\n"
                 "    channel: 0..15, number: 0..127, value: 0..127\n"
                 "    This command accepts as many pairs number/value as you want.\n"
                 "    Ex: cc 0 64 127 // activate Sustain\n"
                 "    Ex: cc 0 74 64 71 0 // sets cc 74 to 64 and cc 71 to 0.\n"
                 "    Ex: cc 1 74 64 71 0 // same thing on channel 1\n"},
        LineCase{"HelpOfNote",
                 {"help note"},
                 "note on|off channel note velo [note velo ...] :\nnote off channel all :\n"
                 "    Press or release MIDI notes on a channel.\n"
                 "    channel: 0..15, note: 0..127 or A0..C8, velo: 0..127\n"
                 "    Ex: note on 0 C3 100\n"
                 "    Ex: note on 0 60 100 // same as above\n"
                 "    Ex: note on 0 C3 127 E3 127 G3 127\n"
                 "    Ex: note off 0 C3 0 E3 0 G3 0\n"
                 "    Ex: note off 0 all // All Notes Off\n"},
        LineCase{"HelpOfMidi",
                 {"help midi"},
                 "midi message :\n    Send any kind of MIDI message.\n"
                 "    message : any list of hex digits. spaces are removed.\n"
                 "    See also the 'note' and 'cc' commands for simpler midi messages.\n"
                 "    Ex: midi 90 3c 40 // note on C3 velo 64\n"
                 "    Ex: midi b0007f // CC 0 (mod wheel) to 127\n"
                 "    Ex: midi f0 ... f7 // sysex \n"},
        LineCase{"HelpOfImport",
                 {"help import"},
                 "import path_to_file :\n    Import a preset/bank/playlist/concert.\n"
                 "    path_to_file must be an absolute path to an exported file on the disk.\n"
                 "    Ex: import /home/me/Documents/MyBank.vpbundle\n"
                 "    Ex: import /home/me/Downloads/MyConcert.bsconcert\n"},
        LineCase{"HelpOfLoad1",
                 {"help load1"},
                 "load1 preset [bank] [instrument] :\n    load a preset in Part 1.\n"
                 "    Usually you can give only the preset name,\n"
                 "    but for presets that have the same name,\n"
                 "    you will need to specify the instrument and/or bank.\n"
                 "    Ex: load1 \"Warm Pad\"\n"
                 "    Ex: load1 \"Warm Pad\" \"Factory Bank\" Tavorin\n"
                 "    Ex: load1 \"Warm Pad\" \"\" Tavorin\n"},
        LineCase{"HelpOfLoad",
                 {"help load"},
                 "load preset [bank] [instrument] :\n    load a preset in the main slot.\n"
                 "    Usually you can give only the preset name,\n"
                 "    but for presets that have the same name,\n"
                 "    you will need to specify the instrument and/or bank.\n"
                 "    Ex: load \"Warm Pad\"\n"
                 "    Ex: load \"Warm Pad\" \"Factory Bank\" Tavorin\n"
                 "    Ex: load \"Warm Pad\" \"\" Tavorin\n"},
        LineCase{"HelpOfSet1",
                 {"help set1"},
                 "set1 param value [param value ...] :\n    set a parameter's value in Part 1.\n"
                 "    By default, sets the mapped value.\n"
                 "    If the values ends with a 'n', set the normalized value instead.\n"
                 "    This command accepts as many pairs name/value as you want.\n"
                 "    Ex: set1 Cutoff 1234.5\n    Ex: set1 Cutoff 0.5n\n"
                 "    Ex: set1 Cutoff 0.5n \"Master Volume\" -6\n"},
        LineCase{"HelpOfGet2",
                 {"help get2"},
                 "get2 param [param ...] :\n    get a parameter's value in Part 2.\n"
                 "    This command accepts as many parameter names as you want.\n"
                 "    Returns for each parameter on a separated line:\n"
                 "    name: mapped_value (normalized_value)\n"
                 "    Ex: get2 Cutoff \n    > Cutoff: 441.00 (0.4321)\n"
                 "    Ex: get2 Cutoff \"Master Volume\"\n    > Cutoff: 441.00 (0.4321)\n"
                 "    > Master Volume: -6 (0.0000)\n"},
        LineCase{"HelpOfHelp",
                 {"help help"},
                 "help [command] :\n    this help. Type 'help <command>' for more info on a specific "
                 "commmand.\n"},
        // The names the editor shows, as the ids: Cutoff is shown as
        // "Filter Cutoff" here.
        LineCase{"SetByShownName", {"set \"Filter Cutoff\" 0.5n"}, "\"Filter Cutoff\" -> 0.500000n"},
        LineCase{"GetByShownName",
                 {"set Cutoff 1234.5", "get \"Filter Cutoff\""},
                 "Filter Cutoff: 1234.500000(0.060786)\n"},
        LineCase{"ShownNameInAPartOfNoInstrument",
                 {"set1 \"Filter Cutoff\" 0.5n"},
                 "Error: invalid parameter name: Filter Cutoff\n"},
        LineCase{"HelpListsTheNames", {"help params fil"}, "Filter Cutoff"},
        LineCase{
            "GetByANameInAnotherCase", {"set Cutoff 0.5n", "get cutoff"}, "cutoff: 10010.000000(0.500000)\n"},
        LineCase{
            "SetByAShownNameInAnotherCase", {"set \"FILTER CUTOFF\" 0.5n"}, "\"FILTER CUTOFF\" -> 0.500000n"},
        LineCase{"HelpListsNoName", {"help params zz"}, "Error: no parameter name begins with 'zz'."},
        LineCase{"SetNormalised", {"set Cutoff 0.5n"}, "\"Cutoff\" -> 0.500000n"},
        LineCase{"TwoNormalisedPairsRunTogether",
                 {"set Cutoff 0.5n Volume 0.25n"},
                 "\"Cutoff\" -> 0.500000n\"Volume\" -> 0.250000n"},
        LineCase{"SetPlain", {"set Cutoff 1234.5"}, "\"Cutoff\" -> 1234.500000 (0.060786n)\n"},
        // An internal parameter's value is the float its data holds.
        LineCase{"InternalValueReadsItsFloat",
                 {"set SlotActive1 1n", "get SlotActive1"},
                 "SlotActive1: 1.000000(1.000000)\n"},
        LineCase{"PlainAtTheMinimum", {"set Cutoff 20"}, "\"Cutoff\" -> 20.000000 (0.000000n)\n"},
        LineCase{"SetPlainThenGet",
                 {"set Cutoff 1234.5", "get Cutoff Wave"},
                 "Cutoff: 1234.500000(0.060786)\nWave: 0.000000(0.000000)\n"},
        LineCase{"DiscreteTruncates", {"set Wave 2.7"}, "\"Wave\" -> 2.700000 (0.666667n)\n"},
        LineCase{"DiscreteReadBack", {"set Wave 2.7", "get Wave"}, "Wave: 2.000000(0.666667)\n"},
        LineCase{"DiscreteTopReadsTheLastIndex", {"set Wave 1n", "get Wave"}, "Wave: 3.000000(1.000000)\n"},
        LineCase{"DiscreteBelowZero",
                 {"set Wave -1"},
                 "Error: bad discrete value for param Wave: -1.\nParam has 4 values.\n"},
        LineCase{"NormalisedBelowZero",
                 {"set Cutoff -0.5n"},
                 "Error: bad normalized value for param Cutoff: -0.5n\n"},
        LineCase{"DiscreteOutOfRange",
                 {"set Wave 4"},
                 "Error: bad discrete value for param Wave: 4.\nParam has 4 values.\n"},
        LineCase{"SetAlone", {"set"}, kSetUsage}, LineCase{"MissingValue", {"set Cutoff"}, kSetUsage},
        LineCase{"TwoSpacesMakeAnEmptyWord", {"set  Cutoff 0.5n"}, kSetUsage},
        LineCase{"ValueCheckedBeforeName", {"set Nope abc"}, "Error: incorrect value for param Nope: abc\n"},
        LineCase{"UnknownName", {"set Nope 0.5"}, "Error: invalid parameter name: Nope\n"},
        LineCase{"Infinity", {"set Cutoff inf"}, "Error: incorrect value for param Cutoff: inf\n"},
        LineCase{"NotANumber", {"set Cutoff nan"}, "Error: incorrect value for param Cutoff: nan\n"},
        LineCase{"MinusInfinityFailsTheRange",
                 {"set Cutoff -inf"},
                 "Error: bad mapped value for param Cutoff: -inf.\nShould be between 20.000000 and "
                 "20000.000000.\n"},
        LineCase{"NormalisedOutOfRange",
                 {"set Cutoff 1.5n"},
                 "Error: bad normalized value for param Cutoff: 1.5n\n"},
        LineCase{"DataParameter", {"set SamplePath 0.5n"}, "Error: SamplePath is a data parameter."},
        LineCase{"EmptyName", {"set \"\" 0.5"}, "Error: empty argument.\n"},
        LineCase{"EmptyValue", {"set Cutoff \"\""}, "Error: empty argument.\n"},
        LineCase{"NormalisedZero", {"set Cutoff 0n"}, "\"Cutoff\" -> 0.000000n"},
        LineCase{"DiscreteTruncatesTowardZero", {"set Wave -0.5"}, "\"Wave\" -> -0.500000 (0.000000n)\n"},
        LineCase{"PlainAtTheMaximum", {"set Cutoff 20000"}, "\"Cutoff\" -> 20000.000000 (1.000000n)\n"},
        LineCase{"PlainAboveTheMaximum",
                 {"set Cutoff 20000.5"},
                 "Error: bad mapped value for param Cutoff: 20000.5.\nShould be between 20.000000 and "
                 "20000.000000.\n"},
        // What follows the number is not read, but a last "n" still asks
        // for the normalised form.
        LineCase{"CharactersAfterTheNumberAreIgnored",
                 {"set Cutoff 1234.5abc"},
                 "\"Cutoff\" -> 1234.500000 (0.060786n)\n"},
        LineCase{"CharactersBeforeTheLastNAreIgnored", {"set Cutoff 0.5xn"}, "\"Cutoff\" -> 0.500000n"},
        LineCase{"HelpIgnoresWordsAfterTheCommand",
                 {"help help set"},
                 "help [command] :\n    this help. Type 'help <command>' for more info on a specific "
                 "commmand.\n"},
        LineCase{"FailingPairDoesNotStopTheOthers",
                 {"set Nope 1 Cutoff 0.5n"},
                 "Error: invalid parameter name: Nope\n\"Cutoff\" -> 0.500000n"},
        LineCase{"GetNeedsAName",
                 {"get"},
                 "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :"},
        LineCase{"EmptyPartHasNoNames", {"set1 Cutoff 0.5n"}, "Error: invalid parameter name: Cutoff\n"},
        LineCase{"CompleteIndexNegative", {"set --complete -1"}, "Error: internal autocompletion error."},
        // The request and its index are taken out wherever they stand.
        LineCase{"CompleteRequestBeforeTheWords", {"get --complete 1 cUT"}, "Cutoff"},
        LineCase{"CompleteCommandWordNoneMatch", {"zz --complete 0"}, ""},
        LineCase{"CompleteHelpWordNoneMatch", {"help zz --complete 1"}, ""},
        LineCase{"CompleteHelpPastItsWord", {"help set --complete 2"}, ""},
        LineCase{"CompleteNoteChannel", {"note on 1 --complete 2"}, "1\n10\n11\n12\n13\n14\n15"},
        LineCase{"CompleteNotePastTheChannel", {"note on 0 C --complete 3"}, ""},
        LineCase{"CompleteCcPastTheChannel", {"cc 0 7 --complete 2"}, ""},
        LineCase{"CompleteValueHintOfAnUnknownName", {"set Nope --complete 2"}, ""},
        LineCase{"CompleteValueHintOfADataParameter", {"set SamplePath --complete 2"}, ""},
        LineCase{"CompleteLast", {"set --complete"}, "Error: internal autocompletion error."},
        LineCase{"CompleteIndexPastTheWords", {"set --complete 3"}, "Error: internal autocompletion error."},
        LineCase{
            "CompleteIndexOnePastTheWords", {"set x --complete 3"}, "Error: internal autocompletion error."},
        LineCase{"CompleteIndexNotANumber", {"set --complete x"}, "Error: stoi"},
        LineCase{"CompleteCommandWord", {"se --complete 0"}, "set\nset1\nset2"},
        LineCase{"CompleteHelpWord", {"help l --complete 1"}, "load\nload1\nload2"},
        LineCase{"CompleteNoteDirection", {"note --complete 1"}, "on\noff"},
        LineCase{"CompleteNoteDirectionNoneMatch", {"note x --complete 1"}, "on\noff"},
        LineCase{"CompleteCcChannel", {"cc 1 --complete 1"}, "1\n10\n11\n12\n13\n14\n15"},
        LineCase{"CompleteUnknownCommand", {"frob --complete 0"}, ""},
        LineCase{"CompleteUnknownCommandWord", {"frob x --complete 1"}, ""},
        LineCase{"CompleteParamNameAnyCase", {"get cUT --complete 1"}, "Cutoff"},
        // A prefix whose last character is the last of its kind: the walk
        // stops where the prefix stops holding.
        LineCase{"CompleteStopsWhereThePrefixEnds",
                 {"get Slot --complete 1"},
                 "Slot1_HighNote\nSlot1_LowNote\nSlot1_TransposeOctave\nSlot2_HighNote\nSlot2_LowNote\n"
                 "SlotActive1\nSlotActive2"},
        LineCase{"CompleteValueHint",
                 {"set Cutoff 0.5n", "set Cutoff --complete 2"},
                 "Range:20.000000...20000.000000\nCurrent:10010.000000"},
        LineCase{"CompleteDiscreteHint", {"set Wave 2", "set Wave --complete 2"}, "Range:0...3\nCurrent:2"},
        LineCase{"BadEscapeIsAnError", {"set Cutoff\\q 1"}, "Error: unknown escape sequence"},
        LineCase{"MidiWithoutHost", {"midi 90 3c 40"}, "Error: midi commands only available in standalone."},
        LineCase{
            "NoteWithoutHost", {"note on 0 C3 100"}, "Error: midi commands only available in standalone."},
        // The host is looked for before the words are counted.
        LineCase{"ControlWithoutHost", {"cc 0"}, "Error: midi commands only available in standalone."},
        LineCase{"ImportRelativePath",
                 {"import bank.vpbundle"},
                 "Error: import needs an absolute path: bank.vpbundle"},
        LineCase{"ImportWordCount",
                 {"import"},
                 "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :"},
        LineCase{
            "LoadWithoutBrowser", {"load x"}, "Error: The preset Browser Controller hasn't been created yet"},
        LineCase{"LoadWordCount",
                 {"load"},
                 "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] "
                 "[instrument]"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.mName); });

// Checks the shape of the whole listing instead of its full text, so a reworded description leaves
// it alone unless it belongs to set2, while a new command changes the count below.
TEST_F(RemoteConsoleTest, HelpListsEveryCommandInByteOrder)
{
    const std::string help = mConsole->ExecuteCommand("help");
    // The list is sorted by byte value, so cc comes first and its usage line has to follow the
    // heading directly. The check of this head therefore also pins the start of the order.
    const std::string head =
        "Available commands: (type 'help <command>' for more info)\n    cc channel number value";
    EXPECT_EQ(help.substr(0, head.size()), head);
    // Every line after the first stands under the indent: none runs on
    // from the one before.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
        EXPECT_EQ(help.compare(at + 1, 4, "    "), 0)
            << help.substr(at + 1, help.find('\n', at + 1) - at - 1);
    // The note command has two usage lines. The second one needs the indent as well, which a
    // listing that indents just the first line of each entry would miss.
    EXPECT_NE(help.find("\n    note off channel all :\n"), std::string::npos) << help;
    // Counts lines indented by eight spaces, which is where a command's short description stands;
    // usage lines have four. The commands are cc, get, get1, get2, help, import, load, load1,
    // load2, midi, note, set, set1 and set2, which makes 14 with one description line apiece.
    std::size_t entries = 0;
    for (std::size_t at = help.find("\n        "); at != std::string::npos;
         at = help.find("\n        ", at + 1))
        ++entries;
    EXPECT_EQ(entries, 14u);
    // In byte order set2 is last, and the comparison runs to the end of the reply, so it also
    // fixes that the listing ends with no line break.
    EXPECT_EQ(help.substr(help.rfind("\n    set2")), "\n    set2 param value [param value ...] :\n"
                                                     "        set a parameter's value in Part 2.");
}

// The reply could be built from the typed text alone, so the value is read back from the plug-in
// object to show that it really arrived there.
TEST_F(RemoteConsoleTest, SetReachesThePlugInObject)
{
    EXPECT_EQ(mConsole->ExecuteCommand("set Volume 0.25n"), "\"Volume\" -> 0.250000n");
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(FixtureIds::kVolume), 0.25f);
}

// The name table is built lazily by the first completion, which prints one message as it does so.
// The test uses that message as its probe: captured text tells whether a table was built or an
// existing one used.
TEST_F(RemoteConsoleTest, ParamNameTableIsBuiltOnceAndRebuiltWhenCleared)
{
    ::testing::internal::CaptureStdout();
    mConsole->ExecuteCommand("get cut --complete 1");
    // Another prefix on the same slot. Both completions fall into one capture, and a second build
    // would print the message twice and fail the exact comparison.
    mConsole->ExecuteCommand("get vol --complete 1");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Creating param names set.");
    // Slots 5 and -1 don't exist. Clearing them has to be ignored and leave slot 0's table
    // standing, which the silent completion below shows.
    mConsole->ClearParamNamesSet(5);
    mConsole->ClearParamNamesSet(-1);
    ::testing::internal::CaptureStdout();
    mConsole->ExecuteCommand("get cut --complete 1");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Clearing the slot that was used drops its table, so the next completion builds it again,
    // prints the message once more and still finds the name.
    mConsole->ClearParamNamesSet(0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mConsole->ExecuteCommand("get cut --complete 1"), "Cutoff");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Creating param names set.");
}

// These id tables are filled by hand and looked up directly, without a command line. Slots 0, 1
// and 2 exist and keep separate entries: the same name maps to 12 in slot 0 and to 1000012 in slot
// 1.
TEST_F(RemoteConsoleTest, PerSlotNameTablesKeepExactNames)
{
    mConsole->SetParamId(0, "Cutoff", 12);
    mConsole->SetParamId(1, "Cutoff", 1000012);
    // Slot 3 is one past the last, so the entry is dropped and the lookup below returns nothing
    // instead of 99.
    mConsole->SetParamId(3, "Cutoff", 99);
    EXPECT_EQ(mConsole->FindParamId(0, "Cutoff"), 12u);
    EXPECT_EQ(mConsole->FindParamId(1, "Cutoff"), 1000012u);
    EXPECT_FALSE(mConsole->FindParamId(3, "Cutoff").has_value());
    // The direct lookup compares letters exactly, unlike the get command, which also accepts
    // "cutoff" for Cutoff.
    EXPECT_FALSE(mConsole->FindParamId(0, "cutoff").has_value());
    // The call that clears the completion names empties the slot's ids too. Slot 1 has to keep its
    // own entry, so clearing must not reach beyond the slot it names.
    mConsole->ClearParamNamesSet(0);
    EXPECT_FALSE(mConsole->FindParamId(0, "Cutoff").has_value());
    EXPECT_EQ(mConsole->FindParamId(1, "Cutoff"), 1000012u);
}

// Replies and numbers read and written the same under a locale that writes
// decimal commas: the host's locale is not the console's.
TEST_F(RemoteConsoleTest, CommaDecimalLocaleChangesNoNumber)
{
    // Called with a null pointer, setlocale just reports the current locale. The text it points to
    // may be overwritten by the next call, so it is copied into a string before the locale
    // changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Takes the locale if the system has it. Otherwise one is compiled into this case's temporary
    // folder, so that the test doesn't depend on which locales are installed.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
    {
        const std::string folder = mRoot.File("locales");
        std::filesystem::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        // The locale is tried only if localedef reports success. LOCPATH is set first because the
        // C library looks there for locale folders when setlocale is called.
        if (std::system(command.c_str()) == 0)
        {
            ::setenv("LOCPATH", folder.c_str(), 1);
            std::setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    // Asks snprintf itself whether decimals now have a comma. That covers every way the steps
    // above can fail, so their results need no further checks.
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    if (std::string(probe) != "0,5")
    {
        // The locale belongs to the whole process, so it is put back before the skip leaves the
        // test.
        std::setlocale(LC_ALL, previous.c_str());
        GTEST_SKIP() << "no comma-decimal locale could be made";
    }
    // All three commands run under the comma locale, and their replies are kept. The comparisons
    // wait until the old locale is back, so the test's own output is not affected by it.
    const std::string plain = mConsole->ExecuteCommand("set Cutoff 1234.5");
    const std::string normalised = mConsole->ExecuteCommand("set Volume 0.25n");
    const std::string read = mConsole->ExecuteCommand("get Volume");
    std::setlocale(LC_ALL, previous.c_str());
    ::unsetenv("LOCPATH");
    // A number parser that follows the locale would stop at the point and read 1234, giving 1214 /
    // 19980 = 0.060761, and it would read "0.25n" as 0. The expected digits therefore test the
    // reading as well as the writing.
    EXPECT_EQ(plain, "\"Cutoff\" -> 1234.500000 (0.060786n)\n");
    EXPECT_EQ(normalised, "\"Volume\" -> 0.250000n");
    EXPECT_EQ(read, "Volume: 0.250000(0.250000)\n");
}

// One line and the words it has to fall into. The words are written by hand so that a mistake
// shared by the splitter and the tokenizer would still be noticed.
struct SplitCase
{
    const char* mLine;
    std::vector<std::string> mWords;
};

// The splitter against the tokenizer it is specified by, on lines whose
// words are also written out by hand.
TEST(ConsoleSplitTest, WordsMatchTheEscapedListTokenizer)
{
    // Covers the rules one by one: spaces at the ends vanish while two inner spaces give an empty
    // word, quotes may open in the middle of a word and are removed, a pair of quotes alone is an
    // empty word, and a tab is an ordinary character. A backslash may stand before n, a backslash,
    // a space or a quote.
    const SplitCase cases[] = {
        {"set Cutoff 0.5n", {"set", "Cutoff", "0.5n"}},
        {"  set  a ", {"set", "", "a"}},
        {"get \"Master Volume\" x", {"get", "Master Volume", "x"}},
        {"a \"\" b", {"a", "", "b"}},
        {"a\\nb c\\\\d e\\ f g\\\"h", {"a\nb", "c\\d", "e f", "g\"h"}},
        {"\ta\t b", {"\ta\t", "b"}},
        {"x\"y z\"w", {"xy zw"}},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        const std::vector<std::string> words = RemoteController::SplitCommandLine(c.mLine);
        EXPECT_EQ(words, c.mWords);
        // The console's splitter ignores spaces at both ends, but the tokenizer would return an
        // empty word for each. They are cut off here first, so that "  set  a " reaches it as "set
        // a" and both give set, an empty word and a.
        std::string trimmed = c.mLine;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        // The tokenizer keeps iterators into the string it is given and doesn't copy it, so the
        // trimmed text has to stay alive and unchanged until the words are read out below.
        const boost::tokenizer<boost::escaped_list_separator<char>> oracle(
            trimmed, boost::escaped_list_separator<char>('\\', ' ', '"'));
        EXPECT_EQ(words, std::vector<std::string>(oracle.begin(), oracle.end()));
    }
    // An empty line gives no words at all, not one empty word. That is how the console can tell an
    // empty command from a quoted empty argument.
    EXPECT_TRUE(RemoteController::SplitCommandLine("").empty());
    // A backslash at the end has nothing to escape, so the splitter throws. ExecuteCommand turns
    // such exceptions into replies, as the bad escape case in the table above shows.
    EXPECT_THROW(RemoteController::SplitCommandLine("a\\"), std::exception);
}

// A single command together with what the host must have received. The reply and the messages are
// independent: an error reply can come with messages that went out before the fault.
struct MidiCase
{
    const char* mName;
    std::string mLine;
    // Empty when the command succeeds: the MIDI commands answer with text only to report an error.
    std::string mReply;
    std::vector<std::string> mSent; // hex, one entry per message
};

class ConsoleMidiTest : public RemoteConsoleTest, public ::testing::WithParamInterface<MidiCase>
{
};

// The messages are compared in the failing cases too. An empty expected list is a check of its
// own: it shows that a refused command sent nothing before its error.
TEST_P(ConsoleMidiTest, HostReceivesTheMessagesInOrder)
{
    // Lives only as long as the test body. The plug-in keeps a plain pointer to it, which TearDown
    // clears.
    RecordingMidiHost host;
    mPlugin->SetStandaloneHost(&host);
    EXPECT_EQ(mConsole->ExecuteCommand(GetParam().mLine), GetParam().mReply);
    EXPECT_EQ(host.mMessages, GetParam().mSent);
}

// Used for too few words, for an incomplete note and velocity pair, and for words after "all".
// Both forms of the command are named, since either may have been meant.
const std::string kNoteUsage = "Error: incorrect number of arguments in command 'note'.\nusage:\n"
                               "note on|off channel note velo [note velo ...] :\nnote off channel all :";

// The status byte is the message type plus the channel: note off on channel 2 is 80 + 2 = 82, cc
// on channel 1 is b1. C3 is note 60, hex 3c, so C-2 lies five octaves lower at 0 and C#3 is 61,
// hex 3d. Velocity 100 is hex 64. In "cc 1 74 64 71 0" the pairs become 4a 40 and 47 00. "note off
// 0 all" is controller 123, hex 7b, with value 0.
INSTANTIATE_TEST_SUITE_P(
    Midi, ConsoleMidiTest,
    ::testing::Values(
        MidiCase{"NoteNamesAndNumbers", "note on 0 C3 100 60 100", "", {"903c64", "903c64"}},
        MidiCase{"NoteNameLowestAndSharp", "note off 2 C-2 0 C#3 1", "", {"820000", "823d01"}},
        MidiCase{"LowerCaseIsNoName", "note on 0 c3 100", "Error: bad note/velo : stoi", {}},
        MidiCase{"FlatIsNoName", "note on 0 Db3 100", "Error: bad note/velo : stoi", {}},
        MidiCase{"AllNotesOff", "note off 0 all", "", {"b07b00"}},
        MidiCase{"AllWithOn", "note on 0 all", "Error: can't use 'all' for note on. Only note off.", {}},
        MidiCase{"AllWithMoreWords", "note off 0 all 5", kNoteUsage, {}},
        MidiCase{
            "ChannelOutOfRange", "note on 16 C3 100", "Error: bad channel: must be between 0 and 15.", {}},
        MidiCase{
            "NegativeVelocity", "note on 0 C3 -1", "Error: bad note/velo : must be between 0 and 127.", {}},
        MidiCase{"VelocityMissing", "note off 0 C3 0 E3", kNoteUsage, {}},
        MidiCase{"ThreeWords", "note on 0", kNoteUsage, {}},
        MidiCase{"NeitherOnNorOff", "note up 0 C3 1", "Error: expected 'on' or 'off' after 'note'", {}},
        MidiCase{"TwoControlChanges", "cc 1 74 64 71 0", "", {"b14a40", "b14700"}},
        MidiCase{
            "ControlChannelOutOfRange", "cc 16 74 64", "Error: bad channel: must be between 0 and 15.", {}},
        MidiCase{
            "ControlValueOutOfRange", "cc 0 74 128", "Error: bad cc/value: must be between 0 and 127.", {}},
        MidiCase{"ControlWordCount",
                 "cc 0 74",
                 "Error: incorrect number of arguments in command 'cc'.\nusage:\n"
                 "cc channel number value [number value ...] :",
                 {}},
        MidiCase{"RawNoteOn", "midi 90 3c 40", "", {"903c40"}},
        MidiCase{"RawUpperCaseOneWord", "midi B0007F", "", {"b0007f"}},
        MidiCase{
            "RawTooShort", "midi 90 3c", "Error: bad midi message: length does not match status byte.", {}},
        MidiCase{
            "RawNoStatus", "midi 3c 40", "Error: bad midi message : should start with a status byte", {}},
        MidiCase{"RawUnfinishedSysex", "midi f0 01 02", "Error: Unfinished SysEx: missing F7.", {}},
        // The note-on before the bad system-exclusive message stays sent.
        MidiCase{"RawFaultAfterAGoodMessageKeepsWhatWasSent",
                 "midi 90 3c 40 f0 01",
                 "Error: Unfinished SysEx: missing F7.",
                 {"903c40"}},
        MidiCase{"RawShortMessageAfterTwoGoodOnes",
                 "midi c0 05 b0 07 7f 90 3c",
                 "Error: bad midi message: length does not match status byte.",
                 {"c005", "b0077f"}},
        MidiCase{"RawSysexThenRealTime",
                 "midi f0 01 02 f7 f8 c0 05 f2 01 02",
                 "",
                 {"f00102f7", "f8", "c005", "f20102"}},
        MidiCase{"RawTwoByteSystemMessages", "midi f1 01 f3 02", "", {"f101", "f302"}},
        // The edges of the channel messages' lengths: the last control
        // change, the first and last pressure, the first pitch bend.
        MidiCase{"RawChannelMessageLengthsAtTheirEdges",
                 "midi bf 01 02 d0 05 df 7f e0 00 40",
                 "",
                 {"bf0102", "d005", "df7f", "e00040"}},
        MidiCase{"RawHighestDataByteIsNoStatus",
                 "midi 7f 00 00",
                 "Error: bad midi message : should start with a status byte",
                 {}},
        MidiCase{"RawOddDigits", "midi 9", "Error: bad midi message size (should be even): 9", {}},
        MidiCase{"RawNotHex", "midi 0g", "Error: bad midi message: 0g", {}},
        MidiCase{"RawEmpty", "midi", "Error: empty midi message.", {}}),
    [](const ::testing::TestParamInfo<MidiCase>& info) { return std::string(info.param.mName); });

// What import may open: absolute paths to regular files whose real path lies
// in the user's document folders or the presets root. A file that passes
// reaches the importer (here the sysex converter, which the fixture's preset
// manager lacks, so it answers that the file could not be converted).
TEST_F(RemoteConsoleTest, ImportOpensOnlyFilesOfTheUsersFolders)
{
    // The folder's path is expected to end in a separator, since file names are appended to it
    // directly here and in the import tests below.
    std::string documents;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Documents, documents));
    std::filesystem::create_directories(documents);
    // The accepted file. Its content is no complete dump, so the converter's failure message is
    // the sign that the path check let it through.
    const std::string inside = documents + "bank.syx";
    std::ofstream(inside) << "F0";
    const std::string outside = mRoot.File("outside.syx");
    std::ofstream(outside) << "F0";
    // The link's own name lies in the allowed folder but its target does not. It separates a check
    // of the real path from one that looks at the typed path only.
    const std::string link = documents + "link.syx";
    std::filesystem::create_symlink(outside, link);
    // A folder whose name ends like a dump file. It lies in an allowed place, so it gets the
    // converter's failure and not the refusal.
    std::filesystem::create_directories(documents + "folder.syx");
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    // The start of a refusal. The path is appended exactly as it was typed, so the ".." and the
    // link appear in the reply unresolved.
    const std::string refused =
        "Error: import only opens files in Desktop, Documents, Downloads or the presets folder: ";
    // Two kinds of failure tell how far a line came. The refusal means the folder check stopped
    // it; a message about converting or importing means it reached an importer. Missing files get
    // the importer's message too. The relative path is turned away earlier, with a reply of its
    // own. Paths are quoted so that a space in the folder's name can't split them.
    const Case cases[] = {
        {"import \"" + inside + "\"", "Error: The Sysex file could not be converted."},
        {"import \"" + outside + "\"", refused + outside},
        {"import \"" + link + "\"", refused + link},
        {"import \"" + documents + "../outside.syx\"", refused + documents + "../outside.syx"},
        {"import \"" + documents + "folder.syx\"", "Error: The Sysex file could not be converted."},
        {"import \"" + documents + "missing.syx\"", "Error: The Sysex file could not be converted."},
        {"import \"" + documents + "missing.bundle\"",
         "Error: An error occured while importing " + documents + "missing.bundle"},
        {"import Documents/bank.syx", "Error: import needs an absolute path: Documents/bank.syx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mConsole->ExecuteCommand(c.mLine), c.mReply) << c.mLine;
}

// Import picks its importer by the file's extension in any letter case: a
// SysEx dump goes to the dump converter, a project, concert or playlist to
// the preset browser (which this plug-in object has not built yet), anything
// else to the preset importer. The two preset importers each count one use.
TEST_F(RemoteConsoleTest, ImportRoutesEachFileByItsExtension)
{
    std::string documents;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Documents, documents));
    std::filesystem::create_directories(documents);
    // The usage statistics are read through the concrete preset manager, while the console link
    // hands out the interface. If the cast fails, the assertion ends the test before the pointer
    // is used.
    auto* presets =
        dynamic_cast<WrapperLib::PresetManager*>(mPlugin->GetConsoleLink().GetConsolePresetManager());
    ASSERT_NE(presets, nullptr);
    // Reads one usage count. The statistics are text in nested maps, and an entry may be missing
    // before its first use, which counts as 0. The zero is a long long because both returns of the
    // lambda must have the same type, the one stoll gives.
    const auto uses = [&](const std::string& key)
    {
        const auto& statistics = presets->GetStatistics();
        const auto category = statistics.find("Preset");
        if (category == statistics.end() || category->second.count(key) == 0)
            return 0LL;
        return std::stoll(category->second.at(key));
    };
    const std::string noBrowser = "Error: The preset Browser Controller hasn't been created yet";
    struct Case
    {
        std::string mFile;
        std::string mReply;   // empty: the preset importer's failure for this file
        const char* mCounted; // the usage counted, or nullptr
    };
    // Mixed and upper case variants sit beside the plain ones. The last two names contain two
    // extensions, and only the final one may decide: "bank.vplst.zip" goes to the preset importer
    // although ".vplst" alone would go to the browser.
    const Case cases[] = {
        {"dump.syx", "Error: The Sysex file could not be converted.", "Import Sysex"},
        {"dump.SyX", "Error: The Sysex file could not be converted.", "Import Sysex"},
        {"set.vplst", noBrowser, nullptr},
        {"set.VPLST", noBrowser, nullptr},
        {"gig.bsconcert", noBrowser, nullptr},
        {"gig.BsConcert", noBrowser, nullptr},
        {"list.bsplaylist", noBrowser, nullptr},
        {"list.BSPLAYLIST", noBrowser, nullptr},
        {"bank.zip", "", "Import Files"},
        {"bank.vplst.zip", "", "Import Files"},
        {"bank.syx.vpbundle", "", "Import Files"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        const std::string path = documents + c.mFile;
        // The file has to exist but must not be importable. The unnamed stream is closed at the
        // end of this statement, so the text is on disk before the import reads it.
        std::ofstream(path) << "not a file of any importer";
        // The counts carry on from one case to the next, so the test compares differences. Both
        // counters are read each time, which also catches a file that is counted under the wrong
        // importer.
        const long long sysexBefore = uses("Import Sysex");
        const long long filesBefore = uses("Import Files");
        // An empty expected reply in the table stands for the preset importer's message, which
        // contains the full path and can't be written down before the folder is known.
        const std::string expected =
            c.mReply.empty() ? "Error: An error occured while importing " + path : c.mReply;
        EXPECT_EQ(mConsole->ExecuteCommand("import \"" + path + "\""), expected);
        // The null check has to come first, as a string can't be made from a null pointer. For
        // browser files both flags are false and neither count may change. A failed import still
        // counts as one use.
        const bool sysex = c.mCounted != nullptr && std::string(c.mCounted) == "Import Sysex";
        const bool files = c.mCounted != nullptr && std::string(c.mCounted) == "Import Files";
        EXPECT_EQ(uses("Import Sysex") - sysexBefore, sysex ? 1 : 0);
        EXPECT_EQ(uses("Import Files") - filesBefore, files ? 1 : 0);
    }
}

// The names the editor shows on its controls, from its GUI files: every
// element that binds a parameter and names it, nested or not, in any file
// of the folder; other files and elements give nothing.
TEST(ConsoleEditorNames, AreReadFromEveryControlThatNamesItsParameter)
{
    TempRoot root{"tavorin-editor-names"};
    const std::string folder = root.File("gui_xml");
    std::filesystem::create_directories(folder);
    // One knob lies inside a panel and one directly under the root, so the search has to go down
    // through the tree. The label has a text but binds no parameter and must not appear.
    std::ofstream(folder + "/a.xml")
        << "<rootnode><panel><softknob param=\"Freq\" param-tooltip-name=\"CUTOFF\"/>"
           "<label text=\"CUTOFF\"/></panel>"
           "<softknob param=\"LfoRate\" param-tooltip-name=\"Rate\"/></rootnode>";
    // The second button has a name but no parameter, so it is left out. The first repeats the name
    // Rate in other letters for a different parameter, which has to give a second entry and not
    // replace the first.
    std::ofstream(folder + "/b.xml") << "<rootnode><button param=\"ArpRate\" param-tooltip-name=\"RATE\"/>"
                                        "<button param-tooltip-name=\"ALONE\"/></rootnode>";
    // Ends in the middle of an element. It must yield nothing and must not stop the names of the
    // other files from being read.
    std::ofstream(folder + "/broken.xml") << "<rootnode><softknob param=";
    // Well formed content under another extension: its absence from the result shows that files
    // are chosen by ".xml".
    std::ofstream(folder + "/c.txt")
        << "<rootnode><softknob param=\"Txt\" param-tooltip-name=\"T\"/></rootnode>";
    const std::multimap<std::string, std::pair<std::string, std::string>> names =
        WrapperLib::ReadEditorParamNames(folder);
    // The key is the shown name in lower case; the value keeps the parameter id and the name as
    // written. Equal keys keep their order of insertion and the comparison respects it, so the two
    // "rate" entries also fix that a.xml is read before b.xml.
    const std::multimap<std::string, std::pair<std::string, std::string>> expected = {
        {"cutoff", {"Freq", "CUTOFF"}}, {"rate", {"LfoRate", "Rate"}}, {"rate", {"ArpRate", "RATE"}}};
    EXPECT_EQ(names, expected);
    // A folder that doesn't exist gives an empty result and no exception.
    EXPECT_TRUE(WrapperLib::ReadEditorParamNames(root.File("nowhere")).empty());
}

// The controls the product names in code are listed, and found, under the
// names their read-outs give, as the edit history names them: a label a GUI
// file gives the parameter comes first, and a zone's parameter whose zone 1
// a GUI file labels takes that label after its zone. The host's name of such
// a parameter is no name its control shows.
TEST(ConsoleEditorNames, ControlsNamedInCodeGoByTheirReadOutsUnlessAGuiFileLabelsThem)
{
    auto* array = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance();
    // The array is shared by the whole program, so the test adds an instrument behind those
    // already there. With an empty array it takes index 1 and leaves index 0 alone; with three
    // entries it takes index 3.
    const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(at + 1);
    for (const char* name : {"KeyboardZone1_HighNote", "KeyboardZone1_LowNote", "KeyboardZone2_LowNote",
                             "KeyboardZone2_SampleStart", "GlobalParams_FilterFreq"})
    {
        WrapperLib::ParamDescriptor descriptor;
        descriptor.mName = name;
        // The host's name carries a suffix no control uses. If it turned up in the list of editor
        // names, the expected list below would not match.
        descriptor.mDisplayName = std::string(name) + " Host";
        array->GetAt(at).AddVstDescriptor(descriptor, false);
    }
    WrapperLib::InstrumentParamDescProxy proxy;
    // From here on slot 0 of this proxy shows the new instrument, and the names and ids below are
    // resolved through it.
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(0, static_cast<int32_t>(at)));
    TempRoot root{"tavorin-console-control-names"};
    const std::string folder = root.File("gui_xml");
    std::filesystem::create_directories(folder);
    // Labels two of the five parameters. The label on zone 1's low note matters twice: it replaces
    // that parameter's read-out and also provides the name for the same parameter of zone 2.
    std::ofstream(folder + "/a.xml")
        << "<rootnode><softknob param=\"KeyboardZone1_LowNote\" param-tooltip-name=\"LOWEST\"/>"
           "<softknob param=\"GlobalParams_FilterFreq\" param-tooltip-name=\"CUTOFF\"/></rootnode>";
    WrapperLib::ConsoleParamNames names(proxy, folder);
    // The names given by code, two of which compete with a GUI label directly or through zone 1.
    // The last entry names a parameter the instrument doesn't have, so it must not be listed.
    names.SetControlNames({{"KeyboardZone1_HighNote", "ZONE 1 HIGH KEY"},
                           {"KeyboardZone1_LowNote", "ZONE 1 LOW KEY"},
                           {"KeyboardZone2_LowNote", "ZONE 2 LOW KEY"},
                           {"KeyboardZone2_SampleStart", "SAMPLE START"},
                           {"KeyboardZone9_Nowhere", "NOWHERE"}});
    // Turns a parameter's full name into its id, so that no id is written into the expectations.
    // It uses EXPECT because ASSERT can't be used in a function that returns a value; a failed
    // lookup is reported and yields 0.
    const auto idOf = [&](const char* name)
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(proxy.GetParamIdFromFullName(name, id)) << name;
        return id;
    };
    using Names = std::vector<std::pair<std::string, std::uint32_t>>;
    Names listed = names.GetConsoleEditorNames();
    // The order of the listing is not part of what is tested, so it is sorted before the
    // comparison.
    std::sort(listed.begin(), listed.end());
    // Written in byte order to match the sorted list: "ZONE" comes before "Zone". Zone 2's low
    // note gets zone 1's GUI label behind its zone, "Zone 2 LOWEST", in place of its read-out.
    // "SAMPLE START" doesn't mention a zone and gets "Zone 2 " in front, while "ZONE 1 HIGH KEY"
    // already does and stays as it is.
    const Names expected = {{"CUTOFF", idOf("GlobalParams_FilterFreq")},
                            {"LOWEST", idOf("KeyboardZone1_LowNote")},
                            {"ZONE 1 HIGH KEY", idOf("KeyboardZone1_HighNote")},
                            {"Zone 2 LOWEST", idOf("KeyboardZone2_LowNote")},
                            {"Zone 2 SAMPLE START", idOf("KeyboardZone2_SampleStart")}};
    EXPECT_EQ(listed, expected);
    // Finding by name ignores letter case and returns the host's display name with the id. The two
    // low note read-outs were displaced by the GUI label, so searching for them must find nothing.
    const struct
    {
        const char* mName;
        Names mFound;
    } lookUps[] = {
        {"zone 1 high key", {{"KeyboardZone1_HighNote Host", idOf("KeyboardZone1_HighNote")}}},
        {"Zone 2 Sample Start", {{"KeyboardZone2_SampleStart Host", idOf("KeyboardZone2_SampleStart")}}},
        {"ZONE 1 LOW KEY", {}},
        {"ZONE 2 LOW KEY", {}},
    };
    for (const auto& lookUp : lookUps)
        EXPECT_EQ(names.FindConsoleParamsNamed(0, lookUp.mName), lookUp.mFound) << lookUp.mName;
}

// One import stores the bundle's presets once.
TEST_F(RemoteConsoleTest, ImportStoresEachPresetOfTheBundleOnce)
{
    std::string documents;
    ASSERT_TRUE(GetSpecialFolder(SpecialFolder::Documents, documents));
    std::filesystem::create_directories(documents);
    const std::string bundle = documents + "once.bundle";
    // The bundle holds a single preset. It takes the instrument id of the plug-in's current
    // preset, so the import meets a preset of an instrument it knows.
    std::vector<JuceVelkaroLib::PresetData> presets(1);
    presets[0].mId.mInstrumentId =
        mPlugin->GetConsoleLink().GetConsolePresetManager()->GetCurrentPreset().mId.mInstrumentId;
    presets[0].mId.mPackName = "Console Pack";
    presets[0].mId.mName = "Imported Once";
    ASSERT_TRUE(JuceVelkaroLib::PresetBundle::Export(bundle, presets, nullptr));
    // A repeated run finds the earlier runs' copies stored under renamed
    // packs: only the files this import adds count.
    const auto storedFiles = [&]
    {
        std::vector<std::string> stored;
        // With an error code the iterator's constructor doesn't throw if the presets folder is
        // missing; the loop then runs over nothing and the count is 0.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 mPlugin->GetConsoleLink().GetConsolePresetManager()->mPresetsRootFolder, error))
            if (entry.is_regular_file() && entry.path().filename() == "Imported Once")
                stored.push_back(entry.path().string());
        return stored;
    };
    // Taken after the export and before the import, so the difference is due to the import alone.
    const std::size_t before = storedFiles().size();
    EXPECT_EQ(mConsole->ExecuteCommand("import \"" + bundle + "\""), "");
    const std::vector<std::string> stored = storedFiles();
    // Exactly one file more: none would mean the preset was lost, two that it was stored twice.
    // The message looks for a last element only if there is one, since back() on an empty vector
    // is undefined.
    ASSERT_EQ(stored.size(), before + 1) << (stored.empty() ? std::string() : stored.back());
}

// A load while another instance still builds the preset index the two
// share (its claim on the index's update stands): the load waits for the
// index as long as the console allows and then says that the list is still
// being built, not that the bank is unknown.
TEST_F(RemoteConsoleTest, ALoadWhileThePresetIndexIsBuiltElsewhereSaysSo)
{
    JuceVelkaroLib::IPresetManager* presets = mPlugin->GetConsoleLink().GetConsolePresetManager();
    ASSERT_NE(presets, nullptr);
    ASSERT_FALSE(presets->mPresetsRootFolder.empty());
    // Lies in this case's own folder, so the claim written into it can't hold up the index used by
    // other tests.
    const std::string database = mRoot.File("presets.db3");
    const std::vector<std::string> instruments = {"Tavorin"};
    {
        // Plays the other instance. It marks the update as running and is destroyed at the end of
        // the block without taking the mark back, so the claim is left in the database for the
        // controller made next.
        auto elsewhere = presets->CreatePresetBrowserController(database, instruments);
        ASSERT_EQ(elsewhere->GetModel().SetStatus("DBUpdate", "1"), 0);
    }
    presets->SetPresetBrowserController(presets->CreatePresetBrowserController(database, instruments));
    // Makes sure the claim was really seen. Without it the load below could fail for another
    // reason and the test would check the wrong reply.
    ASSERT_TRUE(presets->GetPresetBrowserController().IsWaitingForUpdate());
    // Shortens the console's wait for the index. The claim is not lifted during this test, so the
    // load uses up the whole wait before it answers.
    mConsole->SetPresetIndexWait(std::chrono::milliseconds(100));
    EXPECT_EQ(mConsole->ExecuteCommand("load Init Basics"),
              "Error: the preset list is still being built: try again in a moment.");
}

// Keeps messages moving until the condition holds or the time bound is reached. It reports nothing
// about which of the two happened, so callers must check the outcome themselves. The socket tests
// need it because a peer's command runs on the message thread, which may be the very thread that
// waits here.
void PumpMessages(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kWaitBound;
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        // If a private message thread is running, that thread does the dispatching and this one
        // merely waits. Otherwise the queue is emptied here, on each round, before the condition
        // is looked at again.
        if (!Vst3::MessageThreadScope::isPrivateThreadRunning())
            while (juce::dispatchNextMessageOnSystemQueue(true))
            {
            }
        // A short pause, so that the loop doesn't occupy a processor while the peer and the
        // console's worker do their part.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The bytes of note and cc: decimal, limited to 0..max and never above 127.
TEST(ConsoleMidiByteTest, NumbersOutsideTheLimitAreRefusedWithTheLimit)
{
    // One text with the limit it is read under, and either the byte it gives or the text of the
    // exception.
    struct Case
    {
        std::string mText;
        unsigned mMax;
        int mByte; // -1: refused
        std::string mError;
    };
    // The number is read as std::stoi does: leading spaces are skipped and what follows the digits
    // is ignored, so " 5x" is 5. The caller's limit of 200 is lowered to 127, and the message
    // names the lowered limit. A text without digits fails in stoi itself, and the exception's
    // text is just that word.
    const Case cases[] = {
        {"127", 127, 127, ""},
        {" 5x", 15, 5, ""},
        {"16", 15, -1, "must be between 0 and 15."},
        {"128", 200, -1, "must be between 0 and 127."},
        {"-1", 127, -1, "must be between 0 and 127."},
        {"x", 127, -1, "stoi"},
    };
    for (const Case& c : cases)
    {
        try
        {
            // A refusal that fails to happen is noticed here too, since no returned byte equals
            // the -1 that marks a refusal.
            EXPECT_EQ(RemoteController::ParseMidiByte(c.mText, c.mMax), c.mByte) << c.mText;
        }
        catch (const std::logic_error& error)
        {
            // Both of stoi's exceptions derive from logic_error, so the catch covers its failures
            // as well as the range errors. If a number that should be accepted throws, this line
            // reports it.
            EXPECT_EQ(c.mByte, -1) << c.mText;
            EXPECT_EQ(std::string(error.what()), c.mError) << c.mText;
        }
    }
}

// A plug-in object of one parameter, a list of a single value.
struct OneValuePlugIn : WrapperLib::IRemoteControlled
{
    // The id is written whether or not the name fits. The return value alone tells if the
    // parameter exists, which is true for "Mono" in slot 0.
    bool ResolveConsoleParam(uint32_t slot, const std::string& name, uint32_t& fullId) const override
    {
        fullId = mId;
        return slot == 0 && name == "Mono";
    }
    WrapperLib::ConsoleParamInfo GetConsoleParamInfo(uint32_t) const override
    {
        WrapperLib::ConsoleParamInfo info;
        info.mIsDiscrete = true;
        // One value is the edge case of the discrete mapping: the usual division of the index by
        // count - 1 would divide by zero.
        info.mValueCount = 1;
        return info;
    }
    std::vector<std::pair<std::string, uint32_t>> GetConsoleParamNames(uint32_t) const override
    {
        return {{"Mono", 7}};
    }
    std::vector<std::pair<std::string, uint32_t>> FindConsoleParamsNamed(uint32_t,
                                                                         const std::string&) const override
    {
        return {};
    }
    std::vector<std::pair<std::string, uint32_t>> GetConsoleEditorNames() const override { return {}; }
    void SetConsoleParamValue(uint32_t, float normalised) override { mValue = normalised; }
    float GetConsoleParamValue(uint32_t) override { return mValue; }
    // Reports whatever size the test has chosen, while behind the pointer there is one float of
    // four bytes. The console has to judge by the size before it reads.
    void GetConsoleParamData(uint32_t, uint32_t& size, const void*& data) override
    {
        size = mDataSize;
        data = mDataSize == 0 ? nullptr : &mValue;
    }
    JuceVelkaroLib::IPresetManager* GetConsolePresetManager() const override { return nullptr; }
    bool HasConsoleStandaloneHost() const override { return false; }
    void NotifyConsoleStandaloneHost(int32_t, const char*) override {}

    // Starts away from zero, so that a set to 0 leaves a visible change.
    float mValue = 0.5f;
    // Tests change this id to make the parameter an internal one. The 7 in the list of names above
    // is a separate literal and doesn't follow it.
    uint32_t mId = 7;
    uint32_t mDataSize = 0;
};

TEST_F(RemoteConsoleTest, ADiscreteParameterOfOneValueSetsZero)
{
    // Declared before the console, which holds a pointer to it, so that it is destroyed after the
    // console.
    OneValuePlugIn plugIn;
    // The fixture's own console already serves "Test.console", so the second one gets a name of
    // its own.
    RemoteController console(&plugIn, "Test.onevalue");
    EXPECT_EQ(console.ExecuteCommand("set Mono 0"), "\"Mono\" -> 0.000000 (0.000000n)\n");
    // The index 0 of a single value has to become exactly 0, not the result of 0 / 0. The object
    // began at 0.5, so the zero was really written.
    EXPECT_EQ(plugIn.mValue, 0.0f);
    // With one value the indexes run from 0 to 0, so 1 is already outside.
    EXPECT_EQ(console.ExecuteCommand("set Mono 1"),
              "Error: bad discrete value for param Mono: 1.\nParam has 1 values.\n");
}

// Without its plug-in object the console still explains itself: help and
// the refusal of an unknown word need nothing of it, every other command says
// it has no access, and a completion of midi answers before that check.
TEST_F(RemoteConsoleTest, ConsoleWithoutItsPlugInObjectRefusesWhatNeedsIt)
{
    RemoteController orphan(nullptr, "Test.orphan");
    const std::string noAccess = "Error: no access to controller.";
    // Sorted by what each line needs. Completing a parameter name asks the plug-in object and is
    // refused; completing a command word uses the console's own list and works. The unknown
    // command is named as such and not reported as missing access.
    const std::pair<const char*, std::string> cases[] = {
        {"set Cutoff 0.5n", noAccess},
        {"get1 Cutoff", noAccess},
        {"load x", noAccess},
        {"import /tmp/x.vpbundle", noAccess},
        {"midi 90 3c 40", noAccess},
        {"note on 0 C3 100", noAccess},
        {"cc 0 64 127", noAccess},
        {"set Cu --complete 1", noAccess},
        {"midi 90 --complete 1", ""},
        {"se --complete 0", "set\nset1\nset2"},
        {"help help", "help [command] :\n    this help. Type 'help <command>' for more info on a specific "
                      "commmand.\n"},
        {"frob", "Error: command 'frob' not found. Type 'help' for a list of commands."},
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(orphan.ExecuteCommand(line), reply) << line;
    // Called directly, without a command line, and with an empty prefix that would fit any name:
    // the result is empty, and the missing object must not be touched.
    EXPECT_EQ(orphan.CompleteParamName(0, ""), "");
}

// An empty word after help is no command: the list comes, as for help alone.
TEST_F(RemoteConsoleTest, HelpOfAnEmptyWordListsTheCommands)
{
    // Compares the two replies with each other and not with a fixed text, so a new command needs
    // no change here.
    EXPECT_EQ(mConsole->ExecuteCommand("help \"\""), mConsole->ExecuteCommand("help"));
}

// Only slots 0, 1 and 2 have names to complete.
TEST_F(RemoteConsoleTest, ParamNamesOfNoSlotAreNone)
{
    // Shows first that completion works in this set-up. Otherwise the empty results below could
    // come from a table that has no names at all.
    EXPECT_EQ(mConsole->CompleteParamName(0, "cut"), "Cutoff");
    for (const int slot : {-1, 3, 7})
        EXPECT_EQ(mConsole->CompleteParamName(slot, ""), "") << slot;
}

// An internal parameter whose data is not one float reads as -1.
TEST_F(RemoteConsoleTest, AnInternalParameterWithoutItsFloatReadsMinusOne)
{
    OneValuePlugIn plugIn;
    // The same number 7 as before with the top bit set; that bit is the whole difference between
    // this id and the ordinary one, and with it the value is read from the parameter's data.
    plugIn.mId = 0x80000007u;
    RemoteController console(&plugIn, "Test.onevalue");
    // No data, too little and too much: a float has four bytes and none of these sizes matches.
    // The -1 stands where the normalised value goes, while the mapped value in front is 0.
    for (const uint32_t size : {0u, 2u, 8u})
    {
        plugIn.mDataSize = size;
        EXPECT_EQ(console.ExecuteCommand("get Mono"), "Mono: 0.000000(-1.000000)\n") << size;
    }
}

// A console whose plug-in object is gone runs nothing and answers nothing:
// the peer's request runs out of time.
TEST_F(RemoteConsoleTest, ConsoleWithoutItsPlugInObjectAnswersNothing)
{
    // The fixture's console has the same service name and must release it first, or the orphan
    // would wait for the name and not begin to serve.
    mConsole.reset();
    RemoteController orphan(nullptr, "Test.console");
    // The peer may only start once the socket is there. Otherwise the failure would come from
    // connecting and not from the missing answer.
    ASSERT_TRUE(WaitUntil([&] { return orphan.IsServing(); }));
    // Carries the peer's result from its thread to this one. The checks are made here after the
    // join, so the peer's thread contains no assertions.
    std::promise<std::pair<IPC::IPCErrorCode, std::string>> result;
    auto future = result.get_future();
    // The client blocks while it waits for its reply, so it gets a thread of its own and leaves
    // this one free to dispatch messages.
    std::thread peer(
        [&]
        {
            IPC::IPCClient client("peer", "Test.console", 1, {}, 500, false, true);
            std::string reply;
            IPC::IPCErrorCode code = client.SendRequest("help", false);
            // The reply is waited for only if the request went out; a failed send keeps its own
            // error code, which the check below would then show.
            if (!code)
                code = client.WaitReply(reply);
            result.set_value({code, reply});
        });
    // Waiting for zero seconds asks for the state without blocking, so the message queue is served
    // between two looks at the result.
    PumpMessages([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    peer.join();
    const auto [code, reply] = future.get();
    // The exact code matters: the request was accepted and then ran out of time, which differs
    // from a refused connection or an empty answer.
    EXPECT_EQ(code, IPC::IPCErrorCode(IPC::IPCErrorCode::Timeout));
    EXPECT_EQ(reply, "");
}

TEST_F(RemoteConsoleTest, PeerRequestRunsOnTheMessageThreadAndGetsTheReply)
{
    // Waits for the console's worker to open its socket, since the console is constructed before
    // it begins to serve.
    ASSERT_TRUE(WaitUntil([&] { return mConsole->IsServing(); }));
    std::promise<std::pair<IPC::IPCErrorCode, std::string>> result;
    auto future = result.get_future();
    std::thread peer(
        [&]
        {
            IPC::IPCClient client("peer", "Test.console", 1, {}, 20000, false, true);
            std::string reply;
            // Sent as a plain message, without waiting for an answer. The get that follows on the
            // same connection must already see 0.75, so the test also fixes that commands run in
            // the order they were sent.
            client.Send("set Volume 0.75n", false);
            IPC::IPCErrorCode code = client.SendRequest("get Volume", false);
            if (!code)
                code = client.WaitReply(reply);
            result.set_value({code, reply});
        });
    PumpMessages([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    peer.join();
    const auto [code, reply] = future.get();
    EXPECT_EQ(code, IPC::kIPCNoError);
    // Which reply is right depends on how the program runs its messages. Without a message manager
    // there is no thread to hand the command to, and the console must answer with an error instead
    // of leaving the peer waiting.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        EXPECT_EQ(reply, "Error: Can't execute command: message manager not created.");
    else
    {
        // The client drops the final line break of a body.
        EXPECT_EQ(reply, "Volume: 0.750000(0.750000)");
        // Reads the plug-in object directly, to show that the set took effect and that the value
        // was not just repeated by the console.
        EXPECT_FLOAT_EQ(mPlugin->GetParamValue(FixtureIds::kVolume), 0.75f);
    }
}

// A console destroyed on the message thread while its worker waits for that
// thread: the worker gives up, the peer hears why, and nothing hangs.
TEST_F(RemoteConsoleTest, ClosingWhileACommandWaitsAnswersAnError)
{
    // Without a message manager a command is answered with an error at once, so the state this
    // test is about, a command waiting for its turn, can't come about.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        GTEST_SKIP() << "needs a message manager";
    ASSERT_TRUE(WaitUntil([&] { return mConsole->IsServing(); }));
    // A private message thread would run the command at once: it is held
    // busy until the console is gone.
    std::promise<void> release;
    // A shared future can be copied, which the queued lambda needs because it captures it by
    // value. The lambda may still be running when this thread goes on, and its own copy stays
    // valid.
    std::shared_future<void> released = release.get_future().share();
    if (Vst3::MessageThreadScope::isPrivateThreadRunning())
        juce::MessageManager::callAsync([released] { released.wait(); });
    std::promise<std::pair<IPC::IPCErrorCode, std::string>> result;
    auto future = result.get_future();
    std::thread peer(
        [&]
        {
            IPC::IPCClient client("peer", "Test.console", 1, {}, 20000, false, true);
            std::string reply;
            IPC::IPCErrorCode code = client.SendRequest("help", false);
            if (!code)
                code = client.WaitReply(reply);
            result.set_value({code, reply});
        });
    // Not pumping: the command stays queued until the console is gone.
    EXPECT_TRUE(WaitUntil([&] { return mConsole->CommandsAwaitingMessageThread() == 1; }));
    // Destroys the console while its worker still waits for the message thread. The destructor has
    // to wake the worker and not wait for the command to run, because the thread that would run it
    // is either this one or the one held busy.
    mConsole.reset();
    // Joined before the private thread is let go, so the peer must have got its answer without the
    // message thread's help.
    peer.join();
    // Not until the console is gone: an earlier release would let the queued command run normally
    // and the peer would receive the help text.
    release.set_value();
    const auto [code, reply] = future.get();
    // Closing is not a transport error. The peer gets a proper reply whose text gives the reason.
    EXPECT_EQ(code, IPC::kIPCNoError);
    EXPECT_EQ(reply, "Error: the console is closing.");
    // The queued call finds the console closed and runs nothing.
    if (Vst3::MessageThreadScope::isPrivateThreadRunning())
        EXPECT_TRUE(DrainMessageThread());
    else
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
}

} // namespace
} // namespace Velkaro::Testing

namespace Velkaro::Testing
{
namespace
{

// Each announcement makes a new console before the old one goes; the new one
// waits for the old one's lock and then serves the same name.
TEST_F(RemoteConsoleTest, NextAnnouncementsConsoleTakesTheSocketOver)
{
    // This test works with consoles the plug-in object creates for itself, so the fixture's own is
    // removed first.
    mConsole.reset();
    // The announcement of a standalone host. It makes the plug-in object build its own console,
    // which is fetched on the next line.
    mPlugin->OnStandaloneHostMessage(1, nullptr);
    RemoteController* first = mPlugin->GetRemoteController();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return first->IsServing(); }));
    // A mark left in the first console's table. If the second console still had it, the old object
    // or its state would have been carried over.
    first->SetParamId(0, "Kept", 1);
    mPlugin->OnStandaloneHostMessage(1, nullptr);
    RemoteController* second = mPlugin->GetRemoteController();
    // Both consoles exist for a moment during the change, so the new one can't receive the old
    // one's address and the comparison is meaningful. From the second announcement on, the first
    // pointer is only compared and no longer followed.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->GetServiceName(), "Tavorin.control");
    EXPECT_FALSE(second->FindParamId(0, "Kept").has_value());
    // This becomes true only once the old console has given up its lock, so the wait covers the
    // handover itself.
    ASSERT_TRUE(WaitUntil([&] { return second->IsServing(); }));
    // A real client confirms that the name can be reached after the handover. Connecting runs no
    // command, so no messages need to be dispatched here.
    IPC::IPCClient client("peer", "Tavorin.control", 1, {}, 2000, false, true);
    EXPECT_EQ(client.Connect().first, IPC::kIPCNoError);
}

} // namespace
} // namespace Velkaro::Testing
