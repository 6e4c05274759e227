// The instrument on a machine with a tuning master running: the test host
// starts against the built bundle with the stand-in master library
// (tests/support/TuningMasterStandIn.cpp) on its library path, as the
// system loader finds the master's client library there, and the notes it
// renders sound at the master's tuning; the note the master drops stays
// silent. Without the library on the path the same notes play in equal
// temperament, the dropped note among them.
#include "BundleHost.h"
#include "HostRunner.h"
#include "WavFile.h"

#include "tests/support/TuningMasterStandIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::IntegrationTests;

constexpr int kRate = 48000;
constexpr double kNoteSeconds = 0.4;
constexpr double kNoteSpacing = 0.5;
constexpr double kAudibleRms = 3e-3;
// Samples load in the background after start-up; the offline render runs
// faster than that loading.
constexpr double kSettleSeconds = 5.0;
// The master's moves are 40 and 50 cents; a pitch within 8 cents of the
// expected one tells them apart from equal temperament and from each other.
constexpr double kCentsTolerance = 8.0;

// Odd and even notes (the master moves them apart), and the one it drops.
const std::vector<int>& Notes()
{
    static const std::vector<int> notes = {57, 64, 69, 76, TuningMasterStandIn::kFilteredNote, 81};
    return notes;
}

double EqualHz(int note)
{
    return 440.0 * std::exp2((note - 69) / 12.0);
}

struct SMasterCase
{
    const char* mName;
    bool mMasterOnPath;
};

class ProductTuningMaster : public testing::TestWithParam<SMasterCase>
{
protected:
    // The host session's notes, rendered to mono.
    std::vector<float> RenderNotes() const
    {
        std::string list;
        for (size_t i = 0; i < Notes().size(); ++i)
            list += (list.empty() ? "" : ",") + std::to_string(Notes()[i]) + ":" +
                    std::to_string(0.25 + kNoteSpacing * static_cast<double>(i)) + ":" +
                    std::to_string(kNoteSeconds) + ":100";
        const std::string seconds =
            std::to_string(0.25 + kNoteSpacing * static_cast<double>(Notes().size()) + 0.5);
        // Without the master the library path still names a folder, one
        // that holds no master library.
        const std::string libraryPath =
            GetParam().mMasterOnPath ? std::string(TAVORIN_TUNING_MASTER_DIR) : mScratch.GetPath().string();
        const SHostRun run = RunHostWithEnvironment(
            mScratch,
            {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--notes", list, "--duration", seconds, "--rate",
             std::to_string(kRate), "--out", "out.wav", "--settle", std::to_string(kSettleSeconds)},
            {"LD_LIBRARY_PATH=" + libraryPath});
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        const SWavFile wav = ReadWavFile(mScratch / "out.wav");
        EXPECT_EQ(wav.mChannels, 2);
        std::vector<float> mono(wav.GetFrames());
        for (size_t i = 0; i < mono.size() && wav.mSamples.size() == 2; ++i)
            mono[i] = static_cast<float>(0.5 * (wav.mSamples[0][i] + wav.mSamples[1][i]));
        return mono;
    }

    CScratchFolder mScratch;
};

TEST_P(ProductTuningMaster, NotesSoundAtTheTuningOfTheMasterFoundOnTheLibraryPath)
{
    const std::vector<float> mono = RenderNotes();
    for (size_t i = 0; i < Notes().size(); ++i)
    {
        const int note = Notes()[i];
        SCOPED_TRACE("note " + std::to_string(note));
        // The steady part of the note: past the attack, before the release.
        const auto from = static_cast<size_t>((0.25 + kNoteSpacing * static_cast<double>(i) + 0.05) * kRate);
        const size_t length = 16384; // 0.34 s
        ASSERT_LE(from + length, mono.size());
        const double level = Rms(mono, from, from + length);
        if (GetParam().mMasterOnPath && note == TuningMasterStandIn::kFilteredNote)
        {
            EXPECT_LT(level, kAudibleRms * 0.1) << "the note the master drops sounded";
            continue;
        }
        ASSERT_GT(level, kAudibleRms);
        const double expected = GetParam().mMasterOnPath ? TuningMasterStandIn::Hz(note) : EqualHz(note);
        const double heard = DominantFrequency(mono, kRate, from, length);
        EXPECT_NEAR(1200.0 * std::log2(heard / expected), 0.0, kCentsTolerance)
            << "heard " << heard << " Hz, expected " << expected << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, ProductTuningMaster,
                         testing::Values(SMasterCase{"MasterRunning", true}, SMasterCase{"NoMaster", false}),
                         [](const testing::TestParamInfo<SMasterCase>& info) { return info.param.mName; });

} // namespace
