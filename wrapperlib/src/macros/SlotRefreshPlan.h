#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib
{
class PresetData;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

// What a refresh after a preset or state change does with one slot's
// stored mappings, decided from what the current preset holds.
struct SlotRefreshPlan
{
    // The preset stores macro values or macro targets for the slot.
    bool mMacroData = false;
    bool mResetMappings = false;
    bool mApplyMacroDefaults = false;
    // Ids of the layout before 5.2.0 are converted in the main slot.
    bool mConvertLegacyIds = false;
    bool mRemapSlot1 = false;
    bool mRemapSlot2 = false;

    bool RemapsOldMacroTargets() const { return mRemapSlot1 || mRemapSlot2; }

    static SlotRefreshPlan For(const JuceVelkaroLib::PresetData& preset, uint32_t slot);
};

} // namespace Velkaro::WrapperLib
