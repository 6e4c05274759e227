// Proves that the framework allocates nothing while processing, with the
// test programs' shared allocation counter.
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/DelayLine.h"
#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/ModuleContainer.h"
#include "dsplib/framework/RandomGenerator.h"
#include "dsplib/framework/Smoother.h"
#include "dsplib/framework/UnitModule.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

#include <tuple>

namespace Velkaro::dsp
{
namespace
{

// A module that uses every audio-path service of the framework in its block:
// modulated parameters, smoothers, a delay line, noise and work buffers.
class BusyModule : public UnitModule
{
public:
    // Has to equal the number of names handed to UnitModule below, because ModuleContainer throws
    // when a member builds a different count than it declares.
    static constexpr uint32_t kParameterCount = 3;

    explicit BusyModule(std::string name)
        : UnitModule(std::move(name), 2, 1, std::vector<std::string>{"Gain", "Time", "Mode"}), mGain(0.01),
          mSlew(0.02, 1.0), mRamp(0.005), mNoise(99)
    {
        // The four-argument tail sets a mapping kind that takes an extra value; the second
        // parameter runs from 1 to 100 and later supplies delay distances.
        SetParameterMapping(0, 4, false, 0.0f, 2.0f, 3.0f);
        SetParameterMapping(1, 1, true, 1.0f, 100.0f);
        SetParameterDiscrete(2, 4, 0, 1);
    }

protected:
    // Sizes everything that depends on the rate here, ahead of any block, so that ProcessImpl
    // finds its memory ready. At 48000 Hz the work buffer gets one channel of 48 frames.
    void SetSampleRateImpl(float rate) override
    {
        const uint32_t frames = GetEngineBlockSize(rate);
        mWork.Resize(1, frames);
        mDelay.SetSize(256);
        mGain.SetSampleRate(1, rate);
        mSlew.SetSampleRate(1, rate);
        mRamp.SetSampleRate(1, frames, rate);
    }
    void ResetImpl(bool) noexcept override
    {
        mDelay.Clear();
        mGain.Jump(GetParameterRecord(0).GetPlainValue());
    }
    bool Prepare(ProcessBlock&) noexcept override
    {
        // The changed flag gates the new targets for gain and slew, while the ramp below is given
        // its target on each block.
        if (IsParameterChanged(0))
            mGain.SetTarget(GetParameterRecord(0).GetPlainValue());
        if (IsParameterChanged(1))
            mSlew.SetTarget(GetParameterRecord(1).GetPlainValue());
        mRamp.SetTarget(GetParameterRecord(2).GetPlainValue());
        return true;
    }
    bool ProcessImpl(ProcessBlock& block) noexcept override
    {
        // The modulated values of parameter 1 fill the work buffer, one per frame. Its mapping of
        // 1 to 100 lies inside the delay size of 256, and the loop truncates each value to a whole
        // tap distance.
        float* work = mWork.GetChannel(0);
        GetParameterRecord(1).GetModulatedValueBlock(block, 0, work);
        const float gain = GetParameterRecord(0).GetModulatedValue(block, 1);
        // Without an output the loop still runs, so the noise, smoothers and delay line advance as
        // usual and just the final store is skipped.
        float* out = block.mNumOutputs > 0 ? block.mOutputs[0] : nullptr;
        for (uint32_t i = 0; i < block.mNumFrames; ++i)
        {
            mDelay.Write(mNoise.NextBipolar() * gain * mGain.Next());
            // The slew and ramp are multiplied by zero: they are stepped on each frame, and so
            // exercised, without changing the tap.
            const float tap = mDelay.Read(static_cast<int32_t>(work[i]), DelayLine::kPolynomial, 0.3f) +
                              mDelay.Read(3, DelayLine::kAllpass, 0.5f) + mSlew.Next() * 0.0f +
                              mRamp.Next() * 0.0f;
            if (out != nullptr)
                out[i] = tap;
        }
        return true;
    }

private:
    AudioBuffer mWork;
    DelayLine mDelay;
    SmootherLPF mGain;
    SmootherSRL mSlew;
    SmootherInterpLPF mRamp;
    RandomGenerator mNoise;
};

// Flat indices are 0 to 2 for "L", 3 to 5 for "R" and 6 for the container's own "Both".
class BusyContainer : public ModuleContainer<BusyModule, BusyModule>
{
public:
    BusyContainer()
        : ModuleContainer("Pair", 2, 2, {"Both"}, std::forward_as_tuple("L"), std::forward_as_tuple("R"))
    {
        // Links own parameter 0 to the first parameter of each member, so one write to flat 6 also
        // writes flat 0 and flat 3.
        AddLinkedIndex(0, 0);
        AddLinkedIndex(0, 3);
    }

protected:
    void SetSampleRateImpl(float rate) override { mBuffers.Resize(2, GetEngineBlockSize(rate)); }
    void ResetImpl(bool) noexcept override {}
    bool Prepare(ProcessBlock&) noexcept override { return true; }
    bool ProcessImpl(ProcessBlock& block) noexcept override
    {
        // Each member accepts a single output, so a copy of the block is narrowed to one channel
        // and pointed at output 0, then output 1. The caller's block stays untouched, and it must
        // bring two outputs.
        ProcessBlock inner = block;
        inner.mNumOutputs = 1;
        inner.mOutputs = &block.mOutputs[0];
        bool ok = GetMember<0>().Process(inner);
        inner.mOutputs = &block.mOutputs[1];
        // Process stands before "&& ok" so that the second member still runs when the first one
        // returns false.
        ok = GetMember<1>().Process(inner) && ok;
        return ok;
    }

private:
    AudioBuffer mBuffers;
};

TEST(FrameworkAllocation, ProcessingAndParameterChangesAllocateNothingAfterWarmUp)
{
    BusyContainer container;
    container.SetSampleRate(48000.0f);
    const uint32_t frames = GetEngineBlockSize(48000.0f);
    AudioBuffer inputs(2, frames);
    AudioBuffer outputs(2, frames);
    inputs.SetConnected(0, true);
    inputs.SetConnected(1, true);
    for (uint32_t i = 0; i < frames; ++i)
    {
        inputs.GetChannel(0)[i] = 0.001f * static_cast<float>(i);
        inputs.GetChannel(1)[i] = 0.1f;
    }
    ProcessBlock block;
    block.mInputs = inputs.GetChannels();
    block.mNumInputs = 2;
    block.mOutputs = outputs.GetChannels();
    block.mNumOutputs = 2;
    block.mNumFrames = frames;
    ASSERT_TRUE(container.Process(block)); // warm-up

    bool allProcessed = true;
    std::size_t allocations = 0;
    {
        // Counting covers this scope alone. The results are kept in plain variables and checked
        // after it, so allocations made by the test macros cannot disturb the count.
        const Velkaro::Testing::ScopedAllocationCount count;
        for (int n = 0; n < 200; ++n)
        {
            container.SetParameter(6, 0.01f * static_cast<float>(n % 100)); // own, linked to both members
            // Flat 1 is the "Time" of "L", given 10 to 16 in plain units; flat 5 on the next line
            // is the "Mode" of "R".
            container.SetParameterPlain(1, 10.0f + static_cast<float>(n % 7));
            container.SetParameter(5, 0.3f);
            (void)container.GetParameter(4);
            // Resets at n = 0, 50, 100 and 150; those at 0 and 100 are full, the other two are
            // not.
            if (n % 50 == 0)
                container.Reset(n % 100 == 0);
            allProcessed = container.Process(block) && allProcessed;
        }
        allocations = count.GetCount();
    }
    EXPECT_TRUE(allProcessed);
    EXPECT_EQ(allocations, 0u);

    // The counter itself works: a sample-rate change is allowed to allocate.
    const Velkaro::Testing::ScopedAllocationCount count;
    // Going from 48 to 96 frames makes the buffers grow. Without this check, a counter stuck at
    // zero would let the expectation above pass.
    container.SetSampleRate(96000.0f);
    EXPECT_GT(count.GetCount(), 0u);
}

} // namespace
} // namespace Velkaro::dsp
