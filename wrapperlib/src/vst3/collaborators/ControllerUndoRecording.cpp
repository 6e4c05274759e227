// Which parameter changes enter the undo history, and the bracket that
// records a preset load as one change.
#include "wrapperlib/src/vst3/collaborators/ControllerUndoRecording.h"

#include "basictools/Log.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/params/PresetUndoableChange.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include <utility>

namespace Velkaro::WrapperLib
{

namespace
{

// Origins below this are the host, the plug-in itself, MIDI, preset loads
// and macros: never undoable on their own.
constexpr std::int32_t kFirstUndoableEditOrigin = 10;

bool IsUndoRecordable(const ParamDescriptor& descriptor, std::int32_t controllerId)
{
    // A macro's name travels with the preset beside the parameters (the
    // preset keeps it under a name of its own): renaming it is an edit.
    if (descriptor.mIsFileIndexer ||
        (!descriptor.mSavedInPreset && !descriptor.mIsAudioSamplePath && !descriptor.mIsMacroNameParam))
        return false;
    if (controllerId == ProcessorOrigin)
        return !descriptor.mHistoryIgnoreFromProcessor;
    return controllerId >= kFirstUndoableEditOrigin && !descriptor.mHistoryIgnoreFromUI;
}

// A state of the same instrument names nearly the same parameters as the one
// before it (a host state leaves out what sits at its default): its values
// replace the old ones in place, in one walk over both maps in name order,
// and only the names one map has and the other lacks are added or removed,
// instead of the whole map being built anew.
template <typename Map> void AssignMapOfSameNames(Map& to, const Map& from)
{
    auto at = to.begin();
    for (const auto& [name, value] : from)
    {
        int order = 1;
        while (at != to.end() && (order = at->first.compare(name)) < 0)
            at = to.erase(at);
        if (at != to.end() && order == 0)
        {
            at->second = value;
            ++at;
        }
        else
            to.emplace_hint(at, name, value);
    }
    to.erase(at, to.end());
}

// The same for two maps that take one source's values.
template <typename Map> void AssignMapsOfSameNames(Map& first, Map& second, const Map& from)
{
    AssignMapOfSameNames(first, from);
    AssignMapOfSameNames(second, from);
}

} // namespace

ControllerUndoRecording::ControllerUndoRecording(UndoSystem& undo,
                                                 const std::unique_ptr<PresetManager>& presets,
                                                 IParamManager& params,
                                                 const InstrumentParamDescProxy& descriptors,
                                                 ParamMappingMgr& macros, ControllerState& state,
                                                 std::int32_t instrumentId, Calls calls)
    : mUndoSystem(undo), mPresetManager(presets), mParams(params), mDescProxy(descriptors),
      mParamMappingMgr(macros), mState(state), mInstrumentId(instrumentId), mCalls(std::move(calls))
{
    mUndoSystem.SetCleanPointHandler(
        [this]
        {
            mState.SetPresetModified(false);
            if (!mPresetManager || !mPresetManager->IsModified())
                return;
            mPresetManager->SetModified(false);
            // The shown name drops its mark as after a restore.
            mPresetManager->PostMessage(JuceVelkaroLib::IPresetManager::kCurrentPresetRestored);
        });
}

ControllerUndoRecording::~ControllerUndoRecording()
{
    mUndoSystem.SetCleanPointHandler(nullptr);
}

bool ControllerUndoRecording::IsUndoTracked(std::int32_t controllerId, std::uint32_t paramId) const
{
    if (!mUndoEnabled || mUndoSystem.IsApplying() || !mUndoSystem.IsEnabled() || mCalls.isApplyingState())
        return false;
    const std::uint32_t slot = ParameterIds::GetSlot(paramId);
    if (slot >= ParameterIds::kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return false;
    return IsUndoRecordable(mDescProxy.GetDescriptor(paramId), controllerId);
}

void ControllerUndoRecording::ApplyParamChange(std::int32_t controllerId, std::uint32_t paramId,
                                               const ParamValue& newValue, bool force)
{
    if (mCalls.isTerminating() || !mUndoEnabled)
        return;
    const std::uint32_t slot = ParameterIds::GetSlot(paramId);
    if (slot >= ParameterIds::kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(paramId);
    if (descriptor.mName.empty())
        return;
    // A host move of a one-row mappable also moves its target: that echo is
    // the host's doing, not an edit to undo.
    if (controllerId == HostOrigin && mParamMappingMgr.IsResolvedParamPlain(paramId))
    {
        std::uint32_t target = 0;
        if (mParamMappingMgr.FindMappingFamily(paramId, target))
            mHostDrivenTargets.insert(target);
    }
    else if (mHostDrivenTargets.erase(paramId) != 0)
        return;
    BaseParameter* parameter = mCalls.findParameter(paramId);
    if (parameter == nullptr)
        return;
    ParamValue oldValue = parameter->GetValue();
    // The memory by name gives the value the preset last had, which is the
    // right "before" even when the live value was moved without a record.
    if (descriptor.mSavedInPreset)
    {
        if (newValue.IsFloat())
        {
            auto [entry, inserted] =
                mUndoCurrentPreset.mParameterValues.try_emplace(descriptor.mName, newValue.GetFloat());
            if (!inserted)
            {
                oldValue = ParamValue(entry->second);
                entry->second = newValue.GetFloat();
            }
        }
        else
        {
            const std::string bytes(reinterpret_cast<const char*>(newValue.GetData()), newValue.GetSize());
            auto [entry, inserted] = mUndoCurrentPreset.mStringValues.try_emplace(descriptor.mName, bytes);
            if (!inserted)
            {
                oldValue = ParamValue(entry->second.data(), entry->second.size());
                entry->second = bytes;
            }
        }
    }
    // The edit itself marks the preset modified where its value is set.
    if (!force && !IsUndoTracked(controllerId, paramId))
        return;
    if (ParameterUndoableChange::AreSameValues(oldValue, newValue))
        return;
    mUndoSystem.RecordParameterChange(std::make_unique<ParameterUndoableChange>(
        mParams, paramId, oldValue, newValue, descriptor,
        [this, paramId, slot]
        {
            if (mPresetManager)
                mPresetManager->MarkPresetModified(paramId, static_cast<int>(slot), -1);
            mState.SetPresetModified(true);
        },
        mLabels.NameOf(descriptor)));
    mCalls.recorded(controllerId, paramId, newValue);
}

void ControllerUndoRecording::BeginPresetLoadRecord(std::int32_t part)
{
    if (mRecordingPresetChange || mUndoSystem.IsApplying() || mCalls.isApplyingState() ||
        !mCalls.isInitialized() || !mPresetManager)
        return;
    mSavedUndoRecording = mUndoSystem.IsEnabled();
    mUndoSystem.SetEnabled(false);
    mPresetRecordPart = part;
    mRecordingPresetChange = true;
    try
    {
        auto* wrapper = mPresetManager->GetPresetParamWrapper();
        if (wrapper != nullptr)
        {
            wrapper->SelectForPresetCapture();
            mUndoPresetBefore =
                JuceVelkaroLib::IPresetManager::GetPresetDataFromParamWrapper(*wrapper, *mPresetManager, 0);
        }
        else
        {
            mUndoPresetBefore = mPresetManager->GetCurrentPreset();
        }
    }
    catch (...)
    {
        CancelPresetLoadRecord();
        throw;
    }
    mUndoPresetFlag = mPresetManager->IsModified();
    // The entry before the load is the one the last recorded load ended on:
    // a playlist marks the entry it loads current before the load begins.
    // After an undo or redo (which moves the highlight itself) it is the
    // entry current now.
    if (mPresetRecordBeforePath.empty())
        mPresetRecordBeforePath = CurrentPlaylistEntryPath();
}

std::string ControllerUndoRecording::CurrentPlaylistEntryPath() const
{
    // Without a browser (no GUI description to index) there is no playlist
    // entry to come back to.
    if (!mPresetManager || !mPresetManager->HasPresetBrowserController())
        return {};
    JuceVelkaroLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
    if (!browser.HasPlaylistController())
        return {};
    return browser.GetPlaylistController().GetCurrentPresetInfo().mFilePath;
}

void ControllerUndoRecording::EndPresetLoadRecord()
{
    if (mPresetManager)
    {
        // The memory by name follows every load, replays included.
        mUndoCurrentPreset.mParameterValues = mPresetManager->GetCurrentPreset().mParameterValues;
        mUndoCurrentPreset.mStringValues = mPresetManager->GetCurrentPreset().mStringValues;
    }
    if (mCalls.isApplyingState() || !mCalls.isInitialized())
    {
        mUndoSystem.ClearHistory();
        if (mPresetManager && !mPresetManager->IsModified())
            mUndoSystem.MarkCleanPoint(true);
        return;
    }
    if (!mRecordingPresetChange || mUndoSystem.IsApplying() || !mPresetManager)
    {
        if (mUndoSystem.IsApplying())
            mPresetRecordBeforePath.clear();
        return;
    }
    mUndoSystem.SetEnabled(mSavedUndoRecording);
    const std::int32_t part = mPresetRecordPart;
    mPresetRecordPart = 0;
    mRecordingPresetChange = false;
    std::string afterPath = CurrentPlaylistEntryPath();
    mUndoSystem.RecordChange(std::make_unique<PresetUndoableChange>(
        *mPresetManager, std::move(mUndoPresetBefore), mPresetManager->GetCurrentPreset(), mUndoPresetFlag,
        part, mPresetRecordBeforePath, afterPath));
    // A load the history took (a disabled one drops it) is a point to come
    // back to unmodified.
    if (mUndoSystem.IsEnabled() && !mPresetManager->IsModified())
        mUndoSystem.MarkCleanPoint(false);
    mUndoPresetBefore = JuceVelkaroLib::PresetData();
    mPresetRecordBeforePath = std::move(afterPath);
}

void ControllerUndoRecording::CancelPresetLoadRecord()
{
    if (!mRecordingPresetChange)
        return;
    mUndoSystem.SetEnabled(mSavedUndoRecording);
    mPresetRecordPart = 0;
    mRecordingPresetChange = false;
    mUndoPresetBefore = JuceVelkaroLib::PresetData();
}

void ControllerUndoRecording::OnStateRestoredForPresets(const JuceVelkaroLib::PresetData& preset)
{
    CancelPresetLoadRecord();
    if (mPresetManager)
        mPresetManager->SetCurrentPresetId(preset.mId, mInstrumentId);
    // The undo's record of the present preset and the preset manager's
    // current preset both take the restored values.
    if (mPresetManager)
        AssignMapsOfSameNames(mUndoCurrentPreset.mParameterValues,
                              mPresetManager->GetCurrentPresetRef().mParameterValues,
                              preset.mParameterValues);
    else
        AssignMapOfSameNames(mUndoCurrentPreset.mParameterValues, preset.mParameterValues);
    AssignMapOfSameNames(mUndoCurrentPreset.mStringValues, preset.mStringValues);
    mUndoCurrentPreset.mStringValues.erase(ControllerState::kStateModifiedKey);
    mUndoCurrentPreset.mStringValues.erase(ControllerState::kStateBuildKey);
    if (mPresetManager)
    {
        AssignMapOfSameNames(mPresetManager->GetCurrentPresetRef().mStringValues,
                             mUndoCurrentPreset.mStringValues);
        mPresetManager->SetModified(mState.IsPresetModified());
    }
    mUndoSystem.ClearHistory();
    if (!mState.IsPresetModified())
        mUndoSystem.MarkCleanPoint(true);
    // An open editor shows the restored preset as it shows a loaded one; a
    // notification of its own, since the followers of a load (the samples
    // managers) would change the state just restored.
    if (mPresetManager)
        mPresetManager->PostMessage(JuceVelkaroLib::IPresetManager::kCurrentPresetRestored);
}

} // namespace Velkaro::WrapperLib
