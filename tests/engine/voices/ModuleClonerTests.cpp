/*
 * Checks a wrapper that runs one copy of a module per voice and presents them as a single module
 * with one parameter table. Parameter, rate, reset and terminate calls on the wrapper fan out to
 * the copies, and a block is cut into equal runs of channels, one run per copy. Most tests use a
 * probe module that records the calls it receives and marks its output with the channels it was
 * given; others use real envelopes, amplifiers and players. A copy can also be addressed directly
 * through GetClone, which is how single voices get their own values. The last tests cover work
 * memory that the copies share.
 */
#include "engine/voices/ModuleCloner.h"

#include "dsplib/envelopes/ADSR.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/ProcessBlock.h"
#include "dsplib/framework/UnitModule.h"
#include "engine/voices/Simpler.h"
#include "engine/voices/VoiceKiller.h"
#include "engine/voices/ZamVCA.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::engine
{
namespace
{

using dsp::ADSR;
using dsp::AudioBuffer;
using dsp::ProcessBlock;

// A voice module that shows what it was given: each block it writes, to
// every output channel o, the first sample of input o plus 1000 times its
// input count, and counts the framework's calls.
template <uint32_t Inputs, uint32_t Outputs, uint32_t Count> class VoiceProbe : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = Count;

    // Names() is static because it runs while the base class is being built, before this object's
    // own members exist.
    explicit VoiceProbe(const std::string& name) : UnitModule(name, Inputs, Outputs, Names()) {}

    float mSampleRate = 0.0f;
    int mRateCalls = 0;
    int mResets = 0;
    // Counts the full resets among mResets, so equal counts mean that every reset was a full one.
    int mFullResets = 0;
    int mPrepares = 0;
    int mBlocks = 0;
    int mTerminates = 0;
    uint32_t mLastFrames = 0;
    bool mRefuse = false;
    // One element more than there are parameters, so the array is not empty for a probe with Count
    // 0.
    std::array<bool, Count + 1> mChangedInPrepare{};

    void Terminate() override { ++mTerminates; }

protected:
    void SetSampleRateImpl(float rate) override
    {
        mSampleRate = rate;
        ++mRateCalls;
    }
    void ResetImpl(bool full) noexcept override
    {
        ++mResets;
        mFullResets += full ? 1 : 0;
    }
    bool Prepare(ProcessBlock&) noexcept override
    {
        ++mPrepares;
        // The flags are copied here, where a module sees its changes for the coming block, so a
        // test can still look at them after Process has returned.
        for (uint32_t i = 0; i < Count; ++i)
            mChangedInPrepare[i] = IsParameterChanged(i);
        // Returning false makes the framework skip ProcessImpl for this block, so mPrepares rises
        // while mBlocks stays.
        return !mRefuse;
    }
    bool ProcessImpl(ProcessBlock& block) noexcept override
    {
        ++mBlocks;
        mLastFrames = block.mNumFrames;
        for (uint32_t o = 0; o < block.mNumOutputs; ++o)
        {
            // A probe may have more outputs than inputs; the extra ones read 0 instead of an input
            // that isn't there.
            const float in = o < block.mNumInputs ? block.mInputs[o][0] : 0.0f;
            // The added thousands show how many inputs the clone was offered: 2000 for a stereo
            // probe given its own pair, but 64000 if it were handed the channels of all 32 voices.
            block.mOutputs[o][0] = in + 1000.0f * static_cast<float>(block.mNumInputs);
        }
        return true;
    }

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Count; ++i)
            names.push_back("P" + std::to_string(i));
        return names;
    }
};

using StereoProbe = VoiceProbe<2, 2, 3>;
using StereoCloner = ModuleCloner<StereoProbe, 32>;

// The channel buffers of a block for all 32 voices.
class VoiceBlock
{
public:
    VoiceBlock(uint32_t inputs, uint32_t outputs, uint32_t frames = 44)
        : mInputs(inputs, frames), mOutputs(outputs, frames)
    {
        // The block holds bare pointers into the two buffers, so this object has to outlive each
        // Process call that uses its block.
        mBlock.mInputs = mInputs.GetChannels();
        mBlock.mOutputs = mOutputs.GetChannels();
        mBlock.mNumInputs = inputs;
        mBlock.mNumOutputs = outputs;
        mBlock.mNumFrames = frames;
    }
    ProcessBlock& Block() { return mBlock; }
    float* In(uint32_t channel) { return mInputs.GetChannel(channel); }
    float* Out(uint32_t channel) { return mOutputs.GetChannel(channel); }

private:
    AudioBuffer mInputs;
    AudioBuffer mOutputs;
    ProcessBlock mBlock;
};

TEST(ModuleCloner, ChannelLimitsAreThirtyTwoTimesOneClone)
{
    StereoCloner cloner("", "Probe");
    EXPECT_EQ(cloner.GetMaxInputs(), 64u);
    EXPECT_EQ(cloner.GetMaxOutputs(), 64u);
    ModuleCloner<ADSR, 32> envelopes("VCA", "ADSR");
    // Channels multiply by the number of clones, 7 * 32 = 224 inputs, but the 14 parameters do
    // not: the table is that of one envelope.
    EXPECT_EQ(envelopes.GetMaxInputs(), 224u);
    EXPECT_EQ(envelopes.GetMaxOutputs(), 32u);
    EXPECT_EQ(envelopes.GetParameterCount(), 14u);
}

TEST(ModuleCloner, EachCloneProcessesOnlyItsVoicesChannels)
{
    StereoCloner cloner("", "Probe");
    VoiceBlock voices(64, 64);
    // Each input carries its own channel number, so a misrouted channel can be recognised by its
    // value.
    for (uint32_t channel = 0; channel < 64; ++channel)
        voices.In(channel)[0] = static_cast<float>(channel);
    ASSERT_TRUE(cloner.Process(voices.Block()));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        EXPECT_EQ(cloner.GetClone(voice).mBlocks, 1) << "voice " << voice;
        EXPECT_EQ(cloner.GetClone(voice).mLastFrames, 44u);
        for (uint32_t c = 0; c < 2; ++c)
            EXPECT_EQ(voices.Out(2 * voice + c)[0], 2000.0f + static_cast<float>(2 * voice + c))
                << "voice " << voice << " channel " << c;
    }
}

TEST(ModuleCloner, EnvelopeClonesEachFollowTheirOwnGate)
{
    ModuleCloner<ADSR, 32> cloner("Filter", "ADSR");
    cloner.SetSampleRate(44100.0f);
    // With zero attack and decay and full sustain, an open gate gives 1 from the first sample and
    // a closed one 0, which leaves no curve to allow for in the checks.
    cloner.SetParameterPlain(ADSR::kAttackCurve, 0.0f);
    cloner.SetParameterPlain(ADSR::kAttack, 0.0f);
    cloner.SetParameterPlain(ADSR::kDecay, 0.0f);
    cloner.SetParameterPlain(ADSR::kSustain, 1.0f);
    cloner.Reset(true);
    // Odd voices only: the per-voice path goes straight to the clone.
    for (uint32_t voice = 1; voice < 32; voice += 2)
        cloner.GetClone(voice).SetParameter(ADSR::kGateIn, 1.0f);
    VoiceBlock voices(224, 32);
    ASSERT_TRUE(cloner.Process(voices.Block()));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        const float expected = voice % 2 == 1 ? 1.0f : 0.0f;
        EXPECT_EQ(voices.Out(voice)[0], expected) << "voice " << voice;
        EXPECT_EQ(voices.Out(voice)[43], expected) << "voice " << voice;
    }
}

struct ChannelCase
{
    uint32_t inputs;
    uint32_t outputs;
    bool accepted;
};

class ModuleClonerChannels : public ::testing::TestWithParam<ChannelCase>
{
};

// A block is accepted if its channel counts are exactly 32 times those of one clone. On any
// mismatch no clone runs at all, rather than those voices whose channels happen to be there.
TEST_P(ModuleClonerChannels, RunsOnlyOnBlocksShapedForAllVoices)
{
    const ChannelCase c = GetParam();
    ModuleCloner<VoiceProbe<7, 1, 2>, 32> cloner("VCA", "Probe");
    VoiceBlock voices(c.inputs, c.outputs);
    EXPECT_EQ(cloner.Process(voices.Block()), c.accepted);
    for (uint32_t voice = 0; voice < 32; ++voice)
        ASSERT_EQ(cloner.GetClone(voice).mBlocks, c.accepted ? 1 : 0) << "voice " << voice;
    // With no outputs there is no channel 0 to look at.
    if (!c.accepted && c.outputs > 0)
    {
        EXPECT_EQ(voices.Out(0)[0], 0.0f);
    }
}

// One clone has 7 inputs and 1 output, so 224 and 32 fit. The refused shapes are one channel short
// or over, the shape of a single clone, and no channels.
INSTANTIATE_TEST_SUITE_P(Shapes, ModuleClonerChannels,
                         ::testing::Values(ChannelCase{224, 32, true}, ChannelCase{223, 32, false},
                                           ChannelCase{224, 31, false}, ChannelCase{225, 32, false},
                                           ChannelCase{7, 1, false}, ChannelCase{0, 0, false}));

TEST(ModuleCloner, ChannelLessClonesTakeOnlyChannelLessBlocks)
{
    // The required count is 32 * 0 = 0 on both sides, so an empty block is right here and a single
    // channel on either side is already too many.
    ModuleCloner<VoiceProbe<0, 0, 16>, 32> cloner("TrigDelay", "");
    VoiceBlock none(0, 0);
    EXPECT_TRUE(cloner.Process(none.Block()));
    EXPECT_EQ(cloner.GetClone(31).mBlocks, 1);
    VoiceBlock one(1, 0);
    EXPECT_FALSE(cloner.Process(one.Block()));
    VoiceBlock out(0, 1);
    EXPECT_FALSE(cloner.Process(out.Block()));
    // Still 1 from the first call: neither refused block reached the clone.
    EXPECT_EQ(cloner.GetClone(31).mBlocks, 1);
}

TEST(ModuleCloner, ARefusingCloneFailsTheBlockButTheOthersStillRun)
{
    StereoCloner cloner("", "Probe");
    cloner.GetClone(5).mRefuse = true;
    VoiceBlock voices(64, 64);
    // The results of the clones are combined without stopping at the first failure, so voices
    // after 5 still get their block.
    EXPECT_FALSE(cloner.Process(voices.Block()));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        EXPECT_EQ(cloner.GetClone(voice).mPrepares, 1);
        EXPECT_EQ(cloner.GetClone(voice).mBlocks, voice == 5 ? 0 : 1) << "voice " << voice;
    }
}

TEST(ModuleCloner, ParameterChangesReachEveryClone)
{
    StereoCloner cloner("", "Probe");
    EXPECT_TRUE(cloner.SetParameter(1, 0.75f));
    EXPECT_TRUE(cloner.SetParameterPlain(2, 0.25f));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        EXPECT_EQ(cloner.GetClone(voice).GetParameter(1), 0.75f) << "voice " << voice;
        EXPECT_EQ(cloner.GetClone(voice).GetParamValue(2), 0.25f) << "voice " << voice;
    }
    // The cloner's own table has to follow as well. The 0.25 set as a plain value on parameter 2
    // also reads back as 0.25 in normalized form.
    EXPECT_EQ(cloner.GetParameter(1), 0.75f);
    EXPECT_EQ(cloner.GetParameter(2), 0.25f);

    // Each clone sees the change in its next Prepare.
    VoiceBlock voices(64, 64);
    ASSERT_TRUE(cloner.Process(voices.Block()));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        EXPECT_TRUE(cloner.GetClone(voice).mChangedInPrepare[1]);
        EXPECT_TRUE(cloner.GetClone(voice).mChangedInPrepare[2]);
        EXPECT_FALSE(cloner.GetClone(voice).mChangedInPrepare[0]);
    }
}

TEST(ModuleCloner, IndicesBeyondTheTableReachNoClone)
{
    StereoCloner cloner("", "Probe");
    EXPECT_FALSE(cloner.SetParameter(3, 1.0f));
    EXPECT_FALSE(cloner.SetParameterPlain(3, 1.0f));
    // The largest index catches a bounds check that adds to the index and wraps around.
    EXPECT_FALSE(cloner.SetParameter(0xFFFFFFFFu, 1.0f));
    EXPECT_EQ(cloner.GetParameter(3), 0.0f);
    EXPECT_EQ(cloner.GetParameterName(3), "");
    VoiceBlock voices(64, 64);
    // The probes copy their flags in Prepare, so without this block the checks below would look at
    // the initial false values and prove nothing.
    cloner.Process(voices.Block());
    for (uint32_t voice = 0; voice < 32; ++voice)
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(cloner.GetClone(voice).mChangedInPrepare[i]);

    // A stray voice number stays inside the clone array.
    EXPECT_EQ(&cloner.GetClone(32), &cloner.GetClone(31));
    EXPECT_EQ(&cloner.GetClone(0xFFFFFFFFu), &cloner.GetClone(31));

    // Without parameters, index 0 is itself out of range.
    ModuleCloner<VoiceProbe<2, 2, 0>, 32> empty("", "DACEQ");
    EXPECT_EQ(empty.GetParameterCount(), 0u);
    EXPECT_FALSE(empty.SetParameter(0, 0.5f));
    EXPECT_FALSE(empty.SetParameterPlain(0, 0.5f));

    ModuleCloner<VoiceProbe<2, 2, 1>, 32> single("", "VoiceKiller");
    EXPECT_TRUE(single.SetParameterPlain(0, 1.0f));
    // Index 1 is one past the single parameter; the loop then checks that index 0 did reach the
    // clones.
    EXPECT_FALSE(single.SetParameterPlain(1, 1.0f));
    for (uint32_t voice = 0; voice < 32; ++voice)
        EXPECT_EQ(single.GetClone(voice).GetParamValue(0), 1.0f);
}

TEST(ModuleCloner, OwnChangedFlagFollowsValueChangesUntilTheNextBlock)
{
    StereoCloner cloner("", "Probe");
    VoiceBlock voices(64, 64);
    // Writing an unchanged value must not raise the flag, or modules would redo work for nothing.
    cloner.SetParameter(0, 0.0f); // the value it already has
    EXPECT_FALSE(cloner.IsParameterChanged(0));
    cloner.SetParameter(0, 0.4f);
    EXPECT_TRUE(cloner.IsParameterChanged(0));
    cloner.SetParameter(0, 0.4f);
    // Repeating the new value before a block must not lower the flag either: the change has not
    // been processed yet.
    EXPECT_TRUE(cloner.IsParameterChanged(0));
    ASSERT_TRUE(cloner.Process(voices.Block()));
    EXPECT_FALSE(cloner.IsParameterChanged(0));
    cloner.SetParameter(0, 0.4f);
    // The block has lowered the flag and 0.4 is already the current value, so it stays down.
    EXPECT_FALSE(cloner.IsParameterChanged(0));
}

// A name is the cloner's prefix, the clone's prefix and the parameter's own name, joined by
// underscores. An empty prefix drops out together with its underscore, giving Simpler_P2 and not
// _Simpler_P2.
TEST(ModuleCloner, NamesCarryTheClonerAndTheClonePrefixes)
{
    ModuleCloner<ADSR, 32> amplifier("VCA", "ADSR");
    EXPECT_EQ(amplifier.GetParameterName(ADSR::kAttack), "VCA_ADSR_Attack");
    EXPECT_EQ(amplifier.GetParameterName(ADSR::kOutStatePhase), "VCA_ADSR_OutStatePhase");
    ModuleCloner<VoiceProbe<2, 2, 3>, 32> player("", "Simpler");
    EXPECT_EQ(player.GetParameterName(2), "Simpler_P2");
    ModuleCloner<VoiceProbe<0, 0, 16>, 32> delay("TrigDelay", "");
    EXPECT_EQ(delay.GetParameterName(9), "TrigDelay_P9");
}

TEST(ModuleCloner, TableMirrorsTheFirstClonesRecords)
{
    ModuleCloner<ADSR, 32> cloner("VCA", "ADSR");
    EXPECT_FLOAT_EQ(cloner.GetParameterRecord(ADSR::kReleaseCurve).GetPlainValue(), -5.0f);
    EXPECT_FLOAT_EQ(cloner.GetParameter(ADSR::kHardRetrig), 1.0f);
    EXPECT_EQ(cloner.GetParameterRecord(ADSR::kOutState).GetKind(), dsp::ModuleParameter::kDiscrete);
}

TEST(ModuleCloner, EveryCloneHoldsTheProcessShapesOfItsRecords)
{
    ModuleCloner<ADSR, 32> cloner("VCA", "ADSR");
    const ADSR alone("ADSR");
    // Guards against a pass by default: with a count of 0 the loops below would compare nothing.
    ASSERT_GT(alone.GetParameterCount(), 0u);
    for (uint32_t voice = 0; voice < 32; ++voice)
        for (uint32_t i = 0; i < alone.GetParameterCount(); ++i)
            ASSERT_EQ(&cloner.GetClone(voice).GetParameterRecord(i).GetShape(),
                      &alone.GetParameterRecord(i).GetShape())
                << "voice " << voice << " record " << i;
}

TEST(ModuleCloner, ReMappingReachesEveryCloneAndTheMirror)
{
    ModuleCloner<ADSR, 32> cloner("VCA", "ADSR");
    // An exponential knob over 0.0001..15 s, as the zone gives its envelopes.
    ASSERT_TRUE(cloner.SetParameterMapping(ADSR::kAttack, 4, false, 0.0001f, 15.0f, 6.76f));
    // Set after the mapping, so that the top of the knob is read through the new range and gives
    // 15.
    cloner.SetParameter(ADSR::kAttack, 1.0f);
    for (uint32_t voice = 0; voice < 32; ++voice)
        EXPECT_FLOAT_EQ(cloner.GetClone(voice).GetParamValue(ADSR::kAttack), 15.0f) << "voice " << voice;
    EXPECT_FLOAT_EQ(cloner.GetParameterRecord(ADSR::kAttack).GetPlainValue(), 15.0f);
    // The envelope has 14 parameters, so 14 is the first index that doesn't exist.
    EXPECT_FALSE(cloner.SetParameterMapping(14, 1, false, 0.0f, 1.0f));
}

TEST(ModuleCloner, SampleRateReachesEveryCloneAndResetsItTwice)
{
    StereoCloner cloner("", "Probe");
    cloner.SetSampleRate(48000.0f);
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        const StereoProbe& clone = cloner.GetClone(voice);
        EXPECT_EQ(clone.mSampleRate, 48000.0f) << "voice " << voice;
        EXPECT_EQ(clone.mRateCalls, 1);
        // One rate change leads to one rate call but two full resets in each clone.
        EXPECT_EQ(clone.mFullResets, 2);
        EXPECT_TRUE(clone.IsFirstBlock());
    }
    // A rate change marks the cloner's parameters as changed, so that values which depend on the
    // rate are worked out again.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(cloner.IsParameterChanged(i));

    // Above the clones' maximum: nothing changes.
    cloner.SetSampleRate(384000.0f);
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        EXPECT_EQ(cloner.GetClone(voice).mSampleRate, 48000.0f);
        // A refused rate must not reset the clones either; the count is still the two from 48000
        // Hz.
        EXPECT_EQ(cloner.GetClone(voice).mResets, 2);
    }
}

TEST(ModuleCloner, ResetAndTerminateReachEveryClone)
{
    StereoCloner cloner("", "Probe");
    VoiceBlock voices(64, 64);
    // A block has to run first, since IsFirstBlock is also true for a fresh module and the check
    // after Reset would show nothing.
    cloner.Process(voices.Block());
    cloner.Reset(false);
    cloner.Terminate();
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        const StereoProbe& clone = cloner.GetClone(voice);
        EXPECT_EQ(clone.mResets, 1);
        EXPECT_EQ(clone.mFullResets, 0);
        EXPECT_TRUE(clone.IsFirstBlock());
        EXPECT_EQ(clone.mTerminates, 1);
    }
    EXPECT_TRUE(cloner.IsFirstBlock());
    // Unlike a rate change, this partial reset does not mark the parameter as changed.
    EXPECT_FALSE(cloner.IsParameterChanged(0));
}

TEST(ModuleCloner, VoiceListRunsOnlyTheListedVoices)
{
    StereoCloner cloner("", "Probe");
    VoiceBlock voices(64, 64);
    // The list is out of order and includes both end voices.
    const std::array<uint32_t, 3> list{7, 0, 31};
    EXPECT_TRUE(cloner.ProcessVoices(voices.Block(), list.data(), 3));
    for (uint32_t voice = 0; voice < 32; ++voice)
    {
        const bool listed = voice == 7 || voice == 0 || voice == 31;
        EXPECT_EQ(cloner.GetClone(voice).mBlocks, listed ? 1 : 0) << "voice " << voice;
    }
    // Voice 7 uses channels 14 and 15 of the full block, so a listed voice keeps its own place and
    // is not packed to the front. The input is 0, which leaves 2 * 1000.
    EXPECT_EQ(voices.Out(14)[0], 2000.0f);

    // A voice number beyond the clones is skipped, never used as an index.
    const std::array<uint32_t, 2> stray{32, 3};
    // The stray number makes the result false, but the valid voice after it in the list still
    // runs.
    EXPECT_FALSE(cloner.ProcessVoices(voices.Block(), stray.data(), 2));
    EXPECT_EQ(cloner.GetClone(3).mBlocks, 1);

    cloner.SetParameter(0, 0.9f);
    // An empty list with a null pointer is valid. It counts as a processed block and so lowers the
    // changed flag even though no clone ran.
    EXPECT_TRUE(cloner.ProcessVoices(voices.Block(), nullptr, 0));
    EXPECT_FALSE(cloner.IsParameterChanged(0));

    VoiceBlock misshapen(63, 64);
    EXPECT_FALSE(cloner.ProcessVoices(misshapen.Block(), list.data(), 3));
    // The shape is checked before the list is used, so voice 7 stays at one block.
    EXPECT_EQ(cloner.GetClone(7).mBlocks, 1);
}

// Heap a cloner of N clones holds once set up at `rate`.
template <class T, uint32_t N> double HeldByClonerAt(float rate)
{
    // mallinfo2 reports the heap in use by the process, so the difference is right as long as
    // nothing else allocates or frees in between.
    const std::size_t before = mallinfo2().uordblks;
    auto cloner = std::make_unique<ModuleCloner<T, N>>("", "Voice");
    cloner->SetSampleRate(rate);
    // The cloner is still alive when the second reading is taken. Both readings are converted
    // before subtracting because the counters are unsigned and a smaller second value would wrap.
    return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
}

// What each voice past the first adds to its cloner's heap at `rate`.
template <class T> double HeapPerFurtherVoiceAt(float rate)
{
    // Subtracting the one-voice cloner cancels whatever a cloner holds once, shared work frames
    // included, and leaves the cost of 31 voices.
    return (HeldByClonerAt<T, 32>(rate) - HeldByClonerAt<T, 1>(rate)) / 31.0;
}

// The amplifier's gains and window, the player's gain, pan and volume and
// the killer's ramp are block-long frames filled and read within one call:
// the voices of a cloner share them, so a further voice holds none, and at
// a higher rate (longer blocks) it holds no more than at 44.1 kHz.
TEST(ModuleCloner, FurtherVoicesHoldNoWorkFramesOfTheirOwn)
{
    struct Case
    {
        const char* mModule;
        // A function pointer per module lets one loop measure types that have no common interface
        // for this.
        double (*mPerVoiceAt)(float);
    };
    const Case cases[] = {
        {"amplifier", &HeapPerFurtherVoiceAt<Processor::ZamVCA>},
        {"player", &HeapPerFurtherVoiceAt<dsp::Simpler<1, false>>},
        {"killer", &HeapPerFurtherVoiceAt<dsp::VoiceKiller>},
    };
    for (const Case& c : cases)
    {
        const double at44k = c.mPerVoiceAt(44100.0f);
        const double at192k = c.mPerVoiceAt(192000.0f);
        // A growth of 16 bytes is four floats. A work frame kept per voice would grow by far more
        // between these two rates, while the fixed state of a voice cancels out.
        EXPECT_LT(at192k - at44k, 16.0)
            << c.mModule << ": " << at44k << " bytes a voice at 44.1 kHz, " << at192k << " at 192 kHz";
    }
}

// Voices taking turns in one area keep their own gains: two amplifiers
// whose pans move apart in one block give what each gives alone.
TEST(ModuleCloner, AmplifierVoicesSharingWorkFramesKeepTheirOwnGains)
{
    using Amplifier = Processor::ZamVCA;
    ModuleCloner<Amplifier, 2> cloner("", "Amp");
    // The reference amplifiers stand alone, so nothing another voice leaves in a shared frame can
    // reach them.
    Amplifier alone[2] = {Amplifier("Amp"), Amplifier("Amp")};
    cloner.SetSampleRate(44100.0f);
    for (Amplifier& amp : alone)
        amp.SetSampleRate(44100.0f);
    constexpr uint32_t kFrames = 44;
    AudioBuffer in(2 * Amplifier::kNumInputs, kFrames);
    AudioBuffer out(2 * Amplifier::kNumOutputs, kFrames);
    AudioBuffer soloOut(2 * Amplifier::kNumOutputs, kFrames);
    for (uint32_t voice = 0; voice < 2; ++voice)
        for (uint32_t ch = 0; ch < 3; ++ch)
        {
            float* data = in.GetChannel(voice * Amplifier::kNumInputs + ch);
            for (uint32_t i = 0; i < kFrames; ++i)
                data[i] = ch == 2 ? 0.8f : 0.25f + 0.01f * static_cast<float>(i + 7 * voice);
            in.SetConnected(voice * Amplifier::kNumInputs + ch, true);
        }
    // Both voices start at the same pan, then move in opposite directions within the second block.
    // If one voice used gains left behind by the other, its output would carry the wrong pan
    // there.
    const float pans[2][2] = {{0.5f, 0.5f}, {0.1f, 0.9f}}; // per block, per voice
    for (const auto& blockPans : pans)
    {
        for (uint32_t voice = 0; voice < 2; ++voice)
        {
            cloner.GetClone(voice).SetParameter(Amplifier::kPan, blockPans[voice]);
            alone[voice].SetParameter(Amplifier::kPan, blockPans[voice]);
        }
        ProcessBlock block;
        block.mInputs = in.GetChannels();
        block.mNumInputs = in.GetNumChannels();
        block.mOutputs = out.GetChannels();
        block.mNumOutputs = out.GetNumChannels();
        block.mNumFrames = kFrames;
        ASSERT_TRUE(cloner.Process(block));
        for (uint32_t voice = 0; voice < 2; ++voice)
        {
            // The copy keeps the frame count and is then narrowed to one voice's channels. Its
            // output goes to a separate buffer, so the cloner's result is still there to compare.
            ProcessBlock solo = block;
            solo.mInputs = in.GetChannels() + voice * Amplifier::kNumInputs;
            solo.mNumInputs = Amplifier::kNumInputs;
            solo.mOutputs = soloOut.GetChannels() + voice * Amplifier::kNumOutputs;
            solo.mNumOutputs = Amplifier::kNumOutputs;
            // The lone amplifiers must run in every block, as the clones do, or their pan history
            // would differ.
            ASSERT_TRUE(alone[voice].Process(solo));
        }
        for (uint32_t ch = 0; ch < out.GetNumChannels(); ++ch)
            for (uint32_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(out.GetChannel(ch)[i], soloOut.GetChannel(ch)[i])
                    << "channel " << ch << " frame " << i << " pans " << blockPans[0] << "/" << blockPans[1];
    }
}

} // namespace
} // namespace Velkaro::engine
