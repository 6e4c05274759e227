#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/Params/UndoSystem.h"

namespace Velkaro::WrapperLib
{

class BaseController;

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
    bool IsSoundDesignMode() const override { return mSoundDesignMarker; }
    bool IsPresetValidatorMode() const override { return mValidatorMode; }
    bool IsRestoringState() const override;
    bool IsPresetLoading() const override;
    // Drives "PresetLoading" for whole-preset loads outside a state
    // restore, and brackets the load as one undoable preset change.
    void SetPresetLoading(bool loading, int slot) override;
    void UpdateModeParameter(int slot) override;
    // Makes a part slot the edited one: a part slot's GUI is built or shown,
    // and the macro mapping follows; back on the main slot, mapping edit
    // mode ends.
    void SetCurrentSlot(int slot) override;
    // A named preset of a pack no longer holds the part slot whose
    // instrument was replaced; an unnamed one is left as it is.
    void RemoveSlotFromHeldPreset(std::uint32_t slot);
    void LoadPresetOnSlot(const JuceVelkaroLib::PresetData& source, unsigned slot) override;
    // The load reaches the parameters, then the engine and the host. The
    // loading state and the undo record are restored on every way out.
    bool Load(JuceVelkaroLib::PresetData& preset, int slot) override;
    JuceVelkaroLib::PresetData GetDefaultPresetData() const override;
    bool GetFloatPreference(const std::string& name, float& value) const override;
    void SetFloatPreference(const std::string& name, bool save, float value) override;
    bool GetTextPreference(const std::string& name, std::string& value) const override;
    void SetTextPreference(const std::string& name, const std::string& value, bool save) override;
    void IncrementUsageStatistic(const std::string& category, const std::string& key) override;
    // The name the keyboard tells for the current preset: the selected
    // part's in a multi preset, otherwise the preset's own.
    std::string GetCurrentPartOrPresetName() const;
    // Sets "Hardware MyrvanMk2 Filter Mode" of slot 0 when it exists.
    void SetHardwareFilterMode(float value) override;
    std::string GetImportedFilesFolder() const override;
    void BeginUndoablePresetChange(int kind) override;
    void EndUndoablePresetChange() override;
    void ResetUndoSnapshot() override;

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
    static constexpr int kMaxAudioWaitSleeps = 100;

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
    // The loaded preset's name on the controller keyboard's display.
    void ShowLoadOnHardware(int slot);

    BaseController* mController;
    bool mWaitForAudio = true;
    std::chrono::system_clock::time_point mSessionStart;
    bool mSoundDesignMarker = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
    std::map<std::string, std::map<std::string, std::string>> mStatistics;
};

} // namespace Velkaro::WrapperLib
