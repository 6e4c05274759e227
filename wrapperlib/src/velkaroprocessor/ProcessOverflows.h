#pragma once

// What the audio thread could not do with the engine's and the host's data
// (lists and queues that overflowed, engine ids without a parameter, blocks
// refused), counted on the audio thread with the last case's numbers, and
// logged by the message thread, which never lets the audio thread log.

#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Velkaro::WrapperLib
{

class IHostingParams;

// Host events the instrument does not play, by what they carry: notes are
// its only MIDI; controllers reach it as parameters.
enum class IgnoredHostEvent : uint8_t
{
    PolyPressureData,
    Controller,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    SystemExclusive,
    OtherData,
    OtherType,
    Count
};

struct ProcessOverflows
{
    // Every count below summed, moved with each (Count): one word for a
    // block to compare.
    std::atomic<uint64_t> mCounted{0};
    std::atomic<uint64_t> mHostMidi{0};
    std::array<std::atomic<uint64_t>, static_cast<std::size_t>(IgnoredHostEvent::Count)> mIgnoredHostEvents{};
    // The event type of the last one of another type than notes and data.
    std::atomic<int32_t> mLastIgnoredEventType{0};
    // Blocks whose host buses the slot's record does not take whole: no
    // output bus, or more channels on a bus than the record takes, with the
    // last such count.
    std::atomic<uint64_t> mNoOutputBus{0};
    std::atomic<uint64_t> mUnsupportedChannels{0};
    std::atomic<uint32_t> mLastUnsupportedChannels{0};
    std::atomic<uint64_t> mUnsupportedAuxChannels{0};
    std::atomic<uint32_t> mLastUnsupportedAuxChannels{0};
    // Blocks torn down for a slot index past every slot's storage.
    std::atomic<uint64_t> mUnknownSlots{0};
    // Host events and value points the host failed to give.
    std::atomic<uint64_t> mUnreadableHostInput{0};
    // Host values the block's list had no room for, those of a macro's
    // targets apart, with the parameter of the last one of each.
    std::atomic<uint64_t> mValueList{0};
    std::atomic<uint32_t> mLastValueListParam{0};
    std::atomic<uint64_t> mMappedValueList{0};
    std::atomic<uint32_t> mLastMappedValueListParam{0};
    std::atomic<uint64_t> mNotifications{0};
    // Notifications of parameters that may lose them, whose payload the
    // ring could not take.
    std::atomic<uint64_t> mNotificationPayloads{0};
    // Notifications that may not be lost and found no free block either.
    std::atomic<uint64_t> mLargePayloads{0};
    // Engine ids with no plug-in parameter, and the last one seen.
    std::atomic<uint64_t> mUnknownEngineIds{0};
    std::atomic<uint32_t> mLastUnknownEngineId{0};
    // Output values of a slot without a handler, passed on unscaled.
    std::atomic<uint64_t> mMissingHandlers{0};
    // Blocks a slot's rebufferizer refused, and the last refusal.
    std::atomic<uint64_t> mRebufferRejections{0};
    std::atomic<int> mLastRebufferRejection{0};
    std::atomic<uint32_t> mLastRebufferGiven{0};
    std::atomic<uint32_t> mLastRebufferConfigured{0};
    // Blocks a slot's handler refused for want of output channels, and
    // what the last one lacked (PlugInHandler::MissingOutputs).
    std::atomic<uint64_t> mMissingOutputBlocks{0};
    std::atomic<int32_t> mLastMissingOutputChannel{-1};
    std::atomic<uint32_t> mLastMissingOutputChannelCount{0};
    std::atomic<uint64_t> mParamOutput{0};
    std::atomic<uint64_t> mDataRelease{0};
    // Host values of a parameter bound to no engine parameter, and those
    // the slot's handler could not convert, with the last parameter of each.
    std::atomic<uint64_t> mUnboundParams{0};
    std::atomic<uint32_t> mLastUnboundParam{0};
    std::atomic<uint64_t> mPacketFailures{0};
    std::atomic<uint32_t> mLastPacketFailureParam{0};
    // Blocks whose engine reported more feedback streams than rings.
    std::atomic<uint64_t> mFeedbackStreams{0};
    // Values that mapped to no engine value, or engine values that
    // mapped to no item, and what the last one compared (the fields of
    // PlugInHandler::MappingFault and the plug-in parameter's id).
    std::atomic<uint64_t> mMappingFaults{0};
    std::atomic<uint32_t> mLastMappingParam{0};
    std::atomic<uint8_t> mLastMappingKind{0};
    std::atomic<uint32_t> mLastMappingKey{0};
    std::atomic<int64_t> mLastMappingItem{0};
    std::atomic<int64_t> mLastMappingItems{0};
    std::atomic<int64_t> mLastMappingValue{0};
    std::atomic<int64_t> mLastMappingValuesNb{0};
    std::atomic<int64_t> mLastMappingValueCount{0};

    // Audio thread.
    // Any thread: one count moves by `n`, and the sum of them all with it.
    void Count(std::atomic<uint64_t>& count, uint64_t n = 1,
               std::memory_order order = std::memory_order_relaxed) noexcept
    {
        count.fetch_add(n, order);
        mCounted.fetch_add(n, std::memory_order_relaxed);
    }
    void NoteParam(std::atomic<uint64_t>& count, std::atomic<uint32_t>& last, uint32_t id) noexcept
    {
        last.store(id, std::memory_order_relaxed);
        Count(count);
    }
    void NoteUnknownEngineId(uint32_t engineId) noexcept
    {
        mLastUnknownEngineId.store(engineId, std::memory_order_relaxed);
        Count(mUnknownEngineIds);
    }
    void NoteMappingFault(uint32_t id, const PlugInHandler::MappingFault& fault) noexcept;
    void NoteIgnoredHostEvent(IgnoredHostEvent kind, int32_t eventType) noexcept
    {
        if (kind == IgnoredHostEvent::OtherType)
            mLastIgnoredEventType.store(eventType, std::memory_order_relaxed);
        Count(mIgnoredHostEvents[static_cast<std::size_t>(kind)]);
    }
    void NoteCount(std::atomic<uint64_t>& count, std::atomic<uint32_t>& last, uint32_t value) noexcept
    {
        last.store(value, std::memory_order_relaxed);
        Count(count);
    }
    // Any thread: the sum of every count, which moves whenever one does.
    uint64_t Total() const noexcept { return mCounted.load(std::memory_order_relaxed); }

    // Message thread: one log line for each count that moved since
    // `reported`, which is then brought up to date. `params` names the
    // parameter of a mapping fault (null: no name).
    void Report(ProcessOverflows& reported, const IHostingParams* params) const;

private:
    void ReportUnknownEngineIds(ProcessOverflows& reported) const;
    void ReportIgnoredHostEvents(ProcessOverflows& reported) const;
    void ReportHostBuses(ProcessOverflows& reported) const;
    void ReportParamRefusals(ProcessOverflows& reported, const IHostingParams* params) const;
    void ReportMissingOutputs(ProcessOverflows& reported) const;
    void ReportRebufferRejections(ProcessOverflows& reported) const;
    void ReportMappingFaults(ProcessOverflows& reported, const IHostingParams* params) const;
};

} // namespace Velkaro::WrapperLib
