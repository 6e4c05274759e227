#include "wrapperlib/src/macros/SlotRefreshPlan.h"

#include <cstring>
#include <map>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/params/FrameworkConstants.h"

namespace Velkaro::WrapperLib
{

namespace
{

// The instrument id of the parts whose macro targets the old layout stored
// under other ids.
constexpr uint32_t kRemappedPartInstrument = 22;

bool RefreshDataHoldsTarget(const std::map<std::string, std::string>& data, const std::string& name)
{
    const auto at = data.find(name);
    if (at == data.end() || at->second.size() < 4)
        return false;
    int32_t value = -1;
    std::memcpy(&value, at->second.data(), 4);
    return value != -1;
}

} // namespace

SlotRefreshPlan SlotRefreshPlan::For(const JuceVelkaroLib::PresetData& preset, uint32_t slot)
{
    // This instrument's parts store their values under their own names:
    // the name prefix of every slot is empty.
    const std::string prefix;
    SlotRefreshPlan plan;
    for (int i = 1; i <= 4 && !plan.mMacroData; ++i)
    {
        const auto value = preset.mParameterValues.find(prefix + "__Macro" + std::to_string(i));
        plan.mMacroData = value != preset.mParameterValues.end() && value->second > 0.0f;
        for (int d = 1; d <= 32 && !plan.mMacroData; ++d)
            plan.mMacroData = RefreshDataHoldsTarget(
                preset.mStringValues, prefix + "Macro" + std::to_string(i) + "_Mapped" + std::to_string(d));
    }
    bool hardware = false;
    for (int d = 0; slot != 0 && d < 20 && !hardware; ++d)
        hardware = RefreshDataHoldsTarget(preset.mStringValues, prefix + "__HW_Mapped__" + std::to_string(d));

    const JuceVelkaroLib::PresetDataId& id = preset.mId;
    const int32_t layout = id.mMode;
    plan.mResetMappings =
        slot == 0 || !hardware || (id.mIsFactory && !id.mFromHostState && id.mPlaylistPreset == 0);
    plan.mApplyMacroDefaults = !plan.mMacroData;
    // A part of a single-layout multi that keeps its hardware mappings takes
    // the file's macro defaults only when the preset player first wrote it.
    if (layout == 0 && slot != 0 && !plan.mResetMappings)
        plan.mApplyMacroDefaults = !plan.mMacroData && !id.mBSVersionFirst.empty();
    plan.mConvertLegacyIds = layout != 0 && slot == 0 && !id.mMadeFromSingle &&
                             (id.mBSVersionLast.empty() || IsVersionLower(id.mBSVersionLast, "5.2.0"));
    plan.mRemapSlot1 = plan.mConvertLegacyIds && id.mInstrumentPart1 == kRemappedPartInstrument;
    plan.mRemapSlot2 = plan.mConvertLegacyIds && id.mInstrumentPart2 == kRemappedPartInstrument;
    return plan;
}

} // namespace Velkaro::WrapperLib
