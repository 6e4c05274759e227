#pragma once

// A user preset of the browsed instrument as a drag source or a saved
// source hands it over: pack "Mine", type "Keys", one parameter.

#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace Velkaro::Testing
{

inline JuceVelkaroLib::PresetData SourcePreset(const std::string& name)
{
    JuceVelkaroLib::PresetData preset;
    preset.mId.mName = name;
    preset.mId.mPackName = "Mine";
    preset.mId.mInstrumentId = 53;
    preset.mId.mType = "Keys";
    preset.mParameterValues = {{"Volume", 0.25f}};
    return preset;
}

} // namespace Velkaro::Testing
