#pragma once

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include <array>
#include <cstdint>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;

// Each slot's ids of its special parameters, found by their fixed names
// (ReservedParamNames) in the slot's descriptors: three rows a slot, every
// entry -1 until its slot's parameters are made, and -1 for an entry the
// contents file does not declare. The rows stay where they are for the
// object's life, so collaborators keep references to them. Message thread.
class ReservedParamRows
{
public:
    ReservedParamRows();

    // Finds the slot's entries in its descriptors; a slot the table does not
    // map has every entry -1 (answered false).
    bool Resolve(const InstrumentParamDescProxy& descriptors, std::uint32_t slot);

    // A slot's three rows; the slot must exist.
    ReservedParamNames::ReservedRows Rows(std::uint32_t slot) const
    {
        return {mReservedParamIds[slot], mReservedVstParamIds[slot], mReservedInternalParamIds[slot]};
    }
    const ReservedParamNames::ReservedIds& Ids(std::uint32_t slot) const { return mReservedParamIds[slot]; }
    const ReservedParamNames::ReservedVstIds& VstIds(std::uint32_t slot) const
    {
        return mReservedVstParamIds[slot];
    }
    const ReservedParamNames::ReservedInternalIds& InternalIds(std::uint32_t slot) const
    {
        return mReservedInternalParamIds[slot];
    }

    // An entry into out; false for an index or slot out of range, a null
    // out, or an entry of -1 (then written).
    bool GetId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;
    bool GetVstId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;
    bool GetInternalId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const;

private:
    std::array<ReservedParamNames::ReservedIds, ParameterIds::kSlotCount> mReservedParamIds;
    std::array<ReservedParamNames::ReservedVstIds, ParameterIds::kSlotCount> mReservedVstParamIds;
    std::array<ReservedParamNames::ReservedInternalIds, ParameterIds::kSlotCount> mReservedInternalParamIds;
};

} // namespace Velkaro::WrapperLib
