#pragma once

#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The values the analog synthesizer rules compare with and write. A
// fraction is the float nearest to it; the instruments store these exact
// bits, so every comparison is exact.
struct AnalogSynthConstants
{
    // Instrument 3: the modulation matrix's LFO input, cutoff output, the
    // input of a free slot, the amount a repair writes.
    static constexpr float kHarnelLfoInput = 8.0f / 15.0f;      // 0x3F088889
    static constexpr float kHarnelCutoffOutput = 11.0f / 35.0f; // 0x3EA0EA0F
    static constexpr float kHarnelFreeInput = 0.8f;             // 0x3F4CCCCD
    static constexpr float kHarnelRepairAmount = 0.5f;
    static constexpr int kHarnelSlots = 8;
    // Instrument 8: matrix sources that are an LFO, the oscillator mix that
    // is no modulation, and what a repair writes into an empty slot.
    static constexpr float kOstridLfoSource = 0.875f;
    static constexpr float kOstridLfoSourceAlt = 1.0f;
    static constexpr float kOstridNeutralMix = 0.5f;
    static constexpr float kOstridRepairAmount = 0.5f;
    static constexpr float kOstridRepairDestination = 4.0f / 13.0f; // 0x3E9D89D9
    static constexpr int kOstridSlots = 8;
    // Instrument 6: the first matrix line a repair writes.
    static constexpr float kQuenbyRepairLine = 64.0f;
    static constexpr float kQuenbyRepairAmount = 0.0f;
    // Instrument 4: sustain time and pedal a repair writes.
    static constexpr float kTyvaneRepairSustain = 1.0f;
    static constexpr float kTyvaneRepairPedal = 1.0f;
};

// Arguments as CheckPresetContent; each is called for its instrument only.
void CheckHarnelModulation(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckOstridLfoRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckQuenbyLfoRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckTyvaneSustainAndChorus(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                                 PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckEnvelopeAmounts(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                          PresetData& preset, int32_t presetIndex, bool& presetModified);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
