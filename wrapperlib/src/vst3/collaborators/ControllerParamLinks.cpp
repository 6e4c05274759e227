// The part-slot links of slot 0's host controller parameters and panic
// control.
#include "wrapperlib/src/vst3/collaborators/ControllerParamLinks.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"

#include <array>
#include <cstring>

namespace Velkaro::WrapperLib
{

// Keeps a table that leads from slot 0's controller parameters and its panic control to the
// same-named parameters of part slots 1 and 2. UpdateSlotParamLinks fills the table and on later
// calls rewrites only the targets and enabled flags of one slot, while GetLinkedParamIds reads it
// for one source id. The switch values sit beside the table in atomics, filled with it and
// refreshed through NoteLinkCondition, so following a link does not touch a parameter object.
std::optional<std::uint32_t> FindSlotParamId(const InstrumentParamDescProxy& descriptors, std::uint32_t slot,
                                             const std::string& name)
{
    std::uint32_t id = 0;
    if (slot >= ParameterIds::kSlotCount || !descriptors.IsSlotMapped(slot) ||
        !descriptors.FindFullParamIdByName(slot, name, id))
        return std::nullopt;
    return id;
}

float ControllerParamLinks::ReadLinkSwitch(std::uint32_t id) const
{
    BaseParameter* param = mFindParameter(id);
    if (param == nullptr)
        return -1.0f;
    const ParamValue& value = param->GetValue();
    if (value.IsFloat())
        return value.GetFloat();
    // A switch held as data counts only when it holds one float.
    if (value.GetSize() != sizeof(float))
        return -1.0f;
    float number = 0.0f;
    // Copied bytewise because the stored bytes need not be aligned for a float.
    std::memcpy(&number, value.GetData(), sizeof number);
    return number;
}

void ControllerParamLinks::NoteLinkCondition(std::uint32_t id)
{
    // An id that is no switch is not in the map and is ignored, so any changed parameter may be
    // reported here. The map itself stays unaltered; the release store pairs with the acquire load
    // in GetLinkedParamIds.
    const auto found = mLinkConditions.find(id);
    if (found != mLinkConditions.end())
        found->second.store(ReadLinkSwitch(id), std::memory_order_release);
}

void ControllerParamLinks::UpdateSlotParamLinks(std::uint32_t slot)
{
    if (slot == 0 || slot >= ParameterIds::kSlotCount)
        return;
    // Empty also describes a table for which slot 0 had none of the names; the build is then tried
    // again on the next call.
    if (mParamLinks.empty())
    {
        mParamLinks.reserve(58);
        if (const auto panic = FindSlotParamId(mDescriptors, 0, "Panic"))
            for (const std::int32_t part : {1, 2})
            {
                ParamLink link;
                link.mSourceId = *panic;
                link.mSlot = part;
                mParamLinks.emplace(*panic, link);
            }
        for (std::size_t i = 0; i < kVst3ControllerParamNames.size(); ++i)
        {
            const std::string name = kVst3ControllerParamNames[i];
            const auto controller = FindSlotParamId(mDescriptors, 0, name);
            const std::array<std::optional<std::uint32_t>, 2> only = {
                FindSlotParamId(mDescriptors, 0, "OnlySlot1_" + name),
                FindSlotParamId(mDescriptors, 0, "OnlySlot2_" + name)};
            for (const std::int32_t part : {1, 2})
            {
                // For a controller named X, part 2 is reached from both X and OnlySlot2_X, and
                // both links depend on SlotTransfer2_X.
                const auto condition =
                    FindSlotParamId(mDescriptors, 0, "SlotTransfer" + std::to_string(part) + "_" + name);
                ParamLink link;
                link.mSlot = part;
                link.mControllerIndex = static_cast<std::int32_t>(i);
                link.mFromControllerRecord = true;
                link.mHasCondition = condition.has_value();
                // The 0 is only a filler: the id is read only when mHasCondition is set.
                link.mConditionId = condition.value_or(0);
                for (const auto& source : {controller, only[static_cast<std::size_t>(part - 1)]})
                    if (source)
                    {
                        link.mSourceId = *source;
                        mParamLinks.emplace(*source, link);
                    }
                if (condition)
                    mLinkConditions.try_emplace(*condition, ReadLinkSwitch(*condition));
            }
        }
    }
    const bool filled = mDescriptors.IsSlotMapped(slot);
    const auto panic = filled ? FindSlotParamId(mDescriptors, slot, "Panic") : std::nullopt;
    for (auto& [source, link] : mParamLinks)
    {
        if (link.mSlot != static_cast<std::int32_t>(slot))
            continue;
        // Links of an emptied slot stay in the table, so a later instrument enables them again
        // without an insertion.
        if (!filled)
        {
            link.mEnabled = false;
            continue;
        }
        const auto target =
            link.mFromControllerRecord
                ? FindSlotParamId(mDescriptors, slot,
                                  kVst3ControllerParamNames[static_cast<std::size_t>(link.mControllerIndex)])
                : panic;
        // A name the instrument lacks leaves 0 here with the link disabled, so that 0 is not
        // handed out as a target.
        link.mLinkedId = target.value_or(0);
        link.mEnabled = target.has_value();
    }
}

void ControllerParamLinks::GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids) const
{
    ids.clear();
    const auto [first, last] = mParamLinks.equal_range(id);
    for (auto it = first; it != last; ++it)
    {
        const ParamLink& link = it->second;
        if (!link.mEnabled)
            continue;
        if (link.mHasCondition)
        {
            const auto condition = mLinkConditions.find(link.mConditionId);
            const float value = condition != mLinkConditions.end()
                                    ? condition->second.load(std::memory_order_acquire)
                                    : -1.0f;
            // Only an exact 0 blocks the link. A switch that could not be read has the value -1
            // and lets it through, as 0.3 or 1 would.
            if (value == 0.0f)
                continue;
        }
        // A source has at most one link per part slot: far inside the
        // capacity the audio thread reserves.
        ids.push_back(link.mLinkedId);
    }
}

} // namespace Velkaro::WrapperLib
