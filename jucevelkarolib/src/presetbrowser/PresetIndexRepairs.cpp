// The steps of the update pass after the folder scans: the instrument
// variations of the presets, the rows that lack a type, the featured presets
// of the instrument and the descriptions of filter entries.

#include "jucevelkarolib/src/presetbrowser/PresetIndexRepairs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/xml/XMLReader.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kRepairLogCategory = "database";
constexpr const char* kFeaturedFileName = "presets.featured.xml";
constexpr const char* kDescriptionsFileName = "descriptions.xml";
// Limits how long one batch of repaired rows holds the write mutex.
constexpr std::size_t kRepairRowsPerBatch = 31;
// Instrument whose variation decides the preset's mode.
constexpr uint32_t kModeByVariationInstrument = 7;

// The "item" children of a "rootnode": the first one and its following
// "item" siblings.
std::vector<const xml_tools::Node*> ItemsOf(const xml_tools::Node& root)
{
    // The list holds pointers into the parsed tree, not copies, so the tree must outlive it.
    std::vector<const xml_tools::Node*> items;
    for (const xml_tools::Node* item = xml_tools::FirstChildElement(root, "item"); item != nullptr;
         item = item->next_sibling("item"))
        if (xml_tools::IsElement(*item))
            items.push_back(item);
    return items;
}

uint64_t FileSeconds(const std::string& path)
{
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error)
        throw fs::filesystem_error("last_write_time", path, error);
    // The epoch of file_clock differs between platforms, so the time is converted to the system
    // clock, whose epoch is 1970, before it is counted. Fractions are cut off, and a time before
    // 1970 gives 0 because a negative count would become a huge unsigned number. A file whose time
    // can't be read throws.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return seconds.count() > 0 ? static_cast<uint64_t>(seconds.count()) : 0;
}

} // namespace

// Both arguments are kept as references and have to outlive this object. The mutex is not
// recursive, so a caller must not hold it when calling a method that locks it.
PresetIndexRepairs::PresetIndexRepairs(const InstrumentVariationMap& variations, std::mutex& writeMutex)
    : mVariations(variations), mWriteMutex(writeMutex)
{
}

int64_t PresetIndexRepairs::ParseKeyText(const std::string& text)
{
    // Eighteen digits are at most 999999999999999999, which fits int64_t, so std::stoll can't
    // overflow. "0042" gives 42; an empty text, a sign or a space gives 0, which callers take as
    // no key.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

void PresetIndexRepairs::InsertAllVariations(Database& database)
{
    // Only instruments the index holds keep variation rows, so only theirs
    // are written.
    std::vector<std::string> instruments;
    database.execute("SELECT key_id FROM Instruments", CollectTexts, &instruments);
    PresetIndexWriter writer(database, mVariations);
    // BEGIN IMMEDIATE takes SQLite's write lock at the start, so the transaction can't get halfway
    // and then fail to turn a read lock into a write lock. The new variations and the removal of
    // unreferenced ones become visible together.
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // Texts that are no key parse to 0 and are skipped, as are ids at or beyond
    // InstrumentIds::kCount.
    for (const std::string& text : instruments)
        if (const int64_t id = ParseKeyText(text); id > 0 && id < InstrumentIds::kCount)
            writer.InsertVariations(static_cast<uint32_t>(id));
    // The variations of instruments the index does not hold go.
    writer.DeleteUnreferencedRows("Variations", "key_id", "Instruments", "", "instrument_id");
    transaction.Commit();
}

// Looks at presets whose variation key still has the column's default of 1, and only for
// instruments that have an entry in mVariations. The paths are collected before any update, so no
// row changes while the SELECT is still running. A preset whose file can't be read keeps the 1 and
// is tried again on the next call.
void PresetIndexRepairs::UpdatePresetsVariations(Database& database)
{
    for (const auto& [instrument, variations] : mVariations)
    {
        std::vector<std::string> paths;
        database.execute("SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND "
                         "instrument_variation_key_id = 1",
                         {int64_t{instrument}}, CollectTexts, &paths);
        for (const std::string& path : paths)
            UpdatePresetVariation(database, path);
    }
}

// Works out the variation from the parameter value in the preset file and stores its key in the
// row of that path. Instrument and parameter both come from the file, not from the row. If the
// instrument has no listed variations or the file lacks the parameter, the index stays 0.
void PresetIndexRepairs::UpdatePresetVariation(Database& database, const std::string& path)
{
    PresetData preset;
    if (!IPresetManager::ReadPresetFile(path, preset, true, true))
        return;
    PresetDataId& id = preset.mId;
    int32_t index = 0;
    const auto listed = mVariations.find(id.mInstrumentId);
    if (listed != mVariations.end())
    {
        const auto value = preset.mParameterValues.find(listed->second.mParameterName);
        if (value != preset.mParameterValues.end())
        {
            const auto count = static_cast<int32_t>(listed->second.mNames.size());
            if (count > 0)
            {
                // The value is taken as a position from 0 to 1 across the names: with 3 names, 0.5
                // gives 1.5 and so index 1, while 1.0 gives 3 and is clamped to 2, the last name.
                // Infinity and NaN are caught first because converting them to an integer is
                // undefined.
                const float scaled = static_cast<float>(count) * value->second;
                index = std::isfinite(scaled) ? std::clamp(static_cast<int32_t>(scaled), 0, count - 1) : 0;
            }
            if (id.mInstrumentId == kModeByVariationInstrument)
                id.mMode = index != 0 ? 1 : 0;
        }
    }
    else if (id.mInstrumentId == kModeByVariationInstrument)
        id.mMode = 0;
    // Locked only now, so reading and parsing the file does not hold up other writers. The lock
    // covers both finding the key and the updates that use it.
    std::lock_guard<std::mutex> writing(mWriteMutex);
    const int64_t key =
        PresetIndexWriter(database, mVariations).ResolveVariationKey(index, id.mInstrumentId, false);
    database.execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?", {key, path});
    if (id.mInstrumentId == kModeByVariationInstrument)
        database.execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?", {int64_t{id.mMode}, path});
}

// Rewrites rows whose type_v2 or subtype_v2 is 0 with the identity read from the preset file. It
// works in three stages: collect the rows, read the files without the lock, then write in batches.
// The hidden flag is carried over from the old row, so a hidden preset stays hidden.
void PresetIndexRepairs::RepairUntypedPresets(Database& database)
{
    struct Record
    {
        PresetDataId mId;
        std::string mKey;
        std::string mPath;
        bool mHidden = false;
    };
    std::vector<Record> records;
    database.execute(
        "SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi  WHERE (pi.type_v2=0 OR "
        "pi.subtype_v2=0)",
        [](void* context, int count, char** values, char**)
        {
            if (count == 3 && values[0] != nullptr && values[1] != nullptr && values[2] != nullptr)
                static_cast<std::vector<Record>*>(context)->push_back(
                    {PresetDataId(), values[0], values[1], std::string(values[2]) == "1"});
            return 0;
        },
        &records);
    // A file that does not read keeps its row: a row of defaults would be
    // no better than the one stored.
    PresetVocabulary vocabulary;
    std::vector<Record> readable;
    for (Record& record : records)
        if (IPresetManager::ReadPresetId(record.mPath, record.mId))
        {
            // Has to come before the move below, which empties the record.
            vocabulary.Add(record.mId);
            readable.push_back(std::move(record));
        }
    if (readable.empty())
        return;
    PresetIndexWriter writer(database, mVariations);
    {
        // The names are committed before the preset rows that refer to them. The inner scope
        // releases the mutex before the loop locks it again; locking it twice on one thread could
        // hang.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction transaction(database);
        writer.InsertVocabulary(vocabulary);
        transaction.Commit();
    }
    for (std::size_t first = 0; first < readable.size(); first += kRepairRowsPerBatch)
    {
        // Each batch has its own lock and transaction, so other writers get a turn in between: 70
        // rows go as 31, 31 and 8. The lock is declared before the transaction and so is released
        // after it ends. If FileSeconds throws because a file has gone since it was read, the
        // batches committed before stay.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction batch(database);
        for (std::size_t i = first; i < std::min(readable.size(), first + kRepairRowsPerBatch); ++i)
            writer.WritePresetRow(readable[i].mId, readable[i].mPath, FileSeconds(readable[i].mPath),
                                  readable[i].mHidden);
        batch.Commit();
    }
}

// Returns whether this root has a featured file, not whether the list was loaded. A file that does
// not parse also gives true, which leaves the old list in place and keeps RunPassRepairs from
// trying the next root. A root that does not exist throws.
bool PresetIndexRepairs::LoadFeaturedPresets(Database& database, const std::string& presetsRoot)
{
    std::error_code error;
    const fs::path root = fs::canonical(presetsRoot, error);
    if (error)
        throw fs::filesystem_error("canonical", presetsRoot, error);
    const std::string file =
        (root / GetInstrumentName(InstrumentIds::kThisProduct) / kFeaturedFileName).string();
    if (!fs::exists(file, error))
        return false;
    XMLReader reader(file);
    if (!reader.IsOk())
        return true;
    std::vector<std::string> paths;
    // The attribute is joined to the root without a separator, so it has to begin with one: root
    // "/presets" and path "/A/b" give "/presets/A/b". The result must equal the stored file_path
    // exactly for the look-up below to find it.
    for (const xml_tools::Node* item : ItemsOf(*reader.GetRootNode()))
        paths.push_back(root.string() + xml_tools::OptionalAttributeValue(*item, "path"));

    // The old list and the new one are swapped in one transaction: a reader
    // never sees the instrument without its featured presets.
    std::lock_guard<std::mutex> writing(mWriteMutex);
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    database.execute("DELETE FROM Featured WHERE instrument_key = ?", {int64_t{InstrumentIds::kThisProduct}});
    int64_t index = 1;
    for (const std::string& path : paths)
    {
        // Stays 0 when no row has the path.
        uint64_t key = 0;
        database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, CollectCount, &key);
        if (key == 0)
            LogError(kRepairLogCategory, "Preset " + path + " from presets.featured.xml not found in db.");
        else
            database.execute(
                "INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                {int64_t{InstrumentIds::kThisProduct}, static_cast<int64_t>(key), index});
        // Counts missing presets too, so the others keep their position in the file: if the second
        // of three is not found, the stored indexes are 1 and 3.
        ++index;
    }
    transaction.Commit();
    return true;
}

// Updates descriptions that exist and adds new ones, but deletes none, so an entry dropped from
// the file keeps its row. An empty folder name or a missing file does nothing, while a folder that
// does not exist throws.
void PresetIndexRepairs::LoadDescriptions(Database& database, const std::string& resourcesFolder)
{
    if (resourcesFolder.empty())
        return;
    std::error_code error;
    const fs::path folder = fs::canonical(resourcesFolder, error);
    if (error)
        throw fs::filesystem_error("canonical", resourcesFolder, error);
    const std::string file = (folder / kDescriptionsFileName).string();
    if (!fs::exists(fs::symlink_status(file, error)))
        return;
    XMLReader reader(file);
    if (!reader.IsOk())
        return;
    std::lock_guard<std::mutex> writing(mWriteMutex);
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // A flat list with three values per new row, in the column order of the INSERT below. An entry
    // that appears twice in the file is queued twice, because the first is not in the table yet;
    // OR IGNORE then keeps the first. For an entry already in the table the last one wins.
    std::vector<Database::Value> pending;
    for (const xml_tools::Node* item : ItemsOf(*reader.GetRootNode()))
    {
        const std::string table = xml_tools::OptionalAttributeValue(*item, "table_display_name");
        const std::string name = xml_tools::OptionalAttributeValue(*item, "name");
        const std::string description = xml_tools::OptionalAttributeValue(*item, "description");
        uint64_t key = 0;
        database.execute("SELECT key_id FROM Descriptions WHERE table_display_name = ? AND name = ?",
                         {table, name}, CollectCount, &key);
        if (key != 0)
            database.execute(
                "UPDATE Descriptions SET description = ? WHERE table_display_name = ? AND name = ?",
                {description, table, name});
        else
            pending.insert(pending.end(), {table, name, description});
    }
    // New rows go in multi-row statements, well below SQLite's limit of
    // bound values each.
    constexpr std::size_t kRowsPerInsert = 200;
    // Steps by 600 values, which is 200 rows: 450 new rows go as 200, 200 and 50. The placeholder
    // groups built below must match the slice that is bound.
    for (std::size_t first = 0; first < pending.size(); first += 3 * kRowsPerInsert)
    {
        const std::size_t end = std::min(pending.size(), first + 3 * kRowsPerInsert);
        std::string sql =
            "INSERT OR IGNORE INTO Descriptions (table_display_name, name, description) VALUES ";
        for (std::size_t i = first; i < end; i += 3)
            sql += i == first ? "(?,?,?)" : ",(?,?,?)";
        database.execute(sql,
                         std::vector<Database::Value>(pending.begin() + static_cast<std::ptrdiff_t>(first),
                                                      pending.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    transaction.Commit();
}

// Each step takes the write mutex itself, so the caller must not hold it. An exception from one
// step ends the pass, and the later steps do not run.
void PresetIndexRepairs::RunPassRepairs(Database& database, const std::vector<PresetFolderRoot>& roots)
{
    RepairUntypedPresets(database);
    // The featured list is the first root's that has one (the presets
    // root's, else the shipped presets').
    for (const PresetFolderRoot& root : roots)
    {
        std::error_code error;
        // The directory test comes first because LoadFeaturedPresets throws for a root that does
        // not exist.
        if (fs::is_directory(root.mFolder, error) && LoadFeaturedPresets(database, root.mFolder))
            break;
    }
    UpdatePresetsVariations(database);
    std::string resources;
    // Without a Resources instance the folder name stays empty, and LoadDescriptions returns at
    // once.
    if (Resources* instance = Resources::PeekInstance())
        resources = instance->GetResourcesFolder();
    LoadDescriptions(database, resources);
}

} // namespace Velkaro::JuceVelkaroLib
