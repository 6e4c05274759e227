#pragma once

#include <cstdint>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelinePatterns.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The content rules of one preset, chosen by its instrument id (at most one
// rule set an instrument; most have none). Failures go to errors, warnings
// to warnings; rules that repair the preset in memory set presetModified,
// which is the run's and never cleared here. patterns: compiled once per run.
void CheckPresetContent(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                        PresetData& preset, int32_t presetIndex, bool& presetModified,
                        const GuidelinePatterns& patterns);

// Whether the instrument has a content rule set at all.
bool HasContentRules(uint32_t instrumentId);

// Shared by instruments 3 to 7: "Mod Wheel activated " + the value (%f)
// when the mod wheel parameter is not 0.
void WarnIfModWheelActive(PresetCheckResultContainer& warnings, PresetData& preset, int32_t presetIndex);

// The type whose presets the marked rule sets leave alone (exact text).
inline constexpr const char* kTemplateType = "Template";
bool IsTemplatePreset(const PresetData& preset);

// The tag of a rule set's "(modified)" log lines, and the line itself.
void LogModified(const char* tag, const PresetData& preset, const char* ending = "");

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
