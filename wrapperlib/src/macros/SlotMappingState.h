/*
 * Keeps a slot's mapping data together as plain members, with no code here that checks or
 * synchronises them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wrapperlib/src/macros/MappableParamInfo.h"
#include "wrapperlib/src/macros/MappedFamilyState.h"

namespace Velkaro::WrapperLib
{

// The mapping tables of one processor slot.
struct SlotMappingState
{
    uint32_t mSlotIndex = 0;
    uint32_t mInstrumentId = 0;
    bool mButtonHeld = false;
    std::map<std::string, MappedFamilyState> mFamilies;
    std::vector<uint32_t> mMacroIds;
    std::vector<int32_t> mMacroNameIds;
    std::vector<std::string> mMacroNames;
    // References to entries survive insertions of others, unlike references into the macro
    // vectors.
    std::map<uint32_t, MappableParamInfo> mMappables;
    std::set<uint32_t> mWatchedTargets;
};

} // namespace Velkaro::WrapperLib
