#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basictools/AtomicFile.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "jucevelkarolib/src/presetbrowser/Database.h"

namespace Velkaro::JuceVelkaroLib
{

class IPresetManager;
class PresetBrowserController;
class PresetData;
class ProjectController;

// One playlist: its place, its name and its entries' files.
// The current entry's record, and one entry of a playlist: its index as
// stored (-1 when no entry is current), its preset's name and its file.
struct PlaylistPresetEntry
{
    int32_t mIndex = -1;
    std::string mName;
    std::string mFilePath;

    bool operator==(const PlaylistPresetEntry&) const = default;
};

// One playlist: its place, its name, its notes and its entries in index
// order (mFilePaths holds the same entries' files, for the readers that
// need no more).
struct PlaylistInfo
{
    int32_t mIndex = 0;
    std::string mName;
    std::string mNotes;
    std::vector<std::string> mFilePaths;
    std::vector<PlaylistPresetEntry> mEntries;

    bool operator==(const PlaylistInfo&) const = default;
};

// One row of the flat entry list: a playlist's placeholder (its header) or
// one of its presets.
struct PlaylistRow
{
    bool mPlaceholder = false;
    int32_t mPlaylistIndex = 0;
    std::string mPlaylistName;
    // Counts from 1 within the playlist; mEntryIndex is the index stored.
    int32_t mNumber = 0;
    int32_t mEntryIndex = 0;
    std::string mFilePath;
    std::string mName;
};

// The playlists of the browser's instrument: kept in the preset database
// (its own connection on the browser's file), mirrored into the concert file
// of the playlist folder, and held in memory as playlists and as the flat
// entry list the views show. Every change goes to the database first, in one
// transaction whose statements are all checked (a failure rolls it back and
// changes nothing), then the model is read back, the file rewritten and the
// listeners told. Each entry's preset is a private copy in a folder of ten
// hexadecimal digits inside its playlist's folder; no stored or read name
// ever leads out of the playlist folder. Message thread only.
class PlaylistController
{
public:
    // A view of the playlists (the playlist panel, the live panel), told in
    // the order the views were added.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // After a rebuild of the model from the database that changed the
        // number of playlists (or the first one).
        virtual void OnPlaylistsReloaded() {}
        // After a rebuild of the model from the database that kept the
        // number of playlists: the playlists at the indices changed (sorted;
        // their name, notes or entries), every other one is equal to what it
        // was. A view that shows every playlist in full may rebuild only
        // those; by default it rebuilds everything.
        virtual void OnPlaylistsChanged(const std::vector<int32_t>& /*changed*/) { OnPlaylistsReloaded(); }
        // At the end of every accepted selection, with the selected row (-1:
        // none).
        virtual void OnCurrentRowChanged(int32_t /*row*/) {}
        // During an accepted selection that leaves a row selected, before
        // the keyboard's display and OnCurrentRowChanged.
        virtual void AutoScrollToIndex(int32_t /*row*/) {}
        // The highlight moved without a selection; -1 after a selection of
        // -1 took it away with the selected row.
        virtual void OnHighlightChanged(int32_t /*row*/) {}
        // A selection loaded another entry over the playing one's unsaved
        // edits, which the bypassed autosave did not keep; entryName is the
        // entry left.
        virtual void OnEditsDropped(const std::string& /*entryName*/) {}
    };
    using IView = IListener;

    static constexpr const char* kConcertFileName = "plugin.concert.xml";
    static constexpr const char* kAutosaveBypassPreference = "BypassPlaylistPresetAutosave";
    static constexpr int32_t kMaxPresetsPerPlaylist = 128;
    // Folders of the playlist folder that other operations use for their
    // scratch work (a bundle being unpacked, a playlist being renamed): no
    // playlist may take these names.
    static constexpr const char* kUnpackFolderName = "tmp";
    static constexpr const char* kRenameFolderName = "__TMP__";
    static constexpr const char* kEntryFolderModel = "%%%%%%%%%%";

    // Throws CException without a browser controller. The playlist folder is
    // made when missing, and the concert file in it (an empty list of
    // playlists) when missing and the database holds no playlists of the
    // instrument either (they would be lost when the empty file is read); a
    // folder or file that cannot be made is logged and the playlists stay
    // empty.
    PlaylistController(IPresetManager* presetManager, PresetBrowserController* browser,
                       std::string playlistFolder, std::string concertFile, std::string instrument);
    virtual ~PlaylistController();
    PlaylistController(const PlaylistController&) = delete;
    PlaylistController& operator=(const PlaylistController&) = delete;

    virtual bool HasFixedPlaylists() const { return false; }
    virtual int GetMaxPlaylistCount() const { return -1; }
    virtual int GetMaxPresetsPerPlaylist() const { return kMaxPresetsPerPlaylist; }
    // The word the views use for an entry: "Song", "Songs".
    virtual std::string GetItemName(bool plural) const { return plural ? "Songs" : "Song"; }
    // "Untitled Song" (or a free variant of it) as the last playlist.
    virtual bool CreateUntitledPlaylist();

    Database& GetDatabase() { return *mDatabase; }
    PresetBrowserController* GetBrowser() const { return mBrowser; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    const std::string& GetInstrument() const { return mInstrument; }
    const std::string& GetPlaylistFolder() const { return mPlaylistFolder; }
    const std::string& GetConcertFile() const { return mPlaylistXmlFilePath; }
    const std::vector<PlaylistInfo>& GetPlaylists() const { return mPlaylists; }
    int32_t GetPlaylistCount() const { return static_cast<int32_t>(mPlaylists.size()); }
    // The playlist at index; an empty record (logged) for any other index.
    const PlaylistInfo& GetPlaylist(int32_t index) const;
    const std::vector<PlaylistRow>& GetEntries() const { return mRows; }
    int32_t GetCurrentPlaylistIndex() const { return mCurrentPlaylist; }
    void SetCurrentPlaylistIndex(int32_t index) { mCurrentPlaylist = index; }
    int32_t GetSelectedEntry() const { return mCurrentRow; }
    int32_t GetHighlightedEntry() const { return mHighlightedEntry; }
    // Whether the current entry is being selected again at its row after
    // the playlists changed around it: it is the same entry, so a view that
    // follows the current entry stays where the musician left it.
    bool IsReselectingCurrent() const { return mReselecting; }

    // A view added twice is told once.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    void AddView(IView* view) { AddListener(view); }

    // Makes entry the selected one and, unless highlightOnly, loads its
    // preset through the browser (the entry playing already is not loaded
    // again). A header row is never selected: the selection stays where it
    // is, highlighted again. A highlight-only selection with skipAutosave
    // follows a preset that plays already, which then counts as playing;
    // one without it only moves the selection, and the entry is loaded when
    // asked for again. -1 clears the selection and the highlight and loads
    // nothing. An index outside the list, or a call from inside a
    // selection, changes nothing. Before the selection leaves its row, and
    // before a load replaces the preset playing, a modified playing preset
    // is saved into its own entry's file unless skipAutosave or the
    // preference kAutosaveBypassPreference (absent or 1) says not to. The
    // highlight follows the selection; the views scroll to a selected row,
    // the controller keyboard's display shows it (its playlist over its
    // numbered label) and the plug-in's browsing parameter takes its row.
    // false when the call was refused.
    bool SelectPreset(int32_t entry, bool highlightOnly, bool skipAutosave);
    // SelectPreset on the first entry whose file is path; false when none.
    bool SelectPresetByPath(const std::string& path, bool highlightOnly, bool skipAutosave);
    // SelectPreset on the first preset entry named name; false when none.
    bool SelectPresetByName(const std::string& name, bool highlightOnly, bool skipAutosave);
    bool IsPlaylistPresetAutosaveBypassed() const;
    void SetPlaylistPresetAutosaveBypassed(bool bypass);
    // A program change: loads the n-th preset (from 0) of the current
    // playlist and the ones after it, placeholders passed over; false when
    // there is no such preset or nothing could be loaded.
    bool SelectByProgramNumber(int32_t n);
    // The entry whose file is path; -1 when none.
    int32_t FindPresetIndex(const std::string& path) const;
    // The selected entry (its stored index, name and file); mIndex 0 and
    // empty texts when no entry is selected or the row selected is no entry.
    PlaylistPresetEntry GetCurrentPresetInfo() const;
    // The file of the entry whose preset plays, while that entry is still
    // listed; empty otherwise. What a save of the playing playlist preset
    // writes into.
    std::string GetPlayingPresetPath() const;
    // Reads the instrument's playlists and their entries from the database,
    // rewrites the concert file, tells the listeners (OnPlaylistsChanged
    // with the playlists that differ when their number stayed, otherwise
    // OnPlaylistsReloaded) and selects the entry of the file that was
    // selected again at its row, as SelectPreset with highlightOnly does
    // (nothing loaded; none selected when the file is no longer listed).
    // Nothing while a selection or the filling from the file runs.
    void LoadFromDatabase();
    // Takes the playlist presets at paths out of their playlist (the later
    // entries move up), out of the database and, with their entry folder in
    // the playlist folder, off the disk; then reloads the playlists. Stops
    // at the first path without key, playlist or index (logged; false).
    bool RemovePresetFromPlaylists(const std::vector<std::string>& paths);

    // --- playlists ----------------------------------------------------------
    // A new playlist at index (outside 0..count: last), its folder made.
    // makeUnique replaces a taken name by the first free "name (n)". false,
    // with nothing changed, for a name the item check refuses, a scratch
    // folder's name, a name taken (case of A-Z ignored) or clashing with
    // something in the playlist folder, a failing statement or a folder that
    // cannot be made.
    bool CreatePlaylist(const std::string& name, int32_t index, bool makeUnique);
    // Deletes the playlists at these indices (sorted in place), their entries,
    // their presets' rows and their folders; the later playlists move up.
    void DeletePlaylists(std::vector<int32_t>& indices);
    bool DeleteAllPlaylists();
    void SetPlaylistNotes(int32_t index, const std::string& notes);
    // Gives the playlist at index the name: its row and the stored paths of
    // its presets in one transaction, its folder in one rename. On refusal
    // message is what to tell the user (the item check's message, or one of
    // the three below) and nothing has changed.
    static constexpr const char* kPlaylistNameSame = "The playlist name is the same.";
    static constexpr const char* kPlaylistNameUsed = "This playlist name is already used.";
    static constexpr const char* kPlaylistNotRenamed = "The playlist could not be renamed.";
    bool RenamePlaylist(int32_t index, const std::string& name, std::string& message);
    // Moves the playlist at from to index to, the ones between moving up or
    // down by one; false, with nothing changed, for an index out of range or
    // a failing statement.
    bool MovePlaylist(int32_t from, int32_t to);
    // Empties the model and removes every playlist of the instrument and all
    // their entries from the database, with the rows of the presets that no
    // playlist of keep lists any more (their full paths compared). Nothing
    // on disk changes. false, with the database unchanged, when a statement
    // fails.
    bool CleanMissingPresets(const std::vector<PlaylistInfo>& keep);

    // --- entries --------------------------------------------------------------
    // Copies the presets into playlist playlistIndex (negative: the last one)
    // from entry position on (outside 0..count: appended); nothing when the
    // playlist would hold more than GetMaxPresetsPerPlaylist entries.
    void AddPresetsToPlaylist(const std::vector<PresetData>& presets, int32_t playlistIndex,
                              int32_t position);
    // Gives the preset of entry entryIndex of playlist playlistIndex the
    // name newName: its file is written again under that name in its own
    // folder (pending edits of the current entry saved first), its database
    // row follows, the playlists are reloaded with the same row current,
    // and the old file is removed afterwards by a clean-up task of its own
    // that retries for a while. True when the preset now bears the name
    // (also when it already did). False, with the old file and the database
    // as they were, for indices out of range, a name the item check
    // refuses, a file of that name already there, an unreadable or
    // unwritable file or a failing statement (the new file is then removed
    // again).
    bool RenamePreset(int32_t playlistIndex, int32_t entryIndex, const std::string& newName);
    // Reads the preset files and adds the readable ones.
    void DropInConcert(const std::vector<std::string>& paths, int32_t playlistIndex, int32_t position);
    // Moves one entry within its playlist or into another one (its files
    // copied there first; toIndex outside the entries: last).
    void MovePreset(int32_t fromPlaylist, int32_t fromIndex, int32_t toPlaylist, int32_t toIndex);

    // --- bundles ------------------------------------------------------------------
    // Around packing a copy of the playlist folder (folder holds its
    // concert file and one folder per playlist): each preset's samples are
    // stored beside it and its element marked, or, after unpacking, put in
    // the user's samples folder again and the preset repaired.
    void PrepareForExport(const std::string& folder);
    // false (logged) when the playlist file is missing or unreadable, or a
    // marked entry lies outside the folder or cannot be repaired.
    bool PrepareForImport(const std::string& folder);
    // Adds every playlist of the bundle (a ZIP archive of one folder named
    // like the bundle file) after the instrument's own, names made unique;
    // entries of another instrument or unreadable are left out (logged). A
    // playlist whose importable entries do not all fit takes none of them.
    // Entries are read, written and added one at a time, each preset parsed
    // once, with one reload at the end. The bundle is unpacked into a
    // private scratch folder that is removed on every way out. True when
    // everything was imported.
    bool ImportPlaylist(const std::string& bundlePath);

    // --- the concert file -------------------------------------------------------
    bool SaveToFile();
    static bool ParseFromFile(const std::string& path, std::vector<PlaylistInfo>& playlists);
    // Copies the file to path + ".bck_" + a local time stamp (a further
    // "_n" when that backup exists already); the backup's path, empty when
    // nothing was copied.
    static std::string BackupFile(const std::string& path);
    // Makes the database's playlists those of the concert file.
    void InitFromFile();
    bool IsInitializedFromFile() const { return mInitializedFromFile; }
    void SetSinglePlaylistMode(bool single) { mSinglePlaylistMode = single; }
    bool IsSinglePlaylistMode() const { return mSinglePlaylistMode; }

    // --- utilities -------------------------------------------------------------
    // The model with every "%" replaced by a random lower-case hex digit.
    static std::string MakeUniqueName(const std::string& model);
    static std::string AppendSeparator(const std::string& path);
    // Saves the playing entry's preset into that entry's own file when it
    // has unsaved changes; nothing when no listed entry plays or the preset
    // playing is no playlist preset.
    void AutosaveCurrentPreset();
    // Whether name may become a playlist, and its folder under the playlist
    // folder: the item check, no scratch name, and nothing of that name
    // (case of A-Z ignored) in the folder unless it is that very folder.
    bool IsUsablePlaylistName(const std::string& name) const;

private:
    // SelectPreset; reload loads the entry's preset even when it is loaded.
    bool SelectEntry(int32_t entry, bool highlightOnly, bool skipAutosave, bool reload);
    // SelectEntry of the current entry at its new row, highlighting only,
    // with IsReselectingCurrent set meanwhile.
    void ReselectCurrent(int32_t entry);
    void RebuildEntries();
    void NotifyReloaded();
    // The indices of the playlists of loaded that differ from the model's;
    // false when the number of playlists differs.
    bool FindChangedPlaylists(const std::vector<PlaylistInfo>& loaded, std::vector<int32_t>& changed) const;
    // Tells every view still added, in order; a view may remove itself
    // (or another) meanwhile.
    template <typename Call> void NotifyViews(Call call);
    // The selected row on the controller keyboard's display.
    void ShowSelectionOnHardware();
    // The Playlists key and name of the playlist at index; false when the
    // statement fails or finds none.
    bool FindPlaylistRow(int32_t index, int64_t& key, std::string& name);
    // Filled by LoadFromFileIntoDB; true when anything was not taken over.
    bool LoadFromFileIntoDB(const std::vector<PlaylistInfo>& playlists);
    // The folder of the playlist named name; empty unless it is a strict
    // child of the playlist folder.
    std::string PlaylistFolderOf(const std::string& name) const;
    // Removes folder with everything in it when it is a real folder (no
    // link) strictly below within and holds no concert file; false
    // otherwise or on failure.
    bool RemoveStrictChild(const std::string& within, const std::string& folder) const;

    // Where added entries go: the playlist's row and folder, the stored
    // index the next entry takes and how many entries the playlist holds.
    struct EntryInsertion
    {
        int64_t mKey = 0;
        std::string mName;
        std::string mFolder;
        int64_t mAt = 0;
        int64_t mHeld = 0;
    };
    // The insertion into the playlist at index from entry position on
    // (outside 0..count: after the last); false (logged) when the playlist
    // or its entries cannot be found.
    bool FindEntryInsertion(int32_t playlistIndex, int32_t position, EntryInsertion& out);
    // Whether count more entries fit into the playlist; a refusal is logged.
    bool EntriesFit(const EntryInsertion& insertion, int64_t count) const;
    // Writes preset, its identity made a playlist copy's, into a new entry
    // folder and adds it at insertion.mAt in one transaction (mAt and mHeld
    // then move on). false, with nothing of it left on disk or in the
    // database, when either fails. Nothing is reloaded.
    bool AddPlaylistEntry(PresetData& preset, EntryInsertion& insertion);
    // The same in three steps, so that the files of several entries can be
    // written side by side: PlaceEntry makes the identity a playlist copy's
    // and picks a new entry folder that exists neither on disk nor in
    // taken; StageEntry (any thread, nothing shared) stages the preset's
    // file there and renames it into place; AddStagedEntries adds the
    // entries in their order in one transaction, each as AddPlaylistEntry
    // does, and removes the folder of every entry that could not be staged
    // or added.
    struct StagedEntry
    {
        std::string mEntryFolder;
        std::string mPath;
        PresetDataId mId;
        // When set: the preset file's text as it was read, written as it is
        // instead of the preset being written anew. PlaceEntry drops it when
        // the identity is not a playlist copy's already.
        std::string mText;
        StagedFile mFile;
        bool mStaged = false;
    };

    void PlaceEntry(PresetData& preset, const EntryInsertion& insertion, const std::set<std::string>& taken,
                    StagedEntry& out) const;
    // With finish false the file is only staged, unsynced: FinishEntries
    // syncs a batch of them together and renames them into place.
    static void StageEntry(PresetData& preset, StagedEntry& entry, bool finish = true);
    static void FinishEntries(const std::vector<StagedEntry*>& entries);
    // false when any entry was left out.
    bool AddStagedEntries(const std::vector<StagedEntry*>& entries, EntryInsertion& insertion);
    // The unpacked bundle entry's preset, read once: carriesFiles (its
    // element is marked) with its side file there, read as PrepareForImport
    // reads it and repaired in memory after its files are placed; otherwise
    // read as it lies. false (logged) when it cannot be read.
    bool ReadUnpackedEntry(const std::string& presetPath, bool carriesFiles, PresetData& out);
    // Puts the files stored beside the preset at presetPath back into the
    // user's folders and repairs data; false when no side file is there.
    bool RestoreCarriedFiles(const std::string& presetPath, PresetData& data);
    // (playlist name, path) of every entry of the folder's concert file that
    // PrepareForExport marked as carrying files; none when it is unreadable.
    static std::set<std::pair<std::string, std::string>> FindMarkedEntries(const std::string& folder);
    // The steps of ImportPlaylist: an entry's preset checked (false, the
    // failure told, when it is unreadable or of another instrument; state 1
    // when it was read already, -1 when it could not be, 0 to read it now),
    // one playlist of the bundle imported, the importable entries of a
    // playlist that lists more than fit counted, and one window of entries
    // read, placed and staged.
    struct PlaylistImport;
    bool ReadImportedEntry(PlaylistImport& run, const PlaylistInfo& playlist,
                           const PlaylistPresetEntry& entry, PresetData& preset, int state);
    void ImportBundlePlaylist(PlaylistImport& run, PlaylistInfo& playlist, const std::string& bundlePath);
    int64_t CountImportableEntries(const PlaylistImport& run, const PlaylistInfo& playlist);
    void StageEntryWindow(PlaylistImport& run, const PlaylistInfo& playlist, EntryInsertion& insertion,
                          std::size_t first, std::size_t window,
                          std::vector<std::unique_ptr<StagedEntry>>& pending);
    void MarkProjectModified(bool modified);
    // Waits for the clean-up of the previous rename; what it failed with is
    // logged.
    void WaitForRenameTask();

    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowser;
    std::unique_ptr<Database> mDatabase;
    std::string mPlaylistFolder;
    std::string mPlaylistXmlFilePath;
    std::string mInstrument;
    std::vector<PlaylistInfo> mPlaylists;
    std::vector<PlaylistRow> mRows;
    int32_t mCurrentPlaylist = 0;
    int32_t mCurrentRow = -1;
    int32_t mHighlightedEntry = -1;
    bool mSelecting = false;
    bool mReselecting = false;
    bool mInitializedFromFile = false;
    bool mLoadingFromFile = false;
    bool mSinglePlaylistMode = false;
    // Whether the last load SelectPreset asked for succeeded.
    bool mLastLoadSucceeded = false;
    // The file of the entry whose preset the instrument plays (loaded
    // through a selection, or found playing); empty when none does. The
    // selected row may be another one (highlighted only): every save of the
    // playing preset goes into this file, never into the selected row's.
    std::string mPlayingFile;
    // In the order they were added.
    std::vector<IListener*> mListeners;
    // The clean-up task of the latest rename, finished or not.
    std::future<void> mRenameTask;
};

// The one-time import of the legacy playlist file into the database: its
// playlists replace the instrument's (the concert file is backed up first),
// each entry a copy of the preset file its path names under the preset
// root. Skipped (false) while an update pass is awaited and once the
// preference kDonePreference is set. The per-user file is read first, then
// the installed bundle's, which is never written or removed; the per-user
// file is backed up and removed once imported.
class LegacyPlaylistImport
{
public:
    static constexpr const char* kDonePreference = "LegacyPlaylistAlreadyLoaded";
    static constexpr const char* kMigratedPreference = "LegacyPlaylistGen7AlreadyLoaded";
    static constexpr const char* kLegacyFileName = "plugin.playlist.xml";
    static constexpr const char* kProjectName = "Brimsel 3 Playlists";

    // projects, when given, receives the project kProjectName that the
    // imported playlists are saved into.
    LegacyPlaylistImport(PlaylistController& playlists, std::string legacyFile, std::string bundleFile = {},
                         std::string presetRoot = {}, ProjectController* projects = nullptr)
        : mPlaylists(playlists), mLegacyFile(std::move(legacyFile)), mBundleFile(std::move(bundleFile)),
          mPresetRoot(std::move(presetRoot)), mProjects(projects)
    {
    }
    // True when the legacy file was read and at least one playlist imported.
    bool Run(bool updateAwaited, bool alreadyLoaded);
    // The legacy format: rootnode / playlist (idx, name) / item (idx, path),
    // all required. Throws CException for a missing attribute or a parse
    // error; false when the file cannot be loaded or has no rootnode.
    static bool ReadLegacyFile(const std::string& path, std::vector<PlaylistInfo>& playlists);

private:
    PlaylistController& mPlaylists;
    std::string mLegacyFile;
    std::string mBundleFile;
    std::string mPresetRoot;
    ProjectController* mProjects;
};

} // namespace Velkaro::JuceVelkaroLib
