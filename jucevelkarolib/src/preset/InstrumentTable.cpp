/*
 * Answers questions about instruments by id from one table of rows that is built on first use and
 * then only read. The display name, kind, web page and reverse lookups all go through those rows,
 * with id 0 standing for no instrument and ids past the end giving empty or zero results. Further
 * functions lay out a sorted instrument list in which an instrument with enabled variations takes
 * one place per variation, and name the part slots of a host. The tables are handed out by
 * reference and live until the process ends.
 */
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include <set>

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr char kProductPagesPrefix[] = "https://www.velkaro.example/products/";

// Decides the kind and neutral name of the rows filled by the loop below; rows written out by hand
// bring their own.
bool IsEffectRowId(uint32_t id)
{
    static const std::set<uint32_t>& effects = *new std::set<uint32_t>{
        24, 29, 30, 31, 32, 33, 40, 41, 42, 43, 44, 45, 46, 47, 49, 54, 55, 56, 61, 62, 63, 64};
    return effects.count(id) != 0;
}

// The rows of the maker's other products only need the properties the
// system relies on (kinds, the preset player, the part hosts, which rows
// hide their generation); their texts are neutral catalogue names.
std::vector<InstrumentInfo> MakeInstrumentRows()
{
    // The index is the instrument id and row 0 stays blank. The count has to stay above 60, the
    // largest index written out below.
    std::vector<InstrumentInfo> rows(InstrumentIds::kCount);
    for (uint32_t id = 1; id < InstrumentIds::kCount; ++id)
    {
        InstrumentInfo& row = rows[id];
        // Ids below 10 get a leading zero: 9 gives "Velkaro Instrument 09" and the short name
        // "in09".
        const std::string number = (id < 10 ? "0" : "") + std::to_string(id);
        const bool effect = IsEffectRowId(id);
        row.mName = (effect ? "Velkaro Effect " : "Velkaro Instrument ") + number;
        row.mShortName = (effect ? "fx" : "in") + number;
        row.mKind = effect ? InstrumentIds::kEffectKind : 1;
        row.mVersion = 1;
        row.mWebSlug = row.mShortName;
    }
    // The rows from here on replace whole rows of the loop, so they have to come after it.
    rows[1] = {"Brimsel", 1, "brimsel", 1, "", "brimsel"};
    rows[60] = {"Brimsel", 2, "brimsel", 1, "", "brimsel"};
    rows[50] = {"Velkaro Multi", 1, "multi", 1, "", "multi"};
    rows[4] = {"Velkaro Patches", 1, "patches", 1, "", "patches"};
    rows[7] = {"Velkaro Dual", 1, "dual", 1, "", "dual"};
    rows[13] = {"Velkaro Voices", 1, "voices", 1, "", "voices"};
    rows[26] = {"Velkaro Voices", 2, "voices2", 1, " V", "voices-2"};
    // Later generations of one product share its name; 15 and 22 are
    // products whose display name never carries the generation.
    rows[14] = {"Velkaro Strings", 1, "strings", 1, "", "strings"};
    rows[15] = {"Velkaro Strings", 2, "strings2", 1, "", "strings-2"};
    rows[21] = {"Velkaro Organ", 2, "organ2", 1, " V", "organ-2"};
    rows[22] = {"Velkaro Organ", 3, "organ3", 1, " V", "organ-3"};
    rows[23] = {"Velkaro Organ", 3, "organ3b", 1, " Mk", "organ-3b"};
    rows[InstrumentIds::kThisProduct] = {"Tavorin", 1, "zam", 1, "", "tavorin"};
    // Fictitious products whose presets the sound-design rules judge by
    // name; 16 and 28 are one product (InstrumentIdPairs).
    rows[3] = {"Harnel", 1, "harnel", 1, "", "harnel"};
    rows[6] = {"Quenby", 1, "quenby", 1, "", "quenby"};
    rows[8] = {"Ostrid", 1, "ostrid", 1, "", "ostrid"};
    rows[16] = {"Plenmar", 1, "plenmar", 1, "", "plenmar"};
    rows[28] = {"Plenmar", 1, "plenmar", 1, "", "plenmar"};
    return rows;
}

// For these ids GetInstrumentName leaves the number out, so 14 and 15 are both shown as "Velkaro
// Strings".
bool InstrumentHidesGeneration(uint32_t id)
{
    return id == 15 || id == 22 || id == 60;
}

// The set sorts the ids and drops duplicates, and 0 is always in it: "12", "5", "12" give 0, 5,
// 12. A text that does not start with a number makes std::stoll throw.
std::set<uint32_t> ParseInstrumentIdList(const std::vector<std::string>& ids)
{
    std::set<uint32_t> set = {0};
    for (const std::string& text : ids)
        set.insert(static_cast<uint32_t>(std::stoll(text, nullptr, 10)));
    return set;
}

// The number of list places an instrument takes: one per variation name if its variations are
// enabled, otherwise one.
int32_t InstrumentListWeight(uint32_t id, const InstrumentVariationMap& variations)
{
    const auto found = variations.find(id);
    if (found != variations.end() && found->second.mEnabled)
        return static_cast<int32_t>(found->second.mNames.size());
    return 1;
}
} // namespace

// The tables below are never destroyed: a host may exit with instances
// open, whose preset scans still read them on their own threads while the
// process's statics are destroyed.
const std::vector<InstrumentInfo>& InstrumentTable()
{
    static const std::vector<InstrumentInfo>& rows = *new std::vector<InstrumentInfo>(MakeInstrumentRows());
    return rows;
}

// The bare name without suffix or generation: 26 gives "Velkaro Voices" here and "Velkaro Voices
// V2" from GetInstrumentName.
std::string GetInstrumentRowName(uint32_t id)
{
    return id < InstrumentIds::kCount ? InstrumentTable()[id].mName : std::string();
}

uint32_t GetInstrumentRowValue(uint32_t id)
{
    return id < InstrumentIds::kCount ? InstrumentTable()[id].mVersion : 0;
}

const EffectSelectorMap& EffectSelectors()
{
    // The catalogue's rows carry neutral names only, so no instrument has
    // effect types of its own yet.
    static const EffectSelectorMap& table = *new EffectSelectorMap();
    return table;
}

const InstrumentVariationMap& InstrumentVariations()
{
    // The catalogue's rows carry neutral names only; one fictitious
    // ensemble lists two variations, not shown as instruments of their own,
    // so the variation rules of the sound-design tool have a row to judge.
    static const InstrumentVariationMap& table = *new InstrumentVariationMap{
        {12, InstrumentVariation{false, "Ensemble Mode", {"Ensemble", "Solo"}}},
    };
    return table;
}

// Joins name and suffix, then adds the version from the second generation on unless the id hides
// it. So 26 gives "Velkaro Voices V2", 23 gives "Velkaro Organ Mk3" and 14, a first generation,
// plain "Velkaro Strings".
std::string GetInstrumentName(uint32_t id)
{
    if (id == 0 || id >= InstrumentIds::kCount)
        return {};
    const InstrumentInfo& row = InstrumentTable()[id];
    std::string name = row.mName + row.mSuffix;
    if (!InstrumentHidesGeneration(id) && row.mVersion >= 2)
        name += std::to_string(row.mVersion);
    return name;
}

// When several rows share a display name the lowest id wins: "Plenmar" gives 16, not 28. An
// unknown name gives 0, as does the empty one, which matches row 0.
uint32_t GetInstrumentIdFromName(const std::string& displayName)
{
    for (uint32_t id = 0; id < InstrumentIds::kCount; ++id)
        if (GetInstrumentName(id) == displayName)
            return id;
    return 0;
}

// Compares the bare row names, so the result can differ from GetInstrumentIdFromName: "Velkaro
// Organ" gives 21 here but 0 there, where the suffix and number are part of the name.
uint32_t GetInstrumentIdFromTableName(const std::string& name)
{
    const auto& rows = InstrumentTable();
    for (uint32_t id = 0; id < InstrumentIds::kCount; ++id)
        if (rows[id].mName == name)
            return id;
    return 0;
}

int32_t GetInstrumentKind(uint32_t id)
{
    return id < InstrumentIds::kCount ? InstrumentTable()[id].mKind : 0;
}

std::string GetInstrumentWebSlug(uint32_t id)
{
    return id < InstrumentIds::kCount ? InstrumentTable()[id].mWebSlug : std::string();
}

// The ids come out in ascending order, as the table is walked by id.
std::vector<uint32_t> GetEffectInstrumentIds()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < InstrumentIds::kCount; ++id)
        if (InstrumentTable()[id].mKind == InstrumentIds::kEffectKind)
            ids.push_back(id);
    return ids;
}

bool IsEffectProduct()
{
    return GetInstrumentKind(InstrumentIds::kThisProduct) == InstrumentIds::kEffectKind;
}

// An id past the end has an empty slug and gives the bare prefix. The two page functions below
// append to this result.
std::string GetProductPagesAddress(uint32_t id)
{
    return kProductPagesPrefix + GetInstrumentWebSlug(id);
}

std::string GetProductResourcesPageAddress(uint32_t id)
{
    return GetProductPagesAddress(id) + "/resources";
}

std::string GetProductFaqPageAddress(uint32_t id)
{
    return GetProductPagesAddress(id) + "/faq";
}

std::string GetPlayerFactoryPackName()
{
    return InstrumentTable()[InstrumentIds::kPresetPlayer2].mName + " Factory";
}

int32_t ProductKind()
{
    return GetInstrumentKind(InstrumentIds::kThisProduct);
}

const std::string& PresetPlayerName()
{
    // Worked out once and kept, because the function returns a reference.
    static const std::string& name = *new std::string(GetInstrumentName(InstrumentIds::kPresetPlayer));
    return name;
}

const std::vector<std::string>& PresetTypeOrder()
{
    static const std::vector<std::string>& order = *new std::vector<std::string>{
        "Bass",           "Keys",  "Synth Lead",    "Pad",           "Piano",
        "Electric Piano", "Organ", "Strings",       "Brass & Winds", "Drums",
        "Sequence",       "Vocal", "Sound Effects", "Custom",        "Template"};
    return order;
}

// Keyed by the first id of each pair only: looking up 16 gives 28, while looking up 28 finds
// nothing.
const std::map<uint32_t, uint32_t>& InstrumentIdPairs()
{
    static const std::map<uint32_t, uint32_t>& pairs =
        *new std::map<uint32_t, uint32_t>{{16, 28}, {18, 38}, {17, 59}, {7, 58}, {1, 60}};
    return pairs;
}

// Adds up the places of all ids, including the 0 the parser puts in. For "5" and "12", with two
// enabled variations on 12, that is 1 + 1 + 2 = 4.
int32_t CountInstrumentListEntries(const std::vector<std::string>& ids,
                                   const InstrumentVariationMap& variations)
{
    int32_t count = 0;
    for (const uint32_t id : ParseInstrumentIdList(ids))
        count += InstrumentListWeight(id, variations);
    return count;
}

// Finds label and position of one entry in the list CountInstrumentListEntries measures, so both
// must use the same weights. For "5" and "12", with two enabled variations on 12, its variation 1
// comes after one place each for 0 and 5 and one for variation 0: position 3, the last of four.
InstrumentListEntry GetInstrumentListEntry(const std::vector<std::string>& ids, uint32_t id,
                                           int32_t variation, const InstrumentVariationMap& variations)
{
    const std::set<uint32_t> set = ParseInstrumentIdList(ids);
    if (set.count(id) == 0)
        return {};
    InstrumentListEntry entry;
    for (const uint32_t smaller : set)
    {
        // The set is sorted, so nothing after this can lie before the id.
        if (smaller >= id)
            break;
        entry.mPosition += InstrumentListWeight(smaller, variations);
    }
    entry.mLabel = id < InstrumentIds::kCount ? InstrumentTable()[id].mName : std::string();
    const auto found = variations.find(id);
    // A variation outside the names, or one of an instrument whose variations are not enabled,
    // keeps the instrument's own name and its first position.
    if (found != variations.end() && found->second.mEnabled && variation >= 0 &&
        variation < static_cast<int32_t>(found->second.mNames.size()))
    {
        entry.mLabel = found->second.mNames[static_cast<std::size_t>(variation)];
        entry.mPosition += variation;
    }
    return entry;
}

// Returns a name prefix and a label for a part. Hosts 1, 50 and 60 count parts from 1 and have no
// name for part 0; the others count from 0 and add 1 in a numbered label only. Part 1 gives
// "_Slot1_" and "Part 1" on host 50, but "Patch1_" and "Patch 2" on host 4.
SlotName GetSlotName(uint32_t part, uint32_t hostInstrumentId)
{
    const std::string n = std::to_string(part);
    switch (hostInstrumentId)
    {
    case 1:
    case 50:
    case 60:
        if (part == 0)
            return {};
        return {"_Slot" + n + "_", "Part " + n};
    case 4:
        return {"Patch" + n + "_", "Patch " + std::to_string(part + 1)};
    case 7:
        // Every part other than 0 is labelled "Lower".
        return {"PROG" + n + "_", part == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + n + "_", "Voice " + std::to_string(part + 1)};
    default:
        return {};
    }
}

} // namespace Velkaro::JuceVelkaroLib
