#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wrapperlib/src/macros/EnvelopeParams.h"

namespace Velkaro::WrapperLib
{

// The destination rows of one family in one slot: parallel lists, one entry
// per row (an unused role's list stays empty; amounts and envelopes always
// have one entry per row, -1 and empty when the row has none).
struct MappedFamilyState
{
    static constexpr int32_t kNone = -1;

    std::vector<uint32_t> mMappingParams;
    std::vector<int32_t> mSources;
    std::vector<int32_t> mAmounts;
    std::vector<uint32_t> mBaseValues;
    std::vector<uint32_t> mTotalValues;
    std::vector<uint32_t> mMinValues;
    std::vector<uint32_t> mMaxValues;
    std::vector<EnvelopeParams> mEnvelopes;
    // Targets the rows point to that are none of the family's defaults.
    std::multimap<std::string, std::string> mUserTargets;

    // Row k's parameter of one role, kNone past the role's rows.
    static int32_t IdAt(const std::vector<uint32_t>& ids, std::size_t k)
    {
        return k < ids.size() ? static_cast<int32_t>(ids[k]) : kNone;
    }
};

} // namespace Velkaro::WrapperLib
