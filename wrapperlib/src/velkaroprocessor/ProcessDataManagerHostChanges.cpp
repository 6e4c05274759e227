// The host's parameter changes and the message thread's queued values on
// their way into a slot's block record, with the links and macros that fan
// out from them.

#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

#include "wrapperlib/interfaces/IRuntimeMidiAssignments.h"
#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::WrapperLib
{

using Processor::ParamDataChange;
using Processor::ParamValueChange;
using Processor::VelkaroMIDIPacket;
using Processor::VelkaroProcessData;

namespace
{

// How many reversed links a value may follow before the chain is taken for
// a cycle.
constexpr int kReversedLinkDepth = 8;
constexpr float kRelativeCentre = 64.0f / 127.0f;

} // namespace

bool ProcessDataManager::AppendValueChange(VelkaroProcessData& record,
                                           const ParamValueChange& change) noexcept
{
    if (record.mParamChangeCount >= kBlockValueChangeCapacity)
    {
        mOverflows.Count(mOverflows.mValueList, 1, std::memory_order_relaxed);
        return false;
    }
    record.mParamChanges[record.mParamChangeCount++] = change;
    return true;
}

bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(VelkaroProcessData& record,
                                                              const HeldSlot& held, uint32_t id,
                                                              int32_t offset, bool toLinkedQueue,
                                                              float value) noexcept
{
    // A reversed link forwards 1 - value to its master; a chain that comes
    // back on itself stops after a few links instead of looping.
    for (int depth = 0; depth < kReversedLinkDepth; ++depth)
    {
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
            id = info.reversedLinkMaster;
            value = 1.0f - value;
            continue;
        }
        if (!toLinkedQueue && record.mParamChangeCount >= kBlockValueChangeCapacity)
        {
            mOverflows.NoteParam(mOverflows.mValueList, mOverflows.mLastValueListParam, id);
            return false;
        }
        const uint32_t slot = HostingSlotOfParam(id);
        PlugInHandler* handler = held.HandlerOf(slot);
        ParamValueChange packet{};
        PlugInHandler::MappingFault fault;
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
            mOverflows.NoteParam(mOverflows.mPacketFailures, mOverflows.mLastPacketFailureParam, id);
            return false;
        }
        packet.mSampleOffset = offset;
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
    const IRuntimeMappingQueries* mapping = mOwner->GetMappingManager();
    uint32_t target = kNoParamId;
    if (mapping != nullptr && mapping->FindMappingTarget(id, target, 0) && HostingSlotOfParam(target) <= 2)
        SetCachedParamValue(target, value);
}

void ProcessDataManager::KeepMappedValuesOfSlot(const IRuntimeMappingQueries& mapping, uint32_t source,
                                                float value, uint32_t slot) noexcept
{
    mMappedValues.clear();
    mKeptValues.clear();
    mapping.ComputeMappedValues(source, value, mMappedValues);
    for (const MappedParamValue& pair : mMappedValues)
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

void ProcessDataManager::FanOutToMappedParams(const IRuntimeMappingQueries& mapping,
                                              VelkaroProcessData& record, const HeldSlot& held,
                                              uint32_t source) noexcept
{
    const uint32_t slot = held.mSlot;
    mBaseValues.clear();
    mapping.CopyBaseValues(mBaseValues);
    KeepMappedValuesOfSlot(mapping, source, mCollected.front().mValue, slot);
    const std::size_t pairs = mKeptValues.size();
    const std::size_t points = mCollected.size();
    if (pairs == 0)
    {
        // Nothing of this slot moves, but the part slots' mirrored targets
        // still end on the block's last value.
        if (points > 1)
            KeepMappedValuesOfSlot(mapping, source, mCollected.back().mValue, slot);
        return;
    }
    if (pairs * points > kBlockValueChangeCapacity - record.mParamChangeCount)
    {
        mOverflows.NoteParam(mOverflows.mMappedValueList, mOverflows.mLastMappedValueListParam, source);
        return;
    }
    // Each target's points stay adjacent and in time order: entry j + i x F
    // for point j of target i. An entry whose value cannot be converted is
    // left out, so the block's list is closed up afterwards.
    ParamValueChange* base = record.mParamChanges + record.mParamChangeCount;
    const ParamValueChange hole{kNoParamId, 0, 0.0f};
    std::fill(base, base + pairs * points, hole);
    for (std::size_t j = 0; j < points; ++j)
    {
        const CollectedPoint& point = mCollected[j];
        if (j > 0)
            KeepMappedValuesOfSlot(mapping, source, point.mValue, slot);
        for (std::size_t i = 0; i < mKeptValues.size() && i < pairs; ++i)
        {
            uint32_t target = mKeptValues[i].paramId;
            float value = mKeptValues[i].value;
            HostingParamInfo info;
            if (!mParams->Describe(target, info))
                continue;
            if (!info.transmittedToProcessor)
            {
                // The master's own description replaces the target's: its id
                // is taken first.
                const uint32_t master = info.reversedLinkMaster;
                if (master == kNoParamId || !mParams->Describe(master, info) || !info.transmittedToProcessor)
                    continue;
                target = master;
                value = 1.0f - value;
            }
            if (j + 1 == points)
                SetCachedParamValue(target, value);
            PlugInHandler* handler = held.HandlerOf(HostingSlotOfParam(target));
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
            base[j + i * points] = packet;
        }
    }
    uint32_t written = 0;
    for (std::size_t e = 0; e < pairs * points; ++e)
        if (base[e].mId != kNoParamId)
            base[written++] = base[e];
    record.mParamChangeCount += written;
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* changes, VelkaroProcessData& record,
                                     uint32_t slot, PlugInsManager& slots) noexcept
{
    return SetUpParams(changes, record,
                       HeldSlot{slot, slots.GetHandler(slot), slots.GetProcessorIdOfSlot(slot), &slots});
}

bool ProcessDataManager::SetUpParams(Steinberg::Vst::IParameterChanges* changes, VelkaroProcessData& record,
                                     const HeldSlot& held) noexcept
{
    if (held.mSlot >= kStorageSlotCount)
        return false;
    TakeQueuedChanges(record, held);
    return TakeHostChanges(changes, record, held);
}

bool ProcessDataManager::SetUpMissedParams(Steinberg::Vst::IParameterChanges* changes,
                                           VelkaroProcessData& record, const HeldSlot& held) noexcept
{
    if (held.mSlot >= kStorageSlotCount)
        return false;
    // The record's lists start empty; what the message thread queued stays
    // queued, for the block that follows.
    SlotStorage& storage = mStorage[held.mSlot];
    record.mDataChanges = storage.mDataChanges.data();
    record.mDataChangeCount = 0;
    record.mParamChanges = storage.mValueChanges.data();
    record.mParamChangeCount = 0;
    return TakeHostChanges(changes, record, held);
}

bool ProcessDataManager::TakeHostChanges(Steinberg::Vst::IParameterChanges* changes,
                                         VelkaroProcessData& record, const HeldSlot& held) noexcept
{
    if (changes == nullptr || mParams == nullptr)
        return true;
    // A block without host values looks nothing up.
    const int32_t queues = changes->getParameterCount();
    if (queues < 1)
        return true;

    HostChangeContext context;
    context.mFirstCC = mParams->GetFirstMIDICCHelperVstIndex(0);
    context.mMidi = mOwner != nullptr ? mOwner->GetMidiAssignments() : nullptr;
    context.mMapping = mOwner != nullptr ? mOwner->GetMappingManager() : nullptr;
    context.mFanOut =
        mOwner != nullptr && (context.mMapping == nullptr || !context.mMapping->IsAnyMappingEdit());
    bool result = true;
    for (int32_t q = 0; q < queues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        if (const int32_t points = queue->getPointCount(); points > 0)
            result &= TakeHostQueue(*queue, points, context, record, held);
    }
    return result;
}

// What the message thread queued for this slot.
void ProcessDataManager::TakeQueuedChanges(VelkaroProcessData& record, const HeldSlot& held) noexcept
{
    SlotStorage& storage = mStorage[held.mSlot];
    record.mDataChanges = storage.mDataChanges.data();
    record.mDataChangeCount = 0;
    ParamDataChange data{};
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
    if (PlugInHandler* handler = held.mHandler)
        while (storage.mParamInputQueue->pop(value))
            handler->SetParameter(value.mId, value.mValue);
    while (record.mParamChangeCount < kBlockValueChangeCapacity && storage.mLinkedParamInputQueue->pop(value))
        record.mParamChanges[record.mParamChangeCount++] = value;
}

// A MIDI controller helper's id becomes its assigned target's, with the
// assignment's range and mode; false when the controller is not assigned.
bool ProcessDataManager::ResolveMidiAssignment(uint32_t& id, const HostChangeContext& context,
                                               const VelkaroProcessData& record,
                                               MidiAssignment& assignment) noexcept
{
    assignment.mController = static_cast<int32_t>((id - context.mFirstCC) % kMidiControllersPerChannel);
    assignment.mChannel = static_cast<int32_t>((id - context.mFirstCC) / kMidiControllersPerChannel);
    MidiControllerAssignment found;
    if (context.mMidi == nullptr ||
        !context.mMidi->GetAssignment(assignment.mController, assignment.mChannel, found) ||
        found.paramId < 0)
        return false;
    const int32_t target = found.paramId;
    assignment.mMinimum = found.minimum;
    assignment.mMaximum = found.maximum;
    assignment.mRelative = found.relative;
    assignment.mMode = found.takeoverMode;
    if (record.mOffline != 0 && (assignment.mMode == 1 || assignment.mMode == 2))
        assignment.mMode = 0;
    id = static_cast<uint32_t>(target);
    assignment.mAssigned = true;
    return true;
}

// An assigned controller's point in its target's range; false when the
// takeover mode holds the value back.
bool ProcessDataManager::AssignedValue(MidiAssignment& assignment, IRuntimeMidiAssignments* midi, uint32_t id,
                                       float incoming, float& value) noexcept
{
    const float minimum = assignment.mMinimum;
    const float maximum = assignment.mMaximum;
    const int32_t controller = assignment.mController;
    const int32_t channel = assignment.mChannel;
    int32_t& mode = assignment.mMode;
    value = minimum + (maximum - minimum) * incoming;
    if (mode == 3)
    {
        midi->ApplyTakeover(controller, channel, mode, value, incoming);
    }
    else if (assignment.mRelative)
    {
        value = std::clamp((incoming - kRelativeCentre) * (maximum - minimum) + GetCachedParamValue(id),
                           std::min(minimum, maximum), std::max(minimum, maximum));
    }
    else
    {
        float current = GetCachedParamValue(id);
        if (!midi->ApplyTakeover(controller, channel, mode, current, value))
            return false;
        value = current;
    }
    return true;
}

// Whether a host parameter's points reach this slot's engine.
ProcessDataManager::HostRoute ProcessDataManager::RouteOf(uint32_t id, const HostingParamInfo& info,
                                                          const HeldSlot& held) const noexcept
{
    const uint32_t slot = held.mSlot;
    if (info.transmittedToProcessor)
    {
        // Only this slot's own parameters reach this slot's engine: the
        // slots may run the same processor, whose keys would match.
        if (HostingSlotOfParam(id) != slot || info.processorIndex != held.mProcessorId)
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
                                       const HeldSlot& held) noexcept
{
    uint32_t id = queue.getParameterId();
    // The host's own parameter, a MIDI controller's helper included.
    const uint32_t hostId = id;
    MidiAssignment assignment;
    if (context.mFirstCC != kNoParamId && id >= context.mFirstCC &&
        id < context.mFirstCC + kMidiAssignableCount &&
        !ResolveMidiAssignment(id, context, record, assignment))
        return true;
    HostingParamInfo info;
    if (!mParams->Describe(id, info) || info.name.empty())
        return true;
    switch (RouteOf(id, info, held))
    {
    case HostRoute::kSkip:
        return true;
    case HostRoute::kUnbound:
        mOverflows.NoteParam(mOverflows.mUnboundParams, mOverflows.mLastUnboundParam, id);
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
    const bool collect = context.mMapping != nullptr && (info.mappable || !mLinkedIds.empty());
    const bool pulse = static_cast<int64_t>(id) == mAllNotesOffId.load(std::memory_order_relaxed) ||
                       static_cast<int64_t>(id) == mAllSoundsOffId.load(std::memory_order_relaxed);
    for (int32_t p = 0; p < points; ++p)
    {
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue hostValue = 0.0;
        if (queue.getPoint(p, offset, hostValue) != Steinberg::kResultOk)
        {
            mOverflows.Count(mOverflows.mUnreadableHostInput, 1, std::memory_order_relaxed);
            continue;
        }
        const float incoming =
            std::isfinite(hostValue) ? std::clamp(static_cast<float>(hostValue), 0.0f, 1.0f) : 0.0f;
        float v = incoming;
        if (assignment.mAssigned && !AssignedValue(assignment, context.mMidi, id, incoming, v))
            continue;
        if (!pulse)
            mOwner->NoteHostValueTaken(hostId, incoming);
        const int32_t at = std::max<int32_t>(0, offset);
        if (pulse)
        {
            if (collect && mCollected.size() < mCollected.capacity())
                mCollected.push_back(CollectedPoint{1.0f, at});
            AddParameterPacketOnAudioEngineQueue(record, held, id, at, false, 1.0f);
            v = 0.0f;
        }
        if (collect && mCollected.size() < mCollected.capacity())
            mCollected.push_back(CollectedPoint{v, at});
        AddParameterPacketOnAudioEngineQueue(record, held, id, at, false, v);
    }
    if (context.mMapping == nullptr)
        return true;
    // Linked parameters of other slots reach their engines at those
    // slots' next set-up.
    if (context.mFanOut)
        for (const uint32_t linked : mLinkedIds)
            for (const CollectedPoint& point : mCollected)
                AddParameterPacketOnAudioEngineQueue(record, held, linked, point.mOffset, true, point.mValue);
    if (!context.mFanOut || mCollected.empty() ||
        !(info.mappable || (assignment.mAssigned && info.mapAssignable)))
        return true;
    FanOutToMappedParams(*context.mMapping, record, held, id);
    return true;
}

} // namespace Velkaro::WrapperLib
