// The product bundle as built: the host finds the instrument in it and
// reports its buses.

#include "HostReport.h"
#include "HostRunner.h"
#include "WavFile.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace Velkaro::IntegrationTests
