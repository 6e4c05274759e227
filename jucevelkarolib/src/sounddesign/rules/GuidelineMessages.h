#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The two composers every content rule words, logs ("common", warning) and
// records (code 10) its finding through:
//   warning: "[" table name "] " preset name " - " text "."
//   failure: "[" table name "] " preset name " (failed). " text "."
// The table name is the first column of the preset's instrument row (empty
// past the last row).
void AddGuidelineWarning(PresetCheckResultContainer& container, const PresetData& preset,
                         const std::string& text, int32_t presetIndex);
void AddGuidelineFailure(PresetCheckResultContainer& container, const PresetData& preset,
                         const std::string& text, int32_t presetIndex);
std::string GetInstrumentTableName(uint32_t instrumentId);

// One effect kind of the organ's five effect slots: the parameter that
// switches it on, and the value of a slot's selector "FX " n that picks it.
struct CorvaneEffectKind
{
    std::string mName;
    float mValue = 0.0f;
};
using CorvaneEffectKinds = std::vector<CorvaneEffectKind>;

// What the effect-slot queries work on.
struct CorvaneEffectContext
{
    PresetData& mPreset;
    const CorvaneEffectKinds& mKinds;
    PresetCheckResultContainer& mWarnings;
    int32_t mPresetIndex = 0;
};

// The switched-on kinds selected in slots 1 to 5, in slot order (a kind
// chosen twice is listed twice).
std::vector<std::string> GetActiveCorvaneEffects(const CorvaneEffectContext& context);
// Whether slot (1 to 5) selects a kind whose switch is above 0; a selector
// value of no kind records a code 30 finding "[Corvane] " + preset name and
// answers false.
bool IsCorvaneFxSlotActive(const CorvaneEffectContext& context, int slot);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
