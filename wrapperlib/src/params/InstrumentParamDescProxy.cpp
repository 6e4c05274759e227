#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/params/CheckLog.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"

#include <stdexcept>

namespace Velkaro::WrapperLib
{

namespace
{

// The log lines of GetInstrumentParamDesc, shared with the look-ups that
// answer a failure instead of throwing (no exception on the audio thread).
// Answers which of the two faults it was: true for a slot past the end.
bool LogProxySlotFault(const std::vector<int32_t>& slots, uint32_t slot)
{
    if (slot >= slots.size())
    {
        LogCheck("parameters", CLog::Error, __FILE__, __LINE__, "GetInstrumentParamDesc",
                 "out of range slot id ",
                 {{"inSlotId", std::to_string(slot)},
                  {"mSlotToDescriptorsIndex.size()", std::to_string(slots.size())}});
        return true;
    }
    LogCheck("parameters", CLog::Error, __FILE__, __LINE__, "GetInstrumentParamDesc",
             "slot " + std::to_string(slot) + " is not mapped to an InstrumentParamDesc");
    return false;
}

} // namespace

InstrumentParamDescProxy::InstrumentParamDescProxy(std::size_t slotCount)
    : mSlotToDescriptorsIndex(slotCount, -1), mSlotNameRegex("^_Slot([0-9])_([a-f0-9]+)")
{
    SetInstrumentIndexForSlot(0, 0);
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    if (array->GetCount() == 0)
        array->Resize(1);
}

bool InstrumentParamDescProxy::SetInstrumentIndexForSlot(uint32_t slot, int32_t instrumentIndex)
{
    if (slot >= mSlotToDescriptorsIndex.size())
    {
        LogCheck("internal", CLog::Error, __FILE__, __LINE__, "SetInstrumentIndexForSlot",
                 "out of range slot id ",
                 {{"inSlotId", std::to_string(slot)},
                  {"mSlotToDescriptorsIndex.size()", std::to_string(mSlotToDescriptorsIndex.size())}});
        return false;
    }
    mSlotToDescriptorsIndex[slot] = instrumentIndex;
    return true;
}

int32_t InstrumentParamDescProxy::GetInstrumentIndexForSlot(uint32_t slot) const noexcept
{
    return slot < mSlotToDescriptorsIndex.size() ? mSlotToDescriptorsIndex[slot] : -1;
}

bool InstrumentParamDescProxy::IsSlotMapped(uint32_t slot) const noexcept
{
    return slot < mSlotToDescriptorsIndex.size() && mSlotToDescriptorsIndex[slot] >= 0;
}

const ParameterDescriptors* InstrumentParamDescProxy::FindSlotTables(uint32_t slot) const noexcept
{
    if (!IsSlotMapped(slot))
        return nullptr;
    InstrumentParamDescArray* array = CSingleton<InstrumentParamDescArray>::GetInstance();
    const auto index = static_cast<std::size_t>(mSlotToDescriptorsIndex[slot]);
    // An index naming no table yet is a caller's fault; answer "empty" rather
    // than read past the array.
    if (index >= array->GetCount())
        return nullptr;
    return &array->GetAt(index);
}

ParameterDescriptors& InstrumentParamDescProxy::GetInstrumentParamDesc(uint32_t slot)
{
    return const_cast<ParameterDescriptors&>(std::as_const(*this).GetInstrumentParamDesc(slot));
}

const ParameterDescriptors& InstrumentParamDescProxy::GetInstrumentParamDesc(uint32_t slot) const
{
    if (const ParameterDescriptors* tables = FindSlotTables(slot))
        return *tables;
    if (LogProxySlotFault(mSlotToDescriptorsIndex, slot))
        throw std::out_of_range("out of range slot id");
    throw std::out_of_range("empty slot");
}

std::size_t InstrumentParamDescProxy::GetVstParamCount(uint32_t slot) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    return tables != nullptr ? tables->GetVstParamCount() : 0;
}

std::size_t InstrumentParamDescProxy::GetInternalParamCount(uint32_t slot) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    return tables != nullptr ? tables->GetInternalParamCount() : 0;
}

uint32_t InstrumentParamDescProxy::GetFirstMIDICCHelperVstIndex(uint32_t slot) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
    {
        LogProxySlotFault(mSlotToDescriptorsIndex, slot);
        return ParameterDescriptors::kUnsetIndex;
    }
    return tables->GetFirstMIDICCHelperVstIndex();
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t slot, uint32_t idInSlot) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    return tables != nullptr ? tables->GetDescriptor(idInSlot) : mDefaultDescriptor;
}

ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t slot, uint32_t idInSlot)
{
    if (FindSlotTables(slot) != nullptr)
        return GetInstrumentParamDesc(slot).GetDescriptor(idInSlot);
    mScratchDescriptor = mDefaultDescriptor;
    return mScratchDescriptor;
}

const ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t fullId) const
{
    return GetDescriptor(ParameterIds::GetSlot(fullId), ParameterIds::GetIdInSlot(fullId));
}

ParamDescriptor& InstrumentParamDescProxy::GetDescriptor(uint32_t fullId)
{
    return GetDescriptor(ParameterIds::GetSlot(fullId), ParameterIds::GetIdInSlot(fullId));
}

bool InstrumentParamDescProxy::GetSlotIdFromParamId(uint32_t fullId, uint32_t& slot) const
{
    slot = ParameterIds::GetSlot(fullId);
    if (slot >= mSlotToDescriptorsIndex.size())
    {
        LogSlotOutOfRange(slot, mSlotToDescriptorsIndex.size());
        return false;
    }
    return true;
}

void InstrumentParamDescProxy::LogSlotOutOfRange(uint32_t slot, std::size_t slotCount)
{
    // The id scheme's own fixed location, wherever the look-up is made.
    LogCheck(
        "internal", CLog::Error, "ParameterDescriptors.cpp", 556, "GetSlotIdFromParamId",
        "out of range slot id ",
        {{"outSlotId", std::to_string(slot)}, {"mSlotToDescriptorsIndex.size()", std::to_string(slotCount)}});
}

bool InstrumentParamDescProxy::IsSlotParamIndexOutOfRange(uint32_t slot, uint32_t index,
                                                          bool hostVisible) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
    {
        LogProxySlotFault(mSlotToDescriptorsIndex, slot);
        return true;
    }
    const uint32_t position = index & ~ParameterIds::kInternalBit;
    const std::size_t count = hostVisible ? tables->GetVstParamCount() : tables->GetInternalParamCount();
    if (position < count)
        return false;
    LogCheck("parameters", CLog::Error, nullptr, 0, "",
             hostVisible ? "InstrumentParamDescProxy: out of range vst param index "
                         : "InstrumentParamDescProxy: out of range internal param index ",
             {{"inSlotParamIdx", std::to_string(position)}, {"inSlotId", std::to_string(slot)}});
    return true;
}

bool InstrumentParamDescProxy::GetParamId(uint32_t slot, uint32_t index, bool hostVisible,
                                          uint32_t& fullId) const
{
    if (IsSlotParamIndexOutOfRange(slot, index, hostVisible))
        return false;
    fullId = ParameterIds::Make(slot, index, !hostVisible);
    return true;
}

bool InstrumentParamDescProxy::GetParamIdFromProcessorParamIndex(uint32_t slot, uint32_t engineParamIndex,
                                                                 uint32_t& fullId) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
        return false;
    const auto& bindings = tables->GetProcessorParamToId();
    const auto found = bindings.find(engineParamIndex);
    if (found == bindings.end() || !tables->IsValidId(found->second))
        return false;
    fullId = ParameterIds::FromIdInSlot(slot, found->second);
    return true;
}

bool InstrumentParamDescProxy::FindParamIdByName(uint32_t slot, std::string_view name,
                                                 uint32_t& idInSlot) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
    {
        LogProxySlotFault(mSlotToDescriptorsIndex, slot);
        return false;
    }
    return tables->FindIdByName(name, idInSlot);
}

bool InstrumentParamDescProxy::FindParamIdByName(uint32_t slot, const char* name, std::size_t length,
                                                 uint32_t* idInSlot) const
{
    if (name == nullptr || idInSlot == nullptr)
        return false;
    return FindParamIdByName(slot, std::string_view(name, length), *idInSlot);
}

std::optional<uint32_t> InstrumentParamDescProxy::GetParamIdByName(uint32_t slot, std::string_view name) const
{
    uint32_t id = 0;
    if (FindParamIdByName(slot, name, id))
        return id;
    return std::nullopt;
}

bool InstrumentParamDescProxy::FindFullParamIdByName(uint32_t slot, std::string_view name,
                                                     uint32_t& fullId) const
{
    uint32_t id = 0;
    if (!FindParamIdByName(slot, name, id))
        return false;
    fullId = ParameterIds::FromIdInSlot(slot, id);
    return true;
}

std::optional<uint32_t> InstrumentParamDescProxy::GetFullParamIdByName(uint32_t slot,
                                                                       std::string_view name) const
{
    uint32_t id = 0;
    if (FindFullParamIdByName(slot, name, id))
        return id;
    return std::nullopt;
}

bool InstrumentParamDescProxy::GetParamIdFromFullName(std::string_view fullName, uint32_t& fullId) const
{
    constexpr std::string_view prefix = ParameterIds::kSlotNamePrefix;
    uint64_t slot = 0;
    std::string_view name = fullName;
    if (fullName.substr(0, prefix.size()) == prefix)
    {
        std::size_t position = prefix.size();
        uint64_t number = 0;
        bool numberTooLarge = false;
        while (position < fullName.size() && fullName[position] >= '0' && fullName[position] <= '9')
        {
            number = number * 10 + static_cast<uint64_t>(fullName[position] - '0');
            numberTooLarge = numberTooLarge || number > 0xFFFFFFFFull;
            ++position;
        }
        const bool hasDigits = position > prefix.size();
        if (hasDigits && position < fullName.size() && fullName[position] == '_')
        {
            // A number beyond any slot still names no slot: look it up where
            // it fails with the slot log rather than wrapping round to a real one.
            slot = numberTooLarge ? 0xFFFFFFFFull : number;
            name = fullName.substr(position + 1);
        }
    }
    uint32_t id = 0;
    if (!FindParamIdByName(static_cast<uint32_t>(slot), name, id))
        return false;
    fullId = ParameterIds::FromIdInSlot(static_cast<uint32_t>(slot), id);
    return true;
}

int32_t InstrumentParamDescProxy::GetReservedMidiControllerParam(uint32_t slot, int32_t controller,
                                                                 uint32_t& vstIndex) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
        return 0;
    const auto& bindings = tables->GetReservedMidiControllerParams();
    const auto found = bindings.find(controller);
    if (found == bindings.end())
    {
        GetLogger().Log("midi", CLog::Info,
                        "BaseController::getMidiControllerAssignment : VST reserved not "
                        "defined in parameter for steinberg id",
                        "\n[LOG] ## inMidiControllerNumber = ", controller);
        return 1;
    }
    vstIndex = found->second;
    return 0;
}

int32_t InstrumentParamDescProxy::GetChannelMidiControllerParam(uint32_t slot, int32_t channel,
                                                                int32_t controller, uint32_t& id) const
{
    const ParameterDescriptors* tables = FindSlotTables(slot);
    if (tables == nullptr)
        return 0;
    const auto& bindings = tables->GetChannelMidiControllerParams();
    const auto found = bindings.find(ParameterDescriptors::ChannelController(channel, controller));
    if (found == bindings.end())
        return 1;
    id = found->second;
    return 0;
}

void InstrumentParamDescProxy::SetDescriptorMapping(uint32_t fullId,
                                                    const MappingTools::ParamMapping& mapping)
{
    GetDescriptor(fullId).mMapping = mapping;
}

void InstrumentParamDescProxy::SetDescriptorUnit(uint32_t fullId, const std::string& unit)
{
    GetDescriptor(fullId).mUnit = unit;
}

void InstrumentParamDescProxy::SetReversedLinkMaster(uint32_t fullId, uint32_t masterId)
{
    GetDescriptor(fullId).mReversedLinkMasterId = masterId;
}

} // namespace Velkaro::WrapperLib
