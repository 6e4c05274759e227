// What the host sends to the edit controller: parameter values, and MIDI
// controllers arriving as their helper parameters.
#include "wrapperlib/src/vst3/BaseController.h"

#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/widgets/tooltips/GuiTooltips.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

namespace
{

// An offline block waits for the message thread as long as it may wait for
// a sample: polls until done() holds, false when the bound ran out first.
template <typename Done> bool AwaitMessageThread(Done&& done) noexcept
{
    constexpr auto kBound = std::chrono::seconds(5);
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

int32 PLUGIN_API BaseController::getParameterCount()
{
    return static_cast<int32>(mHostOrder.size());
}

tresult PLUGIN_API BaseController::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    if (paramIndex < 0 || static_cast<std::size_t>(paramIndex) >= mHostOrder.size())
        return kInvalidArgument;
    info = mHostOrder[static_cast<std::size_t>(paramIndex)]->GetInfo();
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
    return param != nullptr ? param->GetPublishedNormalized() : 0.0;
}

tresult PLUGIN_API BaseController::setParamNormalized(Vst::ParamID tag, Vst::ParamValue value)
{
    if (IsBusyLoading())
    {
        GetLogger().Log("parameters", CLog::Warning, "Preset is loading : do not process host event.");
        return kResultFalse;
    }
    GetLogger().Log("parameters", CLog::Info, "Controller::setParamNormalized(cc:", tag, ") ", value);
    if (value == -1.0 || std::isnan(value))
        return kResultOk;
    if (value < 0.0 || value > 1.0)
        return kResultFalse;

    if (mMidiCCHelpers.IsHelper(tag))
        return SetHelperFromHost(tag, value);
    std::int32_t programChannel = -1;
    if (mProgramChanges.IsProgramChangeParam(tag, programChannel))
    {
        GetLogger().Log("midi", CLog::Notice, "Program Change message catch to select a preset chan ",
                        programChannel, " val ", value);
        const std::int32_t filter = MidiChannelFilterIndex();
        if (filter == 0 || filter == programChannel + 1)
        {
            // A host may send a program change from its audio thread (as
            // it plays a MIDI program change): the load waits for the
            // message thread, and for the queued host values before it.
            if (!HoldsMessageThread())
            {
                // The parameter shows the program last chosen.
                if (mProgramChanges.TakeProgramValue(tag, value))
                {
                    mProgramChanges.Defer(static_cast<float>(value));
                    WakeEngineOutputTick();
                }
                return kResultOk;
            }
            // What came before it (a block's program change among them) is
            // applied first; a program a block already chose, told again
            // by the host's controller side later, loads nothing over what
            // came after it.
            ApplyQueuedHostValues();
            if (mProgramChanges.TakeEcho(value))
                return kResultOk;
            if (!mProgramChanges.TakeProgramValue(tag, value))
                return kResultOk;
            return mProgramChanges.SelectProgram(static_cast<float>(value));
        }
    }

    VstParam* param = FindHostParam(tag);
    if (param == nullptr)
        return kResultFalse;
    // A read-only value shows what the engine set: a host writing it back
    // changes nothing.
    if ((param->GetFlags() & Vst::ParameterInfo::kIsReadOnly) != 0)
        return kResultFalse;
    if (!HoldsMessageThread())
    {
        mQueuedHostValues.Queue(*param, tag, value);
        WakeEngineOutputTick();
        return kResultOk;
    }
    ApplyQueuedHostValues();
    ApplyHostValue(tag, value);
    return kResultOk;
}

void BaseController::ApplyHostValue(std::uint32_t tag, double value)
{
    // A parameter the host automates is no longer driven by the controller
    // it was learned on: that controller's helper reads as unassigned.
    std::int32_t controller = -1;
    std::int32_t channel = -1;
    if (GetControllerForParam(tag, controller, channel))
    {
        const std::int64_t helper = GetMidiCCHelperId(controller, channel);
        GetLogger().Log("midi", CLog::Info, "setParamNormalized", "[", __LINE__, "] Unassigned param id ",
                        tag, " cc ", controller, " chan ", channel);
        if (helper >= 0)
        {
            ParamValue mark(-1.0f);
            SetParamValue(HostOrigin, static_cast<std::uint32_t>(helper), mark);
        }
    }
    VstParam* param = FindHostParam(tag);
    const bool pulse = std::find(mHostPulseIds.begin(), mHostPulseIds.end(),
                                 static_cast<std::int64_t>(tag)) != mHostPulseIds.end();
    if (param == nullptr || (param->getNormalized() == value && !pulse))
        return;
    param->setNormalized(value);
    ParamValue number(static_cast<float>(value));
    SetParamValue(HostOrigin, tag, number);
    if (!pulse || value == 0.0)
        return;
    // A pulse has done its work: it reads, and the engine holds, its rest
    // again, as when the host's block brings it.
    param->setNormalized(0.0);
    ParamValue rest(0.0f);
    SetParamValue(HostOrigin, tag, rest);
}

void BaseController::ApplyQueuedHostValues()
{
    if (!mQueuedHostValues.HasPending() && !mProgramChanges.HasPending() &&
        !mProgramChanges.HasAudioRequests())
        return;
    RunOnMessageThread(
        [this]
        {
            ServeBlockProgramChanges();
            const float program = mProgramChanges.TakePending();
            if (program >= 0.0f)
                mProgramChanges.SelectProgram(program);
            mQueuedHostValues.Drain([this](std::uint32_t tag, double value) { ApplyHostValue(tag, value); });
        });
}

void BaseController::DropQueuedHostValues()
{
    mQueuedHostValues.Drop();
    mProgramChanges.DropPending();
}

std::uint64_t BaseController::TakeBlockProgramChanges(Vst::IParameterChanges* changes) noexcept
{
    if (changes == nullptr)
        return 0;
    std::uint64_t request = 0;
    const int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr || !mProgramChanges.IsAudioProgramTag(queue->getParameterId()))
            continue;
        // Of several changes in one block the last one is the one that
        // plays.
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk && std::isfinite(value) &&
            value >= 0.0 && value <= 1.0)
            request = mProgramChanges.RequestFromAudio(queue->getParameterId(), static_cast<float>(value));
    }
    if (request != 0)
        WakeEngineOutputTick();
    return request;
}

void BaseController::WakeEngineOutputTick() noexcept
{
    // The engine-output tick takes what waits for the message thread: a
    // tick stopped for want of work starts again.
    if (ProcessDataManager* processData = GetProcessDataManager())
        processData->WakeTick();
}

void BaseController::AwaitProgramChange(std::uint64_t request) noexcept
{
    if (HoldsMessageThread())
    {
        try
        {
            ApplyQueuedHostValues();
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

void BaseController::AwaitPostedMessages() noexcept
{
    if (mPostedMessages.load(std::memory_order_acquire) <= 0)
    {
        mPostedWaitSpent = false;
        return;
    }
    // The message thread cannot handle them while this thread holds it.
    if (mPostedWaitSpent || HoldsMessageThread())
        return;
    if (!AwaitMessageThread([&] { return mPostedMessages.load(std::memory_order_acquire) <= 0; }))
        mPostedWaitSpent = true;
}

void BaseController::ServeBlockProgramChanges()
{
    if (!mProgramChanges.HasAudioRequests() || IsBusyLoading() || IsApplyingState())
        return;
    std::optional<float> chosen;
    const std::uint64_t served = mProgramChanges.TakeAudioRequests(
        [&](std::uint32_t tag, float value)
        {
            std::int32_t channel = -1;
            if (!mProgramChanges.IsProgramChangeParam(tag, channel))
                return;
            // On a channel the filter leaves out the change is no program
            // change: the host's controller side sets it as a value.
            const std::int32_t filter = MidiChannelFilterIndex();
            if (filter != 0 && filter != channel + 1)
                return;
            if (!mProgramChanges.TakeProgramValue(tag, value))
                return;
            mProgramChanges.ExpectEcho(value);
            chosen = value;
        });
    // The host told the controller side first (off the message thread), so
    // the block's change reads as the program already chosen: the load
    // waiting for the message thread is the one the block asked for, and
    // it loads now, before the block is told it may go on.
    if (!chosen)
        if (const float pending = mProgramChanges.TakePending(); pending >= 0.0f)
            chosen = pending;
    if (chosen)
    {
        // A waiting offline block cannot play out the old sound: the load
        // does not wait for it.
        PresetManager* presets = mPresetManager.get();
        const bool waits = presets != nullptr && presets->WaitsForAudio();
        if (presets != nullptr && mProgramChanges.IsAudioWaiting())
            presets->SetWaitForAudio(false);
        mProgramChanges.SelectProgram(*chosen);
        if (presets != nullptr)
            presets->SetWaitForAudio(waits);
    }
    mProgramChanges.MarkServed(served);
}

tresult BaseController::SetHelperFromHost(std::uint32_t helperId, double value)
{
    auto* helper = FindHostParam(helperId);
    if (helper == nullptr)
        return kResultFalse;
    const std::int64_t first = GetMidiCCHelperId(0, 0);
    const auto offset = static_cast<std::int32_t>(static_cast<std::int64_t>(helperId) - first);
    const std::int32_t controller =
        offset % static_cast<std::int32_t>(ParameterIds::kMidiControllersPerChannel);
    const std::int32_t channel = offset / static_cast<std::int32_t>(ParameterIds::kMidiControllersPerChannel);
    tresult result = kResultOk;
    RunOnMessageThread(
        [&]
        {
            // A bank select that repeats the value the helper holds (a host
            // writing back the controls it saved) does not let the program
            // written back after it load that program again.
            const bool repeated = helper->getNormalized() == value;
            const bool bankSelected = mProgramChanges.IsBankSelected();
            helper->setNormalized(value);
            mMidiCCHelpers.SetUnassigned(helperId, false);
            GetLogger().Log("midi", CLog::Info, "setParamNormalized", "[", __LINE__,
                            "] MidiAssignment Parameter: midi cc ", controller, " chan ", channel, " val ",
                            value);
            result = ApplyControllerFromHost(controller, channel, static_cast<float>(value));
            if (controller == 0 && repeated)
                mProgramChanges.SetBankSelected(bankSelected);
        });
    return result;
}

tresult BaseController::ApplyControllerFromHost(std::int32_t controller, std::int32_t channel, float value)
{
    const auto dataByte = static_cast<std::uint8_t>(std::lround(value * 127.0f));
    switch (controller)
    {
    case 6:
    case 38:
    case 98:
    case 99:
    case 100:
    case 101:
        // Registered and non-registered parameter numbers, assembled byte
        // by byte; a complete one reaches the parameter the MIDI
        // configuration assigns to its number.
        if (mMidiRPN.ProcessCC(controller, dataByte, channel))
            return ApplyRpnFromHost();
        break;
    case 32:
        return kResultOk;
    case 0:
    {
        GetLogger().Log("midi", CLog::Notice, "Midi message catch to select a bank ", controller, " chan ",
                        channel, " val ", value);
        const std::int32_t filter = MidiChannelFilterIndex();
        if ((filter == 0 || filter == channel + 1) && mPresetManager != nullptr)
        {
            mPresetManager->IncrementUsageStatistic("Preset", "CC MSB");
            mProgramChanges.SetBankSelected(true);
            if (!mPresetManager->HasPresetBrowserController())
                throw std::runtime_error("The preset Browser Controller hasn't been created yet");
            // A bank is one of the playlists; one outside them changes nothing.
            JuceVelkaroLib::PresetBrowserController& browser = mPresetManager->GetPresetBrowserController();
            const auto bank = static_cast<std::int32_t>(std::lround(value * 127.0));
            if (browser.HasPlaylistController())
            {
                JuceVelkaroLib::PlaylistController& playlists = browser.GetPlaylistController();
                if (bank >= 0 && static_cast<std::size_t>(bank) < playlists.GetPlaylists().size())
                    playlists.SetCurrentPlaylistIndex(bank);
            }
        }
        return kResultOk;
    }
    default:
        break;
    }
    LearnControllerIfLearning(controller, channel);
    std::int32_t target = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool relative = false;
    std::int32_t mode = 0;
    if (!GetAssignment(controller, channel, target, minimum, maximum, relative, mode) || target < 0)
    {
        // Named by the helper parameter the host moved.
        GetLogger().Log("midi", CLog::Info, " Param midi ", GetMidiCCHelperId(controller, channel),
                        " not assigned");
        return kResultOk;
    }
    const auto id = static_cast<std::uint32_t>(target);
    // A browse encoder's controller rests in the middle, so its next turn
    // reads as a step again.
    if (target == mReservedRows.VstIds(0)[ReservedParamNames::kBrowsePreset] ||
        target == mReservedRows.VstIds(0)[ReservedParamNames::kBrowseFilter])
        if (const std::int64_t helper = GetMidiCCHelperId(controller, channel); helper >= 0)
            if (VstParam* rest = FindHostParam(static_cast<std::uint32_t>(helper)))
                rest->setNormalized(0.5);
    const float scaled = minimum + value * (maximum - minimum);
    float apply = scaled;
    if (mode == 3)
        ApplyTakeover(0, controller, channel, mode, apply, scaled);
    else if (relative)
    {
        bool known = false;
        const float present = GetParamValue(id, &known);
        if (GetParameterById(id) == nullptr || !GetParameterById(id)->GetValue().IsFloat())
            return kResultFalse;
        // 64/127 is the centre of a relative encoder.
        apply = present + (value - 0.503937f) * (maximum - minimum);
        const float low = std::min(minimum, maximum);
        const float high = std::max(minimum, maximum);
        apply = std::clamp(apply, low, high);
    }
    else
    {
        BaseParameter* param = GetParameterById(id);
        if (param == nullptr || !param->GetValue().IsFloat())
            return kResultFalse;
        float taken = GetParamValue(id);
        const bool follows = ApplyTakeover(0, controller, channel, mode, taken, scaled);
        ParamValue shown(scaled);
        SetParamValue(MidiTakeoverOrigin, id, shown);
        if (!follows)
            return kResultOk;
        apply = taken;
    }
    ParamValue number(apply);
    SetParamValue(MidiControllerOrigin, id, number);
    // A controller that shows values gets the parameter on its display; so
    // does any controller while the speech settings switch is armed (from
    // construction until the keyboard's speech menu first closes).
    // The controller's display takes over from the editor's tooltips and
    // parameter overlay, which would otherwise show a stale value.
    if ((mOutputMidiManager && mOutputMidiManager->HasDisplayValues()) ||
        mHardwareBrowsing.IsSpeechMenuArmed())
    {
        for (const auto& builder : mEditorGui.Builders())
            if (builder != nullptr)
            {
                JuceVelkaroLib::GuiTooltips::Hide(*builder, JuceVelkaroLib::GuiTooltips::kHideDelayMs);
                JuceVelkaroLib::GuiTooltips::ReleaseOverlayParameter(*builder);
            }
        mOutputHWDisplay.FormatParameterDisplay(id, apply);
    }
    return kResultOk;
}

std::int32_t BaseController::MidiChannelFilterIndex()
{
    // Index 0 lets every channel through, n only channel n - 1.
    return std::max(ReservedItemIndex(mReservedRows.InternalIds(0)[ReservedParamNames::kMidiChannel]), 0);
}

void BaseController::LearnControllerIfLearning(std::int32_t controller, std::int32_t channel)
{
    const std::int32_t selected = GetLearnTarget();
    if (selected < 0)
        return;
    const std::int32_t learnSwitch = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiAssign];
    if (learnSwitch == -1 || GetParamValue(static_cast<std::uint32_t>(learnSwitch)) <= 0.0f)
        return;
    if (!CanLearnController())
        return;
    std::int32_t assignedController = -1;
    std::int32_t assignedChannel = -1;
    if (GetControllerForParam(static_cast<std::uint32_t>(selected), assignedController, assignedChannel) &&
        assignedController == controller && assignedChannel == channel)
        return;
    SetMIDICCAssigned(static_cast<std::uint32_t>(selected), controller, channel, false);
}

namespace
{

// A data byte as the RPN log lines show it: seven binary digits.
std::string RpnBits(std::uint8_t byte)
{
    std::string bits;
    for (int bit = 6; bit >= 0; --bit)
        bits.push_back(((byte >> bit) & 1) != 0 ? '1' : '0');
    return bits;
}

} // namespace

tresult BaseController::ApplyRpnFromHost()
{
    const MidiRPN::Message message = mMidiRPN.GetMessage();
    if (mMidiRPN.GetNumberMSB() >= 128 || mMidiRPN.GetDataMSB() >= 128)
        GetLogger().Log("midi", CLog::Warning, "RPN/NRPN message creation problem after concatenation");
    std::int32_t id = -1;
    float minimum = 0.0f;
    float maximum = 1.0f;
    // Unassigned: the assembler keeps its number for the next data byte.
    if (!GetRpnAssignment(message.isNRPN, message.number, message.channel, id, minimum, maximum) || id < 0)
        return kResultFalse;
    const std::uint32_t target = static_cast<std::uint32_t>(id);
    const std::uint32_t slot = ParameterIds::GetSlot(target);
    if (slot >= kSlotCount || !mDescProxy.IsSlotMapped(slot))
        return kResultFalse;
    const ParamDescriptor& descriptor = mDescProxy.GetDescriptor(target);
    const float scale = descriptor.mRpnScaleFactor != 0.0f && std::isfinite(descriptor.mRpnScaleFactor)
                            ? descriptor.mRpnScaleFactor
                            : 1.0f;
    const float normalised =
        descriptor.mMapping.PlainToNormalized(MidiRPN::SignedValue(message.data) / scale);
    GetLogger().Log("midi", CLog::Notice, "<== MSB : ", RpnBits(mMidiRPN.GetDataMSB()),
                    " LSB : ", RpnBits(mMidiRPN.GetDataLSB()), " / Param : ", target,
                    " / ValueNorm : ", normalised, " / Data Received : ", message.data);
    mMidiRPN.Clear();
    ParamValue number(normalised);
    SetParamValue(MidiControllerOrigin, target, number);
    return kResultOk;
}

} // namespace Velkaro::WrapperLib
