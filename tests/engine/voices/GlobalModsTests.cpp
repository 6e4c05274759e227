/*
 * Tests a modulation matrix of six destinations by five sources, whose entries hold an amount, an
 * on/off switch, a side-chain source and a side-chain amount. Settings go in through normalised
 * parameters, plain parameters or direct setters; source values are written to rows and marked as
 * changed; a block then computes the destination values. Whether a destination is active, and the
 * listener call that reports it, follows a setter at once, while values and the modulated marker
 * wait for the next block. The helpers set up routes and work out expected sums without the
 * matrix.
 */
#include "engine/voices/GlobalMods.h"

#include "dsplib/framework/ProcessBlock.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace Velkaro::Processor
{
namespace
{

using dsp::IModulationListener;
using dsp::kModulatedMarker;
using dsp::ProcessBlock;

constexpr uint32_t kGlobalModsS = GlobalMods::kNumSources;
constexpr uint32_t kGlobalModsD = GlobalMods::kNumDestinations;
constexpr uint32_t kEntries = GlobalMods::kNumEntries;

// Entries are numbered destination by destination: destination 2, source 1 is 2 * 5 + 1 = 11. The
// same number serves as the offset within each of the four parameter blocks.
uint32_t GlobalModsEntry(uint32_t destination, uint32_t source)
{
    return destination * kGlobalModsS + source;
}

// Runs one block and passes on what Process returned. Tests of partial recomputation rely on the
// default frame count staying the same between calls, because a new count makes the matrix
// recompute everything.
bool RunBlock(GlobalMods& mods, uint32_t frames = 44)
{
    ProcessBlock block;
    block.mNumFrames = frames;
    return mods.Process(block);
}

// Writes the first slot of each source row and then marks the sources, since a plain write to a
// row is not noticed by the next block.
void WriteSources(GlobalMods& mods, const std::array<float, kGlobalModsS>& values)
{
    for (uint32_t s = 0; s < kGlobalModsS; ++s)
        mods.GetSourceRow(s)[0] = values[s];
    mods.MarkSourcesChanged(GlobalMods::kAllSources);
}

// One routing as the test sets it up: the side chain is a step (0 none,
// k source k - 1) as the parameter speaks it.
struct GlobalModsRoute
{
    uint32_t destination;
    uint32_t source;
    float amount;
    bool on = true;
    int32_t sideChainStep = 0;
    float sideChainAmount = 0.0f;
};

// The modulation of one destination, from the routing definition alone: the
// sum over switched-on routes of x_s x amount x F, with F = 1 - c + c y for a
// positive side-chain amount c, 1 + c y for a negative one, y the side-chain
// source's value.
double ReferenceValue(const std::vector<GlobalModsRoute>& routes, uint32_t destination,
                      const std::array<float, kGlobalModsS>& x)
{
    // Summed in double, so the tolerance of the comparison is left for the matrix's own float
    // rounding.
    double sum = 0.0;
    for (const GlobalModsRoute& r : routes)
    {
        if (r.destination != destination || !r.on)
            continue;
        double factor = 1.0;
        if (r.sideChainStep >= 1 && r.sideChainStep <= static_cast<int32_t>(kGlobalModsS) &&
            r.sideChainAmount != 0.0f)
        {
            const double c = r.sideChainAmount;
            const double y = x[static_cast<uint32_t>(r.sideChainStep - 1)];
            // With c = 0.5 and y = 0.25 the factor is 1 - 0.5 + 0.125 = 0.625; with c = -0.5 it is
            // 1 - 0.125 = 0.875. A source of 0.8 at amount 1 thus gives 0.5 or 0.7.
            factor = c > 0.0 ? 1.0 - c + c * y : 1.0 + c * y;
        }
        sum += static_cast<double>(x[r.source]) * r.amount * factor;
    }
    return sum;
}

// Sends a route through the 0..1 parameters. Amounts in -1..1 are shifted and halved, so 0.5 is
// sent as 0.75 and -0.25 as 0.375.
void ApplyNormalized(GlobalMods& mods, const GlobalModsRoute& r)
{
    const uint32_t e = GlobalModsEntry(r.destination, r.source);
    mods.SetParameter(GlobalMods::kAmountOffset + e, (r.amount + 1.0f) * 0.5f);
    mods.SetParameter(GlobalMods::kActivatedOffset + e, r.on ? 1.0f : 0.0f);
    // The middle of step k's normalised band.
    mods.SetParameter(GlobalMods::kSideChainOffset + e,
                      (static_cast<float>(r.sideChainStep) + 0.5f) / (kGlobalModsS + 1));
    mods.SetParameter(GlobalMods::kSideChainAmountOffset + e, (r.sideChainAmount + 1.0f) * 0.5f);
}

// Sends the same route in its natural units, with the side chain as a step number, so both ways in
// can be held against one reference.
void ApplyPlain(GlobalMods& mods, const GlobalModsRoute& r)
{
    const uint32_t e = GlobalModsEntry(r.destination, r.source);
    mods.SetParameterPlain(GlobalMods::kAmountOffset + e, r.amount);
    mods.SetParameterPlain(GlobalMods::kActivatedOffset + e, r.on ? 1.0f : 0.0f);
    mods.SetParameterPlain(GlobalMods::kSideChainOffset + e, static_cast<float>(r.sideChainStep));
    mods.SetParameterPlain(GlobalMods::kSideChainAmountOffset + e, r.sideChainAmount);
}

// The 120 parameters are four blocks of 30 in the order amount, switch, side-chain source,
// side-chain amount. Local index 89 is 60 + 29, the side-chain source of the last entry. The cases
// sit on both ends of each block, where an offset wrong by one would change the name.
TEST(GlobalModsTest, NamesEveryBlockBoundaryAndLeavesIndicesBeyondUnnamed)
{
    GlobalMods mods;
    struct Case
    {
        uint32_t local;
        const char* name;
    };
    const Case cases[] = {
        {0, "Modulations_Dst1_Src1_Amount"},
        {1, "Modulations_Dst1_Src2_Amount"},
        {5, "Modulations_Dst2_Src1_Amount"},
        {11, "Modulations_Dst3_Src2_Amount"},
        {29, "Modulations_Dst6_Src5_Amount"},
        {30, "Modulations_Dst1_Src1_Activated"},
        {59, "Modulations_Dst6_Src5_Activated"},
        {60, "Modulations_Dst1_Src1_SideChain"},
        {89, "Modulations_Dst6_Src5_SideChain"},
        {90, "Modulations_Dst1_Src1_SideChainAmount"},
        {119, "Modulations_Dst6_Src5_SideChainAmount"},
        {120, ""},
        {1000000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mods.GetParameterName(c.local), c.name) << "local " << c.local;

    EXPECT_EQ(mods.GetParameterCount(), 120u);
    EXPECT_EQ(GlobalMods::kParameterCount, 120u);
    EXPECT_EQ(GlobalMods::kFirstFlatIndex, 11735u);
    EXPECT_EQ(GlobalMods::kLastFlatIndex, 11854u);
    // The synth's flat band ends exactly where the matrix's parameters end.
    EXPECT_EQ(GlobalMods::kLastFlatIndex - GlobalMods::kFirstFlatIndex + 1, mods.GetParameterCount());
}

// A fresh matrix has its switches on but its amounts at 0, so setting an amount is enough to make
// a route work.
TEST(GlobalModsTest, NewMatrixHasEveryEntryOnWithAmountZeroAndNothingModulated)
{
    GlobalMods mods;
    EXPECT_EQ(mods.GetName(), "Modulations");
    EXPECT_EQ(mods.GetMaxInputs(), 0u);
    EXPECT_EQ(mods.GetMaxOutputs(), 0u);
    EXPECT_EQ(mods.GetBlockSize(), 1u);
    for (uint32_t e = 0; e < kEntries; ++e)
    {
        EXPECT_TRUE(mods.IsActivated(e));
        EXPECT_EQ(mods.GetAmount(e), 0.0f);
        EXPECT_EQ(mods.GetSideChainSource(e), GlobalMods::kNoSideChain);
        EXPECT_FLOAT_EQ(mods.GetParameter(e), 0.5f) << "amount 0 sits in the middle of -1..1";
        EXPECT_EQ(mods.GetParameter(GlobalMods::kSideChainOffset + e), 0.0f);
    }
    // With the sources at 1, an amount other than 0 would show in its destination.
    WriteSources(mods, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(RunBlock(mods));
    for (uint32_t d = 0; d < kGlobalModsD; ++d)
    {
        EXPECT_FALSE(mods.IsDestinationModulated(d));
        // The slot just before a destination's values holds its marker: 0 when unmodulated,
        // kModulatedMarker otherwise.
        EXPECT_EQ(mods.GetDestination(d)[-1], 0.0f);
        EXPECT_EQ(mods.GetDestinationValue(d), 0.0f);
    }
    // An index past the last block reads as 0.
    EXPECT_EQ(mods.GetParameter(120), 0.0f);
}

// Follows one parameter from the setter to the output and shows what changes at once (amount,
// used-by bits, active state) and what changes with the block (marker and value).
TEST(GlobalModsTest, AmountParameterRoutesSourceToItsDestinationAtTheNextBlock)
{
    GlobalMods mods;
    // "Modulations_Dst3_Src2_Amount": destination 2, source 1.
    mods.SetParameter(11, 0.75f);
    // Normalised 0.75 maps to 2 * 0.75 - 1 = 0.5.
    EXPECT_FLOAT_EQ(mods.GetAmount(11), 0.5f);
    // The mask has one bit per destination that the source feeds; source 1 feeds destination 2,
    // hence bit 2.
    EXPECT_EQ(mods.GetUsedBy(1), uint64_t{1} << 2);
    EXPECT_TRUE(mods.IsDestinationActive(2));
    EXPECT_FALSE(mods.IsDestinationModulated(2)) << "the marker follows at the next block";

    WriteSources(mods, {0.3f, 0.8f, 0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(RunBlock(mods));
    EXPECT_TRUE(mods.IsDestinationModulated(2));
    EXPECT_EQ(mods.GetDestination(2)[-1], kModulatedMarker);
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(2), 0.5f * 0.8f);
    // The value 0.3 in source 0 must not leak into a destination that has no route.
    for (uint32_t d : {0u, 1u, 3u, 4u, 5u})
        EXPECT_EQ(mods.GetDestinationValue(d), 0.0f) << "destination " << d;
}

// The stored amount and the effective amount are separate: switching off makes the effective one 0
// and leaves the stored 0.5, so switching on restores the route without setting the amount again.
TEST(GlobalModsTest, SwitchingAnEntryOffKeepsItsAmountForWhenItComesBack)
{
    GlobalMods mods;
    WriteSources(mods, {0.0f, 0.8f, 0.0f, 0.0f, 0.0f});
    mods.SetParameter(11, 0.75f);
    RunBlock(mods);

    mods.SetParameter(GlobalMods::kActivatedOffset + 11, 0.5f); // 0.5 is still off
    EXPECT_FALSE(mods.IsActivated(11));
    EXPECT_EQ(mods.GetEffectiveAmount(11), 0.0f);
    EXPECT_FLOAT_EQ(mods.GetAmount(11), 0.5f);
    // The switch reads back as 0 or 1, not as the 0.5 that was sent.
    EXPECT_EQ(mods.GetParameter(GlobalMods::kActivatedOffset + 11), 0.0f);
    RunBlock(mods);
    EXPECT_FALSE(mods.IsDestinationModulated(2));
    EXPECT_EQ(mods.GetDestinationValue(2), 0.0f);

    // Just above the threshold, so the entry comes on and the next block gives 0.5 * 0.8 = 0.4
    // again.
    mods.SetParameter(GlobalMods::kActivatedOffset + 11, 0.51f);
    EXPECT_FLOAT_EQ(mods.GetEffectiveAmount(11), 0.5f);
    RunBlock(mods);
    EXPECT_TRUE(mods.IsDestinationModulated(2));
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(2), 0.4f);
}

// Source x amount x switch x side chain -> destination values, set up once
// through normalised and once through plain parameters.
struct GlobalModsRoutingCase
{
    const char* label;
    std::vector<GlobalModsRoute> routes;
    std::array<float, kGlobalModsS> sources;
};

// GoogleTest finds this overload through the type's namespace and prints the label in place of the
// object's raw bytes.
void PrintTo(const GlobalModsRoutingCase& c, std::ostream* os)
{
    *os << c.label;
}

class GlobalModsRoutingTest : public testing::TestWithParam<GlobalModsRoutingCase>
{
};

// Applies a case's routes to a new matrix, runs one block, and compares each destination with
// ReferenceValue. The loop over plain does this for both parameter forms, with a separate matrix
// so that no setting carries over.
TEST_P(GlobalModsRoutingTest, DestinationsAreTheSidechainedSumOfTheirRoutes)
{
    const GlobalModsRoutingCase& c = GetParam();
    for (const bool plain : {false, true})
    {
        GlobalMods mods;
        for (const GlobalModsRoute& r : c.routes)
            plain ? ApplyPlain(mods, r) : ApplyNormalized(mods, r);
        WriteSources(mods, c.sources);
        ASSERT_TRUE(RunBlock(mods));
        for (uint32_t d = 0; d < kGlobalModsD; ++d)
        {
            // The marker follows the settings and not the value. In the case where a full side
            // chain at 0 silences the route, destination 3 comes out as 0 and is still marked as
            // modulated.
            bool routed = false;
            for (const GlobalModsRoute& r : c.routes)
                routed |= r.destination == d && r.on && r.amount != 0.0f;
            EXPECT_NEAR(mods.GetDestinationValue(d), ReferenceValue(c.routes, d, c.sources), 1e-6)
                << c.label << (plain ? " (plain)" : " (normalised)") << " destination " << d;
            EXPECT_EQ(mods.IsDestinationModulated(d), routed) << c.label << " destination " << d;
        }
    }
}

// A route reads destination, source, amount, on, side-chain step, side-chain amount, and steps
// count from 1, so step 2 means source 1. In the last case the five terms are 0.025, -0.2 * 0.25 *
// 0.625 = -0.03125, 0.15, 0.4 * 0.975 = 0.39 and -0.5, which add up to 0.03375.
INSTANTIATE_TEST_SUITE_P(
    Routes, GlobalModsRoutingTest,
    testing::Values(
        GlobalModsRoutingCase{"single route", {{0, 0, 0.5f}}, {0.8f, 0, 0, 0, 0}},
        GlobalModsRoutingCase{"negative amount", {{5, 4, -0.25f}}, {0, 0, 0, 0, 0.6f}},
        GlobalModsRoutingCase{"two sources summed", {{1, 0, 1.0f}, {1, 3, -0.5f}}, {0.25f, 0, 0, 0.5f, 0}},
        GlobalModsRoutingCase{"one source to three destinations",
                              {{0, 2, 0.5f}, {3, 2, -1.0f}, {4, 2, 0.25f}},
                              {0, 0, 0.4f, 0, 0}},
        GlobalModsRoutingCase{"switched-off route contributes nothing",
                              {{2, 1, 0.75f, false}, {2, 0, 0.5f}},
                              {0.5f, 1.0f, 0, 0, 0}},
        GlobalModsRoutingCase{"positive side chain", {{0, 0, 1.0f, true, 2, 0.5f}}, {0.8f, 0.25f, 0, 0, 0}},
        GlobalModsRoutingCase{"negative side chain", {{0, 0, 1.0f, true, 2, -0.5f}}, {0.8f, 0.25f, 0, 0, 0}},
        GlobalModsRoutingCase{
            "full side chain at 0 silences", {{3, 1, 1.0f, true, 1, 1.0f}}, {0.0f, 0.9f, 0, 0, 0}},
        GlobalModsRoutingCase{
            "full negative side chain at 1 silences", {{3, 1, 1.0f, true, 1, -1.0f}}, {1.0f, 0.9f, 0, 0, 0}},
        GlobalModsRoutingCase{"side chain on itself", {{4, 3, 0.5f, true, 4, 1.0f}}, {0, 0, 0, 0.6f, 0}},
        GlobalModsRoutingCase{
            "side chain without amount is ignored", {{4, 3, 0.5f, true, 1, 0.0f}}, {0.9f, 0, 0, 0.6f, 0}},
        GlobalModsRoutingCase{"every source to one destination",
                              {{5, 0, 0.25f},
                               {5, 1, -0.25f, true, 5, 0.75f},
                               {5, 2, 0.5f},
                               {5, 3, 1.0f, true, 1, -0.25f},
                               {5, 4, -1.0f}},
                              {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}}),
    [](const testing::TestParamInfo<GlobalModsRoutingCase>& info)
    {
        std::string name;
        // GoogleTest allows letters, digits and underscores in a generated name, so "negative
        // amount" becomes negative_amount. The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char* p = info.param.label; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Setting and reading use different scales: a normalised value selects step int(n * 6), held to at
// most 5, while step k reads back as k / 5. Source 2 is step 3, so 0.5 is read back as 0.6.
TEST(GlobalModsTest, SideChainParameterStepsSelectNoneOrASource)
{
    GlobalMods mods;
    struct Case
    {
        float normalized;
        uint32_t source; // kNoSideChain for none
        float readBack;
    };
    const Case cases[] = {
        {0.0f, GlobalMods::kNoSideChain, 0.0f},
        {0.16f, GlobalMods::kNoSideChain, 0.0f}, // int(0.96) = 0
        {0.17f, 0, 0.2f},                        // int(1.02) = 1
        {0.5f, 2, 0.6f},                         // int(3.0) = 3
        {0.99f, 4, 1.0f},                        // int(5.94) = 5
        {1.0f, 4, 1.0f},                         // 6 clamped to 5
        {7.0f, 4, 1.0f},                         // normalised values clamp to 0..1 first
        {-3.0f, GlobalMods::kNoSideChain, 0.0f},
    };
    for (const Case& c : cases)
    {
        mods.SetParameter(GlobalMods::kSideChainOffset + 7, c.normalized);
        EXPECT_EQ(mods.GetSideChainSource(7), c.source) << c.normalized;
        EXPECT_FLOAT_EQ(mods.GetParameter(GlobalMods::kSideChainOffset + 7), c.readBack) << c.normalized;
    }
    // Reading back and setting again selects the same source.
    for (uint32_t source = 0; source < kGlobalModsS; ++source)
    {
        // The two scales still agree on a round trip: step 4 reads 0.8, and 0.8 * 6 = 4.8
        // truncates to 4; step 5 reads 1.0, and 6 is held to 5.
        mods.SetSideChain(3, static_cast<int32_t>(source + 1));
        const float n = mods.GetParameter(GlobalMods::kSideChainOffset + 3);
        // Clears the side chain in between, so the parameter has to do the selecting and not the
        // setting left from before.
        mods.SetSideChain(3, 0);
        mods.SetParameter(GlobalMods::kSideChainOffset + 3, n);
        EXPECT_EQ(mods.GetSideChainSource(3), source);
    }
}

// The synth hands a side-chain plain value to the matrix truncated, without
// clamping; whatever it hands, a step outside 0..5 means "no side chain" and
// never selects (or indexes) a source.
TEST(GlobalModsTest, OutOfRangeSideChainStepsMeanNoSideChain)
{
    struct Case
    {
        float plain;
        uint32_t source;
    };
    // Truncation is towards zero, so 2.9 is step 2 (source 1), 5.99 is step 5, and -0.5 is step 0.
    // The value 1e30 and the infinities do not fit an int32_t, where a bare cast would be
    // undefined, and they must still end as no side chain.
    const Case cases[] = {
        {2.9f, 1},
        {5.0f, 4},
        {5.99f, 4},
        {6.0f, GlobalMods::kNoSideChain},
        {-0.5f, GlobalMods::kNoSideChain},
        {-1.0f, GlobalMods::kNoSideChain},
        {-7.0f, GlobalMods::kNoSideChain},
        {1e30f, GlobalMods::kNoSideChain},
        {std::numeric_limits<float>::infinity(), GlobalMods::kNoSideChain},
        {-std::numeric_limits<float>::infinity(), GlobalMods::kNoSideChain},
    };
    for (const Case& c : cases)
    {
        GlobalMods mods;
        mods.SetAmount(0, 1.0f);
        // At a side-chain amount of 1 the factor is the side-chain source's value itself, so the
        // output shows clearly whether a side chain is in effect.
        mods.SetSideChainAmount(0, 1.0f);
        mods.SetParameterPlain(GlobalMods::kSideChainOffset + 0, c.plain);
        EXPECT_EQ(mods.GetSideChainSource(0), c.source) << c.plain;
        WriteSources(mods, {0.5f, 0.0f, 0.0f, 0.0f, 0.0f});
        RunBlock(mods);
        // Without a side chain the full amount passes; a side chain of
        // source 1 (value 0) or 4 (value 0) closes the entry completely.
        const float expected = c.source == GlobalMods::kNoSideChain ? 0.5f : 0.0f;
        EXPECT_FLOAT_EQ(mods.GetDestinationValue(0), expected) << c.plain;
        // Summed over the sources, the count must be 1 for a valid step and 0 otherwise, which
        // shows that a rejected step leaves no use behind.
        int32_t uses = 0;
        for (uint32_t s = 0; s < kGlobalModsS; ++s)
            uses += mods.GetSideChainUses(0, s);
        EXPECT_EQ(uses, c.source == GlobalMods::kNoSideChain ? 0 : 1) << c.plain;
    }

    GlobalMods mods;
    for (const int32_t step :
         {-1, 6, 99, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    {
        // Selects source 2 first, so the check proves that a step out of range clears a side chain
        // and does not merely leave the default alone.
        mods.SetSideChain(4, 3);
        mods.SetSideChain(4, step);
        EXPECT_EQ(mods.GetSideChainSource(4), GlobalMods::kNoSideChain) << step;
    }
}

// Direct setters accept an entry number or the local index of that entry in their own parameter
// block: for entry 15 that is 45 for the switch, 75 for the side-chain source and 105 for its
// amount.
TEST(GlobalModsTest, DirectSettersTakeTheEntryOrTheirBlocksLocalIndex)
{
    GlobalMods mods;
    mods.SetActivated(45, false); // the on/off switch of entry 15
    EXPECT_FALSE(mods.IsActivated(15));
    mods.SetActivated(15, true);
    EXPECT_TRUE(mods.IsActivated(15));
    mods.SetSideChain(75, 2);
    EXPECT_EQ(mods.GetSideChainSource(15), 1u);
    mods.SetSideChainAmount(105, -0.5f);
    EXPECT_FLOAT_EQ(mods.GetSideChainAmount(15), -0.5f);
    mods.SetAmount(15, 0.25f);
    EXPECT_FLOAT_EQ(mods.GetAmount(15), 0.25f);

    // An index of another block, or beyond all blocks, changes nothing.
    mods.SetActivated(75, false);
    mods.SetActivated(120, false);
    // Index 30 belongs to the switch block. Were it reduced to an entry number, it would be entry
    // 0, whose amount is checked below.
    mods.SetAmount(30, 1.0f);
    EXPECT_TRUE(mods.IsActivated(15));
    EXPECT_FLOAT_EQ(mods.GetAmount(0), 0.0f);
}

TEST(GlobalModsTest, ParametersReadBackWhatWasSet)
{
    GlobalMods mods;
    struct Case
    {
        uint32_t local;
        float normalized;
        float readBack;
    };
    // Covers the ends of the blocks as well as values out of range: 1.5 is held to 1 and -2 to 0,
    // while a switch sent 0.2 or 0.9 reads back as plain 0 or 1.
    const Case cases[] = {
        {0, 0.0f, 0.0f},  {29, 1.0f, 1.0f}, {12, 0.625f, 0.625f}, {13, 1.5f, 1.0f},    {30, 0.2f, 0.0f},
        {59, 0.9f, 1.0f}, {90, 0.0f, 0.0f}, {119, 1.0f, 1.0f},    {100, 0.25f, 0.25f}, {101, -2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(mods.SetParameter(c.local, c.normalized));
        EXPECT_FLOAT_EQ(mods.GetParameter(c.local), c.readBack) << "local " << c.local;
    }
    EXPECT_TRUE(mods.SetParameter(120, 0.7f)) << "an index beyond the blocks is ignored but answered";
    EXPECT_EQ(mods.GetParameter(120), 0.0f);
    // Index 90 was set to 0 above, so 0.7 here would mean that index 120 had wrapped into the last
    // block.
    EXPECT_EQ(mods.GetParameter(90), 0.0f) << "the first index past the blocks reaches no entry";
}

// Comparisons with NaN are false, so a careless clamp can let it through. The entry gets settings
// other than the defaults first, which makes both a stored NaN and a fall back to the default
// visible.
TEST(GlobalModsTest, NanNeverChangesASetting)
{
    GlobalMods mods;
    mods.SetAmount(8, 0.5f);
    mods.SetSideChain(8, 3);
    mods.SetSideChainAmount(8, -0.25f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (uint32_t block = 0; block < 4; ++block)
    {
        // Reaches entry 8 in each of the four blocks, at local indices 8, 38, 68 and 98.
        mods.SetParameter(block * kEntries + 8, nan);
        mods.SetParameterPlain(block * kEntries + 8, nan);
    }
    mods.SetAmount(8, nan);
    mods.SetSideChainAmount(8, nan);
    EXPECT_FLOAT_EQ(mods.GetAmount(8), 0.5f);
    EXPECT_TRUE(mods.IsActivated(8));
    EXPECT_EQ(mods.GetSideChainSource(8), 2u);
    EXPECT_FLOAT_EQ(mods.GetSideChainAmount(8), -0.25f);
}

TEST(GlobalModsTest, PlainAmountsBeyondTheRangeAreHeldAtItsEnds)
{
    GlobalMods mods;
    struct Case
    {
        float plain;
        float stored;
    };
    // Unlike NaN, the infinities have a direction and are held to the end on their side.
    const Case cases[] = {{3.0f, 1.0f},
                          {-3.0f, -1.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f},
                          {-std::numeric_limits<float>::infinity(), -1.0f},
                          {0.75f, 0.75f}};
    for (const Case& c : cases)
    {
        mods.SetParameterPlain(GlobalMods::kAmountOffset + 2, c.plain);
        mods.SetParameterPlain(GlobalMods::kSideChainAmountOffset + 2, c.plain);
        EXPECT_EQ(mods.GetAmount(2), c.stored) << c.plain;
        EXPECT_EQ(mods.GetSideChainAmount(2), c.stored) << c.plain;
    }
}

// Every parameter at either end of its range, with sources at their ends
// too: each destination stays finite and within what five full routes can
// reach.
TEST(GlobalModsTest, ParametersAtTheirRangeEndsGiveFiniteDestinations)
{
    // At end 0 the switches are off, so the destinations are 0. At end 1 the amounts are 1, the
    // side chain is source 4 at full amount, and the factor equals that source's value; with the
    // sources at -1 each route gives -1 * -1 = 1.
    for (const float end : {0.0f, 1.0f})
        for (const float sourceValue : {-1.0f, 0.0f, 1.0f})
        {
            GlobalMods mods;
            for (uint32_t local = 0; local < mods.GetParameterCount(); ++local)
                mods.SetParameter(local, end);
            WriteSources(mods, {sourceValue, sourceValue, sourceValue, sourceValue, sourceValue});
            RunBlock(mods);
            for (uint32_t d = 0; d < kGlobalModsD; ++d)
            {
                const float value = mods.GetDestinationValue(d);
                EXPECT_TRUE(std::isfinite(value)) << end << " " << sourceValue;
                // Five routes of size 1, each times a factor of at most 2: a side-chain amount of
                // -1 with a source at -1 gives 1 + 1 = 2.
                EXPECT_LE(std::fabs(value), 5.0f * 2.0f) << end << " " << sourceValue;
            }
        }
}

// Covers three ways a bad number could get in: directly from a source, from a sum (infinity plus
// minus infinity is NaN), and through the side-chain factor of a route whose own source is finite.
TEST(GlobalModsTest, NonFiniteSourcesNeverReachADestination)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GlobalMods mods;
    mods.SetAmount(GlobalModsEntry(0, 0), 1.0f); // NaN source
    mods.SetAmount(GlobalModsEntry(1, 1), 1.0f); // +inf and -inf summed
    mods.SetAmount(GlobalModsEntry(1, 2), 1.0f);
    mods.SetAmount(GlobalModsEntry(2, 3), 0.5f); // side chain from a NaN source
    // Step 1 selects source 0, the NaN one.
    mods.SetSideChain(GlobalModsEntry(2, 3), 1);
    mods.SetSideChainAmount(GlobalModsEntry(2, 3), 0.5f);
    WriteSources(mods, {nan, inf, -inf, 0.5f, 0.0f});
    RunBlock(mods);
    for (uint32_t d = 0; d < kGlobalModsD; ++d)
        EXPECT_TRUE(std::isfinite(mods.GetDestinationValue(d))) << "destination " << d;
}

// Recounts the side-chain uses from the entry settings and checks the
// matrix's bookkeeping against it after a long run of mixed setter calls.
TEST(GlobalModsTest, UseCountsAndUsedByBitsFollowEverySetterSequence)
{
    GlobalMods mods;
    // A fixed seed gives the same run each time. It must not be 0, because a xorshift generator
    // stays at 0 once it gets there.
    uint32_t state = 2463534242u;
    const auto next = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // One choice in four is 0, so entries fall silent and come back often, which is when the
    // counts have to change.
    const float amounts[] = {0.0f, 0.5f, -1.0f, 0.25f};
    for (int step = 0; step < 4000; ++step)
    {
        const uint32_t entry = next() % kEntries;
        const uint32_t choice = next() % 4;
        switch (next() % 4)
        {
        case 0:
            mods.SetAmount(entry, amounts[choice]);
            break;
        case 1:
            mods.SetActivated(entry, choice % 2 == 0);
            break;
        case 2:
            // Gives steps -1 to 6, so one value beyond each end of the valid 0..5 takes part as
            // well.
            mods.SetSideChain(entry, static_cast<int32_t>(next() % 8) - 1);
            break;
        default:
            mods.SetSideChainAmount(entry, amounts[choice]);
            break;
        }
    }
    for (uint32_t d = 0; d < kGlobalModsD; ++d)
        for (uint32_t s = 0; s < kGlobalModsS; ++s)
        {
            // A side chain counts as used if its entry has an effective amount and a side-chain
            // amount that both differ from 0. Several entries of one destination may use the same
            // source, hence a count and not a flag.
            int32_t uses = 0;
            for (uint32_t t = 0; t < kGlobalModsS; ++t)
            {
                const uint32_t e = GlobalModsEntry(d, t);
                if (mods.GetEffectiveAmount(e) != 0.0f && mods.GetSideChainAmount(e) != 0.0f &&
                    mods.GetSideChainSource(e) == s)
                    ++uses;
            }
            ASSERT_EQ(mods.GetSideChainUses(d, s), uses) << d << "," << s;
            // A source matters to a destination either through its own route or as a side chain of
            // another, and the bit must stay set until both reasons are gone.
            const bool used = mods.GetEffectiveAmount(GlobalModsEntry(d, s)) != 0.0f || uses != 0;
            ASSERT_EQ((mods.GetUsedBy(s) >> d & 1u) != 0, used) << d << "," << s;
        }
}

// The entry's amount stays 0, so moving its side chain from source 2 to source 4 must not add to
// or take from any use count. A decrement without an earlier increment would show up as a negative
// number.
TEST(GlobalModsTest, ChangingTheSideChainOfASilentEntryTouchesNoUseCountOrMarker)
{
    GlobalMods mods;
    mods.SetSideChainAmount(GlobalModsEntry(1, 0), 1.0f);
    mods.SetSideChain(GlobalModsEntry(1, 0), 3);
    mods.SetSideChain(GlobalModsEntry(1, 0), 5);
    RunBlock(mods);
    for (uint32_t s = 0; s < kGlobalModsS; ++s)
    {
        EXPECT_EQ(mods.GetSideChainUses(1, s), 0);
        EXPECT_EQ(mods.GetUsedBy(s), 0u);
    }
    EXPECT_FALSE(mods.IsDestinationModulated(1));
}

// Blocks recompute the destinations of sources marked as changed and keep earlier results for the
// rest. Code that writes to a source row must therefore mark it, or the new value does not come
// out until something else forces a recompute.
TEST(GlobalModsTest, OnlySourcesMarkedChangedRecomputeTheirDestinations)
{
    GlobalMods mods;
    mods.SetAmount(GlobalModsEntry(0, 4), 1.0f);
    WriteSources(mods, {0, 0, 0, 0, 0.5f});
    RunBlock(mods);
    ASSERT_FLOAT_EQ(mods.GetDestinationValue(0), 0.5f);

    // GetSourceRow gives direct access to the memory, so the matrix does not learn of this write.
    mods.GetSourceRow(4)[0] = 0.25f;
    RunBlock(mods);
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(0), 0.5f) << "an unmarked write waits";
    // The mask has one bit per source; this one stands for row 4, which was written above.
    mods.MarkSourcesChanged(uint64_t{1} << GlobalMods::kModWheel);
    RunBlock(mods);
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(0), 0.25f);

    mods.GetSourceRow(4)[0] = 0.75f;
    // The row is again left unmarked; the change from 44 to 48 frames alone brings the value out.
    RunBlock(mods, 48);
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(0), 0.75f) << "a new frame count recomputes everything";
}

TEST(GlobalModsTest, SourceValuesAndEntriesSurviveResetAndRateChange)
{
    GlobalMods mods;
    mods.SetAmount(GlobalModsEntry(3, 2), -0.5f);
    WriteSources(mods, {0, 0, 0.4f, 0, 0});
    RunBlock(mods);
    mods.Reset(true);
    mods.SetSampleRate(96000.0f);
    EXPECT_FLOAT_EQ(mods.GetAmount(GlobalModsEntry(3, 2)), -0.5f);
    EXPECT_FLOAT_EQ(mods.GetSourceRow(2)[0], 0.4f);
    EXPECT_TRUE(mods.IsDestinationModulated(3));
    EXPECT_FLOAT_EQ(mods.GetDestinationValue(3), -0.2f);
}

// Records every notification and what the matrix said at that moment.
class RecordingListener : public IModulationListener
{
public:
    // matrixAgrees is worked out inside the callback, because asking after the setter has returned
    // could not show that the matrix was updated before it called. Without a matrix to ask, it is
    // true.
    struct Call
    {
        uint32_t destination;
        bool active;
        bool matrixAgrees;
    };

    explicit RecordingListener(GlobalMods* mods = nullptr) : mMods(mods) {}

    void OnDestinationActiveChanged(uint32_t destination, bool active) noexcept override
    {
        mCalls.push_back(
            {destination, active, mMods == nullptr || mMods->IsDestinationActive(destination) == active});
    }

    std::vector<Call> mCalls;

private:
    // Not owned, and may be null; a matrix given here has to outlive the calls.
    GlobalMods* mMods;
};

// A destination counts as active while at least one of its entries has an effective amount other
// than 0. The listener hears of changes in that state, not of each setter call, so the table holds
// steps that must stay silent too.
TEST(GlobalModsTest, ActivationTogglingTellsTheDestinationsListenerOfEachFlip)
{
    GlobalMods mods;
    RecordingListener listener(&mods);
    RecordingListener other;
    mods.SetDestinationListener(2, &listener);
    mods.SetDestinationListener(3, &other);
    mods.SetDestinationListener(kGlobalModsD, &other); // out of range: ignored

    struct Step
    {
        const char* what;
        // Lambdas without captures convert to a plain function pointer, so the steps can sit in a
        // table.
        void (*apply)(GlobalMods&);
        int expectedCalls; // calls on destination 2's listener after the step
        bool lastActive;
    };
    // The steps build on one another and their order matters. The amount 0.5 from the first step
    // is still stored at the end, so the last step needs no more than the switch to make
    // destination 2 active again.
    const Step steps[] = {
        {"amount set", [](GlobalMods& m) { m.SetAmount(GlobalModsEntry(2, 0), 0.5f); }, 1, true},
        {"switched off", [](GlobalMods& m) { m.SetActivated(GlobalModsEntry(2, 0), false); }, 2, false},
        {"switched off again", [](GlobalMods& m) { m.SetActivated(GlobalModsEntry(2, 0), false); }, 2, false},
        {"switched on", [](GlobalMods& m) { m.SetActivated(GlobalModsEntry(2, 0), true); }, 3, true},
        {"second entry while active", [](GlobalMods& m) { m.SetAmount(GlobalModsEntry(2, 4), 1.0f); }, 3,
         true},
        {"first entry off, second keeps it",
         [](GlobalMods& m) { m.SetActivated(GlobalModsEntry(2, 0), false); }, 3, true},
        {"second entry's amount to 0", [](GlobalMods& m) { m.SetAmount(GlobalModsEntry(2, 4), 0.0f); }, 4,
         false},
        {"side chain alone does not activate",
         [](GlobalMods& m)
         {
             // The amount of this entry is 0, so a full side chain has nothing to act on.
             m.SetSideChain(GlobalModsEntry(2, 1), 1);
             m.SetSideChainAmount(GlobalModsEntry(2, 1), 1.0f);
         },
         4, false},
        {"switched on by parameter",
         [](GlobalMods& m) { m.SetParameter(GlobalMods::kActivatedOffset + GlobalModsEntry(2, 0), 1.0f); }, 5,
         true},
    };
    for (const Step& step : steps)
    {
        step.apply(mods);
        ASSERT_EQ(static_cast<int>(listener.mCalls.size()), step.expectedCalls) << step.what;
        // Reading the last call is valid from the first step on, as that step already produced one
        // and the assertion above stops the test otherwise.
        EXPECT_EQ(listener.mCalls.back().destination, 2u) << step.what;
        EXPECT_EQ(listener.mCalls.back().active, step.lastActive) << step.what;
        EXPECT_TRUE(listener.mCalls.back().matrixAgrees) << step.what;
        EXPECT_EQ(mods.IsDestinationActive(2), step.lastActive) << step.what;
    }
    EXPECT_TRUE(other.mCalls.empty()) << "another destination's listener hears nothing";

    // The marker catches up at the next block.
    RunBlock(mods);
    EXPECT_TRUE(mods.IsDestinationModulated(2));
    mods.SetActivated(GlobalModsEntry(2, 0), false);
    // The switch is off, yet the marker still describes the last block that ran.
    EXPECT_TRUE(mods.IsDestinationModulated(2));
    RunBlock(mods);
    EXPECT_FALSE(mods.IsDestinationModulated(2));
}

// A listener may change the matrix, or detach itself, from inside its call.
class ReentrantListener : public IModulationListener
{
public:
    explicit ReentrantListener(GlobalMods& mods) : mMods(mods) {}

    void OnDestinationActiveChanged(uint32_t destination, bool active) noexcept override
    {
        // Runs once for destination 0 and again, nested inside that call, for destination 1. The
        // test on the destination keeps the nested call from starting another round.
        ++mCalls;
        mSawConsistentState &= mMods.IsDestinationActive(destination) == active;
        if (destination == 0 && active)
        {
            // Mirror the route onto destination 1, then stop listening.
            mMods.SetDestinationListener(0, nullptr);
            // Reads the amount just set on entry (0, 0), so the matrix must have stored it before
            // calling. The set activates destination 1 and calls this listener again before the
            // outer call returns.
            mMods.SetAmount(GlobalModsEntry(1, 0), mMods.GetAmount(GlobalModsEntry(0, 0)));
        }
    }

    GlobalMods& mMods;
    int mCalls = 0;
    bool mSawConsistentState = true;
};

// The matrix has to finish its own bookkeeping before it calls out and must not depend on the
// listener pointer still being there afterwards. Both are tried here by one call that detaches the
// listener and sets another amount.
TEST(GlobalModsTest, ListenerMayChangeTheMatrixOrDetachFromInsideItsCall)
{
    GlobalMods mods;
    ReentrantListener listener(mods);
    mods.SetDestinationListener(0, &listener);
    mods.SetDestinationListener(1, &listener);

    mods.SetAmount(GlobalModsEntry(0, 0), 0.5f);
    EXPECT_EQ(listener.mCalls, 2) << "destination 0, then destination 1 from the nested set";
    EXPECT_TRUE(listener.mSawConsistentState);
    EXPECT_FLOAT_EQ(mods.GetAmount(GlobalModsEntry(1, 0)), 0.5f);
    EXPECT_TRUE(mods.IsDestinationActive(0));
    EXPECT_TRUE(mods.IsDestinationActive(1));

    mods.SetAmount(GlobalModsEntry(0, 0), 0.0f);
    EXPECT_EQ(listener.mCalls, 2) << "detached from destination 0";
    // The listener detached itself from destination 0 alone, so it still hears that destination 1
    // goes inactive.
    mods.SetAmount(GlobalModsEntry(1, 0), 0.0f);
    EXPECT_EQ(listener.mCalls, 3);
}

// The static assertions settle at compile time that Process and the parameter setters are
// noexcept; the counter then checks at run time that they and a reset do not allocate.
TEST(GlobalModsTest, BlocksAndSettersAllocateNothing)
{
    GlobalMods mods;
    RecordingListener listener;
    // Room made in advance, so the listener's own push_back does not allocate while the count is
    // running.
    listener.mCalls.reserve(1024);
    mods.SetDestinationListener(0, &listener);
    ProcessBlock block;
    block.mNumFrames = 44;
    static_assert(noexcept(mods.Process(block)));
    static_assert(noexcept(mods.SetParameter(0, 0.0f)));
    static_assert(noexcept(mods.SetParameterPlain(0, 0.0f)));

    // Counting starts here, after the matrix has been built and the listener's memory reserved, so
    // those allocations are left out.
    Velkaro::Testing::ScopedAllocationCount count;
    for (uint32_t local = 0; local < mods.GetParameterCount(); ++local)
    {
        mods.SetParameter(local, 0.8f);
        mods.SetParameterPlain(local, 0.9f);
    }
    WriteSources(mods, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    mods.Process(block);
    // The new frame count takes the block through a full recompute, which must do without
    // allocation too.
    block.mNumFrames = 48;
    mods.Process(block);
    mods.Reset(false);
    EXPECT_EQ(count.GetCount(), 0u);
}

} // namespace
} // namespace Velkaro::Processor
