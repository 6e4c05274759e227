#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

class ControllerProcessingObjects;
class IParamManager;
class InstrumentParamDescProxy;
class OutputMidiManager;
class Preferences;
class ReservedParamRows;

// The hardware controller output: the manager that drives the connected
// controller keyboard's lights and display from the parameters, the
// controller descriptions it reads, and which controller is current, kept
// in slot 0's "MIDI Controller" selection. Message thread; the process-data
// manager hands the manager engine values on its own thread.
class HardwareControllerOutput
{
public:
    using ParamNameToId = std::function<std::uint32_t(const std::string&)>;

    // params is the manager's owner and sets the controller selection;
    // processing holds the process-data manager told of the manager (none
    // before initialize).
    HardwareControllerOutput(IParamManager& params, const InstrumentParamDescProxy& descriptors,
                             const ReservedParamRows& reservedRows,
                             const ControllerProcessingObjects& processing);
    ~HardwareControllerOutput();

    HardwareControllerOutput(const HardwareControllerOutput&) = delete;
    HardwareControllerOutput& operator=(const HardwareControllerOutput&) = delete;

    // The manager's owner, as the collaborators that use it reach it.
    const std::unique_ptr<OutputMidiManager>& Owner() const { return mOutputMidiManager; }
    OutputMidiManager* Get() const { return mOutputMidiManager.get(); }

    // A new manager over slot 0's preferences, replacing a previous one.
    void CreateOutputMidiManager(Preferences& preferences);
    // The process-data manager loses the manager, which goes (before the
    // USB watcher it may reach through the device registry).
    void Release();
    // Reads the hardware controller descriptions of file, adds the actions
    // of the hardware's MIDI configuration to configs, follows the bound
    // parameters and selects the connected (or remembered) controller;
    // answers its name (empty when none was chosen). A faulty file is logged
    // and leaves no controller.
    std::string LoadControllers(const std::string& file, const ParamNameToId& names,
                                JuceVelkaroLib::MidiConfigManager& configs, const Preferences& preferences);
    // The manager stops following the parameters; a failure is logged.
    void ReleaseListeners();
    // The current controller's port: the open one, else the first its
    // description names; empty without one.
    std::string GetPortName() const;
    // The controller described for the MIDI input port becomes current and
    // "MIDI Controller" shows it, as the host's own change.
    void SelectFromPort(const char* portName);
    // The controller of that name becomes current (nothing without a manager).
    void SetCurrentControllerByName(const std::string& name);
    // The current controller switches between browsing presets and filters.
    bool CanSelectFilteringMode() const;

private:
    IParamManager& mParams;
    const InstrumentParamDescProxy& mDescriptors;
    const ReservedParamRows& mReservedRows;
    const ControllerProcessingObjects& mProcessing;
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
};

} // namespace Velkaro::WrapperLib
