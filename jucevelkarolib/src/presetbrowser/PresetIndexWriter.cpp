/*
 * Writes presets and the names they refer to into the SQLite preset index. A folder scan gathers
 * names with PresetVocabulary, stores them in bulk through InsertVocabulary and then writes each
 * preset with WritePresetRow, while AddOrUpdatePresetFromData does both steps for one preset. Both
 * paths end in WriteRow, which turns names into row keys, upserts the preset by its file path and
 * then replaces its characteristic, tag and metadata rows. Names have to be stored before the rows
 * that look them up, because a lookup without a match gives key 0. DeletePresets and
 * RefreshFilters work the other way, removing presets and then the names that no preset uses any
 * more. Nothing here opens a transaction, so a caller that wants several writes to stand or fall
 * together has to hold one.
 */
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kWriterLogCategory = "database";
// Rows per multi-row statement: far below SQLite's limit of bound values.
constexpr std::size_t kRowsPerStatement = 200;
// The variation key of a preset whose variation must be derived again.
constexpr int64_t kVariationToDerive = 1;

using Values = std::vector<Database::Value>;

// prefix + "(?,..),(?,..)" for rows of width values each, in chunks.
// False when a statement failed.
bool InsertRows(Database& database, const std::string& prefix, std::size_t width, const Values& values,
                const std::string& suffix = std::string())
{
    // With 450 rows of width 2 the loop runs three statements of 200, 200 and 50 rows, the first
    // two binding 400 values each. Empty values run no statement and count as success. A width of
    // 0 is caught before the division.
    bool written = true;
    const std::size_t rows = width == 0 ? 0 : values.size() / width;
    for (std::size_t first = 0; first < rows; first += kRowsPerStatement)
    {
        const std::size_t count = std::min(kRowsPerStatement, rows - first);
        std::string tuple = "(";
        for (std::size_t i = 0; i < width; ++i)
            tuple += i == 0 ? "?" : ",?";
        tuple += ")";
        std::string sql = prefix;
        for (std::size_t i = 0; i < count; ++i)
            sql += (i == 0 ? "" : ",") + tuple;
        sql += suffix;
        const auto begin = values.begin() + static_cast<std::ptrdiff_t>(first * width);
        // The statement stands before "&& written" so that it runs even after an earlier chunk
        // failed. One bad chunk makes the result false but doesn't hold back the rows of the later
        // ones.
        written =
            database.execute(sql, Values(begin, begin + static_cast<std::ptrdiff_t>(count * width))) == 0 &&
            written;
    }
    return written;
}

void InsertNames(Database& database, const char* prefix, const std::set<std::string>& names)
{
    // Width 1 makes each name its own tuple, so two names give "(?),(?)". The result is dropped: a
    // name that could not be stored shows up later as key 0 or as a link mismatch.
    InsertRows(database, prefix, 1, Values(names.begin(), names.end()));
}

// A link list that does not match the vocabulary, logged in the form of a
// failed assertion (without stopping the program).
void LogLinkMismatch(const char* condition, int line, const char* operation, const char* text)
{
    // The line number comes from the caller's __LINE__, so the entry points at the check that
    // failed and not at this function.
    GetLogger().Log(kWriterLogCategory, CLog::Error, "assert fail  => ", condition, "\n",
                    "at file : ", __FILE__, ":", line, "\n", operation, text);
}

// key_id, name, version (as text) and category of the instrument's row: an
// id outside the instrument table has an empty name, version "0" and
// category 0.
Values InstrumentRow(uint32_t id)
{
    // The four values must stay in the order of the column list that InsertInstruments and
    // InsertInstrument spell out, since they are bound by position.
    const std::vector<InstrumentInfo>& table = InstrumentTable();
    const bool known = id < table.size();
    return {int64_t{id}, known ? table[id].mName : std::string(),
            std::to_string(known ? table[id].mVersion : 0), int64_t{known ? table[id].mKind : 0}};
}

// A count of 3 gives "?,?,?" and 0 gives an empty string. The caller adds the parentheses and
// binds exactly count values at that place in the statement.
std::string Placeholders(std::size_t count)
{
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? "?" : ",?";
    return list;
}

} // namespace

// Empty names are collected too. WritePresetRow looks an empty pack or designer up like any other
// name, so the scan path needs a row for it. For characteristics, emplace keeps the list of the
// first preset that names a type and ignores later lists; WriteRow makes up for that with each
// preset's own names.
void PresetVocabulary::Add(const PresetDataId& id)
{
    mInstruments.insert(id.mInstrumentId);
    mTypesV2.insert(id.mType);
    mTypes.insert(id.mLegacyType);
    mSubtypesV2.insert({id.mSubtype, id.mType});
    mSoundDesigners.insert(id.mSoundDesigner);
    mPacks.insert({id.mPackName, id.mIsFactory});
    for (const auto& [type, names] : id.mCharacteristics)
        mCharacteristics.emplace(type, names);
    mTags.insert(id.mTags.begin(), id.mTags.end());
}

// Only the folder is resolved, so the file itself need not exist and a file that is a symbolic
// link keeps its own name. A bare "x" in the working folder "/p" becomes "/p/x". The path comes
// back unchanged when its folder can't be resolved or when it ends in a separator. Index rows are
// found by exact path text, so two spellings of one file would count as two presets.
std::string GetCanonicalPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path given(path);
    const fs::path folder =
        fs::canonical(given.parent_path().empty() ? fs::path(".") : given.parent_path(), error);
    if (error || !given.has_filename())
        return path;
    return (folder / given.filename()).string();
}

// Has to run before WritePresetRow for the same presets, because that method only reads the pack,
// designer and type tables. An empty set in the vocabulary writes nothing.
void PresetIndexWriter::InsertVocabulary(const PresetVocabulary& vocabulary)
{
    // The subtypes look their types up: the types go first.
    InsertInstruments(vocabulary.mInstruments);
    InsertTypesV2(vocabulary.mTypesV2);
    InsertTypes(vocabulary.mTypes);
    InsertSubtypesV2(vocabulary.mSubtypesV2);
    InsertSoundDesigners(vocabulary.mSoundDesigners);
    InsertPacks(vocabulary.mPacks);
    InsertCharacteristics(vocabulary.mCharacteristics);
    InsertTags(vocabulary.mTags);
}

void PresetIndexWriter::InsertInstruments(const std::set<uint32_t>& instruments)
{
    // The early return also skips the clean-up of Variations below. AddOrUpdatePresetFromData
    // depends on passing here with an empty set, as it has already written its instruments itself.
    if (instruments.empty())
        return;
    Values rows;
    for (const uint32_t id : instruments)
    {
        const Values row = InstrumentRow(id);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    // OR IGNORE leaves an instrument row that is already stored as it is, including its name and
    // version. InsertInstrument uses OR REPLACE instead and so refreshes them.
    InsertRows(mDatabase, "INSERT OR IGNORE INTO Instruments (key_id, name, version, category_id) VALUES ", 4,
               rows);
    for (const uint32_t id : instruments)
        InsertVariations(id);
    // The referenced side here is Instruments.key_id: a variation goes when its instrument_id
    // matches no instrument row. This has to follow the insert above, or the variations of
    // instruments added in this call would be removed.
    DeleteUnreferencedRows("Variations", "key_id", "Instruments", "", "instrument_id");
}

void PresetIndexWriter::InsertInstrument(uint32_t id)
{
    // Id 0 stands for no instrument, as in an unused part, and gets no row on this path.
    if (id != 0)
        mDatabase.execute("INSERT OR REPLACE INTO Instruments (key_id, name, version, category_id) VALUES "
                          "(?, ?, ?, ?)",
                          InstrumentRow(id));
}

void PresetIndexWriter::InsertTypesV2(const std::set<std::string>& names)
{
    InsertNames(mDatabase, "INSERT OR IGNORE INTO Types_V2 (name) VALUES ", names);
}

void PresetIndexWriter::InsertTypes(const std::set<std::string>& names)
{
    InsertNames(mDatabase, "INSERT OR IGNORE INTO Types (name) VALUES ", names);
}

void PresetIndexWriter::InsertSubtypesV2(const std::set<std::pair<std::string, std::string>>& subtypes)
{
    Values rows;
    // The key is part of the row, so the same subtype name under two types gives two rows, and
    // WriteRow has to look a subtype up by name and type key together.
    for (const auto& [subtype, type] : subtypes)
        rows.insert(rows.end(), {subtype, LookUpKeyText("SELECT key_id FROM Types_V2 WHERE name = ?", type)});
    InsertRows(mDatabase, "INSERT OR IGNORE INTO Subtypes_V2 (name,type_key) VALUES ", 2, rows);
}

void PresetIndexWriter::InsertSoundDesigners(const std::set<std::string>& names)
{
    InsertNames(mDatabase, "INSERT OR IGNORE INTO Sound_Designers (name) VALUES ", names);
}

void PresetIndexWriter::InsertPacks(const std::set<std::pair<std::string, bool>>& packs)
{
    Values rows;
    for (const auto& [name, factory] : packs)
        rows.insert(rows.end(), {name, int64_t{factory ? 1 : 0}});
    InsertRows(mDatabase, "INSERT OR IGNORE INTO Packs (name,factory) VALUES ", 2, rows);
}

void PresetIndexWriter::InsertCharacteristics(const std::map<std::string, std::vector<std::string>>& map)
{
    constexpr const char* kTypeKey = "SELECT key_id FROM Characteristics_Types WHERE name = ?";
    Values rows;
    for (const auto& [type, names] : map)
    {
        // A type without names adds neither a characteristic nor a row for the type itself.
        if (names.empty())
            continue;
        std::string key = LookUpKeyText(kTypeKey, type);
        if (key.empty())
        {
            // The type is inserted only when the first lookup finds nothing, and then read again,
            // because the key is assigned by the database and the rows collected below need it.
            mDatabase.execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
            key = LookUpKeyText(kTypeKey, type);
        }
        for (const std::string& name : names)
            rows.insert(rows.end(), {name, key});
    }
    InsertRows(mDatabase, "INSERT OR IGNORE INTO Characteristics (name, type_key) VALUES ", 2, rows);
}

void PresetIndexWriter::InsertTags(const std::set<std::string>& names)
{
    InsertNames(mDatabase, "INSERT OR IGNORE INTO Tags (name) VALUES ", names);
}

// Deletes the rows of table whose column, key_id when left empty, does not occur in the
// referencing column. SQL never finds a value NOT IN a list that holds NULL, so a single NULL in
// the referencing column would stop every deletion. WriteRow therefore has to keep storing 0 and
// not NULL for a missing name. The names are pasted into the statement, so they must be constants
// and not input.
int PresetIndexWriter::DeleteUnreferencedRows(const std::string& table, const std::string& referencingColumn,
                                              const std::string& referencingTable,
                                              const std::string& extraCondition, const std::string& column)
{
    return mDatabase.execute("DELETE FROM " + table + " WHERE " + (column.empty() ? "key_id" : column) +
                             " NOT IN (SELECT DISTINCT " + referencingColumn + " FROM " + referencingTable +
                             ")" + (extraCondition.empty() ? std::string() : " AND " + extraCondition));
}

std::string PresetIndexWriter::LookUpKeyText(const char* sql, const std::string& name)
{
    std::string key;
    // An empty name is not looked up and gives empty text, the same result as a name without a
    // row.
    if (!name.empty())
        mDatabase.execute(sql, {name}, CollectSingleText, &key);
    return key;
}

int64_t PresetIndexWriter::LookUpKey(const std::string& sql, const std::vector<std::string>& texts)
{
    // The key stays 0 when no row matches, which callers read as "none".
    uint64_t key = 0;
    Values values(texts.begin(), texts.end());
    mDatabase.execute(sql, values, CollectCount, &key);
    return static_cast<int64_t>(key);
}

int64_t PresetIndexWriter::WritePresetRow(const PresetDataId& id, const std::string& path, uint64_t time,
                                          bool hidden)
{
    // An exception while one preset is written becomes a log entry and -1, so a scan can go on
    // with the next file. AddOrUpdatePresetFromData calls WriteRow directly and lets exceptions
    // through to its caller.
    try
    {
        return WriteRow(id, path, time, hidden, false);
    }
    catch (const std::exception&)
    {
        GetLogger().Log(kWriterLogCategory, CLog::Error, "Error on addPresetFromFile ",
                        PresetDataId::ToString(id));
        return -1;
    }
}

int64_t PresetIndexWriter::WriteRow(const PresetDataId& id, const std::string& path, uint64_t time,
                                    bool hidden, bool fromData)
{
    // From data, an empty pack, designer or type is no value (key 0) rather
    // than a row with an empty name; a subtype needs its type.
    const auto keyOf = [&](const std::string& name, const std::string& sql, const Values& values)
    {
        uint64_t key = 0;
        if (!fromData || !name.empty())
            mDatabase.execute(sql, values, CollectCount, &key);
        return static_cast<int64_t>(key);
    };
    const int64_t pack = keyOf(id.mPackName, "SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                               {id.mPackName, int64_t{id.mIsFactory ? 1 : 0}});
    const int64_t designer =
        keyOf(id.mSoundDesigner, "SELECT key_id FROM Sound_Designers WHERE name = ?", {id.mSoundDesigner});
    // The older taxonomy comes from the folder scan only: a row written
    // from data starts with none and keeps what it has.
    const int64_t legacyType =
        fromData ? 0 : LookUpKey("SELECT key_id FROM Types WHERE name = ?", {id.mLegacyType});
    const int64_t type = keyOf(id.mType, "SELECT key_id FROM Types_V2 WHERE name = ?", {id.mType});
    // The guard is the type's name and not the subtype's. From data, a preset with a type but an
    // empty subtype is still looked up, and AddOrUpdatePresetFromData has stored a row for exactly
    // that pair.
    const int64_t subtype = keyOf(id.mType, "SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                  {id.mSubtype, type});
    // The three variation lookups pass write as false: they only read, and give 0 when the
    // variation has no row yet.
    const int64_t variation = ResolveVariationKey(id.mVariationIndex, id.mInstrumentId, false);
    const int64_t part1Variation =
        ResolveVariationKey(id.mInstrumentPart1VariationIdx, id.mInstrumentPart1, false);
    const int64_t part2Variation =
        ResolveVariationKey(id.mInstrumentPart2VariationIdx, id.mInstrumentPart2, false);
    // The conflict clause updates the row in place, so a preset saved again under the same path
    // keeps its key_id, and the links, playlists and featured entries that use that key stay
    // valid. A REPLACE would hand out a new key. The values are bound by position and must follow
    // the column list.
    const int rc = mDatabase.execute(
        std::string(
            "INSERT INTO Preset_Id (name, type, type_v2, subtype_v2, instrument_key, sound_designer, "
            "pack, file_path, time_last_save, comment, mode, instrument_key_part1, "
            "instrument_key_part2, favorite, hide_in_browser, instrument_variation_key_id, "
            "instrument_variation_part1_key_id, instrument_variation_part2_key_id) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(file_path) DO UPDATE SET name = "
            "excluded.name, ") +
            (fromData ? "" : "type = excluded.type, ") +
            "type_v2 = excluded.type_v2, subtype_v2 = excluded.subtype_v2, instrument_key = "
            "excluded.instrument_key, sound_designer = excluded.sound_designer, pack = excluded.pack, "
            "time_last_save = excluded.time_last_save, comment = excluded.comment, mode = excluded.mode, "
            "instrument_key_part1 = excluded.instrument_key_part1, instrument_key_part2 = "
            "excluded.instrument_key_part2, favorite = excluded.favorite, hide_in_browser = "
            "excluded.hide_in_browser, instrument_variation_key_id = excluded.instrument_variation_key_id, "
            "instrument_variation_part1_key_id = excluded.instrument_variation_part1_key_id, "
            "instrument_variation_part2_key_id = excluded.instrument_variation_part2_key_id",
        {id.mName, legacyType, type, subtype, int64_t{id.mInstrumentId}, designer, pack, path,
         std::to_string(time), id.mComment, int64_t{id.mMode}, int64_t{id.mInstrumentPart1},
         int64_t{id.mInstrumentPart2}, int64_t{id.mIsFavorite ? 1 : 0}, int64_t{hidden ? 1 : 0}, variation,
         part1Variation, part2Variation});
    // The key is read back by path because the same statement may have inserted a row or updated
    // one. A failed statement skips the lookup and ends in the -1 below.
    const int64_t key = rc == 0 ? LookUpKey("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}) : 0;
    if (key <= 0)
    {
        // No row: nothing may be linked to a key that does not exist.
        GetLogger().Log(kWriterLogCategory, CLog::Error, "Preset row not written: ", path);
        return -1;
    }
    // The bulk vocabulary keeps one list a characteristic type: this
    // preset's own names get their rows before it links to them.
    InsertCharacteristics(id.mCharacteristics);
    // Linking compares the number of rows found with the number of names, so the preset's
    // characteristics must be stored just before this, and likewise its tags before
    // LinkPresetToTags. A refused link is logged there and does not change the key returned here.
    LinkPresetToCharacteristics(key, id.mCharacteristics);
    InsertTagNames(id.mTags);
    LinkPresetToTags(key, id.mTags);
    SetPresetMetadata(key, id.mMetadata);
    return key;
}

int64_t PresetIndexWriter::AddOrUpdatePresetFromData(const PresetDataId& id, const std::string& path,
                                                     uint64_t time)
{
    // Only the names the preset gives: an empty one makes no row.
    // The instruments' rows are written anew, with the variations they
    // list; no vocabulary was filled before this row.
    for (const uint32_t instrument : {id.mInstrumentId, id.mInstrumentPart1, id.mInstrumentPart2})
    {
        InsertInstrument(instrument);
        if (instrument != 0)
            InsertVariations(instrument);
    }
    // The vocabulary's instrument set stays empty on purpose of the loop above, so
    // InsertVocabulary leaves instruments and variations alone and adds just the names of this one
    // preset.
    PresetVocabulary vocabulary;
    if (!id.mPackName.empty())
        vocabulary.mPacks.insert({id.mPackName, id.mIsFactory});
    if (!id.mSoundDesigner.empty())
        vocabulary.mSoundDesigners.insert(id.mSoundDesigner);
    if (!id.mType.empty())
    {
        vocabulary.mTypesV2.insert(id.mType);
        vocabulary.mSubtypesV2.insert({id.mSubtype, id.mType});
    }
    for (const auto& [type, names] : id.mCharacteristics)
        vocabulary.mCharacteristics.emplace(type, names);
    vocabulary.mTags.insert(id.mTags.begin(), id.mTags.end());
    InsertVocabulary(vocabulary);
    std::string stored;
    bool found = false;
    // The callback captures nothing and reaches the two locals through this struct. The found flag
    // separates a path without a row from a stored one, which the empty text alone could not do.
    struct Context
    {
        std::string* stored;
        bool* found;
    } context{&stored, &found};
    mDatabase.execute(
        "SELECT hide_in_browser FROM Preset_Id WHERE file_path = ?", {path},
        [](void* ctx, int count, char** values, char**)
        {
            auto& c = *static_cast<Context*>(ctx);
            *c.found = true;
            if (count == 1 && values[0] != nullptr)
                *c.stored = values[0];
            return 0;
        },
        &context);
    // A stored preset keeps its hidden state when it is saved again. Only a path new to the index
    // takes it from the playlist flag.
    const bool hidden = found ? stored != "0" : id.mPlaylistPreset != 0;
    return WriteRow(id, path, time, hidden, true);
}

// Finds the key of an instrument's variation and, with write set, also creates or renames its row.
// For an instrument listed with three names, index 2 looks up variation 2 while index 3 returns 1
// before any query. An instrument that isn't listed has a single variation 0 under the
// instrument's own name, whatever index was passed.
int64_t PresetIndexWriter::ResolveVariationKey(int32_t index, uint32_t instrument, bool write)
{
    const std::vector<InstrumentInfo>& table = InstrumentTable();
    std::string name = instrument < table.size() ? table[instrument].mName : std::string();
    int32_t effective = 0;
    const auto listed = mVariations.find(instrument);
    if (listed != mVariations.end())
    {
        // Key 1 is what the pass's re-derivation looks for: a preset saved
        // with an index its instrument does not list gets its variation
        // worked out again from its selector parameter.
        if (index < 0 || static_cast<std::size_t>(index) >= listed->second.mNames.size())
            return kVariationToDerive;
        name = listed->second.mNames[static_cast<std::size_t>(index)];
        effective = index;
    }
    struct Row
    {
        std::string mKey;
        std::string mName;
        bool mFound = false;
    } row;
    mDatabase.execute(
        "SELECT key_id, name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
        {int64_t{effective}, int64_t{instrument}},
        [](void* ctx, int count, char** values, char**)
        {
            auto& r = *static_cast<Row*>(ctx);
            if (count == 2 && values[0] != nullptr)
            {
                r.mFound = true;
                r.mKey = values[0];
                r.mName = values[1] != nullptr ? values[1] : "";
            }
            return 0;
        },
        &row);
    // At most 18 digits are accepted. The largest int64_t has 19, so std::stoll can neither
    // overflow nor throw here. Any other text gives 0.
    const int64_t key = row.mFound && !row.mKey.empty() && row.mKey.size() < 19 &&
                                row.mKey.find_first_not_of("0123456789") == std::string::npos
                            ? std::stoll(row.mKey)
                            : 0;
    // A changed name is updated in place, which keeps the key that preset rows already hold. The
    // key returned was read before this write, so a row inserted here still reports 0;
    // InsertVariations, which sets write, ignores the result.
    if (write)
    {
        if (!row.mFound)
            mDatabase.execute("INSERT OR IGNORE INTO Variations (name, variation_idx, instrument_id) VALUES "
                              "(?, ?, ?)",
                              {name, int64_t{effective}, int64_t{instrument}});
        else if (row.mName != name)
            mDatabase.execute("UPDATE Variations SET name = ? WHERE key_id = ?", {name, key});
    }
    return key;
}

void PresetIndexWriter::InsertVariations(uint32_t instrument)
{
    const auto listed = mVariations.find(instrument);
    if (listed == mVariations.end())
    {
        // An unlisted instrument still needs its variation 0 row, since that is the one
        // ResolveVariationKey looks for when a preset of it is written.
        ResolveVariationKey(0, instrument, true);
        return;
    }
    for (std::size_t i = 0; i < listed->second.mNames.size(); ++i)
        ResolveVariationKey(static_cast<int32_t>(i), instrument, true);
}

void PresetIndexWriter::InsertTagNames(const std::vector<std::string>& tags)
{
    InsertTags(std::set<std::string>(tags.begin(), tags.end()));
}

bool PresetIndexWriter::LinkPresetToTags(int64_t key, const std::vector<std::string>& tags)
{
    // No tags means all links go. Handling it here also keeps ReplaceLinks from being called with
    // an empty key list.
    if (tags.empty())
        return mDatabase.execute("DELETE FROM Preset_Tags WHERE preset_key = ?", {key}) == 0;
    const Values names(tags.begin(), tags.end());
    const Values found =
        LookUpKeys("SELECT key_id FROM Tags WHERE name IN (" + Placeholders(names.size()) + ")", names);
    // A tag without its row, or one named twice, leaves the links as they
    // were: linking the rest would drop a tag the preset holds.
    if (found.size() != tags.size())
    {
        LogLinkMismatch("found.size() == tags.size()", __LINE__, "[ LinkPresetToTags ] ",
                        "Some tags are missing in the database");
        return false;
    }
    return ReplaceLinks("Preset_Tags", "tag_key", key, std::string(), {}, found);
}

bool PresetIndexWriter::LinkPresetToCharacteristics(
    int64_t key, const std::map<std::string, std::vector<std::string>>& map)
{
    // Made per call, not a static: an update pass still running on its
    // worker while a host leaves the process would read a static the exit
    // handlers already freed.
    const std::string kOfType = "characteristic_key IN (SELECT c.key_id FROM Characteristics c INNER "
                                "JOIN Characteristics_Types ct ON ct.key_id = c.type_key WHERE ct.name ";
    // Links of the types the map does not name go; an empty map keeps all.
    if (!map.empty())
    {
        // The preset key comes first and the type names after it, matching the order of the
        // placeholders. The shared condition text leaves its parenthesis open, and each use closes
        // it after adding its own comparison.
        Values values{key};
        for (const auto& entry : map)
            values.emplace_back(entry.first);
        if (mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND " + kOfType +
                                  "NOT IN (" + Placeholders(map.size()) + "))",
                              values) != 0)
            return false;
    }
    for (const auto& [type, names] : map)
    {
        // A type that is named with an empty list loses all its links, unlike an empty map, which
        // changes nothing.
        if (names.empty())
        {
            if (mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ? AND " + kOfType +
                                      "= ?)",
                                  {key, type}) != 0)
                return false;
            continue;
        }
        // A type without a row gives key 0, so no names are found below and the mismatch check
        // returns false before any link of this type is touched.
        const int64_t typeKey = LookUpKey("SELECT key_id FROM Characteristics_Types WHERE name = ?", {type});
        Values values(names.begin(), names.end());
        values.emplace_back(typeKey);
        const Values found = LookUpKeys("SELECT key_id FROM Characteristics WHERE name IN (" +
                                            Placeholders(names.size()) + ") AND type_key = ?",
                                        values);
        // The caller's transaction decides what stays: the types linked
        // before this one, or nothing when it rolls back.
        if (found.size() != names.size())
        {
            LogLinkMismatch("found.size() == names.size()", __LINE__, "[ linkPresetToCharacteristics ] ",
                            "Some characteristics are missing in the database");
            return false;
        }
        // The scope limits the deletion to links of this one type. Without it, each type in the
        // loop would remove the links made for the type before it.
        if (!ReplaceLinks("Preset_Characteristics", "characteristic_key", key, " AND " + kOfType + "= ?)",
                          {type}, found))
            return false;
    }
    return true;
}

// The keys come back in the database's order and names without a row are left out, so callers can
// compare the count but must not pair keys with names by position.
PresetIndexWriter::Values PresetIndexWriter::LookUpKeys(const std::string& sql, const Values& values)
{
    std::vector<std::string> texts;
    mDatabase.execute(sql, values, CollectTexts, &texts);
    Values keys;
    for (const std::string& text : texts)
        keys.emplace_back(int64_t{std::strtoll(text.c_str(), nullptr, 10)});
    return keys;
}

// With links to 3 and 5 stored and keys 5 and 8 wanted, the deletion takes 3, and the insert
// offers 5 and 8 with OR IGNORE for the pair already there. The keys must not be empty: NOT IN an
// empty list is true for each row and would clear the whole scope. Both callers deal with empty
// lists first.
bool PresetIndexWriter::ReplaceLinks(const char* table, const char* column, int64_t key,
                                     const std::string& scope, const Values& scopeValues, const Values& keys)
{
    // The binding order is preset key, scope values, kept keys, the same as the placeholders in
    // the deletion below.
    Values values{key};
    values.insert(values.end(), scopeValues.begin(), scopeValues.end());
    values.insert(values.end(), keys.begin(), keys.end());
    if (mDatabase.execute(std::string("DELETE FROM ") + table + " WHERE preset_key = ?" + scope + " AND " +
                              column + " NOT IN (" + Placeholders(keys.size()) + ")",
                          values) != 0)
        return false;
    Values pairs;
    for (const Database::Value& linked : keys)
        pairs.insert(pairs.end(), {key, linked});
    return InsertRows(mDatabase,
                      std::string("INSERT OR IGNORE INTO ") + table + " (preset_key, " + column + ") VALUES ",
                      2, pairs);
}

void PresetIndexWriter::SetPresetMetadata(int64_t key, const std::map<std::string, std::string>& metadata)
{
    // All old entries go first, so a name dropped from the preset doesn't linger; empty metadata
    // leaves the preset with none.
    mDatabase.execute("DELETE FROM Preset_Metadata WHERE preset_key = ?", {key});
    Values values;
    for (const auto& [name, value] : metadata)
        values.insert(values.end(), {key, name, value});
    InsertRows(mDatabase, "INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES ", 3,
               values);
}

// Removes the presets and the rows that refer to them, in chunks of 200 keys. An error does not
// stop the work: the remaining statements still run, the result is false and firstError, which may
// be null, keeps the first message. An empty key list returns true without a statement.
bool PresetIndexWriter::DeletePresets(const std::vector<int64_t>& keys, std::string* firstError)
{
    bool deleted = true;
    const auto run = [&](const std::string& sql, const Values& values)
    {
        // The statement runs before the deleted flag is tested, so later failures are still
        // attempted but can't overwrite the first error. The message is read right after the
        // failure, before another statement can replace it.
        if (mDatabase.execute(sql, values) == 0 || !deleted)
            return;
        deleted = false;
        if (firstError != nullptr)
            *firstError = mDatabase.GetLastErrorMessage();
    };
    for (std::size_t first = 0; first < keys.size(); first += kRowsPerStatement)
    {
        const std::size_t count = std::min(kRowsPerStatement, keys.size() - first);
        const Values values(keys.begin() + static_cast<std::ptrdiff_t>(first),
                            keys.begin() + static_cast<std::ptrdiff_t>(first + count));
        const std::string list = Placeholders(count);
        run("DELETE FROM Preset_Id WHERE key_id IN (" + list + ")", values);
        // These tables hold the preset key without being cleared by WriteRow's upsert, so each
        // must be listed here. A table added later with a preset_key column needs its name in this
        // list too.
        for (const char* table :
             {"Preset_Characteristics", "Preset_Tags", "Preset_Metadata", "Featured", "Preset_Playlists"})
            run(std::string("DELETE FROM ") + table + " WHERE preset_key IN (" + list + ")", values);
        // A statement may succeed and still leave its rows (a trigger that
        // ignores the deletion): only rows that are gone count as deleted.
        uint64_t left = 0;
        // The count is taken only while no error has been noted. It separates a query that failed,
        // which reports the database's message, from one that worked but still found rows.
        if (deleted && (mDatabase.execute("SELECT COUNT(*) FROM Preset_Id WHERE key_id IN (" + list + ")",
                                          values, CollectCount, &left) != 0 ||
                        left != 0))
        {
            deleted = false;
            if (firstError != nullptr)
                *firstError = left != 0 ? "rows not removed" : mDatabase.GetLastErrorMessage();
        }
    }
    return deleted;
}

// Call this after preset rows and links are written or deleted. Between InsertVocabulary and the
// row writes it would remove the names just added, since no preset refers to them yet. The pack
// named User stays even when no preset uses it.
void PresetIndexWriter::RefreshFilters()
{
    // Characteristics before their types: a type whose last characteristic
    // goes now goes too.
    DeleteUnreferencedRows("Packs", "pack", "Preset_Id", "name != 'User'", "key_id");
    DeleteUnreferencedRows("Types", "type", "Preset_Id", "", "key_id");
    DeleteUnreferencedRows("Types_V2", "type_v2", "Preset_Id", "", "key_id");
    DeleteUnreferencedRows("Subtypes_V2", "subtype_v2", "Preset_Id", "", "key_id");
    DeleteUnreferencedRows("Sound_Designers", "sound_designer", "Preset_Id", "", "key_id");
    DeleteUnreferencedRows("Characteristics", "characteristic_key", "Preset_Characteristics", "", "key_id");
    DeleteUnreferencedRows("Characteristics_Types", "type_key", "Characteristics", "", "key_id");
    DeleteUnreferencedRows("Tags", "tag_key", "Preset_Tags", "", "key_id");
}

} // namespace Velkaro::JuceVelkaroLib
