// What the host sends to the edit controller: parameter values (MIDI
// controllers arriving as their helper parameters go on to
// HostControllerInput), and the program changes of its blocks.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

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

// The host's parameters are the controller's own objects, in the
// host's order, not the SDK container's.
int32 PLUGIN_API BaseController::getParameterCount()
{
    return static_cast<int32>(mCollab->mHostParamTable.HostCount());
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    if (paramIndex < 0 || static_cast<std::size_t>(paramIndex) >= mCollab->mHostParamTable.HostCount())
        return kInvalidArgument;
    info = mCollab->mHostParamTable.InHostOrder(static_cast<std::size_t>(paramIndex))->GetInfo();
    return kResultTrue;
}

tresult PLUGIN_API BaseController::getParamStringByValue(Vst::ParamID tag, Vst::ParamValue valueNormalized,
                                                         Vst::String128 string)
{
    const VstParam* param = mCollab->mHostParamTable.Find(tag);
    if (param == nullptr)
        return kResultFalse;
    param->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API BaseController::getParamValueByString(Vst::ParamID tag, Vst::TChar* string,
                                                         Vst::ParamValue& valueNormalized)
{
    const VstParam* param = mCollab->mHostParamTable.Find(tag);
    return param != nullptr && param->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

Vst::ParamValue PLUGIN_API BaseController::normalizedParamToPlain(Vst::ParamID tag,
                                                                  Vst::ParamValue valueNormalized)
{
    const VstParam* param = mCollab->mHostParamTable.Find(tag);
    return param != nullptr ? param->toPlain(valueNormalized) : valueNormalized;
}

Vst::ParamValue PLUGIN_API BaseController::plainParamToNormalized(Vst::ParamID tag,
                                                                  Vst::ParamValue plainValue)
{
    const VstParam* param = mCollab->mHostParamTable.Find(tag);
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
    auto* param = mCollab->mHostParamTable.Find(tag);
    // A program change a block took reads as chosen at once, before the
    // message thread's load has followed it.
    float requested = 0.0f;
    if (param != nullptr && mCollab->mProgramChanges.IsAudioProgramTag(tag) &&
        mCollab->mProgramChanges.LatestUnservedRequest(requested))
        return requested;
    return param != nullptr ? param->GetPublishedNormalized() : 0.0;
}

tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID tag, Vst::ParamValue value)
{
    return mCollab->mHostInput.Set(tag, value);
}

// Hands a block's program change to the message thread; the count of
// requests it reaches. Audio thread.
// `applied`: the block handed the engine the program self.it
std::uint64_t BaseController::ProgramChangeSteps::RequestBlockProgramChange(
    BaseController& self, const BlockProgramChanges::Change& change, bool applied) noexcept
{
    if (!change)
        return 0;
    const bool changes = self.mCollab->mProgramChanges.ChangesProgram(change.mTag, change.mValue);
    // A program the message thread's road loads is told by the parameter
    // once loaded.
    if (!applied && changes)
        self.mCollab->mProgramChanges.ForgetProgramHandedOver();
    const std::uint64_t request = self.mCollab->mProgramChanges.RequestFromAudio(
        change.mTag, change.mValue, change.mHeld ? change.mStamp : self.mCollab->mHostValues.QueueStamp(),
        applied);
    // A program the block handed the engine plays on through its load,
    // and over the loads of the message thread's road it replaces.
    if (applied)
        self.mSilentUntilServed.store(0, std::memory_order_release);
    else if (changes)
        self.mSilentUntilServed.store(request, std::memory_order_release);
    self.WakeEngineOutputTick(true);
    ProgramChangeSteps::WakeProgramWorker(self);
    return request;
}

// A real-time block plays silence while a program change the host sent
// waits for its load (one told the controller off the message thread,
// or a block's that chose another program, up to its request), never
// the program it replaces. Audio thread.
bool BaseController::ProgramChangeSteps::ProgramChangeWaits(const BaseController& self) noexcept
{
    return self.mCollab->mProgramChanges.PendingWaitsForLoad() ||
           self.mCollab->mProgramChanges.ServedCount() <
               self.mSilentUntilServed.load(std::memory_order_acquire);
}

// The blocks' program changes (and one the audio thread told the
// controller) loaded on the process's program worker while no message
// loop runs: what the message thread's tick does for them, done there
// with the worker standing in for the loop, and the preparation of the
// factory programs its tick would do. True when work is left.
bool BaseController::ServeProgramsWithoutLoop()
{
    const auto waiting = [this]
    { return mCollab->mProgramChanges.HasAudioRequests() || mCollab->mProgramChanges.HasPending(); };
    const auto preparing = [this] { return mPrepareWithoutLoop.load(std::memory_order_acquire); };
    if (mIsTerminating.load(std::memory_order_acquire) || !IsInitialized() || (!waiting() && !preparing()))
        return false;
    // Ardour's loop runs, and the load's word to Ardour must never come
    // while Ardour holds its lock: its message thread loads. A loop that
    // runs loads them at its tick, woken at once; the worker looks again
    // until it has (the loop may stop meanwhile). Its tick, woken by the
    // first block, prepares the programs.
    const bool ardour = IsArdourHost();
    if (ardour || Vst3::MessageThreadScope::isLoopRunning())
    {
        mPrepareWithoutLoop.store(false, std::memory_order_release);
        return !ardour && waiting();
    }
    const Vst3::MessageThreadScope::LoopStandIn standIn;
    if (!standIn.holds())
        return true;
    // All at once, as the tick does; what cannot be made now takes the
    // message thread's road when it is asked for.
    if (preparing() && !PresetSideSteps::PrepareFactoryPrograms(*this))
        mPrepareWithoutLoop.store(false, std::memory_order_release);
    mCollab->mHostValues.ApplyQueued();
    return waiting() || preparing();
}

// Any thread: work has been queued for the message thread's
// engine-output tick; `now` when it cannot wait for the next tick.
void BaseController::WakeEngineOutputTick(bool now) noexcept
{
    // The engine-output tick takes what waits for the message thread: a
    // tick stopped for want of work starts again, and work that is `now`
    // (a program change) is taken without waiting for the next tick.
    if (ProcessDataManager* processData = mCollab->mProcessing.GetProcessDataManager())
    {
        if (now)
            processData->WakeTickNow();
        else
            processData->WakeTick();
    }
}

// An offline block waits (bounded) until the message thread has loaded
// the program it asked for: the engine takes the new program's values
// before it renders the block's notes.
void BaseController::ProgramChangeSteps::AwaitProgramChange(BaseController& self,
                                                            std::uint64_t request) noexcept
{
    if (HoldsMessageThread())
    {
        try
        {
            self.mCollab->mHostValues.ApplyQueued();
        }
        catch (...)
        {
        }
        return;
    }
    // A message thread that does not come leaves the block with the
    // program it had.
    self.mCollab->mProgramChanges.SetAudioWaiting(true);
    AwaitMessageThread([&] { return self.mCollab->mProgramChanges.ServedCount() >= request; });
    self.mCollab->mProgramChanges.SetAudioWaiting(false);
}

std::int64_t BaseController::GetMidiCCHelperId(std::int32_t controller, std::int32_t channel) const
{
    return mCollab->mMidiCCHelpers.GetMidiCCHelperId(controller, channel);
}

// A helper whose controller was taken over by an assigned parameter
// reads as unassigned; its host value stays inside 0..1.
bool BaseController::IsMidiCCHelperUnassigned(std::uint32_t helperId) const
{
    return mCollab->mMidiCCHelpers.IsMidiCCHelperUnassigned(helperId);
}

} // namespace Velkaro::WrapperLib
