/*
 * Carries parameter values, data values and MIDI between the threads that set them and the engine
 * runs of each slot, with a set of queues, block lists and a value cache per slot. A value sent
 * from outside is checked against its description, then goes into the slot's queue while
 * processing runs, or straight to the engine before that. For a host block, the record's lists are
 * emptied and its buses bound first, then parameters, queued MIDI, carried events and the block's
 * own events are taken in that order. Data payloads are heap arrays whose ownership moves with the
 * queue entry. After a block they pass through a release queue instead of being freed on the spot.
 * The description table and the owner are needed by much of this, and the methods that use them
 * check for null.
 */
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/MidiBytes.h"
#include "wrapperlib/interfaces/IParametersModifier.h"
#include "wrapperlib/interfaces/IRuntimeMidiAssignments.h"
#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkaro::WrapperLib
{

using Processor::ParamDataChange;
using Processor::ParamValueChange;
using Processor::VelkaroMIDIPacket;
using Processor::VelkaroProcessData;

namespace
{

// Room of the macro fan-out's working lists: targets of one macro value, and
// base values of every mapped parameter.
constexpr std::size_t kMappedValueCapacity = 4096;

} // namespace

// Counterpart of the new uint8_t[] in PushParamDataFromProcessorNotify. The cast back to the
// allocated type is required, because deleting through a void pointer is undefined. A null payload
// is harmless here, as delete[] ignores it.
void ProcessDataManager::FreePayload(void* payload) noexcept
{
    delete[] static_cast<uint8_t*>(payload);
}

// Block lists and queues get their full capacity here, so the block path only fills and empties
// them. The wake watch and the timer are started last, once the storage of every slot exists.
ProcessDataManager::ProcessDataManager()
{
    for (SlotStorage& storage : mStorage)
    {
        storage.mValueChanges = ZeroedArray<ParamValueChange>(kBlockValueChangeCapacity);
        storage.mDataChanges = ZeroedArray<ParamDataChange>(kBlockDataChangeCapacity);
        storage.mMidi = ZeroedArray<VelkaroMIDIPacket>(kBlockMidiCapacity);
        storage.mOutputMidi = ZeroedArray<VelkaroMIDIPacket>(kBlockOutputMidiCapacity);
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
    // Reserved up front so that these working lists can be filled up to this size without a
    // reallocation.
    mLinkedIds.reserve(100);
    mCollected.reserve(kBlockValueChangeCapacity);
    mBaseValues.reserve(kMappedValueCapacity);
    mMappedValues.reserve(kMappedValueCapacity);
    mKeptValues.reserve(kMappedValueCapacity);
    for (ParamValueChange& key : mKeyboard)
        key = ParamValueChange{kNoParamId, 0, 0.0f};
    WatchTickWake();
    startTimer(kActiveTickMs);
}

// The timer and the wake watch are detached before the queues are emptied. The emptying has to be
// explicit, because queue entries hold plain pointers and destroying a queue would not free the
// payloads still in it.
ProcessDataManager::~ProcessDataManager()
{
    GetLogger().Log("exit", CLog::Debug, "In : ProcessDataManager~ProcessDataManager ", __LINE__);
    DetachTimer();
    UnwatchTickWake();
    for (uint32_t slot = 0; slot < kStorageSlotCount; ++slot)
        ClearSlotQueues(slot);
    GetLogger().Log("exit", CLog::Debug, "Out : ProcessDataManager~ProcessDataManager ", __LINE__);
}

// A second call is logged as an error but still takes effect and replaces the owner. Passing null
// marks the manager as not set up. The owner is written before the release store, so a thread that
// reads the flag with acquire and finds it true also sees the owner.
void ProcessDataManager::SetUp(IProcessDataOwner* owner)
{
    if (mOwner != nullptr)
        GetLogger().Log("internal", CLog::Error, "ProcessDataManager:", __LINE__, " [ SetUp ] ",
                        "second call to this function processDataManager::SetUp should not happen");
    mOwner = owner;
    mSetUp.store(owner != nullptr, std::memory_order_release);
}

// Growing keeps the existing buffers and creates the new ones: going from 2 to 4 keeps the first
// two, adds two, and gives the rate to all four. Shrinking destroys the buffers past the new
// count, so pointers to them from GetFeedbackStream must no longer be used.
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
        if (!buffer)
            buffer = std::make_unique<FeedbackStreamBuffer>();
        buffer->SetSampleRate(sampleRate);
    }
}

// There is no null check in the loop: it relies on SetFeedbackStreamCount having filled every
// entry it added.
void ProcessDataManager::SetFeedbackStreamsSampleRate(float sampleRate)
{
    mFeedbackRate = sampleRate;
    for (auto& buffers : mFeedbackBuffers)
        for (auto& buffer : buffers)
            buffer->SetSampleRate(sampleRate);
}

// The pointer is borrowed, the manager keeps ownership. A slot or stream out of range gives null.
FeedbackStreamBuffer* ProcessDataManager::GetFeedbackStream(uint32_t slot, uint32_t stream) const noexcept
{
    if (slot >= kStorageSlotCount || stream >= mFeedbackBuffers[slot].size())
        return nullptr;
    return mFeedbackBuffers[slot][stream].get();
}

uint32_t ProcessDataManager::GetFeedbackStreamCount(uint32_t slot) const noexcept
{
    return slot < kStorageSlotCount ? mFeedbackStreams[slot] : 0;
}

// Builds a complete new cache for the slot, filled from the owner's current values where there are
// any, and only then makes it visible to other threads. Without an instrument in the slot the
// present cache stays as it is.
void ProcessDataManager::InitSlotParameterCache(uint32_t slot)
{
    if (slot >= kProcessorSlotCount || mParams == nullptr || !mParams->SlotHasInstrument(slot))
        return;
    SlotStorage& storage = mStorage[slot];
    IParametersModifier* values = mOwner != nullptr ? mOwner->GetParametersModifier() : nullptr;
    auto mirror = std::make_unique<SlotStorage::Mirror>();
    // Atomics can be neither copied nor moved, so the vectors are constructed at their final size
    // and moved in whole; they cannot be resized later.
    mirror->mVst = std::vector<std::atomic<float>>(mParams->GetVstParamCount(slot));
    mirror->mInternal = std::vector<std::atomic<float>>(mParams->GetInternalParamCount(slot));
    for (auto& entry : mirror->mVst)
        entry.store(0.0f, std::memory_order_relaxed);
    for (auto& entry : mirror->mInternal)
        entry.store(0.0f, std::memory_order_relaxed);
    if (values != nullptr)
    {
        for (uint32_t i = 0; i < mirror->mVst.size(); ++i)
            mirror->mVst[i].store(values->GetParamValue(HostingMakeParamId(slot, i, false)),
                                  std::memory_order_relaxed);
        for (uint32_t i = 0; i < mirror->mInternal.size(); ++i)
        {
            int32_t size = 0;
            const void* data = nullptr;
            values->GetParamData(HostingMakeParamId(slot, i, true), size, data);
            float value = 0.0f;
            // Internal parameters are read as raw data. Those of exactly four bytes are taken as a
            // float, and those of another size keep 0 in the cache.
            if (size == 4 && data != nullptr)
            {
                std::memcpy(&value, data, 4);
                mirror->mInternal[i].store(value, std::memory_order_relaxed);
            }
        }
    }
    // The order matters. The new cache is published first, with release, so a thread that loads
    // the pointer with acquire sees it filled. The one it replaces is then kept as retired,
    // because another thread may have loaded its pointer just before. It is destroyed by the next
    // call for this slot, so a loaded pointer must not be kept for longer than one access.
    storage.mMirror.store(mirror.get(), std::memory_order_release);
    storage.mRetiredMirror = std::move(storage.mPublishedMirror);
    storage.mPublishedMirror = std::move(mirror);
    uint32_t id = 0;
    // Both ids are looked up in slot 0, whichever slot is being initialised.
    mAllSoundsOffId.store(mParams->FindParamIdByName(0, "VST3_CtrlAllSoundsOff", id) ? id : -1,
                          std::memory_order_relaxed);
    mAllNotesOffId.store(mParams->FindParamIdByName(0, "VST3_CtrlAllNotesOff", id) ? id : -1,
                         std::memory_order_relaxed);
}

// A write for an unknown slot, an index past the end or a slot without a cache is dropped
// silently. Relaxed order is enough for the entry, as each value stands alone; the acquire on the
// pointer is what makes the vectors themselves visible.
void ProcessDataManager::SetCachedParamValue(uint32_t id, float value) noexcept
{
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount)
        return;
    SlotStorage::Mirror* mirror = mStorage[slot].mMirror.load(std::memory_order_acquire);
    if (mirror == nullptr)
        return;
    std::vector<std::atomic<float>>& entries = HostingIsInternalParam(id) ? mirror->mInternal : mirror->mVst;
    const uint32_t index = HostingIndexOfParam(id);
    if (index < entries.size())
        entries[index].store(value, std::memory_order_relaxed);
}

// Returns 0 when there is nothing cached for the id, which a caller cannot tell from a cached
// value of 0.
float ProcessDataManager::GetCachedParamValue(uint32_t id) const noexcept
{
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount)
        return 0.0f;
    const SlotStorage::Mirror* mirror = mStorage[slot].mMirror.load(std::memory_order_acquire);
    if (mirror == nullptr)
        return 0.0f;
    const std::vector<std::atomic<float>>& entries =
        HostingIsInternalParam(id) ? mirror->mInternal : mirror->mVst;
    const uint32_t index = HostingIndexOfParam(id);
    return index < entries.size() ? entries[index].load(std::memory_order_relaxed) : 0.0f;
}

// Turns the 0 to 1 value of a reserved parameter into an item number. On the early returns item is
// left untouched, so the caller must give it a usable value beforehand; a parameter without items
// sets it to 0.
void ProcessDataManager::GetReservedParamItem(int32_t& item, uint32_t reservedIndex,
                                              bool centred) const noexcept
{
    if (reservedIndex > 46 || mOwner == nullptr || mParams == nullptr)
        return;
    // Kept as a signed 64-bit value until it is tested, since a negative result means there is no
    // such parameter and a cast to uint32_t would hide that.
    const int64_t id = mParams->GetReservedParamId(0, reservedIndex);
    if (id < 0)
        return;
    IParametersModifier* values = mOwner->GetParametersModifier();
    HostingParamInfo info;
    if (values == nullptr || !mParams->Describe(static_cast<uint32_t>(id), info))
        return;
    // An internal parameter whose data is not four bytes long keeps this -1, which the clamp below
    // turns into item 0.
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
    // Converting NaN or infinity to an integer is undefined, so such a value counts as 0.
    const float x = std::isfinite(value) ? value : 0.0f;
    // With 5 items, 0.5 gives 2.5 and so item 2, while 1.0 gives 5 and is clamped to 4, the last
    // item.
    item = std::clamp(static_cast<int32_t>(x * static_cast<float>(items)), 0, items - 1);
    // Shifts the range so that the middle item becomes 0: 5 items run from -2 to 2. An even count
    // has no exact middle, so 4 items run from -1 to 2.
    if (centred)
        item -= (items - 1) / 2;
}

void ProcessDataManager::ResetTakeoverState() noexcept
{
    if (mOwner != nullptr)
        if (IRuntimeMidiAssignments* midi = mOwner->GetMidiAssignments())
            midi->ResetTakeoverState();
}

bool ProcessDataManager::GetTakeoverJumpOption() const noexcept
{
    if (mOwner == nullptr)
        return false;
    IRuntimeMidiAssignments* midi = mOwner->GetMidiAssignments();
    return midi != nullptr && midi->GetTakeoverJumpOption();
}

void ProcessDataManager::SetTakeoverJumpOption(bool jump) noexcept
{
    if (mOwner != nullptr)
        if (IRuntimeMidiAssignments* midi = mOwner->GetMidiAssignments())
            midi->SetTakeoverJumpOption(jump);
}

// Empties the slot's queues and frees the payloads that still belong to their entries. The played
// notes are forgotten as well, so the slot starts with no note remembered.
void ProcessDataManager::ClearSlotQueues(uint32_t slot)
{
    if (slot >= kStorageSlotCount)
        return;
    SlotStorage& storage = mStorage[slot];
    ParamDataChange data{};
    while (storage.mMessageInputQueue->pop(data))
        FreePayload(data.mData);
    while (storage.mDataReleaseQueue->pop(data))
        FreePayload(data.mData);
    OutputMessage message;
    while (storage.mMessageOutputQueue->pop(message))
        if (!message.mFromRing && !message.mFromPool)
            FreePayload(message.mPayload);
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
    storage.mPlayedNotes.fill(kNoRememberedNote);
}

// Sends one value towards the slot's engine. True does not always mean that the engine received
// something: parameters that are only shown, and untransmitted ones that are not keyboard keys,
// are accepted without being sent. False means the id, the size, the binding or the delivery
// failed.
bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t id, const void* data, uint32_t size,
                                                          PlugInsManager& slots)
{
    CLog& log = GetLogger();
    // Only logged, the call goes on. Without an owner, processing counts as not started further
    // down, so the value is then given to the engine directly.
    if (!IsSetUp())
        log.Log("message", CLog::Error, "you need to call setup first to use the base processor ptr");
    const uint32_t slot = HostingSlotOfParam(id);
    if (slot >= kProcessorSlotCount || mParams == nullptr)
    {
        log.Log("internal", CLog::Error, "ProcessDataManager:", __LINE__,
                " [ PushParamDataFromProcessorNotify ] ", "out of range param id ", id,
                "\n[LOG] ## slot_id = ", slot);
        return false;
    }
    HostingParamInfo info;
    if (!mParams->Describe(id, info) || info.name.empty())
    {
        log.Log("internal", CLog::Error, "ProcessDataManager:", __LINE__,
                " [ PushParamDataFromProcessorNotify ] ",
                "message could not be delivered because descriptor does not exist for param ", id);
        return false;
    }
    if (info.shownOnly)
        return true;
    // Parameters that are not transmitted have one use here: the block of keyboard keys, starting
    // at a reserved id, is turned into MIDI notes. The offset from the first key is the note
    // number, so firstKey + 60 plays note 60.
    if (!info.transmittedToProcessor)
    {
        const int64_t firstKey = mParams->GetReservedParamId(slot, kReservedKeyboardNote1);
        if (firstKey >= 0 && id >= firstKey && id < firstKey + kKeyboardKeyCount && data != nullptr &&
            size >= 4)
        {
            float value = 0.0f;
            std::memcpy(&value, data, 4);
            // The fraction is cut off: 1.0 gives velocity 127, 0.5 gives 63, and a value below
            // 1/127 gives 0, which makes the packet a note-off.
            const int velocity =
                static_cast<int>(std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f) * 127.0f);
            const VelkaroMIDIPacket packet = Processor::MakeMidiPacket(
                Midi::NoteStatus((velocity & 0xFF) != 0, 0), static_cast<uint8_t>(id - firstKey),
                static_cast<uint8_t>(velocity & 0x7F));
            // A key of slot 0 is queued for every storage slot, while a key of another slot
            // reaches that slot alone.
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
    // Data longer than the described size is refused unless the parameter may vary in length.
    // Shorter data passes here; float values have their own minimum of four bytes below.
    if (info.defaultSize < size && !info.variableSize)
    {
        log.Log("internal", CLog::Error, "ProcessDataManager:", __LINE__,
                " [ PushParamDataFromProcessorNotify ] ", "message and data size are not coherent for param ",
                info.name);
        return false;
    }
    PlugInHandler* handler = slots.GetHandler(slot);
    // Decides the route for both kinds of value: queued for the next block once processing has
    // started, otherwise set in the engine at once, as no block would be emptying the queue.
    const bool started = mOwner != nullptr && mOwner->HasProcessingStarted();
    if (info.floatValue)
    {
        float value = 0.0f;
        if (data == nullptr || size < 4)
        {
            log.Log("internal", CLog::Error, "ProcessDataManager:", __LINE__,
                    " [ PushParamDataFromProcessorNotify ] ",
                    "message and data size are not coherent for param ", info.name);
            return false;
        }
        std::memcpy(&value, data, 4);
        // The packet carries the engine's own id and value as made from the description, whereas
        // the cache further down is given the value as it was passed in.
        ParamValueChange packet{};
        if (handler == nullptr || !handler->CreateParameterPacket(info.engine, packet, value, info.name))
        {
            log.Log("message", CLog::Error,
                    "PushParamDataFromProcessorNotify CreateParamPacket failed for param ", info.name);
            return false;
        }
        log.Log("parameters", CLog::Info, "Controller::pushToProcessQueue (", info.name, ") ", value);
        // What reaches the engine is what a relative controller or a
        // takeover starts from next, whoever sent it.
        SetCachedParamValue(id, value);
        if (!started)
            return slots.SetEngineParameter(slot, packet.mId, packet.mValue);
        log.Log("message", CLog::Debug, " Push on param queue ", info.name, " = ", value);
        if (mStorage[slot].mParamInputQueue->push(packet))
            return true;
        // The queue is full, so this thread empties it into the engine and sets the new value
        // last. Setting the new value alone would let the older queued ones overwrite it in the
        // next block.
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
    // Nothing is queued on this route, so the caller's bytes are passed on without a copy.
    if (!started)
        return slots.SetEngineParameterData(slot, info.engine.engineKey, data, size);
    // The queued entry outlives this call, so it needs its own copy of the caller's bytes. At
    // least one byte is allocated, so an empty value also has a payload.
    auto* copy = new uint8_t[size > 0 ? size : 1];
    if (size > 0 && data != nullptr)
        std::memcpy(copy, data, size);
    log.Log("message", CLog::Debug, " Push on message queue ", info.name, " : data ");
    // A successful push hands the copy over to whoever pops the entry, and it must not be touched
    // after that. When the push fails the copy still belongs to this method, which frees it below
    // after the direct delivery, whether or not that succeeded.
    if (mStorage[slot].mMessageInputQueue->push(ParamDataChange{info.engine.engineKey, 0, size, copy}))
        return true;
    const uint32_t key = info.engine.engineKey;
    const bool delivered = DeliverQueuedValues(slot, slots,
                                               [key, copy, size](PlugInHandler& engine)
                                               {
                                                   // The captured size is const inside the lambda, so
                                                   // the call is given a variable of its own.
                                                   uint32_t bytes = size;
                                                   return engine.SetParameterData(key, copy, bytes);
                                               });
    FreePayload(copy);
    if (!delivered)
    {
        log.Log("message", CLog::Error,
                "PushParamDataFromProcessorNotify Push failed in mMessageInputQueue for param ", info.name);
        return false;
    }
    return true;
}

// Skips a four-byte float that the cache already holds: with 0.5 cached, sending 0.5 again returns
// true and queues nothing. Everything else, including data values, ids without a cache entry and
// parameters that are not transmitted, goes through the full push with its checks and logging.
bool ProcessDataManager::PushChangedParamDataFromProcessorNotify(uint32_t id, const void* data, uint32_t size,
                                                                 PlugInsManager& slots)
{
    const uint32_t slot = HostingSlotOfParam(id);
    HostingParamInfo info;
    const SlotStorage::Mirror* mirror =
        slot < kProcessorSlotCount ? mStorage[slot].mMirror.load(std::memory_order_acquire) : nullptr;
    if (mirror != nullptr && mParams != nullptr && data != nullptr && size == 4 &&
        mParams->Describe(id, info) && info.floatValue && info.transmittedToProcessor && !info.shownOnly)
    {
        const std::vector<std::atomic<float>>& entries =
            HostingIsInternalParam(id) ? mirror->mInternal : mirror->mVst;
        const uint32_t index = HostingIndexOfParam(id);
        if (index < entries.size())
        {
            // Compared bit for bit: what the engine was sent, not a number
            // equal to it (-0 and 0 are two values to send).
            const float held = entries[index].load(std::memory_order_relaxed);
            if (std::memcmp(&held, data, 4) == 0)
                return true;
        }
    }
    return PushParamDataFromProcessorNotify(id, data, size, slots);
}

// Empties the slot's three input queues into the engine ahead of a program. Values queued earlier
// would otherwise be applied by the next block, after the program, and overwrite what it set.
// Returns false only for a slot out of range; empty queues are a success.
bool ProcessDataManager::TakeQueuedValuesBeforeProgram(uint32_t slot, PlugInHandler& handler) noexcept
{
    if (slot >= kStorageSlotCount)
        return false;
    SlotStorage& storage = mStorage[slot];
    // In the order a block's set-up hands them on: the values at once, the
    // data values and the linked values with its first engine block.
    ParamValueChange value{};
    while (storage.mParamInputQueue->pop(value))
        handler.SetParameter(value.mId, value.mValue);
    ParamDataChange data{};
    while (storage.mMessageInputQueue->pop(data))
    {
        auto size = static_cast<uint32_t>(data.mSize);
        handler.SetParameterData(data.mId, data.mData, size);
        // Freed by the message thread, as a block's data changes are.
        if (!storage.mDataReleaseQueue->push(data))
            mOverflows.Count(mOverflows.mDataRelease, 1, std::memory_order_relaxed);
    }
    while (storage.mLinkedParamInputQueue->pop(value))
        handler.SetParameter(value.mId, value.mValue);
    return true;
}

// Adds to the program what SendAllNotesOff sends through the queues, for slot 0. A parameter the
// instrument lacks is skipped, so the program gains up to four values: 1 then 0 for each name.
void ProcessDataManager::AddAllNotesOffToEngineProgram(PlugInsManager& slots, EngineProgram& program) const
{
    if (mParams == nullptr)
        return;
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        uint32_t within = 0;
        if (!mParams->FindParamIdByName(0, name, within))
            continue;
        // The found id supplies the index and the internal flag, and the slot is put in afresh.
        const uint32_t id =
            HostingMakeParamId(0, HostingIndexOfParam(within), HostingIsInternalParam(within));
        // The closing 0 leaves the parameter released, so a later 1 is a change again.
        for (float value : {1.0f, 0.0f})
            AddToEngineProgram(id, &value, sizeof(value), slots, program);
    }
}

// Applies the checks of PushParamDataFromProcessorNotify but only collects: nothing is queued,
// cached or sent to the engine. Programs are for slot 0, and ids of other slots are refused.
bool ProcessDataManager::AddToEngineProgram(uint32_t id, const void* data, uint32_t size,
                                            PlugInsManager& slots, EngineProgram& program, bool closing) const
{
    if (mParams == nullptr || HostingSlotOfParam(id) != 0 || data == nullptr)
        return false;
    HostingParamInfo info;
    if (!mParams->Describe(id, info) || info.name.empty() || info.shownOnly || !info.transmittedToProcessor)
        return false;
    if (info.defaultSize < size && !info.variableSize)
        return false;
    const PlugInHandler* handler = slots.GetHandler(0);
    if (handler == nullptr)
        return false;
    if (info.floatValue)
    {
        float value = 0.0f;
        if (size < 4)
            return false;
        std::memcpy(&value, data, 4);
        ParamValueChange packet{};
        if (!handler->CreateParameterPacket(info.engine, packet, value, info.name))
            return false;
        (closing ? program.mClosing : program.mValues).push_back(packet);
        // Beside the engine's packet, the value as passed in is kept under its parameter id.
        // Closing values get no such entry.
        if (!closing)
            program.mHeld.push_back(EngineProgram::Held{id, value});
        return true;
    }
    // Closing values can only be floats; a data value is refused in that case, as is one with no
    // engine key.
    if (info.engine.engineKey == kNoParamId || closing)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied into the program, so the caller's buffer need not outlive this call.
    program.mData.push_back(
        EngineProgram::Data{info.engine.engineKey, std::vector<uint8_t>(bytes, bytes + size)});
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
    // The whole delivery runs as a single call on the engine, so no block can take place between
    // the queued values and the new one. The linked values in mLinkedParamInputQueue are not taken
    // here.
    return slots.SetEngineValueDirect(slot,
                                      [&](PlugInHandler& engine)
                                      {
                                          ParamValueChange value{};
                                          while (storage.mParamInputQueue->pop(value))
                                              engine.SetParameter(value.mId, value.mValue);
                                          ParamDataChange data{};
                                          while (storage.mMessageInputQueue->pop(data))
                                          {
                                              uint32_t size = static_cast<uint32_t>(data.mSize);
                                              engine.SetParameterData(data.mId, data.mData, size);
                                              // Freed directly and not through the release queue,
                                              // since this is the sending thread and not the audio
                                              // thread.
                                              FreePayload(data.mData);
                                          }
                                          return last(engine);
                                      });
}

// Sends 1 and then 0 to each of the two parameters, sounds off before notes off. As all four go
// through the same route, their order holds whether they are queued or set directly. Names the
// slot's instrument does not have are skipped.
void ProcessDataManager::SendAllNotesOff(uint32_t slot, PlugInsManager& slots)
{
    if (slot >= kProcessorSlotCount || mParams == nullptr)
        return;
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        uint32_t within = 0;
        if (!mParams->FindParamIdByName(slot, name, within))
            continue;
        const uint32_t id =
            HostingMakeParamId(slot, HostingIndexOfParam(within), HostingIsInternalParam(within));
        for (float value : {1.0f, 0.0f})
            PushParamDataFromProcessorNotify(id, &value, sizeof(value), slots);
    }
}

// Looks up the slot's handler and processor id itself. The lists are started before the handler is
// tested, so a false return for a slot without a handler still leaves the record with empty lists
// and the host's channels, not with those of the previous block.
bool ProcessDataManager::SetUpVelkaroProcessData(Steinberg::Vst::ProcessData& host,
                                                 VelkaroProcessData& record, uint32_t slot,
                                                 PlugInsManager& slots) noexcept
{
    if (slot >= slots.GetSlotCount() || slot >= kStorageSlotCount)
        return false;
    StartBlockLists(host, record, slot);
    PlugInHandler* handler = slots.GetHandler(slot);
    if (handler == nullptr)
        return false;
    return SetUpHeldSlot(host, record, HeldSlot{slot, handler, slots.GetProcessorIdOfSlot(slot), &slots});
}

// For a caller that already has the slot's handler in hand: nothing is looked up in the slot
// manager here. A null handler again fails only after the lists have been reset.
bool ProcessDataManager::SetUpVelkaroProcessData(Steinberg::Vst::ProcessData& host,
                                                 VelkaroProcessData& record, const HeldSlot& held) noexcept
{
    if (held.mSlot >= kStorageSlotCount)
        return false;
    StartBlockLists(host, record, held.mSlot);
    if (held.mHandler == nullptr)
        return false;
    return SetUpHeldSlot(host, record, held);
}

// The record's lists start empty, on the slot's own storage, and its
// channels are the host's.
void ProcessDataManager::StartBlockLists(Steinberg::Vst::ProcessData& host, VelkaroProcessData& record,
                                         uint32_t slot) noexcept
{
    // Indexed without a check, so the caller must have tested the slot against kStorageSlotCount,
    // as both set-up methods do.
    SlotStorage& storage = mStorage[slot];
    record.mEventCount = 0;
    record.mEvents = storage.mMidi.data();
    record.mOutputEventCount = 0;
    record.mOutputEvents = storage.mOutputMidi.data();
    record.mParamChangeCount = 0;
    record.mOutputParamChangeCount = 0;
    record.mOutputNotificationCount = 0;
    // Only the count is reset. The payloads of the previous block must have gone through
    // ReleaseDataChanges by now, as the record no longer leads to them afterwards.
    record.mDataChangeCount = 0;
    BindAudioBuses(host, record);
}

// Fills the record from the slot's queues and the host's lists; the handler must not be null.
bool ProcessDataManager::SetUpHeldSlot(Steinberg::Vst::ProcessData& host, VelkaroProcessData& record,
                                       const HeldSlot& held) noexcept
{
    const uint32_t slot = held.mSlot;
    SlotStorage& storage = mStorage[slot];
    record.mAuxOutputChannelCount = held.mHandler->GetFeedbackStreamCount();
    record.mAuxOutputs = held.mHandler->GetFeedbackBuffers();

    // This alone decides the return value. Notes are still collected when it fails, so the queues
    // and the host's events are taken in either case.
    const bool result = SetUpParams(host.inputParameterChanges, record, held);

    VelkaroMIDIPacket queued{};
    // The room is tested before the pop. In the other order a packet taken from the queue with the
    // list full would be lost, whereas now it stays queued for the next block.
    while (record.mEventCount < kBlockMidiCapacity && storage.mMidiInputQueue->pop(queued))
        ProcessMidiEventInSlots(slot, record, queued, true);
    // Events carried over from host calls without audio are older than this block's own, so they
    // are taken first.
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
    // Has to be read before the counts are overwritten at the end. A record that arrives with
    // side-chain channels and no input channels takes the host's first input bus as its side
    // chain; otherwise the first bus is the main input and the second, if there is one, the side
    // chain.
    const bool auxOnly = record.mSideChainInputChannelCount > 0 && record.mInputChannelCount == 0;
    record.mFrameCount = host.numSamples > 0 ? static_cast<uint32_t>(host.numSamples) : 0;
    const bool hasOutputs = host.numOutputs > 0 && host.outputs != nullptr;
    const bool hasInputs = host.numInputs > 0 && host.inputs != nullptr;
    // A negative channel count from the host becomes 0 here; cast directly it would turn into a
    // huge unsigned number.
    uint32_t outputs = hasOutputs ? static_cast<uint32_t>(std::max(0, host.outputs[0].numChannels)) : 0;
    uint32_t inputs = 0;
    uint32_t sideChains = 0;
    const Steinberg::Vst::AudioBusBuffers* sideChainBus = nullptr;
    if (hasInputs)
    {
        if (auxOnly)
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
        // Unsupported layouts are counted and the last one remembered, without stopping the block.
        // The handling differs by direction: 6 output channels are noted and cut to the first 2,
        // while 6 input or side-chain channels are noted and dropped altogether.
        if (inputs > 2)
            mOverflows.NoteCount(mOverflows.mUnsupportedChannels, mOverflows.mLastUnsupportedChannels,
                                 inputs);
        if (outputs == 0 || outputs > 2)
            mOverflows.NoteCount(mOverflows.mUnsupportedChannels, mOverflows.mLastUnsupportedChannels,
                                 outputs);
        if (sideChains > 2)
            mOverflows.NoteCount(mOverflows.mUnsupportedAuxChannels, mOverflows.mLastUnsupportedAuxChannels,
                                 sideChains);
        if (inputs > 0 && inputs <= 2 && host.inputs[0].channelBuffers32 != nullptr &&
            host.inputs[0].channelBuffers32[0] != nullptr && record.mInputs != nullptr)
        {
            for (uint32_t ch = 0; ch < inputs; ++ch)
                record.mInputs[ch] = host.inputs[0].channelBuffers32[ch];
        }
        else
        {
            // An input that cannot be bound is reported as having no channels, so the channel
            // pointers left in the record from an earlier block are not counted as valid.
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
        // Without an output bus the block has no channels at all, and the inputs are dropped too.
        mOverflows.Count(mOverflows.mNoOutputBus, 1, std::memory_order_relaxed);
        inputs = 0;
        sideChains = 0;
    }
    // Written last, so each count equals the number of channel pointers set above, or is 0 when
    // that bus was not bound.
    record.mInputChannelCount = inputs;
    record.mOutputChannelCount = outputs;
    record.mSideChainInputChannelCount = sideChains;
}

// Passes the payloads of a finished block to the release queue, to be freed away from the block.
// Count and pointer are cleared afterwards, so a second call finds nothing and cannot queue a
// payload twice.
void ProcessDataManager::ReleaseDataChanges(uint32_t slot, VelkaroProcessData& record) noexcept
{
    if (slot < kStorageSlotCount && record.mDataChanges != nullptr)
        for (uint32_t i = 0; i < record.mDataChangeCount; ++i)
            if (!mStorage[slot].mDataReleaseQueue->push(record.mDataChanges[i]))
                mOverflows.Count(mOverflows.mDataRelease, 1, std::memory_order_relaxed);
    record.mDataChangeCount = 0;
    record.mDataChanges = nullptr;
}

// A slot out of range is treated like a full queue: the change is dropped, counted as an overflow,
// and the caller gets false.
bool ProcessDataManager::AddParameterPacketOnOutputQueue(uint32_t slot,
                                                         const ParamValueChange& change) noexcept
{
    if (slot >= kStorageSlotCount || !mStorage[slot].mParamOutputQueue->push(change))
    {
        mOverflows.Count(mOverflows.mParamOutput, 1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

} // namespace Velkaro::WrapperLib
