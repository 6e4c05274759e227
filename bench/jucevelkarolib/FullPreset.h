#pragma once

// A full preset of the sound-design benchmarks: 12,652 parameters, the
// effect slots and four highlighted parameters.

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/preset/PresetData.h"

namespace sound_design_bench
{

constexpr int kParameters = 12652;

// Half of the names look like modulation parameters, so the patterns run
// on many of them rather than being skipped by their prefix.
inline Velkaro::JuceVelkaroLib::PresetData FullPreset(uint32_t instrument)
{
    Velkaro::JuceVelkaroLib::PresetData preset;
    preset.mId.mName = "Bright Keys";
    preset.mId.mPackName = "Test Pack";
    preset.mId.mInstrumentId = instrument;
    preset.mId.mType = "Keys";
    preset.mId.mSubtype = "Plucked Keys";
    preset.mId.mIsFactory = true;
    preset.mId.mInstrumentVersion = "1.2.0";
    preset.mId.mComment = "A warm and bright plucked keys sound.";
    for (int i = 0; i < kParameters; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string macro = std::to_string(1 + (i / 6) % 4);
        switch (i % 6)
        {
        case 0:
            preset.mParameterValues["Modulations_" + n + "_MW_Amount"] = 0.1f;
            break;
        case 1:
            preset.mParameterValues["Modulations_" + n + "_Macro " + macro + "_Amount"] = 0.2f;
            break;
        case 2:
            preset.mParameterValues["Modulations_" + n + "_SideChain"] = 0.5f;
            break;
        default:
            preset.mParameterValues["Voice1_Parameter_" + n] = 0.3f;
            break;
        }
    }
    preset.mParameterValues["FX1_ModuleType"] = 0.4f;
    preset.mParameterValues["FX2_ModuleType"] = 0.4f;
    for (int h = 0; h < 4; ++h)
        preset.mStringValues["Highlight_" + std::to_string(h)] = "x";
    return preset;
}

} // namespace sound_design_bench
