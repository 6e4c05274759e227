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
#include <utility>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseRowCallbacks.h"
#include "jucevelkarolib/src/presetbrowser/DatabaseTransaction.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexRepairs.h"
#include "jucevelkarolib/src/presetbrowser/SmartFilledController.h"
#include "jucevelkarolib/src/project/ProjectController.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kDatabaseCategory = "database";
constexpr const char* kPresetCategory = "preset";
// The tick after the end of a pass that refreshes the results.
constexpr int kResultsAfterPassTimerMs = 10;

} // namespace

void PresetBrowserController::SetVariationTable(InstrumentVariationMap table)
{
    mVariationTable = std::move(table);
}

int64_t PresetBrowserController::ResolveVariationKey(int32_t index, uint32_t instrument, bool write)
{
    std::lock_guard<std::mutex> writing(mWriteMutex);
    return PresetIndexWriter(mModel->GetDatabase(), mVariationTable)
        .ResolveVariationKey(index, instrument, write);
}

void PresetBrowserController::CheckVariationsOnDB()
{
    {
        std::lock_guard<std::mutex> writing(mWriteMutex);
        mRepairs.InsertAllVariations(mModel->GetDatabase());
    }
    if (mVariationName.empty())
    {
        mVariationKeyId.clear();
        return;
    }
    uint64_t key = 0;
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

void PresetBrowserController::SetVariationName(std::string name)
{
    mVariationName = std::move(name);
    CheckVariationsOnDB();
}

void PresetBrowserController::UpdatePresetsVariations(Database& database)
{
    mRepairs.UpdatePresetsVariations(database);
}

void PresetBrowserController::UpdatePresetVariation(const std::string& path)
{
    mRepairs.UpdatePresetVariation(mModel->GetDatabase(), path);
}

bool PresetBrowserController::RunTimerRepairs()
{
    bool changed = false;
    std::vector<std::string> names;
    mModel->GetDatabase().execute("SELECT DISTINCT name FROM Instruments WHERE category_id IS NULL",
                                  CollectTexts, &names);
    if (!names.empty())
    {
        LogWarning(kDatabaseCategory, "Categories invalid, refresh instrument id on database.");
        std::lock_guard<std::mutex> writing(mWriteMutex);
        mModel->AddInstruments(names, false);
        changed = true;
    }
    std::vector<std::string> paths;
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

void PresetBrowserController::RestDatabaseWatch()
{
    if (!mDatabaseWatchTried && juce::MessageManager::existsAndIsCurrentThread() && !mDatabasePath.empty() &&
        mModel->GetDatabasePath() == mDatabasePath)
    {
        mDatabaseWatchTried = true;
        mDatabaseWatch =
            std::make_unique<Platform::FileChangeWatch>(mDatabasePath, [this] { OnDatabaseFileChanged(); });
        if (!mDatabaseWatch->IsWatching())
        {
            LogInfo(kDatabaseCategory,
                    "The preset database's writes cannot be watched: it is looked at every "
                    "5 seconds");
            mDatabaseWatch.reset();
        }
    }
    if (mDatabaseWatch)
        stopTimer(kDatabaseTimer);
    else if (getTimerInterval(kDatabaseTimer) != kDatabaseTimerMs)
        startTimer(kDatabaseTimer, kDatabaseTimerMs);
}

void PresetBrowserController::OnDatabaseFileChanged()
{
    const std::lock_guard<std::recursive_mutex> timers(mTimerCallbackMutex);
    if (mTimersStopped)
        return;
    // A tick paced by a pass stays as it is.
    const int interval = getTimerInterval(kDatabaseTimer);
    if (interval == 0 || interval == kDatabaseTimerMs)
        startTimer(kDatabaseTimer, kDatabaseChangeTimerMs);
}

void PresetBrowserController::OnDatabaseTimer()
{
    try
    {
        bool ownPassEnded = false;
        bool ownPassRunning = false;
        {
            std::lock_guard<std::mutex> threadLock(mScanThreadMutex);
            {
                std::lock_guard<std::mutex> lock(mIndexMutex);
                ownPassEnded = mScanThread.joinable() && !mScanRunning;
            }
            if (ownPassEnded)
                mScanThread.join();
            ownPassRunning = mScanThread.joinable();
        }
        if (ownPassEnded)
        {
            mDatabaseChanged.store(false);
            // The columns' statements on the file the pass has just filled
            // held this message for tens of milliseconds: they read on the
            // column worker, and a later message installs their names.
            UpdateSmartFilledControllersOnWorker();
            mResultsAfterPassPending = true;
            startTimer(kDatabaseTimer, kResultsAfterPassTimerMs);
            return;
        }
        if (mResultsAfterPassPending)
        {
            // The result query reads the columns' selection as the reload
            // leaves it (names no longer listed are dropped): it waits.
            if (HasColumnReloadPending())
                return;
            mResultsAfterPassPending = false;
            // The first query on the file the pass has just filled is the
            // slowest of all: it runs on the query worker too.
            mQueryWorker->SetTakingPassEndIn(true);
            try
            {
                UpdateResults(true, true);
            }
            catch (...)
            {
                mQueryWorker->SetTakingPassEndIn(false);
                throw;
            }
            mQueryWorker->SetTakingPassEndIn(false);
            RestDatabaseWatch();
            return;
        }
        // The pass marks the file changed before its last steps (the
        // checkpoint among them): a tick in between must not reload the
        // columns on the message thread, on the file as the pass leaves it,
        // only for the pass's end to reload them again.
        if (ownPassRunning)
            return;
        if (mDatabaseChanged.exchange(false))
        {
            mQuietWatchStamp.clear();
            UpdateSmartFilledControllers(false);
            UpdateResults(true, true);
            RestDatabaseWatch();
            return;
        }
        // Nothing written to the file, by this connection or another, since
        // a tick that found nothing: this one would find nothing either. An
        // idle instance's watch costs one read.
        const std::string stamp = GetDatabase().GetChangeStamp();
        if (!mWaitingForUpdate.load() && !stamp.empty() && stamp == mQuietWatchStamp)
        {
            RestDatabaseWatch();
            return;
        }
        mQuietWatchStamp.clear();
        std::string counter;
        uint64_t time = 0;
        const bool changed =
            mModel->GetStatus("UpdateCounter", counter, time) == 0 && counter != mLastUpdateCounter;
        bool finished = false;
        if (mWaitingForUpdate.load())
        {
            std::string value;
            finished = mModel->GetStatus("DBUpdate", value, time) == 0 && value == "0";
        }
        const bool repaired = RunTimerRepairs();
        if (finished)
            TakeSharedUpdateEnd(counter);
        else if (repaired || changed)
        {
            mLastUpdateCounter = counter;
            CheckVariationsOnDB();
            UpdateSmartFilledControllers(false);
        }
        if (!repaired && !changed && !finished)
            mQuietWatchStamp = stamp;
        RestDatabaseWatch();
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

void PresetBrowserController::TakeSharedUpdateEnd(const std::string& counter)
{
    mLastUpdateCounter = counter;
    CheckVariationsOnDB();
    UpdateSmartFilledControllers(false);
    mWaitingForUpdate.store(false);
    mPopulating.store(false, std::memory_order_release);
    UpdateResults(true, true);
    ImportPlaylistLegacy();
}

void PresetBrowserController::ImportPlaylistLegacy()
{
    stopTimer(kLegacyImportTimer);
    if (!mPlaylistController)
        return;
    // Read again, the playlists would lose what was chosen on them since.
    if (std::exchange(mPlaylistsReadAhead, false))
        return;
    try
    {
        PlaylistController& playlists = *mPlaylistController;
        ProjectController& projects = GetProjectController();
        float value = 0.0f;
        const auto has = [&](const char* name)
        { return mPresetManager != nullptr && mPresetManager->GetFloatPreference(name, value); };
        const auto mark = [&](const char* name)
        {
            if (mPresetManager != nullptr)
                mPresetManager->SetFloatPreference(name, false, 1.0f);
        };
        if (!mWaitingForUpdate.load())
        {
            if (!has(LegacyPlaylistImport::kDonePreference))
            {
                // The per-user copy first; the installed bundle's is read
                // only when there is none, and never written.
                const fs::path user = fs::path(projects.GetResourcesFolder()) / "User";
                fs::path own = user / LegacyPlaylistImport::kLegacyFileName;
                std::error_code error;
                if (!fs::exists(own, error))
                    own = user / "User" / LegacyPlaylistImport::kLegacyFileName;
                std::string bundle;
                const std::string resources = Resources::GetInstance()->GetResourcesFolder();
                if (!resources.empty())
                    bundle = (fs::path(GetParentFolder(resources)) / "User" /
                              LegacyPlaylistImport::kLegacyFileName)
                                 .string();
                const std::string root =
                    !mDatabasePath.empty()
                        ? GetParentFolder(mDatabasePath)
                        : (mPresetManager != nullptr ? mPresetManager->mPresetsRootFolder : "");
                LegacyPlaylistImport(playlists, own.string(), bundle, root, &projects).Run(false, false);
                mark(LegacyPlaylistImport::kDonePreference);
            }
            bool migrated = false;
            if (!has(LegacyPlaylistImport::kMigratedPreference))
            {
                // From many playlists per instrument to one per project:
                // each playlist becomes a project of its own.
                if (projects.GetCurrentProjectName().empty() && projects.GetProjectList().empty())
                {
                    migrated = true;
                    playlists.InitFromFile();
                    projects.RefreshProjects();
                    const std::vector<PlaylistInfo> copied = playlists.GetPlaylists();
                    for (const PlaylistInfo& playlist : copied)
                        projects.SaveProjectAs(playlist.mName);
                    for (size_t i = 0; i < copied.size(); ++i)
                    {
                        if (!projects.LoadProject(copied[i].mName, true, true, false))
                            continue;
                        std::vector<int32_t> others;
                        for (size_t j = 0; j < copied.size(); ++j)
                            if (j != i)
                                others.push_back(static_cast<int32_t>(j));
                        playlists.DeletePlaylists(others);
                        projects.SaveProject();
                    }
                    playlists.SetSinglePlaylistMode(true);
                }
                mark(LegacyPlaylistImport::kMigratedPreference);
            }
            if (!migrated)
            {
                playlists.SetSinglePlaylistMode(true);
                playlists.InitFromFile();
                projects.RefreshProjects();
            }
            mPlaylistsRead = true;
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

bool PresetBrowserController::ReadPlaylistsNow(std::chrono::milliseconds timeout)
{
    if (mPlaylistsRead)
        return true;
    // The pass runs on its own thread, or in another instance: waiting here
    // holds up nothing it needs.
    if (!mPlaylistController || !WaitForDatabase(timeout))
        return false;
    if (mWaitingForUpdate.load())
    {
        // Another instance's pass has ended: its end is taken now, not at
        // the watch's next tick, seconds later.
        std::string counter;
        uint64_t time = 0;
        mModel->GetStatus("UpdateCounter", counter, time);
        TakeSharedUpdateEnd(counter);
        return mPlaylistsRead;
    }
    ImportPlaylistLegacy();
    mPlaylistsReadAhead = mPlaylistsRead;
    return mPlaylistsRead;
}

int64_t PresetBrowserController::RequirePresetKey(const std::string& path) const
{
    std::string key;
    mModel->GetDatabase().execute("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path},
                                  CollectSingleText, &key);
    const int64_t parsed = PresetIndexRepairs::ParseKeyText(key);
    if (parsed == 0)
        throw std::invalid_argument("No preset row for " + path);
    return parsed;
}

} // namespace Velkaro::JuceVelkaroLib
