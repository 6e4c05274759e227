/*
 * Checks a module of twenty named parameters: their names and ranges, the values a fresh instance
 * starts with, the curves between the range ends, and the mask of changed parameters. A normalized
 * value from 0 to 1 goes in through SetParameter, and the parameter's record maps it to a plain
 * value within its range. A change also raises a per-parameter flag. Process gathers the flags
 * into the change mask and clears them, so tests of the mask must run a block before they read it.
 */
#include "engine/params/VoiceParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace Velkaro::Processor;
using Velkaro::dsp::ProcessBlock;

namespace
{

// A block without channels, as the synth and the zones run the module.
bool RunBlock(VoiceParams& params)
{
    ProcessBlock block;
    block.mNumFrames = 44;
    return params.Process(block);
}

} // namespace

TEST(VoiceParams, ReportsItsTwentyParametersUnderItsName)
{
    // Position in this list is the parameter index, so the order matters as much as the spelling.
    // The change mask tests use the same indices as bare numbers: 12 is FXDryWet, 19 is
    // VelFilterAmt.
    const char* const names[] = {
        "FilterFreq", "FilterRes",    "FilterEnvA",        "FilterEnvD",   "FilterEnvS",
        "FilterEnvR", "VCAEnvA",      "VCAEnvD",           "VCAEnvS",      "VCAEnvR",
        "LFORate",    "LFODelay",     "FXDryWet",          "LFOVCAAmt",    "VelVCAAmt",
        "Vibrato",    "FilterEnvAmt", "KeyboardFilterAmt", "LFOFilterAmt", "VelFilterAmt",
    };
    VoiceParams params("GlobalParams");
    // An assertion that ends the test here, so the loop below does not ask for names past the end
    // when the count is wrong.
    ASSERT_EQ(params.GetParameterCount(), 20u);
    static_assert(VoiceParams::kParameterCount == 20);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(params.GetParameterName(i), std::string("GlobalParams_") + names[i]) << i;
    EXPECT_EQ(params.GetMaxInputs(), 0u);
    EXPECT_EQ(params.GetMaxOutputs(), 0u);
    EXPECT_EQ(params.GetMaxSampleRate(), 192000.0f);
}

TEST(VoiceParams, RangesRunFromTheirLowEndToTheirHighEnd)
{
    struct Case
    {
        uint32_t index;
        float low;
        float high;
    };
    const Case cases[] = {
        {VoiceParams::kFilterFreq, 65.0f, 20000.0f}, {VoiceParams::kFilterRes, 0.0f, 1.0f},
        {VoiceParams::kFilterEnvA, 0.0001f, 15.0f},  {VoiceParams::kFilterEnvD, 0.001f, 9.0f},
        {VoiceParams::kFilterEnvS, 0.0f, 1.0f},      {VoiceParams::kFilterEnvR, 0.001f, 9.0f},
        {VoiceParams::kVCAEnvA, 0.0001f, 15.0f},     {VoiceParams::kVCAEnvD, 0.001f, 9.0f},
        {VoiceParams::kVCAEnvS, 0.0f, 1.0f},         {VoiceParams::kVCAEnvR, 0.001f, 9.0f},
        {VoiceParams::kLFORate, 0.1f, 10.0f},        {VoiceParams::kLFODelay, 0.0f, 2.0f},
        {VoiceParams::kFXDryWet, 0.0f, 100.0f},      {VoiceParams::kLFOVCAAmt, 0.0f, 1.0f},
        {VoiceParams::kVelVCAAmt, 0.0f, 1.0f},       {VoiceParams::kVibrato, 0.0f, 1.0f},
        {VoiceParams::kFilterEnvAmt, -1.0f, 1.0f},   {VoiceParams::kKeyboardFilterAmt, 0.0f, 1.0f},
        {VoiceParams::kLFOFilterAmt, 0.0f, 1.0f},    {VoiceParams::kVelFilterAmt, 0.0f, 1.0f},
    };
    VoiceParams params("Owned");
    for (const auto& c : cases)
    {
        // Scaled to the high end because float rounding grows with magnitude: 0.2 for the cutoff,
        // 0.00001 for a range that ends at 1.
        const float tolerance = 1e-5f * std::fabs(c.high);
        EXPECT_NEAR(params.GetParameterRecord(c.index).NormalizedToPlain(0.0f), c.low, tolerance) << c.index;
        EXPECT_NEAR(params.GetParameterRecord(c.index).NormalizedToPlain(1.0f), c.high, tolerance) << c.index;
        EXPECT_FALSE(params.GetParameterRecord(c.index).IsInverted()) << c.index;
    }
    // The linear records are linear in between.
    EXPECT_NEAR(params.GetParameterRecord(VoiceParams::kFXDryWet).NormalizedToPlain(0.25f), 25.0f, 1e-4f);
    // The range is two wide and starts at -1, so 0.75 gives -1 + 0.75 * 2 = 0.5.
    EXPECT_NEAR(params.GetParameterRecord(VoiceParams::kFilterEnvAmt).NormalizedToPlain(0.75f), 0.5f, 1e-6f);
}

TEST(VoiceParams, AFreshModuleStartsAtTheLowEndsExceptTheBipolarAmountAtItsCentre)
{
    struct Case
    {
        uint32_t index;
        float plain;
        float normalized;
    };
    const Case cases[] = {
        {VoiceParams::kFilterFreq, 65.0f, 0.0f},
        {VoiceParams::kFilterEnvA, 0.0001f, 0.0f},
        {VoiceParams::kLFORate, 0.1f, 0.0f},
        {VoiceParams::kFXDryWet, 0.0f, 0.0f},
        {VoiceParams::kLFODelay, 0.0f, 0.0f},
        {VoiceParams::kVibrato, 0.0f, 0.0f},
        // A start at -1 would give a fresh engine a full negative filter
        // envelope, and zero "Offsets" would not be neutral.
        {VoiceParams::kFilterEnvAmt, 0.0f, 0.5f},
    };
    VoiceParams params("Offsets");
    for (const auto& c : cases)
    {
        // Floats near 65 lie about 0.0000076 apart, so for the cutoff this tolerance accepts no
        // value but 65 itself.
        EXPECT_NEAR(params.GetParamValue(c.index), c.plain, 1e-6f) << c.index;
        EXPECT_NEAR(params.GetParameter(c.index), c.normalized, 1e-6f) << c.index;
        // Taking on the start values must not count as a change, or the first block would report
        // parameters nobody touched.
        EXPECT_FALSE(params.IsParameterChanged(c.index)) << c.index;
    }
}

TEST(VoiceParams, SettingTheCutoffToOneGivesTheTopOfItsRange)
{
    VoiceParams params("GlobalParams");
    params.SetParameter(VoiceParams::kFilterFreq, 1.0f);
    EXPECT_NEAR(params.GetParamValue(VoiceParams::kFilterFreq), 20000.0f, 0.05f);
}

// Half way along its control, each curved parameter sits where its curve's
// shape puts it: (e^(shape / 2) - 1) / (e^shape - 1) of its range.
TEST(VoiceParams, HalfWayAlongEachCurveFollowsItsShape)
{
    struct Case
    {
        uint32_t index;
        float plain;
    };
    // LFODelay, for example, fits a shape of 3: (4.4817 - 1) / (20.0855 - 1) = 0.18243, times its
    // range of 2 gives 0.36485. For the linear records the formula tends to one half as the shape
    // goes to 0, hence 50 and 0.
    const Case cases[] = {
        {VoiceParams::kFilterFreq, 3209.92f},  {VoiceParams::kFilterEnvA, 0.493993f},
        {VoiceParams::kFilterEnvD, 0.297305f}, {VoiceParams::kFilterEnvR, 0.297305f},
        {VoiceParams::kVCAEnvA, 0.493993f},    {VoiceParams::kVCAEnvD, 0.297305f},
        {VoiceParams::kVCAEnvR, 0.297305f},    {VoiceParams::kLFORate, 2.76252f},
        {VoiceParams::kLFODelay, 0.364851f},   {VoiceParams::kFXDryWet, 50.0f},
        {VoiceParams::kFilterEnvAmt, 0.0f},
    };
    VoiceParams params("GlobalParams");
    for (const Case& c : cases)
    {
        params.SetParameter(c.index, 0.5f);
        // The added 1 keeps the tolerance above zero for the amount whose expected value is 0.
        EXPECT_NEAR(params.GetParamValue(c.index), c.plain, 1e-4f * (1.0f + std::fabs(c.plain))) << c.index;
    }
}

TEST(VoiceParams, ChangeMaskFollowsTheChangesOfEachBlock)
{
    using Mask = VoiceParams::ChangeMask;
    struct Step
    {
        const char* what;
        void (*change)(VoiceParams&);
        unsigned long mask;
    };
    // The steps run in order on one module, so each depends on the state left before it: "same
    // value again" needs the cutoff still at 1. Bit i stands for parameter i, and a full reset
    // marks all twenty, even those already at their start value.
    const Step steps[] = {
        {"fresh", [](VoiceParams&) {}, 0x0},
        {"cutoff to 1", [](VoiceParams& p) { p.SetParameter(0, 1.0f); }, 0x1},
        {"no change", [](VoiceParams&) {}, 0x0},
        {"same value again", [](VoiceParams& p) { p.SetParameter(0, 1.0f); }, 0x0},
        {"two parameters",
         [](VoiceParams& p)
         {
             // Bits 3 and 19 together: 0x8 + 0x80000 = 0x80008.
             p.SetParameter(3, 0.2f);
             p.SetParameter(19, 0.9f);
         },
         0x80008},
        {"changed and back",
         [](VoiceParams& p)
         {
             // The flag records that a change happened, not a difference from the last block, so
             // returning to the start value still leaves bit 5 set.
             p.SetParameter(5, 0.4f);
             p.SetParameter(5, 0.0f);
         },
         0x20},
        {"plain value", [](VoiceParams& p) { p.SetParameterPlain(12, 50.0f); }, 0x1000},
        {"full reset", [](VoiceParams& p) { p.Reset(true); }, 0xFFFFF},
        {"soft reset", [](VoiceParams& p) { p.Reset(false); }, 0x0},
    };
    VoiceParams params("GlobalParams");
    EXPECT_EQ(params.GetChangeMask(), Mask());
    for (const auto& step : steps)
    {
        step.change(params);
        EXPECT_TRUE(RunBlock(params)) << step.what;
        EXPECT_EQ(params.GetChangeMask().to_ulong(), step.mask) << step.what;
    }
}

TEST(VoiceParams, TheMaskIsBuiltEvenForABlockItRefuses)
{
    VoiceParams params("GlobalParams");
    params.SetParameter(7, 0.5f);
    float buffer[4] = {};
    float* outputs[1] = {buffer};
    ProcessBlock block;
    block.mOutputs = outputs;
    // One output is more than the module's maximum of 0, which is why Process returns false.
    block.mNumOutputs = 1;
    block.mNumFrames = 4;
    EXPECT_FALSE(params.Process(block));
    // The mask is a copy that outlives the flags: bit 7 is still readable here although the flag
    // itself is already cleared.
    EXPECT_EQ(params.GetChangeMask().to_ulong(), 0x80ul);
    EXPECT_FALSE(params.IsParameterChanged(7)) << "the flags are cleared after the block";
}

TEST(VoiceParams, ASampleRateChangeMarksEveryParameterForTheNextBlock)
{
    VoiceParams params("GlobalParams");
    params.SetSampleRate(48000.0f);
    // This block uses up the flags of the first rate change. Without it they would still be
    // pending after the refused call, and the last expectation would fail.
    ASSERT_TRUE(RunBlock(params));
    EXPECT_TRUE(params.GetChangeMask().all());
    // Above the maximum of 192000, so it must leave every flag alone.
    params.SetSampleRate(250000.0f); // refused
    ASSERT_TRUE(RunBlock(params));
    EXPECT_TRUE(params.GetChangeMask().none());
}
