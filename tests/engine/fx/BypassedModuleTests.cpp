/*
 * Checks that a bypassed effect module passes audio through unchanged and still presents a regular
 * parameter interface. One parameterised test fills known inputs, processes a single block and
 * compares the outputs sample by sample for each channel layout. A second test reads the names,
 * counts and limits of the keyboard zone variant.
 */
#include "engine/fx/BypassedModule.h"
#include "engine/fx/KeyboardZoneFXBypassedModule.h"

#include "dsplib/framework/AudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Velkaro::Testing
{
namespace
{

constexpr uint32_t kBypassBlockFrames = 8;

struct CopyCase
{
    const char* label;
    bool rightInput;  // input 1 present
    uint32_t outputs; // output channels in the block
};

class BypassedModuleCopy : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(BypassedModuleCopy, WritesEveryOutputFromItsInputOrTheMonoSource)
{
    const CopyCase& c = GetParam();
    engine::BypassedModule module;
    module.SetSampleRate(44100.0f);
    dsp::AudioBuffer inputs(3, kBypassBlockFrames);
    dsp::AudioBuffer outputs(2, kBypassBlockFrames);
    for (uint32_t i = 0; i < kBypassBlockFrames; ++i)
    {
        // The channels differ in sign and size, so a swapped or mixed copy cannot pass.
        inputs.GetChannel(0)[i] = 0.1f * static_cast<float>(i + 1);
        inputs.GetChannel(1)[i] = -0.2f * static_cast<float>(i + 1);
        inputs.GetChannel(2)[i] = 5.0f; // the modulation channel is not audio
        // NaN equals nothing, so an output sample that is never written fails the comparison, and
        // one that must stay untouched can be recognised.
        outputs.GetChannel(0)[i] = std::numeric_limits<float>::quiet_NaN();
        outputs.GetChannel(1)[i] = std::numeric_limits<float>::quiet_NaN();
    }
    // A missing right input is a null entry in the table, while the input count stays at 3. The
    // second output must then repeat input 0.
    float* inputTable[3] = {inputs.GetChannel(0), c.rightInput ? inputs.GetChannel(1) : nullptr,
                            inputs.GetChannel(2)};
    dsp::ProcessBlock block;
    block.mInputs = inputTable;
    block.mNumInputs = 3;
    block.mOutputs = outputs.GetChannels();
    // The buffer holds two channels in every case; only the count given to the module changes.
    block.mNumOutputs = c.outputs;
    block.mNumFrames = kBypassBlockFrames;
    ASSERT_TRUE(module.Process(block));
    for (uint32_t i = 0; i < kBypassBlockFrames; ++i)
    {
        EXPECT_EQ(outputs.GetChannel(0)[i], inputs.GetChannel(0)[i]);
        if (c.outputs > 1)
            EXPECT_EQ(outputs.GetChannel(1)[i], inputs.GetChannel(c.rightInput ? 1 : 0)[i]);
        else
            EXPECT_TRUE(std::isnan(outputs.GetChannel(1)[i])) << "a channel outside the block is not written";
    }
}

// The label becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Channels, BypassedModuleCopy,
                         ::testing::Values(CopyCase{"Stereo", true, 2}, CopyCase{"MonoSource", false, 2},
                                           CopyCase{"OneOutput", true, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BypassedModule, HasOneInertParameterAndNoNamePrefix)
{
    Processor::KeyboardZoneFXBypassedModule module;
    EXPECT_EQ(module.GetParameterCount(), 1u);
    EXPECT_EQ(module.GetParameterName(0), "BypassUselessParam");
    EXPECT_EQ(module.GetMaxInputs(), 3u);
    EXPECT_EQ(module.GetMaxOutputs(), 2u);
    // The parameter has no audible job, yet a value written to it must be accepted and read back.
    EXPECT_TRUE(module.SetParameter(0, 0.7f));
    EXPECT_FLOAT_EQ(module.GetParameter(0), 0.7f);
}

} // namespace
} // namespace Velkaro::Testing
