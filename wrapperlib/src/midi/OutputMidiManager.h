#pragma once

// The plug-in's link to hardware controller keyboards: the controllers file
// says which controllers exist and which MIDI messages mirror which
// parameter on them; one controller is current, its output port is open,
// and bound parameter changes are sent to it on the thread of the change.
// Values the engine reports reach it from the audio thread through a
// lock-free queue that the process's worker thread (ProgramLoadWorker)
// drains, so an instance keeps no thread of its own for it. A controller
// marked "synth" is served through the USB device registry: its output is
// the one the registry's detection opened, followed as devices come and go.

#include "wrapperlib/interfaces/IHardwareMidiOutput.h"
#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/midi/ControllerDescription.h"
#include "wrapperlib/src/midi/MidiDevices.h"
#include "wrapperlib/src/velkaroprocessor/ProgramLoadWorker.h"

#include "engine/processor/ProcessorRecords.h"

#include "platform/midiports/IMidiInputPort.h"
#include "platform/midiports/IMidiOutputPort.h"
#include "platform/midiports/MidiOutputPorts.h"

#include <rapidxml/rapidxml.hpp>

#include <boost/lockfree/spsc_queue.hpp>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{
class MidiConfigManager;
}

namespace Velkaro::WrapperLib
{

using Platform::IMidiOutputPort;
using Platform::MidiOutputPorts;

class IParamManager;
class InstrumentParamDescProxy;
class Preferences;

class OutputMidiManager : public IParamListener,
                          public IHardwareMidiOutput,
                          public juce::ChangeListener,
                          public Platform::IMidiInputReceiver
{
public:
    using ParamNameToId = std::function<std::uint32_t(const std::string&)>;

    // Change origins this manager tells apart: a value from a MIDI
    // controller, and engine feedback re-delivered by the worker.
    static constexpr std::int32_t kFromController = 5;
    static constexpr std::int32_t kFromFeedback = 6;
    // A value from the controller holds back its echo for this long.
    static constexpr std::int64_t kEchoHoldNanoseconds = 50'000'000;
    static constexpr std::size_t kFeedbackQueueCapacity = 512;
    static constexpr const char* kControllerPreference = "MidiController";

    // The owner is not owned; null for a manager without parameters. The
    // manager becomes a client of the process's worker at once (which
    // starts its thread if none runs); throws std::system_error when the
    // thread cannot start. Made and destroyed on any thread but that
    // worker's (a serve there never makes nor destroys one).
    explicit OutputMidiManager(IParamManager* owner, std::shared_ptr<const MidiOutputPorts> ports = nullptr);
    ~OutputMidiManager() override;
    OutputMidiManager(const OutputMidiManager&) = delete;
    OutputMidiManager& operator=(const OutputMidiManager&) = delete;

    // Slot 0's preference store, where the current controller's name is
    // kept; null for none.
    void SetPreferences(Preferences* preferences) { mPreferences = preferences; }
    // Where the senders find the bound parameter's descriptor (not owned);
    // without one every parameter counts as a linear 0..1 one.
    void SetDescriptors(const InstrumentParamDescProxy* descriptors) { mDescriptors = descriptors; }
    // The registry that serves "synth" controllers (not owned, outlives the
    // manager); without one, the process-wide registry, referenced from the
    // first synth controller made current until the manager goes.
    void SetDevices(MidiDevices* devices) { mDevicesOverride = devices; }
    // Whether the manager listens to the registry's detection and takes its
    // controller's input.
    bool IsRegisteredWithDevices() const { return mRegisteredWithDevices; }

    // ---- The controllers file ----
    // Reads the descriptions and makes the default controller (or the one
    // the preferences name) current. False, with a log line, for a file that
    // cannot be read or describes no controller. A fault in the file is
    // logged, leaves no description and is thrown on to the caller.
    bool LoadControllersFile(const std::string& path, const ParamNameToId& paramNameToId);
    bool LoadMIDIControllers(const rapidxml::xml_node<char>* root, const std::string& path,
                             const ParamNameToId& paramNameToId);
    // The default controller's name, then every controller's name; empty
    // (with a log line) when the file cannot be read or has no controller.
    static std::vector<std::string> ParseControllerNames(const std::string& path);

    // ---- Controller selection ----
    // Makes the description current and opens its output; the port names
    // may be given and are filled in. True when a port was found and the
    // init actions were sent. The controller is current either way.
    bool SetCurrentController(const ControllerDescription& controller,
                              const std::vector<std::string>& outputPorts, std::string& inputPortName,
                              std::string& outputPortName);
    void SetCurrentControllerByName(const std::string& name);
    // The first description of that name, else the empty default one.
    const ControllerDescription& FindController(const std::string& name) const;
    ControllerDescription& FindController(const std::string& name);
    // Makes current the controller that owns a MIDI input port; true when
    // one does.
    bool SelectControllerFromMidiName(const std::string& inputPortName);
    // Appends the names of the described controllers whose output port is
    // present (once for every name that matches).
    void FindConnectedControllers(std::vector<std::string>& names) const;
    std::string GetCurrentControllerName() const { return mCurrentControllerName; }
    std::string GetInputPortName() const;
    const std::string& GetOutputPortName() const { return mOutputPortName; }
    bool HasOutput() const;
    bool HasDisplayValues() const;
    bool CanSelectFilteringMode() const;
    bool HasFixBrowsingParams() const;
    bool HasSlowBrowseEncoder() const;
    bool EmulatesToggleButtons() const;
    const std::list<ControllerDescription>& GetControllers() const { return mControllers; }

    // ---- Actions ----
    // Adds the RPN and NRPN actions that the hardware's MIDI configuration
    // asks to send to the controller it names.
    void AddMidiConfigActions(const JuceVelkaroLib::MidiConfigManager& midi);
    void RegisterParameterListeners();
    void UnregisterParameterListeners();
    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;
    void SendParameterFeedback(const ControllerAction& action, const ParamValue& value);
    void SendCurrentValues();

    // ---- Engine feedback (audio thread) ----
    // Never blocks nor allocates; false (counted) when the queue is full.
    bool
    AddParameterPacketOnAudioMidiOutputQueue(const Processor::ParamValueChange& change) noexcept override;
    // After a block: wakes the worker when the queue holds records
    // (lock-free and allocation-free).
    void WakeUpIfPending() noexcept override;
    bool IsHardwareFeedbackOn() const noexcept override
    {
        return mHardwareFeedback.load(std::memory_order_relaxed);
    }
    void SetHardwareFeedback(bool on) noexcept { mHardwareFeedback.store(on, std::memory_order_relaxed); }
    bool ShouldForwardNotes() const noexcept override
    {
        return mForwardNotes.load(std::memory_order_relaxed);
    }
    // Records lost to a full queue since the last call (message thread logs).
    std::uint64_t TakeDroppedFeedbackCount() noexcept { return mDroppedFeedback.exchange(0); }

    // ---- The device registry (message thread) ----
    // A detection opened or closed a device's ports: the current synth
    // controller takes the registry's output for it, or loses it.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    // MIDI from the synth controller's input (MIDI input thread); the
    // plug-in makes no use of it.
    void MidiReceived(const Platform::IMidiInputPort& port, const std::uint8_t* bytes,
                      std::size_t size) override;

private:
    MidiDevices& Devices();
    void UnregisterFromDevices();
    // The worker's body: woken on the process's shared worker thread when
    // a block left feedback queued, it sends what the queue holds.
    void WaitAndSendQueueDataToOutput();
    void ReleaseOutput();
    std::shared_ptr<IMidiOutputPort> GetOutput() const;
    void SetOutput(std::shared_ptr<IMidiOutputPort> output);
    void ForEachBoundParameter(const std::function<void(std::uint32_t)>& visit) const;
    std::uint64_t ParseMessageType(const rapidxml::xml_node<char>* node, const std::string& context) const;
    std::uint64_t ParseProtocolVersion(const rapidxml::xml_node<char>* node, std::uint64_t type,
                                       const std::string& context) const;
    void ParseActionAttributes(const rapidxml::xml_node<char>* node, ControllerAction& action,
                               std::uint64_t type, std::uint64_t version, const std::string& context) const;
    std::uint32_t ParseParamName(const rapidxml::xml_node<char>* node, const std::string& context,
                                 const ParamNameToId& paramNameToId) const;
    void ReadController(const rapidxml::xml_node<char>* node, const std::string& path,
                        const ParamNameToId& paramNameToId);

    // The plug-in object that owns the manager, seen through its parameters.
    IParamManager* mBaseController;
    Preferences* mPreferences = nullptr;
    const InstrumentParamDescProxy* mDescriptors = nullptr;
    std::shared_ptr<const MidiOutputPorts> mPorts;
    std::string mInputPortName;
    std::string mOutputPortName;
    std::list<ControllerDescription> mControllers;
    ControllerDescription mDefaultController;
    std::atomic<bool> mForwardNotes{false};
    std::atomic<bool> mHardwareFeedback{false};
    boost::lockfree::spsc_queue<Processor::ParamValueChange,
                                boost::lockfree::capacity<kFeedbackQueueCapacity>>
        mFeedbackQueue;
    std::atomic<std::uint64_t> mDroppedFeedback{0};
    std::atomic<bool> mDataPending{false}; // a wake not yet taken by the worker
    // Taken around every send and every change of mOutput, so a port is
    // never replaced while a message is being written to it.
    mutable std::atomic_flag mSendLock = ATOMIC_FLAG_INIT;
    std::shared_ptr<IMidiOutputPort> mOutput;
    std::string mCurrentControllerName;
    MidiDevices* mDevicesOverride = nullptr;
    CRefCountedSingleton<MidiDevices>::DeferredRef mDevicesRef;
    bool mRegisteredWithDevices = false;
    // The name the input callback was subscribed under: the current
    // controller may have changed since.
    std::string mRegisteredDeviceName;
    // The worker: the manager's serve on the thread every instance of the
    // process shares (no thread of its own per instance), woken by
    // WakeUpIfPending.
    ProgramLoadWorker::Client mWorker{[this]
                                      {
                                          WaitAndSendQueueDataToOutput();
                                          return false;
                                      }};
};

} // namespace Velkaro::WrapperLib
