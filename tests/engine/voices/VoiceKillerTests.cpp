/*
 * Runs a voice killer block by block and checks what it does to the output buffers in its three
 * states: untouched in pass-through, a linear 6 ms fade, then exact zeros. The state is set as a
 * float parameter, 0, 1 or 2, and the killer moves from fading to silent by itself. SetUpAt has to
 * come first in a test, since it creates the harness and fixes the block size for the rate. Fades
 * are measured as output divided by input, with one gain for each sample.
 */
#include "engine/voices/VoiceKiller.h"

#include "dsplib/framework/EngineBlockSize.h"
#include "tests/engine/voices/VoiceStageHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::VoiceStageHarness;

// A killer with a voice signal (0.5 left, -0.25 right) on its inputs and
// different values (3) on its outputs, so a test sees what it writes.
class VoiceKillerTest : public ::testing::Test
{
protected:
    void SetUpAt(float rate)
    {
        mBlock = GetEngineBlockSize(rate);
        // Room for four blocks lets a test pass more than one block at a time; frame counts must
        // stay within 4 * mBlock.
        mHarness = std::make_unique<VoiceStageHarness>(2, 2, 4 * mBlock);
        mKiller.SetSampleRate(rate);
    }

    // One block; returns true when the outputs were left alone.
    bool RunBlock(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
        {
            mHarness->Input(0)[i] = 0.5f;
            mHarness->Input(1)[i] = -0.25f;
            mHarness->Output(0)[i] = 3.0f;
            mHarness->Output(1)[i] = 3.0f;
        }
        mHarness->Run(mKiller, frames);
        // The input never exceeds 0.5 in size and the gain never exceeds 1, so no processed sample
        // can equal 3 by chance.
        for (uint32_t i = 0; i < frames; ++i)
            if (mHarness->Output(0)[i] != 3.0f || mHarness->Output(1)[i] != 3.0f)
                return false;
        return true;
    }

    // Left gains (output / input) of blocks run until the killer is silent.
    std::vector<float> FadeGains(uint32_t frames, int maxBlocks = 100)
    {
        std::vector<float> gains;
        // The block in which the killer turns silent is still collected whole, so the result is a
        // whole number of blocks. It is empty if the killer was silent already, and maxBlocks ends
        // a fade that never finishes.
        for (int block = 0; block < maxBlocks && mKiller.GetState() != VoiceKiller::kSilent; ++block)
        {
            RunBlock(frames);
            for (uint32_t i = 0; i < frames; ++i)
                gains.push_back(mHarness->Output(0)[i] / 0.5f);
        }
        return gains;
    }

    // Lives as long as the fixture: a second SetUpAt replaces the harness but not the killer, so
    // loops over rates or sizes reset it themselves.
    VoiceKiller mKiller{"VoiceKiller"};
    std::unique_ptr<VoiceStageHarness> mHarness;
    uint32_t mBlock = 0;
};

TEST_F(VoiceKillerTest, PassThroughNeverTouchesASoundingVoice)
{
    SetUpAt(48000.0f);
    // Even copying the input across would fail here, because the outputs must keep their old
    // values.
    for (int block = 0; block < 500; ++block)
        ASSERT_TRUE(RunBlock(mBlock)) << "block " << block;
    EXPECT_EQ(mKiller.GetState(), VoiceKiller::kPassThrough);
}

TEST_F(VoiceKillerTest, FadesLinearlyToSilenceInSixMillisecondsThenReportsSilent)
{
    struct Case
    {
        float rate;
    };
    const Case cases[] = {{44100.0f}, {48000.0f}, {96000.0f}, {22050.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate);
        SetUpAt(c.rate);
        mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
        // The length of the fade in samples need not be whole: 264.6 at 44100 Hz.
        const double samplesPerUnit = 0.006 * c.rate;
        const std::vector<float> gains = FadeGains(mBlock);
        // Index of the first sample whose ideal gain is 0 or less. At 44100 Hz this is ceil(263.6)
        // = 264: sample 263 still has 1 - 264 / 264.6, about 0.002, and the next step would go
        // below 0.
        const auto zeroAt = static_cast<size_t>(std::ceil(samplesPerUnit - 1.0));
        ASSERT_GT(gains.size(), zeroAt);
        for (size_t k = 0; k < zeroAt; ++k)
            ASSERT_NEAR(gains[k], 1.0 - (k + 1) / samplesPerUnit, 1e-5) << "sample " << k;
        // The ramp lands exactly on 0 at the step that would cross it (one
        // step later when the float rounding left a sliver above 0).
        size_t firstZero = zeroAt;
        while (firstZero < gains.size() && gains[firstZero] != 0.0f)
            ++firstZero;
        EXPECT_LE(firstZero, zeroAt + 1);
        for (size_t k = zeroAt; k < gains.size(); ++k)
            ASSERT_LE(gains[k], 1e-5f) << "sample " << k;
        for (size_t k = firstZero; k < gains.size(); ++k)
            ASSERT_EQ(gains[k], 0.0f) << "sample " << k;
        // State moves to 2 in the block in which the ramp lands on 0.
        EXPECT_EQ(gains.size(), (firstZero / mBlock + 1) * mBlock);
        EXPECT_EQ(mKiller.GetState(), VoiceKiller::kSilent);
        mKiller.Reset(true);
    }
}

TEST_F(VoiceKillerTest, SilentStateWritesExactZerosWhateverTheInput)
{
    SetUpAt(44100.0f);
    // Goes straight from pass-through to silent, with no fade before it.
    mKiller.SetPlainParameter(VoiceKiller::kState, 2.0f);
    for (int block = 0; block < 5; ++block)
    {
        RunBlock(mBlock);
        for (uint32_t i = 0; i < mBlock; ++i)
        {
            ASSERT_EQ(mHarness->Output(0)[i], 0.0f);
            ASSERT_EQ(mHarness->Output(1)[i], 0.0f);
        }
    }
}

TEST_F(VoiceKillerTest, EveryNewFadeStartsFromFullLevel)
{
    SetUpAt(44100.0f);
    struct Case
    {
        const char* what;
        bool resetFirst;
    };
    const Case cases[] = {{"after silence", false}, {"after a reset", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
        FadeGains(mBlock);
        ASSERT_EQ(mKiller.GetState(), VoiceKiller::kSilent);
        // Without the reset the state goes directly from silent to fading, so the ramp has to be
        // rewound by the state change itself.
        if (c.resetFirst)
        {
            mKiller.Reset(false);
            EXPECT_EQ(mKiller.GetState(), VoiceKiller::kPassThrough);
            EXPECT_TRUE(RunBlock(mBlock));
        }
        mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
        const std::vector<float> gains = FadeGains(mBlock);
        ASSERT_FALSE(gains.empty());
        // A ramp left at its end would give 0 here; a fresh one gives about 0.996.
        EXPECT_NEAR(gains[0], 1.0 - 1.0 / 264.6, 1e-5);
        // The voice is reused: back to pass-through.
        mKiller.SetPlainParameter(VoiceKiller::kState, 0.0f);
        EXPECT_TRUE(RunBlock(mBlock));
    }
}

TEST_F(VoiceKillerTest, SettingFadeAgainDoesNotRestartIt)
{
    SetUpAt(44100.0f);
    mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
    RunBlock(mBlock);
    mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
    RunBlock(mBlock);
    // The second block continues the ramp, so its first sample has taken mBlock + 1 steps. A
    // restart would give 1 - 1 / 264.6 instead.
    EXPECT_NEAR(mHarness->Output(0)[0] / 0.5f, 1.0 - (mBlock + 1) / 264.6, 1e-5);
}

TEST_F(VoiceKillerTest, FadesEveryFrameOfOddAndOversizedBlocks)
{
    struct Case
    {
        uint32_t frames;
    };
    const Case cases[] = {{43}, {45}, {1}, {4 * 44}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "frames " << c.frames);
        SetUpAt(44100.0f);
        mKiller.Reset(true);
        mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
        // With one frame a block the fade needs 265 blocks, more than the default limit of 100.
        const std::vector<float> gains = FadeGains(c.frames, 400);
        ASSERT_GT(gains.size(), 264u);
        for (size_t k = 0; k < 264; ++k)
            ASSERT_NEAR(gains[k], 1.0 - (k + 1) / 264.6, 1e-5) << "sample " << k;
        EXPECT_EQ(gains[264], 0.0f);
    }
}

TEST_F(VoiceKillerTest, FadesInPlaceWhenGivenNoInputs)
{
    SetUpAt(44100.0f);
    mKiller.SetPlainParameter(VoiceKiller::kState, 1.0f);
    // The signal is placed in the outputs, which serve as both source and destination once the
    // inputs are removed.
    for (uint32_t i = 0; i < mBlock; ++i)
        mHarness->Output(0)[i] = mHarness->Output(1)[i] = 0.8f;
    ProcessBlock block = mHarness->Block(mBlock);
    block.mNumInputs = 0;
    block.mInputs = nullptr;
    EXPECT_TRUE(mKiller.Process(block));
    EXPECT_NEAR(mHarness->Output(0)[0], 0.8 * (1.0 - 1.0 / 264.6), 1e-5);
    // The last frame of the block has taken mBlock steps, and the right channel must follow the
    // same ramp as the left.
    EXPECT_NEAR(mHarness->Output(1)[mBlock - 1], 0.8 * (1.0 - mBlock / 264.6), 1e-5);
}

} // namespace
} // namespace Velkaro::dsp
