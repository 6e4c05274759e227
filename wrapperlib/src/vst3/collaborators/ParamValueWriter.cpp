#include "wrapperlib/src/vst3/collaborators/ParamValueWriter.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/vst3/collaborators/ControllerParamLinks.h"
#include "wrapperlib/src/vst3/collaborators/ControllerPreferences.h"
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"
#include "wrapperlib/src/vst3/collaborators/HostValueApplier.h"
#include "wrapperlib/src/vst3/collaborators/MappingReactions.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

namespace Velkaro::WrapperLib
{

namespace
{

// Every value written, but those of the engine's meters and the tooltips,
// which move all the time.
void LogWrite(std::uint32_t c, const ParamDescriptor& descriptor, const ParamValue& v)
{
    if (descriptor.mEngineListener || descriptor.mName == "CPU" || descriptor.mName == "TOOLTIP_TEXT" ||
        descriptor.mName == "TOOLTIP_UPDATE")
        return;
    if (v.IsFloat())
        GetLogger().Log("parameters", CLog::Info, "Controller::SetParamValue(", descriptor.mName, ") ",
                        v.GetFloat(), " ControllerId:", c);
    else
        GetLogger().Log("parameters", CLog::Info, "Controller::SetParamValue(", descriptor.mName, ") ",
                        " ControllerId:", c);
}

} // namespace

bool ParamValueWriter::Write(std::uint32_t c, std::uint32_t p, ParamValue& v)
{
    const std::uint32_t slot = ParameterIds::GetSlot(p);
    if (slot >= ParameterIds::kSlotCount || !mParts.descriptors.IsSlotMapped(slot))
        return false;
    const ParamDescriptor& descriptor = mParts.descriptors.GetDescriptor(p);
    if (TakeUnassignedMark(slot, p, v))
        return true;
    // Validate before anything records the value: a refused value must not
    // reach undo, the preset's memory, the listeners or the engine.
    if (!mCalls.validate(descriptor, p, v))
        return false;
    LogWrite(c, descriptor, v);
    BaseParameter* param = mCalls.findParameter(p);
    if (param == nullptr)
        return false;
    MarkModified(c, p, descriptor, *param, v);
    if (c == MidiTakeoverOrigin)
        return ShowTakeoverValue(c, p, descriptor, *param, v);
    Store(c, p, *param, v);
    mCalls.followLinks(c, p, descriptor, v);
    mCalls.channelChanged(c, p);
    mParts.mappingReactions.Apply(c, p, descriptor, v);
    SendOut(c, p, descriptor, v);
    return true;
}

bool ParamValueWriter::TakeUnassignedMark(std::uint32_t slot, std::uint32_t p, const ParamValue& v)
{
    // The "unassigned" mark of a MIDI CC helper is plug-in state, never a
    // host value: a helper's host value stays where it was.
    if (slot != 0 || ParameterIds::IsInternal(p) || !v.IsFloat() || v.GetFloat() != -1.0f ||
        !mParts.helpers.IsHelper(p))
        return false;
    mParts.helpers.SetUnassigned(p, true);
    return true;
}

bool ParamValueWriter::ShowTakeoverValue(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                                         BaseParameter& param, const ParamValue& v)
{
    // Display only: the value a controller has not picked up yet is
    // shown, on linked parameters too, and applied nowhere.
    param.NotifyListeners(v, static_cast<std::int32_t>(c));
    mCalls.followLinks(c, p, descriptor, v);
    return false;
}

void ParamValueWriter::Store(std::uint32_t c, std::uint32_t p, BaseParameter& param, ParamValue& v)
{
    mCalls.recordChange(static_cast<std::int32_t>(c), p, v);
    if (v.IsData() || param.GetValue() != v)
        param.SetChanged(true);
    param.StoreValue(v);
    param.SetValue(v, static_cast<std::int32_t>(c));
    mParts.paramLinks.NoteLinkCondition(p);
    if (c != HostStateOrigin && c != PresetLoadOrigin)
        param.NotifyListeners(v, static_cast<std::int32_t>(c));
    if (ParameterIds::GetSlot(p) == 0 && !ParameterIds::IsInternal(p))
    {
        mParts.helpers.SetUnassigned(p, false);
        if (mCalls.written)
            mCalls.written(p);
    }
    v = param.GetValue();
}

void ParamValueWriter::MarkModified(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                                    BaseParameter& param, const ParamValue& v)
{
    // A change of the sound outside a load, a restore or an editor build
    // marks the preset modified, and so does a macro renamed by the user
    // (the names the macros are given on their own do not); a value written
    // again (data compared byte for byte) changes nothing.
    const bool renamedByTheUser = descriptor.mIsMacroNameParam && c >= kFirstListenerId;
    if (c != HostStateOrigin && c != ProcessorOrigin && c != PresetLoadOrigin && c != MacroOrigin &&
        (!descriptor.mNotSetModified || renamedByTheUser) &&
        (descriptor.mSavedInState || descriptor.mSavedInPreset || descriptor.mSavedInPrefFile) &&
        !mCalls.busy() && !ParameterUndoableChange::AreSameValues(param.GetValue(), v))
    {
        mParts.state.SetPresetModified(true);
        if (mParts.presetManager)
            mParts.presetManager->MarkPresetModified(p, static_cast<int>(ParameterIds::GetSlot(p)), -1);
    }
}

void ParamValueWriter::SendOut(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                               ParamValue& v)
{
    const std::uint32_t slot = ParameterIds::GetSlot(p);
    // A macro moving its targets: under a host the engine follows the macro
    // itself, from the macro's value the host returns in its blocks; nothing
    // is sent. Without a host (no component handler) nothing would return,
    // so the engine is given each target directly.
    if (c == MacroOrigin && !descriptor.mIsAudioSamplePath)
    {
        if (!mCalls.hasHost() && mCalls.live())
            mCalls.toEngine(p, v);
        return;
    }
    const bool fromInside = c == InternalOrigin || c >= MacroTargetOrigin;
    const bool sendOut = descriptor.mIsAudioSamplePath || (fromInside && mCalls.live());
    if (!sendOut)
        return;
    // Kept in the slot's file at once, so a crash loses no setting.
    if (fromInside && descriptor.mSavedInPrefFile && mParts.preferences.FindPreferences(slot) != nullptr)
        mCalls.storeInPreferences(slot, p);
    mCalls.limitVoices(slot, p, v);
    if (!ParameterIds::IsInternal(p) && slot == 0)
        SendToHost(p, descriptor, v);
    else if (!mParts.mappingReactions.IsDrivenThroughMappings(c, slot, p))
        mCalls.toEngine(p, v);
}

void ParamValueWriter::SendToHost(std::uint32_t p, const ParamDescriptor& descriptor, const ParamValue& v)
{
    const float number = v.IsFloat() ? v.GetFloat() : 0.0f;
    GetLogger().Log("parameters", CLog::Info, "Controller::performEdit(", descriptor.mName, ") ", number);
    // The host returns the value through the next process call; a host
    // that refuses the edit gets no retry and the engine keeps what it
    // had: the value stays stored here. Without any host to return it
    // (no component handler), the engine is given the value directly.
    // The host may tell this value back to the controller side later,
    // after a further edit here: a copy of it then comes late and gives
    // way to the newest edit, as a late copy of a block's value does.
    mParts.hostValues.NoteTaken(p, number);
    if (!mCalls.hasHost())
        mCalls.toEngine(p, v);
    else if (!mCalls.toHost(p, number))
        GetLogger().Log("message", CLog::Warning, "could not send vst param perform edit : id ", p, " name ",
                        descriptor.mName, " value ", number);
}

} // namespace Velkaro::WrapperLib
