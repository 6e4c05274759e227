#pragma once

#include "wrapperlib/src/params/ReservedParamNames.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

class BaseParameter;
class IParamManager;
class InstrumentParamDescProxy;
class ParamMappingMgr;

// MIDI controller assignment as the user drives it: the MIDI-learn switch
// and target, assigning and unassigning a controller (published through
// "ParamIdMidiAssignmentChanged"), the parameters a part offers for
// assignment, and the instance's configuration files. The configurations
// themselves are kept by the configuration store it is given; it keeps the
// instance's private folder their file is written to. Message thread.
class ControllerMidiMapping
{
public:
    // configs: the store of the configurations (its own, unforwarded calls
    // are used); params sets the learn and publishing parameters as internal
    // changes; reserved holds slot 0's reserved rows; findParameter answers
    // null, silently, for an id without a parameter object; restartHost asks
    // the host to read the controller routing again.
    ControllerMidiMapping(JuceVelkaroLib::MidiConfigManager& configs, IParamManager& params,
                          const InstrumentParamDescProxy& descriptors, ParamMappingMgr& macros,
                          ReservedParamNames::ReservedRows reserved,
                          std::function<BaseParameter*(std::uint32_t)> findParameter,
                          std::function<void()> restartHost)
        : mConfigs(configs), mParams(params), mDescriptors(descriptors), mMacros(macros), mReserved(reserved),
          mFindParameter(std::move(findParameter)), mRestartHost(std::move(restartHost))
    {
    }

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
    // The user's MIDI configurations in the resources folder, then the
    // instance's last ones from the private folder; written back there
    // (nothing without a private folder).
    void LoadMidiPreferenceFiles(const std::string& resourcesFolder);
    void SaveMidiPreferenceFile();
    // The instance's private folder, set by initialize.
    void SetPrivateFolder(std::string folder) { mPrivateFolder = std::move(folder); }
    const std::string& GetPrivateFolder() const { return mPrivateFolder; }

private:
    JuceVelkaroLib::MidiConfigManager& mConfigs;
    IParamManager& mParams;
    const InstrumentParamDescProxy& mDescriptors;
    ParamMappingMgr& mMacros;
    ReservedParamNames::ReservedRows mReserved;
    std::function<BaseParameter*(std::uint32_t)> mFindParameter;
    std::function<void()> mRestartHost;
    std::string mPrivateFolder;
};

} // namespace Velkaro::WrapperLib
