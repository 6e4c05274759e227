// The steps of the update pass after the folder scans: the instrument
// variations of the presets, the rows that lack a type, the featured presets
// of the instrument and the descriptions of filter entries; and the repairs
// the database timer runs.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/xml/XMLReader.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/PresetData.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/PresetBrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/PresetBrowser/PlaylistController.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/SmartFilledController.h"
#include "jucevelkarolib/src/Project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kDatabaseCategory = "database";
constexpr const char* kPresetCategory = "preset";
constexpr const char* kFeaturedFileName = "presets.featured.xml";
constexpr const char* kDescriptionsFileName = "descriptions.xml";
// Rows written under one hold of the write mutex. Between batches the mutex is free, so other
// writers need not wait for the whole repair.
constexpr std::size_t kRepairRowsPerBatch = 31;
// The tick after the end of a pass that refreshes the results.
constexpr int kResultsAfterPassTimerMs = 10;
// Instrument whose variation decides the preset's mode.
constexpr uint32_t kModeByVariationInstrument = 7;

// A missing attribute and an empty one both give an empty string, so callers cannot tell them
// apart.
std::string AttributeOf(const xml_tools::Node& node, const char* name)
{
    const xml_tools::Attribute* attribute = node.first_attribute(name);
    return attribute != nullptr ? xml_tools::ValueOf(*attribute) : std::string();
}

// The "item" children of a "rootnode": the first one and its following
// "item" siblings.
std::vector<const xml_tools::Node*> ItemsOf(const xml_tools::Node& root)
{
    // The pointers lead into the parsed document, so the reader that owns it must outlive the
    // list.
    std::vector<const xml_tools::Node*> items;
    for (const xml_tools::Node* item = xml_tools::FirstChildElement(root, "item"); item != nullptr;
         item = item->next_sibling("item"))
        if (xml_tools::IsElement(*item))
            items.push_back(item);
    return items;
}

// Returns 0 for text that is not a plain key, so 0 means "no key" to the callers. Signs and spaces
// are refused, and the limit of 18 digits keeps std::stoll from overflowing, since the largest
// int64_t has 19.
int64_t ParseKeyText(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// Whole seconds since the system clock's epoch. The file clock may count from another start, hence
// the conversion. Times before the epoch become 0, and a file whose time cannot be read throws.
uint64_t FileSeconds(const std::string& path)
{
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    if (error)
        throw fs::filesystem_error("last_write_time", path, error);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return seconds.count() > 0 ? static_cast<uint64_t>(seconds.count()) : 0;
}

} // namespace

// Only the table in memory changes here. The stored variation rows follow when CheckVariationsOnDB
// next runs.
void PresetBrowserController::SetVariationTable(InstrumentVariationMap table)
{
    mVariationTable = std::move(table);
}

int64_t PresetBrowserController::ResolveVariationKey(int32_t index, uint32_t instrument, bool write)
{
    // Held for the whole call, as the writer may add a row when asked to. The mutex is not
    // recursive, so a caller that already holds it must not come through here.
    std::lock_guard<std::mutex> writing(mWriteMutex);
    return PresetIndexWriter(mModel->GetDatabase(), mVariationTable)
        .ResolveVariationKey(index, instrument, write);
}

// Does not lock by itself: the caller holds mWriteMutex, as CheckVariationsOnDB does.
void PresetBrowserController::InsertAllVariations(Database& database)
{
    // Only instruments the index holds keep variation rows, so only theirs
    // are written.
    std::vector<std::string> instruments;
    database.execute("SELECT key_id FROM Instruments", CollectTexts, &instruments);
    PresetIndexWriter writer(database, mVariationTable);
    // IMMEDIATE takes SQLite's write lock at the start, so a competing connection is met here and
    // not halfway through the rows.
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // Keys that do not parse, and numbers from InstrumentIds::kCount on, are skipped, so the cast
    // to uint32_t loses nothing.
    for (const std::string& text : instruments)
        if (const int64_t id = ParseKeyText(text); id > 0 && id < InstrumentIds::kCount)
            writer.InsertVariations(static_cast<uint32_t>(id));
    // The variations of instruments the index does not hold go.
    database.execute("DELETE FROM Variations WHERE instrument_id NOT IN (SELECT DISTINCT key_id FROM "
                     "Instruments)");
    transaction.Commit();
}

// Brings the variation rows up to date, then looks up the key of the chosen variation. Afterwards
// mVariationKeyId is either the key of an existing row or empty; an old key never stays behind.
void PresetBrowserController::CheckVariationsOnDB()
{
    {
        // The lock covers only the writing and ends with this block; the query below just reads.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        InsertAllVariations(mModel->GetDatabase());
    }
    if (mVariationName.empty())
    {
        mVariationKeyId.clear();
        return;
    }
    uint64_t key = 0;
    // Variation names are told apart by instrument, so the look-up is tied to this product's own.
    // The key stays 0 when no row matches.
    mModel->GetDatabase().execute("SELECT key_id FROM Variations WHERE name = ? AND instrument_id = ?",
                                  {mVariationName, int64_t{InstrumentIds::kThisProduct}}, CollectCount, &key);
    if (key == 0)
    {
        GetLogger().Log(kPresetCategory, CLog::Error,
                        "PresetBrowserControllerVariations.cpp:" + std::to_string(__LINE__) +
                            " [ CheckVariationsOnDB ] ",
                        "Could not find variation " + mVariationName + " in database !");
        mVariationKeyId.clear();
        return;
    }
    mVariationKeyId = std::to_string(key);
}

// Not a plain setter: it also rewrites the variation rows, so it waits for the write mutex and
// needs a database that can be written.
void PresetBrowserController::SetVariationName(std::string name)
{
    mVariationName = std::move(name);
    CheckVariationsOnDB();
}

void PresetBrowserController::UpdatePresetsVariations(Database& database)
{
    for (const auto& [instrument, variations] : mVariationTable)
    {
        // The paths are gathered before the first update, because each update changes the very
        // column this query selects by.
        std::vector<std::string> paths;
        database.execute("SELECT file_path FROM Preset_Id WHERE instrument_key = ? AND "
                         "instrument_variation_key_id = 1",
                         {int64_t{instrument}}, CollectTexts, &paths);
        // Each call takes the write mutex for itself, so it must not be held here. It is free
        // between two files.
        for (const std::string& path : paths)
            UpdatePresetVariation(database, path);
    }
}

// Works on the controller's own connection, for the timer; the update pass hands in its connection
// through the other overload.
void PresetBrowserController::UpdatePresetVariation(const std::string& path)
{
    UpdatePresetVariation(mModel->GetDatabase(), path);
}

void PresetBrowserController::UpdatePresetVariation(Database& database, const std::string& path)
{
    PresetData preset;
    // The file is read before the mutex is taken, so slow disk access holds up no other writer. A
    // file that cannot be read leaves its row as it was.
    if (!IPresetManager::ReadPresetFile(path, preset, true, true))
        return;
    PresetDataId& id = preset.mId;
    // Index 0 is kept when the instrument has no variations listed or the preset lacks the
    // parameter.
    int32_t index = 0;
    const auto listed = mVariationTable.find(id.mInstrumentId);
    if (listed != mVariationTable.end())
    {
        const auto value = preset.mParameterValues.find(listed->second.mParameterName);
        if (value != preset.mParameterValues.end())
        {
            const auto count = static_cast<int32_t>(listed->second.mNames.size());
            if (count > 0)
            {
                // Splits the range 0 to 1 evenly among the names: with 4 names a value of 0.6
                // gives 2.4 and index 2, while 1.0 gives 4 and is clamped to 3. Infinities and NaN
                // become 0 before the cast, which is undefined for them.
                const float scaled = static_cast<float>(count) * value->second;
                index = std::isfinite(scaled) ? std::clamp(static_cast<int32_t>(scaled), 0, count - 1) : 0;
            }
            // Only index 0 gives mode 0. When the preset lacks the parameter this is not reached,
            // and the mode read from the file stands.
            if (id.mInstrumentId == kModeByVariationInstrument)
                id.mMode = index != 0 ? 1 : 0;
        }
    }
    else if (id.mInstrumentId == kModeByVariationInstrument)
        id.mMode = 0;
    // From here on only the database is touched. The key look-up and the updates stay under one
    // lock, so no other holder of the mutex can change the variation rows in between.
    std::lock_guard<std::mutex> writing(mWriteMutex);
    const int64_t key =
        PresetIndexWriter(database, mVariationTable).ResolveVariationKey(index, id.mInstrumentId, false);
    database.execute("UPDATE Preset_Id SET instrument_variation_key_id = ? WHERE file_path = ?", {key, path});
    // The mode is written for this one instrument only; rows of other instruments keep theirs.
    if (id.mInstrumentId == kModeByVariationInstrument)
        database.execute("UPDATE Preset_Id SET mode = ? WHERE file_path = ?", {int64_t{id.mMode}, path});
}

// Works in three stages: collect the rows without a type or subtype, read their files again, then
// write what was read. The first two hold no lock, and the write mutex must be free when this is
// called.
void PresetBrowserController::RepairUntypedPresets(Database& database)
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
        "SELECT pi.key_id, pi.file_path, pi.hide_in_browser FROM Preset_Id pi WHERE (pi.type_v2=0 OR "
        "pi.subtype_v2=0)",
        [](void* context, int count, char** values, char**)
        {
            // The hidden flag is carried along from the old row, because the whole row is written
            // again and the preset file is not asked for it.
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
            // The id goes into the vocabulary before the record is moved away; after the move it
            // could no longer be relied on.
            vocabulary.Add(record.mId);
            readable.push_back(std::move(record));
        }
    if (readable.empty())
        return;
    PresetIndexWriter writer(database, mVariationTable);
    {
        // The vocabulary of all readable files is committed before the first preset row, so each
        // later batch finds it in place.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction transaction(database);
        writer.InsertVocabulary(vocabulary);
        transaction.Commit();
    }
    // 70 readable files make batches of 31, 31 and 8.
    for (std::size_t first = 0; first < readable.size(); first += kRepairRowsPerBatch)
    {
        // Declared before the transaction, so it is destroyed after it: the mutex is not freed
        // while the transaction is still open.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction batch(database);
        // A file that has vanished since it was read makes FileSeconds throw and ends the repair;
        // batches already committed stay.
        for (std::size_t i = first; i < std::min(readable.size(), first + kRepairRowsPerBatch); ++i)
            writer.WritePresetRow(readable[i].mId, readable[i].mPath, FileSeconds(readable[i].mPath),
                                  readable[i].mHidden);
        batch.Commit();
    }
}

// The result tells the caller whether to stop looking: false only when this root has no featured
// file, true once one exists, even if it could not be parsed.
bool PresetBrowserController::LoadFeaturedPresets(Database& database, const std::string& presetsRoot)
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
    // A file that does not parse leaves the stored list untouched, since nothing has been deleted
    // yet.
    if (!reader.IsOk())
        return true;
    std::vector<std::string> paths;
    // Plain text is joined here, not path parts, so the attribute has to begin with a separator:
    // "/data/presets" and "/Keys/A.x" give "/data/presets/Keys/A.x". The result must equal the
    // stored file_path letter for letter.
    for (const xml_tools::Node* item : ItemsOf(*reader.GetRootNode()))
        paths.push_back(root.string() + AttributeOf(*item, "path"));

    // The old list and the new one are swapped in one transaction: a reader
    // never sees the instrument without its featured presets.
    std::lock_guard<std::mutex> writing(mWriteMutex);
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    database.execute("DELETE FROM Featured WHERE instrument_key = ?", {int64_t{InstrumentIds::kThisProduct}});
    int64_t index = 1;
    for (const std::string& path : paths)
    {
        // Set back to 0 for each path, so a preset that is not found cannot take over the key of
        // the one before.
        uint64_t key = 0;
        database.execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, CollectCount, &key);
        if (key == 0)
            LogError(kDatabaseCategory, "Preset " + path + " from presets.featured.xml not found in db.");
        else
            database.execute(
                "INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                {int64_t{InstrumentIds::kThisProduct}, static_cast<int64_t>(key), index});
        // Counts missing presets too, so the others keep their place from the file: if the second
        // of three is not found, the stored indices are 1 and 3.
        ++index;
    }
    transaction.Commit();
    return true;
}

// Updates descriptions that have a row and inserts the rest. Rows the file does not name are left
// alone, unlike the featured list, which is replaced as a whole.
void PresetBrowserController::LoadDescriptions(Database& database, const std::string& resourcesFolder)
{
    if (resourcesFolder.empty())
        return;
    std::error_code error;
    const fs::path folder = fs::canonical(resourcesFolder, error);
    if (error)
        throw fs::filesystem_error("canonical", resourcesFolder, error);
    const std::string file = (folder / kDescriptionsFileName).string();
    // symlink_status looks at a link itself, so a link to nothing still counts as present here and
    // is left for the reader to turn down.
    if (!fs::exists(fs::symlink_status(file, error)))
        return;
    XMLReader reader(file);
    if (!reader.IsOk())
        return;
    std::lock_guard<std::mutex> writing(mWriteMutex);
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    // A flat list with three values per new row, in the column order of the INSERT below. The
    // steps of 3 further down depend on this layout.
    std::vector<Database::Value> pending;
    for (const xml_tools::Node* item : ItemsOf(*reader.GetRootNode()))
    {
        const std::string table = AttributeOf(*item, "table_display_name");
        const std::string name = AttributeOf(*item, "name");
        const std::string description = AttributeOf(*item, "description");
        uint64_t key = 0;
        database.execute("SELECT key_id FROM Descriptions WHERE table_display_name = ? AND name = ?",
                         {table, name}, CollectCount, &key);
        // Known rows are updated at once, while new ones wait, so that they can share INSERT
        // statements.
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
    // 250 new rows are 750 values: a first statement of 600 values for 200 rows, then one of 150
    // for the last 50.
    for (std::size_t first = 0; first < pending.size(); first += 3 * kRowsPerInsert)
    {
        const std::size_t end = std::min(pending.size(), first + 3 * kRowsPerInsert);
        std::string sql =
            "INSERT OR IGNORE INTO Descriptions (table_display_name, name, description) VALUES ";
        // One group of three marks per row, with a comma before each but the first. The values
        // passed along cover the same range from first to end, so marks and values match in
        // number.
        for (std::size_t i = first; i < end; i += 3)
            sql += i == first ? "(?,?,?)" : ",(?,?,?)";
        database.execute(sql,
                         std::vector<Database::Value>(pending.begin() + static_cast<std::ptrdiff_t>(first),
                                                      pending.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    transaction.Commit();
}

// Called without mWriteMutex, as the steps lock it themselves. An exception from one step skips
// those after it.
void PresetBrowserController::RunPassRepairs(Database& database, const std::vector<PresetFolderRoot>& roots)
{
    RepairUntypedPresets(database);
    // The featured list is the first root's that has one (the presets
    // root's, else the shipped presets').
    for (const PresetFolderRoot& root : roots)
    {
        std::error_code error;
        // The folder is tested first because LoadFeaturedPresets throws on a root that does not
        // exist; such a root is just passed over.
        if (fs::is_directory(root.mFolder, error) && LoadFeaturedPresets(database, root.mFolder))
            break;
    }
    UpdatePresetsVariations(database);
    std::string resources;
    // There may be no Resources instance yet. The folder name then stays empty and
    // LoadDescriptions returns at once.
    if (Resources* instance = Resources::PeekInstance())
        resources = instance->GetResourcesFolder();
    LoadDescriptions(database, resources);
}

// Returns true when it found something to repair, whether or not each file could be read; the
// timer then reloads the columns.
bool PresetBrowserController::RunTimerRepairs()
{
    bool changed = false;
    std::vector<std::string> names;
    mModel->GetDatabase().execute("SELECT DISTINCT name FROM Instruments WHERE category_id IS NULL",
                                  CollectTexts, &names);
    if (!names.empty())
    {
        LogWarning(kDatabaseCategory, "Categories invalid, refresh instrument id on database.");
        // The lock ends with this block. UpdatePresetVariation below locks the same mutex, and
        // holding it until then would block this thread for good.
        std::lock_guard<std::mutex> writing(mWriteMutex);
        mModel->AddInstruments(names, false);
        changed = true;
    }
    std::vector<std::string> paths;
    // Picks presets that still point at a variation with one of these four names, and has their
    // variation worked out again from the file.
    mModel->GetDatabase().execute(
        "SELECT DISTINCT pi.file_path FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = "
        "pi.instrument_key INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id WHERE v.name "
        "== "
        "'Undefined' OR v.name == 'Dual' OR v.name == 'Split' OR v.name == 'Multi'",
        CollectTexts, &paths);
    for (const std::string& path : paths)
    {
        LogWarning(kDatabaseCategory, path + " with variations invalid : update on database.");
        UpdatePresetVariation(path);
    }
    return changed || !paths.empty();
}

// Each tick handles one situation and returns: the end of the controller's own pass, the results
// due after it, a pass still running, or a change the pass has flagged. Only when none applies
// does it ask the database about outside updates and run the repairs.
void PresetBrowserController::OnDatabaseTimer()
{
    try
    {
        bool ownPassEnded = false;
        bool ownPassRunning = false;
        {
            // mScanThreadMutex is taken first and mIndexMutex inside it; code that needs both must
            // keep this order or risk a deadlock.
            std::lock_guard<std::mutex> threadLock(mScanThreadMutex);
            {
                std::lock_guard<std::mutex> lock(mIndexMutex);
                // A thread that is joinable but no longer marked as running has finished its pass
                // and only waits to be joined.
                ownPassEnded = mScanThread.joinable() && !mScanRunning;
            }
            // Joined after mIndexMutex is released, so the thread can still take that mutex on its
            // way out.
            if (ownPassEnded)
                mScanThread.join();
            ownPassRunning = mScanThread.joinable();
        }
        if (ownPassEnded)
        {
            // The reloads started for the end of the pass cover this change too; left set, the
            // flag would cause a second reload on a later tick.
            mDatabaseChanged.store(false);
            // The columns' statements on the file the pass has just filled
            // held this message for tens of milliseconds: they read on the
            // column worker, and a later message installs their names.
            UpdateSmartFilledControllersOnWorker();
            mResultsAfterPassPending = true;
            // Shortens the timer's interval until the results are taken in; the branch below sets
            // it back to kDatabaseTimerMs.
            startTimer(kDatabaseTimer, kResultsAfterPassTimerMs);
            return;
        }
        if (mResultsAfterPassPending)
        {
            // The result query reads the columns' selection as the reload
            // leaves it (names no longer listed are dropped): it waits.
            if (HasColumnReloadPending())
                return;
            // Cleared before the query, so a query that throws is not tried again on each tick.
            mResultsAfterPassPending = false;
            // The first query on the file the pass has just filled is the
            // slowest of all: it runs on the query worker too.
            mTakingPassEndIn = true;
            // mTakingPassEndIn is to be true during this one call only, so it is reset on the way
            // out by an exception as well.
            try
            {
                UpdateResults(true, true);
            }
            catch (...)
            {
                mTakingPassEndIn = false;
                throw;
            }
            mTakingPassEndIn = false;
            startTimer(kDatabaseTimer, kDatabaseTimerMs);
            return;
        }
        // The pass marks the file changed before its last steps (the
        // checkpoint among them): a tick in between must not reload the
        // columns on the message thread, on the file as the pass leaves it,
        // only for the pass's end to reload them again.
        if (ownPassRunning)
            return;
        // Reads and clears the flag in one step. A change flagged while the reload runs stays set
        // and is handled on the next tick.
        if (mDatabaseChanged.exchange(false))
        {
            UpdateSmartFilledControllers(false);
            UpdateResults(true, true);
            return;
        }
        std::string counter;
        uint64_t time = 0;
        // Notices updates made through other connections: the stored counter then differs from the
        // one last seen here.
        const bool changed =
            mModel->GetStatus("UpdateCounter", counter, time) == 0 && counter != mLastUpdateCounter;
        bool finished = false;
        // Asked only while an update is awaited; it counts as finished once the DBUpdate status
        // can be read and is "0".
        if (mWaitingForUpdate.load())
        {
            std::string value;
            finished = mModel->GetStatus("DBUpdate", value, time) == 0 && value == "0";
        }
        const bool repaired = RunTimerRepairs();
        // The variation rows and their key are brought up to date before the columns are reloaded.
        if (repaired || changed || finished)
        {
            mLastUpdateCounter = counter;
            CheckVariationsOnDB();
            UpdateSmartFilledControllers(false);
        }
        if (finished)
        {
            // Must be cleared before ImportLegacyPlaylists, which skips the import as long as an
            // update is awaited.
            mWaitingForUpdate.store(false);
            mInitialisingDatabase.store(false, std::memory_order_release);
            UpdateResults(true, true);
            ImportLegacyPlaylists();
        }
    }
    catch (const std::exception& error)
    {
        // The exception ends this tick only; the timer keeps running.
        LogError(kDatabaseCategory,
                 std::string("Exception catched in PresetBrowserController::timerCallback: ") + error.what());
    }
    catch (...)
    {
        LogError(kDatabaseCategory, "Unknown Exception catched in PresetBrowserController::timerCallback");
    }
}

// Runs the one-time import and the split into projects, each guarded by a preference, then opens
// the playlists and adds their node to the navigation tree. While an update is awaited only the
// last part is done.
void PresetBrowserController::ImportLegacyPlaylists()
{
    stopTimer(kLegacyImportTimer);
    if (!mPlaylistController)
        return;
    try
    {
        PlaylistController& playlists = *mPlaylistController;
        ProjectController& projects = GetProjectController();
        float value = 0.0f;
        // Only the presence of the preference counts, not the number it holds.
        const auto has = [&](const char* name)
        { return mPresetManager != nullptr && mPresetManager->GetFloatPreference(name, value); };
        const auto mark = [&](const char* name)
        {
            if (mPresetManager != nullptr)
                mPresetManager->SetFloatPreference(name, false, 1.0f);
        };
        if (!mWaitingForUpdate.load())
        {
            if (!has(ImportPlaylistLegacy::kDonePreference))
            {
                // The per-user copy first; the installed bundle's is read
                // only when there is none, and never written.
                const fs::path user = fs::path(projects.GetResourcesFolder()) / "User";
                // Looks in "User" first, then in "User/User"; the second path is handed on without
                // a check.
                fs::path own = user / ImportPlaylistLegacy::kLegacyFileName;
                std::error_code error;
                if (!fs::exists(own, error))
                    own = user / "User" / ImportPlaylistLegacy::kLegacyFileName;
                std::string bundle;
                const std::string resources = Resources::GetInstance()->GetResourcesFolder();
                if (!resources.empty())
                    bundle = (fs::path(GetParentFolder(resources)) / "User" /
                              ImportPlaylistLegacy::kLegacyFileName)
                                 .string();
                const std::string root =
                    !mDatabasePath.empty()
                        ? GetParentFolder(mDatabasePath)
                        : (mPresetManager != nullptr ? mPresetManager->mPresetsRootFolder : "");
                ImportPlaylistLegacy(playlists, own.string(), bundle, root, &projects).Run(false, false);
                // Set only after Run has returned, so an import that throws is tried again on a
                // later call.
                mark(ImportPlaylistLegacy::kDonePreference);
            }
            bool migrated = false;
            if (!has(ImportPlaylistLegacy::kMigratedPreference))
            {
                // From many playlists per instrument to one per project:
                // each playlist becomes a project of its own.
                if (projects.GetCurrentProjectName().empty() && projects.GetProjectList().empty())
                {
                    migrated = true;
                    playlists.InitFromFile();
                    projects.Init();
                    // A copy, not a reference: loading projects and deleting playlists below
                    // change the controller's own list while this one is walked.
                    const std::vector<PlaylistInfo> copied = playlists.GetPlaylists();
                    // Each project is first saved with the full set of playlists and cut down to
                    // its own afterwards.
                    for (const PlaylistInfo& playlist : copied)
                        projects.SaveProjectAs(playlist.mName);
                    for (size_t i = 0; i < copied.size(); ++i)
                    {
                        if (!projects.LoadProject(copied[i].mName, true, true, false))
                            continue;
                        std::vector<int32_t> others;
                        // With playlists A, B and C, the project of B is loaded and the entries 0
                        // and 2 are deleted, which leaves B alone. The indices hold because the
                        // project was saved with all playlists in this same order.
                        for (size_t j = 0; j < copied.size(); ++j)
                            if (j != i)
                                others.push_back(static_cast<int32_t>(j));
                        playlists.DeletePlaylists(others);
                        projects.SaveProject();
                    }
                    // Switched on only after the split, which needs several playlists loaded at
                    // once. The usual path below sets it before loading.
                    playlists.SetSinglePlaylistMode(true);
                }
                mark(ImportPlaylistLegacy::kMigratedPreference);
            }
            if (!migrated)
            {
                playlists.SetSinglePlaylistMode(true);
                playlists.InitFromFile();
                projects.Init();
            }
        }
        const std::vector<std::string> names = projects.GetProjectList();
        // A root whose children come from a column names its last entry
        // from that column's items, not from its own (empty) child list.
        std::string last;
        if (mNavigationRoot.mListDriven && mNavigationRoot.mProvider != nullptr)
        {
            const std::vector<std::string>& items = mNavigationRoot.mProvider->GetItems();
            if (!items.empty())
                last = items.back();
        }
        else if (!mNavigationRoot.mChildren.empty())
            last = mNavigationRoot.mChildren.back()->mName;
        // If the last entry is already the playlist node, an earlier call has added it, and a
        // second one would show the projects twice.
        if (!names.empty() && last != kMyPlaylistNode)
        {
            NavigationNode& node = AddNavigationNode(mNavigationRoot, kMyPlaylistNode,
                                                     NavigationNode::kProjectItem, nullptr, nullptr);
            for (const std::string& name : names)
                AddNavigationNode(node, name, NavigationNode::kConcert, nullptr, nullptr);
        }
    }
    catch (const std::exception& error)
    {
        LogError(kDatabaseCategory,
                 std::string("Exception catched in PresetBrowserController::timerCallback: ") + error.what());
    }
    catch (...)
    {
        LogError(kDatabaseCategory, "Unknown Exception catched in PresetBrowserController::timerCallback");
    }
}

// For callers that cannot go on without a row: an unknown path throws instead of giving a key of
// 0.
int64_t PresetBrowserController::RequirePresetKey(const std::string& path) const
{
    std::string key;
    mModel->GetDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path},
                                  CollectSingleText, &key);
    const int64_t parsed = ParseKeyText(key);
    if (parsed == 0)
        throw std::invalid_argument("No preset row for " + path);
    return parsed;
}

} // namespace Velkaro::JuceVelkaroLib
