// The test host against the test synthesiser (one sine per held note, two
// parameters, a state, a small editor): what the host reports, what it plays,
// what it saves, and what it shows.

#include "HostReport.h"
#include "HostRunner.h"
#include "WavFile.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{
// As levels, these are -120 dB and -40 dB of full scale. The silence limit is above zero so that a
// few steps of 24-bit rounding (about 1.2e-7 each) still count as silence.
constexpr double kSilence = 1.0e-6;
constexpr double kAudible = 1.0e-2;

double NoteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

class TestSynth : public testing::Test
{
protected:
    // Puts the command and the bundle path ahead of the options, so Host("info", {"--set", "0=1"})
    // runs as info, bundle, --set, 0=1. The list is taken by value because it is edited here.
    SHostRun Host(const std::string& command, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {command, TAVORIN_TESTPLUGIN_BUNDLE_PATH});
        return RunHost(mScratch, args);
    }

    // Renders and returns the WAV, failing the test if the host fails.
    SWavFile Render(std::vector<std::string> args, SHostRun* runOut = nullptr) const
    {
        // The relative name resolves inside the scratch folder, where the file is read back below.
        // A second Render in the same test overwrites it, which does not disturb an earlier result
        // because the samples are already in memory.
        args.insert(args.end(), {"--out", "out.wav"});
        const SHostRun run = Host("render", args);
        // Handed out before the exit code is checked, so the caller has the host's output even
        // when the run failed.
        if (runOut != nullptr)
            *runOut = run;
        // An EXPECT, because the ASSERT macros return void and cannot be used in a function that
        // returns a value. After a failed run without an output file, the read below is what ends
        // the test, by throwing.
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return ReadWavFile(mScratch / "out.wav");
    }

    // GoogleTest builds a new fixture for each test, so files are shared between the host runs of
    // one test but not between tests.
    CScratchFolder mScratch;
};

TEST_F(TestSynth, ReportsAStereoOutputBusMidiInputAndTwoParameters)
{
    const SHostRun run = Host("info", {});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_NE(run.mStdout.find("midi-input yes"), std::string::npos) << run.mStdout;

    const auto buses = ParseBuses(run.mStdout);
    int outputs = 0;
    for (const auto& bus : buses)
        if (!bus.mIsInput)
        {
            ++outputs;
            EXPECT_EQ(bus.mChannels, 2) << bus.mName;
            EXPECT_FALSE(bus.mName.empty());
        }
    EXPECT_EQ(outputs, 1) << run.mStdout;

    const auto parameters = ParseParameters(run.mStdout);
    // Stops the test here on a wrong count; the loop below takes its bounds from the list and
    // would pass over an empty one.
    ASSERT_EQ(parameters.size(), 2u) << run.mStdout;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // The reported index has to equal the position in the list, since other tests address
        // parameters by mIndex.
        EXPECT_EQ(parameters[i].mIndex, static_cast<int>(i));
        EXPECT_FALSE(parameters[i].mName.empty());
        EXPECT_DOUBLE_EQ(parameters[i].mValue, parameters[i].mDefault)
            << "a fresh instance holds its defaults";
    }
}

// Sample rates, block sizes that do not divide the note times, and both
// sample formats: the note must start on its sample, sound at its pitch and
// the host's level report must agree with the file.
struct SRenderCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* mLabel;
    int mSampleRate;
    int mBlockSize;
    // mFormat is the word given to the host's --format option; mFormatTag and mBits are what the
    // WAV header must then hold. Tag 1 is integer PCM and tag 3 is IEEE float.
    const char* mFormat;
    int mFormatTag;
    int mBits;
};

// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const SRenderCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class TestSynthRender : public TestSynth, public testing::WithParamInterface<SRenderCase>
{
};

TEST_P(TestSynthRender, NoteSoundsFromItsStartSampleAtItsPitch)
{
    const auto& c = GetParam();
    // The start, length and duration are repeated as text in the arguments below; change both
    // together, or the windows no longer lie over the note.
    constexpr int kNote = 69;
    constexpr double kStart = 0.25;
    constexpr double kLength = 0.5;
    constexpr double kDuration = 1.0;
    SHostRun run;
    const SWavFile wav =
        Render({"--notes", std::to_string(kNote) + ":0.25:0.5:100", "--rate", std::to_string(c.mSampleRate),
                "--block", std::to_string(c.mBlockSize), "--format", c.mFormat, "--duration", "1.0"},
               &run);

    EXPECT_EQ(wav.mSampleRate, c.mSampleRate);
    EXPECT_EQ(wav.mChannels, 2);
    EXPECT_EQ(wav.mFormatTag, c.mFormatTag);
    EXPECT_EQ(wav.mBitsPerSample, c.mBits);
    ASSERT_EQ(wav.GetFrames(), static_cast<size_t>(std::llround(kDuration * c.mSampleRate)));

    // At 48000 Hz the note covers samples 12000 to 36000. With blocks of 512 it starts 224 samples
    // into a block (23 * 512 = 11776), so a host that rounds events to block starts sounds too
    // early and fails the silence check.
    const auto start = static_cast<size_t>(std::llround(kStart * c.mSampleRate));
    const auto end = static_cast<size_t>(std::llround((kStart + kLength) * c.mSampleRate));
    const size_t settle = static_cast<size_t>(c.mSampleRate / 100); // 10 ms for the synth's attack
    for (int ch = 0; ch < wav.mChannels; ++ch)
    {
        const auto& samples = wav.mSamples[static_cast<size_t>(ch)];
        EXPECT_LT(Peak(samples, 0, start), kSilence) << "sound before the note-on, channel " << ch;
        // A sine starts from zero and the attack ramps it up, so the onset is taken as the first
        // sample to reach 1.0e-4. On a silent channel the scan stops at the end of the file, which
        // then fails as a late start.
        size_t onset = start;
        while (onset < samples.size() && std::abs(samples[onset]) < 1.0e-4)
            ++onset;
        EXPECT_LE(onset, start + settle) << "the note starts late, channel " << ch;
        EXPECT_GT(Rms(samples, start + settle, end), kAudible) << "channel " << ch;
        // One percent is well inside a semitone (about 5.9 percent), so a neighbouring note cannot
        // pass. The window leaves out 10 ms at both ends of the note.
        EXPECT_NEAR(ZeroCrossingFrequency(samples, start + settle, end - settle, c.mSampleRate),
                    NoteFrequency(kNote), NoteFrequency(kNote) * 0.01)
            << "channel " << ch;

        const std::string prefix = "channel " + std::to_string(ch) + " ";
        // The report is compared with levels computed from the decoded file, so quantising counts
        // against 24-bit cases. They get the wider tolerance, about 84 steps of 2^-23.
        const double tolerance = c.mBits == 24 ? 1.0e-5 : 1.0e-6;
        EXPECT_NEAR(std::stod(ValueAfter(run.mStdout, prefix, "peak")), Peak(samples, 0, samples.size()),
                    tolerance);
        EXPECT_NEAR(std::stod(ValueAfter(run.mStdout, prefix, "rms")), Rms(samples, 0, samples.size()),
                    tolerance);
    }
}

// With a block of one sample, every event must land at offset 0 of its own block, and the result
// still has to meet the same timing and pitch checks.
const SRenderCase kRenderCases[] = {
    {"Float48kBlock512", 48000, 512, "float", 3, 32},
    {"Pcm24At44k1Block64", 44100, 64, "pcm24", 1, 24},
    {"Float96kBlock1000", 96000, 1000, "float", 3, 32},
    {"Float48kBlockOfOne", 48000, 1, "float", 3, 32},
};

INSTANTIATE_TEST_SUITE_P(Formats, TestSynthRender, testing::ValuesIn(kRenderCases),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The notes sound from 0.0 to 1.0 s and from 0.5 to 1.5 s. The windows keep clear of the starts
// and releases, where the level is still moving.
TEST_F(TestSynth, OverlappingNotesSoundTogetherAndReleasesEndThem)
{
    // 60 alone, then 60+64, then silence after both releases.
    const SWavFile wav = Render({"--notes", "60:0.0:1.0:100,64:0.5:1.0:100", "--duration", "3.0"});
    const auto& left = wav.mSamples[0];
    const auto at = [&](double seconds) { return static_cast<size_t>(seconds * wav.mSampleRate); };

    const double alone = Rms(left, at(0.1), at(0.45));
    const double together = Rms(left, at(0.6), at(0.95));
    EXPECT_GT(alone, kAudible);
    // Two equal sines of different pitch add in power, to about 1.41 times the RMS of one. The
    // factor 1.2 lies between that and 1.0, the value if the second note were missing or had
    // replaced the first.
    EXPECT_GT(together, alone * 1.2) << "the second note did not add to the first";
    EXPECT_NEAR(ZeroCrossingFrequency(left, at(0.1), at(0.45), wav.mSampleRate), NoteFrequency(60),
                NoteFrequency(60) * 0.01);
    // This window opens one second after the last release, leaving time for the synth's decay; the
    // level must be at least 40 dB below the single note.
    EXPECT_LT(Rms(left, at(2.5), at(3.0)), alone * 0.01) << "the notes were never released";
}

// A standard MIDI file: header, then tracks of delta-timed events.
std::string VariableLength(uint32_t value)
{
    // Builds the number from its last byte forwards, seven bits at a time. Every byte but the last
    // carries the top bit: 480 becomes 83 60, and 0 is still one byte, 00.
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

// The id must be four characters long. The length is written high byte first and counts the body
// alone, so the six-byte header chunk gets 00 00 00 06.
std::string Chunk(const std::string& id, const std::string& body)
{
    const auto n = static_cast<uint32_t>(body.size());
    return id +
           std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)} +
           body;
}

// Format 0 for a single track and format 1 for several played together. The high byte of the track
// count is fixed at 0, which limits the file to 255 tracks; 480 ticks are written as 01 E0.
std::string MidiFile(const std::vector<std::string>& tracks, int ticksPerQuarter)
{
    const auto count = static_cast<char>(tracks.size());
    std::string header{
        0,     static_cast<char>(tracks.size() > 1 ? 1 : 0), 0,
        count, static_cast<char>(ticksPerQuarter >> 8),      static_cast<char>(ticksPerQuarter & 0xFF)};
    std::string file = Chunk("MThd", header);
    // Adds the end-of-track event, so callers pass tracks without one. The bytes are listed as
    // characters in braces because a string literal would be cut at its zero byte.
    for (const auto& t : tracks)
        file += Chunk("MTrk", t + VariableLength(0) + std::string{'\xFF', '\x2F', '\x00'});
    return file;
}

// Times in a track are relative to the event before, so the second delta is the note's length and
// not its end. 90 and 80 are note-on and note-off on the first channel.
std::string NoteTrack(int note, uint32_t onTick, uint32_t lengthTicks)
{
    return VariableLength(onTick) + std::string{'\x90', static_cast<char>(note), 100} +
           VariableLength(lengthTicks) + std::string{'\x80', static_cast<char>(note), 0};
}

struct SMidiFileCase
{
    const char* mLabel;
    // The bytes of a complete MIDI file. The two times below are worked out by hand from its ticks
    // and tempo, so they have to follow any change to it.
    std::string mFile;
    int mNote;
    double mOnSeconds;
    double mOffSeconds;
};

void PrintTo(const SMidiFileCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class TestSynthMidiFile : public TestSynth, public testing::WithParamInterface<SMidiFileCase>
{
};

TEST_P(TestSynthMidiFile, PlaysTheNoteAtTheFilesTempo)
{
    const auto& c = GetParam();
    WriteWholeFile(mScratch / "in.mid", c.mFile);
    const SWavFile wav = Render({"--midi", "in.mid"});
    const auto& left = wav.mSamples[0];
    // The host is given no rate here, so positions come from the rate in the WAV header. The cast
    // truncates, which loses nothing for the lengths used: 1.25 s at 48000 Hz is exactly 60000
    // frames.
    const auto at = [&](double seconds) { return static_cast<size_t>(seconds * wav.mSampleRate); };

    // Default length: the last event plus half a second.
    EXPECT_EQ(wav.GetFrames(), at(c.mOffSeconds + 0.5));
    EXPECT_LT(Peak(left, 0, at(c.mOnSeconds)), kSilence);
    // Stays 20 ms inside the note at both ends, away from its attack and release.
    EXPECT_GT(Rms(left, at(c.mOnSeconds + 0.02), at(c.mOffSeconds - 0.02)), kAudible);
    EXPECT_NEAR(
        ZeroCrossingFrequency(left, at(c.mOnSeconds + 0.02), at(c.mOffSeconds - 0.02), wav.mSampleRate),
        NoteFrequency(c.mNote), NoteFrequency(c.mNote) * 0.01);
}

// 480 ticks a quarter; 120 bpm by default, 60 bpm from a tempo track (1,000,000 us a quarter).
const std::string kTempo60 = VariableLength(0) + std::string{'\xFF', '\x51', '\x03', '\x0F', '\x42', '\x40'};
// At 120 bpm a quarter lasts 0.5 s, so tick 240 is 0.25 s and 480 ticks more end at 0.75 s. At 60
// bpm the same ticks give 0.5 s and 1.5 s. In the second case the tempo sits in a track of its own
// and must govern the other one.
const SMidiFileCase kMidiFileCases[] = {
    {"SingleTrackDefaultTempo", MidiFile({NoteTrack(60, 240, 480)}, 480), 60, 0.25, 0.75},
    {"TempoTrackAndNoteTrack", MidiFile({kTempo60, NoteTrack(72, 240, 480)}, 480), 72, 0.5, 1.5},
};

INSTANTIATE_TEST_SUITE_P(Files, TestSynthMidiFile, testing::ValuesIn(kMidiFileCases),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(TestSynth, EveryParameterSetFromTheHostReachesTheSound)
{
    const auto parameters = ParseParameters(Host("info", {}).mStdout);
    ASSERT_FALSE(parameters.empty());
    const std::vector<std::string> notes = {"--notes", "60:0.0:0.5:100", "--duration", "0.5"};

    int changing = 0;
    for (const auto& p : parameters)
    {
        // Both lists start from the bare notes, so one parameter at a time is moved and a
        // difference can be put down to it alone.
        std::vector<std::string> low = notes;
        std::vector<std::string> high = notes;
        low.insert(low.end(), {"--set", p.mName + "=0"});
        high.insert(high.end(), {"--set", p.mName + "=1"});
        const SWavFile a = Render(low);
        const SWavFile b = Render(high);
        ASSERT_EQ(a.GetFrames(), b.GetFrames());
        // The largest gap between two samples in the first channel. It catches a pitch change as
        // well as a level change, because two sines of equal level but different pitch drift out
        // of phase.
        double difference = 0.0;
        for (size_t i = 0; i < a.GetFrames(); ++i)
            difference = std::max(difference, std::abs(a.mSamples[0][i] - b.mSamples[0][i]));
        if (difference > kAudible)
            ++changing;
    }
    // Both parameters of the test synth shape its sound (level and pitch).
    EXPECT_EQ(changing, static_cast<int>(parameters.size()));
}

// The gain goes to its minimum (-60 dB or below) half-way through a held
// note: the note stays at full level before that block and drops right
// after it.
TEST_F(TestSynth, AutomatedParameterChangesTheSoundWhereItIsScheduled)
{
    // The change at 0.5 s in the arguments has to stay equal to kRate / 2 below, sample 24000.
    constexpr int kRate = 48000;
    constexpr int kBlock = 256;
    const SWavFile wav = Render({"--notes", "69:0:1.0:100", "--duration", "1.0", "--automate", "Gain=0@0.5",
                                 "--rate", std::to_string(kRate), "--block", std::to_string(kBlock)});
    ASSERT_EQ(wav.GetFrames(), static_cast<size_t>(kRate));
    const auto& left = wav.mSamples[0];
    const size_t change = kRate / 2;
    // Covers samples 14400 to 23744. The block holding the change starts at 23808 (93 * 256), so a
    // host that applies the change from the start of that block does not disturb this window.
    const double before = Rms(left, change - kRate / 5, change - kBlock);
    // Skips one block and a further 20 ms, which leaves room for block-wise application and for
    // smoothing of the gain: the window runs from 25216 to 33600, still within the held note.
    const double after = Rms(left, change + kBlock + kRate / 50, change + kRate / 5);
    EXPECT_GT(before, kAudible);
    // A factor of 100 is 40 dB, comfortably less than the drop of 60 dB or more that minimum gain
    // brings.
    EXPECT_LT(after, before / 100.0) << "the change is not heard after its time";
    // Nothing changes early: the last block before the change is as loud as
    // the ones before it.
    EXPECT_GT(Rms(left, change - 2 * kBlock, change - kBlock), before * 0.5);
}

TEST_F(TestSynth, ParameterIsFoundByIndexNameOrId)
{
    const auto parameters = ParseParameters(Host("info", {}).mStdout);
    ASSERT_FALSE(parameters.empty());
    // The last parameter, so with two of them a lookup that falls back to the first would be
    // noticed.
    const auto& p = parameters.back();
    // The end of the range farther from the default, so a setting that is ignored cannot pass by
    // chance; a default of 0.5 goes to 0.
    const double target = p.mDefault < 0.5 ? 1.0 : 0.0;
    // Each key is tried in a run of its own, starting from the defaults, so one form cannot pass
    // on the effect of another.
    for (const std::string& key : {std::to_string(p.mIndex), p.mName, "id:" + p.mId})
    {
        const SHostRun run = Host("info", {"--set", key + "=" + std::to_string(target)});
        ASSERT_EQ(run.mExitCode, 0) << key << ": " << run.mStderr;
        const auto after = ParseParameters(run.mStdout);
        ASSERT_EQ(after.size(), parameters.size());
        EXPECT_NEAR(after.back().mValue, target, 1.0e-6) << "set by " << key;
    }
}

TEST_F(TestSynth, StateSurvivesASaveAndRestoreBitExactly)
{
    const auto parameters = ParseParameters(Host("info", {}).mStdout);
    ASSERT_FALSE(parameters.empty());
    std::vector<std::string> args;
    // Moves every parameter to the end of the range away from its default, so one that is left out
    // of the state shows up after the restore.
    for (const auto& p : parameters)
        args.insert(args.end(), {"--set", std::to_string(p.mIndex) + "=" + (p.mDefault < 0.5 ? "1" : "0")});
    args.insert(args.end(), {"--save-state", "first.state"});
    const SHostRun saved = Host("info", args);
    ASSERT_EQ(saved.mExitCode, 0) << saved.mStderr;

    // A fresh process restores the file and saves it again.
    const SHostRun restored = Host("info", {"--load-state", "first.state", "--save-state", "second.state"});
    ASSERT_EQ(restored.mExitCode, 0) << restored.mStderr;
    const std::string first = ReadWholeFile(mScratch / "first.state");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadWholeFile(mScratch / "second.state")) << "the state changed in a round trip";

    const auto after = ParseParameters(restored.mStdout);
    ASSERT_EQ(after.size(), parameters.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].mValue, parameters[i].mDefault < 0.5 ? 1.0 : 0.0, 1.0e-6) << after[i].mName;

    // The saved state differs from the defaults, or the round trip proves nothing.
    ASSERT_EQ(Host("info", {"--save-state", "default.state"}).mExitCode, 0);
    EXPECT_NE(first, ReadWholeFile(mScratch / "default.state"));
}

TEST_F(TestSynth, RestoredStateGivesTheSameSoundAsTheSettingsItHolds)
{
    const auto parameters = ParseParameters(Host("info", {}).mStdout);
    ASSERT_FALSE(parameters.empty());
    std::vector<std::string> notes = {"--notes", "60:0.0:0.4:100", "--duration", "0.5"};
    std::vector<std::string> direct = notes;
    // One run both renders with the setting and saves it, so the sound and the state come from the
    // same instance.
    direct.insert(direct.end(), {"--set", "0=0.2", "--save-state", "set.state"});
    const SWavFile a = Render(direct);
    std::vector<std::string> restored = notes;
    restored.insert(restored.end(), {"--load-state", "set.state"});
    const SWavFile b = Render(restored);
    ASSERT_EQ(a.GetFrames(), b.GetFrames());
    // Exact equality on all channels, with no tolerance: the render must be repeatable and the
    // restored value must be the very one that was set.
    EXPECT_EQ(a.mSamples, b.mSamples);
}

struct SFailureCase
{
    const char* mLabel;
    const char* mCommand;
    std::vector<std::string> mArgs;
    // A piece of text that stderr must contain, not the whole message.
    const char* mMessage;
};

void PrintTo(const SFailureCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class TestSynthFailure : public TestSynth, public testing::WithParamInterface<SFailureCase>
{
};

TEST_P(TestSynthFailure, FailsWithAMessageAndWritesNothing)
{
    const auto& c = GetParam();
    // All the inputs are made for every case, whichever it uses, and before the entries are
    // counted, so that they belong to the baseline.
    WriteWholeFile(mScratch / "garbage.state", "this is not a saved state");
    WriteWholeFile(mScratch / "empty.state", "");
    std::filesystem::create_directory(mScratch / "folder.wav");
    // Counts top-level entries alone. That also covers the missing-folder cases: had the host
    // created no/such/folder, its first part "no" would be a new entry here.
    const auto before = std::distance(std::filesystem::directory_iterator(mScratch.GetPath()), {});

    const SHostRun run = Host(c.mCommand, c.mArgs);
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_NE(run.mStderr.find(c.mMessage), std::string::npos) << "stderr was: " << run.mStderr;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mScratch.GetPath()), {}), before)
        << "a failed run left a file behind";
}

// The index 99 is past the two parameters, and the id 4000000000 fits 32 unsigned bits but not
// signed ones. The unknown names and ids are looked for in the message, so the user can see which
// setting was refused.
const SFailureCase kFailureCases[] = {
    {"OutputFolderMissing",
     "render",
     {"--notes", "60:0:0.1:100", "--out", "no/such/folder/out.wav"},
     "cannot write no/such/folder/out.wav"},
    {"OutputIsAFolder", "render", {"--notes", "60:0:0.1:100", "--out", "folder.wav"}, "folder.wav"},
    {"StateFolderMissing", "info", {"--save-state", "no/such/folder/x.state"}, "cannot write"},
    {"UnknownParameter", "info", {"--set", "No Such Parameter=0.5"}, "no parameter with index, name or id"},
    {"ParameterIndexPastTheEnd", "info", {"--set", "99=0.5"}, "\"99\""},
    {"UnknownParameterId", "info", {"--set", "id:4000000000=0.5"}, "\"id:4000000000\""},
    {"StateFileMissing", "info", {"--load-state", "missing.state"}, "state file not found: missing.state"},
    {"StateFileEmpty", "info", {"--load-state", "empty.state"}, "state file is empty"},
    {"StateFileGarbage", "info", {"--load-state", "garbage.state"}, "not a plug-in state file"},
    {"UnknownAutomatedParameter",
     "render",
     {"--notes", "60:0:0.1:100", "--automate", "Nope=0.5@0.1", "--out", "a.wav"},
     "no parameter with index, name or id \"Nope\""},
};

INSTANTIATE_TEST_SUITE_P(Outputs, TestSynthFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.mLabel); });

TEST_F(TestSynth, EditorSnapshotIsAPaintedImageOfTheEditorSize)
{
    // The picture is read back from the screen: on an X server of this
    // test's own, no other test's window can lie over the editor.
    std::string error;
    if (!Testing::CPrivateXServer::Start(error))
        GTEST_SKIP() << "no X server of the test's own: " << error;
    // Stops the server on every way out, including the early returns of the ASSERT macros. It is
    // declared after the successful start, so a skipped test does not stop a server it did not
    // get.
    struct SStopServer
    {
        ~SStopServer() { Testing::CPrivateXServer::Stop(); }
    } stopServer;
    const SHostRun run = Host("snapshot", {"--out", "editor.png"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    ASSERT_TRUE(std::filesystem::exists(mScratch / "editor.png"));

    const int width = std::stoi(ValueAfter(run.mStdout, "snapshot ", "width"));
    const int height = std::stoi(ValueAfter(run.mStdout, "snapshot ", "height"));
    EXPECT_GT(width, 10);
    EXPECT_GT(height, 10);

    // ImageMagick, independent of the toolkit that wrote the file: size,
    // number of distinct colours, and the spread of the grey levels.
    int code = 0;
    // The fields are read back below in the order of this format string: width, height, distinct
    // colours, deviation.
    const std::string facts = RunCommand("identify -format '%w %h %k %[fx:standard_deviation]' '" +
                                             (mScratch / "editor.png").string() + "'",
                                         code);
    ASSERT_EQ(code, 0) << facts;
    std::istringstream in(facts);
    int w = 0, h = 0, colours = 0;
    double spread = 0.0;
    in >> w >> h >> colours >> spread;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_GT(colours, 1) << "the editor image is one flat colour";
    // The deviation is on a scale where full intensity is 1, so this asks for a spread of one
    // percent. It catches an image with a few stray pixels, which the colour count alone would
    // accept.
    EXPECT_GT(spread, 0.01) << "the editor image is (nearly) blank";
}

TEST_F(TestSynth, SnapshotWithoutAnXServerFailsClearly)
{
    // Same host, DISPLAY removed for the child only.
    int code = 0;
    // The order of the redirections matters: stderr goes to the pipe first, then stdout is
    // discarded, so the output holds error text alone. The paths written between literals are
    // macros that must expand to string literals.
    const std::string output =
        RunCommand("cd '" + mScratch.GetPath().string() + "' && env -u DISPLAY TAVORIN_ROOT='" +
                       mScratch.GetPath().string() + "' '" TAVORIN_TESTHOST_PATH "' snapshot '" +
                       TAVORIN_TESTPLUGIN_BUNDLE_PATH "' --out e.png 2>&1 >/dev/null",
                   code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("DISPLAY is not set"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(mScratch / "e.png"));
}

// The test synthesiser serves no remote console: the host says so as soon as
// the plug-in answers that it has no standalone-host link, rather than
// trying to reach a console for the whole of its connection patience (ten
// seconds), and it runs neither the line nor the command after it.
TEST_F(TestSynth, ConsoleOfAPluginWithoutOneFailsAtOnce)
{
    // Gives the run back through the reference and its duration as the result. The steady clock is
    // used because a change of the system time does not move it.
    const auto timed = [this](std::vector<std::string> args, SHostRun& run)
    {
        const auto start = std::chrono::steady_clock::now();
        run = Host("render", std::move(args));
        return std::chrono::steady_clock::now() - start;
    };
    SHostRun plain;
    // The baseline writes a file of another name, so that out.wav can exist afterwards only if the
    // console run wrote it.
    const auto loading = timed({"--out", "plain.wav"}, plain);
    ASSERT_EQ(plain.mExitCode, 0) << plain.mStderr;

    SHostRun run;
    const auto elapsed = timed({"--console", "list", "--out", "out.wav"}, run);
    EXPECT_EQ(run.mExitCode, 1);
    EXPECT_NE(run.mStderr.find("the plug-in offers no standalone-host link: it has no remote console"),
              std::string::npos)
        << run.mStderr;
    EXPECT_TRUE(LinesStartingWith(run.mStdout, "console ").empty()) << run.mStdout;
    EXPECT_FALSE(std::filesystem::exists(mScratch / "out.wav"));
    // A plain run's time (the plug-in loaded and rendered) and a margin for a
    // busy machine, well short of the connection patience.
    EXPECT_LT(elapsed, loading + std::chrono::seconds(4))
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms against "
        << std::chrono::duration_cast<std::chrono::milliseconds>(loading).count() << " ms for a plain run";
}
} // namespace
} // namespace Velkaro::IntegrationTests
