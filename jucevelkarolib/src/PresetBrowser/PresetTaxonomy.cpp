#include "jucevelkarolib/src/PresetBrowser/PresetTaxonomy.h"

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
        {"Electric Piano", {}},
        {"Organ", {"Synth Organ"}},
        {"Strings", {"String Ensemble", "Bowed Strings", "Plucked Strings"}},
        {"Brass & Winds", {"Synth Brass"}},
        {"Drums", {}},
        {"Sequence", {"Arpeggio", "Noise Sequence"}},
        {"Vocal", {}},
        {"Sound Effects", {"Ambient SFX", "Noise", "Soundtrack"}},
        {"Custom", {}},
        {"Template", {}},
    };
    return types;
}

const PresetTaxonomy::Table& PresetTaxonomy::GetEffectTypes()
{
    // This product is an instrument: no effect of the family is filed here.
    static const Table types;
    return types;
}

const PresetTaxonomy::Table& PresetTaxonomy::GetInstrumentCharacteristics()
{
    // No characteristic type is built in: every characteristic is filed
    // under "Characteristics".
    static const Table characteristics;
    return characteristics;
}

const PresetTaxonomy::Table& PresetTaxonomy::GetEffectCharacteristics()
{
    static const Table characteristics;
    return characteristics;
}

} // namespace Velkaro::JuceVelkaroLib
