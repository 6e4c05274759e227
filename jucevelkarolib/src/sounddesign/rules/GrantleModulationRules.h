#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The modulation-slot values of instrument 13: sources are n/27 and
// destinations n/47 of the instrument's lists, stored as these exact bits.
struct GrantleConstants
{
    static constexpr int kSlots = 40;
    static constexpr int kEnvelopes = 5;
    static constexpr std::array<float, kEnvelopes> kEnvelopeSources = {
        11.0f / 27.0f, // 0x3ED097B4
        12.0f / 27.0f, // 0x3EE38E39
        13.0f / 27.0f, // 0x3EF684BE
        14.0f / 27.0f, // 0x3F04BDA1
        15.0f / 27.0f, // 0x3F0E38E4
    };
    // The last LFO is one float step above the nearest to 20/27: that is
    // the value the instrument stores.
    static constexpr std::array<float, 5> kLfoSources = {
        16.0f / 27.0f,                     // 0x3F17B426
        17.0f / 27.0f,                     // 0x3F212F68
        18.0f / 27.0f,                     // 0x3F2AAAAB
        19.0f / 27.0f,                     // 0x3F3425ED
        std::bit_cast<float>(0x3F3DA130u), // 20/27 + one step
    };
    static constexpr float kFilterFrequency = 7.0f / 47.0f;  // 0x3E1882B9
    static constexpr float kFilterResonance = 8.0f / 47.0f;  // 0x3E2E4C41
    static constexpr float kVca2 = 10.0f / 47.0f;            // 0x3E59DF52
    static constexpr float kDestinationTolerance = 0.00001f; // 0x3727C5AC
    static constexpr float kRepairAmount = 0.5f;
    // The envelope shape a repair gives the envelope it assigns.
    static constexpr float kRepairDecay = 26.0f / 63.0f; // 0x3ED34D35
    static constexpr float kRepairAmp = 1.0f;
};

// The content rules of instrument 13 (nothing for any other instrument).
void CheckGrantleModulationSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                 PresetData& preset, int32_t presetIndex, bool& presetModified);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
