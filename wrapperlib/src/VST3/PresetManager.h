#pragma once

#include <chrono>
#include <map>
#include <string>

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
    std::string GetImportedFilesFolder() const override;
    void BeginUndoablePresetChange(int kind) override;
    void EndUndoablePresetChange() override;
    void ResetUndoSnapshot() override;

    UndoSystem* GetUndoSystem() const override;
    BaseController* GetController() const { return mController; }

    // Usage statistics of the session: category -> key -> value text.
    void SetStatistic(const std::string& category, const std::string& key, const std::string& value);
    const std::map<std::string, std::map<std::string, std::string>>& GetStatistics() const
    {
        return mStatistics;
    }
    std::chrono::system_clock::time_point GetSessionStart() const { return mSessionStart; }

private:
    BaseController* mController;
    std::chrono::system_clock::time_point mSessionStart;
    bool mSoundDesignMarker = false;
    bool mSoundDesignMode = false;
    bool mValidatorMode = false;
    std::map<std::string, std::map<std::string, std::string>> mStatistics;
};

} // namespace Velkaro::WrapperLib
