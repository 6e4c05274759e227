// The read-only look-ups of the browser's pickers: type and characteristic
// type keys, the subtypes of a type, and the characteristics by type, each
// merged with the built-in taxonomy.

#include <algorithm>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The query in GetCharacteristicsByType pastes this between single quotes, so an apostrophe in it
// would have to be doubled.
constexpr const char* kFirstCharacteristic = "Vintage Factory";

// The match is exact: "warm" and "Warm" count as two names and both stay in a merged list.
bool ColumnListContains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

const PresetTaxonomy::Table& OwnTypes()
{
    return IsEffectProduct() ? PresetTaxonomy::GetEffectTypes() : PresetTaxonomy::GetInstrumentTypes();
}

const PresetTaxonomy::Table& OwnCharacteristics()
{
    return IsEffectProduct() ? PresetTaxonomy::GetEffectCharacteristics()
                             : PresetTaxonomy::GetInstrumentCharacteristics();
}

} // namespace

// An empty name skips the query and gives an empty key, which GetSubtypeNames takes to mean there
// is nothing to look up.
std::string PresetBrowserController::GetTypeKeyId(const std::string& type) const
{
    std::string key;
    if (!type.empty())
        mModel->GetDatabase().execute("SELECT key_id FROM Types_V2 WHERE name = ?", {type}, CollectSingleText,
                                      &key);
    return key;
}

std::string PresetBrowserController::GetCharacteristicTypeKeyId(const std::string& type) const
{
    std::string key;
    if (!type.empty())
        mModel->GetDatabase().execute("SELECT key_id FROM Characteristics_Types WHERE name = ?", {type},
                                      CollectSingleText, &key);
    return key;
}

// Appends to what the caller passes in. In sound design mode only the built-in subtypes are added,
// with no check for duplicates.
void PresetBrowserController::GetSubtypeNames(const std::string& type, std::vector<std::string>& names) const
{
    const PresetTaxonomy::Table& taxonomy = OwnTypes();
    const auto builtIn = taxonomy.find(type);
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        if (builtIn != taxonomy.end())
            names.insert(names.end(), builtIn->second.begin(), builtIn->second.end());
        return;
    }
    const std::string key = GetTypeKeyId(type);
    // The inner join on Preset_Id leaves out subtypes no preset uses. Without a key the query is
    // skipped, but the built-in names are still added below.
    if (!key.empty())
        mModel->GetDatabase().execute("SELECT DISTINCT(st.name) FROM Subtypes_V2 st  INNER JOIN Preset_Id pi "
                                      "ON pi.subtype_v2 = st.key_id "
                                      " INNER JOIN Types_V2 t ON t.key_id = st.type_key  WHERE t.key_id = ?  "
                                      "ORDER BY LOWER(st.name) ASC",
                                      {key}, CollectTexts, &names);
    // This runs over the whole list, so blank names the caller passed in go too.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    // Built-in names go after the sorted ones in taxonomy order: Bright, Warm from the database
    // and Warm, Wide built in give Bright, Warm, Wide.
    if (builtIn != taxonomy.end())
        for (const std::string& name : builtIn->second)
            if (!ColumnListContains(names, name))
                names.push_back(name);
}

void PresetBrowserController::GetCharacteristicsByType(
    std::map<std::string, std::vector<std::string>>& byType) const
{
    const PresetTaxonomy::Table& taxonomy = OwnCharacteristics();
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        // The assignment drops whatever the map held, whereas the path below adds to it.
        byType = taxonomy;
        return;
    }
    // Ids 7 and 12 become "7,12", so an effect filters on IN (7,12) and an instrument on NOT IN
    // (7,12). With no ids the list is left out: an effect then matches no row (WHERE 0) and an
    // instrument matches without a filter.
    std::string effects;
    for (const uint32_t id : GetEffectInstrumentIds())
        effects += (effects.empty() ? "" : ",") + std::to_string(id);
    // An instrument sees the characteristics of instrument presets, an
    // effect those of effect presets.
    const std::string membership =
        effects.empty()
            ? (IsEffectProduct() ? " WHERE 0" : "")
            : std::string(" WHERE i.key_id ") + (IsEffectProduct() ? "" : "NOT ") + "IN (" + effects + ")";
    // The comparison yields 1 for the matching name and 0 otherwise, so DESC puts that name first
    // and the rest follow regardless of case.
    mModel->GetDatabase().execute(
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
        "ct.key_id = "
        "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id INNER JOIN "
        "Preset_Id "
        "pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = pi.instrument_key " +
            membership + " ORDER BY c.name == '" + kFirstCharacteristic + "' DESC, LOWER(c.name) ASC",
        CollectCharacteristicPairs, &byType);
    // Indexing creates the entry when the query gave none, so each built-in type ends up in the
    // map even if no preset uses it.
    for (const auto& [type, names] : taxonomy)
    {
        std::vector<std::string>& listed = byType[type];
        for (const std::string& name : names)
            if (!ColumnListContains(listed, name))
                listed.push_back(name);
    }
}

void PresetBrowserController::GetCharacteristicNames(std::vector<std::string>& names) const
{
    // The map starts empty and the result is assigned, so names is replaced here, not extended as
    // in GetSubtypeNames.
    std::map<std::string, std::vector<std::string>> byType;
    GetCharacteristicsByType(byType);
    names = FlattenNameLists(byType);
}

} // namespace Velkaro::JuceVelkaroLib
