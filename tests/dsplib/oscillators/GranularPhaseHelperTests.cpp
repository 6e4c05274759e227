/*
 * Checks when the phase helper starts grain cycles and where its parameters land inside a
 * container module. CycleStarts runs the helper block by block and turns its trigger buffer into
 * absolute sample positions, and the rate tests compare the distances between them with the
 * expected period. The container test builds a module from Unison and the helper and checks names,
 * index offsets and the link from an own record to a member's parameter.
 */
#include "OscillatorTestRig.h"

#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/oscillators/GranularPhaseHelper.h"
#include "dsplib/oscillators/GranularTables.h"
#include "dsplib/oscillators/Unison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

using testing::ChannelRig;

constexpr float kGranularPhaseHelperRate = 48000.0f;
constexpr uint32_t kGranularPhaseHelperFrames = 48;

// Sample indices of the cycle-start marks over `blocks` blocks.
std::vector<size_t> CycleStarts(GranularPhaseHelper& helper, ChannelRig& rig, int blocks)
{
    std::vector<size_t> starts;
    for (int b = 0; b < blocks; ++b)
    {
        EXPECT_TRUE(helper.Process(rig.Block()));
        // A nonzero entry marks a start. An entry at sample 5 of block 2 becomes 2 x 48 + 5 = 101,
        // so distances stay right across block borders.
        for (uint32_t i = 0; i < kGranularPhaseHelperFrames; ++i)
            if (helper.GetTriggerBuffer()[i] != 0.0f)
                starts.push_back(static_cast<size_t>(b) * kGranularPhaseHelperFrames + i);
    }
    return starts;
}

TEST(GranularPhaseHelperTest, StartsGrainsAtTheFreeRate)
{
    for (const float hz : {10.0f, 100.0f, 250.0f})
    {
        GranularPhaseHelper helper;
        helper.SetParameterPlain(IGenerator::kMode, 1.0f);
        helper.SetParameterPlain(IGenerator::kRateUnSynced, hz);
        helper.SetSampleRate(kGranularPhaseHelperRate);
        ChannelRig rig{1, 0, kGranularPhaseHelperFrames};
        // 2000 blocks are 96000 samples, or 2 seconds. At 10 Hz the period is 4800 samples, which
        // leaves about 20 starts to compare.
        const std::vector<size_t> starts = CycleStarts(helper, rig, 2000);
        ASSERT_GE(starts.size(), 3u) << hz;
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), kGranularPhaseHelperRate / hz, 1.0)
                << hz;
    }
}

TEST(GranularPhaseHelperTest, GrainRateListStepsFromTwoBarsToA256th)
{
    GranularPhaseHelper helper;
    helper.UseGrainRates();
    ASSERT_EQ(helper.GetSyncTable().size(), granular::kSyncedRates.size());
    EXPECT_EQ(helper.GetParameterRecord(IGenerator::kRateSynced).GetStepCount(), 10.0f);
    struct Case
    {
        float index;
        double bars;
    };
    // Each step halves the length, from 2 bars at index 0 to 1/256 at index 9. Index 42 lies past
    // the end and is held at the last entry.
    const Case cases[] = {{3, 0.25}, {5, 1.0 / 16}, {9, 1.0 / 256}, {42, 1.0 / 256}};
    for (const Case& c : cases)
    {
        helper.SetParameterPlain(IGenerator::kMode, 1.0f);
        helper.SetParameter(IGenerator::kMidiSync, 1.0f);
        helper.SetParameterPlain(IGenerator::kRateSynced, c.index);
        helper.SetSampleRate(kGranularPhaseHelperRate);
        ChannelRig rig{1, 0, kGranularPhaseHelperFrames};
        rig.Block().mTempo = 120.0f;
        const std::vector<size_t> starts = CycleStarts(helper, rig, 1200);
        ASSERT_GE(starts.size(), 2u) << c.index;
        // At 120 beats a minute a bar lasts 2 seconds, or 96000 samples: index 3 gives 24000 and
        // index 9 gives 375. The 57600 samples rendered hold at least two starts even at the
        // longest of these periods.
        const double period = c.bars * 4.0 * 60.0 / 120.0 * kGranularPhaseHelperRate; // four beats a bar
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), period, 1.0) << c.index;
    }
}

TEST(GranularPhaseHelperTest, HasOnlyTheGeneratorParameters)
{
    GranularPhaseHelper helper;
    EXPECT_EQ(helper.GetParameterCount(), GranularPhaseHelper::kParameterCount);
    EXPECT_EQ(helper.GetParameterName(3), "GranularPhaseHelper_RateSynced");
    EXPECT_EQ(helper.GetMaxInputs(), 1u);
    EXPECT_EQ(helper.GetMaxOutputs(), 0u);
}

// The oscillator's container shape: Unison at indices 0..6, the phase helper
// at 7..19, own records from 20.
class GranularContainer : public ModuleContainer<Unison, GranularPhaseHelper>
{
public:
    // The two tuples at the end hold the constructor arguments of the members in template order: 8
    // for Unison, none for the helper.
    GranularContainer()
        : ModuleContainer("SampleGranularOsc", 32, 3, {"Own0", "Own1"}, std::forward_as_tuple(8u),
                          std::tuple<>{})
    {
        // Own record 0, which is index 20 of the container, drives the unison's stereo parameter.
        // The link takes the own index, not the container's.
        AddLinkedIndex(0, Unison::kStereo);
    }

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool ProcessImpl(ProcessBlock&) noexcept override { return true; }
    bool Prepare(ProcessBlock&) noexcept override { return true; }
};

TEST(GranularPhaseHelperTest, ContainerPlacesUnisonThenHelperThenOwnRecords)
{
    GranularContainer osc;
    // 7 unison parameters, 13 of the helper and 2 own records.
    EXPECT_EQ(osc.GetParameterCount(), 22u);
    EXPECT_EQ(osc.GetParameterName(3), "SampleGranularOsc_Unison_Stereo");
    EXPECT_EQ(osc.GetParameterName(7 + IGenerator::kRateSynced),
              "SampleGranularOsc_GranularPhaseHelper_RateSynced");
    EXPECT_EQ(osc.GetParameterName(20), "SampleGranularOsc_Own0");
    // The write goes to the own record and must show up in the member through the link.
    osc.SetParameterPlain(20, 0.25f);
    EXPECT_FLOAT_EQ(osc.GetMember<0>().GetParameter(Unison::kStereo), 0.25f);
    // The constructor switched the unison on.
    EXPECT_FLOAT_EQ(osc.GetParameter(Unison::kOn), 1.0f);
}

} // namespace
} // namespace Velkaro::dsp
