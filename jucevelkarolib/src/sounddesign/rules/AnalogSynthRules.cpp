/*
 * Checks LFO routing, sustain, chorus and envelope settings of analog synthesizer presets, and
 * repairs some of them in memory. Each check reads parameters by name, adds a warning when a rule
 * is broken and, where it can repair, writes the new values after that warning. The envelope check
 * only reports. A repair sets presetModified, which nothing here clears; the Ostrid check also
 * reads it to decide whether it may still write.
 */
#include "jucevelkarolib/src/sounddesign/rules/AnalogSynthRules.h"

#include <string>

#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/GuidelineMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using AC = AnalogSynthConstants;

// The suffix brings its own underscore: slot 3 with "_INPUT" gives "MODULATION03_INPUT". The fixed
// 0 before the number suits one-digit slots only, which kHarnelSlots = 8 keeps to.
std::string HarnelSlot(int n, const char* suffix)
{
    return "MODULATION0" + std::to_string(n) + suffix;
}

// Adds the space itself, so callers pass the bare word: slot 2 with "Source" gives "Modulation 2
// Source".
std::string OstridSlot(int n, const char* what)
{
    return "Modulation " + std::to_string(n) + " " + what;
}

// Stops at the first value that is not 0; an empty list counts as all zero.
bool AllZero(PresetData& preset, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (ReadPresetValue(preset, name) != 0.0f)
            return false;
    return true;
}
} // namespace

void CheckHarnelModulation(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    if (IsTemplatePreset(preset))
        return;
    bool found = false;
    // Slots count from 1, so 0 means that no free slot was seen.
    int freeSlot = 0;
    for (int n = 1; n <= AC::kHarnelSlots; ++n)
    {
        const float input = ReadPresetValue(preset, HarnelSlot(n, "_INPUT"));
        // Input and output must match in the same slot; an LFO that drives another output does not
        // satisfy the rule.
        if (input == AC::kHarnelLfoInput &&
            ReadPresetValue(preset, HarnelSlot(n, "_OUTPUT")) == AC::kHarnelCutoffOutput)
            found = true;
        if (input == AC::kHarnelFreeInput)
            freeSlot = n; // the highest free slot wins
    }
    if (!found)
    {
        // The text is built before the repair, so it names the slot that is about to be filled.
        // With slots 3 and 6 free it ends in "(Slot 6 Available)"; with none free the suffix is
        // left out and the preset stays unchanged.
        std::string text = "LFO must be connected on CUTOFF on modulation matrix";
        if (freeSlot >= 1)
            text += " (Slot " + std::to_string(freeSlot) + " Available)";
        AddGuidelineWarning(warnings, preset, text, presetIndex);
        if (freeSlot > 0)
        {
            // The input and output written here are the very pair the loop searches for, so the
            // filled slot satisfies the rule.
            WritePresetValue(preset, HarnelSlot(freeSlot, "_INPUT"), AC::kHarnelLfoInput);
            WritePresetValue(preset, HarnelSlot(freeSlot, "_AMOUNT"), AC::kHarnelRepairAmount);
            WritePresetValue(preset, HarnelSlot(freeSlot, "_OUTPUT"), AC::kHarnelCutoffOutput);
            LogModified("[Harnel] ", preset);
            presetModified = true;
        }
    }
    // Tested whether or not a route was found or repaired, and only reported: the switch itself is
    // not written.
    if (ReadPresetValue(preset, "TRAPPE_MODUL") == 0.0f)
        AddGuidelineWarning(warnings, preset, "Modulation Matrix OFF", presetIndex);
    WarnIfModWheelActive(warnings, preset, presetIndex);
}

void CheckOstridLfoRouting(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    if (IsTemplatePreset(preset))
        return;
    // Any filter source other than 0 satisfies the rule; only the matrix slots below are compared
    // with the LFO values.
    if (ReadPresetValue(preset, "VCF Modulation Source") != 0.0f)
        return;
    // An oscillator source counts only when its mix has also left the neutral 0.5. A source of 0.3
    // with a mix of 0.5 falls through to the next test.
    if (ReadPresetValue(preset, "VCO1 Modulation Source") != 0.0f &&
        ReadPresetValue(preset, "VCO1 Mix") != AC::kOstridNeutralMix)
        return;
    if (ReadPresetValue(preset, "VCO2 Modulation Source") != 0.0f &&
        ReadPresetValue(preset, "VCO2 Mix") != AC::kOstridNeutralMix)
        return;
    // Either LFO value in any slot is enough; the slot's amount and destination are not read.
    for (const float lfo : {AC::kOstridLfoSource, AC::kOstridLfoSourceAlt})
        for (int n = 1; n <= AC::kOstridSlots; ++n)
            if (ReadPresetValue(preset, OstridSlot(n, "Source")) == lfo)
                return;
    // Added before the flag is tested, so a preset that may no longer be repaired is still
    // reported.
    AddGuidelineWarning(warnings, preset, "LFO not connected on modulation matrix / filter / vco1 / vco2",
                        presetIndex);
    // The run's flag, not the preset's: once anything was repaired in the
    // run, this rule only reports.
    if (presetModified)
        return;
    for (int n = 1; n <= AC::kOstridSlots; ++n)
    {
        // The lowest empty slot is taken, unlike in CheckHarnelModulation: with slots 1 and 2 in
        // use and 3 empty, slot 3 is written and the search ends.
        if (ReadPresetValue(preset, OstridSlot(n, "Source")) != 0.0f)
            continue;
        WritePresetValue(preset, OstridSlot(n, "Source"), AC::kOstridLfoSource);
        WritePresetValue(preset, OstridSlot(n, "Amount"), AC::kOstridRepairAmount);
        WritePresetValue(preset, OstridSlot(n, "Destination"), AC::kOstridRepairDestination);
        LogModified("[Ostrid] ", preset);
        presetModified = true;
        return;
    }
    // Reached only when no slot has a source of 0. The preset then carries both the warning above
    // and this failure, and nothing is written.
    AddGuidelineFailure(errors, preset, "LFO not connected - no empty slot", presetIndex);
}

void CheckQuenbyLfoRouting(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    if (IsTemplatePreset(preset))
        return;
    if (ReadPresetValue(preset, "SYNTH_MODE") != 0.0f && ReadPresetValue(preset, "MATRIX_LINE_1") == 0.0f)
    {
        AddGuidelineWarning(warnings, preset, "LFO not connected", presetIndex);
        // A line value other than 0 makes the condition above false from now on; the amount is
        // written as 0.
        WritePresetValue(preset, "MATRIX_LINE_1", AC::kQuenbyRepairLine);
        WritePresetValue(preset, "MATRIX_AMOUNT1", AC::kQuenbyRepairAmount);
        LogModified("[Quenby] ", preset);
        presetModified = true;
    }
    WarnIfModWheelActive(warnings, preset, presetIndex);
}

// There is no template test here, so template presets are checked and repaired as well.
void CheckTyvaneSustainAndChorus(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                                 PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    const float sustain = ReadPresetValue(preset, "SUSTAIN_TIME");
    if (sustain != 0.0f)
    {
        // With a sustain time set, a pedal that is off is only reported; the pedal is written just
        // in the branch for a time of 0.
        if (ReadPresetValue(preset, "PEDALE_SUSTAIN_ON") == 0.0f)
            AddGuidelineWarning(warnings, preset, "Sustain Time defined but Pedal not activated",
                                presetIndex);
    }
    else
    {
        AddGuidelineWarning(warnings, preset, "Sustain Time = 0, No Sustain Effect", presetIndex);
        LogModified("[Tyvane] ", preset);
        // Both values are needed: a sustain time alone would lead to the pedal warning on the next
        // check.
        WritePresetValue(preset, "SUSTAIN_TIME", AC::kTyvaneRepairSustain);
        WritePresetValue(preset, "PEDALE_SUSTAIN_ON", AC::kTyvaneRepairPedal);
        presetModified = true;
    }
    // One value other than 0 is enough to silence this, for example a depth of 0.2 with the chorus
    // off.
    if (AllZero(preset, {"ON_CHORUS", "TYPE_CHORUS", "DEPTH_CHORUS"}))
        AddGuidelineWarning(warnings, preset,
                            "Chorus Off / Tremolo Off / Depth = 0. Set the depth to a value > 0 to improve "
                            "efficiency into Brimsel",
                            presetIndex);
    WarnIfModWheelActive(warnings, preset, presetIndex);
}

void CheckEnvelopeAmounts(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                          PresetData& preset, int32_t presetIndex, bool& /*presetModified*/)
{
    // Warns only when all five amounts are 0; a single amount in use passes.
    if (AllZero(preset, {"AMOUNT_FM3_OSC1", "AMOUNT_FM3_OSC2", "AMOUNT_FM3_OSC3", "AMOUNT_FM2_FILTER",
                         "AMOUNT_AM_EXP_VCA"}))
        AddGuidelineWarning(warnings, preset, "Amount ADSR empty", presetIndex);
    WarnIfModWheelActive(warnings, preset, presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
