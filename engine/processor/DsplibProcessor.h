#pragma once

#include "dsplib/framework/EngineBlockSize.h"
#include "dsplib/framework/EngineEventQueue.h"
#include "dsplib/framework/ProcessBlock.h"
#include "engine/processor/EngineInputQueue.h"
#include "engine/processor/ProcessorInterface.h"
#include "engine/processor/ProcessorRecords.h"
#include "engine/processor/ProcessorSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Velkaro::Processor
{

// Names of the two pseudo-parameters that follow the synth's index space.
// A process-wide list, created on first use.
const char* const* GetToolTipParameterNames() noexcept;

// The engine processor over one synth module: answers the generation-5
// interface, routes the flat parameter index to the synth, carries the
// tooltip pseudo-parameters ("ToolTipUpdate" asks for a parameter's display
// text, "ToolTipText" hands it out as the next notification), queues MIDI in,
// runs the synth once per engine block and turns its output events into MIDI
// packets in the process data.
//
// One processor is one allocation: it holds the synth, both event queues, the
// output packets and the tooltip buffers by value, in 16-byte aligned storage
// from Create, and the deleting destructor hands that storage back to the
// matching free. Block calls (BeginBlock .. Process, the output lists)
// allocate nothing and never throw.
//
// Threading: none inside; the plug-in serialises every call. Set-up calls
// come from the host's thread, block calls from its audio thread.
template <ProcessorSynth Synth> class DsplibProcessor final : public IProcessor_V5
{
public:
    static constexpr uint32_t kInterfaceVersion = 5;
    static constexpr uint32_t kToolTipUpdateIndex = Synth::kParameterCount;
    static constexpr uint32_t kToolTipTextIndex = Synth::kParameterCount + 1;
    static constexpr uint32_t kParameterCount = Synth::kParameterCount + 2;
    static constexpr uint32_t kToolTipTextSize = 256;
    static constexpr uint32_t kMaxOutputPackets = 256;
    // At least 16 bytes, as the plug-in expects; more when the synth holds
    // cache-line aligned members (the loaders' command rings).
    static constexpr std::size_t kAlignment = alignof(Synth) > 16 ? alignof(Synth) : 16;
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr float kPanicThreshold = 0.5f;

    // A new processor in aligned storage, or null when there is no memory.
    // An exception from the synth's construction frees the storage and
    // reaches the caller unchanged.
    static IProcessor* Create()
    {
        static_assert(alignof(DsplibProcessor) <= kAlignment, "the storage suits every member");
        void* storage = AllocateStorage(sizeof(DsplibProcessor));
        if (storage == nullptr)
            return nullptr;
        try
        {
            return ::new (storage) DsplibProcessor();
        }
        catch (...)
        {
            std::free(storage);
            throw;
        }
    }

    // The class's storage always comes from the aligned allocation and goes
    // back to its free, however the object was made.
    static void* operator new(std::size_t size)
    {
        void* storage = AllocateStorage(size);
        if (storage == nullptr)
            throw std::bad_alloc();
        return storage;
    }
    static void operator delete(void* storage) noexcept { std::free(storage); }

    DsplibProcessor()
    {
        mToolTip.mId = ~0u;
        mToolTip.mReserved = 0;
        mToolTip.mSize = 0;
        mToolTip.mData = nullptr;
    }

    // Terminates the synth once more and destroys it. Destruction runs from
    // the plug-in's side of the boundary: a failure in Terminate is
    // swallowed here rather than ending the host.
    ~DsplibProcessor() override
    {
        try
        {
            mSynth.Terminate();
        }
        catch (...)
        {
        }
    }

    DsplibProcessor(const DsplibProcessor&) = delete;
    DsplibProcessor& operator=(const DsplibProcessor&) = delete;

    ProcessorInfo* GetInfo() override { return &mInfoV5; }
    bool ProcessLegacy(VelkaroProcessData*) override { return false; }

    bool SetUp(const ProcessSetup* setup) override
    {
        if (setup == nullptr)
            return false;
        float rate = setup->mSampleRate;
        // 0, NaN, negative rates and rates above the engine's maximum fall
        // back on the default, so no buffer is ever sized from them.
        if (!(rate > 0.0f && rate <= dsp::kMaxEngineSampleRate))
            rate = kDefaultSampleRate;
        mReadbackTouched = true;
        try
        {
            mSynth.SetSampleRate(rate);
        }
        catch (...)
        {
            // The synth's buffers may be half resized: it must not render.
            mActive = false;
            return false;
        }
        mMaxFrames = dsp::GetEngineBlockSize(rate);
        mActive = true;
        return mActive;
    }

    bool Init(IProcessorHandler* handler) override
    {
        const auto count = static_cast<int32_t>(GetParameterCount());
        mInfoV5.mParameterNumber = count;
        mInfoV4.mParameterNumber = count;
        mInfo.mParameterNumber = count;
        mHandler = handler;
        return OnInit();
    }

    bool Terminate() override
    {
        try
        {
            mSynth.Terminate();
        }
        catch (...)
        {
            return false;
        }
        return true;
    }

    bool GetParameter(uint32_t index, float* value) override
    {
        if (value == nullptr || index >= kParameterCount)
            return false;
        if (index == kToolTipUpdateIndex)
            return true;
        if (index != kToolTipTextIndex)
            *value = mSynth.GetParameter(index);
        return *value != -1.0f;
    }

    bool SetParameter(uint32_t index, float value) override
    {
        mReadbackTouched = true;
        if (index == kToolTipUpdateIndex)
        {
            // Only an index of this processor's space names a parameter;
            // negative and NaN values are refused before the conversion.
            if (value >= 0.0f && value < static_cast<float>(kParameterCount))
            {
                mToolTipPending = true;
                mSynth.GetParameterDisplayText(static_cast<uint32_t>(value), kToolTipTextSize, mToolTipText);
                mToolTipText[kToolTipTextSize - 1] = '\0';
            }
            return true;
        }
        if (index >= kToolTipTextIndex)
            return false;
        if (index >= Synth::kMemberParameterCount)
            mSynth.SetOwnParameter(index - Synth::kMemberParameterCount, value);
        else
            mSynth.SetParameter(index, value);
        if (index == Synth::kPanicIndex && value >= kPanicThreshold)
        {
            mSynth.Reset(true);
            mSynth.OnPanic();
        }
        return true;
    }

    bool GetParameterData(uint32_t index, void* buffer, uint32_t* size) override
    {
        if (index >= kToolTipUpdateIndex)
            return index == kToolTipTextIndex;
        if (size == nullptr)
            return false;
        const SynthParameterData content = mSynth.GetParameterData(index);
        if (content.mSize > UINT32_MAX)
        {
            *size = UINT32_MAX;
            return false;
        }
        const auto count = static_cast<uint32_t>(content.mSize);
        const uint32_t room = *size;
        *size = count;
        if (count == 0 || count > room || buffer == nullptr || content.mData == nullptr)
            return false;
        std::memcpy(buffer, content.mData, count);
        return true;
    }

    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) override
    {
        mReadbackTouched = true;
        if (index >= kToolTipUpdateIndex)
            return index == kToolTipTextIndex;
        // The setters read *size and then the bytes; without them there is
        // nothing to hand on.
        if (size == nullptr || (data == nullptr && *size != 0))
            return false;
        return mSynth.SetParameterData(index, data, size);
    }

    bool GetParameterName(uint32_t index, ParameterInfo* info) override
    {
        if (info == nullptr || index >= kParameterCount)
            return false;
        if (index >= kToolTipUpdateIndex)
        {
            CopyName(*info, GetToolTipParameterNames()[index - kToolTipUpdateIndex]);
            if (index == kToolTipTextIndex)
            {
                info->mKind = kParameterKindData;
                info->mDataSize = kToolTipTextSize;
            }
            return true;
        }
        try
        {
            const std::string name = mSynth.GetParameterName(index);
            if (name.empty())
                return false;
            CopyName(*info, name.c_str());
        }
        catch (...)
        {
            return false;
        }
        const SynthParameterData content = mSynth.GetParameterData(index);
        if (content.mSize != 0)
        {
            info->mKind = kParameterKindData;
            info->mDataSize = content.mSize;
        }
        return true;
    }

    bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) override
    {
        if (index >= kParameterCount || id == nullptr)
            return false;
        *id = index;
        return GetParameterName(index, info);
    }

    uint32_t GetVersion() override { return kInterfaceVersion; }
    uint32_t GetParameterCount() override { return kParameterCount; }

    bool AddEvent(const VelkaroMIDIPacket* packet) override
    {
        if (packet == nullptr)
            return false;
        mReadbackTouched = true;
        // The packet's offset is its frame in this engine block; one outside
        // it acts at the nearer end.
        static_assert(dsp::kMaxEngineBlockSize <= 256, "an event's frame is kept in a byte");
        const int32_t frame = std::clamp<int32_t>(packet->mSampleOffset, 0, dsp::kMaxEngineBlockSize - 1);
        mInput.Add(packet->mData[0], packet->mData[1], packet->mData[2], static_cast<uint8_t>(frame));
        return true;
    }

    bool OnInit() override { return true; }

    bool BeginBlock() override
    {
        mInput.BeginBlock();
        mOutputQueue.Clear();
        return true;
    }

    bool EndParameterChanges() override { return true; }

    bool GetOutputParameterChanges(ParamValueChange** list, int32_t* count) override
    {
        return TakeList(mSynth.GetOutputValueChanges(), list, count);
    }

    bool GetOutputNotifications(ParamDataChange** list, int32_t* count) override
    {
        if (list == nullptr || count == nullptr)
            return false;
        if (mToolTipPending)
        {
            mToolTip.mId = kToolTipTextIndex;
            mToolTip.mSize = kToolTipTextSize;
            mToolTip.mData = mToolTipText;
            mToolTipPending = false;
            *list = &mToolTip;
            *count = 1;
            return true;
        }
        return TakeList(mSynth.GetOutputDataChanges(), list, count);
    }

    // The output MIDI goes into the process data by Process.
    bool GetOutputEvents(VelkaroMIDIPacket**, int32_t*) override { return false; }

    uint32_t GetBlockSize(float sampleRate) override { return dsp::GetEngineBlockSize(sampleRate); }

    bool ProcessV3(VelkaroProcessData*) override { return false; }

    bool Process(VelkaroProcessData* data) override
    {
        if (data == nullptr)
            return false;
        data->mBlockFlags &= ~kOutputFlagReadbackUnchanged;
        ClearBuffers(data->mOutputs, data->mOutputChannelCount, data->mFrameCount);
        ClearBuffers(data->mAuxOutputs, data->mAuxOutputChannelCount, data->mFrameCount);
        if (!mActive)
            return true;
        // The synth's buffers hold one engine block at the set-up rate, and
        // its block code runs four frames at a time: any other frame count
        // would run past them, so such a call stays silent.
        const uint32_t frames = data->mFrameCount;
        const bool renderable = frames <= mMaxFrames && frames % 4 == 0 &&
                                (data->mOutputChannelCount == 0 || data->mOutputs != nullptr) &&
                                (data->mInputChannelCount == 0 || data->mInputs != nullptr);
        if (renderable)
        {
            dsp::ProcessBlock block;
            block.mInputs = data->mInputs;
            block.mSideChainInputs = data->mSideChainInputs;
            block.mOutputs = data->mOutputs;
            block.mAuxOutputs = data->mAuxOutputs;
            block.mEventsIn = &mInput.GetQueue();
            block.mEventsOut = &mOutputQueue;
            block.mNumInputs = data->mInputChannelCount;
            block.mNumSideChainInputs = data->mSideChainInputChannelCount;
            block.mNumOutputs = data->mOutputChannelCount;
            block.mNumAuxOutputs = data->mAuxOutputChannelCount;
            block.mNumFrames = frames;
            block.mTempo = data->mTempo;
            block.mSongPosition = data->mSongPosition;
            block.mPlaying = data->mPlaying != 0;
            block.mOffline = data->mOffline == 1 ? 1 : 0;
            // An offline run starts from the state a set-up leaves, whatever
            // the blocks played before it left behind (effect tails, free
            // running phases, smoothers on their way, random sequences), so
            // that a render is the same however long the host played first.
            if (block.mOffline == 1 && (data->mBlockFlags & kBlockFlagOfflineRunStart) != 0)
                mSynth.Reset(true);
            mSynth.Process(block);
            if (!mReadbackTouched && SynthLeftReadbackUnchanged())
                data->mBlockFlags |= kOutputFlagReadbackUnchanged;
            mReadbackTouched = false;
        }
        data->mOutputEvents = mOutputPackets;
        data->mOutputEventCount = ConvertOutputEvents();
        return true;
    }

    uint32_t GetLatency() override { return GetInfo()->mLatency + GetExtraLatency(); }
    uint32_t GetExtraLatency() override { return 0; }

    Synth& GetSynth() noexcept { return mSynth; }
    const EngineInputQueue& GetInputQueue() const noexcept { return mInput; }
    bool IsActive() const noexcept { return mActive; }

private:
    static void* AllocateStorage(std::size_t size) noexcept
    {
        void* storage = nullptr;
        if (posix_memalign(&storage, kAlignment, size) != 0)
            return nullptr;
        return storage;
    }

    // A synth that cannot tell says its values may have moved.
    bool SynthLeftReadbackUnchanged() const noexcept
    {
        if constexpr (requires(const Synth& synth) { synth.LeftReadbackUnchanged(); })
            return mSynth.LeftReadbackUnchanged();
        else
            return false;
    }

    static void CopyName(ParameterInfo& info, const char* name) noexcept
    {
        const std::size_t length = std::min(std::strlen(name), sizeof(info.mName) - 1);
        std::memcpy(info.mName, name, length);
        info.mName[length] = '\0';
    }

    static void ClearBuffers(float** buffers, uint32_t count, uint32_t frames) noexcept
    {
        if (buffers == nullptr)
            return;
        for (uint32_t channel = 0; channel < count; ++channel)
            if (buffers[channel] != nullptr)
                std::fill_n(buffers[channel], frames, 0.0f);
    }

    template <class Entry>
    static bool TakeList(SynthOutputList<Entry>& source, Entry** list, int32_t* count) noexcept
    {
        if (list == nullptr || count == nullptr)
            return false;
        const int64_t held = std::clamp<int64_t>(source.mCount, 0, SynthOutputList<Entry>::kCapacity);
        *list = held != 0 ? source.mEntries : nullptr;
        *count = static_cast<int32_t>(held);
        source.mCount = 0;
        return held > 0;
    }

    // The MIDI entries of the output queue, in order, as packets; entries
    // of other kinds are skipped and the packet array caps the count.
    uint32_t ConvertOutputEvents() noexcept
    {
        const uint32_t held = std::min(mOutputQueue.mCount, dsp::EngineEventQueue::kCapacity);
        uint32_t written = 0;
        for (uint32_t i = 0; i < held && written < kMaxOutputPackets; ++i)
        {
            const dsp::EngineEvent& event = mOutputQueue.mEvents[i];
            if (event.mKind != dsp::kEngineEventMidi)
                continue;
            mOutputPackets[written++] = MakeMidiPacket(event.mStatus, event.mData1, event.mData2);
        }
        return written;
    }

    Synth mSynth;
    EngineInputQueue mInput;
    dsp::EngineEventQueue mOutputQueue;
    VelkaroMIDIPacket mOutputPackets[kMaxOutputPackets] = {};
    ParamDataChange mToolTip;
    char mToolTipText[kToolTipTextSize] = {};
    bool mToolTipPending = false;
    bool mActive = false;
    // A set, an event or a set-up since the last rendered block: the next
    // block does not report the read-back unchanged.
    bool mReadbackTouched = true;
    // Frames one block may have at the set-up rate.
    uint32_t mMaxFrames = dsp::kDefaultEngineBlockSize;
};

} // namespace Velkaro::Processor
