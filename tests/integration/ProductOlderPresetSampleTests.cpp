// A user preset saved by an older version names a factory sample by its whole
// path in the bundle that saved it. Loaded through the remote console into the
// product installed elsewhere, once that bundle is gone, it plays the sample
// the installed bundle ships.

#include "HostRunner.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

// A text of the archive: its byte length, a space, its bytes.
std::string Text(const std::string& bytes)
{
    return std::to_string(bytes.size()) + " " + bytes;
}

TEST(ProductOlderPresetSample, AWholePathIntoAGoneBundlePlaysTheInstalledBundlesSample)
{
    CScratchFolder scratch(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
    const fs::path bundle = scratch / "installed/Tavorin.vst3";
    fs::create_directories(bundle.parent_path());
    CopyBundle(TAVORIN_PRODUCT_BUNDLE_PATH, bundle);

    // The factory sound as a preset of the older version stores it.
    const std::string bank = "Samples/Factory/Basses/SawBass.wav";
    std::string preset = ReadWholeFile(bundle / "Contents/Resources/Presets/Tavorin/Factory/Basses/Saw Bass");
    const std::string named = " KeyboardZone1_SamplePath " + Text(bank);
    const std::size_t at = preset.find(named);
    ASSERT_NE(at, std::string::npos) << "the factory preset names no " << bank;
    preset.replace(at, named.size(),
                   " KeyboardZone1_SamplePath " + Text("/opt/gone/Tavorin.vst3/Contents/Resources/" + bank));
    const fs::path file = scratch / ".local/share/Velkaro/Presets/Tavorin/User/Older/Older Saw";
    fs::create_directories(file.parent_path());
    WriteWholeFile(file, preset);

    const SHostRun run = RunHost(scratch, {"render", bundle.string(), "--console", "load \"Older Saw\" Older",
                                           "--notes", "45:0.1:1.0:100", "--duration", "1.5", "--rate",
                                           "48000", "--save-state", "held.vstpreset", "--out", "older.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ConsoleReply(run.mStdout, "load \"Older Saw\" Older"), "") << run.mStdout;
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(scratch / "held.vstpreset"), "Older Saw", "Older"))
        << "the older preset plays";
    const SWavFile wav = ReadWavFile(scratch / "older.wav");
    ASSERT_FALSE(wav.mSamples.empty());
    const auto from = static_cast<size_t>(0.4 * wav.mSampleRate);
    const auto to = static_cast<size_t>(1.0 * wav.mSampleRate);
    EXPECT_GT(RmsDecibels(wav.mSamples.at(0), from, to), -40.0) << "the older preset plays nothing";
}

} // namespace
} // namespace Velkaro::IntegrationTests
