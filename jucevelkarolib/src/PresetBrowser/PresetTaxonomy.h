#pragma once

#include <map>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The built-in classification of presets, process-wide and read only: the
// type taxonomies (type name -> its subtype names) and the characteristic
// tables (characteristic type -> its characteristic names), one of each for
// instruments and for effects. Built on first use.
class PresetTaxonomy
{
public:
    using Table = std::map<std::string, std::vector<std::string>>;

    static const Table& GetInstrumentTypes();
    static const Table& GetEffectTypes();
    static const Table& GetInstrumentCharacteristics();
    static const Table& GetEffectCharacteristics();
};

} // namespace Velkaro::JuceVelkaroLib
