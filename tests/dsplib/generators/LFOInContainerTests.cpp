#include "GeneratorHarness.h"

#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/generators/LFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace Velkaro::dsp
{
namespace
{

using testing::BlockHarness;

// The shape an effect uses an LFO in: a container named "Phaser" with one
// LFO member named "LFO", switched to stereo and control rate through the
// flat index space.
class LfoHost : public ModuleContainer<LFO>
{
public:
    LfoHost() : ModuleContainer("Phaser", 2, 2, {}, std::forward_as_tuple("LFO"))
    {
        SetParameter(LFO::kStereo, 1.0f);
        SetParameter(IGenerator::kControlRate, 1.0f);
        SetParameterPlain(IGenerator::kRateUnSynced, 375.0f / 48.0f);
        SetParameterPlain(LFO::kStereoSpread, 180.0f);
    }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool Prepare(ProcessBlock&) noexcept override { return true; }
    bool ProcessImpl(ProcessBlock& block) noexcept override { return GetMember<0>().Process(block); }
};

TEST(LFOInContainerTest, ReportsItsParametersUnderTheContainersAndItsOwnName)
{
    LfoHost host;
    EXPECT_EQ(host.GetParameterCount(), LFO::kParameterCount);
    EXPECT_EQ(host.GetParameterName(LFO::kSmooth), "Phaser_LFO_Smooth");
    EXPECT_EQ(host.GetParameterName(IGenerator::kMode), "Phaser_LFO_Mode");
}

TEST(LFOInContainerTest, RendersStereoAtControlRateWhenSwitchedThroughTheContainer)
{
    LfoHost host;
    host.SetSampleRate(48000.0f);
    BlockHarness h(2, 2, GetEngineBlockSize(48000.0f));
    for (int block = 0; block < 64; ++block)
    {
        std::fill_n(h.Output(0), 48, 5.0f);
        std::fill_n(h.Output(1), 48, 5.0f);
        ASSERT_TRUE(host.Process(h.Block()));
        const float expected =
            std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(block % 128) / 128.0f);
        EXPECT_NEAR(h.Output(0)[0], expected, 1e-5f) << block;
        EXPECT_NEAR(h.Output(1)[0], -expected, 1e-5f) << block;
        EXPECT_EQ(h.Output(0)[1], 5.0f);
        EXPECT_EQ(h.Output(1)[1], 5.0f);
    }
}

} // namespace
} // namespace Velkaro::dsp
