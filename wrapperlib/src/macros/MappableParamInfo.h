#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

struct MappingFamily;

// A parameter that drives destination rows: a macro (two or more rows) or
// a one-row proxy.
struct MappableParamInfo
{
    // Into the manager's families, which only grow while it lives.
    const MappingFamily* mFamily = nullptr;
    std::string mName;
    std::string mMappingParam;
    int64_t mNbMapping = 1;
    // The slot whose rows it drives; negative: the slot being processed.
    int32_t mMappedSlot = -1;

    // The slot whose rows it drives while slot current is being processed.
    int32_t RowsSlot(uint32_t current) const
    {
        return mMappedSlot < 0 ? static_cast<int32_t>(current) : mMappedSlot;
    }
};

} // namespace Velkaro::WrapperLib
