/*
 * Exercises the three-slot effect chain through its flat parameter indices and by running audio
 * blocks through it. NewChain and Apply set a chain up, a BlockDriver then feeds it block by block
 * and records input and output in mIn and mOut, and the tests compare the two recordings or
 * measure the output level from a given frame on. Parameters are changed between blocks, so the
 * order of SetParameter and RunBlock calls is part of what is tested. The cases cover serial and
 * parallel routing, the enable switch and its clearing of echoes, modulation inputs, allocation
 * during processing, and block length.
 */
#include "EffectSlotSupport.h"

#include "engine/fx/FXContainer.h"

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

using engine::FXContainer;
using engine::FXVariant;

constexpr float kRate = 44100.0f;
// kRouting and kEnable are indices of the chain itself, 672 and 673, after the slots' 3 * 224
// parameters. kSlotDryWet and kSlotType below are local to one slot and must go through SlotIndex
// before the chain sees them: the type of slot 1 is 224 + 217 = 441.
constexpr uint32_t kRouting = FXContainer::OwnIndex(FXContainer::kRouting);
constexpr uint32_t kEnable = FXContainer::OwnIndex(FXContainer::kEnable);
constexpr uint32_t kSlotDryWet = FXVariant::OwnIndex(FXVariant::kDryWet);
constexpr uint32_t kSlotType = FXVariant::OwnIndex(FXVariant::kModuleType);

// Both settings go in as normalised values, where routing 0 is serial and 1 is parallel. The slots
// are left as constructed, with no effect chosen, until a test calls Apply.
std::unique_ptr<FXContainer> NewChain(bool enabled, float routing = 0.0f)
{
    auto chain = std::make_unique<FXContainer>();
    chain->SetSampleRate(kRate);
    chain->SetParameter(kEnable, enabled ? 1.0f : 0.0f);
    chain->SetParameter(kRouting, routing);
    return chain;
}

// A slot's setting, as the chain's flat index and on a stand-alone slot.
struct SlotSetting
{
    // Counted from zero, so 0 is the slot whose names start with "FX1".
    uint32_t slot;
    uint32_t local;
    float normalized;
};

void Apply(FXContainer& chain, const std::vector<SlotSetting>& settings)
{
    // Settings are applied in list order, so a later entry for the same parameter wins.
    for (const SlotSetting& s : settings)
        chain.SetParameter(FXContainer::SlotIndex(s.slot, s.local), s.normalized);
}

// ---------------------------------------------------------------------------
// Flat indices and names

class FXContainerIndex : public ::testing::TestWithParam<IndexCase>
{
};

TEST_P(FXContainerIndex, NamesAndReachesTheOwningRecord)
{
    const IndexCase& c = GetParam();
    FXContainer chain;
    EXPECT_EQ(chain.GetParameterName(c.index), c.name);
    // The return value tells whether an index has an owner. An index without one reads back as 0,
    // so the 1.0 written here must leave no trace there.
    EXPECT_EQ(chain.SetParameter(c.index, 1.0f), c.reaches);
    EXPECT_FLOAT_EQ(chain.GetParameter(c.index), c.reaches ? 1.0f : 0.0f);
    EXPECT_EQ(chain.SetParameterPlain(c.index, 0.0f), c.reaches);
}

// A slot spans 224 indices, so FX2 starts at 224 and FX3 at 448. Index 334 is 224 + 110, the same
// compressor parameter that a stand-alone slot holds at 110. The first index past the chain, 674,
// has an empty name.
INSTANTIATE_TEST_SUITE_P(BandBoundaries, FXContainerIndex,
                         ::testing::Values(IndexCase{0, "FX1_BypassUselessParam", true},
                                           IndexCase{223, "FX1_StereoPan_LFOSimple_RateType", true},
                                           IndexCase{224, "FX2_BypassUselessParam", true},
                                           IndexCase{334, "FX2_Compressor_InputGain", true},
                                           IndexCase{447, "FX2_StereoPan_LFOSimple_RateType", true},
                                           IndexCase{448, "FX3_BypassUselessParam", true},
                                           IndexCase{665, "FX3_ModuleType", true},
                                           IndexCase{671, "FX3_StereoPan_LFOSimple_RateType", true},
                                           IndexCase{672, "FX_Routing", true},
                                           IndexCase{673, "FX_Enable", true}, IndexCase{674, "", false},
                                           IndexCase{0xFFFFFFFFu, "", false}));

TEST(FXContainer, HasTheChainsShape)
{
    FXContainer chain;
    // Three slots of 224 parameters plus the chain's own routing and enable make 674.
    EXPECT_EQ(chain.GetParameterCount(), 674u);
    EXPECT_EQ(chain.GetName(), "");
    EXPECT_EQ(chain.GetMaxInputs(), 8u);
    EXPECT_EQ(chain.GetMaxOutputs(), 2u);
    EXPECT_FLOAT_EQ(chain.GetParameter(kRouting), 0.0f);
    EXPECT_FLOAT_EQ(chain.GetParameter(kEnable), 0.0f);
}

// ---------------------------------------------------------------------------
// Routing

TEST(FXContainer, NewChainPassesTheZonesSumThrough)
{
    // Built directly, because NewChain writes "FX_Enable" and would hide the value the constructor
    // leaves there.
    auto chain = std::make_unique<FXContainer>();
    chain->SetSampleRate(kRate);
    // Even with effects chosen: "FX_Enable" starts off.
    Apply(*chain, {{0, kSlotType, 1.0f}, {0, kSlotDryWet, 1.0f}});
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.05);
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(driver.mOut[c], driver.mIn[c]);
}

// An enabled chain takes the processing path even when its slots hold no effect. The comparison is
// exact, sample for sample, so a gain or crossfade that rounds even slightly fails here.
TEST(FXContainer, SerialNoEffectSlotsAreExact)
{
    auto chain = NewChain(true, 0.0f);
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.05);
    for (uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(driver.mOut[c], driver.mIn[c]);
}

TEST(FXContainer, ParallelNoEffectSlotsAverageThreeCopies)
{
    auto chain = NewChain(true, 1.0f);
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.05);
    for (uint32_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < driver.Size(); ++i)
        {
            // The expected value repeats the chain's float arithmetic, sum first and then the
            // factor. Comparing with x itself would not do, since 0.33333334f is not exactly one
            // third and the result may differ from x in the last bit.
            const float x = driver.mIn[c][i];
            ASSERT_EQ(driver.mOut[c][i], (x + x + x) * 0.33333334f) << i;
        }
}

// The chain against three stand-alone slots with the same settings, wired
// by hand: one after another, or side by side and averaged.
class FXContainerTopology : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(FXContainerTopology, MatchesTheSlotsWiredByHand)
{
    const int32_t routing = GetParam();
    const std::vector<SlotSetting> settings = {
        {0, kSlotType, TypeValue<FXVariant>(FXVariant::kDelay)},
        {0, kSlotDryWet, 0.5f},
        {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kDelayTimeMs, 0.3f},
        {1, kSlotType, TypeValue<FXVariant>(FXVariant::kMultiModeFilter)},
        {1, kSlotDryWet, 1.0f},
        {1, FXVariant::TypeOffset(FXVariant::kMultiModeFilter) + dsp::MultiModeFilter::kFreq, 0.6f},
        {2, kSlotType, TypeValue<FXVariant>(FXVariant::kTS808)},
        {2, kSlotDryWet, 1.0f},
        {2, FXVariant::TypeOffset(FXVariant::kTS808) + dsp::TubeScreamer808::kLevel, 0.5f},
    };
    auto chain = NewChain(true, static_cast<float>(routing));
    Apply(*chain, settings);
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.3);

    // Declared ahead of the drivers, which are built on these slots: locals are destroyed in
    // reverse order, so the slots outlive them.
    std::unique_ptr<FXVariant> slots[3];
    std::unique_ptr<BlockDriver> drivers[3];
    const char* names[3] = {"FX1", "FX2", "FX3"};
    for (uint32_t k = 0; k < 3; ++k)
    {
        slots[k] = MakeSlot<FXVariant>(names[k], kRate);
        // A slot on its own takes the local index directly, while the chain above received the
        // same settings through SlotIndex.
        for (const SlotSetting& s : settings)
            if (s.slot == k)
                slots[k]->SetParameter(s.local, s.normalized);
        drivers[k] = std::make_unique<BlockDriver>(*slots[k], FXVariant::kNumInputs, kRate);
    }
    // Serial: each slot is fed what the previous one wrote, block by block.
    for (uint32_t k = 1; k < 3 && routing == 0; ++k)
    {
        // The frame number counts from the start of the run, so it indexes the previous driver's
        // recording directly. That sample exists only once the previous slot has run the same
        // block. With parallel routing this loop is skipped and the drivers keep their default
        // signal, the one the chain's driver uses as well.
        BlockDriver* previous = drivers[k - 1].get();
        drivers[k]->mSignal = [previous](uint32_t c, uint64_t i, float) { return previous->mOut[c][i]; };
    }
    // RunSeconds chose the length of the chain's run, so the block count is taken from what it
    // recorded. The inner loop goes through the slots in order for one block at a time, which the
    // serial wiring depends on.
    const uint32_t frames = dsp::GetEngineBlockSize(kRate);
    for (std::size_t b = 0; b < driver.Size() / frames; ++b)
        for (uint32_t k = 0; k < 3; ++k)
            drivers[k]->RunBlock();

    double error = 0.0;
    double level = 0.0;
    for (uint32_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < driver.Size(); ++i)
        {
            // In parallel the three outputs are summed and scaled by a third; in serial the last
            // slot's output already contains the work of the other two.
            const float expected =
                routing == 0 ? drivers[2]->mOut[c][i]
                             : (drivers[1]->mOut[c][i] + drivers[0]->mOut[c][i] + drivers[2]->mOut[c][i]) *
                                   0.33333334f;
            error = std::max(error, static_cast<double>(std::fabs(driver.mOut[c][i] - expected)));
            level = std::max(level, static_cast<double>(std::fabs(expected)));
        }
    // The small tolerance leaves room for rounding. The two checks after it keep the match from
    // being hollow: the expected signal must not be near silence, and the chain must have changed
    // its input audibly.
    EXPECT_LT(error, 1e-6);
    EXPECT_GT(level, 0.05);
    EXPECT_GT(driver.RelativeDifference(0), 0.1);
}

INSTANTIATE_TEST_SUITE_P(SerialAndParallel, FXContainerTopology, ::testing::Values(0, 1));

TEST(FXContainer, RoutingTakesEffectAtTheNextBlock)
{
    auto chain = NewChain(true, 0.0f);
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunBlock();
    EXPECT_EQ(driver.mOut[0], driver.mIn[0]);
    // Set between two blocks, so the first block has run serially and the second must already be
    // parallel.
    chain->SetParameter(kRouting, 1.0f);
    driver.RunBlock();
    EXPECT_EQ(chain->GetRouting(), FXContainer::kParallel);
    const std::size_t last = driver.Size() - 1;
    // The last frame belongs to the second block. Doubling a float is exact, so x + x + x rounds
    // once, just as x * 3.0f does, and both forms of the expected value agree to the bit.
    EXPECT_EQ(driver.mOut[0][last], (driver.mIn[0][last] * 3.0f) * 0.33333334f);
}

struct FXContainerRoutingCase
{
    float plain;
    int32_t routing;
};

class FXContainerRoutingValue : public ::testing::TestWithParam<FXContainerRoutingCase>
{
};

// A plain value set directly may be anything; the block is still written.
TEST_P(FXContainerRoutingValue, IsHeldToSerialOrParallel)
{
    auto chain = NewChain(true);
    // The plain path is used because it can store values that the normalised range does not reach,
    // such as 7 or -3.
    chain->SetParameterPlain(kRouting, GetParam().plain);
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunBlock();
    EXPECT_EQ(chain->GetRouting(), GetParam().routing);
    EXPECT_TRUE(driver.AllFiniteWithin(1.0f)) << "the outputs were left unwritten";
}

// Fractions below one fall to serial and large values are held at parallel, so 0.4 gives 0 and 7
// gives 1. NaN has to be settled before any conversion to an integer, which C++ leaves undefined
// for it; it counts as serial, and infinity counts as parallel.
INSTANTIATE_TEST_SUITE_P(PlainValues, FXContainerRoutingValue,
                         ::testing::Values(FXContainerRoutingCase{0.0f, 0}, FXContainerRoutingCase{0.4f, 0},
                                           FXContainerRoutingCase{1.0f, 1}, FXContainerRoutingCase{7.0f, 1},
                                           FXContainerRoutingCase{-3.0f, 0},
                                           FXContainerRoutingCase{std::numeric_limits<float>::quiet_NaN(), 0},
                                           FXContainerRoutingCase{std::numeric_limits<float>::infinity(),
                                                                  1}));

// ---------------------------------------------------------------------------
// "FX_Enable"

TEST(FXContainer, SwitchingOffClearsTheEffectsTails)
{
    auto chain = NewChain(true);
    // FX1: a long, fed-back echo.
    Apply(*chain, {{0, kSlotType, TypeValue<FXVariant>(FXVariant::kDelay)},
                   {0, kSlotDryWet, 0.5f},
                   {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kDelayTimeMs, 0.5f},
                   {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kFeedback, 0.8f}});
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.3);

    chain->SetParameter(kEnable, 0.0f);
    // The chain has to process a block while it is off. Setting the parameter to 0 and back to 1
    // with no block in between would test a different case.
    driver.RunBlock();
    chain->SetParameter(kEnable, 1.0f);
    driver.mSignal = [](uint32_t, uint64_t, float) { return 0.0f; };
    // Taken after the disabled block, so the level is measured over the re-enabled part alone. The
    // expected level is exactly 0.0: a single leftover sample in the delay line would show.
    const std::size_t from = driver.Size();
    driver.RunSeconds(0.5);
    // Silence in, silence out: nothing of the echo survived the switch.
    EXPECT_EQ(driver.Rms(from, driver.Size()), 0.0);
}

TEST(FXContainer, EchoesRingOnWhileEnabled)
{
    // The counterpart of the test above: without the switch the tail is heard.
    auto chain = NewChain(true);
    Apply(*chain, {{0, kSlotType, TypeValue<FXVariant>(FXVariant::kDelay)},
                   {0, kSlotDryWet, 0.5f},
                   {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kDelayTimeMs, 0.5f},
                   {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kFeedback, 0.8f}});
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.3);
    driver.mSignal = [](uint32_t, uint64_t, float) { return 0.0f; };
    const std::size_t from = driver.Size();
    driver.RunSeconds(0.5);
    // If this fails, the delay settings no longer produce a tail, and the silence expected by the
    // test above proves nothing.
    EXPECT_GT(driver.Rms(from, driver.Size()), 1e-3);
}

struct EnableCase
{
    float normalized; // "FX_Enable" for one block in the middle of an echo
    bool tailSurvives;
};

class FXContainerEnableValue : public ::testing::TestWithParam<EnableCase>
{
};

// "FX_Enable" is on from 0.5 up; below it (NaN too) the block passes the
// input through and the slots are cleared, so switching back on is silent.
TEST_P(FXContainerEnableValue, RunsOrClearsTheSlotsAtHalf)
{
    auto chain = NewChain(true);
    Apply(*chain,
          {{0, kSlotType, TypeValue<FXVariant>(FXVariant::kDelay)},
           {0, kSlotDryWet, 0.5f},
           {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kDelayTimeMs, 0.5f},
           {0, FXVariant::TypeOffset(FXVariant::kDelay) + dsp::Delay::kFeedback, 0.8f},
           // FX2 filters every block it runs, so a processed block differs from its input.
           {1, kSlotType, TypeValue<FXVariant>(FXVariant::kMultiModeFilter)},
           {1, kSlotDryWet, 1.0f},
           {1, FXVariant::TypeOffset(FXVariant::kMultiModeFilter) + dsp::MultiModeFilter::kFreq, 0.3f}});
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.3);

    // Silence from here on: whatever the chain plays is what its slots kept.
    driver.mSignal = [](uint32_t, uint64_t, float) { return 0.0f; };
    chain->SetParameter(kEnable, GetParam().normalized);
    // Index of the first frame of the block about to run, which carries the tested enable value.
    const std::size_t block = driver.Size();
    driver.RunBlock();
    // The input is now silent, so an output equal to it means that the echo did not sound in this
    // block. An enabled chain plays its tail here and the comparison fails. The range starts at
    // this block because the earlier frames were processed with the chain on.
    const bool passedThrough =
        std::equal(driver.mOut[0].begin() + static_cast<std::ptrdiff_t>(block), driver.mOut[0].end(),
                   driver.mIn[0].begin() + static_cast<std::ptrdiff_t>(block));
    EXPECT_EQ(passedThrough, !GetParam().tailSurvives);

    // Back on for each case: where the block above cleared the slots, the rest must be exactly
    // silent, and where they kept running the echo goes on.
    chain->SetParameter(kEnable, 1.0f);
    const std::size_t from = driver.Size();
    driver.RunSeconds(0.5);
    if (GetParam().tailSurvives)
        EXPECT_GT(driver.Rms(from, driver.Size()), 1e-3);
    else
        EXPECT_EQ(driver.Rms(from, driver.Size()), 0.0);
}

// 0.5 and 0.49 sit on either side of the switch point. NaN fails every ordered comparison, so a
// test written as "at least 0.5" gives off for it, while "not below 0.5" would give on.
INSTANTIATE_TEST_SUITE_P(AroundHalf, FXContainerEnableValue,
                         ::testing::Values(EnableCase{1.0f, true}, EnableCase{0.5f, true},
                                           EnableCase{0.49f, false},
                                           EnableCase{std::numeric_limits<float>::quiet_NaN(), false}));

TEST(FXContainer, DisabledChainCopiesWhateverTheSlotsHold)
{
    auto chain = NewChain(false);
    Apply(*chain, {{1, kSlotType, 1.0f}, {1, kSlotDryWet, 1.0f}});
    // Replaces the 0 written by NewChain with NaN through the plain path, with an effect chosen
    // and fully wet in slot 1. Both channels must still come out as exact copies.
    chain->SetParameterPlain(kEnable, std::numeric_limits<float>::quiet_NaN());
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    driver.RunSeconds(0.02);
    EXPECT_EQ(driver.mOut[0], driver.mIn[0]);
    EXPECT_EQ(driver.mOut[1], driver.mIn[1]);
}

// ---------------------------------------------------------------------------
// Modulation signals

struct SignalCase
{
    uint32_t slot;  // the slot that runs the filter, fully dry
    uint32_t input; // chain input that carries the signal
    bool audible;   // the signal is that slot's first one
};

class FXContainerSignal : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(FXContainerSignal, FirstSignalOpensOnlyItsOwnSlotsMix)
{
    const SignalCase& c = GetParam();
    auto chain = NewChain(true);
    Apply(*chain, {{c.slot, kSlotType, TypeValue<FXVariant>(FXVariant::kMultiModeFilter)},
                   {c.slot, kSlotDryWet, 0.0f}});
    BlockDriver driver(*chain, FXContainer::kNumInputs, kRate);
    // The mix parameter is 0, so with no signal the filter should be inaudible. A constant 1.0 on
    // the tested input must open the mix if it belongs to this slot.
    driver.Connect(c.input, 1.0f);
    driver.RunSeconds(0.2);
    // Skips the first 0.05 s, about 2205 frames, so that the start of the run does not count
    // towards the difference.
    const double difference = driver.RelativeDifference(static_cast<std::size_t>(0.05 * kRate));
    if (c.audible)
        EXPECT_GT(difference, 0.3);
    else
        EXPECT_LT(difference, 1e-5);
}

// Inputs 0 and 1 carry audio, and the first signal of slot k arrives at input 2 + k. The
// mismatched rows send a signal to a neighbouring slot's input, which must leave the filter slot
// dry; with the mix shut, moving its cut-off through input 5 stays inaudible too.
INSTANTIATE_TEST_SUITE_P(EverySlot, FXContainerSignal,
                         ::testing::Values(SignalCase{0, 2, true}, SignalCase{1, 3, true},
                                           SignalCase{2, 4, true}, SignalCase{0, 3, false},
                                           SignalCase{1, 4, false}, SignalCase{2, 2, false},
                                           // The second signal drives the filter's cut-off, not its mix.
                                           SignalCase{0, 5, false}));

// ---------------------------------------------------------------------------
// Audio path

TEST(FXContainer, ProcessingAllocatesNothing)
{
    for (const float rate : {44100.0f, 192000.0f})
    {
        auto chain = std::make_unique<FXContainer>();
        chain->SetSampleRate(rate);
        chain->SetParameter(kEnable, 1.0f);
        BlockDriver driver(*chain, FXContainer::kNumInputs, rate);
        for (uint32_t c = 0; c < 2; ++c)
        {
            // The driver's recordings grow with each block. Room for 4194304 samples per channel
            // is reserved up front, so that their growth does not add to the count taken below.
            driver.mIn[c].reserve(1 << 22);
            driver.mOut[c].reserve(1 << 22);
        }
        driver.Connect(2, 0.2f);
        driver.Connect(5, 0.2f);
        // One block runs before counting starts, which keeps one-time work on a first block out of
        // the result.
        driver.RunBlock();

        ScopedAllocationCount count;
        // Rotated by the round number, so the slots hold reverb, delay, compressor in round 0 and
        // delay, compressor, reverb in round 1. Every slot changes its type while the count is
        // running, and the round number also picks serial or parallel routing.
        const uint32_t types[3] = {FXVariant::kReverb, FXVariant::kDelay, FXVariant::kCompressor};
        for (uint32_t round = 0; round < 2; ++round)
        {
            chain->SetParameter(kRouting, static_cast<float>(round));
            for (uint32_t k = 0; k < 3; ++k)
                chain->SetParameter(FXContainer::SlotIndex(k, kSlotType),
                                    TypeValue<FXVariant>(types[(k + round) % 3]));
            for (uint32_t b = 0; b < 60; ++b)
                driver.RunBlock();
            // A disabled block in each round brings the clearing of the slots into the count, and
            // the 20 blocks that follow bring in the restart.
            chain->SetParameter(kEnable, 0.0f);
            driver.RunBlock();
            chain->SetParameter(kEnable, 1.0f);
            for (uint32_t b = 0; b < 20; ++b)
                driver.RunBlock();
        }
        // Read before the check of the output values, so the count covers only the processing
        // above.
        EXPECT_EQ(count.GetCount(), 0u) << rate;
        EXPECT_TRUE(driver.AllFiniteWithin(100.0f));
    }
}

TEST(FXContainer, RefusesAnEnabledBlockLongerThanItsScratch)
{
    // The engine block at 44.1 kHz is 44 frames; blocks run four at a time.
    const struct
    {
        uint32_t frames;
        bool accepted;
    } cases[] = {{44, true}, {48, false}, {64, false}};
    for (const auto& c : cases)
    {
        auto chain = NewChain(true);
        // The buffers hold 64 frames, enough for the longest case, so a refusal concerns the
        // chain's own limit. The 48-frame case is the next multiple of four after 44 and shows
        // that the limit is not rounded up.
        dsp::AudioBuffer in(2, 64);
        dsp::AudioBuffer out(2, 64);
        // A marker value in the output: if a refused block writes to the first channel's first
        // sample, 0.25 is gone.
        std::fill_n(out.GetChannel(0), 64, 0.25f);
        dsp::ProcessBlock block;
        block.mInputs = in.GetChannels();
        // Two inputs are enough for the chain, although it offers eight: the audio pair without
        // modulation signals is accepted at 44 frames.
        block.mNumInputs = 2;
        block.mOutputs = out.GetChannels();
        block.mNumOutputs = 2;
        block.mNumFrames = c.frames;
        EXPECT_EQ(chain->Process(block), c.accepted) << c.frames;
        if (!c.accepted)
            EXPECT_EQ(out.GetChannel(0)[0], 0.25f)
                << c.frames << ": a refused block leaves the outputs alone";
    }
}

} // namespace
} // namespace Velkaro::Testing
