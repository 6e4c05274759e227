/*
 * Picks the rule set that belongs to a preset's instrument id and provides the template test, mod
 * wheel warning and log line that rule sets share. Containers, preset and presetModified are
 * handed on by reference, so findings accumulate in the caller's objects and repairs change the
 * caller's preset.
 */
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"

#include "basictools/Logger.h"
#include "jucevelkarolib/src/sounddesign/rules/AnalogSynthRules.h"
#include "jucevelkarolib/src/sounddesign/rules/DualFilterSynthRules.h"
#include "jucevelkarolib/src/sounddesign/rules/GrantleModulationRules.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineRules.h"
#include "jucevelkarolib/src/sounddesign/rules/KeyboardAndSamplerRules.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// The comparison is case-sensitive: "template" is an ordinary type.
bool IsTemplatePreset(const PresetData& preset)
{
    return preset.mId.mType == kTemplateType;
}

// Only logs; the caller writes the values and sets presetModified itself. The ending follows "
// (modified)" directly, so it must bring its own leading space.
void LogModified(const char* tag, const PresetData& preset, const char* ending)
{
    GetLogger().Log("common", CLog::Warning, tag, preset.mId.mName, " (modified)", ending);
}

// Does not look at the preset type, so callers that spare templates must test for them first. A
// wheel value of 0.5 gives "Mod Wheel activated 0.500000".
void WarnIfModWheelActive(PresetCheckResultContainer& warnings, PresetData& preset, int32_t presetIndex)
{
    const float wheel = ReadPresetValue(preset, "VST3_CtrlModWheel");
    if (wheel != 0.0f)
        AddGuidelineWarning(warnings, preset, "Mod Wheel activated " + FormatFixed(wheel), presetIndex);
}

// These ids must stay the same as the cases in CheckPresetContent. An id added only there would
// have its rules run while this still answers false.
bool HasContentRules(uint32_t instrumentId)
{
    switch (instrumentId)
    {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 12:
    case 13:
    case 14:
    case 22:
    case 25:
    case 26:
    case 28:
    case 48:
    case 51:
    case 59:
    case 60:
        return true;
    default:
        return false;
    }
}

void CheckPresetContent(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                        PresetData& preset, int32_t presetIndex, bool& presetModified,
                        const GuidelinePatterns& patterns)
{
    switch (preset.mId.mInstrumentId)
    {
    case 3:
        CheckHarnelModulation(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 4:
        CheckTyvaneSustainAndChorus(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 5:
        CheckEnvelopeAmounts(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 6:
        CheckQuenbyLfoRouting(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 7:
        // This instrument's whole rule is the mod wheel test, so the template exception is made
        // here.
        if (!IsTemplatePreset(preset))
            WarnIfModWheelActive(warnings, preset, presetIndex);
        break;
    case 8:
        CheckOstridLfoRouting(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 12:
        CheckEnsembleVolumes(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 13:
        CheckGrantleModulationSlots(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 14:
        CheckCorvaneEffectSlots(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 22:
        // The only rule set that uses the compiled patterns. It gets no presetModified, so it
        // cannot mark the run as modified.
        CheckVessaroGuideline(errors, warnings, preset, presetIndex, patterns);
        break;
    case 25:
        CheckDefaultMacroNames(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 26:
        CheckDelvixVoiceSlots(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 28:
        CheckPlenmarEqualizer(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 48:
        // Called without presetModified, like the sets for 51 and 60; this one takes the preset as
        // const and cannot repair it.
        CheckDualFilterSynthPreset(errors, warnings, preset, presetIndex);
        break;
    case 51:
        CheckVoiceAndEffectSetup(errors, warnings, preset, presetIndex);
        break;
    case 59:
        CheckStereoPanPedal(errors, warnings, preset, presetIndex, presetModified);
        break;
    case 60:
        CheckBrimselMacroMappings(errors, warnings, preset, presetIndex);
        break;
    default:
        // Instruments without rules leave both containers and the flag untouched.
        break;
    }
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
