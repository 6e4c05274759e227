// The browser controller's preset index: the scan of the preset folders, the
// rows saves add, and the queries over both.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "basictools/Log.h"
#include "basictools/Paths.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/Preset/InstrumentTable.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kPresetIndexLogCategory = "preset";

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char above 127 can be.
std::string LowerCaseIndexName(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Lower-case order, ties broken by the exact text so the order never
// depends on the order of the folders on disk.
bool IndexNameBefore(const std::string& a, const std::string& b)
{
    // "Bass" and "bass" both fold to "bass", so the exact text decides and "Bass" comes first,
    // capital letters having the lower codes. Two names tie only when they are identical, which
    // SortedDistinctIndexNames relies on.
    const std::string lowerA = LowerCaseIndexName(a);
    const std::string lowerB = LowerCaseIndexName(b);
    return lowerA != lowerB ? lowerA < lowerB : a < b;
}

std::vector<std::string> SortedDistinctIndexNames(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end(), IndexNameBefore);
    // std::unique removes neighbours only, so the sort must come first. Names that differ in case
    // alone are distinct and both stay.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Whether the real place of path (links resolved) lies inside root, which
// is already canonical; compared element by element, so "/a/bc" is not
// inside "/a/b".
// A path whose real place lies outside the presets folder (a link leading
// out, or one that does not resolve) is logged and not followed.
bool IsInsidePresetsRoot(const fs::path& root, const fs::path& path)
{
    // canonical resolves links and fails for a path that does not exist; with the error_code form
    // that failure ends in the log line below instead of an exception.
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
    // The error_code forms keep an unreadable folder from throwing. An error while stepping ends
    // the loop, and the entries gathered until then are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error)
        LogWarning(kPresetIndexLogCategory,
                   "Preset folder not read: " + folder.string() + ": " + error.message());
    // A directory iterator promises no order. Sorting makes the order of the index rows
    // repeatable, which shows where presets share a name and where the first matching row wins.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

// A missing or unreadable path counts as no folder instead of throwing. Links are followed, so a
// link to a folder passes here and its real place has to be checked separately.
bool IsIndexFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsIndexFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

// Starts the scan on its own thread and returns at once; the former index goes on serving queries
// until the new one is published. WaitForDatabase waits for the end.
void PresetBrowserController::PopulateDatabase(bool, bool, bool)
{
    // The former thread must be joined before mScanThread is assigned below, since assigning to a
    // std::thread that is still joinable ends the program.
    StopScan();
    if (mPresetManager == nullptr ||
        (mPresetManager->mPresetsRootFolder.empty() && mShippedPresetsFolder.empty()))
    {
        LogInfo(kPresetIndexLogCategory, "No presets folder: the preset index stays empty");
        return;
    }
    {
        // The flags are raised before the thread exists. Raised afterwards, they could overwrite
        // the clearing done by a short scan and leave WaitForDatabase waiting for a scan already
        // over.
        std::lock_guard<std::mutex> lock(mIndexMutex);
        mScanRunning = true;
        mInitialisingDatabase.store(true, std::memory_order_release);
    }
    try
    {
        // std::thread copies its arguments, and the instrument ids are worked out here on the
        // calling thread, so the scan does not read mPresetManager or mInstrumentNames while they
        // may change.
        mScanThread =
            std::thread(&PresetBrowserController::ScanPresetFolders, this, mPresetManager->mPresetsRootFolder,
                        mShippedPresetsFolder, GetInstrumentIds());
    }
    catch (const std::system_error& error)
    {
        LogError(kPresetIndexLogCategory, std::string("Preset scan not started: ") + error.what());
        {
            // No thread will lower the flags when the start fails, so it is done here and waiters
            // are woken. The index keeps its former rows.
            std::lock_guard<std::mutex> lock(mIndexMutex);
            mScanRunning = false;
            mRecordedDuringScan.clear();
            mInitialisingDatabase.store(false, std::memory_order_release);
        }
        mScanEnded.notify_all();
    }
}

// Returns true at once when no scan is running, a cancelled one included, and false when the time
// runs out first. True therefore means that no scan is under way, not that the index has presets.
bool PresetBrowserController::WaitForDatabase(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mIndexMutex);
    return mScanEnded.wait_for(lock, timeout, [this] { return !mScanRunning; });
}

// Must not be called with mIndexMutex held: the scan thread takes that mutex before it ends, and
// the join would wait for ever.
void PresetBrowserController::StopScan()
{
    if (mScanThread.joinable())
    {
        mCancelScan.store(true, std::memory_order_release);
        mScanThread.join();
    }
    // Lowered only after the join, so the old scan cannot miss the request and the next one does
    // not start out cancelled.
    mCancelScan.store(false, std::memory_order_release);
}

std::vector<uint32_t> PresetBrowserController::GetInstrumentIds() const
{
    std::vector<uint32_t> ids;
    for (const std::string& name : mInstrumentNames)
    {
        // An id of 0 means the name was not recognised. The table name is tried first, then the
        // plain name; a name unknown to both is left out, as is an id already listed.
        uint32_t id = GetInstrumentIdFromTableName(name);
        if (id == 0)
            id = GetInstrumentIdFromName(name);
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// Runs on mScanThread. The rows are gathered in a local index without the lock, so queries and
// saves go on during the scan; mIndexMutex is held only to publish the result.
void PresetBrowserController::ScanPresetFolders(std::string presetsRoot, std::string shippedRoot,
                                                std::vector<uint32_t> instruments)
{
    Index found;
    bool cancelled = false;
    try
    {
        struct ScanRoot
        {
            fs::path mFolder;
            bool mUserPresets;
        };
        std::vector<ScanRoot> roots;
        std::error_code error;
        // The root is resolved once here because IsInsidePresetsRoot compares against a canonical
        // root, and because the shipped folder can then be recognised as the same place even when
        // reached through a link.
        const fs::path root = fs::canonical(presetsRoot, error);
        if (error)
            LogWarning(kPresetIndexLogCategory, "No presets folder " + presetsRoot + ": " + error.message());
        else
            roots.push_back({root, true});
        // Shipped presets are factory presets only, and never twice.
        if (!shippedRoot.empty())
        {
            // A successful call clears the error code, so a failure to find the user's folder does
            // not keep the shipped one from being scanned.
            const fs::path shipped = fs::canonical(shippedRoot, error);
            if (!error && (roots.empty() || shipped != roots.front().mFolder))
                roots.push_back({shipped, false});
        }
        // Once cancelled is set, the inner condition fails at once for a remaining root too, so
        // nothing more is read.
        for (const ScanRoot& scanRoot : roots)
            for (std::size_t i = 0; i < instruments.size() && !cancelled; ++i)
                cancelled = ScanInstrumentFolder(scanRoot.mFolder.string(), instruments[i],
                                                 scanRoot.mUserPresets, found);
    }
    catch (const std::exception& error)
    {
        // An exception leaving a thread function would end the program. cancelled is still false
        // here, so the rows found before the failure are published.
        LogError(kPresetIndexLogCategory, std::string("Preset scan failed: ") + error.what());
    }
    {
        std::lock_guard<std::mutex> lock(mIndexMutex);
        if (!cancelled)
        {
            // A save made during the scan went into the index that is about to be replaced, and
            // the scan may have passed its folder already. Putting these rows in last keeps them,
            // and they win over what the scan read for the same preset.
            for (IndexedPreset& row : mRecordedDuringScan)
                PutRow(found, std::move(row));
            LogInfo(kPresetIndexLogCategory, "Preset index: " + std::to_string(found.size()) + " presets");
            // The index is replaced, not altered: a query still holding the old pointer finishes
            // on the rows it started with.
            mIndex = std::make_shared<const Index>(std::move(found));
        }
        mRecordedDuringScan.clear();
        // A cancelled scan comes through here as well, so its waiters are released and the rows
        // parked for it are not carried into the next scan.
        mScanRunning = false;
        mInitialisingDatabase.store(false, std::memory_order_release);
    }
    mScanEnded.notify_all();
}

// Reads files exactly one level below a pack, as in root/instrument/Factory/pack/file or the same
// under User; deeper folders are not entered. Returns true only when cancelled, while a missing
// folder is simply passed over.
bool PresetBrowserController::ScanInstrumentFolder(const std::string& rootFolder, uint32_t instrument,
                                                   bool userPresets, Index& found) const
{
    const fs::path root(rootFolder);
    for (const bool factory : {true, false})
    {
        // A root without user presets, which is how the shipped folder is scanned, contributes its
        // Factory folder alone.
        if (!factory && !userPresets)
            continue;
        const fs::path kindFolder = root / GetInstrumentName(instrument) / (factory ? "Factory" : "User");
        if (!IsIndexFolder(kindFolder))
            continue;
        // The place is checked again for the pack and for the file, because each level can be a
        // link of its own leading elsewhere.
        if (!IsInsidePresetsRoot(root, kindFolder))
            continue;
        for (const fs::directory_entry& pack : ListIndexFolder(kindFolder))
        {
            if (!IsIndexFolder(pack.path()))
                continue;
            if (!IsInsidePresetsRoot(root, pack.path()))
                continue;
            for (const fs::directory_entry& file : ListIndexFolder(pack.path()))
            {
                // Asked before each file, so StopScan waits for about one file at most rather than
                // for the rest of the folder.
                if (mCancelScan.load(std::memory_order_acquire))
                    return true;
                if (!IsIndexFile(file.path()))
                    continue;
                if (!IsInsidePresetsRoot(root, file.path()))
                    continue;
                // Name and pack come from the file's place; a file that does
                // not read is logged there.
                PresetDataId id;
                if (!IPresetManager::ReadPresetId(file.path().string(), id))
                    continue;
                // The folder decides whether a preset is factory or user, whatever ReadPresetId
                // put in the id.
                id.mIsFactory = factory;
                // Two generations may share one folder name: the file's own
                // id stands when it names this folder.
                if (GetInstrumentName(id.mInstrumentId) != GetInstrumentName(instrument))
                    id.mInstrumentId = instrument;
                found.push_back({std::move(id), file.path().string()});
            }
        }
    }
    return false;
}

// Adds a row in place of any that has the same path, or the same name, pack, instrument and
// factory flag. Type, subtype and mode are not compared, so a preset saved again under another
// type replaces its row instead of appearing twice.
void PresetBrowserController::PutRow(Index& index, IndexedPreset row)
{
    // This refers into row, so it may be used only until row is moved into the index at the end.
    const PresetDataId& id = row.mId;
    index.erase(std::remove_if(index.begin(), index.end(),
                               [&](const IndexedPreset& old)
                               {
                                   return old.mPath == row.mPath ||
                                          (old.mId.mName == id.mName && old.mId.mPackName == id.mPackName &&
                                           old.mId.mInstrumentId == id.mInstrumentId &&
                                           old.mId.mIsFactory == id.mIsFactory);
                               }),
                index.end());
    index.push_back(std::move(row));
}

void PresetBrowserController::RecordPresetFile(const PresetDataId& id, const std::string& path, uint64_t,
                                               bool)
{
    // Built before the lock is taken, to keep the locked part shorter.
    IndexedPreset row{id, path};
    std::lock_guard<std::mutex> lock(mIndexMutex);
    // The published index is const and may be in use by a query, so the row goes into a copy that
    // then takes its place. The lock covers the copying too; otherwise two changes could start
    // from the same index and one would be lost.
    auto next = std::make_shared<Index>(*mIndex);
    PutRow(*next, row);
    mIndex = std::move(next);
    // The running scan will replace this index with its own, so the row is also parked for
    // ScanPresetFolders to merge.
    if (mScanRunning)
        mRecordedDuringScan.push_back(std::move(row));
}

// The lock is held just long enough to copy the pointer. The caller keeps its shared_ptr for as
// long as it reads rows, since that is what keeps a replaced index alive.
std::shared_ptr<const PresetBrowserController::Index> PresetBrowserController::GetIndex() const
{
    std::lock_guard<std::mutex> lock(mIndexMutex);
    return mIndex;
}

// Returns copies of the matching rows, sorted by name. factoryKind 0 takes factory presets, 1 user
// presets and other values both; mode 2, instrument kCount and an empty pack or type each mean no
// limit. So 1, 2, kCount, an empty pack and "Bass" select the user presets of type "Bass" in any
// mode and for any instrument.
PresetBrowserController::Index PresetBrowserController::SelectRows(int32_t factoryKind, int32_t mode,
                                                                   uint32_t instrument,
                                                                   const std::string& pack,
                                                                   const std::string& type) const
{
    const std::shared_ptr<const Index> index = GetIndex();
    Index rows;
    for (const IndexedPreset& row : *index)
    {
        const PresetDataId& id = row.mId;
        if ((factoryKind == 0 && !id.mIsFactory) || (factoryKind == 1 && id.mIsFactory))
            continue;
        if (mode != 2 && id.mMode != mode)
            continue;
        if (instrument != InstrumentIds::kCount && id.mInstrumentId != instrument)
            continue;
        if ((!pack.empty() && id.mPackName != pack) || (!type.empty() && id.mType != type))
            continue;
        rows.push_back(row);
    }
    // Only rows with identical names compare equal, and the stable sort leaves those in index
    // order, so repeated queries on one index list them alike.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const IndexedPreset& a, const IndexedPreset& b)
                     { return IndexNameBefore(a.mId.mName, b.mId.mName); });
    return rows;
}

std::vector<std::string> PresetBrowserController::SortedDistinctNames(std::vector<std::string> names)
{
    return SortedDistinctIndexNames(std::move(names));
}

// Compares the exact text, so "bass" is not taken to exist because "Bass" does. Instrument, pack
// and factory flag play no part.
bool PresetBrowserController::PresetNameExists(const std::string& name) const
{
    const std::shared_ptr<const Index> index = GetIndex();
    return std::any_of(index->begin(), index->end(),
                       [&](const IndexedPreset& row) { return row.mId.mName == name; });
}

bool PresetBrowserController::PackExists(const std::string& name) const
{
    const std::shared_ptr<const Index> index = GetIndex();
    return std::any_of(index->begin(), index->end(),
                       [&](const IndexedPreset& row) { return row.mId.mPackName == name; });
}

std::vector<std::string> PresetBrowserController::GetPackNamesOfInstrument(int32_t factoryKind, int32_t mode,
                                                                           uint32_t instrument) const
{
    std::vector<std::string> packs;
    // Each matching row adds its pack, so a pack with 30 presets appears 30 times until the names
    // are made distinct.
    for (const IndexedPreset& row : SelectRows(factoryKind, mode, instrument, {}, {}))
        packs.push_back(row.mId.mPackName);
    return SortedDistinctIndexNames(std::move(packs));
}

std::vector<std::string> PresetBrowserController::GetTypesOfPack(int32_t mode, const std::string& pack,
                                                                 int32_t factoryKind,
                                                                 uint32_t instrument) const
{
    // A preset without a type is listed under all types only: an empty
    // name would make a menu of no title.
    std::vector<std::string> types;
    for (const IndexedPreset& row : SelectRows(factoryKind, mode, instrument, pack, {}))
        if (!row.mId.mType.empty())
            types.push_back(row.mId.mType);
    return SortedDistinctIndexNames(std::move(types));
}

std::vector<PresetDataId> PresetBrowserController::QueryPresetsOfPack(int32_t mode, const std::string& pack,
                                                                      int32_t factoryKind,
                                                                      const std::string& type,
                                                                      uint32_t instrument) const
{
    std::vector<PresetDataId> ids;
    // SelectRows returned copies, so moving the ids out of them leaves the shared index untouched.
    for (IndexedPreset& row : SelectRows(factoryKind, mode, instrument, pack, type))
        ids.push_back(std::move(row.mId));
    return ids;
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsOfInstrument(int32_t mode,
                                                                          uint32_t instrument) const
{
    // The 2 asks for factory and user presets alike, and the empty pack and type set no limit.
    return QueryPresetsOfPack(mode, {}, 2, {}, instrument);
}

// The offered presets narrowed by the keyboard's filter, with their name order kept. Without an
// applied type nothing is removed, and a subtype on its own has no effect; with a type but no
// subtype, presets of every subtype of that type remain.
std::vector<PresetDataId> PresetBrowserController::GetResultIds() const
{
    std::vector<PresetDataId> ids = GetOfferedPresets();
    if (mAppliedType.empty())
        return ids;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [this](const PresetDataId& id) {
                                 return id.mType != mAppliedType ||
                                        (!mAppliedSubtype.empty() && id.mSubtype != mAppliedSubtype);
                             }),
              ids.end());
    return ids;
}

std::vector<PresetDataId> PresetBrowserController::GetOfferedPresets() const
{
    // By folder name: the generations that share a folder are offered
    // together.
    std::vector<std::string> folders;
    for (const uint32_t instrument : GetInstrumentIds())
        folders.push_back(GetInstrumentName(instrument));
    std::vector<PresetDataId> ids;
    // The instrument limit of SelectRows takes a single id, so the rows of all instruments are
    // fetched and then compared by folder name. If no instrument is recognised, the folder list is
    // empty and nothing is offered.
    for (IndexedPreset& row : SelectRows(2, 2, InstrumentIds::kCount, {}, {}))
        if (std::find(folders.begin(), folders.end(), GetInstrumentName(row.mId.mInstrumentId)) !=
            folders.end())
            ids.push_back(std::move(row.mId));
    return ids;
}

// Looks in the index first and on disk second. An empty string means no path was found, which is
// also the answer for an id whose mPlaylistPreset is not 0.
std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& id, bool matchFactory) const
{
    if (id.mPlaylistPreset != 0)
        return std::string();
    {
        const std::shared_ptr<const Index> index = GetIndex();
        // Without matchFactory, a factory and a user preset may both fit; the one earlier in the
        // index is returned, whatever the flag in the id says.
        for (const IndexedPreset& row : *index)
            if (row.mId.mName == id.mName && row.mId.mInstrumentId == id.mInstrumentId &&
                row.mId.mPackName == id.mPackName && (!matchFactory || row.mId.mIsFactory == id.mIsFactory))
                return row.mPath;
    }
    // Not indexed (yet): the preset is looked for where a save puts it.
    if (mPresetManager == nullptr || id.mName.empty() || id.mPackName.empty())
        return std::string();
    const std::string root = mPresetManager->mPresetsRootFolder + "/" + GetInstrumentName(id.mInstrumentId);
    PresetDataId probe = id;
    // With matchFactory a single place is tried. Without it the kind given in the id comes first,
    // then the flag is flipped and the other kind is tried, so a user id can still lead to a
    // factory file.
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

} // namespace Velkaro::JuceVelkaroLib
