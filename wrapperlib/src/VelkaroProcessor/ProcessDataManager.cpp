/*
 * Carries values, data payloads and notes between the plug-in object, the host and the slots'
 * engines. On the way in, the message thread fills per-slot queues; SetUpVelkaroProcessData
 * empties them on the audio thread and adds the host's automation, with its MIDI assignments,
 * links and macros, and the host's notes. On the way out, TearDownVelkaroProcessData queues what
 * the engine produced, and the timer delivers it to the plug-in object. The audio side allocates
 * and logs nothing itself: it works in storage reserved by the constructor, passes payloads back
 * for the timer to free, and counts its troubles in mOverflows for ReportOverflows to log.
 */
#include "wrapperlib/src/VelkaroProcessor/ProcessDataManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/MidiBytes.h"
#include "jucevelkarolib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/VelkaroProcessor/IProcessDataOwner.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInsManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cmath>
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

// These three limits bound the work of one timer tick per slot, so a flood of engine output cannot
// hold up the message thread. What is left over stays queued for the next tick.
constexpr uint32_t kDataReleasesPerTick = 4098;
constexpr uint32_t kMessagesPerTick = 514;
constexpr uint32_t kParamOutputsPerTick = 514;
// How many reversed links a value may follow before the chain is taken for
// a cycle.
constexpr int kReversedLinkDepth = 8;
// Room of the macro fan-out's working lists: targets of one macro value, and
// base values of every mapped parameter.
constexpr std::size_t kMappedValueCapacity = 4096;
// Reserved per-slot parameters of slot 0 that set up slots 1 and 2.
constexpr uint32_t kReservedKeyboardNote1 = 0;
// Five reserved parameters per part slot, in the order lowest key, highest key, channel,
// transpose, octave: slot 1 has 29 to 33 and slot 2 has 34 to 38.
constexpr uint32_t kReservedSlot1LowNote = 29;
constexpr uint32_t kReservedSlotStride = 5; // slot 2's five follow slot 1's
// The normalized value of controller byte 64, which a relative controller sends for no change;
// AssignedValue measures the step from here.
constexpr float kRelativeCentre = 64.0f / 127.0f;

// Matches the new uint8_t[] in PushParamDataFromProcessorNotify. Payloads from the ring or the
// pool must not come here. A null pointer is allowed by delete[].
void ProcessDataFreePayload(void* payload) noexcept
{
    delete[] static_cast<uint8_t*>(payload);
}

} // namespace

// All block lists and queues get their full size now, because later the audio thread writes into
// them and must not allocate.
ProcessDataManager::ProcessDataManager()
{
    for (SlotStorage& storage : mStorage)
    {
        storage.mValueChanges.assign(kBlockValueChangeCapacity, ParamValueChange{kNoParamId, 0, 0.0f});
        storage.mDataChanges.assign(kBlockDataChangeCapacity, ParamDataChange{kNoParamId, 0, 0, nullptr});
        storage.mMidi.assign(kBlockMidiCapacity, VelkaroMIDIPacket{});
        storage.mOutputMidi.assign(kBlockOutputMidiCapacity, VelkaroMIDIPacket{});
        storage.mMessageInputQueue = std::make_unique<Queue<ParamDataChange>>(kMessageInputQueueCapacity);
        storage.mParamInputQueue = std::make_unique<Queue<ParamValueChange>>(kParamInputQueueCapacity);
        storage.mLinkedParamInputQueue =
            std::make_unique<Queue<ParamValueChange>>(kLinkedParamInputQueueCapacity);
        storage.mMidiInputQueue = std::make_unique<Queue<VelkaroMIDIPacket>>(kMidiInputQueueCapacity);
        storage.mMessageOutputQueue = std::make_unique<Queue<OutputMessage>>(kMessageOutputQueueCapacity);
        storage.mParamOutputQueue = std::make_unique<Queue<ParamValueChange>>(kParamOutputQueueCapacity);
        storage.mDataReleaseQueue = std::make_unique<Queue<ParamDataChange>>(kDataReleaseQueueCapacity);
        storage.mPlayedNotes.fill(kNoRememberedNote);
    }
    // Working lists the audio thread clears and refills. The code that adds to mCollected and
    // mKeptValues compares size with capacity first, so those two do not grow beyond what is
    // reserved here.
    mLinkedIds.reserve(100);
    mCollected.reserve(kBlockValueChangeCapacity);
    mBaseValues.reserve(kMappedValueCapacity);
    mMappedValues.reserve(kMappedValueCapacity);
    mKeptValues.reserve(kMappedValueCapacity);
    for (ParamValueChange& key : mKeyboard)
        key = ParamValueChange{kNoParamId, 0, 0.0f};
    // A tick every 20 ms, about 50 a second, delivers engine output and frees used payloads.
    startTimer(20);
}

// The timer stops first, so no tick reads the queues while they are emptied. Emptying them by hand
// is needed because queued data changes hold bare pointers to heap memory.
ProcessDataManager::~ProcessDataManager()
{
    GetLogger().Log("exit", CLog::Debug, "In : ProcessDataManager~ProcessDataManager ", __LINE__);
    stopTimer();
    for (uint32_t slot = 0; slot < kStorageSlotCount; ++slot)
        ClearSlotQueues(slot);
    GetLogger().Log("exit", CLog::Debug, "Out : ProcessDataManager~ProcessDataManager ", __LINE__);
}

// A null owner is accepted and marks the object as not set up. A second call while an owner is set
// is logged but still takes effect.
void ProcessDataManager::SetUp(IProcessDataOwner* owner)
{
    if (mOwner != nullptr)
        GetLogger().Log("internal", CLog::Error,
                        "second call to this function processDataManager::SetUp should not happen");
    mOwner = owner;
    // Written after mOwner and with release order, so a thread that acquires a true flag also sees
    // the owner.
    mSetUp.store(owner != nullptr, std::memory_order_release);
}

// Existing buffers survive a change of count as far as they still fit; a smaller count destroys
// the surplus ones, and pointers obtained from GetFeedbackStreamBuffer for those are then invalid.
// The audio thread must not be pushing streams for this slot meanwhile, as the list may move in
// memory.
void ProcessDataManager::SetFeedbackStreamCount(uint32_t slot, uint32_t count, float sampleRate)
{
    if (slot >= kStorageSlotCount)
        return;
    mFeedbackStreams[slot] = count;
    mFeedbackRate = sampleRate;
    auto& buffers = mFeedbackBuffers[slot];
    buffers.resize(count);
    for (auto& buffer : buffers)
    {
        // resize fills new places with null pointers; the other methods use the entries without
        // testing them, so each place is filled here.
        if (!buffer)
            buffer = std::make_unique<FeedbackStreamBuffer>();
        buffer->SetSampleRate(sampleRate);
    }
}

void ProcessDataManager::SetFeedbackStreamsSampleRate(float sampleRate)
{
    mFeedbackRate = sampleRate;
    for (auto& buffers : mFeedbackBuffers)
        for (auto& buffer : buffers)
            buffer->SetSampleRate(sampleRate);
}

// The manager keeps ownership of the buffer; an unknown slot or stream gives null.
FeedbackStreamBuffer* ProcessDataManager::GetFeedbackStreamBuffer(uint32_t slot,
                                                                  uint32_t stream) const noexcept
{
    if (slot >= kStorageSlotCount || stream >= mFeedbackBuffers[slot].size())
        return nullptr;
    return mFeedbackBuffers[slot][stream].get();
}

uint32_t ProcessDataManager::GetFeedbackStreamCount(uint32_t slot) const noexcept
{
    return slot < kStorageSlotCount ? mFeedbackStreams[slot] : 0;
}

// The two mirrors keep the latest value of each host-visible and internal parameter by index, so
// the audio side can read a current value without asking the plug-in object. Calling it again
// resizes the mirrors and reads everything anew, so it must not overlap with a running block.
void ProcessDataManager::InitSlotParameterCache(uint32_t slot)
{
    if (slot >= kProcessorSlotCount || mParams == nullptr || !mParams->SlotHasInstrument(slot))
        return;
    SlotStorage& storage = mStorage[slot];
    IParametersModifier* values = mOwner != nullptr ? mOwner->GetParametersModifier() : nullptr;
    storage.mVstMirror.assign(mParams->GetVstParamCount(slot), 0.0f);
    storage.mInternalMirror.assign(mParams->GetInternalParamCount(slot), 0.0f);
    if (values != nullptr)
    {
        for (uint32_t i = 0; i < storage.mVstMirror.size(); ++i)
            storage.mVstMirror[i] = values->GetParamValue(HostingMakeParamId(slot, i, false));
        for (uint32_t i = 0; i < storage.mInternalMirror.size(); ++i)
        {
            int32_t size = 0;
            const void* data = nullptr;
            values->GetParamData(HostingMakeParamId(slot, i, true), size, data);
            // Internal parameters arrive as raw data; only a payload of four bytes is taken as a
            // float, and anything else leaves the mirror at 0.
            if (size == 4 && data != nullptr)
                std::memcpy(&storage.mInternalMirror[i], data, 4);
        }
    }
    uint32_t id = 0;
    mAllSoundsOffId = mParams->FindParamIdByName(0, "VST3_CtrlAllSoundsOff", id) ? id : -1;
    mAllNotesOffId = mParams->FindParamIdByName(0, "VST3_CtrlAllNotesOff", id) ? id : -1;
}

// The id carries the slot, the host or internal kind, and the index within that kind, which
// together pick one mirror entry. Ids outside the mirrors are ignored, so callers need no check of
// their own.
void ProcessDataManager::SetCachedParamValue(uint32_t id, float value) noexcept
{
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount)
        return;
    std::vector<float>& mirror =
        HostingIsInternalParam(id) ? mStorage[slot].mInternalMirror : mStorage[slot].mVstMirror;
    const uint32_t index = HostingIndexOfParam(id);
    if (index < mirror.size())
        mirror[index] = value;
}

// An id without a mirror entry reads as 0, which cannot be told apart from a parameter that really
// is at 0.
float ProcessDataManager::GetCachedParamValue(uint32_t id) const noexcept
{
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount)
        return 0.0f;
    const std::vector<float>& mirror =
        HostingIsInternalParam(id) ? mStorage[slot].mInternalMirror : mStorage[slot].mVstMirror;
    const uint32_t index = HostingIndexOfParam(id);
    return index < mirror.size() ? mirror[index] : 0.0f;
}

// Turns a normalized value into an item number. When the parameter or its owner cannot be reached,
// item keeps the caller's value, which is why callers set their default first.
void ProcessDataManager::GetReservedParamItem(int32_t& item, uint32_t reservedIndex,
                                              bool centred) const noexcept
{
    if (reservedIndex > 46 || mOwner == nullptr || mParams == nullptr)
        return;
    const int64_t id = mParams->GetReservedParamId(0, reservedIndex);
    if (id < 0)
        return;
    IParametersModifier* values = mOwner->GetParametersModifier();
    HostingParamInfo info;
    if (values == nullptr || !mParams->Describe(static_cast<uint32_t>(id), info))
        return;
    // Stays at -1 if the data is not a four-byte float; the clamp below then turns it into item 0.
    float value = -1.0f;
    if (HostingIsInternalParam(static_cast<uint32_t>(id)))
    {
        int32_t size = 0;
        const void* data = nullptr;
        values->GetParamData(static_cast<uint32_t>(id), size, data);
        if (size == 4 && data != nullptr)
            std::memcpy(&value, data, 4);
    }
    else
    {
        value = values->GetParamValue(static_cast<uint32_t>(id));
    }
    const int32_t items = static_cast<int32_t>(info.engine.itemCount);
    if (items < 1)
    {
        item = 0;
        return;
    }
    const float x = std::isfinite(value) ? value : 0.0f;
    // With 128 items, 0.5 gives item 64. The value 1.0 gives 128, one past the end, and is clamped
    // to 127.
    item = std::clamp(static_cast<int32_t>(x * static_cast<float>(items)), 0, items - 1);
    // Makes the middle item 0: with 25 items 12 is subtracted, so items 0 to 24 become -12 to +12.
    if (centred)
        item -= (items - 1) / 2;
}

void ProcessDataManager::ResetTakeoverState() noexcept
{
    if (mOwner != nullptr)
        if (JuceVelkaroLib::MidiConfigManager* midi = mOwner->GetMidiConfigManager())
            midi->ResetTakeoverState();
}

bool ProcessDataManager::GetTakeoverJumpOption() const noexcept
{
    if (mOwner == nullptr)
        return false;
    JuceVelkaroLib::MidiConfigManager* midi = mOwner->GetMidiConfigManager();
    return midi != nullptr && midi->GetTakeoverJumpOption();
}

void ProcessDataManager::SetTakeoverJumpOption(bool jump) noexcept
{
    if (mOwner != nullptr)
        if (JuceVelkaroLib::MidiConfigManager* midi = mOwner->GetMidiConfigManager())
            midi->SetTakeoverJumpOption(jump);
}

// Empties the queues of both directions, so neither the audio thread nor another user of the slot
// may be active on it. Queued input data and spent data own heap memory, which is freed here.
void ProcessDataManager::ClearSlotQueues(uint32_t slot)
{
    if (slot >= kStorageSlotCount)
        return;
    SlotStorage& storage = mStorage[slot];
    ParamDataChange data{};
    while (storage.mMessageInputQueue->pop(data))
        ProcessDataFreePayload(data.mData);
    while (storage.mDataReleaseQueue->pop(data))
        ProcessDataFreePayload(data.mData);
    OutputMessage message;
    // Payloads from the ring or the pool belong to those stores and are reclaimed together by the
    // two Clear calls below; only a plain heap payload is freed on its own.
    while (storage.mMessageOutputQueue->pop(message))
        if (!message.mFromRing && !message.mFromPool)
            ProcessDataFreePayload(message.mPayload);
    storage.mPayloads.Clear();
    storage.mLargePayloads.Clear();
    ParamValueChange value{};
    while (storage.mParamInputQueue->pop(value))
    {
    }
    while (storage.mLinkedParamInputQueue->pop(value))
    {
    }
    while (storage.mParamOutputQueue->pop(value))
    {
    }
    VelkaroMIDIPacket packet{};
    while (storage.mMidiInputQueue->pop(packet))
    {
    }
    // Forgets which transposed key each pressed key started, so a later note-off is computed from
    // the settings of that time.
    storage.mPlayedNotes.fill(kNoRememberedNote);
}

// Passes one value or data block from the plug-in object to the engine of the slot named in the
// id. Before processing has started it calls the engine directly; afterwards it queues, and with a
// full queue it falls back on DeliverQueuedValues. True also covers parameters that are only shown
// or have nothing to send, so it does not prove that an engine received something.
bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t id, const void* data, uint32_t size,
                                                          PlugInsManager& slots)
{
    CLog& log = GetLogger();
    if (!IsSetUp())
        log.Log("message", CLog::Error, "you need to call setup first to use the base processor ptr");
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount || mParams == nullptr)
    {
        log.Log("internal", CLog::Error, "out of range param id ", id, "\n[LOG] ## slot_id = ", slot);
        return false;
    }
    HostingParamInfo info;
    if (!mParams->Describe(id, info) || info.name.empty())
    {
        log.Log("internal", CLog::Error,
                "message could not be delivered because descriptor does not exist for param ", id);
        return false;
    }
    if (info.shownOnly)
        return true;
    if (!info.transmittedToProcessor)
    {
        const int64_t firstKey = mParams->GetReservedParamId(slot, kReservedKeyboardNote1);
        // Keys of the on-screen keyboard have consecutive ids from firstKey on, so the distance
        // from firstKey is the MIDI note: firstKey + 60 plays note 60.
        if (firstKey >= 0 && id >= firstKey && id < firstKey + kKeyboardKeyCount && data != nullptr &&
            size >= 4)
        {
            float value = 0.0f;
            std::memcpy(&value, data, 4);
            // Truncated to 0 to 127: 0.5 gives 63. Values below 1/127 give 0, which the status
            // below turns into a note-off.
            const int velocity =
                static_cast<int>(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 127.0f);
            const VelkaroMIDIPacket packet = Processor::MakeMidiPacket(
                Midi::NoteStatus((velocity & 0xFF) != 0, 0), static_cast<uint8_t>(id - firstKey),
                static_cast<uint8_t>(velocity & 0x7F));
            // Slot 0's keyboard plays all slots; slots 1 and 2 later apply their own key range,
            // channel and transposition in ProcessMidiEventInSlots.
            if (slot == 0)
                for (SlotStorage& storage : mStorage)
                    storage.mMidiInputQueue->push(packet);
            else
                mStorage[slot].mMidiInputQueue->push(packet);
            return true;
        }
        log.Log("internal", CLog::Info, "this message is not handled yet for param ", info.name);
        return true;
    }
    // A payload may be shorter than the default size, but only a variable-size parameter may
    // exceed it.
    if (info.defaultSize < size && !info.variableSize)
    {
        log.Log("internal", CLog::Error, "message and data size are not coherent for param ", info.name);
        return false;
    }
    PlugInHandler* handler = slots.GetHandler(slot);
    const bool started = mOwner != nullptr && mOwner->HasProcessingStarted();
    if (info.floatValue)
    {
        float value = 0.0f;
        if (data == nullptr || size < 4)
        {
            log.Log("internal", CLog::Error, "message and data size are not coherent for param ", info.name);
            return false;
        }
        std::memcpy(&value, data, 4);
        ParamValueChange packet{};
        // Converts the plug-in's value into the engine's own id and value. From here on packet.mId
        // is an engine key and no longer the plug-in's parameter id.
        if (handler == nullptr || !handler->CreateParameterPacket(info.engine, packet, value, info.name))
        {
            log.Log("message", CLog::Error,
                    "PushParamDataFromProcessorNotify CreateParamPacket failed for param ", info.name);
            return false;
        }
        log.Log("parameters", CLog::Info, "Controller::pushToProcessQueue (", info.name, ") ", value);
        // No block is empties the queue before processing starts, so the value goes to the engine
        // at once.
        if (!started)
            return slots.SetEngineParameter(slot, packet.mId, packet.mValue);
        log.Log("message", CLog::Debug, " Push on param queue ", info.name, " = ", value);
        if (mStorage[slot].mParamInputQueue->push(packet))
            return true;
        // The queue is full. The value is not pushed again but handed over as the last step of the
        // delivery, so it lands after all older ones.
        if (!DeliverQueuedValues(slot, slots,
                                 [&packet](PlugInHandler& engine)
                                 { return engine.SetParameter(packet.mId, packet.mValue); }))
        {
            log.Log("message", CLog::Error,
                    "PushParamDataFromProcessorNotify Push failed in mParamInputQueue for param ", info.name);
            return false;
        }
        return true;
    }
    log.Log("parameters", CLog::Info, "Controller::pushToProcessQueue Data (", info.name, ")");
    if (handler == nullptr || info.engine.engineKey == kNoParamId)
    {
        log.Log("message", CLog::Error,
                "PushParamDataFromProcessorNotify data parameter not bound: ", info.name);
        return false;
    }
    if (!started)
        return slots.SetEngineParameterData(slot, info.engine.engineKey, data, size);
    // The copy is needed because the caller's data may be gone before the next block. Once pushed
    // it belongs to the queue, then to the block's record, then to the release queue, where the
    // timer frees it. An empty payload still gets one byte, so there is a real address.
    auto* copy = new uint8_t[size > 0 ? size : 1];
    if (size > 0 && data != nullptr)
        std::memcpy(copy, data, size);
    log.Log("message", CLog::Debug, " Push on message queue ", info.name, " : data ");
    if (mStorage[slot].mMessageInputQueue->push(ParamDataChange{info.engine.engineKey, 0, size, copy}))
        return true;
    // The push failed, so the copy still belongs to this function. It is freed below whether or
    // not the direct delivery works.
    const uint32_t key = info.engine.engineKey;
    const bool delivered = DeliverQueuedValues(slot, slots,
                                               [key, copy, size](PlugInHandler& engine)
                                               {
                                                   uint32_t bytes = size;
                                                   return engine.SetParameterData(key, copy, bytes);
                                               });
    ProcessDataFreePayload(copy);
    if (!delivered)
    {
        log.Log("message", CLog::Error,
                "PushParamDataFromProcessorNotify Push failed in mMessageInputQueue for param ", info.name);
        return false;
    }
    return true;
}

// A queue towards the engine is full: the host has not processed for a while
// (it restores states before it plays, say). This thread then does the audio
// thread's part under the slot's lock: everything queued reaches the engine
// in the order it was queued, values before data as in a block, and the
// value that did not fit comes last, so the engine holds the last value set
// and nothing earlier is left to overwrite it.
bool ProcessDataManager::DeliverQueuedValues(uint32_t slot, PlugInsManager& slots,
                                             const std::function<bool(PlugInHandler&)>& last)
{
    SlotStorage& storage = mStorage[slot];
    return slots.SetEngineValueDirect(slot,
                                      [&](PlugInHandler& engine)
                                      {
                                          ParamValueChange value{};
                                          // Values wait in a second queue too,
                                          // mLinkedParamInputQueue, which is left alone here: the
                                          // audio thread fills it and takes it up at the slot's
                                          // next set-up.
                                          while (storage.mParamInputQueue->pop(value))
                                              engine.SetParameter(value.mId, value.mValue);
                                          ParamDataChange data{};
                                          while (storage.mMessageInputQueue->pop(data))
                                          {
                                              uint32_t size = static_cast<uint32_t>(data.mSize);
                                              engine.SetParameterData(data.mId, data.mData, size);
                                              // This is not the audio thread, so the memory is
                                              // freed on the spot and skips the release queue.
                                              ProcessDataFreePayload(data.mData);
                                          }
                                          return last(engine);
                                      });
}

void ProcessDataManager::SendAllNotesOff(uint32_t slot, PlugInsManager& slots)
{
    if (slot >= kProcessorSlotCount || mParams == nullptr)
        return;
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        uint32_t within = 0;
        if (!mParams->FindParamIdByName(slot, name, within))
            continue;
        // The id is put together again from the index and kind that were found, so that it names
        // the parameter of this slot.
        const uint32_t id =
            HostingMakeParamId(slot, HostingIndexOfParam(within), HostingIsInternalParam(within));
        // A pulse, on and then off: left at 1, the switch would give the engine no new change the
        // next time it is sent.
        for (float value : {1.0f, 0.0f})
            PushParamDataFromProcessorNotify(id, &value, sizeof(value), slots);
    }
}

bool ProcessDataManager::AppendValueChange(VelkaroProcessData& record,
                                           const ParamValueChange& change) noexcept
{
    // A full list drops the newest change and counts it; the list keeps what it already holds.
    if (record.mParamChangeCount >= kBlockValueChangeCapacity)
    {
        mOverflows.mValueList.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    record.mParamChanges[record.mParamChangeCount++] = change;
    return true;
}

// Mirrors a value, converts it for the engine and appends it either to this block's record or to
// the linked queue of the target's slot. False means that nothing reached an engine, though the
// mirror may already have changed.
bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(VelkaroProcessData& record,
                                                              PlugInsManager& slots, uint32_t id,
                                                              int32_t offset, bool toLinkedQueue,
                                                              float value) noexcept
{
    // A reversed link forwards 1 - value to its master; a chain that comes
    // back on itself stops after a few links instead of looping.
    for (int depth = 0; depth < kReversedLinkDepth; ++depth)
    {
        // Mirrored before the checks, so values of shown-only or linked parameters are remembered
        // even though they do not go to an engine themselves.
        SetCachedParamValue(id, value);
        HostingParamInfo info;
        if (mParams == nullptr || !mParams->Describe(id, info))
            return false;
        MirrorSingleMappingTarget(id, info, value);
        if (info.shownOnly)
            return false;
        if (!info.transmittedToProcessor)
        {
            if (info.reversedLinkMaster == kNoParamId)
                return false;
            // One step along the link: a parameter set to 0.3 sends 0.7 to its master, and the
            // loop handles the master like any other parameter, including its mirror.
            id = info.reversedLinkMaster;
            value = 1.0f - value;
            continue;
        }
        if (!toLinkedQueue && record.mParamChangeCount >= kBlockValueChangeCapacity)
        {
            mOverflows.mValueList.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        const uint32_t slot = HostingSlotOfParam(id);
        PlugInHandler* handler = slots.GetHandler(slot);
        ParamValueChange packet{};
        PlugInHandler::MappingFault fault;
        // The handler comes from the parameter's own slot, which for a linked parameter can differ
        // from the slot being set up. A missing handler counts as not initialized, so both take
        // the same path below.
        const PlugInHandler::PacketStatus status =
            handler == nullptr ? PlugInHandler::PacketStatus::NotInitialised
                               : handler->MakeParameterPacket(info.engine, packet, value, &fault);
        if (status == PlugInHandler::PacketStatus::UnmappableValue)
        {
            NoteMappingFault(id, fault);
            return false;
        }
        if (status != PlugInHandler::PacketStatus::Ok)
        {
            mOverflows.mUnboundParams.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        // Set after the conversion, which has filled the packet.
        packet.mSampleOffset = offset;
        // The offset refers to the current block, but a linked change is taken up when its slot is
        // next set up, which may be a block later.
        if (toLinkedQueue)
            return slot < kStorageSlotCount && mStorage[slot].mLinkedParamInputQueue->push(packet);
        return AppendValueChange(record, packet);
    }
    return false;
}

void ProcessDataManager::MirrorSingleMappingTarget(uint32_t id, const HostingParamInfo& info,
                                                   float value) noexcept
{
    // A control with a single mapping line moves its target with it, so the
    // target's mirrored value follows even though no fan-out takes place.
    if (!info.mappable || info.mappingCount != 1 || mOwner == nullptr)
        return;
    const ParamMappingMgr* mapping = mOwner->GetMappingManager();
    uint32_t target = kNoParamId;
    if (mapping != nullptr && mapping->FindMappingTarget(id, target, 0) && HostingSlotOfParam(target) <= 2)
        SetCachedParamValue(target, value);
}

void ProcessDataManager::KeepMappedValuesOfSlot(ParamMappingMgr& mapping, uint32_t source, float value,
                                                uint32_t slot) noexcept
{
    // The two lists are shared members, overwritten by each call, so a caller must use mKeptValues
    // before it calls again. All targets are computed, but only those of this slot that reach its
    // engine, directly or through a reversed link, are kept.
    mMappedValues.clear();
    mKeptValues.clear();
    mapping.ComputeMappedValues(source, value, mMappedValues);
    for (const ParamMappingMgr::MappedValue& pair : mMappedValues)
    {
        HostingParamInfo target;
        if (!mParams->Describe(pair.paramId, target))
            continue;
        const uint32_t targetSlot = HostingSlotOfParam(pair.paramId);
        // Part-slot targets of multi-line macros are followed in the mirror
        // even when another slot's engine takes them.
        if (target.mappable && target.mappingCount >= 2 && (targetSlot == 1 || targetSlot == 2))
            SetCachedParamValue(pair.paramId, pair.value);
        if (targetSlot == slot &&
            (target.transmittedToProcessor || target.reversedLinkMaster != kNoParamId) &&
            mKeptValues.size() < mKeptValues.capacity())
            mKeptValues.push_back(pair);
    }
}

void ProcessDataManager::FanOutToMappedParams(ParamMappingMgr& mapping, VelkaroProcessData& record,
                                              PlugInsManager& slots, uint32_t source, uint32_t slot) noexcept
{
    mBaseValues.clear();
    mapping.CopyBaseValues(mBaseValues);
    // The first point is evaluated ahead of the loop, because the number of targets sets the size
    // of the grid. mCollected must not be empty, which TakeHostQueue checks before the call.
    KeepMappedValuesOfSlot(mapping, source, mCollected.front().mValue, slot);
    const std::size_t pairs = mKeptValues.size();
    const std::size_t points = mCollected.size();
    if (pairs == 0)
        return;
    // All or nothing: three targets with four points need 12 free entries, and if fewer are left
    // the whole fan-out is dropped and counted once. The subtraction cannot wrap, since each place
    // that adds entries keeps the count within the capacity.
    if (pairs * points > kBlockValueChangeCapacity - record.mParamChangeCount)
    {
        mOverflows.mValueList.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Each target's points stay adjacent and in time order: entry j + i x F
    // for point j of target i. An entry whose value cannot be converted is
    // left out, so the block's list is closed up afterwards.
    ParamValueChange* base = record.mParamChanges + record.mParamChangeCount;
    const ParamValueChange hole{kNoParamId, 0, 0.0f};
    // Every cell starts as a hole, so each continue below leaves its entry marked as missing
    // without further work.
    std::fill(base, base + pairs * points, hole);
    for (std::size_t j = 0; j < points; ++j)
    {
        const CollectedPoint& point = mCollected[j];
        if (j > 0)
            KeepMappedValuesOfSlot(mapping, source, point.mValue, slot);
        // A later point may yield another number of targets than the first. The bound by pairs
        // keeps the index inside the reserved grid.
        for (std::size_t i = 0; i < mKeptValues.size() && i < pairs; ++i)
        {
            uint32_t target = mKeptValues[i].paramId;
            float value = mKeptValues[i].value;
            HostingParamInfo info;
            if (!mParams->Describe(target, info))
                continue;
            if (!info.transmittedToProcessor)
            {
                // Describe overwrites info with the master's description, so the conversion below
                // uses the master's engine binding. One link is followed here; a master that does
                // not reach the engine itself is skipped.
                if (info.reversedLinkMaster == kNoParamId ||
                    !mParams->Describe(info.reversedLinkMaster, info) || !info.transmittedToProcessor)
                    continue;
                target = info.reversedLinkMaster;
                value = 1.0f - value;
            }
            // Stored for the last point only, so the mirror ends at the value the target has at
            // the end of the block.
            if (j + 1 == points)
                SetCachedParamValue(target, value);
            PlugInHandler* handler = slots.GetHandler(HostingSlotOfParam(target));
            ParamValueChange packet{};
            PlugInHandler::MappingFault fault;
            if (handler == nullptr)
                continue;
            if (const PlugInHandler::PacketStatus status =
                    handler->MakeParameterPacket(info.engine, packet, value, &fault);
                status != PlugInHandler::PacketStatus::Ok)
            {
                if (status == PlugInHandler::PacketStatus::UnmappableValue)
                    NoteMappingFault(target, fault);
                continue;
            }
            packet.mSampleOffset = point.mOffset;
            // With four points, point 1 of target 2 goes to entry 1 + 2 * 4 = 9.
            base[j + i * points] = packet;
        }
    }
    // Closes the holes in place. written never passes e, so an entry is read before its place can
    // be overwritten, and the order by target and time is kept.
    uint32_t written = 0;
    for (std::size_t e = 0; e < pairs * points; ++e)
        if (base[e].mId != kNoParamId)
            base[written++] = base[e];
    record.mParamChangeCount += written;
}

// Queued changes are taken first, even when the host sends none. Then each host queue with points
// is resolved. False reports a parameter without an engine key, but the remaining queues are still
// handled.
bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* changes, VelkaroProcessData& record,
                                     uint32_t slot, PlugInsManager& slots) noexcept
{
    if (slot >= kStorageSlotCount)
        return false;
    TakeQueuedChanges(record, slot, slots);
    if (changes == nullptr || mParams == nullptr)
        return true;

    // Looked up once per call, so every host queue sees the same managers and the same decision
    // about fan-out, even if mapping editing starts in between.
    HostChangeContext context;
    context.mFirstCC = mParams->GetFirstMIDICCHelperVstIndex(0);
    context.mMidi = mOwner != nullptr ? mOwner->GetMidiConfigManager() : nullptr;
    context.mMapping = mOwner != nullptr ? mOwner->GetMappingManager() : nullptr;
    context.mFanOut =
        mOwner != nullptr && (context.mMapping == nullptr || !context.mMapping->IsAnyMappingEdit());
    bool result = true;
    const int32_t queues = changes->getParameterCount();
    for (int32_t q = 0; q < queues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        if (const int32_t points = queue->getPointCount(); points > 0)
            result &= TakeHostQueue(*queue, points, context, record, slot, slots);
    }
    return result;
}

// What the message thread queued for this slot.
void ProcessDataManager::TakeQueuedChanges(VelkaroProcessData& record, uint32_t slot,
                                           PlugInsManager& slots) noexcept
{
    SlotStorage& storage = mStorage[slot];
    // The record only points into the slot's storage, so its lists stay valid until the next
    // set-up of the same slot reuses them.
    record.mDataChanges = storage.mDataChanges.data();
    record.mDataChangeCount = 0;
    ParamDataChange data{};
    // The room is tested before the pop. The other way round, a change taken from the queue with
    // the list already full would be lost; this way it waits for the next block.
    while (record.mDataChangeCount < kBlockDataChangeCapacity && storage.mMessageInputQueue->pop(data))
        record.mDataChanges[record.mDataChangeCount++] = data;
    record.mParamChanges = storage.mValueChanges.data();
    record.mParamChangeCount = 0;
    ParamValueChange value{};
    // Values the message thread queued (a state, a preset, an edit) reach
    // the engine before this host block's first engine block, as data
    // changes do, in the order they were queued. Re-blocked like host
    // automation they would reach only the first engine block that starts
    // in this host block, one later than the block holding its first
    // frames and notes: a state's reset would then end the notes struck
    // with it, and two values of one parameter would be read as a curve.
    if (PlugInHandler* handler = slots.GetHandler(slot))
        while (storage.mParamInputQueue->pop(value))
            handler->SetParameter(value.mId, value.mValue);
    // As above, room is tested first. These entries are already in engine form and keep the
    // offsets they were queued with.
    while (record.mParamChangeCount < kBlockValueChangeCapacity && storage.mLinkedParamInputQueue->pop(value))
        record.mParamChanges[record.mParamChangeCount++] = value;
}

// A MIDI controller helper's id becomes its assigned target's, with the
// assignment's range and mode; false when the controller is not assigned.
bool ProcessDataManager::ResolveMidiAssignment(uint32_t& id, const HostChangeContext& context,
                                               const VelkaroProcessData& record,
                                               MidiAssignment& assignment) noexcept
{
    // The helper ids run channel by channel: with N controllers per channel, offset 2 * N + 7 is
    // controller 7 of channel 2, both counted from 0.
    assignment.mController = static_cast<int32_t>((id - context.mFirstCC) % kMidiControllersPerChannel);
    assignment.mChannel = static_cast<int32_t>((id - context.mFirstCC) / kMidiControllersPerChannel);
    int32_t target = -1;
    if (context.mMidi == nullptr ||
        !context.mMidi->GetAssignment(assignment.mController, assignment.mChannel, target,
                                      assignment.mMinimum, assignment.mMaximum, assignment.mRelative,
                                      assignment.mMode, 1) ||
        target < 0)
        return false;
    if (record.mOffline != 0 && (assignment.mMode == 1 || assignment.mMode == 2))
        assignment.mMode = 0;
    // From here on the id is the target's, so routing, mirror, links and macros in TakeHostQueue
    // work on the target and not on the controller.
    id = static_cast<uint32_t>(target);
    assignment.mAssigned = true;
    return true;
}

// An assigned controller's point in its target's range; false when the
// takeover mode holds the value back.
bool ProcessDataManager::AssignedValue(MidiAssignment& assignment, JuceVelkaroLib::MidiConfigManager* midi,
                                       uint32_t id, float incoming, float& value) noexcept
{
    const float minimum = assignment.mMinimum;
    const float maximum = assignment.mMaximum;
    const int32_t controller = assignment.mController;
    const int32_t channel = assignment.mChannel;
    int32_t& mode = assignment.mMode;
    // Scales into the assigned range: with 0.2 to 0.6, an incoming 0.5 gives 0.4. The minimum may
    // lie above the maximum, which turns the direction round.
    value = minimum + (maximum - minimum) * incoming;
    if (mode == 3)
    {
        midi->ApplyTakeover(1, controller, channel, mode, value, incoming);
    }
    else if (assignment.mRelative)
    {
        // Byte 65 is 1/127 above the centre, so with a full range it raises the mirrored value by
        // about 0.008. Each point sent on updates the mirror before the next is read, so several
        // steps in one block add up. min and max put the bounds in order, as std::clamp requires
        // even for a reversed range.
        value = std::clamp((incoming - kRelativeCentre) * (maximum - minimum) + GetCachedParamValue(id),
                           std::min(minimum, maximum), std::max(minimum, maximum));
    }
    else
    {
        // current goes in as the mirrored value and comes back as the value to use. A refusal
        // leaves the caller's point unused, so neither the engine nor the mirror moves.
        float current = GetCachedParamValue(id);
        if (!midi->ApplyTakeover(1, controller, channel, mode, current, value))
            return false;
        value = current;
    }
    return true;
}

// Whether a host parameter's points reach this slot's engine.
ProcessDataManager::HostRoute ProcessDataManager::RouteOf(uint32_t id, const HostingParamInfo& info,
                                                          uint32_t slot, PlugInsManager& slots) const noexcept
{
    if (info.transmittedToProcessor)
    {
        // Only this slot's own parameters reach this slot's engine: the
        // slots may run the same processor, whose keys would match.
        if (HostingSlotOfParam(id) != slot || info.processorIndex != slots.GetProcessorIdOfSlot(slot))
            return HostRoute::kSkip;
        if (info.engine.engineKey == kNoParamId)
            return HostRoute::kUnbound;
    }
    else if (slot != 0 && info.processorIndex == -1)
    {
        return HostRoute::kSkip;
    }
    else if (HostingSlotOfParam(id) != slot && info.reversedLinkMaster == kNoParamId)
    {
        return HostRoute::kSkip;
    }
    return HostRoute::kTake;
}

// One host parameter queue: its points reach the engine, and the links
// and macros fan out from them. False when the parameter has no engine key.
bool ProcessDataManager::TakeHostQueue(Steinberg::Vst::IParamValueQueue& queue, int32_t points,
                                       const HostChangeContext& context, VelkaroProcessData& record,
                                       uint32_t slot, PlugInsManager& slots) noexcept
{
    uint32_t id = queue.getParameterId();
    MidiAssignment assignment;
    // Ids in the controller helper block stand for controllers, not for parameters. An unassigned
    // one is dropped here and counts as success.
    if (context.mFirstCC != kNoParamId && id >= context.mFirstCC &&
        id < context.mFirstCC + kMidiAssignableCount &&
        !ResolveMidiAssignment(id, context, record, assignment))
        return true;
    HostingParamInfo info;
    if (!mParams->Describe(id, info) || info.name.empty())
        return true;
    switch (RouteOf(id, info, slot, slots))
    {
    case HostRoute::kSkip:
        return true;
    case HostRoute::kUnbound:
        mOverflows.mUnboundParams.fetch_add(1, std::memory_order_relaxed);
        return false;
    case HostRoute::kTake:
        break;
    }
    // Links and macros fan out from here; none while a mapping is being
    // edited on any slot.
    mCollected.clear();
    mLinkedIds.clear();
    if (context.mFanOut)
        mOwner->GetLinkedParamIds(id, mLinkedIds);
    // Points are collected only if a macro or a linked parameter will read them afterwards.
    const bool collect = context.mMapping != nullptr && (info.mappable || !mLinkedIds.empty());
    const bool pulse =
        static_cast<int64_t>(id) == mAllNotesOffId || static_cast<int64_t>(id) == mAllSoundsOffId;
    for (int32_t p = 0; p < points; ++p)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue hostValue = 0.0;
        if (queue.getPoint(p, offset, hostValue) != Steinberg::kResultOk)
            continue;
        // A value that is not finite becomes 0 before the clamp, since std::clamp gives no useful
        // result for NaN; the rest is held to 0 to 1.
        const float incoming =
            std::isfinite(hostValue) ? std::clamp(static_cast<float>(hostValue), 0.0f, 1.0f) : 0.0f;
        float v = incoming;
        if (assignment.mAssigned && !AssignedValue(assignment, context.mMidi, id, incoming, v))
            continue;
        const int32_t at = std::max<int32_t>(0, offset);
        // The two all-off switches are sent as a pulse at one offset, 1 and then 0, whatever value
        // the point carries. Links and macros get both halves as well.
        if (pulse)
        {
            if (collect && mCollected.size() < mCollected.capacity())
                mCollected.push_back(CollectedPoint{1.0f, at});
            AddParameterPacketOnAudioEngineQueue(record, slots, id, at, false, 1.0f);
            v = 0.0f;
        }
        if (collect && mCollected.size() < mCollected.capacity())
            mCollected.push_back(CollectedPoint{v, at});
        AddParameterPacketOnAudioEngineQueue(record, slots, id, at, false, v);
    }
    if (context.mMapping == nullptr)
        return true;
    // Linked parameters of other slots reach their engines at those
    // slots' next set-up.
    if (context.mFanOut)
        for (const uint32_t linked : mLinkedIds)
            for (const CollectedPoint& point : mCollected)
                AddParameterPacketOnAudioEngineQueue(record, slots, linked, point.mOffset, true,
                                                     point.mValue);
    // Macros run for a mappable parameter, or for a controller's target that accepts mappings. The
    // test for collected points is needed, as FanOutToMappedParams reads the first one without
    // looking.
    if (!context.mFanOut || mCollected.empty() ||
        !(info.mappable || (assignment.mAssigned && info.mapAssignable)))
        return true;
    FanOutToMappedParams(*context.mMapping, record, slots, id, slot);
    return true;
}

// Slot 0 takes each packet unchanged. Slots 1 and 2 filter by key range and channel and shift the
// key by their transpose and octave settings, which are read again for every packet, so a change
// takes effect with the next note.
void ProcessDataManager::ProcessMidiEventInSlots(uint32_t slot, VelkaroProcessData& record,
                                                 const VelkaroMIDIPacket& packet, bool fromQueue) noexcept
{
    const auto append = [&record, this](const VelkaroMIDIPacket& out)
    {
        if (record.mEvents == nullptr || record.mEventCount >= kBlockMidiCapacity)
        {
            mOverflows.mHostMidi.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        record.mEvents[record.mEventCount++] = out;
    };
    if (slot == 0)
    {
        append(packet);
        return;
    }
    if (slot >= kProcessorSlotCount || mParams == nullptr || !mParams->SlotHasInstrument(slot))
        return;
    const uint32_t base = kReservedSlot1LowNote + (slot - 1) * kReservedSlotStride;
    // These defaults, all keys, all channels and no shift, apply when a setting cannot be read,
    // because GetReservedParamItem then leaves them alone.
    int32_t low = 0;
    int32_t high = 127;
    int32_t channel = 0;
    int32_t transpose = 0;
    int32_t octave = 0;
    GetReservedParamItem(low, base, false);
    GetReservedParamItem(high, base + 1, false);
    GetReservedParamItem(channel, base + 2, false);
    GetReservedParamItem(transpose, base + 3, true);
    GetReservedParamItem(octave, base + 4, true);

    const uint8_t status = packet.mData[0];
    const uint8_t key = Midi::DataOf(packet.mData[1]);
    const uint8_t velocity = Midi::DataOf(packet.mData[2]);
    // channel is 0 for all or 1 to 16 for one. A packet from the queue, such as an on-screen key,
    // takes the slot's own channel and so passes the channel test below: setting 3 plays on
    // channel index 2.
    const int32_t channelUsed = fromQueue ? (channel == 0 ? 0 : channel - 1) : Midi::ChannelOf(status);
    const bool noteOn = Midi::IsNoteOn(status, velocity);
    // While slot 0's mappings are edited the parts start no note; what ends
    // a note still passes, so none is left hanging.
    const ParamMappingMgr* mapping = mOwner != nullptr ? mOwner->GetMappingManager() : nullptr;
    if (noteOn && mapping != nullptr && mapping->IsMappingEdit(0))
        return;
    // Only note-ons are held to the range, so a note started before the range was narrowed can
    // still be ended.
    if (noteOn && (key < low || key > high))
        return;
    if (channel != 0 && channel - 1 != channelUsed)
        return;
    // Key 60 with transpose 2 and octave -1 plays 60 + 2 - 12 = 50.
    int32_t played = key + transpose + 12 * octave;
    uint8_t& remembered = mStorage[slot].mPlayedNotes[key];
    if (noteOn)
    {
        // Remembered per pressed key, so the end of the note can find it. If 60 was started as 50
        // and the transposition is then set to 0, the note-off for 60 computes 60 but is sent to
        // 50, and no note hangs.
        remembered = (played >= 0 && played <= 127) ? static_cast<uint8_t>(played) : kNoRememberedNote;
    }
    else if (remembered != kNoRememberedNote && remembered != played)
    {
        played = remembered;
        remembered = kNoRememberedNote;
    }
    if (played < 0 || played > 127)
        return;
    VelkaroMIDIPacket out = packet;
    if (Midi::KindOf(status) == Midi::kPolyPressure)
    {
        out.mData[1] = static_cast<uint8_t>(played);
    }
    else
    {
        // The status is rebuilt from noteOn, so a note-on with velocity 0 leaves here as a
        // note-off.
        out.mData[0] = Midi::NoteStatus(noteOn, static_cast<uint8_t>(channelUsed));
        out.mData[1] = static_cast<uint8_t>(played);
        out.mData[2] = velocity;
    }
    append(out);
}

namespace
{

// Host events are checked before they become MIDI bytes: a channel
// outside 0..15 or a key outside 0..127 is dropped, velocities are
// clamped to 0..1.
bool HostNoteAsMidi(const Steinberg::Vst::Event& event, int32_t& channel, int32_t& pitch, uint8_t& status,
                    uint8_t& data2) noexcept
{
    // Truncates: 1.0 gives 127 and 0.5 gives 63. A velocity that is not finite becomes 0 before
    // the cast, which would be undefined for it.
    const auto scale = [](float v)
    { return static_cast<uint8_t>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 127.0f); };
    switch (event.type)
    {
    case Steinberg::Vst::Event::kNoteOnEvent:
        channel = event.noteOn.channel;
        pitch = event.noteOn.pitch;
        status = Midi::kNoteOn;
        data2 = scale(event.noteOn.velocity);
        break;
    case Steinberg::Vst::Event::kNoteOffEvent:
        channel = event.noteOff.channel;
        pitch = event.noteOff.pitch;
        status = Midi::kNoteOff;
        data2 = scale(event.noteOff.velocity);
        break;
    case Steinberg::Vst::Event::kPolyPressureEvent:
        channel = event.polyPressure.channel;
        pitch = event.polyPressure.pitch;
        status = Midi::kPolyPressure;
        data2 = scale(event.polyPressure.pressure);
        break;
    default:
        return false; // controllers reach the plug-in as parameters
    }
    return channel >= 0 && channel <= 15 && pitch >= 0 && pitch <= 127;
}

// Event index of the host's list as a MIDI packet at the event's frame
// (not yet clamped to the block); false for what is not a valid note.
bool HostEventAsPacket(Steinberg::Vst::IEventList& events, int32_t index, int32_t& channel,
                       VelkaroMIDIPacket& packet) noexcept
{
    Steinberg::Vst::Event event{};
    if (events.getEvent(index, event) != Steinberg::kResultOk)
        return false;
    int32_t pitch = 0;
    uint8_t status = 0;
    uint8_t data2 = 0;
    if (!HostNoteAsMidi(event, channel, pitch, status, data2))
        return false;
    // Joining status and channel with a bitwise or works because HostNoteAsMidi has limited the
    // channel to 0 to 15, the low four bits: note-on 0x90 on channel 2 gives 0x92.
    packet =
        Processor::MakeMidiPacket(static_cast<uint8_t>(status | channel), static_cast<uint8_t>(pitch), data2);
    packet.mSampleOffset = event.sampleOffset;
    return true;
}

} // namespace

// Fills the record for one engine run: counts reset, buses bound, parameters, then notes. The
// caller must already have set the record's channel pointer arrays and the input and side-chain
// counts, as BindAudioBuses reads them. False means an unknown slot, no handler, or a host
// parameter without an engine key.
bool ProcessDataManager::SetUpVelkaroProcessData(Steinberg::Vst::ProcessData& host,
                                                 VelkaroProcessData& record, uint32_t slot,
                                                 PlugInsManager& slots) noexcept
{
    if (slot >= slots.GetSlotCount() || slot >= kStorageSlotCount)
        return false;
    SlotStorage& storage = mStorage[slot];
    record.mEventCount = 0;
    record.mEvents = storage.mMidi.data();
    record.mOutputEventCount = 0;
    record.mOutputEvents = storage.mOutputMidi.data();
    record.mParamChangeCount = 0;
    record.mOutputParamChangeCount = 0;
    record.mOutputNotificationCount = 0;
    record.mDataChangeCount = 0;
    BindAudioBuses(host, record);

    PlugInHandler* handler = slots.GetHandler(slot);
    if (handler == nullptr)
        return false;
    // The handler's feedback buffers serve as the engine's auxiliary outputs;
    // TearDownVelkaroProcessData pushes them into the rings afterwards.
    record.mAuxOutputChannelCount = handler->GetFeedbackStreamCount();
    record.mAuxOutputs = handler->GetFeedbackBuffers();

    const bool result = SetUpParams(host.inputParameterChanges, record, slot, slots);

    VelkaroMIDIPacket queued{};
    // Queued notes first, then those carried from blocks without audio, then the host's own. When
    // the block's list fills up it is therefore the newest events that are left out.
    while (record.mEventCount < kBlockMidiCapacity && storage.mMidiInputQueue->pop(queued))
        ProcessMidiEventInSlots(slot, record, queued, true);
    TakeCarriedHostEvents(record, slot);
    if (host.inputEvents != nullptr)
        TakeHostEvents(*host.inputEvents, record, slot);
    return result;
}

// The host's buses as the record's channel lists: one main input (or a
// side chain alone), one side chain, two output channels at most.
void ProcessDataManager::BindAudioBuses(const Steinberg::Vst::ProcessData& host,
                                        VelkaroProcessData& record) noexcept
{
    // Must be read first: these two counts hold what the engine declares and are overwritten at
    // the end with what the host delivers.
    const bool sideChainOnly = record.mSideChainInputChannelCount > 0 && record.mInputChannelCount == 0;
    record.mFrameCount = host.numSamples > 0 ? static_cast<uint32_t>(host.numSamples) : 0;
    const bool hasOutputs = host.numOutputs > 0 && host.outputs != nullptr;
    const bool hasInputs = host.numInputs > 0 && host.inputs != nullptr;
    uint32_t outputs = hasOutputs ? static_cast<uint32_t>(std::max(0, host.outputs[0].numChannels)) : 0;
    uint32_t inputs = 0;
    uint32_t sideChains = 0;
    const Steinberg::Vst::AudioBusBuffers* sideChainBus = nullptr;
    if (hasInputs)
    {
        if (sideChainOnly)
        {
            sideChains = static_cast<uint32_t>(std::max(0, host.inputs[0].numChannels));
            sideChainBus = &host.inputs[0];
        }
        else
        {
            inputs = static_cast<uint32_t>(std::max(0, host.inputs[0].numChannels));
            if (host.numInputs > 1)
            {
                sideChains = static_cast<uint32_t>(std::max(0, host.inputs[1].numChannels));
                sideChainBus = &host.inputs[1];
            }
        }
    }
    if (hasOutputs)
    {
        // A main input counts only with one or two channels and real 32-bit buffers. Otherwise the
        // engine is told that it has no input and its pointer array stays as it was.
        if (inputs > 0 && inputs <= 2 && host.inputs[0].channelBuffers32 != nullptr &&
            host.inputs[0].channelBuffers32[0] != nullptr && record.mInputs != nullptr)
        {
            for (uint32_t ch = 0; ch < inputs; ++ch)
                record.mInputs[ch] = host.inputs[0].channelBuffers32[ch];
        }
        else
        {
            inputs = 0;
        }
        // More than two output channels: the first two carry the
        // instrument, the others are left to the host's clearing.
        outputs = std::min<uint32_t>(outputs, 2);
        if (outputs > 0 && host.outputs[0].channelBuffers32 != nullptr && record.mOutputs != nullptr)
            for (uint32_t ch = 0; ch < outputs; ++ch)
                record.mOutputs[ch] = host.outputs[0].channelBuffers32[ch];
        else
            outputs = 0;
        if (sideChains > 0 && sideChains <= 2 && sideChainBus != nullptr &&
            sideChainBus->channelBuffers32 != nullptr && record.mSideChainInputs != nullptr)
            for (uint32_t ch = 0; ch < sideChains; ++ch)
                record.mSideChainInputs[ch] = sideChainBus->channelBuffers32[ch];
        else
            sideChains = 0;
    }
    else
    {
        // A host without outputs gets no inputs bound either, so the engine is offered no audio in
        // this block.
        inputs = 0;
        sideChains = 0;
    }
    // Example: a stereo output, a stereo main input and a mono side chain leave 2, 2 and 1 here; a
    // six-channel output is cut to 2.
    record.mInputChannelCount = inputs;
    record.mOutputChannelCount = outputs;
    record.mSideChainInputChannelCount = sideChains;
}

// The MIDI channel the plug-in listens to, 1..16, or 0 for all.
int32_t ProcessDataManager::SelectedMidiChannel() noexcept
{
    // 0 is also the answer whenever the parameter cannot be read, so in doubt notes of all
    // channels pass.
    int32_t selected = 0;
    const int64_t channelParam = mParams != nullptr ? mParams->GetMidiChannelParamId() : -1;
    if (channelParam >= 0 && mOwner != nullptr)
        if (IParametersModifier* values = mOwner->GetParametersModifier())
        {
            int32_t size = 0;
            const void* data = nullptr;
            values->GetParamData(static_cast<uint32_t>(channelParam), size, data);
            float selection = 0.0f;
            if (size == 4 && data != nullptr)
                std::memcpy(&selection, data, 4);
            if (std::isfinite(selection))
                selected = std::clamp(static_cast<int32_t>(16.0f * selection), 0, 16);
        }
    return selected;
}

// The host's note events as MIDI packets, as many as the block has room for.
void ProcessDataManager::TakeHostEvents(Steinberg::Vst::IEventList& events, VelkaroProcessData& record,
                                        uint32_t slot) noexcept
{
    // Each host event adds at most one packet, so cutting the count to the free room is enough.
    // With 10 places free and 14 events, the last 4 are dropped and counted.
    int32_t count = events.getEventCount();
    const int32_t room = static_cast<int32_t>(kBlockMidiCapacity - record.mEventCount);
    if (count > room)
    {
        mOverflows.mHostMidi.fetch_add(static_cast<uint64_t>(count - room), std::memory_order_relaxed);
        count = room;
    }
    const int32_t selected = SelectedMidiChannel();
    // The last valid frame, or 0 for an empty block. Offsets are clamped to it because the host's
    // number is not checked before.
    const int32_t lastFrame = std::max<int32_t>(0, static_cast<int32_t>(record.mFrameCount) - 1);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t channel = 0;
        VelkaroMIDIPacket packet{};
        if (!HostEventAsPacket(events, i, channel, packet))
            continue;
        packet.mSampleOffset = std::clamp<int32_t>(packet.mSampleOffset, 0, lastFrame);
        // selected counts channels from 1 and channel from 0, hence the + 1.
        if (selected == 0 || selected == channel + 1)
            ProcessMidiEventInSlots(slot, record, packet, false);
    }
}

// Keeps the notes of a block without audio for the next one that plays. They are stored in a fixed
// array without channel selection or transposition, which are applied when they are taken. Notes
// that no longer fit are dropped and counted.
void ProcessDataManager::CarryHostEvents(Steinberg::Vst::IEventList* events) noexcept
{
    if (events == nullptr)
        return;
    const int32_t count = events->getEventCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t channel = 0;
        VelkaroMIDIPacket packet{};
        if (!HostEventAsPacket(*events, i, channel, packet))
            continue;
        if (mCarriedHostMidiCount >= mCarriedHostMidi.size())
        {
            mOverflows.mHostMidi.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // The old offset belonged to a block that is over, so the note starts at the first frame.
        packet.mSampleOffset = 0;
        mCarriedHostMidi[mCarriedHostMidiCount++] = packet;
    }
}

// The carried notes, in their order, at the block's first frame; the MIDI
// channel selection of this block applies to them as to the block's own.
void ProcessDataManager::TakeCarriedHostEvents(VelkaroProcessData& record, uint32_t slot) noexcept
{
    // The list is read but not emptied, because each slot needs the same notes in its own set-up.
    // The mixer drops them once slot 0, the last to run, is done.
    if (mCarriedHostMidiCount == 0)
        return;
    const int32_t selected = SelectedMidiChannel();
    for (uint32_t i = 0; i < mCarriedHostMidiCount; ++i)
    {
        const VelkaroMIDIPacket& packet = mCarriedHostMidi[i];
        const int32_t channel = Midi::ChannelOf(packet.mData[0]);
        if (selected == 0 || selected == channel + 1)
            ProcessMidiEventInSlots(slot, record, packet, false);
    }
}

// Ends the record's ownership of its payloads: the audio thread passes them on for
// DeliverEngineOutput to free. It may run only after the engine has finished reading the data.
// Clearing count and pointer keeps a second call from releasing a payload twice.
void ProcessDataManager::ReleaseDataChanges(uint32_t slot, VelkaroProcessData& record) noexcept
{
    if (slot < kStorageSlotCount && record.mDataChanges != nullptr)
        for (uint32_t i = 0; i < record.mDataChangeCount; ++i)
            if (!mStorage[slot].mDataReleaseQueue->push(record.mDataChanges[i]))
                mOverflows.mDataRelease.fetch_add(1, std::memory_order_relaxed);
    record.mDataChangeCount = 0;
    record.mDataChanges = nullptr;
}

// change must already carry a plug-in parameter id, not an engine key, since the timer passes it
// to the plug-in object as it is. A full queue drops the change and counts it.
bool ProcessDataManager::AddParameterPacketOnOutputQueue(uint32_t slot,
                                                         const ParamValueChange& change) noexcept
{
    if (slot >= kStorageSlotCount || !mStorage[slot].mParamOutputQueue->push(change))
    {
        mOverflows.mParamOutput.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Runs on the audio thread after the slot's engine, with the slot still held. Everything the
// engine wrote is copied or queued here, because the record's lists are reused by the next set-up.
bool ProcessDataManager::TearDownVelkaroProcessData(uint32_t slot, VelkaroProcessData& record,
                                                    Steinberg::Vst::ProcessData& host,
                                                    PlugInsManager& slots) noexcept
{
    if (slot >= slots.GetSlotCount() || slot >= kStorageSlotCount)
        return false;
    SlotStorage& storage = mStorage[slot];
    PlugInHandler* handler = slots.GetHandler(slot);
    QueueEngineNotifications(slot, storage, record);
    OutputMidiManager* hardware = mOutputMidi.load(std::memory_order_acquire);
    QueueEngineValues(slot, storage, record, handler, hardware);
    // The engine has finished with the input data, so it can go back to be freed.
    ReleaseDataChanges(slot, record);
    if (handler != nullptr)
        NoteHandlerRefusals(storage, *handler);
    PushFeedbackStreams(slot, record);
    if (host.outputEvents != nullptr && IsMidiOutputEnabled() && record.mOutputEvents != nullptr)
        SendOutputNotes(*host.outputEvents, record);
    PushKeyboardDisplay(slot, record);
    // Last, so that one wake-up covers both the engine's values and the keyboard notes queued
    // above.
    if (hardware != nullptr)
        hardware->WakeUpIfPending();
    return true;
}

// Notifications: only as many as the queue has room for are taken.
void ProcessDataManager::QueueEngineNotifications(uint32_t slot, SlotStorage& storage,
                                                  VelkaroProcessData& record) noexcept
{
    if (record.mOutputNotifications != nullptr && mParams != nullptr)
    {
        const uint32_t count = record.mOutputNotificationCount;
        // Room is checked before any payload is stored. QueueEngineNotification can then count on
        // its push, and no payload ends up stored without a message that would release it. With
        // room for 5 of 8 notifications, the last 3 are dropped and counted.
        const uint32_t room = static_cast<uint32_t>(storage.mMessageOutputQueue->write_available());
        const uint32_t taken = std::min(count, room);
        if (taken < count)
            mOverflows.mNotifications.fetch_add(count - taken, std::memory_order_relaxed);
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
    // Null when the ring has no place for this size. The message has to remember which store the
    // payload came from, because the two are given back in different ways.
    void* payload = storage.mPayloads.Allocate(size);
    if (payload == nullptr)
    {
        HostingParamInfo info;
        if (mParams->Describe(id, info) && info.canLoseMessageFromProcessor)
        {
            mOverflows.mNotificationPayloads.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        payload = storage.mLargePayloads.Take(size);
        fromRing = false;
        if (payload == nullptr)
        {
            mOverflows.mLargePayloads.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    if (size > 0 && notification.mData != nullptr)
        std::memcpy(payload, notification.mData, size);
    // Exactly one of the two origin marks is set, and DeliverEngineOutput picks the way of release
    // by them.
    storage.mMessageOutputQueue->push(OutputMessage{id, fromRing, !fromRing, size, payload});
}

// The engine's values, as plug-in parameter values, until the output queue
// is full; the timer lets the queue take values again once it has read it.
void ProcessDataManager::QueueEngineValues(uint32_t slot, SlotStorage& storage, VelkaroProcessData& record,
                                           const PlugInHandler* handler, OutputMidiManager* hardware) noexcept
{
    // Once the queue has overflowed, later blocks' values are skipped without trying until the
    // timer has read the queue. An overflow is thus counted once for the full spell and not for
    // each value.
    if (storage.mParamOutputFull.load(std::memory_order_acquire) == 0 &&
        record.mOutputParamChanges != nullptr && mParams != nullptr)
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
                mOverflows.mMissingHandlers.fetch_add(1, std::memory_order_relaxed);
            else if (described)
            {
                PlugInHandler::MappingFault fault;
                // Turns the engine's value back into the plug-in's range. A fault in the mapping
                // is recorded, but the value that comes back is still sent on.
                value = handler->ScaleIProcessorValueToParam(info.engine, value, &fault);
                if (fault.mKind != PlugInHandler::MappingFault::Kind::None)
                    NoteMappingFault(id, fault);
            }
            const ParamValueChange out{id, change.mSampleOffset, value};
            if (!storage.mParamOutputQueue->push(out))
            {
                mOverflows.mParamOutput.fetch_add(1, std::memory_order_relaxed);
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
    // The handler's counters run on from block to block, so only the difference is added: 5 seen
    // before and 8 now adds 3. The seen value is kept per slot, while the totals are shared by all
    // slots.
    const uint64_t rejections = rebufferizer.GetRejectionCount();
    if (rejections != storage.mSeenRebufferRejections)
    {
        mOverflows.mLastRebufferRejection.store(static_cast<int>(rebufferizer.GetLastRejection()),
                                                std::memory_order_relaxed);
        mOverflows.mLastRebufferGiven.store(rebufferizer.GetLastRejectedCount(), std::memory_order_relaxed);
        mOverflows.mLastRebufferConfigured.store(rebufferizer.GetLastConfiguredCount(),
                                                 std::memory_order_relaxed);
        mOverflows.mRebufferRejections.fetch_add(rejections - storage.mSeenRebufferRejections,
                                                 std::memory_order_relaxed);
        storage.mSeenRebufferRejections = rejections;
    }
    const PlugInHandler::MissingOutputs missing = handler.GetMissingOutputs();
    if (missing.mBlocks != storage.mSeenMissingOutputBlocks)
    {
        mOverflows.mLastMissingOutputChannel.store(missing.mChannel, std::memory_order_relaxed);
        mOverflows.mLastMissingOutputChannelCount.store(missing.mChannelCount, std::memory_order_relaxed);
        mOverflows.mMissingOutputBlocks.fetch_add(missing.mBlocks - storage.mSeenMissingOutputBlocks,
                                                  std::memory_order_relaxed);
        storage.mSeenMissingOutputBlocks = missing.mBlocks;
    }
}

// Each feedback stream's block goes into its ring.
void ProcessDataManager::PushFeedbackStreams(uint32_t slot, const VelkaroProcessData& record) noexcept
{
    const auto& rings = mFeedbackBuffers[slot];
    // With more streams than rings nothing is pushed for this block, and the mismatch is counted.
    // A null stream is skipped on its own.
    if (record.mAuxOutputChannelCount > rings.size())
        mOverflows.mFeedbackStreams.fetch_add(1, std::memory_order_relaxed);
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
    // The kind depends on status and velocity together, so a note-on with velocity 0 reaches the
    // host as a note-off.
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
        // In VST 3 a note id of -1 means that no id is given, and the host matches the note by
        // channel and pitch.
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
    // The same limit as for incoming notes: the last frame, or 0 for an empty block.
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
    // Lights keys from both the notes the engine put out and those it was given. mKeyboard is one
    // table for all slots, so this may run on one thread at a time, which holds because the audio
    // thread does every slot's tear-down.
    if (mParams == nullptr || slot >= kProcessorSlotCount)
        return;
    const int64_t first = mParams->GetReservedParamId(slot, kReservedKeyboardNote1);
    const int64_t first0 = slot == 0 ? first : mParams->GetReservedParamId(0, kReservedKeyboardNote1);
    if (first < 0 || first0 < 0)
        return;
    // One entry per key: several notes on the same key within a block collapse into the last one,
    // which keeps the load on the output queue low.
    for (ParamValueChange& key : mKeyboard)
        key = ParamValueChange{kNoParamId, 0, 0.0f};
    OutputMidiManager* hardware = mOutputMidi.load(std::memory_order_acquire);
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
            // Notes of slots 1 and 2 carry the transposed key. The table of played notes leads
            // back to the pressed one: if 60 was sent on as 50, key 60 lights up. When no entry
            // matches, the note's own key is used.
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
    // The input events come second, so for a key found in both lists the input note decides what
    // is shown.
    light(record.mOutputEvents, record.mOutputEventCount);
    light(record.mEvents, record.mEventCount);
    for (uint32_t key = 0; key < kKeyboardKeyCount; ++key)
    {
        if (mKeyboard[key].mId == kNoParamId)
            continue;
        AddParameterPacketOnOutputQueue(slot, mKeyboard[key]);
        if (hardware != nullptr && (hardware->IsHardwareFeedbackOn() || hardware->ShouldForwardNotes()))
            hardware->AddParameterPacketOnAudioMidiOutputQueue(mKeyboard[key]);
        // Slot 0's keyboard shows the parts' notes too: the same key and value under slot 0's id.
        // The message still travels in this slot's queue, which the timer reads like the others.
        if (slot != 0)
            AddParameterPacketOnOutputQueue(
                slot, ParamValueChange{static_cast<uint32_t>(first0) + key, 0, mKeyboard[key].mValue});
    }
}

// Runs on the timer and turns the audio side's counters into log lines. The counters only grow;
// mReported keeps the value at the last report, so each line gives the increase: from 10 to 13
// logs 3, and no change logs nothing.
void ProcessDataManager::ReportOverflows()
{
    CLog& log = GetLogger();
    const auto report = [&log](const std::atomic<uint64_t>& now, std::atomic<uint64_t>& seen,
                               const char* category, const char* text)
    {
        // Loaded once, so an increase during the report is neither lost nor counted twice; it
        // appears at the next tick.
        const uint64_t current = now.load(std::memory_order_relaxed);
        const uint64_t before = seen.exchange(current, std::memory_order_relaxed);
        if (current != before)
            log.Log(category, CLog::Error, text, " (", current - before, ")");
    };
    report(mOverflows.mHostMidi, mReported.mHostMidi, "process",
           "too many midi messages in input, overflow, some message are ignored");
    report(mOverflows.mValueList, mReported.mValueList, "process",
           "too many param messages in input, overflow");
    report(mOverflows.mNotifications, mReported.mNotifications, "process",
           "overflow too many output messages");
    report(mOverflows.mNotificationPayloads, mReported.mNotificationPayloads, "process",
           "engine notification dropped: its payload does not fit the payload ring");
    report(mOverflows.mLargePayloads, mReported.mLargePayloads, "process",
           "engine notification dropped: no free block holds its payload");
    {
        // Written out instead of using report, because the line also names the last unknown id.
        // Several different ids may stand behind the count.
        const uint64_t current = mOverflows.mUnknownEngineIds.load(std::memory_order_relaxed);
        const uint64_t before = mReported.mUnknownEngineIds.exchange(current, std::memory_order_relaxed);
        if (before != current)
            log.Log("parameters", CLog::Error,
                    "Audio Engine parameter not found on processor (ProcessorParamId =",
                    mOverflows.mLastUnknownEngineId.load(std::memory_order_relaxed), ") (", current - before,
                    ")");
    }
    report(mOverflows.mMissingHandlers, mReported.mMissingHandlers, "process", "invalid processor slot id");
    {
        // Written as the handler's own messages of type 2 are (category
        // "external", level error), with the number of blocks refused.
        const uint64_t current = mOverflows.mMissingOutputBlocks.load(std::memory_order_relaxed);
        const uint64_t before = mReported.mMissingOutputBlocks.exchange(current, std::memory_order_relaxed);
        if (before != current)
        {
            const int32_t channel = mOverflows.mLastMissingOutputChannel.load(std::memory_order_relaxed);
            const std::string counts = " (" + std::to_string(current - before) + ")";
            // A negative channel means that the refusal had no particular channel to name;
            // otherwise the line gives the channel and the number of channels expected.
            if (channel < 0)
                log.Log("external", CLog::Error, "Ctor failed or no output channel", counts);
            else
                log.Log("external", CLog::Error, "Output channel ", channel, " empty (",
                        mOverflows.mLastMissingOutputChannelCount.load(std::memory_order_relaxed),
                        " should have been allocated)", counts);
        }
    }
    {
        const uint64_t current = mOverflows.mRebufferRejections.load(std::memory_order_relaxed);
        const uint64_t before = mReported.mRebufferRejections.exchange(current, std::memory_order_relaxed);
        if (before != current)
        {
            // The figures are those of the latest refusal, while the count covers all refusals
            // since the last report, of whichever slot.
            const uint32_t given = mOverflows.mLastRebufferGiven.load(std::memory_order_relaxed);
            const uint32_t configured = mOverflows.mLastRebufferConfigured.load(std::memory_order_relaxed);
            const auto why = static_cast<Rebufferizer::Rejection>(
                mOverflows.mLastRebufferRejection.load(std::memory_order_relaxed));
            const std::string counts = " (" + std::to_string(current - before) + ")";
            switch (why)
            {
            case Rebufferizer::Rejection::TooManyInputs:
                log.Log("process", CLog::Error, "Data input (", given, ") bigger than rebufferizer init (",
                        configured, ")", counts);
                break;
            case Rebufferizer::Rejection::TooManyOutputs:
                log.Log("process", CLog::Error, "Data output (", given, ") bigger than rebufferizer init (",
                        configured, ")", counts);
                break;
            case Rebufferizer::Rejection::FeedbackCountMismatch:
                log.Log("process", CLog::Error, "Data feedback (", given,
                        ") not equal to rebufferizer init (", configured, ")", counts);
                break;
            default:
                log.Log("process", CLog::Error, "rebufferizer used before its initialisation", counts);
                break;
            }
        }
    }
    {
        const uint64_t current = mOverflows.mLongHostBlocks.load(std::memory_order_relaxed);
        const uint64_t before = mReported.mLongHostBlocks.exchange(current, std::memory_order_relaxed);
        if (before != current)
            log.Log("process", CLog::Error, "PlugInsMixer : the requested buffer period is too high : ",
                    mOverflows.mLastLongHostBlockFrames.load(std::memory_order_relaxed), " (",
                    current - before, ")");
    }
    report(mOverflows.mParamOutput, mReported.mParamOutput, "parameters",
           "No more space available in the parameter output queue");
    report(mOverflows.mDataRelease, mReported.mDataRelease, "process",
           "data release queue full, payloads lost");
    report(mOverflows.mUnboundParams, mReported.mUnboundParams, "process",
           "can't forward parameter as it was not connected to a processor param");
    report(mOverflows.mFeedbackStreams, mReported.mFeedbackStreams, "param",
           "Too many feedback streams in the engine");
    {
        // Acquire pairs with the release in NoteMappingFault, so once a new count is seen, the
        // details of the fault it counts have been written too.
        const uint64_t current = mOverflows.mMappingFaults.load(std::memory_order_acquire);
        const uint64_t before = mReported.mMappingFaults.exchange(current, std::memory_order_relaxed);
        if (before != current)
        {
            using Fault = PlugInHandler::MappingFault;
            Fault fault;
            fault.mKind =
                static_cast<Fault::Kind>(mOverflows.mLastMappingKind.load(std::memory_order_relaxed));
            fault.mKey = mOverflows.mLastMappingKey.load(std::memory_order_relaxed);
            fault.mItem = mOverflows.mLastMappingItem.load(std::memory_order_relaxed);
            fault.mItems = mOverflows.mLastMappingItems.load(std::memory_order_relaxed);
            fault.mValue = mOverflows.mLastMappingValue.load(std::memory_order_relaxed);
            fault.mValuesNb = mOverflows.mLastMappingValuesNb.load(std::memory_order_relaxed);
            fault.mValueCount = mOverflows.mLastMappingValueCount.load(std::memory_order_relaxed);
            HostingParamInfo info;
            std::string name;
            if (mParams != nullptr &&
                mParams->Describe(mOverflows.mLastMappingParam.load(std::memory_order_relaxed), info))
                name = std::string(info.name);
            // Logged with the parameter's name, or with an empty one if the id cannot be
            // described. Only the two kinds tested below get a second line with the count.
            PlugInHandler::LogMappingFault(fault, name);
            if (fault.mKind == Fault::Kind::NoItem || fault.mKind == Fault::Kind::ItemValueOutside)
                log.Log("parameters", CLog::Error, "PlugInHandler [ CreateParameterPacket ] couldnot map (",
                        current - before, ")");
        }
    }
}

void ProcessDataManager::NoteMappingFault(uint32_t id, const PlugInHandler::MappingFault& fault) noexcept
{
    // The audio thread keeps the last fault for the timer's log line; a
    // fault written while the timer reads may mix two faults' numbers, which
    // only blurs a diagnostic.
    mOverflows.mLastMappingParam.store(id, std::memory_order_relaxed);
    mOverflows.mLastMappingKind.store(static_cast<uint8_t>(fault.mKind), std::memory_order_relaxed);
    mOverflows.mLastMappingKey.store(fault.mKey, std::memory_order_relaxed);
    mOverflows.mLastMappingItem.store(fault.mItem, std::memory_order_relaxed);
    mOverflows.mLastMappingItems.store(fault.mItems, std::memory_order_relaxed);
    mOverflows.mLastMappingValue.store(fault.mValue, std::memory_order_relaxed);
    mOverflows.mLastMappingValuesNb.store(fault.mValuesNb, std::memory_order_relaxed);
    mOverflows.mLastMappingValueCount.store(fault.mValueCount, std::memory_order_relaxed);
    // The count goes up last and with release order, so the timer cannot see the new count without
    // the fields above.
    mOverflows.mMappingFaults.fetch_add(1, std::memory_order_release);
}

void ProcessDataManager::timerCallback()
{
    CLog& log = GetLogger();
    if (!IsSetUp())
        log.Log("message", CLog::Error, "you need to call setup first");
    log.Log("message", CLog::Debug, "run ProcessDataManager::timerCallback");
    // Until the owner is ready nothing is taken from the queues, so output waits there and is not
    // lost to an owner that cannot use it yet.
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
    ReportOverflows();
    if (IsSetUp())
        mOwner->OnProcessDataTimer();
}

// One slot's share of a tick: used payloads are freed, then messages and then values go to the
// plug-in object. An exception leaves the rest queued for the next tick.
void ProcessDataManager::DeliverEngineOutput(SlotStorage& storage)
{
    ParamDataChange released{};
    for (uint32_t n = 0; n < kDataReleasesPerTick && storage.mDataReleaseQueue->pop(released); ++n)
        ProcessDataFreePayload(released.mData);
    OutputMessage message;
    uint32_t delivered = 0;
    // The limit and the set-up state are tested before the pop, so no message is taken that is not
    // going to be delivered.
    while (delivered < kMessagesPerTick && IsSetUp() && storage.mMessageOutputQueue->pop(message))
    {
        // Checked before use: the ring has to give its payloads back in the order in which they
        // were allocated, and the queue delivers them in that order.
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
                ProcessDataFreePayload(message.mPayload);
        };
        try
        {
            mOwner->SetParamDataFromEngine(message.mParamId, message.mPayload,
                                           static_cast<uint32_t>(message.mSize));
        }
        catch (...)
        {
            // Given back and thrown again: timerCallback logs the exception, and the store does
            // not lose the space.
            giveBack();
            throw;
        }
        giveBack();
        ++delivered;
    }
    // The limit was reached, so more messages may be waiting; they keep their order and follow at
    // the next tick.
    if (delivered == kMessagesPerTick)
        GetLogger().Log("message", CLog::Error, "assert fail  => ", "nb_messages_max >= 0", "\n",
                        "at file : ", "ProcessDataManager", " +", __LINE__, "\n",
                        "ProcessDataManager:", __LINE__, " [ timerCallback ] ",
                        "too many messages pushed on mMessageOutputQueue by audioengine");
    ParamValueChange value{};
    for (uint32_t n = 0; n < kParamOutputsPerTick && storage.mParamOutputQueue->pop(value); ++n)
        mOwner->SetParamValueFromEngine(value.mId, value.mValue);
    // Only after values have been read is the audio thread allowed to queue again. If a message
    // above throws, the flag stays as it is until a later tick gets this far.
    storage.mParamOutputFull.store(0, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
