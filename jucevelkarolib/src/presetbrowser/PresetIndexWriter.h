#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

// A folder the update pass walks: <folder>/<instrument>/"Factory"|"User"/
// <pack>/<file>; user presets only where mUserPresets is set.
struct PresetFolderRoot
{
    std::string mFolder;
    bool mUserPresets = true;
};

// Stored path -> (time_last_save text, key_id text), read once per pass.
using KnownPresetFiles = std::map<std::string, std::pair<std::string, std::string>>;

// The names gathered from preset identities for the bulk inserts.
struct PresetVocabulary
{
    std::set<uint32_t> mInstruments;
    std::set<std::string> mTypesV2;
    std::set<std::string> mTypes;
    std::set<std::pair<std::string, std::string>> mSubtypesV2; // (subtype, type)
    std::set<std::string> mSoundDesigners;
    std::set<std::pair<std::string, bool>> mPacks; // (name, factory)
    std::map<std::string, std::vector<std::string>> mCharacteristics;
    std::set<std::string> mTags;

    void Add(const PresetDataId& id);
};

// Writes the preset index on one connection: the vocabulary in bulk, preset
// rows with their tags, characteristics and metadata, and the removal of
// rows. Every text enters SQL bound; keys are integers. A preset row keeps
// its key when its file is written again (an upsert on file_path), so links,
// playlist and featured entries stay attached.
class PresetIndexWriter
{
public:
    explicit PresetIndexWriter(Database& database,
                               const InstrumentVariationMap& variations = InstrumentVariations())
        : mDatabase(database), mVariations(variations)
    {
    }

    // The Variations key of the variation index of instrument: an
    // instrument the table lists names its variations by index; any other
    // has the one variation 0, named after the instrument. An index outside
    // the instrument's list gives key 1, which the update pass derives
    // again from the preset's selector parameter, and runs no statement. With
    // write, a missing row is added and a renamed one renamed (the key of
    // a row added now is found by the next call).
    int64_t ResolveVariationKey(int32_t index, uint32_t instrument, bool write);
    // The variation rows of instrument: every variation the table lists
    // for it, or the one variation 0.
    void InsertVariations(uint32_t instrument);

    // The whole vocabulary, table by table in this order (the subtypes look
    // up the types written before them).
    void InsertVocabulary(const PresetVocabulary& vocabulary);
    // One multi-row statement each (in chunks of bound rows); an empty
    // collection runs nothing. Names already stored are ignored.
    // The instruments' rows (an id outside the instrument table has an
    // empty name, version "0" and category 0), then their variation rows,
    // then the variations of instruments without a row go.
    void InsertInstruments(const std::set<uint32_t>& instruments);
    void InsertTypesV2(const std::set<std::string>& names);
    void InsertTypes(const std::set<std::string>& names);
    // (subtype, type): the type's key is looked up per pair; a type without
    // a row, or an empty one, gives an empty key.
    void InsertSubtypesV2(const std::set<std::pair<std::string, std::string>>& subtypes);
    void InsertSoundDesigners(const std::set<std::string>& names);
    void InsertPacks(const std::set<std::pair<std::string, bool>>& packs);
    void InsertTags(const std::set<std::string>& names);
    // The row of one instrument, written anew every time; nothing for id 0.
    void InsertInstrument(uint32_t id);
    // Deletes the rows of table whose column (empty: "key_id") no row of
    // referencingTable names in referencingColumn, and that pass the extra
    // condition when one is given. The statement's result code.
    int DeleteUnreferencedRows(const std::string& table, const std::string& referencingColumn,
                               const std::string& referencingTable, const std::string& extraCondition,
                               const std::string& column);
    // Writes the row of id at path (stored as given) with time stamp
    // time and the hidden flag, then its links, looking up the vocabulary
    // keys (a name without a row is key 0). Returns the row's key, or -1
    // when the row could not be written (then nothing else is) or an
    // exception ended it (logged).
    int64_t WritePresetRow(const PresetDataId& id, const std::string& path, uint64_t time, bool hidden);
    // As WritePresetRow, adding the vocabulary id names first; an empty
    // pack, designer or type is key 0 and no row. Keeps the stored hidden
    // flag and older type of an existing row; a new row has no older type.
    int64_t AddOrUpdatePresetFromData(const PresetDataId& id, const std::string& path, uint64_t time);
    // Deletes the rows and every row that refers to them; false when any
    // statement failed or a preset's row is still there afterwards, the
    // first failure's message then in firstError when given.
    bool DeletePresets(const std::vector<int64_t>& keys, std::string* firstError = nullptr);
    // Deletes vocabulary rows no preset refers to (a pack named "User"
    // stays).
    void RefreshFilters();

    // The rows of the characteristics under their types (a type missing is
    // added first), in one statement; types with an empty list add nothing.
    void InsertCharacteristics(const std::map<std::string, std::vector<std::string>>& map);
    // The rows of the tags, where missing.
    void InsertTagNames(const std::vector<std::string>& tags);
    // The preset's tag links become exactly these tags, whose rows must
    // exist (InsertVocabulary). A tag without its row, or named twice, is
    // logged and changes no link. An empty list removes every tag link.
    bool LinkPresetToTags(int64_t key, const std::vector<std::string>& tags);
    // The links of the types the map names become the map's, type by type;
    // links of other types go, an empty map keeps them all, a type with an
    // empty list loses its links. A characteristic without its row under
    // its type is logged and ends the walk there (the caller's transaction
    // keeps or rolls back what was linked before).
    // Both are false when they stopped or a statement failed: a caller's
    // transaction then rolls back and the links stay as they were.
    bool LinkPresetToCharacteristics(int64_t key, const std::map<std::string, std::vector<std::string>>& map);

private:
    using Values = std::vector<Database::Value>;

    int64_t WriteRow(const PresetDataId& id, const std::string& path, uint64_t time, bool hidden,
                     bool fromData);
    int64_t LookUpKey(const std::string& sql, const std::vector<std::string>& texts);
    // The key text the one-column look-up sql gives for name; empty for an
    // empty name or no row.
    std::string LookUpKeyText(const char* sql, const std::string& name);
    // The keys the one-column statement returns.
    Values LookUpKeys(const std::string& sql, const Values& values);
    // The preset's links in table (keys in column), within the scope
    // condition, become exactly keys.
    bool ReplaceLinks(const char* table, const char* column, int64_t key, const std::string& scope,
                      const Values& scopeValues, const Values& keys);
    void SetPresetMetadata(int64_t key, const std::map<std::string, std::string>& metadata);

    Database& mDatabase;
    const InstrumentVariationMap& mVariations;
};

// The path as stored: its folder made canonical (links and dot components
// resolved), the file name kept; the path unchanged when that fails.
std::string GetCanonicalPath(const std::string& path);

} // namespace Velkaro::JuceVelkaroLib
