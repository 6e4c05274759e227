// A host saves a session and reopens it later: a new instance restored from
// the saved state, with or without the host writing back every parameter
// value it kept, plays what was heard before saving, at its level and pitch,
// also when the bundle has moved in between. A host's preset file
// (".vstpreset") of a changed state loads into a new instance as that state.

#include "HostRunner.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

constexpr int kRate = 48000;
// A4 from 0.1 s to 1.1 s; level and pitch are read while it sustains.
constexpr const char* kNote = "69:0.1:1.0:100";
constexpr double kFrom = 0.4;
constexpr double kTo = 1.0;

struct SHeard
{
    double mDecibels = -300.0;
    double mFrequency = 0.0;
};

SHeard Listen(const fs::path& file)
{
    const SWavFile wav = ReadWavFile(file);
    const auto from = static_cast<size_t>(kFrom * wav.mSampleRate);
    const auto to = static_cast<size_t>(kTo * wav.mSampleRate);
    return {RmsDecibels(wav.mSamples.at(0), from, to),
            PeriodicFrequency(wav.mSamples.at(0), from, to, wav.mSampleRate)};
}

// The first instance is tuned away from A4 and plays quieter than its
// preset: a new instance that only played its own preset would be heard at
// 440 Hz and louder.
const std::vector<std::string> kEdits = {"--set", "Master Tune=0.6", "--set", "Zone 1 Sample Volume=0.35"};

void ExpectHeardAsBefore(const SHeard& before, const SHeard& after, const std::string& label)
{
    EXPECT_NEAR(after.mDecibels, before.mDecibels, 0.5) << label << ": level";
    EXPECT_NEAR(after.mFrequency, before.mFrequency, before.mFrequency * 0.005) << label << ": pitch";
}

TEST(ProductStateRoundTrip, ReopenedStateSoundsAsSavedWithAndWithoutTheHostsValues)
{
    CScratchFolder scratch;
    std::vector<std::string> args = {
        "roundtrip", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", kNote,   "--duration", "1.5",
        "--rate",    std::to_string(kRate),       "--out",   "a4.wav"};
    args.insert(args.end(), kEdits.begin(), kEdits.end());
    const SHostRun run = RunHost(scratch, args);
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;

    const SHeard before = Listen(scratch / "a4-before.wav");
    ASSERT_GT(before.mDecibels, -40.0) << "the saved instance plays nothing";
    ASSERT_GT(std::abs(before.mFrequency - 440.0), 4.4) << "the saved instance's tuning is not heard";
    // "state": the state alone; "write-back": the host's saved values first.
    for (const char* phase : {"state", "write-back"})
        ExpectHeardAsBefore(before, Listen(scratch / ("a4-" + std::string(phase) + ".wav")), phase);
}

// A host saves a chosen program with edits as a VST3 preset file and loads
// it into a new instance: the new one plays the same samples and shows
// every value the first one showed.
TEST(ProductStateRoundTrip, AVstPresetFileOfAChangedStateLoadsIntoANewInstanceAsThatState)
{
    CScratchFolder scratch;
    std::vector<std::string> changes = {"--program", "33"};
    changes.insert(changes.end(), kEdits.begin(), kEdits.end());
    const auto render = [&](std::vector<std::string> extra, const std::string& file)
    {
        std::vector<std::string> args = {"render",     TAVORIN_PRODUCT_BUNDLE_PATH,
                                         "--notes",    kNote,
                                         "--duration", "1.5",
                                         "--rate",     "48000",
                                         "--out",      file};
        args.insert(args.end(), extra.begin(), extra.end());
        const SHostRun run = RunHost(scratch, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return ReadWholeFile(scratch / file);
    };
    std::vector<std::string> saving = changes;
    saving.insert(saving.end(), {"--save-state", "changed.vstpreset"});
    const std::string saved = render(saving, "saved.wav");
    ASSERT_TRUE(fs::exists(scratch / "changed.vstpreset"));
    EXPECT_EQ(ReadWholeFile(scratch / "changed.vstpreset").substr(0, 4), "VST3") << "not a VST3 preset file";
    const std::string loaded = render({"--load-state", "changed.vstpreset"}, "loaded.wav");
    const std::string plain = render({}, "plain.wav");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(loaded, saved) << "the loaded preset file does not play the saved state";
    EXPECT_NE(loaded, plain) << "the preset file changed nothing";

    const auto values = [&](std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"info", TAVORIN_PRODUCT_BUNDLE_PATH};
        args.insert(args.end(), extra.begin(), extra.end());
        const SHostRun run = RunHost(scratch, args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return LinesStartingWith(run.mStdout, "parameter ");
    };
    const std::vector<std::string> expected = values(changes);
    const std::vector<std::string> shown = values({"--load-state", "changed.vstpreset"});
    ASSERT_EQ(shown.size(), expected.size());
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != expected[i] && differing++ == 0)
            first = expected[i] + "\n  loaded: " + shown[i];
    EXPECT_EQ(differing, 0u) << "values differ from the saved instance's, the first:\n  saved: " << first;

    // A damaged preset file is refused with a message and no sound.
    const std::string bytes = ReadWholeFile(scratch / "changed.vstpreset");
    WriteWholeFile(scratch / "damaged.vstpreset", bytes.substr(0, 40));
    const SHostRun damaged =
        RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--load-state", "damaged.vstpreset",
                          "--notes", kNote, "--out", "damaged.wav"});
    EXPECT_EQ(damaged.mExitCode, 1);
    EXPECT_NE(damaged.mStderr.find("not a VST3 preset of this plug-in"), std::string::npos)
        << damaged.mStderr;
}

// The samples a state names are found again after the bundle moved: factory
// samples by their place below the factory root, not by where the bundle was.
TEST(ProductStateRoundTrip, StateFindsItsSamplesAfterTheBundleMoved)
{
    CScratchFolder scratch(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
    const fs::path first = scratch / "first/Tavorin.vst3";
    fs::create_directories(first.parent_path());
    CopyBundle(TAVORIN_PRODUCT_BUNDLE_PATH, first);

    std::vector<std::string> save = {"render",       first.string(), "--notes", kNote,
                                     "--duration",   "1.5",          "--rate",  std::to_string(kRate),
                                     "--save-state", "saved.state",  "--out",   "before.wav"};
    save.insert(save.end(), kEdits.begin(), kEdits.end());
    const SHostRun saved = RunHost(scratch, save);
    ASSERT_EQ(saved.mExitCode, 0) << saved.mStderr;

    const fs::path moved = scratch / "moved/Tavorin.vst3";
    fs::create_directories(moved.parent_path());
    fs::rename(first, moved);
    const SHostRun reopened =
        RunHost(scratch, {"render", moved.string(), "--notes", kNote, "--duration", "1.5", "--rate",
                          std::to_string(kRate), "--load-state", "saved.state", "--out", "after.wav"});
    ASSERT_EQ(reopened.mExitCode, 0) << reopened.mStderr;

    const SHeard before = Listen(scratch / "before.wav");
    ASSERT_GT(before.mDecibels, -40.0) << "the saved instance plays nothing";
    ExpectHeardAsBefore(before, Listen(scratch / "after.wav"), "moved bundle");
}

} // namespace
} // namespace Velkaro::IntegrationTests
