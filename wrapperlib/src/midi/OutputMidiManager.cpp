/*
 * Keeps one hardware controller current and mirrors bound parameter changes to it as MIDI.
 * Selecting a controller by name or by input port ends in SetCurrentController, which closes the
 * old output, finds or opens the new one and sends the init actions. Parameter changes enter
 * through ParamChanged, which decides by origin, controller kind and action mode whether they go
 * on to SendParameterFeedback. Engine values take a detour: the audio thread queues and wakes, and
 * the shared worker drains the queue back into ParamChanged. The output pointer is shared by these
 * threads and is read, replaced and written to under one spin flag.
 */
#include "wrapperlib/src/midi/OutputMidiManager.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/midi/ActionSenderTable.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/Preferences.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

#include "basictools/Logger.h"

#include <chrono>
#include <set>

namespace Velkaro::WrapperLib
{
namespace
{

// Read from the monotonic clock, so a change of the system time cannot stretch or cut short the
// echo hold in ParamChanged.
std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A port matches a described name exactly, or contains it when the
// description matches by parts (an empty part is in every name).
bool PortMatches(const std::string& port, const std::string& name, bool substr)
{
    // With the port "Keys MIDI 1" and the name "Keys", the result is true only with substr set.
    // The search is case-sensitive.
    return port == name || (substr && port.find(name) != std::string::npos);
}

} // namespace

OutputMidiManager::OutputMidiManager(IParamManager* owner, std::shared_ptr<const MidiOutputPorts> ports)
    : mBaseController(owner), mPorts(ports ? std::move(ports) : std::make_shared<const MidiOutputPorts>())
{
    // FindController hands out this description for unknown names. While it has no output names,
    // selecting it closes the old output and returns false.
    mDefaultController.mOpenOutput = true;
    // Attached last, when the members a serve uses exist. mWorker is also declared last in the
    // class, so it is constructed after the queue and the flags its function touches.
    ProgramLoadWorker::Instance().Attach(mWorker);
}

OutputMidiManager::~OutputMidiManager()
{
    // A send in progress ends first; none starts afterwards.
    ProgramLoadWorker::Instance().Detach(mWorker);
    UnregisterFromDevices();
}

MidiDevices& OutputMidiManager::Devices()
{
    // Looked up anew on each call, so the override must not change while the manager is
    // registered: UnregisterFromDevices would otherwise ask a different registry to remove the
    // listeners.
    return mDevicesOverride != nullptr ? *mDevicesOverride : *mDevicesRef.Get();
}

void OutputMidiManager::UnregisterFromDevices()
{
    // Returning before Devices() matters too: a manager that had no synth controller does not take
    // a reference to the process-wide registry just to be destroyed.
    if (!mRegisteredWithDevices)
        return;
    MidiDevices& devices = Devices();
    devices.RemoveDetectionListener(this);
    devices.RemoveMidiCallback(this, mRegisteredDeviceName);
    mRegisteredWithDevices = false;
    mRegisteredDeviceName.clear();
}

void OutputMidiManager::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // Another device's detection must not take the output of a controller
    // that the registry does not serve.
    if (!mRegisteredWithDevices || !FindController(mCurrentControllerName).mSynth)
        return;
    // The callback itself does not say which device changed, so the registry is asked. If it no
    // longer knows that device, the output stays as it is.
    MidiDevices& devices = Devices();
    const auto changed = devices.FindDevice(devices.GetLastChangedDevice());
    if (!changed)
        return;
    if (changed->mConnected)
        SetOutput(devices.GetOutput(mCurrentControllerName));
    else
        ReleaseOutput();
}

void OutputMidiManager::MidiReceived(const Platform::IMidiInputPort&, const std::uint8_t*, std::size_t) {}

std::shared_ptr<IMidiOutputPort> OutputMidiManager::GetOutput() const
{
    // The copy is made under the flag because another thread may be swapping mOutput. The returned
    // reference keeps the port alive even if SetOutput replaces it right afterwards.
    while (mSendLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    std::shared_ptr<IMidiOutputPort> output = mOutput;
    mSendLock.clear(std::memory_order_release);
    return output;
}

void OutputMidiManager::SetOutput(std::shared_ptr<IMidiOutputPort> output)
{
    // The holder may be in the middle of writing to the port, so the wait yields the processor
    // between attempts.
    while (mSendLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    mOutput.swap(output);
    mSendLock.clear(std::memory_order_release);
    // The previous port closes here, outside the lock.
}

void OutputMidiManager::ReleaseOutput()
{
    SetOutput(nullptr);
}

bool OutputMidiManager::HasOutput() const
{
    // Only a snapshot: the output can go before the caller acts on the answer, which is why
    // SendParameterFeedback tests mOutput again under the flag.
    return GetOutput() != nullptr;
}

// ---------------------------------------------------------------------------
// Controller selection

bool OutputMidiManager::SetCurrentController(const ControllerDescription& controller,
                                             const std::vector<std::string>& outputPorts,
                                             std::string& inputPortName, std::string& outputPortName)
{
    GetLogger().Log("midi", CLog::Notice, "OutputMidiManager::SetCurrentController ", controller.mName);
    // Selecting the current controller again keeps its ports while they are
    // still there.
    if (HasOutput() && controller.mName == mCurrentControllerName && inputPortName.empty() &&
        outputPortName.empty())
        for (std::size_t i = 1; i < outputPorts.size(); ++i)
            if (outputPorts[i] == mOutputPortName)
            {
                // A filled-in output name makes the search further down look for exactly this
                // port, rather than take the first one that matches the description.
                inputPortName = mInputPortName;
                outputPortName = mOutputPortName;
                break;
            }
    // The description may live in mControllers, which the selection below
    // does not change; copy what is needed before touching the state.
    const ControllerDescription chosen = controller;
    // Stored before the ports are looked at, so a controller that is not plugged in is still
    // remembered as the choice.
    if (mPreferences != nullptr)
        mPreferences->SetStringPref(kControllerPreference, chosen.mName);
    mCurrentControllerName = chosen.mName;
    mForwardNotes.store(chosen.mMidiForward, std::memory_order_relaxed);
    mInputPortName.clear();
    mOutputPortName.clear();
    // Closed before the new port is opened, so that selecting the same port again does not open it
    // while this manager still holds it.
    ReleaseOutput();
    if (!chosen.mOpenOutput || chosen.mOutputNames.empty())
        return false;

    int index = -1;
    // A given output name must match a port exactly, and the caller's input name is then left as
    // it is. Without one, the first port in list order that fits a described name wins and names
    // both sides: ports "Synth A", "Keys 1" and the name "Keys" matched by parts give index 1 and
    // "Keys 1" for input and output.
    if (!outputPortName.empty())
    {
        for (std::size_t i = 0; i < outputPorts.size(); ++i)
            if (outputPorts[i] == outputPortName)
            {
                index = static_cast<int>(i);
                break;
            }
    }
    else
    {
        for (std::size_t i = 0; i < outputPorts.size() && index < 0; ++i)
            for (const std::string& name : chosen.mOutputNames)
                if (PortMatches(outputPorts[i], name, chosen.mSubstr))
                {
                    inputPortName = outputPorts[i];
                    outputPortName = outputPorts[i];
                    index = static_cast<int>(i);
                    break;
                }
    }
    if (chosen.mSynth)
    {
        // Served through the device registry: the output is the one its
        // detection opened for the device of this name.
        MidiDevices& devices = Devices();
        // The registration outlasts a switch to a controller that is not a synth;
        // changeListenerCallback ignores detections meanwhile. It is renewed here only when a
        // synth of another name becomes current.
        if (mRegisteredWithDevices && mRegisteredDeviceName != mCurrentControllerName)
            UnregisterFromDevices();
        if (!mRegisteredWithDevices)
        {
            devices.AddDetectionListener(this);
            devices.AddMidiCallback(this, mCurrentControllerName);
            mRegisteredWithDevices = true;
            mRegisteredDeviceName = mCurrentControllerName;
        }
        // Done even when no port name matched above. In that case the method still returns false
        // and skips the port names and init actions, but the registry's output stays in place.
        SetOutput(devices.GetOutput(mCurrentControllerName));
    }
    if (index == -1)
        return false;
    mInputPortName = inputPortName;
    mOutputPortName = outputPortName;
    if (!chosen.mSynth)
        SetOutput(mPorts->Open(index));
    // Runs after the name and the output are set, because an init action may be SendCurrentValues,
    // which looks up the current controller by that name.
    for (const ControllerAction& action : chosen.mInitActions)
        SendParameterFeedback(action, ParamValue(1.0f));
    return true;
}

void OutputMidiManager::SetCurrentControllerByName(const std::string& name)
{
    // Empty names ask for a search by the description. An unknown name selects the default
    // description, and that one's name is what gets stored in the preferences.
    std::string input;
    std::string output;
    SetCurrentController(FindController(name), mPorts->GetOutputNames(), input, output);
}

const ControllerDescription& OutputMidiManager::FindController(const std::string& name) const
{
    for (const ControllerDescription& controller : mControllers)
        if (controller.mName == name)
            return controller;
    return mDefaultController;
}

ControllerDescription& OutputMidiManager::FindController(const std::string& name)
{
    for (ControllerDescription& controller : mControllers)
        if (controller.mName == name)
            return controller;
    return mDefaultController;
}

bool OutputMidiManager::SelectControllerFromMidiName(const std::string& inputPortName)
{
    // Controllers are tried in list order, exact names before partial ones within each. A partial
    // match in an earlier controller therefore beats an exact match in a later one.
    for (const ControllerDescription& controller : mControllers)
    {
        std::string outputName;
        bool chosen = false;
        for (std::size_t i = 0; i < controller.mInputNames.size() && !chosen; ++i)
            if (controller.mInputNames[i] == inputPortName)
            {
                chosen = true;
                // Input and output names are paired by position: the input at index 1 takes the
                // output at index 1. With fewer outputs the name is left empty, and
                // SetCurrentController searches for a port itself.
                outputName = i < controller.mOutputNames.size() ? controller.mOutputNames[i] : std::string();
            }
        if (!chosen && controller.mSubstr)
            for (const std::string& name : controller.mInputNames)
                if (inputPortName.find(name) != std::string::npos)
                {
                    chosen = true;
                    // A partial match has no paired name, so the output is expected under the same
                    // full port name as the input.
                    outputName = inputPortName;
                    break;
                }
        if (!chosen)
            continue;
        std::string input = inputPortName;
        SetCurrentController(controller, mPorts->GetOutputNames(), input, outputName);
        // Tells that a controller owns the port, not that its output could be opened; the result
        // of the selection is not passed on.
        return true;
    }
    return false;
}

void OutputMidiManager::FindConnectedControllers(std::vector<std::string>& names) const
{
    const std::vector<std::string> ports = mPorts->GetOutputNames();
    for (const std::string& port : ports)
        GetLogger().Log("midi", CLog::Notice, "Device found : ", port);
    for (const ControllerDescription& controller : mControllers)
        for (const std::string& name : controller.mOutputNames)
            for (const std::string& port : ports)
                if (PortMatches(port, name, controller.mSubstr))
                {
                    names.push_back(controller.mName);
                    break;
                }
}

std::string OutputMidiManager::GetInputPortName() const
{
    if (!mInputPortName.empty())
        return mInputPortName;
    // Without a port found by the selection, this is the first name from the description, which
    // need not be a port that is present.
    const ControllerDescription& current = FindController(mCurrentControllerName);
    return current.mInputNames.empty() ? std::string() : current.mInputNames.front();
}

bool OutputMidiManager::HasDisplayValues() const
{
    // An unknown current name falls back to the default description's flags, here and in the four
    // queries below.
    return (FindController(mCurrentControllerName).mFlags & ControllerDescription::kDisplayValues) != 0;
}

bool OutputMidiManager::CanSelectFilteringMode() const
{
    return (FindController(mCurrentControllerName).mFlags & ControllerDescription::kCanSelectFilteringMode) !=
           0;
}

bool OutputMidiManager::HasFixBrowsingParams() const
{
    return (FindController(mCurrentControllerName).mFlags & ControllerDescription::kFixBrowsingParams) != 0;
}

bool OutputMidiManager::HasSlowBrowseEncoder() const
{
    return (FindController(mCurrentControllerName).mFlags & ControllerDescription::kSlowBrowseEncoder) != 0;
}

bool OutputMidiManager::EmulatesToggleButtons() const
{
    return (FindController(mCurrentControllerName).mFlags & ControllerDescription::kEmulateToggleButtons) !=
           0;
}

// ---------------------------------------------------------------------------
// Actions

void OutputMidiManager::AddMidiConfigActions(const JuceVelkaroLib::MidiConfigManager& midi)
{
    const JuceVelkaroLib::MidiConfigData config = midi.GetCurrentConfig(true);
    // Stays null when no description has the configured name. FindController would give the
    // default description instead, and the actions would end up there.
    ControllerDescription* target = nullptr;
    for (ControllerDescription& controller : mControllers)
        if (controller.mName == config.mName)
            target = &controller;
    if (target == nullptr)
        return;
    const auto add = [target](const std::map<std::uint32_t, JuceVelkaroLib::RPNAssignment>& table,
                              ControllerActionType type)
    {
        for (const auto& [key, entry] : table)
        {
            // The sign is tested before the cast, so a negative id is not looked up as a huge
            // unsigned one. A parameter that already has an action keeps it.
            if (!entry.mSendByAction || entry.mParamId < 0 ||
                target->mParamActions.count(static_cast<std::uint32_t>(entry.mParamId)) != 0)
                continue;
            ControllerAction action;
            action.mType = static_cast<std::uint64_t>(type);
            action.mVersion = 1;
            action.mParamId = entry.mParamId;
            // The key is channel x 16384 + number, as the action's item.
            action.mItemId = static_cast<std::int32_t>(key);
            target->mParamActions.emplace(static_cast<std::uint32_t>(entry.mParamId), action);
        }
    };
    // The order decides: a parameter assigned in both tables gets the RPN action, since the second
    // pass finds it already bound.
    add(config.mRPNAssignments, ControllerActionType::Rpn);
    add(config.mNRPNAssignments, ControllerActionType::Nrpn);
}

void OutputMidiManager::ForEachBoundParameter(const std::function<void(std::uint32_t)>& visit) const
{
    // Collects the ids of all controllers, not just the current one, so a change of controller
    // needs no new registration. The set makes a parameter bound on several controllers count
    // once. Actions added after RegisterParameterListeners are not listened to until it runs
    // again.
    std::set<std::uint32_t> ids;
    for (const ControllerDescription& controller : mControllers)
        for (const auto& entry : controller.mParamActions)
            ids.insert(entry.first);
    for (const std::uint32_t id : ids)
        visit(id);
}

void OutputMidiManager::RegisterParameterListeners()
{
    if (mBaseController != nullptr)
        ForEachBoundParameter([this](std::uint32_t id)
                              { mBaseController->GetParamInterface(id).AddListener(this); });
}

void OutputMidiManager::UnregisterParameterListeners()
{
    if (mBaseController != nullptr)
        ForEachBoundParameter([this](std::uint32_t id)
                              { mBaseController->GetParamInterface(id).RemoveListener(this); });
}

void OutputMidiManager::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    // Taken as non-const because the action found below records the time of the last controller
    // input.
    ControllerDescription& controller = FindController(mCurrentControllerName);
    if ((origin == 0 || origin == kFromFeedback) && !controller.mSynth)
        return;
    if (!HasOutput())
        return;
    const auto found = controller.mParamActions.find(paramId);
    if (found == controller.mParamActions.end())
        return;
    ControllerAction& action = found->second;
    // Mode 0 does not send back what the controller itself sent, mode 2 sends nothing but that,
    // and other modes let both through to the checks below.
    if (origin == kFromController)
    {
        if (action.mFromCCMode == 0)
        {
            // The controller shows the value already; its echo waits.
            action.mLastInputTime = SteadyNanoseconds();
            return;
        }
    }
    else if (action.mFromCCMode == 2)
    {
        return;
    }
    if (!controller.mSynth)
    {
        // An echo arriving 30 ms after the controller's own input is dropped, and so is one at
        // exactly 50 ms; a change at 51 ms is sent.
        if (SteadyNanoseconds() - action.mLastInputTime <= kEchoHoldNanoseconds)
            return;
        SendParameterFeedback(action, value);
        // Spaces out successive messages. The pause is spent on the thread that reported the
        // change, so each value sent costs that caller at least a millisecond.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (mBaseController == nullptr || mBaseController->IsBusyLoading())
        return;
    if (origin == kFromFeedback)
    {
        SendParameterFeedback(action, value);
        return;
    }
    // An edit of a parameter whose values the engine reports reaches the
    // controller through that report, not twice.
    if (origin < 10 || (mDescriptors != nullptr && mDescriptors->GetDescriptor(paramId).mRealtimeMidi != 0))
        return;
    SendParameterFeedback(action, value);
}

void OutputMidiManager::SendParameterFeedback(const ControllerAction& action, const ParamValue& value)
{
    if (!HasOutput())
        return;
    if (action.mVersion != 1 && action.mVersion != 2)
    {
        GetLogger().Log("midi", CLog::Error, "OutputMidiManager: Unknown protocol version '", action.mVersion,
                        "'");
        return;
    }
    // Must precede the lookup and the log line below, which uses the type as an index into the
    // names table.
    if (action.mType >= kControllerActionTypeCount)
    {
        GetLogger().Log("midi", CLog::Error, "OutputMidiManager: Unknown action");
        return;
    }
    // Handled before the flag is taken: SendCurrentValues calls this method again for each action,
    // and the flag is not recursive, so holding it here would spin forever.
    if (action.mType == static_cast<std::uint64_t>(ControllerActionType::SendCurrentValues))
    {
        SendCurrentValues();
        return;
    }
    const ActionSenderTable::Sender sender = ActionSenderTable::Find(action.mType, action.mVersion);
    if (sender == nullptr)
    {
        GetLogger().Log("midi", CLog::Error, "OutputMidiManager: No action ",
                        kControllerActionTypeNames[action.mType], " for protocol version ", action.mVersion);
        return;
    }
    while (mSendLock.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    try
    {
        // The output may have been released since the check at the top. An action without a
        // parameter (negative id) is sent with the plain descriptor.
        if (mOutput != nullptr)
            sender(*mOutput, action, value,
                   mDescriptors != nullptr && action.mParamId >= 0
                       ? mDescriptors->GetDescriptor(static_cast<std::uint32_t>(action.mParamId))
                       : ActionSenderTable::PlainDescriptor());
    }
    catch (...)
    {
        // Without this release, a sender that throws would leave the flag set, and every later
        // send, GetOutput and SetOutput would wait forever.
        mSendLock.clear(std::memory_order_release);
        throw;
    }
    mSendLock.clear(std::memory_order_release);
}

void OutputMidiManager::SendCurrentValues()
{
    if (mBaseController == nullptr)
        return;
    const ControllerDescription& controller = FindController(mCurrentControllerName);
    for (const auto& [id, action] : controller.mParamActions)
    {
        // Restricting the loop to these two types also keeps a bound SendCurrentValues action from
        // calling this method again.
        if (action.mType != static_cast<std::uint64_t>(ControllerActionType::SetValue) &&
            action.mType != static_cast<std::uint64_t>(ControllerActionType::SetLed))
            continue;
        // Goes straight to the sender, so neither the echo hold nor the action's mode applies.
        // With the pause after each one, 100 such actions hold the calling thread for at least 100
        // ms.
        SendParameterFeedback(action, mBaseController->GetParamInterface(id).GetValue());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---------------------------------------------------------------------------
// Engine feedback

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(
    const Processor::ParamValueChange& change) noexcept
{
    // The queue allows one producer and one consumer thread. When it is full, the new record is
    // lost and those already queued stay.
    if (mFeedbackQueue.push(change))
        return true;
    mDroppedFeedback.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void OutputMidiManager::WakeUpIfPending() noexcept
{
    // One wake per batch the worker has not taken yet: the flag is cleared
    // by the worker before it drains, so feedback queued while it sends
    // wakes it again.
    if (mFeedbackQueue.read_available() == 0 || mDataPending.exchange(true, std::memory_order_acq_rel))
        return;
    ProgramLoadWorker::Instance().Wake(mWorker);
}

void OutputMidiManager::WaitAndSendQueueDataToOutput()
{
    mDataPending.store(false, std::memory_order_release);
    try
    {
        Processor::ParamValueChange change{};
        // Drains the queue even when the current controller is not a synth; ParamChanged then
        // discards each record at its first check.
        while (mFeedbackQueue.pop(change))
            ParamChanged(change.mId, ParamValue(change.mValue), kFromFeedback);
    }
    catch (...)
    {
        // The exception stops here instead of reaching the worker thread that other instances
        // share. Records not yet popped stay queued, and as the flag is already cleared, the next
        // WakeUpIfPending wakes the worker for them.
        GetLogger().Log("message", CLog::Error, "OutputMidiManager", ":", __LINE__, " [ ",
                        "WaitAndSendQueueDataToOutput", " ] ",
                        "OutputMidiManager::WaitAndSendQueueDataToOutput working quit unexpectedly");
    }
}

} // namespace Velkaro::WrapperLib
