// The descriptor views processor hosting reads, possibly on the audio
// thread: plain look-ups into tables that are complete before processing
// starts, no allocation, no lock.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/ParameterIds.h"

namespace Velkaro::WrapperLib
{
namespace
{

// Plain function, because Describe stores its address in the info together with the descriptor as
// context. An index past the table stands for itself: with values {0, 10, 20}, index 1 gives 10
// and index 3 gives 3, so a descriptor with an empty table maps each index to itself.
std::int32_t ItemProcessorValueOfDescriptor(const void* context, std::uint32_t index)
{
    const auto& values = static_cast<const ParamDescriptor*>(context)->GetItemProcessorValues();
    return index < values.size() ? values[index] : static_cast<std::int32_t>(index);
}

} // namespace

// On false, info is left as the caller passed it, since the checks come before the first write. On
// true, info.engine.context points at the descriptor itself, so processorValueAt may only be
// called while that descriptor exists.
bool BaseController::Describe(std::uint32_t id, HostingParamInfo& info) const noexcept
{
    const std::uint32_t slot = ParameterIds::GetSlot(id);
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    const std::uint32_t index = ParameterIds::GetIndex(id);
    // Internal and VST parameters are counted apart within a slot, so an index valid for one kind
    // may be out of range for the other.
    const std::size_t count = ParameterIds::IsInternal(id) ? mDescProxy.GetInternalParamCount(slot)
                                                           : mDescProxy.GetVstParamCount(slot);
    if (index >= count)
        return false;
    const ParamDescriptor& d = mDescProxy.GetDescriptor(id);
    info.name = d.mName;
    info.processorParamName = d.mProcessorParamName;
    info.processorIndex = d.mProcessorIndex;
    // Every negative index becomes the one key 0xFFFFFFFF; a bare cast would turn -2 into
    // 0xFFFFFFFE, which reads as a different key.
    info.engine.engineKey =
        d.mProcessorParamIndex < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(d.mProcessorParamIndex);
    info.engine.isList = d.mIsList;
    info.engine.itemCount = static_cast<std::uint32_t>(d.GetItemCount());
    info.engine.processorValueAt = &ItemProcessorValueOfDescriptor;
    info.engine.context = &d;
    info.transmittedToProcessor = d.mShouldBeSentToEngine;
    info.stream = d.mHasStream;
    info.engineListener = d.mEngineListener;
    info.shownOnly = IsShownOnly(id, d);
    const std::uint64_t word = d.GetFlagsWord();
    // The bits are copied in place, not translated: the HostingParamInfo constants must sit at the
    // same positions as in the descriptor's word, and within its low 32 bits to survive the cast.
    info.flags = static_cast<std::uint32_t>(
        word &
        (HostingParamInfo::kSavedInState | HostingParamInfo::kSavedInPreset | HostingParamInfo::kFlag4 |
         HostingParamInfo::kIgnoreOnLoad | HostingParamInfo::kOptimizeLoad));
    info.floatValue = d.mDefaultValue.IsFloat();
    // A default that is not a float reads 0 here; floatValue tells it from a real 0, and
    // defaultData with defaultSize describe it.
    info.defaultValue = d.mDefaultValue.IsFloat() ? d.mDefaultValue.GetFloat() : 0.0f;
    info.defaultData = d.mDefaultValue.GetData();
    info.defaultSize = static_cast<std::uint32_t>(d.mDefaultValue.GetSize());
    info.variableSize = AcceptsAnyDataLength(d);
    info.reversedLinkMaster = d.mReversedLinkMasterId;
    info.mappable = d.mMappable;
    info.mappingCount = d.mNbMapping;
    info.mapAssignable = d.mMapAssignable;
    info.canLoseMessageFromProcessor = d.mCanLoseMessageFromProcessor;
    info.realtimeMidi = d.mRealtimeMidi;
    return true;
}

// Static and fed the descriptor, so the lifecycle code can use the same test when it picks the
// parameters whose current value becomes the host's default.
bool BaseController::IsShownOnly(std::uint32_t id, const ParamDescriptor& descriptor) noexcept
{
    return !ParameterIds::IsInternal(id) && descriptor.mEngineListener &&
           (descriptor.mVstFlags & ParamDescriptor::kVstIsReadOnly) != 0;
}

bool BaseController::SlotHasInstrument(std::uint32_t slot) const noexcept
{
    // The range test must come first, as it guards the index into mSlots.
    return slot < kSlotCount && mSlots[slot].mInstrumentId != 0 && mDescProxy.IsSlotMapped(slot);
}

std::uint32_t BaseController::GetVstParamCount(std::uint32_t slot) const noexcept
{
    return static_cast<std::uint32_t>(mDescProxy.GetVstParamCount(slot));
}

std::uint32_t BaseController::GetInternalParamCount(std::uint32_t slot) const noexcept
{
    return static_cast<std::uint32_t>(mDescProxy.GetInternalParamCount(slot));
}

bool BaseController::GetParamIdFromProcessorParamId(std::uint32_t slot, std::uint32_t engineKey,
                                                    std::uint32_t& id) const noexcept
{
    // The look-up may throw, and an exception leaving a noexcept method ends the process; it is
    // reported as not found instead.
    try
    {
        return mDescProxy.GetParamIdFromProcessorParamIndex(slot, engineKey, id);
    }
    catch (...)
    {
        return false;
    }
}

bool BaseController::FindParamIdByName(std::uint32_t slot, std::string_view name,
                                       std::uint32_t& id) const noexcept
{
    try
    {
        return mDescProxy.FindParamIdByName(slot, name, id);
    }
    catch (...)
    {
        return false;
    }
}

std::uint32_t BaseController::GetFirstMIDICCHelperVstIndex(std::uint32_t slot) const noexcept
{
    // Slot 0 answers from the controller's own helper object, without asking whether the slot is
    // mapped; the other slots answer from their descriptor tables.
    if (slot == 0)
        return mMidiCCHelpers.GetFirst();
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return MidiCCHelpers::kNoHelpers;
    try
    {
        const auto& tables = mDescProxy.GetInstrumentParamDesc(slot);
        return tables.HasMIDICCHelpers() ? tables.GetFirstMIDICCHelperVstIndex() : MidiCCHelpers::kNoHelpers;
    }
    catch (...)
    {
        return MidiCCHelpers::kNoHelpers;
    }
}

std::int64_t BaseController::GetReservedParamId(std::uint32_t slot,
                                                std::uint32_t reservedIndex) const noexcept
{
    if (slot >= kSlotCount || reservedIndex >= ReservedParamNames::kReservedCount)
        return -1;
    // A row without a parameter also gives -1, so callers cannot tell it from a slot or index out
    // of range.
    return FullIdOrNone(mReservedRows.Ids(slot)[reservedIndex]);
}

std::int64_t BaseController::GetMidiChannelParamId() const noexcept
{
    return FullIdOrNone(mReservedRows.InternalIds(0)[ReservedParamNames::kMidiChannel]);
}

bool BaseController::IsReservedParam(std::uint32_t slot, std::uint32_t withinSlotId) const noexcept
{
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    try
    {
        return mDescProxy.GetInstrumentParamDesc(slot).IsReservedParameter(withinSlotId);
    }
    catch (...)
    {
        return false;
    }
}

// Writes the tables the readers above use without a lock, so it belongs before processing starts.
// Unlike those readers it catches nothing: what the table throws reaches the caller.
bool BaseController::SetEngineKey(std::uint32_t slot, std::uint32_t withinSlotId, std::uint32_t engineKey)
{
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    return mDescProxy.GetInstrumentParamDesc(slot).SetDescriptorPlugInsBinding(withinSlotId, engineKey);
}

void BaseController::SetShouldBeSentToEngine(std::uint32_t slot, std::uint32_t withinSlotId, bool send)
{
    // An unmapped slot is skipped silently; the caller gets no sign of it.
    if (slot < kSlotCount && mDescProxy.IsSlotMapped(slot))
        mDescProxy.GetInstrumentParamDesc(slot).SetShouldBeSentToEngine(withinSlotId, send);
}

void BaseController::AddStreamParam(std::uint32_t slot, std::uint32_t withinSlotId)
{
    if (slot < kSlotCount && mDescProxy.IsSlotMapped(slot))
        mDescProxy.GetInstrumentParamDesc(slot).AddStreamParamId(withinSlotId);
}

// Entries hold the id's 32 bits in a signed integer, with -1 for none. Going through the unsigned
// type keeps ids with the top bit set positive: 0x80000000 is stored as -2147483648 and comes back
// as 2147483648, where direct widening would give a negative number.
std::int64_t BaseController::FullIdOrNone(std::int32_t entry) noexcept
{
    return entry == -1 ? -1 : static_cast<std::int64_t>(static_cast<std::uint32_t>(entry));
}

} // namespace Velkaro::WrapperLib
