/*
 * Packs one slot's preset data into a context and hands it to the shared converter, which passes
 * it on to StartingValueChanges.
 */
#include "wrapperlib/src/params/VersionnedPresetConverter.h"

#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/StartingValueChanges.h"

namespace Velkaro::WrapperLib
{

bool VersionnedPresetConverter::Convert(PresetConversionContext& context)
{
    if (context.mPreset == nullptr || context.mIdentity == nullptr)
        return false;
    return StartingValueChanges::Convert(*context.mPreset, *context.mIdentity, context.mKeyPrefix);
}

VersionnedPresetConverter& VersionnedPresetConverter::Get()
{
    // Built once, on the first call, even when several threads make it together.
    static VersionnedPresetConverter converter;
    return converter;
}

bool VersionnedPresetConverter::ConvertSlot(InstrumentParamDescProxy& proxy,
                                            JuceVelkaroLib::PresetData& preset, uint32_t slot)
{
    PresetConversionContext context;
    context.mProxy = &proxy;
    if (proxy.IsSlotMapped(slot))
        context.mDescriptors = &proxy.GetInstrumentParamDesc(slot);
    context.mKeyPrefix = slot == 0 ? std::string() : "_Slot" + std::to_string(slot) + "_";
    context.mSlot = slot;
    context.mPreset = &preset;
    // Slots count from 1 here but mSlots from 0: with two parts, slot 2 takes mSlots[1], while
    // slot 3 falls back to mId as slot 0 does.
    context.mIdentity = slot >= 1 && preset.mSlots.size() >= slot ? &preset.mSlots[slot - 1] : &preset.mId;
    return Get().Convert(context);
}

} // namespace Velkaro::WrapperLib
