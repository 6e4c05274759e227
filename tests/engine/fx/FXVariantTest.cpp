/*
 * Checks one effect slot on its own: the names and ranges of its 224 parameters, the inputs on
 * which modulation signals arrive, and its sound for each of eleven effects. Parameters are
 * addressed by literal local index, so the tables act as a fixed map of the slot, and inserting a
 * parameter shifts everything behind it and fails many rows at once. The record tests inspect a
 * slot without running audio. The sound tests select a type and feed blocks through a BlockDriver,
 * as the bypass test shows.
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
using Slot = FXVariant;

// The slot's own "Dry_Wet" at 222, which drives the mix of the effects. The similarly named
// "DryWet" at 216 is one of the parameters it sets.
constexpr uint32_t kDryWet = Slot::OwnIndex(Slot::kDryWet);
constexpr uint32_t kRateType = Slot::OwnIndex(Slot::kStereoPanRateType);
// Mapping kinds for the range table further down, spelled as numbers here, while kDiscrete is
// taken from ModuleParameter. They have to stay in step with the kinds the records report.
constexpr uint32_t kLinear = 1;
constexpr uint32_t kExponential = 4;
constexpr uint32_t kBipolarExp = 5;
constexpr uint32_t kReverse = 13;
constexpr uint32_t kDiscrete = dsp::ModuleParameter::kDiscrete;

// Sets no sample rate. The tests that call it look at names, counts, inputs and records; the ones
// that run audio go through MakeSlot or other helpers.
std::unique_ptr<Slot> NewSlot(const char* name = "FX1")
{
    return std::make_unique<Slot>(name);
}

// ---------------------------------------------------------------------------
// Local indices and names at every band boundary

class FXVariantIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(FXVariantIndex, NamesAndReachesTheOwningRecord)
{
    auto slot = NewSlot();
    ExpectNamesAndReaches(*slot, GetParam());
}

// The rows pair the first and last index of each effect, and the ranges join without a gap: reverb
// 1 to 24, delay 25 to 37, chorus 38 to 53, and so on up to the slot's last index, 223. An index
// past the end still yields the "FX1_" prefix but reaches no record.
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
        IndexCase{110, "FX1_Compressor_InputGain", true}, IndexCase{120, "FX1_Compressor_OutGainReduction", true},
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

// The prefix comes from the constructor's argument and the rest of the name from the local index,
// so 110 names the same compressor parameter in any slot.
TEST(FXVariant, NamesCarryTheSlotsOwnName)
{
    EXPECT_EQ(NewSlot("FX2")->GetParameterName(217), "FX2_ModuleType");
    EXPECT_EQ(NewSlot("FX3")->GetParameterName(110), "FX3_Compressor_InputGain");
}

TEST(FXVariant, HasTheGlobalSlotsShape)
{
    auto slot = NewSlot();
    EXPECT_EQ(slot->GetParameterCount(), 224u);
    EXPECT_EQ(slot->GetMaxInputs(), 47u);
    EXPECT_EQ(slot->GetMaxOutputs(), 2u);
    // Channels 0 and 1 are the audio pair, so private inputs begin at 2. The distance between
    // neighbours is a type's share: type 1 has channels 3 to 10, eight in all, and the last type
    // has 44 to 46, which gives the 47 inputs above.
    const uint32_t expected[] = {2, 3, 11, 19, 22, 25, 29, 33, 37, 40, 43, 44};
    for (uint32_t t = 0; t < Slot::kNumTypes; ++t)
        EXPECT_EQ(slot->GetPrivateInputStart(t), expected[t]) << "type " << t;
}

// The chain's two signals land on the inputs each type reads them from.
TEST(FXVariant, ModulationChannelsReachEachTypesIntendedInputs)
{
    auto slot = NewSlot();
    struct Expected
    {
        uint32_t type;
        uint32_t first;  // type input of the first signal
        uint32_t second; // type input of the second, or kNone
    };
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    const Expected expected[] = {
        {Slot::kReverb, dsp::Reverb::kWetInput, dsp::Reverb::kFirstCoreInput}, // the core's "Decay"
        {Slot::kDelay, dsp::Delay::kWetInput, dsp::Delay::kVibratoInput},
        {Slot::kChorus, dsp::Chorus::kDryWetInput, dsp::Chorus::kFeedbackInput},
        {Slot::kFlanger, dsp::Chorus::kDryWetInput, dsp::Chorus::kRateInput},
        {Slot::kPhaser, dsp::Phaser::kGainInput, dsp::Phaser::kRateInput},
        {Slot::kTS808, dsp::TubeScreamer808::kDryWetInput, dsp::TubeScreamer808::kDriveInput},
        {Slot::kCompressor, dsp::Compressor::kWetInput, dsp::Compressor::kReleaseInput},
        {Slot::kBitCrusher, dsp::BitCrusher::kWetInput, dsp::BitCrusher::kBitdepthInput},
        {Slot::kMultiModeFilter, dsp::MultiModeFilter::kWetInput, dsp::MultiModeFilter::kFreqInput},
        {Slot::kParamEq, dsp::ParamEq::kScaleInput, kNone},
        {Slot::kStereoPan, dsp::StereoPan::kNumInputs, dsp::StereoPan::kLfoInput}, // the wrapper's "DryWet"
    };
    ASSERT_EQ(std::size(expected), Slot::kFirstSignalChannels.size());
    // Advances only for types that have a second signal, because that list is packed without gaps
    // and cannot be indexed by i.
    std::size_t second = 0;
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const uint32_t start = slot->GetPrivateInputStart(expected[i].type);
        // A type's inputs 0 and 1 are the shared audio pair, so its input n sits at slot channel
        // start + n - 2. With a start of 3, input 2 lands on channel 3 and input 5 on channel 6.
        // For the panner, kNumInputs is one past its own inputs, the place of the input added
        // around it.
        EXPECT_EQ(Slot::kFirstSignalChannels[i], start + expected[i].first - 2) << "type " << expected[i].type;
        if (expected[i].second == kNone)
            continue;
        // Stops the test before an index past the end of the packed list is read.
        ASSERT_LT(second, Slot::kSecondSignalChannels.size());
        EXPECT_EQ(Slot::kSecondSignalChannels[second++], start + expected[i].second - 2)
            << "type " << expected[i].type;
    }
    // Catches entries left over in the list that no type in the table accounts for.
    EXPECT_EQ(second, Slot::kSecondSignalChannels.size());
}

// ---------------------------------------------------------------------------
// "Dry_Wet" and "StereoPan_LFOSimple_RateType"

TEST(FXVariant, DryWetReachesTheMixOfAllElevenEffectsAndNothingElse)
{
    auto slot = NewSlot();
    const std::vector<uint32_t> changed = MemberIndicesChangedBy(*slot, kDryWet, 0.3f);
    // One mix parameter for each effect, in slot order. The names differ: for the phaser it is
    // "Gain" at 94 and for the equaliser "Scale" at 135. A parameter missing from the list or
    // added to it fails the comparison.
    EXPECT_EQ(changed, (std::vector<uint32_t>{17, 27, 38, 54, 94, 101, 108, 124, 129, 135, 216}));
    // The linked parameters receive the normalised value, not the plain one, so 0.3 reads back
    // everywhere even though the plain values differ with each curve.
    for (const uint32_t i : changed)
        EXPECT_FLOAT_EQ(slot->GetParameter(i), 0.3f) << i;
    // Each follows its own curve: the reverb's bipolar exponential one.
    dsp::ModuleParameter& wet = SlotRecord(*slot, 17);
    EXPECT_FLOAT_EQ(wet.GetPlainValue(), wet.NormalizedToPlain(0.3f));
}

// One rate type is spread over two panner parameters: MIDI sync at 185 and the synced rate type at
// 188. Kind 0 is unsynced, and kinds 1, 2 and 3 are synced with rate types 0, 1 and 2.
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
    auto slot = NewSlot();
    // Start from the opposite state, so a missed update shows.
    slot->SetParameterPlain(185, c.midiSync > 0.5f ? 0.0f : 1.0f);
    // For kind 1, which expects sync 1 and type 0, the slot starts with sync 0 and type 2, so both
    // records have to move.
    slot->SetParameterPlain(188, c.rateSyncedType > 0.5f ? 0.0f : 2.0f);
    EXPECT_TRUE(c.plain ? slot->SetParameterPlain(kRateType, c.value) : slot->SetParameter(kRateType, c.value));
    EXPECT_FLOAT_EQ(SlotRecord(*slot, 185).GetPlainValue(), c.midiSync);
    EXPECT_FLOAT_EQ(SlotRecord(*slot, 188).GetPlainValue(), c.rateSyncedType);
}

// Four kinds share the normalised range, so they sit a third apart: 2/3 is kind 2, hence sync 1
// and type 1. On the plain path the number is the kind itself, and 9 is held to kind 3.
INSTANTIATE_TEST_SUITE_P(
    Thirds, FXVariantRateType,
    ::testing::Values(RateTypeCase{0.0f, false, 0.0f, 0.0f}, RateTypeCase{1.0f / 3.0f, false, 1.0f, 0.0f},
                      RateTypeCase{2.0f / 3.0f, false, 1.0f, 1.0f}, RateTypeCase{1.0f, false, 1.0f, 2.0f},
                      // Out of range and NaN are held to the kinds that exist.
                      RateTypeCase{1.7f, false, 1.0f, 2.0f}, RateTypeCase{-0.5f, false, 0.0f, 0.0f},
                      RateTypeCase{std::numeric_limits<float>::quiet_NaN(), false, 0.0f, 0.0f},
                      // The plain path names the kind directly.
                      RateTypeCase{0.0f, true, 0.0f, 0.0f}, RateTypeCase{2.0f, true, 1.0f, 1.0f},
                      RateTypeCase{3.0f, true, 1.0f, 2.0f}, RateTypeCase{9.0f, true, 1.0f, 2.0f}));

// ---------------------------------------------------------------------------
// Ranges the slot imposes

class FXVariantRecord : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(FXVariantRecord, CarriesTheChainsRange)
{
    auto slot = NewSlot();
    ExpectRecord(*slot, GetParam());
}

// A row gives the index, the mapping kind, the range, and then a normalised value with the plain
// value that belongs to it. Row 110 pairs normalised 0 with -18, the bottom of its range; row 125
// has a reversed mapping, so normalised 0 gives the top, 16. kAnyKind and kAny fill the columns a
// row makes no statement about, and the zeros beside kAnyKind are not a real range.
INSTANTIATE_TEST_SUITE_P(
    ImposedSettings, FXVariantRecord,
    ::testing::Values(
        // Reverb: plate core, then its own
        RecordCase{1, kExponential, 0.0f, 0.2f, 0.0f, 0.0f}, RecordCase{4, kLinear, 0.0f, 0.925f, 0.0f, 0.0f},
        RecordCase{8, kAnyKind, 0, 0, kAny, 0.45f}, RecordCase{11, kLinear, 0.1f, 1.5f, 0.0f, 0.1f},
        RecordCase{15, kExponential, 100.0f, 20000.0f, 0.0f, 100.0f},
        RecordCase{16, kExponential, 30.0f, 10000.0f, 0.0f, 30.0f},
        RecordCase{17, kBipolarExp, 0.0f, 1.0f, 0.0f, 0.0f},
        // Delay
        RecordCase{25, kExponential, 2.0f, 2000.0f, 0.0f, 2.0f},
        RecordCase{28, kExponential, 20.0f, 10000.0f, 0.0f, 20.0f},
        RecordCase{29, kExponential, 250.0f, 20000.0f, 0.0f, 250.0f},
        RecordCase{30, kLinear, 0.0f, 0.2f, 0.0f, 0.0f}, RecordCase{37, kAnyKind, 0, 0, kAny, 15.0f},
        // Chorus
        RecordCase{39, kLinear, 0.6f, 20.0f, 0.0f, 0.6f}, RecordCase{40, kLinear, 0.0f, 10.0f, 0.0f, 0.0f},
        RecordCase{41, kExponential, 0.1f, 5.0f, 0.0f, 0.1f}, RecordCase{42, kLinear, 0.0f, 0.9f, 0.0f, 0.0f},
        RecordCase{45, kDiscrete, 1.0f, 3.0f, 0.0f, 1.0f},
        RecordCase{50, kLinear, 20.0f, 20000.0f, kAny, 10000.0f}, RecordCase{52, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{53, kAnyKind, 0, 0, 0.0f, kAny},
        // Flanger: its chorus, then its own
        RecordCase{57, kExponential, 0.005f, 10.0f, 0.0f, 0.005f},
        RecordCase{58, kExponential, 0.0f, 0.99f, 0.0f, 0.0f},
        RecordCase{66, kExponential, 1000.0f, 20000.0f, 0.0f, 1000.0f},
        RecordCase{67, kExponential, 30.0f, 800.0f, 0.0f, 30.0f}, RecordCase{68, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{69, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{70, kLinear, 0.001f, 10.0f, 0.0f, 0.001f},
        RecordCase{71, kLinear, 0.0f, 10.0f, 0.0f, 0.0f},
        // Phaser: its LFO, then its own
        RecordCase{74, kExponential, 0.05f, 10.0f, 0.0f, 0.05f}, RecordCase{75, kDiscrete, 0.0f, 7.0f, 0.0f, 0.0f},
        RecordCase{95, kExponential, 30.0f, 15000.0f, 0.0f, 30.0f},
        RecordCase{97, kLinear, 0.0f, 0.99f, 0.0f, 0.0f}, RecordCase{98, kExponential, 0.0f, 1.0f, 0.0f, 0.0f},
        RecordCase{99, kLinear, 0.0f, 180.0f, 0.0f, 0.0f},
        // Overdrive
        RecordCase{106, kAnyKind, 0, 0, kAny, 16.0f},
        // Compressor
        RecordCase{110, kLinear, -18.0f, 18.0f, 0.0f, -18.0f},
        RecordCase{111, kBipolarExp, -36.0f, 36.0f, 0.0f, -36.0f},
        RecordCase{112, kExponential, 0.01f, 1000.0f, 0.0f, 0.01f},
        RecordCase{113, kExponential, 1.0f, 2000.0f, 0.0f, 1.0f},
        RecordCase{114, kLinear, -80.0f, 0.0f, 0.0f, -80.0f},
        RecordCase{115, kExponential, 1.0f, 100.0f, 0.0f, 1.0f},
        // Bit crusher: 16 bits at normalised 0
        RecordCase{125, kReverse, 1.5f, 16.0f, 0.0f, 16.0f}, RecordCase{126, kExponential, 1.0f, 80.0f, 0.0f, 1.0f},
        RecordCase{127, kAnyKind, 0, 0, kAny, 36.0f},
        // Multimode filter
        RecordCase{131, kExponential, 20.0f, 20000.0f, 0.0f, 20.0f},
        RecordCase{132, kExponential, 0.5f, 15.0f, 0.0f, 0.5f}, RecordCase{133, kDiscrete, 12.0f, 36.0f, 0.0f, 12.0f},
        RecordCase{134, kExponential, 20.0f, 2000.0f, 0.0f, 20.0f},
        // Equaliser
        RecordCase{143, kExponential, 50.0f, 500.0f, 0.0f, 50.0f},
        RecordCase{144, kLinear, -15.0f, 15.0f, 0.0f, -15.0f}, RecordCase{180, kLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{145, kLinear, 0.1f, 2.0f, 0.0f, 0.1f}, RecordCase{181, kLinear, 0.1f, 2.0f, 0.0f, 0.1f},
        RecordCase{179, kExponential, 1000.0f, 10000.0f, 0.0f, 1000.0f},
        RecordCase{154, kExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{161, kExponential, 40.0f, 20000.0f, 0.0f, 40.0f},
        RecordCase{162, kLinear, -15.0f, 15.0f, 0.0f, -15.0f}, RecordCase{169, kLinear, -15.0f, 15.0f, 0.0f, -15.0f},
        RecordCase{170, kExponential, 0.1f, 15.0f, 0.0f, 0.1f},
        RecordCase{177, kExponential, 0.1f, 15.0f, 0.0f, 0.1f}, RecordCase{142, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{178, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{146, kAnyKind, 0, 0, 1.0f, kAny},
        RecordCase{147, kAnyKind, 0, 0, 1.0f, kAny}, RecordCase{148, kAnyKind, 0, 0, 0.0f, kAny},
        RecordCase{152, kAnyKind, 0, 0, 0.0f, kAny}, RecordCase{153, kAnyKind, 0, 0, 1.0f, kAny},
        // Panner's LFO
        RecordCase{186, kExponential, 0.1f, 20.0f, 0.0f, 0.1f}));

TEST(FXVariant, PhaserIndexesTheChainsEightNoteValues)
{
    auto slot = NewSlot();
    // Each entry is half the one before, from 4 down to 4 / 128 = 0.03125. The discrete record at
    // 75 ranges from 0 to 7, so its largest value picks the eighth and last entry; shortening the
    // table without changing that range would leave an index with no entry.
    EXPECT_EQ(slot->GetType<Slot::kPhaser>().GetLFO().GetSyncTable(),
              (std::vector<float>{4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f}));
}

TEST(FXVariant, StartsWithNoEffectCopyOnBypassAndEmptyLinksButDryWet)
{
    auto slot = NewSlot();
    EXPECT_EQ(slot->GetSelectedType(), 0u);
    EXPECT_FLOAT_EQ(slot->GetParameter(Slot::OwnIndex(Slot::kCopyOnBypass)), 1.0f);
    // Only "Dry_Wet" passes its value on through links. The rate type above also changes other
    // records but has no links, so it must reach them by another route, and a change to the link
    // handling does not cover it.
    for (uint32_t own = 0; own < Slot::kOwnCount; ++own)
        EXPECT_EQ(slot->GetLinkedIndices(own).empty(), own != Slot::kDryWet) << own;
}

// ---------------------------------------------------------------------------
// Sound

TEST(FXVariant, NewSlotPassesItsInputThroughUnchanged)
{
    ExpectNewSlotPassesItsInputThrough<Slot>("FX1");
}

TEST(FXVariant, RefusesABlockWithoutItsFortySevenInputs)
{
    // 31 inputs fall short of the 47 the slot needs, so the block must be refused. The slot is
    // stricter here than the chain, which accepts a block with just the audio pair.
    EXPECT_FALSE(AcceptsABlockWithInputs<Slot>("FX1", 31));
}

TEST(FXVariant, EnteringBypassClearsTheCompressorsMeter)
{
    // Record 114 is linear from -80 to 0, so 0.3 sets it to -80 + 0.3 * 80 = -56. Record 115 goes
    // to the top of its range, 100. With the mix fully wet, these settings make the compressor
    // work hard enough to move its meter.
    auto slot = MakeSlot<Slot>("FX1", 44100.0f, {{kDryWet, 1.0f}, {114, 0.3f}, {115, 1.0f}});
    SelectType(*slot, Slot::kCompressor);
    BlockDriver driver(*slot, Slot::kNumInputs, 44100.0f);
    driver.mSignal = [](uint32_t c, uint64_t i, float rate) { return TestSignal(c, i, rate, 1.0f); };
    driver.RunSeconds(0.2);
    // The compressor writes its gain reduction to this record while it runs. The reference is kept
    // so that the same record can be read in all three phases: working, bypassed and working
    // again.
    dsp::ModuleParameter& meter = SlotRecord(*slot, 120);
    // Without a reading above zero first, the check for zero after bypass would pass even if the
    // meter had never moved.
    ASSERT_GT(meter.GetPlainValue(), 0.0f) << "the compressor should be reducing";

    slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 1.0f);
    // A single block in bypass must be enough to clear the meter. The compressor itself may no
    // longer run then, so its last reading would otherwise stay on display.
    driver.RunBlock();
    EXPECT_EQ(meter.GetPlainValue(), 0.0f);
    // Leaving bypass hands the meter back to the compressor.
    slot->SetParameter(Slot::OwnIndex(Slot::kBypass), 0.0f);
    driver.RunSeconds(0.1);
    EXPECT_GT(meter.GetPlainValue(), 0.0f);
}

// The table is a function-local static, built on the first call and alive until the program ends.
// The reference therefore stays valid, and a call made while other statics are still being set up
// finds the table ready.
const std::vector<TypeCase>& GlobalTypeCases()
{
    // A case holds a label, the type and settings meant to make that effect clearly audible. For
    // the bit crusher, normalised 1 on the reversed record 125 gives the low end, 1.5 bits; for
    // the chorus, 0.5 on record 40 gives 5 on its scale of 0 to 10. Type 0, no effect, is left out
    // because it would not alter the sound.
    static const std::vector<TypeCase> cases = {
        {"Reverb", Slot::kReverb, {{kDryWet, 1.0f}, {4, 0.7f}}},
        {"Delay", Slot::kDelay, {{kDryWet, 1.0f}, {25, 0.5f}}},
        {"Chorus", Slot::kChorus, {{kDryWet, 0.5f}, {40, 0.5f}}},
        {"Flanger", Slot::kFlanger, {{kDryWet, 0.5f}, {70, 0.2f}, {71, 0.5f}}},
        {"Phaser", Slot::kPhaser, {{kDryWet, 1.0f}, {98, 0.5f}}},
        {"TS808", Slot::kTS808, {{kDryWet, 1.0f}, {102, 1.0f}}},
        {"Compressor", Slot::kCompressor, {{kDryWet, 1.0f}, {114, 0.3f}, {115, 1.0f}}},
        {"BitCrusher", Slot::kBitCrusher, {{kDryWet, 1.0f}, {125, 1.0f}}},
        {"MultiModeFilter", Slot::kMultiModeFilter, {{kDryWet, 1.0f}}},
        {"ParamEq", Slot::kParamEq, {{kDryWet, 1.0f}}},
        {"StereoPan", Slot::kStereoPan, {{kDryWet, 1.0f}, {211, 1.0f}, {186, 0.5f}}},
    };
    return cases;
}

// Runs the shared sound tests on this slot class with the cases above. An effect added to the slot
// needs a row in that table to be covered here.
TAVORIN_EFFECT_SLOT_SOUND_TESTS(FXVariant, Slot, "FX1", GlobalTypeCases())

} // namespace
} // namespace Velkaro::Testing
