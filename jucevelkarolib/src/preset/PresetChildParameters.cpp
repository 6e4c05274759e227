/*
 * Copies one child's values onto another by capturing them from the bridge into a temporary
 * preset, renaming them there and applying them through the target's parameter ids. The steps
 * depend on each other: each rename needs the names the previous step left behind, and the
 * conversion to present versions comes before the values are applied.
 */
#include "jucevelkarolib/src/preset/PresetChildParameters.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"

namespace Velkaro::JuceVelkaroLib
{

std::vector<uint32_t> GetChildParameterIds(IPresetParamWrapper& wrapper, int32_t child, int32_t slot)
{
    std::vector<uint32_t> ids;
    for (const uint32_t id : wrapper.GetParameterIds(slot))
        if (static_cast<int64_t>(wrapper.GetParameterChildIndex(id)) == child)
            ids.push_back(id);
    return ids;
}

PresetData BuildChildPresetData(IPresetParamWrapper& wrapper, int32_t child, int32_t slot)
{
    PresetData data;
    for (const uint32_t id : GetChildParameterIds(wrapper, child, slot))
        wrapper.CapturePresetValue(data, id);
    return data;
}

bool CopyChildParameters(IPresetParamWrapper& wrapper, int32_t source, int32_t target, int32_t slot)
{
    PresetData copy = BuildChildPresetData(wrapper, source, slot);
    const PresetDataId edited = wrapper.GetPresetManager().GetEditedPresetId();
    // The capture of a part slot carries the part's prefix, which has to go before the child
    // rename and is put back by the slot conversion below.
    if (slot > 0)
        copy.TakePartValues(static_cast<unsigned>(slot));
    copy.mId = edited;
    copy.mSlots.clear();
    copy.mSlotPresetLists.clear();
    copy.ConvertPresetChildXToChildY(source, target);
    copy.ConvertPresetToBrimselSlot(static_cast<unsigned>(slot), 2);
    // The values now bear the target's names, so the target's ids are the ones to convert and
    // apply.
    const std::vector<uint32_t> ids = GetChildParameterIds(wrapper, target, slot);
    ApplyPresetDataToParameters(wrapper, ids, copy, slot);
    for (const uint32_t id : ids)
        wrapper.ApplyPresetValue(copy, id);
    return true;
}

void ApplyPresetDataToParameters(IPresetParamWrapper& wrapper, const std::vector<uint32_t>& ids,
                                 PresetData& preset, int32_t slot)
{
    // Slot 2 looks at mSlots[1]. An unnamed part returns before any conversion or version stamp; a
    // list too short for the slot skips this test and carries on.
    if (slot > 0 && preset.mSlots.size() >= static_cast<std::size_t>(slot))
    {
        const PresetDataId& part = preset.mSlots[static_cast<std::size_t>(slot - 1)];
        if (part.mName.empty() || part.mPackName.empty())
            return;
    }
    for (const uint32_t id : ids)
        wrapper.ConvertPresetValue(preset, id);
    wrapper.ApplySlotData(preset, slot);
    // Stamped last, so the conversion above still sees the versions the preset came with.
    PresetData::RefreshVersions(wrapper, preset);
}

} // namespace Velkaro::JuceVelkaroLib
