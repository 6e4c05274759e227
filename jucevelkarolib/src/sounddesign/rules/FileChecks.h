#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckResult.h"

namespace Velkaro::JuceVelkaroLib::SoundDesign
{

// What the file-level rules compare a preset with (FromProcess). The pack
// rule adds each run's allowed packs to the version and library pack lists:
// whoever keeps the tables between runs keeps accepting a pack an earlier
// run allowed for instruments 22 and 26.
struct FileCheckTables
{
    std::map<std::string, std::vector<std::string>> mTypes;           // type -> subtypes
    std::map<std::string, std::vector<std::string>> mCharacteristics; // category -> values
    InstrumentVariationMap mVariations;
    std::map<uint32_t, uint32_t> mInstrumentIdPairs;
    int32_t mProductKind = 1;
    PresetNameLists mNames;

    // The process-wide taxonomy of this product (instrument or effect),
    // variations, id pairs and product kind, with the given name lists.
    static FileCheckTables FromProcess(PresetNameLists names);
};

// The words that need no capital letter in pack and preset names.
const std::set<std::string>& SmallWords();
// A name's words: split at single blanks, empty words dropped.
std::vector<std::string> SplitWords(const std::string& text);
// What a word or comment may begin with instead of a capital letter.
inline constexpr const char* NameDigitQuoteCharacters = "0123456789'\"";

// Instrument name "/" Factory or User "/" pack "/" name: the message of most
// findings.
std::string GetPresetDisplayPath(const PresetDataId& id);

// The naming and metadata rules of one preset. Comment findings go to
// warnings, all others to errors. The preset's comment is trimmed in place
// (findings recorded before that keep the untrimmed text); allowedPacks
// are the packs the run accepts (added to the version or library pack list
// for instruments 22 and 26). Sets presetModified for the flag, factory and
// pack findings a fix repairs.
void CheckPresetFile(PresetCheckResultContainer& errors, PresetCheckResultContainer& warnings,
                     PresetData& preset, FileCheckTables& tables,
                     const std::vector<std::string>& allowedPacks, int32_t presetIndex, bool& presetModified);

} // namespace Velkaro::JuceVelkaroLib::SoundDesign
