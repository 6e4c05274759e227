/*
 * Pins down the parameter layout, modulation wiring, starting values and sound of FXVariant, an
 * effect slot that holds eleven effects plus a type with no effect. Parameters are addressed by
 * flat index: one band per effect, then the slot's own controls, so a parameter added inside a
 * band shifts the numbers in the tables for the bands after it. Tests build their own slot, so a
 * value set in one can't leak into another. Layout tests read a slot straight after construction,
 * while sound tests also select a type and push blocks through a driver.
 */
#include "EffectSlotSupport.h"

#include "dsplib/framework/ModuleParameter.h"
#include "engine/fx/FXVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using engine::FXVariant;
using FXVariantSlot = FXVariant;

// OwnIndex turns a position among the slot's own controls into a flat index, here 222. Index 216,
// named FX1_DryWet, is a different control that sits at the end of the panner's band.
constexpr uint32_t kFXVariantDryWet = FXVariantSlot::OwnIndex(FXVariantSlot::kDryWet);
// This is flat index 223, the last one the slot answers to.
constexpr uint32_t kRateType = FXVariantSlot::OwnIndex(FXVariantSlot::kStereoPanRateType);
// Curve kinds are written here as plain numbers and compared with the kind a record reports, so
// they must stay in step with the codes of dsp::ModuleParameter. The discrete kind is the one
// taken from that class by name.
constexpr uint32_t kFXVariantLinear = 1;
constexpr uint32_t kFXVariantExponential = 4;
constexpr uint32_t kFXVariantBipolarExp = 5;
constexpr uint32_t kFXVariantReverse = 13;
constexpr uint32_t kFXVariantDiscrete = dsp::ModuleParameter::kDiscrete;

// Hands the caller a fresh slot that it owns. The name becomes the prefix of the parameter names,
// as in FX1_ModuleType.
std::unique_ptr<FXVariantSlot> FXVariantNewSlot(const char* name = "FX1")
{
    return std::make_unique<FXVariantSlot>(name);
}

// ---------------------------------------------------------------------------
// Local indices and names at every band boundary

class FXVariantIndex : public ::testing::TestWithParam<IndexCase>
{
};

// Builds a new slot for each row, so checking one index can't depend on what was done for another.
TEST_P(FXVariantIndex, NamesAndReachesTheOwningRecord)
{
    auto slot = FXVariantNewSlot();
    ExpectNamesAndReaches(*slot, GetParam());
}

// Each row gives a flat index, the full name expected there and whether a record answers to it.
// Rows sit mostly at the first and last index of a band, because a band that is one too long or
// too short shows up there first: 24 must still be the reverb's and 25 already the delay's. Index
// 224 is the first past the end, and it and the largest uint32_t must yield the bare prefix FX1_
// and reach nothing.
INSTANTIATE_TEST_SUITE_P(
    BandBoundaries, FXVariantIndex,
    ::testing::Values(
        IndexCase{0, "FX1_BypassUselessParam", true}, IndexCase{1, "FX1_Dattorro_Predelay", true},
        IndexCase{17, "FX1_Dattorro_Wet", true}, IndexCase{24, "FX1_Dattorro_SmoothTimeDelayCont", true},
        IndexCase{25, "FX1_Delay_DelayTimeMs", true}, IndexCase{37, "FX1_Delay_VibratoMaxAmount", true},
        IndexCase{38, "FX1_Chorus_DryWet", true}, IndexCase{53, "FX1_Chorus_HPFOn", true},
        IndexCase{54, "FX1_Flanger_Chorus_DryWet", true}, IndexCase{71, "FX1_Flanger_DepthFlanger", true},
        IndexCase{72, "FX1_Phaser_LFO_Mode", true}, IndexCase{94, "FX1_Phaser_Gain", true},
        IndexCase{100, "FX1_Phaser_LFOWaveform", true}, IndexCase{101, "FX1_TS808_DryWet", true},
        IndexCase{107, "FX1_TS808_ClippingLED", true}, IndexCase{108, "FX1_Compressor_Wet", true},
        IndexCase{110, "FX1_Compressor_InputGain", true},
        IndexCase{120, "FX1_Compressor_OutGainReduction", true},
        IndexCase{123, "FX1_Compressor_LevelMeasureReMs", true}, IndexCase{124, "FX1_BitCrusher_Wet", true},
        IndexCase{128, "FX1_BitCrusher_StereoBC", true}, IndexCase{129, "FX1_MultiModeFilter_Wet", true},
        IndexCase{134, "FX1_MultiModeFilter_CombFreq", true}, IndexCase{135, "FX1_ParamEq_Scale", true},
        IndexCase{183, "FX1_ParamEq_SmoothTimeMs", true}, IndexCase{184, "FX1_StereoPan_LFO_Mode", true},
        IndexCase{185, "FX1_StereoPan_LFO_MidiSync", true}, IndexCase{215, "FX1_StereoPan_Invert", true},
        IndexCase{216, "FX1_DryWet", true}, IndexCase{217, "FX1_ModuleType", true},
        IndexCase{218, "FX1_Bypass", true}, IndexCase{219, "FX1_CopyOnBypass", true},
        IndexCase{220, "FX1_CrossfadeOnBypass", true}, IndexCase{221, "FX1_FadeOnModuleChange", true},
        IndexCase{222, "FX1_Dry_Wet", true}, IndexCase{223, "FX1_StereoPan_LFOSimple_RateType", true},
        IndexCase{224, "FX1_", false}, IndexCase{0xFFFFFFFFu, "FX1_", false}));

// Uses two names other than the default, and both an own control (217) and an effect's parameter
// (110), so a prefix fixed to FX1 in either place would fail.
TEST(FXVariant, NamesCarryTheSlotsOwnName)
{
    EXPECT_EQ(FXVariantNewSlot("FX2")->GetParameterName(217), "FX2_ModuleType");
    EXPECT_EQ(FXVariantNewSlot("FX3")->GetParameterName(110), "FX3_Compressor_InputGain");
}

// Inputs 0 and 1 are shared, so the first private channel is 2. Each start is the previous one
// plus the number of channels the previous type keeps for itself: type 1 starts at 3 and type 2 at
// 11, so type 1 has eight. The last type starts at 44 and has three, which gives the 47 inputs.
// The table needs one entry for each of the kNumTypes types.
TEST(FXVariant, HasTheGlobalSlotsShape)
{
    auto slot = FXVariantNewSlot();
    EXPECT_EQ(slot->GetParameterCount(), 224u);
    EXPECT_EQ(slot->GetMaxInputs(), 47u);
    EXPECT_EQ(slot->GetMaxOutputs(), 2u);
    const uint32_t expected[] = {2, 3, 11, 19, 22, 25, 29, 33, 37, 40, 43, 44};
    for (uint32_t t = 0; t < FXVariantSlot::kNumTypes; ++t)
        EXPECT_EQ(slot->GetPrivateInputStart(t), expected[t]) << "type " << t;
}

// The chain's two signals land on the inputs each type reads them from.
TEST(FXVariant, ModulationChannelsReachEachTypesIntendedInputs)
{
    // A type's inputs 0 and 1 are the shared pair, so its input 2 is its first private channel.
    // That is why 2 is subtracted below: with a private start of 11, type input 2 lands on slot
    // channel 11 and type input 4 on channel 13.
    auto slot = FXVariantNewSlot();
    struct Expected
    {
        uint32_t type;
        uint32_t first;  // type input of the first signal
        uint32_t second; // type input of the second, or kNone
    };
    // Marks a type that takes no second signal; the equaliser is the one such row.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Rows must follow the order of kFirstSignalChannels, since the loop pairs them by position.
    // The panner's first entry is kNumInputs, one past the panner's own inputs, because that input
    // belongs to the wrapper around it.
    const Expected expected[] = {
        {FXVariantSlot::kReverb, dsp::Reverb::kWetInput, dsp::Reverb::kFirstCoreInput}, // the core's "Decay"
        {FXVariantSlot::kDelay, dsp::Delay::kWetInput, dsp::Delay::kVibratoInput},
        {FXVariantSlot::kChorus, dsp::Chorus::kDryWetInput, dsp::Chorus::kFeedbackInput},
        {FXVariantSlot::kFlanger, dsp::Chorus::kDryWetInput, dsp::Chorus::kRateInput},
        {FXVariantSlot::kPhaser, dsp::Phaser::kGainInput, dsp::Phaser::kRateInput},
        {FXVariantSlot::kTS808, dsp::TubeScreamer808::kDryWetInput, dsp::TubeScreamer808::kDriveInput},
        {FXVariantSlot::kCompressor, dsp::Compressor::kWetInput, dsp::Compressor::kReleaseInput},
        {FXVariantSlot::kBitCrusher, dsp::BitCrusher::kWetInput, dsp::BitCrusher::kBitdepthInput},
        {FXVariantSlot::kMultiModeFilter, dsp::MultiModeFilter::kWetInput, dsp::MultiModeFilter::kFreqInput},
        {FXVariantSlot::kParamEq, dsp::ParamEq::kScaleInput, kNone},
        {FXVariantSlot::kStereoPan, dsp::StereoPan::kNumInputs,
         dsp::StereoPan::kLfoInput}, // the wrapper's "DryWet"
    };
    // The loop indexes kFirstSignalChannels by row, so a length mismatch has to stop the test here
    // instead of reading past its end.
    ASSERT_EQ(std::size(expected), FXVariantSlot::kFirstSignalChannels.size());
    // Counts separately from i, because the list of second channels has no gap for the equaliser.
    // With eleven rows and one skipped, it should end at ten.
    std::size_t second = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const uint32_t start = slot->GetPrivateInputStart(expected[i].type);
        EXPECT_EQ(FXVariantSlot::kFirstSignalChannels[i], start + expected[i].first - 2)
            << "type " << expected[i].type;
        if (expected[i].second == kNone)
            continue;
        ASSERT_LT(second, FXVariantSlot::kSecondSignalChannels.size());
        EXPECT_EQ(FXVariantSlot::kSecondSignalChannels[second++], start + expected[i].second - 2)
            << "type " << expected[i].type;
    }
    // Catches surplus entries in kSecondSignalChannels, which the loop alone would never look at.
    EXPECT_EQ(second, FXVariantSlot::kSecondSignalChannels.size());
}

// ---------------------------------------------------------------------------
// "Dry_Wet" and "StereoPan_LFOSimple_RateType"

TEST(FXVariant, DryWetReachesTheMixOfAllElevenEffectsAndNothingElse)
{
    // Compares the full list of changed indices, so one link too many fails just as one too few
    // does. The equaliser is reached through its Scale (135) and the phaser through its Gain (94),
    // as the list has no wet control for them. The control's own index, 222, isn't in the list.
    auto slot = FXVariantNewSlot();
    const std::vector<uint32_t> changed = MemberIndicesChangedBy(*slot, kFXVariantDryWet, 0.3f);
    EXPECT_EQ(changed, (std::vector<uint32_t>{17, 27, 38, 54, 94, 101, 108, 124, 129, 135, 216}));
    for (const uint32_t i : changed)
        EXPECT_FLOAT_EQ(slot->GetParameter(i), 0.3f) << i;
    // Each follows its own curve: the reverb's bipolar exponential one.
    dsp::ModuleParameter& wet = SlotRecord(*slot, 17);
    // The links carry the normalised position, not the plain value. All eleven records read 0.3,
    // but what 0.3 means in plain terms is left to the curve of each record.
    EXPECT_FLOAT_EQ(wet.GetPlainValue(), wet.NormalizedToPlain(0.3f));
}

// One setting of the rate type control and the two panner values it must produce. The control has
// four kinds: 0 turns sync off, and 1 to 3 turn it on with synced type kind minus 1. A normalised
// value is multiplied by 3 and truncated, so 0.9 gives 2.7, kind 2, and thus sync on with synced
// type 1.
struct RateTypeCase
{
    float value;
    bool plain; // set through the plain-value path
    float midiSync;
    float rateSyncedType;
};

class FXVariantRateType : public ::testing::TestWithParam<RateTypeCase>
{
};

TEST_P(FXVariantRateType, SwitchesThePannersLfoRateMode)
{
    const RateTypeCase& c = GetParam();
    auto slot = FXVariantNewSlot();
    // Start from the opposite state, so a missed update shows.
    slot->SetParameterPlain(185, c.midiSync > 0.5f ? 0.0f : 1.0f);
    // An expected 0 starts from 2, and an expected 1 or 2 starts from 0, so the starting value
    // differs from the result in each case. Kind 0 must therefore write the synced type back to 0
    // as well as turn sync off.
    slot->SetParameterPlain(188, c.rateSyncedType > 0.5f ? 0.0f : 2.0f);
    // Both setters must report success even for out-of-range values and NaN, because such input is
    // held to a valid kind and not rejected.
    EXPECT_TRUE(c.plain ? slot->SetParameterPlain(kRateType, c.value)
                        : slot->SetParameter(kRateType, c.value));
    EXPECT_FLOAT_EQ(SlotRecord(*slot, 185).GetPlainValue(), c.midiSync);
    EXPECT_FLOAT_EQ(SlotRecord(*slot, 188).GetPlainValue(), c.rateSyncedType);
}

// The exact thirds guard against float error: 1/3 times 3 must still give kind 1 and not truncate
// to 0. On the plain path the value is the kind itself, so 2 means sync on with synced type 1, and
// 9 is held to 3.
INSTANTIATE_TEST_SUITE_P(
    Thirds, FXVariantRateType,
    ::testing::Values(RateTypeCase{0.0f, false, 0.0f, 0.0f}, RateTypeCase{1.0f / 3.0f, false, 1.0f, 0.0f},
                      RateTypeCase{2.0f / 3.0f, false, 1.0f, 1.0f}, RateTypeCase{1.0f, false, 1.0f, 2.0f},
                      // Between the thirds the kind is truncated, not rounded.
                      RateTypeCase{0.3f, false, 0.0f, 0.0f}, RateTypeCase{0.5f, false, 1.0f, 0.0f},
                      RateTypeCase{0.9f, false, 1.0f, 1.0f},
                      // Out of range and NaN are held to the kinds that exist.
                      RateTypeCase{1.7f, false, 1.0f, 2.0f}, RateTypeCase{-0.5f, false, 0.0f, 0.0f},
                      RateTypeCase{std::numeric_limits<float>::quiet_NaN(), false, 0.0f, 0.0f},
                      // The plain path names the kind directly.
                      RateTypeCase{0.0f, true, 0.0f, 0.0f}, RateTypeCase{2.0f, true, 1.0f, 1.0f},
                      RateTypeCase{3.0f, true, 1.0f, 2.0f}, RateTypeCase{9.0f, true, 1.0f, 2.0f}));

// The slot's exponential curves bend as their shapes say (negative shapes
// the other way).
TEST(FXVariant, ExponentialCurvesBendAsTheirShapesSay)
{
    // Each row gives an index, the two ends of the range and the shape. The ends are the same
    // whatever the shape, so the bend has to be checked between them. The range table further down
    // can't replace this: records 57 and 66 both have the exponential kind there, yet their shapes
    // are 3 and 4.
    const CurveCase cases[] = {
        {1, 0.0f, 0.2f, 3.0},         {15, 100.0f, 20000.0f, 6.0}, {16, 30.0f, 10000.0f, 6.0},
        {25, 2.0f, 2000.0f, 3.0},     {28, 20.0f, 10000.0f, 6.0},  {29, 250.0f, 20000.0f, 6.0},
        {41, 0.1f, 5.0f, 1.0},        {57, 0.005f, 10.0f, 3.0},    {58, 0.0f, 0.99f, -1.0},
        {66, 1000.0f, 20000.0f, 4.0}, {67, 30.0f, 800.0f, 4.0},    {74, 0.05f, 10.0f, 6.0},
        {95, 30.0f, 15000.0f, 6.0},   {98, 0.0f, 1.0f, 2.6},       {112, 0.01f, 1000.0f, 10.0},
        {113, 1.0f, 2000.0f, 3.0},    {115, 1.0f, 100.0f, 9.0},    {126, 1.0f, 80.0f, 3.0},
        {131, 20.0f, 20000.0f, 6.0},  {132, 0.5f, 15.0f, 5.0},     {134, 20.0f, 2000.0f, 6.0},
        {143, 50.0f, 500.0f, 6.0},
    };
    auto slot = FXVariantNewSlot();
    for (const CurveCase& c : cases)
        ExpectHalfwayOnCurve(*slot, c);
}

// ---------------------------------------------------------------------------
// Ranges the slot imposes

class FXVariantRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(FXVariantRecord, CarriesTheChainsRange)
{
    auto slot = FXVariantNewSlot();
    ExpectRecord(*slot, GetParam());
}

// The columns are index, curve kind, minimum, maximum, starting normalised value and starting
// plain value. Record 110 runs from -18 to 18 and starts at normalised 0, so its plain value is
// -18 and not the middle of the range. Record 125 is reversed, so normalised 0 gives its maximum,
// 16. In kAnyKind rows the two zeros only fill the range columns; record 8, for example, starts at
// 0.45. kAny leaves out one of the two starting values.
INSTANTIATE_TEST_SUITE_P(
    ImposedSettings, FXVariantRecord,
    ::testing::Values(
        // Reverb: plate core, then its own
        RecordCase{1, kFXVariantExponential, 0.0f, 0.2f, 0.0f, 0.0f},
        RecordCase{4, kFXVariantLinear, 0.0f, 0.925f, 0.0f, 0.0f}, RecordCase{8, kAnyKind, 0, 0, kAny, 0.45f},
        RecordCase{11, kFXVariantLinear, 0.1f, 1.5f, 0.0f, 0.1f},
        RecordCase{15, kFXVariantExponential, 100.0f, 20000.0f, 0.0f, 100.0f},
        RecordCase{16, kFXVariantExponential, 30.0f, 10000.0f, 0.0f, 30.0f},
        RecordCase{17, kFXVariantBipolarExp, 0.0f, 1.0f, 0.0f, 0.0f},
        // Delay
        RecordCase{25, kFXVariantExponential, 2.0f, 2000.0f, 0.0f, 2.0f},
        RecordCase{28, kFXVariantExponential, 20.0f, 10000.0f, 0.0f, 20.0f},
        RecordCase{29, kFXVariantExponential, 250.0f, 20000.0f, 0.0f, 250.0f},
        RecordCase{30, kFXVariantLinear, 0.0f, 0.2f, 0.0f, 0.0f}, RecordCase{37, kAnyKind, 0, 0, kAny, 15.0f},
        // Chorus
        RecordCase{39, kFXVariantLinear, 0.6f, 20.0f, 0.0f, 0.6f},
        RecordCase{40, kFXVariantLinear, 0.0f, 10.0f, 0.0f, 0.0f},
        RecordCase{41, kFXVariantExponential, 0.1f, 5.0f, 0.0f, 0.1f},
        RecordCase{42, kFXVariantLinear, 0.0f, 0.9f, 0.0f, 0.0f},
        RecordCase{45, kFXVariantDiscrete, 1.0f, 3.0f, 0.0f, 1.0f},
        RecordCase{50, kFXVariantLinear, 20.0f, 20000.0f, kAny, 10000.0f},
        RecordCase{52, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{53, kAnyKind, 0, 0, 0.0f, kAny},
        // Flanger: its chorus, then its own
        RecordCase{57, kFXVariantExponential, 0.005f, 10.0f, 0.0f, 0.005f},
        RecordCase{58, kFXVariantExponential, 0.0f, 0.99f, 0.0f, 0.0f},
        RecordCase{66, kFXVariantExponential, 1000.0f, 20000.0f, 0.0f, 1000.0f},
        RecordCase{67, kFXVariantExponential, 30.0f, 800.0f, 0.0f, 30.0f},
        RecordCase{68, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{69, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{70, kFXVariantLinear, 0.001f, 10.0f, 0.0f, 0.001f},
        RecordCase{71, kFXVariantLinear, 0.0f, 10.0f, 0.0f, 0.0f},
        // Phaser: its LFO, then its own
        RecordCase{74, kFXVariantExponential, 0.05f, 10.0f, 0.0f, 0.05f},
        RecordCase{75, kFXVariantDiscrete, 0.0f, 7.0f, 0.0f, 0.0f},
        RecordCase{95, kFXVariantExponential, 30.0f, 15000.0f, 0.0f, 30.0f},
        RecordCase{97, kFXVariantLinear, 0.0f, 0.99f, 0.0f, 0.0f},
        RecordCase{98, kFXVariantExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        RecordCase{99, kFXVariantLinear, 0.0f, 180.0f, 0.0f, 0.0f},
        // Overdrive
        RecordCase{106, kAnyKind, 0, 0, kAny, 16.0f},
        // Compressor
        RecordCase{110, kFXVariantLinear, -18.0f, 18.0f, 0.0f, -18.0f},
        RecordCase{111, kFXVariantBipolarExp, -36.0f, 36.0f, 0.0f, -36.0f},
        RecordCase{112, kFXVariantExponential, 0.01f, 1000.0f, 0.0f, 0.01f},
        RecordCase{113, kFXVariantExponential, 1.0f, 2000.0f, 0.0f, 1.0f},
        RecordCase{114, kFXVariantLinear, -80.0f, 0.0f, 0.0f, -80.0f},
        RecordCase{115, kFXVariantExponential, 1.0f, 100.0f, 0.0f, 1.0f},
        // Bit crusher: 16 bits at normalised 0
        RecordCase{125, kFXVariantReverse, 1.5f, 16.0f, 0.0f, 16.0f},
        RecordCase{126, kFXVariantExponential, 1.0f, 80.0f, 0.0f, 1.0f},
        RecordCase{127, kAnyKind, 0, 0, kAny, 36.0f},
        // Multimode filter
        RecordCase{131, kFXVariantExponential, 20.0f, 20000.0f, 0.0f, 20.0f},
        RecordCase{132, kFXVariantExponential, 0.5f, 15.0f, 0.0f, 0.5f},
        RecordCase{133, kFXVariantDiscrete, 12.0f, 36.0f, 0.0f, 12.0f},
        RecordCase{134, kFXVariantExponential, 20.0f, 2000.0f, 0.0f, 20.0f},
        // The crusher's and the overdrive's stereo settings: two positions,
        // both channels at the start.
        RecordCase{128, kFXVariantDiscrete, 0.0f, 1.0f, 1.0f, 1.0f},
        RecordCase{105, kFXVariantDiscrete, 0.0f, 1.0f, 1.0f, 1.0f},
        // Equaliser
        RecordCase{143, kFXVariantExponential, 50.0f, 500.0f, 0.0f, 50.0f},
        RecordCase{140, kFXVariantExponential, 20.0f, 20000.0f, 0.0f, 20.0f},
        RecordCase{137, kFXVariantExponential, 20.0f, 20000.0f, 1.0f, 20000.0f},
        RecordCase{141, kFXVariantLinear, 0.5f, 6.0f, kAny, 0.707f},
        RecordCase{138, kFXVariantLinear, 0.5f, 6.0f, kAny, 0.707f},
        RecordCase{144, kFXVariantLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{180, kFXVariantLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{145, kFXVariantLinear, 0.1f, 2.0f, 0.0f, 0.1f},
        RecordCase{181, kFXVariantLinear, 0.1f, 2.0f, 0.0f, 0.1f},
        RecordCase{179, kFXVariantExponential, 1000.0f, 10000.0f, 0.0f, 1000.0f},
        RecordCase{154, kFXVariantExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{161, kFXVariantExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{162, kFXVariantLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{169, kFXVariantLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{170, kFXVariantExponential, 0.1f, 15.0f, 0.0f, 0.1f},
        RecordCase{177, kFXVariantExponential, 0.1f, 15.0f, 0.0f, 0.1f},
        RecordCase{142, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{178, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{146, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{147, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{148, kAnyKind, 0, 0, 0.0f, kAny}, RecordCase{152, kAnyKind, 0, 0, 0.0f, kAny},
        RecordCase{153, kAnyKind, 0, 0, 1.0f, kAny},
        // Panner's LFO
        RecordCase{186, kFXVariantExponential, 0.1f, 20.0f, 0.0f, 0.1f}));

// The rate index, record 75, is discrete from 0 to 7, so the table needs exactly these eight
// entries; change one and the other has to follow. Exact comparison works because powers of two
// have no rounding error in a float.
TEST(FXVariant, PhaserIndexesTheChainsEightNoteValues)
{
    auto slot = FXVariantNewSlot();
    EXPECT_EQ(slot->GetType<FXVariantSlot::kPhaser>().GetLFO().GetSyncTable(),
              (std::vector<float>{4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}));
}

TEST(FXVariant, StartsWithNoEffectCopyOnBypassAndEmptyLinksButDryWet)
{
    auto slot = FXVariantNewSlot();
    EXPECT_EQ(slot->GetSelectedType(), 0u);
    EXPECT_FLOAT_EQ(slot->GetParameter(FXVariantSlot::OwnIndex(FXVariantSlot::kCopyOnBypass)), 1.0f);
    // Dry_Wet must be the one own control with linked indices. The rate type control has an empty
    // list too, although it moves records 185 and 188, so it doesn't work through these links.
    for (uint32_t own = 0; own < FXVariantSlot::kOwnCount; ++own)
        EXPECT_EQ(slot->GetLinkedIndices(own).empty(), own != FXVariantSlot::kDryWet) << own;
}

// ---------------------------------------------------------------------------
// Sound

TEST(FXVariant, EqualiserCutsAtTheFrequencyItsKnobsShow)
{
    // Dry_Wet is set to 1 because in this slot it also drives the equaliser's Scale, and a low
    // Scale would weaken the cut being measured.
    ExpectEqualiserCutsAtTheKnobsFrequency<FXVariantSlot>("FX1", FXVariantSlot::kParamEq,
                                                          {{kFXVariantDryWet, 1.0f}});
}

// Relies on a new slot having type 0 selected, which is the type with no effect.
TEST(FXVariant, NewSlotPassesItsInputThroughUnchanged)
{
    ExpectNewSlotPassesItsInputThrough<FXVariantSlot>("FX1");
}

TEST(FXVariant, RefusesABlockWithoutItsFortySevenInputs)
{
    // 31 is the input count KeyboardZoneFX asks for, so a block sized for that slot must be
    // refused by this one.
    EXPECT_FALSE(AcceptsABlockWithInputs<FXVariantSlot>("FX1", 31));
}

TEST(FXVariant, EnteringBypassClearsTheCompressorsMeter)
{
    // Record 114 is linear from -80 to 0, so 0.3 puts it at -56, and record 115 goes to its
    // maximum of 100. Together they make the compressor reduce clearly on the test signal.
    auto slot =
        MakeSlot<FXVariantSlot>("FX1", 44100.0f, {{kFXVariantDryWet, 1.0f}, {114, 0.3f}, {115, 1.0f}});
    SelectType(*slot, FXVariantSlot::kCompressor);
    BlockDriver driver(*slot, FXVariantSlot::kNumInputs, 44100.0f);
    driver.mSignal = [](uint32_t c, uint64_t i, float rate) { return TestSignal(c, i, rate, 1.0f); };
    driver.RunSeconds(0.2);
    dsp::ModuleParameter& meter = SlotRecord(*slot, 120);
    // Without a reading above zero first, the zero expected in bypass would prove nothing.
    ASSERT_GT(meter.GetPlainValue(), 0.0f) << "the compressor should be reducing";

    slot->SetParameter(FXVariantSlot::OwnIndex(FXVariantSlot::kBypass), 1.0f);
    // The flag alone isn't enough for the check: a block is processed before the meter is read. It
    // must be exactly 0 after that single block, so a reading that merely decays would fail.
    driver.RunBlock();
    EXPECT_EQ(meter.GetPlainValue(), 0.0f);
    // Leaving bypass hands the meter back to the compressor.
    slot->SetParameter(FXVariantSlot::OwnIndex(FXVariantSlot::kBypass), 0.0f);
    driver.RunSeconds(0.1);
    EXPECT_GT(meter.GetPlainValue(), 0.0f);
}

const std::vector<TypeCase>& GlobalTypeCases()
{
    static const std::vector<TypeCase> cases = {
        {"Reverb", FXVariantSlot::kReverb, {{kFXVariantDryWet, 1.0f}, {4, 0.7f}}},
        {"Delay", FXVariantSlot::kDelay, {{kFXVariantDryWet, 1.0f}, {25, 0.5f}}},
        {"Chorus", FXVariantSlot::kChorus, {{kFXVariantDryWet, 0.5f}, {40, 0.5f}}},
        {"Flanger", FXVariantSlot::kFlanger, {{kFXVariantDryWet, 0.5f}, {70, 0.2f}, {71, 0.5f}}},
        {"Phaser", FXVariantSlot::kPhaser, {{kFXVariantDryWet, 1.0f}, {98, 0.5f}}},
        {"TS808", FXVariantSlot::kTS808, {{kFXVariantDryWet, 1.0f}, {102, 1.0f}}},
        {"Compressor", FXVariantSlot::kCompressor, {{kFXVariantDryWet, 1.0f}, {114, 0.3f}, {115, 1.0f}}},
        {"BitCrusher", FXVariantSlot::kBitCrusher, {{kFXVariantDryWet, 1.0f}, {125, 1.0f}}},
        {"MultiModeFilter", FXVariantSlot::kMultiModeFilter, {{kFXVariantDryWet, 1.0f}}},
        {"ParamEq", FXVariantSlot::kParamEq, {{kFXVariantDryWet, 1.0f}}},
        {"StereoPan", FXVariantSlot::kStereoPan, {{kFXVariantDryWet, 1.0f}, {211, 1.0f}, {186, 0.5f}}},
    };
    return cases;
}

// The sound tests run on the rows of GlobalTypeCases, so a new effect type needs a row there to be
// covered.
TAVORIN_EFFECT_SLOT_SOUND_TESTS(FXVariant, FXVariantSlot, "FX1", GlobalTypeCases())

} // namespace
} // namespace Velkaro::Testing
