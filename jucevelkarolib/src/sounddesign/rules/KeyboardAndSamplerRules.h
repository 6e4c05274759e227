#pragma once

#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The values the organ, ensemble, keyboard, pedal and sampler rules compare
// with and write.
struct KeyboardAndSamplerConstants
{
    // Instrument 14: the selector values of the five effect kinds.
    static constexpr float kCorvaneFlanger = 0.0f;
    static constexpr float kCorvanePhaser = 0.25f;
    static constexpr float kCorvaneChorus = 0.5f;
    static constexpr float kCorvaneDelay = 0.75f;
    static constexpr float kCorvaneOverdrive = 1.0f;
    static constexpr int kCorvaneSlots = 5;
    // Instrument 12: the section volume a repair writes.
    static constexpr float kEnsembleRepairVolume = 0.5f;
    // Instrument 28: the equalizer's neutral gain, default Q, switch on.
    static constexpr float kPlenmarNeutralGain = 0.5f;
    static constexpr float kPlenmarDefaultQ = 0.1f; // 0x3DCCCCCD
    static constexpr float kPlenmarActive = 1.0f;
    static constexpr int kPlenmarBands = 3;
    // Instrument 59: the pedal module type of the stereo panner.
    static constexpr float kStereoPanModule = 0.6f; // 0x3F19999A
    // Instrument 26: its voice list, and how many voice faders the preset
    // player offers.
    static constexpr std::size_t kDelvixVoiceSlots = 10;
    static constexpr int kDelvixFaders = 8;
    static constexpr int kDelvixFirstSlots = 4;
};

// The organ's effect kinds in their fixed order (flanger, phaser, chorus,
// delay, overdrive).
CorvaneEffectKinds MakeCorvaneEffectKinds();

// Arguments as CheckPresetContent; each is called for its instrument only.
void CheckCorvaneEffectSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                             PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckEnsembleVolumes(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                          PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckPlenmarEqualizer(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckStereoPanPedal(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                         PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckDelvixVoiceSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified);
void CheckDefaultMacroNames(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                            PresetData& preset, int32_t presetIndex, bool& presetModified);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
