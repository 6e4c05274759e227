#pragma once

#include <map>
#include <optional>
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

// The type whose built-in subtypes (of the instrument taxonomy) hold
// subtype, in ascending type order, compared byte for byte; none when no
// type lists it.
std::optional<std::string> GetTypeOfSubtype(const std::string& subtype);

// Every list of byType end to end: the entries in key order, each list in
// its own order.
std::vector<std::string> FlattenNameLists(const PresetTaxonomy::Table& byType);

} // namespace Velkaro::JuceVelkaroLib
