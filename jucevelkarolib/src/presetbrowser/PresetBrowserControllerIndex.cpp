// The browser controller's preset index in the preset database: the update
// pass that keeps it in step with the preset folders (claimed in the shared
// Status rows so instances on one file never run two passes at once), the
// rows saves add, and the queries over both.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/ThreadName.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexLookups.h"
#include "jucevelkarolib/src/presetbrowser/PresetQueryJoins.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kPresetIndexLogCategory = "preset";
constexpr const char* kDatabaseLogCategory = "database";
constexpr const char* kUpdateStatus = "DBUpdate";
constexpr const char* kUpdateCounter = "UpdateCounter";
// A claim older than this was left by an instance that stopped mid-pass.
constexpr uint64_t kStaleClaimSeconds = 120;
// A running pass renews its claim this often, so a long pass is never
// taken for a stale one.
constexpr uint64_t kClaimHeartbeatSeconds = 30;
constexpr std::size_t kRowsPerBatch = 31;
// Timer 0 watches this controller's own pass closely.
constexpr int kOwnPassTimerMs = 100;

// Whether the real place of path (links resolved) lies inside root, which
// is already canonical. A path leading out is logged and not followed.
bool IsInsidePresetsRoot(const fs::path& root, const fs::path& path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (!error && PathIsWithin(root, real, false))
        return true;
    LogWarning(kPresetIndexLogCategory, "Not followed out of the presets folder: " + path.string());
    return false;
}

// The entries of a folder, by name; empty when it cannot be read.
std::vector<fs::directory_entry> ListIndexFolder(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error)
        LogWarning(kPresetIndexLogCategory,
                   "Preset folder not read: " + folder.string() + ": " + error.message());
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

bool IsIndexFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsIndexFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && path.filename().string().rfind('.', 0) != 0;
}

// Preset files carry no extension of their own; a name whose last dot
// leads a short word of letters (readme.txt, a factory preset's ".info"
// side file) is another kind of file. A digit keeps it a preset name
// ("Take 2.1").
bool MayBePresetFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return true;
    const std::string suffix = name.substr(dot + 1);
    const bool word = !suffix.empty() && suffix.size() <= 5 &&
                      std::all_of(suffix.begin(), suffix.end(),
                                  [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    return !word;
}

// Whole seconds of the file's last change; 0 when it cannot be read.
uint64_t ModificationSeconds(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_mtime);
}

// Only a file that is certainly gone loses its row: a file the pass cannot
// look at for another reason (rights, an unmounted disk) keeps it.
bool FileIsGone(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) != 0 && errno == ENOENT;
}

uint64_t ParseStoredTime(const std::string& text, bool& valid)
{
    valid = !text.empty();
    uint64_t value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10)
        {
            valid = false;
            return 0;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// The next value of the shared counter: it only ever grows (others compare
// it with what they saw last, so going back could hide a change).
std::string NextCounterValue(const std::string& stored)
{
    bool valid = false;
    const uint64_t value = ParseStoredTime(stored, valid);
    return std::to_string(valid ? value + 1 : 1);
}

struct StoredRow
{
    std::string mTime;
    int64_t mKey = 0;
    bool mHidden = false;
    // A preset of an instrument this controller lists: one whose row a
    // pass may remove.
    bool mOwnInstrument = false;
};

int CollectStoredRows(void* context, int count, char** values, char**)
{
    if (count != 5 || values[0] == nullptr || values[1] == nullptr || values[2] == nullptr)
        return 0;
    auto& rows = *static_cast<std::map<std::string, StoredRow>*>(context);
    StoredRow& row = rows[values[0]];
    row.mTime = values[1];
    row.mKey = std::strtoll(values[2], nullptr, 10);
    row.mHidden = values[3] != nullptr && std::string(values[3]) != "0";
    row.mOwnInstrument = values[4] != nullptr && std::string(values[4]) != "0";
    return 0;
}

struct FoundPreset
{
    PresetDataId mId;
    std::string mPath;
    uint64_t mTime = 0;
};

} // namespace

void PresetBrowserController::PopulateDatabase(bool populate, bool background, bool)
{
    StopScan();
    if (!populate)
        return;
    if (mPresetManager == nullptr ||
        (mPresetManager->mPresetsRootFolder.empty() && mShippedPresetsFolder.empty()))
    {
        LogInfo(kPresetIndexLogCategory, "No presets folder: the preset index stays empty");
        return;
    }
    Database& database = mModel->GetDatabase();
    // The claim is read and taken under one write lock, so two instances
    // starting together cannot both take it; it is written only when taken,
    // so waiting never renews another instance's claim.
    bool claimed = false;
    {
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        std::string value;
        uint64_t time = 0;
        if (transaction.Begun() && mModel->GetStatus(kUpdateStatus, value, time) == 0)
        {
            const uint64_t now = mModel->Now();
            const uint64_t age = now > time ? now - time : time - now;
            if (value == "0" || value.empty() || age > kStaleClaimSeconds)
                claimed = mModel->SetStatus(kUpdateStatus, "1") == 0;
            claimed = transaction.Commit() == 0 && claimed;
        }
    }
    if (!claimed)
    {
        LogInfo(kPresetIndexLogCategory, "The preset database is being updated elsewhere: waiting for it");
        mWaitingForUpdate.store(true);
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            RestDatabaseWatch();
        return;
    }
    mWaitingForUpdate.store(true);
    {
        std::lock_guard<std::mutex> lock(mIndexMutex);
        mScanRunning = true;
        mRecordedDuringScan.clear();
        mPopulating.store(true, std::memory_order_release);
    }
    std::vector<PresetFolderRoot> roots = GetPresetRoots();
    std::vector<uint32_t> instruments = GetInstrumentIds();
    if (!background)
    {
        RunUpdatePass(std::move(roots), std::move(instruments));
        return;
    }
    try
    {
        std::lock_guard<std::mutex> threadLock(mScanThreadMutex);
        mScanThread = std::thread(
            [this, roots = std::move(roots), instruments = std::move(instruments)]() mutable
            {
                NameCurrentThread("Tavorin scan");
                RunUpdatePass(std::move(roots), std::move(instruments));
            });
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            startTimer(kDatabaseTimer, kOwnPassTimerMs);
    }
    catch (const std::system_error& error)
    {
        LogError(kPresetIndexLogCategory, std::string("Preset scan not started: ") + error.what());
        mModel->SetStatus(kUpdateStatus, "0");
        {
            std::lock_guard<std::mutex> lock(mIndexMutex);
            mScanRunning = false;
            mPopulating.store(false, std::memory_order_release);
        }
        mWaitingForUpdate.store(false);
        mScanEnded.notify_all();
    }
}

bool PresetBrowserController::WaitForDatabase(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::unique_lock<std::mutex> lock(mIndexMutex);
        if (!mScanEnded.wait_until(lock, deadline, [this] { return !mScanRunning; }))
            return false;
    }
    // Another instance's pass fills the same file: the database is up to
    // date once it has released the update.
    while (mWaitingForUpdate.load())
    {
        std::string value;
        uint64_t time = 0;
        {
            std::lock_guard<std::mutex> lock(mIndexMutex);
            if (mModel->GetStatus(kUpdateStatus, value, time) == 0 && value == "0")
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void PresetBrowserController::StopScan()
{
    std::lock_guard<std::mutex> threadLock(mScanThreadMutex);
    if (mScanThread.joinable())
    {
        mCancelScan.store(true, std::memory_order_release);
        mScanThread.join();
    }
    mCancelScan.store(false, std::memory_order_release);
}

bool PresetBrowserController::CheckSharedUpdate()
{
    if (!mWaitingForUpdate.load())
        return true;
    std::lock_guard<std::mutex> lock(mIndexMutex);
    if (mScanRunning)
        return false;
    std::string value;
    uint64_t time = 0;
    if (mModel->GetStatus(kUpdateStatus, value, time) != 0 || value != "0")
        return false;
    mModel->GetStatus(kUpdateCounter, mLastUpdateCounter, time);
    mWaitingForUpdate.store(false);
    stopTimer(kDatabaseTimer);
    return true;
}

std::vector<uint32_t> PresetBrowserController::GetInstrumentIds() const
{
    std::vector<uint32_t> ids;
    for (const std::string& name : mInstrumentNames)
    {
        uint32_t id = GetInstrumentIdFromTableName(name);
        if (id == 0)
            id = GetInstrumentIdFromName(name);
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

std::vector<PresetFolderRoot> PresetBrowserController::GetPresetRoots() const
{
    std::vector<PresetFolderRoot> roots;
    std::error_code error;
    const std::string presets = mPresetManager->mPresetsRootFolder;
    if (!presets.empty())
    {
        const fs::path root = fs::canonical(presets, error);
        // A file standing where the folder should be holds no presets either.
        if (error || !IsIndexFolder(root))
            GetLogger().Log(kPresetIndexLogCategory, CLog::Error,
                            "PresetBrowserControllerIndex.cpp:" + std::to_string(__LINE__) +
                                " [ processPresetsFiles ] ",
                            "[DIR NOT FOUND] Cannot process presets " + presets);
        // A missing root is still named: the rows below it are kept.
        roots.push_back({error ? presets : root.string(), true});
    }
    // Shipped presets are factory presets only, and never twice.
    if (!mShippedPresetsFolder.empty())
    {
        const fs::path shipped = fs::canonical(mShippedPresetsFolder, error);
        if (!error && (roots.empty() || shipped.string() != roots.front().mFolder))
            roots.push_back({shipped.string(), false});
    }
    return roots;
}

// What one update pass gathers: the rows the index holds, the files found
// to write, the files seen, the rows to remove and whether a stop ended the
// walk.
struct PresetBrowserController::UpdatePass
{
    std::map<std::string, StoredRow> stored;
    std::vector<FoundPreset> work;
    std::set<std::string> seen;
    std::vector<int64_t> gone;
    bool cancelled = false;
};

void PresetBrowserController::RunUpdatePass(std::vector<PresetFolderRoot> roots,
                                            std::vector<uint32_t> instruments)
{
    std::unique_ptr<Database> own;
    try
    {
        // The pass writes on a connection of its own: no edit of the user
        // ever joins one of its batches.
        own = std::make_unique<Database>(mModel->GetDatabasePath(), false);
        // A stop asked for before the pass began leaves out every step but
        // the release of the claim below.
        if (!mCancelScan.load(std::memory_order_acquire))
            UpdateIndexFromFolders(*own, roots, instruments);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log(kDatabaseLogCategory, CLog::Error, "Error during populateDatabase: ", error.what());
    }
    ReleaseUpdateClaim(own);
}

void PresetBrowserController::UpdateIndexFromFolders(Database& database,
                                                     const std::vector<PresetFolderRoot>& roots,
                                                     const std::vector<uint32_t>& instruments)
{
    PresetIndexWriter writer(database, mVariationTable);
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        mRepairs.InsertAllVariations(database);
    }
    uint64_t lastBeat = mModel->Now();
    auto heartbeat = [&]
    {
        const uint64_t now = mModel->Now();
        if (now >= lastBeat + kClaimHeartbeatSeconds)
        {
            mModel->SetStatus(database, kUpdateStatus, "1");
            lastBeat = now;
        }
    };

    UpdatePass pass;
    // Other products share the database: the rows of their instruments
    // are theirs to remove.
    std::vector<std::string> instrumentKeys;
    for (const uint32_t instrument : instruments)
        instrumentKeys.push_back(std::to_string(instrument));
    database.execute("SELECT file_path, time_last_save, key_id, hide_in_browser, " +
                         GetInstrumentCondition(instrumentKeys, true) + " FROM Preset_Id pi",
                     CollectStoredRows, &pass.stored);
    const std::vector<FoundPreset>& work = pass.work;
    const std::vector<int64_t>& gone = pass.gone;

    for (const PresetFolderRoot& scanRoot : roots)
    {
        const fs::path root(scanRoot.mFolder);
        if (!IsIndexFolder(root))
            continue;
        for (std::size_t i = 0; i < instruments.size() && !pass.cancelled; ++i)
            for (const bool factory : {true, false})
            {
                if ((!factory && !scanRoot.mUserPresets) || pass.cancelled)
                    continue;
                const uint32_t instrument = instruments[i];
                const fs::path kindFolder =
                    root / GetInstrumentName(instrument) / (factory ? "Factory" : "User");
                if (!IsIndexFolder(kindFolder) || !IsInsidePresetsRoot(root, kindFolder))
                    continue;
                WalkKindFolder(pass, root, kindFolder, instrument, factory);
            }
    }

    if (!pass.cancelled)
        FindGoneRows(pass, roots);

    if (!work.empty())
        WriteFoundPresets(database, writer, pass, heartbeat);
    if (!gone.empty())
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction transaction(database);
        writer.DeletePresets(gone);
        writer.RefreshFilters();
        transaction.Commit();
    }
    // A stop during the walk ends the walk, not the pass: the repairs,
    // featured presets, variations and descriptions still run.
    mRepairs.RunPassRepairs(database, roots);
    if (!work.empty() || !gone.empty())
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        IncrementUpdateCounter(database);
        mDatabaseChanged.store(true);
    }
    LogInfo(kPresetIndexLogCategory, "Preset index: " + std::to_string(work.size()) + " presets written, " +
                                         std::to_string(gone.size()) + " removed");
}

void PresetBrowserController::WalkKindFolder(UpdatePass& pass, const std::filesystem::path& root,
                                             const std::filesystem::path& kindFolder, uint32_t instrument,
                                             bool factory)
{
    for (const fs::directory_entry& pack : ListIndexFolder(kindFolder))
    {
        if (!IsIndexFolder(pack.path()) || !IsInsidePresetsRoot(root, pack.path()))
            continue;
        for (const fs::directory_entry& file : ListIndexFolder(pack.path()))
        {
            if (mCancelScan.load(std::memory_order_acquire))
            {
                pass.cancelled = true;
                break;
            }
            if (!IsIndexFile(file.path()) || !IsInsidePresetsRoot(root, file.path()))
                continue;
            const std::string path = file.path().string();
            const uint64_t time = ModificationSeconds(path);
            pass.seen.insert(path);
            const auto known = pass.stored.find(path);
            if (known != pass.stored.end())
            {
                bool valid = false;
                if (ParseStoredTime(known->second.mTime, valid) == time && valid)
                    continue;
            }
            PresetDataId id;
            if (!IPresetManager::ReadPresetId(path, id))
            {
                // A damaged preset of the user's (the reader logged it) is
                // listed under its file's name, so that a click on it says
                // what became of it. A known row keeps what it listed.
                if (factory || known != pass.stored.end() || !MayBePresetFile(file.path()))
                    continue;
                id = PresetDataId();
                id.mName = file.path().filename().string();
                id.mPackName = pack.path().filename().string();
            }
            id.mIsFactory = factory;
            // Two generations may share one folder name: the
            // file's own id stands when it names this folder.
            if (GetInstrumentName(id.mInstrumentId) != GetInstrumentName(instrument))
                id.mInstrumentId = instrument;
            if (id.mSoundDesigner.empty() && known == pass.stored.end())
                id.mSoundDesigner = file.path().filename().string();
            pass.work.push_back({std::move(id), path, time});
        }
    }
}

void PresetBrowserController::FindGoneRows(UpdatePass& pass, const std::vector<PresetFolderRoot>& roots)
{
    // Rows of this product's instruments whose file is gone, or that no
    // root of this pass holds.
    std::set<std::string> recorded;
    {
        std::lock_guard<std::mutex> lock(mIndexMutex);
        recorded = mRecordedDuringScan;
    }
    for (const auto& [path, row] : pass.stored)
    {
        if (!row.mOwnInstrument || pass.seen.count(path) != 0 || recorded.count(path) != 0 || row.mHidden)
            continue;
        const auto holder =
            std::find_if(roots.begin(), roots.end(),
                         [&](const PresetFolderRoot& r) { return PathIsWithin(r.mFolder, path, true); });
        if (holder == roots.end() ? true : (IsIndexFolder(holder->mFolder) && FileIsGone(path)))
            pass.gone.push_back(row.mKey);
    }
}

void PresetBrowserController::WriteFoundPresets(Database& database, PresetIndexWriter& writer,
                                                const UpdatePass& pass,
                                                const std::function<void()>& heartbeat)
{
    const std::vector<FoundPreset>& work = pass.work;
    PresetVocabulary vocabulary;
    for (const FoundPreset& found : work)
        vocabulary.Add(found.mId);
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction transaction(database);
        writer.InsertVocabulary(vocabulary);
        transaction.Commit();
    }
    for (std::size_t first = 0; first < work.size() && !mCancelScan.load(std::memory_order_acquire);
         first += kRowsPerBatch)
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        DatabaseTransaction batch(database);
        for (std::size_t i = first; i < std::min(work.size(), first + kRowsPerBatch); ++i)
            writer.WritePresetRow(work[i].mId, work[i].mPath, work[i].mTime, false);
        batch.Commit();
        heartbeat();
    }
}

void PresetBrowserController::ReleaseUpdateClaim(std::unique_ptr<Database>& own)
{
    // The claim is released on every way out, a failed pass included.
    Database& release = own ? *own : mModel->GetDatabase();
    mModel->SetStatus(release, kUpdateStatus, "0");
    release.Checkpoint(0);
    own.reset();
    {
        std::lock_guard<std::mutex> lock(mIndexMutex);
        mRecordedDuringScan.clear();
        mScanRunning = false;
        mPopulating.store(false, std::memory_order_release);
    }
    mWaitingForUpdate.store(false);
    mScanEnded.notify_all();
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer(kLegacyImportTimer, kLegacyImportTimerMs);
}

void PresetBrowserController::IncrementUpdateCounter(Database& database)
{
    {
        DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
        std::string value;
        uint64_t time = 0;
        if (transaction.Begun() && mModel->GetStatus(database, kUpdateCounter, value, time) == 0)
        {
            mModel->SetStatus(database, kUpdateCounter, NextCounterValue(value));
            transaction.Commit();
        }
    }
    // Whether written or not: a passive checkpoint folds the log into the
    // file as far as its readers allow, without waiting for them.
    database.Checkpoint(0);
}

void PresetBrowserController::RecordPresetFile(const PresetDataId& id, const std::string& path, uint64_t time,
                                               bool)
{
    const std::string stored = GetCanonicalPath(path);
    if (time == 0)
    {
        time = ModificationSeconds(stored);
        if (time == 0)
            time = mModel->Now();
    }
    {
        std::lock_guard<std::mutex> lock(mIndexMutex);
        if (mScanRunning)
            mRecordedDuringScan.insert(stored);
    }
    Database& database = mModel->GetDatabase();
    std::lock_guard<std::mutex> writing(mWriteMutex);
    DatabaseTransaction transaction(database, "BEGIN IMMEDIATE");
    PresetIndexWriter writer(database, mVariationTable);
    if (writer.AddOrUpdatePresetFromData(id, stored, time) > 0)
        transaction.Commit();
}

PresetBrowserController::Index PresetBrowserController::SelectRows(int32_t factoryKind, int32_t mode,
                                                                   uint32_t instrument,
                                                                   const std::string& pack,
                                                                   const std::string& type,
                                                                   bool browserFilters) const
{
    std::string condition;
    std::vector<Database::Value> values;
    if (factoryKind == 0 || factoryKind == 1)
        condition += factoryKind == 0 ? " AND p.factory = 1" : " AND p.factory = 0";
    if (mode != 2)
    {
        condition += " AND pi.mode = ?";
        values.emplace_back(int64_t{mode});
    }
    if (instrument != InstrumentIds::kCount)
    {
        condition += " AND pi.instrument_key = ?";
        values.emplace_back(int64_t{instrument});
    }
    if (!pack.empty())
    {
        condition += " AND p.name = ?";
        values.emplace_back(pack);
    }
    if (!type.empty())
    {
        condition += " AND t2.name = ?";
        values.emplace_back(type);
    }
    if (!browserFilters)
        return QueryRows(condition, values);
    // The key is the database's own decimal text; anything else is no key.
    if (!mVariationKeyId.empty() && mVariationKeyId.find_first_not_of("0123456789") == std::string::npos)
    {
        condition += " AND pi.instrument_variation_key_id = ?";
        values.emplace_back(static_cast<int64_t>(std::strtoll(mVariationKeyId.c_str(), nullptr, 10)));
    }
    if (!mMetadataCondition.empty())
        condition += " AND (" + mMetadataCondition + ")";
    return QueryRows(condition, values, !mMetadataCondition.empty());
}

bool PresetBrowserController::PresetNameExists(const std::string& name) const
{
    uint64_t count = 0;
    mModel->GetDatabase().execute("SELECT COUNT(*) FROM Preset_Id WHERE name = ? AND hide_in_browser = 0",
                                  {name}, CollectCount, &count);
    return count != 0;
}

bool PresetBrowserController::PackExists(const std::string& name) const
{
    uint64_t count = 0;
    mModel->GetDatabase().execute(
        "SELECT COUNT(*) FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id "
        "WHERE p.name = ? AND pi.hide_in_browser = 0",
        {name}, CollectCount, &count);
    return count != 0;
}

PresetBrowserController::Index PresetBrowserController::QueryRows(const std::string& condition,
                                                                  const std::vector<Database::Value>& values,
                                                                  bool withMetadata) const
{
    return mLookups->QueryRows(condition, values, withMetadata);
}

std::vector<PresetBrowserController::PresetFileMatch>
PresetBrowserController::FindPresetFiles(const std::string& name, const std::string& pack,
                                         uint32_t instrument) const
{
    return mLookups->FindPresetFiles(name, pack, instrument);
}

std::string PresetBrowserController::ConsoleInstrumentCondition(uint32_t instrument) const
{
    return GetInstrumentCondition(instrument != 0 ? std::vector<std::string>{std::to_string(instrument)}
                                                  : mModel->GetInstrumentKeys(),
                                  true);
}

std::vector<std::string> PresetBrowserController::FindPresetNamesByPrefix(const std::string& prefix,
                                                                          const std::string& pack,
                                                                          uint32_t instrument) const
{
    return mLookups->FindPresetNamesByPrefix(prefix, pack, instrument,
                                             ConsoleInstrumentCondition(instrument));
}

std::vector<std::string> PresetBrowserController::FindPackNamesByPrefix(const std::string& prefix,
                                                                        const std::string& presetName,
                                                                        uint32_t instrument) const
{
    return mLookups->FindPackNamesByPrefix(prefix, presetName, instrument,
                                           ConsoleInstrumentCondition(instrument));
}

std::vector<std::string> PresetBrowserController::FindInstrumentNamesByPrefix(const std::string& prefix,
                                                                              const std::string& presetName,
                                                                              const std::string& pack) const
{
    return mLookups->FindInstrumentNamesByPrefix(prefix, presetName, pack);
}

void PresetBrowserController::FindPresetsByName(std::vector<NamedPreset>& out, const std::string& name,
                                                const std::string& pack, uint32_t instrument) const
{
    mLookups->FindPresetsByName(out, name, pack, instrument);
}

void PresetBrowserController::CompletePresetNames(std::vector<std::string>& out, const std::string& prefix,
                                                  const std::string& pack, uint32_t instrument) const
{
    mLookups->CompletePresetNames(out, prefix, pack, instrument);
}

void PresetBrowserController::CompletePackNames(std::vector<std::string>& out, const std::string& prefix,
                                                const std::string& preset, uint32_t instrument) const
{
    mLookups->CompletePackNames(out, prefix, preset, instrument);
}

void PresetBrowserController::CompleteInstrumentNames(std::vector<std::string>& out,
                                                      const std::string& prefix, const std::string& preset,
                                                      const std::string& pack) const
{
    mLookups->CompleteInstrumentNames(out, prefix, preset, pack);
}

std::vector<std::string> PresetBrowserController::QueryPackNames(int32_t factoryKind, int32_t mode,
                                                                 uint32_t instrument) const
{
    std::vector<std::string> packs;
    for (const IndexedPreset& row : SelectRows(factoryKind, mode, instrument, {}, {}))
        packs.push_back(row.mId.mPackName);
    return PresetIndexLookups::SortedDistinctNames(std::move(packs));
}

std::vector<std::string> PresetBrowserController::QueryTypesOfPack(int32_t mode, const std::string& pack,
                                                                   int32_t factoryKind,
                                                                   uint32_t instrument) const
{
    // A preset without a type is listed under all types only: an empty
    // name would make a menu of no title.
    std::vector<std::string> types;
    for (const IndexedPreset& row : SelectRows(factoryKind, mode, instrument, pack, {}, true))
        if (!row.mId.mType.empty())
            types.push_back(row.mId.mType);
    return PresetIndexLookups::SortedDistinctNames(std::move(types));
}

std::vector<PresetDataId> PresetBrowserController::QueryPresetsOfPack(int32_t mode, const std::string& pack,
                                                                      int32_t factorySelection,
                                                                      const std::string& typeName,
                                                                      uint32_t instrumentId) const
{
    std::vector<PresetDataId> ids;
    for (IndexedPreset& row : SelectRows(factorySelection, mode, instrumentId, pack, typeName, true))
        ids.push_back(std::move(row.mId));
    return ids;
}

std::vector<PresetBrowserController::PresetFile>
PresetBrowserController::QueryPresetFilesOfPack(int32_t mode, const std::string& pack, int32_t factoryKind,
                                                const std::string& type, uint32_t instrument) const
{
    return SelectRows(factoryKind, mode, instrument, pack, type, true);
}

std::vector<PresetDataId> PresetBrowserController::GetAllPresetsOfPack(const std::string& pack,
                                                                       int32_t factoryKind) const
{
    std::vector<PresetDataId> ids;
    for (IndexedPreset& row : SelectRows(factoryKind, 2, InstrumentIds::kCount, pack, {}))
        ids.push_back(std::move(row.mId));
    return ids;
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsOfInstrument(int32_t mode,
                                                                          uint32_t instrument) const
{
    return QueryPresetsOfPack(mode, {}, 2, {}, instrument);
}

std::vector<PresetDataId> PresetBrowserController::GetResultIds() const
{
    // While a browser window is attached the keyboard walks the rows its
    // list shows, in their order: a step moves the cursor to the next row
    // on the screen, never to a preset the list holds elsewhere or not at
    // all.
    if (mBrowserWindow != nullptr)
    {
        std::vector<PresetDataId> listed;
        listed.reserve(mResultRows.size());
        for (const PresetResultRow& row : mResultRows)
            if (!row.mPath.empty() && row.mId.mInstrumentId != 0)
                listed.push_back(row.mId);
        return listed;
    }
    // The filters the keyboard reaches: the types, subtypes and banks
    // columns and the library switches, and the variations column and the
    // recently opened list of the browser's own view.
    const std::set<std::string>& types = mFilterColumns->mTypes.GetSelection();
    const std::set<std::string>& subtypes = mFilterColumns->mSubtypes.GetSelection();
    const std::set<std::string>& packs = mFilterColumns->mPacks.GetSelection();
    const bool favoritesOnly = mResultOptions.mFavoritesOnly;
    const bool userOnly = mResultOptions.mUserPresetsOnly;
    std::vector<PresetDataId> ids = GetOfferedPresets(mResultOptions.mRecentlyOpenedOnly);
    if (types.empty() && subtypes.empty() && packs.empty() && !favoritesOnly && !userOnly)
        return ids;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](const PresetDataId& id)
                             {
                                 return (!types.empty() && types.count(id.mType) == 0) ||
                                        (!subtypes.empty() && subtypes.count(id.mSubtype) == 0) ||
                                        (!packs.empty() && packs.count(id.mPackName) == 0) ||
                                        (favoritesOnly && !id.mIsFavorite) || (userOnly && id.mIsFactory);
                             }),
              ids.end());
    return ids;
}

std::vector<PresetDataId> PresetBrowserController::GetOfferedPresets(bool recentlyOpenedOnly) const
{
    // By folder name: the generations that share a folder are offered
    // together.
    std::vector<std::string> folders;
    for (const uint32_t instrument : GetInstrumentIds())
        folders.push_back(GetInstrumentName(instrument));
    std::string list;
    for (uint32_t id = 1; id < InstrumentIds::kCount; ++id)
        if (std::find(folders.begin(), folders.end(), GetInstrumentName(id)) != folders.end())
            list += (list.empty() ? "" : ",") + std::to_string(id);
    const std::string instruments = " AND pi.instrument_key IN (" + list + ")";
    std::string condition = instruments;
    std::string variations;
    std::string variationJoins;
    mFilterColumns->mVariations.GetSqlCondition(" OR ", variations, variationJoins);
    if (!variations.empty())
        condition += " AND pi.key_id IN (SELECT pi.key_id FROM Preset_Id pi " +
                     PresetQueryJoins::Get(PresetQueryJoins::Fragment::kVariations) + variationJoins +
                     " WHERE " + variations + ")";
    // The list shows the hundred presets opened last.
    if (recentlyOpenedOnly)
        condition += " AND pi.key_id IN (SELECT pi.key_id FROM Preset_Id pi WHERE pi.hide_in_browser = 0" +
                     instruments +
                     " AND pi.time_last_open IS NOT 0 ORDER BY pi.time_last_open DESC LIMIT 100)";
    std::vector<PresetDataId> ids;
    for (IndexedPreset& row : QueryRows(condition, {}))
        ids.push_back(std::move(row.mId));
    return ids;
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& id, bool matchFactory) const
{
    if (id.mPlaylistPreset != 0)
        return std::string();
    std::vector<Database::Value> values{int64_t{id.mInstrumentId}, id.mPackName, id.mName};
    std::string condition = " AND pi.instrument_key = ? AND p.name = ? AND pi.name = ?";
    if (matchFactory)
    {
        condition += " AND p.factory = ?";
        values.emplace_back(int64_t{id.mIsFactory ? 1 : 0});
    }
    const Index rows = QueryRows(condition, values);
    if (!rows.empty())
        return rows.front().mPath;
    // Not indexed (yet): the preset is looked for where a save puts it.
    if (mPresetManager == nullptr || id.mName.empty() || id.mPackName.empty())
        return std::string();
    const std::string root = mPresetManager->mPresetsRootFolder + "/" + GetInstrumentName(id.mInstrumentId);
    PresetDataId probe = id;
    for (int attempt = 0; attempt < (matchFactory ? 1 : 2); ++attempt)
    {
        const std::string path = PresetDataId::GetFilePath(probe, root);
        std::error_code error;
        if (fs::is_regular_file(path, error))
            return path;
        probe.mIsFactory = !probe.mIsFactory;
    }
    return std::string();
}

bool PresetBrowserController::HasPresetNamed(const std::string& name) const
{
    std::string path;
    mModel->GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE name = ?", {name}, CollectSingleText,
                                  &path);
    return !path.empty();
}

bool PresetBrowserController::HasPackNamed(const std::string& name) const
{
    std::string found;
    mModel->GetDatabase().execute("SELECT name FROM Packs WHERE name = ?", {name}, CollectSingleText, &found);
    return !found.empty();
}

} // namespace Velkaro::JuceVelkaroLib
