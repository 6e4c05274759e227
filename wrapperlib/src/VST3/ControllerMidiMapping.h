#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

class BaseParameter;
class InstrumentParamDescProxy;
class ParamMappingMgr;
class ParamValue;

// MIDI controller assignment as the user drives it: the MIDI-learn switch
// and target, assigning and unassigning a controller (published through
// "ParamIdMidiAssignmentChanged"), the parameters a part offers for
// assignment, and the instance's configuration files. The configurations
// themselves are kept by the host's configuration store; everything else it
// reaches through its host, the plug-in object that owns it. Message thread.
class ControllerMidiMapping
{
public:
    // The few things of the plug-in object MIDI assignment reaches.
    class IHost
    {
    public:
        // The store of the configurations; its own (unforwarded) calls.
        virtual JuceVelkaroLib::MidiConfigManager& MappingConfigs() = 0;
        virtual const JuceVelkaroLib::MidiConfigManager& MappingConfigs() const = 0;
        // Slot 0's reserved rows; -1 for a parameter the instrument lacks.
        virtual std::int32_t MappingReservedId(std::size_t row) const = 0;
        virtual std::int32_t MappingReservedInternalId(std::size_t row) const = 0;
        virtual const InstrumentParamDescProxy& MappingDescriptors() const = 0;
        virtual ParamMappingMgr& MappingMacros() = 0;
        // Null, silently, for an id without a parameter object.
        virtual BaseParameter* MappingFindParameter(std::uint32_t id) = 0;
        // Sets a parameter as the object's own (internal) change.
        virtual void MappingSetValue(std::uint32_t id, ParamValue& value) = 0;
        // Asks the host to read the controller routing again (nothing
        // without a host).
        virtual void MappingRestartHost() = 0;
        // The folder of the resources, and the instance's private folder
        // (empty before initialize).
        virtual std::string MappingResourcesFolder() const = 0;
        virtual std::string MappingPrivateFolder() const = 0;
        virtual bool MappingInitialized() const = 0;

    protected:
        ~IHost() = default;
    };

    explicit ControllerMidiMapping(IHost& host) : mHost(host) {}

    ControllerMidiMapping(const ControllerMidiMapping&) = delete;
    ControllerMidiMapping& operator=(const ControllerMidiMapping&) = delete;

    std::string GetParamNameForId(std::uint32_t paramId);
    // Slot part's (every mapped slot's for part 0) host-visible parameters
    // marked assignable.
    std::vector<std::uint32_t> GetMidiAssignableParamIds(std::int32_t part);
    // A deleted configuration takes the learn selection with it.
    std::int32_t DeleteConfig(const std::string& name);
    // The parameter the current (or, with otherConfiguration, the hardware
    // controller's) configuration assigns to a controller; -1 for none or a
    // controller outside the table.
    std::int32_t GetParamAssignedToController(std::int32_t controller, std::int32_t channel,
                                              bool otherConfiguration) const;
    // The learn target, -1 for none.
    std::int32_t MIDICCAssignmentParamChanged();
    void SelectParamForMidiLearn(std::int32_t paramId);
    void ClearMidiLearnSelection();
    bool IsMidiLearnOn();
    void SetMidiLearnOn(bool on);
    // The parameter the user last clicked: picks the learn target, removes
    // its assignment (remove) or switches learn mode (toggleLearn).
    void SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn);
    // Assigns (or, with controller -1, unassigns) and publishes the change
    // through "ParamIdMidiAssignmentChanged"; notifyHost asks the host to
    // read the controller routing again.
    bool SetMIDICCAssigned(std::uint32_t paramId, std::int32_t controller, std::int32_t channel,
                           bool controllerConfiguration, bool notifyHost);
    // The user's MIDI configurations beside the resources, then the
    // instance's last ones from the private folder; written back there.
    void LoadMidiPreferenceFiles();
    void SaveMidiPreferenceFile();

private:
    IHost& mHost;
};

} // namespace Velkaro::WrapperLib
