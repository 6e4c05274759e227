/*
 * Holds the built-in names presets are filed under, as four constant tables that map a type or a
 * characteristic kind to its list of names, two for instruments and two for effects. Each table is
 * a function-local static, built on the first call and then shared by reference, so callers can
 * keep the reference but not change the table. The two free functions work on such tables: one
 * searches the instrument types backwards, from subtype to type, the other drops the keys and
 * joins the lists.
 */
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"

namespace Velkaro::JuceVelkaroLib
{

const PresetTaxonomy::Table& PresetTaxonomy::GetInstrumentTypes()
{
    // The types the browser's type column offers, with the subtypes that
    // presets of this family are filed under.
    static const Table types = {
        {"Bass", {"Hard Bass", "Sub Bass", "Digital Bass", "Plucked Bass"}},
        {"Keys", {"Plucked Keys", "Classic Synth Keys"}},
        {"Synth Lead", {"Hard Lead", "Soft Lead", "Poly Lead", "Solo Lead", "Plucked Lead"}},
        {"Pad", {"Bright Pad", "Ambient Pad", "Evolving Pad", "Classic Synth Pad", "Atmosphere"}},
        {"Piano", {}},
        {"Electric Piano", {"Tine Piano"}},
        {"Organ", {"Synth Organ"}},
        {"Strings", {"String Ensemble", "Bowed Strings", "Plucked Strings"}},
        {"Brass & Winds", {"Synth Brass"}},
        {"Drums", {"Drum Kit"}},
        {"Sequence", {"Arpeggio", "Noise Sequence"}},
        {"Vocal", {"Choir"}},
        {"Sound Effects", {"Ambient SFX", "Noise", "Soundtrack"}},
        {"Custom", {"Init"}},
        {"Template", {}},
    };
    return types;
}

// "Custom" and "Template" are keys here as well as in the instrument types, so a type name alone
// does not tell which table it came from.
const PresetTaxonomy::Table& PresetTaxonomy::GetEffectTypes()
{
    // The presets of effect products of the family, which this instrument's
    // browser lists only when it shares their database.
    static const Table types = {
        {"Delay", {"Tape Delay", "Ping Pong", "Modulated Delay"}},
        {"Reverb", {"Room", "Hall", "Plate", "Spring"}},
        {"Modulation", {"Chorus", "Flanger", "Phaser"}},
        {"Distortion", {"Overdrive", "Bit Crusher", "Saturation"}},
        {"Filter", {"Low Pass", "Band Pass", "Comb"}},
        {"Dynamics", {"Compressor", "Gate"}},
        {"Custom", {}},
        {"Template", {}},
    };
    return types;
}

const PresetTaxonomy::Table& PresetTaxonomy::GetInstrumentCharacteristics()
{
    // The browser's three characteristic columns. A characteristic of no
    // type listed here is filed under "Characteristics".
    static const Table characteristics = {
        {"Characteristics", {"Vintage Factory", "Warm", "Dark", "Bright", "Lo-Fi", "Punchy"}},
        {"Genres", {"Ambient", "Electronic", "House", "Pop", "Synthwave", "Cinematic"}},
        {"Styles", {"Acoustic", "Analog", "Digital", "Evolving", "Percussive", "Sustained"}},
    };
    return characteristics;
}

// Uses the same three keys as the instrument table. The "Genres" lists are equal but separate
// copies, so a change to one does not reach the other.
const PresetTaxonomy::Table& PresetTaxonomy::GetEffectCharacteristics()
{
    static const Table characteristics = {
        {"Characteristics", {"Vintage Factory", "Subtle", "Extreme", "Clean", "Gritty", "Wide"}},
        {"Genres", {"Ambient", "Electronic", "House", "Pop", "Synthwave", "Cinematic"}},
        {"Styles", {"Rhythmic", "Spacious", "Tonal", "Vintage", "Modern", "Experimental"}},
    };
    return characteristics;
}

// Compares whole names, case included: "Noise" gives "Sound Effects", while "Noise Sequence" gives
// "Sequence". Type names are not searched, so "Piano", whose list is empty, gives nullopt, as does
// an effect subtype such as "Hall".
std::optional<std::string> GetTypeOfSubtype(const std::string& subtype)
{
    // The first match wins, so a subtype listed under two types would resolve to whichever is
    // iterated first; at present each subtype appears once.
    for (const auto& [type, subtypes] : PresetTaxonomy::GetInstrumentTypes())
        for (const std::string& name : subtypes)
            if (name == subtype)
                return type;
    return std::nullopt;
}

// Names come out in the table's iteration order, with duplicates kept. A type with an empty list,
// such as "Template", leaves no trace in the result.
std::vector<std::string> FlattenNameLists(const PresetTaxonomy::Table& byType)
{
    std::vector<std::string> names;
    for (const auto& [key, list] : byType)
        names.insert(names.end(), list.begin(), list.end());
    return names;
}

} // namespace Velkaro::JuceVelkaroLib
