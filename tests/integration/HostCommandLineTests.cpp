// The host's refusals: every bad command line, missing bundle or bad note list
// ends with a non-zero exit code and a message on stderr, before any plug-in
// is asked to do anything.

#include "HostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Velkaro::IntegrationTests
{
namespace
{
// The command line was accepted, but something it names cannot be used: a bundle that is missing
// or holds no plug-in, or a MIDI file that is missing or malformed.
constexpr int kFailure = 1;
// The command line itself is refused: a missing or unknown command, an unknown option, or a value
// that is absent, malformed or out of range.
constexpr int kUsage = 2;

// One refused run of the host. GoogleTest finds PrintTo by the namespace of this type, so the two
// have to stay in the same one.
struct SRefusalCase
{
    // Ends the test's name, so it must be unique among the rows and hold only letters, digits and
    // underscores.
    const char* mLabel;
    std::vector<std::string> mArgs;
    int mExitCode;
    // A fragment looked for anywhere in stderr, so a row can leave out the wording around it.
    const char* mMessage;
};

// Keeps the test names readable in CTest instead of a byte dump.
void PrintTo(const SRefusalCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// Adds no set-up of its own; it only ties the row type to the parameterised test.
class HostRefusal : public testing::TestWithParam<SRefusalCase>
{
};

// Runs once for each row of kRefusals, with a scratch folder of its own, so no row sees files
// another run left.
TEST_P(HostRefusal, ExitsNonZeroWithAClearMessage)
{
    CScratchFolder scratch;
    // A bundle folder whose binary is not a loadable library: JUCE finds no plug-in in it.
    std::filesystem::create_directories(scratch / "Broken.vst3/Contents/x86_64-linux");
    WriteWholeFile(scratch / "Broken.vst3/Contents/x86_64-linux/Broken.so", "not an ELF file");
    // Here the architecture folder exists but the library in it does not, which lets a row check
    // that the message names the expected file.
    std::filesystem::create_directories(scratch / "Empty.vst3/Contents/x86_64-linux");

    const auto& c = GetParam();
    const SHostRun run = RunHost(scratch, c.mArgs);
    // These are EXPECTs, so a wrong exit code still lets the message and the output be checked in
    // the same run.
    EXPECT_EQ(run.mExitCode, c.mExitCode) << run.mStderr;
    EXPECT_NE(run.mStderr.find(c.mMessage), std::string::npos) << "stderr was: " << run.mStderr;
    // The exit code alone would not show a report printed before the refusal; this does.
    EXPECT_EQ(run.mStdout.find("plugin "), std::string::npos) << "nothing may be reported for a refused run";
}

// The usage rows name x.vst3, which the test never creates: their exit code 2 instead of 1 shows
// that the arguments are judged before the bundle is looked for. A note reads
// note:start:length:velocity, and entries count from 1, so in "60:0:1:100,64:0.5" the short one is
// entry 2, and a trailing comma makes an empty entry 2. MidiFileMissing pairs an unloadable bundle
// with a missing MIDI file and expects the MIDI message, so that check has to come first.
const SRefusalCase kRefusals[] = {
    {"NoArguments", {}, kUsage, "missing command"},
    {"UnknownCommand", {"play", "x.vst3"}, kUsage, "unknown command \"play\""},
    {"UnknownOption", {"info", "x.vst3", "--loud", "1"}, kUsage, "unknown option --loud"},
    {"OptionWithoutValue", {"info", "x.vst3", "--rate"}, kUsage, "--rate needs a value"},
    {"RenderWithoutOutput", {"render", "x.vst3", "--notes", "60:0:1:100"}, kUsage, "needs --out"},
    {"NotesAndMidiTogether",
     {"render", "x.vst3", "--notes", "60:0:1:100", "--midi", "a.mid", "--out", "a.wav"},
     kUsage,
     "either --notes or --midi"},
    {"BlockSizeZero", {"info", "x.vst3", "--block", "0"}, kUsage, "--block must be"},
    {"RateNotANumber", {"info", "x.vst3", "--rate", "fast"}, kUsage, "is not a number"},
    {"ParameterValueAboveOne", {"info", "x.vst3", "--set", "Gain=1.5"}, kUsage, "between 0 and 1"},
    {"ParameterWithoutValue", {"info", "x.vst3", "--set", "Gain"}, kUsage, "<parameter>=<normalised value>"},
    {"UnknownFormat",
     {"render", "x.vst3", "--notes", "60:0:1:100", "--out", "a.wav", "--format", "mp3"},
     kUsage,
     "--format must be"},
    {"EmptyNoteList", {"render", "x.vst3", "--notes", "", "--out", "a.wav"}, kUsage, "bad note list"},
    {"NoteListEntryWithTooFewFields",
     {"render", "x.vst3", "--notes", "60:0:1:100,64:0.5", "--out", "a.wav"},
     kUsage,
     "bad note list entry 2 \"64:0.5\""},
    {"NoteAbove127",
     {"render", "x.vst3", "--notes", "128:0:1:100", "--out", "a.wav"},
     kUsage,
     "note must be a whole number from 0 to 127"},
    {"NegativeStart",
     {"render", "x.vst3", "--notes", "60:-1:1:100", "--out", "a.wav"},
     kUsage,
     "start must be"},
    {"ZeroLength", {"render", "x.vst3", "--notes", "60:0:0:100", "--out", "a.wav"}, kUsage, "length must be"},
    {"VelocityZero",
     {"render", "x.vst3", "--notes", "60:0:1:0", "--out", "a.wav"},
     kUsage,
     "velocity must be"},
    {"FractionalNote",
     {"render", "x.vst3", "--notes", "60.5:0:1:100", "--out", "a.wav"},
     kUsage,
     "note must be"},
    {"TrailingComma",
     {"render", "x.vst3", "--notes", "60:0:1:100,", "--out", "a.wav"},
     kUsage,
     "bad note list entry 2"},
    {"AutomationWithoutTime",
     {"render", "x.vst3", "--automate", "Gain=0.5", "--out", "a.wav"},
     kUsage,
     "--automate: expected <parameter>=<normalised value>@<seconds>"},
    {"AutomationValueAboveOne",
     {"render", "x.vst3", "--automate", "Gain=2@0.5", "--out", "a.wav"},
     kUsage,
     "--automate: value of \"Gain\" must be between 0 and 1"},
    {"AutomationNegativeTime",
     {"render", "x.vst3", "--automate", "Gain=0.5@-1", "--out", "a.wav"},
     kUsage,
     "--automate: time of \"Gain\" must be"},
    {"SettleTooLong",
     {"info", "x.vst3", "--settle", "61"},
     kUsage,
     "--settle must be between 0 and 60 seconds"},
    {"AutomationOutsideRender",
     {"info", "x.vst3", "--automate", "Gain=0.5@1"},
     kUsage,
     "--automate belongs to the render command"},
    {"AutomationInRoundTrip",
     {"roundtrip", "x.vst3", "--notes", "60:0:1:100", "--automate", "Gain=0.5@1", "--out", "a.wav"},
     kUsage,
     "--automate belongs to the render command"},
    {"RoundTripWithoutOutput",
     {"roundtrip", "x.vst3", "--notes", "60:0:1:100"},
     kUsage,
     "the roundtrip command needs --out <file>"},
    {"BundleMissing", {"info", "Missing.vst3"}, kFailure, "bundle not found: Missing.vst3"},
    {"NoPluginInBundle", {"info", "Broken.vst3"}, kFailure, "no VST3 plug-in found in Broken.vst3"},
    {"BundleWithoutItsBinary",
     {"info", "Empty.vst3"},
     kFailure,
     "no VST3 plug-in found in Empty.vst3 (expected Contents/x86_64-linux/Empty.so)"},
    {"MidiFileMissing",
     {"render", "Broken.vst3", "--midi", "none.mid", "--out", "a.wav"},
     kFailure,
     "MIDI file not found: none.mid"},
};

// The label replaces GoogleTest's numeric suffix, so a row can be filtered by name and keeps it
// when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(CommandLine, HostRefusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST(HostHelp, DescribesEveryCommandAndExitsZero)
{
    CScratchFolder scratch;
    const SHostRun run = RunHost(scratch, {"--help"});
    EXPECT_EQ(run.mExitCode, 0);
    // Each word is looked for separately, so the help text may be reordered or reworded as long as
    // these remain.
    for (const char* word : {"info", "render", "snapshot", "roundtrip", "--notes", "--midi", "--set",
                             "--save-state", "--load-state", "--rate", "--block", "--format", "Exit codes"})
        EXPECT_NE(run.mStdout.find(word), std::string::npos) << word;
}

TEST(HostMidiInput, RefusesAFileThatIsNotStandardMidi)
{
    CScratchFolder scratch;
    // The bundle folder exists but has no library. Were the plug-in loaded before the MIDI file is
    // read, the run would end with the missing plug-in's message instead.
    std::filesystem::create_directories(scratch / "Broken.vst3/Contents/x86_64-linux");
    // A standard MIDI file begins with the chunk name MThd; this one begins with RIFF.
    WriteWholeFile(scratch / "bad.mid", "RIFF....not midi at all");
    const SHostRun run = RunHost(scratch, {"render", "Broken.vst3", "--midi", "bad.mid", "--out", "a.wav"});
    EXPECT_EQ(run.mExitCode, kFailure);
    EXPECT_NE(run.mStderr.find("not a standard MIDI file: bad.mid"), std::string::npos) << run.mStderr;
    // A refused render must not leave an output file that could be taken for a result.
    EXPECT_FALSE(std::filesystem::exists(scratch / "a.wav"));
}
} // namespace
} // namespace Velkaro::IntegrationTests
