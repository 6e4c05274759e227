/*
 * Checks the layout, starting values and sound of KeyboardZoneFX, an effect slot with eight
 * effects plus a type with no effect. The layout tests build a slot and compare names, ranges,
 * curves and channel starts with tables keyed by flat index. The sound tests prepare a slot,
 * select a type and run blocks through a driver. The effects come in a different order than in
 * FXVariant and start from different values, so index numbers and expectations can't be copied
 * between the two files without adjusting them.
 */
#include "EffectSlotSupport.h"

#include "dsplib/framework/ModuleParameter.h"
#include "engine/fx/KeyboardZoneFX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using Processor::KeyboardZoneFX;
using KeyboardZoneFXSlot = KeyboardZoneFX;

// This is flat index 155, the last one that reaches a record. OwnIndex adds the control's position
// to the start of the slot's own band at 150.
constexpr uint32_t kKeyboardZoneFXDryWet = KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kDryWet);
// These numbers must match the curve kinds that dsp::ModuleParameter reports. They are the same
// codes as in the FXVariant tests.
constexpr uint32_t kKeyboardZoneFXLinear = 1;
constexpr uint32_t kKeyboardZoneFXExponential = 4;
constexpr uint32_t kKeyboardZoneFXBipolarExp = 5;
constexpr uint32_t kKeyboardZoneFXReverse = 13;
constexpr uint32_t kKeyboardZoneFXDiscrete = dsp::ModuleParameter::kDiscrete;

// Returns a new slot owned by the caller. All slots here are called FX, so the names in the tables
// begin with FX_.
std::unique_ptr<KeyboardZoneFXSlot> KeyboardZoneFXNewSlot()
{
    return std::make_unique<KeyboardZoneFXSlot>("FX");
}

// ---------------------------------------------------------------------------
// Flat indices and names at every band boundary

class KeyboardZoneFXIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(KeyboardZoneFXIndex, NamesAndReachesTheOwningRecord)
{
    auto slot = KeyboardZoneFXNewSlot();
    ExpectNamesAndReaches(*slot, GetParam());
}

// Rows give index, name and whether a record answers. Bands have the same length as in FXVariant
// but start elsewhere: the equaliser covers 95 to 143 here and 135 to 183 there, so its indices
// differ by 40 throughout. Index 156 lies inside the 157 the slot reserves but reaches nothing,
// and 157 is the first one outside; both must behave like the largest uint32_t and give the bare
// prefix.
INSTANTIATE_TEST_SUITE_P(
    BandBoundaries, KeyboardZoneFXIndex,
    ::testing::Values(
        IndexCase{0, "FX_BypassUselessParam", true}, IndexCase{1, "FX_Chorus_DryWet", true},
        IndexCase{16, "FX_Chorus_HPFOn", true}, IndexCase{17, "FX_Phaser_LFO_Mode", true},
        IndexCase{39, "FX_Phaser_Gain", true}, IndexCase{45, "FX_Phaser_LFOWaveform", true},
        IndexCase{46, "FX_TS808_DryWet", true}, IndexCase{52, "FX_TS808_ClippingLED", true},
        IndexCase{53, "FX_BitCrusher_Wet", true}, IndexCase{57, "FX_BitCrusher_StereoBC", true},
        IndexCase{58, "FX_Dattorro_Predelay", true}, IndexCase{81, "FX_Dattorro_SmoothTimeDelayCont", true},
        IndexCase{82, "FX_Delay_DelayTimeMs", true}, IndexCase{94, "FX_Delay_VibratoMaxAmount", true},
        IndexCase{95, "FX_ParamEq_Scale", true}, IndexCase{143, "FX_ParamEq_SmoothTimeMs", true},
        IndexCase{144, "FX_MultiModeBiquad_Mode", true}, IndexCase{149, "FX_MultiModeBiquad_FMAmount", true},
        IndexCase{150, "FX_ModuleType", true}, IndexCase{151, "FX_Bypass", true},
        IndexCase{152, "FX_CopyOnBypass", true}, IndexCase{153, "FX_CrossfadeOnBypass", true},
        IndexCase{154, "FX_FadeOnModuleChange", true}, IndexCase{155, "FX_Dry_Wet", true},
        IndexCase{156, "FX_", false}, IndexCase{157, "FX_", false}, IndexCase{0xFFFFFFFFu, "FX_", false}));

TEST(KeyboardZoneFX, ReservesTheZonesBandOf157Indices)
{
    auto slot = KeyboardZoneFXNewSlot();
    // The count is one more than the last working index would suggest, because the unused index
    // 156 is part of the band. Anything placed after this slot's band depends on the full 157.
    EXPECT_EQ(slot->GetParameterCount(), 157u);
    EXPECT_EQ(slot->GetMaxInputs(), 31u);
    EXPECT_EQ(slot->GetMaxOutputs(), 2u);
    EXPECT_EQ(slot->GetName(), "FX");
    // Private channels of each type, after the three shared ones.
    const uint32_t expected[] = {3, 3, 5, 8, 11, 13, 20, 27, 27};
    for (uint32_t t = 0; t < KeyboardZoneFXSlot::kNumTypes; ++t)
        EXPECT_EQ(slot->GetPrivateInputStart(t), expected[t]) << "type " << t;
}

TEST(KeyboardZoneFX, ModuleTypeStepsSelectTheirTypes)
{
    // The normalised value is scaled by the highest type, 8, and rounded to the nearest step. 0.7
    // gives 5.6 and must select 6, where truncation would give 5. The rate type control of
    // FXVariant does truncate, so the two mustn't share a conversion.
    const struct
    {
        float value;
        uint32_t type;
    } cases[] = {{0.0f, 0}, {0.5f, 4}, {0.7f, 6}, {1.0f, 8}};
    for (const auto& c : cases)
    {
        // A new slot for each value, so that a selection which fails to change can't pass on the
        // result of the one before.
        auto slot = KeyboardZoneFXNewSlot();
        slot->SetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kModuleType), c.value);
        EXPECT_EQ(slot->GetSelectedType(), c.type) << c.value;
    }
}

// ---------------------------------------------------------------------------
// "Dry_Wet"

TEST(KeyboardZoneFX, DryWetReachesTheMixOfEveryTypeWithOneAndNothingElse)
{
    auto slot = KeyboardZoneFXNewSlot();
    // The equaliser and the multimode biquad are left out of the links. FXVariant does link the
    // equaliser's Scale, but here Scale (95) keeps its starting value of 1 whatever Dry_Wet says.
    const std::vector<uint32_t> changed = MemberIndicesChangedBy(*slot, kKeyboardZoneFXDryWet, 0.3f);
    // Chorus "DryWet", phaser "Gain", overdrive "DryWet", crusher "Wet",
    // reverb "Wet", delay "Wet".
    EXPECT_EQ(changed, (std::vector<uint32_t>{1, 39, 46, 53, 74, 84}));
    for (const uint32_t i : changed)
        EXPECT_FLOAT_EQ(slot->GetParameter(i), 0.3f) << i;
    // The control must also keep the value it passes on, since its own index isn't among the
    // changed ones.
    EXPECT_FLOAT_EQ(slot->GetParameter(kKeyboardZoneFXDryWet), 0.3f);
}

// The slot's exponential curves bend as their shapes say.
TEST(KeyboardZoneFX, ExponentialCurvesBendAsTheirShapesSay)
{
    // Index, range ends and shape. Records 130 and 137 are the first and last of a run of eight
    // with the same curve, as are 114 and 121, so a loop that stops one short is noticed.
    const CurveCase cases[] = {
        {58, 0.0f, 0.2f, 3.0},       {19, 0.05f, 10.0f, 6.0},       {40, 30.0f, 15000.0f, 6.0},
        {43, 0.0f, 1.0f, 2.6},       {82, 2.0f, 2000.0f, 3.0},      {85, 20.0f, 10000.0f, 6.0},
        {86, 250.0f, 20000.0f, 6.0}, {4, 0.1f, 5.0f, 1.0},          {55, 1.0f, 80.0f, 3.0},
        {103, 50.0f, 500.0f, 6.0},   {139, 1000.0f, 10000.0f, 6.0}, {114, 40.0f, 20000.0f, 6.0},
        {121, 40.0f, 20000.0f, 6.0}, {130, 0.1f, 15.0f, 5.0},       {137, 0.1f, 15.0f, 5.0},
        {145, 20.0f, 20000.0f, 6.0},
    };
    auto slot = KeyboardZoneFXNewSlot();
    for (const CurveCase& c : cases)
        ExpectHalfwayOnCurve(*slot, c);
}

// ---------------------------------------------------------------------------
// Ranges and starting values the slot imposes

class KeyboardZoneFXRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(KeyboardZoneFXRecord, CarriesTheSlotsRangeAndStartingValue)
{
    auto slot = KeyboardZoneFXNewSlot();
    ExpectRecord(*slot, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    ImposedSettings, KeyboardZoneFXRecord,
    ::testing::Values(
        // Reverb
        RecordCase{58, kKeyboardZoneFXExponential, 0.0f, 0.2f, 0.0f, 0.0f},
        RecordCase{61, kKeyboardZoneFXLinear, 0.0f, 0.925f, 0.0f, 0.0f},
        RecordCase{65, kAnyKind, 0, 0, kAny, 0.4f},
        RecordCase{68, kKeyboardZoneFXLinear, 0.1f, 1.9f, kAny, 1.0f},
        RecordCase{72, kKeyboardZoneFXLinear, 20.0f, 20000.0f, kAny, 5000.0f},
        RecordCase{73, kKeyboardZoneFXLinear, 20.0f, 20000.0f, kAny, 150.0f},
        RecordCase{74, kKeyboardZoneFXBipolarExp, 0.0f, 1.0f, 0.0f, 0.0f},
        RecordCase{80, kAnyKind, 0, 0, kAny, 0.5f},
        // Phaser
        RecordCase{18, kAnyKind, 0, 0, kAny, 0.0f},
        RecordCase{19, kKeyboardZoneFXExponential, 0.05f, 10.0f, 0.0f, 0.05f},
        RecordCase{20, kKeyboardZoneFXDiscrete, 0.0f, 10.0f, 0.0f, 0.0f},
        RecordCase{30, kAnyKind, 0, 0, kAny, 0.0f},
        RecordCase{40, kKeyboardZoneFXExponential, 30.0f, 15000.0f, kAny, 740.0f},
        RecordCase{41, kAnyKind, 0, 0, kAny, 4.0f},
        RecordCase{42, kKeyboardZoneFXLinear, 0.0f, 0.99f, kAny, 0.475f},
        RecordCase{43, kKeyboardZoneFXExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        RecordCase{44, kKeyboardZoneFXLinear, 0.0f, 180.0f, kAny, 45.0f},
        // Delay
        RecordCase{82, kKeyboardZoneFXExponential, 2.0f, 2000.0f, 0.0f, 2.0f},
        RecordCase{85, kKeyboardZoneFXExponential, 20.0f, 10000.0f, 0.0f, 20.0f},
        RecordCase{86, kKeyboardZoneFXExponential, 250.0f, 20000.0f, kAny, 12000.0f},
        RecordCase{87, kKeyboardZoneFXLinear, 0.0f, 0.2f, 0.0f, 0.0f},
        RecordCase{88, kAnyKind, 0, 0, kAny, 0.25f}, RecordCase{89, kAnyKind, 0, 0, kAny, 0.0f},
        RecordCase{90, kAnyKind, 0, 0, kAny, 1.0f},
        RecordCase{92, kKeyboardZoneFXDiscrete, 0.0f, 5.0f, 0.0f, 0.0f},
        // Chorus
        RecordCase{2, kKeyboardZoneFXLinear, 12.0f, 20.0f, kAny, 12.0f},
        RecordCase{3, kKeyboardZoneFXLinear, 0.0f, 10.0f, 0.0f, 0.0f},
        RecordCase{4, kKeyboardZoneFXExponential, 0.1f, 5.0f, 0.0f, 0.1f},
        RecordCase{5, kKeyboardZoneFXLinear, 0.0f, 0.9f, kAny, 0.115f},
        RecordCase{7, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{8, kKeyboardZoneFXDiscrete, 1.0f, 3.0f, kAny, 3.0f},
        RecordCase{13, kKeyboardZoneFXLinear, 20.0f, 20000.0f, kAny, 10000.0f},
        RecordCase{15, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{16, kAnyKind, 0, 0, 0.0f, kAny},
        // Bit crusher: 16 bits at normalised 0, as the reverse curve gives.
        RecordCase{54, kKeyboardZoneFXReverse, 1.5f, 16.0f, 0.0f, 16.0f},
        RecordCase{55, kKeyboardZoneFXExponential, 1.0f, 80.0f, 0.0f, 1.0f},
        RecordCase{56, kAnyKind, 0, 0, kAny, 4.0f},
        // The crusher's and the overdrive's stereo settings: two positions,
        // both channels at the start.
        RecordCase{57, kKeyboardZoneFXDiscrete, 0.0f, 1.0f, 1.0f, 1.0f},
        RecordCase{50, kKeyboardZoneFXDiscrete, 0.0f, 1.0f, 1.0f, 1.0f},
        // Overdrive
        RecordCase{49, kAnyKind, 0, 0, 0.25118864f, kAny}, RecordCase{51, kAnyKind, 0, 0, kAny, -12.0f},
        // Equaliser
        RecordCase{103, kKeyboardZoneFXExponential, 50.0f, 500.0f, kAny, 250.0f},
        RecordCase{104, kKeyboardZoneFXLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{105, kKeyboardZoneFXLinear, 0.1f, 2.0f, kAny, 0.3f},
        RecordCase{139, kKeyboardZoneFXExponential, 1000.0f, 10000.0f, kAny, 2500.0f},
        RecordCase{140, kKeyboardZoneFXLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{141, kKeyboardZoneFXLinear, 0.1f, 2.0f, kAny, 0.3f},
        RecordCase{114, kKeyboardZoneFXExponential, 40.0f, 20000.0f, kAny, 1000.0f},
        RecordCase{115, kKeyboardZoneFXExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{121, kKeyboardZoneFXExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{122, kKeyboardZoneFXLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{129, kKeyboardZoneFXLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{130, kKeyboardZoneFXExponential, 0.1f, 15.0f, kAny, 0.707f},
        RecordCase{137, kKeyboardZoneFXExponential, 0.1f, 15.0f, 0.0f, 0.1f},
        RecordCase{102, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{138, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{106, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{107, kAnyKind, 0, 0, 0.0f, kAny},
        RecordCase{113, kAnyKind, 0, 0, 0.0f, kAny}, RecordCase{95, kAnyKind, 0, 0, 1.0f, kAny},
        // The low cut starts at the bottom of the audio band, the high cut at
        // its top, both with a flat corner.
        RecordCase{100, kKeyboardZoneFXExponential, 20.0f, 20000.0f, 0.0f, 20.0f},
        RecordCase{97, kKeyboardZoneFXExponential, 20.0f, 20000.0f, 1.0f, 20000.0f},
        RecordCase{101, kKeyboardZoneFXLinear, 0.5f, 6.0f, kAny, 0.707f},
        RecordCase{98, kKeyboardZoneFXLinear, 0.5f, 6.0f, kAny, 0.707f},
        // Multimode biquad
        RecordCase{144, kKeyboardZoneFXDiscrete, 0.0f, 15.0f, 0.0f, 0.0f},
        RecordCase{145, kKeyboardZoneFXExponential, 20.0f, 20000.0f, 0.0f, 20.0f},
        RecordCase{146, kKeyboardZoneFXLinear, 0.5f, 6.0f, 0.0f, 0.5f},
        RecordCase{148, kAnyKind, 0, 0, 1.0f, kAny}));

// Dry_Wet starts at 0, so a sound test that wants to hear a linked effect has to raise it first.
TEST(KeyboardZoneFX, StartsWithCopyOnBypassAndTheOtherSwitchesOff)
{
    auto slot = KeyboardZoneFXNewSlot();
    EXPECT_FLOAT_EQ(slot->GetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kModuleType)), 0.0f);
    EXPECT_FLOAT_EQ(slot->GetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kBypass)), 0.0f);
    EXPECT_FLOAT_EQ(slot->GetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kCopyOnBypass)),
                    1.0f);
    EXPECT_FLOAT_EQ(slot->GetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kCrossfadeOnBypass)),
                    0.0f);
    EXPECT_FLOAT_EQ(slot->GetParameter(KeyboardZoneFXSlot::OwnIndex(KeyboardZoneFXSlot::kFadeOnModuleChange)),
                    0.0f);
    EXPECT_FLOAT_EQ(slot->GetParameter(kKeyboardZoneFXDryWet), 0.0f);
}

TEST(KeyboardZoneFX, PhaserAndDelayIndexTheSlotsNoteValues)
{
    auto slot = KeyboardZoneFXNewSlot();
    // Eleven entries, to match the phaser's discrete index (record 20), which runs from 0 to 10.
    // The triplet values such as 1/6 aren't exact in a float, so they are compared one by one with
    // a tolerance.
    const std::vector<float> expected = {4.0f,   2.0f,         1.0f,    0.5f,         0.25f,   1.0f / 6.0f,
                                         0.125f, 1.0f / 12.0f, 0.0625f, 1.0f / 24.0f, 0.03125f};
    const std::vector<float>& table = slot->GetType<KeyboardZoneFXSlot::kPhaser>().GetLFO().GetSyncTable();
    // Stops the test on a wrong size, since the loop reads expected at each index of table.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_FLOAT_EQ(table[i], expected[i]) << i;
    // The top "DelayTimeSynced" step is a whole note: 2 s at 120 bpm.
    slot->SetParameter(92, 1.0f);
    const float index = SlotRecord(*slot, 92).GetPlainValue();
    EXPECT_FLOAT_EQ(index, 5.0f);
    EXPECT_FLOAT_EQ(dsp::Delay::SyncedSeconds(static_cast<int32_t>(index), 120.0f, 0), 2.0f);
}

// ---------------------------------------------------------------------------
// Sound

TEST(KeyboardZoneFX, NewSlotPassesTheZoneSumThroughUnchanged)
{
    // Works because module type starts at 0, the type with no effect.
    ExpectNewSlotPassesItsInputThrough<KeyboardZoneFXSlot>("FX");
}

TEST(KeyboardZoneFX, RefusesABlockWithoutItsThirtyOneInputs)
{
    // One input fewer than the 31 needed, so the check has to be exact at the boundary.
    EXPECT_FALSE(AcceptsABlockWithInputs<KeyboardZoneFXSlot>("FX", 30));
}

TEST(KeyboardZoneFX, EqualiserStartsAsACut)
{
    // No settings are passed, so this hears the starting values from the table above: gains 104,
    // 122 and 140 at -15, with the peak at 1000 and the shelves at 250 and 2500.
    auto slot = MakeSlot<KeyboardZoneFXSlot>("FX", 44100.0f);
    SelectType(*slot, KeyboardZoneFXSlot::kParamEq);
    BlockDriver driver(*slot, KeyboardZoneFXSlot::kNumInputs, 44100.0f);
    driver.RunSeconds(0.3);
    // Both shelves and the 1 kHz peak at -15 dB: well below the input level.
    double in = 0.0;
    // Skips the first 4410 samples, 0.1 s at 44100 Hz, so the settling of the filters doesn't
    // count. The run has to be longer than that, because the size minus 4410 is unsigned and would
    // wrap around.
    for (std::size_t i = 4410; i < driver.Size(); ++i)
        in += static_cast<double>(driver.mIn[0][i]) * driver.mIn[0][i] +
              static_cast<double>(driver.mIn[1][i]) * driver.mIn[1][i];
    in = std::sqrt(in / (2.0 * static_cast<double>(driver.Size() - 4410)));
    // Output is measured over the same samples as the input. A cut of 15 dB leaves a factor of
    // about 0.18, and 0.3 is about -10.5 dB, which leaves room for frequencies that the three
    // bands cut less.
    EXPECT_LT(driver.Rms(4410, driver.Size()), 0.3 * in);
}

TEST(KeyboardZoneFX, EqualiserCutsAtTheFrequencyItsKnobsShow)
{
    // The settings list is empty because Dry_Wet doesn't reach the equaliser in this slot.
    ExpectEqualiserCutsAtTheKnobsFrequency<KeyboardZoneFXSlot>("FX", KeyboardZoneFXSlot::kParamEq, {});
}

// One row per type except type 0, with the settings needed to make it audible. Linked effects need
// Dry_Wet raised, as it starts at 0. The equaliser and the biquad need nothing, since Dry_Wet
// doesn't affect them and their starting values already shape the sound. 54 at 1.0 means 1.5 bits
// on the reversed curve, and 61 at 0.7 is about 0.65 on its range up to 0.925.
const std::vector<TypeCase>& ZoneTypeCases()
{
    static const std::vector<TypeCase> cases = {
        {"Chorus", KeyboardZoneFXSlot::kChorus, {{kKeyboardZoneFXDryWet, 0.5f}, {3, 0.5f}}},
        {"Phaser", KeyboardZoneFXSlot::kPhaser, {{kKeyboardZoneFXDryWet, 1.0f}, {43, 0.5f}}},
        {"TS808", KeyboardZoneFXSlot::kTS808, {{kKeyboardZoneFXDryWet, 1.0f}, {47, 1.0f}}},
        {"BitCrusher", KeyboardZoneFXSlot::kBitCrusher, {{kKeyboardZoneFXDryWet, 1.0f}, {54, 1.0f}}},
        {"Reverb", KeyboardZoneFXSlot::kReverb, {{kKeyboardZoneFXDryWet, 1.0f}, {61, 0.7f}}},
        {"Delay", KeyboardZoneFXSlot::kDelay, {{kKeyboardZoneFXDryWet, 1.0f}}},
        {"ParamEq", KeyboardZoneFXSlot::kParamEq, {}},
        {"MultiModeBiquad", KeyboardZoneFXSlot::kMultiModeBiquad, {}},
    };
    return cases;
}

// Runs the same set of sound tests as for FXVariant, here on the rows of ZoneTypeCases, so a type
// without a row there isn't heard by them.
TAVORIN_EFFECT_SLOT_SOUND_TESTS(KeyboardZoneFX, KeyboardZoneFXSlot, "FX", ZoneTypeCases())

} // namespace
} // namespace Velkaro::Testing
