#pragma once

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/EditorParamLabels.h"

#include "jucevelkarolib/src/preset/PresetData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Velkaro::WrapperLib
{

class BaseParameter;
class ControllerState;
class InstrumentParamDescProxy;
class ParamMappingMgr;
class PresetManager;
class UndoSystem;

// Which parameter changes enter the undo history, and the bracket that
// records a preset load as one change. It keeps the last value of every
// "savedinpreset" parameter by name (the right "before" of the next edit),
// the targets whose next change a host macro drove, and the pending preset
// load; it records into the undo system and works on the parameters, the
// preset manager and the state it is given. Message thread.
class ControllerUndoRecording
{
public:
    // What the recording asks of its owner: the object's flags, a parameter
    // by id (null, with a log line, for an id without one), and the hook
    // told of every change that entered the history.
    struct Calls
    {
        std::function<bool()> isInitialized;
        std::function<bool()> isTerminating;
        std::function<bool()> isApplyingState;
        std::function<BaseParameter*(std::uint32_t)> findParameter;
        std::function<void(std::int32_t, std::uint32_t, const ParamValue&)> recorded;
    };

    // presets is the owner of the preset manager (empty before initialize
    // and after terminate); params is the manager the recorded changes set
    // their values through; instrumentId names the product's instrument
    // when a restored state sets the current preset.
    ControllerUndoRecording(UndoSystem& undo, const std::unique_ptr<PresetManager>& presets,
                            IParamManager& params, const InstrumentParamDescProxy& descriptors,
                            ParamMappingMgr& macros, ControllerState& state, std::int32_t instrumentId,
                            Calls calls);

    ~ControllerUndoRecording();
    ControllerUndoRecording(const ControllerUndoRecording&) = delete;
    ControllerUndoRecording& operator=(const ControllerUndoRecording&) = delete;

    // Every parameter change passes here before it is applied; recordable
    // ones (or any, with force) enter the undo history.
    void ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId, const ParamValue& newValue,
                          bool force);
    // Whether a change from this origin of this parameter is undoable.
    bool IsUndoTracked(std::int32_t controllerId, std::uint32_t paramId) const;
    void SetUndoEnabled(bool enabled) { mUndoEnabled = enabled; }
    bool IsUndoEnabled() const { return mUndoEnabled; }
    // The names the product's controls give their parameters in code, for
    // the history's lines.
    void SetControlNames(const EditorParamLabels::ControlNames& names) { mLabels.SetControlNames(names); }
    // The bracket around a preset load that records it as one change.
    void BeginPresetLoadRecord(std::int32_t part);
    void EndPresetLoadRecord();
    void CancelPresetLoadRecord();
    bool IsPresetLoadRecordPending() const { return mRecordingPresetChange; }
    // The file of the playlist entry now current, empty when none (or no
    // browser).
    std::string CurrentPlaylistEntryPath() const;
    // A host state replaced the preset: the history starts anew from it.
    void OnStateRestoredForPresets(const JuceVelkaroLib::PresetData& preset);

private:
    UndoSystem& mUndoSystem;
    const std::unique_ptr<PresetManager>& mPresetManager;
    IParamManager& mParams;
    const InstrumentParamDescProxy& mDescProxy;
    ParamMappingMgr& mParamMappingMgr;
    ControllerState& mState;
    std::int32_t mInstrumentId;
    Calls mCalls;
    // How the history's lines name the parameters.
    EditorParamLabels mLabels;

    JuceVelkaroLib::PresetData mUndoCurrentPreset;
    std::set<std::uint32_t> mHostDrivenTargets;
    bool mUndoEnabled{true};
    JuceVelkaroLib::PresetData mUndoPresetBefore;
    bool mUndoPresetFlag{false};
    bool mRecordingPresetChange{false};
    bool mSavedUndoRecording{true};
    std::int32_t mPresetRecordPart{0};
    std::string mPresetRecordBeforePath;
};

} // namespace Velkaro::WrapperLib
