// The plug-in object's hardware controller side: creating the output
// manager, reading the controllers file (the controllers' MIDI
// configurations and their descriptions) and choosing the controller.
#include "wrapperlib/src/vst3/BaseController.h"

#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/remote/RemoteController.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/EditorSettling.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>

namespace Velkaro::WrapperLib
{

void BaseController::CreateOutputMidiManager()
{
    auto next = std::make_unique<OutputMidiManager>(this);
    next->SetPreferences(&GetPreferences(0));
    next->SetDescriptors(&mDescProxy);
    if (GetProcessDataManager())
        GetProcessDataManager()->SetOutputMidiManager(next.get());
    mOutputMidiManager = std::move(next);
}

std::string BaseController::LoadHardwareControllers()
{
    if (GetControllersMidiXML().empty() || !mOutputMidiManager)
        return {};
    OutputMidiManager& hardware = *mOutputMidiManager;
    try
    {
        LoadControllerConfigs(GetControllersMidiXML(), GetFunParamNameToId(0));
        hardware.LoadControllersFile(GetControllersMidiXML(), GetFunParamNameToId(0));
        hardware.AddMidiConfigActions(*this);
        hardware.RegisterParameterListeners();
    }
    catch (const std::exception& error)
    {
        // A faulty controllers file costs the hardware controllers, never
        // the instrument.
        GetLogger().Log("midi", CLog::Error, "Hardware controllers not loaded from ", GetControllersMidiXML(),
                        ": ", error.what());
        hardware.LoadMIDIControllers(nullptr, GetControllersMidiXML(), GetFunParamNameToId(0));
        return {};
    }
    std::vector<std::string> connected;
    hardware.FindConnectedControllers(connected);
    const std::int32_t id = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    if (id == -1)
        return {};
    std::string remembered;
    std::string name;
    if (connected.size() == 1)
        name = connected.front();
    else if (connected.size() > 1 &&
             !GetPreferences(0).GetStringPref(OutputMidiManager::kControllerPreference, remembered))
        name = connected.front();
    else
        name = hardware.GetCurrentControllerName();
    const auto& items = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == name)
        {
            ParamValue value(
                items.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(items.size() - 1));
            SetParamValue(InternalOrigin, static_cast<std::uint32_t>(id), value);
            break;
        }
    return name;
}

void BaseController::ReleaseHardwareListeners()
{
    if (!mOutputMidiManager)
        return;
    try
    {
        mOutputMidiManager->UnregisterParameterListeners();
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("midi", CLog::Error, "Hardware controller listeners not removed: ", error.what());
    }
}

std::string BaseController::GetHardwareControllerPortName() const
{
    if (!mOutputMidiManager)
        return {};
    if (!mOutputMidiManager->GetOutputPortName().empty())
        return mOutputMidiManager->GetOutputPortName();
    const ControllerDescription& current =
        mOutputMidiManager->FindController(mOutputMidiManager->GetCurrentControllerName());
    return current.mOutputNames.empty() ? std::string() : current.mOutputNames.front();
}

bool BaseController::ResolveConsoleParam(std::uint32_t slot, const std::string& name,
                                         std::uint32_t& fullId) const
{
    return mConsoleParams.ResolveConsoleParam(slot, name, fullId);
}

ConsoleParamInfo BaseController::GetConsoleParamInfo(std::uint32_t fullId) const
{
    return mConsoleParams.GetConsoleParamInfo(fullId);
}

std::vector<std::pair<std::string, std::uint32_t>>
BaseController::GetConsoleParamNames(std::uint32_t slot) const
{
    return mConsoleParams.GetConsoleParamNames(slot);
}

void BaseController::SetConsoleParamValue(std::uint32_t id, float normalised)
{
    ParamValue value(normalised);
    SetParamValue(2, id, value);
}

void BaseController::GetConsoleParamData(std::uint32_t id, std::uint32_t& size, const void*& data)
{
    size = 0;
    data = nullptr;
    GetParamData(id, &size, &data);
}

JuceVelkaroLib::IPresetManager* BaseController::GetConsolePresetManager() const
{
    return mPresetManager.get();
}

JuceVelkaroLib::IPresetManager* BaseController::GetPresetManagerInterface() const
{
    return mPresetManager.get();
}

void BaseController::SetStandaloneHost(JuceVelkaroLib::IStandaloneHost* host)
{
    StandaloneHostNotifier::SetStandaloneHost(host);
    const std::string port = GetHardwareControllerPortName();
    if (!port.empty())
        Notify(1, port.c_str());
}

void BaseController::OnStandaloneHostMessage(std::int32_t kind, const char* text)
{
    try
    {
        if (kind == 1)
        {
            // The new console exists before the previous one goes.
            auto console = std::make_unique<RemoteController>(this, "Tavorin.control");
            mRemoteController = std::move(console);
            return;
        }
        if (kind == 2)
        {
            std::string unsettled = "the editor's message thread cannot be reached";
            Vst3::MessageThreadScope::runWithMessageLock(
                [&]
                {
                    unsettled = DescribeUnsettledEditor(*this);
                    // What was left to paint is painted before the answer.
                    if (auto* view = GetViewComp(); unsettled.empty() && view != nullptr)
                        if (auto* peer = view->getPeer())
                            peer->performAnyPendingRepaintsNow();
                });
            Notify(3, unsettled.c_str());
            return;
        }
        if (kind != 0 || text == nullptr || *text == '\0' || !mOutputMidiManager)
            return;
        if (!mOutputMidiManager->SelectControllerFromMidiName(text))
            return;
        const std::int32_t id = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
        if (id == -1)
            return;
        const std::string name = mOutputMidiManager->GetCurrentControllerName();
        const auto& items = mDescProxy.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
        float position = -1.0f;
        if (name.empty())
            position = 0.0f;
        for (std::size_t i = 0; i < items.size() && position < 0.0f; ++i)
            if (items[i] == name)
                position =
                    items.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(items.size() - 1);
        if (position < 0.0f)
            return;
        // As the host's own change: the selection does not notify the host
        // back.
        ParamValue value(position);
        SetParamValue(HostOrigin, static_cast<std::uint32_t>(id), value);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("internal", CLog::Error, "standalone host message ", kind, " failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("internal", CLog::Error, "standalone host message ", kind,
                        " failed: unknown exception");
    }
}

std::string BaseController::FormatHardwareDisplayName(const JuceVelkaroLib::HardwareDisplayName& record,
                                                      bool modified, bool bracketed)
{
    return ControllerHardwareBrowsing::FormatHardwareDisplayName(record, modified, bracketed);
}

void BaseController::ShiftPartOctave(std::int32_t part, std::int32_t delta)
{
    mHardwareBrowsing.ShiftPartOctave(part, delta);
}

float BaseController::EmulateToggleButton(std::uint32_t paramId, float value)
{
    return mHardwareBrowsing.EmulateToggleButton(paramId, value);
}

std::int32_t BaseController::DecodeRelativeEncoder(std::uint32_t paramId, float value)
{
    return mHardwareBrowsing.DecodeRelativeEncoder(paramId, value);
}

void PLUGIN_API BaseController::SetStandaloneHostListener(JuceVelkaroLib::IStandaloneHost* host)
{
    SetStandaloneHost(host);
}

void BaseController::NotifyConsoleStandaloneHost(std::int32_t kind, const char* payload)
{
    Notify(kind, payload);
}

} // namespace Velkaro::WrapperLib
