/*
 * Feeds one block five engine blocks long to an effect and requires exactly the samples a second,
 * equally configured instance gives when the rig plays the same noise. Each case carries a factory
 * instead of an instance, so the two start with equal settings and separate state. The rig's run
 * comes first and supplies the expected output; the long block is then assembled by hand and
 * passed to Process in a single call.
 */
#include "dsplib/effects/BitCrusher.h"
#include "dsplib/effects/MultiModeBiquad.h"
#include "dsplib/effects/ParamEq.h"
#include "dsplib/effects/TubeScreamer808.h"

#include "EffectTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using namespace effecttest;

// A block longer than the engine block the effect sized its buffers for is
// processed as consecutive engine blocks: the same output as the engine's own
// block sequence, and no write past the work buffers.
struct OversizedCase
{
    const char* what;
    // Called twice per test, once for the reference and once for the effect under test. It must
    // return a module with all its parameters set, as the test itself adds only the sample rate.
    std::function<std::unique_ptr<UnitModule>()> make;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's label;
// without it a failing parameter would be shown as raw bytes.
void PrintTo(const OversizedCase& c, std::ostream* os)
{
    *os << c.what;
}

class EffectOversizedBlock : public ::testing::TestWithParam<OversizedCase>
{
};

TEST_P(EffectOversizedBlock, IsProcessedAsConsecutiveEngineBlocks)
{
    constexpr float kOversizedBlockRate = 48000.0f;
    // The long block is an exact multiple of n, so no shorter block is left over at its end.
    const uint32_t n = GetEngineBlockSize(kOversizedBlockRate);
    constexpr uint32_t kBlocks = 5;
    // The channels get different noise, so an effect that swapped them or wrote one to both
    // outputs would fail.
    const std::vector<float> left = Noise(n * kBlocks, 0.6f, 1);
    const std::vector<float> right = Noise(n * kBlocks, 0.6f, 2);

    std::unique_ptr<UnitModule> reference = GetParam().make();
    reference->SetSampleRate(kOversizedBlockRate);
    EffectRig rig(reference->GetMaxInputs(), kOversizedBlockRate);
    const Stereo expected = rig.Run(*reference, left, right);

    std::unique_ptr<UnitModule> effect = GetParam().make();
    effect->SetSampleRate(kOversizedBlockRate);
    // Channels 0 and 1 take the audio. The buffer still has a channel for each further input the
    // effect declares, to match the mNumInputs given below.
    AudioBuffer in(effect->GetMaxInputs(), n * kBlocks);
    AudioBuffer out(2, n * kBlocks);
    std::copy(left.begin(), left.end(), in.GetChannel(0));
    std::copy(right.begin(), right.end(), in.GetChannel(1));
    ProcessBlock block;
    block.mInputs = in.GetChannels();
    block.mOutputs = out.GetChannels();
    block.mNumInputs = effect->GetMaxInputs();
    block.mNumOutputs = 2;
    block.mNumFrames = n * kBlocks;
    // Fatal on failure, since comparing the output of a refused block would say nothing.
    ASSERT_TRUE(effect->Process(block));
    // Compared without a tolerance: filter state must cross each inner block edge just as it does
    // between separate Process calls, and one lost or repeated step shows up.
    EXPECT_EQ(std::vector<float>(out.GetChannel(0), out.GetChannel(0) + n * kBlocks), expected.left)
        << GetParam().what;
    EXPECT_EQ(std::vector<float>(out.GetChannel(1), out.GetChannel(1) + n * kBlocks), expected.right)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectOversizedBlock,
    ::testing::Values(OversizedCase{"overdrive",
                                    []
                                    {
                                        auto pedal = std::make_unique<TubeScreamer808>();
                                        pedal->SetParameter(TubeScreamer808::kDryWet, 0.8f);
                                        pedal->SetParameter(TubeScreamer808::kDrive, 0.6f);
                                        pedal->SetParameter(TubeScreamer808::kLevel, 0.7f);
                                        return std::unique_ptr<UnitModule>(std::move(pedal));
                                    }},
                      OversizedCase{"bit crusher",
                                    []
                                    {
                                        auto crusher = std::make_unique<BitCrusher>();
                                        crusher->SetParameterPlain(BitCrusher::kWet, 0.9f);
                                        crusher->SetParameterPlain(BitCrusher::kBitdepth, 5.0f);
                                        crusher->SetParameterPlain(BitCrusher::kDownsample, 3.0f);
                                        return std::unique_ptr<UnitModule>(std::move(crusher));
                                    }},
                      OversizedCase{"biquad",
                                    []
                                    {
                                        auto filter = std::make_unique<MultiModeBiquad>("MultiModeBiquad");
                                        filter->SetParameterPlain(MultiModeBiquad::kMode, 9.0f);
                                        filter->SetParameterPlain(MultiModeBiquad::kFreq, 900.0f);
                                        filter->SetParameterPlain(MultiModeBiquad::kQ, 3.0f);
                                        filter->SetParameterPlain(MultiModeBiquad::kStereo, 1.0f);
                                        return std::unique_ptr<UnitModule>(std::move(filter));
                                    }},
                      OversizedCase{"equaliser", []
                                    {
                                        auto eq = std::make_unique<ParamEq>("ParamEq");
                                        // Peak band 1 is already on after construction, so its
                                        // settings are enough to make it audible; the high-pass
                                        // gets its switch set explicitly.
                                        eq->SetParameterPlain(ParamEq::kPeakCutoff1, 1000.0f);
                                        eq->SetParameterPlain(ParamEq::kPeakGain1, 6.0f);
                                        eq->SetParameterPlain(ParamEq::kPeakBandwidth1, 1.0f);
                                        // Its glides step once per call (before the block), so
                                        // smoothing mode stays off here.
                                        eq->SetParameter(ParamEq::kHPOn, 1.0f);
                                        eq->SetParameterPlain(ParamEq::kHPCutoff, 80.0f);
                                        eq->SetParameterPlain(ParamEq::kHPQ, 0.7f);
                                        return std::unique_ptr<UnitModule>(std::move(eq));
                                    }}));

} // namespace
} // namespace Velkaro::dsp
