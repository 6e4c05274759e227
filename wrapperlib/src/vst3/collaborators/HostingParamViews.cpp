#include "wrapperlib/src/vst3/collaborators/HostingParamViews.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"

namespace Velkaro::WrapperLib
{
namespace
{

std::int32_t ItemProcessorValueOfDescriptor(const void* context, std::uint32_t index)
{
    const auto& values = static_cast<const ParamDescriptor*>(context)->GetItemProcessorValues();
    return index < values.size() ? values[index] : static_cast<std::int32_t>(index);
}

} // namespace

bool HostingParamViews::Describe(std::uint32_t id, HostingParamInfo& info) const noexcept
{
    const std::uint32_t slot = ParameterIds::GetSlot(id);
    if (slot >= ParameterIds::kSlotCount || !mDescriptors.IsSlotMapped(slot))
        return false;
    const std::uint32_t index = ParameterIds::GetIndex(id);
    const std::size_t count = ParameterIds::IsInternal(id) ? mDescriptors.GetInternalParamCount(slot)
                                                           : mDescriptors.GetVstParamCount(slot);
    if (index >= count)
        return false;
    const ParamDescriptor& d = mDescriptors.GetDescriptor(id);
    info.name = d.mName;
    info.processorParamName = d.mProcessorParamName;
    info.processorIndex = d.mProcessorIndex;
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
    info.flags = static_cast<std::uint32_t>(
        word &
        (HostingParamInfo::kSavedInState | HostingParamInfo::kSavedInPreset | HostingParamInfo::kFlag4 |
         HostingParamInfo::kIgnoreOnLoad | HostingParamInfo::kOptimizeLoad));
    info.floatValue = d.mDefaultValue.IsFloat();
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

bool HostingParamViews::IsShownOnly(std::uint32_t id, const ParamDescriptor& descriptor) noexcept
{
    return !ParameterIds::IsInternal(id) && descriptor.mEngineListener &&
           (descriptor.mVstFlags & ParamDescriptor::kVstIsReadOnly) != 0;
}

bool HostingParamViews::AcceptsAnyDataLength(const ParamDescriptor& descriptor)
{
    // A text parameter (a sample path) starts as empty data: its length is
    // whatever the text needs.
    return descriptor.mVariableSize ||
           (descriptor.mDefaultValue.IsData() && descriptor.mDefaultValue.GetSize() == 0);
}

bool HostingParamViews::SlotHasInstrument(std::uint32_t slot) const noexcept
{
    return slot < ParameterIds::kSlotCount && mSlots[slot].mInstrumentId != 0 &&
           mDescriptors.IsSlotMapped(slot);
}

std::uint32_t HostingParamViews::GetVstParamCount(std::uint32_t slot) const noexcept
{
    return static_cast<std::uint32_t>(mDescriptors.GetVstParamCount(slot));
}

std::uint32_t HostingParamViews::GetInternalParamCount(std::uint32_t slot) const noexcept
{
    return static_cast<std::uint32_t>(mDescriptors.GetInternalParamCount(slot));
}

bool HostingParamViews::GetParamIdFromProcessorParamId(std::uint32_t slot, std::uint32_t engineKey,
                                                       std::uint32_t& id) const noexcept
{
    try
    {
        return mDescriptors.GetParamIdFromProcessorParamIndex(slot, engineKey, id);
    }
    catch (...)
    {
        return false;
    }
}

bool HostingParamViews::FindParamIdByName(std::uint32_t slot, std::string_view name,
                                          std::uint32_t& id) const noexcept
{
    try
    {
        return mDescriptors.FindParamIdByName(slot, name, id);
    }
    catch (...)
    {
        return false;
    }
}

std::uint32_t HostingParamViews::GetFirstMIDICCHelperVstIndex(std::uint32_t slot) const noexcept
{
    if (slot == 0)
        return mHelpers.GetFirst();
    if (slot >= ParameterIds::kSlotCount || !mDescriptors.IsSlotMapped(slot))
        return MidiCCHelpers::kNoHelpers;
    try
    {
        const auto& tables = mDescriptors.GetInstrumentParamDesc(slot);
        return tables.HasMIDICCHelpers() ? tables.GetFirstMIDICCHelperVstIndex() : MidiCCHelpers::kNoHelpers;
    }
    catch (...)
    {
        return MidiCCHelpers::kNoHelpers;
    }
}

std::int64_t HostingParamViews::GetReservedParamId(std::uint32_t slot,
                                                   std::uint32_t reservedIndex) const noexcept
{
    if (slot >= ParameterIds::kSlotCount || reservedIndex >= ReservedParamNames::kReservedCount)
        return -1;
    return FullIdOrNone(mReserved.Ids(slot)[reservedIndex]);
}

std::int64_t HostingParamViews::GetMidiChannelParamId() const noexcept
{
    return FullIdOrNone(mReserved.InternalIds(0)[ReservedParamNames::kMidiChannel]);
}

bool HostingParamViews::IsReservedParam(std::uint32_t slot, std::uint32_t withinSlotId) const noexcept
{
    if (slot >= ParameterIds::kSlotCount || !mDescriptors.IsSlotMapped(slot))
        return false;
    try
    {
        return mDescriptors.GetInstrumentParamDesc(slot).IsReservedParameter(withinSlotId);
    }
    catch (...)
    {
        return false;
    }
}

bool HostingParamViews::SetEngineKey(std::uint32_t slot, std::uint32_t withinSlotId, std::uint32_t engineKey)
{
    if (slot >= ParameterIds::kSlotCount || !mDescriptors.IsSlotMapped(slot))
        return false;
    return mDescriptors.GetInstrumentParamDesc(slot).SetDescriptorPlugInsBinding(withinSlotId, engineKey);
}

void HostingParamViews::SetShouldBeSentToEngine(std::uint32_t slot, std::uint32_t withinSlotId, bool send)
{
    if (slot < ParameterIds::kSlotCount && mDescriptors.IsSlotMapped(slot))
        mDescriptors.GetInstrumentParamDesc(slot).SetShouldBeSentToEngine(withinSlotId, send);
}

void HostingParamViews::AddStreamParam(std::uint32_t slot, std::uint32_t withinSlotId)
{
    if (slot < ParameterIds::kSlotCount && mDescriptors.IsSlotMapped(slot))
        mDescriptors.GetInstrumentParamDesc(slot).AddStreamParamId(withinSlotId);
}

std::int64_t HostingParamViews::FullIdOrNone(std::int32_t entry) noexcept
{
    return entry == -1 ? -1 : static_cast<std::int64_t>(static_cast<std::uint32_t>(entry));
}

} // namespace Velkaro::WrapperLib
