#pragma once

#include <functional>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/BrowserReplyChannel.h"
#include "jucevelkarolib/src/presetbrowser/BrowserSpeech.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnReloads.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnViews.h"
#include "jucevelkarolib/src/presetbrowser/HardwareDisplayName.h"
#include "jucevelkarolib/src/presetbrowser/NavigationNode.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserModel.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexLookups.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexRepairs.h"
#include "jucevelkarolib/src/presetbrowser/PresetIndexWriter.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoEdits.h"
#include "jucevelkarolib/src/presetbrowser/PresetInfoFields.h"
#include "jucevelkarolib/src/presetbrowser/PresetResultRow.h"
#include "jucevelkarolib/src/presetbrowser/ResultQueryWorker.h"
#include "jucevelkarolib/src/presetbrowser/SearchNarrowing.h"
#include "platform/toolkit/FileChangeWatch.h"
#include "platform/toolkit/MessageTimer.h"

namespace Velkaro::JuceVelkaroLib
{

class BrowserToolbarPreset;
class FilterCharacteristicsController;
class FilterDesignersController;
class FilterSubtypesController;
class FilterTagsController;
class FilterTypesController;
class FilterVariationsController;
class IFilterColumnView;
class IPresetBrowserView;
class IPresetManager;
class PacksController;
class SmartFilledController;
namespace DeclarativeUI
{
class SmartComponent;
} // namespace DeclarativeUI
struct PresetBrowserFilterColumns;
class ITextToSpeechManager;
class PlaylistController;
class ProjectController;
class PresetData;

// The preset manager's browser controller: the preset index, the filters and
// the hardware browsing over them. The index lives in memory: it is filled
// from the preset folders by a worker thread (each file's identity only)
// and then published whole, so the queries on the message thread never see
// a half-built index; every save adds its file. The results are the
// presets of the browser's instruments, narrowed by the type and subtype
// filter that the controller keyboard's filter buttons apply; the keyboard
// browses them with one highlighted entry that follows the loaded preset,
// and loads from it. Timer 1 is the timed selection: when it fires, the
// highlighted preset is loaded.
class PresetBrowserController : public Platform::MessageMultiTimer
{
    // The spoken feedback; first, since the names the plug-in object uses
    // below refer into it.
    BrowserSpeech mSpeech;

public:
    PresetBrowserController(std::string databasePath, IPresetManager* presetManager,
                            std::vector<std::string> instrumentNames);
    ~PresetBrowserController() override;
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    // Called once, right after the preset manager has taken ownership.
    virtual void Initialise();

    // Starts filling the index from the preset folders:
    // <presets root>/<instrument>/"Factory"|"User"/<pack>/<file> for each of
    // the browser's instruments. A scan still running is cancelled first;
    // an in-memory index is always built anew, so the flags change nothing.
    void PopulateDatabase(bool rescan, bool checkFiles, bool force);
    // The presets a product ships read-only (its resources' "Presets"
    // folder, laid out as the presets folder): the next scans index its
    // factory presets too. Empty: none.
    void SetShippedPresetsFolder(std::string folder) { mShippedPresetsFolder = std::move(folder); }
    // Waits until the database is up to date: no scan of this controller
    // runs and, when another instance held the update, its pass has ended;
    // false when the timeout passed first.
    bool WaitForDatabase(std::chrono::milliseconds timeout) const;
    // Message thread: the playlists and projects are read once the index's
    // start-up pass has ended; a caller that counts them before that (a
    // host's program change) waits for the pass, up to the timeout, and
    // reads them at once. True when they have been read.
    bool ReadPlaylistsNow(std::chrono::milliseconds timeout);

    // The preset database behind the index.
    PresetBrowserModel& GetModel() { return *mModel; }
    // The controller's own connection to that database.
    Database& GetDatabase() { return mModel->GetDatabase(); }
    // Timer 0: follows the shared Status rows while another instance's pass
    // runs; true once that pass has ended (or none is awaited).
    bool CheckSharedUpdate();
    bool IsWaitingForUpdate() const { return mWaitingForUpdate.load(); }
    static constexpr int kDatabaseTimer = 0;
    // Where the shared file's writes cannot be watched, the tick polls at
    // this pace; where they can, it sleeps until one comes and runs this
    // long after it, so that a burst of writes makes one tick.
    static constexpr int kDatabaseTimerMs = 5000;
    static constexpr int kDatabaseChangeTimerMs = 50;

    // Console look-ups: the files of the presets named exactly name (in
    // pack, when given) of instrument (0: any of the browser's), and the
    // names that begin with prefix (LIKE: "%" and "_" are wildcards, case of
    // A-Z ignored). An instrument that is not the browser's finds nothing.
    // The name look-ups hold to GetInstrumentCondition (an instrument of
    // multi presets lists those only; excluded instruments none).
    using PresetFileMatch = PresetIndexLookups::PresetFileMatch;
    std::vector<PresetFileMatch> FindPresetFiles(const std::string& name, const std::string& pack,
                                                 uint32_t instrument) const;
    std::vector<std::string> FindPresetNamesByPrefix(const std::string& prefix, const std::string& pack,
                                                     uint32_t instrument) const;
    std::vector<std::string> FindPackNamesByPrefix(const std::string& prefix, const std::string& presetName,
                                                   uint32_t instrument) const;
    std::vector<std::string> FindInstrumentNamesByPrefix(const std::string& prefix,
                                                         const std::string& presetName,
                                                         const std::string& pack) const;
    // Sets the favourite flag of the presets with these Preset_Id keys: in
    // the file first (a factory preset's ".info" side file, a user preset's
    // own file), then in its row; a preset whose file cannot be written
    // keeps its row. False when any was not written (each logged).
    bool SetFavorite(const std::vector<std::string>& keys, bool favorite);
    // The same for the indexed preset of the preset manager's current
    // preset (a like from the keyboard); false when the index holds none.
    bool SetCurrentPresetFavorite(bool favorite);
    // Deletes the indexed preset at path: its file, then its rows. A path
    // the index does not list, or a file that cannot be deleted, is logged
    // and left; false then.
    bool DeletePresetAtPath(const std::string& path);
    // Gives the indexed preset of key a new name in its own bank: its file
    // is written again under that name and its row follows. False, with the
    // reason in message and nothing changed, when the name is not allowed
    // or another preset of the bank has it.
    bool RenamePreset(int64_t key, const std::string& newName, std::string& message);
    bool DeletePreset(int64_t key, const std::string& path);
    // The file stored for a Preset_Id key; empty when there is none.
    std::string GetPresetFilePathByKey(int64_t key) const { return mInfoEdits->GetPresetFilePathByKey(key); }

    const std::string& GetDatabasePath() const { return mDatabasePath; }
    const std::vector<std::string>& GetInstrumentNames() const { return mInstrumentNames; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    // Whether presets of the instrument may enter this browser.
    bool IsAllowedInstrument(uint32_t instrument) const { return mLookups->IsBrowserInstrument(instrument); }

    // Whether the database file was there before this controller opened it.
    void SetDatabaseExisted(bool existed) { mDatabaseExisted = existed; }
    bool DidDatabaseExist() const { return mDatabaseExisted; }
    // Set while the index is being filled asynchronously.
    bool IsInitialisingDatabase() const { return mPopulating.load(std::memory_order_acquire); }

    // Switched off, every reference to browser views is dropped.
    void SetViewsAttached(bool attached);
    bool AreViewsAttached() const { return mViewsAttached; }
    // The attached browser window, when the attached view is one (see
    // SetPresetBrowser); null otherwise and once the views are detached.
    IPresetBrowserView* GetBrowserWindow() const { return mBrowserWindow; }
    // Set while the results are run and shown again: nothing re-enters the
    // refresh, and a window built meanwhile leaves its rows to it.
    bool IsRefreshingResults() const { return mUpdatingResults; }
    void SetRefreshingResults(bool on) { mUpdatingResults = on; }
    // Leaves the special browsing state: nothing is highlighted any more,
    // and the window closes its side panels. {name, pack} of the preset
    // shown as current: the playlist entry's while a playlist entry is
    // selected, else the preset manager's current preset.
    std::pair<std::string, std::string> SwitchToFilterMode();
    // Ends keyboard browsing, and the window (when attached) shows the
    // current preset again: its labels and its selected row. The same
    // {name, pack} as SwitchToFilterMode; the side panels stay as they are.
    std::pair<std::string, std::string> RefreshCurrentSelection();
    // The identity of the current and of the loaded preset: both the preset
    // manager's current preset (the defaults without a preset manager).
    virtual PresetDataId GetCurrentPresetId() const;
    virtual PresetDataId GetLoadedPresetId() const;
    // The text the results are searched for (run them with UpdateResults).
    void SetSearchText(const std::string& text);
    const std::string& GetSearchText() const { return mResultOptions.mSearchText; }
    // The three library modes: favourites, recently played, user presets.
    // Leaving them clears all three; the header's third column goes back
    // to its first choice when the user presets were shown.
    void LeaveModes();
    void SetFavoritesOnly(bool on) { mResultOptions.mFavoritesOnly = on; }
    void SetRecentlyOpenedOnly(bool on) { mResultOptions.mRecentlyOpenedOnly = on; }
    bool IsUserBanksOnly() const { return mUserBanksOnly; }

    // The playlists and their projects: makes a new playlist controller on
    // this controller's database file, with its folder "User/Playlist" of
    // the user's data folder (made when missing), replacing the one before;
    // its project module joins the project store. The preset manager calls
    // it before Initialise.
    void CreatePlaylistController();
    bool HasPlaylistController() const { return mPlaylistController != nullptr; }
    // Logs and throws while no playlist controller exists.
    PlaylistController& GetPlaylistController();
    // The project store of the playlists (item word "Playlist"), made on
    // first use.
    ProjectController& GetProjectController();
    // Loads the project "Demo Playlist" when the project store holds one of
    // exactly that name; false when it holds none or the load fails.
    bool LoadDemoPlaylistProject();
    // The toolbar told of every load's outcome; throws for null.
    void SetToolbarBrowser(BrowserToolbarPreset* toolbar);
    BrowserToolbarPreset* GetToolbarBrowser() const { return mToolbarView; }
    // A toolbar going away is told of no further load.
    void ForgetToolbarBrowser(const BrowserToolbarPreset* toolbar)
    {
        if (mToolbarView == toolbar)
            mToolbarView = nullptr;
    }
    // Loads the preset file into slot (0: the whole instrument) through the
    // preset manager's loader, and tells the toolbar the loader's code. A
    // path that names no file is taken under the presets root; a path that
    // leaves the root is refused. false when nothing was loaded.
    bool LoadPresetFile(int slot, const std::string& path, int option);

    // A playlist is performed: playlists exist and the project list marks a
    // project as open. Without the list (the editor closed) no project is
    // shown open and browsing walks the results.
    bool IsProjectOpen() const;
    virtual bool IsPlaylistModeActive() const { return IsProjectOpen(); }
    // Moves the highlighted entry of the result list by step, plus one
    // whole step each time the summed fractions pass 0.55 either way; past
    // the last entry it goes on at the first and before the first at the
    // last. Without a highlight the move starts from the loaded preset, or
    // from the first entry. Speaks the entry and returns {pack, name} of
    // it, nothing while the result list is empty. In playlist mode the
    // highlight moves one entry of the playlists instead (StepPlaylistEntry)
    // and the record is {playlist, numbered entry}.
    virtual HardwareDisplayName BrowsePresets(int32_t step, float fraction);
    // Loads the highlighted preset into the main slot, as a pick from the
    // preset menu does (one undoable step); in playlist mode the
    // highlighted playlist entry.
    virtual void ValidateHighlighted();

    // Filter browsing, the keyboard's second encoder and its buttons, walks
    // the browse tree (BuildNavigationTree): "Instruments", "Types" with
    // their subtypes, "My Library" and "My Banks". A level listing a filter
    // column's enabled items selects the entered item in that column, which
    // narrows the results; a level without children is a preset list,
    // where the preset encoder (or, with mBrowsingPresetList, this one)
    // walks the presets. Every record is {level name, entry it stands on}.
    // In playlist mode the encoder moves between playlists instead.
    //
    // Enters filter browsing on "Types", the applied type (else the first
    // enabled one) highlighted; nothing without a types level.
    virtual HardwareDisplayName ActivateFilterCategory();
    // The filter encoder: steps the present level (the fractions add up to
    // whole steps past 0.55 either way); the first turn enters "Types", a
    // backward turn that cannot move leaves the level (on "Types" it ends
    // navigation). Speaks and answers the browsing context.
    virtual HardwareDisplayName StepFilter(int32_t step, float fraction);
    // The filter push: enters the entry the level stands on (applying its
    // filter); in playlist mode loads the highlighted entry. Outside
    // navigation it answers the highlighted preset.
    virtual HardwareDisplayName ActivateFilter(bool);
    // One level up: the filters are cleared and the level above is entered
    // again, its own filter applied anew.
    virtual HardwareDisplayName NavigateBack(float);
    // Leaves filter browsing and the tree (the filter stays applied) and
    // answers the highlighted preset, in playlist mode the selected entry.
    virtual HardwareDisplayName ResetNavigation();
    // The keyboard starts browsing: the tree is entered from the root (in
    // playlist mode, unless browsing already runs, the playlist entry is
    // answered) and "Browsing <title>, <name>" is spoken.
    virtual HardwareDisplayName BeginBrowsing();
    virtual bool CanBrowse() const { return true; }
    // The category buttons: 1 to 8 select a type, 9 the multi presets'
    // variation, the lit button again (current == requested) clears it.
    // The results follow and the first result is loaded shortly after.
    virtual void SelectCategory(int32_t current, int32_t requested);
    // The library switches: the user's own presets, the liked and the
    // recently played ones (the latter two clear the filters first).
    void ShowUserPresets();
    void ShowFavorites();
    void ShowRecent();

    // --- the browse tree ---------------------------------------------------
    // Rebuilt from the active columns, with the attached browser's elements
    // ("Instruments", "Types", "Recently Played", "Liked Sounds", "My
    // Presets", "My Banks") as the nodes' view items. It ends navigation.
    virtual void BuildNavigationTree();
    void StepNavigationNode(int32_t steps, int32_t mode);
    // Modes: 0 silent, 1 a push, 2 a sibling entered by previous or next,
    // 3 an entry made while leaving (never descends on its own).
    void EnterNavigationNode(int32_t mode, bool apply);
    void LeaveNavigationNode();
    void RefreshNavigationHighlight();
    void ClickNavigationItem(NavigationNode& node);
    // Replaces all filters by the current level's entry in its column.
    void ApplyNavigationSelection();
    // {level name, entry it stands on}; on a preset list with
    // mBrowsingPresetList the highlighted preset, labelIsCurrent telling
    // whether it is the loaded one. In playlist mode {playlist, entry}.
    HardwareDisplayName GetBrowsingContext(bool* labelIsCurrent = nullptr);
    NavigationNode& GetNavigationRoot() { return mNavigationRoot; }
    NavigationNode* GetCurrentNavigationNode() const { return mCurrentNode; }
    // Hooks of the navigation: a level entered (with its mode) and a step
    // made; nothing here.
    // The mapping editor's tab changed, or was set again after the macros
    // were refreshed.
    virtual void OnMappingTabChanged(uint32_t /*tab*/) {}
    virtual void OnMappingTabRestored(uint32_t /*tab*/) {}
    // A slot button of the controller keyboard asks for a slot (0..2);
    // true when this controller selected it, with an optional text for the
    // keyboard's display.
    virtual bool SelectSlotFromHardware(uint32_t /*tab*/, uint32_t /*slot*/, std::string& /*text*/)
    {
        return false;
    }
    virtual void OnNavigationEntered(int32_t /*mode*/) {}
    virtual void OnNavigationChanged() {}
    // Set by the plug-in object while the keyboard browses a preset list:
    // the filter encoder and push then step and load presets there.
    bool mBrowsingPresetList = false;
    // The product is an effect: the bank lists hold effect presets only.
    void SetEffectProduct(bool effect) { mIsEffectProduct = effect; }
    bool IsEffectProductBrowser() const { return mIsEffectProduct; }

    // Load the result before or after the loaded preset (the last or the
    // first one when the loaded preset is not a result), which becomes the
    // highlight; past an end of the list they go round to the other end
    // when wrapInFilters is set and load nothing otherwise. In playlist
    // mode they load the playlists' entry before or after the selected one
    // instead (StepPlaylistSelection). The pair: the record of the entry
    // now highlighted, and whether a preset was loaded.
    virtual std::pair<HardwareDisplayName, bool> SelectPreviousPreset(bool wrapInFilters);
    virtual std::pair<HardwareDisplayName, bool> SelectNextPreset(bool wrapInFilters);
    virtual bool SelectMultiFilter(bool, float) { return false; }
    virtual bool SelectHardwareFilter(int32_t filterIndex, int32_t snapshot);
    // Empties the search text and the selections of every column but the
    // tags (the bank list's too with refresh) and rebuilds the filter
    // views; refresh: the results are run again. The browse tree stays
    // where it stands.
    virtual void ResetFilters(bool refresh);
    virtual void SetStartPage(int32_t) {}
    virtual std::string GetDisplayLabel(const HardwareDisplayName&) const { return "Preset"; }
    // Label, ":\n", "*" when the name is the loaded preset's (else a blank),
    // then the name.
    virtual std::string GetBrowseDisplayText(const HardwareDisplayName& record,
                                             const std::string& name) const;
    // {pack, name} of the highlighted preset, or while filter browsing in
    // the tree its context (GetBrowsingContext); empty when none is.
    virtual HardwareDisplayName GetHighlightedDisplayName() const;
    // The keyboard's cursor through new rows of the list: whether row, the
    // list's one selected row, is the row the cursor's last step selected
    // (no other selection since) away from the preset playing; then the
    // cursor's preset is selected again in the new rows and brought into
    // view, unless they lack it.
    // The musician's own selection of a row forgets the cursor's.
    bool IsHighlightShownAt(int32_t row) const;
    void ShowHighlightAgain();
    void ForgetShownHighlight() { mHighlightShownRow = -1; }
    // The two display lines of the loaded preset: its instrument's name,
    // then its own name.
    virtual std::string GetLoadedPresetDisplayText() const;
    // The playlist's current entry (numbered: its number, a blank, its
    // name) and the section holding it; both throw while there is no
    // playlist controller.
    virtual std::string GetPlaylistEntryLabel(bool numbered);
    virtual std::string GetPlaylistEntrySection();
    // Announces a browse result: "Browsing " + title + ", " becomes the
    // spoken prefix (marked changed when it differs), then the name is
    // spoken. On the filtered presets' view the prefix goes on with their
    // count directly followed by "presets, ".
    virtual void GetBrowsingSummary(const HardwareDisplayName& record);
    virtual void UpdateSmartFilledControllers(bool refilter);
    // The same reload of the columns with its reading on the column worker
    // (a connection of its own, one read transaction): a later message
    // installs it, unless a newer reload of either kind was asked for
    // meanwhile. The end of this controller's pass reloads so. Off the
    // message thread it is UpdateSmartFilledControllers(false).
    void UpdateSmartFilledControllersOnWorker() { mColumnReloads->ReloadOnWorker(); }
    // A reload handed to the column worker is still to be installed.
    bool HasColumnReloadPending() const { return mColumnReloads->IsPending(); }
    // Every reload of the columns, wherever it reads, takes the next number.
    uint64_t GetColumnReloadGeneration() const { return mColumnReloads->GetGeneration(); }
    // The column worker still reads; once false its last reply is in the
    // message queue.
    bool IsColumnWorkerBusy() const { return mColumnReloads->IsWorkerBusy(); }
    // Runs the result query again (runQuery) and has the attached window
    // show the rows, selecting the loaded preset's row with keepSelection.
    // Nothing while a refresh runs.
    void UpdateResults(bool runQuery, bool keepSelection);
    // A saved preset file enters the index or replaces its row (same file
    // or same name, instrument, pack and factory flag). The index keeps no
    // times, so time and transaction change nothing.
    virtual void RecordPresetFile(const PresetDataId& id, const std::string& path, uint64_t time,
                                  bool transaction);
    // Called with every preset about to be saved under a chosen identity.
    virtual void BeforePresetSave(PresetData& /*preset*/) {}
    // The file of the indexed preset with the identity's name, instrument
    // and pack (with matchFactory, also its factory flag); empty always for
    // a playlist preset. A preset not in the index is looked for where a
    // save puts it: under the preset manager's presets folder,
    // <instrument>/<"Factory"|"User">/<pack>/<name>.
    virtual std::string GetPresetFilePath(const PresetDataId& id, bool matchFactory) const;
    // Whether a preset row of that name has a file (the last such row
    // decides; hidden rows count), and whether a bank of that name is
    // listed, factory or user alike, with presets or without. Unlike
    // PresetNameExists and PackExists, which ask what the browser shows.
    virtual bool HasPresetNamed(const std::string& name) const;
    virtual bool HasPackNamed(const std::string& name) const;
    // The file of the playlist entry that is current; throws while there is
    // no playlist controller.
    virtual std::string GetCurrentPlaylistPresetPath();
    // Moves the highlight by step (the fractions summed so far are
    // dropped) and starts the selection timer anew: the highlighted preset
    // is loaded 10 ms (fast) or 1000 ms after the last step.
    void SelectPresetWithTimeout(int32_t step, bool fast);
    static constexpr int kSelectionTimer = 1;
    void timerCallback(int timerId) override;
    // After a preset load into the slot (0: the main slot, 1 and 2: the
    // part slots): the loaded preset becomes the current and the
    // highlighted entry.
    void SlotReloaded(int slot);

    // Index queries. factoryKind: 0 factory, 1 user, other any; mode: 2
    // any, else that preset mode; instrument 67: any; an empty pack or type:
    // any. Names are distinct; names and presets are ordered by lower-case
    // name.
    bool PresetNameExists(const std::string& name) const;
    bool PackExists(const std::string& name) const;
    // Look-ups of the remote console. Texts are bound, never spliced into
    // the query; prefixes match at the start ignoring ASCII case, taken
    // literally ("%" and "_" are no wildcards). An empty pack or preset name
    // and instrument 0 mean any; only the browser's instruments count.
    using NamedPreset = PresetIndexLookups::NamedPreset;
    void FindPresetsByName(std::vector<NamedPreset>& out, const std::string& name, const std::string& pack,
                           uint32_t instrument) const;
    void CompletePresetNames(std::vector<std::string>& out, const std::string& prefix,
                             const std::string& pack, uint32_t instrument) const;
    void CompletePackNames(std::vector<std::string>& out, const std::string& prefix,
                           const std::string& preset, uint32_t instrument) const;
    void CompleteInstrumentNames(std::vector<std::string>& out, const std::string& prefix,
                                 const std::string& preset, const std::string& pack) const;
    virtual std::vector<std::string> QueryPackNames(int32_t factoryKind, int32_t mode,
                                                    uint32_t instrument) const;
    virtual std::vector<std::string> QueryTypesOfPack(int32_t mode, const std::string& pack,
                                                      int32_t factoryKind, uint32_t instrument) const;
    virtual std::vector<PresetDataId> QueryPresetsOfPack(int32_t mode, const std::string& pack,
                                                         int32_t factorySelection,
                                                         const std::string& typeName,
                                                         uint32_t instrumentId) const;
    virtual std::vector<PresetDataId> GetPresetsOfInstrument(int32_t mode, uint32_t instrument) const;
    // QueryPresetsOfPack's presets, each with the file its row stands for:
    // two files may hold one identity, the file tells them apart.
    using PresetFile = PresetIndexLookups::IndexedPreset;
    virtual std::vector<PresetFile> QueryPresetFilesOfPack(int32_t mode, const std::string& pack,
                                                           int32_t factoryKind, const std::string& type,
                                                           uint32_t instrument) const;
    // Every preset of a pack, whatever the browser's variation and metadata
    // filters: what deleting or renaming the whole pack acts on.
    std::vector<PresetDataId> GetAllPresetsOfPack(const std::string& pack, int32_t factoryKind) const;
    // The presets the keyboard browses: those of the browser's instruments
    // that the types, subtypes and banks columns' selections and the
    // favourites-only and user-presets-only switches pass; and the types
    // column's selection. While a browser window is attached, the rows its
    // list shows, in the list's order.
    virtual std::vector<PresetDataId> GetResultIds() const;
    virtual std::set<std::string> GetSelectedTypes() const;
    // The names selected in the banks column, in ascending text order.
    std::vector<std::string> GetSelectedPacks() const;
    // The browser's selected preset: the current result row when it still
    // holds the selected file, else the identity indexed for that file.
    PresetDataId GetSelectedPresetId() const;
    // An SQL condition over the preset's metadata rows (alias "metadata")
    // that the pack queries (QueryTypesOfPack, QueryPresetsOfPack) add;
    // empty for none.
    void SetMetadataCondition(std::string condition) { mMetadataCondition = std::move(condition); }
    const std::string& GetMetadataCondition() const { return mMetadataCondition; }

    // --- the result query over the preset database -----------------------
    // The switches and the order of the result list.
    struct ResultOptions
    {
        std::string mSearchText;
        bool mFavoritesOnly = false;
        bool mFavoritesFirst = false;
        bool mFeaturedOrder = false;
        bool mRecentlyOpenedOnly = false;
        bool mUserPresetsOnly = false;
        int32_t mSortKey = kSortByName;
        bool mSortDescending = false;
        int32_t mSecondSortKey = kSortBySoundDesigner;
        bool mSecondSortDescending = false;
    };
    // Sort keys: any other code orders nothing.
    static constexpr int32_t kSortByName = 1;
    static constexpr int32_t kSortByType = 2;
    static constexpr int32_t kSortBySoundDesigner = 3;
    static constexpr int32_t kSortByInstrument = 4;
    static constexpr int32_t kSortByPack = 5;
    static constexpr int32_t kSortByFeatured = 6;
    // One row of the result list.
    using PresetResultRow = JuceVelkaroLib::PresetResultRow;
    // Runs the result query with these options (which are kept) and
    // replaces the result rows; the pending index becomes -1. While an
    // update pass of this controller runs (its writes make every read on
    // the message thread slow) the query and the open columns' matching
    // names run on the query worker instead: the rows and names come in a
    // later message, and only if no other query was asked for meanwhile.
    void filterPresetList(const std::string& searchText, bool favoritesOnly, bool favoritesFirst,
                          bool featuredOrder, bool recentlyOpenedOnly, bool userPresetsOnly, int32_t sortKey,
                          bool sortDescending, int32_t secondSortKey, bool secondSortDescending);
    // The statement filterPresetList runs for options; conditions, when
    // given, gets its conditions (from the first " WHERE " on, the
    // characteristics' HAVING part included). A search's text is not in it:
    // the statement runs with BuildSearchValues(options.mSearchText) bound.
    std::string BuildResultQuery(const ResultOptions& options, std::string* conditions = nullptr) const;
    // The header's switches: they store their argument and reorder the
    // results; they never filter. Without update the rows are shown again
    // as they are, not queried anew.
    void SetFavoritesFirst(bool on, bool update = true);
    void SetFeaturedOrder(bool on, bool update = true);
    // Shuffles the result rows of every query from now on (the seed of the
    // shuffle can be set for tests).
    void SetRandomOrder(bool on) { mRandomOrder = on; }
    void SetRandomSeed(uint32_t seed) { mRandomEngine.seed(seed); }
    // Only the presets of this variation key (empty: any).
    void SetVariationKeyId(std::string key) { mVariationKeyId = std::move(key); }
    // Loads the preset of result row index, which becomes the current row,
    // and tells the toolbar the loader's code. false for an index outside
    // the rows, a row without file or instrument, or a refused load.
    bool LoadResultRow(int32_t index);
    // Loads the first row of the list the last result query makes: at once,
    // or, while that query's rows are still with the query worker, once
    // they come in (not when a newer query has replaced it by then).
    void LoadFirstResultOfQuery();
    // Makes the result of id at path, in row, the current one (loading
    // nothing).
    void SetCurrentResult(const PresetDataId& id, const std::string& path, int32_t row);
    // The name column of the instrument table's row of the preset's
    // instrument (without the generation a display name adds); empty past
    // the table's last row.
    static std::string GetInstrumentBaseName(const PresetDataId& id);
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    const std::string& GetCurrentPresetPath() const { return mCurrentPresetPath; }
    const ResultOptions& GetResultOptions() const { return mResultOptions; }
    const std::vector<PresetResultRow>& GetResultRows() const { return mResultRows; }
    int32_t GetPendingIndex() const { return mPendingIndex; }
    const std::string& GetLastFilterConditions() const { return mLastFilterConditions; }
    // Whether a result query handed to the query worker is still to come in.
    bool HasQueryPending() const { return mQueryWorker->IsPending(); }
    // Every result query, wherever it runs, takes the next number; a worker's
    // rows are installed only while theirs is still the last one.
    uint64_t GetQueryGeneration() const { return mQueryWorker->GetGeneration(); }
    // Sends every result query to the worker, not only those of an update
    // pass (tests and benchmarks of the worker path).
    void SetQueriesOnWorker(bool always) { mQueryWorker->SetAlways(always); }
    // The worker still reads; once false its last reply is in the message
    // queue.
    bool IsQueryWorkerBusy() const { return mQueryWorker->IsBusy(); }
    // Pieces of the query.
    static std::string GetSortExpression(int32_t sortKey);
    virtual std::string GetInstrumentCondition(const std::vector<std::string>& keys,
                                               bool withExclusion) const;
    virtual std::string GetExcludedInstrumentsCondition() const;
    // Leaves out the presets hidden from the browser.
    virtual std::string GetVisibilityCondition() const;
    // The "search_found" column of a search (empty without one): its
    // pattern is the parameter ?1, bound to BuildSearchValues' value.
    static std::string BuildSearchFoundColumn(const std::string& searchText);
    // What a statement holding the search column binds: the LIKE pattern of
    // searchText (its blanks and NUL bytes left out, A-Z lowered, between
    // "%"s, so a typed "%" or "_" is still a wildcard), or nothing without
    // a search.
    static std::vector<Database::Value> BuildSearchValues(const std::string& searchText);
    // distinct: the rows are folded (needed while a join can repeat a preset).
    static std::string BuildResultSelect(const std::string& searchText, bool distinct = true);
    // A uniform permutation of [first, last).
    static void ShuffleResultRows(std::vector<PresetResultRow>::iterator first,
                                  std::vector<PresetResultRow>::iterator last, std::mt19937& engine);

    // --- the filter columns ------------------------------------------------
    PacksController& GetPacksController();
    FilterTypesController& GetFilterTypesController();
    FilterSubtypesController& GetFilterSubtypesController();
    FilterCharacteristicsController& GetFilterCharacteristicsController();
    FilterVariationsController& GetFilterVariationsController();
    FilterTagsController& GetFilterTagsController();
    FilterDesignersController& GetFilterDesignersController();
    // The second banks column: the bank list (user banks only while
    // SetUserBanksOnly is on).
    PacksController& GetBankListController();
    // Gives every column its table, names and flags (and loads the items'
    // descriptions).
    void ConfigureFilterColumns();
    // A column's selection changed: the results are run again.
    void RefreshResults(SmartFilledController& column);
    // The active-filter list and the columns' highlight state (see
    // FilterColumnViews); the list is rebuilt only once a browser view was
    // attached.
    virtual void RebuildFilterViews();
    using ActiveFilterEntry = FilterColumnViews::ActiveFilterEntry;
    const std::vector<ActiveFilterEntry>& GetActiveFilters() const
    {
        return mColumnViews->GetActiveFilters();
    }
    void ClearActiveFilters();
    IFilterColumnView* GetActiveFiltersView() const { return mColumnViews->GetActiveFiltersView(); }
    virtual void ApplyColumnStates();
    // Tells the open column which of its names still lead to presets under
    // the other columns' conditions (run after every result query).
    virtual void UpdateSmartFilledMatchingNames();
    // The statements of the open columns' matching names for a result
    // query whose conditions are resultConditions.
    struct MatchingNamesQuery
    {
        SmartFilledController* mColumn;
        std::string mStatement;
        const char* mLog;
        // What mStatement binds (the search's pattern).
        std::vector<Database::Value> mValues;
    };
    std::vector<MatchingNamesQuery> BuildMatchingNamesQueries(const std::string& resultConditions) const;
    void SetUserBanksOnly(bool on);
    // Deletes the vocabulary rows no preset refers to any more, then
    // reloads the columns; inside a transaction of its own when asked and
    // no background update is running.
    void RefreshFilters(bool useTransaction);
    // The distinct bank names, in creation order, empty banks included: kind
    // 0 factory, 1 user, other all (a factory bank holding only single
    // presets of the multi instrument is left out of 0 and all).
    std::vector<std::string> GetPackNames(int32_t kind) const;
    // Look-ups of the pickers. Key texts are the database's decimal keys,
    // empty when there is no such row.
    std::string GetTypeKeyId(const std::string& type) const;
    std::string GetCharacteristicTypeKeyId(const std::string& type) const;
    // Appends the subtypes of type: those presets use (by lower-case name),
    // then the built-in ones no preset uses; in sound-design mode the
    // built-in ones only. Empty names are dropped.
    void GetSubtypeNames(const std::string& type, std::vector<std::string>& names) const;
    // The characteristics presets of this product's kind use, grouped by
    // characteristic type ("Vintage Factory" first, then by lower-case
    // name), followed by every built-in one still missing; in sound-design
    // mode the built-in table as it is.
    virtual void GetCharacteristicsByType(std::map<std::string, std::vector<std::string>>& byType) const;
    virtual void GetCharacteristicNames(std::vector<std::string>& names) const;

    // The conditions of one query: the base ones go to the stream, the
    // columns' and the others to these texts.
    struct FilterConditionTexts
    {
        std::string mPacks, mTypes, mCharacteristics, mInstruments, mVariations, mDesigners, mSearch, mJoins;
    };
    void BuildFilterConditions(const std::string& searchText, std::ostringstream& stream,
                               FilterConditionTexts& texts, bool columnsOff) const;
    // Conditions listing one preset for each combination of type, pack,
    // designer and variation among the presets the given ones select, or
    // those conditions themselves when the list would be long.
    std::string RepresentativePresetsCondition(const std::string& joins, const std::string& conditions) const;
    // The same on database, on any thread; cancelled stops the scan (its
    // answer then matters to nobody).
    static std::string RepresentativePresetsCondition(Database& database, const std::string& joins,
                                                      const std::string& conditions,
                                                      const std::atomic<bool>* cancelled)
    {
        return FilterColumnReloads::RepresentativePresetsCondition(database, joins, conditions, cancelled);
    }
    static constexpr std::size_t kMostRepresentativePresets = FilterColumnReloads::kMostRepresentativePresets;

    // The loaded preset's name, against which browse results are starred.
    void SetLoadedPresetName(const std::string& name) { mLoadedPresetName = name; }
    const std::string& GetLoadedPresetName() const { return mLoadedPresetName; }

    // The spoken feedback of browsing, loading and hardware edits, made on
    // first use on the message thread; it speaks while mSpeechOn is set.
    ITextToSpeechManager& GetTextToSpeechManager() { return mSpeech.GetTextToSpeechManager(); }
    void SetTextToSpeechManager(std::unique_ptr<ITextToSpeechManager> manager);

    // The browser's dialogs that, while one shows, keep the controller
    // keyboard from browsing (null: none). Forgotten with the views.
    void SetBlockingPopups(juce::Component* first, juce::Component* second);
    bool IsPopupShowing() const;

    // The browser view shows and hides its speech settings menu on these;
    // the keyboard's speech menu emits them.
    boost::signals2::signal<void()>& mOpenSpeechMenuSignal = mSpeech.mOpenSpeechMenuSignal;
    boost::signals2::signal<void()>& mCloseSpeechMenuSignal = mSpeech.mCloseSpeechMenuSignal;

    // Browsing state the plug-in object writes and reads. The speech's
    // switch and prefix are kept by BrowserSpeech.
    bool mValidateHeld = false;
    bool mPreviousHeld = false;
    bool mNextHeld = false;
    bool mLiveTabHeld = false;
    bool mPart1TabHeld = false;
    bool mPart2TabHeld = false;
    bool mFilterBrowsing = false;
    bool mFilteringModeSelectable = false;
    bool& mSpeechOn = mSpeech.mSpeechOn;
    std::string& mSpokenPrefix = mSpeech.mSpokenPrefix;
    bool& mSpokenPrefixChanged = mSpeech.mSpokenPrefixChanged;

    // --- variations, featured presets, descriptions, edits ----------------
    // The variation table the rows are written with (the catalogue's by
    // default); set it before the first pass.
    void SetVariationTable(InstrumentVariationMap table);
    // The Variations key of a variation index of instrument (see
    // PresetIndexWriter::ResolveVariationKey).
    int64_t ResolveVariationKey(int32_t index, uint32_t instrument, bool write);
    // Makes the variation rows of every catalogue instrument the index
    // holds, and looks the browser's variation name up: its key narrows the
    // results (none when the name is empty or unknown, logged then).
    void CheckVariationsOnDB();
    void SetVariationName(std::string name);
    const std::string& GetVariationName() const { return mVariationName; }
    const std::string& GetVariationKeyId() const { return mVariationKeyId; }
    // Rewrites the variation key (and for instrument 7 the mode) of the row
    // at path from the preset's selector parameter; an unreadable file
    // changes nothing.
    void UpdatePresetVariation(const std::string& path);
    // Message thread, where the tick has nothing left to wait for: sleeps
    // until the shared file is written (the watch is set up at the first
    // call on the message thread), or polls every kDatabaseTimerMs where no
    // watch can be set up.
    void RestDatabaseWatch();
    // Message thread: the watch saw the shared file written.
    void OnDatabaseFileChanged();
    // Timer 0 (after each write to the shared file, or every 5 s where
    // writes cannot be watched): once this controller's pass or another
    // instance's has ended, or the shared counter moved, or a repair changed
    // rows, the variation key, the filter columns and the results are
    // refreshed; the end of a pass also runs the legacy playlist import.
    void OnDatabaseTimer();
    // Timer 2, started by the end of every pass: the legacy playlist import.
    void ImportPlaylistLegacy();
    // Message thread: another instance's pass has released the update (its
    // counter read as `counter`): the columns, the results and the playlists
    // follow what it wrote.
    void TakeSharedUpdateEnd(const std::string& counter);
    static constexpr int kLegacyImportTimer = 2;
    static constexpr const char* kMyPlaylistNode = "My Playlist";
    static constexpr int kLegacyImportTimerMs = 20;
    // Message thread. Set once the playlists have been read from their
    // file; ahead: read by ReadPlaylistsNow before the pass's end came to
    // read them, which then leaves them as they are.
    bool mPlaylistsRead = false;
    bool mPlaylistsReadAhead = false;
    // Attaches the preset browser view (a null one throws "Failed to load
    // preset browser"): its descendant "Playlist Filter" becomes the
    // playlist view, and the filter columns bind their views in it. Both are
    // forgotten when the views detach (SetViewsAttached(false)).
    void SetPresetBrowser(DeclarativeUI::SmartComponent* view);
    DeclarativeUI::SmartComponent* GetPresetBrowser() const { return mPresetBrowserView; }
    // Set while the result list is being rebuilt, so that a rebuild asked
    // for meanwhile (a tool refreshing the list) is not started again.
    bool mRefreshingResultList = false;
    // What the attached view does to rebuild its result rows from
    // GetResultRows (keeping the selection or not) and to show their count;
    // none while no view is attached.
    std::function<void(bool)> mResultListRefresher;
    std::function<void()> mResultCountRefresher;
    // Rebuilds the view's result list, unless a rebuild is under way.
    void RefreshResultList(bool keepSelection);
    virtual void RefreshResultCount();
    // The result rows become rows (a selection made elsewhere, such as the
    // sound-design tool's parameter filter); nothing is pending after it.
    void SetResultRows(std::vector<PresetResultRow> rows);
    DeclarativeUI::SmartComponent* GetPlaylistView() const { return mPlaylistView; }
    // The timer's repairs: instrument rows without category written again,
    // rows of invalid variations re-read. True when it changed anything.
    bool RunTimerRepairs();
    // The key of the row stored at path exactly; throws
    // std::invalid_argument when there is none.
    int64_t RequirePresetKey(const std::string& path) const;

    // The identity of a row, filled from the database (the defaults when no
    // row has the key or path).
    PresetDataId GetPresetIdByKey(uint32_t key) const { return mInfoEdits->GetPresetIdByKey(key); }
    PresetDataId GetPresetIdByPath(const std::string& path) const
    {
        return mInfoEdits->GetPresetIdByPath(path);
    }
    // The preset information panel's edits (PresetInfoEdits). Whether the
    // edit may be applied to the shown presets; false with the reason in
    // message. Writes nothing.
    bool UpdatePresetsInfo(const PresetInfoFields& edit, const PresetInfoFields& shown,
                           std::string& message) const
    {
        return mInfoEdits->UpdatePresetsInfo(edit, shown, message);
    }
    // Applies an accepted edit to the preset of key: the new file is
    // written whole beside or instead of the old one (never over another
    // preset), the old one goes only once the new one is there, and the row
    // follows only a written file. False, with the file and the row as they
    // were, on any failure (each logged).
    bool updatePreset(const PresetInfoFields& edit, const std::string& key, bool writeComment,
                      bool syncCharacteristics, bool syncTags)
    {
        return UpdatePresets(edit, {key}, writeComment, syncCharacteristics, syncTags, nullptr).Succeeded();
    }
    // What one save of several presets came to.
    using PresetsUpdate = PresetInfoEdits::PresetsUpdate;
    // updatePreset over every key as one save (see PresetInfoEdits).
    PresetsUpdate UpdatePresets(const PresetInfoFields& edit, const std::vector<std::string>& keys,
                                bool writeComment, bool syncCharacteristics, bool syncTags,
                                const std::function<bool(Database&)>& links)
    {
        return mInfoEdits->UpdatePresets(edit, keys, writeComment, syncCharacteristics, syncTags, links);
    }
    // The key of the named row, added when missing; 0 for an empty name (for
    // a subtype: an empty type name).
    int64_t GetOrAddSoundDesignerKey(const std::string& name)
    {
        return mInfoEdits->GetOrAddSoundDesignerKey(name);
    }
    int64_t GetOrAddTypeKey(const std::string& name) { return mInfoEdits->GetOrAddTypeKey(name); }
    int64_t GetOrAddSubtypeKey(const std::string& subtype, const std::string& type)
    {
        return mInfoEdits->GetOrAddSubtypeKey(subtype, type);
    }
    // The result list's header: the third column's content (0 designer,
    // 1 pack, 2 instrument) replaces a designer, pack or instrument sort
    // key; a click on a column sorts by it first.
    void SetColumn2Type(int32_t column, uint32_t content, bool update);
    void SortByColumn(int32_t column, uint32_t content, bool ascending);
    // The row with the pack and name of id (the hint first), one of its own
    // kind (factory or user) before one of the other; -1 when none.
    int32_t FindResultRow(const PresetDataId& id, int32_t hint) const;
    // The toolbar's steps: through the playlist while one of its entries is
    // selected (-1 then), else to the next or previous result row with a
    // file, which becomes current (not loaded); its index, or -1 past the
    // ends.
    virtual int32_t SelectNextResult();
    virtual int32_t SelectPreviousResult();
    uint64_t CountAllPresets() const;
    uint64_t CountInstrumentPresets() const;
    // <presets root>/<product>/"Factory"/"Factory"/"Default".
    std::string GetDefaultPresetPath() const;
    // The result list's click (loads the row and counts the click) and
    // favourite star of a row.
    void OnResultClicked(int32_t row);
    void OnResultFavoriteChanged(int32_t row, bool favorite);
    // A key pressed in the result list, offered here first: while a
    // playlist entry is selected, Up and Down select the nearest earlier or
    // later preset of that playlist (true, also when there is none);
    // false for every other key and outside a playlist.
    bool HandleKeyPress(const juce::KeyPress& key);

protected:
    // Stops the timers, the index watch, the scan and the query workers and
    // waits for a call of theirs under way; none starts afterwards. The
    // destructor calls it; a derived class whose overrides they may call
    // calls it first in its own destructor, before its members go and
    // while the calls still find its overrides. Calling it again does
    // nothing more.
    void StopBackgroundWork();

private:
    // The instrument condition of the console's name look-ups: of the one
    // instrument, or of all the browser's for 0, with the excluded ones.
    std::string ConsoleInstrumentCondition(uint32_t instrument) const;
    // Keyboard browsing ended; {name, pack} of the preset shown as current.
    std::pair<std::string, std::string> EndBrowsingAndNameCurrent();
    // The spoken prefix becomes prefix (marked changed when it differs),
    // then name is spoken.
    void Announce(const std::string& prefix, const std::string& name) { mSpeech.Announce(prefix, name); }
    // The whole steps of a browse move: step, plus one each time the summed
    // fractions pass 0.55 either way.
    int32_t TakeBrowseSteps(int32_t step, float fraction);
    // Where a move from from (-1: no place, taken as the first entry) lands
    // in a list of count entries: past either end it goes round to the
    // other. -1 for an empty list.
    static int32_t StepWithinList(int32_t from, int32_t move, int32_t count);
    // Moves the highlighted preset of results by move (see BrowsePresets);
    // false when nothing is highlighted afterwards.
    bool MoveHighlightedPreset(const std::vector<PresetDataId>& results, int32_t move);
    // The attached browser window selects the highlighted preset's row and
    // scrolls it into view: the keyboard's cursor is what the list shows.
    void RevealHighlightedPreset();
    // Every preset of the browser's instruments under the variations
    // column, the hundred opened last only when asked.
    std::vector<PresetDataId> GetOfferedPresets(bool recentlyOpenedOnly) const;
    // The browser element named name, when a browser is attached.
    juce::Component* FindNavigationViewItem(const std::string& name) const;
    // The browsing context of the tree alone (see GetBrowsingContext).
    HardwareDisplayName GetTreeContext(bool* labelIsCurrent) const;
    // The filter encoder in playlist mode: between the playlists.
    HardwareDisplayName StepPlaylistFilter(int32_t steps);
    // Reads the filter columns now when the types column lists nothing yet.
    void ReadUnreadColumns();
    // In playlist mode: the highlight one preset entry on or back (by the
    // sign of steps), the playlists' headers passed over, into the next or
    // the previous playlist too; at either end it stays. Nothing is loaded.
    void StepPlaylistEntry(int32_t steps);
    // In playlist mode: loads the highlighted entry unless it is a header.
    void LoadHighlightedPlaylistEntry();
    // In playlist mode: loads the preset entry after (or before, by the sign
    // of step) the selected one, the playlists' headers passed over; at
    // either end nothing. The record is {playlist, numbered entry}.
    std::pair<HardwareDisplayName, bool> StepPlaylistSelection(int32_t step);
    // The timed selection: started anew to load the highlighted preset 10 ms
    // later. A second request while it runs must not cancel the load the
    // first one asked for, so it only moves the load later.
    void ToggleSelectionTimer();
    // After the filter narrowed: the highlighted preset is one of the results.
    void KeepHighlightInResults();
    using IndexedPreset = PresetIndexLookups::IndexedPreset;
    using Index = PresetIndexLookups::Index;
    // The rows a query passes, ordered by lower-case name (ties by file).
    // With browserFilters, also the variation filter (when a variation key
    // is known) and the metadata condition.
    Index SelectRows(int32_t factoryKind, int32_t mode, uint32_t instrument, const std::string& pack,
                     const std::string& type, bool browserFilters = false) const;
    // withMetadata joins each preset's metadata rows as "metadata".
    Index QueryRows(const std::string& condition, const std::vector<Database::Value>& values,
                    bool withMetadata = false) const;
    // The update pass's roots: the presets folder (factory and user presets)
    // and the shipped folder (factory only).
    std::vector<PresetFolderRoot> GetPresetRoots() const;
    void StopScan();
    void RemoveScratchFolder();
    // The pass on the background thread, bracketed by its claim.
    void RunUpdatePass(std::vector<PresetFolderRoot> roots, std::vector<uint32_t> instruments);
    // Its steps: the index brought up to date with the roots' files (a
    // walk of each kind folder of each instrument, the rows whose file is
    // gone, the found presets written in batches), and the claim released
    // and the waiters told, on every way out.
    struct UpdatePass;
    void UpdateIndexFromFolders(Database& database, const std::vector<PresetFolderRoot>& roots,
                                const std::vector<uint32_t>& instruments);
    void WalkKindFolder(UpdatePass& pass, const std::filesystem::path& root,
                        const std::filesystem::path& kindFolder, uint32_t instrument, bool factory);
    void FindGoneRows(UpdatePass& pass, const std::vector<PresetFolderRoot>& roots);
    void WriteFoundPresets(Database& database, PresetIndexWriter& writer, const UpdatePass& pass,
                           const std::function<void()>& heartbeat);
    void ReleaseUpdateClaim(std::unique_ptr<Database>& own);
    // Raises the shared "UpdateCounter" by one under a write lock.
    void IncrementUpdateCounter(Database& database);
    std::vector<uint32_t> GetInstrumentIds() const;
    // Where the highlighted and the loaded preset stand in results; -1
    // when they are none of them.
    int32_t HighlightedPosition(const std::vector<PresetDataId>& results) const;
    int32_t CurrentPosition(const std::vector<PresetDataId>& results) const;
    std::pair<HardwareDisplayName, bool> StepLoadedPreset(int32_t step, bool wrap);
    // Loads through the preset manager; false (logged) when it could not.
    bool LoadBrowsedPreset(const PresetDataId& id);

    // The pass's steps after the scans, on the pass's connection.
    void UpdatePresetsVariations(Database& database);
    DeclarativeUI::SmartComponent* mPresetBrowserView = nullptr;
    IPresetBrowserView* mBrowserWindow = nullptr;
    DeclarativeUI::SmartComponent* mPlaylistView = nullptr;
    // False (nothing changed) for a row without file or instrument.
    bool MakeResultRowCurrent(std::size_t index);
    bool StepPlaylist(bool forward);
    // Read by the pass's thread; written only before a pass.
    InstrumentVariationMap mVariationTable = InstrumentVariations();
    std::string mVariationName;

    std::string mDatabasePath;
    ResultOptions mResultOptions;
    std::vector<PresetResultRow> mResultRows;
    int32_t mPendingIndex = -1;
    // The worker's query whose first row is loaded once it comes in; 0 for
    // none.
    uint64_t mLoadFirstOfQuery = 0;
    int32_t mCurrentIndex = -1;
    std::string mCurrentPresetPath;
    bool mRandomOrder = false;
    std::mt19937 mRandomEngine{std::random_device{}()};
    std::string mVariationKeyId;
    std::string mMetadataCondition;
    std::string mLastFilterConditions;
    // The next keystroke of a search narrows the rows listed.
    SearchNarrowing mNarrowing;
    // The result query of mResultOptions on the message thread's connection.
    void RunResultQueryNow();
    // The result query of mResultOptions, numbered generation, handed to
    // the query worker.
    void SubmitResultQuery(uint64_t generation);
    // A worker's rows and matching names, still the last ones asked for.
    void InstallQueryReply(ResultQueryWorker::Reply& reply);
    // The workers' replies reach the controller through this; the
    // destructor closes it.
    BrowserReplyChannel mReplies{*this};
    // The result queries' numbering and worker; made with mModel
    // (MakeModelCollaborators).
    std::unique_ptr<ResultQueryWorker> mQueryWorker;
    // The project store before the playlists: their module points at them.
    std::unique_ptr<ProjectController> mProjectController;
    std::unique_ptr<PlaylistController> mPlaylistController;
    BrowserToolbarPreset* mToolbarView = nullptr;
    std::string mShippedPresetsFolder;
    IPresetManager* mPresetManager;
    std::vector<std::string> mInstrumentNames;
    bool mDatabaseExisted = false;
    std::atomic<bool> mPopulating{false};
    bool mViewsAttached = false;
    bool mUpdatingResults = false;
    float mBrowseAccumulator = 0.0f;
    std::string mSearchText;
    NavigationNode mNavigationRoot;
    // The level navigation stands on; null outside the tree.
    NavigationNode* mCurrentNode = nullptr;
    bool mIsEffectProduct = IsEffectProduct();
    std::string mLoadedPresetName;
    std::optional<PresetDataId> mHighlightedPreset;
    // The row the highlighted preset was last selected on, -1 for none.
    int32_t mHighlightShownRow = -1;
    std::optional<PresetDataId> mCurrentPreset;
    std::array<juce::Component::SafePointer<juce::Component>, 2> mBlockingPopups;

    // The database of the index; with no file given, a private one in a
    // scratch folder that goes with the controller.
    std::string mScratchFolder;
    std::unique_ptr<PresetBrowserModel> mModel;
    // The read-only look-ups over mModel's index; made and dropped with it.
    std::unique_ptr<PresetIndexLookups> mLookups;
    // The information panel's edits on mModel's connection; made and
    // dropped with it (MakeModelCollaborators).
    std::unique_ptr<PresetInfoEdits> mInfoEdits;
    void MakeModelCollaborators();

    // Held by every write transaction of this controller, the pass's batches
    // included: a save waits for one batch at most instead of polling
    // SQLite's lock while the pass takes it again and again.
    std::mutex mWriteMutex;
    mutable std::mutex mIndexMutex;
    // The pass's repairs: they write with mVariationTable under mWriteMutex.
    PresetIndexRepairs mRepairs{mVariationTable, mWriteMutex};
    // Its rename writes the rows under the lock of every write.
    friend class PacksController;
    std::unique_ptr<PresetBrowserFilterColumns> mFilterColumns;
    // The columns' views and the active-filter list over them.
    std::unique_ptr<FilterColumnViews> mColumnViews;
    // The columns' reloads; they read apart from the result queries (a
    // result query asked for meanwhile does not cancel one). Made with
    // mModel (MakeModelCollaborators).
    std::unique_ptr<FilterColumnReloads> mColumnReloads;
    bool mUserBanksOnly = false;
    mutable std::condition_variable mScanEnded;
    // Files saved while a pass runs: the pass never removes their rows, even
    // when it walked their folder before the file came.
    std::set<std::string> mRecordedDuringScan;
    bool mScanRunning = false;
    std::atomic<bool> mCancelScan{false};
    std::atomic<bool> mDatabaseChanged{false};
    // The end of this controller's own pass refreshes the columns on one
    // tick of timer 0 and the results on the next: the two in one message
    // held the message thread for their sum. Message thread only.
    bool mResultsAfterPassPending = false;
    // Set while this controller waits for another instance's pass.
    std::atomic<bool> mWaitingForUpdate{false};
    std::string mLastUpdateCounter = "0";
    // The database's change stamp before the last watch tick that found
    // nothing to do; empty when the last tick had work. A tick over the
    // same stamp reads only the stamp.
    std::string mQuietWatchStamp;
    // The watch of the shared file's writes; null until the tick first
    // rested on the message thread, or where the index is a private file.
    std::unique_ptr<Platform::FileChangeWatch> mDatabaseWatch;
    bool mDatabaseWatchTried = false;
    // The pass's thread is started, tested and joined by the thread that
    // creates or destroys the controller and by the message thread's timer:
    // always under this lock, so it is never joined twice.
    std::mutex mScanThreadMutex;
    // Held by every timer callback and by the destructor while it stops the
    // timers: an instance torn down off the thread that runs its timers (a
    // host thread that is not the message thread) waits for a callback
    // already running, and a late one sees mTimersStopped and does nothing.
    std::recursive_mutex mTimerCallbackMutex;
    bool mTimersStopped = false;
    std::thread mScanThread;
};

// The names the preset information panel shows for the playlists'
// selection: {playlist, file name of the entry's preset}; both empty
// without a selection, "No preset" for a placeholder or an entry without
// preset, an empty file name for an entry past its playlist's presets.
std::pair<std::string, std::string> GetPlaylistSelectionNames(const PlaylistController& playlists);

} // namespace Velkaro::JuceVelkaroLib
