/*
 * Brings the preset browser's controller up and down and connects it to its helpers and views.
 * Construction opens the index at the given path, or in a scratch folder when that fails, then
 * builds the helpers on the model, the filter columns and the browse tree. The helpers call back
 * into the controller through lambdas that capture it, so teardown first silences timers, watch,
 * scan and workers, then drops the helpers, the model and last the folder. The remaining methods
 * attach or detach views, compose display texts and refresh the result list under a guard against
 * re-entry.
 */
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <stdlib.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/presetbrowser/IPresetBrowserView.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserFilterColumns.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// A private folder for the database of a controller given no file.
std::string MakeScratchFolder()
{
    // An empty variable counts as unset. With XDG_RUNTIME_DIR unset and TMPDIR set to /var/tmp,
    // the pattern starts with /var/tmp; with neither set it starts with /tmp.
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base == nullptr || *base == '\0')
        base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavorin-index-XXXXXX";
    // mkdtemp creates the folder, open to its owner only, and overwrites the six X's in place, so
    // pattern holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw DatabaseError("No scratch folder for the preset database: " + pattern);
    return pattern;
}

} // namespace

// Members are initialised in the order the class declares them, so mFilterColumns must stay
// declared before mColumnViews, which is built on it.
PresetBrowserController::PresetBrowserController(std::string databasePath, IPresetManager* presetManager,
                                                 std::vector<std::string> instrumentNames)
    : mDatabasePath(std::move(databasePath)), mPresetManager(presetManager),
      mInstrumentNames(std::move(instrumentNames)),
      mFilterColumns(std::make_unique<PresetBrowserFilterColumns>()),
      mColumnViews(std::make_unique<FilterColumnViews>(*mFilterColumns))
{
    if (!mDatabasePath.empty())
    {
        // Only a DatabaseError leads on to the scratch folder; any other exception leaves the
        // constructor.
        try
        {
            mModel = std::make_unique<PresetBrowserModel>(mDatabasePath, mInstrumentNames);
            MakeModelCollaborators();
            ConfigureFilterColumns();
            // Named with its class because a virtual call made during construction runs this
            // class's version, not a derived override.
            PresetBrowserController::BuildNavigationTree();
            return;
        }
        catch (const DatabaseError& error)
        {
            // The browser still works, on an index of its own that is
            // rebuilt from the preset folders at every start.
            LogError("database", std::string(error.what()) + ": the preset index is kept in a private file");
        }
    }
    mScratchFolder = MakeScratchFolder();
    try
    {
        mModel = std::make_unique<PresetBrowserModel>(mScratchFolder + "/db.db3", mInstrumentNames);
        MakeModelCollaborators();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the folder has to
        // go here.
        RemoveScratchFolder();
        throw;
    }
    ConfigureFilterColumns();
    PresetBrowserController::BuildNavigationTree();
}

PresetBrowserController::~PresetBrowserController()
{
    // Must come first: until it returns, a timer callback or a worker may still use the members
    // reset below.
    StopBackgroundWork();
    // The playlists' own connection goes before the file may.
    mPlaylistController.reset();
    mProjectController.reset();
    // The column reloads, the edits and the look-ups were built on *mModel, so the model is reset
    // after them, and the scratch folder that may hold its file goes last.
    mColumnReloads.reset();
    mQueryWorker.reset();
    mInfoEdits.reset();
    mLookups.reset();
    mModel.reset();
    RemoveScratchFolder();
}

void PresetBrowserController::StopBackgroundWork()
{
    // The worker writes through this object: it is stopped and joined
    // before anything goes. A timer callback running on the message thread
    // ends first, and none starts afterwards.
    DetachTimers();
    // Before the timers' lock, which a call of the watch under way waits
    // for: the watch waits for that call to end.
    mDatabaseWatch.reset();
    {
        // The block gives the lock back before StopScan. A callback that was waiting for it then
        // finds mTimersStopped set and does nothing.
        const std::lock_guard<std::recursive_mutex> timers(mTimerCallbackMutex);
        mTimersStopped = true;
        stopTimer(kSelectionTimer);
        stopTimer(kDatabaseTimer);
        stopTimer(kLegacyImportTimer);
    }
    StopScan();
    // A query reply posted and not yet delivered finds nobody; the query
    // running is cancelled at its next row.
    mReplies.Close();
    if (mQueryWorker)
        mQueryWorker->Close();
    if (mColumnReloads)
        mColumnReloads->CloseWorker();
}

// Runs each time mModel is made, so after a fallback it replaces helpers built on the earlier
// model.
void PresetBrowserController::MakeModelCollaborators()
{
    mLookups = std::make_unique<PresetIndexLookups>(*mModel);
    PresetInfoEdits::Calls calls;
    calls.mPresetFilePath = [this](const PresetDataId& id, bool matchFactory)
    { return GetPresetFilePath(id, matchFactory); };
    calls.mCurrentPresetPath = [this] { return mCurrentPresetPath; };
    calls.mCurrentPresetSaved = [this](const PresetDataId& id, const std::string& path, bool playing)
    {
        mCurrentPreset = id;
        mCurrentPresetPath = path;
        // Both indexes refer to the rows as they stood before the save, so neither is kept.
        mCurrentIndex = -1;
        mPendingIndex = -1;
        if (playing && mPresetManager != nullptr && mPresetBrowserView != nullptr)
        {
            // The new identity is set before the message is posted, so that whoever answers the
            // message reads the new name.
            mPresetManager->SetCurrentPresetId(id, InstrumentIds::kThisProduct);
            // The header and every other follower of the current preset
            // show its new name.
            mPresetManager->PostMessage(IPresetManager::kCurrentPresetChanged);
        }
    };
    mInfoEdits = std::make_unique<PresetInfoEdits>(*mModel, mPresetManager, mVariationTable, mWriteMutex,
                                                   std::move(calls));
    FilterColumnReloads::Calls reloads;
    reloads.mConditions = [this]
    {
        std::ostringstream base;
        FilterConditionTexts texts;
        // Asks for the conditions without a search text and with the columns' own selections off;
        // of the texts, only the instruments' one is passed on.
        BuildFilterConditions({}, base, texts, true);
        return FilterColumnReloads::Conditions{base.str(), texts.mInstruments, mUserBanksOnly};
    };
    reloads.mReloadNow = [this] { UpdateSmartFilledControllers(false); };
    ResultQueryWorker::Calls queries;
    queries.mScanRunning = [this]
    {
        // mScanRunning is shared with the pass's thread, hence the lock for a single read.
        std::lock_guard<std::mutex> lock(mIndexMutex);
        return mScanRunning;
    };
    queries.mInstall = [this](ResultQueryWorker::Reply& reply) { InstallQueryReply(reply); };
    // The path comes from the model, since mDatabasePath still names the file that could not be
    // opened after a fallback.
    mQueryWorker =
        std::make_unique<ResultQueryWorker>(mModel->GetDatabasePath(), mReplies, std::move(queries));
    mColumnReloads =
        std::make_unique<FilterColumnReloads>(*mFilterColumns, *mModel, mReplies, std::move(reloads));
}

void PresetBrowserController::RemoveScratchFolder()
{
    // Empty when the index lives in the given file, which is never deleted here. Clearing the name
    // below makes a second call do nothing.
    if (mScratchFolder.empty())
        return;
    std::error_code ignored;
    // The error_code form reports failures without throwing a filesystem error, which matters
    // because the destructor calls this.
    std::filesystem::remove_all(mScratchFolder, ignored);
    mScratchFolder.clear();
}

void PresetBrowserController::Initialise() {}

void PresetBrowserController::SetViewsAttached(bool attached)
{
    mViewsAttached = attached;
    if (!attached)
    {
        // The view pointers are cleared before BuildNavigationTree runs, so the new nodes take no
        // items from the departing views. Attaching only sets the flag.
        SetBlockingPopups(nullptr, nullptr);
        mPresetBrowserView = nullptr;
        mBrowserWindow = nullptr;
        mPlaylistView = nullptr;
        // The hooks call into the window that goes.
        mResultListRefresher = nullptr;
        mResultCountRefresher = nullptr;
        mColumnViews->Detach();
        // The nodes' elements went with the views.
        BuildNavigationTree();
    }
}

void PresetBrowserController::SetBlockingPopups(juce::Component* first, juce::Component* second)
{
    mBlockingPopups = {first, second};
}

bool PresetBrowserController::IsPopupShowing() const
{
    // The entries are safe pointers that turn null when their component is deleted, so a destroyed
    // dialog counts as not showing.
    for (const auto& popup : mBlockingPopups)
        if (popup != nullptr && popup->isVisible())
            return true;
    return false;
}

std::string PresetBrowserController::GetBrowseDisplayText(const HardwareDisplayName& record,
                                                          const std::string& name) const
{
    // An empty name gets no star, even while no preset name is loaded. With the default label and
    // "Bass" loaded, the text is "Preset:", a line break and "*Bass"; otherwise a blank takes the
    // star's place.
    const bool loaded = !name.empty() && name == mLoadedPresetName;
    return GetDisplayLabel(record) + ":\n" + (loaded ? "*" : " ") + name;
}

std::string PresetBrowserController::GetLoadedPresetDisplayText() const
{
    const std::string instrument =
        mPresetManager != nullptr ? GetInstrumentName(mPresetManager->GetCurrentPreset().mId.mInstrumentId)
                                  : std::string();
    return instrument + "\n" + mLoadedPresetName;
}

void PresetBrowserController::SetTextToSpeechManager(std::unique_ptr<ITextToSpeechManager> manager)
{
    mSpeech.SetTextToSpeechManager(std::move(manager));
}

void PresetBrowserController::UpdateResults(bool runQuery, bool keepSelection)
{
    // The refresh can lead back here through the window; such a nested call returns at once.
    if (mUpdatingResults)
        return;
    // Clears the flag on every way out, an exception included; otherwise a failed query would
    // block later refreshes.
    struct Mark
    {
        bool& mFlag;
        explicit Mark(bool& flag) : mFlag(flag) { mFlag = true; }
        ~Mark() { mFlag = false; }
    } mark(mUpdatingResults);
    if (runQuery)
    {
        // The arguments refer to the stored options themselves, so filterPresetList must not clear
        // mResultOptions before it has read them.
        const ResultOptions& o = mResultOptions;
        filterPresetList(o.mSearchText, o.mFavoritesOnly, o.mFavoritesFirst, o.mFeaturedOrder,
                         o.mRecentlyOpenedOnly, o.mUserPresetsOnly, o.mSortKey, o.mSortDescending,
                         o.mSecondSortKey, o.mSecondSortDescending);
    }
    // Also runs without a new query, to show the present rows again. When the query went to the
    // worker, its rows arrive in a later message.
    if (mBrowserWindow != nullptr)
        mBrowserWindow->RefreshResultList(keepSelection);
}

} // namespace Velkaro::JuceVelkaroLib
