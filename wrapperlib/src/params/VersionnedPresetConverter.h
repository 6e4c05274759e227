#pragma once

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class ParameterDescriptors;

// What a conversion of one processor slot's preset data sees.
struct PresetConversionContext
{
    InstrumentParamDescProxy* mProxy = nullptr;
    // The slot's tables; null for a slot that plays nothing.
    ParameterDescriptors* mDescriptors = nullptr;
    // "" for slot 0, else "_Slot" n "_".
    std::string mKeyPrefix;
    uint32_t mSlot = 0;
    JuceVelkaroLib::PresetData* mPreset = nullptr;
    // The part's identity for slot n when the preset has that part, else
    // the preset's own.
    JuceVelkaroLib::PresetDataId* mIdentity = nullptr;
};

// The hook that may rewrite a whole slot's preset data saved by an older
// instrument version, after the per-parameter conversions. It gives a
// record saved before the starting values changed the sound it was saved
// with (StartingValueChanges) and answers whether it converted anything.
class VersionnedPresetConverter
{
public:
    virtual ~VersionnedPresetConverter() = default;
    virtual bool Convert(PresetConversionContext& context);

    // The process-wide converter.
    static VersionnedPresetConverter& Get();
    // Builds the context of the slot and converts it.
    static bool ConvertSlot(InstrumentParamDescProxy& proxy, JuceVelkaroLib::PresetData& preset,
                            uint32_t slot);
};

} // namespace Velkaro::WrapperLib
