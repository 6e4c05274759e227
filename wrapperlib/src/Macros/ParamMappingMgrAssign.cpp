// Pointing mapping lines at parameters: what the macro GUI and the plug-in
// object call to choose, publish and change the targets of macros and
// proxies, and the look-ups they need for it.
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "basictools/Log.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/Params/ParameterIds.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Rows of the reserved internal table of slot 0 that the assignment reads
// and publishes.
constexpr uint32_t kAssignMacroEditedRow = 15;
// The same row that SetMappingTargetParam writes in ParamMappingMgr.cpp; the two constants must
// stay equal.
constexpr uint32_t kAssignTargetRow = 16;
constexpr uint32_t kAssignedParamChangedRow = 17;
constexpr int32_t kAssignPublishOrigin = 2;
constexpr int32_t kAssignMacroSelectOrigin = 10;
// A chain of proxies is followed this far at most: a chain that loops back
// on itself must not recurse without end.
constexpr int kAssignMaxProxyDepth = 16;

// Turns the zero-based index into the one-based number of the family name: index 0 gives
// "Macro1_Mapped".
std::string AssignMacroFamilyName(int32_t macroIndex)
{
    return "Macro" + std::to_string(macroIndex + 1) + "_Mapped";
}

// The item of a list parameter's value: int(v x n) limited to 0..n-1, 0
// without items.
int32_t AssignItemOf(float value, std::size_t items)
{
    if (items == 0)
        return 0;
    // With 8 items, 0.5 gives item 4, while 1.0 gives 8 and is limited to 7. Limiting happens in
    // 64 bits, before the value is narrowed.
    const auto item = static_cast<int64_t>(value * static_cast<float>(items));
    return static_cast<int32_t>(std::clamp<int64_t>(item, 0, static_cast<int64_t>(items) - 1));
}

} // namespace

// Only the parameter is written; mCurrentTargetId keeps its value, so a caller that needs both to
// agree sets both.
void ParamMappingMgr::SetCurrentMapAssignTarget(int32_t paramId)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* target = mParamManager->GetReservedParamInterface(kAssignTargetRow, 0);
    if (target == nullptr)
        return;
    ParamValue value(paramId == kNoParam ? -1.0f : static_cast<float>(paramId));
    mParamManager->SetParamValue(kAssignPublishOrigin, target->GetId(), value);
}

void ParamMappingMgr::SetMacroAssignedParamIdChanged(int32_t paramId, bool flag)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* changed = mParamManager->GetReservedParamInterface(kAssignedParamChangedRow, 0);
    if (changed == nullptr)
        return;
    // The id, then the flag byte and three zero bytes.
    uint8_t bytes[8] = {};
    // The id is copied in the machine's own byte order, and kNoParam becomes four 0xFF bytes.
    std::memcpy(bytes, &paramId, sizeof paramId);
    bytes[4] = flag ? 1 : 0;
    ParamValue data(bytes, sizeof bytes);
    mParamManager->SetParamValue(kAssignPublishOrigin, changed->GetId(), data);
}

// Makes the parameter the mapping source if it is a mappable with exactly one mapping line, and
// returns the target found for it. kNoParam comes back both for a refused parameter and for an
// accepted one without a target; GetMappingSource tells the two apart.
int32_t ParamMappingMgr::BeginAssign(uint32_t paramId)
{
    const uint32_t slot = ParameterIds::GetSlot(paramId);
    bool assignable = false;
    // The order matters: the slot is checked before it indexes mSlots, and the descriptor is
    // fetched only for a mapped slot. The count test also guarantees that the at() below finds its
    // entry.
    if (slot < kSlotCount && mSlots[slot].mMappables.count(paramId) != 0 && mDescriptors != nullptr &&
        mDescriptors->IsSlotMapped(slot))
    {
        const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(paramId);
        assignable = descriptor.mMappable && descriptor.mMapAssignable &&
                     mSlots[slot].mMappables.at(paramId).mNbMapping == 1;
    }
    // A refused parameter clears the source, so an earlier choice does not survive a failed call.
    mMappingSource = assignable ? static_cast<int32_t>(paramId) : kNoParam;
    uint32_t target = 0;
    if (!assignable || !FindMappingFamily(paramId, target))
        return kNoParam;
    return static_cast<int32_t>(target);
}

// Follows the id from target to target until it meets a macro of the slot it lies in. On false,
// number is left as it was.
bool ParamMappingMgr::GetMacroNumber(uint32_t paramId, uint32_t& number) const
{
    for (int depth = 0; depth < kAssignMaxProxyDepth; ++depth)
    {
        const uint32_t slot = ParameterIds::GetSlot(paramId);
        if (slot < kSlotCount)
        {
            const std::vector<uint32_t>& macros = mSlots[slot].mMacroIds;
            const auto at = std::find(macros.begin(), macros.end(), paramId);
            if (at != macros.end())
            {
                // Numbers start at 1: the third entry of mMacroIds, at position 2, gives 3.
                number = static_cast<uint32_t>(at - macros.begin()) + 1;
                return true;
            }
        }
        else
            CSingleton<CLog>::GetInstance()->Log("internal", CLog::Error, "GetSlotIdFromParamId",
                                                 " out of range slot id ", slot);
        uint32_t target = 0;
        if (!FindMappingFamily(paramId, target))
            return false;
        paramId = target;
    }
    return false;
}

// Each pass names the current id and either returns or moves on to the proxy's target. The name is
// replaced on every pass, whereas prefix is only appended to, so the caller should hand in an
// empty prefix and will get the prefixes in the order the chain was followed.
void ParamMappingMgr::GetParamDisplayName(uint32_t paramId, std::string& name, std::string& prefix) const
{
    for (int depth = 0; depth < kAssignMaxProxyDepth; ++depth)
    {
        const uint32_t slot = ParameterIds::GetSlot(paramId);
        if (mDescriptors == nullptr || slot >= kSlotCount || !mDescriptors->IsSlotMapped(slot))
        {
            CSingleton<CLog>::GetInstance()->Log("internal", CLog::Error, "GetSlotIdFromParamId",
                                                 " out of range slot id ", slot);
            name.clear();
            return;
        }
        const ParamDescriptor& descriptor = mDescriptors->GetDescriptor(paramId);
        name = descriptor.mDisplayName;
        // The instrument id indexes mInstrumentData, so an id out of range throws before the
        // access, and callers have to expect that exception.
        const uint32_t instrument = mSlots[slot].mInstrumentId;
        if (instrument >= kInstrumentCount)
            throw std::out_of_range("instrument id " + std::to_string(instrument));
        const ParamMappingInstrumentData& data = mInstrumentData[instrument];

        // A display rule names the parameter, maybe only on one item of a
        // list parameter.
        const MappingDisplayRule* shown = nullptr;
        // The first rule that fits wins, so the order of mDisplays counts: an unconditional rule
        // hides later ones for the same parameter.
        for (const MappingDisplayRule& rule : data.mDisplays)
        {
            if (rule.mParam != descriptor.mName)
                continue;
            if (!rule.mConditionParam.empty())
            {
                uint32_t condition = 0;
                // The condition parameter is looked up by name in the slot of the parameter being
                // named, so each slot is judged by its own value.
                if (!mDescriptors->FindFullParamIdByName(slot, rule.mConditionParam, condition))
                    continue;
                const ParamDescriptor& conditionDescriptor = mDescriptors->GetDescriptor(condition);
                if (!conditionDescriptor.mIsList || mParamManager == nullptr)
                    continue;
                const int32_t item =
                    AssignItemOf(mParamManager->GetParamValue(condition), conditionDescriptor.GetItemCount());
                if (item != rule.mConditionStep)
                    continue;
            }
            shown = &rule;
            break;
        }
        // A names rule takes the text another parameter holds.
        for (const auto& [named, holder] : data.mNames)
        {
            // Names rules are tried even when a display rule fits, and a holder that is found
            // takes precedence over it.
            uint32_t namedId = 0;
            if (!mDescriptors->FindFullParamIdByName(slot, named, namedId) || namedId != paramId)
                continue;
            uint32_t holderId = 0;
            if (mDescriptors->FindFullParamIdByName(slot, holder, holderId))
            {
                if (mParamManager == nullptr)
                    return;
                try
                {
                    const ParamValue& value = mParamManager->GetParamInterface(holderId).GetValue();
                    if (value.IsData())
                    {
                        const char* bytes = reinterpret_cast<const char*>(value.GetData());
                        // The length is bounded by the size of the data, so text that fills the
                        // buffer without a terminating zero is not read past its end.
                        name.assign(bytes, strnlen(bytes, value.GetSize()));
                    }
                    else
                        name.clear();
                }
                catch (const std::exception&)
                {
                    name.clear();
                }
                return;
            }
            // The first names rule for this parameter settles the matter: if its holder does not
            // exist, the display rule is dropped too and the steps below decide.
            shown = nullptr;
            break;
        }
        if (shown != nullptr)
        {
            name = shown->mDisplayName;
            return;
        }
        // A parameter that cannot be mapped keeps the descriptor's display name set above.
        if (!descriptor.mMappable)
            return;
        const auto own = mSlots[slot].mMappables.find(paramId);
        if (own == mSlots[slot].mMappables.end())
            return;
        // Two or more mapping lines mark a macro, which is named itself; with fewer, the parameter
        // stands for its target and the chain goes on.
        if (own->second.mNbMapping >= 2)
        {
            if (mCurrentSlot >= kSlotCount)
                return;
            const SlotMappingState& current = mSlots[mCurrentSlot];
            const auto at = std::find(current.mMacroIds.begin(), current.mMacroIds.end(), paramId);
            const auto position = static_cast<std::size_t>(at - current.mMacroIds.begin());
            // mMacroNames runs parallel to mMacroIds, so the position in one indexes the other.
            // The names may be fewer, hence the bounds test. A macro that is not in the current
            // slot's list keeps the descriptor's name.
            if (at != current.mMacroIds.end() && position < current.mMacroNames.size())
                name = current.mMacroNames[position];
            // A macro whose stored name is empty falls back to the descriptor's name.
            if (name.empty())
                name = descriptor.mDisplayName;
            return;
        }
        if (mCurrentSlot >= kSlotCount)
            return;
        const MappableParamInfo* entry = FindMappableInSlots(paramId);
        uint32_t target = 0;
        // A proxy without a target has no name of its own to show, so the result is empty;
        // prefixes gathered on earlier passes stay in prefix.
        if (entry == nullptr || !ResolveMappingTarget(paramId, *entry, 0, target))
        {
            name.clear();
            return;
        }
        const uint32_t targetSlot = ParameterIds::GetSlot(target);
        // The prefix is chosen by the slot of the target, not of the proxy, and is left out when
        // the family lists none for that slot.
        if (entry->mFamily != nullptr && targetSlot < entry->mFamily->mSlotPrefixes.size())
            prefix += entry->mFamily->mSlotPrefixes[targetSlot];
        paramId = target;
    }
    // Reached only after kAssignMaxProxyDepth proxies in a row, so a looping chain ends with an
    // empty name.
    name.clear();
}

std::string ParamMappingMgr::GetParamDisplayText(int32_t paramId, bool withPrefix) const
{
    if (paramId == kNoParam)
        return std::string();
    std::string name;
    std::string prefix;
    GetParamDisplayName(static_cast<uint32_t>(paramId), name, prefix);
    if (!withPrefix)
        return name;
    // GetParamDisplayName can leave a prefix beside an empty name; testing the name keeps a bare
    // prefix from being shown.
    return name.empty() ? std::string() : prefix + name;
}

bool ParamMappingMgr::IsResolvedParamMacro(uint32_t paramId) const
{
    const uint32_t slot = ParameterIds::GetSlot(paramId);
    if (slot >= kSlotCount || mSlots[slot].mMappables.count(paramId) == 0)
        return false;
    uint32_t target = 0;
    if (!ResolveMappingLine(paramId, target, 0))
        return false;
    const uint32_t targetSlot = ParameterIds::GetSlot(target);
    if (mDescriptors == nullptr || targetSlot >= kSlotCount || !mDescriptors->IsSlotMapped(targetSlot))
        return false;
    // The count is that of the resolved target, not of paramId: a proxy with one line answers true
    // when it points at a macro.
    return mDescriptors->GetDescriptor(target).mNbMapping > 1;
}

// Returns the zero-based macro index, or -1 when the manager or the reserved parameter is missing.
// A value that is not a float counts as 0.0 and so gives item 0.
int32_t ParamMappingMgr::GetEditedMacroIndex() const
{
    if (mParamManager == nullptr)
        return -1;
    BaseParameter* edited = mParamManager->GetReservedParamInterface(kAssignMacroEditedRow, 0);
    if (edited == nullptr)
        return -1;
    const ParamValue& value = edited->GetValue();
    return AssignItemOf(value.IsFloat() ? value.GetFloat() : 0.0f, edited->GetItemCount());
}

std::optional<MappedFamilyState> ParamMappingMgr::GetEditedMacroState() const
{
    if (mCurrentTab >= kSlotCount)
        return std::nullopt;
    // Without a readable parameter the index is -1, which is raised to 0 so that the first macro
    // is taken instead of a family named "Macro0_Mapped".
    const int32_t macro = std::max(GetEditedMacroIndex(), 0);
    const auto& families = mSlots[mCurrentTab].mFamilies;
    const auto family = families.find(AssignMacroFamilyName(macro));
    if (family == families.end())
        return std::nullopt;
    // The caller gets a copy, which does not follow later changes to the slot's families.
    return family->second;
}

void ParamMappingMgr::SelectEditedMacro(int32_t macroIndex)
{
    if (mParamManager == nullptr)
        return;
    BaseParameter* edited = mParamManager->GetReservedParamInterface(kAssignMacroEditedRow, 0);
    if (edited == nullptr)
        return;
    const uint32_t items = edited->GetItemCount();
    // Dividing by items - 1 spreads the indices over 0 to 1, and AssignItemOf reads them back:
    // with 8 items, index 3 is stored as about 0.43, and 0.43 x 8 = 3.4 gives 3 again; index 7 is
    // stored as 1.0 and limited to 7. A list of one item or none gets 0, which avoids dividing by
    // zero.
    ParamValue value(items > 1 ? static_cast<float>(macroIndex) / static_cast<float>(items - 1) : 0.0f);
    mParamManager->SetParamValue(kAssignMacroSelectOrigin, edited->GetId(), value);
}

int32_t ParamMappingMgr::GetLineTarget(const std::string& familyName, uint32_t slot,
                                       uint32_t mappingParamId) const
{
    // The test for kNoParam has to come before any offset is added, or an empty line would turn
    // into the id just below a slot's first one.
    const int32_t stored = ReadStoredTarget(mappingParamId);
    if (stored == kNoParam)
        return kNoParam;
    const MappingFamily* family = FindFamily(familyName);
    int32_t destination = family != nullptr ? family->mDestinationSlot : MappingFamily::kCurrentSlot;
    if (destination == MappingFamily::kCurrentSlot)
        destination = static_cast<int32_t>(slot);
    if (destination == MappingFamily::kAnySlot)
        return stored;
    // The stored id is relative to the destination slot: 5 with destination 2 becomes 5 plus two
    // strides, and with destination 0 stays 5.
    return stored + destination * static_cast<int32_t>(ParameterIds::kSlotStride);
}

} // namespace Velkaro::WrapperLib
