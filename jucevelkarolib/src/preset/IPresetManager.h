#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/FileToImport.h"
#include "jucevelkarolib/src/preset/IPresetParamWrapper.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/preset/PresetLoader.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro
{
class StagedFile;
}

namespace Velkaro::JuceVelkaroLib
{

class IPresetManagerMessageListener;
class PresetBrowserController;
namespace SoundDesign
{
class PresetCheckResultContainer;
}

// One file a preset needs beside its archive when it travels in a bundle:
// the file to read, its path inside the bundle and the folder text the
// importing side files it under.
struct FileToExport
{
    std::string mSourcePath;
    std::string mBundlePath;
    std::string mRootFolder;
};

// The preset manager of one plug-in instance: the preset being edited
// (single or multi with part slots), which part slot is edited, the
// listeners told when it changes, and the single way the GUI, the browser
// and the plug-in object load, convert and save presets. The framework's
// PresetManager derives from it and attaches the parameter bridge.
//
// All of it runs on the message thread (or the host's UI thread); only
// PostMessage may be called from anywhere.
//
// The file side below it needs no object: where preset files and their
// ".info" side files live, and how they are written, verified and read.
//
// Layout under the presets folder P:
//   P/<instrument display name>/<"Factory"|"User">/<pack>/<name>
//   P/"FactoryEdit"/<instrument>/<"Factory"|"User">/<pack>/<name>".info"
// Folders created here are private to the user (0700), files 0600.
class IPresetManager
{
public:
    // Everything that follows the preset manager.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void PresetManagerChanged() = 0;
        virtual void CurrentPresetChanged() = 0;
        // The edited preset was replaced by a host state restore. Only what
        // shows the preset follows it: the restored state is already whole,
        // so nothing may react by changing parameters or slots.
        virtual void CurrentPresetRestored() {}
        virtual void PresetLoadingEnded() {}
        // index -1: the slot's own preset, otherwise the entry of its list.
        virtual void PresetSelected(const PresetDataId& /*id*/, int /*slot*/, int /*index*/) {}
        // The manager is being destroyed: it must not be reached any more.
        virtual void PresetManagerGone(IPresetManager& /*manager*/) {}
    };

    enum NotificationCode : int32_t
    {
        kPresetSelected = 0,
        kCurrentPresetChanged = 1,
        kPresetManagerChanged = 2,
        kCurrentPresetRestored = 3,
    };

    // The announced record of a code-0 notification, carried by its message
    // so that a later announcement cannot overwrite an earlier one in flight.
    struct Notification
    {
        int32_t mCode = 0;
        PresetDataId mPresetId;
        int32_t mSlot = 0;
        int32_t mIndex = -1;
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // --- listeners and notifications -------------------------------------
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    const std::set<IListener*>& GetListeners() const { return mListeners; }
    // On the message thread every listener has run when this returns; from
    // any other thread the notification is queued to the message thread.
    void PostMessage(int32_t code);
    void PostNotification(const Notification& notification);
    // Delivers one notification to every listener still registered. A
    // listener that throws is logged and the others are still told.
    void Deliver(const Notification& notification);
    void NotifyPresetSelected(const PresetDataId& id, int slot, int index);
    void SelectPresetInSlot(int slot, int index);
    void NotifyCurrentPresetSelected(int slot);
    // A user's edit of parameter paramId (of slot slot, part partIndex, -1
    // for none) changed the sound: the preset becomes modified and, the
    // first time, the listeners are told which preset was edited (code 0),
    // so that every shown name takes its mark. A slot beyond the parts only
    // sets the flag.
    void MarkPresetModified(uint32_t paramId, int slot, int partIndex);

    // --- current preset ---------------------------------------------------
    void SetCurrentPresetId(const PresetDataId& id, uint32_t hostInstrumentId);
    PresetDataId GetEditedPresetId() const;
    std::vector<PresetDataId> GetEditedPresetList() const;
    // The edited identity and list, writable; no list when the part slot
    // being edited has none.
    static PresetDataId& EditedIdentityOf(IPresetManager& manager);
    static std::vector<PresetDataId>* EditedListOf(IPresetManager& manager);
    std::string GetModifiedMarker() const { return mModified ? "*" : ""; }
    bool IsCurrentPresetLiked() const { return mCurrentPreset.mId.mIsFavorite; }
    bool IsModified() const { return mModified; }
    void SetModified(bool modified) { mModified = modified; }
    // Whether the sound playing holds parameter values the preset file does
    // not (or the file does not read): the modified flag outlives a save in
    // place, the file says what was kept. The data parameters are left out:
    // their text is the capture's own form, which need not be the file's
    // for the same data.
    bool PlaysOtherThanFile(const std::string& path);
    bool IsLoading() const { return mLoading; }
    int32_t GetCurrentSlot() const { return mCurrentSlot; }
    const PresetData& GetCurrentPreset() const { return mCurrentPreset; }
    PresetData& GetCurrentPresetRef() { return mCurrentPreset; }
    void RequirePresetParamWrapper() const;
    IPresetParamWrapper* GetPresetParamWrapper() const { return mPresetParamWrapper.get(); }

    // --- browser controller -------------------------------------------------
    bool HasPresetBrowserController() const { return mPresetBrowserController != nullptr; }
    // Throws std::runtime_error while there is none.
    PresetBrowserController& GetPresetBrowserController() const;
    std::unique_ptr<PresetBrowserController>
    CreatePresetBrowserController(const std::string& databasePath, std::vector<std::string> instruments);
    void SetPresetBrowserController(std::unique_ptr<PresetBrowserController> controller);
    std::string GetDatabaseFolder() const;
    static std::string GetFeaturedPresetsFileName() { return "presets.featured.xml"; }
    static uint64_t GetCurrentTimeSeconds();

    // --- bundles ------------------------------------------------------------
    // Appends the bundle's presets to the list (PrepareImportedFiles places
    // their carried files), then saves the whole list as user presets
    // (AddPresetsToDataBase). false when an entry, a carried file or a save
    // failed; what could be imported is imported. With dropped given, an
    // entry that is no readable preset, or whose carried files cannot be
    // read, is named there (its name in the bundle) instead of failing the
    // import. With movedFrom given, it holds the bank the presets came in
    // when they were saved into another one (presets of their names were
    // stored there already), empty otherwise.
    bool Import(const std::string& bundlePath, std::vector<PresetData>& presets,
                std::vector<std::string>* dropped = nullptr, std::string* movedFrom = nullptr);
    // Writes a bundle of the presets and the files AddFilesToExport names.
    bool Export(const std::string& bundlePath, std::vector<PresetData>& presets);
    // The folder under which imported carried files may be written; empty
    // refuses every carried file.
    virtual std::string GetImportedFilesFolder() const { return std::string(); }
    // Saves the presets as user presets into the pack of the first one and
    // records them in the browser's index. When one of them is already
    // stored the pack gets a free "_n" name; a preset whose name is taken
    // (in any pack) gets a free "_d" name. A stored file is never written
    // over: a preset with no free name is not saved. false when one could
    // not be saved.
    bool AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions);

    // --- saving ---------------------------------------------------------
    // Saves a copy of the preset (slot > 0: that part as a single preset)
    // into its place under mPresetsRootFolder, or into the current playlist
    // entry's file for a playlist preset, and records it in the browser's
    // database. keepVersions keeps the stored instrument versions;
    // refreshFlag goes to the browser's result refresh. false, with nothing
    // recorded, for a preset without name or pack or a failed write; the
    // preset given is never changed.
    bool SaveToFileFromFullPath(const PresetData& preset, unsigned slot, bool keepVersions, bool refreshFlag);
    // Saves a copy of the preset, its stored instrument versions and
    // factory flag kept, into the file at path (a preset rewritten where it
    // lies, not where its identity would put it) and records it in the
    // browser's database. false, with nothing recorded, for a preset
    // without name or pack, a playlist preset, an empty path or a failed
    // write; the preset given is never changed.
    bool SaveToFileAtPath(const PresetData& preset, const std::string& path, bool refreshFlag);
    // Saves the present values of a slot under target's identities; with
    // makeCurrent the saved preset becomes the current one (one undoable
    // change when its name, pack or instrument differs). Throws without a
    // parameter wrapper.
    virtual bool SavePresetAs(const PresetData& target, unsigned slot, bool makeCurrent);
    // The current preset was just saved into its own file (a playlist
    // entry's): it is no longer modified, and the history's clean point is
    // here.
    void MarkCurrentPresetSaved();
    // Temporary preset files in the database folder's "tmp" folder, named
    // after the preset; path is set before the write, whatever its result.
    virtual bool SaveCurrentPresetToTmp(std::string& path);
    virtual bool SaveSlotPresetToTmp(std::string& path, unsigned slot);
    // One part of a preset file as a single preset; path untouched when the
    // file cannot be read.
    virtual bool SaveFileSlotToTmp(std::string& path, unsigned slot, const std::string& sourcePath);
    std::string GetTmpPresetPath(const PresetData& preset) const;
    // Where a save of an imported preset puts it, and whether a preset is
    // stored there or known to the browser's index.
    std::string GetImportedPresetPath(const PresetDataId& id) const;
    bool IsImportedPresetStored(const PresetDataId& id, bool matchFactory) const;

    // The present parameter values captured into a copy of the wrapper's
    // manager's current preset.
    static PresetData GetPresetDataFromParamWrapper(IPresetParamWrapper& wrapper,
                                                    const IPresetManager& manager, int slot);

    // --- operations the implementation completes --------------------------
    virtual bool IsParameterInSetA(int index) const { return index == 431 || index == 172; }
    virtual bool IsParameterInSetB(int index) const { return index == 155; }
    virtual void IncrementUsageStatistic(const std::string& /*category*/, const std::string& /*key*/) {}
    // The plug-in's converter of the emulated machine's sysex bank images:
    // appends the presets of the bank at path to out; none by default.
    virtual bool HasSysexImporter() const { return false; }
    virtual void ImportSysex(const std::string& /*path*/, std::vector<PresetData>& /*out*/,
                             const std::string& /*fileName*/)
    {
    }
    // Tells the plug-in whether a controller keyboard browses filters (0) or
    // presets (1); nothing without a plug-in object that keeps that mode.
    virtual void SetHardwareFilterMode(float /*value*/) {}
    // Tells the plug-in which category button the keyboard lit (0: none).
    virtual void SetCategoryParameter(float /*category*/) {}
    // Tells the plug-in that the preset browser window is shown (1).
    virtual void SetReservedBrowserParameter(float /*value*/) {}
    // What the plug-in object answers for the GUI and the browser; the base
    // answers as a manager without one.
    virtual void SetSoundDesignActive(bool /*active*/) {}
    // Writes a reserved list parameter as index / (item count - 1).
    virtual void SetReservedIndexB(int /*index*/) {}
    virtual void ShowHardwareDisplayText(const std::string& /*text*/) {}
    // The two lines of the controller keyboard's display for a title and a
    // name ("*" before the name when modified; the title in brackets when
    // bracketed, as a filter level is shown), as the plug-in lays them out;
    // without a plug-in the two texts on two lines.
    virtual std::string FormatHardwareDisplayName(const std::string& title, const std::string& name,
                                                  bool modified, bool bracketed) const
    {
        return (bracketed ? "<" + title + ">" : title) + "\n" + (modified ? "*" : "") + name;
    }
    // Tells the plug-in which playlist row is selected: its preset browsing
    // parameter takes the row over its item list; nothing without a plug-in
    // object that has that parameter.
    virtual void SetBrowsingParameter(int32_t /*row*/) {}
    virtual void SetReservedValueC(float /*value*/) {}
    virtual float GetReservedValueC() const { return 0.0f; }
    virtual bool HasGlobalSettings() const { return false; }
    virtual bool UpdateMacroNames(int32_t /*mode*/, uint32_t /*macroIndex*/, bool /*single*/) { return true; }
    virtual bool ReloadMacroMapping(uint32_t /*slot*/, bool /*resetMappings*/, bool /*applyMacroDefaults*/)
    {
        return true;
    }
    // Re-applies the mapping file's default of one macro (oneMacro set) in
    // one slot of the running instance; without oneMacro the slot being
    // shown is reloaded as it stands.
    virtual bool ReloadMacrosOfSlot(uint32_t /*slot*/, uint32_t /*macroIndex*/, bool /*oneMacro*/)
    {
        return true;
    }
    virtual bool ApplyPresetDataAsState(const PresetData& /*preset*/) { return true; }
    virtual bool IsReservedParameterOn(int /*index*/) const { return false; }
    virtual std::string GetParameterNameFromDisplayName(const std::string& displayName) const
    {
        return displayName;
    }
    virtual bool IsSoundDesignActive() const { return false; }
    // Whether presets are made as factory presets now: the one answer every
    // save, dialog and list goes by.
    virtual bool IsSoundDesignMode() const { return false; }
    // The sound-design marker file is there, whether it switches the mode on
    // or off: where the switch is offered.
    virtual bool HasSoundDesignMarker() const { return IsSoundDesignMode(); }
    virtual bool IsPresetValidatorMode() const { return false; }
    // The sound-design tool's per-instrument check of one preset (the index
    // is its place in the checked list); findings go to errors. This
    // product's instruments have none. Called on the tool's worker: an
    // implementation reads the preset given, never the instance.
    virtual void CheckInstrumentPreset(SoundDesign::PresetCheckResultContainer& /*errors*/,
                                       const PresetData& /*preset*/, int32_t /*index*/)
    {
    }
    // The emulated machine's factory bank names: packs the sound-design
    // tool's validation accepts for this product's presets besides the pack
    // being validated. None unless the product gives them.
    virtual std::set<std::string> GetFactoryBankNames() const { return {}; }
    virtual bool IsRestoringState() const { return false; }
    virtual bool IsPresetLoading() const { return false; }
    bool IsLoadingOrRestoring() const { return IsRestoringState() || IsPresetLoading(); }
    virtual void SetPresetLoading(bool /*loading*/, int /*slot*/) {}
    virtual void UpdateModeParameter(int /*slot*/) {}
    virtual void LoadPresetOnSlot(const PresetData& source, unsigned slot);
    void SetCurrentPresetLiked(bool liked) { mCurrentPreset.mId.mIsFavorite = liked; }
    // Hands the preset's values to the parameters. false, with nothing
    // changed, for a preset without name or pack.
    virtual bool Load(PresetData& preset, int slot);
    // Reads the preset file the browser's database keeps for id and loads it
    // into the slot as any load (Load). false, with nothing changed, without
    // a browser, without a file or for a file that cannot be read.
    bool LoadPresetFromBrowser(const PresetDataId& id, int slot);
    // Reads (normalised and migrated) the file the browser's index keeps for
    // the identity; false without a browser, without a file or for a file
    // that cannot be read.
    bool ReadPresetFileOfId(const PresetDataId& id, PresetData& out) const;
    // Whether anything (a folder too) lies where the identity's file would
    // be under the database folder.
    bool PresetFileExists(const PresetDataId& id) const;
    // The pending-preset loader every file load goes through.
    PresetLoader& GetPresetLoader() { return mPresetLoader; }
    // Loads a snapshot of the whole preset taken earlier (undo and redo of a
    // preset load): a snapshot of an unnamed preset is loaded as well.
    bool LoadSnapshot(PresetData& preset);
    virtual void SetCurrentSlot(int slot) { mCurrentSlot = slot; }
    virtual PresetData GetDefaultPresetData() const;
    virtual bool ConvertSingleOnSlot1ToMulti();
    virtual bool TurnMultiToSingleByRemovingSlot(int slot);
    // The edited preset becomes a multi of as many children as its
    // instrument has, each a copy of it; with copy, child 0's values are
    // given to every other child (one undoable change).
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool copy);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    // Loads child `sourceChild` (-1: 0) of the preset file of `id` into
    // child `targetChild` of the edited part, as one undoable change.
    // Always true; throws without a parameter wrapper.
    virtual bool LoadPresetFromFile(const PresetDataId& id, int sourceChild, int targetChild);
    // Gives child `targetChild` of the edited part child `sourceChild`'s
    // present values. Always true; throws without a parameter wrapper.
    bool CopyChildParametersWhileLoading(int sourceChild, int targetChild);
    virtual PresetData GetCurrentPresetData();
    virtual bool GetFloatPreference(const std::string& /*name*/, float& /*value*/) const { return false; }
    virtual void SetFloatPreference(const std::string& /*name*/, bool /*save*/, float /*value*/) {}
    virtual bool GetTextPreference(const std::string& /*name*/, std::string& /*value*/) const
    {
        return false;
    }
    virtual void SetTextPreference(const std::string& /*name*/, const std::string& /*value*/, bool /*save*/)
    {
    }
    virtual void AddFilesToExport(PresetData& /*preset*/, std::vector<FileToExport>& /*files*/, bool /*flag*/)
    {
    }
    virtual void PrepareImportedFiles(PresetData& /*preset*/, std::vector<FileToImport>& /*files*/,
                                      bool /*flag*/)
    {
    }
    virtual std::string GetParameterDisplayName(uint32_t id) const;
    virtual std::string GetParameterName(uint32_t id) const;
    virtual std::vector<uint32_t> GetSlotParameterIds(unsigned slot) const;
    virtual std::vector<uint32_t> GetSlotParameterIdsForStorage(unsigned slot) const;
    // The parameters of a part (0: every present slot) a MIDI controller may
    // be assigned to.
    std::vector<uint32_t> GetMidiAssignableParamIds(int32_t part) const;
    virtual void BeginUndoablePresetChange(int /*kind*/) {}
    virtual void EndUndoablePresetChange() {}
    virtual void ResetUndoSnapshot() {}
    // The edit history the GUI shows; none by default.
    virtual WrapperLib::IUndoSystem* GetUndoSystem() const { return nullptr; }

    // --- state ----------------------------------------------------------
    // Folder under which saves place preset files.
    std::string mPresetsRootFolder = "./";
    bool mInfoEdit = false;
    bool mSkipRefresh = false;

protected:
    // A saved file enters the browser's database; the result list is
    // refreshed unless mSkipRefresh, which is cleared.
    void RecordSavedPreset(const PresetDataId& id, const std::string& path, bool refreshFlag);
    // ReadPresetFile's work on an open stream of the file at path.
    static bool ReadPresetFrom(std::istream& in, const std::string& path, PresetData& out,
                               bool checkAgainstFileSystem, bool migrate);

    std::set<IListener*> mListeners;
    std::unique_ptr<IPresetManagerMessageListener> mMessageListener;
    std::unique_ptr<PresetBrowserController> mPresetBrowserController;
    PresetLoader mPresetLoader{*this};
    PresetData mCurrentPreset;
    bool mModified = false;
    int32_t mCurrentSlot = 0;
    bool mLoading = false;
    bool mLoadingSnapshot = false;
    // A load refused before it changes anything: a preset without name or
    // pack, unless it is a snapshot.
    bool IsRefusedForLoad(const PresetData& preset) const;
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    std::string mResourcesFolder;

public:
    // --- files ------------------------------------------------------------
    struct SpecialModes
    {
        bool mSoundDesignMode = false;
        bool mSoundDesignActive = false;
        bool mPresetValidatorMode = false;
    };

    // The maker's presets folder when it exists, otherwise the "preset"
    // folder of the product's per-user root (created when missing), never
    // one in the installed bundle beside the resources folder. Throws the
    // file-system error when a folder cannot be examined or created.
    static std::string GetPresetsFolder();
    // The same choice from given program-data and resources folders.
    static std::string GetPresetsFolder(const std::string& programDataFolder,
                                        const std::string& resourcesFolder);

    // The marker files "sounddesignmode.txt" and "validatormode.txt" of the
    // maker's data folder.
    static SpecialModes DetectSpecialModes();

    // Writes the preset so that the path holds either its old content or the
    // complete new one: the archive is checked by reading it back, written to
    // a temporary file beside the path and renamed over it, then the file is
    // read back and compared with the preset. Non-finite values become 0 in
    // the given record. Throws only when the parent folders cannot be made.
    static bool WritePresetFile(const std::string& path, PresetData& preset);
    // The same up to the rename: the checked file waits in staged for its
    // Commit (a batch renames its files together and syncs each folder
    // once). False, with nothing staged and path untouched, on any failure.
    // With sync false the staged file is not synced: the batch syncs its
    // files together (SyncStagedFiles) before it commits them.
    static bool StagePresetFile(const std::string& path, PresetData& preset, StagedFile& staged,
                                bool sync = true);
    // The same for a preset's text known to read back as the preset of
    // identity id (it is not parsed again): staged, and checked byte for
    // byte against text.
    static bool StagePresetText(const std::string& path, const std::string& text, const PresetDataId& id,
                                StagedFile& staged, bool sync = true);

    // Reads a whole preset. On failure out is left as it was. With
    // checkAgainstFileSystem the identity takes its name and pack from the
    // file's place on disk (the file itself is never rewritten by a read);
    // with migrate the preset is normalised and migrated, and the factory
    // samples it names get their full paths (FactoryContent).
    static bool ReadPresetFile(const std::string& path, PresetData& out, bool checkAgainstFileSystem,
                               bool migrate = false);
    // What a read with migrate does to the preset read: normalised,
    // migrated, its factory samples given their full paths. Uses the
    // process's resources: message thread only.
    static void MigrateReadPreset(PresetData& preset);
    // The same for the text of the preset file at path, as it lies (neither
    // checked against the file's place nor migrated).
    static bool ReadPresetText(const std::string& text, const std::string& path, PresetData& out);

    // Only the identity of a preset file, with its place on disk applied and
    // its types normalised.
    static bool ReadPresetId(const std::string& path, PresetDataId& out);

    // Makes the identity's name and pack those of the file's place on disk:
    // the file name and the name of its folder.
    static void CheckPresetDataAgainstFileSystem(const std::string& path, PresetDataId& identity);

    // The comparison that proves a written preset: identities as
    // PresetDataId::IsEqual, values within 0.00001, texts byte for byte,
    // part slots and their preset lists. Logs the first differing value.
    static bool AreReadBackEqual(const PresetData& read, const PresetData& written);

    // The favourite mark of a factory preset, kept in its side file.
    static void ReadInfoFile(const std::string& presetPath, PresetDataId& identity);
    static bool WriteInfoFile(const std::string& presetPath, const PresetDataId& identity);
    static std::string GetInfoFilePath(const std::string& presetPath);

    // A name or pack made safe to use as one path component: "/", "\" and
    // NUL become "_", and ".", ".." or an empty text get a "_" in front, so
    // a stored or typed name can never leave its folder.
    static std::string SanitisePathComponent(const std::string& text);

    // Creates the folder and any missing parents, each private to the user.
    // Throws std::filesystem::filesystem_error.
    static void CreateFolders(const std::string& folder);
};

} // namespace Velkaro::JuceVelkaroLib
