/*
 * Checks the base module that the processing units derive from: its parameters, their change
 * flags, and the order of steps in Process. Setters and a full reset raise flags, and a block
 * clears them once Prepare has accepted it. Process calls Prepare first, then checks the channel
 * counts, and runs the module's own processing only if they fit. The first-block state is separate
 * from the flags: a reset raises it, and it falls when the module's processing has run. The probe
 * module counts these calls and lets a test choose what Prepare and the processing return.
 */
#include "FrameworkTestModules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velkaro::dsp
{
namespace
{

using Probe = test::ProbeModule<4>;

// Sets just the counts and a length of 4 frames and attaches no channel buffers, so it suits
// modules that leave the audio alone.
ProcessBlock BlockWith(uint32_t inputs, uint32_t outputs)
{
    ProcessBlock block;
    block.mNumInputs = inputs;
    block.mNumOutputs = outputs;
    block.mNumFrames = 4;
    return block;
}

bool AnyChanged(const UnitModule& module)
{
    for (uint32_t i = 0; i < module.GetParameterCount(); ++i)
        if (module.IsParameterChanged(i))
            return true;
    return false;
}

// Not the opposite of AnyChanged: with some flags set and some clear, AnyChanged is true and this
// is false.
bool AllChanged(const UnitModule& module)
{
    for (uint32_t i = 0; i < module.GetParameterCount(); ++i)
        if (!module.IsParameterChanged(i))
            return false;
    return true;
}

TEST(UnitModule, StartsWithClearFlagsAndTheFirstBlockPending)
{
    Probe module;
    EXPECT_FALSE(AnyChanged(module));
    EXPECT_TRUE(module.IsFirstBlock());
    EXPECT_EQ(module.GetParameterCount(), 4u);
    EXPECT_EQ(module.GetMaxInputs(), 2u);
    EXPECT_EQ(module.GetMaxOutputs(), 2u);
}

// A sequence of writes to one parameter, which starts at 0, and the flag expected after them.
struct FlagCase
{
    const char* what;
    std::vector<float> values; // set in order between two blocks
    bool changed;
};

TEST(UnitModule, ChangeFlagSaysWhetherTheValueMovedSinceTheLastBlock)
{
    // The flag records that the value moved, not that it ended up different: 0.4 and then 0
    // finishes at the start yet counts as changed. Repeating 0.4 must not clear the flag raised by
    // the first write.
    const FlagCase cases[] = {
        {"nothing set", {}, false},
        {"the current value again", {0.0f}, false},
        {"the same new value twice", {0.4f, 0.4f}, true},
        {"a new value and back", {0.4f, 0.0f}, true},
    };
    for (const auto& c : cases)
    {
        Probe module;
        // A write that changes nothing still returns true, so the result cannot be used to detect
        // a change.
        for (float v : c.values)
            EXPECT_TRUE(module.SetParameter(1, v));
        EXPECT_EQ(module.IsParameterChanged(1), c.changed) << c.what;
        EXPECT_FALSE(module.IsParameterChanged(0)) << c.what;
    }
}

TEST(UnitModule, SameNormalisedValueAcrossBlocksIsNotAChange)
{
    Probe module;
    module.SetParameter(2, 0.6f);
    ProcessBlock block = BlockWith(0, 0);
    EXPECT_TRUE(module.Process(block));
    EXPECT_FALSE(module.IsParameterChanged(2));
    // The block cleared the flag but kept the value 0.6, so writing it again is no move.
    module.SetParameter(2, 0.6f);
    EXPECT_FALSE(module.IsParameterChanged(2));
}

TEST(UnitModule, PlainSetterComparesAgainstThePlainValue)
{
    Probe module;
    module.SetParameterMapping(0, 1, false, 0.0f, 10.0f);
    ProcessBlock block = BlockWith(0, 0);
    // Setting the mapping marks the parameter, so a block has to clear that flag before the setter
    // can be judged alone.
    module.Process(block);
    ASSERT_FALSE(module.IsParameterChanged(0));

    EXPECT_TRUE(module.SetParameterPlain(0, 0.0f));
    EXPECT_FALSE(module.IsParameterChanged(0));
    EXPECT_TRUE(module.SetParameterPlain(0, 4.0f));
    EXPECT_TRUE(module.IsParameterChanged(0));
    // On a linear 0 to 10 range the plain value 4 is stored as 4 / 10 = 0.4.
    EXPECT_FLOAT_EQ(module.GetParameter(0), 0.4f);
    EXPECT_FLOAT_EQ(module.GetParamValue(0), 4.0f);
}

TEST(UnitModule, ParameterSetUpMarksTheParameterChanged)
{
    Probe module;
    module.SetParameterDiscrete(1, 5, 0, 1);
    module.SetParameterMapping(2, 4, false, 20, 20000, 3.0f);
    // Parameter 3 takes over the mapping just built for parameter 2, and its kind becomes explicit
    // although the source was set up by number.
    MappingTools::ParamMapping mapping = module.GetParameterRecord(2).GetMapping();
    module.SetParameterMapping(3, mapping);
    EXPECT_FALSE(module.IsParameterChanged(0));
    EXPECT_TRUE(module.IsParameterChanged(1));
    EXPECT_TRUE(module.IsParameterChanged(2));
    EXPECT_TRUE(module.IsParameterChanged(3));
    EXPECT_EQ(module.GetParameterRecord(1).GetKind(), ModuleParameter::kDiscrete);
    EXPECT_EQ(module.GetParameterRecord(3).GetKind(), ModuleParameter::kExplicitMapping);
    // A mapping number that does not exist throws, unlike an index past the end of the parameter
    // list, which is ignored.
    EXPECT_THROW(module.SetParameterMapping(0, 99, false, 0, 1), CException);
}

TEST(UnitModule, FullResetMarksEveryParameterAndTheNextBlockClearsThem)
{
    Probe module;
    module.Reset(true);
    EXPECT_TRUE(AllChanged(module));
    EXPECT_TRUE(module.mLastResetFull);
    ProcessBlock block = BlockWith(0, 0);
    module.Process(block);
    EXPECT_FALSE(AnyChanged(module));

    // A partial reset reaches the module too, but raises no flags, so parameters are not taken as
    // changed after it.
    module.Reset(false);
    EXPECT_FALSE(AnyChanged(module));
    EXPECT_FALSE(module.mLastResetFull);
}

// Every way of marking a parameter changed is seen by the next block, which
// then clears the flag: the block clears them only when it knows some were set.
TEST(UnitModule, EveryWayOfMarkingAChangeIsClearedByTheNextBlock)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*mark)(Probe&);
    };
    const Case cases[] = {
        {"normalised value", [](Probe& m) { m.SetParameter(1, 0.5f); }},
        {"plain value", [](Probe& m) { m.SetParameterPlain(1, 0.5f); }},
        {"mapping", [](Probe& m) { m.SetParameterMapping(1, 1, false, 0.0f, 10.0f); }},
        {"explicit mapping",
         [](Probe& m) { m.SetParameterMapping(1, m.GetParameterRecord(1).GetMapping()); }},
        {"discrete steps", [](Probe& m) { m.SetParameterDiscrete(1, 5, 0, 1); }},
        {"full reset", [](Probe& m) { m.Reset(true); }},
    };
    for (const Case& c : cases)
    {
        Probe module;
        ProcessBlock block = BlockWith(0, 0);
        // Runs one block first, so that the mark is made on a module already in use with no flag
        // set.
        module.Process(block);
        c.mark(module);
        EXPECT_TRUE(module.IsParameterChanged(1)) << c.what;
        module.Process(block);
        // Looks at all the parameters, since a full reset marks more than the one tested above.
        EXPECT_FALSE(AnyChanged(module)) << c.what;
    }
}

TEST(UnitModule, RefusedPrepareSkipsTheBlockAndKeepsTheFlags)
{
    Probe module;
    module.SetParameter(0, 0.5f);
    module.mPrepareResult = false;
    ProcessBlock block = BlockWith(0, 0);
    EXPECT_FALSE(module.Process(block));
    EXPECT_EQ(module.mProcessCalls, 0);
    // The change has not been processed yet, so the flag must survive for the next accepted block;
    // clearing it here would lose the update.
    EXPECT_TRUE(module.IsParameterChanged(0));
    EXPECT_TRUE(module.IsFirstBlock());

    module.mPrepareResult = true;
    EXPECT_TRUE(module.Process(block));
    EXPECT_FALSE(module.IsParameterChanged(0));
}

// Channel counts of a block, and whether a module with 2 inputs and 3 outputs should process it.
struct ChannelCase
{
    uint32_t inputs;
    uint32_t outputs;
    bool processed;
};

class UnitModuleChannels : public ::testing::TestWithParam<ChannelCase>
{
};

// A module declaring 2 inputs and 3 outputs.
TEST_P(UnitModuleChannels, ProcessesOnlyBlocksWithinTheDeclaredChannels)
{
    const ChannelCase c = GetParam();
    test::ProbeModule<2> module("M", 2, 3);
    module.SetParameter(1, 0.9f);
    ProcessBlock block = BlockWith(c.inputs, c.outputs);
    EXPECT_EQ(module.Process(block), c.processed);
    EXPECT_EQ(module.mProcessCalls, c.processed ? 1 : 0);
    // Prepare runs even for a block with too many channels, so it must not rely on the counts
    // being within the declared ones.
    EXPECT_EQ(module.mPrepareCalls, 1);
    // A refused block still clears the flags but leaves the first block pending.
    EXPECT_FALSE(module.IsParameterChanged(1));
    EXPECT_EQ(module.IsFirstBlock(), !c.processed);
}

// The limits are upper bounds: no channels at all and fewer than declared both pass, while one too
// many on either side is refused.
INSTANTIATE_TEST_SUITE_P(Counts, UnitModuleChannels,
                         ::testing::Values(ChannelCase{0, 0, true}, ChannelCase{2, 3, true},
                                           ChannelCase{1, 3, true}, ChannelCase{3, 3, false},
                                           ChannelCase{2, 4, false}, ChannelCase{9, 0, false}));

TEST(UnitModule, FirstBlockFlagFollowsResetAndProcessing)
{
    Probe module;
    ProcessBlock block = BlockWith(0, 0);
    module.mProcessResult = false; // the flag does not depend on the result
    // Process hands back the module's own result, here false, yet the block counts as run.
    EXPECT_FALSE(module.Process(block));
    EXPECT_FALSE(module.IsFirstBlock());
    module.Reset(false);
    EXPECT_TRUE(module.IsFirstBlock());
    module.Process(block);
    EXPECT_FALSE(module.IsFirstBlock());
}

TEST(UnitModule, AcceptsSampleRatesUpToTheMaximumOnly)
{
    const struct
    {
        float rate;
        bool applied;
    } cases[] = {{44100.0f, true},
                 {192000.0f, true},
                 {192000.02f, false},
                 {200000.0f, false},
                 {std::numeric_limits<float>::quiet_NaN(), false},
                 {std::numeric_limits<float>::infinity(), false}};
    for (const auto& c : cases)
    {
        Probe module;
        module.SetSampleRate(22050.0f);
        ProcessBlock block = BlockWith(0, 0);
        // Clears the flags and the first-block state left by the 22050 Hz setup, so that whatever
        // shows later comes from the second rate.
        module.Process(block);
        // Read after the setup, because setting 22050 Hz has already caused a reset of its own.
        const int resets = module.mResetCalls;
        module.SetSampleRate(c.rate);
        // NaN never equals itself, so this comparison is false for it, as expected; the check
        // against 22050 below shows that the old rate was kept.
        EXPECT_EQ(module.mSampleRate == c.rate, c.applied) << c.rate;
        EXPECT_EQ(module.mResetCalls, resets + (c.applied ? 1 : 0)) << c.rate;
        EXPECT_EQ(AllChanged(module), c.applied) << c.rate;
        EXPECT_EQ(module.IsFirstBlock(), c.applied) << c.rate;
        if (!c.applied)
        {
            EXPECT_EQ(module.mSampleRate, 22050.0f);
        }
    }
}

TEST(UnitModule, NamesParametersWithTheModulePrefix)
{
    test::ProbeModule<1> lfo("LFO");
    lfo.GetParameterRecord(0).SetName("Smooth");
    EXPECT_EQ(lfo.GetParameterName(0), "LFO_Smooth");
    // With an empty module name the underscore goes too, and the parameter's name stands alone.
    test::ProbeModule<1> anonymous("");
    anonymous.GetParameterRecord(0).SetName("Smooth");
    EXPECT_EQ(anonymous.GetParameterName(0), "Smooth");
}

TEST(UnitModule, IndicesBeyondTheListReachNothing)
{
    Probe module("M");
    // Valid indices are 0 to 3. Setters accept a larger one and return true without touching any
    // parameter, and getters answer 0.
    EXPECT_TRUE(module.SetParameter(4, 0.5f));
    EXPECT_TRUE(module.SetParameterPlain(1000, 0.5f));
    EXPECT_FLOAT_EQ(module.GetParameter(4), 0.0f);
    EXPECT_FLOAT_EQ(module.GetParamValue(4), 0.0f);
    // The prefix is added even though there is no parameter name to follow it.
    EXPECT_EQ(module.GetParameterName(4), "M_");
    EXPECT_FALSE(module.IsParameterChanged(4));
    EXPECT_FALSE(AnyChanged(module));
}

TEST(UnitModule, TakesReadyRecordsInOrder)
{
    // A module that passes finished parameter records to the base, where the probe gives names and
    // sizes to its own constructor.
    class Ready : public UnitModule
    {
    public:
        Ready()
            : UnitModule("R", 0, 0,
                         []
                         {
                             // The lambda is called on the spot because the records must exist
                             // before the base constructor runs, and so before any member of this
                             // class.
                             std::vector<ModuleParameter> records;
                             records.emplace_back("Level", 1, false, -60.0f, 0.0f);
                             records.emplace_back("Mode", 3, 0.0f, 1.0f);
                             return records;
                         }())
        {
        }

    protected:
        void SetSampleRateImpl(float) override {}
        void ResetImpl(bool) noexcept override {}
        bool Prepare(ProcessBlock&) noexcept override { return true; }
        bool ProcessImpl(ProcessBlock&) noexcept override { return true; }
    } module;
    EXPECT_EQ(module.GetParameterCount(), 2u);
    EXPECT_EQ(module.GetParameterName(1), "R_Mode");
    // The untouched parameter sits at normalised 0, the lower end of its range, -60.
    EXPECT_FLOAT_EQ(module.GetParamValue(0), -60.0f);
    module.SetParameter(1, 0.7f);
    // Three steps give the values 0, 1 and 2, and 0.7 lies in the last third of the range, so the
    // result is 2.
    EXPECT_FLOAT_EQ(module.GetParamValue(1), 2.0f);
    EXPECT_FALSE(module.IsParameterChanged(0));
}

} // namespace
} // namespace Velkaro::dsp
