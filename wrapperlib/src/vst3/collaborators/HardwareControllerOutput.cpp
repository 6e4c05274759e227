/*
 * Owns the OutputMidiManager and keeps the controller selection parameter in step with it.
 * CreateOutputMidiManager has to come first: without a manager the loading and selecting methods
 * do nothing and the queries answer empty or false. LoadControllers then reads the descriptions
 * and registers the parameter listeners that ReleaseListeners takes off again, and Release ends
 * the manager's life. A selection is written as the item's position in the descriptor's list,
 * scaled to the range 0 to 1.
 */
#include "wrapperlib/src/vst3/collaborators/HardwareControllerOutput.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/midi/OutputMidiManager.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/Preferences.h"
#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/ReservedParamRows.h"

#include "jucevelkarolib/src/midi/MidiConfigManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>
#include <vector>

namespace Velkaro::WrapperLib
{

HardwareControllerOutput::HardwareControllerOutput(IParamManager& params,
                                                   const InstrumentParamDescProxy& descriptors,
                                                   const ReservedParamRows& reservedRows,
                                                   const ControllerProcessingObjects& processing)
    : mParams(params), mDescriptors(descriptors), mReservedRows(reservedRows), mProcessing(processing)
{
}

// Defined here because destroying the unique_ptr needs the complete OutputMidiManager, which the
// header only declares.
HardwareControllerOutput::~HardwareControllerOutput() = default;

void HardwareControllerOutput::CreateOutputMidiManager(Preferences& preferences)
{
    auto next = std::make_unique<OutputMidiManager>(&mParams);
    next->SetPreferences(&preferences);
    next->SetDescriptors(&mDescriptors);
    // The process-data manager gets the new pointer before the assignment below destroys the
    // previous manager, so it is not left holding the old address.
    if (mProcessing.GetProcessDataManager())
        mProcessing.GetProcessDataManager()->SetOutputMidiManager(next.get());
    mOutputMidiManager = std::move(next);
}

void HardwareControllerOutput::Release()
{
    // The pointer is withdrawn before the manager is destroyed; the other order would leave the
    // process-data manager with a dangling address in between.
    if (mProcessing.GetProcessDataManager())
        mProcessing.GetProcessDataManager()->SetOutputMidiManager(nullptr);
    mOutputMidiManager.reset();
}

std::string HardwareControllerOutput::LoadControllers(const std::string& file, const ParamNameToId& names,
                                                      JuceVelkaroLib::MidiConfigManager& configs,
                                                      const Preferences& preferences)
{
    if (file.empty() || !mOutputMidiManager)
        return {};
    OutputMidiManager& hardware = *mOutputMidiManager;
    try
    {
        configs.LoadControllerConfigs(file, names);
        hardware.LoadControllersFile(file, names);
        hardware.AddMidiConfigActions(configs);
        hardware.RegisterParameterListeners();
    }
    catch (const std::exception& error)
    {
        // A faulty controllers file costs the hardware controllers, never
        // the instrument.
        GetLogger().Log("midi", CLog::Error, "Hardware controllers not loaded from ", file, ": ",
                        error.what());
        hardware.LoadMIDIControllers(nullptr, file, names);
        return {};
    }
    std::vector<std::string> connected;
    hardware.FindConnectedControllers(connected);
    // The id of slot 0's selection parameter, or -1 when there is none; the result is then empty
    // although the descriptions are loaded.
    const std::int32_t id = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    if (id == -1)
        return {};
    std::string remembered;
    std::string name;
    // A single connected controller wins outright. With several, the first is taken only while no
    // preference is stored; a stored one, or no connected controller at all, leaves the choice to
    // the manager's current name.
    if (connected.size() == 1)
        name = connected.front();
    else if (connected.size() > 1 &&
             !preferences.GetStringPref(OutputMidiManager::kControllerPreference, remembered))
        name = connected.front();
    else
        name = hardware.GetCurrentControllerName();
    const auto& items = mDescriptors.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
    // A name missing from the items leaves the parameter as it was and is still returned.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == name)
        {
            // Counting from 0, item 2 of 5 gives 2 / 4 = 0.5; a single item gives 0, which avoids
            // dividing by zero.
            ParamValue value(
                items.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(items.size() - 1));
            mParams.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(id), value);
            break;
        }
    return name;
}

void HardwareControllerOutput::ReleaseListeners()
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

std::string HardwareControllerOutput::GetPortName() const
{
    if (!mOutputMidiManager)
        return {};
    if (!mOutputMidiManager->GetOutputPortName().empty())
        return mOutputMidiManager->GetOutputPortName();
    const ControllerDescription& current =
        mOutputMidiManager->FindController(mOutputMidiManager->GetCurrentControllerName());
    return current.mOutputNames.empty() ? std::string() : current.mOutputNames.front();
}

// Lets the manager match the port first, and only on success carries its current controller name
// over to the parameter; a port that matches nothing leaves the parameter alone.
void HardwareControllerOutput::SelectFromPort(const char* portName)
{
    if (portName == nullptr || *portName == '\0' || !mOutputMidiManager)
        return;
    if (!mOutputMidiManager->SelectControllerFromMidiName(portName))
        return;
    const std::int32_t id = mReservedRows.InternalIds(0)[ReservedParamNames::kMidiController];
    if (id == -1)
        return;
    const std::string name = mOutputMidiManager->GetCurrentControllerName();
    const auto& items = mDescriptors.GetDescriptor(static_cast<std::uint32_t>(id)).GetItemNames();
    // -1 stands for not found, as real positions run from 0 to 1, and it keeps the search going
    // until the first match. An empty name takes position 0 without a search, and a name that is
    // not among the items ends the call without a change.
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
    mParams.SetParamValue(HostOrigin, static_cast<std::uint32_t>(id), value);
}

void HardwareControllerOutput::SetCurrentControllerByName(const std::string& name)
{
    if (mOutputMidiManager)
        mOutputMidiManager->SetCurrentControllerByName(name);
}

bool HardwareControllerOutput::CanSelectFilteringMode() const
{
    return mOutputMidiManager != nullptr && mOutputMidiManager->CanSelectFilteringMode();
}

} // namespace Velkaro::WrapperLib
