/*
 * Checks single instruments for settings that would be unreachable, silent or left at unsuitable
 * defaults, and for some of them repairs the preset in memory. The checks share one signature, so
 * a caller can treat them alike. The effect slot, ensemble and equalizer checks report a problem,
 * write new values and then set presetModified; the pedal, voice slot and macro name checks just
 * report. The flag is raised here but not cleared, so the caller has to initialise it for each
 * preset.
 */
#include "jucevelkarolib/src/sounddesign/rules/KeyboardAndSamplerRules.h"

#include <algorithm>
#include <string>
#include <vector>

#include "basictools/Logger.h"
#include "jucevelkarolib/src/sounddesign/rules/ContentChecks.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetValues.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

namespace
{
using KC = KeyboardAndSamplerConstants;

// Stops at the first positive value, so the names after it are not read.
bool AnyAboveZero(PresetData& preset, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (ReadPresetValue(preset, name) > 0.0f)
            return true;
    return false;
}
} // namespace

// Pairs each effect's switch name with the value that selects it in a slot. The order matters
// beyond lookup: inactive kinds are handed out to the remaining slots in this sequence.
CorvaneEffectKinds MakeCorvaneEffectKinds()
{
    return {{"Flanger On/Off", KC::kCorvaneFlanger},
            {"Phaser On/Off", KC::kCorvanePhaser},
            {"Chorus On/Off", KC::kCorvaneChorus},
            {"Delay On/Off", KC::kCorvaneDelay},
            {"Overdrive On/Off", KC::kCorvaneOverdrive}};
}

// Frees slot 5 by moving active effects forward. Three cases end early: five active slots, where
// reordering cannot help; an inactive slot 5, where nothing is needed; and a selection that yields
// no valid order. Slot values are written only after the new order is complete.
void CheckCorvaneEffectSlots(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                             PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    const CorvaneEffectKinds kinds = MakeCorvaneEffectKinds();
    const CorvaneEffectContext context{preset, kinds, warnings, presetIndex};
    // Taken before a slot is written, as it is both the source of the new order and the reference
    // for the comparison at the end.
    const std::vector<std::string> active = GetActiveCorvaneEffects(context);
    bool allActive = true;
    for (int slot = 1; slot <= KC::kCorvaneSlots && allActive; ++slot)
        allActive = IsCorvaneFxSlotActive(context, slot);
    if (allActive)
    {
        AddGuidelineWarning(warnings, preset, "All slots active. Knob 5 will not be accessible on Brimsel",
                            presetIndex);
        return;
    }
    if (!IsCorvaneFxSlotActive(context, KC::kCorvaneSlots))
        return;
    AddGuidelineWarning(warnings, preset,
                        "FX 5 active will not be accessible on Brimsel - please reorder your fx",
                        presetIndex);
    // The active kinds first, in their order, then the others in table order.
    std::vector<float> order;
    // With Chorus and Overdrive active, order starts 0.5, 1.0 and the second loop adds 0, 0.25,
    // 0.75. Slot 5 then receives Delay, which is off.
    for (const std::string& name : active)
        for (const CorvaneEffectKind& kind : kinds)
            if (kind.mName == name)
            {
                order.push_back(kind.mValue);
                break;
            }
    for (const CorvaneEffectKind& kind : kinds)
        if (std::find(active.begin(), active.end(), kind.mName) == active.end())
            order.push_back(kind.mValue);
    // Chorus listed twice gives two active entries plus the four other kinds, six values for five
    // slots. Returning here leaves the slots as they were.
    if (order.size() != static_cast<std::size_t>(KC::kCorvaneSlots))
    {
        // A kind selected in two slots: no order of five slots exists.
        errors.AddResult(CheckCode::kAlgorithm, "[Corvane] " + preset.mId.mName, preset, presetIndex);
        return;
    }
    // The size test above guarantees a value for slot - 1 in each pass.
    for (int slot = 1; slot <= KC::kCorvaneSlots; ++slot)
        WritePresetValue(preset, "FX " + std::to_string(slot), order[static_cast<std::size_t>(slot - 1)]);
    // Set ahead of the final comparison because the slots have been rewritten even if that
    // comparison fails.
    presetModified = true;
    // Reads the active effects back from the rewritten preset; the same names must come out in the
    // same order, otherwise an error joins the warning.
    if (GetActiveCorvaneEffects(context) != active)
        AddGuidelineFailure(errors, preset, "Conversion failed", presetIndex);
}

// The two sections are handled independently, so one preset can get both repairs. A repaired
// section has no player above 0 left, and a second run finds nothing to do in it.
void CheckEnsembleVolumes(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                          PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    // Each section's volume is read whether or not the section plays, so
    // the preset holds it afterwards.
    const bool bass = AnyAboveZero(preset, {"Contrabass", "Cello"});
    const float bassVolume = ReadPresetValue(preset, "Bass Volume");
    if (bass && bassVolume == 0.0f)
    {
        AddGuidelineWarning(
            warnings, preset,
            "Some Bass instrument active but Bass Volume is 0 => disable Contrabass and Cello and "
            "set Bass Volume to 0.5 for BS integration",
            presetIndex);
        // The players go to 0 along with the raised volume; otherwise a section that was mute at
        // volume 0 would begin to sound at 0.5.
        WritePresetValue(preset, "Bass Volume", KC::kEnsembleRepairVolume);
        WritePresetValue(preset, "Contrabass", 0.0f);
        WritePresetValue(preset, "Cello", 0.0f);
        presetModified = true;
    }
    const bool upper = AnyAboveZero(preset, {"Violin", "Viola", "Trumpet", "Humana", "Horn"});
    const float upperVolume = ReadPresetValue(preset, "Upper Volume");
    if (upper && upperVolume == 0.0f)
    {
        // The message's wording is the one sound designers know; it names
        // the bass volume although the upper volume is meant.
        AddGuidelineWarning(
            warnings, preset,
            "Some Upper instrument active but Bass Volume is 0 => disable Upper instrument and "
            "set Upper Volume to 0.5 for BS integration",
            presetIndex);
        WritePresetValue(preset, "Upper Volume", KC::kEnsembleRepairVolume);
        // Must name the same five instruments as the test above, since one left out would stay on
        // under the raised volume.
        for (const char* name : {"Violin", "Viola", "Trumpet", "Horn", "Humana"})
            WritePresetValue(preset, name, 0.0f);
        presetModified = true;
    }
}

// Brings unused equalizer parts to a uniform state: both shelves on, and the default Q in bands
// that have no effect. Shelves already on and bands in use keep their values.
void CheckPlenmarEqualizer(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& presetModified)
{
    // Ties a shelf's switch and gain parameters to its warning, so that one loop serves both
    // shelves.
    struct Shelf
    {
        const char* mActive;
        const char* mGain;
        const char* mWarning;
    };
    static constexpr Shelf kShelves[] = {
        {"Equalizer Low Shelf Active", "Equalizer Low Shelf Gain", "Equalizer Low Shelf Not Active"},
        {"Equalizer High Shelf Active", "Equalizer High Shelf Gain", "Equalizer High Shelf Not Active"},
    };
    for (const Shelf& shelf : kShelves)
    {
        if (ReadPresetValue(preset, shelf.mActive) != 0.0f)
            continue;
        AddGuidelineWarning(warnings, preset, shelf.mWarning, presetIndex);
        // Switching the shelf on is paired with the neutral gain, so a gain stored while it was
        // off does not take effect.
        WritePresetValue(preset, shelf.mActive, KC::kPlenmarActive);
        WritePresetValue(preset, shelf.mGain, KC::kPlenmarNeutralGain);
        presetModified = true;
    }
    for (int band = 1; band <= KC::kPlenmarBands; ++band)
    {
        const std::string prefix = "Equalizer Band " + std::to_string(band) + " ";
        // Either condition makes a band neutral: gain exactly 0.5, or the band switched off. A
        // band with gain 0.7 that is on is left alone whatever its Q.
        const bool neutral = ReadPresetValue(preset, prefix + "Gain") == KC::kPlenmarNeutralGain ||
                             ReadPresetValue(preset, prefix + "Active") == 0.0f;
        // The exact float comparison holds after a repair because the same constant is written, so
        // the band is not reported again.
        if (!neutral || ReadPresetValue(preset, prefix + "Q") == KC::kPlenmarDefaultQ)
            continue;
        AddGuidelineWarning(warnings, preset,
                            "Bad Equalizer Band " + std::to_string(band) + " Q default value -> set to 0.1f",
                            presetIndex);
        WritePresetValue(preset, prefix + "Q", KC::kPlenmarDefaultQ);
        presetModified = true;
    }
    // The flag belongs to the caller, so a change recorded before this call produces the log line
    // too.
    if (presetModified)
        LogModified("[Plenmar] ", preset, ".");
}

// A single pedal of the panner type in any of the four positions is enough; the warning is reached
// when none matches. The comparison is exact, against the float constant.
void CheckStereoPanPedal(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                         PresetData& preset, int32_t presetIndex, bool& /*presetModified*/)
{
    for (int pedal = 4; pedal >= 1; --pedal)
        if (ReadPresetValue(preset, "Stompbay_Pedal" + std::to_string(pedal) + "_ModuleType") ==
            KC::kStereoPanModule)
            return;
    AddGuidelineWarning(warnings, preset, "No Stereo Pan defined as FW (needed for macro Movement",
                        presetIndex);
}

// Counts used slots against the 8 faders. A list that does not have exactly 10 slots is passed
// over without a finding.
void CheckDelvixVoiceSlots(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                           PresetData& preset, int32_t presetIndex, bool& /*presetModified*/)
{
    if (preset.mSlots.size() != KC::kDelvixVoiceSlots)
        return;
    // A gap in the first four slots followed by a used slot is logged and
    // ends the walk: the voices counted so far decide the warning.
    int count = 0;
    // Holds a position counted from 1, so that 0 can mean no empty slot met yet.
    int lastEmpty = 0;
    for (std::size_t index = 0; index < preset.mSlots.size(); ++index)
    {
        const int position = static_cast<int>(index) + 1;
        if (preset.mSlots[index].mName == "Empty")
        {
            lastEmpty = position;
            continue;
        }
        ++count;
        // With slot 2 empty and slots 1, 3, 4 and 5 used, the walk ends at slot 5 with count 4:
        // the log gets a line, but no warning is added.
        if (position > KC::kDelvixFirstSlots && lastEmpty >= 1 && lastEmpty <= KC::kDelvixFirstSlots)
        {
            GetLogger().Log(
                "common", CLog::Warning, "[Delvix] ", preset.mId.mName,
                " (failed). There is an empty slot on the 4 first slot, but more than 4 slot defined.");
            break;
        }
    }
    // Needs 9 or 10 used slots; exactly 8 still fits the faders.
    if (count > KC::kDelvixFaders)
        AddGuidelineWarning(warnings, preset,
                            "More than 8 Voices defined, cannot access all voices level in Brimsel (8 faders "
                            "available)",
                            presetIndex);
}

// Either name alone triggers the warning, and both together still give one. The match is exact, so
// a renamed macro no longer counts as default.
void CheckDefaultMacroNames(PresetCheckResultContainer& /*errors*/, PresetCheckResultContainer& warnings,
                            PresetData& preset, int32_t presetIndex, bool& /*presetModified*/)
{
    if (ReadPresetText(preset, "Macro 3 Name") == "Carr Env RM" ||
        ReadPresetText(preset, "Macro 4 Name") == "Mods Env RM")
        AddGuidelineWarning(warnings, preset,
                            "Default Macro. Probably no real effect => please make sure the macros are well "
                            "connected and update the name to what the macro do",
                            presetIndex);
}

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
