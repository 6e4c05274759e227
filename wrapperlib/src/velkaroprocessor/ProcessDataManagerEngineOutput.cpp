// A slot's engine output after its block, on its way to the message
// thread, the host and the hardware controller, and the message-thread
// timer that hands it to the plug-in object.

#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/MidiBytes.h"
#include "wrapperlib/interfaces/IHardwareMidiOutput.h"
#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace Velkaro::WrapperLib
{

using Processor::ParamDataChange;
using Processor::ParamValueChange;
using Processor::VelkaroMIDIPacket;
using Processor::VelkaroProcessData;

namespace
{

constexpr uint32_t kDataReleasesPerTick = 4098;
constexpr uint32_t kMessagesPerTick = 514;
constexpr uint32_t kParamOutputsPerTick = 514;

} // namespace

bool ProcessDataManager::TearDownVelkaroProcessData(uint32_t slot, VelkaroProcessData& record,
                                                    Steinberg::Vst::ProcessData& host,
                                                    PlugInsManager& slots) noexcept
{
    // A slot the contents describe none of has nothing to hand on; one past
    // every slot's storage is a caller's fault, which the tick reports.
    if (slot < kStorageSlotCount && slot >= slots.GetSlotCount())
        return false;
    return TearDownSlot(slot, record, host, slots.GetHandler(slot));
}

bool ProcessDataManager::TearDownVelkaroProcessData(uint32_t slot, VelkaroProcessData& record,
                                                    Steinberg::Vst::ProcessData& host,
                                                    PlugInHandler& handler) noexcept
{
    return TearDownSlot(slot, record, host, &handler);
}

bool ProcessDataManager::TearDownSlot(uint32_t slot, VelkaroProcessData& record,
                                      Steinberg::Vst::ProcessData& host, PlugInHandler* handler) noexcept
{
    if (slot >= kStorageSlotCount)
    {
        mOverflows.Count(mOverflows.mUnknownSlots, 1, std::memory_order_relaxed);
        WakeTick();
        return false;
    }
    SlotStorage& storage = mStorage[slot];
    const bool leavesWork = LeavesWorkForTheTick(storage, record, handler);
    QueueEngineNotifications(slot, storage, record);
    IHardwareMidiOutput* hardware = mOutputMidi.load(std::memory_order_acquire);
    // Only the engine's values and the block's notes feed the hardware
    // output: a block with neither has nothing to wake it for.
    const bool feedsHardware =
        hardware != nullptr &&
        (record.mOutputParamChangeCount != 0 || record.mEventCount != 0 || record.mOutputEventCount != 0);
    QueueEngineValues(slot, storage, record, handler, hardware);
    ReleaseDataChanges(slot, record);
    if (handler != nullptr)
        NoteHandlerRefusals(storage, *handler);
    PushFeedbackStreams(slot, record);
    if (host.outputEvents != nullptr && IsMidiOutputEnabled() && record.mOutputEvents != nullptr)
        SendOutputNotes(*host.outputEvents, record);
    PushKeyboardDisplay(slot, record);
    if (feedsHardware)
        hardware->WakeUpIfPending();
    // Counted once what it queued is in, and before the look at the
    // sleeping flag: either the tick going to sleep sees this block or
    // this block sees it asleep. A block that left the message thread
    // nothing counts for nothing, so the tick of a host that plays silence
    // sleeps as that of a host that plays no block.
    if (leavesWork)
        WakeTick();
    return true;
}

// Whatever the tick hands over or reports: the engine's notifications,
// values and data given back, the keyboard display the block's notes
// light, and the refusals and overflows the tick logs.
bool ProcessDataManager::LeavesWorkForTheTick(const SlotStorage& storage, const VelkaroProcessData& record,
                                              const PlugInHandler* handler) noexcept
{
    // Read first: a count this block moves shows at its next look.
    const uint64_t overflows = mOverflows.Total();
    const bool overflowed = overflows != mOverflowsAtLastBlock;
    mOverflowsAtLastBlock = overflows;
    if (overflowed)
        return true;
    if (record.mOutputNotificationCount != 0 || record.mOutputParamChangeCount != 0 ||
        (record.mDataChanges != nullptr && record.mDataChangeCount != 0) || record.mEventCount != 0 ||
        (record.mOutputEvents != nullptr && record.mOutputEventCount != 0))
        return true;
    if (handler == nullptr)
        return true;
    if (handler->GetRebufferizer().GetRejectionCount() != storage.mSeenRebufferRejections ||
        handler->GetMissingOutputs().mBlocks != storage.mSeenMissingOutputBlocks)
        return true;
    return false;
}

// Notifications: only as many as the queue has room for are taken.
void ProcessDataManager::QueueEngineNotifications(uint32_t slot, SlotStorage& storage,
                                                  VelkaroProcessData& record) noexcept
{
    // The queue's room, which the message thread moves, is read only for
    // notifications to queue.
    if (record.mOutputNotificationCount != 0 && record.mOutputNotifications != nullptr && mParams != nullptr)
    {
        const uint32_t count = record.mOutputNotificationCount;
        const uint32_t room = static_cast<uint32_t>(storage.mMessageOutputQueue->write_available());
        const uint32_t taken = std::min(count, room);
        if (taken < count)
            mOverflows.Count(mOverflows.mNotifications, count - taken, std::memory_order_relaxed);
        for (uint32_t i = 0; i < taken; ++i)
            QueueEngineNotification(slot, storage, record.mOutputNotifications[i]);
    }
    record.mOutputNotificationCount = 0;
}

// A payload the ring cannot hold goes into a block of the large-payload
// pool, unless its parameter may lose it; nothing is allocated here.
void ProcessDataManager::QueueEngineNotification(uint32_t slot, SlotStorage& storage,
                                                 const ParamDataChange& notification) noexcept
{
    uint32_t id = 0;
    if (!mParams->GetParamIdFromProcessorParamId(slot, notification.mId, id))
    {
        NoteUnknownEngineId(notification.mId);
        return;
    }
    const std::size_t size = static_cast<std::size_t>(notification.mSize);
    bool fromRing = true;
    void* payload = storage.mPayloads.Allocate(size);
    if (payload == nullptr)
    {
        HostingParamInfo info;
        if (mParams->Describe(id, info) && info.canLoseMessageFromProcessor)
        {
            mOverflows.Count(mOverflows.mNotificationPayloads, 1, std::memory_order_relaxed);
            return;
        }
        payload = storage.mLargePayloads.Take(size);
        fromRing = false;
        if (payload == nullptr)
        {
            mOverflows.Count(mOverflows.mLargePayloads, 1, std::memory_order_relaxed);
            return;
        }
    }
    if (size > 0 && notification.mData != nullptr)
        std::memcpy(payload, notification.mData, size);
    storage.mMessageOutputQueue->push(OutputMessage{id, fromRing, !fromRing, size, payload});
}

// The engine's values, as plug-in parameter values, until the output queue
// is full; the timer lets the queue take values again once it has read it.
void ProcessDataManager::QueueEngineValues(uint32_t slot, SlotStorage& storage, VelkaroProcessData& record,
                                           const PlugInHandler* handler,
                                           IHardwareMidiOutput* hardware) noexcept
{
    // The flag the message thread clears is read only for values to queue.
    if (record.mOutputParamChangeCount != 0 && record.mOutputParamChanges != nullptr && mParams != nullptr &&
        storage.mParamOutputFull.load(std::memory_order_acquire) == 0)
    {
        for (uint32_t i = 0; i < record.mOutputParamChangeCount; ++i)
        {
            const ParamValueChange& change = record.mOutputParamChanges[i];
            uint32_t id = 0;
            if (!mParams->GetParamIdFromProcessorParamId(slot, change.mId, id))
            {
                NoteUnknownEngineId(change.mId);
                continue;
            }
            float value = change.mValue;
            HostingParamInfo info;
            const bool described = mParams->Describe(id, info);
            if (handler == nullptr)
                mOverflows.Count(mOverflows.mMissingHandlers, 1, std::memory_order_relaxed);
            else if (described)
            {
                PlugInHandler::MappingFault fault;
                value = handler->ScaleIProcessorValueToParam(info.engine, value, &fault);
                if (fault.mKind != PlugInHandler::MappingFault::Kind::None)
                    NoteMappingFault(id, fault);
            }
            const ParamValueChange out{id, change.mSampleOffset, value};
            if (!storage.mParamOutputQueue->push(out))
            {
                mOverflows.Count(mOverflows.mParamOutput, 1, std::memory_order_relaxed);
                storage.mParamOutputFull.store(1, std::memory_order_release);
                break;
            }
            // Values the hardware controller mirrors go to its own queue;
            // the hardware output counts what its full queue drops.
            if (described && info.realtimeMidi && hardware != nullptr)
                hardware->AddParameterPacketOnAudioMidiOutputQueue(out);
        }
    }
    record.mOutputParamChangeCount = 0;
}

// A block the slot's rebufferizer refused, or the handler refused for want
// of output channels, reaches the log through the timer, with the counts it
// compared.
void ProcessDataManager::NoteHandlerRefusals(SlotStorage& storage, const PlugInHandler& handler) noexcept
{
    const Rebufferizer& rebufferizer = handler.GetRebufferizer();
    const uint64_t rejections = rebufferizer.GetRejectionCount();
    if (rejections != storage.mSeenRebufferRejections)
    {
        mOverflows.mLastRebufferRejection.store(static_cast<int>(rebufferizer.GetLastRejection()),
                                                std::memory_order_relaxed);
        mOverflows.mLastRebufferGiven.store(rebufferizer.GetLastRejectedCount(), std::memory_order_relaxed);
        mOverflows.mLastRebufferConfigured.store(rebufferizer.GetLastConfiguredCount(),
                                                 std::memory_order_relaxed);
        mOverflows.Count(mOverflows.mRebufferRejections, rejections - storage.mSeenRebufferRejections,
                         std::memory_order_relaxed);
        storage.mSeenRebufferRejections = rejections;
    }
    const PlugInHandler::MissingOutputs missing = handler.GetMissingOutputs();
    if (missing.mBlocks != storage.mSeenMissingOutputBlocks)
    {
        mOverflows.mLastMissingOutputChannel.store(missing.mChannel, std::memory_order_relaxed);
        mOverflows.mLastMissingOutputChannelCount.store(missing.mChannelCount, std::memory_order_relaxed);
        mOverflows.Count(mOverflows.mMissingOutputBlocks, missing.mBlocks - storage.mSeenMissingOutputBlocks,
                         std::memory_order_relaxed);
        storage.mSeenMissingOutputBlocks = missing.mBlocks;
    }
}

// Each feedback stream's block goes into its ring.
void ProcessDataManager::PushFeedbackStreams(uint32_t slot, const VelkaroProcessData& record) noexcept
{
    const auto& rings = mFeedbackBuffers[slot];
    if (record.mAuxOutputChannelCount > rings.size())
        mOverflows.Count(mOverflows.mFeedbackStreams, 1, std::memory_order_relaxed);
    else if (record.mAuxOutputs != nullptr)
        for (uint32_t i = 0; i < record.mAuxOutputChannelCount; ++i)
            if (record.mAuxOutputs[i] != nullptr)
                rings[i]->Push(record.mAuxOutputs[i], record.mFrameCount);
}

namespace
{

// An engine note as the host's note event, inside the block.
Steinberg::Vst::Event ProcessDataHostNoteEvent(const VelkaroMIDIPacket& packet, int32_t lastFrame) noexcept
{
    Steinberg::Vst::Event event{};
    event.busIndex = 0;
    event.sampleOffset = std::clamp<int32_t>(packet.mSampleOffset, 0, lastFrame);
    const bool noteOn = Midi::IsNoteOn(packet.mData[0], packet.mData[2]);
    const auto channel = static_cast<Steinberg::int16>(Midi::ChannelOf(packet.mData[0]));
    const auto pitch = static_cast<Steinberg::int16>(Midi::DataOf(packet.mData[1]));
    const float velocity = static_cast<float>(Midi::DataOf(packet.mData[2])) / 127.0f;
    if (noteOn)
    {
        event.type = Steinberg::Vst::Event::kNoteOnEvent;
        event.noteOn.channel = channel;
        event.noteOn.pitch = pitch;
        event.noteOn.velocity = velocity;
        event.noteOn.noteId = -1;
    }
    else
    {
        event.type = Steinberg::Vst::Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = pitch;
        event.noteOff.velocity = velocity;
        event.noteOff.noteId = -1;
    }
    return event;
}

} // namespace

// The engine's notes go out to the host; other MIDI messages stay inside.
void ProcessDataManager::SendOutputNotes(Steinberg::Vst::IEventList& events,
                                         const VelkaroProcessData& record) noexcept
{
    const int32_t lastFrame = std::max<int32_t>(0, static_cast<int32_t>(record.mFrameCount) - 1);
    for (uint32_t i = 0; i < record.mOutputEventCount; ++i)
    {
        const VelkaroMIDIPacket& packet = record.mOutputEvents[i];
        if (!Midi::IsNote(packet.mData[0]))
            continue;
        Steinberg::Vst::Event event = ProcessDataHostNoteEvent(packet, lastFrame);
        events.addEvent(event);
    }
}

// The notes sounding on a slot light its on-screen keyboard (and, for slots
// 1 and 2, slot 0's keyboard at the key that was pressed).
void ProcessDataManager::PushKeyboardDisplay(uint32_t slot, const VelkaroProcessData& record) noexcept
{
    if (mParams == nullptr || slot >= kProcessorSlotCount)
        return;
    // A block without notes lights no key: the keys are not walked.
    if ((record.mOutputEvents == nullptr || record.mOutputEventCount == 0) &&
        (record.mEvents == nullptr || record.mEventCount == 0))
        return;
    const int64_t first = mParams->GetReservedParamId(slot, kReservedKeyboardNote1);
    const int64_t first0 = slot == 0 ? first : mParams->GetReservedParamId(0, kReservedKeyboardNote1);
    if (first < 0 || first0 < 0)
        return;
    for (ParamValueChange& key : mKeyboard)
        key = ParamValueChange{kNoParamId, 0, 0.0f};
    IHardwareMidiOutput* hardware = mOutputMidi.load(std::memory_order_acquire);
    const auto light = [&](const VelkaroMIDIPacket* packets, uint32_t count)
    {
        if (packets == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
        {
            const VelkaroMIDIPacket& packet = packets[i];
            if (!Midi::IsNote(packet.mData[0]))
                continue;
            uint32_t key = Midi::DataOf(packet.mData[1]);
            if (slot != 0)
                for (uint32_t k = 0; k < kKeyboardKeyCount; ++k)
                    if (mStorage[slot].mPlayedNotes[k] == key)
                    {
                        key = k;
                        break;
                    }
            const bool on = Midi::IsNoteOn(packet.mData[0], packet.mData[2]);
            mKeyboard[key] =
                ParamValueChange{static_cast<uint32_t>(first) + key, 0,
                                 on ? static_cast<float>(Midi::DataOf(packet.mData[2])) / 127.0f : 0.0f};
        }
    };
    light(record.mOutputEvents, record.mOutputEventCount);
    light(record.mEvents, record.mEventCount);
    for (uint32_t key = 0; key < kKeyboardKeyCount; ++key)
    {
        if (mKeyboard[key].mId == kNoParamId)
            continue;
        AddParameterPacketOnOutputQueue(slot, mKeyboard[key]);
        if (hardware != nullptr && (hardware->IsHardwareFeedbackOn() || hardware->ShouldForwardNotes()))
            hardware->AddParameterPacketOnAudioMidiOutputQueue(mKeyboard[key]);
        if (slot != 0)
            AddParameterPacketOnOutputQueue(
                slot, ParamValueChange{static_cast<uint32_t>(first0) + key, 0, mKeyboard[key].mValue});
    }
}

ProcessDataManager::TickWake::~TickWake()
{
    if (mFd >= 0)
        ::close(mFd);
}

void ProcessDataManager::WatchTickWake()
{
    auto wake = std::make_shared<TickWake>();
    wake->mFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake->mFd < 0)
        return;
    wake->mOwner.store(this, std::memory_order_release);
    juce::LinuxEventLoop::registerFdCallback(wake->mFd,
                                             [wake](int fd)
                                             {
                                                 std::uint64_t count = 0;
                                                 while (::read(fd, &count, sizeof(count)) > 0)
                                                 {
                                                 }
                                                 if (ProcessDataManager* owner =
                                                         wake->mOwner.load(std::memory_order_acquire))
                                                     owner->TickWoken();
                                             });
    // Without a message loop to watch it (none is running), the tick only
    // slows down.
    const std::vector<int> watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    mTickWakeWatched = std::find(watched.begin(), watched.end(), wake->mFd) != watched.end();
    if (mTickWakeWatched)
        mTickWakeFd.store(wake->mFd, std::memory_order_release);
    mTickWake = std::move(wake);
}

void ProcessDataManager::UnwatchTickWake() noexcept
{
    if (!mTickWake)
        return;
    mTickWakeFd.store(-1, std::memory_order_release);
    mTickWake->mOwner.store(nullptr, std::memory_order_release);
    if (mTickWakeWatched)
        juce::LinuxEventLoop::unregisterFdCallback(mTickWake->mFd);
    mTickWakeWatched = false;
    mTickWake.reset();
}

void ProcessDataManager::StopTicks() noexcept
{
    stopTimer();
    UnwatchTickWake();
}

void ProcessDataManager::WakeTick() noexcept
{
    mBlocksSeen.fetch_add(1, std::memory_order_seq_cst);
    if (mTickAsleep.load(std::memory_order_seq_cst))
        SignalTick();
}

void ProcessDataManager::WakeTickNow() noexcept
{
    mTickWanted.store(true, std::memory_order_seq_cst);
    mBlocksSeen.fetch_add(1, std::memory_order_seq_cst);
    if (mTickAsleep.load(std::memory_order_seq_cst))
    {
        SignalTick();
        return;
    }
    const int fd = mTickWakeFd.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof(one));
}

void ProcessDataManager::SignalTick() noexcept
{
    // Only the first of several wakes writes.
    if (!mTickAsleep.exchange(false, std::memory_order_seq_cst))
        return;
    const int fd = mTickWakeFd.load(std::memory_order_acquire);
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof(one));
}

void ProcessDataManager::TickWoken() noexcept
{
    const bool wanted = mTickWanted.exchange(false, std::memory_order_seq_cst);
    if (!isTimerRunning())
    {
        mIdleTicks = 0;
        mSlowTicks = false;
        startTimer(kActiveTickMs);
    }
    if (!wanted)
        return;
    try
    {
        timerCallback();
    }
    catch (...)
    {
        // The timer's own tick tries again.
    }
}

void ProcessDataManager::SleepIfIdle() noexcept
{
    if (!mTickWakeWatched || mIdleTicks < kTicksBeforeSlowing)
        return;
    for (const SlotStorage& storage : mStorage)
        if (storage.mMessageOutputQueue->read_available() != 0 ||
            storage.mParamOutputQueue->read_available() != 0 ||
            storage.mDataReleaseQueue->read_available() != 0)
            return;
    stopTimer();
    mTickAsleep.store(true, std::memory_order_seq_cst);
    // A block or a wake that came since this tick looked saw the tick still
    // running: it is taken now.
    if (mBlocksSeen.load(std::memory_order_seq_cst) != mBlocksAtLastTick &&
        mTickAsleep.exchange(false, std::memory_order_seq_cst))
        TickWoken();
}

void ProcessDataManager::PaceTimer() noexcept
{
    const uint32_t blocks = mBlocksSeen.load(std::memory_order_relaxed);
    const bool processed = blocks != mBlocksAtLastTick;
    mBlocksAtLastTick = blocks;
    if (processed)
    {
        mIdleTicks = 0;
        if (mSlowTicks)
        {
            mSlowTicks = false;
            startTimer(kActiveTickMs);
        }
    }
    else if (!mSlowTicks && ++mIdleTicks >= kTicksBeforeSlowing && !mTickWakeWatched)
    {
        mSlowTicks = true;
        startTimer(kIdleTickMs);
    }
}

void ProcessDataManager::timerCallback()
{
    PaceTimer();
    CLog& log = GetLogger();
    if (!IsSetUp())
        log.Log("message", CLog::Error, "you need to call setup first");
    log.Log("message", CLog::Debug, "run ProcessDataManager::timerCallback");
    if (mOwner == nullptr || !mOwner->IsReadyForEngineOutput())
        return;
    for (uint32_t slot = 0; slot < kProcessorSlotCount; ++slot)
    {
        // Whatever the plug-in object or a payload check throws ends this
        // slot's delivery for the tick; the other slots still get theirs.
        try
        {
            DeliverEngineOutput(mStorage[slot]);
        }
        catch (const std::exception& error)
        {
            log.Log("message", CLog::Error, "ProcessDataManager::timerCallback working quit unexpectedly",
                    "\n[LOG] ## slot = ", slot, "\n[LOG] ## exception = ", error.what());
        }
        catch (...)
        {
            log.Log("message", CLog::Error, "ProcessDataManager::timerCallback working quit unexpectedly",
                    "\n[LOG] ## slot = ", slot);
        }
    }
    mOverflows.Report(mReported, mParams);
    if (IsSetUp())
        mOwner->OnProcessDataTimer();
    SleepIfIdle();
}

void ProcessDataManager::DeliverEngineOutput(SlotStorage& storage)
{
    ParamDataChange released{};
    for (uint32_t n = 0; n < kDataReleasesPerTick && storage.mDataReleaseQueue->pop(released); ++n)
        FreePayload(released.mData);
    OutputMessage message;
    uint32_t delivered = 0;
    while (delivered < kMessagesPerTick && IsSetUp() && storage.mMessageOutputQueue->pop(message))
    {
        if (message.mFromRing)
            storage.mPayloads.CheckNextPayload(message.mPayload);
        // The payload goes back where it came from even when the plug-in
        // object refuses it by throwing.
        const auto giveBack = [&storage, &message]
        {
            if (message.mFromRing)
                storage.mPayloads.Release(message.mPayload, static_cast<std::size_t>(message.mSize));
            else if (message.mFromPool)
                storage.mLargePayloads.Give(message.mPayload);
            else
                FreePayload(message.mPayload);
        };
        try
        {
            mOwner->SetParamDataFromEngine(message.mParamId, message.mPayload,
                                           static_cast<uint32_t>(message.mSize));
        }
        catch (...)
        {
            giveBack();
            throw;
        }
        giveBack();
        ++delivered;
    }
    if (delivered == kMessagesPerTick)
        GetLogger().Log("message", CLog::Error, "assert fail  => ", "nb_messages_max >= 0", "\n",
                        "at file : ", "ProcessDataManager", " +", __LINE__, "\n",
                        "ProcessDataManager:", __LINE__, " [ timerCallback ] ",
                        "too many messages pushed on mMessageOutputQueue by audioengine");
    ParamValueChange value{};
    for (uint32_t n = 0; n < kParamOutputsPerTick && storage.mParamOutputQueue->pop(value); ++n)
        mOwner->SetParamValueFromEngine(value.mId, value.mValue);
    storage.mParamOutputFull.store(0, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
