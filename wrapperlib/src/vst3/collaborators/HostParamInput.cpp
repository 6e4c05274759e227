#include "wrapperlib/src/vst3/collaborators/HostParamInput.h"

#include "wrapperlib/src/vst3/collaborators/BlockProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/HostControllerInput.h"
#include "wrapperlib/src/vst3/collaborators/HostParamTable.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/HostValueApplier.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cmath>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

tresult HostParamInput::Set(Vst::ParamID tag, Vst::ParamValue value)
{
    if (mCalls.busyLoading())
    {
        if (QueueWhileLoading(tag, value))
            return kResultOk;
        GetLogger().Log("parameters", CLog::Warning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    GetLogger().Log("parameters", CLog::Info, "Controller::setParamNormalized(cc:", tag, ") ", value);
    if (value == -1.0 || std::isnan(value))
        return kResultOk;
    if (value < 0.0 || value > 1.0)
        return kResultFalse;
    if (mParts.helpers.IsHelper(tag))
    {
        // A controller's move applies at once: the values the host sent
        // before it, queued off the message thread, go first, so none of
        // them lands later over what the controller drove.
        mParts.hostValues.ApplyQueued();
        return mParts.controllers.SetHelperFromHost(tag, value);
    }
    std::int32_t programChannel = -1;
    if (mParts.programs.IsProgramChangeParam(tag, programChannel))
    {
        GetLogger().Log("midi", CLog::Notice, "Program Change message catch to select a preset chan ",
                        programChannel, " val ", value);
        const std::int32_t filter = mParts.controllers.MidiChannelFilterIndex();
        if (filter == 0 || filter == programChannel + 1)
            return RouteProgramChange(tag, value);
    }
    return SetPlainValue(tag, value);
}

bool HostParamInput::QueueWhileLoading(Vst::ParamID tag, Vst::ParamValue value)
{
    // A value the host sets while a preset loads (its blocks play on
    // meanwhile) is set once the load is done: refused, it would be
    // lost, though the host reads and saves it as set.
    std::int32_t channel = -1;
    VstParam* param = mParts.hostParams.Find(tag);
    if (param == nullptr || !std::isfinite(value) || value < 0.0 || value > 1.0 ||
        mParts.helpers.IsHelper(tag) || mParts.programs.IsProgramChangeParam(tag, channel) ||
        (param->GetFlags() & Vst::ParameterInfo::kIsReadOnly) != 0)
        return false;
    mParts.hostValues.Queue(*param, tag, value);
    mCalls.wakeTick(false);
    return true;
}

tresult HostParamInput::RouteProgramChange(Vst::ParamID tag, Vst::ParamValue value)
{
    // A host's own message thread (or any thread that renders no
    // real-time blocks) loads the program before the call returns,
    // as the message thread would: the host's next block plays it,
    // and what the host sets after the change lands over it.
    if (!mCalls.holdsMessageThread() && !mParts.blockPrograms.IsRealTimeThread())
    {
        // Ardour chooses a program holding the lock that the load's
        // word to it (restartComponent) waits for: the load runs on
        // the message thread once the call has returned.
        if (mCalls.ardourHost())
        {
            if (mParts.programs.TakeProgramValue(tag, value))
            {
                mParts.programs.ForgetProgramHandedOver();
                mParts.programs.Defer(static_cast<float>(value), mParts.hostValues.QueueStamp());
                mCalls.wakeTick(true);
            }
            return kResultOk;
        }
        tresult result = kResultOk;
        if (!mCalls.onMessageThread([&] { result = SelectProgram(tag, value); }))
            result = kResultFalse;
        return result;
    }
    if (!mCalls.holdsMessageThread())
        return DeferProgramChange(tag, value);
    return SelectProgram(tag, value);
}

tresult HostParamInput::DeferProgramChange(Vst::ParamID tag, Vst::ParamValue value)
{
    // A host may send a program change from its audio thread (as
    // it plays a MIDI program change): the load waits for the
    // message thread, and for the queued host values before it.
    // Played, it chooses its program even when the parameter reads
    // it already (a fresh instance's start-up program, say): only a
    // host restoring its controls, outside its audio thread, sends
    // back the program it read.
    //
    // A program the blocks hand the engine themselves plays from
    // the next block's first frame; its load follows it.
    if (mParts.blockPrograms.IsRealTimeThread() &&
        mParts.programs.PreparedFor(tag, static_cast<float>(value)) != nullptr)
    {
        mParts.blockPrograms.HoldForNextBlock(tag, static_cast<float>(value), mParts.hostValues.QueueStamp());
        return kResultOk;
    }
    // The parameter shows the program last chosen.
    if (mParts.programs.TakeProgramValue(tag, value))
        mParts.programs.ForgetProgramHandedOver();
    mParts.programs.Defer(static_cast<float>(value), mParts.hostValues.QueueStamp());
    mCalls.wakeTick(true);
    mCalls.wakeProgramWorker();
    return kResultOk;
}

tresult HostParamInput::SetPlainValue(Vst::ParamID tag, Vst::ParamValue value)
{
    VstParam* param = mParts.hostParams.Find(tag);
    if (param == nullptr)
        return kResultFalse;
    // A read-only value shows what the engine set: a host writing it back
    // changes nothing.
    if ((param->GetFlags() & Vst::ParameterInfo::kIsReadOnly) != 0)
        return kResultFalse;
    // Off the message thread the value waits for it; after a program the
    // blocks are to hand the engine, it waits for that program's load.
    if (!mCalls.holdsMessageThread() || mParts.programs.ToldChoiceWaits())
    {
        mParts.hostValues.Queue(*param, tag, value);
        mCalls.wakeTick(false);
        return kResultOk;
    }
    mParts.hostValues.ApplyQueued();
    mParts.hostValues.Apply(tag, value);
    return kResultOk;
}

tresult HostParamInput::SelectProgram(Vst::ParamID tag, Vst::ParamValue value)
{
    // What came before it (a block's program change among them) is applied
    // first; a program a block already chose, told again by the host's
    // controller side later, loads nothing over what came after it.
    mParts.hostValues.ApplyQueued();
    if (mParts.programs.TakeEcho(value))
        return kResultOk;
    // While the host renders in real time, a program the blocks hand the
    // engine themselves plays from the next block's first frame: the load
    // brings the controller, the editor, the host's values and the state to
    // it at once, and leaves the engine to that block. What the host sets
    // after it reaches the engine once that block has played it.
    const bool blocksHandOver = mParts.blockPrograms.RendersRealTime() && !mCalls.applyingState() &&
                                !mCalls.lockedPresetValues() &&
                                mParts.programs.PreparedFor(tag, static_cast<float>(value)) != nullptr;
    if (!mParts.programs.TakeProgramValue(tag, value))
        return kResultOk;
    mParts.programs.ForgetProgramHandedOver();
    if (blocksHandOver)
    {
        const std::uint64_t stamp = mParts.hostValues.QueueStamp();
        mParts.programs.NoteToldChoice(static_cast<float>(value), stamp);
        mParts.blockPrograms.TellFromController(tag, static_cast<float>(value), stamp);
    }
    // The host chose the program for its next block: the load does not
    // wait for the audio to play out the old sound first.
    PresetManager* presets = mParts.presetManager.get();
    const bool waits = presets != nullptr && presets->WaitsForAudio();
    if (presets != nullptr)
        presets->SetWaitForAudio(false);
    const tresult result = mParts.programs.SelectProgram(static_cast<float>(value), blocksHandOver);
    if (presets != nullptr)
        presets->SetWaitForAudio(waits);
    return result;
}

} // namespace Velkaro::WrapperLib
