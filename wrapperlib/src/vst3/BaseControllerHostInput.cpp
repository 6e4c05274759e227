// What the host sends to the edit controller: parameter values (MIDI
// controllers arriving as their helper parameters go on to
// HostControllerInput), and the program changes of its blocks.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/MessageThreadWait.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

int32 PLUGIN_API BaseController::getParameterCount()
{
    return static_cast<int32>(mHostParamTable.InHostOrder().size());
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    if (paramIndex < 0 || static_cast<std::size_t>(paramIndex) >= mHostParamTable.InHostOrder().size())
        return kInvalidArgument;
    info = mHostParamTable.InHostOrder()[static_cast<std::size_t>(paramIndex)]->GetInfo();
    return kResultTrue;
}

tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID tag, Vst::ParamValue valueNormalized,
                                                         Vst::String128 string)
{
    const VstParam* param = FindHostParam(tag);
    if (param == nullptr)
        return kResultFalse;
    param->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API BaseController::getParamValueByString(Vst::ParamID tag, Vst::TChar* string,
                                                         Vst::ParamValue& valueNormalized)
{
    const VstParam* param = FindHostParam(tag);
    return param != nullptr && param->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(Vst::ParamID tag,
                                                                  Vst::ParamValue valueNormalized)
{
    const VstParam* param = FindHostParam(tag);
    return param != nullptr ? param->toPlain(valueNormalized) : valueNormalized;
}

Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(Vst::ParamID tag,
                                                                  Vst::ParamValue plainValue)
{
    const VstParam* param = FindHostParam(tag);
    return param != nullptr ? param->toNormalized(plainValue) : plainValue;
}

Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Vst::ParamID tag)
{
    if (ParameterIds::IsInternal(tag))
    {
        GetLogger().Log("internal", CLog::Error, "assert fail  => ", "This id is Not a vst ParamId");
        return 0.0;
    }
    // Published atomically by the parameter: safe from any host thread, and
    // always inside 0..1.
    auto* param = FindHostParam(tag);
    // A program change a block took reads as chosen at once, before the
    // message thread's load has followed it.
    float requested = 0.0f;
    if (param != nullptr && mProgramChanges.IsAudioProgramTag(tag) &&
        mProgramChanges.LatestUnservedRequest(requested))
        return requested;
    return param != nullptr ? param->GetPublishedNormalized() : 0.0;
}

tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID tag, Vst::ParamValue value)
{
    if (IsBusyLoading())
    {
        // A value the host sets while a preset loads (its blocks play on
        // meanwhile) is set once the load is done: refused, it would be
        // lost, though the host reads and saves it as set.
        std::int32_t channel = -1;
        VstParam* param = FindHostParam(tag);
        if (param != nullptr && std::isfinite(value) && value >= 0.0 && value <= 1.0 &&
            !mMidiCCHelpers.IsHelper(tag) && !mProgramChanges.IsProgramChangeParam(tag, channel) &&
            (param->GetFlags() & Vst::ParameterInfo::kIsReadOnly) == 0)
        {
            mHostValues.Queue(*param, tag, value);
            WakeEngineOutputTick();
            return kResultOk;
        }
        GetLogger().Log("parameters", CLog::Warning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    GetLogger().Log("parameters", CLog::Info, "Controller::setParamNormalized(cc:", tag, ") ", value);
    if (value == -1.0 || std::isnan(value))
        return kResultOk;
    if (value < 0.0 || value > 1.0)
        return kResultFalse;

    if (mMidiCCHelpers.IsHelper(tag))
    {
        // A controller's move applies at once: the values the host sent
        // before it, queued off the message thread, go first, so none of
        // them lands later over what the controller drove.
        mHostValues.ApplyQueued();
        return mHostControllers.SetHelperFromHost(tag, value);
    }
    std::int32_t programChannel = -1;
    if (mProgramChanges.IsProgramChangeParam(tag, programChannel))
    {
        GetLogger().Log("midi", CLog::Notice, "Program Change message catch to select a preset chan ",
                        programChannel, " val ", value);
        const std::int32_t filter = mHostControllers.MidiChannelFilterIndex();
        if (filter == 0 || filter == programChannel + 1)
        {
            // A host's own message thread (or any thread that renders no
            // real-time blocks) loads the program before the call returns,
            // as the message thread would: the host's next block plays it,
            // and what the host sets after the change lands over it.
            if (!HoldsMessageThread() && !mBlockPrograms.IsRealTimeThread())
            {
                // Ardour chooses a program holding the lock that the load's
                // word to it (restartComponent) waits for: the load runs on
                // the message thread once the call has returned.
                if (IsArdourHost())
                {
                    if (mProgramChanges.TakeProgramValue(tag, value))
                    {
                        mProgramChanges.ForgetProgramHandedOver();
                        mProgramChanges.Defer(static_cast<float>(value), mHostValues.QueueStamp());
                        WakeEngineOutputTick(true);
                    }
                    return kResultOk;
                }
                tresult result = kResultOk;
                if (!RunOnMessageThread([&] { result = SelectHostProgram(tag, value); }))
                    result = kResultFalse;
                return result;
            }
            // A host may send a program change from its audio thread (as
            // it plays a MIDI program change): the load waits for the
            // message thread, and for the queued host values before it.
            // Played, it chooses its program even when the parameter reads
            // it already (a fresh instance's start-up program, say): only a
            // host restoring its controls, outside its audio thread, sends
            // back the program it read.
            if (!HoldsMessageThread())
            {
                // A program the blocks hand the engine themselves plays from
                // the next block's first frame; its load follows it.
                if (mBlockPrograms.IsRealTimeThread() &&
                    mProgramChanges.PreparedFor(tag, static_cast<float>(value)) != nullptr)
                {
                    mBlockPrograms.HoldForNextBlock(tag, static_cast<float>(value), mHostValues.QueueStamp());
                    return kResultOk;
                }
                // The parameter shows the program last chosen.
                if (mProgramChanges.TakeProgramValue(tag, value))
                    mProgramChanges.ForgetProgramHandedOver();
                mProgramChanges.Defer(static_cast<float>(value), mHostValues.QueueStamp());
                WakeEngineOutputTick(true);
                WakeProgramWorker();
                return kResultOk;
            }
            return SelectHostProgram(tag, value);
        }
    }

    VstParam* param = FindHostParam(tag);
    if (param == nullptr)
        return kResultFalse;
    // A read-only value shows what the engine set: a host writing it back
    // changes nothing.
    if ((param->GetFlags() & Vst::ParameterInfo::kIsReadOnly) != 0)
        return kResultFalse;
    // Off the message thread the value waits for it; after a program the
    // blocks are to hand the engine, it waits for that program's load.
    if (!HoldsMessageThread() || mProgramChanges.ToldChoiceWaits())
    {
        mHostValues.Queue(*param, tag, value);
        WakeEngineOutputTick();
        return kResultOk;
    }
    mHostValues.ApplyQueued();
    mHostValues.Apply(tag, value);
    return kResultOk;
}

tresult BaseController::SelectHostProgram(Vst::ParamID tag, Vst::ParamValue value)
{
    // What came before it (a block's program change among them) is applied
    // first; a program a block already chose, told again by the host's
    // controller side later, loads nothing over what came after it.
    mHostValues.ApplyQueued();
    if (mProgramChanges.TakeEcho(value))
        return kResultOk;
    // While the host renders in real time, a program the blocks hand the
    // engine themselves plays from the next block's first frame: the load
    // brings the controller, the editor, the host's values and the state to
    // it at once, and leaves the engine to that block. What the host sets
    // after it reaches the engine once that block has played it.
    const bool blocksHandOver = mBlockPrograms.RendersRealTime() && !IsApplyingState() &&
                                !HasLockedPresetValues(0) &&
                                mProgramChanges.PreparedFor(tag, static_cast<float>(value)) != nullptr;
    if (!mProgramChanges.TakeProgramValue(tag, value))
        return kResultOk;
    mProgramChanges.ForgetProgramHandedOver();
    if (blocksHandOver)
    {
        const std::uint64_t stamp = mHostValues.QueueStamp();
        mProgramChanges.NoteToldChoice(static_cast<float>(value), stamp);
        mBlockPrograms.TellFromController(tag, static_cast<float>(value), stamp);
    }
    // The host chose the program for its next block: the load does not
    // wait for the audio to play out the old sound first.
    PresetManager* presets = GetPresetManager();
    const bool waits = presets != nullptr && presets->WaitsForAudio();
    if (presets != nullptr)
        presets->SetWaitForAudio(false);
    const tresult result = mProgramChanges.SelectProgram(static_cast<float>(value), blocksHandOver);
    if (presets != nullptr)
        presets->SetWaitForAudio(waits);
    return result;
}

std::uint64_t BaseController::RequestBlockProgramChange(const BlockProgramChange& change,
                                                        bool applied) noexcept
{
    if (!change)
        return 0;
    const bool changes = mProgramChanges.ChangesProgram(change.mTag, change.mValue);
    // A program the message thread's road loads is told by the parameter
    // once loaded.
    if (!applied && changes)
        mProgramChanges.ForgetProgramHandedOver();
    const std::uint64_t request = mProgramChanges.RequestFromAudio(
        change.mTag, change.mValue, change.mHeld ? change.mStamp : mHostValues.QueueStamp(), applied);
    // A program the block handed the engine plays on through its load,
    // and over the loads of the message thread's road it replaces.
    if (applied)
        mSilentUntilServed.store(0, std::memory_order_release);
    else if (changes)
        mSilentUntilServed.store(request, std::memory_order_release);
    WakeEngineOutputTick(true);
    WakeProgramWorker();
    return request;
}

bool BaseController::ProgramChangeWaits() const noexcept
{
    return mProgramChanges.PendingWaitsForLoad() ||
           mProgramChanges.ServedCount() < mSilentUntilServed.load(std::memory_order_acquire);
}

bool BaseController::ServeProgramsWithoutLoop()
{
    const auto waiting = [this]
    { return mProgramChanges.HasAudioRequests() || mProgramChanges.HasPending(); };
    const auto preparing = [this] { return mPrepareWithoutLoop.load(std::memory_order_acquire); };
    if (mTerminated.load(std::memory_order_acquire) || !IsInitialized() || (!waiting() && !preparing()))
        return false;
    // Ardour's loop runs, and the load's word to Ardour must never come
    // while Ardour holds its lock: its message thread loads.
    if (IsArdourHost())
    {
        mPrepareWithoutLoop.store(false, std::memory_order_release);
        return false;
    }
    // A loop that runs loads them at its tick, woken at once; the worker
    // looks again until it has (the loop may stop meanwhile). Its tick,
    // woken by the first block, prepares the programs.
    if (Vst3::MessageThreadScope::isLoopRunning())
    {
        mPrepareWithoutLoop.store(false, std::memory_order_release);
        return waiting();
    }
    const Vst3::MessageThreadScope::LoopStandIn standIn;
    if (!standIn.holds())
        return true;
    // All at once, as the tick does; what cannot be made now takes the
    // message thread's road when it is asked for.
    if (preparing() && !PrepareFactoryPrograms())
        mPrepareWithoutLoop.store(false, std::memory_order_release);
    mHostValues.ApplyQueued();
    return waiting() || preparing();
}

void BaseController::WakeEngineOutputTick(bool now) noexcept
{
    // The engine-output tick takes what waits for the message thread: a
    // tick stopped for want of work starts again, and work that is `now`
    // (a program change) is taken without waiting for the next tick.
    if (ProcessDataManager* processData = GetProcessDataManager())
    {
        if (now)
            processData->WakeTickNow();
        else
            processData->WakeTick();
    }
}

void BaseController::AwaitProgramChange(std::uint64_t request) noexcept
{
    if (HoldsMessageThread())
    {
        try
        {
            mHostValues.ApplyQueued();
        }
        catch (...)
        {
        }
        return;
    }
    // A message thread that does not come leaves the block with the
    // program it had.
    mProgramChanges.SetAudioWaiting(true);
    AwaitMessageThread([&] { return mProgramChanges.ServedCount() >= request; });
    mProgramChanges.SetAudioWaiting(false);
}

std::int64_t BaseController::GetMidiCCHelperId(std::int32_t controller, std::int32_t channel) const
{
    return mMidiCCHelpers.GetMidiCCHelperId(controller, channel);
}

bool BaseController::IsMidiCCHelperUnassigned(std::uint32_t helperId) const
{
    return mMidiCCHelpers.IsMidiCCHelperUnassigned(helperId);
}

} // namespace Velkaro::WrapperLib
