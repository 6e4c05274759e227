#include "wrapperlib/src/vst3/collaborators/HostValueApplier.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostControllerInput.h"
#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"
#include "wrapperlib/src/vst3/collaborators/MidiCCHelpers.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <optional>

namespace Velkaro::WrapperLib
{
bool HostValueApplier::IsPulse(std::uint32_t id) const noexcept
{
    return std::find(mPulseIds.begin(), mPulseIds.end(), static_cast<std::int64_t>(id)) != mPulseIds.end();
}

void HostValueApplier::Apply(std::uint32_t tag, double value, bool loaded)
{
    // A parameter the host automates is no longer driven by the controller
    // it was learned on: that controller's helper reads as unassigned.
    std::int32_t controller = -1;
    std::int32_t channel = -1;
    if (mConfigs.GetControllerForParam(tag, controller, channel))
    {
        const std::int64_t helper = mHelpers.GetMidiCCHelperId(controller, channel);
        GetLogger().Log("midi", CLog::Info, "setParamNormalized", "[", __LINE__, "] Unassigned param id ",
                        tag, " cc ", controller, " chan ", channel);
        if (helper >= 0)
        {
            ParamValue mark(-1.0f);
            mParams.SetParamValue(HostOrigin, static_cast<std::uint32_t>(helper), mark);
        }
    }
    VstParam* param = FindHostParam(tag);
    const bool pulse = IsPulse(tag);
    if (param == nullptr)
        return;
    if (!pulse)
        value = TakeHostCopy(tag, value);
    // A value the parameter already holds (a late copy published ahead of
    // this thread when it was queued) only makes it read as what it holds
    // again, unless the host has set a newer value since (see
    // VstParam::QueuedApply).
    const bool held = param->getNormalized() == value && !pulse;
    param->setNormalized(value);
    if (loaded && !pulse && mCalls.toEngine)
        mCalls.toEngine(tag, value);
    if (held)
        return;
    ParamValue number(static_cast<float>(value));
    mParams.SetParamValue(HostOrigin, tag, number);
    if (!pulse || value == 0.0)
        return;
    // A pulse has done its work: it reads, and the engine holds, its rest
    // again, as when the host's block brings it.
    param->setNormalized(0.0);
    ParamValue rest(0.0f);
    mParams.SetParamValue(HostOrigin, tag, rest);
    if (mCalls.rested)
        mCalls.rested(tag);
}

double HostValueApplier::TakeHostCopy(std::uint32_t tag, double value) noexcept
{
    // A copy of a value the host's blocks have moved past comes late: the
    // newest value they took stands instead, so nothing (neither the value
    // nor what a macro or a controller's assignment drives from it) is set
    // back.
    float newest = 0.0f;
    switch (mHistory.Judge(tag, static_cast<float>(value), newest))
    {
    case HostValueHistory::Copy::kOlder:
        return newest;
    case HostValueHistory::Copy::kUnknown:
        mHistory.Forget(tag);
        break;
    case HostValueHistory::Copy::kNewest:
        break;
    }
    return value;
}

void HostValueApplier::ApplyQueued()
{
    if (!mQueue.HasPending() && !mPrograms.HasPending() && !mPrograms.HasAudioRequests())
        return;
    mCalls.onMessageThread(
        [this]
        {
            // What the host set before the programs that wait goes first:
            // their load stands over it.
            if (const std::optional<std::uint64_t> before = mPrograms.StampBeforePrograms())
                mQueue.DrainUpTo(*before, [this](std::uint32_t tag, double value) { Apply(tag, value); });
            bool loaded = ServeBlockProgramChanges();
            if (const HostProgramChanges::TakenPending program(mPrograms); program.Value() >= 0.0f)
            {
                mPrograms.SelectProgram(program.Value());
                loaded = true;
            }
            // What the host set after the program lands over it, in the
            // engine too; after a program the controller side chose, once
            // its block has asked for it and it has loaded.
            if (mPrograms.ToldChoiceWaits())
                return;
            mQueue.Drain([this, loaded](std::uint32_t tag, double value) { Apply(tag, value, loaded); });
        });
}

void HostValueApplier::DropQueued()
{
    mQueue.Drop();
    mPrograms.DropPending();
}

void HostValueApplier::ReapplyKept(std::uint32_t tag, double value)
{
    if (mHelpers.IsHelper(tag))
    {
        mControllers.SetHelperFromHost(tag, value);
        return;
    }
    std::int32_t channel = -1;
    if (mPrograms.IsProgramChangeParam(tag, channel) || IsPulse(tag))
        return;
    const VstParam* param = FindHostParam(tag);
    if (param == nullptr || (param->GetFlags() & Steinberg::Vst::ParameterInfo::kIsReadOnly) != 0)
        return;
    Apply(tag, value, true);
}

bool HostValueApplier::ServeBlockProgramChanges()
{
    if (!mPrograms.HasAudioRequests() || mCalls.busy())
        return false;
    std::optional<float> chosen;
    bool toldChosen = false;
    std::optional<HostProgramChanges::TakenPending> pending;
    const std::uint64_t served = mPrograms.TakeAudioRequests(
        [&](std::uint32_t tag, float value)
        {
            std::int32_t channel = -1;
            if (!mPrograms.IsProgramChangeParam(tag, channel))
                return;
            // On a channel the filter leaves out the change is no program
            // change: the host's controller side sets it as a value.
            const std::int32_t filter = mControllers.MidiChannelFilterIndex();
            if (filter != 0 && filter != channel + 1)
                return;
            // The controller side chose the program and told the blocks:
            // the parameter reads it, and this is its load.
            const bool told = mPrograms.IsToldChoice(value);
            if (!mPrograms.TakeProgramValue(tag, value) && !told)
                return;
            if (!told)
                mPrograms.ExpectEcho(value);
            chosen = value;
            toldChosen = told;
        });
    // The host told the controller side first (off the message thread), so
    // the block's change reads as the program already chosen: the load
    // waiting for the message thread is the one the block asked for, and
    // it loads now, before the block is told it may go on (and waits until
    // it has loaded).
    // The block that asked last handed the engine its program itself: the
    // load only follows what plays.
    const bool engineHolds = chosen.has_value() && mPrograms.LastTakenWasApplied();
    // A block handed the engine a later program after these were asked
    // for: their load would only land over it, and the later one's load
    // follows.
    const bool superseded =
        chosen.has_value() && !engineHolds && !mPrograms.ClaimRoadLoad(mPrograms.LastTakenNumber());
    if (!chosen && pending.emplace(mPrograms).Value() >= 0.0f)
        chosen = pending->Value();
    // The controller loaded the program it was told of already: with the
    // block's hand-over it holds what plays.
    const bool loadedAlready = toldChosen && engineHolds;
    if (chosen && !superseded && !loadedAlready)
    {
        // The block asked for the program at its frame: the load does not
        // wait for the audio to play out the old sound (a waiting offline
        // block could never play it).
        PresetManager* presets = mPresets.get();
        const bool waits = presets != nullptr && presets->WaitsForAudio();
        if (presets != nullptr)
            presets->SetWaitForAudio(false);
        mPrograms.SelectProgram(*chosen, engineHolds);
        if (presets != nullptr)
            presets->SetWaitForAudio(waits);
    }
    // What the host set after the change, in blocks the load came after,
    // is set again over the program. With no load (the host's controller
    // side chose the program before its block) the engine plays those
    // values already: they are set all the same, so that they read back
    // and are saved as they play.
    if (!superseded)
        mPrograms.TakeHostValues(served, [this](std::uint32_t tag, float value) { ReapplyKept(tag, value); });
    mPrograms.MarkServed(served);
    return chosen.has_value() && !superseded;
}

} // namespace Velkaro::WrapperLib
