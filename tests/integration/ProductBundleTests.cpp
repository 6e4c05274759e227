// The product bundle as built: the host finds the instrument in it and
// reports its buses.

#include "HostReport.h"
#include "HostRunner.h"
#include "WavFile.h"
#include "ipc/IPCServer.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace Velkaro::IntegrationTests
{
namespace
{
TEST(ProductBundle, LoadsAndReportsAnOutputBusAndMidiInput)
{
    CScratchFolder scratch;
    const SHostRun run = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_NE(run.mStdout.find("plugin \"Tavorin\""), std::string::npos) << run.mStdout;
    EXPECT_NE(run.mStdout.find("midi-input yes"), std::string::npos) << run.mStdout;

    int outputChannels = 0;
    for (const auto& bus : ParseBuses(run.mStdout))
    {
        EXPECT_FALSE(bus.mName.empty());
        if (!bus.mIsInput && bus.mEnabled)
            outputChannels += bus.mChannels;
    }
    EXPECT_GT(outputChannels, 0) << run.mStdout;
}

// The host's preset menu is the factory library, each preset under its name
// and pack; choosing one plays exactly that preset, as loading it by name
// does; and nothing from the sound system reaches the terminal on a machine
// without a MIDI sequencer.
TEST(ProductBundle, ListsTheFactoryPresetsAsProgramsAndAProgramChangePlaysOne)
{
    CScratchFolder scratch;
    const SHostRun info = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH});
    ASSERT_EQ(info.mExitCode, 0) << info.mStderr;
    const std::vector<std::string> programs = LinesStartingWith(info.mStdout, "program ");
    ASSERT_EQ(programs.size(), 34u) << info.mStdout;
    for (const char* line : {"program 0 name \"Arp Bass (Arpeggios)\"", "program 5 name \"Init (Basics)\"",
                             "program 11 name \"Saw Bass (Basses)\"", "program 33 name \"Wind Pad (Pads)\""})
        EXPECT_NE(info.mStdout.find(line), std::string::npos) << line;
    EXPECT_EQ(info.mStderr.find("ALSA lib"), std::string::npos) << info.mStderr;

    const auto render = [&](std::vector<std::string> extra, const std::string& file)
    {
        std::vector<std::string> args = {
            "render", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", "48:0:0.5:100", "--duration", "1", "--out",
            file};
        args.insert(args.end(), extra.begin(), extra.end());
        const SHostRun run = RunHost(scratch, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        EXPECT_EQ(run.mStderr.find("ALSA lib"), std::string::npos) << run.mStderr;
        return ReadWholeFile(scratch / file);
    };
    const std::string chosen = render({"--program", "11"}, "program.wav");
    const std::string loaded = render({"--console", "load \"Saw Bass\" Basses"}, "loaded.wav");
    const std::string plain = render({}, "default.wav");
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen, loaded) << "the program does not play the preset of its name";
    EXPECT_NE(chosen, plain) << "choosing the program changed nothing";

    const SHostRun past = RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--program", "34",
                                            "--notes", "48:0:0.5:100", "--out", "past.wav"});
    EXPECT_EQ(past.mExitCode, 1);
    EXPECT_NE(past.mStderr.find("lists 34 programs"), std::string::npos) << past.mStderr;
}

struct BusyRenderCase
{
    const char* mWhat;
    std::vector<std::string> mArgs;
};

// The first frame where two renders differ, -1 when they are the same.
long FirstDifferentFrame(const SWavFile& a, const SWavFile& b)
{
    if (a.mChannels != b.mChannels || a.GetFrames() != b.GetFrames())
        return 0;
    for (size_t frame = 0; frame < a.GetFrames(); ++frame)
        for (int c = 0; c < a.mChannels; ++c)
            if (a.mSamples[static_cast<size_t>(c)][frame] != b.mSamples[static_cast<size_t>(c)][frame])
                return static_cast<long>(frame);
    return -1;
}

// A program chosen, or a state restored, right before an offline render
// leaves the plug-in's message thread the refresh of the preset's
// parameters and macros; a program change in the render (which the host
// tells the controller side of first) is loaded there. The render plays the
// pad, and is the same sample for sample when that thread shares one busy
// processor with the host, lowered below every other there (and so comes
// late), as when the machine is quiet.
TEST(ProductBundle, AnOfflineRenderIsTheSameOnABusyMachine)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitized host squeezed onto one shared processor takes minutes a
    // render; the timing this holds is the Release build's to show.
    GTEST_SKIP()
        << "the plug-in is built with a sanitizer: a render on one busy processor outlasts the bound";
#endif
    constexpr int kBusyRenders = 3;
    CScratchFolder scratch;
    const SHostRun saving =
        RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--program", "33", "--save-state",
                          "pad.state", "--duration", "0.1", "--out", "saving.wav"});
    ASSERT_EQ(saving.mExitCode, 0) << saving.mStderr;
    const BusyRenderCase cases[] = {
        {"a program chosen", {"--program", "33"}},
        {"a state restored", {"--load-state", (scratch / "pad.state").string()}},
        {"a program change in the render", {"--automate", "VST_ProgramChange0=1@0.25"}},
    };
    for (const BusyRenderCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Each render in a folder of its own, as the first run of a host.
        const auto render = [&](bool busy, const std::string& file)
        {
            const CScratchFolder home;
            std::vector<std::string> args = {"render",     TAVORIN_PRODUCT_BUNDLE_PATH,
                                             "--notes",    "69:0.5:1.5:100",
                                             "--duration", "2.5",
                                             "--rate",     "48000",
                                             "--out",      file};
            args.insert(args.end(), c.mArgs.begin(), c.mArgs.end());
            const SHostRun run =
                busy ? RunHostOnABusyProcessor(home, args, "Tavorin message") : RunHost(home, args);
            EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
            return ReadWavFile(home / file);
        };
        const SWavFile quiet = render(false, "quiet.wav");
        ASSERT_GT(quiet.GetFrames(), 0u);
        ASSERT_EQ(quiet.mChannels, 2);
        // The default sound is mono; the pad's chorus widens it.
        std::vector<double> side(quiet.GetFrames());
        for (size_t i = 0; i < side.size(); ++i)
            side[i] = (quiet.mSamples[0][i] - quiet.mSamples[1][i]) / 2.0;
        ASSERT_GT(Rms(side, 0, side.size()), 1e-3) << "the pad does not play";
        for (int i = 0; i < kBusyRenders; ++i)
        {
            const SWavFile busy = render(true, "busy.wav");
            EXPECT_EQ(FirstDifferentFrame(quiet, busy), -1L)
                << "render " << i << " on a busy processor differs from the frame named on";
        }
    }
}

// The console's service is one per user. While another process's instance
// holds it, the host's own console line is refused, the holder named, and
// never answered by that other instance; once it has gone, the host's own
// instance answers.
TEST(ProductBundle, AConsoleHeldByAnotherInstanceIsRefusedNamingIt)
{
    CScratchFolder scratch;
    // The host's socket folder is under its TAVORIN_ROOT, the scratch folder.
    const char* earlier = std::getenv("TAVORIN_ROOT");
    const std::optional<std::string> root = earlier ? std::optional<std::string>(earlier) : std::nullopt;
    ::setenv("TAVORIN_ROOT", scratch.GetPath().c_str(), 1);
    IPC::IPCServer other("Tavorin.control", 1);
    other.RunServer(
        [](const std::shared_ptr<IPC::IMessageServer::Session>& session, const std::string&,
           bool expectsReply)
        {
            if (expectsReply)
                session->Reply("the other instance");
        });
    ASSERT_TRUE(Testing::WaitUntil([&] { return other.IsListening(); }));
    const std::vector<std::string> args = {
        "render", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", "get MasterVolume", "--out", "b.wav"};
    const SHostRun refused = RunHost(scratch, args);
    other.Stop();
    if (root)
        ::setenv("TAVORIN_ROOT", root->c_str(), 1);
    else
        ::unsetenv("TAVORIN_ROOT");
    EXPECT_EQ(refused.mExitCode, 1) << refused.mStdout;
    EXPECT_NE(refused.mStderr.find("is held by another instance, in process " + std::to_string(::getpid())),
              std::string::npos)
        << refused.mStderr;
    EXPECT_EQ(refused.mStdout.find("the other instance"), std::string::npos) << refused.mStdout;

    const SHostRun own = RunHost(scratch, args);
    ASSERT_EQ(own.mExitCode, 0) << own.mStderr;
    EXPECT_EQ(LinesStartingWith(own.mStdout, "console ").size(), 1u) << own.mStdout;
    EXPECT_EQ(own.mStdout.find("the other instance"), std::string::npos) << own.mStdout;
}

// The console takes a parameter by the name the editor shows, as by its id,
// and loads a preset by its name without a word.
TEST(ProductBundle, ConsoleTakesShownNamesAndLoadsByName)
{
    CScratchFolder scratch;
    const SHostRun run =
        RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", "set \"Master Volume\" -6",
                          "--console", "get MasterVolume", "--console", "load \"Saw Bass\" Basses",
                          "--save-state", "held.vstpreset", "--out", "named.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    // The console's first look at the names writes its notice to the same
    // output, ahead of the host's line: the replies are looked for as text.
    for (const char* reply :
         {"console \"set \\\"Master Volume\\\" -6\" reply \"\\\"Master Volume\\\" -> -6.000000",
          "console \"get MasterVolume\" reply \"MasterVolume: -6.000000",
          "console \"load \\\"Saw Bass\\\" Basses\" reply \"\"\n"})
        EXPECT_NE(run.mStdout.find(reply), std::string::npos) << reply << "\n" << run.mStdout;
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(scratch / "held.vstpreset"), "Saw Bass", "Basses"))
        << "the preset named plays";
}

// The test host is the standalone host the console needs: the MIDI commands
// play through it, and what they play starts the render that follows.
TEST(ProductBundle, ConsoleMidiCommandsPlayThroughTheTestHost)
{
    const struct
    {
        const char* mLabel;
        std::vector<std::string> mLines;
        bool mSounds;
    } cases[] = {
        {"note", {"note on 0 C3 100"}, true},
        {"midi", {"midi 90 3c 64"}, true},
        {"cc then note", {"cc 0 1 127", "note on 0 C3 100"}, true},
        {"cc alone", {"cc 0 1 127"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        CScratchFolder scratch;
        std::vector<std::string> args = {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--duration", "1"};
        for (const std::string& line : c.mLines)
            args.insert(args.end(), {"--console", line});
        args.insert(args.end(), {"--out", "console.wav"});
        const SHostRun run = RunHost(scratch, args);
        ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
        for (const std::string& line : c.mLines)
            EXPECT_NE(run.mStdout.find("console \"" + line + "\" reply \"\"\n"), std::string::npos)
                << "the console takes \"" << line << "\" without a word\n"
                << run.mStdout;
        const SWavFile wav = ReadWavFile(scratch / "console.wav");
        ASSERT_GT(wav.GetFrames(), 0u);
        double peak = 0.0;
        for (const auto& channel : wav.mSamples)
            peak = std::max(peak, Peak(channel, 0, channel.size()));
        if (c.mSounds)
            EXPECT_GT(peak, 0.01) << "the note the console played sounds";
        else
            EXPECT_LT(peak, 1e-4) << "a controller alone plays nothing";
    }
}

// A controller the console sends reaches the parameter the plug-in maps it
// to: the pad's note with the mod wheel up is not the note with it at rest.
TEST(ProductBundle, AConsoleControllerMovesTheParameterItIsMappedTo)
{
    CScratchFolder scratch;
    const auto render = [&](const std::vector<std::string>& controllers, const std::string& file)
    {
        std::vector<std::string> args = {"render",    TAVORIN_PRODUCT_BUNDLE_PATH, "--duration", "1",
                                         "--console", "load \"Wind Pad\" Pads"};
        for (const std::string& line : controllers)
            args.insert(args.end(), {"--console", line});
        args.insert(args.end(), {"--console", "note on 0 C3 100", "--out", file});
        const SHostRun run = RunHost(scratch, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return ReadWavFile(scratch / file);
    };
    const SWavFile atRest = render({"cc 0 1 0"}, "rest.wav");
    const SWavFile wheeled = render({"cc 0 1 127"}, "wheel.wav");
    const SWavFile raw = render({"midi b0 01 7f"}, "raw.wav");
    ASSERT_GT(atRest.GetFrames(), 0u);
    EXPECT_NE(FirstDifferentFrame(atRest, wheeled), -1L) << "the mod wheel's controller moves nothing";
    EXPECT_EQ(FirstDifferentFrame(wheeled, raw), -1L)
        << "the raw controller message does not play as the cc command's";
}

TEST(ProductBundle, RendersAPhraseIntoAFileOfTheRequestedShape)
{
    CScratchFolder scratch;
    const SHostRun run = RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", "60:0:0.5:100",
                                           "--duration", "1", "--rate", "44100", "--out", "demo.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const SWavFile wav = ReadWavFile(scratch / "demo.wav");
    EXPECT_EQ(wav.mSampleRate, 44100);
    EXPECT_EQ(wav.GetFrames(), 44100u);
    EXPECT_GT(wav.mChannels, 0);
}

// A render reports its own results, not the product's thousands of
// parameters; --parameters lists them all, as info always does; and the
// version the host reads is the product's.
TEST(ProductBundle, ListsItsParametersOnlyForInfoOrWhenAsked)
{
    CScratchFolder scratch;
    const SHostRun info = RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH});
    ASSERT_EQ(info.mExitCode, 0) << info.mStderr;
    const std::size_t all = ParseParameters(info.mStdout).size();
    EXPECT_GT(all, 10000u);
    EXPECT_NE(info.mStdout.find("version \"" TAVORIN_PRODUCT_VERSION "\""), std::string::npos)
        << info.mStdout.substr(0, 200);

    const std::vector<std::string> render = {
        "render", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", "60:0:0.2:100", "--out", "short.wav"};
    const SHostRun plain = RunHost(scratch, render);
    ASSERT_EQ(plain.mExitCode, 0) << plain.mStderr;
    EXPECT_TRUE(ParseParameters(plain.mStdout).empty());
    EXPECT_FALSE(LinesStartingWith(plain.mStdout, "channel ").empty()) << plain.mStdout;
    EXPECT_LT(plain.mStdout.size(), 1000u) << "a render's report stays short";

    std::vector<std::string> listed = render;
    listed.push_back("--parameters");
    const SHostRun full = RunHost(scratch, listed);
    ASSERT_EQ(full.mExitCode, 0) << full.mStderr;
    EXPECT_EQ(ParseParameters(full.mStdout).size(), all);
}

// The phrase ./run.sh plays (its "phrase=" and "phrase+=" lines) and the
// rate and block of its render line, read from the script itself.
std::vector<std::string> RunShDemoArguments()
{
    std::istringstream script(
        ReadWholeFile(std::filesystem::path(TAVORIN_INTEGRATION_SOURCE_DIR) / ".." / ".." / "run.sh"));
    const std::regex phraseLine(R"re(^phrase\+?="([^"]*)")re");
    const std::regex renderLine(R"re(render .*--rate ([0-9]+) --block ([0-9]+))re");
    std::string phrase, rate, block;
    for (std::string line; std::getline(script, line);)
    {
        std::smatch match;
        if (std::regex_search(line, match, phraseLine))
            phrase += match[1].str();
        else if (std::regex_search(line, match, renderLine))
        {
            rate = match[1].str();
            block = match[2].str();
        }
    }
    if (phrase.empty() || rate.empty())
        return {};
    return {"--notes", phrase, "--rate", rate, "--block", block};
}

TEST(ProductBundle, TheDemoOfRunShStaysBelowFullScale)
{
    std::vector<std::string> args = RunShDemoArguments();
    ASSERT_FALSE(args.empty()) << "run.sh has no demo phrase";
    CScratchFolder scratch;
    args.insert(args.begin(), {"render", TAVORIN_PRODUCT_BUNDLE_PATH});
    args.insert(args.end(), {"--out", "demo.wav"});
    const SHostRun run = RunHost(scratch, args);
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const SWavFile wav = ReadWavFile(scratch / "demo.wav");
    ASSERT_GT(wav.GetFrames(), 0u);
    double peak = 0.0;
    for (const auto& channel : wav.mSamples)
        peak = std::max(peak, Peak(channel, 0, channel.size()));
    EXPECT_GT(peak, 0.01);
    EXPECT_LT(peak, 1.0) << 20.0 * std::log10(peak) << " dBFS";
}
} // namespace
} // namespace Velkaro::IntegrationTests
