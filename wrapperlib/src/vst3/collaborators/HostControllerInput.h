#pragma once

#include "wrapperlib/src/midi/MidiRPN.h"
#include "wrapperlib/src/params/ReservedParamNames.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

class BaseParameter;
class ControllerEditorGui;
class ControllerHardwareBrowsing;
class HostProgramChanges;
class IParamManager;
class InstrumentParamDescProxy;
class MidiCCHelpers;
class OutputHWDisplay;
class OutputMidiManager;
class PresetManager;
class VstParam;

// MIDI controllers as a host hands them over: the value of slot 0's helper
// parameter of their channel and number. A helper's value becomes an RPN or
// NRPN byte (a complete message reaching the parameter its number is
// assigned to), a bank select (the playlist of that number), a MIDI learn of
// the controller while learning is on, and the value of the parameter the
// MIDI configuration assigns to the controller, with its range, relative
// mode and takeover; a controller with a display shows the parameter.
// SetHelperFromHost moves to the message thread; the rest runs there.
class HostControllerInput
{
public:
    // The calls only the plug-in object can make.
    struct Calls
    {
        // Runs fn where parameter work may run; false when it failed (logged).
        std::function<bool(const std::function<void()>&)> onMessageThread;
        // Slot 0's host parameter of an id, null without one.
        std::function<VstParam*(std::uint32_t id)> findHostParam;
        // The parameter object of an id, null (with a log line) without one.
        std::function<BaseParameter*(std::uint32_t id)> findParameter;
        // A reserved list parameter's selected item, -1 without a list.
        std::function<std::int32_t(std::int32_t id)> reservedItemIndex;
        // Whether an incoming controller may be learned now.
        std::function<bool()> canLearn;
        // The value to apply for a helper's value the host told the
        // controller side: a late copy of one its blocks moved past gives
        // way to the newest they carried.
        std::function<double(std::uint32_t id, double value)> lateCopyReplaced;
    };

    // configs holds the MIDI configurations (and learns through its
    // assignment call); params sets the assigned parameters; reserved holds
    // slot 0's reserved rows; helpers, programs, presets, output, browsing,
    // editor and display are the object's own, a controller's value reaching
    // them as described above.
    HostControllerInput(JuceVelkaroLib::MidiConfigManager& configs, IParamManager& params,
                        const InstrumentParamDescProxy& descriptors,
                        ReservedParamNames::ReservedRows reserved, MidiCCHelpers& helpers,
                        HostProgramChanges& programs, const std::unique_ptr<PresetManager>& presets,
                        const std::unique_ptr<OutputMidiManager>& output,
                        ControllerHardwareBrowsing& browsing, ControllerEditorGui& editor,
                        OutputHWDisplay& display, Calls calls)
        : mConfigs(configs), mParams(params), mDescriptors(descriptors), mReserved(reserved),
          mHelpers(helpers), mPrograms(programs), mPresets(presets), mOutput(output), mBrowsing(browsing),
          mEditor(editor), mDisplay(display), mCalls(std::move(calls))
    {
    }

    HostControllerInput(const HostControllerInput&) = delete;
    HostControllerInput& operator=(const HostControllerInput&) = delete;

    // A host's value of a helper parameter (kResultFalse for an id without
    // one), applied on the message thread.
    Steinberg::tresult SetHelperFromHost(std::uint32_t helperId, double value);
    // The selected item of slot 0's "MIDI Channel": 0 every channel, n only
    // channel n - 1 (0 without the parameter or its items).
    std::int32_t MidiChannelFilterIndex();

private:
    // A controller that arrived as its helper: RPN assembly, bank select,
    // MIDI learn, and the assigned parameter with its range, relative mode
    // and takeover. Message thread.
    Steinberg::tresult ApplyControllerFromHost(std::int32_t controller, std::int32_t channel, float value);
    void LearnControllerIfLearning(std::int32_t controller, std::int32_t channel);
    // A completed RPN or NRPN message to its assigned parameter.
    Steinberg::tresult ApplyRpnFromHost();

    JuceVelkaroLib::MidiConfigManager& mConfigs;
    IParamManager& mParams;
    const InstrumentParamDescProxy& mDescriptors;
    ReservedParamNames::ReservedRows mReserved;
    MidiCCHelpers& mHelpers;
    HostProgramChanges& mPrograms;
    const std::unique_ptr<PresetManager>& mPresets;
    const std::unique_ptr<OutputMidiManager>& mOutput;
    ControllerHardwareBrowsing& mBrowsing;
    ControllerEditorGui& mEditor;
    OutputHWDisplay& mDisplay;
    Calls mCalls;
    // Assembles RPN and NRPN messages that arrive as controller helpers.
    MidiRPN mMidiRPN;
};

} // namespace Velkaro::WrapperLib
