// A host saves a session and reopens it later: a new instance restored from
// the saved state, with or without the host writing back every parameter
// value it kept, plays what was heard before saving, at its level and pitch,
// also when the bundle has moved in between.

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

// The samples a state names are found again after the bundle moved: factory
// samples by their place below the factory root, not by where the bundle was.
TEST(ProductStateRoundTrip, StateFindsItsSamplesAfterTheBundleMoved)
{
    CScratchFolder scratch;
    const fs::path first = scratch / "first/Tavorin.vst3";
    fs::create_directories(first.parent_path());
    fs::copy(TAVORIN_PRODUCT_BUNDLE_PATH, first, fs::copy_options::recursive);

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
