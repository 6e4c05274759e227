#pragma once

#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The numbers of the macro, highlight and effect guideline rules.
struct GuidelineConstants
{
    // Instrument 60: a mapping slot whose integer is this maps nothing.
    static constexpr int32_t kUnmapped = -1;
    static constexpr int kMacros = 4;
    static constexpr int kMappingsPerMacro = 4;
    // Instrument 22: how many highlighted parameters a preset needs, and the
    // source list of side-chain and combinator parameters (26 sources from
    // version 1.2 on, 25 before): macros 1 to 4, then the mod wheel.
    static constexpr int kMinHighlights = 2;
    static constexpr int kMaxHighlights = 8;
    static constexpr const char* kSourceListVersion = "1.2";
    static constexpr int kSourcesFromVersion = 26;
    static constexpr int kSourcesBeforeVersion = 25;
    static constexpr int kFirstMacroSource = 12;
    static constexpr int kWheelSource = 18;
    // Instrument 51: the matrix amount of an unused mod wheel row, the rows
    // looked at, and the voice settings' steps.
    static constexpr float kUnusedWheelAmount = 0.5f;
    static constexpr int kFirstWheelRow = 5;
    static constexpr int kLastWheelRow = 10;
    static constexpr int kEffectSlots = 3;
    static constexpr int kUnisonSteps = 8;
    static constexpr int kPolyphonySteps = 10;
    static constexpr int kMaxCheckedPolyphony = 8;
    static constexpr float kUnisonOnThreshold = 0.5f;
};

// The source index of a side-chain or combinator parameter value.
int VessaroSourceIndex(float value, bool newSourceList);

void CheckBrimselMacroMappings(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                               PresetData& preset, int32_t presetIndex);
void CheckVessaroGuideline(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, const GuidelinePatterns& patterns);
void CheckVoiceAndEffectSetup(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                              PresetData& preset, int32_t presetIndex);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
