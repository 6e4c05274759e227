/*
 * Two classes split one flat parameter index space: a container, whose own records follow its
 * members, and a bulk value store that fills most of the member range. Parameter writes pass
 * through the container, which adds a panic rule before returning. Blocks are recorded, run
 * through the voice parameters and then answered with a constant signal and a chosen output queue
 * pattern. Counters and last-seen values are public so that a test can read them after driving the
 * adapter, and a few settings shape the next reply.
 */
#pragma once

// A test-only synth for the processor adapter: the same flat index space as
// the engine's synth (20 voice parameters, 12509 further member indices, 121
// own records, "Panic" at 12534, "SelectedZone" and "Open Mode" last), with
// every call the adapter makes recorded. Its block echoes the incoming MIDI
// to the output queue and writes a constant into the outputs, so a test can
// tell a rendered block from a cleared one.

#include "dsplib/framework/ModuleContainer.h"
#include "engine/params/ParameterDisplayText.h"
#include "engine/params/VoiceParams.h"
#include "engine/processor/ProcessorSynth.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace Velkaro::Processor::Testing
{

// Stands for every member after "GlobalParams": a plain value store.
class RecordingMembers final : public dsp::Module
{
public:
    static constexpr uint32_t kParameterCount = 12509;

    RecordingMembers() : dsp::Module("Members", 0, 0), mValues(kParameterCount, 0.0f) {}

    // The index is local to this module and unchecked, so it must stay below kParameterCount.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        mValues[index] = normalized;
        mLastSet = index;
        ++mSetCount;
        return true;
    }
    float GetParameter(uint32_t index) noexcept override { return mValues[index]; }
    std::string GetParameterName(uint32_t index) const override
    {
        // Builds the name from the module's own name, so index 7 reads "Members_P7".
        return GetName() + "_P" + std::to_string(index);
    }
    // Writes the same store as SetParameter with no conversion between plain and normalized, and
    // leaves mLastSet and mSetCount alone, so those two describe normalized writes.
    bool SetParameterPlain(uint32_t index, float plain) noexcept override
    {
        mValues[index] = plain;
        return true;
    }
    uint32_t GetParameterCount() const noexcept override { return kParameterCount; }

    std::vector<float> mValues;
    // ~0u lies outside the index range and means that nothing has been set yet.
    uint32_t mLastSet = ~0u;
    uint32_t mSetCount = 0;

protected:
    void SetSampleRateImpl(float) override {}
    void ResetImpl(bool) noexcept override {}
    bool ProcessImpl(dsp::ProcessBlock&) noexcept override { return true; }
};

// The adapter's interface is met by matching the ProcessorSynth concept, asserted at the end,
// while the display text formatter reaches the synth through IDisplayTextSource.
class StandInSynth final : public dsp::ModuleContainer<VoiceParams, RecordingMembers>,
                           public IDisplayTextSource
{
    using Container = dsp::ModuleContainer<VoiceParams, RecordingMembers>;

public:
    static constexpr uint32_t kOwnParameterCount = 121;
    static constexpr uint32_t kParameterCount = kMemberParameterCount + kOwnParameterCount;
    // Own record 5, named "Panic" in OwnNames(): 12529 + 5 = 12534. The position there and the 5
    // here must move together.
    static constexpr uint32_t kPanicIndex = kMemberParameterCount + 5;
    static constexpr uint32_t kSelectedZoneOwn = 119;
    static constexpr uint32_t kOpenModeOwn = 120;
    // Own record 1 fans out to these member indices.
    static constexpr uint32_t kLinkedFrom = 1;
    // These are flat indices, so with the 20 voice parameters in front, 100 is entry 80 of
    // RecordingMembers.
    static constexpr uint32_t kLinkedTo[2] = {100, 200};
    static constexpr float kRenderedSample = 0.25f;

    // What the block does with the output queue besides echoing.
    enum class OutputMode
    {
        Echo,
        FullQueueOfMidi, // all 256 entries MIDI
        EveryTenthEmpty, // 256 entries, every tenth of kind 0
        CorruptCount,    // a count beyond the capacity
    };

    StandInSynth()
        : Container("", 0, 2, OwnNames(), std::forward_as_tuple("GlobalParams"), std::tuple<>{}),
          mZoneOffsets(ParameterDisplayText::kZoneCount, VoiceParams("Offsets")),
          mZoneLfo(ParameterDisplayText::kZoneCount)
    {
        // SetParameterDiscrete takes a flat index, hence the added member count, whereas
        // AddLinkedIndex below is given the own record's number.
        SetParameterDiscrete(kMemberParameterCount + kSelectedZoneOwn, 9, 0.0f, 1.0f);
        SetParameterDiscrete(kMemberParameterCount + kOpenModeOwn, 2, 0.0f, 1.0f);
        for (const uint32_t linked : kLinkedTo)
            AddLinkedIndex(kLinkedFrom, linked);
    }

    // The synth's own rule on top of the container's: a panic value resets.
    bool SetParameter(uint32_t index, float normalized) noexcept override
    {
        ++mSetParameterCalls;
        // The value is stored before the panic check, and the result returned is the container's,
        // whatever the panic does.
        const bool result = Container::SetParameter(index, normalized);
        if (index == kPanicIndex && normalized >= 0.5f)
        {
            // One panic asks for two resets: a full one here, then the non-full one inside
            // OnPanic().
            Reset(true);
            OnPanic();
        }
        return result;
    }

    bool SetOwnParameter(uint32_t own, float normalized) noexcept
    {
        ++mSetOwnCalls;
        // The qualified call goes round this class's override, so own index 5 set to 1.0 is stored
        // without a panic and mSetParameterCalls does not move.
        return Container::SetParameter(kMemberParameterCount + own, normalized);
    }

    void OnPanic() noexcept
    {
        ++mPanicCount;
        Reset(false);
    }

    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) noexcept
    {
        ++mSetDataCalls;
        mLastDataIndex = index;
        mLastDataSize = *size;
        // Keeps the caller's pointer and not a copy of the bytes, so it can be compared later but
        // read only while the caller's buffer lives. The size pointer must not be null.
        mLastData = data;
        return mSetDataResult;
    }

    void GetParameterDisplayText(uint32_t index, std::size_t capacity, char* buffer) noexcept
    {
        ++mDisplayTextCalls;
        mLastDisplayTextIndex = index;
        // The synth passes itself as the text source, so the formatter reads zone, mode and LFO
        // state through the overrides below.
        ParameterDisplayText::Format(index, *this, capacity, buffer);
    }

    SynthParameterData GetParameterData(uint32_t index) noexcept
    {
        if (index != mDataIndex)
            return {};
        // Points into mData, so the result holds until a test resizes or replaces that vector.
        return {mData.size(), mData.data()};
    }

    SynthOutputList<ParamValueChange>& GetOutputValueChanges() noexcept { return mOutputValues; }
    SynthOutputList<ParamDataChange>& GetOutputDataChanges() noexcept { return mOutputData; }

    // IDisplayTextSource
    bool IsOpenMode() noexcept override
    {
        return GetOwnParameterRecord(kOpenModeOwn).GetNormalizedValue() > 0.5f;
    }
    float GetSelectedZone() noexcept override
    {
        return GetOwnParameterRecord(kSelectedZoneOwn).GetPlainValue();
    }
    VoiceParams& GetGlobalVoiceParams() noexcept override { return GetMember<0>(); }
    // Zones are not range-checked here; valid ones run from 0 to kZoneCount - 1.
    VoiceParams* GetZoneOffsets(uint32_t zone) noexcept override { return &mZoneOffsets[zone]; }
    ZoneLfoDisplay GetZoneLfo(uint32_t zone) noexcept override { return mZoneLfo[zone]; }

    VoiceParams& GetVoiceParams() noexcept { return GetMember<0>(); }
    RecordingMembers& GetMembers() noexcept { return GetMember<1>(); }

    // Recorded calls.
    float mSampleRate = 0.0f;
    uint32_t mSampleRateCalls = 0;
    uint32_t mFullResets = 0;
    uint32_t mSoftResets = 0;
    uint32_t mPanicCount = 0;
    uint32_t mSetParameterCalls = 0;
    uint32_t mSetOwnCalls = 0;
    uint32_t mSetDataCalls = 0;
    uint32_t mLastDataIndex = ~0u;
    uint32_t mLastDataSize = 0;
    const void* mLastData = nullptr;
    uint32_t mDisplayTextCalls = 0;
    uint32_t mLastDisplayTextIndex = ~0u;
    uint32_t mTerminateCalls = 0;
    uint32_t mProcessedBlocks = 0;
    dsp::ProcessBlock mLastBlock;
    uint32_t mLastEventCount = 0;
    dsp::EngineEvent mLastEvents[dsp::EngineEventQueue::kCapacity] = {};

    // Behaviour a test may change.
    bool mSetDataResult = true;
    bool mThrowOnTerminate = false;
    OutputMode mOutputMode = OutputMode::Echo;
    uint32_t mDataIndex = ~0u;
    std::vector<uint8_t> mData;
    std::vector<VoiceParams> mZoneOffsets;
    std::vector<ZoneLfoDisplay> mZoneLfo;
    SynthOutputList<ParamValueChange> mOutputValues;
    SynthOutputList<ParamDataChange> mOutputData;

protected:
    void SetSampleRateImpl(float rate) override
    {
        mSampleRate = rate;
        ++mSampleRateCalls;
    }
    void ResetImpl(bool full) noexcept override { ++(full ? mFullResets : mSoftResets); }
    void TerminateImpl() override
    {
        // Counted before the throw, so a failing terminate still shows up in the count.
        ++mTerminateCalls;
        if (mThrowOnTerminate)
            throw std::runtime_error("terminate failed");
    }
    bool Prepare(dsp::ProcessBlock&) noexcept override { return true; }

    bool ProcessImpl(dsp::ProcessBlock& block) noexcept override
    {
        ++mProcessedBlocks;
        // Copies the block's fields but not what its pointers refer to; the events are therefore
        // copied separately, and their count must fit the kCapacity entries of mLastEvents.
        mLastBlock = block;
        mLastEventCount = block.mEventsIn->mCount;
        std::copy_n(block.mEventsIn->mEvents, mLastEventCount, mLastEvents);

        dsp::ProcessBlock voiceBlock = block;
        // The voice parameters run on a copy with no channels, so they see the block's events but
        // no audio buffers, and the original counts remain for the fill below.
        voiceBlock.mNumInputs = voiceBlock.mNumOutputs = voiceBlock.mNumAuxOutputs = 0;
        GetVoiceParams().Process(voiceBlock);

        for (uint32_t channel = 0; channel < block.mNumOutputs; ++channel)
            std::fill_n(block.mOutputs[channel], block.mNumFrames, kRenderedSample);

        dsp::EngineEventQueue& out = *block.mEventsOut;
        switch (mOutputMode)
        {
        case OutputMode::Echo:
            for (uint32_t i = 0; i < block.mEventsIn->mCount; ++i)
                out.Push(block.mEventsIn->mEvents[i]);
            break;
        case OutputMode::FullQueueOfMidi:
        case OutputMode::EveryTenthEmpty:
        case OutputMode::CorruptCount:
            for (uint32_t i = 0; i < dsp::EngineEventQueue::kCapacity; ++i)
            {
                // Entries 0, 10, ... 250 become empty, 26 of 256, which leaves 230 MIDI events
                // with gaps between them.
                const bool empty = mOutputMode == OutputMode::EveryTenthEmpty && i % 10 == 0;
                // Note-on messages whose data bytes vary with the position, so order and losses
                // can be checked: entry 130 carries 2 and 31. The last data byte runs from 1 to
                // 100, because a note-on with velocity 0 means note-off.
                out.mEvents[i] = {empty ? dsp::kEngineEventEmpty : dsp::kEngineEventMidi,
                                  0,
                                  0x90,
                                  static_cast<uint8_t>(i & 0x7F),
                                  static_cast<uint8_t>(1 + i % 100),
                                  0};
            }
            // Written directly, since the loop bypasses Push(). In CorruptCount the entries are
            // still valid and just the count lies, so a reader must clamp it to the capacity.
            out.mCount = mOutputMode == OutputMode::CorruptCount ? 100000u : dsp::EngineEventQueue::kCapacity;
            break;
        }
        return true;
    }

private:
    static std::vector<std::string> OwnNames()
    {
        std::vector<std::string> names;
        for (uint32_t j = 0; j < kOwnParameterCount; ++j)
            names.push_back("Host" + std::to_string(j));
        names[5] = "Panic";
        names[kSelectedZoneOwn] = "SelectedZone";
        names[kOpenModeOwn] = "Open Mode";
        return names;
    }
};

// 20 voice parameters + 12509 members; a change in either would shift every own record's flat
// index.
static_assert(StandInSynth::kMemberParameterCount == 12529);
static_assert(StandInSynth::kParameterCount == 12650);
static_assert(ProcessorSynth<StandInSynth>);

} // namespace Velkaro::Processor::Testing
