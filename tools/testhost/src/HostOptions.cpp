/*
 * Turns the command line into a checked CHostOptions and holds the help text. ParseHostOptions
 * walks the arguments once, hands values to small parsers and tests the limits of single options
 * as they are read. Rules that tie options to a command or to each other wait until the walk is
 * over, because options may stand before the command word. A bad argument leaves through
 * UsageError as a CHostError with the usage exit code, while --help returns early with whatever
 * was read so far.
 */
#include "tools/testhost/src/HostOptions.h"

#include "tools/testhost/src/HostError.h"

#include <charconv>
#include <cmath>

namespace Velkaro::TestHost
{
namespace
{
// Being [[noreturn]] lets callers go on after a failed check without a return or an else: the
// lines below a check run only with a value that passed it.
[[noreturn]] void UsageError(const std::string& message)
{
    throw CHostError(message + " (see --help)", EExitCode::Usage);
}

// The whole text has to be a number. Conversion does not depend on the locale, so the decimal sign
// is a point: "0.5" and "1e3" are accepted, "0,5" is not.
double ParseNumber(const std::string& option, const std::string& text)
{
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Each test catches another case: "48k" stops at the k and leaves ptr short of end, "1e999"
    // sets ec to out of range, and "nan" or "inf" parse well but are not finite. The last test
    // lets callers use plain range comparisons, which a NaN would slip through.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        UsageError(option + ": \"" + text + "\" is not a number");
    return value;
}

// Same strictness as ParseNumber, for whole numbers in base ten. A minus sign is accepted, so
// callers have to check for negatives themselves.
int ParseInteger(const std::string& option, const std::string& text)
{
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // "512.0" stops at the point and is refused for what is left over; "3000000000" does not fit a
    // 32-bit int and is refused through ec.
    if (text.empty() || ec != std::errc() || ptr != end)
        UsageError(option + ": \"" + text + "\" is not a whole number");
    return value;
}

// Splits at the last '=' so parameter names may themselves contain '='.
SParameterSetting ParseSetting(const std::string& text, const std::string& option = "--set")
{
    const auto pos = text.rfind('=');
    // Both sides must hold something: "=0.5" has no name (pos is 0) and "Gain=" has no value (pos
    // + 1 equals the size).
    if (pos == std::string::npos || pos == 0 || pos + 1 == text.size())
        UsageError(option + ": expected <parameter>=<normalised value>, got \"" + text + "\"");
    SParameterSetting setting;
    setting.mKey = text.substr(0, pos);
    setting.mValue = ParseNumber(option, text.substr(pos + 1));
    if (setting.mValue < 0.0 || setting.mValue > 1.0)
        UsageError(option + ": value of \"" + setting.mKey + "\" must be between 0 and 1");
    return setting;
}
// <parameter>=<value>@<seconds>; the name may hold '=' but not '@' after it.
SParameterAutomation ParseAutomation(const std::string& text)
{
    // The time is cut off at the last '@' and the rest goes through ParseSetting: "Gain=0.5@2"
    // becomes "Gain=0.5" and "2", then key Gain, value 0.5 and 2 seconds.
    const auto at = text.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == text.size())
        UsageError("--automate: expected <parameter>=<normalised value>@<seconds>, got \"" + text + "\"");
    const SParameterSetting setting = ParseSetting(text.substr(0, at), "--automate");
    SParameterAutomation automation;
    automation.mKey = setting.mKey;
    automation.mValue = setting.mValue;
    automation.mSeconds = ParseNumber("--automate", text.substr(at + 1));
    if (!(automation.mSeconds >= 0.0 && automation.mSeconds <= 3600.0))
        UsageError("--automate: time of \"" + automation.mKey + "\" must be between 0 and 3600 seconds");
    return automation;
}
} // namespace

// An option given twice keeps its last value, while --set, --automate and --console collect theirs
// in the order given.
CHostOptions ParseHostOptions(const std::vector<std::string>& args)
{
    CHostOptions options;
    std::vector<std::string> positional;

    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Help ends the parsing at once, so it passes without a command or bundle. Arguments
        // before it have been checked already: "--rate x --help" still fails on the rate.
        if (arg == "--help" || arg == "-h")
        {
            options.mHelp = true;
            return options;
        }
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // An argument with a single dash, such as "-x", counts as positional.
        if (arg.rfind("--", 0) != 0)
        {
            positional.push_back(arg);
            continue;
        }
        // Flags without a value have to be handled before the next check, which demands a
        // following argument and consumes it.
        if (arg == "--parameters")
        {
            options.mListParameters = true;
            continue;
        }
        if (i + 1 >= args.size())
            UsageError(arg + " needs a value");
        // The value is taken as it stands, even when it begins with dashes: in "--out --help" the
        // second word is the file name. Advancing i here keeps the loop from reading the value
        // again as an argument.
        const std::string& value = args[++i];

        if (arg == "--set")
            options.mSettings.push_back(ParseSetting(value));
        else if (arg == "--settle")
        {
            options.mSettleSeconds = ParseNumber("--settle", value);
            if (!(options.mSettleSeconds >= 0.0 && options.mSettleSeconds <= 60.0))
                UsageError("--settle must be between 0 and 60 seconds");
        }
        else if (arg == "--automate")
            options.mAutomation.push_back(ParseAutomation(value));
        else if (arg == "--console")
        {
            if (value.empty())
                UsageError("--console needs a command line");
            options.mConsoleLines.push_back(value);
        }
        else if (arg == "--load-state")
            options.mLoadStatePath = value;
        else if (arg == "--program")
        {
            // Only the lower limit can be checked here, as the program list is known once the
            // plug-in is loaded. An empty mProgram means that none is chosen, which differs from
            // choosing program 0.
            options.mProgram = ParseInteger(arg, value);
            if (*options.mProgram < 0)
                UsageError("--program must be a program index (0 or more)");
        }
        else if (arg == "--save-state")
            options.mSaveStatePath = value;
        else if (arg == "--rate")
        {
            options.mSampleRate = ParseNumber(arg, value);
            if (options.mSampleRate < 8000.0 || options.mSampleRate > 384000.0)
                UsageError("--rate must be between 8000 and 384000 Hz");
        }
        else if (arg == "--block")
        {
            options.mBlockSize = ParseInteger(arg, value);
            if (options.mBlockSize < 1 || options.mBlockSize > 65536)
                UsageError("--block must be between 1 and 65536 samples");
        }
        else if (arg == "--notes")
            options.mNoteList = value;
        else if (arg == "--midi")
            options.mMidiFilePath = value;
        else if (arg == "--duration")
        {
            // Stays empty when not given, and Run then works out a length from the notes. Zero is
            // refused, 3600 itself is allowed.
            options.mDurationSeconds = ParseNumber(arg, value);
            if (*options.mDurationSeconds <= 0.0 || *options.mDurationSeconds > 3600.0)
                UsageError("--duration must be more than 0 and at most 3600 seconds");
        }
        else if (arg == "--out")
            options.mOutputPath = value;
        else if (arg == "--format")
        {
            if (value == "float")
                options.mWavFormat = EWavFormat::Float32;
            else if (value == "pcm24")
                options.mWavFormat = EWavFormat::Pcm24;
            else
                UsageError("--format must be \"float\" or \"pcm24\"");
        }
        else if (arg == "--wait-ms")
        {
            options.mSnapshotWaitMs = ParseInteger(arg, value);
            if (options.mSnapshotWaitMs < 0 || options.mSnapshotWaitMs > 60000)
                UsageError("--wait-ms must be between 0 and 60000");
        }
        else if (arg == "--reopen")
        {
            options.mSnapshotReopen = ParseInteger(arg, value);
            if (options.mSnapshotReopen < 0 || options.mSnapshotReopen > 100)
                UsageError("--reopen must be between 0 and 100");
        }
        else if (arg == "--instances")
        {
            options.mSnapshotInstances = ParseInteger(arg, value);
            if (options.mSnapshotInstances < 1 || options.mSnapshotInstances > 8)
                UsageError("--instances must be between 1 and 8");
        }
        else if (arg == "--scale")
        {
            options.mSnapshotScale = ParseNumber(arg, value);
            if (!(options.mSnapshotScale >= 0.25 && options.mSnapshotScale <= 4.0))
                UsageError("--scale must be between 0.25 and 4");
        }
        else
            UsageError("unknown option " + arg);
    }

    if (positional.empty())
        UsageError("missing command");
    if (positional.size() != 2)
        UsageError("expected a command and one bundle path");

    // Position decides: the first bare word is the command, the second the bundle, with options
    // free to stand before, between or after them.
    const std::string& command = positional[0];
    if (command == "info")
        options.mCommand = ECommand::Info;
    else if (command == "render")
        options.mCommand = ECommand::Render;
    else if (command == "snapshot")
        options.mCommand = ECommand::Snapshot;
    else if (command == "roundtrip")
        options.mCommand = ECommand::RoundTrip;
    else
        UsageError("unknown command \"" + command + "\"");
    options.mBundlePath = positional[1];
    // Listing the parameters is what info is for; the other commands report
    // their own results and list the parameters only when asked.
    if (options.mCommand == ECommand::Info)
        options.mListParameters = true;

    const bool renders = options.mCommand == ECommand::Render || options.mCommand == ECommand::RoundTrip;
    // The optionals tell given from not given, so even an empty --notes text is refused for info
    // and snapshot.
    if (!renders && (options.mNoteList || options.mMidiFilePath || options.mDurationSeconds))
        UsageError("--notes, --midi and --duration belong to the render command");
    // Narrower than the check above: roundtrip takes notes but no automation, as its write-back
    // phase schedules changes of its own.
    if (options.mCommand != ECommand::Render && !options.mAutomation.empty())
        UsageError("--automate belongs to the render command");
    // Without this check Run would take the note list and ignore the MIDI file.
    if (options.mNoteList && options.mMidiFilePath)
        UsageError("give either --notes or --midi, not both");
    // These three have no optional to show that they were given, so they are compared with their
    // defaults. "--scale 1" therefore passes with any command, and a default changed in
    // CHostOptions has to be changed here as well.
    if (options.mCommand != ECommand::Snapshot &&
        (options.mSnapshotReopen != 0 || options.mSnapshotInstances != 1 || options.mSnapshotScale != 1.0))
        UsageError("--reopen, --instances and --scale belong to the snapshot command");
    // An empty path stands for "not given" in this check and the next, which are opposites: info
    // must not have an output file, the other commands must.
    if (options.mCommand == ECommand::Info && !options.mOutputPath.empty())
        UsageError("--out belongs to the render and snapshot commands");
    if (options.mCommand != ECommand::Info && options.mOutputPath.empty())
        UsageError("the " + command + " command needs --out <file>");
    return options;
}

const char* GetUsageText() noexcept
{
    // A raw string: line breaks and backslashes are printed as typed, and the text ends at the
    // first closing bracket directly followed by a double quote, so that pair must not occur
    // inside. The defaults it names (such as 48000 Hz, 512 samples and 1000 ms) are plain text and
    // have to be kept in step with CHostOptions and the constants in Main.cpp.
    return R"(Usage: tavorin-testhost <command> <bundle.vst3> [options]

Loads the first plug-in of a VST3 bundle, prints its name, version and buses
(and its parameters and programs for info, or with --parameters), and then
does what the command asks.

Commands:
  info        load the plug-in and report its buses and parameters
  render      play a note list or a MIDI file offline and write a WAV file;
              prints peak and RMS of every output channel
  snapshot    open the plug-in's editor (needs an X server, e.g. xvfb-run) and
              write a PNG image of its window; the X pointer is moved to a
              corner of the screen outside the editor first
  roundtrip   render as render does, save the state, then render the same
              notes from two new instances: one only given the state
              ("state"), one given the state and then every parameter value
              the first instance reported, as a host restores its own saved
              controls after the plug-in's state ("write-back")

Options for every command, applied in this order after loading:
  --load-state <file>     restore the plug-in state from a file written by --save-state;
                          a <file>.vstpreset is read as a VST3 preset file
  --program <index>       choose a program of the plug-in's program list (as listed
                          by the "program" lines), as a host's preset menu does
  --set <param>=<value>   set a parameter to a normalised value (0..1); <param> is
                          an index when it is one, else a parameter name, else a
                          parameter id; id:<id> always means an id. May be repeated.
  --settle <s>            wait this long (wall-clock) after loading and before the
                          command, for work the plug-in does in the background
  --console <line>        announce the host to the plug-in as a standalone host,
                          which makes the plug-in serve its remote console, and
                          send it the command line (e.g. "import /abs/file");
                          after --settle and before the command. May be repeated:
                          the lines run in order, each reported with its reply.
  --save-state <file>     save the plug-in state to a file after the --console lines;
                          a <file>.vstpreset is written as a VST3 preset file
  --rate <Hz>             sample rate (default 48000)
  --block <samples>       block size (default 512)
  --parameters            list every parameter and program (info always does)

Options for render:
  --notes <list>          comma-separated note:start_s:length_s:velocity entries,
                          e.g. 60:0.0:1.0:100,64:0.5:1.0:100 (note 0-127, velocity 1-127)
  --midi <file.mid>       a standard MIDI file (all tracks merged)
  --duration <s>          length of the output (default: end of the last event + 0.5 s,
                          or 1 s when there are no events)
  --automate <param>=<value>@<s>
                          while playing, set a parameter (as --set names it) to a
                          normalised value from the block holding time <s> on.
                          May be repeated.
  --out <file.wav>        output file (required)
  --format float|pcm24    sample format (default float: 32-bit float)

Options for roundtrip: those of render but --automate; the files written are
  <out stem>-before<ext>, <out stem>-state<ext> and <out stem>-write-back<ext>.

Options for snapshot:
  --out <file.png>        output file (required)
  --wait-ms <ms>          how long the message loop runs before the first grab
                          (default 1000); the image is taken once the editor says
                          it has settled and the next grab shows the same picture
  --reopen <n>            open and close the editor n times before the snapshot
  --instances <n>         load n instances (1-8) and keep all their editors open;
                          each is photographed in turn into <file>-<k>.png
  --scale <factor>        ask the editor for this content scale (0.25-4, default 1),
                          as a host does on a scaled display; the image is of the
                          window the editor then asks for

Output lines (stdout):
  plugin "<name>" vendor "<vendor>" version "<version>" midi-input yes|no
  bus input|output <index> "<name>" channels <n> enabled yes|no
  program <index> name "<name>"       (every program of the plug-in's program list;
                                      info, or with --parameters)
  parameter <index> id "<id>" name "<name>" default <v> value <v> text "<text>"
                                      (info, or with --parameters)
  render seconds <s> rate <Hz> block <n> channels <n> file "<path>"
  channel <index> peak <linear> rms <linear>
  console "<line>" reply "<reply>"    (--console; \\, \" and line breaks escaped)
  snapshot width <w> height <h> file "<path>"
  roundtrip <phase> file "<path>"      (phase: before, state, write-back), then
  roundtrip <phase> channel <index> peak <linear> rms <linear>

Exit codes: 0 success, 1 failure (bundle missing, no plug-in found, unwritable
output, unreadable state or MIDI file, ...), 2 bad command line or note list.
Every failure is explained on stderr.
)";
}
} // namespace Velkaro::TestHost
