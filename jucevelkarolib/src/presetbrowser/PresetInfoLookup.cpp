/*
 * Reads characteristics, tags and keys from the preset database for the presets a panel shows, and
 * stores a pack or subtype name typed there. The two list queries end their SQL with the
 * placeholder list that KeyCondition builds and bind the numbers it collected, so both must come
 * from the same call. The key getters and CommitTypedName reach the same database through the
 * controller's model. Results are appended or filled by row callbacks, so a query without a
 * matching row leaves its target as it was.
 */
#include "jucevelkarolib/src/presetbrowser/PresetInfoLookup.h"

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

int64_t KeyNumber(const std::string& text)
{
    // At most 18 digits pass: even 999999999999999999 fits an int64_t, so stoll cannot throw. "",
    // "-5" and "12a" all give 0.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

std::vector<Database::Value> AsValues(const std::vector<int64_t>& keys)
{
    return std::vector<Database::Value>(keys.begin(), keys.end());
}

} // namespace

bool PresetInfoLookup::KeyCondition(int32_t index, std::string& sql, std::vector<int64_t>& keys) const
{
    // An index outside the list, such as -1, keeps all shown keys; with keys "7" and "9", index 1
    // narrows them to "9".
    std::vector<std::string> chosen = mPresetKeys;
    if (index >= 0 && static_cast<std::size_t>(index) < mPresetKeys.size())
        chosen = {mPresetKeys[static_cast<std::size_t>(index)]};
    // Texts that are not positive numbers are skipped, so "7", "" and "9" bind 7 and 9 and add "
    // IN (?,?)".
    for (const std::string& text : chosen)
        if (const int64_t key = KeyNumber(text); key > 0)
            keys.push_back(key);
    sql += " IN (";
    for (std::size_t i = 0; i < keys.size(); ++i)
        sql += i == 0 ? "?" : ",?";
    sql += ")";
    // With no keys the text ends in " IN ()", so a caller must stop on false and not run it.
    return !keys.empty();
}

void PresetInfoLookup::QueryCharacteristicsOfPresets(std::map<std::string, std::vector<std::string>>& result,
                                                     int32_t index) const
{
    // A preset without a row has no links to read, so the panel's own map is the answer. The
    // address test avoids assigning that map to itself.
    if (mPresetKeys.empty() || (mPresetKeys.size() == 1 && mPresetKeys.front().empty()))
    {
        if (&result != &mCharacteristics)
            result = mCharacteristics;
        return;
    }
    std::string sql =
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct "
        "ON ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = "
        "c.key_id WHERE pc.preset_key";
    std::vector<int64_t> keys;
    if (mController == nullptr || !KeyCondition(index, sql, keys))
        return;
    sql += " ORDER BY c.name ASC";
    mController->GetModel().GetDatabase().execute(sql, AsValues(keys), CollectCharacteristicPairs, &result);
}

void PresetInfoLookup::QueryTagsOfPresets(std::vector<std::string>& result, int32_t index) const
{
    // DISTINCT lists a tag once even when several of the presets carry it.
    std::string sql =
        "SELECT DISTINCT ta.name FROM Tags ta INNER JOIN Preset_Tags pt ON pt.tag_key = ta.key_id "
        "WHERE pt.preset_key";
    std::vector<int64_t> keys;
    if (mController == nullptr || !KeyCondition(index, sql, keys))
        return;
    sql += " ORDER BY ta.name ASC";
    mController->GetModel().GetDatabase().execute(sql, AsValues(keys), CollectTexts, &result);
}

std::string PresetInfoLookup::GetPackKeyId(const std::string& name, bool factory) const
{
    std::string key;
    if (name.empty() || mController == nullptr)
        return key;
    // The name and the factory flag must both match, so a user pack and a factory pack of one name
    // are told apart.
    mController->GetModel().GetDatabase().execute("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                                                  {name, int64_t{factory ? 1 : 0}}, CollectSingleText, &key);
    return key;
}

std::string PresetInfoLookup::GetSubtypeKeyId(const std::string& subtype, const std::string& type) const
{
    std::string key;
    if (mController == nullptr)
        return key;
    // The type is resolved first because the subtype is matched within it: the same subtype name
    // may stand under two types.
    const std::string typeKey = mController->GetTypeKeyId(type);
    if (typeKey.empty())
        return key;
    mController->GetModel().GetDatabase().execute(
        "SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?", {subtype, KeyNumber(typeKey)},
        CollectSingleText, &key);
    return key;
}

bool PresetInfoLookup::CommitTypedName(const std::string& typed, int32_t selectedEntry,
                                       const std::string& table, const std::string& parentType) const
{
    if (mController == nullptr || typed.empty())
        return false;
    if (table == "Packs")
    {
        if (selectedEntry > 0)
            return false;
        const bool factory = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
        Database& database = mController->GetModel().GetDatabase();
        uint64_t existing = 0;
        // The insert's NOT EXISTS adds no row for a known name, which is no SQL error. This count
        // is what makes a duplicate return false.
        database.execute("SELECT COUNT(*) FROM Packs WHERE name = ?", {typed}, CollectCount, &existing);
        if (existing != 0)
            return false;
        return database.execute(
                   "INSERT INTO Packs (name, factory) SELECT ?, ? WHERE NOT EXISTS (SELECT name FROM "
                   "Packs WHERE name = ?)",
                   {typed, int64_t{factory ? 1 : 0}, typed}) == 0;
    }
    if (table == "Types")
    {
        if (parentType.empty())
            return false;
        // Added first, so that the new subtype has a type row to refer to.
        mController->GetOrAddTypeKey(parentType);
        return mController->GetOrAddSubtypeKey(typed, parentType) > 0;
    }
    return false;
}

} // namespace Velkaro::JuceVelkaroLib
