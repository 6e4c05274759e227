/*
 * Checks an effect slot that hosts several effect types behind one flat parameter list, running
 * one type per block and applying fades and bypass to the result. A typical test sets parameters
 * by flat index, sets the sample rate, pushes blocks through the driver, then compares the
 * driver's recorded output with its recorded input and reads the counters kept by the test types.
 * Parameterised suites cover index routing, type selection and timed sequences of changes, while
 * single tests pin down ramp lengths, resets, refused blocks, allocation and extreme values. Most
 * timing figures rest on 44 frames per block at 44100 Hz.
 */
#include "SlotTestHarness.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::Testing
{
namespace
{

using ModuleVariantSlot = TestSlot;
using Driver = SlotDriver<ModuleVariantSlot>;

// OwnIndex turns the slot's own parameter number into its flat index. The slot's own parameters
// come after those of the types: the routing table below has the module type at 11, the fade
// switch at 15 and dry/wet at 16.
constexpr uint32_t kModuleType = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kModuleType);
constexpr uint32_t kBypass = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kBypass);
constexpr uint32_t kCopyOnBypass = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kCopyOnBypass);
constexpr uint32_t kCrossfadeOnBypass = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kCrossfadeOnBypass);
constexpr uint32_t kFadeOnModuleChange = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kFadeOnModuleChange);
constexpr uint32_t kModuleVariantDryWet = ModuleVariantSlot::OwnIndex(ModuleVariantSlot::kDryWet);

// Gains of the three effect types (their P0, identity): distinct and of
// both signs, so a wrong type, a lost fade or a wrong mix shows in the output.
constexpr float kAlphaGain = -1.0f;
constexpr float kBetaGain = 0.5f;
constexpr float kGammaGain = 0.75f;

void GiveTypesTheirGains(ModuleVariantSlot& slot)
{
    slot.SetParameterPlain(1, kAlphaGain);
    slot.SetParameterPlain(5, kBetaGain);
    slot.SetParameter(10, kGammaGain); // Gamma's "Mix", linked to its inner gain
}

// ---------------------------------------------------------------------------
// Flat index routing and names

struct ModuleVariantRoutingCase
{
    // May lie outside the parameter list; such a case pairs it with an empty reached list.
    uint32_t index;
    const char* name;
    // Lists the set index itself first, then what its links reach, including links of links: 16
    // reaches 10, and 10 in turn reaches 7. An empty list means that no one owns the index, and
    // the tests then expect the setter to return false.
    std::vector<uint32_t> reached; // flat indices whose value becomes the set one
};

class ModuleVariantRouting : public ::testing::TestWithParam<ModuleVariantRoutingCase>
{
};

// Takes a snapshot of the whole parameter list, sets one index and compares the list again. Both
// directions are covered this way: a missing link leaves an old value where the new one is
// expected, and a stray write changes an index that should have kept its value.
TEST_P(ModuleVariantRouting, SetReachesExactlyTheOwnerAndItsLinks)
{
    const ModuleVariantRoutingCase& c = GetParam();
    ModuleVariantSlot slot;
    slot.SetSampleRate(44100.0f);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(
                                       ModuleVariantSlot::kBeta)); // one type active, the others not

    // The snapshot must come after the type selection above, or the module type's own change would
    // count as an effect of the set under test.
    std::vector<float> before(ModuleVariantSlot::kParameterCount);
    for (uint32_t i = 0; i < ModuleVariantSlot::kParameterCount; ++i)
        before[i] = slot.GetParameter(i);

    // 13/16 is exact in binary floating point, so storing and reading it back adds no rounding of
    // its own.
    const float value = 0.8125f;
    EXPECT_EQ(slot.SetParameter(c.index, value), !c.reached.empty());
    const std::set<uint32_t> reached(c.reached.begin(), c.reached.end());
    for (uint32_t i = 0; i < ModuleVariantSlot::kParameterCount; ++i)
    {
        // For index 16, for example, the indices 16, 1, 5, 10 and 7 must read 0.8125 and the
        // others their snapshot value.
        const float expected = reached.count(i) != 0 ? value : before[i];
        EXPECT_FLOAT_EQ(slot.GetParameter(i), expected) << "index " << i;
    }
    if (reached.empty())
    {
        // An index without an owner reads as zero, and does so even after the refused set.
        EXPECT_EQ(slot.GetParameter(c.index), 0.0f);
    }
}

// Uses the plain setter on a fresh slot with no sample rate and no block run, so parameter access
// may not depend on either. Links are checked through normalised values because the linked records
// may map the same normalised value to different plain ones.
TEST_P(ModuleVariantRouting, PlainSetReachesTheOwnerAndReportsWhetherAnyoneOwnsIt)
{
    const ModuleVariantRoutingCase& c = GetParam();
    ModuleVariantSlot slot;
    const float plain = 0.375f; // identity records read it back as is; discrete ones round it
    EXPECT_EQ(slot.SetParameterPlain(c.index, plain), !c.reached.empty());
    if (c.reached.empty())
        return;
    // Own parameters are left out of this comparison because the switches and the type index are
    // discrete and need not return 0.375.
    if (c.index < ModuleVariantSlot::kMemberParameterCount)
    {
        EXPECT_FLOAT_EQ(slot.GetParameter(c.index), plain);
    }
    // Every linked index follows the owner's normalised value.
    for (const uint32_t linked : c.reached)
        EXPECT_FLOAT_EQ(slot.GetParameter(linked), slot.GetParameter(c.index)) << "index " << linked;
}

// The name is built from the slot prefix, the type prefix and, for Gamma, one more prefix for the
// nested effect: index 7 gives Slot_, Gamma_, Inner_ and P0. An index without an owner yields the
// bare slot prefix instead of failing.
TEST_P(ModuleVariantRouting, NamesCarryTheSlotAndTypePrefixes)
{
    const ModuleVariantRoutingCase& c = GetParam();
    const ModuleVariantSlot slot;
    EXPECT_EQ(slot.GetParameterName(c.index), c.name);
}

// The cases sit on the first and last index of the bands, where an off-by-one in the routing would
// pick the wrong owner. Index 17 is one past dry/wet, and 0xFFFFFFFF would wrap round to a small
// index if the routing added an offset before checking the range.
INSTANTIATE_TEST_SUITE_P(EveryBandBoundary, ModuleVariantRouting,
                         ::testing::Values(ModuleVariantRoutingCase{0, "Slot_BypassUselessParam", {0}},
                                           ModuleVariantRoutingCase{1, "Slot_Alpha_P0", {1}},
                                           ModuleVariantRoutingCase{4, "Slot_Alpha_P3", {4}},
                                           ModuleVariantRoutingCase{5, "Slot_Beta_P0", {5}},
                                           ModuleVariantRoutingCase{6, "Slot_Beta_P1", {6}},
                                           ModuleVariantRoutingCase{7, "Slot_Gamma_Inner_P0", {7}},
                                           ModuleVariantRoutingCase{9, "Slot_Gamma_Inner_P2", {9}},
                                           ModuleVariantRoutingCase{10, "Slot_Gamma_Mix", {10, 7}},
                                           ModuleVariantRoutingCase{11, "Slot_ModuleType", {11}},
                                           ModuleVariantRoutingCase{15, "Slot_FadeOnModuleChange", {15}},
                                           ModuleVariantRoutingCase{16, "Slot_Dry_Wet", {16, 1, 5, 10, 7}},
                                           ModuleVariantRoutingCase{17, "Slot_", {}},
                                           ModuleVariantRoutingCase{0xFFFFFFFFu, "Slot_", {}}));

// Follows one changed flag through its life: set while Alpha is idle, still set after a block run
// by Beta, seen by Alpha in its first block, and cleared once that block is done. Clearing the
// flags of idle types after each block would lose the change.
TEST(ModuleVariant, InactiveTypeKeepsItsChangesUntilItRuns)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    slot.SetSampleRate(44100.0f);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta));
    for (int b = 0; b < 3; ++b)
        ASSERT_TRUE(driver.RunBlock());
    const uint32_t alphaBlocks = slot.Alpha().mBlocks;
    // Wipes what Alpha has recorded so far, so that a true entry later can only come from a block
    // run after this point.
    slot.Alpha().mChangedSeen = {};

    // Flat index 3 is Alpha's local parameter 2, because Alpha's band starts at flat index 1.
    slot.SetParameter(3, 0.25f); // Alpha's P2, not active
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_EQ(slot.Alpha().mBlocks, alphaBlocks) << "an inactive type must not run";
    EXPECT_TRUE(slot.Alpha().IsParameterChanged(2)) << "its change waits for its first block";

    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha));
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_TRUE(slot.Alpha().mChangedSeen[2]);
    EXPECT_FALSE(slot.Alpha().IsParameterChanged(2));
    EXPECT_FLOAT_EQ(slot.Alpha().GetParamValue(2), 0.25f);
}

TEST(ModuleVariant, MappingChangeOnATypeReadsBackWhatTheTypeUses)
{
    ModuleVariantSlot slot;
    // A reverse mapping puts normalised 0 at the top of the range: the plain
    // value the host reads back must be that, not the range minimum.
    ASSERT_TRUE(slot.SetParameterMapping(2, 13, false, 1.5f, 16.0f));
    // Flat index 2 is Alpha's local parameter 1. The normalised value stays at 0 while the plain
    // value becomes 16, so the new mapping has to be applied at once, without a set or a block in
    // between.
    EXPECT_FLOAT_EQ(slot.GetParameter(2), 0.0f);
    EXPECT_FLOAT_EQ(slot.Alpha().GetParamValue(1), 16.0f);
    // The count itself is the first index outside the list, so the mapping must be refused.
    EXPECT_FALSE(slot.SetParameterMapping(ModuleVariantSlot::kParameterCount, 1, false, 0.0f, 1.0f));
}

// ---------------------------------------------------------------------------
// Type selection

struct TypeIndexCase
{
    // Becomes part of the test name through the generator at the end of the suite, so it has to be
    // unique within the suite and made of letters, digits or underscores.
    const char* label;
    // Chooses the setter: true passes the value as a plain type index, false as a normalised
    // value.
    bool plain;
    float value;
    uint32_t expected;
};

class ModuleVariantTypeIndex : public ::testing::TestWithParam<TypeIndexCase>
{
};

// Plain values are cut down, not rounded (2.9 gives 2), and limited to 0 to 3. The limit has to be
// applied while the value is still a float, since converting 1e30, infinity or NaN to an integer
// is undefined in C++. NaN is expected to give type 0.
TEST_P(ModuleVariantTypeIndex, IsClampedToTheTypeList)
{
    const TypeIndexCase& c = GetParam();
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    slot.SetSampleRate(44100.0f);
    if (c.plain)
        slot.SetParameterPlain(kModuleType, c.value);
    else
        slot.SetParameter(kModuleType, c.value);
    ASSERT_TRUE(driver.RunBlock());
    // The selected type is the one asked for and the active type is the one that runs. They can
    // differ during a fade, and one block is enough here to bring them together.
    EXPECT_EQ(slot.GetSelectedType(), c.expected);
    EXPECT_EQ(slot.GetActiveType(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    NormalisedAndPlain, ModuleVariantTypeIndex,
    ::testing::Values(
        TypeIndexCase{"NormalisedZero", false, 0.0f, 0}, TypeIndexCase{"NormalisedHalf", false, 0.5f, 2},
        TypeIndexCase{"NormalisedOne", false, 1.0f, 3}, TypeIndexCase{"NormalisedAboveOne", false, 7.0f, 3},
        TypeIndexCase{"PlainLast", true, 3.0f, 3}, TypeIndexCase{"PlainFraction", true, 2.9f, 2},
        TypeIndexCase{"PlainBeyond", true, 1e30f, 3}, TypeIndexCase{"PlainNegative", true, -4.0f, 0},
        TypeIndexCase{"PlainNaN", true, std::numeric_limits<float>::quiet_NaN(), 0},
        TypeIndexCase{"PlainInfinity", true, std::numeric_limits<float>::infinity(), 3}),
    [](const auto& info) { return std::string(info.param.label); });

// Compares channel pointers and not samples, so the types must receive the caller's own buffers
// without a copy. The first three channels are shared; Alpha adds channels 3 and 4, and Gamma adds
// channel 5, which it hands on to its inner effect.
TEST(ModuleVariant, EachTypeSeesTheSharedChannelsThenItsOwn)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    slot.SetSampleRate(44100.0f);
    float** channels = driver.mInputs.GetChannels();

    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha));
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_EQ(slot.Alpha().mLastInputCount, 5u);
    const std::array<const float*, 5> alpha{channels[0], channels[1], channels[2], channels[3], channels[4]};
    EXPECT_EQ(slot.Alpha().mLastInputs, alpha);

    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kGamma));
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_EQ(slot.Gamma().Inner().mLastInputCount, 4u);
    const std::array<const float*, 4> gamma{channels[0], channels[1], channels[2], channels[5]};
    EXPECT_EQ(slot.Gamma().Inner().mLastInputs, gamma);

    // The private bands follow one another: Alpha starts at 3 and takes two channels, which puts
    // the next start at 5. Beta has no private channel, so Gamma starts at 5 as well.
    EXPECT_EQ(slot.GetPrivateInputStart(ModuleVariantSlot::kAlpha), 3u);
    EXPECT_EQ(slot.GetPrivateInputStart(ModuleVariantSlot::kBeta), 5u);
    EXPECT_EQ(slot.GetPrivateInputStart(ModuleVariantSlot::kGamma), 5u);
}

TEST(ModuleVariant, NewTypeWithoutFadePlaysFromTheNextBlockAtFullLevel)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    GiveTypesTheirGains(slot);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha));
    slot.SetSampleRate(44100.0f);
    ASSERT_TRUE(driver.RunBlock());
    // Taken after the first block, so resets from setup are not counted. Leaving Alpha must not
    // reset it; only the type being entered is reset.
    const uint32_t alphaResets = slot.Alpha().mResets;

    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta));
    const uint32_t alphaBlocks = slot.Alpha().mBlocks;
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_EQ(slot.GetActiveType(), ModuleVariantSlot::kBeta);
    EXPECT_EQ(slot.Alpha().mBlocks, alphaBlocks);
    EXPECT_EQ(slot.Alpha().mResets, alphaResets);
    // Beta was reset when chosen, so its low-pass starts from 0: the first
    // output sample is gain x coefficient x input.
    EXPECT_FLOAT_EQ(driver.mOut[0][Driver::kFrames],
                    kBetaGain * BetaType::kCoefficient * driver.mIn[0][Driver::kFrames]);
}

// Setting the type parameter to a new value counts as a request to restart the type, even when it
// selects the same one: 0.26 and 0.3 both give type 1. The reset count must rise by exactly one,
// and the type gain must stay at 1 although fading is switched on.
TEST(ModuleVariant, AnotherValueInsideTheActiveStepResetsTheTypeWithoutFade)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    GiveTypesTheirGains(slot);
    slot.SetParameter(kFadeOnModuleChange, 1.0f);
    slot.SetParameter(kModuleType, 0.26f);
    slot.SetSampleRate(44100.0f);
    ASSERT_TRUE(driver.RunBlock());
    const uint32_t resets = slot.Alpha().mResets;

    slot.SetParameter(kModuleType, 0.3f); // still type 1
    ASSERT_TRUE(driver.RunBlock());
    EXPECT_EQ(slot.Alpha().mResets, resets + 1);
    EXPECT_TRUE(slot.GetTypeGain().IsSettled());
    EXPECT_FLOAT_EQ(slot.GetTypeGain().GetCurrent(), 1.0f);
}

TEST(ModuleVariant, FullResetClearsOnlyTheActiveType)
{
    ModuleVariantSlot slot;
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta));
    slot.SetSampleRate(44100.0f);
    // Read after the sample rate is set, so that resets caused by the setup are not mistaken for
    // the effect of the call under test.
    const uint32_t alpha = slot.Alpha().mResets;
    const uint32_t beta = slot.Beta().mResets;
    const uint32_t gamma = slot.Gamma().mResets;
    slot.Reset(true);
    EXPECT_EQ(slot.Alpha().mResets, alpha);
    EXPECT_EQ(slot.Beta().mResets, beta + 1);
    EXPECT_EQ(slot.Gamma().mResets, gamma);
    // A full reset also puts the slot back to its state before the first block and marks its own
    // parameters as changed, so the next block picks up their values again.
    EXPECT_TRUE(slot.IsFirstBlock());
    for (uint32_t own = 0; own < slot.GetOwnParameterCount(); ++own)
        EXPECT_TRUE(slot.IsOwnParameterChanged(own)) << own;
}

// ---------------------------------------------------------------------------
// Fade and bypass sequences on a smooth input

enum class Expected
{
    kAlpha,
    kBeta,
    kGamma,
    // Dry and silent ends are compared exactly, whereas the type ends allow a small tolerance.
    kDry,
    kSilent,
};

// One parameter change at a given time. Steps that share a block are applied in list order before
// that block runs, so the slot meets them together.
struct Step
{
    // Places a change within a fade. Block 24 starts at sample 24 x 44 = 1056, 46.5 samples before
    // the type fade-out ends at 1102.5, while block 35 starts at sample 1540, during the fade-in
    // of the new type.
    uint32_t block; // counted from the end of the warm-up
    uint32_t index;
    float value;
};

struct SequenceCase
{
    const char* label;
    bool crossfade;
    bool copy;
    // Bypass is set before the sample rate and the warm-up, so the sequence begins with bypass
    // fully settled.
    bool startBypassed;
    std::vector<Step> steps;
    Expected end;
    // When false, the reset count is simply not checked; it does not demand that a reset took
    // place.
    bool alphaKeepsState; // Alpha is never reset during the sequence
};

class ModuleVariantSequence : public ::testing::TestWithParam<SequenceCase>
{
};

// The response of one type run on the driver's whole input from the start:
// after many time constants it matches the slot's output of that type
// whatever the type's history.
std::vector<float> ReferenceResponse(Expected type, const Driver& driver, uint32_t channel)
{
    // Only meant for the three type ends: any other value would fall through to Gamma's gain, so
    // the caller leaves out dry and silent.
    const float gain = type == Expected::kAlpha  ? kAlphaGain
                       : type == Expected::kBeta ? kBetaGain
                                                 : kGammaGain;
    std::vector<float> out;
    float state = 0.0f;
    for (const float x : driver.mIn[channel])
    {
        // A one-pole low-pass started from zero. Alpha's coefficient is used for whichever type is
        // asked for, so the reference holds as long as the types share it. The whole recorded
        // input is run, which makes entry i here line up with output sample i.
        state += AlphaType::kCoefficient * (x - state);
        out.push_back(gain * state);
    }
    return out;
}

// Warms the slot up, applies the steps at their blocks, lets the fades finish, then checks three
// things: no sample jump on the way, the expected signal in the last block, and the expected
// active type. Alpha's reset count is compared too where the case asks for it.
TEST_P(ModuleVariantSequence, HasNoClickAndEndsInTheExpectedState)
{
    const SequenceCase& c = GetParam();
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    GiveTypesTheirGains(slot);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha));
    slot.SetParameter(kFadeOnModuleChange, 1.0f);
    slot.SetParameter(kCrossfadeOnBypass, c.crossfade ? 1.0f : 0.0f);
    slot.SetParameter(kCopyOnBypass, c.copy ? 1.0f : 0.0f);
    slot.SetParameter(kBypass, c.startBypassed ? 1.0f : 0.0f);
    slot.SetSampleRate(44100.0f);

    // 60 blocks are 2640 samples, longer than the 2205 of a bypass crossfade, so the sequence
    // starts from a settled state.
    constexpr uint32_t kWarmUp = 60;
    for (uint32_t b = 0; b < kWarmUp; ++b)
        ASSERT_TRUE(driver.RunBlock());
    // Jumps are measured from here on, which leaves out the start of the sound during the warm-up.
    const std::size_t sequenceStart = driver.mOut[0].size();
    const uint32_t alphaResets = slot.Alpha().mResets;

    uint32_t lastStep = 0;
    for (const Step& step : c.steps)
        lastStep = std::max(lastStep, step.block);
    // 150 further blocks are 6600 samples. A fade-out and fade-in of the type plus a bypass
    // crossfade take 1102.5 + 1102.5 + 2205 = 4410, so the last block is past them and the filters
    // have settled.
    const uint32_t blocks = lastStep + 150;
    for (uint32_t b = 0; b <= blocks; ++b)
    {
        for (const Step& step : c.steps)
            if (step.block == b)
                slot.SetParameter(step.index, step.value);
        driver.RunBlock();
    }

    // The input moves by at most 2 pi f A / fs (0.0071) per sample and a
    // fade adds about 1 / 1102 of the signal; a click jumps by a sizeable
    // part of the amplitude.
    EXPECT_LT(driver.LargestJump(sequenceStart), 0.015f);

    const std::size_t total = driver.mOut[0].size();
    for (uint32_t ch = 0; ch < 2; ++ch)
    {
        const std::vector<float> reference = c.end == Expected::kDry || c.end == Expected::kSilent
                                                 ? std::vector<float>()
                                                 : ReferenceResponse(c.end, driver, ch);
        // Only the last block is compared, since earlier ones may still hold a fade or a filter
        // settling from another history.
        for (std::size_t i = total - Driver::kFrames; i < total; ++i)
        {
            if (c.end == Expected::kDry)
                ASSERT_EQ(driver.mOut[ch][i], driver.mIn[ch][i]) << "frame " << i;
            else if (c.end == Expected::kSilent)
                ASSERT_EQ(driver.mOut[ch][i], 0.0f) << "frame " << i;
            else
                ASSERT_NEAR(driver.mOut[ch][i], reference[i], 1e-4f) << "frame " << i;
        }
    }
    // Bypass does not change the type, so the dry and silent ends expect Alpha, the type the
    // sequence started with.
    const uint32_t expectedType = c.end == Expected::kBeta    ? ModuleVariantSlot::kBeta
                                  : c.end == Expected::kGamma ? ModuleVariantSlot::kGamma
                                                              : ModuleVariantSlot::kAlpha;
    EXPECT_EQ(slot.GetActiveType(), expectedType);
    if (c.alphaKeepsState)
    {
        EXPECT_EQ(slot.Alpha().mResets, alphaResets);
    }
}

// Block counts at 44 frames: the type fade (1102.5 samples) spans about 25
// blocks, the bypass crossfade (2205 samples) about 50.
INSTANTIATE_TEST_SUITE_P(
    FadesAndBypass, ModuleVariantSequence,
    ::testing::Values(
        SequenceCase{"TypeChangeFadesOutThenIn",
                     false,
                     true,
                     false,
                     {{0, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)}},
                     Expected::kBeta,
                     true},
        SequenceCase{"BackToTheActiveTypeDuringItsFadeOutFadesItBackIn",
                     false,
                     true,
                     false,
                     {{0, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)},
                      {10, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha)}},
                     Expected::kAlpha,
                     true},
        SequenceCase{"BackToTheActiveTypeJustBeforeTheSwitch",
                     false,
                     true,
                     false,
                     {{0, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)},
                      {24, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha)}},
                     Expected::kAlpha,
                     true},
        SequenceCase{"BackToTheFormerTypeDuringTheFadeIn",
                     false,
                     true,
                     false,
                     {{0, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)},
                      {35, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha)}},
                     Expected::kAlpha,
                     false},
        SequenceCase{"ThirdTypeChosenDuringTheFadeOut",
                     false,
                     true,
                     false,
                     {{0, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)},
                      {10, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kGamma)}},
                     Expected::kGamma,
                     true},
        SequenceCase{
            "BypassCrossfadesToTheDryInput", true, true, false, {{0, kBypass, 1.0f}}, Expected::kDry, true},
        SequenceCase{"BypassOffDuringTheCrossfadeReturnsWithoutReset",
                     true,
                     true,
                     false,
                     {{0, kBypass, 1.0f}, {20, kBypass, 0.0f}},
                     Expected::kAlpha,
                     true},
        SequenceCase{"BypassOffAfterTheCrossfadeFadesInFromClearedState",
                     true,
                     true,
                     false,
                     {{0, kBypass, 1.0f}, {80, kBypass, 0.0f}},
                     Expected::kAlpha,
                     false},
        SequenceCase{"EnablingTheCrossfadeWhilePlayingCrossfadesTheNextBypass",
                     false,
                     true,
                     false,
                     {{0, kCrossfadeOnBypass, 1.0f}, {5, kBypass, 1.0f}},
                     Expected::kDry,
                     true},
        SequenceCase{"EnablingTheCrossfadeTogetherWithBypassCrossfades",
                     false,
                     true,
                     false,
                     {{0, kCrossfadeOnBypass, 1.0f}, {0, kBypass, 1.0f}},
                     Expected::kDry,
                     true},
        SequenceCase{"EnablingTheCrossfadeWhileBypassedFadesBackIn",
                     false,
                     true,
                     true,
                     {{0, kCrossfadeOnBypass, 1.0f}, {5, kBypass, 0.0f}},
                     Expected::kAlpha,
                     false},
        SequenceCase{"BypassWithoutCopyFadesToSilence",
                     true,
                     false,
                     false,
                     {{0, kBypass, 1.0f}},
                     Expected::kSilent,
                     true},
        SequenceCase{"TypeChangeDuringTheBypassCrossfade",
                     true,
                     true,
                     false,
                     {{0, kBypass, 1.0f},
                      {10, kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta)},
                      {30, kBypass, 0.0f}},
                     Expected::kBeta,
                     true}),
    [](const auto& info) { return std::string(info.param.label); });

// With bypass settled the type must not run at all: its block count stays put while the output is
// either the exact input or exact zeros, depending on the copy switch.
TEST(ModuleVariant, SettledBypassCopiesOrSilencesWithoutRunningTheType)
{
    struct Case
    {
        bool copy;
        bool silent;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        ModuleVariantSlot slot;
        Driver driver(slot, ModuleVariantSlot::kInputCount);
        GiveTypesTheirGains(slot);
        slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kAlpha));
        slot.SetParameter(kCopyOnBypass, c.copy ? 1.0f : 0.0f);
        // Switched on before the first block, so bypass is settled from the start and no crossfade
        // has to run out first.
        slot.SetParameter(kBypass, 1.0f);
        slot.SetSampleRate(44100.0f);
        // Whatever the outputs held before must not leak through a zero gain.
        for (uint32_t ch = 0; ch < 2; ++ch)
            std::fill_n(driver.mOutputs.GetChannel(ch), Driver::kFrames,
                        std::numeric_limits<float>::quiet_NaN());
        const uint32_t blocks = slot.Alpha().mBlocks;
        ASSERT_TRUE(driver.RunBlock());
        EXPECT_EQ(slot.Alpha().mBlocks, blocks) << "copy " << c.copy;
        // NaN times zero is still NaN, and NaN compares unequal to everything, so scaling the old
        // buffer contents by a zero gain would fail here.
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < Driver::kFrames; ++i)
                ASSERT_EQ(driver.mOut[ch][i], c.silent ? 0.0f : driver.mIn[ch][i]) << "copy " << c.copy;
    }
}

// Runs the slot with no effect and without copying, so output divided by input is the crossfade
// gain itself. The gain must fall by 1/2205 per sample: the first sample after the switch already
// has 2204/2205, and zero is reached at n = 2204.
TEST(ModuleVariant, BypassCrossfadeIsLinearOverFiftyMilliseconds)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kNoEffect));
    slot.SetParameter(kCrossfadeOnBypass, 1.0f);
    slot.SetParameter(kCopyOnBypass, 0.0f); // scale: the output is the input times the gain
    slot.SetSampleRate(44100.0f);
    ASSERT_TRUE(driver.RunBlock());
    slot.SetParameter(kBypass, 1.0f);
    for (int b = 0; b < 60; ++b)
        ASSERT_TRUE(driver.RunBlock());
    const double step = 1.0 / (0.05 * 44100.0);
    // A stride of 7 shares no factor with the 44-frame block, so the checks move through the
    // positions in a block and would also catch a gain that is updated once per block. The range
    // stays within the 60 blocks just run and goes past the end of the ramp.
    for (std::size_t n = 0; n < 59 * Driver::kFrames; n += 7)
    {
        const std::size_t i = Driver::kFrames + n;
        const double gain = std::max(0.0, 1.0 - step * static_cast<double>(n + 1));
        ASSERT_NEAR(driver.mOut[0][i], gain * driver.mIn[0][i], 1e-5) << "sample " << n;
    }
}

// Measures the fade-out from outside: counts the blocks until Beta becomes active, then compares
// the recorded samples with a straight ramp. A type change waits for the end of the block in which
// the ramp reaches zero, and does not happen in the middle of it.
TEST(ModuleVariant, TypeFadeReachesSilenceAfterTwentyFiveMilliseconds)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kNoEffect));
    slot.SetParameter(kFadeOnModuleChange, 1.0f);
    slot.SetSampleRate(44100.0f);
    ASSERT_TRUE(driver.RunBlock());
    slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(ModuleVariantSlot::kBeta));
    const std::size_t start = driver.mOut[0].size();
    uint32_t blocks = 0;
    // The cap of 100 blocks ends the loop if the switch never comes, and the count check below
    // then fails instead of the test hanging.
    while (slot.GetActiveType() != ModuleVariantSlot::kBeta && blocks < 100)
    {
        ASSERT_TRUE(driver.RunBlock());
        ++blocks;
    }
    // 1102.5 samples of ramp: the switch comes at the end of block 26.
    EXPECT_EQ(blocks, 26u);
    const double step = 1.0 / (0.025 * 44100.0);
    // 25 blocks hold 1100 samples, so 2.5 samples of ramp are left for block 26. The loop stays
    // inside the first 25 blocks.
    for (std::size_t n = 0; n < 1100; n += 11)
        ASSERT_NEAR(driver.mOut[0][start + n],
                    (1.0 - step * static_cast<double>(n + 1)) * driver.mIn[0][start + n], 1e-5);
    // Sample 1103 lies after the ramp's end but still inside block 26, which covers 1100 to 1143,
    // so it must be silent: Beta does not sound before the next block.
    EXPECT_EQ(driver.mOut[0][start + 1103], 0.0f);
}

// ---------------------------------------------------------------------------
// Refusals, allocation, extremes

TEST(ModuleVariant, RefusesBlocksItCannotServe)
{
    struct Case
    {
        const char* label;
        bool sampleRate;
        uint32_t inputs;
        uint32_t frames;
    };
    for (const Case c : {Case{"NoSampleRateYet", false, ModuleVariantSlot::kInputCount, 44},
                         Case{"TooFewInputs", true, ModuleVariantSlot::kInputCount - 1, 44},
                         Case{"TooManyInputs", true, ModuleVariantSlot::kInputCount + 1, 44},
                         Case{"LongerThanTheEngineBlock", true, ModuleVariantSlot::kInputCount, 48}})
    {
        ModuleVariantSlot slot;
        if (c.sampleRate)
            slot.SetSampleRate(44100.0f);
        // The buffers have one channel more than the slot takes and room for 48 frames, so the
        // oversized cases still describe real memory.
        dsp::AudioBuffer inputs(ModuleVariantSlot::kInputCount + 1, 48);
        dsp::AudioBuffer outputs(2, 48);
        // 7 marks the output as untouched; a refused block must return false without writing over
        // it.
        std::fill_n(outputs.GetChannel(0), 48, 7.0f);
        dsp::ProcessBlock block;
        block.mInputs = inputs.GetChannels();
        block.mNumInputs = c.inputs;
        block.mOutputs = outputs.GetChannels();
        block.mNumOutputs = 2;
        block.mNumFrames = c.frames;
        EXPECT_FALSE(slot.Process(block)) << c.label;
        EXPECT_EQ(outputs.GetChannel(0)[0], 7.0f) << c.label;
    }
}

// The block is one millisecond long: 48000 Hz gives 48 frames and 192000 Hz gives 192. A rate
// above the maximum leaves the former length in place.
TEST(ModuleVariant, BlockLengthFollowsTheRateAndIgnoresRatesAboveTheMaximum)
{
    ModuleVariantSlot slot;
    slot.SetSampleRate(48000.0f);
    EXPECT_EQ(slot.GetBlockLength(), 48u);
    slot.SetSampleRate(192000.0f);
    EXPECT_EQ(slot.GetBlockLength(), 192u);
    slot.SetSampleRate(384000.0f);
    EXPECT_EQ(slot.GetBlockLength(), 192u);
}

// Changes types, fades, bypass and dry/wet at unrelated intervals so that they overlap in many
// ways, and counts allocations throughout. Objects and the block description are made before the
// counter starts, because their own allocations are allowed.
TEST(ModuleVariant, TypeChangesAndBypassAllocateNothing)
{
    ModuleVariantSlot slot;
    Driver driver(slot, ModuleVariantSlot::kInputCount);
    GiveTypesTheirGains(slot);
    slot.SetSampleRate(44100.0f);
    driver.mOut[0].reserve(100000);
    driver.mOut[1].reserve(100000);
    driver.mIn[0].reserve(100000);
    driver.mIn[1].reserve(100000);
    dsp::ProcessBlock block = driver.MakeBlock();

    ScopedAllocationCount count;
    for (uint32_t b = 0; b < 400; ++b)
    {
        if (b % 40 == 0)
            slot.SetParameter(kFadeOnModuleChange, (b / 40) % 3 == 0 ? 0.0f : 1.0f);
        // 13 blocks of 44 frames are 572 samples, shorter than a 1102.5-sample type fade, so with
        // fading on, a new type arrives while the last fade is still running.
        if (b % 13 == 0)
            slot.SetParameter(kModuleType,
                              ModuleVariantSlot::TypeValue((b / 13) % ModuleVariantSlot::kNumTypes));
        // Bypass goes on at block 0, off at 29 and on again at 58. The 1276 samples in between are
        // fewer than the 2205 of a crossfade, so an active crossfade is turned round midway.
        if (b % 29 == 0)
            slot.SetParameter(kBypass, (b / 29) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 57 == 0)
            slot.SetParameter(kCrossfadeOnBypass, (b / 57) % 2 == 0 ? 1.0f : 0.0f);
        if (b % 7 == 0)
            slot.SetParameter(kModuleVariantDryWet, static_cast<float>(b % 10) / 10.0f);
        // Calls the slot directly and not through RunBlock, which appends to the driver's
        // recordings and could allocate by itself.
        slot.Process(block);
    }
    slot.Reset(true);
    slot.Process(block);
    EXPECT_EQ(count.GetCount(), 0u);
}

TEST(ModuleVariant, EveryParameterAtItsRangeEndsKeepsTheOutputFinite)
{
    const float extremes[] = {0.0f, 1.0f};
    for (const float value : extremes)
        for (uint32_t type = 0; type < ModuleVariantSlot::kNumTypes; ++type)
        {
            ModuleVariantSlot slot;
            Driver driver(slot, ModuleVariantSlot::kInputCount);
            slot.SetSampleRate(44100.0f);
            for (uint32_t i = 0; i < ModuleVariantSlot::kParameterCount; ++i)
                slot.SetParameter(i, value);
            // Has to follow the loop above, which also wrote the extreme value to the module type
            // and would otherwise select the same type in each round.
            slot.SetParameter(kModuleType, ModuleVariantSlot::TypeValue(type));
            // 80 blocks are 3520 samples, enough for a full bypass crossfade or for a type fade in
            // both directions.
            for (int b = 0; b < 80; ++b)
                driver.RunBlock();
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (const float sample : driver.mOut[ch])
                    ASSERT_TRUE(std::isfinite(sample)) << "value " << value << " type " << type;
        }
}

TEST(ModuleVariant, OwnSwitchesSetByOutOfRangePlainValuesStayFinite)
{
    // NaN needs a case of its own: comparisons with it are false, so a limit built from simple
    // less-than tests can let it through where the huge and infinite values are caught.
    const float plains[] = {-1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::infinity()};
    for (const float plain : plains)
    {
        ModuleVariantSlot slot;
        Driver driver(slot, ModuleVariantSlot::kInputCount);
        GiveTypesTheirGains(slot);
        slot.SetSampleRate(44100.0f);
        // The set must return true even for these values, because the result tells whether the
        // index has an owner and not whether the value was in range.
        for (uint32_t own = 0; own < ModuleVariantSlot::kBaseOwnCount; ++own)
            EXPECT_TRUE(slot.SetParameterPlain(ModuleVariantSlot::OwnIndex(own), plain));
        for (int b = 0; b < 80; ++b)
            driver.RunBlock();
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (const float sample : driver.mOut[ch])
                ASSERT_TRUE(std::isfinite(sample)) << "plain " << plain;
    }
}

} // namespace
} // namespace Velkaro::Testing
