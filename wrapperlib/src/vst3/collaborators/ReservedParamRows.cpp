// Each slot's ids of its special parameters.
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

namespace Velkaro::WrapperLib
{
namespace
{

// Every entry is rewritten on each run, so an id from earlier descriptors does not outlive a name
// they no longer declare. N is deduced from both arrays, so a row of another length than its name
// table does not compile.
template <std::size_t N>
void ResolveReservedRow(const InstrumentParamDescProxy& proxy, std::uint32_t slot,
                        const std::array<const char*, N>& names, std::array<std::int32_t, N>& row)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        row[i] = -1;
        // A null name is a gap in the table: its entry stays -1 and the later ones keep their
        // index.
        if (names[i] == nullptr)
            continue;
        const auto id = proxy.GetFullParamIdByName(slot, names[i]);
        if (id)
            row[i] = static_cast<std::int32_t>(*id);
    }
}

// The bounds are checked before anything is read or written, so a refused call leaves out as it
// was. An absent entry differs: -1 is written first, then false is answered.
template <std::size_t N>
bool ReadReservedEntry(const std::array<std::array<std::int32_t, N>, ParameterIds::kSlotCount>& rows,
                       std::uint32_t index, std::int32_t* out, std::uint32_t slot)
{
    if (index >= N || slot >= ParameterIds::kSlotCount || out == nullptr)
        return false;
    *out = rows[slot][index];
    return *out != -1;
}

} // namespace

// Without the fills the entries would be indeterminate; zero would not do, since only -1 reads as
// absent.
ReservedParamRows::ReservedParamRows()
{
    for (auto& row : mReservedParamIds)
        row.fill(-1);
    for (auto& row : mReservedVstParamIds)
        row.fill(-1);
    for (auto& row : mReservedInternalParamIds)
        row.fill(-1);
}

bool ReservedParamRows::Resolve(const InstrumentParamDescProxy& descriptors, std::uint32_t slot)
{
    // slot indexes the rows unchecked here, unlike in the Get methods, so it must be below
    // kSlotCount.
    if (!descriptors.IsSlotMapped(slot))
    {
        mReservedParamIds[slot].fill(-1);
        mReservedVstParamIds[slot].fill(-1);
        mReservedInternalParamIds[slot].fill(-1);
        return false;
    }
    ResolveReservedRow(descriptors, slot, ReservedParamNames::kReserved, mReservedParamIds[slot]);
    ResolveReservedRow(descriptors, slot, ReservedParamNames::kReservedVst, mReservedVstParamIds[slot]);
    ResolveReservedRow(descriptors, slot, ReservedParamNames::kReservedInternal,
                       mReservedInternalParamIds[slot]);
    return true;
}

bool ReservedParamRows::GetId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return ReadReservedEntry(mReservedParamIds, index, out, slot);
}

bool ReservedParamRows::GetVstId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return ReadReservedEntry(mReservedVstParamIds, index, out, slot);
}

bool ReservedParamRows::GetInternalId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const
{
    return ReadReservedEntry(mReservedInternalParamIds, index, out, slot);
}

} // namespace Velkaro::WrapperLib
