#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/src/params/UndoSystem.h"

namespace Velkaro::WrapperLib
{

class BaseController;
struct ControllerSlot;

// The plug-in framework's preset manager: ties the preset manager of one
// plug-in instance to its plug-in object, so that loads reach the engine,
// the parameters and the undo history, and answers its questions about
// modes, preferences and state restores. Owned by the plug-in object.
class PresetManager : public JuceVelkaroLib::IPresetManager
{
public:
    explicit PresetManager(BaseController* controller);
    ~PresetManager() override;

    bool IsSoundDesignActive() const override { return mSoundDesignMode; }
    // A marker file reading "0" leaves the mode off, for every question.
    bool IsSoundDesignMode() const override { return mSoundDesignMode; }
    bool HasSoundDesignMarker() const override { return mSoundDesignMarker; }
    bool IsValidatorMode() const { return mValidatorMode; }
    std::set<std::string> GetFactoryBankNames() const override;
    // The plug-in object is applying a host state.
    bool IsSettingState() const;
    bool IsPresetLoading() const override;
    bool IsLoadingPresetOrState() const { return IsSettingState() || IsPresetLoading(); }
    // Drives "PresetLoading" for whole-preset loads outside a state
    // restore, and brackets the load as one undoable preset change.
    void SetPresetLoading(bool loading, int slot) override;
    // "PresetMode" of processor slot 0..2 follows the mode of the preset
    // (slot 0) or of that part.
    void UpdatePresetModeParam(int slot);
    // Makes a part slot the edited one: a part slot's GUI is built or shown,
    // and the macro mapping follows; back on the main slot, mapping edit
    // mode ends.
    void SetCurrentSlot(int slot) override;
    // A named preset of a pack no longer holds the part slot whose
    // instrument was replaced; an unnamed one is left as it is.
    void RemovePartSlot(std::uint32_t slot);
    void LoadPresetOnSlot(const JuceVelkaroLib::PresetData& source, unsigned slot) override;
    // The load reaches the parameters, then the engine and the host. The
    // loading state and the undo record are restored on every way out.
    bool Load(JuceVelkaroLib::PresetData& preset, int slot) override;
    JuceVelkaroLib::PresetData GetDefaultPresetData() const override;
    // The GUI values of slot 0's preferences; a save stores the file too.
    bool GetGuiPref(const std::string& name, float& value) const;
    void SetGuiPref(const std::string& name, bool save, float value);
    bool GetGuiTextPref(const std::string& name, std::string& value) const;
    void SetGuiTextPref(const std::string& name, const std::string& value, bool save);
    // Counts one use of a key under a category.
    void IncrementStatistic(const std::string& category, const std::string& key);
    // The name the keyboard tells for the current preset: the selected
    // part's in a multi preset, otherwise the preset's own.
    std::string GetCurrentPartOrPresetName() const;
    // The name the keyboard tells for a part loaded into `slot` (1 or 2):
    // that entry of the current preset's parts or, while one part of a multi
    // preset is edited, of that part's own list; empty when there is none.
    std::string GetLoadedPartName(int slot) const;
    // Sets "Hardware MyrvanMk2 Filter Mode" of slot 0 when it exists.
    void SetHardwareFilterMode(float value) override;
    std::string GetImportedFilesFolder() const override;
    // A preset change recorded as one undo entry: opened, recorded, or
    // dropped, through the plug-in object.
    void BeginPresetUndo(int kind);
    void RecordPresetUndo();
    void CancelPresetUndo();

    // The files a preset's samples need in a bundle, and the placing of the
    // files a bundle carried: the plug-in object's samples managers.
    void AddFilesToExport(JuceVelkaroLib::PresetData& preset,
                          std::vector<JuceVelkaroLib::FileToExport>& files, bool inAppExport) override;
    void PrepareImportedFiles(JuceVelkaroLib::PresetData& preset,
                              std::vector<JuceVelkaroLib::FileToImport>& files, bool inAppExport) override;
    // The text on the connected controller keyboard's display.
    void ShowOnHardwareDisplay(const std::string& text);
    // Whether a load waits (at most 100 ms) for 50 ms of audio after
    // "PresetLoading" went up; on from construction.
    void SetWaitForAudio(bool wait) { mWaitForAudio = wait; }
    bool WaitsForAudio() const { return mWaitForAudio; }
    // The next load of slot 0 is of a program the audio thread has already
    // handed the engine whole: it brings the plug-in object, the editor, the
    // host's values and the state to it, and leaves the engine (its values,
    // its notes, its slot) alone, save for the values locked against preset
    // loads, which it sets over the program as any load does.
    void SetEngineHoldsNextLoad(bool holds) { mEngineHoldsNextLoad = holds; }
    static constexpr int kMaxAudioWaitSleeps = 100;

    // The sound-design mode, kept for the next start in the marker file
    // "sounddesignmode.txt" ("1" or "0") of the maker's data folder.
    void SetSoundDesignMode(bool on);
    // Sets "Hardware MyrvanMk2 Filter Display" of slot 0 to the item's
    // normalised place in its list (0 for a list of one item or none).
    void SetHardwareFilterDisplay(int itemIndex);
    // "MapControllerTab" of slot 0; the getter answers 0 without it, and -1
    // for an internal one whose data is not one float.
    void SetMapControllerTab(float value);
    float GetMapControllerTab() const;
    // Whether the instance holds more than one preset's worth: a second
    // part with an instrument, or a global effect or master setting away
    // from its reset value.
    bool HasGlobalChanges() const;
    // The macro mapping's names and stored state of a slot (0 / false
    // without a plug-in object).
    int RebuildMacroNames(int32_t mode, uint32_t macroIndex, bool single);
    bool ReloadSlotMappings(uint32_t slot, bool resetMappings, bool applyMacroDefaults);
    // A host state applied through the plug-in object, its modified mark
    // included; 0 on success, 1 without a plug-in object.
    int32_t ApplyState(JuceVelkaroLib::PresetData& state);
    // The present values of a processor slot as a preset; a default preset
    // without a plug-in object.
    JuceVelkaroLib::PresetData GetSlotPresetData(uint32_t slot);
    // Whether slot 0's reserved parameter of that index is above 0.
    bool IsReservedSwitchOn(uint32_t reservedIndex) const;
    // The name of slot 0's first host-visible parameter shown as
    // displayName; empty when none.
    std::string GetParamNameFromDisplayName(const std::string& displayName) const;
    // A value or data a preset holds, given to one parameter as a load does.
    bool SetPresetParamValue(uint32_t id, float value);
    bool SetPresetParamData(uint32_t id, const std::string& bytes);
    // The presets of a system-exclusive bank file, appended to presets and
    // saved as user presets of the pack bankName + "_Sysex"; false, with
    // nothing done, when the plug-in object offers no reader for the file.
    bool CanImportSysexBank(const std::string& path) const;
    // The name of preset `index` of `count` read from a bank file: a
    // two-digit (or longer) number and a blank unless the bank holds one
    // preset, then the reader's name without \ / : * ? " < > |, or the
    // file's name without its extension when nothing of it is left.
    static std::string GetSysexPresetName(std::size_t index, std::size_t count, const std::string& readerName,
                                          const std::string& path);
    bool ImportSysexBank(const std::string& path, std::vector<JuceVelkaroLib::PresetData>& presets,
                         const std::string& bankName);
    // The preset-manager interface's names for the operations above.
    bool IsPresetValidatorMode() const override { return IsValidatorMode(); }
    bool IsRestoringState() const override { return IsSettingState(); }
    void UpdateModeParameter(int slot) override { UpdatePresetModeParam(slot); }
    bool GetFloatPreference(const std::string& name, float& value) const override
    {
        return GetGuiPref(name, value);
    }
    void SetFloatPreference(const std::string& name, bool save, float value) override
    {
        SetGuiPref(name, save, value);
    }
    bool GetTextPreference(const std::string& name, std::string& value) const override
    {
        return GetGuiTextPref(name, value);
    }
    void SetTextPreference(const std::string& name, const std::string& value, bool save) override
    {
        SetGuiTextPref(name, value, save);
    }
    void IncrementUsageStatistic(const std::string& category, const std::string& key) override
    {
        IncrementStatistic(category, key);
    }
    void BeginUndoablePresetChange(int kind) override { BeginPresetUndo(kind); }
    void EndUndoablePresetChange() override { RecordPresetUndo(); }
    void ResetUndoSnapshot() override { CancelPresetUndo(); }
    void SetSoundDesignActive(bool active) override { SetSoundDesignMode(active); }
    void SetReservedIndexB(int index) override { SetHardwareFilterDisplay(index); }
    void ShowHardwareDisplayText(const std::string& text) override { ShowOnHardwareDisplay(text); }
    std::string FormatHardwareDisplayName(const std::string& title, const std::string& name, bool modified,
                                          bool bracketed) const override;
    // The browsing parameter is the keyboard's mode switch ("Hardware
    // MyrvanMk2 Filter Mode"): the row taken over its items, the last item
    // for any row past it; a negative row names no item and changes nothing.
    void SetBrowsingParameter(int32_t row) override;
    // The bank reader of the plug-in object, when it has one for the file.
    void ImportSysex(const std::string& path, std::vector<JuceVelkaroLib::PresetData>& out,
                     const std::string& fileName) override
    {
        ImportSysexBank(path, out, fileName);
    }
    void SetReservedValueC(float value) override { SetMapControllerTab(value); }
    float GetReservedValueC() const override { return GetMapControllerTab(); }
    bool HasGlobalSettings() const override { return HasGlobalChanges(); }
    bool UpdateMacroNames(int32_t mode, uint32_t macroIndex, bool single) override
    {
        return RebuildMacroNames(mode, macroIndex, single) != 0;
    }
    bool ReloadMacroMapping(uint32_t slot, bool resetMappings, bool applyMacroDefaults) override
    {
        return ReloadSlotMappings(slot, resetMappings, applyMacroDefaults);
    }
    bool ReloadMacrosOfSlot(uint32_t slot, uint32_t macroIndex, bool oneMacro) override;
    bool ApplyPresetDataAsState(const JuceVelkaroLib::PresetData& preset) override
    {
        JuceVelkaroLib::PresetData state = preset;
        return ApplyState(state) == 0;
    }
    bool IsReservedParameterOn(int index) const override
    {
        return index >= 0 && IsReservedSwitchOn(static_cast<uint32_t>(index));
    }
    std::string GetParameterNameFromDisplayName(const std::string& displayName) const override
    {
        return GetParamNameFromDisplayName(displayName);
    }
    // Refused while a preset load is under way: the load would undo them.
    bool ConvertSingleOnSlot1ToMulti() override;
    bool TurnMultiToSingleByRemovingSlot(int slot) override;
    void ConvertCurrentEditedPresetFromSingleToMulti(bool copy) override;

    UndoSystem* GetUndoSystem() const override;
    BaseController* GetController() const { return mController; }

    // Usage statistics of the session: category -> key -> value text.
    void SetStatistic(const std::string& category, const std::string& key, const std::string& value);
    // Stamps the session's date and duration and, when the logging set-up
    // enables "stats" at notice level, writes the record as JSON to a file
    // of its own in the statistics folder (by temporary file and rename).
    // The file's path, or an empty text when nothing was written.
    std::string WriteUsageStatistics();
    std::string WriteUsageStatistics(const std::string& folder);
    // The per-user folder the statistics files go to.
    static std::string GetUsageStatisticsFolder();
    const std::map<std::string, std::map<std::string, std::string>>& GetStatistics() const
    {
        return mStatistics;
    }
    std::chrono::system_clock::time_point GetSessionStart() const { return mSessionStart; }

private:
    // A named preset of a pack waits in the preset loader, or a load runs:
    // a switch between single and multi now would be undone by it.
    bool IsLoadUnderWay() const;
    // The loaded preset's name on the controller keyboard's display.
    void ShowLoadOnHardware(int slot);
    // A load's steps: the bracket that brings the loading state, the undo
    // record, the slot locks and the wait state down on every way out; the
    // wait (bounded) for the audio thread to play out "PresetLoading" going
    // up; and a multi preset's part instruments loaded ahead of its values
    // (the slots preloaded).
    class LoadBracket;
    void WaitForAudioToPlayOut(ControllerSlot& slotRecord);
    std::vector<std::uint32_t> PreloadMultiParts(const JuceVelkaroLib::PresetData& preset,
                                                 std::uint32_t part);

    BaseController* mController;
    bool mWaitForAudio = true;
    bool mEngineHoldsNextLoad = false;
    std::chrono::system_clock::time_point mSessionStart;
    bool mSoundDesignMarker = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
    std::map<std::string, std::map<std::string, std::string>> mStatistics;
};

} // namespace Velkaro::WrapperLib
