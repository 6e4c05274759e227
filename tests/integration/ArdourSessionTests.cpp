// A real DAW session: Ardour, headless on its dummy backend, builds a session
// with the bundle's plug-in playing A4, exports it, saves it, and a new
// Ardour process reopens and exports it again. Both exports must sound alike.
// Skipped where Ardour's Lua session tool is not installed.

#include "HostRunner.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kLuaSession = "/usr/bin/ardour7-lua";
constexpr const char* kLibraryFolder = "/usr/lib/ardour7";
constexpr const char* kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";

// The longest one run of Ardour's tools may take: a run takes seconds (a
// sixteen-track session's build and export on a heavily loaded machine well
// under a minute); one that hangs is cut here and run again (below), within
// the case's own bound.
constexpr int kHostRunLimitSeconds = 120;

// Ardour under the scratch folder as its home, the plug-in too; a fault in
// any of its threads names the library it happened in (see IsTheHostsOwnFault).
std::string InHome(const CScratchFolder& home, const std::string& command)
{
    const std::string root = home.GetPath().string();
    return "cd '" + root + "' && env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME='" + root +
           "' TAVORIN_TEST=1 TAVORIN_ROOT='" + root +
           "' LD_PRELOAD='" TAVORIN_CRASH_LOCATOR_PATH "' timeout " + std::to_string(kHostRunLimitSeconds) +
           " " + command + " 2>&1";
}

std::string RunInHome(const CScratchFolder& home, const std::string& command, int& exitCode)
{
    return RunCommand(InHome(home, command), exitCode);
}

// Ardour 7's Lua session tool, after an export, now and then aborts on its
// own heap check ("corrupted size vs. prev_size", "double free or
// corruption", "munmap_chunk(): invalid pointer") while it destroys the
// export's channels or formats, or during the export's last cycle. It is the
// export's own: a session of one MIDI track playing the host's own synth,
// with no plug-in of ours and no note generator, aborts in one run of three
// to five once it exports (whatever the file's format, dither or analysis)
// and never when it only builds and saves; on a busy machine several runs in
// a row abort. Such a run says nothing about the plug-in, so it is run again
// from the start (redo() puts back what the step needs); any other failure
// stands at once.
bool IsTheHostsOwnHeapAbort(int exitCode, const std::string& output)
{
    if (exitCode != 134)
        return false;
    for (const char* message : {"corrupted size vs. prev_size", "double free or corruption", "munmap_chunk()",
                                "free(): invalid", "malloc(): ", "corrupted double-linked list"})
        if (output.find(message) != std::string::npos)
            return true;
    return false;
}

// Its process graph, too, now and then dies of a fault in one of its own
// processing threads while an export of several tracks runs (seen in
// `ARDOUR::GraphNode::trigger`, writing through a pointer near zero, on a
// loaded machine). The preloaded locator names where a fault happened: one
// whose instruction lies in Ardour's own libraries is run again, as above;
// one anywhere else (the plug-in, the C library, an unnamed place) stands.
// The locator's line, or empty.
std::string FaultLine(const std::string& output)
{
    const size_t line = output.find("[ FAULT ] signal ");
    if (line == std::string::npos)
        return {};
    const size_t end = output.find('\n', line);
    return output.substr(line, end == std::string::npos ? std::string::npos : end - line);
}

// The crash locator's lines of a run that aborted or faulted: where it
// happened and the frames below it, so that a retried run still tells
// whose code it died in.
std::string FramesOf(const std::string& output)
{
    std::string lines;
    std::size_t at = 0;
    while (at < output.size())
    {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(at, end - at);
        if (line.rfind("[ FRAME ]", 0) == 0 || line.rfind("[ ABORT ]", 0) == 0 ||
            line.rfind("[ FAULT ]", 0) == 0)
            lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

// The code whose fault it was: the faulting place itself, or, for a fault
// inside the C or C++ runtime (an iterator walking a container the host
// changed under it, seen in `ARDOUR::GraphNode::finish`), the first frame
// below it that is neither the runtime nor the locator and its signal
// handling. True when that lies in Ardour's own libraries.
bool IsTheHostsOwnFault(int exitCode, const std::string& output)
{
    if (exitCode != 128 + SIGSEGV && exitCode != 128 + SIGBUS && exitCode != 128 + SIGILL &&
        exitCode != 128 + SIGFPE)
        return false;
    const std::string hostLibraries = std::string(" in ") + kLibraryFolder + "/";
    const auto isRuntime = [](const std::string& line)
    {
        for (const char* library : {"/libc.so.", "/libstdc++.so.", "/libgcc_s.so.", "/libm.so."})
            if (line.find(library) != std::string::npos)
                return true;
        return false;
    };
    const std::string fault = FaultLine(output);
    if (fault.find(hostLibraries) != std::string::npos)
        return true;
    if (!isRuntime(fault))
        return false;
    std::istringstream frames(FramesOf(output));
    std::string line;
    while (std::getline(frames, line))
    {
        if (line.rfind("[ FRAME ]", 0) != 0 || isRuntime(line) ||
            line.find("libtavorin_crash_locator.so") != std::string::npos)
            continue;
        return line.find(hostLibraries) != std::string::npos;
    }
    return false;
}

// Its export tool, too, now and then never gets past its start: its main
// thread waits on its own disk thread before the first block, until the
// time limit ends it (exit status 124; seen with several exports running
// at once on a loaded machine). Such a run is run again, as above, and
// said in the test's output; a tool that hangs every time still fails.
bool IsTheHostsOwnHang(int exitCode)
{
    return exitCode == 124;
}

// Ardour keeps its settings and caches in the user's hidden folders and,
// when it dies, may leave one of its files there broken: every later start
// then aborts in its own set-up (seen after two faults in a row: sixteen
// starts aborting on the heap while reading an empty document). A run that
// faulted or aborted gets those folders back as they were before the step;
// the plug-in's folders (its bundle in the user's VST3 folder, its link in
// the VST2 folder) are left as they are.
class CHostSetUp
{
public:
    explicit CHostSetUp(const CScratchFolder& home) : mHome(home.GetPath()), mKept(mHome / "host-set-up")
    {
        fs::remove_all(mKept);
        fs::create_directories(mKept);
        for (const fs::path& folder : Folders())
            fs::copy(folder, mKept / folder.filename(), fs::copy_options::recursive);
    }
    ~CHostSetUp()
    {
        std::error_code ignored;
        fs::remove_all(mKept, ignored);
    }
    CHostSetUp(const CHostSetUp&) = delete;
    CHostSetUp& operator=(const CHostSetUp&) = delete;

    void Restore() const
    {
        for (const fs::path& folder : Folders())
            fs::remove_all(folder);
        for (const auto& entry : fs::directory_iterator(mKept))
            fs::copy(entry.path(), mHome / entry.path().filename(), fs::copy_options::recursive);
    }

private:
    std::vector<fs::path> Folders() const
    {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(mHome))
        {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() && name.size() > 1 && name[0] == '.' && name != ".vst3" &&
                name != ".lxvst")
                folders.push_back(entry.path());
        }
        return folders;
    }

    fs::path mHome;
    fs::path mKept;
};

// A home whose Ardour set-up a failed run broke: restoring it gives its
// settings back as they were and leaves the plug-in folders alone, the
// VST2 folder's link to the plug-in a link still. Ardour trusts its scan of
// a plug-in only while the plug-in's file is older than the scan: a copy
// made in the link's place would be passed over, and the next run would
// find no plug-in.
TEST(ArdourHostSetUp, RestoringGivesTheSettingsBackAndLeavesThePlugInFoldersAlone)
{
    const CScratchFolder home;
    const fs::path plugin = home / "Tavorin.so";
    WriteWholeFile(plugin, "plug-in");
    fs::create_directories(home / ".lxvst");
    fs::create_symlink(plugin, home / ".lxvst/Tavorin.so");
    fs::create_directories(home / ".vst3/Tavorin.vst3");
    WriteWholeFile(home / ".vst3/Tavorin.vst3/moduleinfo.json", "bundle");
    fs::create_directories(home / ".config/ardour7");
    WriteWholeFile(home / ".config/ardour7/config", "settings");

    const CHostSetUp setUp(home);
    WriteWholeFile(home / ".config/ardour7/config", "");
    WriteWholeFile(home / ".config/ardour7/broken", "left behind");
    setUp.Restore();

    EXPECT_EQ(ReadWholeFile(home / ".config/ardour7/config"), "settings");
    EXPECT_FALSE(fs::exists(home / ".config/ardour7/broken"));
    EXPECT_TRUE(fs::is_symlink(home / ".lxvst/Tavorin.so")) << "the VST2 folder no longer links the plug-in";
    EXPECT_EQ(ReadWholeFile(home / ".vst3/Tavorin.vst3/moduleinfo.json"), "bundle");
}

template <typename Redo>
std::string RunLuaStep(const CScratchFolder& home, const std::string& command, int& exitCode, Redo&& redo)
{
    const CHostSetUp setUp(home);
    // A hang costs the tool's whole time limit, so it is tried three times
    // at most; an abort or a fault ends the run within seconds, and at up to
    // one run in three under load even six in a row happen (a fresh clone's
    // run saw six on one step), so it is tried until a run gets through,
    // sixteen times at most.
    constexpr int kAttempts = 16;
    constexpr int kHangAttempts = 3;
    std::string output;
    int hangs = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt)
    {
        output = RunInHome(home, command, exitCode);
        const bool hung = IsTheHostsOwnHang(exitCode);
        const bool faulted = IsTheHostsOwnFault(exitCode, output);
        const bool aborted = IsTheHostsOwnHeapAbort(exitCode, output);
        if (!hung && !faulted && !aborted)
            break;
        if (hung)
            std::cout << "[ HOST HUNG ] attempt " << attempt << " of " << command << "\n";
        if (faulted)
            std::cout << "[ HOST FAULT ] attempt " << attempt << " of " << command << ": "
                      << FaultLine(output) << "\n";
        if (aborted)
            std::cout << "[ HOST HEAP ABORT ] attempt " << attempt << " of " << command << "\n";
        if (aborted || faulted)
            std::cout << FramesOf(output);
        if (attempt == kAttempts || (hung && ++hangs == kHangAttempts))
            break;
        if (aborted || faulted)
            setUp.Restore();
        redo();
    }
    return output;
}

// The user's Ardour set-up: the dummy backend shown, the note generator among
// the user's scripts, the bundle in the user's VST3 folder and in Ardour's
// plug-in cache (the session tool itself does not scan).
void PrepareHome(const CScratchFolder& home)
{
    const fs::path config = home / ".config/ardour7";
    fs::create_directories(config / "scripts");
    WriteWholeFile(config / "config", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
                                      "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n  </Config>\n"
                                      "</Ardour>\n");
    fs::copy_file(fs::path(TAVORIN_INTEGRATION_SOURCE_DIR) / "ardour/TestNote.lua",
                  config / "scripts/tavorin_test_note.lua");
    // The undithered float export the Lua scripts may ask for, so that their
    // files compare sample for sample with the command-line tool's.
    fs::create_directories(config / "export");
    fs::copy_file(fs::path(TAVORIN_INTEGRATION_SOURCE_DIR) / "ardour/FloatWav.preset",
                  config / "export/FloatWav.preset");
    const fs::path bundle = home / ".vst3/Tavorin.vst3";
    fs::create_directories(bundle.parent_path());
    fs::copy(TAVORIN_PRODUCT_BUNDLE_PATH, bundle, fs::copy_options::recursive);
    // Ardour trusts its cache of a plug-in only when it is newer than the
    // plug-in's files: a copy made in the same second as the scan would be
    // passed over.
    const auto past = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    fs::last_write_time(bundle, past);
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        fs::last_write_time(entry.path(), past);
}

// The saved session as if the host kept no values of the plug-in's
// parameters (no ports, controls or automation lists of the plug-in): only
// the plug-in's own state restores it.
void DropTheHostsParameterValues(const fs::path& file)
{
    std::istringstream in(ReadWholeFile(file));
    std::string kept;
    bool inPlugin = false;
    for (std::string line; std::getline(in, line);)
    {
        const std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (trimmed.rfind("<Processor ", 0) == 0 && trimmed.find("type=\"vst3\"") != std::string::npos)
            inPlugin = true;
        else if (trimmed.rfind("</Processor>", 0) == 0)
            inPlugin = false;
        if (inPlugin && (trimmed.rfind("<Port ", 0) == 0 || trimmed.rfind("<Controllable ", 0) == 0 ||
                         trimmed.rfind("<AutomationList ", 0) == 0))
            continue;
        kept += line + "\n";
    }
    WriteWholeFile(file, kept);
}

// A home with the bundle scanned by Ardour's own scanner; false (with the
// scanner's words in `output`) when it refused the bundle.
bool PrepareScannedHome(const CScratchFolder& home, std::string& output)
{
    PrepareHome(home);
    int code = -1;
    output = RunInHome(home,
                       "env LD_LIBRARY_PATH=" + std::string(kLibraryFolder) + " " + kScanner + " -q '" +
                           (home / ".vst3/Tavorin.vst3").string() + "'",
                       code);
    return code == 0;
}

std::string ScriptsFolder()
{
    return (fs::path(TAVORIN_INTEGRATION_SOURCE_DIR) / "ardour").string();
}

// Builds a session with the project's script (its arguments after the
// session folder as BuildSession.lua reads them). A step the host's own heap
// abort ended is run again on a fresh folder.
std::string BuildSessionStep(const CScratchFolder& home, const fs::path& session,
                             const std::string& arguments, int& exitCode)
{
    return RunLuaStep(home,
                      std::string(kLuaSession) + " '" + ScriptsFolder() + "/BuildSession.lua' '" +
                          session.string() + "' " + arguments,
                      exitCode, [&] { fs::remove_all(session); });
}

// The saved session at `folder` opened in a new Ardour process and its
// first three seconds exported as <name>.wav (16-bit, or 32-bit float as
// the command-line tool writes it); the tool's words in output.
int ReopenAndExport(const CScratchFolder& home, const fs::path& folder, const std::string& name,
                    std::string& output, int rate = 0, bool asFloat = false)
{
    int code = -1;
    output = RunLuaStep(home,
                        std::string(kLuaSession) + " '" + ScriptsFolder() + "/ReopenSession.lua' '" +
                            folder.string() + "' session " + name + " " + std::to_string(rate) +
                            (asFloat ? " float" : ""),
                        code, [&] { fs::remove(folder / (name + ".wav")); });
    return code;
}

struct SHeard
{
    double mDecibels = -300.0;
    double mFrequency = 0.0;
    // The side signal's energy against the mid's; a mono sound has none.
    double mWidthDecibels = -300.0;
};

// The generator holds A4 from 0.5 s to 2 s.
SHeard Listen(const fs::path& file)
{
    const SWavFile wav = ReadWavFile(file);
    const auto from = static_cast<size_t>(0.8 * wav.mSampleRate);
    const auto to = static_cast<size_t>(1.8 * wav.mSampleRate);
    SHeard heard{RmsDecibels(wav.mSamples.at(0), from, to),
                 PeriodicFrequency(wav.mSamples.at(0), from, to, wav.mSampleRate)};
    if (wav.mSamples.size() >= 2)
    {
        double mid = 0.0;
        double side = 0.0;
        for (size_t i = from; i < to && i < wav.mSamples[0].size() && i < wav.mSamples[1].size(); ++i)
        {
            const double left = wav.mSamples[0][i];
            const double right = wav.mSamples[1][i];
            mid += (left + right) * (left + right);
            side += (left - right) * (left - right);
        }
        if (mid > 0.0 && side > 0.0)
            heard.mWidthDecibels = 10.0 * std::log10(side / mid);
    }
    return heard;
}

// A home of the test's own in which Ardour's scanner has accepted the
// bundle; the cases are skipped where Ardour cannot load the plug-in.
class ArdourSession : public testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the plug-in is built with a sanitizer, whose runtime Ardour does not load";
#endif
        if (!fs::exists(kLuaSession) || !fs::exists(kScanner))
            GTEST_SKIP() << "Ardour 7 is not installed (" << kLuaSession << ", " << kScanner
                         << "): apt-get install ardour";
        std::string output;
        ASSERT_TRUE(PrepareScannedHome(mHome, output)) << "Ardour's scanner refused the bundle:\n" << output;
    }

    CScratchFolder mHome;
};

TEST_F(ArdourSession, ReopenedSessionRendersAsBeforeSavingAtPitch)
{
    const CScratchFolder& home = mHome;
    std::string output;
    int code = -1;

    const fs::path session = home / "session";
    output = BuildSessionStep(home, session, "session before", code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("session built"), std::string::npos) << output;
    const fs::path stateOnly = home / "state-only";
    fs::copy(session, stateOnly, fs::copy_options::recursive);
    DropTheHostsParameterValues(stateOnly / "session.ardour");
    for (const fs::path& folder : {session, stateOnly})
    {
        ASSERT_EQ(ReopenAndExport(home, folder, "after", output), 0) << output;
        ASSERT_NE(output.find("session exported"), std::string::npos) << output;
        // Every parameter the plug-in declares automatable is one the host
        // keeps automatable: reopening finds no automation it must drop.
        EXPECT_EQ(output.find("non-automatable parameter"), std::string::npos)
            << folder << ": the reopened session dropped automation data";
    }

    const SHeard before = Listen(session / "before.wav");
    ASSERT_GT(before.mDecibels, -40.0) << "the session built plays nothing";
    ASSERT_NEAR(before.mFrequency, 440.0, 440.0 * 0.005) << "the session built is out of tune";
    // The whole session, then the plug-in's state alone: which of the two
    // restores fails shows where a fault lies.
    for (const auto& [folder, label] :
         {std::pair{session, "the reopened session"}, std::pair{stateOnly, "the plug-in's state alone"}})
    {
        const SHeard after = Listen(folder / "after.wav");
        EXPECT_NEAR(after.mDecibels, before.mDecibels, 0.5) << label << ": level";
        EXPECT_NEAR(after.mFrequency, before.mFrequency, before.mFrequency * 0.005) << label << ": pitch";
    }
}

// How often Ardour's output says it dropped automation data of a parameter
// it keeps non-automatable.
size_t CountDroppedAutomation(const std::string& output)
{
    size_t count = 0;
    for (size_t at = output.find("non-automatable parameter"); at != std::string::npos;
         at = output.find("non-automatable parameter", at + 1))
        ++count;
    return count;
}

// Sixteen instances, saved and reopened in a new Ardour process: the
// reopened session keeps every automation lane the plug-ins declared, so
// Ardour drops none and says nothing of it, and every track plays.
TEST_F(ArdourSession, ASixteenInstanceSessionReopensWithoutDroppingAutomation)
{
    constexpr int kInstances = 16;
    const CScratchFolder& home = mHome;
    std::string output;
    int code = -1;
    const fs::path session = home / "session";
    output = BuildSessionStep(home, session, "session before '' " + std::to_string(kInstances), code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("session built"), std::string::npos) << output;
    EXPECT_EQ(CountDroppedAutomation(output), 0u) << "building the session dropped automation data";

    ASSERT_EQ(ReopenAndExport(home, session, "after", output), 0) << output;
    ASSERT_NE(output.find("session exported"), std::string::npos) << output;
    EXPECT_EQ(CountDroppedAutomation(output), 0u) << "the reopened session dropped automation data:\n"
                                                  << output;
    // Sixteen A4s at one level: the reopened session plays them as built.
    const SHeard before = Listen(session / "before.wav");
    const SHeard after = Listen(session / "after.wav");
    ASSERT_GT(before.mDecibels, -40.0) << "the session built plays nothing";
    EXPECT_NEAR(after.mDecibels, before.mDecibels, 0.5);
    EXPECT_NEAR(after.mFrequency, 440.0, 440.0 * 0.005);
}

// How many of the plug-ins' controls a saved session marks as ones the host
// keeps non-automatable.
size_t CountNonAutomatableControls(const fs::path& file)
{
    std::istringstream in(ReadWholeFile(file));
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("<Controllable ") != std::string::npos &&
            line.find(" parameter=\"") != std::string::npos &&
            line.find("NotAutomatable") != std::string::npos)
            ++count;
    return count;
}

// The plug-in's VST2 entry in the user's VST2 folder, which Ardour's set-up
// names, scanned by Ardour's VST2 scanner; false (with the scanner's words
// in `output`) when it refused the entry. Unless told to keep it, the set-up
// lifts Ardour's limit on how many of a plug-in's parameters it automates.
bool PrepareVst2Home(const CScratchFolder& home, std::string& output, bool keepAutomatableLimit = false)
{
    const fs::path folder = home / ".lxvst";
    fs::create_directories(folder);
    fs::create_symlink(home / ".vst3/Tavorin.vst3/Contents/x86_64-linux/Tavorin.so", folder / "Tavorin.so");
    WriteWholeFile(
        home / ".config/ardour7/config",
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n"
                    "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n") +
            (keepAutomatableLimit ? "" : "    <Option name=\"limit-n-automatables\" value=\"0\"/>\n") +
            "    <Option name=\"plugin-path-lxvst\" value=\"" + folder.string() +
            "\"/>\n  </Config>\n</Ardour>\n");
    int code = -1;
    output =
        RunInHome(home,
                  "env LD_LIBRARY_PATH=" + std::string(kLibraryFolder) + " " + std::string(kLibraryFolder) +
                      "/ardour-vst-scanner -q '" + (folder / "Tavorin.so").string() + "'",
                  code);
    return code == 0;
}

// Two instances of the VST2 entry, saved and reopened in a new Ardour
// process, play as built, and Ardour drops no automation lane of a
// parameter it kept automatable. Ardour saves a lane for every parameter,
// also for those it keeps non-automatable (the ones the entry says it takes
// no values for, and by default all after its first 512 or so,
// "limit-n-automatables", which the user's set-up here lifts), and on
// reopening drops each of those with a line: exactly as many lines as the
// session marks such controls, none more.
TEST_F(ArdourSession, AVst2SessionReopensAsBuiltWithoutDroppingAutomation)
{
    constexpr int kInstances = 2;
    const CScratchFolder& home = mHome;
    std::string output;
    ASSERT_TRUE(PrepareVst2Home(home, output)) << "Ardour's VST2 scanner refused the plug-in:\n" << output;

    int code = -1;
    const fs::path session = home / "session";
    output = BuildSessionStep(home, session,
                              "session before '' " + std::to_string(kInstances) + " '' '' vst2", code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("session built"), std::string::npos) << output;
    ASSERT_EQ(ReopenAndExport(home, session, "after", output), 0) << output;
    ASSERT_NE(output.find("session exported"), std::string::npos) << output;
    EXPECT_EQ(CountDroppedAutomation(output), CountNonAutomatableControls(session / "session.ardour"))
        << "the reopened session dropped automation data of parameters kept automatable";
    const SHeard before = Listen(session / "before.wav");
    const SHeard after = Listen(session / "after.wav");
    ASSERT_GT(before.mDecibels, -40.0) << "the session built plays nothing";
    EXPECT_NEAR(after.mDecibels, before.mDecibels, 0.5);
    EXPECT_NEAR(after.mFrequency, 440.0, 440.0 * 0.005);
}

// A factory preset chosen by name from the list Ardour shows plays that
// preset: the export sounds as the test host's render of the same program,
// and unlike the default preset.
TEST_F(ArdourSession, AFactoryPresetChosenFromTheHostsListPlaysThatPreset)
{
    constexpr const char* kPreset = "Wind Pad (Pads)";
    const CScratchFolder& home = mHome;
    std::string output;
    int code = -1;

    const fs::path session = home / "session";
    output = BuildSessionStep(home, session, std::string("session chosen '") + kPreset + "'", code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find(std::string("preset loaded ") + kPreset), std::string::npos) << output;

    // The same program through the test host, found in its list by name.
    const SHostRun info = RunHost(home, {"info", TAVORIN_PRODUCT_BUNDLE_PATH});
    ASSERT_EQ(info.mExitCode, 0) << info.mStderr;
    std::string program;
    for (const std::string& line : LinesStartingWith(info.mStdout, "program "))
        if (line.find(std::string("\"") + kPreset + "\"") != std::string::npos)
            program = line.substr(8, line.find(' ', 8) - 8);
    ASSERT_FALSE(program.empty()) << info.mStdout;
    const auto render = [&](std::vector<std::string> extra, const std::string& file)
    {
        std::vector<std::string> args = {"render",     TAVORIN_PRODUCT_BUNDLE_PATH,
                                         "--notes",    "69:0.5:1.5:100",
                                         "--duration", "3",
                                         "--rate",     "48000",
                                         "--out",      file};
        args.insert(args.end(), extra.begin(), extra.end());
        const SHostRun run = RunHost(home, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return Listen(home / file);
    };
    const SHeard expected = render({"--program", program}, "program.wav");
    const SHeard plain = render({}, "default.wav");
    const SHeard chosen = Listen(session / "chosen.wav");
    ASSERT_GT(chosen.mDecibels, -60.0) << "the session plays nothing";
    EXPECT_NEAR(chosen.mDecibels, expected.mDecibels, 0.5) << "Ardour's preset is not the program's sound";
    // The library plays at one loudness: the pad is told from the default
    // by its width (the default is mono, the pad's chorus widens it).
    EXPECT_NEAR(chosen.mWidthDecibels, expected.mWidthDecibels, 1.0)
        << "Ardour's preset is not the program's width";
    EXPECT_GT(expected.mWidthDecibels, plain.mWidthDecibels + 10.0)
        << "the preset sounds as the default does";
}

// A factory preset chosen from Ardour's list stays unmodified once its
// values have reached the host's controls, and all the while the session
// then plays its first three seconds: the host is told the values as the
// program's, not as the musician's changes to it, and nothing the plug-in
// does after the load (its engine's read-backs, its timers) reaches the host
// as a change. Each preset is chosen in an instance of its own, as a
// musician chooses one in a new session (an arpeggio, a split, a kit and a
// sound through the effects among them), on a track of the plug-in alone
// and on one whose note generator plays a note into it (the host's preset
// flag was seen to follow the plug-in's notices on the first only).
TEST_F(ArdourSession, AFactoryPresetChosenFromTheHostsListStaysUnmodifiedOnceItsValuesAreIn)
{
    const std::vector<std::string> presets = {"Eight-Bit Saw (Basics)", "Arp Pulse (Arpeggios)",
                                              "Split Bass Lead (Basics)", "Machine Kit (Drums)",
                                              "Hall Pad (Effects)"};
    std::string list;
    for (const std::string& preset : presets)
        list += (list.empty() ? "" : ";") + preset;
    const CScratchFolder& home = mHome;
    for (const auto& [track, mode] : {std::pair{"the plug-in alone", ""}, std::pair{"a note played", "note"}})
    {
        SCOPED_TRACE(track);
        int code = -1;
        const fs::path session = home / (std::string("session") + mode);
        const std::string output =
            RunLuaStep(home,
                       std::string(kLuaSession) + " '" + ScriptsFolder() + "/ChoosePreset.lua' '" +
                           session.string() + "' session '" + list + "' " + mode,
                       code, [&] { fs::remove_all(session); });
        ASSERT_EQ(code, 0) << output;
        for (const std::string& preset : presets)
        {
            SCOPED_TRACE(preset);
            ASSERT_NE(output.find("preset loaded " + preset), std::string::npos) << output;
            ASSERT_NE(output.find("values moved " + preset), std::string::npos) << output;
            EXPECT_NE(output.find("preset unmodified " + preset), std::string::npos) << output;
            EXPECT_NE(output.find("preset still unmodified " + preset), std::string::npos) << output;
        }
    }
}

// A MIDI program change in a fresh session, where no preset was chosen,
// plays its program from then on, in both of the plug-in's formats: the
// note after the change plays as in a session that chose that program
// first, and not as in one without the change. Through VST2 the plug-in
// reads the change itself. Through VST3, Ardour 7 passes a program change
// on only once it has listed the plug-in's programs, and as the first
// program of the list whatever its number.
struct SProgramChangeRow
{
    const char* mFormat;
    const char* mProgram;
    const char* mChosen;
};

TEST_F(ArdourSession, AMidiProgramChangeInAFreshSessionPlaysItsProgram)
{
    constexpr SProgramChangeRow kRows[] = {{"vst3", "5", "Arp Bass (Arpeggios)"},
                                           {"vst2", "10", "Plucked Bass (Basses)"}};
    const CScratchFolder& home = mHome;
    for (const SProgramChangeRow& row : kRows)
    {
        SCOPED_TRACE(row.mFormat);
        const std::string format = row.mFormat;
        if (format == "vst2")
        {
            std::string output;
            ASSERT_TRUE(PrepareVst2Home(home, output)) << "Ardour's VST2 scanner refused the plug-in:\n"
                                                       << output;
        }
        const auto build =
            [&](const std::string& folder, const std::string& program, const std::string& preset)
        {
            const fs::path session = home / (folder + format);
            int code = -1;
            const std::string output = RunLuaStep(
                home,
                std::string(kLuaSession) + " '" + ScriptsFolder() + "/ProgramChangeSession.lua' '" +
                    session.string() + "' session played " + program + " '" + preset + "' " + format,
                code, [&] { fs::remove_all(session); });
            EXPECT_EQ(code, 0) << output;
            EXPECT_NE(output.find("session built"), std::string::npos) << output;
            const SWavFile wav = ReadWavFile(session / "played.wav");
            return RmsDecibels(wav.mSamples.at(0), static_cast<size_t>(2.3 * wav.mSampleRate),
                               static_cast<size_t>(2.9 * wav.mSampleRate));
        };
        const double changed = build("changed", row.mProgram, "");
        const double unchanged = build("unchanged", "none", "");
        const double chosen = build("chosen", "none", row.mChosen);
        ASSERT_GT(std::fabs(chosen - unchanged), 1.0) << "the program sounds as the start-up program does";
        EXPECT_NEAR(changed, chosen, 0.5)
            << "the note after the program change plays " << changed << " dB, the program " << chosen
            << " dB, the session without the change " << unchanged << " dB";
    }
}

// A preset the musician saves from Ardour's preset menu (a VST3 preset file
// in the user's preset folder) after choosing another sound, loaded by its
// name into a new instance of a new session, plays as the instance it was
// saved from: the pad, wide, where a new instance plays the mono default.
TEST_F(ArdourSession, APresetSavedFromTheHostsMenuLoadsIntoANewInstanceAsSaved)
{
    constexpr const char* kSaved = "My Pad";
    const CScratchFolder& home = mHome;
    std::string output;
    int code = -1;
    const std::string scripts = ScriptsFolder();
    const fs::path saving = home / "saving";
    output = RunLuaStep(home,
                        std::string(kLuaSession) + " '" + scripts + "/SavePreset.lua' '" + saving.string() +
                            "' session saved 'Wind Pad (Pads)' '" + kSaved + "'",
                        code, [&] { fs::remove_all(saving); });
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find(std::string("preset saved ") + kSaved), std::string::npos) << output;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home / ".vst3"))
        files += entry.path().extension() == ".vstpreset" ? 1 : 0;
    EXPECT_EQ(files, 1u) << "Ardour wrote no VST3 preset file";

    // Loading it used to leave Ardour waiting for ever inside the plug-in's
    // state restore (its restartComponent waits for the lock its preset load
    // holds): the step's timeout ends it with 124.
    const fs::path loading = home / "loading";
    output = BuildSessionStep(home, loading, std::string("session loaded '") + kSaved + "'", code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find(std::string("preset loaded ") + kSaved), std::string::npos) << output;

    const SHostRun plainRun =
        RunHost(home, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", "69:0.5:1.5:100", "--duration", "3",
                       "--rate", "48000", "--out", "default.wav"});
    ASSERT_EQ(plainRun.mExitCode, 0) << plainRun.mStderr;
    const SHeard plain = Listen(home / "default.wav");
    const SHeard saved = Listen(saving / "saved.wav");
    const SHeard loaded = Listen(loading / "loaded.wav");
    ASSERT_GT(saved.mDecibels, -60.0) << "the saving session plays nothing";
    EXPECT_GT(saved.mWidthDecibels, plain.mWidthDecibels + 10.0) << "the chosen preset is not heard";
    EXPECT_NEAR(loaded.mDecibels, saved.mDecibels, 0.5) << "the loaded preset is not the saved sound";
    EXPECT_NEAR(loaded.mWidthDecibels, saved.mWidthDecibels, 1.0)
        << "the loaded preset is not the saved width";
    EXPECT_NEAR(loaded.mFrequency, saved.mFrequency, saved.mFrequency * 0.005);
}

// The first frame of the left channel above -60 dBFS, -1 in silence.
long FirstSoundingFrame(const SWavFile& wav)
{
    const std::vector<double>& left = wav.mSamples.at(0);
    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 1e-3)
            return static_cast<long>(i);
    return -1L;
}

// How `moved` differs from `reference` once moved back by `shift` frames
// (positive: `moved` is later): every frame of `moved` is compared with the
// reference's frame `shift` earlier, a frame before the reference's start
// with silence.
struct SDifference
{
    size_t mCount = 0;
    size_t mFirst = 0;
    double mWorst = 0.0;
};

SDifference CompareShifted(const std::vector<double>& reference, const std::vector<double>& moved, long shift)
{
    SDifference difference;
    for (size_t i = 0; i < moved.size(); ++i)
    {
        const long at = static_cast<long>(i) - shift;
        const double expected =
            at >= 0 && at < static_cast<long>(reference.size()) ? reference[static_cast<size_t>(at)] : 0.0;
        if (moved[i] == expected)
            continue;
        if (difference.mCount++ == 0)
            difference.mFirst = i;
        difference.mWorst = std::max(difference.mWorst, std::abs(moved[i] - expected));
    }
    return difference;
}

// How far Ardour moves the whole mix between exports of one session, at
// most.
constexpr long kHostsWholeMixShift = 32;

// One saved session (playing `preset`, or the default sound when it is
// empty) exported three times, each in a new Ardour process whose engine has
// run for its own while before the export: the three exports are the same
// sample for sample, and the note's onset is where the first export of the
// built session put it. Where the host's blocks fall relative to the note,
// and how long the host played before exporting, are no part of the sound.
void ExpectThreeExportsAlike(const CScratchFolder& home, const std::string& preset)
{
    std::string output;
    int code = -1;
    const fs::path session = home / "session";
    output = BuildSessionStep(home, session, "session before '" + preset + "'", code);
    ASSERT_EQ(code, 0) << output;
    if (!preset.empty())
    {
        ASSERT_NE(output.find("preset loaded " + preset), std::string::npos) << output;
    }

    const SWavFile before = ReadWavFile(session / "before.wav");
    ASSERT_GT(FirstSoundingFrame(before), 0) << "the session built plays nothing";
    std::vector<SWavFile> exports;
    for (const std::string name : {"export1", "export2", "export3"})
    {
        ASSERT_EQ(ReopenAndExport(home, session, name, output), 0) << output;
        exports.push_back(ReadWavFile(session / (name + ".wav")));
    }
    for (size_t k = 0; k < exports.size(); ++k)
    {
        SCOPED_TRACE("export " + std::to_string(k + 1));
        const SWavFile& wav = exports[k];
        EXPECT_EQ(FirstSoundingFrame(wav), FirstSoundingFrame(before))
            << "the note starts elsewhere than in the built session's export";
        ASSERT_EQ(wav.mChannels, exports[0].mChannels);
        ASSERT_EQ(wav.GetFrames(), exports[0].GetFrames());
        for (int channel = 0; channel < wav.mChannels; ++channel)
        {
            const std::vector<double>& a = wav.mSamples.at(static_cast<size_t>(channel));
            const std::vector<double>& b = exports[0].mSamples.at(static_cast<size_t>(channel));
            size_t differing = 0;
            size_t first = 0;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i] != b[i] && differing++ == 0)
                    first = i;
            EXPECT_EQ(differing, 0u) << "channel " << channel << " differs from the first export from frame "
                                     << first;
        }
    }
}

// The saved session at `folder` exported by Ardour's command-line export
// tool in a new process (as 32-bit float, so that no dither differs between
// files) over the session range, the export starting as soon as the session
// has loaded.
int ExportWithTheTool(const CScratchFolder& home, const fs::path& folder, const std::string& name,
                      const fs::path& file, std::string& output)
{
    int code = -1;
    output = RunLuaStep(
        home, "/usr/bin/ardour7-export -b float -o '" + file.string() + "' '" + folder.string() + "' " + name,
        code, [&] { fs::remove(file); });
    return code;
}

// The session's range, which the export tool renders: the built session has
// none (the Lua builder exports an explicit range), so one of `seconds` is
// written into its file.
void SetSessionRange(const fs::path& file, double seconds)
{
    constexpr double kSuperclockRate = 282240000.0;
    const auto end = static_cast<long long>(seconds * kSuperclockRate);
    std::string text = ReadWholeFile(file);
    const std::string empty = "<Locations/>";
    const size_t at = text.find(empty);
    ASSERT_NE(at, std::string::npos) << "the session file holds no empty location list";
    text.replace(at, empty.size(),
                 "<Locations><Location id=\"990001\" name=\"session\" start=\"a0\" end=\"a" +
                     std::to_string(end) +
                     "\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>");
    WriteWholeFile(file, text);
}

// The level of the first channel over [from, to) seconds.
double LevelBetween(const SWavFile& wav, double from, double to)
{
    return RmsDecibels(wav.mSamples.at(0), static_cast<size_t>(from * wav.mSampleRate),
                       static_cast<size_t>(to * wav.mSampleRate));
}

// Sessions of 1, 4 and 16 instances, each track at 1/n of full gain: the
// export made right after the tracks were added, in the same process, and
// three exports by the command-line tool, each right after the session has
// loaded in a new process, all play every instance at full level from the
// note's first moment: each sounds as one instance alone does, and the
// tool's three files of a session are the same sample for sample (from
// their first sound on, see below). An instance that plays ahead of its own
// sample's loading lowers the mix by 1/n.
TEST_F(ArdourSession, EveryInstanceSoundsFromTheFirstNoteInEveryExport)
{
    constexpr int kExports = 3;
    // The note's first 50 ms, then its body.
    const std::vector<std::pair<double, double>> windows = {{0.5, 0.55}, {0.55, 1.0}, {1.0, 1.9}};
    const CScratchFolder& home = mHome;
    std::vector<double> alone;
    for (const int count : {1, 4, 16})
    {
        SCOPED_TRACE(std::to_string(count) + " instances");
        std::string output;
        int code = -1;
        const std::string name = "tracks" + std::to_string(count);
        const fs::path session = home / name;
        output = BuildSessionStep(home, session, name + " built '' " + std::to_string(count), code);
        ASSERT_EQ(code, 0) << output;
        ASSERT_NE(output.find("session built"), std::string::npos) << output;
        SetSessionRange(session / (name + ".ardour"), 3.0);
        std::vector<SWavFile> files = {ReadWavFile(session / "built.wav")};
        for (int k = 1; k <= kExports; ++k)
        {
            const fs::path file = home / (name + "-export" + std::to_string(k) + ".wav");
            ASSERT_EQ(ExportWithTheTool(home, session, name, file, output), 0) << output;
            files.push_back(ReadWavFile(file));
        }
        // The two ways of exporting need not place the note on the same
        // frame: each is held to one instance alone exported the same way.
        if (alone.empty())
        {
            for (const size_t f : {size_t{0}, size_t{1}})
                for (const auto& [from, to] : windows)
                    alone.push_back(LevelBetween(files[f], from, to));
            ASSERT_GT(alone[1], -40.0) << "one instance alone plays nothing";
        }
        for (size_t f = 0; f < files.size(); ++f)
        {
            SCOPED_TRACE(f == 0 ? std::string("the export after adding the tracks")
                                : "the tool's export " + std::to_string(f));
            const size_t kind = f == 0 ? 0 : 1;
            for (size_t w = 0; w < windows.size(); ++w)
                EXPECT_NEAR(LevelBetween(files[f], windows[w].first, windows[w].second),
                            alone[kind * windows.size() + w], 0.1)
                    << "from " << windows[w].first << " s: the instances do not all play";
        }
        // The tool's exports are the same sample for sample. Ardour itself
        // now and then places the whole mix 16 frames later than in its
        // other exports of the session: its position count is 16 frames
        // ahead from the session's load, before the plug-in has played a
        // block, so its first rolling cycle is cut elsewhere. It does so
        // with one track as with several, and with its own synthesizer on
        // the track in place of the plug-in too (4 of 250 one-track exports
        // on a loaded machine), while the plug-in's output, traced, was the
        // same in every run. So every export is held to the first from its
        // first sound on: every instance alike, the mix moved whole and by
        // less than one plug-in block, or not at all.
        const long allowedShift = kHostsWholeMixShift;
        const long first = FirstSoundingFrame(files[1]);
        ASSERT_GT(first, 0) << "the tool's first export plays nothing";
        for (size_t f = 2; f < files.size(); ++f)
        {
            SCOPED_TRACE("the tool's export " + std::to_string(f));
            const long shift = FirstSoundingFrame(files[f]) - first;
            EXPECT_LE(std::abs(shift), allowedShift) << "the note starts elsewhere than in the first export";
            ASSERT_EQ(files[f].mChannels, files[1].mChannels);
            ASSERT_EQ(files[f].GetFrames(), files[1].GetFrames());
            for (size_t channel = 0; channel < files[f].mSamples.size(); ++channel)
            {
                const SDifference difference =
                    CompareShifted(files[1].mSamples[channel], files[f].mSamples[channel], shift);
                EXPECT_EQ(difference.mWorst, 0.0)
                    << "differs from the first export (moved by " << shift << " frames), channel " << channel
                    << ", in " << difference.mCount << " samples from frame " << difference.mFirst;
            }
        }
    }
}

// A sound through the reverb whose mix the session automates (held, then
// down and up again while the note sounds and its tail rings), exported by
// the command-line tool, each in a new process as soon as the session has
// loaded: three files are the same sample for sample. How long the host ran
// its engine, transport standing, before it rolled is no part of the sound.
// Now and then Ardour gives one run a latency offset 16 frames longer than
// its others: then it plays the whole export 16 frames later, or reads the
// automation 16 frames earlier against the note. Such an export says
// nothing of the plug-in, yet it still plays as the others until the line
// first moves: exports are made (eight at most) until three are the same
// (an export Ardour moved may be the first of its frame, so each is held to
// every earlier one that starts where it does), and every export is the
// same as the first that starts where it does until the line moves.
TEST_F(ArdourSession, AnAutomatedReverbExportsTheSameSampleForSampleEveryTime)
{
    constexpr size_t kAlike = 3;
    constexpr int kMostExports = 8;
    constexpr double kLineMoves = 1.0;
    const CScratchFolder& home = mHome;
    std::string output;
    int code = -1;
    const fs::path session = home / "automated";
    output = BuildSessionStep(
        home, session, "automated built 'Hall Pad (Effects)' 1 'FX2 Dry/Wet' '0:0.6,1.0:0.6,1.6:0.1,2.2:0.9'",
        code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("automated FX2 Dry/Wet along 4 points"), std::string::npos) << output;
    SetSessionRange(session / "automated.ardour", 3.0);
    // The exports made so far, grouped by sameness: the file of each group
    // and how many were the same as it.
    struct SAlike
    {
        long mOnset;
        SWavFile mWav;
        size_t mCount;
    };
    std::vector<SAlike> groups;
    bool done = false;
    std::string seen;
    for (int k = 1; k <= kMostExports && !done; ++k)
    {
        SCOPED_TRACE("export " + std::to_string(k));
        const fs::path file = home / ("automated-export" + std::to_string(k) + ".wav");
        ASSERT_EQ(ExportWithTheTool(home, session, "automated", file, output), 0) << output;
        SWavFile wav = ReadWavFile(file);
        const long onset = FirstSoundingFrame(wav);
        ASSERT_GT(onset, 0) << "the session plays nothing";
        ASSERT_GT(LevelBetween(wav, 2.3, 2.9), -60.0) << "no reverb tail is heard";
        SAlike* same = nullptr;
        bool firstOfOnset = true;
        for (SAlike& group : groups)
        {
            if (group.mOnset != onset)
                continue;
            ASSERT_EQ(wav.mChannels, group.mWav.mChannels);
            ASSERT_EQ(wav.GetFrames(), group.mWav.GetFrames());
            bool alike = true;
            for (size_t channel = 0; channel < wav.mSamples.size(); ++channel)
            {
                const SDifference difference =
                    CompareShifted(group.mWav.mSamples[channel], wav.mSamples[channel], 0);
                if (difference.mCount == 0)
                    continue;
                alike = false;
                if (firstOfOnset)
                {
                    seen += " " + std::to_string(onset) + ":from frame " + std::to_string(difference.mFirst);
                    EXPECT_GE(static_cast<double>(difference.mFirst), kLineMoves * wav.mSampleRate)
                        << "differs from the first export that starts on the same frame before the line "
                           "moves, channel "
                        << channel << ", in " << difference.mCount << " samples from frame "
                        << difference.mFirst;
                }
            }
            firstOfOnset = false;
            if (alike)
            {
                same = &group;
                break;
            }
        }
        if (same == nullptr)
        {
            seen += " " + std::to_string(onset) + ":new";
            groups.push_back({onset, std::move(wav), 1});
            continue;
        }
        seen += " " + std::to_string(onset) + ":same";
        done = ++same->mCount == kAlike;
    }
    EXPECT_TRUE(done) << "no three exports are the same sample for sample:" << seen;
}

// A session at `folder` of `count` MIDI tracks, each at 1/count of full
// gain, whose A4 (0.5 s to 2 s) comes from a MIDI region on each track's
// playlist, saved with the session as a MIDI file, into the plug-in's
// `format` entry ("vst3" or "vst2"); the session's range its first three
// seconds, which the export tool renders.
void BuildRegionSession(const CScratchFolder& home, const fs::path& folder, int count,
                        const std::string& format, const std::string& preset = "")
{
    int code = -1;
    const std::string output = BuildSessionStep(
        home, folder,
        "session built '" + preset + "' " + std::to_string(count) + " '' '' " + format + " region", code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("session built"), std::string::npos) << output;
    SetSessionRange(folder / "session.ardour", 3.0);
}

// How many of `count` tracks at 1/count gain, playing alike, a mix holds,
// from its level against one track's over the note's body.
double TracksHeard(const SWavFile& mix, int count, const SWavFile& alone)
{
    return count * std::pow(10.0, (LevelBetween(mix, 0.55, 1.9) - LevelBetween(alone, 0.55, 1.9)) / 20.0);
}

// Sessions of one and four tracks playing a saved MIDI region, reopened in
// a new Ardour process and exported there: the note sounds from the
// region's own frame (the host compensates the plug-in's latency; it may
// move the whole mix by its own shift), at A4, and four tracks at 1/4 gain
// are as loud as one from the note's first moment on: every track plays.
void ExpectRegionNotesPlayInEveryTrack(const CScratchFolder& home, const std::string& format)
{
    const std::vector<std::pair<double, double>> windows = {{0.5, 0.55}, {0.55, 1.0}, {1.0, 1.9}};
    std::vector<double> alone;
    for (const int count : {1, 4})
    {
        SCOPED_TRACE(std::to_string(count) + " tracks");
        const fs::path session = home / ("region" + std::to_string(count));
        ASSERT_NO_FATAL_FAILURE(BuildRegionSession(home, session, count, format));
        std::string output;
        ASSERT_EQ(ReopenAndExport(home, session, "after", output), 0) << output;
        ASSERT_NE(output.find("session exported"), std::string::npos) << output;

        const SWavFile wav = ReadWavFile(session / "after.wav");
        const long noteFrame = wav.mSampleRate / 2;
        const long onset = FirstSoundingFrame(wav);
        EXPECT_GE(onset, noteFrame) << "the export sounds before the region's note";
        EXPECT_LE(onset, noteFrame + kHostsWholeMixShift) << "the region's note sounds late or not at all";
        const SHeard heard = Listen(session / "after.wav");
        ASSERT_GT(heard.mDecibels, -40.0) << "the region's note is not heard";
        EXPECT_NEAR(heard.mFrequency, 440.0, 440.0 * 0.005);
        if (alone.empty())
        {
            for (const auto& [from, to] : windows)
                alone.push_back(LevelBetween(wav, from, to));
            continue;
        }
        for (size_t w = 0; w < windows.size(); ++w)
            EXPECT_NEAR(LevelBetween(wav, windows[w].first, windows[w].second), alone[w], 0.1)
                << "from " << windows[w].first << " s: the tracks do not all play";
    }
}

TEST_F(ArdourSession, ASavedMidiRegionPlaysInEveryTrackOfTheReopenedSession)
{
    ExpectRegionNotesPlayInEveryTrack(mHome, "vst3");
}

TEST_F(ArdourSession, ASavedMidiRegionPlaysInEveryTrackOfTheReopenedVst2Session)
{
    std::string output;
    ASSERT_TRUE(PrepareVst2Home(mHome, output)) << "Ardour's VST2 scanner refused the plug-in:\n" << output;
    ExpectRegionNotesPlayInEveryTrack(mHome, "vst2");
}

// How often Ardour's output says it threw away a saved automation lane.
size_t CountIgnoredAutomation(const std::string& output)
{
    size_t count = 0;
    for (size_t at = output.find("Ignored automation data"); at != std::string::npos;
         at = output.find("Ignored automation data", at + 1))
        ++count;
    return count;
}

// The VST2 session's region note (A4, 0.5 s to 2 s) under a transpose lane
// stepping up an octave from 1 s to 1.5 s and a volume lane stepping down
// from 1.25 s to 1.75 s (VST2 lanes take the normalised value: transpose
// 0.5 is no transposition, 0.75 twelve semitones up). Each window lies
// within one step of both lanes: its pitch, and whether the volume is down.
struct SLaneWindow
{
    double mFrom;
    double mTo;
    double mHz;
    bool mQuiet;
};
constexpr const char* kLanePoints = "0:0.5,0.999:0.5,1.0:0.75,1.499:0.75,1.5:0.5;"
                                    "0:0.8,1.249:0.8,1.25:0.3,1.749:0.3,1.75:0.8";
constexpr SLaneWindow kLaneWindows[] = {
    {0.6, 0.95, 440.0, false}, {1.05, 1.2, 880.0, false}, {1.3, 1.45, 880.0, true},
    {1.55, 1.7, 440.0, true},  {1.8, 1.95, 440.0, false},
};

// Every step of both lanes is heard: each window at its pitch, and each
// window under the lowered volume at least 6 dB below its neighbour at the
// same pitch under the full one.
void ExpectEveryLaneStepPlays(const fs::path& file)
{
    SCOPED_TRACE(file.filename().string());
    const SWavFile wav = ReadWavFile(file);
    ASSERT_GT(LevelBetween(wav, 0.6, 0.95), -40.0) << "the region's note is not heard";
    std::vector<double> levels;
    for (const SLaneWindow& w : kLaneWindows)
    {
        levels.push_back(LevelBetween(wav, w.mFrom, w.mTo));
        const auto from = static_cast<size_t>(w.mFrom * wav.mSampleRate);
        const auto to = static_cast<size_t>(w.mTo * wav.mSampleRate);
        EXPECT_NEAR(PeriodicFrequency(wav.mSamples.at(0), from, to, wav.mSampleRate), w.mHz, w.mHz * 0.01)
            << "from " << w.mFrom << " s: the transpose lane's step is not heard";
    }
    // Each quiet window against the loud one beside it at its pitch.
    EXPECT_LT(levels[2], levels[1] - 6.0) << "the volume lane's step down at 1.25 s is not heard";
    EXPECT_LT(levels[3], levels[4] - 6.0) << "the volume lane's step back at 1.75 s is not heard";
}

// One instance of the VST2 entry, playing a saved MIDI region under a
// transpose and a volume lane: the command-line export tool's every run
// plays the note and every step of both lanes, and so does the session
// reopened in a new Ardour process, which throws away no automation it
// saved, under Ardour's own limit on automatable parameters. A host walks every parameter it is offered
// before each export's pre-roll; offered thousands, its walk outlasted the pre-roll and the region's notes
// came too late to play, and the session saved a lane for each of them (megabytes), most of which the
// reopened session threw away.
TEST_F(ArdourSession, AOneInstanceVst2RegionSessionPlaysItsNoteAndLanesInEveryExport)
{
    constexpr int kToolRuns = 4;
    const CScratchFolder& home = mHome;
    std::string output;
    // Ardour's own limit on automatable parameters stands, as a user has it.
    ASSERT_TRUE(PrepareVst2Home(home, output, true)) << "Ardour's VST2 scanner refused the plug-in:\n"
                                                     << output;
    int code = -1;
    const fs::path session = home / "lanes";
    output = BuildSessionStep(home, session,
                              std::string("session built '' 1 'Master Transpose;Master Volume' '") +
                                  kLanePoints + "' vst2 region",
                              code);
    ASSERT_EQ(code, 0) << output;
    ASSERT_NE(output.find("automated Master Transpose along 5 points"), std::string::npos) << output;
    ASSERT_NE(output.find("automated Master Volume along 5 points"), std::string::npos) << output;
    ASSERT_NE(output.find("session built"), std::string::npos) << output;
    SetSessionRange(session / "session.ardour", 3.0);
    const auto bytes = fs::file_size(session / "session.ardour");

    int silent = 0;
    size_t ignored = 0;
    for (int run = 0; run < kToolRuns; ++run)
    {
        const fs::path file = home / ("tool" + std::to_string(run) + ".wav");
        ASSERT_EQ(ExportWithTheTool(home, session, "session", file, output), 0) << output;
        ignored += CountIgnoredAutomation(output);
        if (LevelBetween(ReadWavFile(file), 0.6, 0.95) <= -40.0)
            ++silent;
        ExpectEveryLaneStepPlays(file);
    }
    ASSERT_EQ(ReopenAndExport(home, session, "after", output), 0) << output;
    ASSERT_NE(output.find("session exported"), std::string::npos) << output;
    const size_t ignoredOnReopen = CountIgnoredAutomation(output);
    ExpectEveryLaneStepPlays(session / "after.wav");

    std::cout << "[ HOST ] VST2 session of one instance: " << bytes << " bytes; " << silent << " of "
              << kToolRuns << " exports by the tool silent; ignored automation lines: " << ignored
              << " in the tool's runs, " << ignoredOnReopen << " on reopening\n";
    EXPECT_EQ(silent, 0) << "exports by the tool that play no note";
    EXPECT_EQ(ignored, 0u) << "the tool's runs threw away saved automation";
    EXPECT_EQ(ignoredOnReopen, 0u) << "the reopened session threw away saved automation";
    EXPECT_LT(bytes, 1000000u) << "the session stores a lane of every parameter";
}

// Ardour's command-line export tool hands the first-created tracks' MIDI
// regions no note in a session of several MIDI tracks (the README's hosts
// say so): its file of four region tracks holds fewer than four, each of
// those it plays at a whole track's level, and how many is said. How many
// depends on how far the tool's own readers got with the regions when its
// export began (on a loaded machine at times none): the tool alone with one
// track shows that it plays the plug-in. The same session, reopened and
// exported within Ardour, plays every track.
TEST_F(ArdourSession, EveryTrackOfARegionSessionPlaysWhenExportedWithinTheSession)
{
    constexpr int kTracks = 4;
    const CScratchFolder& home = mHome;
    std::string output;
    const fs::path one = home / "region1";
    ASSERT_NO_FATAL_FAILURE(BuildRegionSession(home, one, 1, "vst3"));
    ASSERT_EQ(ExportWithTheTool(home, one, "session", home / "tool1.wav", output), 0) << output;
    const SWavFile alone = ReadWavFile(home / "tool1.wav");
    ASSERT_GT(LevelBetween(alone, 0.55, 1.9), -40.0) << "the tool's export of one region track plays nothing";

    const fs::path several = home / "region4";
    ASSERT_NO_FATAL_FAILURE(BuildRegionSession(home, several, kTracks, "vst3"));
    ASSERT_EQ(ExportWithTheTool(home, several, "session", home / "tool4.wav", output), 0) << output;
    ASSERT_EQ(ReopenAndExport(home, several, "within", output), 0) << output;

    const double byTheTool = TracksHeard(ReadWavFile(home / "tool4.wav"), kTracks, alone);
    const double within = TracksHeard(ReadWavFile(several / "within.wav"), kTracks, alone);
    std::cout << "[ HOST ] Ardour's export tool played " << byTheTool << " of " << kTracks
              << " region tracks, its export within the session " << within << "\n";
    EXPECT_NEAR(within, kTracks, 0.05) << "the export within the session does not play every track";
    EXPECT_NEAR(byTheTool, std::round(byTheTool), 0.05)
        << "a track the tool plays sounds at part of its level";
    EXPECT_LT(std::round(byTheTool), kTracks) << "the tool's export plays every track: the README's hosts no "
                                                 "longer say what it does";
}

// A chord held from the session's start through an arpeggio preset, its
// notes in a MIDI region: the arpeggio's first step sounds where a plain
// note held from the start does, at every sample rate. Ardour compensates
// the plug-in's latency (about a millisecond) by handing it the region's
// notes that much early; a step clock that followed the host's block
// position, or started on the first block rather than on the chord's frame,
// would sound the first step a whole latency late.
TEST_F(ArdourSession, AnArpeggiosFirstStepSoundsWithAPlainNoteAtEveryRate)
{
    const CScratchFolder& home = mHome;
    const auto onset = [&](const std::string& folder, int rate, const std::string& preset, const char* notes)
    {
        const fs::path session = home / folder;
        int code = -1;
        const std::string output = RunLuaStep(
            home,
            std::string(kLuaSession) + " '" + ScriptsFolder() + "/ChordSession.lua' '" + session.string() +
                "' session played " + std::to_string(rate) + " '" + preset + "' " + notes,
            code, [&] { fs::remove_all(session); });
        EXPECT_EQ(code, 0) << output;
        EXPECT_NE(output.find("session built"), std::string::npos) << output;
        if (!preset.empty())
        {
            EXPECT_NE(output.find("preset loaded " + preset), std::string::npos) << output;
        }
        // Exported from the session reopened in a process of its own, where
        // a region always plays: the export right after the build was seen
        // to play the region's chord not at all on a busy machine.
        std::string reopened;
        EXPECT_EQ(ReopenAndExport(home, session, "reopened", reopened, rate), 0) << reopened;
        const SWavFile wav = ReadWavFile(session / "reopened.wav");
        EXPECT_EQ(wav.mSampleRate, rate);
        return FirstSoundingFrame(wav);
    };
    for (const int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        const std::string suffix = std::to_string(rate);
        const long plain = onset("plain" + suffix, rate, "", "69");
        const long arpeggio = onset("arpeggio" + suffix, rate, "Arp Pulse (Arpeggios)", "60,64,67");
        ASSERT_GE(plain, 0) << "the plain note is not heard";
        ASSERT_GE(arpeggio, 0) << "the arpeggio is not heard";
        // The two sounds' attacks differ by a few frames; a latency is
        // four times this bound.
        EXPECT_LE(std::abs(arpeggio - plain), rate / 4000)
            << "the arpeggio's first step sounds from frame " << arpeggio << ", a plain note from " << plain;
    }
}

// The shift (in frames, within `reach`; positive: `moved` is later) that
// lines `moved` up best with `reference` over their first `frames`.
long BestShift(const std::vector<double>& reference, const std::vector<double>& moved, long frames,
               long reach)
{
    long best = 0;
    double least = -1.0;
    for (long shift = -reach; shift <= reach; ++shift)
    {
        double error = 0.0;
        for (long i = 0; i < frames && i < static_cast<long>(reference.size()); ++i)
        {
            const long at = i + shift;
            const double other =
                at >= 0 && at < static_cast<long>(moved.size()) ? moved[static_cast<size_t>(at)] : 0.0;
            error +=
                (reference[static_cast<size_t>(i)] - other) * (reference[static_cast<size_t>(i)] - other);
        }
        if (least < 0.0 || error < least)
        {
            least = error;
            best = shift;
        }
    }
    return best;
}

// The command-line export tool rolls from a pre-roll of its own, cut
// otherwise than the session's export, and Ardour gives the musical position
// rounded to its ticks (1920 a quarter, up to 25 frames at 96 kHz) beside
// the exact sample position: the arpeggio's first step lies on the same
// frame in both exports of a session whose chord is held from its start, as
// a plain note does, at every rate.
TEST_F(ArdourSession, AnArpeggiosFirstStepLiesOnTheSameFrameInEveryExportPath)
{
    const CScratchFolder& home = mHome;
    for (const int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        const fs::path session = home / ("arpeggio" + std::to_string(rate));
        int code = -1;
        std::string output = RunLuaStep(home,
                                        std::string(kLuaSession) + " '" + ScriptsFolder() +
                                            "/ChordSession.lua' '" + session.string() + "' session played " +
                                            std::to_string(rate) + " 'Arp Pulse (Arpeggios)' 60,64,67",
                                        code, [&] { fs::remove_all(session); });
        ASSERT_EQ(code, 0) << output;
        ASSERT_NE(output.find("session built"), std::string::npos) << output;
        ASSERT_EQ(ReopenAndExport(home, session, "reopened", output, rate), 0) << output;
        SetSessionRange(session / "session.ardour", 3.0);
        ASSERT_EQ(ExportWithTheTool(home, session, "session", session / "tool.wav", output), 0) << output;
        const SWavFile within = ReadWavFile(session / "reopened.wav");
        const SWavFile tool = ReadWavFile(session / "tool.wav");
        ASSERT_GE(FirstSoundingFrame(within), 0) << "the session's export plays no arpeggio";
        ASSERT_GE(FirstSoundingFrame(tool), 0) << "the tool's export plays no arpeggio";
        // The first step's first tenth of a second.
        EXPECT_EQ(BestShift(within.mSamples.at(0), tool.mSamples.at(0), rate / 10, 32), 0)
            << "the tool's export moves the first step against the session's";
    }
}

TEST_F(ArdourSession, ThreeExportsOfOneSessionAreTheSameSampleForSample)
{
    ExpectThreeExportsAlike(mHome, "");
}

// The same with a sound through the effect slots (the reverb's tail, the
// chorus's sweep, their modulation and smoothers) and with an arpeggio,
// whose steps follow the song position: each starts alike in every export.
class ArdourSessionWithEffects : public ArdourSession, public testing::WithParamInterface<const char*>
{
};

TEST_P(ArdourSessionWithEffects, ThreeExportsAreTheSameSampleForSample)
{
    ExpectThreeExportsAlike(mHome, GetParam());
}

INSTANTIATE_TEST_SUITE_P(FactoryPresets, ArdourSessionWithEffects,
                         testing::Values("Hall Pad (Effects)", "Chorus Strings (Effects)",
                                         "Arp Pulse (Arpeggios)"),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param).substr(0, std::string(info.param).find(' ')); });

// The same sessions with their chord in a MIDI region, as a musician's
// notes lie on the timeline: the session reopened and exported within
// Ardour, and twice by its command-line tool, are the same sample for
// sample. The two paths roll from different distances ahead of the song
// (1024 frames within the session, 752 or 768 by the tool), cut their first
// blocks otherwise and round their musical position to ticks by different
// amounts; what the plug-in renders follows the song's frames alone. Ardour
// may place a whole mix 16 frames elsewhere (see above): each file is held
// to the first from its first sound on.
TEST_P(ArdourSessionWithEffects, RegionNotesExportTheSameSamplesWithinTheSessionAndByTheTool)
{
    const CScratchFolder& home = mHome;
    const fs::path session = home / "regions";
    ASSERT_NO_FATAL_FAILURE(BuildRegionSession(home, session, 1, "vst3", GetParam()));
    std::string output;
    ASSERT_EQ(ReopenAndExport(home, session, "within", output, 0, true), 0) << output;
    std::vector<SWavFile> files = {ReadWavFile(session / "within.wav")};
    for (const char* name : {"tool1", "tool2"})
    {
        const fs::path file = home / (std::string(name) + ".wav");
        ASSERT_EQ(ExportWithTheTool(home, session, "session", file, output), 0) << output;
        files.push_back(ReadWavFile(file));
    }
    const long first = FirstSoundingFrame(files[0]);
    ASSERT_GT(first, 0) << "the export within the session plays nothing";
    for (size_t f = 1; f < files.size(); ++f)
    {
        SCOPED_TRACE("the tool's export " + std::to_string(f));
        const long shift = FirstSoundingFrame(files[f]) - first;
        EXPECT_LE(std::abs(shift), kHostsWholeMixShift)
            << "the chord starts elsewhere than within the session";
        ASSERT_EQ(files[f].mChannels, files[0].mChannels);
        ASSERT_EQ(files[f].GetFrames(), files[0].GetFrames());
        for (size_t channel = 0; channel < files[f].mSamples.size(); ++channel)
        {
            // A file moved earlier ends on frames the first holds no more of
            // (the reverb still rings there): those are left out.
            std::vector<double> moved = files[f].mSamples[channel];
            if (shift < 0)
                moved.resize(moved.size() - static_cast<size_t>(-shift));
            const SDifference difference = CompareShifted(files[0].mSamples[channel], moved, shift);
            const double peak =
                *std::max_element(files[0].mSamples[channel].begin(), files[0].mSamples[channel].end(),
                                  [](double a, double b) { return std::abs(a) < std::abs(b); });
            EXPECT_EQ(difference.mWorst, 0.0)
                << "differs from the export within the session (moved by " << shift << " frames), channel "
                << channel << ", in " << difference.mCount << " samples from frame " << difference.mFirst
                << ", by up to " << 20.0 * std::log10(difference.mWorst / std::abs(peak))
                << " dB re its peak";
        }
    }
}

} // namespace
} // namespace Velkaro::IntegrationTests
