// A typed session at the plug-in's remote console, as a console program sends
// it: each Tab asks the console to complete the word under the cursor (the
// line with "--complete <index of the word>"), a line without a word after
// the command asks for its usage, and "help" explains. The test host on the
// built bundle is the console's standalone host; the replies are read from
// its report, as a peer receives them (the frames end a reply at its last
// line, without the line break after it).

#include "HostReport.h"
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Velkaro::IntegrationTests
{
namespace
{

// The console's reply to a line in the host's report; empty, and a failure,
// when the report holds no reply to it.
std::string ReplyTo(const std::string& report, const std::string& line)
{
    const std::optional<std::string> reply = ConsoleReply(report, line);
    if (!reply)
        ADD_FAILURE() << "no reply to " << line << " in\n" << report;
    return reply.value_or(std::string());
}

// The lines typed in a table of cases, in its order.
template <typename Rows> std::vector<std::string> TypedLines(const Rows& rows)
{
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(row.mLine);
    return lines;
}

// The host's command for a console session on the built bundle: each line
// typed in turn, then, when a file is named, the instance's state saved
// into it.
std::vector<std::string> SessionArgs(const std::vector<std::string>& lines,
                                     const std::filesystem::path& savedState = {})
{
    std::vector<std::string> args = {"info", TAVORIN_PRODUCT_BUNDLE_PATH};
    for (const std::string& line : lines)
        args.insert(args.end(), {"--console", line});
    if (!savedState.empty())
        args.insert(args.end(), {"--save-state", savedState.string()});
    return args;
}

struct STyped
{
    const char* mWhat;
    std::string mLine;
    std::string mReply;
    // The reply begins with mReply (else it is all of it).
    bool mBeginning = false;
};

TEST(ConsoleSession, TabCompletesWhatIsTypedAndHelpAndUsageExplainIt)
{
    const std::vector<STyped> session = {
        {"a command", "he --complete 0", "help"},
        {"the commands a beginning fits", "s --complete 0", "set\nset1\nset2"},
        {"a command after help", "help lo --complete 1", "load\nload1\nload2"},
        {"parameter names, ids and shown names alike", "set Master --complete 1",
         "Master Transpose\nMaster Tune\nMaster Volume\nMasterTranspose\nMasterTune\nMasterVolume"},
        {"a name to read", "get MasterT --complete 1", "MasterTranspose\nMasterTune"},
        {"a value: its range and where it stands", "set MasterVolume --complete 2",
         "Range:-60.000000...0.000000\nCurrent:0.000000"},
        {"a value set", "set MasterVolume -6", "\"MasterVolume\" -> -6.000000 (0.644115n)"},
        {"the hint follows the value set", "set \"Master Volume\" --complete 2",
         "Range:-60.000000...0.000000\nCurrent:-6.000000"},
        {"a value of a second pair", "set MasterTune 0 \"Master Volume\" --complete 4",
         "Range:-60.000000...0.000000\nCurrent:-6.000000"},
        {"no hint for a name the console does not know", "set Nowhere --complete 2", ""},
        {"preset names", "load Saw --complete 1", "Saw Bass\nSaw Square Lead"},
        {"the banks of a preset", "load \"Saw Bass\" Ba --complete 2", "Basses"},
        {"the instruments of a preset", "load \"Saw Bass\" Basses T --complete 3", "Tavorin"},
        {"a note on or off", "note o --complete 1", "on\noff"},
        {"a channel", "cc 1 --complete 1", "1\n10\n11\n12\n13\n14\n15"},
        {"nothing for an unknown command", "frobnicate --complete 1", ""},
        {"a completion asked past the line", "set --complete 5", "Error: internal autocompletion error."},
        {"a command's help", "help get",
         "get param [param ...] :\n    get a parameter's value in the main slot.\n", true},
        {"the list of commands", "help", "Available commands: ", true},
        {"an unknown command's help", "help nothing",
         "Error: command 'nothing' not found. Type 'help' for a list of commands."},
        {"parameter names by their beginning", "help params MasterVo", "MasterVolume"},
        {"no parameter of that beginning", "help params Qqq", "Error: no parameter name begins with 'Qqq'."},
        {"the names the knobs show, by their beginning", "help params CUT", "CUTOFF"},
        {"in any letter case", "help params cuto", "CUTOFF"},
        {"the name a knob shows", "set Cutoff 0.5n", "\"Cutoff\" -> 0.500000n"},
        {"the names the read-outs give the controls named in code first", "help params \"zone 1 low\"",
         "ZONE 1 LOW FADE\nZONE 1 LOW KEY\nZONE 1 LOW VELOCITY FADE\nZone 1 Low Fade Note\nZone 1 Low Fade "
         "Velocity\nZone 1 Low Note\nZone 1 Low Velocity"},
        {"read by the name its read-out gives", "get \"ZONE 1 LOW KEY\"", "ZONE 1 LOW KEY: ", true},
        {"read by the name a knob shows", "get CUTOFF", "CUTOFF: ", true},
        {"a name several controls show", "get Rate",
         "Error: invalid parameter name: Rate\n    Rate may be any of these host names; give one: \"", true},
        {"a name of no control", "get Nowhere", "Error: invalid parameter name: Nowhere"},
        {"set without a pair", "set",
         "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] "
         ":"},
        {"set with half a pair", "set MasterVolume",
         "Error: incorrect number of arguments in command 'set'.\nusage: set param value [param value ...] "
         ":"},
        {"get without a name", "get",
         "Error: incorrect number of arguments in command 'get'.\nusage: get param [param ...] :"},
        {"an empty name in the main slot is looked up like any other", "load \"\"",
         "Error: preset not found."},
        {"load without a preset", "load",
         "Error: incorrect number of arguments in command 'load'.\nusage: load preset [bank] [instrument]"},
        {"every name, the user's first", "help params", "", true},
        {"import without a file", "import",
         "Error: incorrect number of arguments in command 'import'.\nusage:\nimport path_to_file :"},
    };
    CScratchFolder scratch;
    const SHostRun run = RunHost(scratch, SessionArgs(TypedLines(session)));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const STyped& typed : session)
    {
        SCOPED_TRACE(std::string(typed.mWhat) + ": " + typed.mLine);
        const std::string reply = ReplyTo(run.mStdout, typed.mLine);
        if (typed.mBeginning)
            EXPECT_EQ(reply.substr(0, typed.mReply.size()), typed.mReply) << reply;
        else
            EXPECT_EQ(reply, typed.mReply);
    }
    // The host's report lines each start a line, whatever the plug-in wrote
    // before them.
    for (std::size_t at = run.mStdout.find("console \""); at != std::string::npos;
         at = run.mStdout.find("console \"", at + 1))
        EXPECT_TRUE(at == 0 || run.mStdout[at - 1] == '\n') << run.mStdout.substr(at > 40 ? at - 40 : 0, 80);
    // The names a user sets come before the internal ones.
    const std::string all = ReplyTo(run.mStdout, "help params");
    EXPECT_NE(all.rfind("_", 0), 0u) << all.substr(0, 200);
    EXPECT_NE(all.find("\nMasterVolume"), std::string::npos);
    // The names the editor's controls show come first; one that several
    // controls show names no one parameter and is left out.
    const std::size_t shown = ("\n" + all + "\n").find("\nCUTOFF\n");
    EXPECT_LT(shown, all.find("Active Filter Category")) << all.substr(0, 200);
    EXPECT_EQ(("\n" + all + "\n").find("\nVOLUME\n"), std::string::npos);
    // Every command of the list has its usage and description.
    const std::string list = ReplyTo(run.mStdout, "help");
    for (const char* usage :
         {"\n    cc channel number value [number value ...] :\n        ",
          "\n    load preset [bank] [instrument] :\n        load a preset in the main slot.",
          "\n    note on|off channel note velo [note velo ...] :\n    note off channel all :\n",
          "\n    set2 param value [param value ...] :\n        set a parameter's value in Part 2."})
        EXPECT_NE(list.find(usage), std::string::npos) << usage << "\nin\n" << list;
}

// A host or a script that loads a preset as soon as the instance exists: a
// fresh per-user folder has no preset index yet, and a user bank of many
// presets keeps the index being built when the first line arrives. Every
// load answers what a load after the index answers, in the main slot and in
// a part, named with its bank or without: the part finds its preset, and
// refuses it as a part refuses any of this instrument's presets.
TEST(ConsoleSession, ALoadRightAfterTheInstanceIsCreatedFindsItsPreset)
{
    CScratchFolder scratch;
    const std::filesystem::path factory =
        std::filesystem::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";
    const std::filesystem::path user = scratch / ".local/share/Velkaro/Presets/Tavorin/User/Many";
    std::filesystem::create_directories(user);
    for (int i = 0; i < 1000; ++i)
        std::filesystem::copy_file(factory / "Basses/Sub Bass", user / ("Sub Bass " + std::to_string(i)));
    const struct
    {
        std::string mLine;
        std::string mReply;
    } loads[] = {
        {"load \"Sub Bass 999\" Many", ""},
        // Sub Bass closes the filter that Init leaves open.
        {"get GlobalParams_FilterFreq", "GlobalParams_FilterFreq: "},
        {"load1 \"Saw Bass\"", "Error: failed to load preset"},
        {"load Init Basics", ""},
    };
    const std::filesystem::path state = scratch / "held.vstpreset";
    const SHostRun run = RunHost(scratch, SessionArgs(TypedLines(loads), state));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const auto& load : loads)
    {
        const std::string reply = ReplyTo(run.mStdout, load.mLine);
        // A read answers its value after the name.
        EXPECT_EQ(load.mLine.rfind("get", 0) == 0 ? reply.substr(0, load.mReply.size()) : reply, load.mReply)
            << load.mLine;
    }
    EXPECT_NEAR(NormalisedIn(ReplyTo(run.mStdout, "get GlobalParams_FilterFreq"), "GlobalParams_FilterFreq"),
                0.4395, 1e-4)
        << "the user's preset plays after its load";
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(state), "Init", "Basics")) << "Init plays after its load";
}

// Every reply of a load, in the main slot and in a part, word for word: a
// load that loaded answers nothing, and the preset it named plays.
TEST(ConsoleSession, EachLoadRepliesInItsOwnWords)
{
    CScratchFolder scratch;
    const std::filesystem::path factory =
        std::filesystem::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/Resources/Presets/Tavorin/Factory";
    const std::filesystem::path twin = scratch / ".local/share/Velkaro/Presets/Tavorin/User/Twins/Saw Bass";
    std::filesystem::create_directories(twin.parent_path());
    std::filesystem::copy_file(factory / "Basses/Saw Bass", twin);
    const struct
    {
        const char* mWhat;
        std::string mLine;
        std::string mReply;
    } loads[] = {
        {"a load by name, bank and instrument", "load \"Sub Bass\" Basses Tavorin", ""},
        {"what the load set", "get GlobalParams_FilterFreq", "GlobalParams_FilterFreq: "},
        {"a name in two banks", "load \"Saw Bass\"", "Error: ambiguous preset. Could be:\n"},
        {"a name of no preset", "load Nowhere", "Error: preset not found."},
        {"a bank of no preset", "load Init Nowhere", "Error: unknown bank Nowhere"},
        {"no such instrument", "load Init Basics Nowhere", "Error: unknown instrument Nowhere"},
        {"a single preset into a part", "load1 \"Sub Bass\"", "Error: failed to load preset"},
        {"an empty name empties a part", "load2 \"\"", ""},
        {"too many words", "load2 a b c d",
         "Error: incorrect number of arguments in command 'load2'.\nusage: load2 preset [bank] [instrument]"},
        {"a bank tells the two apart", "load \"Saw Bass\" Basses", ""},
    };
    const std::filesystem::path state = scratch / "held.vstpreset";
    const SHostRun run = RunHost(scratch, SessionArgs(TypedLines(loads), state));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const auto& load : loads)
    {
        SCOPED_TRACE(std::string(load.mWhat) + ": " + load.mLine);
        const std::string reply = ReplyTo(run.mStdout, load.mLine);
        if (load.mLine.rfind("get", 0) == 0 || load.mReply.back() == '\n')
            EXPECT_EQ(reply.substr(0, load.mReply.size()), load.mReply) << reply;
        else
            EXPECT_EQ(reply, load.mReply);
    }
    EXPECT_NEAR(NormalisedIn(ReplyTo(run.mStdout, "get GlobalParams_FilterFreq"), "GlobalParams_FilterFreq"),
                0.4395, 1e-4)
        << "Sub Bass plays after its load";
    const std::string ambiguous = ReplyTo(run.mStdout, "load \"Saw Bass\"");
    for (const std::filesystem::path& path : {factory / "Basses/Saw Bass", twin})
        EXPECT_NE(("\n" + ambiguous + "\n").find("\n" + path.string() + "\n"), std::string::npos)
            << path << " in\n"
            << ambiguous;
    EXPECT_EQ(std::count(ambiguous.begin(), ambiguous.end(), '\n'), 2) << ambiguous;
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(state), "Saw Bass", "Basses"))
        << "Saw Bass plays after its load";
}

// A part plays the instrument a multi preset gives it; this instrument's
// presets are single ones and fill no part. Loaded into part 1 or 2 by
// name, with its bank or with its instrument, such a preset is refused: the
// part stays without parameters, and the instance keeps the preset it had,
// its values and the name its saved state gives it, also when it was loaded
// by the console before.
TEST(ConsoleSession, AnInstrumentsPresetLoadedIntoAPartIsRefusedAndChangesNothing)
{
    const struct
    {
        const char* mWhat;
        // Loaded into the main slot first, or nothing.
        std::string mMain;
        // The preset name and the archive's identity of what the instance holds.
        std::string mHeld;
    } cases[] = {
        {"a fresh instance", "", "4 Init 6 Basics 53"},
        {"after a load into the main slot", "load \"Sub Bass\" Basses", "8 Sub Bass 6 Basses 53"},
    };
    const std::vector<std::string> parts = {"load1 \"Saw Bass\" Basses", "load2 \"Saw Bass\" \"\" Tavorin",
                                            "load1 \"Square Lead\""};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        CScratchFolder scratch;
        const std::filesystem::path state = scratch / "held.vstpreset";
        std::vector<std::string> lines;
        if (!c.mMain.empty())
            lines.push_back(c.mMain);
        lines.push_back("get GlobalParams_FilterFreq");
        lines.insert(lines.end(), parts.begin(), parts.end());
        lines.insert(lines.end(),
                     {"get GlobalParams_FilterFreq GlobalParams_FilterRes", "get1 GlobalParams_FilterFreq"});
        const SHostRun run = RunHost(scratch, SessionArgs(lines, state));
        ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
        if (!c.mMain.empty())
        {
            EXPECT_EQ(ReplyTo(run.mStdout, c.mMain), "");
        }
        for (const std::string& part : parts)
            EXPECT_EQ(ReplyTo(run.mStdout, part), "Error: failed to load preset") << part;
        EXPECT_EQ(ReplyTo(run.mStdout, "get1 GlobalParams_FilterFreq"),
                  "Error: invalid parameter name: GlobalParams_FilterFreq");
        const std::string before = ReplyTo(run.mStdout, "get GlobalParams_FilterFreq");
        const std::string after = ReplyTo(run.mStdout, "get GlobalParams_FilterFreq GlobalParams_FilterRes");
        EXPECT_EQ(after.substr(0, after.find('\n')), before);
        const std::string saved = ReadWholeFile(state);
        EXPECT_NE(saved.find("serialization::archive 10 0 7 0 7 " + c.mHeld), std::string::npos)
            << "the state names another preset";
        for (const char* refused : {"Saw Bass", "Square Lead"})
            EXPECT_EQ(saved.find(refused), std::string::npos) << refused;
    }
}

// A macro is a value of the instrument's own, which the console reads as
// data: read back, it stands where its destination does once a preset has
// placed it there, and set, by its normalised or its plain value, both it
// and its destination read the value set.
TEST(ConsoleSession, AMacroReadsWhereItsDestinationStandsAndTurnsIt)
{
    const struct
    {
        const char* mWhat;
        std::string mLine;
        // Where the macro and its destination stand after the line; below
        // zero: where the destination stands, whatever that is.
        double mStands;
        // Read after the line; each read names the three in its own order,
        // so that its reply is told from the others'.
        std::string mRead;
    } steps[] = {
        {"a preset's macro", "load \"Saw Bass\" Basses", -1.0,
         "get Macro1 \"Macro 1\" GlobalParams_FilterFreq"},
        {"a normalised value", "set Macro1 0.25n", 0.25, "get \"Macro 1\" Macro1 GlobalParams_FilterFreq"},
        {"a plain value, by the shown name", "set \"Macro 1\" 0.75", 0.75,
         "get GlobalParams_FilterFreq Macro1 \"Macro 1\""},
    };
    std::vector<std::string> lines;
    for (const auto& step : steps)
        lines.insert(lines.end(), {step.mLine, step.mRead});
    CScratchFolder scratch;
    const SHostRun run = RunHost(scratch, SessionArgs(lines));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.mWhat) + ": " + step.mLine);
        EXPECT_EQ(ReplyTo(run.mStdout, step.mLine).rfind("Error", 0), std::string::npos);
        const std::string read = ReplyTo(run.mStdout, step.mRead);
        const double destination = NormalisedIn(read, "GlobalParams_FilterFreq");
        const double expected = step.mStands < 0.0 ? destination : step.mStands;
        EXPECT_NEAR(destination, expected, 1e-5) << read;
        EXPECT_NEAR(NormalisedIn(read, "Macro1"), expected, 1e-5) << read;
        EXPECT_NEAR(NormalisedIn(read, "Macro 1"), expected, 1e-5) << read;
    }
    // Saw Bass places its filter below the top, where a fresh instance's
    // macro stands.
    EXPECT_LT(NormalisedIn(ReplyTo(run.mStdout, steps[0].mRead), "Macro1"), 0.9);
}

// A parameter that is a list of items, set and read by the item's number
// (from 0) or by its normalised value: the reply, a read and the value hint
// give the item, a number past the list is refused and changes nothing, and
// the state the host saves afterwards holds the item set, as the host reads
// it when it restores that state.
TEST(ConsoleSession, AListParameterIsSetAndReadByItsItemNumber)
{
    const struct
    {
        const char* mWhat;
        std::string mLine;
        std::string mReply;
    } session[] = {
        {"an item by its number", "set ArpSeq_RateSynced 7", "\"ArpSeq_RateSynced\" -> 7.000000 (0.636364n)"},
        {"read back as the item's number", "get ArpSeq_RateSynced", "ArpSeq_RateSynced: 7.000000(0.636364)"},
        {"the hint gives the items and the one set", "set \"Arp Rate Synced\" --complete 2",
         "Range:0...11\nCurrent:7"},
        {"a number past the last item", "set \"Arp Rate Synced\" 12",
         "Error: bad discrete value for param Arp Rate Synced: 12.\nParam has 12 values."},
        {"a negative number", "set \"Arp Rate Synced\" -1",
         "Error: bad discrete value for param Arp Rate Synced: -1.\nParam has 12 values."},
        {"a refused number changes nothing", "get \"Arp Rate Synced\"",
         "Arp Rate Synced: 7.000000(0.636364)"},
        {"the last item by its normalised value", "set ArpSeq_RateSyncedType 1n",
         "\"ArpSeq_RateSyncedType\" -> 1.000000n"},
        {"read back as the last item's number", "get \"Arp Rate Synced Type\"",
         "Arp Rate Synced Type: 2.000000(1.000000)"},
        {"a normalised value between two items reads as the item it falls in",
         "set \"Arp Rate Synced Type\" 0.5n", "\"Arp Rate Synced Type\" -> 0.500000n"},
        {"the middle item", "get ArpSeq_RateSyncedType", "ArpSeq_RateSyncedType: 1.000000(0.500000)"},
    };
    CScratchFolder scratch;
    const std::filesystem::path state = scratch / "console-list-items.vstpreset";
    const SHostRun run = RunHost(scratch, SessionArgs(TypedLines(session), state));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const auto& typed : session)
    {
        SCOPED_TRACE(std::string(typed.mWhat) + ": " + typed.mLine);
        std::string reply = ReplyTo(run.mStdout, typed.mLine);
        while (!reply.empty() && reply.back() == '\n')
            reply.pop_back();
        EXPECT_EQ(reply, typed.mReply);
    }

    // The host restores the saved state and reads both parameters.
    const SHostRun restored = RunHost(
        scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--parameters", "--load-state", state.string()});
    ASSERT_EQ(restored.mExitCode, 0) << restored.mStderr;
    const std::vector<SParameterLine> parameters = ParseParameters(restored.mStdout);
    const auto valueOf = [&](const std::string& name)
    {
        for (const SParameterLine& parameter : parameters)
            if (parameter.mName == name)
                return parameter.mValue;
        ADD_FAILURE() << "the host sees no parameter " << name;
        return -1.0;
    };
    EXPECT_NEAR(valueOf("Arp Rate Synced"), 7.0 / 11.0, 1e-5);
    EXPECT_NEAR(valueOf("Arp Rate Synced Type"), 0.5, 1e-5);
}

// A SysEx bank imported through the console: the instrument reads no SysEx
// banks, so the import says the file could not be converted and stores no
// preset; the bank's name finds nothing to load afterwards.
TEST(ConsoleSession, ASysexBankImportedIsRefusedAndStoresNothing)
{
    CScratchFolder scratch;
    const std::filesystem::path bank = scratch / "Documents/Dump.syx";
    std::filesystem::create_directories(bank.parent_path());
    WriteWholeFile(bank, std::string("\xF0\x43\x00\x09\x20\x00\x01\x02\x03\x7F\xF7", 11));
    const std::string import = "import \"" + bank.string() + "\"";
    const std::string load = "load \"01 Dump\" Dump_Sysex";
    const SHostRun run = RunHost(scratch, SessionArgs({import, load, "load Dump --complete 1"}));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ReplyTo(run.mStdout, import), "Error: The Sysex file could not be converted.");
    EXPECT_EQ(ReplyTo(run.mStdout, load), "Error: unknown bank Dump_Sysex");
    EXPECT_EQ(ReplyTo(run.mStdout, "load Dump --complete 1"), "");
}

// A host killed while it served the console leaves its socket file, which
// nobody listens on any more, and its lock file naming a process that is
// gone. The next host's instance takes the service over and answers; a host
// that ends cleanly leaves neither file behind.
TEST(ConsoleSession, AKilledHostsSocketIsReplacedAndACleanEndLeavesNoFile)
{
    CScratchFolder scratch;
    // The host's socket folder is under its TAVORIN_ROOT, the scratch folder.
    const std::filesystem::path folder = scratch / "run/Velkaro";
    std::filesystem::create_directories(folder);
    for (const std::filesystem::path& level : {folder.parent_path(), folder})
        std::filesystem::permissions(level, std::filesystem::perms::owner_all);
    const std::string socketPath = (folder / "Velkaro.Tavorin.control").string();
    const std::string lockPath = socketPath + ".lock";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    WriteWholeFile(lockPath, std::to_string(gone) + "\n");
    ASSERT_TRUE(std::filesystem::is_socket(socketPath));

    const SHostRun run = RunHost(scratch, SessionArgs({"get MasterVolume"}));
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ReplyTo(run.mStdout, "get MasterVolume"), "MasterVolume: 0.000000(1.000000)");
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    EXPECT_FALSE(std::filesystem::exists(lockPath));
}

} // namespace
} // namespace Velkaro::IntegrationTests
